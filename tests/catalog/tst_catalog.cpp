/*
 * Qt Test cases for three things. The first is a record that builds a database path and connection
 * string from a host. The second is the host list file that maps each share to a server path. The
 * third is the CSV catalogue read from and written to each share's folder. init gives every case a
 * fresh temporary folder. Each case writes its input files there, builds the list or catalogue,
 * and compares what was loaded, what was written back, or the error message thrown. erroDe turns a
 * thrown EZamErro into its message and a normal return into an empty string, so an expected empty
 * string means no error was thrown. Cases that need a folder refusing new files return early when
 * TPastaSomenteLeitura's ativa() is false.
 */
#include "catalog/uTZamDadosList.h"
#include "platform/arquivoTexto.h"
#include "platform/erros.h"
#include "support/arquivosTeste.h"

#include <QDir>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// Builds a shared host with only its share and server path set; the host works out its own name
// from the share, as the registro rows check.
TZamDadosHostPtr criarHost(const QString &compartilhamento, const QString &caminho)
{
    auto host = std::make_shared<TZamDadosHost>();
    host->Setcompartilhamento(compartilhamento);
    host->setPath(caminho);
    return host;
}

// A text as a UTF-16 file with its byte-order mark, unit by unit: a lone half of a
// surrogate pair is written as it stands.
QByteArray utf16LE(const QString &texto)
{
    // The first two bytes are the little-endian byte-order mark. Each 16-bit unit then goes low
    // byte first, so "d" becomes 0x64 then 0x00. No pair is checked or joined, which is how the
    // surrogate tests get a lone half into a file.
    QByteArray bytes("\xFF\xFE", 2);
    for (const QChar c : texto) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

// Returns the message of the EZamErro the action throws, or an empty QString when the action
// returns normally; an exception of another type is not caught here.
QString erroDe(const std::function<void()> &acao)
{
    try {
        acao();
    } catch (const EZamErro &e) {
        return e.mensagem();
    }
    return QString();
}

} // namespace

// Each private slot is a Qt Test case. A slot ending in _data fills the table that its namesake
// reads through QFETCH and QTEST, running once per row.
class TestCatalog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void registro_data();
    void registro();
    void registroSemNome();
    void registroNaoSegueHostDepoisDeNomeado();

    void ordemDosHosts();
    void hostsFormaCurtaReescrita();
    void hostsFormaCurtaEmUtf16();
    void hostsComSurrogateSolto_data();
    void hostsComSurrogateSolto();
    void hostsFormaCurtaSemPoderRegravar();
    void hostsPrimeiraLinhaCompletaNaoReescreve();
    void hostsCaminhoVazioUsaPadrao();
    void hostsSemCompartilhamento_data();
    void hostsSemCompartilhamento();
    void hostsNovoSemCompartilhamento_data();
    void hostsNovoSemCompartilhamento();
    void hostsNovoGravado();
    void hostsDuplicados();
    void hostsDiferentesSoNaCaixa();
    void hostsArquivoVazio();
    void hostsArquivoInexistente();

    void dividirCampos_data();
    void dividirCampos();
    void carregarLinha_data();
    void carregarLinha();
    void carregarFalhas_data();
    void carregarFalhas();
    void carregarIgnoraNomeInvalido_data();
    void carregarIgnoraNomeInvalido();
    void dataForaDaOrdem();
    void semArquivoCatalogoVazio();
    void semCompartilhamento_data();
    void semCompartilhamento();
    void catalogoQueNaoEArquivo_data();
    void catalogoQueNaoEArquivo();
    void gravarLinhas_data();
    void gravarLinhas();
    void gravarRecusaNomeInvalido_data();
    void gravarRecusaNomeInvalido();
    void idaEVoltaIndependeDaLocalidade();
    void gravarEmPastaSomenteLeitura();
    void gravarNomeComSurrogateSolto();

private:
    // Path of a file inside the current test's temporary folder.
    QString arquivo(const QString &nome) const { return FPasta->filePath(nome); }
    TZamDadosHostPtr hostDaPasta() const
    {
        // Share is the temporary folder and server path is its ZAM_DADOS subfolder with a trailing
        // slash. So the catalogue is looked for at the folder's ZamDados.csv, and each item's
        // share comes out as that path plus its name.
        return criarHost(FPasta->path(), FPasta->path() + "/ZAM_DADOS/");
    }
    TZamDadosList carregarCatalogo(const QByteArray &conteudo) const
    {
        // The file must exist before the constructor, which reads it at once; any EZamErro from
        // reading leaves through this call, which carregarFalhas relies on.
        escreverArquivo(arquivo("ZamDados.csv"), conteudo);
        return TZamDadosList(hostDaPasta());
    }

    // Held by pointer so init can replace it. Destroying the previous QTemporaryDir removes its
    // folder and files, so no case sees another case's files.
    std::unique_ptr<QTemporaryDir> FPasta;
};

void TestCatalog::init()
{
    // Runs before every case, including each data row.
    FPasta = std::make_unique<QTemporaryDir>();
    QVERIFY(FPasta->isValid());
}

// ---- records ----

