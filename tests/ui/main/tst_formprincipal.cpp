/*
 * Drives the main window TForm1 as a user would and checks its behaviour. The checks cover its
 * layout and menu, the rows built from the data folders and their catalogue, filtering and
 * sorting, keys and focus, and the path box's choices and questions. They also cover Entrar,
 * Última Base and Alterar, which write zamcon.ini and start ZAM7.exe. Each test sets up the
 * program's folder and the data folders with the TJanelaTeste helpers. It queues answers in
 * FDialogos before the window asks, opens the window with abrir, and acts through keys, clicks or
 * emitted signals. Results are read from the rows (linhas), the recorded errors and dialog calls,
 * the files on disk, and the record that esperarRegistroZam7 reads back after ZAM7.exe starts.
 */
#include "controls/uTZamListView.h"
#include "support/arquivosTeste.h"
#include "support/botoesTeste.h"
#include "support/dialogosRoteirizados.h"
#include "support/zam7/registroZam7.h"
#include "ui/main/iconePrograma.h"
#include "ui/main/janelaTeste.h"
#include "ui/main/uFormPrincipal.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

#include <cstdlib>

// The main window driven as a user would, on temporary folders: the program's folder with
// ZamDados.Hosts.txt, zamcon.ini and the stand-in ZAM7.exe, and data folders whose
// ZAM_DADOS holds database folders. The scan never opens the database files, so any bytes
// stand in for them here.
class TestFormPrincipal : public QObject, public TJanelaTeste
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once for the run; each test's folders come from init and go in cleanup.
    void initTestCase();
    void init() { preparar(); }
    void cleanup() { limpar(); }

    void janelaEMenu();
    void botoesComOTextoInteiro_data();
    void botoesComOTextoInteiro();
    void pastaInicial_data();
    void pastaInicial();
    void primeiraExecucao_data();
    void primeiraExecucao();
    void primeiraExecucaoPerguntaSobreAJanela();
    void icone();
    void listaCurtaEmPastaSomenteLeitura();
    void varreduraGravaCatalogo();
    void listaEmOrdemComTotais();
    void catalogoVazio();
    void filtro();
    void filtroValeParaOutraPasta_data();
    void filtroValeParaOutraPasta();
    void ordenarColunaQueFalha();
    void textoDeTarefaNumaLinha_data();
    void textoDeTarefaNumaLinha();
    void setas();
    void setasEmListaVazia();
    void negritoSoComMesmaCaixa();
    void ultimaBaseComCaminhoLinux();
    void digitarLevaAoFiltro();
    void atalhosSoDeItensHabilitados();
    void opcoesPeloTeclado_data();
    void opcoesPeloTeclado();
    void teclasDasOpcoesNaCaixaDePasta();
    void teclaMenuComoNoX11();
    void espacoApertaOBotao();
    void atualizarMantemPortasERemove();
    void pastasIgnoradasNaJanela();
    void fecharListaRecarrega();
    void pastaDeRedeComCatalogo_data();
    void pastaDeRedeComCatalogo();
    void pastaDigitadaRegistrada();
    void pastaDigitadaPerguntas_data();
    void pastaDigitadaPerguntas();
    void pastaAusenteAvisa_data();
    void pastaAusenteAvisa();
    void pastaEmBranco_data();
    void pastaEmBranco();
    void entrar_data();
    void entrar();
    void entrarSemItem();
    void ultimaBaseNaoGrava();
    void alterarGravaSemIniciar();
    void zamconSomenteLeitura();
    void zam7Ausente();
};

void TestFormPrincipal::initTestCase()
{
    prepararAplicacao();
}

void TestFormPrincipal::janelaEMenu()
{
    TForm1 &form = abrir();
    // The window's design size, 599 by 433.
    QCOMPARE(form.size(), QSize(599, 433));
    QVERIFY(!botao("btnEntrar")->isVisible());
    // Última Base is the default button while Entrar is hidden; filtro shows that a filter gives
    // Entrar that role.
    QVERIFY(botao("btnUltimaBase")->isDefault());
    QCOMPARE(lista()->columnCount(), 4);
    QCOMPARE(lista()->column(1).Caption, QString("Porta"));
    QCOMPARE(lista()->column(3).Width, 86);

    const auto *menu = form.findChild<QToolButton *>("btnOpcoes")->menu();
    QVERIFY(menu);
    QStringList textos;
    for (const QAction *acao : menu->actions())
        textos.append(acao->text());
    // The key follows a tab in each entry's text, so the menu shows it. Entries without a key have
    // no tab. The keys still work: atalhosSoDeItensHabilitados sees Ctrl+N fire mnNovaBase.
    QCOMPARE(textos, QStringList({"Nova Base\tCtrl+N", "Copiar para mim\tCtrl+C",
                                  "Enviar para servidor\tCtrl+E", "Testar ZAMDEF em todas\tCtrl+S",
                                  "Renomear Pastas para UF\tCtrl+U", "Abrir Pasta\tCtrl+D",
                                  "Coletar Qtd. Trabalhadores", u"Coletar Versão Tabdef"_qs,
                                  "Executar SQL", "Alterar Porta"}));
    // The labels are display only: no action carries a live shortcut.
    for (const QAction *acao : menu->actions())
        QVERIFY(acao->shortcut().isEmpty());
}

// The buttons show their captions whole in the window's font, whatever its size (a font given
// in points grows with the screen's resolution). At the font of the design they keep their
// 75 by 25 pixels and their places; at any font they stay apart, clear of the link beside
// them, and within their panels.
void TestFormPrincipal::botoesComOTextoInteiro_data()
{
    QTest::addColumn<int>("pontos");
    // 0 keeps the form's own font; the others set that point size.
    QTest::newRow("the window's own font") << 0;
    QTest::newRow("12 points") << 12;
    QTest::newRow("16 points") << 16;
}

void TestFormPrincipal::botoesComOTextoInteiro()
{
    QFETCH(int, pontos);
    TForm1 &form = abrir();
    // A filter shows the Entrar button too.
    filtroEdit()->setText("a");
    QVERIFY(botao("btnEntrar")->isVisible());
    if (pontos > 0) {
        QFont fonte = form.font();
        fonte.setPointSize(pontos);
        form.setFont(fonte);
    }
    // botoesCortados lists the buttons whose captions do not fit; its names are joined into the
    // failure message.
    const QStringList cortados = botoesCortados(form);
    QVERIFY2(cortados.isEmpty(), qPrintable(cortados.join(QStringLiteral("; "))));

    // The panels' buttons and the link beside them, checked for room and overlap.
    QWidgetList partes;
    for (const char *nome : {"btnAtualizar", "btnOpcoes", "ZamLabelLink1", "btnEntrar",
                             "btnUltimaBase", "btnCancelar"})
        partes << form.findChild<QWidget *>(nome);
    // Exact places are fixed only at the design font: at larger fonts the buttons may grow and
    // move.
    if (pontos == 0) {
        QStringList lugares;
        for (const QWidget *parte : std::as_const(partes)) {
            if (parte->inherits("QAbstractButton"))
                lugares << QStringLiteral("%1 %2,%3 %4x%5")
                               .arg(parte->objectName())
                               .arg(parte->x())
                               .arg(parte->y())
                               .arg(parte->width())
                               .arg(parte->height());
        }
        QCOMPARE(lugares, QStringList({"btnAtualizar 501,8 75x25", "btnOpcoes 15,9 75x25",
                                       "btnEntrar 341,9 75x25", "btnUltimaBase 422,9 75x25",
                                       "btnCancelar 503,9 75x25"}));
    }
    // Geometry is relative to the parent, so each widget is checked against its own panel and only
    // against siblings of that panel.
    for (const QWidget *parte : std::as_const(partes)) {
        QVERIFY2(parte->parentWidget()->rect().contains(parte->geometry()),
                 qPrintable(parte->objectName()));
        for (const QWidget *outra : std::as_const(partes)) {
            if (outra != parte && outra->parentWidget() == parte->parentWidget())
                QVERIFY2(!parte->geometry().intersects(outra->geometry()),
                         qPrintable(parte->objectName() + " over " + outra->objectName()));
        }
    }
    // The path box ends left of the Atualizar button, the filter box starts below it.
    QVERIFY(combo()->geometry().right() < botao("btnAtualizar")->x());
    QVERIFY(filtroEdit()->y() > botao("btnAtualizar")->geometry().bottom());
}

