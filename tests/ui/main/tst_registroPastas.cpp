#include "platform/erros.h"
#include "support/arquivosTeste.h"
#include "ui/main/registroPastas.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

// The data folders of the main window without the window: the list in ZamDados.Hosts.txt,
// the entry for the path box, registering a folder, the catalogue shown and a renamed
// database folder. Real files in a temporary program folder.
class TestRegistroPastas : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup() { FRaiz.reset(); }

    void hostPara_data();
    void hostPara();
    void avulsoMantidoEnquantoOTextoFica();
    void registrarReleListaQueFaltava();
    void listaCurtaMantidaSemRegravar();
    void listaUtf16RegravadaSemMudarNomes();
    void catalogoVarridoSoSemArquivo();
    void pastaEmBrancoDescartaCatalogo();
    void avisoDeNomesIgnorados_data();
    void avisoDeNomesIgnorados();
    void pastaRenomeada_data();
    void pastaRenomeada();

private:
    QString programa() const { return FRaiz->filePath("prog"); }
    QString hosts() const { return programa() + "/ZamDados.Hosts.txt"; }
    QString dados(const QString &nome) const { return FRaiz->filePath(nome); }
    void criarBase(const QString &pasta, const QString &nome);

    std::unique_ptr<QTemporaryDir> FRaiz;
};

void TestRegistroPastas::init()
{
    FRaiz = std::make_unique<QTemporaryDir>();
    QVERIFY(FRaiz->isValid());
    QVERIFY(QDir().mkpath(programa()));
}

void TestRegistroPastas::criarBase(const QString &pasta, const QString &nome)
{
    QVERIFY(QDir().mkpath(dados(pasta) + "/ZAM_DADOS/" + nome));
    escreverArquivo(dados(pasta) + "/ZAM_DADOS/" + nome + "/ZAM.FDB", "x");
}

void TestRegistroPastas::hostPara_data()
{
    QTest::addColumn<int>("linha");
    QTest::addColumn<QString>("texto");
    // The share and the server's path of the entry given.
    QTest::addColumn<QString>("compartilhamento");
    QTest::addColumn<QString>("caminho");

    // The lines are sorted greater first: "/srv/b" is line 0, "/srv/a" line 1.
    QTest::newRow("a line") << 1 << "/outra/coisa"
                            << "/srv/a"
                            << "/srv/a/ZAM_DADOS/";
    QTest::newRow("typed, a registered folder") << -1 << "/srv/b"
                                                << "/srv/b"
                                                << "\\\\SRV\\B\\ZAM_DADOS\\";
    QTest::newRow("typed, unknown") << -1 << "/srv/c"
                                    << "/srv/c"
                                    << "/srv/c/ZAM_DADOS/";
    QTest::newRow("line beyond the last: the text") << 2 << "/srv/c"
                                                    << "/srv/c"
                                                    << "/srv/c/ZAM_DADOS/";
}

void TestRegistroPastas::hostPara()
{
    QFETCH(int, linha);
    QFETCH(QString, texto);
    QFETCH(QString, compartilhamento);
    QFETCH(QString, caminho);
    escreverArquivo(hosts(), "/srv/a=/srv/a/ZAM_DADOS/\r\n/srv/b=\\\\SRV\\B\\ZAM_DADOS\\\r\n");
    TRegistroPastas registro(programa());
    registro.carregarHosts();
    registro.ordenarLinhas();
    QCOMPARE(registro.hostsDasLinhas().size(), std::size_t(2));
    QCOMPARE(registro.hostsDasLinhas()[0]->compartilhamento(), QString("/srv/b"));

    const TZamDadosHostPtr host = registro.hostPara(linha, texto);
    QCOMPARE(host->compartilhamento(), compartilhamento);
    QCOMPARE(host->path(), caminho);
}

