/*
 * Exercises the commands of the window's Opções menu and of the list's right-click menu on the
 * databases of temporary data folders: Nova Base, Copiar para mim, Enviar, Abrir Pasta, Alterar
 * Porta, Executar SQL and the two row-copy entries. Each test follows the same path. It builds
 * folders and files through the TJanelaTeste helpers, opens the window and selects a row. It
 * queues answers in FDialogos before the dialogs ask, then fires an action by its object name or
 * by its key. Afterwards it reads back the recorded dialog calls, the error messages, the files on
 * disk and the rows shown. File URLs are routed to abrirUrl, so Abrir Pasta can be checked without
 * opening anything.
 */
#include "controls/uTZamListView.h"
#include "sql/uFormSQL.h"
#include "support/arquivosTeste.h"
#include "ui/main/janelaTeste.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

// The commands of the pop-up menu on one database, on temporary data folders.
class TestComandos : public QObject, public TJanelaTeste
{
    Q_OBJECT

public Q_SLOTS:
    // The file browser stand-in: "Abrir Pasta" hands it the folder's address.
    void abrirUrl(const QUrl &url) { FUrls.append(url); }

private Q_SLOTS:
    // Runs once for the whole run; the folders of each test come from init and are removed by
    // cleanup.
    void initTestCase() { prepararAplicacao(); }
    void init();
    void cleanup() { limpar(); }

    void novaBaseCopiaModelo();
    void novaBaseNomeExistente();
    // Each _data slot feeds rows to the slot of the same name without the suffix, which QtTest
    // runs once per row with QFETCH reading that row's columns.
    void novaBaseNomesInseguros_data();
    void novaBaseNomesInseguros();
    void semLinhas();
    void caixaDePastaEmBranco_data();
    void caixaDePastaEmBranco();
    void copiarParaMimDuasVezes();
    void copiarParaMimMostraACopia_data();
    void copiarParaMimMostraACopia();
    void copiarParaMimCancelado();
    void copiarParaMimSemArquivo();
    void enviarNaoFazNada();
    void abrirPasta();
    void alterarPorta_data();
    void alterarPorta();
    void alterarPortaSemSelecao();
    void executarSqlComTodasAsBases();
    void atalhoComCaixaRodaUmaVez_data();
    void atalhoComCaixaRodaUmaVez();
    void copiarLinhas();

private:
    // Path of a database's folder inside a data folder: pastaBase("CLIENTE") is dados("local") +
    // "/ZAM_DADOS/CLIENTE".
    QString pastaBase(const QString &nome, const QString &pasta = "local") const
    {
        return dados(pasta) + "/ZAM_DADOS/" + nome;
    }
    // Copies to this computer land under the program's folder, not the data folder. The names are
    // sorted, so a name starting with digits comes before ZAM.FDB.
    QStringList copiasLocais(const QString &nome) const
    {
        return QDir(programa() + "/ZAM_DADOS/" + nome).entryList(QDir::Files, QDir::Name);
    }

    // Every URL abrirUrl received during the current test, in order; init empties it so no test
    // sees another's.
    QList<QUrl> FUrls;
};

void TestComandos::init()
{
    preparar();
    // Cleared after preparar so a URL left by an earlier test cannot satisfy this test's
    // comparisons.
    FUrls.clear();
}

