/*
 * Checks the scan that fills a catalogue of databases from the ZAM_DADOS folder of a host's share,
 * and the refresh that also drops records whose database is gone. Each test starts from a fresh
 * temporary share made in init, lays out folders, database files and sometimes a ZamDados.csv
 * catalogue at the share root, then builds a TZamDadosList from the host and runs buscarBases or
 * atualizarBases. Results are checked twice: in the list's items, and in a second TZamDadosList
 * built from the same host, which reads back what the first one saved. Records carry the host's
 * server path, while the files are read from the local share.
 */
#include "catalog/varredura.h"
#include "platform/erros.h"
#include "support/arquivosTeste.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// A data folder on disk: <raiz>/ZAM_DADOS/<name>/ZAM.FDB. The scan never opens the
// database files, so any bytes do.
class TestVarredura : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs init before every test slot, so each slot gets its own share and host.
    void init();
    void encontraSoPastasComBase();
    void registroExistenteMantemPorta();
    void pastaInacessivelNaoMudaNada();
    void portaPadraoInvalida();
    void atualizarRemoveSumidasESalva();
    void atualizarComPastaInacessivelSalva();
    void atualizarDescartaBaseQueVirouPasta();
    void mudancaSoNaCaixa();
    void pastaComNomeInvalido_data();
    void pastaComNomeInvalido();
    void atualizarDescartaNomeComControle();
    void atualizarNaoJuntaNomeInvalido();
    void pastaEmBranco_data();
    void pastaEmBranco();

private:
    // Makes <share>/ZAM_DADOS/<nome>/ZAM.FDB filled with bytes copies of 'x'; the default of 10
    // bytes is enough for any test that does not check sizes.
    void criarBase(const QString &nome, qint64 bytes = 10);
    // A list built from the host reads the catalogue already saved at the share root, if there is
    // one; the tests write ZamDados.csv before calling this to start from old records.
    TZamDadosList novoCatalogo() const { return TZamDadosList(FHost); }
    QString dados() const { return FRaiz->path() + "/ZAM_DADOS"; }

    // Held by pointer so init can replace the temporary folder for each test; QTemporaryDir
    // removes its folder when it is destroyed.
    std::unique_ptr<QTemporaryDir> FRaiz;
    TZamDadosHostPtr FHost;
};

// The share is the temporary root, so the scan reads <root>/ZAM_DADOS and the catalogue is
// <root>/ZamDados.csv. The host path is a server path that never exists here; it is only joined
// into record paths, as checked in encontraSoPastasComBase.
void TestVarredura::init()
{
    FRaiz = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir().mkpath(dados()));
    FHost = std::make_shared<TZamDadosHost>();
    FHost->Setcompartilhamento(FRaiz->path());
    FHost->setPath("/srv/zam/ZAM_DADOS/");
}

// A name with "/" in it, such as "../fora", makes a nested folder; the tests rely on this to put a
// database where a bad name would lead.
void TestVarredura::criarBase(const QString &nome, qint64 bytes)
{
    QVERIFY(QDir().mkpath(dados() + "/" + nome));
    escreverArquivo(dados() + "/" + nome + "/ZAM.FDB", QByteArray(bytes, 'x'));
}