void TestCatalog::registro_data()
{
    // Inputs are the host's share and path plus the item's name and port; the last four columns
    // are what the host and item are expected to derive.
    QTest::addColumn<QString>("compartilhamento");
    QTest::addColumn<QString>("caminhoHost");
    QTest::addColumn<QString>("nome");
    QTest::addColumn<uint>("porta");
    QTest::addColumn<QString>("nomeHost");
    QTest::addColumn<QString>("compartilhamentoItem");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("stringConnection");

    // A drive-letter share is local: the server name is "localhost", and the connection string is
    // "server/port:path".
    QTest::newRow("local windows")
        << "c:\\Tessaron\\ZAM_7"
        << "c:\\Tessaron\\ZAM_7\\ZAM_DADOS\\"
        << "CLIENTE" << 3050u << "localhost"
        << "c:\\Tessaron\\ZAM_7\\ZAM_DADOS\\CLIENTE"
        << "c:\\Tessaron\\ZAM_7\\ZAM_DADOS\\CLIENTE\\ZAM.FDB"
        << "localhost/3050:c:\\Tessaron\\ZAM_7\\ZAM_DADOS\\CLIENTE\\ZAM.FDB";
    // A share that starts with two backslashes names a server, here "srv1". The database path
    // comes from the host path, not the share, so a POSIX server path is kept with its slashes
    // while the item's share keeps backslashes.
    QTest::newRow("network share, linux server")
        << "\\\\srv1\\dados"
        << "/home/usuario/opt/tessaron/zam_7/zam_dados/"
        << "CLIENTE" << 3055u << "srv1"
        << "\\\\srv1\\dados\\ZAM_DADOS\\CLIENTE"
        << "/home/usuario/opt/tessaron/zam_7/zam_dados/CLIENTE/ZAM.FDB"
        << "srv1/3055:/home/usuario/opt/tessaron/zam_7/zam_dados/CLIENTE/ZAM.FDB";
    // A share with slashes gets its ZAM_DADOS and name joined with slashes, and is local.
    QTest::newRow("posix share") << "/srv/zam7"
                                 << "/srv/zam7/ZAM_DADOS/"
                                 << "CLIENTE" << 3050u << "localhost"
                                 << "/srv/zam7/ZAM_DADOS/CLIENTE"
                                 << "/srv/zam7/ZAM_DADOS/CLIENTE/ZAM.FDB"
                                 << "localhost/3050:/srv/zam7/ZAM_DADOS/CLIENTE/ZAM.FDB";
    // Spelled "LocalHost" the server counts as local, yet the name keeps its case in the
    // connection string.
    QTest::newRow("network share named localhost is local")
        << "\\\\LocalHost\\dados"
        << "d:\\zam\\ZAM_DADOS\\"
        << "X" << 3050u << "LocalHost"
        << "d:\\zam\\ZAM_DADOS\\X"
        << "d:\\zam\\ZAM_DADOS\\X\\ZAM.FDB"
        << "LocalHost/3050:d:\\zam\\ZAM_DADOS\\X\\ZAM.FDB";
    // With no further backslash the server name runs to the end of the share.
    QTest::newRow("server name without further backslash") << "\\\\srv2"
                                                           << "/z/"
                                                           << "X" << 3050u << "srv2"
                                                           << "\\\\srv2\\ZAM_DADOS\\X"
                                                           << "/z/X/ZAM.FDB"
                                                           << "srv2/3050:/z/X/ZAM.FDB";
    // A blank ends the server name too: "\\srv3 b\d" gives "srv3", while the item's share keeps
    // the whole text.
    QTest::newRow("blank ends the server name") << "\\\\srv3 b\\d"
                                                << "/z/"
                                                << "X" << 3050u << "srv3"
                                                << "\\\\srv3 b\\d\\ZAM_DADOS\\X"
                                                << "/z/X/ZAM.FDB"
                                                << "srv3/3050:/z/X/ZAM.FDB";
    // Nothing after the two backslashes leaves the server name empty, so the connection string
    // starts with "/3050:" and the item's share has three backslashes in a row.
    QTest::newRow("nothing after the two backslashes") << "\\\\"
                                                       << "/z/"
                                                       << "X" << 3050u << ""
                                                       << "\\\\\\ZAM_DADOS\\X"
                                                       << "/z/X/ZAM.FDB"
                                                       << "/3050:/z/X/ZAM.FDB";
    // One leading backslash is not a server share, so the host stays "localhost".
    QTest::newRow("single backslash is local") << "\\dados"
                                               << "e:\\d\\"
                                               << "X" << 3050u << "localhost"
                                               << "e:\\d\\X"
                                               << "e:\\d\\X\\ZAM.FDB"
                                               << "localhost/3050:e:\\d\\X\\ZAM.FDB";
    // The name is appended to the host path as given, with no separator added: "c:\z\ZAM_DADOS"
    // plus "CLI" gives "c:\z\ZAM_DADOSCLI", and "\ZAM.FDB" follows.
    QTest::newRow("host path without separator glues the name")
        << "c:\\z"
        << "c:\\z\\ZAM_DADOS"
        << "CLI" << 3050u << "localhost"
        << "c:\\z\\ZAM_DADOSCLI"
        << "c:\\z\\ZAM_DADOSCLI\\ZAM.FDB"
        << "localhost/3050:c:\\z\\ZAM_DADOSCLI\\ZAM.FDB";
    // 4294967295 is the largest uint and must print as that number, not as -1.
    QTest::newRow("port above the signed range stays unsigned")
        << "c:\\z"
        << "c:\\z\\"
        << "A" << 4294967295u << "localhost"
        << "c:\\z\\A"
        << "c:\\z\\A\\ZAM.FDB"
        << "localhost/4294967295:c:\\z\\A\\ZAM.FDB";
}

// Names the item and sets its port, then compares the host name with the item's share, path and
// connection string, in that order.
void TestCatalog::registro()
{
    QFETCH(QString, compartilhamento);
    QFETCH(QString, caminhoHost);
    QFETCH(QString, nome);
    QFETCH(uint, porta);

    const auto host = criarHost(compartilhamento, caminhoHost);
    TZamDadosItem item(host);
    item.Setnome(nome);
    item.Setporta(porta);

    QTEST(host->nome(), "nomeHost");
    QTEST(item.compartilhamento(), "compartilhamentoItem");
    QTEST(item.Getpath(), "path");
    QTEST(item.GetstringConnection(), "stringConnection");
}

// Without setPath the host starts with caminhoPadrao. An unnamed item has an empty path, and its
// connection string still carries localhost and port 0, so 0 is a new item's port.
void TestCatalog::registroSemNome()
{
    auto host = std::make_shared<TZamDadosHost>();
    host->Setcompartilhamento("c:\\dados");
    QCOMPARE(host->path(), TZamDadosHost::caminhoPadrao);
    TZamDadosItem item(host);
    QCOMPARE(item.Getpath(), QString());
    QCOMPARE(item.GetstringConnection(), QString("localhost/0:"));
}

// Changing the host path after the item is named does not move the item: it keeps
// "c:\z\ZAM_DADOS\A\ZAM.FDB". A later port change still shows in the connection string.
void TestCatalog::registroNaoSegueHostDepoisDeNomeado()
{
    const auto host = criarHost("c:\\z", "c:\\z\\ZAM_DADOS\\");
    TZamDadosItem item(host);
    item.Setnome("A");
    item.Setporta(3050);
    host->setPath("/outro/");
    item.Setporta(3051);
    QCOMPARE(item.GetstringConnection(), QString("localhost/3051:c:\\z\\ZAM_DADOS\\A\\ZAM.FDB"));
}

// ---- data-folder list ----