// The entry made for a folder that is no line stays the same object while the text does
// (its catalogue's records keep pointing at it), and one described by the user is used
// for its text.
void TestRegistroPastas::avulsoMantidoEnquantoOTextoFica()
{
    TRegistroPastas registro(programa());
    const TZamDadosHostPtr primeiro = registro.hostPara(-1, "/srv/x");
    QCOMPARE(registro.hostPara(-1, "/srv/x"), primeiro);
    const TZamDadosHostPtr outro = registro.hostPara(-1, "/srv/y");
    QVERIFY(outro != primeiro);

    auto descrito = std::make_shared<TZamDadosHost>();
    descrito->Setcompartilhamento("/srv/z");
    descrito->setPath("/servidor/z/ZAM_DADOS/");
    registro.definirAvulso(descrito);
    QCOMPARE(registro.hostPara(-1, "/srv/z"), descrito);
}

// A list that could not be read at start-up (missing then) and was written since by
// someone else is read again before the new folder is added: nothing of it is lost.
void TestRegistroPastas::registrarReleListaQueFaltava()
{
    TRegistroPastas registro(programa());
    QVERIFY_THROWS_EXCEPTION(EZamErro, registro.carregarHosts());
    QVERIFY(!registro.FHosts);
    escreverArquivo(hosts(), "/srv/a=/srv/a/ZAM_DADOS/\r\n");

    auto novo = TZamDadosHost::avulso("/srv/novo");
    registro.registrar(novo);

    QCOMPARE(registro.hostsDasLinhas(), std::vector<TZamDadosHostPtr>{novo});
    QCOMPARE(registro.FHosts->items().keys(), QStringList({"/srv/a", "/srv/novo"}));
    QCOMPARE(lerArquivo(hosts()),
             QByteArray("/srv/novo=/srv/novo/ZAM_DADOS/\r\n/srv/a=/srv/a/ZAM_DADOS/\r\n"));
}

// A short list in a folder nobody may write: the rewrite fails, the list read stays.
void TestRegistroPastas::listaCurtaMantidaSemRegravar()
{
    escreverArquivo(hosts(), "/srv/a\r\n/srv/b\r\n");
    TPastaSomenteLeitura somenteLeitura(programa());
    QVERIFY(somenteLeitura.ativa());
    TRegistroPastas registro(programa());
    QVERIFY_THROWS_EXCEPTION(EZamErro, registro.carregarHosts());
    QVERIFY(registro.FHosts);
    registro.ordenarLinhas();
    QCOMPARE(registro.hostsDasLinhas().size(), std::size_t(2));
    QCOMPARE(lerArquivo(hosts()), QByteArray("/srv/a\r\n/srv/b\r\n"));
}

// A short list in UTF-16 whose share holds a lone half of a surrogate pair (NTFS allows
// one): the start-up rewrite keeps the share as read, and the next start finds it again.
void TestRegistroPastas::listaUtf16RegravadaSemMudarNomes()
{
    const QString compartilhamento = u"d:\\Caf"_qs + QChar(0xD83D) + u"\\dados"_qs;
    QByteArray bytes("\xFF\xFE", 2);
    for (const QChar c : compartilhamento + "\r\n")
        bytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    escreverArquivo(hosts(), bytes);

    TRegistroPastas registro(programa());
    registro.carregarHosts();
    TRegistroPastas depois(programa());
    depois.carregarHosts();
    depois.ordenarLinhas();
    QCOMPARE(depois.hostsDasLinhas().size(), std::size_t(1));
    QCOMPARE(depois.hostsDasLinhas()[0]->compartilhamento(), compartilhamento);
    QCOMPARE(depois.hostsDasLinhas()[0]->path(), TZamDadosHost::caminhoPadrao);
}

// A folder without a catalogue is scanned (with zamcon.ini's port) and the catalogue
// written; a folder with one is shown from it until it is refreshed.
void TestRegistroPastas::catalogoVarridoSoSemArquivo()
{
    escreverArquivo(programa() + "/zamcon.ini", "[SERVIDOR]\r\nPORTA=3057\r\n");
    criarBase("pasta", "ALFA");
    TRegistroPastas registro(programa());
    QCOMPARE(registro.atualizarBases(), false);
    const TZamDadosHostPtr host = registro.hostPara(-1, dados("pasta"));

    registro.carregarCatalogo(host);
    QCOMPARE(registro.FZamDadosList->items().keys(), QStringList{"ALFA"});
    QCOMPARE(registro.FZamDadosList->items().value("ALFA")->Getporta(), quint32(3057));
    QVERIFY(QFile::exists(dados("pasta") + "/ZamDados.csv"));

    criarBase("pasta", "BETA");
    registro.carregarCatalogo(host);
    QCOMPARE(registro.registros().size(), std::size_t(1));
    QVERIFY(registro.atualizarBases());
    QCOMPARE(registro.FZamDadosList->items().keys(), QStringList({"ALFA", "BETA"}));
}

