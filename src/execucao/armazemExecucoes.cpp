/*
 * Keeps runs as files in one folder and reads them back. Storing goes through TGravacaoExecucao.
 * Its constructor opens a temporary file beside the store's files and writes the locale and the
 * database names through a QDataStream into TBlocosComprimidos. adicionar then writes each
 * outcome, and concluir copies a JSON header line followed by that body into a QSaveFile under a
 * fresh id, then prunes the oldest files. abrir reads the header with cabecalhoDoJson and the body
 * by its format, whole or through TLeituraBlocos; both paths and execucaoDeJsonl end in
 * execucaoDeOutcomes.
 */
#include "execucao/armazemExecucoes.h"

#include "firebird/comandoZam.h"
#include "firebird/conexaoZam.h"
#include "platform/erros.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace {

// The first line's "formato"; a file of another one is not read. Format 1 holds the whole
// body compressed at once; format 2 (written now) holds it in compressed blocks, each
// preceded by its size, the outcomes one after the other as they came, each preceded by
// true and the last followed by false, so that neither writing nor reading a run needs its
// body whole in memory.
constexpr int formatoInteiro = 1;
constexpr int formatoAtual = 2;
// The uncompressed size of a block of format 2.
constexpr qsizetype tamanhoBloco = 1024 * 1024;
// The header line is short; this bounds what is read of a file that is not one of ours.
constexpr qint64 cabecalhoMaximo = 4 * 1024 * 1024;

// The time is written as UTC with milliseconds, so that it parses back as the same instant and ids
// built from it compare in time order. formato is always formatoAtual, the only format written.
QJsonObject jsonDoCabecalho(const TExecucaoGuardada &dados)
{
    return {{"formato", formatoAtual},
            {"pasta", dados.pasta},
            {"sql", dados.sql},
            {"quando", dados.quando.toUTC().toString(Qt::ISODateWithMs)},
            {"ms", dados.ms},
            {"bases", dados.bases},
            {"com_resultado", dados.comResultado},
            {"falhas", dados.falhas},
            {"verificacao", dados.verificacao}};
}

// Returns nullopt when the line is not JSON, when formato is neither known format, or when quando
// does not parse; listar then skips the file and abrir reports it. Fields that are missing read as
// empty or zero. When formato is given, it receives the format read, so that abrir reads the body
// the way it was written.
std::optional<TExecucaoGuardada> cabecalhoDoJson(const QByteArray &linha, const QString &id,
                                                 int *formato = nullptr)
{
    QJsonParseError erro;
    const QJsonObject objeto = QJsonDocument::fromJson(linha, &erro).object();
    const int formatoLido = objeto.value("formato").toInt();
    if (erro.error != QJsonParseError::NoError ||
        (formatoLido != formatoInteiro && formatoLido != formatoAtual))
        return std::nullopt;
    if (formato)
        *formato = formatoLido;
    TExecucaoGuardada dados;
    dados.id = id;
    dados.pasta = objeto.value("pasta").toString();
    dados.sql = objeto.value("sql").toString();
    dados.quando = QDateTime::fromString(objeto.value("quando").toString(), Qt::ISODateWithMs);
    // toInteger rather than toInt, since ms is 64-bit and a long run would not fit in an int.
    dados.ms = objeto.value("ms").toInteger();
    dados.bases = objeto.value("bases").toInt();
    dados.comResultado = objeto.value("com_resultado").toInt();
    dados.falhas = objeto.value("falhas").toInt();
    dados.verificacao = objeto.value("verificacao").toString();
    if (!dados.quando.isValid())
        return std::nullopt;
    return dados;
}

// Writes in exactly the order lerResultado reads: indice, field names, types, row count, rows,
// then ms, erro and the two flags. Fixed-width types (qint32, quint64, qint64) keep the layout the
// same whatever size the enum or the count has in memory.
void escreverResultado(QDataStream &fluxo, const TResultadoBase &r)
{
    fluxo << qint32(r.indice) << r.campos;
    QList<qint32> tipos;
    for (const TTipoCampoZam tipo : r.tipos)
        tipos << qint32(tipo);
    fluxo << tipos << quint64(r.quantasLinhas());
    r.paraCadaLinha([&fluxo](const QStringList &linha) { fluxo << linha; });
    fluxo << qint64(r.ms) << r.erro << r.cancelada << r.recusadaPorRotina;
}