void TestCatalog::ordemDosHosts()
{
    // The last two lines have the shares ":\\:" and "\\", so the ordering is checked on bare
    // punctuation as well as on names.
    escreverArquivo(arquivo("hosts.txt"),
                    "\\\\srv1\\dados=/a/\r\nc:\\Tessaron\\ZAM_7=c:\\b\\\r\nd:\\dados=d:\\c\\\r\n"
                    "\\\\SRV2\\x=/d/\r\n:\\\\:=/e/\r\n\\\\=/f/\r\n");
    TZamDadosHostList lista(arquivo("hosts.txt"));
    QStringList ordem;
    // The expected order is descending and ignores case, as if compared in lower case. So "d"
    // comes before "c", "c" before "\" and "\" before ":". "\\SRV2\x" comes before "\\srv1\dados",
    // and "\\" comes after the longer shares it starts.
    for (const auto &host : lista.ordenados())
        ordem.append(host->compartilhamento());
    // Letters come after the backslash; ":" and "\" alone sort by their codes too.
    QCOMPARE(ordem, QStringList({"d:\\dados", "c:\\Tessaron\\ZAM_7", "\\\\SRV2\\x",
                                 "\\\\srv1\\dados", "\\\\", ":\\\\:"}));
}

// Lines without "=" are the short form: each share gets caminhoPadrao as its path. Reading
// rewrites the whole file in the full form "share=path" with CR LF endings, sorted the same way as
// ordenados().
void TestCatalog::hostsFormaCurtaReescrita()
{
    const QString nome = arquivo("hosts.txt");
    // LF and CR LF endings are mixed. The bytes above 0x7F in the last share come back unchanged
    // in the rewritten file.
    escreverArquivo(nome, "\\\\srv1\\dados\nc:\\Tessaron\\ZAM_7\r\nd:\\A\xe7\xe3o\r\n");
    TZamDadosHostList lista(nome);
    QCOMPARE(lista.items().size(), 3);
    QCOMPARE(lista.items().value("\\\\srv1\\dados")->path(), TZamDadosHost::caminhoPadrao);
    QCOMPARE(lerArquivo(nome), QByteArray("d:\\A\xe7\xe3o=c:\\Tessaron\\ZAM_7\\ZAM_DADOS\\\r\n"
                                          "c:\\Tessaron\\ZAM_7=c:\\Tessaron\\ZAM_7\\ZAM_DADOS\\\r\n"
                                          "\\\\srv1\\dados=c:\\Tessaron\\ZAM_7\\ZAM_DADOS\\\r\n"));
}

void TestCatalog::hostsFormaCurtaEmUtf16()
{
    const QString nome = arquivo("hosts.txt");
    // Fourteen bytes: the mark plus six UTF-16 units, "d", ":", "\", unit 0xE7, CR and LF. The
    // length is passed because the zero bytes would end a C string.
    escreverArquivo(nome, QByteArray("\xFF\xFE"
                                     "d\0:\0\\\0\xE7\0\r\0\n\0",
                                     14));
    TZamDadosHostList lista(nome);
    // The rewrite drops the byte-order mark and writes unit 0xE7 as the single byte 0xE7.
    QCOMPARE(lerArquivo(nome), QByteArray("d:\\\xe7=c:\\Tessaron\\ZAM_7\\ZAM_DADOS\\\r\n"));
}

void TestCatalog::hostsComSurrogateSolto_data()
{
    QTest::addColumn<QString>("conteudo");
    QTest::addColumn<bool>("adicionar");
    QTest::addColumn<QString>("compartilhamento");
    QTest::addColumn<QString>("caminho");

    // Half of a pair: a name NTFS can hold and a UTF-16 file can carry.
    const QString alta = u"d:\\X"_qs + QChar(0xD800) + u"Y"_qs;
    const QString baixa = u"\\\\srv\\d"_qs + QChar(0xDC00);
    // Short form, so reading alone rewrites the file; nothing is added.
    QTest::newRow("short form, rewritten on reading")
        << alta + "\r\n"
        << false << alta << TZamDadosHost::caminhoPadrao;
    // Full form, so the file is written only because the case adds a host.
    QTest::newRow("full form, saved with a new entry") << baixa + "=/x/\r\n"
                                                       << true << baixa << "/x/";
    // Here the lone half sits in the server path, after the "=".
    QTest::newRow("in the server path") << "c:\\b=/x" + QString(QChar(0xDBFF)) + "/\r\n"
                                        << true << "c:\\b"
                                        << "/x" + QString(QChar(0xDBFF)) + "/";
}

// A list read from a UTF-16 file is written back without changing a name: UTF-8 has no form
// for a lone half of a surrogate pair, and a "?" in its place would rename the data folder.
void TestCatalog::hostsComSurrogateSolto()
{
    QFETCH(QString, conteudo);
    QFETCH(bool, adicionar);
    QFETCH(QString, compartilhamento);
    QFETCH(QString, caminho);
    const QString nome = arquivo("hosts.txt");
    escreverArquivo(nome, utf16LE(conteudo));
    TZamDadosHostList lista(nome);
    if (adicionar)
        lista.adicionar(criarHost("/srv/novo", "/srv/novo/ZAM_DADOS/"));

    // semRegravar reads without the short-form rewrite, so it sees exactly what the first list
    // left on disk.
    const auto relida = TZamDadosHostList::semRegravar(nome);
    QStringList esperados{compartilhamento};
    if (adicionar)
        esperados.prepend("/srv/novo");
    QCOMPARE(relida->items().keys(), esperados);
    QCOMPARE(relida->items().value(compartilhamento)->path(), caminho);
    // Written in the full form all the same.
    for (const QString &linha : lerLinhasTexto(nome))
        QVERIFY2(linha.contains(u'='), qPrintable(linha));
}