// Of the five entries under ZAM_DADOS, only the two visible folders that hold ZAM.FDB become
// records: the hidden ".oculta" is skipped although it has a database, SEM_BASE has none, and
// ARQUIVO is a plain file.
void TestVarredura::encontraSoPastasComBase()
{
    criarBase("CLIENTE", 1048576);
    criarBase(u"Padaria São João"_qs);
    criarBase(".oculta");
    QVERIFY(QDir().mkpath(dados() + "/SEM_BASE"));
    escreverArquivo(dados() + "/ARQUIVO", "x");
    QFile base(dados() + "/CLIENTE/ZAM.FDB");
    QVERIFY(base.open(QIODevice::ReadWrite));
    // The modification time is fixed so the catalogue's date can be compared; the seconds are
    // dropped, so 14:07:59 reads "14:07".
    QVERIFY(base.setFileTime(QDateTime(QDate(2017, 3, 5), QTime(14, 7, 59)),
                             QFileDevice::FileModificationTime));
    base.close();

    TZamDadosList catalogo = novoCatalogo();
    QVERIFY(buscarBases(catalogo, "3055"));

    QCOMPARE(catalogo.items().keys(), QStringList({"CLIENTE", u"Padaria São João"_qs}));
    const TZamDadosItemPtr cliente = catalogo.items().value("CLIENTE");
    QCOMPARE(cliente->Getporta(), 3055u);
    // Sizes are stored in units of tamanhoUm per 1024 bytes: 1048576 bytes is 1024 of them, and
    // 2048 bytes in the next test is 2.
    QCOMPARE(cliente->Gettamanho(), 1024 * tamanhoUm);
    QCOMPARE(formatarDataHoraCatalogo(cliente->Getdatahora()), QString("05/03/2017 14:07"));
    // The path is the host's server path with the folder name and ZAM.FDB joined on; the local
    // temporary path does not appear.
    QCOMPARE(cliente->Getpath(), QString("/srv/zam/ZAM_DADOS/CLIENTE/ZAM.FDB"));
    // The saved catalogue has one CRLF-ended line per record, two here.
    QCOMPARE(lerArquivo(catalogo.fileName()).count("\r\n"), 2);
    QCOMPARE(TZamDadosList(FHost).items().size(), 2);
}

// A catalogue line holds name, quoted date and time, size and port. Record A keeps its saved port
// 3050 but gets its size from disk, 2048 bytes, not the 0 on the line; B, found only on disk, gets
// the default port passed to the scan.
void TestVarredura::registroExistenteMantemPorta()
{
    criarBase("A", 2048);
    criarBase("B");
    escreverArquivo(FRaiz->path() + "/ZamDados.csv", "A,\"01/01/2000 00:00\",0,3050\r\n");
    TZamDadosList catalogo = novoCatalogo();
    QVERIFY(buscarBases(catalogo, "3055"));
    QCOMPARE(catalogo.items().value("A")->Getporta(), 3050u);
    QCOMPARE(catalogo.items().value("A")->Gettamanho(), 2 * tamanhoUm);
    QCOMPARE(catalogo.items().value("B")->Getporta(), 3055u);
}

// With ZAM_DADOS gone the scan reports failure by returning false, leaves the list empty and
// writes no catalogue file at all.
void TestVarredura::pastaInacessivelNaoMudaNada()
{
    QVERIFY(QDir(dados()).removeRecursively());
    TZamDadosList catalogo = novoCatalogo();
    QVERIFY(!buscarBases(catalogo, "3055"));
    QVERIFY(catalogo.items().isEmpty());
    QVERIFY(!QFile::exists(catalogo.fileName()));
}

// The default port is given as text and parsed by the scan. A bad one throws EZamErro, and the
// catalogue on disk must still hold the old line byte for byte, so the throw comes before anything
// is saved.
void TestVarredura::portaPadraoInvalida()
{
    criarBase("A");
    criarBase("B");
    escreverArquivo(FRaiz->path() + "/ZamDados.csv", "A,\"01/01/2000 00:00\",0,3050\r\n");
    TZamDadosList catalogo = novoCatalogo();
    try {
        buscarBases(catalogo, "30x5");
        QFAIL("a port that is not a number must fail the scan");
    } catch (const EZamErro &e) {
        QCOMPARE(e.mensagem(), QString("'30x5' is not a valid integer value"));
    }
    QCOMPARE(lerArquivo(catalogo.fileName()), QByteArray("A,\"01/01/2000 00:00\",0,3050\r\n"));
}