// porBlocos: the body is read a block at a time, so the rows left cannot be weighed against
// the bytes left; each row is read, and a damaged count ends where the data end.
void lerResultado(QDataStream &fluxo, TResultadoBase &r, int bases, bool porBlocos)
{
    qint32 indice = -1;
    QList<qint32> tipos;
    quint64 linhas = 0;
    fluxo >> indice >> r.campos >> tipos >> linhas;
    // indice must name one of the run's databases, because execucaoDeOutcomes uses it to index
    // nomes and the records with no check of its own.
    if (fluxo.status() != QDataStream::Ok || indice < 0 || indice >= bases)
        throw EZamErro(QStringLiteral("resultado fora do lugar"));
    r.indice = indice;
    for (const qint32 tipo : tipos) {
        // Only values from 0 to Outro are turned back into the enum; any other value cannot have
        // come from escreverResultado.
        if (tipo < 0 || tipo > qint32(TTipoCampoZam::Outro))
            throw EZamErro(QStringLiteral("tipo de campo desconhecido"));
        r.tipos.push_back(TTipoCampoZam(tipo));
    }
    // Every row takes at least its count's four bytes, so a count beyond what is left of the
    // data is a damaged file, not a reason to read on. Data read by blocks have no end to
    // measure against: there each row is checked as it is read.
    if (!porBlocos && linhas > quint64(fluxo.device()->bytesAvailable() / 4))
        throw EZamErro(QStringLiteral("contagem de linhas impossível"));
    // linha is reused for every row; each push_back stores its current value before the next read
    // overwrites it.
    QStringList linha;
    for (quint64 n = 0; n < linhas; ++n) {
        fluxo >> linha;
        // In format 1 a short stream is caught by the status check after the loop. Here a failed
        // read ends at once, instead of adding empty rows up to a damaged count.
        if (porBlocos && fluxo.status() != QDataStream::Ok)
            throw EZamErro(QStringLiteral("os dados estão incompletos"));
        r.linhas.push_back(linha);
    }
    // Drops the spare capacity left by the push_backs, since a stored run may hold many rows.
    r.linhas.squeeze();
    qint64 ms = 0;
    fluxo >> ms >> r.erro >> r.cancelada >> r.recusadaPorRotina;
    r.ms = ms;
}

// A body of format 1.
TExecucao execucaoDoCorpoInteiro(const QByteArray &comprimido, const TExecucaoGuardada &dados)
{
    // qUncompress gives an empty array on damaged data. A sound body always holds at least the
    // locale and the names, so an empty result can only mean damage.
    const QByteArray corpo = qUncompress(comprimido);
    if (corpo.isEmpty())
        throw EZamErro(QStringLiteral("os dados comprimidos estão danificados"));
    QDataStream fluxo(corpo);
    fluxo.setVersion(QDataStream::Qt_6_0);
    QString local;
    QStringList nomes;
    quint64 concluidas = 0;
    fluxo >> local >> nomes >> concluidas;
    // Format 1 records how many outcomes follow, and there cannot be more outcomes than databases.
    if (fluxo.status() != QDataStream::Ok || concluidas > quint64(nomes.size()))
        throw EZamErro(QStringLiteral("o cabeçalho dos dados está danificado"));
    std::vector<TResultadoBase> resultados(static_cast<std::size_t>(concluidas));
    for (TResultadoBase &r : resultados)
        lerResultado(fluxo, r, int(nomes.size()), false);
    // atEnd makes any bytes left after the last outcome count as damage too.
    if (fluxo.status() != QDataStream::Ok || !fluxo.atEnd())
        throw EZamErro(QStringLiteral("os dados estão incompletos"));
    return execucaoDeOutcomes(dados.pasta, dados.sql, QLocale(local), nomes, std::move(resultados));
}