// A blank path box loads nothing, and the catalogue shown until then goes: a refresh would
// otherwise scan and write the folder shown before under a blank path.
void TestRegistroPastas::pastaEmBrancoDescartaCatalogo()
{
    criarBase("pasta", "ALFA");
    TRegistroPastas registro(programa());
    registro.carregarCatalogo(registro.hostPara(-1, dados("pasta")));
    QCOMPARE(registro.registros().size(), std::size_t(1));
    QVERIFY(QDir::setCurrent(programa()));
    const auto fim = qScopeGuard([] { QDir::setCurrent(QDir::tempPath()); });

    try {
        registro.carregarCatalogo(registro.hostPara(-1, "  "));
        QFAIL("a blank path must not be loaded");
    } catch (const EZamErro &e) {
        QCOMPARE(e.mensagem(), QString(u"O caminho da pasta de dados está em branco: informe a "
                                       u"pasta que tem a pasta ZAM_DADOS"_qs));
    }
    QVERIFY(!registro.FZamDadosList);
    QVERIFY(registro.registros().empty());
    QVERIFY(!registro.atualizarBases());
    QVERIFY(conteudoDaPasta(programa()).isEmpty());
}

void TestRegistroPastas::avisoDeNomesIgnorados_data()
{
    // Database folders, the catalogue's lines (none: no catalogue, the load scans), and
    // whether the catalogue is refreshed after the load.
    QTest::addColumn<QStringList>("pastas");
    QTest::addColumn<QByteArray>("catalogo");
    QTest::addColumn<bool>("atualizar");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QStringList>("detalhes");

    const QString regra = u"Um nome de base não pode ser vazio, \".\" nem \"..\", nem ter \"/\", "
                          u"\"\\\" ou um caractere de controle (como uma quebra de linha)."_qs;
    const QByteArray linhaA("A,\"01/01/2000 00:00\",0,3050\r\n");
    QTest::newRow("nothing left out")
        << QStringList{"A"} << QByteArray() << false << QString() << QStringList();
    QTest::newRow("one folder, by the first scan")
        << QStringList{"A", "B\\C"} << QByteArray() << false
        << u"1 pasta ignorada (nome inválido)"_qs
        << QStringList{"Pastas ignoradas em ZAM_DADOS:", "\"B\\C\"", regra};
    QTest::newRow("folders, by the refresh")
        << QStringList{"A", "B\\C", "D\nE", "F\tG"} << linhaA << true
        << u"3 pastas ignoradas (nomes inválidos)"_qs
        << QStringList{"Pastas ignoradas em ZAM_DADOS:", "\"B\\C\"", "\"D\\nE\"", "\"F\\tG\"",
                       regra};
    QTest::newRow("a loaded catalogue is not scanned")
        << QStringList{"A", "B\\C"} << linhaA << false << QString() << QStringList();
    QTest::newRow("catalogue lines and a folder")
        << QStringList{"A", "B\\C"}
        << linhaA + "../../outra/ZAM_DADOS/CLI001,x,0,3050\r\n\"D\tE\",x,0,3050\r\n"
        << true
        << u"1 pasta ignorada (nome inválido); 2 linhas do catálogo ignoradas (nomes inválidos)"_qs
        << QStringList{"Pastas ignoradas em ZAM_DADOS:",
                       "\"B\\C\"",
                       u"Linhas ignoradas do catálogo:"_qs,
                       "linha 2: \"../../outra/ZAM_DADOS/CLI001\"",
                       "linha 3: \"D\\tE\"",
                       regra};
}