// The catalogue is loaded before NOVA exists, so NOVA can only come from the refresh itself. SUMIU
// has no folder and is dropped, FICA keeps its record with the size read again (1024 bytes, one
// tamanhoUm), and the new base takes the port 4000 passed in.
void TestVarredura::atualizarRemoveSumidasESalva()
{
    criarBase("FICA", 1024);
    escreverArquivo(FRaiz->path() + "/ZamDados.csv",
                    "FICA,\"01/01/2000 00:00\",0,3050\r\nSUMIU,\"01/01/2000 00:00\",0,3050\r\n");
    TZamDadosList catalogo = novoCatalogo();
    criarBase("NOVA");
    atualizarBases(catalogo, "4000");
    QCOMPARE(catalogo.items().keys(), QStringList({"FICA", "NOVA"}));
    QCOMPARE(catalogo.items().value("FICA")->Gettamanho(), tamanhoUm);
    QCOMPARE(catalogo.items().value("NOVA")->Getporta(), 4000u);
    // Reading the catalogue back gives the same two names, so the refresh saved its result.
    QCOMPARE(TZamDadosList(FHost).items().keys(), QStringList({"FICA", "NOVA"}));
}

// Unlike buscarBases, the refresh does not keep the old catalogue when the data folder is missing:
// every record is dropped and an empty file is written.
void TestVarredura::atualizarComPastaInacessivelSalva()
{
    escreverArquivo(FRaiz->path() + "/ZamDados.csv", "SUMIU,\"01/01/2000 00:00\",0,3050\r\n");
    QVERIFY(QDir(dados()).removeRecursively());
    TZamDadosList catalogo = novoCatalogo();
    atualizarBases(catalogo, "3055");
    QVERIFY(catalogo.items().isEmpty());
    QCOMPARE(lerArquivo(catalogo.fileName()), QByteArray());
}

// A ZAM.FDB that is a folder and not a file does not count as a database, so the PASTA record goes
// while FICA stays.
void TestVarredura::atualizarDescartaBaseQueVirouPasta()
{
    criarBase("FICA");
    QVERIFY(QDir().mkpath(dados() + "/PASTA/ZAM.FDB"));
    escreverArquivo(FRaiz->path() + "/ZamDados.csv",
                    "FICA,\"01/01/2000 00:00\",0,3050\r\nPASTA,\"01/01/2000 00:00\",0,3050\r\n");
    TZamDadosList catalogo = novoCatalogo();
    atualizarBases(catalogo, "3055");
    QCOMPARE(catalogo.items().keys(), QStringList{"FICA"});
    QCOMPARE(TZamDadosList(FHost).items().keys(), QStringList{"FICA"});
}

// Names are compared with their case. The scan keeps the old "cliente" record beside the "CLIENTE"
// it finds on disk; the refresh then keeps only the record whose name matches the folder exactly.
void TestVarredura::mudancaSoNaCaixa()
{
    criarBase("CLIENTE");
    escreverArquivo(FRaiz->path() + "/ZamDados.csv", "cliente,\"01/01/2000 00:00\",0,3050\r\n");
    TZamDadosList catalogo = novoCatalogo();
    QVERIFY(buscarBases(catalogo, "3055"));
    QCOMPARE(catalogo.items().keys(), QStringList({"CLIENTE", "cliente"}));
    atualizarBases(catalogo, "3055");
    QCOMPARE(catalogo.items().keys(), QStringList({"CLIENTE"}));
}