void TestCatalog::hostsFormaCurtaSemPoderRegravar()
{
    // The file gets its own subfolder, so only that folder needs to refuse new files.
    const QString pasta = arquivo("programa");
    QVERIFY(QDir().mkpath(pasta));
    const QString nome = pasta + "/hosts.txt";
    const QByteArray curta("\\\\srv1\\dados\r\nc:\\b\r\n");
    escreverArquivo(nome, curta);
    TPastaSomenteLeitura somenteLeitura(pasta);
    if (!somenteLeitura.ativa())
        return;

    // semRegravar leaves the short-form file untouched yet loads it, giving each short-form line
    // caminhoPadrao.
    const auto lista = TZamDadosHostList::semRegravar(nome);
    QCOMPARE(lerArquivo(nome), curta);
    const QString erro =
        QString("Cannot create file \"%1\". %2").arg(nome, somenteLeitura.motivo());
    // The explicit rewrite fails with the system's reason, naming the list file, and the loaded
    // items and the bytes on disk stay as they were.
    QCOMPARE(erroDe([&] { lista->regravarFormaCurta(); }), erro);
    QCOMPARE(lista->items().keys(), QStringList({"\\\\srv1\\dados", "c:\\b"}));
    QCOMPARE(lista->items().value("c:\\b")->path(), TZamDadosHost::caminhoPadrao);
    QCOMPARE(lerArquivo(nome), curta);
    // Reading with the rewrite still fails as a whole.
    QCOMPARE(erroDe([&] { TZamDadosHostList outra(nome); }), erro);
}

// When the first line is in the full form the file is left as written, even though a later line is
// short; that later share still gets caminhoPadrao in memory, and the server name "srv1" comes
// from the share.
void TestCatalog::hostsPrimeiraLinhaCompletaNaoReescreve()
{
    const QString nome = arquivo("hosts.txt");
    const QByteArray conteudo("\\\\srv1\\dados=/srv/zam/\nc:\\b\n");
    escreverArquivo(nome, conteudo);
    TZamDadosHostList lista(nome);
    QCOMPARE(lista.items().value("\\\\srv1\\dados")->path(), QString("/srv/zam/"));
    QCOMPARE(lista.items().value("\\\\srv1\\dados")->nome(), QString("srv1"));
    QCOMPARE(lista.items().value("c:\\b")->path(), TZamDadosHost::caminhoPadrao);
    QCOMPARE(lerArquivo(nome), conteudo);
}

void TestCatalog::hostsCaminhoVazioUsaPadrao()
{
    const QString nome = arquivo("hosts.txt");
    // An empty path after "=" counts as none and gets caminhoPadrao. The split is at the first
    // "=", so "d:\x=a=b" keeps "a=b" as its path.
    escreverArquivo(nome, "c:\\b=\r\nd:\\x=a=b\r\n");
    TZamDadosHostList lista(nome);
    QCOMPARE(lista.items().value("d:\\x")->path(), QString("a=b"));
    // Writes the shares in descending order, so "d:\x" comes first.
    lista.save();
    QCOMPARE(lerArquivo(nome),
             QByteArray("d:\\x=a=b\r\nc:\\b=c:\\Tessaron\\ZAM_7\\ZAM_DADOS\\\r\n"));
}

void TestCatalog::hostsSemCompartilhamento_data()
{
    QTest::addColumn<QByteArray>("conteudo");
    QTest::addColumn<QStringList>("compartilhamentos");
    // The file after loading and saving twice; empty when it stays as it was.
    QTest::addColumn<QByteArray>("gravado");

    // "=" followed by the text of caminhoPadrao, so share plus this text plus CR LF is one full
    // line.
    const QByteArray padrao = "=c:\\Tessaron\\ZAM_7\\ZAM_DADOS\\";
    // A blank line is dropped and is not written back.
    QTest::newRow("blank last line") << QByteArray("c:\\b=c:\\b\\\r\n\r\n") << QStringList{"c:\\b"}
                                     << QByteArray("c:\\b=c:\\b\\\r\n");
    // Lines holding only blanks or tabs are dropped too; the two hosts come back in descending
    // order.
    QTest::newRow("blank and blank-only lines")
        << QByteArray("c:\\b=c:\\b\\\r\n\r\n  \r\n\t\r\n\r\nd:\\x=/x/\r\n")
        << QStringList{"c:\\b", "d:\\x"} << QByteArray("d:\\x=/x/\r\nc:\\b=c:\\b\\\r\n");
    // A blank first line does not hide the short form: "d:\x" still gets the default path.
    QTest::newRow("blank first line, short form")
        << QByteArray("\r\nd:\\x\r\n") << QStringList{"d:\\x"} << ("d:\\x" + padrao + "\r\n");
    // What an earlier save made of a blank line.
    QTest::newRow("line without a share")
        << ("c:\\b=c:\\b\\\r\n" + padrao + "\r\n \t" + padrao + "\r\n") << QStringList{"c:\\b"}
        << QByteArray("c:\\b=c:\\b\\\r\n");
    // With no hosts at all, the two saves leave the file empty.
    QTest::newRow("only blank lines") << QByteArray("\r\n \r\n") << QStringList() << QByteArray();
}

void TestCatalog::hostsSemCompartilhamento()
{
    QFETCH(QByteArray, conteudo);
    QFETCH(QStringList, compartilhamentos);
    QFETCH(QByteArray, gravado);
    const QString nome = arquivo("hosts.txt");
    escreverArquivo(nome, conteudo);
    // Loading and saving twice shows the written form is stable: the second load reads what the
    // first save wrote and must find the same keys.
    for (int vez = 0; vez < 2; ++vez) {
        TZamDadosHostList lista(nome);
        QCOMPARE(lista.items().keys(), compartilhamentos);
        lista.save();
    }
    QCOMPARE(lerArquivo(nome), gravado);
}

void TestCatalog::hostsNovoSemCompartilhamento_data()
{
    QTest::addColumn<QString>("compartilhamento");
    QTest::newRow("empty") << "";
    QTest::newRow("blanks") << " \t ";
}

// adicionar refuses a share that is empty or only blanks. The throw leaves both the list and the
// file as they were.
void TestCatalog::hostsNovoSemCompartilhamento()
{
    QFETCH(QString, compartilhamento);
    const QString nome = arquivo("hosts.txt");
    const QByteArray antes("c:\\b=c:\\b\\\r\n");
    escreverArquivo(nome, antes);
    TZamDadosHostList lista(nome);

    const auto host = criarHost(compartilhamento, "/srv/zam/ZAM_DADOS/");
    QCOMPARE(erroDe([&] { lista.adicionar(host); }),
             QString(u"A pasta de dados precisa de um compartilhamento: o caminho não pode "
                     u"ficar em branco"_qs));
    QCOMPARE(lista.items().keys(), QStringList{"c:\\b"});
    QCOMPARE(lerArquivo(nome), antes);

    // Nor is one that got into the list some other way ever written.
    lista.items().insert(compartilhamento, host);
    // A host inserted straight into items() skips that check; save must still leave it out.
    lista.save();
    QCOMPARE(lerArquivo(nome), antes);
}