// What the window shows of the names left out, from the load of the catalogue shown and its
// last scan; nothing when none was.
void TestRegistroPastas::avisoDeNomesIgnorados()
{
    QFETCH(QStringList, pastas);
    QFETCH(QByteArray, catalogo);
    QFETCH(bool, atualizar);
    for (const QString &pasta : pastas)
        criarBase("pasta", pasta);
    if (!catalogo.isEmpty())
        escreverArquivo(dados("pasta") + "/ZamDados.csv", catalogo);
    TRegistroPastas registro(programa());
    registro.carregarCatalogo(registro.hostPara(-1, dados("pasta")));
    if (atualizar)
        QVERIFY(registro.atualizarBases());

    const TRegistroPastas::TAvisoIgnoradas aviso = registro.avisoIgnoradas();
    QTEST(aviso.texto, "texto");
    QFETCH(QStringList, detalhes);
    QCOMPARE(aviso.detalhes, detalhes.join(u'\n'));
    QCOMPARE(registro.registros().size(), std::size_t(1));
}

void TestRegistroPastas::pastaRenomeada_data()
{
    QTest::addColumn<QString>("nomeNovo");
    QTest::addColumn<bool>("outraPasta");
    // The names in the catalogue afterwards, and the port of the new name's record.
    QTest::addColumn<QStringList>("nomes");
    QTest::addColumn<quint32>("porta");

    QTest::newRow("renamed") << "CLIENTE-SP" << false << QStringList({"CLIENTE", "CLIENTE-SP"})
                             << quint32(3071);
    QTest::newRow("not renamed") << QString() << false << QStringList({"CLIENTE"}) << quint32(0);
    QTest::newRow("name already catalogued")
        << "CLIENTE" << false << QStringList({"CLIENTE"}) << quint32(3071);
    QTest::newRow("another folder's catalogue shown")
        << "CLIENTE-SP" << true << QStringList({"CLIENTE"}) << quint32(0);
    QTest::newRow("new name that is no single folder")
        << "../outra/ZAM_DADOS/CLIENTE" << false << QStringList({"CLIENTE"}) << quint32(0);
}

// The catalogue shown learns the new name with the database's port, date and size; the old
// record stays until the refresh, which finds the folder gone.
void TestRegistroPastas::pastaRenomeada()
{
    QFETCH(QString, nomeNovo);
    QFETCH(bool, outraPasta);
    QFETCH(QStringList, nomes);
    QFETCH(quint32, porta);
    criarBase("pasta", "CLIENTE");
    TRegistroPastas registro(programa());
    const TZamDadosHostPtr host = registro.hostPara(-1, dados("pasta"));
    registro.carregarCatalogo(host);
    const TZamDadosItemPtr cliente = registro.FZamDadosList->items().value("CLIENTE");
    cliente->Setporta(3071);
    cliente->Settamanho(123456);
    cliente->Setdatahora(45000.5);
    if (outraPasta) {
        criarBase("outra", "OUTRA");
        registro.carregarCatalogo(registro.hostPara(-1, dados("outra")));
    }

    registro.pastaRenomeada(cliente,
                            nomeNovo.isNull() ? std::nullopt : std::optional<QString>(nomeNovo));

    const TZamDadosList &catalogo = *registro.FZamDadosList;
    if (outraPasta) {
        QCOMPARE(catalogo.items().keys(), QStringList{"OUTRA"});
        return;
    }
    QCOMPARE(catalogo.items().keys(), nomes);
    QCOMPARE(catalogo.items().value("CLIENTE"), cliente);
    if (porta == 0)
        return;
    const TZamDadosItemPtr novo = catalogo.items().value(nomeNovo);
    QCOMPARE(novo->Getporta(), porta);
    QCOMPARE(novo->Gettamanho(), TTamanho(123456));
    QCOMPARE(novo->Getdatahora(), 45000.5);
    QCOMPARE(novo->host(), host);
}

QTEST_GUILESS_MAIN(TestRegistroPastas)
#include "tst_registroPastas.moc"