// The selected row is the model: its ZAM.FDB and, when present, its SYSTEM.DAT are copied into a
// new folder named by the text answer. The dialogs come in a fixed order, a question titled Nova
// Base ("Copiar MODELO?") and then a prompt "Nome", so the queued answers are consumed in that
// order.
void TestComandos::novaBaseCopiaModelo()
{
    criarBase("MODELO", 2048);
    escreverArquivo(pastaBase("MODELO") + "/SYSTEM.DAT", "sistema");
    criarBase("OUTRA");
    abrir();
    lista()->setSelectedIndex(0);
    FDialogos->responderPergunta(true);
    // A name with a non-ASCII letter and a blank is accepted as it stands.
    FDialogos->responderTexto(u"Nova São"_qs);
    acao("mnNovaBase")->trigger();

    QCOMPARE(FDialogos->chamadas[0].titulo, QString("Nova Base"));
    QCOMPARE(FDialogos->chamadas[0].texto, QString("Copiar MODELO?"));
    QCOMPARE(FDialogos->chamadas[1].prompt, QString("Nome"));
    QCOMPARE(lerArquivo(pastaBase(u"Nova São"_qs) + "/ZAM.FDB"),
             lerArquivo(pastaBase("MODELO") + "/ZAM.FDB"));
    QCOMPARE(lerArquivo(pastaBase(u"Nova São"_qs) + "/SYSTEM.DAT"), QByteArray("sistema"));
    // The new row is sorted between MODELO and OUTRA, and the focus moves to it at index 1.
    QCOMPARE(linhas(), QStringList({"MODELO", u"Nova São"_qs, "OUTRA"}));
    QCOMPARE(lista()->focusedIndex(), 1);
    QVERIFY(erros().isEmpty());

    // A model without SYSTEM.DAT: only the database is copied.
    lista()->setSelectedIndex(2);
    // Index 2 is now OUTRA (MODELO, Nova São, OUTRA), which was created without SYSTEM.DAT.
    FDialogos->responderPergunta(true);
    FDialogos->responderTexto(QString("TERCEIRA"));
    acao("mnNovaBase")->trigger();
    QVERIFY(QFile::exists(pastaBase("TERCEIRA") + "/ZAM.FDB"));
    QVERIFY(!QFile::exists(pastaBase("TERCEIRA") + "/SYSTEM.DAT"));
}

// Naming an existing folder copies nothing and shows no error. EXISTE's ZAM.FDB keeps its 7 bytes
// instead of MODELO's 100, and the focus goes to the existing row, which is index 0 because EXISTE
// sorts before MODELO.
void TestComandos::novaBaseNomeExistente()
{
    criarBase("MODELO", 100);
    criarBase("EXISTE", 7);
    abrir();
    // Index 1 is MODELO, the model to copy.
    lista()->setSelectedIndex(1);
    FDialogos->responderPergunta(true);
    FDialogos->responderTexto(QString("EXISTE"));
    acao("mnNovaBase")->trigger();
    QVERIFY(erros().isEmpty());
    QCOMPARE(QFileInfo(pastaBase("EXISTE") + "/ZAM.FDB").size(), 7);
    QCOMPARE(linhas(), QStringList({"EXISTE", "MODELO"}));
    QCOMPARE(lista()->focusedIndex(), 0);
}

// Names to be refused: empty, only blanks, with either path separator, "..", or a drive colon.
// Each names no folder or reaches something other than a direct child of ZAM_DADOS.
void TestComandos::novaBaseNomesInseguros_data()
{
    QTest::addColumn<QString>("nome");
    QTest::newRow("empty") << "";
    QTest::newRow("blanks") << "   ";
    QTest::newRow("slash") << "../fora";
    QTest::newRow("backslash") << "a\\b";
    QTest::newRow("dot dot") << "..";
    QTest::newRow("colon") << "c:x";
}