void TestFormPrincipal::pastaInicial_data()
{
    // Columns: the hosts lines ("shown=server" or bare), the command line, the box's expected text
    // and its current index.
    QTest::addColumn<QStringList>("hosts");
    QTest::addColumn<QStringList>("argumentos");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("linha");

    // The path box lists d:\x, c:\b, C:\a: the last line beginning with c:\ is chosen.
    QTest::newRow("last c: line wins")
        << QStringList{"C:\\a=c:\\a\\", "c:\\b=c:\\b\\", "d:\\x=d:\\x\\"} << QStringList()
        << "C:\\a" << 2;
    // With no c: line, d:\x is chosen and ends at index 0.
    QTest::newRow("no c: line takes the first")
        << QStringList{"\\\\srv\\d=/d/", "d:\\x=d:\\x\\"} << QStringList() << "d:\\x" << 0;
    // A folder named on the command line is shown even though it is no box line, so the index is
    // -1.
    QTest::newRow("command line names the folder")
        << QStringList{"c:\\a=c:\\a\\"} << QStringList{"@local"} << "@local" << -1;
}

void TestFormPrincipal::pastaInicial()
{
    QFETCH(QStringList, hosts);
    QFETCH(QStringList, argumentos);
    QFETCH(QString, texto);
    criarBase("CLIENTE");
    escreverHosts(hosts);
    // "@local" stands for dados(), a path known only at run time.
    for (QString &argumento : argumentos)
        argumento.replace("@local", dados());
    texto.replace("@local", dados());

    abrir(argumentos);
    QCOMPARE(combo()->currentText(), texto);
    // QTEST reads the expected value straight from the "linha" column.
    QTEST(combo()->currentIndex(), "linha");
    // The hosts folders here do not exist, so only the command-line folder, which holds CLIENTE,
    // gives rows.
    QCOMPARE(linhas(), argumentos.isEmpty() ? QStringList() : QStringList{"CLIENTE"});
    QVERIFY(erros().isEmpty());
}

void TestFormPrincipal::primeiraExecucao_data()
{
    QTest::addColumn<QStringList>("argumentos");
    QTest::addColumn<bool>("criar");
    // The answer to the folder to add, and then to its path on the server; asked only when
    // the list is made.
    QTest::addColumn<std::optional<QString>>("pasta");
    QTest::addColumn<std::optional<QString>>("caminho");
    // The list on disk afterwards: null when there is none.
    QTest::addColumn<QByteArray>("lista");
    QTest::addColumn<QStringList>("linhas");

    // An empty optional answers a prompt with Cancel.
    const std::optional<QString> nada;
    QTest::newRow("no: nothing written")
        << QStringList() << false << nada << nada << QByteArray() << QStringList();
    // Cancel on the folder prompt still leaves the list made: an empty file. QByteArray("") is
    // empty but not null, whereas QByteArray() means no file at all.
    QTest::newRow("yes, no folder: an empty list")
        << QStringList() << true << nada << nada << QByteArray("") << QStringList();
    // Blanks count as no folder: the server path is not asked and the list stays empty.
    QTest::newRow("yes, blanks for a folder")
        << QStringList() << true << std::optional<QString>("  ") << nada << QByteArray("")
        << QStringList();
    QTest::newRow("yes, a folder: registered and shown")
        << QStringList() << true << std::optional<QString>("@local")
        << std::optional<QString>("/srv/zam/ZAM_DADOS/")
        << QByteArray("@local=/srv/zam/ZAM_DADOS/\r\n") << QStringList{"CLIENTE"};
    QTest::newRow("folder on the command line, no")
        << QStringList{"@local"} << false << nada << nada << QByteArray() << QStringList{"CLIENTE"};
    QTest::newRow("folder on the command line offered to add")
        << QStringList{"@local"} << true << std::optional<QString>("@local")
        << std::optional<QString>("/srv/zam/ZAM_DADOS/")
        << QByteArray("@local=/srv/zam/ZAM_DADOS/\r\n") << QStringList{"CLIENTE"};
}

// The first run of a program: no ZamDados.Hosts.txt. The window says where it looks for
// it, in Portuguese, with no error box; it offers to make the list and then to add a data
// folder, as one typed in the path box is added.
void TestFormPrincipal::primeiraExecucao()
{
    QFETCH(QStringList, argumentos);
    QFETCH(bool, criar);
    QFETCH(std::optional<QString>, pasta);
    QFETCH(std::optional<QString>, caminho);
    QFETCH(QByteArray, lista);
    QFETCH(QStringList, linhas);
    const QString arquivo = programa() + "/ZamDados.Hosts.txt";
    // Removes the hosts file that preparar wrote, so the window starts as on a first run.
    QVERIFY(QFile::remove(arquivo));
    criarBase("CLIENTE");
    for (QString &argumento : argumentos)
        argumento.replace("@local", dados());
    if (pasta)
        pasta->replace("@local", dados());
    lista.replace("@local", dados().toUtf8());

    // Answers in the order asked: the question, then the folder, then its server path.
    FDialogos->responderPergunta(criar);
    if (criar)
        FDialogos->responderTexto(pasta);
    if (caminho)
        FDialogos->responderTexto(caminho);
    abrir(argumentos);
    // The question comes only after the window is shown, so the test waits until every queued
    // answer has been used.
    QTRY_COMPARE(FDialogos->respostasPendentes(), 0);

    QCOMPARE(erros(), QStringList());
    const TChamadaDialogo &pergunta = FDialogos->chamadas.at(0);
    QCOMPARE(pergunta.tipo, TTipoDialogo::Pergunta);
    QCOMPARE(pergunta.titulo, QString("Lista de pastas de dados"));
    // The message names the file it looks for, on a line of its own.
    QVERIFY2(pergunta.texto.contains("Ainda não há uma lista de pastas de dados") &&
                 pergunta.texto.contains("\n" + arquivo + "\n") &&
                 pergunta.texto.contains("Criar agora uma lista vazia"),
             qPrintable(pergunta.texto));
    if (criar) {
        const TChamadaDialogo &oferta = FDialogos->chamadas.at(1);
        QCOMPARE(oferta.tipo, TTipoDialogo::Texto);
        QCOMPARE(oferta.titulo, QString("Adicionar pasta de dados"));
        QVERIFY2(oferta.prompt.contains("ZAM_DADOS"), qPrintable(oferta.prompt));
        // The folder named on the command line is offered; else nothing is.
        QCOMPARE(oferta.inicial, argumentos.value(0));
    }
    if (caminho)
        QCOMPARE(FDialogos->chamadas.at(2).titulo, QString("Caminho ZAM_DADOS"));
    // One call for the question, one for the folder prompt when the list is made, and one for the
    // path when a folder was given. For example, "yes, a folder" gives 3.
    QCOMPARE(FDialogos->chamadas.size(), std::size_t(1 + int(criar) + int(caminho.has_value())));

    QCOMPARE(QFileInfo::exists(arquivo), !lista.isNull());
    if (!lista.isNull())
        QCOMPARE(lerArquivo(arquivo), lista);
    QCOMPARE(this->linhas(), linhas);
    // The box has an entry only when a folder was registered.
    QCOMPARE(combo()->count(), caminho ? 1 : 0);
    // No folder of another system's in the path box: it is blank, its hint says what to
    // type there.
    QCOMPARE(combo()->currentText(), argumentos.isEmpty() && !caminho ? QString() : dados());
    QVERIFY(!combo()->lineEdit()->placeholderText().isEmpty());
    // Nothing more is asked.
    QTest::qWait(50);
    QCOMPARE(FDialogos->chamadas.size(), std::size_t(1 + int(criar) + int(caminho.has_value())));
}