// Writes what it is given to destino in compressed blocks, each preceded by its compressed
// size (four bytes, big-endian). A write destino refuses makes this one fail too.
class TBlocosComprimidos : public QIODevice
{
public:
    explicit TBlocosComprimidos(QIODevice &destino)
        : FDestino(destino)
    {
        // Unbuffered, so that every write reaches writeData and only tamanhoBloco decides when a
        // block goes to destino.
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

    // Hands over the block begun; false when destino refused any block.
    bool concluir() { return emitir() && !FFalhou; }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    // After a refused block every write returns -1. QDataStream sees this as a failed write, and
    // conferir reports it.
    qint64 writeData(const char *dados, qint64 tamanho) override
    {
        if (FFalhou)
            return -1;
        FBloco.append(dados, qsizetype(tamanho));
        // A block is handed over only once it reaches tamanhoBloco, so it may be larger by up to
        // one write: writes of 600 KiB and then 600 KiB make a single block of 1200 KiB.
        if (FBloco.size() >= tamanhoBloco && !emitir())
            return -1;
        return tamanho;
    }

private:
    bool emitir()
    {
        // When nothing is gathered, nothing is written, so a second concluir only repeats the
        // earlier result.
        if (FBloco.isEmpty() || FFalhou)
            return !FFalhou;
        // The fastest level: a run is stored at the end of every run, and is seldom read.
        const QByteArray comprimido = qCompress(FBloco, 1);
        // qCompress output already begins with its own four-byte uncompressed size. This prefix is
        // the compressed length, which TLeituraBlocos reads to know how many bytes to pass to
        // qUncompress.
        const quint32 tamanho = qToBigEndian(quint32(comprimido.size()));
        // Cleared before the write, so a refused block is dropped rather than offered again; from
        // then on FFalhou stops everything.
        FBloco.clear();
        if (FDestino.write(reinterpret_cast<const char *>(&tamanho), sizeof tamanho) !=
                sizeof tamanho ||
            FDestino.write(comprimido) != comprimido.size())
            FFalhou = true;
        return !FFalhou;
    }

    QIODevice &FDestino;
    QByteArray FBloco;
    bool FFalhou = false;
};

// Reads back what TBlocosComprimidos wrote, a block at a time.
class TLeituraBlocos : public QIODevice
{
public:
    explicit TLeituraBlocos(QIODevice &origem)
        : FOrigem(origem)
    {
        // Unbuffered, so that QIODevice reads nothing ahead of what the stream asks for, and
        // terminou sees exactly what has been consumed.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return true; }
    // Every block read whole, and nothing after them.
    bool terminou() const { return !FDanificado && FPosicao == FBloco.size() && FOrigem.atEnd(); }
    bool danificado() const { return FDanificado; }

protected:
    qint64 writeData(const char *, qint64) override { return -1; }
    // One call can span several blocks, because the next block is loaded whenever the current one
    // is used up. The call returns -1 rather than 0 when nothing is read, whether at the end or on
    // damage, which the stream takes as a short read.
    qint64 readData(char *dados, qint64 maximo) override
    {
        qint64 lidos = 0;
        while (lidos < maximo) {
            if (FPosicao == FBloco.size() && !proximoBloco())
                break;
            // With 10 bytes asked and 4 left in the block, 4 are copied, the next block is loaded,
            // and the remaining 6 come from it.
            const qint64 parte = std::min(maximo - lidos, qint64(FBloco.size() - FPosicao));
            std::memcpy(dados + lidos, FBloco.constData() + FPosicao, std::size_t(parte));
            FPosicao += qsizetype(parte);
            lidos += parte;
        }
        return lidos > 0 ? lidos : -1;
    }

private:
    bool proximoBloco()
    {
        // The end of origem is the normal end of the data, not damage: false here does not set
        // FDanificado.
        if (FDanificado || FOrigem.atEnd())
            return false;
        quint32 tamanho = 0;
        if (FOrigem.read(reinterpret_cast<char *>(&tamanho), sizeof tamanho) != sizeof tamanho)
            return falhar();
        tamanho = qFromBigEndian(tamanho);
        // A zero size never comes from emitir, and a size larger than what is left means the file
        // was cut. Both are treated as damage before any read of the block.
        if (tamanho == 0 || qint64(tamanho) > FOrigem.bytesAvailable())
            return falhar();
        FBloco = qUncompress(FOrigem.read(tamanho));
        FPosicao = 0;
        // emitir never writes an empty block, so an empty result from qUncompress means the block
        // was damaged.
        return FBloco.isEmpty() ? falhar() : true;
    }
    // The damage is permanent: every later proximoBloco fails, terminou stays false, and the
    // cleared block leaves readData nothing to return.
    bool falhar()
    {
        FDanificado = true;
        FBloco.clear();
        FPosicao = 0;
        return false;
    }

    QIODevice &FOrigem;
    QByteArray FBloco;
    qsizetype FPosicao = 0;
    bool FDanificado = false;
};

// A body of format 2, read from arquivo where it begins.
TExecucao execucaoDosBlocos(QIODevice &arquivo, const TExecucaoGuardada &dados)
{
    // blocos starts reading arquivo at its current position, just after the header line that abrir
    // has already read.
    TLeituraBlocos blocos(arquivo);
    QDataStream fluxo(&blocos);
    fluxo.setVersion(QDataStream::Qt_6_0);
    QString local;
    QStringList nomes;
    fluxo >> local >> nomes;
    if (fluxo.status() != QDataStream::Ok)
        throw EZamErro(blocos.danificado()
                           ? QStringLiteral("os dados comprimidos estão danificados")
                           : QStringLiteral("o cabeçalho dos dados está danificado"));
    std::vector<TResultadoBase> resultados;
    // Each outcome is preceded by true, and false ends the list. A read that fails before false is
    // reached leaves the loop here and is reported below.
    for (;;) {
        bool mais = false;
        fluxo >> mais;
        if (fluxo.status() != QDataStream::Ok || !mais)
            break;
        // TGravacaoExecucao writes no more outcomes than databases, so any extra one is damage.
        // The check also bounds how much a damaged file can make this loop read.
        if (resultados.size() >= std::size_t(nomes.size()))
            throw EZamErro(QStringLiteral("há mais resultados que bases"));
        resultados.emplace_back();
        lerResultado(fluxo, resultados.back(), int(nomes.size()), true);
    }
    // terminou also requires that nothing follows the final false, neither in the last block nor
    // in the file.
    if (fluxo.status() != QDataStream::Ok || !blocos.terminou())
        throw EZamErro(blocos.danificado()
                           ? QStringLiteral("os dados comprimidos estão danificados")
                           : QStringLiteral("os dados estão incompletos"));
    return execucaoDeOutcomes(dados.pasta, dados.sql, QLocale(local), nomes, std::move(resultados));
}

QString novoId(const QDateTime &quando)
{
    // The time first, so that names sort as the runs were stored; the process, so that two
    // programs storing in the same millisecond do not take the same name.
    return TArmazemExecucoes::inicioDoId(quando) + u'-' +
           QString::number(QCoreApplication::applicationPid());
}

} // namespace

QString TArmazemExecucoes::pastaPadrao()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/ZamDados/execucoes");
}

