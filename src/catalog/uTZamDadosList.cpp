/*
 * Keeps two lists. The first holds the data folders (hosts), each a share with a server name taken
 * from it and a path for the server, kept as "share=path" lines. The second is the catalogue of
 * one folder, one record per database, kept as comma-separated lines of name, date-time, size and
 * port. A record takes its host when constructed and builds its share and database paths from the
 * host's path when Setnome runs. Both lists key entries by text and throw EZamErro on a repeated
 * key.
 */
#include "catalog/uTZamDadosList.h"

#include "platform/arquivoTexto.h"
#include "platform/caminhos.h"
#include "platform/erros.h"
#include "platform/textoAsc.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace {

const QString duplicados = QStringLiteral("Duplicates not allowed");

// Covers the space and the control codes below it; NUL (0) is not included.
bool ehBrancoOuControle(QChar c)
{
    return c.unicode() >= 1 && c.unicode() <= 32;
}

QString nomeDoServidor(const QString &compartilhamento)
{
    // Only a share written as "\\SERVER\..." names a server; anything else, including a drive or a
    // path with forward slashes, is the local machine.
    if (!compartilhamento.startsWith(QStringLiteral("\\\\")))
        return QStringLiteral("localhost");
    qsizetype fim = 2;
    while (fim < compartilhamento.size()) {
        const QChar c = compartilhamento.at(fim);
        if (c == u'\\' || c == u'\0' || ehBrancoOuControle(c))
            break;
        ++fim;
    }
    // "\\SRV\DADOS" gives "SRV"; "\\" alone gives an empty name.
    return compartilhamento.mid(2, fim - 2);
}

template <typename Map, typename Ptr> void inserirUnico(Map &items, const QString &chave, Ptr valor)
{
    // Checked before inserting, so a repeated key throws and the entry already stored is kept.
    if (items.contains(chave))
        throw EZamErro(duplicados);
    items.insert(chave, std::move(valor));
}

} // namespace

// ---- TZamDadosHost ----

void TZamDadosHost::Setcompartilhamento(const QString &value)
{
    FCompartilhamento = value;
    FNome = nomeDoServidor(value);
    // The path is reset here, so a path read from a file or set by avulso has to be set after this
    // call, as both callers do.
    FPath = caminhoPadrao;
}

bool TZamDadosHost::ehLocal() const
{
    // Compared after minusculasAZ, so "LOCALHOST" is also local.
    return minusculasAZ(FNome) == u"localhost";
}

bool TZamDadosHost::semCompartilhamento(const QString &compartilhamento)
{
    return compartilhamento.trimmed().isEmpty();
}

void TZamDadosHost::exigirCompartilhamento(const QString &compartilhamento)
{
    if (semCompartilhamento(compartilhamento))
        throw EZamErro(semPasta);
}

namespace {

// A path of this machine given relative to the current folder ("build/dados"): the server
// opens the databases from a folder of its own, so it gets the whole path. A share
// ("\\SRV\DADOS"), a drive ("c:\...") and a path from the root stay as they are, and so
// does a blank one, which names no folder and must not become the current one.
QString semCaminhoRelativo(const QString &pasta)
{
    // "/x", "\x" and a letter followed by a colon ("c:...") count as rooted.
    const bool temRaiz = pasta.startsWith(u'/') || pasta.startsWith(u'\\') ||
                         (pasta.size() >= 2 && pasta.at(1) == u':' && pasta.at(0).isLetter());
    if (TZamDadosHost::semCompartilhamento(pasta) || temRaiz)
        return pasta;
    // With the current folder /home/u/proj, "build/dados" becomes /home/u/proj/build/dados.
    return QDir::cleanPath(QDir::current().absoluteFilePath(pasta));
}

} // namespace