// Each refused name gives exactly one error starting "Nome inválido", and no entry is added to or
// removed from either the temporary root or the data folder's ZAM_DADOS.
void TestComandos::novaBaseNomesInseguros()
{
    QFETCH(QString, nome);
    criarBase("MODELO");
    abrir();
    // Taken after abrir, so files written while the window loads are not counted. Listing the root
    // as well catches a name such as "../fora" that climbs out of ZAM_DADOS.
    const QStringList antes =
        QDir(FRaiz->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const QStringList dadosAntes =
        QDir(dados() + "/ZAM_DADOS").entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    FDialogos->responderPergunta(true);
    FDialogos->responderTexto(nome);
    acao("mnNovaBase")->trigger();
    QCOMPARE(erros().size(), 1);
    QVERIFY2(erros().first().startsWith(u"Nome inválido"_qs), qPrintable(erros().first()));
    QCOMPARE(QDir(FRaiz->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), antes);
    QCOMPARE(QDir(dados() + "/ZAM_DADOS").entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             dadosAntes);
}

void TestComandos::semLinhas()
{
    // With no database there is no row, so each of the three commands refuses on its own. That
    // gives three identical messages, one per trigger.
    abrir();
    for (const char *nome : {"mnNovaBase", "mnCopiar", "mnAbrirPasta"})
        acao(nome)->trigger();
    QCOMPARE(erros(), QStringList(3, "Selecione um item."));
}

void TestComandos::caixaDePastaEmBranco_data()
{
    // Only Nova Base and Abrir Pasta are run with a blank box; "Abrir Pasta" is checked with empty
    // text only.
    QTest::addColumn<QString>("acao");
    QTest::addColumn<QString>("texto");
    QTest::newRow("Nova Base, empty box") << "mnNovaBase"
                                          << "";
    QTest::newRow("Nova Base, blanks") << "mnNovaBase"
                                       << "   ";
    QTest::newRow("Abrir Pasta, empty box") << "mnAbrirPasta"
                                            << "";
}

// The box cleared while the list still shows a folder's databases: a command on one of them
// makes no path from the blank box, which would be the root of the disk or a folder of the
// current one (the program's); here that folder has a ZAM_DADOS, for a command to write in.
void TestComandos::caixaDePastaEmBranco()
{
    QFETCH(QString, acao);
    QFETCH(QString, texto);
    criarBase("MODELO");
    // For "   " this is programa() + "/   /ZAM_DADOS", made so that a blank text taken as a
    // relative path would find somewhere to write. Empty text gets no such folder.
    const QString zamDadosDoTexto = programa() + "/" + texto + "/ZAM_DADOS";
    if (!texto.isEmpty())
        QVERIFY(QDir().mkpath(zamDadosDoTexto));
    abrir();
    // Catching file URLs shows that Abrir Pasta opens nothing. The scope guard unsets the handler
    // even when a QCOMPARE returns early.
    QDesktopServices::setUrlHandler("file", this, "abrirUrl");
    const auto fim = qScopeGuard([] { QDesktopServices::unsetUrlHandler("file"); });
    const QStringList antes = conteudoDaPasta(programa());
    lista()->setSelectedIndex(0);
    // Only the box's text changes: the list keeps the earlier folder's rows, so a row stays
    // selected for the command.
    combo()->setEditText(texto);
    // Only Nova Base asks a question and a name, so answers are queued only for it.
    if (acao == "mnNovaBase") {
        FDialogos->responderPergunta(true);
        FDialogos->responderTexto(QString("NOVA"));
    }
    // this-> is needed because the QString fetched above hides the helper of the same name.
    this->acao(qPrintable(acao))->trigger();
    QCOMPARE(erros(), QStringList{u"O caminho da pasta de dados está em branco: informe a pasta "
                                  u"que tem a pasta ZAM_DADOS."_qs});
    QCOMPARE(FUrls, QList<QUrl>());
    // The program's folder is left as it was before the command, and the blank-named ZAM_DADOS
    // stays empty.
    QCOMPARE(conteudoDaPasta(programa()), antes);
    if (!texto.isEmpty())
        QCOMPARE(conteudoDaPasta(zamDadosDoTexto), QStringList());
    QVERIFY(!QFile::exists(pastaBase("NOVA")));
}

void TestComandos::copiarParaMimDuasVezes()
{
    // The copy read back below is 4096 zero bytes, so this size is the length of the database
    // written for CLIENTE.
    criarBase("CLIENTE", 4096);
    for (int vez = 0; vez < 2; ++vez) {
        // The window goes on with the local copy: the second copy starts over from the
        // source folder.
        abrir();
        lista()->setSelectedIndex(0);
        FDialogos->responderPergunta(true);
        // The question titled "Copiar Base" is answered yes each time.
        acao("mnCopiar")->trigger();
        if (vez == 0)
            QTest::qWait(1100); // a new second for the time stamp of the earlier copy
    }
    QVERIFY(erros().isEmpty());
    // Exactly two files: the new ZAM.FDB and the earlier copy, renamed with fourteen digits of its
    // time stamp and "_ZAM.FDB". The digits sort first.
    const QStringList copias = copiasLocais("CLIENTE");
    QCOMPARE(copias.size(), 2);
    QCOMPARE(copias.last(), QString("ZAM.FDB"));
    QVERIFY2(QRegularExpression("^\\d{14}_ZAM\\.FDB$").match(copias.first()).hasMatch(),
             qPrintable(copias.first()));
    // The new copy has the source's content, 4096 zero bytes.
    QCOMPARE(lerArquivo(programa() + "/ZAM_DADOS/CLIENTE/ZAM.FDB"), QByteArray(4096, '\0'));
    // After the copy the path box shows the program's folder, where the copy is.
    QCOMPARE(combo()->currentText(), programa());
    QCOMPARE(FDialogos->chamadas[0].titulo, QString("Copiar Base"));
}

void TestComandos::copiarParaMimMostraACopia_data()
{
    QTest::addColumn<bool>("catalogoLocal");
    QTest::newRow("first copy to this computer") << false;
    QTest::newRow("local catalogue without the copy") << true;
}

void TestComandos::copiarParaMimMostraACopia()
{
    // false: the program's folder has no catalogue yet; true: it has one that lists only ANTIGA,
    // so the copy must be added beside it.
    QFETCH(bool, catalogoLocal);
    // The server's folder, reached through its share, with a catalogue; network shares
    // come first in the path box.
    const QString smb = FRaiz->path() + "/smb";
    // The hosts line \\SRV\dados is reached under the folder named by ZAMDADOS_SMB, here
    // smb/SRV/dados.
    const QString servidor = smb + "/SRV/dados";
    QVERIFY(QDir().mkpath(servidor + "/ZAM_DADOS/REMOTA"));
    escreverArquivo(servidor + "/ZAM_DADOS/REMOTA/ZAM.FDB", QByteArray(2048, 'r'));
    // Catalogue fields: name, quoted date and time, size 2 (the 2048 bytes written), port 3050.
    escreverArquivo(servidor + "/ZamDados.csv", "REMOTA,\"01/01/2000 00:00\",2,3050\r\n");
    qputenv("ZAMDADOS_SMB", QFile::encodeName(smb));
    // The guard removes the variable even if a check fails, so later tests do not see the share.
    const auto fim = qScopeGuard([] { qunsetenv("ZAMDADOS_SMB"); });
    escreverHosts({dados() + "=/srv/zam/ZAM_DADOS/", "\\\\SRV\\dados=/srv/dados/ZAM_DADOS/"});
    const QString local = programa() + "/ZAM_DADOS";
    if (catalogoLocal) {
        QVERIFY(QDir().mkpath(local + "/ANTIGA"));
        escreverArquivo(local + "/ANTIGA/ZAM.FDB", "a");
        escreverArquivo(programa() + "/ZamDados.csv", "ANTIGA,\"01/01/2000 00:00\",0,3050\r\n");
    }
    abrir();
    QCOMPARE(combo()->currentText(), QString("\\\\SRV\\dados"));
    QCOMPARE(linhas(), QStringList{"REMOTA"});

    lista()->setFocus();
    lista()->setSelectedIndex(0);
    FDialogos->responderPergunta(true);
    // With the list focused, Ctrl+C runs the same command as mnCopiar.
    teclar(Qt::Key_C, Qt::ControlModifier);

    // The local file holds the 2048 'r' bytes of the server's database.
    QCOMPARE(lerArquivo(local + "/REMOTA/ZAM.FDB"), QByteArray(2048, 'r'));
    QVERIFY(erros().isEmpty());
    QCOMPARE(combo()->currentText(), programa());
    // A local catalogue is merged rather than replaced: ANTIGA stays and REMOTA joins it in sorted
    // order.
    QCOMPARE(linhas(), catalogoLocal ? QStringList({"ANTIGA", "REMOTA"}) : QStringList{"REMOTA"});
    // The selected row is the copy, not the first row.
    QCOMPARE(lista()->item(selecionada()).Caption, QString("REMOTA"));
    const auto registro =
        std::static_pointer_cast<TZamDadosItem>(lista()->item(selecionada()).Data);
    // The record now belongs to the program's folder as its host, and its path is the local file,
    // so the later commands work on the copy.
    QCOMPARE(registro->host()->compartilhamento(), programa());
    QCOMPARE(registro->Getpath(), local + "/REMOTA/ZAM.FDB");
    // A local folder may be refreshed; copying from it to itself is no command.
    QVERIFY(botao("btnAtualizar")->isEnabled());
    QVERIFY(!acao("mnCopiar")->isEnabled());
    // What Entrar or Alterar would write is the local copy.
    QMetaObject::invokeMethod(FForm->findChild<QObject *>("ZamLabelLink1"), "clicked");
    // The file's bytes are compared, so the folder is turned into bytes with QFile::encodeName.
    QVERIFY2(zamcon().contains("CAMINHO=" + QFile::encodeName(local) + "/REMOTA/ZAM.FDB\r\n"),
             zamcon().constData());
}

void TestComandos::copiarParaMimCancelado()
{
    criarBase("CLIENTE");
    // 64 MiB, so the copy is still running when its progress dialog appears and can be cancelled.
    escreverArquivo(pastaBase("CLIENTE") + "/ZAM.FDB", QByteArray(64 * 1024 * 1024, 'z'));
    QVERIFY(QDir().mkpath(programa() + "/ZAM_DADOS/CLIENTE"));
    // An earlier local copy with known content, to show that a cancelled copy restores it.
    escreverArquivo(programa() + "/ZAM_DADOS/CLIENTE/ZAM.FDB", "anterior");
    abrir();
    lista()->setSelectedIndex(0);
    FDialogos->responderPergunta(true);
    TCancelador cancelador(FForm.get(), 0);
    acao("mnCopiar")->trigger();

    // viuDialogo confirms that the cancellation went through the dialog and did not come from a
    // copy that had already ended.
    QVERIFY(cancelador.viuDialogo);
    // Nothing cut short is left, and the earlier copy is back under its own name.
    QCOMPARE(copiasLocais("CLIENTE"), QStringList{"ZAM.FDB"});
    QCOMPARE(lerArquivo(programa() + "/ZAM_DADOS/CLIENTE/ZAM.FDB"), QByteArray("anterior"));
    QVERIFY(erros().isEmpty());
}

void TestComandos::copiarParaMimSemArquivo()
{
    criarBase("CLIENTE");
    abrir();
    // Removed after the scan, so the row is still listed but its file is gone when the copy
    // starts.
    QVERIFY(QFile::remove(pastaBase("CLIENTE") + "/ZAM.FDB"));
    lista()->setSelectedIndex(0);
    FDialogos->responderPergunta(true);
    acao("mnCopiar")->trigger();
    // A text ending in a quote gets no full stop.
    QCOMPARE(erros(), QStringList(u"Arquivo não encontrado: \"%1\""_qs.arg(pastaBase("CLIENTE") +
                                                                           "/ZAM.FDB")));
    // Not even the program's ZAM_DADOS is made, so the source is checked before anything is
    // written.
    QVERIFY(!QFileInfo::exists(programa() + "/ZAM_DADOS"));
}

void TestComandos::enviarNaoFazNada()
{
    criarBase("A");
    abrir();
    // The catalogue's bytes before the command, to show that Enviar rewrites nothing.
    const QByteArray catalogo = lerArquivo(dados() + "/ZamDados.csv");
    acao("mnEnviar")->trigger();
    // A single box with no icon, titled ZamDados: the command only says that it is not available
    // yet.
    QCOMPARE(FDialogos->chamadas.size(), size_t(1));
    QCOMPARE(FDialogos->chamadas[0].texto, QString("Funcionalidade em Desenvolvimento"));
    QCOMPARE(FDialogos->chamadas[0].titulo, QString("ZamDados"));
    QCOMPARE(FDialogos->chamadas[0].icone, TIconeDialogo::Nenhum);
    QCOMPARE(lerArquivo(dados() + "/ZamDados.csv"), catalogo);
    QCOMPARE(linhas(), QStringList{"A"});
}

void TestComandos::abrirPasta()
{
    criarBase("CLIENTE");
    abrir();
    // The guard unsets the URL handler on every way out, so no other test has its URLs sent here.
    QDesktopServices::setUrlHandler("file", this, "abrirUrl");
    const auto fim = qScopeGuard([] { QDesktopServices::unsetUrlHandler("file"); });
    // Ctrl+D runs Abrir Pasta; the URL names CLIENTE's folder as a local file URL.
    teclar(Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(FUrls, QList<QUrl>{QUrl::fromLocalFile(pastaBase("CLIENTE"))});
    QVERIFY(erros().isEmpty());

    // With the folder gone the command shows one error that contains the folder's path.
    QVERIFY(QDir(pastaBase("CLIENTE")).removeRecursively());
    acao("mnAbrirPasta")->trigger();
    QCOMPARE(erros().size(), 1);
    QVERIFY2(erros().first().contains(pastaBase("CLIENTE")), qPrintable(erros().first()));
}

void TestComandos::alterarPorta_data()
{
    // Columns: the text answer (empty optional means Cancel), the port expected afterwards, and
    // the error expected ("" for none).
    QTest::addColumn<std::optional<QString>>("resposta");
    QTest::addColumn<uint>("porta");
    QTest::addColumn<QString>("erro");
    const QString invalida = u"Porta inválida. Informe um número 3050, 3055, etc."_qs;
    // A leading blank is accepted and a trailing one is refused. "-1" wraps to 4294967295, the
    // largest 32-bit unsigned value, while "4294967296" (2^32) is refused. "0" and empty are
    // refused, and Cancel keeps 3050 with no error.
    QTest::newRow("3055") << std::optional<QString>("3055") << 3055u << "";
    QTest::newRow("leading blank") << std::optional<QString>(" 3056") << 3056u << "";
    QTest::newRow("-1") << std::optional<QString>("-1") << 4294967295u << "";
    QTest::newRow("0") << std::optional<QString>("0") << 3050u << invalida;
    QTest::newRow("abc") << std::optional<QString>("abc") << 3050u << invalida;
    QTest::newRow("empty") << std::optional<QString>("") << 3050u << invalida;
    QTest::newRow("trailing blank") << std::optional<QString>("3055 ") << 3050u << invalida;
    QTest::newRow("beyond 32 bits") << std::optional<QString>("4294967296") << 3050u << invalida;
    QTest::newRow("cancel") << std::optional<QString>() << 3050u << "";
}

void TestComandos::alterarPorta()
{
    QFETCH(std::optional<QString>, resposta);
    QFETCH(uint, porta);
    QFETCH(QString, erro);
    criarBase("CLIENTE");
    // PORTA=3050 in zamcon.ini gives the row its port, which is offered as the initial text.
    escreverArquivo(programa() + "/zamcon.ini", "[SERVIDOR]\r\nPORTA=3050\r\n");
    abrir();
    lista()->setSelectedIndex(0);
    // A std::optional with no value answers the prompt with Cancel.
    FDialogos->responderTexto(resposta);
    acao("mnAlterarPorta")->trigger();

    QCOMPARE(FDialogos->chamadas[0].titulo, QString("Alterar Porta do Firebird"));
    QCOMPARE(FDialogos->chamadas[0].prompt, QString("Informe a Nova Porta para a Base CLIENTE"));
    QCOMPARE(FDialogos->chamadas[0].inicial, QString("3050"));
    QCOMPARE(erros(), erro.isEmpty() ? QStringList() : QStringList{erro});
    // The new port is both in the list's Porta cell and in the last field of the catalogue line; a
    // refused or cancelled answer leaves 3050 in both.
    QCOMPARE(lista()->item(0).SubItems.at(0), QString::number(porta));
    QVERIFY(
        lerArquivo(dados() + "/ZamDados.csv").endsWith("," + QByteArray::number(porta) + "\r\n"));
    // Only a refused answer leaves Entrar hidden.
    QCOMPARE(botao("btnEntrar")->isVisible(), erro.isEmpty());
}

void TestComandos::alterarPortaSemSelecao()
{
    criarBase("CLIENTE");
    abrir();
    // No row is selected, so the command refuses and asks nothing.
    lista()->setSelectedIndex(-1);
    acao("mnAlterarPorta")->trigger();
    QCOMPARE(erros(), QStringList{"Selecione uma base de dados."});
    // The refusal does not pick a row either.
    QCOMPARE(selecionada(), -1);
}

void TestComandos::executarSqlComTodasAsBases()
{
    criarBase("ALFA");
    criarBase("BETA");
    // Sorted as text, "zeta" and "Ábaco" would come after "BETA" and in that order.
    criarBase("zeta");
    criarBase(u"Ábaco"_qs);
    abrir();
    // The full list's order, captured before the filter narrows it.
    const QStringList ordemDaLista = linhas();
    // The filter leaves only ALFA, yet the SQL window must receive all four databases.
    filtroEdit()->setText("ALF");
    QCOMPARE(linhas(), QStringList{"ALFA"});
    QStringList bases;
    bool modal = false;
    // trigger() blocks inside the modal window's own event loop. The zero-delay timer therefore
    // runs while that window is open: it reads the window's databases and closes it. If no modal
    // TForm2 is open, bases stays empty and modal stays false, and the checks below fail.
    QTimer::singleShot(0, this, [&]() {
        auto *janela = qobject_cast<TForm2 *>(QApplication::activeModalWidget());
        if (!janela)
            return;
        // The window must be modal and owned by the main form.
        modal = janela->isModal() && janela->parent() == FForm.get();
        for (const TZamDadosItemPtr &registro : janela->paths())
            bases.append(registro->Getnome());
        janela->close();
    });
    acao("mnExecutarSQL")->trigger();
    QVERIFY(modal);
    // All databases of the catalogue, whatever the list shows, in the list's order.
    QCOMPARE(bases, ordemDaLista);
    QCOMPARE(bases.size(), 4);
    QCOMPARE(bases.first(), u"Ábaco"_qs);
}

void TestComandos::atalhoComCaixaRodaUmaVez_data()
{
    QTest::addColumn<int>("tecla");
    QTest::addColumn<QString>("foco");
    QTest::addColumn<bool>("sim");
    QTest::addColumn<QStringList>("titulos");

    // Expected dialog titles; both Nova Base dialogs, the question and the name, have the same
    // title.
    const QStringList novaBase{"Nova Base"};
    const QStringList copiar{"Copiar Base"};
    const QStringList enviar{"ZamDados"};
    // For every focus owner, answering no (or pressing Ctrl+E, which asks nothing) must show
    // exactly one box.
    for (const char *foco : {"lista", "filtro", "botao"}) {
        QTest::addRow("Ctrl+N no, %s", foco) << int(Qt::Key_N) << foco << false << novaBase;
        QTest::addRow("Ctrl+C no, %s", foco) << int(Qt::Key_C) << foco << false << copiar;
        QTest::addRow("Ctrl+E, %s", foco) << int(Qt::Key_E) << foco << false << enviar;
    }
    // With yes, Nova Base shows two boxes, the question and the name, and Copiar shows one.
    QTest::newRow("Ctrl+N yes, lista")
        << int(Qt::Key_N) << "lista" << true << QStringList{"Nova Base", "Nova Base"};
    QTest::newRow("Ctrl+C yes, lista") << int(Qt::Key_C) << "lista" << true << copiar;
    QTest::newRow("Ctrl+C yes, filtro") << int(Qt::Key_C) << "filtro" << true << copiar;
}

void TestComandos::atalhoComCaixaRodaUmaVez()
{
    QFETCH(int, tecla);
    QFETCH(QString, foco);
    QFETCH(bool, sim);
    QFETCH(QStringList, titulos);
    // modais.caixasMostradas counts the boxes actually shown, so it must equal the number of
    // recorded titles.
    TDialogosModais &modais = usarCaixasModais();
    criarBase("CLIENTE", 4096);
    abrir();
    lista()->setSelectedIndex(0);
    if (foco == "lista")
        lista()->setFocus();
    else if (foco == "filtro")
        filtroEdit()->setFocus();
    else
        botao("btnAtualizar")->setFocus();
    // Ctrl+E asks no question, so nothing is queued for it.
    if (tecla != Qt::Key_E)
        FDialogos->responderPergunta(sim);
    if (tecla == Qt::Key_N && sim)
        FDialogos->responderTexto(QString("NOVA"));

    teclar(tecla, Qt::ControlModifier);
    // A second run would ask again, with no answer left for it.
    QTest::qWait(50);

    QStringList vistos;
    for (const TChamadaDialogo &chamada : FDialogos->chamadas)
        vistos.append(chamada.titulo);
    QCOMPARE(vistos, titulos);
    // A command run twice would double both the recorded calls and this count.
    QCOMPARE(modais.caixasMostradas, titulos.size());
    if (tecla == Qt::Key_N && sim) {
        QVERIFY(QFile::exists(pastaBase("NOVA") + "/ZAM.FDB"));
        // The new database sits directly in NOVA, with no NOVA folder nested inside it.
        QVERIFY(!QFile::exists(pastaBase("NOVA") + "/NOVA"));
    }
    // A single local file and no time-stamped backup, which a second copy would leave.
    if (tecla == Qt::Key_C && sim)
        QCOMPARE(copiasLocais("CLIENTE"), QStringList{"ZAM.FDB"});
    // The keys of a command never reach the filter box.
    QCOMPARE(filtroEdit()->text(), QString());
}

// A right click on the list offers the selected row, or every row shown, as tab-separated
// text under the column captions; the keyboard's context-menu key still opens Opções.
void TestComandos::copiarLinhas()
{
    criarBase("ALFA", 2048);
    criarBase("BETA", 4096);
    criarBase("GAMA");
    abrir();
    // "A" matches all three names, so the filter is active yet every row is shown.
    filtroEdit()->setText("A");
    QCOMPARE(linhas(), QStringList({"ALFA", "BETA", "GAMA"}));
    auto *menu = FForm->findChild<QMenu *>("PopupMenuLista");
    QVERIFY(menu);
    QAction *copiarLinha = acao("mnCopiarLinha");
    QAction *copiarLista = acao("mnCopiarLista");
    QCOMPARE(copiarLinha->text(), QStringLiteral("Copiar"));
    QCOMPARE(copiarLista->text(), QStringLiteral("Copiar todas as linhas"));
    // Sends a mouse context-menu event to the viewport at the centre of the row's cell, as a right
    // click there would.
    const auto cliqueDireito = [this](int linha) {
        QWidget *area = lista()->viewport();
        const QPoint onde = lista()->visualRect(lista()->indiceDaLinha(linha)).center();
        QContextMenuEvent evento(QContextMenuEvent::Mouse, onde, area->mapToGlobal(onde));
        QApplication::sendEvent(area, &evento);
    };
    // The expected line: caption and three subitems joined by tabs, then a newline. value() gives
    // an empty string for a missing subitem.
    const auto linhaEsperada = [this](int linha) {
        const TZamListItem &item = lista()->item(linha);
        return QStringList({item.Caption, item.SubItems.value(0), item.SubItems.value(1),
                            item.SubItems.value(2)})
                   .join(u'\t') +
               u'\n';
    };
    // The column captions head every copy.
    const QString cabecalho = QStringLiteral("Nome\tPorta\tData/Hora\tTamanho\n");

    // With no row selected, only "Copiar todas as linhas" can be used.
    lista()->setSelectedIndex(-1);
    cliqueDireito(1);
    QTRY_VERIFY(menu->isVisible());
    QVERIFY(!copiarLinha->isEnabled());
    QVERIFY(copiarLista->isEnabled());
    menu->hide();

    lista()->setSelectedIndex(1);
    cliqueDireito(1);
    QTRY_VERIFY(menu->isVisible());
    QVERIFY(copiarLinha->isEnabled());
    QVERIFY(copiarLista->isEnabled());
    copiarLinha->trigger();
    menu->hide();
    const QString beta = QGuiApplication::clipboard()->text();
    QCOMPARE(beta, cabecalho + linhaEsperada(1));
    QVERIFY(beta.startsWith(cabecalho + "BETA\t"));
    // Three tabs in the caption line plus three in BETA's line make six.
    QCOMPARE(beta.count(u'\t'), 6);

    copiarLista->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(),
             cabecalho + linhaEsperada(0) + linhaEsperada(1) + linhaEsperada(2));

    // Only the rows the filter lets through.
    filtroEdit()->setText("GA");
    // With "GA" only GAMA is shown, so it is row 0.
    lista()->setSelectedIndex(0);
    cliqueDireito(0);
    QTRY_VERIFY(menu->isVisible());
    copiarLista->trigger();
    menu->hide();
    QCOMPARE(QGuiApplication::clipboard()->text(), cabecalho + linhaEsperada(0));
    QVERIFY(linhaEsperada(0).startsWith("GAMA\t"));

    // From the keyboard the list's menu does not open.
    lista()->setFocus();
    // A keyboard context-menu event at (1,1) of the viewport, which must not open the list's menu.
    const QPoint canto(1, 1);
    QContextMenuEvent teclado(QContextMenuEvent::Keyboard, canto,
                              lista()->viewport()->mapToGlobal(canto));
    QApplication::sendEvent(lista()->viewport(), &teclado);
    QVERIFY(!menu->isVisible());
}

// QTEST_MAIN makes the QApplication the widgets need and runs every private slot in order.
QTEST_MAIN(TestComandos)
#include "tst_comandos.moc"