// The question comes once the window is on the screen, centred, and over it: not while it
// is being made, when a box shows at the corner of the screen with no window behind it.
void TestFormPrincipal::primeiraExecucaoPerguntaSobreAJanela()
{
    QVERIFY(QFile::remove(programa() + "/ZamDados.Hosts.txt"));
    FDialogos->responderPergunta(false);
    // Built without abrir, so it stays hidden and can be checked before it is shown.
    FForm = std::make_unique<TForm1>(programa(), QStringList());
    QTest::qWait(50);
    // No question while the window is being made.
    QCOMPARE(FDialogos->chamadas.size(), std::size_t(0));

    FForm->show();
    QTRY_COMPARE(FDialogos->chamadas.size(), std::size_t(1));
    // The box's parent is the window, so it is placed over the window.
    QCOMPARE(FDialogos->chamadas[0].pai, FForm.get());
    // The window is centred on the available area of its screen.
    const QRect tela = FForm->screen()->availableGeometry();
    const QPoint desvio = FForm->geometry().center() - tela.center();
    // Rounding in the halves of two sizes.
    QVERIFY2(std::abs(desvio.x()) <= 2 && std::abs(desvio.y()) <= 2,
             qPrintable(QString("%1,%2").arg(desvio.x()).arg(desvio.y())));
    // Asked once, not at every show.
    FForm->hide();
    FForm->show();
    QTest::qWait(50);
    QCOMPARE(FDialogos->chamadas.size(), std::size_t(1));
}

// The menu entry's icon, built into the program: drawn, at the sizes of a title bar and of
// a task switcher, with the front database's blue in the middle and nothing in the corners.
void TestFormPrincipal::icone()
{
    const QIcon icone = iconeDoPrograma();
    QVERIFY(!icone.isNull());
    // 16, 48 and 256 pixels are each provided as exact sizes.
    for (const int lado : {16, 48, 256}) {
        QVERIFY2(icone.availableSizes().contains(QSize(lado, lado)),
                 qPrintable(QString::number(lado)));
        const QImage imagem = icone.pixmap(lado, lado).toImage();
        QCOMPARE(imagem.size(), QSize(lado, lado));
        // The top-left corner is fully transparent.
        QCOMPARE(imagem.pixelColor(0, 0).alpha(), 0);
        // Samples a point below the middle, e.g. (8,12) at 16 pixels, which must be opaque and
        // more blue than red.
        const QColor meio = imagem.pixelColor(lado / 2, lado * 3 / 4);
        QVERIFY2(meio.alpha() == 255 && meio.blue() > meio.red(), qPrintable(meio.name()));
    }
}

void TestFormPrincipal::listaCurtaEmPastaSomenteLeitura()
{
    criarBase("CLIENTE");
    // The short form: the list is rewritten in the full form at start-up, which fails here.
    escreverHosts({dados(), "/a/outra"});
    // The folder is made read-only so that the rewrite of the hosts file fails.
    TPastaSomenteLeitura somenteLeitura(programa());
    // Where the folder cannot be made read-only, the test ends with no checks.
    if (!somenteLeitura.ativa())
        return;
    abrir();
    // One error, naming the hosts file. The window still uses both lines it read, with dados()
    // current, and lists CLIENTE.
    QCOMPARE(erros().size(), 1);
    QVERIFY2(erros().first().startsWith(
                 QString("Cannot create file \"%1/ZamDados.Hosts.txt\"").arg(programa())),
             qPrintable(erros().first()));
    QCOMPARE(combo()->count(), 2);
    QCOMPARE(combo()->currentText(), dados());
    QCOMPARE(linhas(), QStringList{"CLIENTE"});
}

void TestFormPrincipal::varreduraGravaCatalogo()
{
    criarBase("CLIENTE", 2048);
    QFile base(dados() + "/ZAM_DADOS/CLIENTE/ZAM.FDB");
    QVERIFY(base.open(QIODevice::ReadWrite));
    // This modification time is written as a quoted day/month/year hours:minutes field, with the
    // seconds dropped.
    QVERIFY(base.setFileTime(QDateTime(QDate(2017, 12, 5), QTime(14, 30, 12)),
                             QFileDevice::FileModificationTime));
    base.close();
    escreverArquivo(programa() + "/zamcon.ini", "[SERVIDOR]\r\nPORTA=3051\r\n");

    abrir();
    // The scan writes the catalogue: name, time, size 2 for 2048 bytes, and port 3051 read from
    // zamcon.ini.
    QCOMPARE(lerArquivo(dados() + "/ZamDados.csv"),
             QByteArray("CLIENTE,\"05/12/2017 14:30\",2,3051\r\n"));
    // The list shows the same values, the size as "2,00" with a decimal comma.
    QCOMPARE(lista()->item(0).SubItems, QStringList({"3051", "05/12/2017 14:30", "2,00"}));
    const auto registro = std::static_pointer_cast<TZamDadosItem>(lista()->item(0).Data);
    // The record's path uses the server side of the data folder's hosts line, not the local path.
    QCOMPARE(registro->Getpath(), QString("/srv/zam/ZAM_DADOS/CLIENTE/ZAM.FDB"));
}

void TestFormPrincipal::listaEmOrdemComTotais()
{
    criarBase("xAbx");
    criarBase("ba");
    criarBase("ABC", 1073741824);
    criarBase("abc");
    TForm1 &form = abrir();
    // Letters are compared without case, and "abc" comes before "ABC".
    QCOMPARE(linhas(), QStringList({"abc", "ABC", "ba", "xAbx"}));
    QCOMPARE(form.windowTitle(), QString("Zamdados: 4"));
    // 1073741824 bytes divided by 1024 is 1048576, shown with dot thousands and two decimals after
    // a comma.
    QCOMPARE(lista()->item(1).SubItems.at(2), QString("1.048.576,00"));
    // The label totals every database: the 1073741824 bytes show as "1,00 GB".
    QCOMPARE(rotulo(), QString("1,00 GB"));
}

void TestFormPrincipal::catalogoVazio()
{
    TForm1 &form = abrir();
    QCOMPARE(lista()->count(), 0);
    QCOMPARE(form.windowTitle(), QString("Zamdados: 0"));
    QCOMPARE(rotulo(), QString("0,00 GB"));
}

void TestFormPrincipal::filtro()
{
    criarBase("ABC", 1073741824);
    criarBase("xAbx");
    criarBase("ba");
    TForm1 &form = abrir();
    // "ab" matches ABC and xAbx without regard to case; "ba" holds no "ab".
    filtroEdit()->setText("ab");
    QCOMPARE(linhas(), QStringList({"ABC", "xAbx"}));
    // The title and total count the whole catalogue, not the rows the filter leaves.
    QCOMPARE(form.windowTitle(), QString("Zamdados: 3"));
    QCOMPARE(rotulo(), QString("1,00 GB"));
    QVERIFY(botao("btnEntrar")->isVisible());
    QVERIFY(botao("btnEntrar")->isDefault());

    // A filter that matches nothing empties the list.
    filtroEdit()->setText(u"ção"_qs);
    QCOMPARE(lista()->count(), 0);
    filtroEdit()->clear();
    // Clearing the filter brings back every row in sorted order.
    QCOMPARE(linhas(), QStringList({"ABC", "ba", "xAbx"}));
}

void TestFormPrincipal::filtroValeParaOutraPasta_data()
{
    QTest::addColumn<QString>("filtro");
    QTest::addColumn<QStringList>("depois");
    QTest::newRow("filter kept and applied") << "alf" << QStringList{"ALFINHA"};
    QTest::newRow("filter that lets nothing through") << "beta" << QStringList();
    QTest::newRow("no filter") << "" << QStringList({"ALFINHA", "GAMA"});
}