TZamDadosHostPtr TZamDadosHost::avulso(const QString &compartilhamento)
{
    auto host = std::make_shared<TZamDadosHost>();
    host->Setcompartilhamento(semCaminhoRelativo(compartilhamento));
    // Only a local host gets share/ZAM_DADOS as its path, joined with an empty last part, because
    // Setnome appends the database name straight onto the host path. Other shares keep
    // caminhoPadrao.
    if (host->ehLocal())
        host->setPath(juntarCaminho(
            juntarCaminho(host->compartilhamento(), QStringLiteral("ZAM_DADOS")), QString()));
    return host;
}

// ---- TZamDadosItem ----

TZamDadosItem::TZamDadosItem(TZamDadosHostPtr host)
    : FHost(std::move(host))
{
}

bool TZamDadosItem::nomeValido(const QString &nome)
{
    // Together these keep the name to a single folder directly below the host path.
    return !nome.isEmpty() && nome != u"." && nome != u".." && !nome.contains(u'/') &&
           !nome.contains(u'\\') && !temCaractereDeControle(nome);
}

void TZamDadosItem::Setdatahora(double value)
{
    FDatahora = value;
}

void TZamDadosItem::Setnome(const QString &value)
{
    FNome = value;
    const QString &caminhoHost = FHost->path();
    // Both paths are built from the host's values at this moment; if the host's path changes
    // later, records already named keep their old paths.
    if (FHost->ehLocal())
        FCompartilhamento = caminhoHost + value;
    else
        FCompartilhamento = juntarCaminho(
            juntarCaminho(FHost->compartilhamento(), QStringLiteral("ZAM_DADOS")), value);
    // The separator follows the host path: "C:\ZAM\ZAM_DADOS\" with "CLI001" gives
    // "C:\ZAM\ZAM_DADOS\CLI001\ZAM.FDB", and a path with no backslash gets '/'.
    const QChar separador = caminhoHost.contains(u'\\') ? u'\\' : u'/';
    FPath = caminhoHost + value + separador + QStringLiteral("ZAM.FDB");
}

void TZamDadosItem::Setporta(quint32 value)
{
    // The port is atomic, so it can be read and written from different threads. The relaxed order
    // makes no promise about the record's other fields.
    FPorta.store(value, std::memory_order_relaxed);
}

void TZamDadosItem::Settamanho(TTamanho value)
{
    FTamanho = value;
}

double TZamDadosItem::Getdatahora() const
{
    return FDatahora;
}

QString TZamDadosItem::Getnome() const
{
    return FNome;
}

quint32 TZamDadosItem::Getporta() const
{
    return FPorta.load(std::memory_order_relaxed);
}

TTamanho TZamDadosItem::Gettamanho() const
{
    return FTamanho;
}

QString TZamDadosItem::Getpath() const
{
    return FPath;
}

QString TZamDadosItem::GetstringConnection() const
{
    // For example "SRV/3050:" followed by the database path.
    return FHost->nome() + u'/' + QString::number(Getporta()) + u':' + Getpath();
}

// ---- TZamDadosHostComparer ----

int TZamDadosHostComparer::Compare(const TZamDadosHost &left, const TZamDadosHost &right)
{
    // QString's comparison is by UTF-16 code, a prefix before the longer text.
    const int ordem = QString::compare(minusculasAZ(left.compartilhamento()),
                                       minusculasAZ(right.compartilhamento()), Qt::CaseSensitive);
    if (ordem == 0)
        return 0;
    // The sign is the reverse of QString::compare: -1 when the left share, after minusculasAZ,
    // compares greater.
    return ordem > 0 ? -1 : 1;
}

// ---- TZamDadosHostList ----

TZamDadosHostList::TZamDadosHostList(const QString &fileName)
    : TZamDadosHostList(fileName, TSemRegravar())
{
    // Reads the file, then writes it again in "share=path" form if its first entry was written
    // without "=".
    regravarFormaCurta();
}