QString TArmazemExecucoes::inicioDoId(const QDateTime &quando)
{
    // Every field has a fixed width and the time is in UTC, so comparing two ids as text compares
    // their instants, as anterior does with antesDe.
    return quando.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmsszzz"));
}

TArmazemExecucoes::TArmazemExecucoes(const QString &pasta, int limite)
    : FPasta(pasta)
    , FLimite(limite)
{
}

QString TArmazemExecucoes::arquivoDe(const QString &id) const
{
    return FPasta + u'/' + id + extensao;
}

// Goes through TGravacaoExecucao, as a run stored while it runs does, so both ways write the same
// format.
TExecucaoGuardada TArmazemExecucoes::guardar(TExecucaoGuardada dados,
                                             const TExecucao &execucao) const
{
    QStringList nomes;
    for (const TResultadoBase &r : execucao.resultados())
        nomes << r.nome;
    TGravacaoExecucao gravacao(*this, nomes, execucao.local());
    // In the order they ended, so that reading them back in turn gives the same order.
    for (const int i : execucao.ordemDeChegada())
        gravacao.adicionar(execucao.resultados()[std::size_t(i)]);
    return gravacao.concluir(std::move(dados));
}

// Member order matters. arquivo is built before blocos, which keeps a reference to it, and the
// constructor points fluxo at blocos. In reverse destruction the temporary file is closed and
// removed last, which leaves nothing behind when concluir is not reached.
struct TGravacaoExecucao::TCorpo
{
    explicit TCorpo(const QString &modelo)
        : arquivo(modelo)
        , blocos(arquivo)
    {
    }
    QTemporaryFile arquivo;
    TBlocosComprimidos blocos;
    QDataStream fluxo;
};