// adicionar writes the file at once, "c:\b" before "\\srv\d" by the descending order. Adding the
// same share again throws and keeps the first host's path "/d/".
void TestCatalog::hostsNovoGravado()
{
    const QString nome = arquivo("hosts.txt");
    escreverArquivo(nome, "c:\\b=c:\\b\\\r\n");
    TZamDadosHostList lista(nome);
    lista.adicionar(criarHost("\\\\srv\\d", "/d/"));
    QCOMPARE(lerArquivo(nome), QByteArray("c:\\b=c:\\b\\\r\n\\\\srv\\d=/d/\r\n"));
    QCOMPARE(erroDe([&] { lista.adicionar(criarHost("\\\\srv\\d", "/e/")); }),
             QString("Duplicates not allowed"));
    QCOMPARE(lista.items().value("\\\\srv\\d")->path(), QString("/d/"));
}

void TestCatalog::hostsDuplicados()
{
    const QString nome = arquivo("hosts.txt");
    escreverArquivo(nome, "c:\\b=x\\\r\nc:\\b=y\\\r\n");
    // A share repeated in the file makes construction throw, so no list comes out of that file.
    QCOMPARE(erroDe([&] { TZamDadosHostList lista(nome); }), QString("Duplicates not allowed"));
}

// Shares that differ only in case load as three separate keys. Saving writes two lines, "d:\z"
// first and then one of the two c-shares; the test accepts either of them.
void TestCatalog::hostsDiferentesSoNaCaixa()
{
    const QString nome = arquivo("hosts.txt");
    escreverArquivo(nome, "c:\\Dados=c:\\1\\\r\nd:\\z=d:\\z\\\r\nC:\\dados=c:\\2\\\r\n");
    TZamDadosHostList lista(nome);
    QCOMPARE(lista.items().size(), 3);
    lista.save();
    // Splitting the written bytes on CR LF leaves an empty last piece after the final line end.
    const QStringList linhas = QString::fromLatin1(lerArquivo(nome)).split("\r\n");
    QCOMPARE(linhas.size(), 3); // two lines and the empty text after the last CR LF
    QCOMPARE(linhas.at(0), QString("d:\\z=d:\\z\\"));
    QVERIFY2(linhas.at(1) == "c:\\Dados=c:\\1\\" || linhas.at(1) == "C:\\dados=c:\\2\\",
             qPrintable(linhas.at(1)));
}

void TestCatalog::hostsArquivoVazio()
{
    const QString nome = arquivo("hosts.txt");
    escreverArquivo(nome, QByteArray());
    // An empty file gives an empty list and no rewrite adds anything to it.
    TZamDadosHostList lista(nome);
    QVERIFY(lista.items().isEmpty());
    QCOMPARE(lerArquivo(nome), QByteArray());
}

void TestCatalog::hostsArquivoInexistente()
{
    const QString nome = arquivo("nao.txt");
    // A missing list file is an error at construction, not an empty list; the message ends with
    // the system's reason.
    QCOMPARE(erroDe([&] { TZamDadosHostList lista(nome); }),
             QString("Cannot open file \"%1\". No such file or directory").arg(nome));
}

// ---- catalogue file ----

void TestCatalog::dividirCampos_data()
{
    QTest::addColumn<QString>("linha");
    QTest::addColumn<QStringList>("campos");

    QTest::newRow("plain") << "A,B,C,D" << QStringList{"A", "B", "C", "D"};
    // Quotes keep commas and blanks inside a field.
    QTest::newRow("quoted with comma and blank")
        << "\"A, B\",\"05/12/2017 14:30\"" << QStringList{"A, B", "05/12/2017 14:30"};
    // Inside quotes a doubled quote is one quote character: "x""y""" gives x"y".
    QTest::newRow("doubled quotes") << "\"x\"\"y\"\"\",z" << QStringList{"x\"y\"", "z"};
    // Blanks and tabs around a field are trimmed.
    QTest::newRow("blanks around fields") << "  A ,  B\t, C" << QStringList{"A", "B", "C"};
    // An unquoted blank ends a field just as a comma does, so "MEU CLIENTE,x" gives three fields.
    QTest::newRow("unquoted blank separates")
        << "MEU CLIENTE,x" << QStringList{"MEU", "CLIENTE", "x"};
    QTest::newRow("empty fields") << "A,,C" << QStringList{"A", "", "C"};
    // A trailing comma gives a last empty field, yet a comma followed only by blanks gives none.
    QTest::newRow("trailing comma") << "A,B," << QStringList{"A", "B", ""};
    QTest::newRow("trailing comma then blank") << "A, " << QStringList{"A"};
    // Text right after a closing quote starts a new field.
    QTest::newRow("text after closing quote") << "\"ab\"cd,e" << QStringList{"ab", "cd", "e"};
    // An unclosed quote runs to the end of the line, swallowing the comma.
    QTest::newRow("unterminated quote") << "\"ab,c" << QStringList{"ab,c"};
    // An empty or blank-only line gives no fields at all, not one empty field.
    QTest::newRow("empty line") << "" << QStringList();
    QTest::newRow("blanks only") << "   " << QStringList();
    QTest::newRow("leading comma") << ",A" << QStringList{"", "A"};
}

void TestCatalog::dividirCampos()
{
    QFETCH(QString, linha);
    QTEST(TZamDadosList::dividirCampos(linha), "campos");
}

