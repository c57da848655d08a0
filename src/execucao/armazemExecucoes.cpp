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
#include <algorithm>

namespace {

// The first line's "formato"; a file of another one is not read.
constexpr int formatoAtual = 1;
// The header line is short; this bounds what is read of a file that is not one of ours.
constexpr qint64 cabecalhoMaximo = 4 * 1024 * 1024;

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

std::optional<TExecucaoGuardada> cabecalhoDoJson(const QByteArray &linha, const QString &id)
{
    QJsonParseError erro;
    const QJsonObject objeto = QJsonDocument::fromJson(linha, &erro).object();
    if (erro.error != QJsonParseError::NoError || objeto.value("formato").toInt() != formatoAtual)
        return std::nullopt;
    TExecucaoGuardada dados;
    dados.id = id;
    dados.pasta = objeto.value("pasta").toString();
    dados.sql = objeto.value("sql").toString();
    dados.quando = QDateTime::fromString(objeto.value("quando").toString(), Qt::ISODateWithMs);
    dados.ms = objeto.value("ms").toInteger();
    dados.bases = objeto.value("bases").toInt();
    dados.comResultado = objeto.value("com_resultado").toInt();
    dados.falhas = objeto.value("falhas").toInt();
    dados.verificacao = objeto.value("verificacao").toString();
    if (!dados.quando.isValid())
        return std::nullopt;
    return dados;
}

void escreverResultado(QDataStream &fluxo, const TResultadoBase &r)
{
    fluxo << qint32(r.indice) << r.campos;
    QList<qint32> tipos;
    for (const TTipoCampoZam tipo : r.tipos)
        tipos << qint32(tipo);
    fluxo << tipos << quint64(r.linhas.size());
    for (const QStringList &linha : r.linhas)
        fluxo << linha;
    fluxo << qint64(r.ms) << r.erro << r.cancelada << r.recusadaPorRotina;
}

void lerResultado(QDataStream &fluxo, TResultadoBase &r, int bases)
{
    qint32 indice = -1;
    QList<qint32> tipos;
    quint64 linhas = 0;
    fluxo >> indice >> r.campos >> tipos >> linhas;
    if (fluxo.status() != QDataStream::Ok || indice < 0 || indice >= bases)
        throw EZamErro(QStringLiteral("resultado fora do lugar"));
    r.indice = indice;
    for (const qint32 tipo : tipos) {
        if (tipo < 0 || tipo > qint32(TTipoCampoZam::Outro))
            throw EZamErro(QStringLiteral("tipo de campo desconhecido"));
        r.tipos.push_back(TTipoCampoZam(tipo));
    }
    // Every row takes at least its count's four bytes, so a count beyond what is left of the
    // data is a damaged file, not a reason to reserve memory.
    if (linhas > quint64(fluxo.device()->bytesAvailable() / 4))
        throw EZamErro(QStringLiteral("contagem de linhas impossível"));
    r.linhas.resize(std::size_t(linhas));
    for (QStringList &linha : r.linhas)
        fluxo >> linha;
    qint64 ms = 0;
    fluxo >> ms >> r.erro >> r.cancelada >> r.recusadaPorRotina;
    r.ms = ms;
}

QByteArray corpoDe(const TExecucao &execucao)
{
    QByteArray corpo;
    QDataStream fluxo(&corpo, QIODevice::WriteOnly);
    fluxo.setVersion(QDataStream::Qt_6_0);
    QStringList nomes;
    for (const TResultadoBase &r : execucao.resultados())
        nomes << r.nome;
    fluxo << execucao.local().name() << nomes << quint64(execucao.ordemDeChegada().size());
    // In the order they ended, so that reading them back in turn gives the same order.
    for (const int i : execucao.ordemDeChegada())
        escreverResultado(fluxo, execucao.resultados()[std::size_t(i)]);
    // The fastest level: a run is stored at the end of every run, and is seldom read.
    return qCompress(corpo, 1);
}

TExecucao execucaoDoCorpo(const QByteArray &comprimido, const TExecucaoGuardada &dados)
{
    const QByteArray corpo = qUncompress(comprimido);
    if (corpo.isEmpty())
        throw EZamErro(QStringLiteral("os dados comprimidos estão danificados"));
    QDataStream fluxo(corpo);
    fluxo.setVersion(QDataStream::Qt_6_0);
    QString local;
    QStringList nomes;
    quint64 concluidas = 0;
    fluxo >> local >> nomes >> concluidas;
    if (fluxo.status() != QDataStream::Ok || concluidas > quint64(nomes.size()))
        throw EZamErro(QStringLiteral("o cabeçalho dos dados está danificado"));
    std::vector<TResultadoBase> resultados(static_cast<std::size_t>(concluidas));
    for (TResultadoBase &r : resultados)
        lerResultado(fluxo, r, int(nomes.size()));
    if (fluxo.status() != QDataStream::Ok || !fluxo.atEnd())
        throw EZamErro(QStringLiteral("os dados estão incompletos"));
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

TExecucaoGuardada TArmazemExecucoes::guardar(TExecucaoGuardada dados,
                                             const TExecucao &execucao) const
{
    if (!QDir().mkpath(FPasta))
        throw EZamErro(QStringLiteral("Não foi possível criar a pasta %1.").arg(FPasta));
    if (!dados.quando.isValid())
        dados.quando = QDateTime::currentDateTimeUtc();
    dados.id = novoId(dados.quando);
    for (int n = 2; QFile::exists(arquivoDe(dados.id)); ++n)
        dados.id = novoId(dados.quando) + u'-' + QString::number(n);

    QSaveFile arquivo(arquivoDe(dados.id));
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
    const QByteArray corpo = corpoDe(execucao);
    if (arquivo.write(corpo) != corpo.size() || !arquivo.commit())
        throw falhou();
    descartarAntigas();
    return dados;
}

void TArmazemExecucoes::descartarAntigas() const
{
    QStringList arquivos = QDir(FPasta).entryList({u'*' + extensao}, QDir::Files, QDir::Name);
    for (qsizetype i = 0; i + FLimite < arquivos.size(); ++i)
        QFile::remove(FPasta + u'/' + arquivos[i]);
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
        if (pasta.isEmpty() || dados->pasta == pasta)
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
    const std::optional<TExecucaoGuardada> cabecalho =
        cabecalhoDoJson(arquivo.readLine(cabecalhoMaximo), id);
    try {
        if (!cabecalho)
            throw EZamErro(QStringLiteral("o cabeçalho não é de uma execução guardada"));
        TExecucao execucao = execucaoDoCorpo(arquivo.readAll(), *cabecalho);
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
    const TZamDadosHostPtr host = TZamDadosHost::avulso(pasta);
    std::vector<TZamDadosItemPtr> registros;
    registros.reserve(std::size_t(nomes.size()));
    for (const QString &nome : nomes) {
        auto registro = std::make_shared<TZamDadosItem>(host);
        registro->Setnome(nome);
        registros.push_back(std::move(registro));
    }
    TExecucao execucao(sql, registros, local);
    for (TResultadoBase &r : resultados) {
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
        if (n == 0 && linha.startsWith(QChar(0xFEFF)))
            linha.remove(0, 1);
        if (linha.isEmpty())
            continue;
        QJsonParseError erro;
        const QJsonObject objeto = QJsonDocument::fromJson(linha.toUtf8(), &erro).object();
        if (erro.error != QJsonParseError::NoError || !objeto.value("base").isString() ||
            !objeto.value("linhas").isArray())
            throw EZamErro(
                QStringLiteral("Linha %1: não é de uma saída jsonl agrupada por base.").arg(n + 1));
        TResultadoBase r;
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
        r.cancelada = r.erro == TConsultaZam::mensagemCancelada;
        if (nomes.contains(r.nome))
            throw EZamErro(
                QStringLiteral("Linha %1: a base %2 aparece duas vezes.").arg(n + 1).arg(r.nome));
        nomes << r.nome;
        resultados.push_back(std::move(r));
    }
    if (nomes.isEmpty())
        throw EZamErro(QStringLiteral("O arquivo não tem nenhuma base."));
    return execucaoDeOutcomes(pasta, sql, QLocale(QLocale::Portuguese, QLocale::Brazil), nomes,
                              std::move(resultados));
}