TGravacaoExecucao::TGravacaoExecucao(const TArmazemExecucoes &armazem, const QStringList &nomes,
                                     const QLocale &local)
    : FArmazem(armazem)
{
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(armazem.pasta()))
        throw EZamErro(QStringLiteral("Não foi possível criar a pasta %1.").arg(armazem.pasta()));
    // Beside the store's files, under a name that is not one of them.
    FCorpo = std::make_unique<TCorpo>(armazem.pasta() + QStringLiteral("/.gravando-XXXXXX"));
    if (!FCorpo->arquivo.open())
        throw EZamErro(QStringLiteral("Não foi possível guardar a execução em %1: %2")
                           .arg(armazem.pasta(), FCorpo->arquivo.errorString()));
    FCorpo->fluxo.setDevice(&FCorpo->blocos);
    FCorpo->fluxo.setVersion(QDataStream::Qt_6_0);
    // The body begins with the locale name and the names, which execucaoDosBlocos reads back in
    // this order before any outcome.
    FCorpo->fluxo << local.name() << nomes;
    conferir();
}

TGravacaoExecucao::~TGravacaoExecucao() = default;

void TGravacaoExecucao::conferir() const
{
    // A stream status other than Ok stays until it is reset, and nothing here resets it, so after
    // one failure every later call throws.
    if (FCorpo->fluxo.status() != QDataStream::Ok)
        throw EZamErro(QStringLiteral("Não foi possível guardar a execução em %1: %2")
                           .arg(FCorpo->arquivo.fileName(), FCorpo->arquivo.errorString()));
}

void TGravacaoExecucao::adicionar(const TResultadoBase &resultado)
{
    // true tells the reader that another outcome follows.
    FCorpo->fluxo << true;
    escreverResultado(FCorpo->fluxo, resultado);
    conferir();
}

TExecucaoGuardada TGravacaoExecucao::concluir(TExecucaoGuardada dados)
{
    // false ends the list of outcomes.
    FCorpo->fluxo << false;
    conferir();
    // blocos.concluir hands over the last, partial block, and flush pushes it into the temporary
    // file before that file is read back from the start.
    if (!FCorpo->blocos.concluir() || !FCorpo->arquivo.flush())
        throw EZamErro(QStringLiteral("Não foi possível guardar a execução em %1: %2")
                           .arg(FCorpo->arquivo.fileName(), FCorpo->arquivo.errorString()));
    const QString pasta = FArmazem.pasta();
    // A run with no valid time is stored at the present moment, because cabecalhoDoJson would
    // reject its header otherwise.
    if (!dados.quando.isValid())
        dados.quando = QDateTime::currentDateTimeUtc();
    dados.id = novoId(dados.quando);
    // When the file for the plain id exists, -2, -3 and so on are appended until a free name is
    // found; for example, the second run of one millisecond in one process gets id-2.
    for (int n = 2; QFile::exists(FArmazem.arquivoDe(dados.id)); ++n)
        dados.id = novoId(dados.quando) + u'-' + QString::number(n);

    // QSaveFile writes to a temporary file and renames it only on commit. If anything throws
    // before commit, no file with this name appears.
    QSaveFile arquivo(FArmazem.arquivoDe(dados.id));
    const auto falhou = [&arquivo]() {
        return EZamErro(QStringLiteral("Não foi possível guardar a execução em %1: %2")
                            .arg(arquivo.fileName(), arquivo.errorString()));
    };
    if (!arquivo.open(QIODevice::WriteOnly))
        throw falhou();
    const QByteArray cabecalho =
        QJsonDocument(jsonDoCabecalho(dados)).toJson(QJsonDocument::Compact) + '\n';
    if (arquivo.write(cabecalho) != cabecalho.size())
        throw falhou();
    // The header is known only now: the body waits in its own file until then.
    QFile &corpo = FCorpo->arquivo;
    if (!corpo.seek(0))
        throw falhou();
    // The body is copied one tamanhoBloco piece at a time, so it is never held whole in memory.
    while (!corpo.atEnd()) {
        const QByteArray parte = corpo.read(tamanhoBloco);
        // An empty read before atEnd is a read error, and it also keeps the loop from running
        // forever.
        if (parte.isEmpty() || arquivo.write(parte) != parte.size())
            throw falhou();
    }
    if (!arquivo.commit())
        throw falhou();
    // Removes the temporary body once the stored run holds a copy of it.
    FCorpo.reset();
    // Pruning runs after the commit, so the new run counts toward the limit.
    FArmazem.descartarAntigas();
    return dados;
}