void TestCatalog::carregarLinha_data()
{
    // Fields in order are name, date-time, size and port. The date column is the loaded value
    // formatted with formatarDataHoraCatalogo, and the size column is the stored number.
    QTest::addColumn<QByteArray>("linha");
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("datahora");
    QTest::addColumn<qint64>("tamanho");
    QTest::addColumn<uint>("porta");

    // The size is stored times 10000: "512" loads as 5120000.
    QTest::newRow("as written") << QByteArray("CLIENTE,\"05/12/2017 14:30\",512,3050") << "CLIENTE"
                                << "05/12/2017 14:30" << 5120000LL << 3050u;
    // A comma is the decimal mark: "12,5" gives 12.5 × 10000 = 125000.
    QTest::newRow("fraction") << QByteArray("A,\"01/02/2020 00:05\",\"12,5\",3055") << "A"
                              << "01/02/2020 00:05" << 125000LL << 3055u;
    // Points group thousands: "1.572.864" is 1572864, stored as 15728640000.
    QTest::newRow("thousands points") << QByteArray("A,\"01/02/2020 00:05\",1.572.864,1") << "A"
                                      << "01/02/2020 00:05" << 15728640000LL << 1u;
    // " -0,00015 " is trimmed; -0.00015 × 10000 = -1.5 loads as -2. The seconds read do not show
    // in the minute-only format used for the check.
    QTest::newRow("size rounded to four decimals")
        << QByteArray("A,\"01/02/2020 23:59:59\",\" -0,00015 \",1") << "A"
        << "01/02/2020 23:59" << -2LL << 1u;
    // A size that is not a number, or empty, loads as 0.
    QTest::newRow("size not a number") << QByteArray("A,\"01/02/2020 10:00\",abc,1") << "A"
                                       << "01/02/2020 10:00" << 0LL << 1u;
    QTest::newRow("size empty") << QByteArray("A,\"01/02/2020 10:00\",,1") << "A"
                                << "01/02/2020 10:00" << 0LL << 1u;
    // A date without a time loads as midnight.
    QTest::newRow("date without time") << QByteArray("A,01/02/2020,1,1") << "A"
                                       << "01/02/2020 00:00" << 10000LL << 1u;
    // An empty port or one that is not a number loads as 3050.
    QTest::newRow("port empty at end") << QByteArray("A,\"01/02/2020 10:00\",1,") << "A"
                                       << "01/02/2020 10:00" << 10000LL << 3050u;
    QTest::newRow("port not a number") << QByteArray("A,\"01/02/2020 10:00\",1,x1") << "A"
                                       << "01/02/2020 10:00" << 10000LL << 3050u;
    // Not the default port: that would run the database's queries on another server.
    QTest::newRow("port beyond signed range")
        << QByteArray("A,\"01/02/2020 10:00\",1,2147483648") << "A"
        << "01/02/2020 10:00" << 10000LL << 0u;
    // A port beyond 32 bits loads as 0, the same as one just above the signed range.
    QTest::newRow("port beyond 32 bits") << QByteArray("A,\"01/02/2020 10:00\",1,4294999639") << "A"
                                         << "01/02/2020 10:00" << 10000LL << 0u;
    // "-1" loads as 4294967295, the value of -1 as a 32-bit unsigned number.
    QTest::newRow("negative port") << QByteArray("A,\"01/02/2020 10:00\",1,-1") << "A"
                                   << "01/02/2020 10:00" << 10000LL << 4294967295u;
    QTest::newRow("quoted name with comma")
        << QByteArray("\"Jo\xe3o, \"\"SA\"\"\",\"01/02/2020 10:00\",1,7") << u"João, \"SA\""_qs
        << "01/02/2020 10:00" << 10000LL << 7u;
    // Fields after the fourth are ignored, so the port here is 2.
    QTest::newRow("more than four fields") << QByteArray("A,\"01/02/2020 10:00\",1,2,3,4") << "A"
                                           << "01/02/2020 10:00" << 10000LL << 2u;
    // Dots inside a name are allowed; only "." or ".." as the whole name is refused.
    QTest::newRow("dots inside the name") << QByteArray("a..b,\"01/02/2020 10:00\",1,2") << "a..b"
                                          << "01/02/2020 10:00" << 10000LL << 2u;
}

void TestCatalog::carregarLinha()
{
    QFETCH(QByteArray, linha);
    QFETCH(QString, nome);
    // CR LF ends the only line; one item must load, found under its parsed name.
    const TZamDadosList catalogo = carregarCatalogo(linha + "\r\n");
    QCOMPARE(catalogo.items().size(), 1);
    const TZamDadosItemPtr item = catalogo.items().value(nome);
    QVERIFY(item);
    QTEST(formatarDataHoraCatalogo(item->Getdatahora()), "datahora");
    QTEST(item->Gettamanho(), "tamanho");
    QTEST(uint(item->Getporta()), "porta");
    // The item's share is the host path, which ends with a slash, followed by the name.
    QCOMPARE(item->compartilhamento(), FPasta->path() + "/ZAM_DADOS/" + nome);
}

void TestCatalog::carregarFalhas_data()
{
    QTest::addColumn<QByteArray>("conteudo");
    QTest::addColumn<QString>("erro");

    // Fewer than four fields fail, and the message carries the count: three fields give "(3)".
    QTest::newRow("three fields") << QByteArray("A,\"01/02/2020 10:00\",1\r\n")
                                  << "List index out of bounds (3)";
    QTest::newRow("one field") << QByteArray("A\r\n") << "List index out of bounds (1)";
    // The empty text after the last CR LF is read as a line with zero fields and fails with "(0)",
    // unlike in the host list, where blank lines are dropped.
    QTest::newRow("empty last line")
        << QByteArray("A,\"01/02/2020 10:00\",1,2\r\n\r\n") << "List index out of bounds (0)";
    QTest::newRow("name twice") << QByteArray("A,x,1,2\r\nA,y,3,4\r\n") << "Duplicates not allowed";
    // "MEU CLIENTE" splits into MEU, CLIENTE, the date and 1, which is four fields, so this loads
    // with no error and the expected message is empty.
    QTest::newRow("name split by unquoted blank")
        << QByteArray("MEU CLIENTE,\"01/02/2020 10:00\",1\r\n") << "";
}

void TestCatalog::carregarFalhas()
{
    QFETCH(QByteArray, conteudo);
    QFETCH(QString, erro);
    QCOMPARE(erroDe([&] { carregarCatalogo(conteudo); }), erro);
}

void TestCatalog::carregarIgnoraNomeInvalido_data()
{
    // The columns are the raw bytes of the name field, the name as parsed, and the form the
    // warning shows, where control characters are written as escapes.
    QTest::addColumn<QByteArray>("nomeNoArquivo");
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("visivel");

    QTest::newRow("another data folder's database")
        << QByteArray("../../outra/ZAM_DADOS/CLI001") << "../../outra/ZAM_DADOS/CLI001"
        << "../../outra/ZAM_DADOS/CLI001";
    QTest::newRow("backslashes") << QByteArray("..\\..\\outra\\ZAM_DADOS\\CLI001")
                                 << "..\\..\\outra\\ZAM_DADOS\\CLI001"
                                 << "..\\..\\outra\\ZAM_DADOS\\CLI001";
    QTest::newRow("one slash") << QByteArray("A/B") << "A/B"
                               << "A/B";
    QTest::newRow("parent folder") << QByteArray("..") << ".."
                                   << "..";
    QTest::newRow("this folder") << QByteArray(".") << "."
                                 << ".";
    QTest::newRow("empty, quoted") << QByteArray("\"\"") << ""
                                   << "";
    // No bytes at all leave the line starting with a comma, so the name field is empty.
    QTest::newRow("empty, no field text") << QByteArray() << ""
                                          << "";
    QTest::newRow("tab, quoted") << QByteArray("\"A\tB\"") << "A\tB"
                                 << "A\\tB";
    // An escape byte is shown as "\x1B", in upper-case hex.
    QTest::newRow("escape, quoted") << QByteArray("\"A\x1b\"") << "A\x1b"
                                    << "A\\x1B";
    // DEL (0x7F) counts as a control character.
    QTest::newRow("delete") << QByteArray("\x7f") << "\x7f"
                            << "\\x7F";
}