void TestFormPrincipal::filtroValeParaOutraPasta()
{
    QFETCH(QString, filtro);
    // The window opens on the first line, "outra"; the user then picks "local".
    criarBase("ALFA", 10, "outra");
    criarBase("BETA", 10, "outra");
    criarBase("ALFINHA");
    criarBase("GAMA", 1073741824);
    escreverHosts({dados() + "=/srv/zam/ZAM_DADOS/", dados("outra") + "=/srv/outra/ZAM_DADOS/"});
    TForm1 &form = abrir();
    QCOMPARE(combo()->currentText(), dados("outra"));
    filtroEdit()->setText(filtro);

    // Opening the popup, moving to the line, emitting activated and closing the popup is what
    // picking the line with the mouse produces.
    const int linha = combo()->findText(dados());
    combo()->showPopup();
    combo()->setCurrentIndex(linha);
    Q_EMIT combo()->activated(linha);
    combo()->hidePopup();
    // What the box shows is what the list holds, and what a job would run over.
    QFETCH(QStringList, depois);
    // QTRY because switching folders may reload after the signal returns.
    QTRY_COMPARE(linhas(), depois);
    QCOMPARE(combo()->currentText(), dados());
    QCOMPARE(filtroEdit()->text(), filtro);
    QStringList daTarefa;
    // registrosDaLista gives the records the list shows, which a job would run over.
    for (const TZamDadosItemPtr &registro : form.registrosDaLista())
        daTarefa.append(registro->Getnome());
    QCOMPARE(daTarefa, depois);
    // The title and the total stay the whole catalogue's.
    QCOMPARE(form.windowTitle(), QString("Zamdados: 2"));
    QCOMPARE(rotulo(), QString("1,00 GB"));

    filtroEdit()->clear();
    QCOMPARE(linhas(), QStringList({"ALFINHA", "GAMA"}));
}

void TestFormPrincipal::ordenarColunaQueFalha()
{
    // "," looks like a number without digits: no sort key can be made for it.
    criarBase(",");
    criarBase("A");
    abrir();
    QHeaderView *cabecalho = lista()->header();
    // A click 5 pixels into the first header section sorts by that column.
    QTest::mouseClick(cabecalho->viewport(), Qt::LeftButton, {},
                      QPoint(cabecalho->sectionPosition(0) + 5, cabecalho->height() / 2));
    // The failed sort is reported as an error message and the window stays usable.
    QCOMPARE(erros(), QStringList{"'' is not a valid integer value."});
    // Every refill sorts by that column again: it fails the same way, and the rows are there.
    filtroEdit()->setText(",");
    // The filter refills the list, which sorts again and adds the same error a second time.
    QCOMPARE(erros().size(), 2);
    QCOMPARE(linhas(), QStringList{","});
    QVERIFY(FForm->isVisible());
}

void TestFormPrincipal::textoDeTarefaNumaLinha_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("mostrado");
    QTest::addColumn<bool>("dica");

    const QString longo = "Unable to complete network request to host \"10.0.0.9\" after "
                          "waiting for the whole of the connection timeout";
    // Line breaks, \n or \r\n, become single spaces in the shown text, and the tooltip keeps the
    // original text.
    QTest::newRow("server error of three lines")
        << "Unable to complete network request to host \"x\".\n-Failed to establish a "
           "connection.\r\n-Connection refused"
        << "Unable to complete network request to host \"x\". -Failed to establish a "
           "connection. -Connection refused"
        << true;
    QTest::newRow("one long line") << longo << longo << true;
    // Short text on one line fits, so it gets no tooltip.
    QTest::newRow("short value") << "12"
                                 << "12" << false;
    // Short but on two lines: the shown text differs from the cell's text, so a tooltip is given.
    QTest::newRow("short, two lines") << "1\n2"
                                      << "1 2" << true;
}

void TestFormPrincipal::textoDeTarefaNumaLinha()
{
    QFETCH(QString, texto);
    QFETCH(QString, mostrado);
    QFETCH(bool, dica);
    criarBase("A");
    criarBase("B");
    TForm1 &form = abrir();
    // The row's height before the new column, which multi-line text must not raise.
    const int altura = lista()->sizeHintForRow(0);
    // adicionarColuna returns the model column; column 0 holds the Caption, so the cell is
    // SubItems[coluna - 1].
    const int coluna = form.adicionarColuna("Qtd. Trabalhadores");
    const std::vector<TZamDadosItemPtr> registros = form.registrosDaLista();
    form.definirCelula(registros[0], coluna, texto);
    form.definirCelula(registros[1], coluna, "7");

    // The cell's text is its whole text; it shows on one line, and the row keeps its height.
    QCOMPARE(lista()->item(0).SubItems.at(coluna - 1), texto);
    // Model index of row 0's cell in the added column, where the shown text and tooltip are read.
    const QModelIndex celula = lista()->model()->index(0, coluna);
    QCOMPARE(celula.data(Qt::DisplayRole).toString(), mostrado);
    QCOMPARE(lista()->sizeHintForRow(0), altura);
    QVERIFY(!lista()->wordWrap());
    QCOMPARE(lista()->textElideMode(), Qt::ElideRight);
    // The whole text in a tooltip when the cell shows less of it.
    QCOMPARE(celula.data(Qt::ToolTipRole).toString(), dica ? texto : QString());
    QCOMPARE(lista()->model()->index(1, coluna).data(Qt::ToolTipRole).toString(), QString());
    // Resting the mouse on the cell shows it.
    if (dica) {
        // A ToolTip help event at the cell's centre, as resting the mouse there sends.
        const QPoint ponto = lista()->visualRect(celula).center();
        QHelpEvent ajuda(QEvent::ToolTip, ponto, lista()->viewport()->mapToGlobal(ponto));
        QApplication::sendEvent(lista()->viewport(), &ajuda);
        QTRY_COMPARE(QToolTip::text(), texto);
        QToolTip::hideText();
    }
}