void TArmazemExecucoes::descartarAntigas() const
{
    // Sorted by name, oldest first, because ids sort by time. The loop removes the first size
    // minus FLimite files: with 203 files and a limit of 200 it removes entries 0, 1 and 2. A
    // failed removal is ignored.
    QStringList arquivos = QDir(FPasta).entryList({u'*' + extensao}, QDir::Files, QDir::Name);
    for (qsizetype i = 0; i + FLimite < arquivos.size(); ++i)
        QFile::remove(FPasta + u'/' + arquivos[i]);
}

bool TArmazemExecucoes::mesmaPasta(const QString &uma, const QString &outra)
{
    // Only separators and trailing slashes are made alike, and case still counts. For example,
    // "\\srv\\zam\\" becomes "//srv/zam". A lone "/" is kept, so the root does not become empty.
    const auto chave = [](const QString &pasta) {
        QString texto = pasta;
        texto.replace(u'\\', u'/');
        while (texto.size() > 1 && texto.endsWith(u'/'))
            texto.chop(1);
        return texto;
    };
    return chave(uma) == chave(outra);
}

std::vector<TExecucaoGuardada> TArmazemExecucoes::listar(const QString &pasta,
                                                         QStringList *avisos) const
{
    std::vector<TExecucaoGuardada> execucoes;
    const QStringList arquivos =
        QDir(FPasta).entryList({u'*' + extensao}, QDir::Files, QDir::Name | QDir::Reversed);
    for (const QString &nome : arquivos) {
        QFile arquivo(FPasta + u'/' + nome);
        std::optional<TExecucaoGuardada> dados;
        if (arquivo.open(QIODevice::ReadOnly))
            dados =
                cabecalhoDoJson(arquivo.readLine(cabecalhoMaximo), nome.chopped(extensao.size()));
        if (!dados) {
            if (avisos)
                *avisos << QStringLiteral("A execução guardada %1 não pôde ser lida e foi "
                                          "ignorada.")
                               .arg(arquivo.fileName());
            continue;
        }
        // A readable file of another folder is skipped without a warning.
        if (pasta.isEmpty() || mesmaPasta(dados->pasta, pasta))
            execucoes.push_back(std::move(*dados));
    }
    return execucoes;
}

TExecucao TArmazemExecucoes::abrir(const QString &id, TExecucaoGuardada *dados) const
{
    QFile arquivo(arquivoDe(id));
    // An id is a file name of the store's folder, never a path to elsewhere.
    if (id.isEmpty() || id.contains(u'/') || id.contains(u'\\') || !arquivo.exists())
        throw EZamErro(QStringLiteral("Não há execução guardada com o código %1.").arg(id));
    if (!arquivo.open(QIODevice::ReadOnly))
        throw EZamErro(QStringLiteral("A execução guardada %1 não pôde ser lida: %2")
                           .arg(arquivo.fileName(), arquivo.errorString()));
    // formato stays 0 when the header does not parse; the try then throws before formato is used.
    int formato = 0;
    const std::optional<TExecucaoGuardada> cabecalho =
        cabecalhoDoJson(arquivo.readLine(cabecalhoMaximo), id, &formato);
    try {
        if (!cabecalho)
            throw EZamErro(QStringLiteral("o cabeçalho não é de uma execução guardada"));
        // Format 1 reads the rest of the file at once, while format 2 reads it block by block from
        // where readLine stopped.
        TExecucao execucao = formato == formatoInteiro
                                 ? execucaoDoCorpoInteiro(arquivo.readAll(), *cabecalho)
                                 : execucaoDosBlocos(arquivo, *cabecalho);
        if (dados)
            *dados = *cabecalho;
        return execucao;
    } catch (const EZamErro &erro) {
        throw EZamErro(QStringLiteral("A execução guardada %1 não pôde ser lida: %2.")
                           .arg(arquivo.fileName(), erro.mensagem()));
    }
}