// The other lines load as they would without it; the line left out is told by its number.
void TestCatalog::carregarIgnoraNomeInvalido()
{
    QFETCH(QByteArray, nomeNoArquivo);
    QFETCH(QString, nome);
    QFETCH(QString, visivel);
    // The case fails unless this warning is logged; lines are counted from 1, so the bad name on
    // the second line gives "Linha 2".
    QTest::ignoreMessage(QtWarningMsg,
                         qPrintable(QString(u"Linha 2 do catálogo \"%1\" ignorada, pois um nome de "
                                            u"base não pode ser vazio, \".\" nem \"..\", nem ter "
                                            u"\"/\", \"\\\" ou um caractere de controle (como "
                                            u"uma quebra de linha): \"%2\""_qs)
                                        .arg(arquivo("ZamDados.csv"), visivel)));
    const TZamDadosList catalogo =
        carregarCatalogo("A,\"01/02/2020 10:00\",1,3051\r\n" + nomeNoArquivo +
                         ",\"01/02/2020 10:00\",1,3052\r\nZ,\"01/02/2020 10:00\",1,3053\r\n");
    // The lines before and after the bad one still load, with their own ports.
    QCOMPARE(catalogo.items().keys(), QStringList({"A", "Z"}));
    QCOMPARE(catalogo.items().value("Z")->Getporta(), 3053u);
    // Only the skipped line is recorded, with its number and its parsed name.
    QCOMPARE(catalogo.linhasIgnoradas().size(), std::size_t(1));
    QCOMPARE(catalogo.linhasIgnoradas().front().linha, 2);
    QCOMPARE(catalogo.linhasIgnoradas().front().nome, nome);
}

void TestCatalog::dataForaDaOrdem()
{
    // A date that cannot be read, "25" as a month or "MEU", loads as the current time, so each
    // loaded time must fall between one second before loading and one second after.
    const QDateTime antes = QDateTime::currentDateTime().addSecs(-1);
    const TZamDadosList catalogo = carregarCatalogo("A,\"12/25/2017 10:00\",1,2\r\n"
                                                    "B,\"MEU\",1,2\r\n");
    for (const auto &item : catalogo.items()) {
        const QDateTime lida = deDataHora(item->Getdatahora());
        QVERIFY2(lida >= antes && lida <= QDateTime::currentDateTime().addSecs(1),
                 qPrintable(lida.toString(Qt::ISODate)));
    }
    QCOMPARE(catalogo.items().size(), 2);
}

void TestCatalog::semArquivoCatalogoVazio()
{
    // With no catalogue file the list is empty, and building it creates no file.
    const TZamDadosList catalogo(hostDaPasta());
    QVERIFY(catalogo.items().isEmpty());
    QCOMPARE(catalogo.fileName(), FPasta->path() + "/ZamDados.csv");
    QVERIFY(!QFile::exists(catalogo.fileName()));
    // An empty file gives an empty catalogue too.
    QVERIFY(carregarCatalogo(QByteArray()).items().isEmpty());
}

void TestCatalog::semCompartilhamento_data()
{
    QTest::addColumn<QString>("compartilhamento");
    QTest::newRow("empty") << "";
    QTest::newRow("blanks") << " \t ";
}

// A blank share names no folder: its catalogue would be "/ZamDados.csv", at the root of the
// disk, or a file of the current folder.
void TestCatalog::semCompartilhamento()
{
    QFETCH(QString, compartilhamento);
    QCOMPARE(erroDe([&] { TZamDadosList catalogo(criarHost(compartilhamento, "/srv/x/")); }),
             QString(u"O caminho da pasta de dados está em branco: informe a pasta que tem a "
                     u"pasta ZAM_DADOS"_qs));
}

void TestCatalog::catalogoQueNaoEArquivo_data()
{
    QTest::addColumn<bool>("pasta");
    QTest::addColumn<QString>("erro");
    QTest::newRow("folder") << true
                            << u"O catálogo \"%1\" é uma pasta, não um arquivo: não dá para ler "
                               u"as bases desta pasta de dados"_qs;
    QTest::newRow("fifo") << false
                          << u"O catálogo \"%1\" não é um arquivo comum: não dá para ler as "
                             u"bases desta pasta de dados"_qs;
}

void TestCatalog::catalogoQueNaoEArquivo()
{
    QFETCH(bool, pasta);
    QFETCH(QString, erro);
    // The folder gets a child so it is a real directory with content. The FIFO case relies on
    // POSIX mkfifo, and the expected message shows a named pipe is refused as not a regular file.
    const QString nome = arquivo("ZamDados.csv");
    if (pasta)
        QVERIFY(QDir().mkpath(nome + "/dentro"));
    else
        QCOMPARE(::mkfifo(QFile::encodeName(nome).constData(), 0644), 0);
    QCOMPARE(erroDe([&] { TZamDadosList catalogo(hostDaPasta()); }), erro.arg(nome));
}