TZamDadosHostList::TZamDadosHostList(const QString &fileName, TSemRegravar)
    : FFileName(fileName)
{
    bool primeira = true;
    for (const QString &linha : lerLinhasTexto(fileName)) {
        // A line without "=" is a whole share with no path of its own; its path stays
        // caminhoPadrao.
        const qsizetype igual = linha.indexOf(u'=');
        // A blank line, or one with nothing before its "=", names no folder: such an entry
        // would stand for the root of the disk and would come back with every save.
        if (TZamDadosHost::semCompartilhamento(igual >= 0 ? linha.left(igual) : linha))
            continue;
        auto host = std::make_shared<TZamDadosHost>();
        host->Setcompartilhamento(igual > 0 ? linha.left(igual) : linha);
        const QString caminho = igual >= 0 ? linha.mid(igual + 1) : QString();
        if (!caminho.isEmpty())
            host->setPath(caminho);
        // A repeated share throws, and the whole file fails to load.
        inserirUnico(FItems, host->compartilhamento(), host);
        // Only the first entry kept decides the form of the file.
        if (primeira)
            FFormaCurta = igual < 0;
        primeira = false;
    }
}

std::unique_ptr<TZamDadosHostList> TZamDadosHostList::semRegravar(const QString &fileName)
{
    // Reads the file as the public constructor does, but never writes it back.
    return std::unique_ptr<TZamDadosHostList>(new TZamDadosHostList(fileName, TSemRegravar()));
}

void TZamDadosHostList::regravarFormaCurta()
{
    if (!FFormaCurta)
        return;
    save();
    // Cleared only after save returns; if save throws, the next call tries again.
    FFormaCurta = false;
}

TZamDadosHostList::TZamDadosHostList(const QString &fileName, TVazia)
    : FFileName(fileName)
{
}

std::unique_ptr<TZamDadosHostList> TZamDadosHostList::vazia(const QString &fileName)
{
    // Starts with no entries and does not read the file.
    return std::unique_ptr<TZamDadosHostList>(new TZamDadosHostList(fileName, TVazia()));
}

int TZamDadosHostList::posicaoInicial(const std::vector<TZamDadosHostPtr> &ordenados)
{
    int posicao = -1;
    for (int i = 0; i < int(ordenados.size()); ++i) {
        if (ordenados[std::size_t(i)]->compartilhamento().startsWith(QStringLiteral("c:\\"),
                                                                     Qt::CaseInsensitive))
            posicao = i;
    }
    // Gives the last entry whose share starts with "c:\" in any case, 0 when no entry does, and -1
    // for an empty list. For ["\\SRV\D", "c:\a", "C:\b"] it gives 2.
    return posicao < 0 && !ordenados.empty() ? 0 : posicao;
}

std::vector<TZamDadosHostPtr> TZamDadosHostList::ordenados() const
{
    std::vector<TZamDadosHostPtr> hosts(FItems.cbegin(), FItems.cend());
    // Sorted by TZamDadosHostComparer, so save and posicaoInicial see the same order.
    std::sort(hosts.begin(), hosts.end(), TZamDadosHostComparer());
    return hosts;
}

void TZamDadosHostList::adicionar(const TZamDadosHostPtr &host)
{
    const QString chave = host->compartilhamento();
    if (TZamDadosHost::semCompartilhamento(chave))
        throw EZamErro(QStringLiteral("A pasta de dados precisa de um compartilhamento: o caminho "
                                      "não pode ficar em branco"));
    // A repeated share throws here, before anything is written.
    inserirUnico(FItems, chave, host);
    try {
        save();
    } catch (...) {
        // The entry is removed if the file could not be written, so the list matches the file, and
        // the error then goes on to the caller.
        FItems.remove(chave);
        throw;
    }
}