std::optional<TExecucaoGuardada>
TArmazemExecucoes::anterior(const QString &pasta, const QString &sql, const QString &verificacao,
                            const QString &antesDe, QStringList *avisos) const
{
    // Because listar returns the newest first, the first match is the newest. antesDe is compared
    // as text, which follows time order (see inicioDoId), and an empty verificacao matches only
    // runs with an empty verificacao.
    for (TExecucaoGuardada &dados : listar(pasta, avisos)) {
        if ((antesDe.isEmpty() || dados.id < antesDe) && dados.sql == sql &&
            dados.verificacao == verificacao)
            return std::move(dados);
    }
    return std::nullopt;
}

TExecucao execucaoDeOutcomes(const QString &pasta, const QString &sql, const QLocale &local,
                             const QStringList &nomes, std::vector<TResultadoBase> resultados)
{
    // All the records share one host made from pasta.
    const TZamDadosHostPtr host = TZamDadosHost::avulso(pasta);
    std::vector<TZamDadosItemPtr> registros;
    registros.reserve(std::size_t(nomes.size()));
    // registros holds a record for every name, whether or not resultados has an outcome for it.
    for (const QString &nome : nomes) {
        auto registro = std::make_shared<TZamDadosItem>(host);
        registro->Setnome(nome);
        registros.push_back(std::move(registro));
    }
    TExecucao execucao(sql, registros, local);
    for (TResultadoBase &r : resultados) {
        // indice was checked against the size of nomes by lerResultado, or taken from that size in
        // execucaoDeJsonl.
        r.registro = registros[std::size_t(r.indice)];
        r.nome = nomes[r.indice];
    }
    execucao.adicionar(resultados);
    return execucao;
}

TExecucao execucaoDeJsonl(const QString &texto, const QString &pasta, const QString &sql)
{
    QStringList nomes;
    std::vector<TResultadoBase> resultados;
    const QStringList linhas = texto.split(u'\n');
    for (qsizetype n = 0; n < linhas.size(); ++n) {
        QString linha = linhas[n].trimmed();
        // A byte order mark can only start the text, so it is removed from the first line only.
        if (n == 0 && linha.startsWith(QChar(0xFEFF)))
            linha.remove(0, 1);
        if (linha.isEmpty())
            continue;
        QJsonParseError erro;
        const QJsonObject objeto = QJsonDocument::fromJson(linha.toUtf8(), &erro).object();
        // Only base and linhas are required. campos, ms and erro may be missing and then read as
        // empty or zero.
        if (erro.error != QJsonParseError::NoError || !objeto.value("base").isString() ||
            !objeto.value("linhas").isArray())
            throw EZamErro(
                QStringLiteral("Linha %1: não é de uma saída jsonl agrupada por base.").arg(n + 1));
        TResultadoBase r;
        // indice follows the order of the lines, which is also the order of nomes.
        r.indice = int(nomes.size());
        r.nome = objeto.value("base").toString();
        for (const QJsonValue &campo : objeto.value("campos").toArray())
            r.campos << campo.toString();
        for (const QJsonValue &valores : objeto.value("linhas").toArray()) {
            QStringList valoresLinha;
            for (const QJsonValue &valor : valores.toArray())
                valoresLinha << (valor.isNull() ? QString() : valor.toVariant().toString());
            r.linhas.push_back(std::move(valoresLinha));
        }
        r.ms = objeto.value("ms").toInteger();
        r.erro = objeto.value("erro").toString();
        // cancelada is known only from the error message, and recusadaPorRotina keeps its default.
        r.cancelada = r.erro == TConsultaZam::mensagemCancelada;
        // Names are compared exactly, case included.
        if (nomes.contains(r.nome))
            throw EZamErro(
                QStringLiteral("Linha %1: a base %2 aparece duas vezes.").arg(n + 1).arg(r.nome));
        nomes << r.nome;
        resultados.push_back(std::move(r));
    }
    if (nomes.isEmpty())
        throw EZamErro(QStringLiteral("O arquivo não tem nenhuma base."));
    // jsonl output carries no locale, so Brazilian Portuguese is assumed.
    return execucaoDeOutcomes(pasta, sql, QLocale(QLocale::Portuguese, QLocale::Brazil), nomes,
                              std::move(resultados));
}