void TestFormPrincipal::setas()
{
    criarBase("A");
    criarBase("B");
    criarBase("C");
    abrir();
    lista()->setFocus();
    // No row is selected after the load.
    QCOMPARE(selecionada(), -1);
    // Down with nothing selected moves past the first row to index 1 (Entrar's test relies on the
    // same step).
    teclar(Qt::Key_Down);
    QCOMPARE(selecionada(), 1);
    // Shift+Down moves the selection too, instead of extending it.
    teclar(Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(selecionada(), 2);
    // Down on the last row stays there.
    teclar(Qt::Key_Down);
    QCOMPARE(selecionada(), 2);
    // From the filter box too.
    filtroEdit()->setFocus();
    // Arrows typed in the filter box move the list's selection and add nothing to the text; Up on
    // row 0 stays at 0.
    teclar(Qt::Key_Up);
    QCOMPARE(selecionada(), 1);
    teclar(Qt::Key_Up);
    teclar(Qt::Key_Up);
    QCOMPARE(selecionada(), 0);
    QCOMPARE(filtroEdit()->text(), QString());
}

void TestFormPrincipal::setasEmListaVazia()
{
    abrir();
    filtroEdit()->setFocus();
    // Arrows on an empty list leave the selection at -1 and raise no error.
    teclar(Qt::Key_Down);
    teclar(Qt::Key_Up);
    QCOMPARE(selecionada(), -1);
    QVERIFY(botao("btnEntrar")->isVisible());
}

void TestFormPrincipal::negritoSoComMesmaCaixa()
{
    criarBase("Cliente");
    criarBase("OUTRO");
    // The folder name read from CAMINHO is the one before ZAM.FDB, with Windows separators:
    // CLIENTE.
    escreverArquivo(programa() + "/zamcon.ini",
                    "[ZAM]\r\nCAMINHO=c:\\x\\ZAM_DADOS\\CLIENTE\\ZAM.FDB\r\n");
    TForm1 &form = abrir();
    // Row 0, "Cliente", is still selected for that name, matched without regard to case.
    QCOMPARE(form.pastas().iniFolderName, QString("CLIENTE"));
    QCOMPARE(selecionada(), 0);
    QFont fonte;
    // Bold needs the exact case, so "Cliente" is drawn plain against "CLIENTE".
    lista()->OnCustomDrawItem(0, fonte);
    QVERIFY(!fonte.bold());

    // With the name in the same case, that row is drawn bold and the other row is not.
    form.pastas().iniFolderName = "Cliente";
    lista()->OnCustomDrawItem(0, fonte);
    QVERIFY(fonte.bold());
    lista()->OnCustomDrawItem(1, fonte);
    QVERIFY(!fonte.bold());
}

void TestFormPrincipal::ultimaBaseComCaminhoLinux()
{
    // What Entrar writes for a data folder on Linux: the row of that database is the last one.
    criarBase("ALFA");
    criarBase(u"BETA São"_qs);
    // \xe3 is the Latin-1 byte for ã. The file is read in that encoding, so the name is "BETA
    // São".
    escreverArquivo(programa() + "/zamcon.ini",
                    "[ZAM]\r\nCAMINHO=/srv/zam/ZAM_DADOS/BETA S\xe3o/ZAM.FDB\r\n");
    TForm1 &form = abrir();
    // The name is taken from a Linux path, and row 1 is both selected and bold.
    QCOMPARE(form.pastas().iniFolderName, u"BETA São"_qs);
    QCOMPARE(selecionada(), 1);
    QFont fonte;
    lista()->OnCustomDrawItem(1, fonte);
    QVERIFY(fonte.bold());
    lista()->OnCustomDrawItem(0, fonte);
    QVERIFY(!fonte.bold());
}

void TestFormPrincipal::digitarLevaAoFiltro()
{
    criarBase("ABC");
    criarBase("XYZ");
    abrir();
    botao("btnAtualizar")->setFocus();
    // A letter typed on a button moves the focus to the filter box and goes into it, filtering at
    // once.
    teclar(Qt::Key_A);
    QCOMPARE(QApplication::focusWidget(), filtroEdit());
    QCOMPARE(filtroEdit()->text(), QString("A"));
    QCOMPARE(linhas(), QStringList{"ABC"});
    lista()->setFocus();
    // From the list a letter is appended with the cursor at the end, position 2.
    teclar(Qt::Key_B);
    QCOMPARE(filtroEdit()->text(), QString("AB"));
    QCOMPARE(filtroEdit()->cursorPosition(), 2);
}

void TestFormPrincipal::atalhosSoDeItensHabilitados()
{
    criarBase("A");
    abrir();
    QAction *novaBase = FForm->findChild<QAction *>("mnNovaBase");
    QAction *renomear = FForm->findChild<QAction *>("mnRenomearPastasParaUF");
    QSignalSpy disparosNova(novaBase, &QAction::triggered);
    QSignalSpy disparosRenomear(renomear, &QAction::triggered);
    lista()->setFocus();
    // A disabled entry's key does nothing, and its letter does not reach the filter either.
    novaBase->setEnabled(false);
    teclar(Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(disparosNova.size(), 0);
    novaBase->setEnabled(true);
    // Once enabled, the key runs the command exactly once; it asks to copy A, which is answered
    // no.
    FDialogos->responderPergunta(false);
    teclar(Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(disparosNova.size(), 1);
    QCOMPARE(FDialogos->chamadas.back().texto, QString("Copiar A?"));
    // Ctrl+U does not run its entry here, and no key leaves text in the filter.
    teclar(Qt::Key_U, Qt::ControlModifier);
    QCOMPARE(disparosRenomear.size(), 0);
    QCOMPARE(filtroEdit()->text(), QString());
}

void TestFormPrincipal::opcoesPeloTeclado_data()
{
    QTest::addColumn<QString>("foco");
    QTest::addColumn<int>("tecla");
    QTest::addColumn<int>("mods");

    const int nenhum = Qt::NoModifier;
    QTest::newRow("Space on the button") << "btnOpcoes" << int(Qt::Key_Space) << nenhum;
    QTest::newRow("Return on the button") << "btnOpcoes" << int(Qt::Key_Return) << nenhum;
    // Keypad Enter comes with KeypadModifier, as a real keypad press does.
    QTest::newRow("keypad Enter on the button")
        << "btnOpcoes" << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    // Alt+Down, F4, the Menu key and Shift+F10 open the menu from any of these four widgets; Space
    // and Return open it only on the button.
    for (const char *foco : {"btnOpcoes", "ZamListView1", "Edit1", "btnEntrar"}) {
        QTest::addRow("Alt+Down, %s", foco) << foco << int(Qt::Key_Down) << int(Qt::AltModifier);
        QTest::addRow("F4, %s", foco) << foco << int(Qt::Key_F4) << nenhum;
        QTest::addRow("Menu key, %s", foco) << foco << int(Qt::Key_Menu) << nenhum;
        QTest::addRow("Shift+F10, %s", foco) << foco << int(Qt::Key_F10) << int(Qt::ShiftModifier);
    }
}

void TestFormPrincipal::opcoesPeloTeclado()
{
    QFETCH(QString, foco);
    QFETCH(int, tecla);
    QFETCH(int, mods);
    criarBase("A");
    abrir();
    // A hidden widget cannot hold the focus, so Entrar is shown to be a focus target.
    botao("btnEntrar")->show();
    FForm->findChild<QWidget *>(foco)->setFocus();
    QMenu *menu = FForm->findChild<QToolButton *>("btnOpcoes")->menu();

    // In the menu as a user would go on: its first entry lit, two down, Enter. The menu
    // runs its own event loop, so this is done from a timer.
    QString acesa;
    // Polls every 10 ms until the menu is the active popup, then stops so the keys are sent only
    // once.
    QTimer noMenu;
    noMenu.setInterval(10);
    connect(&noMenu, &QTimer::timeout, this, [&]() {
        if (QApplication::activePopupWidget() != menu)
            return;
        noMenu.stop();
        // The entry lit when the menu opens, checked below to be the first one.
        acesa = menu->activeAction() ? menu->activeAction()->objectName() : QString();
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    noMenu.start();
    teclar(tecla, Qt::KeyboardModifiers(mods));

    // From Nova Base, two Downs reach "Enviar para servidor". Return runs it, and it shows its
    // single message box.
    QTRY_COMPARE(FDialogos->chamadas.size(), size_t(1));
    QCOMPARE(acesa, QString("mnNovaBase"));
    QCOMPARE(FDialogos->chamadas[0].texto, QString("Funcionalidade em Desenvolvimento"));
    QVERIFY(!menu->isVisible());
    QCOMPARE(filtroEdit()->text(), QString());
}

void TestFormPrincipal::teclasDasOpcoesNaCaixaDePasta()
{
    criarBase("A");
    abrir();
    QMenu *menu = FForm->findChild<QToolButton *>("btnOpcoes")->menu();
    // In the path box, Alt+Down and F4 open its own list.
    combo()->setFocus();
    // Alt+Down in the path box opens the box's own list, not the Opções menu.
    teclar(Qt::Key_Down, Qt::AltModifier);
    QTRY_VERIFY(combo()->view()->isVisible());
    QVERIFY(!menu->isVisible());
    combo()->hidePopup();
    // While the window is locked for a job, no key opens the menu.
    FForm->habilitarControles(false);
    // With the controls disabled, neither the Menu key nor Shift+F10 may open the menu.
    lista()->setFocus();
    for (const auto &[tecla, mods] :
         {std::pair{Qt::Key_Menu, Qt::NoModifier}, std::pair{Qt::Key_F10, Qt::ShiftModifier}}) {
        teclar(tecla, mods);
        QTest::qWait(30);
        QVERIFY(!menu->isVisible());
    }
    FForm->habilitarControles(true);
}

void TestFormPrincipal::teclaMenuComoNoX11()
{
    criarBase("A");
    abrir();
    QMenu *menu = FForm->findChild<QToolButton *>("btnOpcoes")->menu();
    filtroEdit()->setFocus();
    // Every menu that opens is noted and closed.
    QList<QWidget *> abertos;
    // The watcher closes each popup as soon as it is seen, so a second opening would be recorded
    // as a second entry.
    QTimer vigia;
    vigia.setInterval(10);
    connect(&vigia, &QTimer::timeout, this, [&]() {
        if (QWidget *popup = QApplication::activePopupWidget()) {
            abertos.append(popup);
            popup->close();
        }
    });
    vigia.start();
    // The Menu key on X11: a context-menu event from the keyboard, then the key press.
    const QPoint ponto = filtroEdit()->rect().center();
    // A keyboard context-menu event on the filter box, sent before the Menu key's press as X11
    // delivers them.
    QContextMenuEvent contexto(QContextMenuEvent::Keyboard, ponto,
                               filtroEdit()->mapToGlobal(ponto));
    QApplication::sendEvent(filtroEdit(), &contexto);
    teclar(Qt::Key_Menu);
    QTest::qWait(50);
    // Exactly one popup, the Opções menu: the filter box's own context menu does not open, and the
    // pair of events does not open the menu twice.
    QCOMPARE(abertos, QList<QWidget *>{menu});
}

void TestFormPrincipal::espacoApertaOBotao()
{
    criarBase("A");
    abrir();
    // Made after the window loaded, so only a new scan can list B.
    criarBase("B");
    botao("btnAtualizar")->setFocus();
    // Space on the focused button presses it and rescans; it neither types a space into the filter
    // nor moves the focus.
    teclar(Qt::Key_Space);
    QCOMPARE(linhas(), QStringList({"A", "B"}));
    QCOMPARE(filtroEdit()->text(), QString());
    QCOMPARE(QApplication::focusWidget(), botao("btnAtualizar"));
}

void TestFormPrincipal::atualizarMantemPortasERemove()
{
    criarBase("FICA");
    criarBase("SOME");
    escreverArquivo(programa() + "/zamcon.ini", "[SERVIDOR]\r\nPORTA=3050\r\n");
    abrir();
    // The port changes after the load: rows already in the catalogue keep 3050, and new rows take
    // 3055.
    escreverArquivo(programa() + "/zamcon.ini", "[SERVIDOR]\r\nPORTA=3055\r\n");
    // SOME's folder is deleted, so the rescan drops it from the catalogue.
    QVERIFY(QDir(dados() + "/ZAM_DADOS/SOME").removeRecursively());
    criarBase("NOVA");
    // The filter stays set across the refresh; FICA and NOVA both contain "A".
    filtroEdit()->setText("A");
    QTest::mouseClick(botao("btnAtualizar"), Qt::LeftButton);
    QCOMPARE(linhas(), QStringList({"FICA", "NOVA"}));
    QCOMPARE(lista()->item(0).SubItems.at(0), QString("3050"));
    QCOMPARE(lista()->item(1).SubItems.at(0), QString("3055"));
    // The title counts 2, so SOME left the catalogue rather than being hidden by the filter.
    QCOMPARE(FForm->windowTitle(), QString("Zamdados: 2"));
    QVERIFY(erros().isEmpty());
}

// Folders the scan leaves out for their names are told in the window, under the list, with
// their names in the tooltip; the line goes once a scan leaves nothing out.
void TestFormPrincipal::pastasIgnoradasNaJanela()
{
    // Three names hold a backslash, a newline or a tab, and the scan leaves them out; only A is
    // listed.
    criarBase("A");
    criarBase("B\\C");
    criarBase("D\nE");
    criarBase("F\tG");
    abrir();
    auto *aviso = FForm->findChild<QLabel *>("lbIgnoradas");
    QVERIFY(aviso);
    QCOMPARE(linhas(), QStringList{"A"});
    QVERIFY(aviso->isVisible());
    QCOMPARE(aviso->text(), u"3 pastas ignoradas (nomes inválidos)"_qs);
    // The tooltip shows each left-out name in quotes, one per line, with its control characters
    // written as escapes.
    QVERIFY2(aviso->toolTip().contains("\"B\\C\"\n\"D\\nE\"\n\"F\\tG\""),
             qPrintable(aviso->toolTip()));
    QVERIFY(erros().isEmpty());

    for (const char *pasta : {"B\\C", "D\nE"})
        QVERIFY(QDir(dados() + "/ZAM_DADOS/" + pasta).removeRecursively());
    QTest::mouseClick(botao("btnAtualizar"), Qt::LeftButton);
    // After two are removed the line uses the singular form.
    QCOMPARE(aviso->text(), u"1 pasta ignorada (nome inválido)"_qs);
    QVERIFY(QDir(dados() + "/ZAM_DADOS/F\tG").removeRecursively());
    QTest::mouseClick(botao("btnAtualizar"), Qt::LeftButton);
    // Once nothing is left out the line is hidden.
    QVERIFY(aviso->isHidden());
    QCOMPARE(linhas(), QStringList{"A"});
}

void TestFormPrincipal::fecharListaRecarrega()
{
    criarBase("A");
    abrir();
    QCOMPARE(linhas(), QStringList{"A"});
    // The catalogue gains a B with no folder on disk, so only a reload from the catalogue can list
    // it.
    escreverArquivo(dados() + "/ZamDados.csv", "A,\"01/01/2000 00:00\",0,3050\r\n"
                                               "B,\"01/01/2000 00:00\",0,3050\r\n");
    // Opening and closing the path box's list reloads the rows from the catalogue without
    // scanning, and the focus goes to the filter box.
    combo()->showPopup();
    combo()->hidePopup();
    QTRY_COMPARE(linhas(), QStringList({"A", "B"}));
    QCOMPARE(FForm->focusWidget(), filtroEdit());
}

void TestFormPrincipal::pastaDeRedeComCatalogo_data()
{
    QTest::addColumn<bool>("comCatalogo");
    QTest::newRow("with a catalogue") << true;
    QTest::newRow("without one") << false;
}

void TestFormPrincipal::pastaDeRedeComCatalogo()
{
    QFETCH(bool, comCatalogo);
    // The share \\SRV\dados is reached under the folder named by ZAMDADOS_SMB.
    const QString smb = FRaiz->path() + "/smb";
    QVERIFY(QDir().mkpath(smb + "/SRV/dados/ZAM_DADOS/REMOTA"));
    escreverArquivo(smb + "/SRV/dados/ZAM_DADOS/REMOTA/ZAM.FDB", "x");
    if (comCatalogo)
        escreverArquivo(smb + "/SRV/dados/ZamDados.csv", "REMOTA,\"01/01/2000 00:00\",0,3050\r\n");
    qputenv("ZAMDADOS_SMB", QFile::encodeName(smb));
    const auto fim = qScopeGuard([] { qunsetenv("ZAMDADOS_SMB"); });
    // The box starts on another line, so choosing the share is a switch of folder.
    escreverHosts({"\\\\SRV\\dados=/srv/dados/ZAM_DADOS/", "c:\\x=c:\\x\\"});
    abrir();
    QVERIFY(botao("btnAtualizar")->isEnabled());

    // Picks the box's second entry, the share, as a mouse choice does.
    combo()->showPopup();
    combo()->setCurrentIndex(1);
    Q_EMIT combo()->activated(1);
    combo()->hidePopup();
    QTRY_COMPARE(linhas(), QStringList{"REMOTA"});
    // With a catalogue the rows come from it and Atualizar is disabled; without one the folder is
    // scanned and Atualizar stays enabled.
    QCOMPARE(botao("btnAtualizar")->isEnabled(), !comCatalogo);
    const auto registro = std::static_pointer_cast<TZamDadosItem>(lista()->item(0).Data);
    const QString porta = comCatalogo ? "3050" : "3055"; // from the catalogue, or the default
    QCOMPARE(registro->GetstringConnection(),
             QString("SRV/%1:/srv/dados/ZAM_DADOS/REMOTA/ZAM.FDB").arg(porta));
}

void TestFormPrincipal::pastaDigitadaRegistrada()
{
    escreverHosts({"d:\\x=d:\\x\\"});
    criarBase(u"São João"_qs, 10, "nova");
    abrir();
    // The first answer lacks the trailing slash, so the window asks again with a prompt saying so.
    FDialogos->responderTexto(QString("/srv/nova/ZAM_DADOS"));
    FDialogos->responderTexto(std::nullopt); // Cancel keeps the answer and asks again
    // The third prompt starts from the first answer; this one, ending in a slash, is accepted.
    FDialogos->responderTexto(QString("/srv/nova/ZAM_DADOS/"));
    combo()->setFocus();
    combo()->lineEdit()->selectAll();
    QTest::keyClicks(combo()->lineEdit(), dados("nova"));
    // Tab leaves the box, and the typed folder is taken then.
    teclar(Qt::Key_Tab);

    QTRY_COMPARE(linhas(), QStringList{u"São João"_qs});
    QCOMPARE(FDialogos->chamadas.size(), size_t(3));
    QCOMPARE(FDialogos->chamadas[0].titulo, QString("Caminho ZAM_DADOS"));
    // The first prompt shows both a Windows and a Linux example of the server path.
    QCOMPARE(FDialogos->chamadas[0].prompt,
             QString("Ex: c:\\Tessaron\\ZAM_7\\ZAM_DADOS\\ "
                     "ou\n/home/usuario/opt/tessaron/zam_7/zam_dados/"));
    QCOMPARE(FDialogos->chamadas[0].inicial, QString("C:\\Tessaron\\ZAM_7\\ZAM_DADOS\\"));
    QCOMPARE(FDialogos->chamadas[1].prompt, u"O diretório ZAM_DADOS tem que terminar com barra"_qs);
    QCOMPARE(FDialogos->chamadas[2].inicial, QString("/srv/nova/ZAM_DADOS"));

    QCOMPARE(FForm->focusWidget(), filtroEdit());
    QCOMPARE(combo()->count(), 2);
    QCOMPARE(combo()->currentText(), dados("nova"));
    QCOMPARE(combo()->itemText(combo()->currentIndex()), dados("nova"));
    // The typed folder is appended to the hosts file as "shown=server" with CRLF, after the line
    // already there.
    QCOMPARE(lerArquivo(programa() + "/ZamDados.Hosts.txt"),
             "d:\\x=d:\\x\\\r\n" + dados("nova").toUtf8() + "=/srv/nova/ZAM_DADOS/\r\n");
    const auto registro = std::static_pointer_cast<TZamDadosItem>(lista()->item(0).Data);
    // The record's path joins the server path with the folder's name, accents included.
    QCOMPARE(registro->Getpath(), u"/srv/nova/ZAM_DADOS/São João/ZAM.FDB"_qs);
}

void TestFormPrincipal::pastaDigitadaPerguntas_data()
{
    QTest::addColumn<std::optional<QString>>("resposta");
    QTest::addColumn<bool>("temBase");
    QTest::newRow("cancel") << std::optional<QString>() << true;
    QTest::newRow("blanks only") << std::optional<QString>(" \t ") << true;
    QTest::newRow("folder without databases")
        << std::optional<QString>("/srv/nova/ZAM_DADOS/") << false;
}

void TestFormPrincipal::pastaDigitadaPerguntas()
{
    QFETCH(std::optional<QString>, resposta);
    QFETCH(bool, temBase);
    // With a database the folder is listed, and only the server-path prompt decides what is
    // registered. Without one the folder is empty, and a folder without databases is not
    // registered whatever the answer.
    if (temBase)
        criarBase("X", 10, "nova");
    else
        QVERIFY(QDir().mkpath(dados("nova") + "/ZAM_DADOS"));
    // The hosts file before, to show that none of these outcomes writes it.
    const QByteArray hostsAntes = lerArquivo(programa() + "/ZamDados.Hosts.txt");
    abrir();
    FDialogos->responderTexto(resposta);
    combo()->setFocus();
    combo()->lineEdit()->selectAll();
    QTest::keyClicks(combo()->lineEdit(), dados("nova"));
    teclar(Qt::Key_Tab);
    // A single prompt: Cancel, blanks or an empty folder end the exchange, and the short wait
    // shows that no second prompt follows.
    QTRY_COMPARE(FDialogos->chamadas.size(), size_t(1));
    QTest::qWait(20);
    QCOMPARE(FDialogos->chamadas.size(), size_t(1));
    QCOMPARE(combo()->count(), 1);
    QCOMPARE(lerArquivo(programa() + "/ZamDados.Hosts.txt"), hostsAntes);
}

void TestFormPrincipal::pastaAusenteAvisa_data()
{
    QTest::addColumn<QString>("pasta");
    QTest::addColumn<bool>("digitada");
    QTest::addColumn<QString>("erro");
    // "@" stands for the folder's path, filled in by the test once dados(pasta) is known.
    const QString semPasta = u"A pasta \"@\" não existe."_qs;
    const QString semDados =
        u"A pasta \"@\" não tem a pasta ZAM_DADOS: \"@/ZAM_DADOS\" não existe."_qs;
    QTest::newRow("typed, no such folder") << "nada" << true << semPasta;
    QTest::newRow("typed, no ZAM_DADOS") << "semdados" << true << semDados;
    // An empty ZAM_DADOS is valid: no error, just no rows.
    QTest::newRow("typed, empty ZAM_DADOS") << "vazia" << true << "";
    QTest::newRow("line, no such folder") << "nada" << false << semPasta;
    QTest::newRow("line, no ZAM_DADOS") << "semdados" << false << semDados;
}

void TestFormPrincipal::pastaAusenteAvisa()
{
    QFETCH(QString, pasta);
    QFETCH(bool, digitada);
    QFETCH(QString, erro);
    QVERIFY(QDir().mkpath(dados("semdados")));
    QVERIFY(QDir().mkpath(dados("vazia") + "/ZAM_DADOS"));
    criarBase("A");
    if (!digitada)
        escreverHosts({dados() + "=/srv/zam/ZAM_DADOS/", dados(pasta) + "=/srv/x/ZAM_DADOS/"});
    const QByteArray hostsAntes = lerArquivo(programa() + "/ZamDados.Hosts.txt");
    // Opened on the local folder, whose A shows that the rows are cleared when the choice changes.
    abrir({dados()});
    QCOMPARE(linhas(), QStringList{"A"});

    if (digitada) {
        // Queued in case the window asks for a server path; the hosts file must still be
        // unchanged.
        FDialogos->responderTexto(QString("/srv/x/ZAM_DADOS/"));
        combo()->setFocus();
        combo()->lineEdit()->selectAll();
        QTest::keyClicks(combo()->lineEdit(), dados(pasta));
        teclar(Qt::Key_Tab);
    } else {
        // The missing folder's line in the box, chosen as with the mouse.
        const int linha = combo()->findText(dados(pasta));
        combo()->showPopup();
        combo()->setCurrentIndex(linha);
        Q_EMIT combo()->activated(linha);
        combo()->hidePopup();
    }
    // The list empties for each case, and the text stays what was chosen.
    QTRY_COMPARE(linhas(), QStringList());
    QTest::qWait(20);
    erro.replace("@", dados(pasta));
    QCOMPARE(erros(), erro.isEmpty() ? QStringList() : QStringList{erro});
    QCOMPARE(combo()->currentText(), dados(pasta));
    // A folder without databases is not added to the list of data folders.
    QCOMPARE(lerArquivo(programa() + "/ZamDados.Hosts.txt"), hostsAntes);
}

void TestFormPrincipal::pastaEmBranco_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("digitada");
    QTest::newRow("box cleared, Tab") << "" << true;
    QTest::newRow("blanks typed, Tab") << "   " << true;
    QTest::newRow("blanks on the command line") << "   " << false;
    QTest::newRow("empty on the command line") << "" << false;
}

// A blank path box names no folder (empty, the root of the disk; blanks, a folder of the
// current one, the program's): the window says so, asks nothing, lists nothing, and neither
// the load nor "Atualizar" scans or writes anything.
void TestFormPrincipal::pastaEmBranco()
{
    QFETCH(QString, texto);
    QFETCH(bool, digitada);
    criarBase("A");
    // Whether a catalogue already sits at the disk's root, so the last check fails only if this
    // test put one there.
    const bool raizComCatalogo = QFile::exists("/ZamDados.csv");
    const QString semPasta = u"O caminho da pasta de dados está em branco: informe a pasta que "
                             u"tem a pasta ZAM_DADOS."_qs;
    if (digitada) {
        abrir({dados()});
        QCOMPARE(linhas(), QStringList{"A"});
        combo()->setFocus();
        combo()->lineEdit()->selectAll();
        // Backspace clears the selected text, so the box is empty before the blanks are typed.
        teclar(Qt::Key_Backspace);
        QTest::keyClicks(combo()->lineEdit(), texto);
        teclar(Qt::Key_Tab);
    } else {
        abrir({texto});
    }
    QTRY_COMPARE(erros(), QStringList{semPasta});
    QTest::qWait(20);
    // Only the error box: no question about a server path.
    QCOMPARE(FDialogos->chamadas.size(), size_t(1));
    QCOMPARE(combo()->currentText(), texto);
    QCOMPARE(linhas(), QStringList());
    const QStringList programaAntes = conteudoDaPasta(programa());
    const QStringList dadosAntes = conteudoDaPasta(dados());

    // Atualizar repeats the same error and scans or writes nothing in either folder.
    QTest::mouseClick(botao("btnAtualizar"), Qt::LeftButton);
    QCOMPARE(erros(), QStringList({semPasta, semPasta}));
    QCOMPARE(linhas(), QStringList());
    QCOMPARE(conteudoDaPasta(programa()), programaAntes);
    QCOMPARE(conteudoDaPasta(dados()), dadosAntes);
    QVERIFY(raizComCatalogo || !QFile::exists("/ZamDados.csv"));
}

void TestFormPrincipal::entrar_data()
{
    QTest::addColumn<QString>("como");
    QTest::newRow("button") << "button";
    QTest::newRow("enter key") << "enter";
    QTest::newRow("double click") << "double";
}

void TestFormPrincipal::entrar()
{
    QFETCH(QString, como);
    criarBase("ALFA");
    criarBase(u"BETA São"_qs);
    // Sections and keys unrelated to the choice must survive the rewrite in their places.
    escreverArquivo(programa() + "/zamcon.ini",
                    "[OUTRA]\r\nK=v\r\n[SERVIDOR]\r\nNOME=x\r\nPORTA=3099\r\n[ZAM]\r\nCAMINHO=y\r\n"
                    "EXTRA=1\r\n");
    abrir();
    lista()->setFocus();
    teclar(Qt::Key_Down); // selects the first, then the second row
    // Down selects BETA São, the second row; a double click with -1 acts on the selected row.
    if (como == "button")
        QTest::mouseClick(botao("btnEntrar"), Qt::LeftButton);
    else if (como == "enter")
        teclar(Qt::Key_Return);
    else
        Q_EMIT lista()->itemDoubleClicked(-1);

    QVERIFY(erros().isEmpty());
    QVERIFY(!FForm->isVisible());
    // NOME becomes localhost, CAMINHO the server path of BETA São written in Latin-1 (\xe3), and
    // the other lines stay as they were.
    const QByteArray esperado =
        "[OUTRA]\r\nK=v\r\n[SERVIDOR]\r\nNOME=localhost\r\nPORTA=3099\r\n"
        "[ZAM]\r\nCAMINHO=/srv/zam/ZAM_DADOS/BETA S\xe3o/ZAM.FDB\r\nEXTRA=1\r\n";
    QCOMPARE(zamcon(), esperado);
    // ZAM7.exe is started once, with no arguments, from the program's folder. It reads CAMINHO and
    // NOME as written.
    const auto inicios = esperarRegistroZam7(registro(), 1);
    QCOMPARE(inicios.size(), size_t(1));
    QCOMPARE(inicios[0]["args"].toArray().size(), 0);
    QCOMPARE(inicios[0]["cwd"].toString(), programa());
    QCOMPARE(inicios[0]["CAMINHO"].toString(), u"/srv/zam/ZAM_DADOS/BETA São/ZAM.FDB"_qs);
    QCOMPARE(inicios[0]["NOME"].toString(), QString("localhost"));
}

void TestFormPrincipal::entrarSemItem()
{
    criarBase("ALFA");
    abrir();
    // The filter hides every row, so nothing is selected.
    filtroEdit()->setText("nada");
    Q_EMIT lista()->itemDoubleClicked(-1);
    // The refusal says "Item" with a capital I, unlike the menu commands' "item".
    QCOMPARE(erros(), QStringList{"Selecione um Item."});
    QVERIFY(FForm->isVisible());
    // No zamcon.ini is written and ZAM7.exe is not started.
    QVERIFY(!QFile::exists(programa() + "/zamcon.ini"));
    QVERIFY(zam7NaoIniciado());
}

void TestFormPrincipal::ultimaBaseNaoGrava()
{
    criarBase("ALFA");
    // Última Base starts ZAM7.exe with zamcon.ini exactly as it was, even though a row is
    // selected.
    const QByteArray antes("[ZAM]\r\nCAMINHO=/srv/zam/ZAM_DADOS/OUTRA/ZAM.FDB\r\n");
    escreverArquivo(programa() + "/zamcon.ini", antes);
    abrir();
    lista()->setSelectedIndex(0);
    QTest::mouseClick(botao("btnUltimaBase"), Qt::LeftButton);
    QVERIFY(!FForm->isVisible());
    QCOMPARE(zamcon(), antes);
    QCOMPARE(esperarRegistroZam7(registro(), 1).size(), size_t(1));
}

void TestFormPrincipal::alterarGravaSemIniciar()
{
    criarBase("ALFA");
    criarBase("BETA");
    escreverArquivo(programa() + "/zamcon.ini",
                    "[ZAM]\r\nCAMINHO=c:\\z\\ZAM_DADOS\\BETA\\ZAM.FDB\r\n");
    abrir();
    // With no selection, Alterar writes the first row.
    lista()->setSelectedIndex(-1);
    // The link's clicked signal runs Alterar, which writes zamcon.ini and hides the window without
    // starting ZAM7.exe.
    QMetaObject::invokeMethod(FForm->findChild<QObject *>("ZamLabelLink1"), "clicked");
    QVERIFY(!FForm->isVisible());
    // Unlike Entrar, the last database is not looked for: the first row is written.
    QVERIFY(zamcon().contains("CAMINHO=/srv/zam/ZAM_DADOS/ALFA/ZAM.FDB\r\n"));
    QVERIFY(zam7NaoIniciado());
}

void TestFormPrincipal::zamconSomenteLeitura()
{
    criarBase("ALFA");
    escreverArquivo(programa() + "/zamcon.ini", "[SERVIDOR]\r\nNOME=x\r\n");
    abrir();
    // Made read-only after the load, so only the write at Entrar fails.
    TPastaSomenteLeitura somenteLeitura(programa());
    if (!somenteLeitura.ativa())
        return;
    // One error naming zamcon.ini, the window stays open and ZAM7.exe is not started: the write
    // comes before the start.
    Q_EMIT lista()->itemDoubleClicked(0);
    QCOMPARE(erros().size(), 1);
    QVERIFY2(erros().first().contains(programa() + "/zamcon.ini"), qPrintable(erros().first()));
    QVERIFY(FForm->isVisible());
    QVERIFY(zam7NaoIniciado());
}

void TestFormPrincipal::zam7Ausente()
{
    criarBase("ALFA");
    // With ZAM7.exe removed, starting it fails with the system's message.
    QVERIFY(QFile::remove(programa() + "/ZAM7.exe"));
    abrir();
    Q_EMIT lista()->itemDoubleClicked(0);
    // zamcon.ini is still written with ALFA's path, since the write comes before the start fails.
    QCOMPARE(erros(), QStringList{"No such file or directory."});
    QVERIFY(FForm->isVisible());
    QVERIFY(zamcon().contains("CAMINHO=/srv/zam/ZAM_DADOS/ALFA/ZAM.FDB"));
    // Última Base fails the same way and adds a second error; the window stays open.
    QTest::mouseClick(botao("btnUltimaBase"), Qt::LeftButton);
    QCOMPARE(erros().size(), 2);
    QVERIFY(FForm->isVisible());
}

QTEST_MAIN(TestFormPrincipal)
#include "tst_formprincipal.moc"