// Each row gives a folder name the scan must refuse, the form the warning shows it in, and for
// names with backslashes a folder the name would lead to if taken as a path.
void TestVarredura::pastaComNomeInvalido_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<QString>("visivel");
    // The folder the name would reach read as a path, "\\" a separator as on the server;
    // it holds a database here, for a scan that joins the name to find.
    QTest::addColumn<QString>("alcancada");
    // Control characters appear in the warning as escapes: \n, \r and \t by letter, the others as
    // \x with two upper-case hex digits.
    QTest::newRow("line feed") << "LINHA\nQUEBRADA"
                               << "LINHA\\nQUEBRADA" << QString();
    QTest::newRow("carriage return") << "A\rB"
                                     << "A\\rB" << QString();
    QTest::newRow("tab") << "A\tB"
                         << "A\\tB" << QString();
    QTest::newRow("escape") << "A\x1b"
                            << "A\\x1B" << QString();
    QTest::newRow("delete") << "\x7f"
                            << "\\x7F" << QString();
    // The backslash rows also create a database at the place the name would reach, so a scan that
    // joined the name into a path would find a base there and list it.
    QTest::newRow("backslash") << "A\\B"
                               << "A\\B"
                               << "A/B";
    // Read with "\\" as a separator, this name climbs two levels from ZAM_DADOS/CLIENTE and lands
    // on <root>/fora, outside the data folder.
    QTest::newRow("backslashes out of ZAM_DADOS") << "CLIENTE\\..\\..\\fora"
                                                  << "CLIENTE\\..\\..\\fora"
                                                  << "../fora";
}

// Besides the bad name, CLIENTE is a good base and, for the path rows, a database sits where the
// name would lead; only CLIENTE may come out as a record.
void TestVarredura::pastaComNomeInvalido()
{
    QFETCH(QString, nome);
    QFETCH(QString, visivel);
    QFETCH(QString, alcancada);
    criarBase("CLIENTE");
    criarBase(nome);
    if (!alcancada.isEmpty())
        criarBase(alcancada);
    // This folder's name has a line feed but it holds no database, and the ignored list below
    // holds only nome, so folders without a database are not reported.
    QVERIFY(QDir().mkpath(dados() + "/SEM_BASE\n"));

    TZamDadosList catalogo = novoCatalogo();
    QStringList ignoradas;
    // ignoreMessage expects this exact warning, with the data folder and the escaped name, and
    // fails the test if it is not logged; it also keeps it out of the output.
    QTest::ignoreMessage(
        QtWarningMsg,
        qPrintable(QString(u"Pastas ignoradas em \"%1\", pois um nome de base não pode ser vazio, "
                           u"\".\" nem \"..\", nem ter \"/\", \"\\\" ou um caractere de controle "
                           u"(como uma quebra de linha): \"%2\""_qs)
                       .arg(dados(), visivel)));
    // The third argument collects the raw names of the refused folders, unescaped.
    QVERIFY(buscarBases(catalogo, "3055", &ignoradas));
    QCOMPARE(ignoradas, QStringList{nome});
    QCOMPARE(catalogo.items().keys(), QStringList{"CLIENTE"});
    // The catalogue written still loads.
    QCOMPARE(TZamDadosList(FHost).items().keys(), catalogo.items().keys());
}

// Two folders with control characters hold databases, and an old catalogue names one of them.
void TestVarredura::atualizarDescartaNomeComControle()
{
    criarBase("CLIENTE");
    criarBase("A\tB");
    criarBase("C\nD");
    // A catalogue from before holds one of them, quoted on one line: the load leaves it out.
    escreverArquivo(FRaiz->path() + "/ZamDados.csv", "\"A\tB\",\"01/01/2000 00:00\",0,3050\r\n");
    // The regular expression needs four backslashes for each one the warning shows, since both C++
    // and the pattern unescape them.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Linha 1 do catálogo .*: \"A\\\\tB\"$"));
    TZamDadosList catalogo = novoCatalogo();
    QVERIFY(catalogo.items().isEmpty());
    // The refused line is counted in linhasIgnoradas although it made no record.
    QCOMPARE(catalogo.linhasIgnoradas().size(), std::size_t(1));

    QStringList ignoradas;
    // The refresh also warns about the folders it refuses, and collects both names.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Pastas ignoradas em .*\"A\\\\tB\""));
    atualizarBases(catalogo, "3055", &ignoradas);
    // Sorted because the order in which the folders are listed is not fixed.
    ignoradas.sort();
    QCOMPARE(ignoradas, QStringList({"A\tB", "C\nD"}));
    QCOMPARE(catalogo.items().keys(), QStringList{"CLIENTE"});
    QCOMPARE(TZamDadosList(FHost).items().keys(), QStringList{"CLIENTE"});
}