void TZamDadosHostList::save()
{
    // Shares that differ only in letter case name the same folder on Windows: they share
    // one line, the entry sorted later replacing the earlier one in its place.
    QStringList compartilhamentos;
    QStringList linhas;
    for (const TZamDadosHostPtr &host : ordenados()) {
        // An entry with no path or a blank share is left out of the file; an entry read from a
        // file never has an empty path.
        if (host->path().isEmpty() || TZamDadosHost::semCompartilhamento(host->compartilhamento()))
            continue;
        const QString linha = host->compartilhamento() + u'=' + host->path();
        const auto existente = std::find_if(
            compartilhamentos.cbegin(), compartilhamentos.cend(), [&](const QString &outro) {
                return outro.compare(host->compartilhamento(), Qt::CaseInsensitive) == 0;
            });
        if (existente != compartilhamentos.cend()) {
            // "\\SRV\Dados" and "\\srv\dados" give one line, written where the first of them was
            // found.
            linhas[existente - compartilhamentos.cbegin()] = linha;
        } else {
            compartilhamentos.append(host->compartilhamento());
            linhas.append(linha);
        }
    }
    gravarLinhasTexto(FFileName, linhas);
}

// ---- TZamDadosList ----

QString TZamDadosList::arquivoDe(const QString &compartilhamento)
{
    // A blank share throws before any path is built from it.
    TZamDadosHost::exigirCompartilhamento(compartilhamento);
    return juntarCaminho(compartilhamento, nomeArquivo);
}

TZamDadosList::TZamDadosList(const TZamDadosHostPtr &host)
    : FHost(host)
    , FFileName(arquivoDe(host->compartilhamento()))
{
    const QFileInfo arquivo(caminhoLocal(FFileName));
    if (arquivo.isFile()) {
        carregar();
        return;
    }
    // Shown as an empty catalogue, it would hide every database of the folder without a word.
    if (arquivo.isDir())
        throw EZamErro(QStringLiteral("O catálogo \"%1\" é uma pasta, não um arquivo: não dá "
                                      "para ler as bases desta pasta de dados")
                           .arg(FFileName));
    // Any other kind of entry also throws; only a catalogue that does not exist leaves the list
    // empty without an error.
    if (arquivo.exists())
        throw EZamErro(QStringLiteral("O catálogo \"%1\" não é um arquivo comum: não dá para "
                                      "ler as bases desta pasta de dados")
                           .arg(FFileName));
}

void TZamDadosList::carregar()
{
    const QStringList linhas = lerLinhasTexto(FFileName);
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        const QStringList campos = dividirCampos(linhas.at(i));
        // A line with fewer than four fields throws, and the whole catalogue fails to load; fields
        // after the fourth are ignored.
        if (campos.size() < 4)
            throw EZamErro(QStringLiteral("List index out of bounds (%1)").arg(campos.size()));
        // The name is checked before Setnome joins it into the record's paths: one edited
        // into the file ("../../outra/ZAM_DADOS/CLI001") would reach another folder's
        // database. The rest of the catalogue is still good.
        if (!TZamDadosItem::nomeValido(campos.at(0))) {
            // Line numbers start at 1, as a text editor shows them.
            FLinhasIgnoradas.push_back({int(i + 1), campos.at(0)});
            qWarning().noquote() << mensagemLinhaIgnorada(FLinhasIgnoradas.back());
            continue;
        }
        TZamDadosItemPtr item = lerRegistro(campos);
        const QString nome = item->Getnome();
        // A repeated name throws, like a short line.
        inserirUnico(FItems, nome, std::move(item));
    }
}

QString TZamDadosList::mensagemLinhaIgnorada(const TLinhaIgnorada &ignorada) const
{
    return QStringLiteral("Linha %1 do catálogo \"%2\" ignorada, pois %3: \"%4\"")
        .arg(QString::number(ignorada.linha), FFileName, TZamDadosItem::regraDoNome,
             textoVisivel(ignorada.nome));
}