void TestCatalog::gravarLinhas_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QDateTime>("datahora");
    QTest::addColumn<qint64>("tamanho");
    QTest::addColumn<uint>("porta");
    QTest::addColumn<QByteArray>("linha");

    // The date is written day/month/year with minutes, in quotes. The size is divided by 10000 and
    // written with at most four decimals and a decimal comma, quoted only when it has one: 5120000
    // gives 512, 125000 gives "12,5" and 1 gives "0,0001".
    QTest::newRow("example") << "CLIENTE" << QDateTime(QDate(2017, 12, 5), QTime(14, 30))
                             << 5120000LL << 3050u
                             << QByteArray("CLIENTE,\"05/12/2017 14:30\",512,3050\r\n");
    QTest::newRow("fraction quoted, seconds cut")
        << "A" << QDateTime(QDate(2020, 2, 1), QTime(9, 5, 59)) << 125000LL << 3055u
        << QByteArray("A,\"01/02/2020 09:05\",\"12,5\",3055\r\n");
    QTest::newRow("zero, four decimals, high port")
        << "B" << QDateTime(QDate(1999, 1, 2), QTime(0, 0)) << 1LL << 4294967295u
        << QByteArray("B,\"02/01/1999 00:00\",\"0,0001\",4294967295\r\n");
    // A name with a blank and quotes is written quoted, with doubled quotes; a zero size is
    // written as a plain 0.
    QTest::newRow("zero size, name with blank and quote")
        << u"São \"X\""_qs << QDateTime(QDate(2021, 3, 4), QTime(5, 6)) << 0LL << 1u
        << QByteArray("\"S\xe3o \"\"X\"\"\",\"04/03/2021 05:06\",0,1\r\n");
}

void TestCatalog::gravarLinhas()
{
    QFETCH(QString, nome);
    QFETCH(QDateTime, datahora);
    QFETCH(qint64, tamanho);
    QFETCH(uint, porta);

    // There is no catalogue file yet; the item is inserted directly and save creates the file with
    // that one line.
    TZamDadosList catalogo(hostDaPasta());
    auto item = std::make_shared<TZamDadosItem>(hostDaPasta());
    item->Setnome(nome);
    item->Setdatahora(paraDataHora(datahora));
    item->Settamanho(tamanho);
    item->Setporta(porta);
    catalogo.items().insert(nome, item);
    catalogo.save();
    QTEST(lerArquivo(catalogo.fileName()), "linha");
}

void TestCatalog::gravarRecusaNomeInvalido_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("visivel");
    // Line feed, carriage return and tab appear as "\n", "\r" and "\t" in the message.
    QTest::newRow("line feed") << "LINHA\nQUEBRADA"
                               << "LINHA\\nQUEBRADA";
    QTest::newRow("carriage return") << "A\rB"
                                     << "A\\rB";
    QTest::newRow("tab") << "A\tB"
                         << "A\\tB";
    QTest::newRow("another data folder's database") << "../../outra/ZAM_DADOS/CLI001"
                                                    << "../../outra/ZAM_DADOS/CLI001";
    QTest::newRow("empty") << ""
                           << "";
}

// A name the file cannot hold as a database's fails the save, which leaves the file as it
// was: written, it would fail the next load or be left out by it.
void TestCatalog::gravarRecusaNomeInvalido()
{
    QFETCH(QString, nome);
    QFETCH(QString, visivel);
    const QByteArray antigo("A,\"01/02/2020 10:00\",1,2\r\n");
    TZamDadosList catalogo = carregarCatalogo(antigo);
    auto item = std::make_shared<TZamDadosItem>(hostDaPasta());
    item->Setnome(nome);
    catalogo.items().insert(nome, item);

    QCOMPARE(erroDe([&] { catalogo.save(); }),
             QString(u"A base \"%1\" não pode ser gravada no catálogo \"%2\", pois um nome de "
                     u"base não pode ser vazio, \".\" nem \"..\", nem ter \"/\", \"\\\" ou um "
                     u"caractere de controle (como uma quebra de linha)"_qs)
                 .arg(visivel, catalogo.fileName()));
    QCOMPARE(lerArquivo(catalogo.fileName()), antigo);
}

void TestCatalog::idaEVoltaIndependeDaLocalidade()
{
    // What another machine wrote must read back the same, whatever this machine's settings.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // A decimal comma and a port above the signed range must come back byte for byte while the
    // default locale uses a point for decimals.
    const QByteArray conteudo("\"MEU, CLIENTE\",\"31/12/2019 23:59\",\"1234,5678\",3050\r\n"
                              "Z,\"01/01/2000 00:00\",0,2147483648\r\n");
    TZamDadosList catalogo = carregarCatalogo(conteudo);
    // That port loaded as 0, as in carregarLinha, so it is set again for the saved line to match
    // the input.
    catalogo.items().value("Z")->Setporta(2147483648u);
    catalogo.save();
    QCOMPARE(lerArquivo(catalogo.fileName()), conteudo);
    // Puts the default locale back so cases after this one are not affected by English formatting.
    QLocale::setDefault(QLocale::system());
}

void TestCatalog::gravarEmPastaSomenteLeitura()
{
    const QByteArray antigo("A,\"01/02/2020 10:00\",1,2\r\n");
    TZamDadosList catalogo = carregarCatalogo(antigo);
    // Changed in memory only, so a failed save must not lose or write it.
    catalogo.items().value("A")->Setporta(9);

    TPastaSomenteLeitura somenteLeitura(FPasta->path());
    if (!somenteLeitura.ativa())
        return;
    // Saving into a folder that refuses new files fails with the system's reason. The old bytes
    // stay on disk, and the in-memory port 9 stays too.
    QCOMPARE(
        erroDe([&] { catalogo.save(); }),
        QString("Cannot create file \"%1\". %2").arg(catalogo.fileName(), somenteLeitura.motivo()));
    QCOMPARE(lerArquivo(catalogo.fileName()), antigo);
    QCOMPARE(catalogo.items().value("A")->Getporta(), 9u);
}

// The same for the catalogue: a name read from a UTF-16 catalogue is saved as it was read, so
// that the record, and the port kept in it, stay the folder's.
void TestCatalog::gravarNomeComSurrogateSolto()
{
    // 0xDFFF is a low half with no high half before it.
    const QString nome = u"Jo"_qs + QChar(0xDFFF) + u"o"_qs;
    TZamDadosList catalogo = carregarCatalogo(
        utf16LE(nome + ",\"01/02/2020 10:00\",1,3057\r\nA,\"01/02/2020 10:00\",1,3050\r\n"));
    // The lone half survives loading; "A" comes before "Jo" in the keys.
    QCOMPARE(catalogo.items().keys(), QStringList({"A", nome}));
    catalogo.save();
    // A fresh list read from disk finds the same name with port 3057, so the save wrote the lone
    // half as it was read.
    const TZamDadosList relido(hostDaPasta());
    QCOMPARE(relido.items().keys(), QStringList({"A", nome}));
    QCOMPARE(relido.items().value(nome)->Getporta(), 3057u);
}

// Builds main with a QCoreApplication, not a GUI one. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestCatalog)
#include "tst_catalog.moc"