// A record put in the catalogue under a name that is no single folder is dropped by the
// refresh without its name being joined into a path: read as one, "..\fora" reaches a
// database outside ZAM_DADOS.
void TestVarredura::atualizarNaoJuntaNomeInvalido()
{
    criarBase("CLIENTE");
    criarBase("../fora");
    TZamDadosList catalogo = novoCatalogo();
    // The record is made directly, not loaded, so it skips whatever checks the catalogue loader
    // applies; only its name is set.
    auto registro = std::make_shared<TZamDadosItem>(FHost);
    registro->Setnome("..\\fora");
    // Inserted under its name as key, the way the other records are held.
    catalogo.items().insert(registro->Getnome(), registro);

    atualizarBases(catalogo, "3055");
    QCOMPARE(catalogo.items().keys(), QStringList{"CLIENTE"});
    QCOMPARE(TZamDadosList(FHost).items().keys(), QStringList{"CLIENTE"});
}

void TestVarredura::pastaEmBranco_data()
{
    QTest::addColumn<QString>("compartilhamento");
    // Both an empty share and one of spaces must count as blank.
    QTest::newRow("empty") << "";
    QTest::newRow("blanks") << "   ";
}

// A data folder whose share has become blank (the path box cleared) is neither looked for
// nor scanned: "/ZAM_DADOS" is no data folder. The catalogue made before is left as it was.
void TestVarredura::pastaEmBranco()
{
    // The catalogue is loaded while the share is still valid, then the share is blanked, so the
    // list holds a record the calls below might rewrite.
    QFETCH(QString, compartilhamento);
    criarBase("CLIENTE");
    const QByteArray antes("CLIENTE,\"01/01/2000 00:00\",0,3050\r\n");
    escreverArquivo(FRaiz->path() + "/ZamDados.csv", antes);
    TZamDadosList catalogo = novoCatalogo();
    FHost->Setcompartilhamento(compartilhamento);
    // With the current folder at the root, a blank share turned into a relative path would find
    // the real ZAM_DADOS and catalogue here; the calls must fail all the same.
    QVERIFY(QDir::setCurrent(FRaiz->path()));
    // Puts the current folder back at the end of the test, whatever the outcome, so later tests
    // and the removal of the temporary folder are not tied to it.
    const auto fim = qScopeGuard([] { QDir::setCurrent(QDir::tempPath()); });

    const QString semPasta = u"O caminho da pasta de dados está em branco: informe a pasta que "
                             u"tem a pasta ZAM_DADOS"_qs;
    // Returns the message of the EZamErro the action throws, or an empty string if it throws
    // nothing; other exception types are not caught.
    const auto erroDe = [](const std::function<void()> &acao) {
        try {
            acao();
        } catch (const EZamErro &e) {
            return e.mensagem();
        }
        return QString();
    };
    // The same message comes from the folder check, the path of one base, the scan and the
    // refresh, so each of them checks the share first.
    QCOMPARE(erroDe([&] { verificarPastaDeDados(compartilhamento); }), semPasta);
    QCOMPARE(erroDe([&] { arquivoDaBase(compartilhamento, "CLIENTE"); }), semPasta);
    QCOMPARE(erroDe([&] { buscarBases(catalogo, "3055"); }), semPasta);
    QCOMPARE(erroDe([&] { atualizarBases(catalogo, "3055"); }), semPasta);
    // The catalogue file is left as it was, and the root holds nothing new: no folder or file was
    // created from the blank path.
    QCOMPARE(lerArquivo(FRaiz->path() + "/ZamDados.csv"), antes);
    QCOMPARE(QDir(FRaiz->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList({"ZAM_DADOS", "ZamDados.csv"}));
}

// Builds main with a QCoreApplication, since nothing here needs widgets.
QTEST_GUILESS_MAIN(TestVarredura)
#include "tst_varredura.moc"