TZamDadosItemPtr TZamDadosList::lerRegistro(const QStringList &campos) const
{
    auto item = std::make_shared<TZamDadosItem>(FHost);
    item->Setnome(campos[0]);
    // If a field cannot be read, the record still loads: the date becomes the moment of loading
    // and the size becomes 0. The port follows portaDaLinhaCatalogo.
    item->Setdatahora(
        lerDataHoraCatalogo(campos[1]).value_or(paraDataHora(QDateTime::currentDateTime())));
    item->Settamanho(lerTamanhoCatalogo(campos[2]).value_or(0));
    item->Setporta(portaDaLinhaCatalogo(campos[3], portaPadrao));
    return item;
}

void TZamDadosList::save()
{
    QStringList linhas;
    linhas.reserve(FItems.size());
    for (const TZamDadosItemPtr &item : std::as_const(FItems)) {
        // Checked before anything is written: a line break in a name would split its line,
        // and the file would no longer load at all.
        if (!TZamDadosItem::nomeValido(item->Getnome()))
            throw EZamErro(
                QStringLiteral("A base \"%1\" não pode ser gravada no catálogo \"%2\", pois %3")
                    .arg(textoVisivel(item->Getnome()), FFileName, TZamDadosItem::regraDoNome));
        // Date, size and port are written in the forms that lerRegistro reads back.
        const QStringList campos{item->Getnome(), formatarDataHoraCatalogo(item->Getdatahora()),
                                 formatarTamanhoCatalogo(item->Gettamanho()),
                                 QString::number(item->Getporta())};
        QStringList citados;
        for (const QString &campo : campos)
            citados.append(citarCampo(campo));
        linhas.append(citados.join(u','));
    }
    // Reached only when every name passed the check above, so a bad name leaves the file as it
    // was.
    gravarLinhasTexto(FFileName, linhas);
}

QStringList TZamDadosList::dividirCampos(const QString &linha)
{
    QStringList campos;
    const qsizetype fim = linha.size();
    qsizetype i = 0;
    const auto pularBrancos = [&]() {
        // Blanks and control codes are skipped around fields and commas, and outside quotes they
        // also end a field.
        while (i < fim && ehBrancoOuControle(linha.at(i)))
            ++i;
    };

    pularBrancos();
    while (i < fim) {
        QString campo;
        if (linha.at(i) == u'"') {
            // Runs to the next quote that is not doubled; a doubled quote stands for one.
            ++i;
            // A quote that is never closed takes the rest of the line.
            while (i < fim) {
                if (linha.at(i) == u'"') {
                    if (i + 1 < fim && linha.at(i + 1) == u'"') {
                        campo += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                campo += linha.at(i++);
            }
        } else {
            const qsizetype inicio = i;
            // A blank ends an unquoted field even without a comma, so "a b,c,d" splits into four
            // fields: a, b, c and d.
            while (i < fim && linha.at(i) != u',' && !ehBrancoOuControle(linha.at(i)))
                ++i;
            // A comma met at once gives an empty field: "a,,d" gives "a", "" and "d".
            campo = linha.mid(inicio, i - inicio);
        }
        campos.append(campo);

        pularBrancos();
        if (i < fim && linha.at(i) == u',') {
            // A comma at the end of the line adds an empty last field, which the loop would not
            // reach otherwise.
            if (i + 1 == fim)
                campos.append(QString());
            ++i;
            pularBrancos();
        }
    }
    return campos;
}

QString TZamDadosList::citarCampo(const QString &campo)
{
    const bool precisaAspas = std::any_of(campo.cbegin(), campo.cend(), [](QChar c) {
        // These are exactly the characters that would end or break an unquoted field in
        // dividirCampos, so quoting only these fields keeps every field intact when read back:
        // "CLI 01" is written as "\"CLI 01\"".
        return c == u',' || c == u'"' || ehBrancoOuControle(c);
    });
    if (!precisaAspas)
        return campo;
    QString citado = campo;
    citado.replace(u'"', QStringLiteral("\"\""));
    return u'"' + citado + u'"';
}
