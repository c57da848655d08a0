#include "execucao/armazemExecucoes.h"
#include "execucao/motorExecucao.h"
#include "execucao/textoCampo.h"
#include "execucao/verificacao.h"
#include "firebird/conexaoZam.h"
#include "listaTeste.h"
#include "platform/erros.h"
#include "sql/execucaoSql.h"
#include "sql/formExecucoes.h"
#include "sql/historicoSql.h"
#include "sql/preferenciasSql.h"
#include "sql/uFormSQL.h"
#include "support/botoesTeste.h"
#include "support/dialogosRoteirizados.h"
#include "support/firebirdTeste.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
#include <QMutex>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QSplitter>
#include <QStyleOptionComboBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <cmath>
#include <functional>
#include <map>

namespace {

const QString sqlUltimo = QStringLiteral("select ultimo from zamdef");
// Keeps each database busy for much longer than a test waits.
const QString sqlDemorado =
    QStringLiteral("select count(*) from rdb$types a, rdb$types b, rdb$types c, rdb$types d");
const int tempoExecucao = 120000;

// The message the query fails with in that database, "" when it does not fail.
QString falhaDe(const TZamDadosItemPtr &registro, const QString &sql)
{
    try {
        TConsultaZam consulta(registro->GetstringConnection(), sql);
        consulta.Open();
    } catch (const EZamErro &erro) {
        return erro.mensagem();
    }
    return QString();
}

QString primeiroValor(const TZamDadosItemPtr &registro, const QString &sql)
{
    TConsultaZam consulta(registro->GetstringConnection(), sql);
    consulta.Open();
    return consulta.campoTexto(0);
}

// Scripted dialogs that also tell the test when a message comes.
class TDialogosAvisando : public TDialogosRoteirizados
{
public:
    std::function<void()> aoMostrar;

    void mensagem(QWidget *pai, const QString &titulo, const QString &texto,
                  TIconeDialogo icone) override
    {
        TDialogosRoteirizados::mensagem(pai, titulo, texto, icone);
        if (aoMostrar)
            aoMostrar();
    }
};

// The trace lines of the workers, from whatever thread writes them.
QMutex mutexRastro;
QStringList rastro;
QtMessageHandler manipuladorAnterior = nullptr;

void guardarRastro(QtMsgType tipo, const QMessageLogContext &contexto, const QString &texto)
{
    if (contexto.category && QByteArray(contexto.category) == "zamdados.sql") {
        QMutexLocker trava(&mutexRastro);
        rastro << texto;
        return;
    }
    if (manipuladorAnterior)
        manipuladorAnterior(tipo, contexto, texto);
}

// The SQL window as the main window opens it, found by its parts' names.
class TJanelaSql
{
public:
    explicit TJanelaSql(const std::vector<TZamDadosItemPtr> &registros)
        : janela(new TForm2)
    {
        janela->setPaths(registros);
        janela->show();
    }
    ~TJanelaSql() { delete janela.data(); }
    TJanelaSql(const TJanelaSql &) = delete;
    TJanelaSql &operator=(const TJanelaSql &) = delete;

    QPushButton *botao() const { return janela->findChild<QPushButton *>("btnExecutarSql"); }
    QComboBox *agrupamento() const { return janela->findChild<QComboBox *>("cbAgrupamento"); }
    QPlainTextEdit *texto() const { return janela->findChild<QPlainTextEdit *>("edtSQL"); }
    TZamListView *lista() const { return janela->findChild<TZamListView *>("ZamListView1"); }

    void executar(const QString &sql, int agrupar)
    {
        texto()->setPlainText(sql);
        agrupamento()->setCurrentIndex(agrupar);
        QTest::mouseClick(botao(), Qt::LeftButton);
    }
    // The run is over and every worker has ended.
    bool aguardar() const
    {
        return QTest::qWaitFor(
            [this]() { return botao()->isEnabled() && TMotorExecucao::trabalhadoresAtivos() == 0; },
            tempoExecucao);
    }

    // Closes the window as the user does; the attachments it kept are closed with it.
    void fechar() const { janela->reject(); }

    QPointer<TForm2> janela;
};

// This process's attachments to each database, as the server's monitoring tables show them
// to its administrator (the program's user, this process's id): what the expression gives
// over them, their number by default. -1 for a database the server could not be asked about.
QList<qint64> anexosDoPrograma(const std::vector<TZamDadosItemPtr> &registros,
                               const QString &expressao = QStringLiteral("count(*)"))
{
    QList<qint64> valores;
    for (const TZamDadosItemPtr &r : registros) {
        QString erro;
        valores << consultarComoAdministrador(
            r->GetstringConnection(),
            QStringLiteral("select %1 from mon$attachments where mon$user = 'KTRWVB' and "
                           "mon$remote_pid = %2")
                .arg(expressao)
                .arg(QCoreApplication::applicationPid()),
            &erro);
        if (!erro.isEmpty())
            qWarning("%s: %s", qPrintable(r->Getnome()), qPrintable(erro));
    }
    return valores;
}

// Each database of a by-database list: its subtitle and its rows' captions.
QMap<QString, QString> contagensPorBase(TZamListView &lista)
{
    QMap<QString, QString> vistos;
    for (const TGrupoVisto &v : gruposVistos(lista))
        vistos[v.grupo.Header] = v.grupo.Subtitle + QStringLiteral(": ") + v.legendas.join(u',');
    return vistos;
}

// Records every change of the button's enabled state, with the state of the run then.
class TObservadorBotao : public QObject
{
public:
    struct TMudanca
    {
        bool habilitado;
        int ativas;
        int linhas;
    };
    std::vector<TMudanca> mudancas;

    TObservadorBotao(QPushButton *botao, TZamListView *lista)
        : FBotao(botao)
        , FLista(lista)
    {
        botao->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        if (objeto == FBotao && evento->type() == QEvent::EnabledChange)
            mudancas.push_back({FBotao->isEnabled(), TForm2::ThreadsAtivas(), FLista->count()});
        return false;
    }

private:
    QPushButton *FBotao;
    TZamListView *FLista;
};

// One group of a run grouped by result: its footer and the databases under it, sorted.
struct TResultado
{
    QString rodape;
    QStringList bases;
    bool operator==(const TResultado &) const = default;
};

// Groups by folded header. Fails the test when two groups have the same folded header, when
// the counts do not fall along the groups, or when a footer is not the group's row count.
std::map<QString, TResultado> resultados(TZamListView &lista, QString *problema)
{
    std::map<QString, TResultado> porValor;
    int anterior = std::numeric_limits<int>::max();
    for (TGrupoVisto &v : gruposVistos(lista)) {
        const int contagem = v.grupo.Footer.toInt();
        if (contagem > anterior)
            *problema = QStringLiteral("group \"%1\" (%2) after a smaller count")
                            .arg(v.grupo.Header, v.grupo.Footer);
        anterior = contagem;
        if (contagem != v.legendas.size())
            *problema = QStringLiteral("group \"%1\" has footer %2 and %3 rows")
                            .arg(v.grupo.Header, v.grupo.Footer)
                            .arg(v.legendas.size());
        if (!v.grupo.Collapsible || !v.grupo.Collapsed)
            *problema = QStringLiteral("group \"%1\" is not made closed").arg(v.grupo.Header);
        const QString chave = minusculasAZ(v.grupo.Header);
        if (porValor.count(chave))
            *problema = QStringLiteral("two groups for \"%1\"").arg(v.grupo.Header);
        v.legendas.sort();
        porValor[chave] = {v.grupo.Footer, v.legendas};
    }
    return porValor;
}

QStringList nomes(const std::vector<TZamDadosItemPtr> &registros)
{
    QStringList lista;
    for (const TZamDadosItemPtr &r : registros)
        lista << r->Getnome();
    lista.sort();
    return lista;
}

// The records of a CSV text with ";" as separator (RFC 4180).
QList<QStringList> lerCsv(const QString &texto)
{
    QList<QStringList> linhas;
    QStringList linha;
    QString campo;
    bool citado = false;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        if (citado) {
            if (c == u'"' && i + 1 < texto.size() && texto[i + 1] == u'"') {
                campo += u'"';
                ++i;
            } else if (c == u'"') {
                citado = false;
            } else {
                campo += c;
            }
        } else if (c == u'"') {
            citado = true;
        } else if (c == u';') {
            linha << campo;
            campo.clear();
        } else if (c == u'\r' && i + 1 < texto.size() && texto[i + 1] == u'\n') {
            linha << campo;
            campo.clear();
            linhas << linha;
            linha.clear();
            ++i;
        } else {
            campo += c;
        }
    }
    return linhas;
}

QString nomeCem(int i)
{
    return QStringLiteral("Base %1").arg(i, 3, 10, QChar(u'0'));
}

// Of the hundred databases, these have no zamdef; the others say one of three versions.
bool semZamdef(int i)
{
    return i % 20 == 7;
}
QString versaoCem(int i)
{
    return QStringLiteral("7.4.%1").arg(i % 3);
}

// Each group of the list with its rows' cells, in the list's order: what a user sees.
QStringList vistaCompleta(TZamListView &lista)
{
    QStringList grupos;
    for (const TGrupoVisto &v : gruposVistos(lista)) {
        QStringList celulas;
        for (const QStringList &c : v.celulas)
            celulas << c.join(u',');
        grupos << v.grupo.Header + u'|' + v.grupo.Subtitle + u'|' + v.grupo.Footer + u'|' +
                      celulas.join(u';');
    }
    return grupos;
}

// "Header|rows" of each group, in group order.
QStringList gruposELegendas(TZamListView &lista)
{
    QStringList grupos;
    for (const TGrupoVisto &v : gruposVistos(lista))
        grupos << v.grupo.Header + u'|' + v.legendas.join(u',');
    return grupos;
}

} // namespace

class TstSql : public QObject
{
    Q_OBJECT

private:
    TPastaDadosTeste FPasta;
    TPastaDadosTeste FPastaCem;
    // The user's data and configuration folders of each test, so that no window finds a
    // history or preferences of another test or of the user.
    QTemporaryDir FDadosUsuario;
    int FTeste = 0;

    TZamDadosItemPtr base(const QString &nome) const { return FPasta.registro(nome); }
    std::vector<TZamDadosItemPtr> bases(const QStringList &nomes) const
    {
        std::vector<TZamDadosItemPtr> registros;
        for (const QString &nome : nomes)
            registros.push_back(base(nome));
        return registros;
    }
    std::vector<TZamDadosItemPtr> cem(int quantas = 100) const
    {
        std::vector<TZamDadosItemPtr> registros;
        for (int i = 0; i < quantas; ++i)
            registros.push_back(FPastaCem.registro(nomeCem(i)));
        return registros;
    }
    QStringList emUso(const TPastaDadosTeste &pasta) const
    {
        return TServidorFirebirdTeste::instancia().aguardarBancosLivres(pasta.compartilhamento());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        QVERIFY(FDadosUsuario.isValid());
        ZAM_EXIGIR_FIREBIRD();

        std::vector<TBaseTeste> lista;
        const auto com = [&lista](const QString &nome, std::vector<std::optional<QString>> ultimo) {
            TBaseTeste b = TBaseTeste::comTrabalhadores(nome, 0);
            b.ultimo = std::move(ultimo);
            lista.push_back(b);
            return &lista.back();
        };
        com("Alfa", {"7.4.2"})->trabalhadores = {{"1", 3}};
        com("Beta", {"7.4.2"})->trabalhadores = {};
        com("Gama", {"7.4.2"})->trabalhadores = {{"1", 2}, {"2", 1}};
        com("Delta", {"8.0", "8.0"})->trabalhadores = {{std::nullopt, 1}};
        com("Epsilon", {"v9"});
        com("Zeta", {"V9"});
        com("Eta", {std::nullopt});
        com("Kapa", {"B"});
        com("Sem tabela 1", {})->tabelasAusentes = {"zamdef", "trabalhador"};
        com("Sem tabela 2", {})->tabelasAusentes = {"zamdef", "trabalhador"};
        QCOMPARE(FPasta.criarBases(lista), QString());

        std::vector<TBaseTeste> cemBases;
        for (int i = 0; i < 100; ++i) {
            TBaseTeste b = TBaseTeste::comTrabalhadores(nomeCem(i), 1);
            b.ultimo = {versaoCem(i)};
            if (semZamdef(i))
                b.tabelasAusentes = {"zamdef"};
            cemBases.push_back(b);
        }
        QCOMPARE(FPastaCem.criarBases(cemBases), QString());
    }

    void init()
    {
        ++FTeste;
        qputenv("XDG_DATA_HOME",
                QFile::encodeName(FDadosUsuario.filePath(QString::number(FTeste))));
        qputenv("XDG_CONFIG_HOME",
                QFile::encodeName(FDadosUsuario.filePath(QStringLiteral("config%1").arg(FTeste))));
    }

    void cleanup()
    {
        // No test leaves a worker behind for the next one.
        QTRY_COMPARE_WITH_TIMEOUT(TMotorExecucao::trabalhadoresAtivos(), 0, tempoExecucao);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void abertura()
    {
        TJanelaSql j({});
        QVERIFY(QTest::qWaitForWindowExposed(j.janela));
        QCOMPARE(j.janela->windowTitle(), QStringLiteral("Executar SQL em Todas as Bases"));
        QCOMPARE(j.janela->size(), QSize(866, 553));
        QVERIFY(j.janela->isModal());
        QCOMPARE(j.texto()->toPlainText().split(u'\n'),
                 QStringList({"select distinct f.nome", "from trabalhador t",
                              "inner join catfuncional f on f.empresa=t.empresa and "
                              "f.codigo=t.catfuncional",
                              "where t.empresa='001'", "  and t.situacao='1'"}));
        QCOMPARE(j.texto()->height(), 142);
        QCOMPARE(j.botao()->text(), QStringLiteral("Executar"));
        QCOMPARE(j.botao()->geometry(), QRect(8, 8, 75, 25));
        QVERIFY(j.botao()->isEnabled());
        QVERIFY(!j.agrupamento()->isEditable());
        QCOMPARE(j.agrupamento()->count(), 3);
        QCOMPARE(j.agrupamento()->itemText(0), QStringLiteral("Agrupar por Base de Dados"));
        QCOMPARE(j.agrupamento()->itemText(1), QStringLiteral("Agrupar por Resultado"));
        QCOMPARE(j.agrupamento()->itemText(2), QStringLiteral("Agrupar por Diferença"));
        QCOMPARE(j.agrupamento()->currentIndex(), 1);
        const auto *divisor = j.janela->findChild<QSplitter *>("Splitter1");
        QVERIFY(divisor);
        QCOMPARE(divisor->orientation(), Qt::Vertical);
        QCOMPARE(divisor->handleWidth(), 3);
        QVERIFY(divisor->opaqueResize());
        TZamListView *lista = j.lista();
        QCOMPARE(lista->columnCount(), 0);
        QVERIFY(lista->groupView());
        QVERIFY(!lista->ZamAgruparColumnClick);
        QVERIFY(!lista->ZamOrdenarColumnClick);
        QVERIFY(!lista->DesabilitarBusca);
        QCOMPARE(lista->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(lista->selectionBehavior(), QAbstractItemView::SelectRows);
    }

    // The grouping box is as wide as its longest text in the window's font, whatever that
    // font is, and stands whole at the right end of the bar, after the buttons.
    void agrupamentoInteiro_data()
    {
        QTest::addColumn<int>("pixels");
        QTest::newRow("the window's own font") << 0;
        QTest::newRow("13 pixels") << 13;
        QTest::newRow("18 pixels") << 18;
    }
    void agrupamentoInteiro()
    {
        QFETCH(int, pixels);
        TJanelaSql j({});
        if (pixels > 0) {
            QFont fonte = j.janela->font();
            fonte.setPixelSize(pixels);
            j.janela->setFont(fonte);
        }
        QVERIFY(QTest::qWaitForWindowExposed(j.janela));
        QComboBox *agrupamento = j.agrupamento();
        // The pixels of the widest text that its box leaves out.
        const auto cortados = [agrupamento]() {
            QStyleOptionComboBox opcao;
            opcao.initFrom(agrupamento);
            opcao.editable = false;
            opcao.frame = true;
            const QRect campo = agrupamento->style()->subControlRect(
                QStyle::CC_ComboBox, &opcao, QStyle::SC_ComboBoxEditField, agrupamento);
            int falta = 0;
            for (int i = 0; i < agrupamento->count(); ++i)
                falta = std::max(
                    falta, agrupamento->fontMetrics().horizontalAdvance(agrupamento->itemText(i)) -
                               campo.width());
            return falta;
        };
        QTRY_COMPARE(cortados(), 0);

        const auto *barra = j.janela->findChild<QWidget *>("Panel1");
        const auto *historico = j.janela->findChild<QWidget *>("btnHistorico");
        QVERIFY(barra && historico);
        QCOMPARE(agrupamento->parentWidget(), barra);
        QVERIFY(barra->rect().contains(agrupamento->geometry()));
        QCOMPARE(agrupamento->geometry().right(), barra->width() - 1 - 8);
        QVERIFY(agrupamento->x() > historico->geometry().right());
    }

    // The buttons of the bar show their captions whole in the window's font, whatever its
    // size; at the window's own font they keep the size of the design (see abertura).
    void botoesInteiros_data()
    {
        QTest::addColumn<int>("pixels");
        QTest::newRow("the window's own font") << 0;
        QTest::newRow("15 pixels") << 15;
        QTest::newRow("20 pixels") << 20;
    }
    void botoesInteiros()
    {
        QFETCH(int, pixels);
        TJanelaSql j({});
        if (pixels > 0) {
            QFont fonte = j.janela->font();
            fonte.setPixelSize(pixels);
            j.janela->setFont(fonte);
        }
        QVERIFY(QTest::qWaitForWindowExposed(j.janela));
        const QStringList cortados = botoesCortados(*j.janela);
        QVERIFY2(cortados.isEmpty(), qPrintable(cortados.join(QStringLiteral("; "))));
    }

    // The grouping and the size the window had when it was closed are the ones it opens with
    // the next time, kept in the user's configuration folder; a size larger than the screen
    // is brought within it.
    void preferenciasDaJanela_data()
    {
        QTest::addColumn<int>("agrupar");
        QTest::addColumn<QSize>("tamanho");
        QTest::newRow("by database") << TForm2::agruparPorBase << QSize(780, 520);
        QTest::newRow("by result") << TForm2::agruparPorResultado << QSize(720, 590);
        QTest::newRow("larger than the screen") << TForm2::agruparPorBase << QSize(4000, 3000);
    }
    void preferenciasDaJanela()
    {
        QFETCH(int, agrupar);
        QFETCH(QSize, tamanho);
        const QString arquivo = TPreferenciasSql::arquivoPadrao();
        QVERIFY(arquivo.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME") + u'/'));
        {
            TJanelaSql j({});
            QVERIFY(QTest::qWaitForWindowExposed(j.janela));
            QCOMPARE(j.janela->size(), QSize(866, 553));
            QCOMPARE(j.agrupamento()->currentIndex(), TForm2::agruparPorResultado);
            j.agrupamento()->setCurrentIndex(agrupar);
            j.janela->resize(tamanho);
            QTRY_COMPARE(j.janela->size(), tamanho);
            j.janela->close();
        }
        QVERIFY(QFileInfo::exists(arquivo));

        TJanelaSql j({});
        QVERIFY(QTest::qWaitForWindowExposed(j.janela));
        QCOMPARE(j.agrupamento()->currentIndex(), agrupar);
        QCOMPARE(j.janela->size(),
                 tamanho.boundedTo(j.janela->screen()->availableGeometry().size()));
        // Centred by the size it has: its corner is on the screen.
        QVERIFY(j.janela->screen()->availableGeometry().contains(j.janela->geometry().topLeft()));
    }

    // Three databases, three workers; the button comes back once, after the third, and the
    // text is the one of the click.
    void tresBases_data()
    {
        QTest::addColumn<int>("agrupar");
        QTest::newRow("by database") << TForm2::agruparPorBase;
        QTest::newRow("by result") << TForm2::agruparPorResultado;
    }
    void tresBases()
    {
        QFETCH(int, agrupar);
        TDialogosRoteirizados dialogos;
        TInstaladorDialogos instalador(dialogos);
        rastro.clear();
        QLoggingCategory::setFilterRules(QStringLiteral("zamdados.sql.debug=true"));
        manipuladorAnterior = qInstallMessageHandler(guardarRastro);

        const std::vector<TZamDadosItemPtr> registros = bases({"Alfa", "Beta", "Gama"});
        TJanelaSql j(registros);
        TObservadorBotao observador(j.botao(), j.lista());
        j.executar(sqlUltimo, agrupar);
        QVERIFY(!j.botao()->isEnabled());
        QCOMPARE(TForm2::ThreadsAtivas(), 3);
        QCOMPARE(TMotorExecucao::trabalhadoresAtivos(), 3);
        j.texto()->setPlainText(QStringLiteral("select 'outro' from rdb$database"));
        const bool terminou = j.aguardar();
        qInstallMessageHandler(manipuladorAnterior);
        QLoggingCategory::setFilterRules(QString());
        QVERIFY(terminou);

        QCOMPARE(observador.mudancas.size(), std::size_t(2));
        QVERIFY(!observador.mudancas[0].habilitado);
        QVERIFY(observador.mudancas[1].habilitado);
        QCOMPARE(observador.mudancas[1].ativas, 0);
        QCOMPARE(observador.mudancas[1].linhas, 3);
        QCOMPARE(TForm2::ThreadsAtivas(), 0);
        QVERIFY(dialogos.chamadas.empty());

        TZamListView *lista = j.lista();
        QStringList valores;
        for (int i = 0; i < lista->count(); ++i)
            valores << (agrupar == TForm2::agruparPorBase
                            ? lista->item(i).Caption
                            : lista->groupById(lista->item(i).GroupID)->Header);
        QCOMPARE(valores, QStringList({"7.4.2", "7.4.2", "7.4.2"}));
        QStringList linhasRastro = rastro;
        linhasRastro.sort();
        QCOMPARE(linhasRastro,
                 agrupar == TForm2::agruparPorResultado ? nomes(registros) : QStringList());
        // The window keeps its attachments for the next run; closing it closes them.
        j.fechar();
        QCOMPARE(emUso(FPasta), QStringList());
    }

    // F5, Ctrl+Return and Ctrl+Enter on the keypad run the text as "Executar" does, wherever
    // the focus is in the window: once, never a second time while the run is under way, and
    // without a line break left in the SQL box.
    void teclasExecutam_data()
    {
        QTest::addColumn<int>("tecla");
        QTest::addColumn<Qt::KeyboardModifiers>("modificadores");
        QTest::addColumn<QString>("foco");
        QTest::newRow("F5 in the SQL box")
            << int(Qt::Key_F5) << Qt::KeyboardModifiers() << "edtSQL";
        QTest::newRow("F5 in the list")
            << int(Qt::Key_F5) << Qt::KeyboardModifiers() << "ZamListView1";
        QTest::newRow("Ctrl+Return in the SQL box")
            << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier) << "edtSQL";
        QTest::newRow("Ctrl+Enter on the keypad in the SQL box")
            << int(Qt::Key_Enter) << (Qt::ControlModifier | Qt::KeypadModifier) << "edtSQL";
        QTest::newRow("Ctrl+Return in the grouping box")
            << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier) << "cbAgrupamento";
    }
    void teclasExecutam()
    {
        QFETCH(int, tecla);
        QFETCH(Qt::KeyboardModifiers, modificadores);
        QFETCH(QString, foco);
        TDialogosRoteirizados dialogos;
        TInstaladorDialogos instalador(dialogos);
        TJanelaSql j(bases({"Alfa", "Beta", "Gama"}));
        QVERIFY(QTest::qWaitForWindowActive(j.janela));
        j.texto()->setPlainText(sqlUltimo);
        j.agrupamento()->setCurrentIndex(TForm2::agruparPorResultado);
        auto *alvo = j.janela->findChild<QWidget *>(foco);
        QVERIFY(alvo);
        alvo->setFocus();
        QCOMPARE(QApplication::focusWidget(), alvo);
        QSignalSpy concluida(j.janela.data(), &TForm2::execucaoConcluida);

        QTest::keyClick(alvo, Qt::Key(tecla), modificadores);
        QVERIFY(!j.botao()->isEnabled());
        QCOMPARE(TForm2::ThreadsAtivas(), 3);
        // Again while it runs: nothing, neither a second run nor a complaint.
        QTest::keyClick(alvo, Qt::Key(tecla), modificadores);
        QCOMPARE(TForm2::ThreadsAtivas(), 3);
        QVERIFY(dialogos.chamadas.empty());
        QVERIFY(j.aguardar());
        QCOMPARE(concluida.count(), 1);
        QVERIFY(dialogos.chamadas.empty());
        QCOMPARE(j.texto()->toPlainText(), sqlUltimo);
        QCOMPARE(cabecalhosERodapes(*j.lista()), QStringList({"7.4.2|3"}));
        QCOMPARE(j.janela->historico().textos(), QStringList({sqlUltimo}));

        // Once the run is over the key runs again.
        QTest::keyClick(alvo, Qt::Key(tecla), modificadores);
        QVERIFY(!j.botao()->isEnabled());
        QVERIFY(j.aguardar());
        QCOMPARE(concluida.count(), 2);
        QCOMPARE(cabecalhosERodapes(*j.lista()), QStringList({"7.4.2|3"}));
    }

    // Tab in the SQL box moves on to the next part of the window, as in every other box; the
    // text keeps no tab.
    void tabNoTextoMudaFoco_data()
    {
        QTest::addColumn<int>("tecla");
        QTest::newRow("Tab") << int(Qt::Key_Tab);
        QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab);
    }
    void tabNoTextoMudaFoco()
    {
        QFETCH(int, tecla);
        TJanelaSql j({});
        QVERIFY(QTest::qWaitForWindowActive(j.janela));
        QPlainTextEdit *texto = j.texto();
        texto->setPlainText(sqlUltimo);
        texto->setFocus();
        QCOMPARE(QApplication::focusWidget(), texto);
        QTest::keyClick(texto, Qt::Key(tecla),
                        tecla == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        QCOMPARE(texto->toPlainText(), sqlUltimo);
        QVERIFY(QApplication::focusWidget() != texto);
        QCOMPARE(QApplication::focusWidget()->window(), j.janela.data());
    }

    void catalogoVazio()
    {
        TDialogosRoteirizados dialogos;
        TInstaladorDialogos instalador(dialogos);
        TJanelaSql j({});
        QSignalSpy concluida(j.janela.data(), &TForm2::execucaoConcluida);
        j.executar(sqlUltimo, TForm2::agruparPorResultado);
        QTRY_COMPARE(concluida.count(), 1);
        QVERIFY(j.botao()->isEnabled());
        QCOMPARE(TMotorExecucao::trabalhadoresAtivos(), 0);
        QCOMPARE(TForm2::ThreadsAtivas(), 0);
        QCOMPARE(j.lista()->count(), 0);
        QCOMPARE(j.lista()->columnCount(), 0);
    }

    // One group per database, headed by its name, "Count: n" its subtitle, the first answer
    // making the columns; a failing database keeps its group with its message as the row,
    // and one box at the end names it.
    void porBase()
    {
        TDialogosRoteirizados dialogos;
        TInstaladorDialogos instalador(dialogos);
        const QString sql =
            QStringLiteral("select registro, nome, situacao from trabalhador order by registro");
        TJanelaSql j(bases({"Alfa", "Beta", "Gama", "Delta", "Sem tabela 1"}));
        QVERIFY(QTest::qWaitForWindowExposed(j.janela));
        j.executar(sql, TForm2::agruparPorBase);
        QVERIFY(j.aguardar());

        const QString falha = falhaDe(base("Sem tabela 1"), sql);
        QVERIFY(falha.contains(QStringLiteral("TRABALHADOR")));
        QCOMPARE(dialogos.chamadas.size(), std::size_t(1));
        QCOMPARE(dialogos.chamadas[0].titulo, QStringLiteral("Erro"));
        QCOMPARE(dialogos.chamadas[0].texto,
                 "Falharam 1 de 5 bases:\n\nSem tabela 1: " + QString(falha).replace(u'\n', u' '));
        QCOMPARE(dialogos.chamadas[0].icone, TIconeDialogo::Erro);
        QCOMPARE(dialogos.chamadas[0].pai, j.janela.data());

        TZamListView *lista = j.lista();
        QStringList titulos;
        QList<int> larguras;
        for (int i = 0; i < lista->columnCount(); ++i) {
            titulos << lista->column(i).Caption;
            larguras << lista->column(i).Width;
        }
        QCOMPARE(titulos, QStringList({"REGISTRO", "NOME", "SITUACAO"}));
        const int largura = int(std::nearbyint(lista->width() / 3.0)) - 2;
        QCOMPARE(larguras, QList<int>({largura, largura, largura - 17}));

        std::map<QString, TGrupoVisto> porNome;
        for (const TGrupoVisto &v : gruposVistos(*lista)) {
            QVERIFY2(!porNome.count(v.grupo.Header), qPrintable(v.grupo.Header));
            QVERIFY(v.grupo.Collapsible);
            QVERIFY(!v.grupo.Collapsed);
            porNome[v.grupo.Header] = v;
        }
        QCOMPARE(porNome.size(), std::size_t(5));
        const auto celulas = [&](const QString &nome) { return porNome[nome].celulas; };
        const auto subtitulo = [&](const QString &nome) { return porNome[nome].grupo.Subtitle; };
        QCOMPARE(subtitulo("Alfa"), QStringLiteral("Count: 3"));
        QCOMPARE(celulas("Alfa"), QList<QStringList>({{"1", "Trabalhador 1", "1"},
                                                      {"2", "Trabalhador 2", "1"},
                                                      {"3", "Trabalhador 3", "1"}}));
        QCOMPARE(subtitulo("Beta"), QStringLiteral("Count: 0"));
        QCOMPARE(celulas("Beta"), QList<QStringList>());
        QCOMPARE(subtitulo("Gama"), QStringLiteral("Count: 3"));
        QCOMPARE(celulas("Gama"), QList<QStringList>({{"1", "Trabalhador 1", "1"},
                                                      {"2", "Trabalhador 2", "1"},
                                                      {"3", "Trabalhador 3", "2"}}));
        // A NULL is an empty cell.
        QCOMPARE(subtitulo("Delta"), QStringLiteral("Count: 1"));
        QCOMPARE(celulas("Delta"), QList<QStringList>({{"1", "Trabalhador 1", ""}}));
        QCOMPARE(subtitulo("Sem tabela 1"), QStringLiteral("Falhou"));
        QCOMPARE(celulas("Sem tabela 1"),
                 QList<QStringList>({{QString(falha).replace(u'\n', QStringLiteral(" — "))}}));
        // The empty group is not shown; the failed one is.
        QCOMPARE(diferencaDoModelo(*lista), QString());
        QCOMPARE(lista->model()->rowCount(), 4);
    }

    // Databases filed under the first field's value: A(3) before B(1), a and A together,
    // NULL under an empty header, the failures under their message.
    void porResultado()
    {
        TDialogosRoteirizados dialogos;
        TInstaladorDialogos instalador(dialogos);
        const QString sql = QStringLiteral("select ultimo, 'ignorado' from zamdef");
        TJanelaSql j(bases({"Alfa", "Beta", "Gama", "Delta", "Epsilon", "Zeta", "Eta", "Kapa",
                            "Sem tabela 1", "Sem tabela 2"}));
        QVERIFY(QTest::qWaitForWindowExposed(j.janela));
        j.executar(sql, TForm2::agruparPorResultado);
        QVERIFY(j.aguardar());
        QVERIFY(dialogos.chamadas.empty());

        TZamListView *lista = j.lista();
        QCOMPARE(lista->columnCount(), 1);
        QCOMPARE(lista->column(0).Caption, QString());
        QCOMPARE(lista->column(0).Width, lista->width() - 25);

        const QString falha = falhaDe(base("Sem tabela 1"), sql);
        QVERIFY(falha.contains(QStringLiteral("ZAMDEF")));
        QCOMPARE(falhaDe(base("Sem tabela 2"), sql), falha);
        QString problema;
        const std::map<QString, TResultado> vistos = resultados(*lista, &problema);
        QCOMPARE(problema, QString());
        const std::map<QString, TResultado> esperados = {
            {"7.4.2", {"3", {"Alfa", "Beta", "Gama"}}},
            {"8.0", {"2", {"Delta", "Delta"}}},
            {"v9", {"2", {"Epsilon", "Zeta"}}},
            {minusculasAZ(falha), {"2", {"Sem tabela 1", "Sem tabela 2"}}},
            {"", {"1", {"Eta"}}},
            {"b", {"1", {"Kapa"}}},
        };
        QCOMPARE(vistos, esperados);
        QCOMPARE(lista->groups().front().Header, QStringLiteral("7.4.2"));
        for (const TGrupoVisto &v : gruposVistos(*lista)) {
            for (const QStringList &celulas : v.celulas)
                QCOMPARE(celulas.size(), 1);
        }
        QCOMPARE(diferencaDoModelo(*lista), QString());
    }

    // A statement that writes is refused in every database, the server having classified it,
    // and the data stay as they were.
    void somenteLeitura_data()
    {
        QTest::addColumn<int>("agrupar");
        QTest::addColumn<QString>("sql");
        QTest::newRow("delete, by result")
            << TForm2::agruparPorResultado << "delete from trabalhador";
        QTest::newRow("delete, by database") << TForm2::agruparPorBase << "delete from trabalhador";
        QTest::newRow("update, by result")
            << TForm2::agruparPorResultado << "update trabalhador set nome = 'x'";
    }
    void somenteLeitura()
    {
        QFETCH(int, agrupar);
        QFETCH(QString, sql);
        TDialogosRoteirizados dialogos;
        TInstaladorDialogos instalador(dialogos);
        // Databases with rows to change: a statement that finds nothing to change changes
        // nothing and does not fail.
        const QStringList nomesBases = {"Alfa", "Gama", "Delta"};
        const QString contar = QStringLiteral(
            "select count(*) || '/' || coalesce(min(nome), '') || '/' || coalesce(max(nome), '') "
            "from trabalhador");
        QStringList antes;
        for (const QString &nome : nomesBases)
            antes << primeiroValor(base(nome), contar);

        TJanelaSql j(bases(nomesBases));
        j.executar(sql, agrupar);
        QVERIFY(j.aguardar());

        const QString falha = falhaDe(base("Alfa"), sql);
        QVERIFY2(falha.startsWith(QStringLiteral("Só consultas (SELECT)")), qPrintable(falha));
        TZamListView *lista = j.lista();
        if (agrupar == TForm2::agruparPorResultado) {
            QVERIFY(dialogos.chamadas.empty());
            QCOMPARE(cabecalhosERodapes(*lista), QStringList({falha + u'|' + u'3'}));
            QStringList linhas = gruposVistos(*lista).front().legendas;
            linhas.sort();
            QCOMPARE(linhas, QStringList({"Alfa", "Delta", "Gama"}));
        } else {
            QCOMPARE(dialogos.chamadas.size(), std::size_t(1));
            QVERIFY(
                dialogos.chamadas[0].texto.startsWith(QStringLiteral("Falharam 3 de 3 bases:")));
            for (const QString &nome : nomesBases)
                QVERIFY(dialogos.chamadas[0].texto.contains(nome + QStringLiteral(": ") + falha));
            QCOMPARE(lista->count(), 3);
            for (const TZamListGroup &g : lista->groups())
                QCOMPARE(g.Subtitle, QStringLiteral("Falhou"));
        }
        QStringList depois;
        for (const QString &nome : nomesBases)
            depois << primeiroValor(base(nome), contar);
        QCOMPARE(depois, antes);
        // The window keeps its attachments for the next run; closing it closes them.
        j.fechar();
        QCOMPARE(emUso(FPasta), QStringList());
    }

    // Each run starts from an empty list: the columns and groups of the run before are gone,
    // and no count goes on from it.
    void segundaExecucao()
    {
        TDialogosRoteirizados dialogos;
        TInstaladorDialogos instalador(dialogos);
        TJanelaSql j(bases({"Alfa", "Beta", "Gama"}));
        TZamListView *lista = j.lista();

        j.executar(QStringLiteral("select registro, nome from trabalhador"),
                   TForm2::agruparPorBase);
        QVERIFY(j.aguardar());
        QCOMPARE(lista->columnCount(), 2);
        QCOMPARE(lista->groups().size(), std::size_t(3));

        for (int vez = 0; vez < 2; ++vez) {
            j.executar(sqlUltimo, TForm2::agruparPorResultado);
            QVERIFY(j.aguardar());
            QCOMPARE(lista->columnCount(), 1);
            QCOMPARE(lista->column(0).Caption, QString());
            QCOMPARE(cabecalhosERodapes(*lista), QStringList({"7.4.2|3"}));
            QCOMPARE(lista->count(), 3);
            QCOMPARE(diferencaDoModelo(*lista), QString());
        }

        j.executar(sqlUltimo, TForm2::agruparPorBase);
        QVERIFY(j.aguardar());
        QCOMPARE(lista->columnCount(), 1);
        QCOMPARE(lista->column(0).Caption, QStringLiteral("ULTIMO"));
        QStringList cabecalhos;
        for (const TZamListGroup &g : lista->groups())
            cabecalhos << g.Header;
        cabecalhos.sort();
        QCOMPARE(cabecalhos, QStringList({"Alfa", "Beta", "Gama"}));
        QVERIFY(dialogos.chamadas.empty());
    }

    // Closing the window while its workers run: they find it gone, report nothing more and
    // end; nothing hangs and every attachment is given back.
    void fecharDuranteExecucao_data()
    {
        QTest::addColumn<int>("agrupar");
        QTest::addColumn<QString>("sql");
        // 0: at once after the click; 1: at the first answer shown; 2: the modal window of
        // the main window, closed at the first answer.
        QTest::addColumn<int>("quando");

        const QString falha = QStringLiteral("select * from nao_existe");
        QTest::newRow("at once, by database") << TForm2::agruparPorBase << falha << 0;
        QTest::newRow("at once, by result") << TForm2::agruparPorResultado << sqlUltimo << 0;
        QTest::newRow("at the first failures, by database") << TForm2::agruparPorBase << falha << 1;
        QTest::newRow("at the first rows, by result")
            << TForm2::agruparPorResultado << sqlUltimo << 1;
        QTest::newRow("modal, by result") << TForm2::agruparPorResultado << sqlUltimo << 2;
        QTest::newRow("modal, by database")
            << TForm2::agruparPorBase << QStringLiteral("select registro from trabalhador") << 2;
    }
    void fecharDuranteExecucao()
    {
        QFETCH(int, agrupar);
        QFETCH(QString, sql);
        QFETCH(int, quando);
        TDialogosAvisando dialogos;
        TInstaladorDialogos instalador(dialogos);
        const std::vector<TZamDadosItemPtr> registros = cem(40);
        bool destruida = false;
        std::size_t dialogosAntes = 0;
        int ativosNaDestruicao = 0;
        const auto aoDestruir = [&]() {
            destruida = true;
            dialogosAntes = dialogos.chamadas.size();
        };
        const auto aoFechar = [&]() {
            if (ativosNaDestruicao == 0)
                ativosNaDestruicao = TForm2::ThreadsAtivas();
        };

        if (quando == 2) {
            TForm2 janela;
            janela.setPaths(registros);
            connect(&janela, &QObject::destroyed, this, aoDestruir);
            auto *lista = janela.findChild<TZamListView *>("ZamListView1");
            connect(lista->model(), &QAbstractItemModel::rowsInserted, &janela, aoFechar);
            connect(lista->model(), &QAbstractItemModel::rowsInserted, &janela, &QDialog::close);
            QTimer::singleShot(0, &janela, [&janela, &sql, agrupar]() {
                janela.findChild<QPlainTextEdit *>("edtSQL")->setPlainText(sql);
                janela.findChild<QComboBox *>("cbAgrupamento")->setCurrentIndex(agrupar);
                janela.findChild<QPushButton *>("btnExecutarSql")->click();
            });
            janela.exec();
        } else {
            TJanelaSql j(registros);
            connect(j.janela, &QObject::destroyed, this, aoDestruir);
            QPointer<TForm2> janela = j.janela;
            const auto fechar = [janela, aoFechar]() {
                aoFechar();
                if (janela) {
                    janela->close();
                    janela->deleteLater();
                }
            };
            if (quando == 1)
                connect(j.lista()->model(), &QAbstractItemModel::rowsInserted, janela, fechar);
            j.executar(sql, agrupar);
            // One server: at most the per-server limit at a time, the rest waiting.
            QCOMPARE(TMotorExecucao::trabalhadoresAtivos(), TOpcoesExecucao::paraleloPadrao);
            if (quando == 0)
                fechar();
            QVERIFY(QTest::qWaitFor([&]() { return destruida; }, tempoExecucao));
        }
        QVERIFY(destruida);
        // The window went while the run was under way.
        QVERIFY(ativosNaDestruicao > 0);
        QTRY_COMPARE_WITH_TIMEOUT(TMotorExecucao::trabalhadoresAtivos(), 0, tempoExecucao);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The run was cancelled with the window: no box, neither before nor after.
        QCOMPARE(dialogosAntes, std::size_t(0));
        QCOMPARE(dialogos.chamadas.size(), std::size_t(0));
        QCOMPARE(emUso(FPastaCem), QStringList());
    }

    // "Cancelar" or Esc during a long query: the databases waiting are not started, the
    // statements running are cancelled on the server, every database is reported as
    // cancelled, no box is shown, and "Executar" is back at once with no attachment left.
    void cancelar_data()
    {
        QTest::addColumn<bool>("tecla");
        QTest::addColumn<int>("agrupar");
        QTest::newRow("button, by result") << false << TForm2::agruparPorResultado;
        QTest::newRow("Esc, by database") << true << TForm2::agruparPorBase;
    }
    void cancelar()
    {
        QFETCH(bool, tecla);
        QFETCH(int, agrupar);
        TDialogosRoteirizados dialogos;
        TInstaladorDialogos instalador(dialogos);
        TJanelaSql j(cem(40));
        QVERIFY(QTest::qWaitForWindowExposed(j.janela));
        auto *cancelar = j.janela->findChild<QPushButton *>("btnCancelar");
        auto *progresso = j.janela->findChild<QLabel *>("lblProgresso");
        QVERIFY(cancelar && progresso);
        QVERIFY(!cancelar->isEnabled());
        j.executar(sqlDemorado, agrupar);
        QVERIFY(cancelar->isEnabled());
        // The statements are running on the server.
        QTRY_COMPARE_WITH_TIMEOUT(TServidorFirebirdTeste::instancia()
                                      .bancosEmUso()
                                      .filter(FPastaCem.compartilhamento())
                                      .size(),
                                  TOpcoesExecucao::paraleloPadrao, 20000);
        QTest::qWait(300);
        QVERIFY2(progresso->text().startsWith(QStringLiteral("0 de 40 bases · 0 falhas · ")),
                 qPrintable(progresso->text()));

        QElapsedTimer relogio;
        relogio.start();
        if (tecla)
            QTest::keyClick(j.texto(), Qt::Key_Escape);
        else
            QTest::mouseClick(cancelar, Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&]() { return j.botao()->isEnabled(); }, 2000));
        QVERIFY2(relogio.elapsed() < 2000, qPrintable(QString::number(relogio.elapsed())));
        QVERIFY(j.janela->isVisible());
        QVERIFY(!cancelar->isEnabled());
        QCOMPARE(emUso(FPastaCem), QStringList());
        QVERIFY(dialogos.chamadas.empty());
        // Stopped by the user, not failed: counted apart, in the summary under the list,
        // which takes the place of the progress.
        auto *resumo = j.janela->findChild<QLabel *>("lblResumo");
        QVERIFY(resumo && resumo->isVisible());
        QVERIFY2(resumo->text().startsWith(
                     QStringLiteral("40 bases · 0 com resultado · 0 sem linhas · 0 falhas · "
                                    "40 canceladas")),
                 qPrintable(resumo->text()));
        QVERIFY(!progresso->isVisible());
        if (agrupar == TForm2::agruparPorResultado) {
            QCOMPARE(cabecalhosERodapes(*j.lista()), QStringList({"Cancelado|40"}));
        } else {
            QCOMPARE(j.lista()->count(), 40);
            for (int i = 0; i < j.lista()->count(); ++i)
                QCOMPARE(j.lista()->item(i).Caption, QStringLiteral("Cancelado"));
        }
    }

    // The progress is one line that fits its place, cut short with "…" when it must be and
    // whole in its tooltip; it goes when the run ends, and the summary under the list stays.
    // The grouping box does not move meanwhile.
    void progressoNumaLinha_data()
    {
        QTest::addColumn<int>("largura");
        QTest::newRow("the window's width") << 0;
        QTest::newRow("a narrow window") << 720;
    }
    void progressoNumaLinha()
    {
        QFETCH(int, largura);
        TDialogosRoteirizados dialogos;
        TInstaladorDialogos instalador(dialogos);
        TJanelaSql j(cem(40));
        if (largura > 0)
            j.janela->resize(largura, j.janela->height());
        QVERIFY(QTest::qWaitForWindowExposed(j.janela));
        auto *progresso = j.janela->findChild<QLabel *>("lblProgresso");
        auto *resumo = j.janela->findChild<QLabel *>("lblResumo");
        QVERIFY(progresso && resumo);
        QVERIFY(!progresso->isVisible());
        const QRect agrupamento = j.agrupamento()->geometry();

        j.executar(sqlDemorado, TForm2::agruparPorResultado);
        QVERIFY(progresso->isVisible());
        QVERIFY(!resumo->isVisible());
        QVERIFY(!progresso->wordWrap());
        QTest::qWait(300);
        const QString inteiro = progresso->toolTip();
        QVERIFY2(inteiro.startsWith(QStringLiteral("0 de 40 bases · 0 falhas · ")),
                 qPrintable(inteiro));
        const QString visto = progresso->text();
        QVERIFY2(progresso->fontMetrics().horizontalAdvance(visto) <=
                     progresso->contentsRect().width(),
                 qPrintable(visto));
        if (largura > 0) {
            QVERIFY2(visto.endsWith(u'…'), qPrintable(visto));
            QVERIFY2(inteiro.startsWith(visto.chopped(1)), qPrintable(visto));
        } else {
            QCOMPARE(visto, inteiro);
        }
        QCOMPARE(j.agrupamento()->geometry(), agrupamento);

        QTest::mouseClick(j.janela->findChild<QPushButton *>("btnCancelar"), Qt::LeftButton);
        QVERIFY(j.aguardar());
        QVERIFY(!progresso->isVisible());
        QVERIFY(resumo->isVisible());
        QVERIFY2(resumo->text().startsWith(QStringLiteral("40 bases · 0 com resultado")),
                 qPrintable(resumo->text()));
        QCOMPARE(j.agrupamento()->geometry(), agrupamento);
    }

    // Esc while a search is typed in the list takes the search bar away, and nothing else;
    // the next Esc cancels the run, as anywhere in the window.
    void escNaBuscaDaLista()
    {
        TDialogosRoteirizados dialogos;
        TInstaladorDialogos instalador(dialogos);
        TJanelaSql j(cem(40));
        QVERIFY(QTest::qWaitForWindowActive(j.janela));
        auto *cancelar = j.janela->findChild<QPushButton *>("btnCancelar");
        QVERIFY(cancelar);
        j.executar(sqlDemorado, TForm2::agruparPorBase);
        TZamListView *lista = j.lista();
        lista->setFocus();
        QTest::keyClicks(lista, QStringLiteral("lu"));
        QTest::sendKeyEvent(QTest::Click, lista, Qt::Key_Iacute, QStringLiteral("í"),
                            Qt::NoModifier);
        QVERIFY(lista->labelBusca());
        QCOMPARE(lista->labelBusca()->text(), QStringLiteral("luí"));

        QTest::keyClick(lista, Qt::Key_Escape);
        QVERIFY(!lista->labelBusca());
        QVERIFY(cancelar->isEnabled());
        QVERIFY(j.janela->emExecucao());
        QVERIFY(j.janela->isVisible());

        QTest::keyClick(lista, Qt::Key_Escape);
        QVERIFY(!cancelar->isEnabled());
        QVERIFY(j.aguardar());
        QVERIFY(j.janela->isVisible());
        QVERIFY(!lista->labelBusca());
        QCOMPARE(lista->count(), 40);
        for (int i = 0; i < lista->count(); ++i)
            QCOMPARE(lista->item(i).Caption, QStringLiteral("Cancelado"));
        QVERIFY(dialogos.chamadas.empty());
        QCOMPARE(emUso(FPastaCem), QStringList());
    }

    // A server that is down: one box at the end names every database that failed, each with
    // its message, and each failed database shows in the list under its own name.
    void servidorFora()
    {
        TDialogosRoteirizados dialogos;
        TInstaladorDialogos instalador(dialogos);
        const quint16 porta = portaSemServidor();
        QVERIFY(porta != 0);
        std::vector<TZamDadosItemPtr> registros = bases({"Alfa", "Beta", "Gama"});
        for (const TZamDadosItemPtr &r : registros)
            r->Setporta(porta);
        registros.push_back(base("Delta"));
        TJanelaSql j(registros);
        j.executar(sqlUltimo, TForm2::agruparPorBase);
        QVERIFY(j.aguardar());
        QCOMPARE(dialogos.chamadas.size(), std::size_t(1));
        const QString texto = dialogos.chamadas[0].texto;
        QCOMPARE(dialogos.chamadas[0].titulo, QStringLiteral("Erro"));
        QVERIFY2(texto.startsWith(QStringLiteral("Falharam 3 de 4 bases:\n\n")), qPrintable(texto));
        const QString falha = QString(falhaDe(registros[0], sqlUltimo)).replace(u'\n', u' ');
        QVERIFY(!falha.isEmpty());
        for (const QString nome : {"Alfa", "Beta", "Gama"})
            QVERIFY2(texto.contains(nome + QStringLiteral(": ") + falha), qPrintable(texto));
        QVERIFY(!texto.contains(QStringLiteral("Delta")));
        QStringList cabecalhos;
        for (const TGrupoVisto &v : gruposVistos(*j.lista()))
            cabecalhos << v.grupo.Header + u'|' + v.grupo.Subtitle;
        cabecalhos.sort();
        QCOMPARE(cabecalhos,
                 QStringList({"Alfa|Falhou", "Beta|Falhou", "Delta|Count: 2", "Gama|Falhou"}));
    }

    // The results on screen as a CSV file a spreadsheet reads: UTF-8 with its mark, ";",
    // CR LF, quoted where needed, the database first and the failure's message last.
    void exportar_data()
    {
        QTest::addColumn<int>("agrupar");
        QTest::addColumn<QList<QStringList>>("esperado");
        const QString morta = QStringLiteral("Morta");
        QTest::newRow("by database")
            << TForm2::agruparPorBase
            << QList<QStringList>{{"base", "V1", "V2", "V3", "V4", "V5", "erro"},
                                  {"Alfa", "a;b", "aspas \"x\"", "linha\r\ndois", "ação", "", ""},
                                  {"Beta", "a;b", "aspas \"x\"", "linha\r\ndois", "ação", "", ""},
                                  {"Morta", "", "", "", "", "", "*"}};
        QTest::newRow("by result") << TForm2::agruparPorResultado
                                   << QList<QStringList>{{"valor", "contagem", "base"},
                                                         {"a;b", "2", "Alfa"},
                                                         {"a;b", "2", "Beta"},
                                                         {"*", "1", "Morta"}};
        QTest::newRow("by difference")
            << TForm2::agruparPorDiferenca
            << QList<QStringList>{{"base", "grupo", "tamanho", "situacao", "descricao", "erro"},
                                  {"Alfa", "1", "2", "igual", "", ""},
                                  {"Beta", "1", "2", "igual", "", ""},
                                  {"Morta", "2", "1", "erro", "", "*"}};
    }
    void exportar()
    {
        QFETCH(int, agrupar);
        QFETCH(QList<QStringList>, esperado);
        TDialogosRoteirizados dialogos;
        TInstaladorDialogos instalador(dialogos);
        QTemporaryDir pasta;
        const QString arquivo = pasta.filePath(QStringLiteral("resultados.csv"));
        std::vector<TZamDadosItemPtr> registros = bases({"Alfa", "Beta"});
        auto morta = std::make_shared<TZamDadosItem>(registros[0]->host());
        morta->Setnome(QStringLiteral("Morta"));
        morta->Setporta(portaSemServidor());
        registros.push_back(morta);
        TJanelaSql j(registros);
        auto *exportar = j.janela->findChild<QPushButton *>("btnExportar");
        QVERIFY(exportar && !exportar->isEnabled());
        j.executar(QStringLiteral("select 'a;b' as v1, 'aspas \"x\"' as v2, "
                                  "'linha' || ascii_char(13) || ascii_char(10) || 'dois' as v3, "
                                  "'ação' as v4, cast(null as varchar(5)) as v5 "
                                  "from rdb$database"),
                   agrupar);
        QVERIFY(j.aguardar());
        QVERIFY(exportar->isEnabled());
        if (agrupar == TForm2::agruparPorDiferenca)
            QTRY_VERIFY(!j.janela->diferencas().grupos.empty());
        dialogos.chamadas.clear();
        dialogos.responderArquivo(arquivo);
        QTest::mouseClick(exportar, Qt::LeftButton);
        QCOMPARE(dialogos.chamadas.size(), std::size_t(1));
        QCOMPARE(dialogos.chamadas[0].tipo, TTipoDialogo::Arquivo);

        QFile lido(arquivo);
        QVERIFY(lido.open(QIODevice::ReadOnly));
        const QByteArray bytes = lido.readAll();
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        QVERIFY(bytes.endsWith("\r\n"));
        QList<QStringList> linhas = lerCsv(QString::fromUtf8(bytes.mid(3)));
        // By result the values come in order of falling count; the databases under a value
        // in the order they answered.
        const bool porResultado = agrupar == TForm2::agruparPorResultado;
        const auto chave = [porResultado](const QStringList &l) {
            return porResultado ? std::make_pair(-l.value(1).toInt(), l.value(2))
                                : std::make_pair(0, l.value(0));
        };
        if (porResultado) {
            for (int i = 2; i < linhas.size(); ++i)
                QVERIFY(linhas[i - 1].value(1).toInt() >= linhas[i].value(1).toInt());
        }
        std::sort(linhas.begin() + 1, linhas.end(),
                  [&](const QStringList &a, const QStringList &b) { return chave(a) < chave(b); });
        QCOMPARE(linhas.size(), esperado.size());
        for (int i = 0; i < linhas.size(); ++i) {
            QStringList esperada = esperado[i];
            // The failure's message is the connection's, whatever its words.
            const int posicao = int(esperada.indexOf(QStringLiteral("*")));
            if (posicao >= 0) {
                QVERIFY2(!linhas[i].value(posicao).isEmpty(), qPrintable(linhas[i].join('|')));
                esperada[posicao] = linhas[i].value(posicao);
            }
            QCOMPARE(linhas[i], esperada);
        }
    }

    // A file that cannot be written: the reason is told, and nothing else is touched.
    void exportarFalha()
    {
        TDialogosRoteirizados dialogos;
        TInstaladorDialogos instalador(dialogos);
        TJanelaSql j(bases({"Alfa"}));
        j.executar(sqlUltimo, TForm2::agruparPorBase);
        QVERIFY(j.aguardar());
        QTemporaryDir pasta;
        const QString arquivo = pasta.filePath(QStringLiteral("não existe/resultados.csv"));
        dialogos.responderArquivo(arquivo);
        j.janela->findChild<QPushButton *>("btnExportar")->click();
        QCOMPARE(dialogos.chamadas.size(), std::size_t(2));
        QCOMPARE(dialogos.chamadas[1].icone, TIconeDialogo::Erro);
        QVERIFY2(dialogos.chamadas[1].texto.contains(QStringLiteral("resultados.csv")),
                 qPrintable(dialogos.chamadas[1].texto));
        QVERIFY(!QFileInfo::exists(arquivo));
        // The results are still there to export elsewhere.
        QCOMPARE(j.lista()->count(), 1);
    }

    // "Repetir nas que falharam" runs the text again in the failed databases only; the
    // others keep their results.
    void repetirFalhas()
    {
        TDialogosRoteirizados dialogos;
        TInstaladorDialogos instalador(dialogos);
        std::vector<TZamDadosItemPtr> registros = bases({"Alfa", "Gama", "Delta"});
        const quint32 portaBoa = registros[1]->Getporta();
        registros[1]->Setporta(portaSemServidor());
        TJanelaSql j(registros);
        auto *repetir = j.janela->findChild<QPushButton *>("btnRepetir");
        QVERIFY(repetir && !repetir->isEnabled());
        j.executar(sqlUltimo, TForm2::agruparPorBase);
        QVERIFY(j.aguardar());
        QVERIFY(repetir->isEnabled());
        QCOMPARE(dialogos.chamadas.size(), std::size_t(1));

        // The server is back.
        registros[1]->Setporta(portaBoa);
        j.texto()->setPlainText(QStringLiteral("select 'outro texto' from rdb$database"));
        QTest::mouseClick(repetir, Qt::LeftButton);
        QCOMPARE(TForm2::ThreadsAtivas(), 1);
        QVERIFY(j.aguardar());
        QVERIFY(!repetir->isEnabled());
        QCOMPARE(dialogos.chamadas.size(), std::size_t(1));
        QStringList grupos;
        for (const TGrupoVisto &v : gruposVistos(*j.lista()))
            grupos << v.grupo.Header + u'|' + v.grupo.Subtitle + u'|' + v.legendas.join(u',');
        grupos.sort();
        QCOMPARE(grupos, QStringList({"Alfa|Count: 1|7.4.2", "Delta|Count: 2|8.0,8.0",
                                      "Gama|Count: 1|7.4.2"}));
        // The summary counts the whole result on screen, not the repetition alone.
        QVERIFY2(j.janela->findChild<QLabel *>("lblResumo")
                     ->text()
                     .startsWith(QStringLiteral(
                         "3 bases · 3 com resultado · 0 sem linhas · 0 falhas · 0 canceladas ·")),
                 qPrintable(j.janela->findChild<QLabel *>("lblResumo")->text()));
    }

    // A database refused for a routine that may change data runs the text only when the user
    // says so, asked once with the routine named; the others keep their results.
    void rotinaConfirmada_data()
    {
        QTest::addColumn<bool>("resposta");
        QTest::addColumn<QString>("resumo");
        QTest::newRow("no") << false
                            << "2 bases · 1 com resultado · 0 sem linhas · 1 falha · 0 canceladas";
        QTest::newRow("yes")
            << true << "2 bases · 2 com resultado · 0 sem linhas · 0 falhas · 0 canceladas";
    }
    void rotinaConfirmada()
    {
        QFETCH(bool, resposta);
        QFETCH(QString, resumo);
        TPastaDadosTeste pasta;
        std::vector<TBaseTeste> lista;
        for (const QString &nome : {QStringLiteral("Lê"), QStringLiteral("Passo")}) {
            TBaseTeste b = TBaseTeste::comTrabalhadores(nome, 1);
            // The same procedure in both; only the second's steps a sequence.
            b.comandos = {QStringLiteral("create sequence g"),
                          nome == u"Lê" ? QStringLiteral("create procedure p returns (v bigint) "
                                                         "as begin v = 7; suspend; end")
                                        : QStringLiteral("create procedure p returns (v bigint) "
                                                         "as begin v = gen_id(g, 1) + 6; "
                                                         "suspend; end")};
            lista.push_back(b);
        }
        QCOMPARE(pasta.criarBases(lista), QString());
        TDialogosRoteirizados dialogos;
        TInstaladorDialogos instalador(dialogos);
        dialogos.responderPergunta(resposta);
        TJanelaSql j(
            {pasta.registro(QStringLiteral("Lê")), pasta.registro(QStringLiteral("Passo"))});
        QSignalSpy concluida(j.janela.data(), &TForm2::execucaoConcluida);
        j.executar(QStringLiteral("select v from p"), TForm2::agruparPorResultado);
        QTRY_COMPARE_WITH_TIMEOUT(concluida.count(), 1, tempoExecucao);
        QVERIFY(j.aguardar());
        QCOMPARE(dialogos.chamadas.size(), std::size_t(1));
        QCOMPARE(dialogos.chamadas[0].tipo, TTipoDialogo::Pergunta);
        QVERIFY2(dialogos.chamadas[0].texto.startsWith(
                     QStringLiteral("Falharam 1 de 2 bases:\n\nPasso: ")),
                 qPrintable(dialogos.chamadas[0].texto));
        QVERIFY2(dialogos.chamadas[0].texto.contains(QStringLiteral("GEN_ID")),
                 qPrintable(dialogos.chamadas[0].texto));
        QVERIFY2(j.janela->findChild<QLabel *>("lblResumo")->text().startsWith(resumo),
                 qPrintable(j.janela->findChild<QLabel *>("lblResumo")->text()));
        QStringList grupos;
        for (const TGrupoVisto &v : gruposVistos(*j.lista()))
            grupos << v.grupo.Header.left(20) + u'|' + v.legendas.join(u',');
        grupos.sort();
        QCOMPARE(grupos.first(), QStringLiteral("7|") + (resposta ? "Lê,Passo" : "Lê"));
        QCOMPARE(grupos.size(), resposta ? 1 : 2);
    }

    // Another grouping shows the run on screen at once, as a fresh run in that grouping
    // shows it, and runs nothing again.
    void reagrupar_data()
    {
        QTest::addColumn<int>("antes");
        QTest::addColumn<int>("depois");
        QTest::newRow("database to result")
            << TForm2::agruparPorBase << TForm2::agruparPorResultado;
        QTest::newRow("result to database")
            << TForm2::agruparPorResultado << TForm2::agruparPorBase;
        QTest::newRow("database to difference")
            << TForm2::agruparPorBase << TForm2::agruparPorDiferenca;
        QTest::newRow("difference to result")
            << TForm2::agruparPorDiferenca << TForm2::agruparPorResultado;
    }
    void reagrupar()
    {
        QFETCH(int, antes);
        QFETCH(int, depois);
        TDialogosRoteirizados dialogos;
        const QString sql = QStringLiteral("select ultimo, 'ignorado' from zamdef");
        const std::vector<TZamDadosItemPtr> registros =
            bases({"Alfa", "Beta", "Gama", "Delta", "Epsilon", "Zeta", "Eta", "Sem tabela 1"});
        // Groups with their rows, in any order: equal counts stand in the order of answer.
        // Grouped by difference, the groups come once they are worked out.
        const auto pronta = [](TForm2 &janela) {
            return janela.findChild<QComboBox *>("cbAgrupamento")->currentIndex() !=
                       TForm2::agruparPorDiferenca ||
                   !janela.diferencas().grupos.empty();
        };
        const auto vista = [](TZamListView &lista) {
            QStringList grupos;
            for (const TGrupoVisto &v : gruposVistos(lista)) {
                QStringList celulas;
                for (const QStringList &c : v.celulas)
                    celulas << c.join(u',');
                celulas.sort();
                // The header of a value is its first spelling met, in the order of answer.
                grupos << minusculasAZ(v.grupo.Header) + u'|' + v.grupo.Subtitle + u'|' +
                              v.grupo.Footer + u'|' + celulas.join(u';');
            }
            grupos.sort();
            return grupos;
        };
        QStringList esperado;
        {
            TInstaladorDialogos instalador(dialogos);
            TJanelaSql fresca(registros);
            fresca.executar(sql, depois);
            QVERIFY(fresca.aguardar());
            QTRY_VERIFY(pronta(*fresca.janela));
            esperado = vista(*fresca.lista());
        }
        TInstaladorDialogos instalador(dialogos);
        TJanelaSql j(registros);
        j.executar(sql, antes);
        QVERIFY(j.aguardar());
        QTRY_VERIFY(pronta(*j.janela));
        const QStringList primeira = vista(*j.lista());
        const int trabalhos = TMotorExecucao::execucoesEmAndamento();
        j.agrupamento()->setCurrentIndex(depois);
        QCOMPARE(TMotorExecucao::execucoesEmAndamento(), trabalhos);
        QVERIFY(j.botao()->isEnabled());
        QTRY_VERIFY(pronta(*j.janela));
        // By result, the records are filed slice by slice.
        QTest::qWait(100);
        const QStringList reagrupada = vista(*j.lista());
        QVERIFY(reagrupada != primeira);
        QCOMPARE(reagrupada, esperado);
        QCOMPARE(diferencaDoModelo(*j.lista()), QString());
    }

    // Grouped by difference: the majority first and closed, each other group open and
    // described against it, failures last; a database of another group shows its rows in
    // the pane, the changed field marked; "Comparar com…" makes a database the reference.
    void porDiferenca()
    {
        TDialogosRoteirizados dialogos;
        TInstaladorDialogos instalador(dialogos);
        TJanelaSql j(bases({"Alfa", "Beta", "Gama", "Delta", "Epsilon", "Sem tabela 1"}));
        QSignalSpy mostradas(j.janela.data(), &TForm2::diferencasMostradas);
        j.executar(QStringLiteral("select ultimo, 'x' as fixo from zamdef"),
                   TForm2::agruparPorDiferenca);
        QVERIFY(j.aguardar());
        QTRY_COMPARE(mostradas.count(), 1);
        QStringList grupos;
        for (const TGrupoVisto &v : gruposVistos(*j.lista()))
            grupos << QStringLiteral("%1|%2|%3")
                          .arg(v.grupo.Header, v.grupo.Collapsed ? "fechado" : "aberto",
                               v.legendas.join(u','));
        QCOMPARE(grupos.size(), 4);
        QCOMPARE(grupos.mid(0, 3),
                 QStringList({"Maioria: 3 bases|fechado|Alfa,Beta,Gama",
                              "1 base · 2 linhas a mais, 1 a menos|aberto|Delta",
                              "1 base · 1 linha a mais, 1 a menos|aberto|Epsilon"}));
        QVERIFY2(grupos[3].startsWith(QStringLiteral("1 base · falhou: ")), qPrintable(grupos[3]));
        QCOMPARE(diferencaDoModelo(*j.lista()), QString());

        auto *painel = j.janela->findChild<QTableWidget *>("pnDiferencas");
        QVERIFY(painel && painel->isHidden());
        const auto linhaDe = [&j](const QString &nome) {
            for (int i = 0; i < j.lista()->count(); ++i) {
                if (j.lista()->item(i).Caption == nome)
                    return i;
            }
            return -1;
        };
        j.lista()->setFocusedIndex(linhaDe(QStringLiteral("Delta")));
        QVERIFY(painel->isVisible());
        QCOMPARE(painel->rowCount(), 3);
        QCOMPARE(painel->columnCount(), 3);
        QCOMPARE(painel->horizontalHeaderItem(1)->text(), QStringLiteral("ULTIMO"));
        // The first 8.0 row paired with the majority's 7.4.2: only ULTIMO differs.
        QCOMPARE(painel->item(0, 1)->text(), QStringLiteral("8.0"));
        QVERIFY(painel->item(0, 1)->font().bold());
        QVERIFY(!painel->item(0, 2)->font().bold());
        QCOMPARE(painel->item(1, 1)->text(), QStringLiteral("7.4.2"));
        QVERIFY(painel->item(1, 0)->text().contains(QStringLiteral("a menos")));
        QCOMPARE(painel->item(2, 1)->text(), QStringLiteral("8.0"));
        QVERIFY(!painel->item(2, 1)->font().bold());
        // A database of the majority has nothing to show.
        j.lista()->setFocusedIndex(linhaDe(QStringLiteral("Beta")));
        QVERIFY(painel->isHidden());

        auto *comparar = j.janela->findChild<QAction *>("mnCompararCom");
        j.lista()->setFocusedIndex(linhaDe(QStringLiteral("Epsilon")));
        QVERIFY(comparar->isEnabled());
        QCOMPARE(comparar->text(), QStringLiteral("Comparar com Epsilon"));
        comparar->trigger();
        QTRY_COMPARE(mostradas.count(), 2);
        QCOMPARE(cabecalhosERodapes(*j.lista()).mid(0, 3),
                 QStringList({"Igual à referência: 1 base|", "3 bases · 1 linha a mais, 1 a menos|",
                              "1 base · 2 linhas a mais, 1 a menos|"}));
        auto *maioria = j.janela->findChild<QAction *>("mnCompararMaioria");
        QVERIFY(maioria->isEnabled());
        maioria->trigger();
        QTRY_COMPARE(mostradas.count(), 3);
        QVERIFY(j.lista()->groups().front().Header.startsWith(QStringLiteral("Maioria: 3 bases")));
        QVERIFY(!maioria->isEnabled());
        QVERIFY(dialogos.chamadas.empty());
    }

    // A hundred databases at once: each one is accounted for exactly once, the window goes on
    // handling events while the answers come, and no attachment stays open.
    void cemBases_data()
    {
        QTest::addColumn<int>("agrupar");
        QTest::newRow("by result") << TForm2::agruparPorResultado;
        QTest::newRow("by database") << TForm2::agruparPorBase;
    }
    void cemBases()
    {
        QFETCH(int, agrupar);
        TDialogosRoteirizados dialogos;
        TInstaladorDialogos instalador(dialogos);
        const std::vector<TZamDadosItemPtr> registros = cem();
        TJanelaSql j(registros);
        QVERIFY(QTest::qWaitForWindowExposed(j.janela));

        // Timer ticks that find the run under way: the handler did not hold the event loop.
        int ticksDuranteExecucao = 0;
        QTimer relogio;
        connect(&relogio, &QTimer::timeout, this, [&]() {
            if (!j.botao()->isEnabled() && TForm2::ThreadsAtivas() > 0)
                ++ticksDuranteExecucao;
        });
        relogio.start(5);
        j.executar(sqlUltimo, agrupar);
        QCOMPARE(TForm2::ThreadsAtivas(), 100);
        QVERIFY(j.aguardar());
        relogio.stop();
        QVERIFY(ticksDuranteExecucao > 0);

        QString falha;
        for (int i = 0; i < 100 && falha.isEmpty(); ++i) {
            if (semZamdef(i))
                falha = falhaDe(registros[std::size_t(i)], sqlUltimo);
        }
        QVERIFY(!falha.isEmpty());
        TZamListView *lista = j.lista();
        if (agrupar == TForm2::agruparPorResultado) {
            QVERIFY(dialogos.chamadas.empty());
            std::map<QString, TResultado> esperados;
            for (int i = 0; i < 100; ++i) {
                TResultado &r = esperados[semZamdef(i) ? minusculasAZ(falha) : versaoCem(i)];
                r.bases << nomeCem(i);
            }
            for (auto &[chave, r] : esperados)
                r.rodape = QString::number(r.bases.size());
            QString problema;
            QCOMPARE(resultados(*lista, &problema), esperados);
            QCOMPARE(problema, QString());
        } else {
            QCOMPARE(dialogos.chamadas.size(), std::size_t(1));
            QVERIFY(
                dialogos.chamadas[0].texto.startsWith(QStringLiteral("Falharam 5 de 100 bases:")));
            QStringList cabecalhos;
            for (const TGrupoVisto &v : gruposVistos(*lista)) {
                cabecalhos << v.grupo.Header;
                const int i = v.grupo.Header.mid(5).toInt();
                if (semZamdef(i)) {
                    QVERIFY(dialogos.chamadas[0].texto.contains(v.grupo.Header + u':'));
                    QCOMPARE(v.grupo.Subtitle, QStringLiteral("Falhou"));
                    QCOMPARE(v.legendas,
                             QStringList({QString(falha).replace(u'\n', QStringLiteral(" — "))}));
                } else {
                    QCOMPARE(v.grupo.Subtitle, QStringLiteral("Count: 1"));
                    QCOMPARE(v.legendas, QStringList({versaoCem(i)}));
                }
            }
            cabecalhos.sort();
            QCOMPARE(cabecalhos, nomes(registros));
        }
        QCOMPARE(diferencaDoModelo(*lista), QString());
        // The window keeps its attachments for the next run; closing it closes them.
        j.fechar();
        QCOMPARE(emUso(FPastaCem), QStringList());
    }

    // Values as the user reads them: exact, dates in the locale's order, NULL empty.
    void formatos_data()
    {
        QTest::addColumn<QString>("expressao");
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("esperado");

        const QString br = QStringLiteral("pt_BR");
        QTest::newRow("date") << "cast('2024-01-31' as date)" << br << "31/01/2024";
        QTest::newRow("first date") << "cast('0001-01-01' as date)" << br << "01/01/0001";
        QTest::newRow("numeric") << "cast(1234.4 as numeric(15,2))" << br << "1234,40";
        QTest::newRow("negative numeric") << "cast(-0.5 as numeric(15,2))" << br << "-0,50";
        QTest::newRow("numeric of 18 digits")
            << "cast(-123456789012345.6789 as numeric(18,4))" << br << "-123456789012345,6789";
        QTest::newRow("numeric in a smallint") << "cast(12.5 as numeric(4,1))" << br << "12,5";
        QTest::newRow("largest bigint")
            << "cast(9223372036854775807 as bigint)" << br << "9223372036854775807";
        QTest::newRow("smallest bigint")
            << "cast(-9223372036854775808 as bigint)" << br << "-9223372036854775808";
        QTest::newRow("integer") << "cast(1234567 as integer)" << br << "1234567";
        QTest::newRow("timestamp")
            << "cast('2024-01-31 13:45:06.789' as timestamp)" << br << "31/01/2024 13:45:06,789";
        QTest::newRow("timestamp at midnight")
            << "cast('2024-02-29' as timestamp)" << br << "29/02/2024 00:00:00";
        QTest::newRow("last timestamp")
            << "cast('9999-12-31 23:59:59.9999' as timestamp)" << br << "31/12/9999 23:59:59,9999";
        QTest::newRow("time") << "cast('13:45:06' as time)" << br << "13:45:06";
        QTest::newRow("time with a fraction")
            << "cast('08:05:00.25' as time)" << br << "08:05:00,25";
        QTest::newRow("double") << "cast(1.5 as double precision)" << br << "1,5";
        QTest::newRow("large double") << "cast(1e300 as double precision)" << br << "1e+300";
        QTest::newRow("small double") << "cast(-1.25e-10 as double precision)" << br << "-1,25e-10";
        QTest::newRow("zero double") << "cast(0 as double precision)" << br << "0";
        QTest::newRow("text") << "cast('Açúcar & Café' as varchar(20))" << br << "Açúcar & Café";
        QTest::newRow("text blob")
            << "cast('um texto longo' as blob sub_type text)" << br << "um texto longo";
        QTest::newRow("boolean") << "true" << br << "TRUE";
        QTest::newRow("null") << "cast(null as date)" << br << "";
        QTest::newRow("date, en_US") << "cast('2024-01-31' as date)"
                                     << "en_US"
                                     << "01/31/2024";
        QTest::newRow("numeric, en_US") << "cast(1234.4 as numeric(15,2))"
                                        << "en_US"
                                        << "1234.40";
        QTest::newRow("timestamp, de_DE") << "cast('2024-01-31 13:45:06.789' as timestamp)"
                                          << "de_DE"
                                          << "31.01.2024 13:45:06,789";
    }
    void formatos()
    {
        QFETCH(QString, expressao);
        QFETCH(QString, local);
        QFETCH(QString, esperado);

        TConsultaZam consulta(base("Alfa")->GetstringConnection(),
                              "select " + expressao + " from rdb$database");
        consulta.Open();
        QCOMPARE(textoDoCampo(consulta.campo(0), consulta.campoTexto(0), QLocale(local)), esperado);
    }

    // Grouped by database the columns of numbers, as the server typed them, are right-aligned.
    void numerosADireita()
    {
        TDialogosRoteirizados dialogos;
        TInstaladorDialogos instalador(dialogos);
        TJanelaSql j(bases({"Alfa", "Gama"}));
        j.executar(QStringLiteral("select registro, nome, cast(registro * 1.5 as numeric(9,2)), "
                                  "cast(registro as double precision), cast(registro as bigint), "
                                  "cast('2024-01-31' as date), situacao, true "
                                  "from trabalhador"),
                   TForm2::agruparPorBase);
        QVERIFY(j.aguardar());
        QVERIFY(dialogos.chamadas.empty());
        TZamListView *lista = j.lista();
        QList<bool> aDireita;
        for (int c = 0; c < lista->columnCount(); ++c)
            aDireita << bool(lista->column(c).Alignment & Qt::AlignRight);
        QCOMPARE(aDireita, QList<bool>({true, false, true, true, true, false, false, false}));
        QVERIFY(lista->count() > 0);
        QVERIFY(Qt::Alignment(lista->indiceDaLinha(0, 2).data(Qt::TextAlignmentRole).toInt()) &
                Qt::AlignRight);
    }

    // The texts run come back in the next window: the last one at opening, the earlier ones
    // with Ctrl+Up and Ctrl+Down in the SQL box and from the drop-down.
    void historicoNaJanela()
    {
        TDialogosRoteirizados dialogos;
        TInstaladorDialogos instalador(dialogos);
        const QString primeiro = QStringLiteral("select 'um' from rdb$database");
        {
            TJanelaSql j(bases({"Alfa"}));
            QCOMPARE(j.texto()->toPlainText(), TForm2::sqlInicial);
            j.executar(primeiro, TForm2::agruparPorResultado);
            QVERIFY(j.aguardar());
            // A text refused before anything runs is no text run.
            j.texto()->setPlainText(QStringLiteral("select gen_id(gen_x, 1) from rdb$database"));
            QTest::mouseClick(j.botao(), Qt::LeftButton);
            QCOMPARE(dialogos.chamadas.size(), std::size_t(1));
            j.executar(sqlUltimo, TForm2::agruparPorBase);
            QVERIFY(j.aguardar());
        }
        TJanelaSql j(bases({"Alfa"}));
        QVERIFY(QTest::qWaitForWindowExposed(j.janela));
        QPlainTextEdit *texto = j.texto();
        QCOMPARE(texto->toPlainText(), sqlUltimo);
        QCOMPARE(j.janela->historico().textos(), QStringList({sqlUltimo, primeiro}));

        texto->setFocus();
        QTest::keyClick(texto, Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(texto->toPlainText(), primeiro);
        QTest::keyClick(texto, Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(texto->toPlainText(), primeiro);
        QTest::keyClick(texto, Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(texto->toPlainText(), sqlUltimo);
        // What was typed comes back at the end of the walk.
        texto->setPlainText(QStringLiteral("select 'digitado'"));
        QTest::keyClick(texto, Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(texto->toPlainText(), sqlUltimo);
        QTest::keyClick(texto, Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(texto->toPlainText(), QStringLiteral("select 'digitado'"));

        auto *botaoHistorico = j.janela->findChild<QToolButton *>("btnHistorico");
        QVERIFY(botaoHistorico);
        QCOMPARE(botaoHistorico->text(), QStringLiteral("Histórico"));
        QMenu *menu = botaoHistorico->menu();
        Q_EMIT menu->aboutToShow();
        QStringList entradas;
        for (const QAction *acao : menu->actions())
            entradas << acao->text();
        QCOMPARE(entradas, QStringList({sqlUltimo, QString(primeiro)}));
        menu->actions().at(1)->trigger();
        QCOMPARE(texto->toPlainText(), primeiro);
    }

    // A history file that cannot be used costs the history only: the window opens with the
    // sample text and runs.
    void historicoInutilizavelNaoBloqueia()
    {
        TDialogosRoteirizados dialogos;
        TInstaladorDialogos instalador(dialogos);
        QVERIFY(QDir().mkpath(THistoricoSql::arquivoPadrao()));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Histórico de SQL não lido"));
        TJanelaSql j(bases({"Alfa", "Gama"}));
        QCOMPARE(j.texto()->toPlainText(), TForm2::sqlInicial);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Histórico de SQL não gravado"));
        j.executar(sqlUltimo, TForm2::agruparPorResultado);
        QVERIFY(j.aguardar());
        QCOMPARE(cabecalhosERodapes(*j.lista()), QStringList{"7.4.2|2"});
        QVERIFY(QFileInfo(THistoricoSql::arquivoPadrao()).isDir());
    }

    // Ctrl+C on the list copies the selected rows, a group header the whole result, as
    // tab-separated text led by the database; Ctrl+C in the SQL box still copies its text.
    void copiar()
    {
        TDialogosRoteirizados dialogos;
        TInstaladorDialogos instalador(dialogos);
        TJanelaSql j(bases({"Alfa", "Gama"}));
        QVERIFY(QTest::qWaitForWindowExposed(j.janela));
        j.executar(QStringLiteral("select registro, 'São' || ascii_char(9) || 'João' as obs "
                                  "from trabalhador order by registro"),
                   TForm2::agruparPorBase);
        QVERIFY(j.aguardar());
        TZamListView *lista = j.lista();
        QClipboard *areaDeTransferencia = QGuiApplication::clipboard();

        auto *copiar = lista->findChild<QAction *>("mnCopiarLinhas");
        QVERIFY(copiar);
        QCOMPARE(copiar->text(), QStringLiteral("Copiar"));
        QVERIFY(lista->actions().contains(copiar));
        QCOMPARE(lista->contextMenuPolicy(), Qt::ActionsContextMenu);

        lista->setFocus();
        int gama = -1;
        for (int i = 0; i < lista->count(); ++i) {
            if (lista->groupById(lista->item(i).GroupID)->Header == u"Gama" &&
                lista->item(i).Caption == u"3")
                gama = i;
        }
        QVERIFY(gama >= 0);
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, {},
                          lista->visualRect(lista->indiceDaLinha(gama)).center());
        QTest::keyClick(lista, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(areaDeTransferencia->text(), QStringLiteral("base\tREGISTRO\tOBS\n"
                                                             "Gama\t3\tSão João\n"));

        // A group header: every row, group after group as the list shows them.
        // A header takes the focus but no selection.
        const QModelIndex cabecalho = lista->model()->index(0, 0);
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, {},
                          lista->visualRect(cabecalho).center());
        QCOMPARE(lista->linhaDoIndice(lista->selectionModel()->currentIndex()), -1);
        QString esperado = QStringLiteral("base\tREGISTRO\tOBS\n");
        for (const TGrupoVisto &v : gruposVistos(*lista)) {
            for (const QStringList &celulas : v.celulas)
                esperado += v.grupo.Header + u'\t' + celulas.at(0) + QStringLiteral("\tSão João\n");
        }
        QCOMPARE(esperado.count(u'\n'), 1 + 6);
        copiar->trigger();
        QCOMPARE(areaDeTransferencia->text(), esperado);

        QPlainTextEdit *texto = j.texto();
        texto->setFocus();
        texto->selectAll();
        QTest::keyClick(texto, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(areaDeTransferencia->text(), texto->toPlainText());
    }

    // The window shows them so, in the user's locale.
    void formatosNaJanela()
    {
        TDialogosRoteirizados dialogos;
        TInstaladorDialogos instalador(dialogos);
        TJanelaSql j(bases({"Alfa"}));
        j.executar(QStringLiteral("select cast('2024-01-31' as date), "
                                  "cast(1234.4 as numeric(15,2)), "
                                  "cast(9223372036854775807 as bigint), "
                                  "cast('2024-01-31 13:45:06.789' as timestamp), "
                                  "cast(null as integer) from rdb$database"),
                   TForm2::agruparPorBase);
        QVERIFY(j.aguardar());
        QVERIFY(dialogos.chamadas.empty());
        QCOMPARE(gruposVistos(*j.lista()).front().celulas,
                 QList<QStringList>({{"31/01/2024", "1234,40", "9223372036854775807",
                                      "31/01/2024 13:45:06,789", ""}}));
    }

    // A run after a run in the same window opens no attachment: each database's is still
    // open and is used again. One that the other side closed meanwhile (deleted by the
    // administrator, its server restarted) is opened again without a failure; one whose
    // statement was cancelled is closed and not used again. Closing the window closes them.
    void anexosMantidos_data()
    {
        QTest::addColumn<QString>("entre");
        QTest::newRow("nothing") << "nada";
        QTest::newRow("attachments deleted by SYSDBA") << "apagadas";
        QTest::newRow("server restarted") << "reiniciado";
        QTest::newRow("run cancelled mid-statement") << "cancelada";
    }
    void anexosMantidos()
    {
        QFETCH(QString, entre);
        TDialogosRoteirizados dialogos;
        TInstaladorDialogos instalador(dialogos);
        TServidorProprioTeste servidor;
        QVERIFY2(servidor.ativo(), qPrintable(servidor.erro()));
        TPastaDadosTeste pasta;
        const QStringList nomesBases = {"Um", "Dois", "Tres"};
        std::vector<TBaseTeste> conteudo;
        QMap<QString, QString> esperado;
        for (int i = 0; i < nomesBases.size(); ++i) {
            conteudo.push_back(TBaseTeste::comTrabalhadores(nomesBases[i], i + 1, 5));
            esperado[nomesBases[i]] = QStringLiteral("Count: 1: %1").arg(i + 1);
        }
        QCOMPARE(pasta.criarBases(conteudo), QString());
        QCOMPARE(TServidorFirebirdTeste::instancia().aguardarBancosLivres(pasta.compartilhamento()),
                 QStringList());
        std::vector<TZamDadosItemPtr> registros;
        for (const QString &nome : nomesBases) {
            registros.push_back(pasta.registro(nome));
            registros.back()->Setporta(servidor.porta());
        }
        const QString contar =
            QStringLiteral("select count(*) from trabalhador where situacao = '1'");
        const QString idAnexo = QStringLiteral("coalesce(max(mon$attachment_id), 0)");

        TJanelaSql j(registros);
        j.executar(contar, TForm2::agruparPorBase);
        QVERIFY(j.aguardar());
        QCOMPARE(contagensPorBase(*j.lista()), esperado);
        QCOMPARE(anexosDoPrograma(registros), QList<qint64>({1, 1, 1}));
        const QList<qint64> primeiros = anexosDoPrograma(registros, idAnexo);

        if (entre == u"apagadas") {
            for (const TZamDadosItemPtr &r : registros) {
                QString erro;
                consultarComoAdministrador(
                    r->GetstringConnection(),
                    QStringLiteral("delete from mon$attachments where mon$user = 'KTRWVB' and "
                                   "mon$remote_pid = %1")
                        .arg(QCoreApplication::applicationPid()),
                    &erro);
                QCOMPARE(erro, QString());
            }
        } else if (entre == u"reiniciado") {
            QVERIFY2(servidor.reiniciar(), qPrintable(servidor.erro()));
        } else if (entre == u"cancelada") {
            // Long enough to be cancelled while the server runs it.
            j.executar(QStringLiteral("select count(*) from rdb$types a, rdb$types b, rdb$types c"),
                       TForm2::agruparPorBase);
            QTest::qWait(500);
            QVERIFY(j.janela->emExecucao());
            j.janela->btnCancelarClick();
            QVERIFY(j.aguardar());
            for (const TGrupoVisto &v : gruposVistos(*j.lista()))
                QCOMPARE(v.legendas, QStringList({QStringLiteral("Cancelado")}));
        }

        j.executar(contar, TForm2::agruparPorBase);
        QVERIFY(j.aguardar());
        QCOMPARE(contagensPorBase(*j.lista()), esperado);
        QVERIFY(dialogos.chamadas.empty());
        QCOMPARE(anexosDoPrograma(registros), QList<qint64>({1, 1, 1}));
        const QList<qint64> segundos = anexosDoPrograma(registros, idAnexo);
        for (int i = 0; i < nomesBases.size(); ++i) {
            if (entre == u"nada")
                QCOMPARE(segundos[i], primeiros[i]);
            else
                QVERIFY2(segundos[i] != primeiros[i], qPrintable(nomesBases[i]));
        }

        j.fechar();
        QTRY_COMPARE_WITH_TIMEOUT(anexosDoPrograma(registros), QList<qint64>({0, 0, 0}), 10000);
        QCOMPARE(servidor.conexoesAbertas(), 0);
    }

    // What closes the attachments the window keeps: their idle limit (here made short), the
    // window given other databases (another data folder or catalogue), the window closed.
    void anexosFechados_data()
    {
        QTest::addColumn<QString>("como");
        QTest::newRow("idle limit") << "limite";
        QTest::newRow("other databases") << "outras";
        QTest::newRow("window closed") << "fechada";
    }
    void anexosFechados()
    {
        QFETCH(QString, como);
        TDialogosRoteirizados dialogos;
        TInstaladorDialogos instalador(dialogos);
        const std::vector<TZamDadosItemPtr> registros = bases({"Alfa", "Beta", "Gama"});
        TJanelaSql j(registros);
        constexpr int limiteMs = 3000;
        if (como == u"limite")
            j.janela->setLimiteOcioso(limiteMs);
        QElapsedTimer relogio;
        j.executar(sqlUltimo, TForm2::agruparPorBase);
        QVERIFY(j.aguardar());
        relogio.start();
        QCOMPARE(anexosDoPrograma(registros), QList<qint64>({1, 1, 1}));
        if (como == u"limite") {
            // Still there a while later, and gone once the limit has passed.
            QTest::qWait(limiteMs / 3);
            QCOMPARE(anexosDoPrograma(registros), QList<qint64>({1, 1, 1}));
            QVERIFY(relogio.elapsed() < limiteMs);
        } else if (como == u"outras") {
            j.janela->setPaths(bases({"Alfa", "Beta"}));
        } else {
            j.fechar();
        }
        QTRY_COMPARE_WITH_TIMEOUT(anexosDoPrograma(registros), QList<qint64>({0, 0, 0}), 10000);
        if (como != u"fechada") {
            // The window works on as before.
            j.executar(sqlUltimo, TForm2::agruparPorBase);
            QVERIFY(j.aguardar());
            QCOMPARE(j.lista()->count(), como == u"outras" ? 2 : 3);
        }
        QVERIFY(dialogos.chamadas.empty());
    }

    // Every run is stored at its end, a cancelled one too; the stored run, opened from the
    // dialog, shows in every grouping what the run showed, its text in the box, marked with
    // its date.
    void execucaoGuardada_data()
    {
        QTest::addColumn<int>("agrupar");
        QTest::addColumn<bool>("cancelar");
        QTest::newRow("by database") << TForm2::agruparPorBase << false;
        QTest::newRow("by result") << TForm2::agruparPorResultado << false;
        QTest::newRow("by difference") << TForm2::agruparPorDiferenca << false;
        QTest::newRow("cancelled") << TForm2::agruparPorResultado << true;
    }
    void execucaoGuardada()
    {
        QFETCH(int, agrupar);
        QFETCH(bool, cancelar);
        TDialogosRoteirizados dialogos;
        TInstaladorDialogos instalador(dialogos);
        const std::vector<TZamDadosItemPtr> registros =
            bases({"Alfa", "Gama", "Delta", "Epsilon", "Sem tabela 1"});
        const QString sql =
            cancelar ? sqlDemorado : QStringLiteral("select ultimo, 'x' from zamdef");
        TJanelaSql j(registros);
        QSignalSpy guardadas(j.janela.data(), &TForm2::execucaoGuardada);
        QSignalSpy diferencas(j.janela.data(), &TForm2::diferencasMostradas);
        j.executar(sql, agrupar);
        if (cancelar) {
            QTest::qWait(300);
            QTest::mouseClick(j.janela->findChild<QPushButton *>("btnCancelar"), Qt::LeftButton);
        }
        QVERIFY(j.aguardar());
        QTRY_COMPARE(guardadas.count(), 1);
        QCOMPARE(guardadas.front().front().toBool(), true);
        if (agrupar == TForm2::agruparPorDiferenca)
            QTRY_COMPARE(diferencas.count(), 1);
        // Filed slice by slice by result.
        QTest::qWait(50);
        // Grouped by database a fresh run stands in the order the databases began, one shown
        // again in the order they ended; equal counts by result in the order of answer.
        QStringList fresca = vistaCompleta(*j.lista());
        fresca.sort();
        const TExecucao rodada = j.janela->execucao();

        const std::vector<TExecucaoGuardada> listadas =
            TArmazemExecucoes().listar(FPasta.compartilhamento());
        QCOMPARE(listadas.size(), std::size_t(1));
        QCOMPARE(listadas[0].sql, sql);
        QCOMPARE(listadas[0].bases, 5);
        QCOMPARE(listadas[0].falhas, cancelar ? 5 : 1);
        QCOMPARE(listadas[0].comResultado, cancelar ? 0 : 4);
        QVERIFY(listadas[0].verificacao.isEmpty());
        QVERIFY(j.janela->guardada());
        QCOMPARE(j.janela->guardada()->id, listadas[0].id);

        // Another text and grouping on screen, then the stored run opened from the dialog.
        j.executar(sqlUltimo, agrupar == TForm2::agruparPorBase ? TForm2::agruparPorResultado
                                                                : TForm2::agruparPorBase);
        QVERIFY(j.aguardar());
        QTRY_COMPARE(guardadas.count(), 2);
        j.agrupamento()->setCurrentIndex(agrupar);
        // A file of the store that is no stored run is left out, and said so.
        QFile estranho(TArmazemExecucoes::pastaPadrao() + "/20000101T000000000-1" +
                       TArmazemExecucoes::extensao);
        QVERIFY(estranho.open(QIODevice::WriteOnly));
        estranho.write("não é uma execução\n");
        estranho.close();
        j.janela->findChild<QAction *>("acExecucoes")->trigger();
        auto *dialogo = j.janela->findChild<TFormExecucoes *>("FormExecucoes");
        QVERIFY(dialogo && dialogo->isVisible());
        QCOMPARE(dialogo->findChild<QLabel *>("lblAvisos")->text(),
                 QStringLiteral("1 execução guardada não pôde ser lida e foi ignorada."));
        auto *tabela = dialogo->findChild<QTableWidget *>("tbExecucoes");
        QCOMPARE(tabela->rowCount(), 2);
        // Newest first: the second run.
        QCOMPARE(tabela->item(0, 1)->text(), sqlUltimo);
        QCOMPARE(tabela->item(1, 1)->text(), sql.simplified());
        QCOMPARE(tabela->item(1, 2)->text(), QStringLiteral("5"));
        QCOMPARE(tabela->item(1, 3)->text(), cancelar ? QStringLiteral("5") : QStringLiteral("1"));
        QTest::keyClicks(dialogo->findChild<QLineEdit *>("edtFiltro"),
                         cancelar ? QStringLiteral("RDB$TYPES") : QStringLiteral("'x'"));
        QCOMPARE(tabela->rowCount(), 1);
        QTest::mouseClick(dialogo->findChild<QPushButton *>("btnAbrir"), Qt::LeftButton);
        QVERIFY(!dialogo->isVisible());
        if (agrupar == TForm2::agruparPorDiferenca)
            QTRY_COMPARE(diferencas.count(), 2);
        QTest::qWait(50);
        QCOMPARE(j.texto()->toPlainText(), sql);
        QStringList aberta = vistaCompleta(*j.lista());
        aberta.sort();
        QCOMPARE(aberta, fresca);
        const QString resumo = j.janela->findChild<QLabel *>("lblResumo")->text();
        const QString data = TListaExecucoes::dataDe(listadas[0].quando);
        QVERIFY2(
            resumo.startsWith(QStringLiteral("Execução guardada de %1 · 5 bases · ").arg(data)),
            qPrintable(resumo));
        QCOMPARE(data, listadas[0].quando.toLocalTime().toString("dd/MM/yyyy hh:mm"));
        QCOMPARE(j.janela->execucao().resumo(0).falhas, rodada.resumo(0).falhas);
        // The names of a stored run reach no database: nothing to repeat.
        QVERIFY(!j.janela->findChild<QPushButton *>("btnRepetir")->isEnabled());
        // Any other grouping shows the stored run as the fresh one shows there; opening it
        // stored nothing again.
        const int outro = agrupar == TForm2::agruparPorBase ? TForm2::agruparPorResultado
                                                            : TForm2::agruparPorBase;
        j.agrupamento()->setCurrentIndex(outro);
        QTest::qWait(50);
        QCOMPARE(j.lista()->count() > 0, true);
        QCOMPARE(TArmazemExecucoes().listar().size(), std::size_t(2));
        QVERIFY(!j.janela->findChild<QLabel *>("lblResumo")->text().contains(u"não guardada"));
        QCOMPARE(guardadas.count(), 2);
        // The failures' box of a run by database, and nothing else.
        for (const TChamadaDialogo &chamada : dialogos.chamadas)
            QCOMPARE(chamada.titulo, QStringLiteral("Erro"));
    }

    // "Comparar com a anterior": the databases grouped by what changed since the run stored
    // before; a changed one shows its rows added and removed; the grouping box brings the run
    // back. With no earlier run, a message says so.
    void compararComAnterior_data()
    {
        QTest::addColumn<QString>("comando");
        QTest::addColumn<QStringList>("grupos");
        QTest::addColumn<QString>("descricao");
        QTest::newRow("a changed row")
            << "update zamdef set ultimo = '9.9' where ultimo = '7.4.1'"
            << QStringList{"mudou: 1 base|Dois", "igual: 2 bases|Um,Três"}
            << "mudou: 1 linha a mais, 1 a menos";
        QTest::newRow("a row more") << "insert into zamdef (ultimo) values ('7.5')"
                                    << QStringList{"mudou: 1 base|Dois", "igual: 2 bases|Um,Três"}
                                    << "mudou: 1 linha a mais";
        QTest::newRow("a new failure")
            << "drop table zamdef"
            << QStringList{"passou a falhar: 1 base|Dois", "igual: 2 bases|Um,Três"}
            << "passou a falhar: ";
    }
    void compararComAnterior()
    {
        QFETCH(QString, comando);
        QFETCH(QStringList, grupos);
        QFETCH(QString, descricao);
        TPastaDadosTeste pasta;
        std::vector<TBaseTeste> lista;
        for (const QString &nome :
             {QStringLiteral("Um"), QStringLiteral("Dois"), QStringLiteral("Três")}) {
            TBaseTeste b = TBaseTeste::comTrabalhadores(nome, 1);
            b.ultimo = {QStringLiteral("7.4.1"), QStringLiteral("7.4.2")};
            lista.push_back(b);
        }
        QCOMPARE(pasta.criarBases(lista), QString());
        TDialogosRoteirizados dialogos;
        TInstaladorDialogos instalador(dialogos);
        TJanelaSql j({pasta.registro("Um"), pasta.registro("Dois"), pasta.registro("Três")});
        QSignalSpy guardadas(j.janela.data(), &TForm2::execucaoGuardada);
        auto *comparar = j.janela->findChild<QAction *>("acCompararAnterior");
        QVERIFY(comparar && !comparar->isEnabled());
        j.executar(sqlUltimo, TForm2::agruparPorResultado);
        QVERIFY(j.aguardar());
        QTRY_COMPARE(guardadas.count(), 1);
        // The first run of the text has nothing before it.
        QVERIFY(comparar->isEnabled());
        comparar->trigger();
        QCOMPARE(dialogos.chamadas.size(), std::size_t(1));
        QCOMPARE(dialogos.chamadas[0].texto,
                 QStringLiteral("Não há execução anterior guardada deste texto nesta pasta de "
                                "dados."));
        QCOMPARE(j.janela->vista(), TForm2::agruparPorResultado);
        // Another text in between is no earlier run of this one.
        j.executar(QStringLiteral("select count(*) from zamdef"), TForm2::agruparPorResultado);
        QVERIFY(j.aguardar());
        QTRY_COMPARE(guardadas.count(), 2);

        QString erro;
        consultarComoAdministrador(pasta.registro("Dois")->GetstringConnection(), comando, &erro);
        QCOMPARE(erro, QString());
        j.executar(sqlUltimo, TForm2::agruparPorBase);
        QVERIFY(j.aguardar());
        QStringList porBase = vistaCompleta(*j.lista());
        // Grouped by database, a fresh run stands in the order the databases began, one shown
        // again in the order they ended.
        porBase.sort();
        // Compared at once, before its own store is known: the one before is the first run.
        // The stored run is read on a thread of its own: until it shows, the window starts
        // nothing.
        comparar->trigger();
        auto *executar = j.janela->findChild<QPushButton *>("btnExecutarSql");
        QVERIFY(!executar->isEnabled() && !comparar->isEnabled());
        QCOMPARE(j.janela->vista(), TForm2::agruparPorBase);
        QTRY_COMPARE(j.janela->vista(), TForm2::mostrarComparacao);
        QVERIFY(executar->isEnabled() && comparar->isEnabled());
        QCOMPARE(gruposELegendas(*j.lista()), grupos);
        QVERIFY(j.janela->comparacao());
        QCOMPARE(j.janela->comparacao()->dadosAnterior.sql, sqlUltimo);
        const TZamListItem &dois = j.lista()->item(0);
        QCOMPARE(dois.Caption, QStringLiteral("Dois"));
        QVERIFY2(dois.SubItems.value(0).startsWith(descricao), qPrintable(dois.SubItems.value(0)));
        QVERIFY2(j.janela->findChild<QLabel *>("lblResumo")
                     ->text()
                     .contains(QStringLiteral(" · comparada com a execução de ")),
                 qPrintable(j.janela->findChild<QLabel *>("lblResumo")->text()));

        auto *painel = j.janela->findChild<QTableWidget *>("pnDiferencas");
        j.lista()->setFocusedIndex(0);
        const bool mudou = grupos.front().startsWith(QStringLiteral("mudou"));
        QCOMPARE(painel->isVisible(), mudou);
        if (mudou) {
            QStringList linhas;
            for (int l = 0; l < painel->rowCount(); ++l)
                linhas << painel->item(l, 0)->text() + u'|' + painel->item(l, 1)->text();
            linhas.sort();
            const QStringList esperadas = comando.startsWith(QStringLiteral("insert"))
                                              ? QStringList{"a mais|7.5"}
                                              : QStringList{"a mais|9.9", "a menos|7.4.1"};
            QCOMPARE(linhas, esperadas);
        }
        // A database that stayed as it was shows nothing.
        j.lista()->setFocusedIndex(1);
        QVERIFY(painel->isHidden());

        // The same grouping chosen again in the box shows the run again.
        QTRY_COMPARE(guardadas.count(), 3);
        j.agrupamento()->activated(TForm2::agruparPorBase);
        QCOMPARE(j.janela->vista(), TForm2::agruparPorBase);
        QVERIFY(!j.janela->comparacao());
        QStringList deNovo = vistaCompleta(*j.lista());
        deNovo.sort();
        QCOMPARE(deNovo, porBase);
        QVERIFY(painel->isHidden());

        // Stored now, the run is compared with the same earlier one; and from the dialog with
        // the run picked, the other text's: every database is then changed or failing.
        comparar->trigger();
        QTRY_COMPARE(j.janela->vista(), TForm2::mostrarComparacao);
        QCOMPARE(gruposELegendas(*j.lista()), grupos);
        j.janela->findChild<QAction *>("acExecucoes")->trigger();
        auto *dialogo = j.janela->findChild<TFormExecucoes *>("FormExecucoes");
        QVERIFY(dialogo);
        auto *tabela = dialogo->findChild<QTableWidget *>("tbExecucoes");
        QCOMPARE(tabela->rowCount(), 3);
        tabela->setCurrentCell(1, 0);
        QTest::mouseClick(dialogo->findChild<QPushButton *>("btnCompararCom"), Qt::LeftButton);
        QTRY_COMPARE(j.janela->comparacao()->dadosAnterior.sql,
                     QStringLiteral("select count(*) from zamdef"));
        QVERIFY(!gruposELegendas(*j.lista()).join(u';').contains(QStringLiteral("igual")));
        // Beside the failures' box of a run by database, only the one message.
        int outras = 0;
        for (const TChamadaDialogo &chamada : dialogos.chamadas)
            outras += chamada.titulo == u"Erro" ? 0 : 1;
        QCOMPARE(outras, 1);
    }

    // A store that cannot be written costs the store only: the run ends as always, the
    // summary says why it was not stored, and no box stops anything.
    void armazemInutilizavel()
    {
        TDialogosRoteirizados dialogos;
        TInstaladorDialogos instalador(dialogos);
        QFile arquivo(FDadosUsuario.filePath(QStringLiteral("arquivo%1").arg(FTeste)));
        QVERIFY(arquivo.open(QIODevice::WriteOnly));
        arquivo.close();
        qputenv("XDG_DATA_HOME", QFile::encodeName(arquivo.fileName() + "/dados"));
        TJanelaSql j(bases({"Alfa", "Gama", "Sem tabela 1"}));
        QSignalSpy guardadas(j.janela.data(), &TForm2::execucaoGuardada);
        QSignalSpy concluida(j.janela.data(), &TForm2::execucaoConcluida);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Não foi possível criar a pasta"));
        j.executar(sqlUltimo, TForm2::agruparPorResultado);
        QVERIFY(j.aguardar());
        QCOMPARE(concluida.count(), 1);
        QTRY_COMPARE(guardadas.count(), 1);
        QCOMPARE(guardadas.front().front().toBool(), false);
        QCOMPARE(cabecalhosERodapes(*j.lista()).first(), QStringLiteral("7.4.2|2"));
        auto *resumo = j.janela->findChild<QLabel *>("lblResumo");
        QVERIFY(resumo->isVisible());
        QVERIFY2(resumo->text().startsWith(QStringLiteral("3 bases · 2 com resultado")),
                 qPrintable(resumo->text()));
        QVERIFY2(resumo->text().contains(
                     QStringLiteral(" · execução não guardada: Não foi possível criar a pasta ")),
                 qPrintable(resumo->text()));
        QVERIFY(!j.janela->guardada());
        QVERIFY(dialogos.chamadas.empty());
        // The window runs on, and the next run warns again.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Não foi possível criar a pasta"));
        j.executar(sqlUltimo, TForm2::agruparPorBase);
        QVERIFY(j.aguardar());
        QTRY_COMPARE(guardadas.count(), 2);
        QVERIFY(resumo->text().contains(QStringLiteral("execução não guardada")));
    }

    // "Salvar como verificação…" writes a check file of the user's folder that reads back as
    // it was asked for: the name, the rule, its value or reference, the text.
    void salvarComoVerificacao_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<int>("regra");
        QTest::addColumn<QString>("resposta");
        QTest::addColumn<QString>("arquivo");
        QTest::addColumn<QString>("sugerido");
        QTest::newRow("no rows") << "Sem linhas" << int(TRegraVerificacao::SemLinhas) << ""
                                 << "Sem linhas"
                                 << "";
        QTest::newRow("value, the current database's suggested")
            << "Versão atual" << int(TRegraVerificacao::Valor) << "7.4.2"
            << "Versão atual"
            << "8.0";
        QTest::newRow("majority") << " maioria  " << int(TRegraVerificacao::Maioria) << ""
                                  << "maioria"
                                  << "";
        QTest::newRow("reference, the current database first")
            << "Igual à Gama" << int(TRegraVerificacao::Referencia) << "2"
            << "Igual à Gama"
            << "Delta";
        QTest::newRow("unchanged, a name made a file name")
            << "Versões: a/b" << int(TRegraVerificacao::SemMudanca) << ""
            << "Versões_ a_b"
            << "";
    }
    void salvarComoVerificacao()
    {
        QFETCH(QString, nome);
        QFETCH(int, regra);
        QFETCH(QString, resposta);
        QFETCH(QString, arquivo);
        QFETCH(QString, sugerido);
        TDialogosRoteirizados dialogos;
        TInstaladorDialogos instalador(dialogos);
        TJanelaSql j(bases({"Alfa", "Delta", "Gama"}));
        j.executar(sqlUltimo, TForm2::agruparPorResultado);
        QVERIFY(j.aguardar());
        j.agrupamento()->setCurrentIndex(TForm2::agruparPorBase);
        // The current row: a row of Delta.
        for (int i = 0; i < j.lista()->count(); ++i) {
            if (j.lista()->item(i).Caption == u"8.0") {
                j.lista()->setFocusedIndex(i);
                break;
            }
        }
        dialogos.responderTexto(nome);
        dialogos.responderItem(regra);
        if (regra == int(TRegraVerificacao::Valor))
            dialogos.responderTexto(resposta);
        if (regra == int(TRegraVerificacao::Referencia))
            dialogos.responderItem(resposta.toInt());
        j.janela->findChild<QAction *>("acSalvarVerificacao")->trigger();
        QCOMPARE(dialogos.respostasPendentes(), 0);
        const QString caminho =
            TVerificacao::pastaPadrao() + u'/' + arquivo + TVerificacao::extensao;
        QVERIFY2(QFileInfo::exists(caminho), qPrintable(caminho));
        QCOMPARE(dialogos.chamadas[1].tipo, TTipoDialogo::Item);
        QCOMPARE(dialogos.chamadas[1].itens.size(), 5);
        if (!sugerido.isEmpty())
            QCOMPARE(dialogos.chamadas[2].inicial, sugerido);
        QCOMPARE(dialogos.chamadas.back().tipo, TTipoDialogo::Mensagem);
        const TVerificacao lida = TVerificacao::ler(caminho);
        QCOMPARE(lida.nome, nome.simplified());
        QCOMPARE(int(lida.regra), regra);
        QCOMPARE(lida.sql.trimmed(), sqlUltimo);
        QCOMPARE(lida.valor, regra == int(TRegraVerificacao::Valor) ? resposta : QString());
        QCOMPARE(lida.referencia,
                 regra == int(TRegraVerificacao::Referencia) ? QStringLiteral("Gama") : QString());
    }

    // The folder of checks is the user's choice, kept from one window to the next: checks are
    // saved there and run from there; a folder that cannot be made leaves the choice as it was.
    void pastaDasVerificacoes()
    {
        TDialogosRoteirizados dialogos;
        TInstaladorDialogos instalador(dialogos);
        QTemporaryDir dir;
        const QString escolhida = dir.filePath("verificacoes da equipe");
        const auto escolher = [&dialogos](TJanelaSql &j, const QString &pasta) {
            dialogos.responderTexto(pasta);
            j.janela->findChild<QAction *>("acPastaVerificacoes")->trigger();
        };
        // Whatever happens below, the next tests find the standard folder again.
        const auto padrao = qScopeGuard(
            []() { TPreferenciasSql().gravarPastaVerificacoes(TVerificacao::pastaPadrao()); });
        {
            TJanelaSql j(bases({"Alfa", "Gama"}));
            escolher(j, escolhida);
            QCOMPARE(dialogos.chamadas.back().inicial,
                     QDir::toNativeSeparators(TVerificacao::pastaPadrao()));
            QVERIFY(QFileInfo(escolhida).isDir());
            j.executar(sqlUltimo, TForm2::agruparPorResultado);
            QVERIFY(j.aguardar());
            dialogos.responderTexto(QStringLiteral("Da equipe"));
            dialogos.responderItem(int(TRegraVerificacao::Maioria));
            j.janela->findChild<QAction *>("acSalvarVerificacao")->trigger();
            QVERIFY(QFileInfo::exists(escolhida + QStringLiteral("/Da equipe.verificacao")));
            QVERIFY(!QFileInfo::exists(TVerificacao::pastaPadrao() +
                                       QStringLiteral("/Da equipe.verificacao")));

            // Under a regular file no folder can be made: an error, and the choice stays.
            const QString arquivo = dir.filePath("arquivo");
            QFile f(arquivo);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.close();
            dialogos.chamadas.clear();
            escolher(j, arquivo + QStringLiteral("/pasta"));
            QCOMPARE(dialogos.chamadas.back().icone, TIconeDialogo::Erro);
        }
        TJanelaSql outra(bases({"Alfa", "Gama"}));
        dialogos.chamadas.clear();
        dialogos.responderItem(std::nullopt);
        outra.janela->findChild<QAction *>("acVerificacoes")->trigger();
        QCOMPARE(dialogos.chamadas.size(), std::size_t(1));
        QCOMPARE(dialogos.chamadas[0].itens,
                 (QStringList{QStringLiteral("Todas as verificações (1)"),
                              QStringLiteral("Da equipe (igual à maioria)")}));
        QCOMPARE(dialogos.respostasPendentes(), 0);
    }

    // A check of that name already there is replaced only when the user says so.
    void salvarVerificacaoExistente_data()
    {
        QTest::addColumn<bool>("substituir");
        QTest::newRow("kept") << false;
        QTest::newRow("replaced") << true;
    }
    void salvarVerificacaoExistente()
    {
        QFETCH(bool, substituir);
        TDialogosRoteirizados dialogos;
        TInstaladorDialogos instalador(dialogos);
        TJanelaSql j(bases({"Alfa"}));
        j.texto()->setPlainText(QStringLiteral("select 1 from rdb$database"));
        const auto salvar = [&]() {
            dialogos.responderTexto(QStringLiteral("Uma"));
            dialogos.responderItem(int(TRegraVerificacao::Maioria));
            j.janela->findChild<QAction *>("acSalvarVerificacao")->trigger();
        };
        salvar();
        const QString caminho = TVerificacao::pastaPadrao() + QStringLiteral("/Uma.verificacao");
        QCOMPARE(TVerificacao::ler(caminho).sql.trimmed(),
                 QStringLiteral("select 1 from rdb$database"));
        j.texto()->setPlainText(sqlUltimo);
        dialogos.chamadas.clear();
        dialogos.responderPergunta(substituir);
        salvar();
        QCOMPARE(dialogos.respostasPendentes(), 0);
        QCOMPARE(dialogos.chamadas[2].tipo, TTipoDialogo::Pergunta);
        QVERIFY2(dialogos.chamadas[2].texto.startsWith(QStringLiteral("Já existe a verificação ")),
                 qPrintable(dialogos.chamadas[2].texto));
        QCOMPARE(TVerificacao::ler(caminho).sql.trimmed(),
                 substituir ? sqlUltimo : QStringLiteral("select 1 from rdb$database"));
        // A text that may not run is no check.
        dialogos.chamadas.clear();
        j.texto()->setPlainText(QStringLiteral("select gen_id(g, 1) from rdb$database"));
        j.janela->findChild<QAction *>("acSalvarVerificacao")->trigger();
        QCOMPARE(dialogos.chamadas.size(), std::size_t(1));
        QCOMPARE(dialogos.chamadas[0].icone, TIconeDialogo::Erro);
    }

    // "Verificações…": every check of the folder, or the one picked, runs over the window's
    // databases one after the other; the databases out of line show grouped by check, and
    // each check's run is stored for it.
    void verificacoes_data()
    {
        QTest::addColumn<int>("escolha");
        QTest::addColumn<QStringList>("grupos");
        const QString versao = QStringLiteral("Versão: 2 exceções|Delta,valor 7.4.2,8.0;"
                                              "Sem tabela 1,valor 7.4.2,falhou");
        QTest::newRow("all") << 0
                             << QStringList{"Nenhuma: ok|todas as bases conferem",
                                            "Referência Delta: 3 exceções|"
                                            "Alfa,igual a Delta,1 linha a mais, 2 a menos;"
                                            "Gama,igual a Delta,1 linha a mais, 2 a menos;"
                                            "Sem tabela 1,igual a Delta,falhou",
                                            versao};
        QTest::newRow("one") << 3 << QStringList{versao};
    }
    void verificacoes()
    {
        QFETCH(int, escolha);
        QFETCH(QStringList, grupos);
        TDialogosRoteirizados dialogos;
        TInstaladorDialogos instalador(dialogos);
        QVERIFY(QDir().mkpath(TVerificacao::pastaPadrao()));
        const auto escrever = [](const QString &arquivo, const QString &texto) {
            QFile f(TVerificacao::pastaPadrao() + u'/' + arquivo);
            return f.open(QIODevice::WriteOnly) && f.write(texto.toUtf8()) > 0;
        };
        QVERIFY(escrever("a.verificacao", "[verificacao]\nnome = Nenhuma\nregra = sem-linhas\n"
                                          "[sql]\nselect 1 from rdb$database where 1 = 0\n"));
        QVERIFY(escrever("b.verificacao", "[verificacao]\nnome = Referência Delta\n"
                                          "regra = referencia\nreferencia = Delta\n"
                                          "[sql]\nselect ultimo from zamdef\n"));
        QVERIFY(escrever("c.verificacao", "[verificacao]\nnome = Versão\nregra = valor\n"
                                          "valor = 7.4.2\n[sql]\nselect ultimo from zamdef\n"));
        TJanelaSql j(bases({"Alfa", "Gama", "Delta", "Sem tabela 1"}));
        QSignalSpy concluidas(j.janela.data(), &TForm2::verificacoesConcluidas);
        QSignalSpy guardadas(j.janela.data(), &TForm2::execucaoGuardada);
        dialogos.responderItem(escolha);
        j.janela->findChild<QAction *>("acVerificacoes")->trigger();
        QCOMPARE(dialogos.chamadas.size(), std::size_t(1));
        QCOMPARE(dialogos.chamadas[0].itens.size(), 4);
        QCOMPARE(dialogos.chamadas[0].itens[0], QStringLiteral("Todas as verificações (3)"));
        // Nothing else runs while the checks do.
        QVERIFY(!j.botao()->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(concluidas.count(), 1, tempoExecucao);
        QVERIFY(j.aguardar());
        QCOMPARE(j.janela->vista(), TForm2::mostrarVerificacoes);
        QStringList vistos;
        for (const TGrupoVisto &v : gruposVistos(*j.lista())) {
            QStringList linhas;
            for (const QStringList &c : v.celulas) {
                QString linha = c.join(u',');
                // The server's message is its own: that it is the failure is ours.
                if (linha.contains(QStringLiteral(",falhou: "))) {
                    QVERIFY2(linha.contains(QStringLiteral("ZAMDEF")), qPrintable(linha));
                    linha = linha.section(QStringLiteral(",falhou: "), 0, 0) +
                            QStringLiteral(",falhou");
                }
                linhas << linha;
            }
            vistos << v.grupo.Header + u'|' + linhas.join(u';');
        }
        QCOMPARE(vistos, grupos);
        QCOMPARE(diferencaDoModelo(*j.lista()), QString());
        // Each check's run stored for it.
        QTRY_COMPARE(guardadas.count(), int(grupos.size()));
        QStringList feitas;
        for (const TExecucaoGuardada &g : TArmazemExecucoes().listar(FPasta.compartilhamento()))
            feitas << g.verificacao;
        feitas.sort();
        const QStringList esperadas = escolha == 0
                                          ? QStringList{"Nenhuma", "Referência Delta", "Versão"}
                                          : QStringList{"Versão"};
        QCOMPARE(feitas, esperadas);
        QVERIFY2(j.janela->findChild<QLabel *>("lblResumo")
                     ->text()
                     .startsWith(escolha == 0 ? QStringLiteral("3 verificações · 2 com exceções")
                                              : QStringLiteral("1 verificação · 1 com exceções")),
                 qPrintable(j.janela->findChild<QLabel *>("lblResumo")->text()));
        // The box's grouping shows the last check's run.
        j.agrupamento()->setCurrentIndex(TForm2::agruparPorBase);
        QCOMPARE(j.janela->vista(), TForm2::agruparPorBase);
        QCOMPARE(j.janela->execucao().sql().trimmed(), QStringLiteral("select ultimo from zamdef"));
        QCOMPARE(dialogos.chamadas.size(), std::size_t(1));
    }

    // "sem-mudanca": the first run finds nothing to break the rule; the second one, after a
    // database changed, finds it, against the run stored for the check the first time.
    void verificacaoSemMudanca()
    {
        TPastaDadosTeste pasta;
        std::vector<TBaseTeste> lista;
        for (const QString &nome : {QStringLiteral("Um"), QStringLiteral("Dois")})
            lista.push_back(TBaseTeste::comTrabalhadores(nome, 1));
        QCOMPARE(pasta.criarBases(lista), QString());
        TDialogosRoteirizados dialogos;
        TInstaladorDialogos instalador(dialogos);
        TJanelaSql j({pasta.registro("Um"), pasta.registro("Dois")});
        QSignalSpy concluidas(j.janela.data(), &TForm2::verificacoesConcluidas);
        QSignalSpy guardadas(j.janela.data(), &TForm2::execucaoGuardada);
        TVerificacao v;
        v.nome = QStringLiteral("Estável");
        v.regra = TRegraVerificacao::SemMudanca;
        v.sql = sqlUltimo;
        j.janela->executarVerificacoes({v});
        QTRY_COMPARE_WITH_TIMEOUT(concluidas.count(), 1, tempoExecucao);
        QTRY_COMPARE(guardadas.count(), 1);
        QCOMPARE(gruposELegendas(*j.lista()), QStringList{"Estável: ok|todas as bases conferem"});
        // A run of the same text that is no run of the check is no previous run of it.
        j.executar(sqlUltimo, TForm2::agruparPorBase);
        QVERIFY(j.aguardar());
        QTRY_COMPARE(guardadas.count(), 2);
        QString erro;
        consultarComoAdministrador(pasta.registro("Dois")->GetstringConnection(),
                                   QStringLiteral("update zamdef set ultimo = '7.5'"), &erro);
        QCOMPARE(erro, QString());
        j.janela->executarVerificacoes({v});
        QTRY_COMPARE_WITH_TIMEOUT(concluidas.count(), 2, tempoExecucao);
        QCOMPARE(gruposELegendas(*j.lista()), QStringList{"Estável: 1 exceção|Dois"});
        QCOMPARE(j.janela->verificacoesFeitas().front().excecoes.front().encontrado.isEmpty(),
                 false);
        QVERIFY(dialogos.chamadas.empty());
    }

    // Cancelling stops the check that runs, which ends with its databases cancelled as its
    // exceptions, and the checks not begun; closing the window does the same and starts
    // nothing more.
    void verificacoesInterrompidas_data()
    {
        QTest::addColumn<bool>("fechar");
        QTest::newRow("cancelled") << false;
        QTest::newRow("window closed") << true;
    }
    void verificacoesInterrompidas()
    {
        QFETCH(bool, fechar);
        TDialogosRoteirizados dialogos;
        TInstaladorDialogos instalador(dialogos);
        TJanelaSql j(bases({"Alfa", "Gama"}));
        QSignalSpy concluidas(j.janela.data(), &TForm2::verificacoesConcluidas);
        QSignalSpy guardadas(j.janela.data(), &TForm2::execucaoGuardada);
        QSignalSpy execucoes(j.janela.data(), &TForm2::execucaoConcluida);
        TVerificacao demorada;
        demorada.nome = QStringLiteral("Demorada");
        demorada.regra = TRegraVerificacao::SemLinhas;
        demorada.sql = sqlDemorado;
        TVerificacao outra = demorada;
        outra.nome = QStringLiteral("Outra");
        j.janela->executarVerificacoes({demorada, outra});
        QTest::qWait(300);
        auto *progresso = j.janela->findChild<QLabel *>("lblProgresso");
        QVERIFY2(
            progresso->toolTip().startsWith(QStringLiteral("Demorada (1 de 2) · 0 de 2 bases")),
            qPrintable(progresso->toolTip()));
        if (fechar)
            j.fechar();
        else
            QTest::mouseClick(j.janela->findChild<QPushButton *>("btnCancelar"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(execucoes.count(), 1, tempoExecucao);
        QTRY_COMPARE(guardadas.count(), 1);
        QVERIFY(j.aguardar());
        QTRY_COMPARE(concluidas.count(), 1);
        // Time for a next check to start, were one to start.
        QTest::qWait(200);
        QCOMPARE(execucoes.count(), 1);
        QCOMPARE(TMotorExecucao::execucoesEmAndamento(), 0);
        QCOMPARE(gruposELegendas(*j.lista()), QStringList{"Demorada: 2 exceções|Alfa,Gama"});
        const std::vector<TExecucaoGuardada> feitas =
            TArmazemExecucoes().listar(FPasta.compartilhamento());
        QCOMPARE(feitas.size(), std::size_t(1));
        QCOMPARE(feitas[0].verificacao, QStringLiteral("Demorada"));
        QCOMPARE(feitas[0].falhas, 2);
        QVERIFY(dialogos.chamadas.empty());
    }

    // A check file that is wrong is refused, naming it and its line, and nothing runs.
    void verificacaoMalformada()
    {
        TDialogosRoteirizados dialogos;
        TInstaladorDialogos instalador(dialogos);
        QVERIFY(QDir().mkpath(TVerificacao::pastaPadrao()));
        QFile arquivo(TVerificacao::pastaPadrao() + QStringLiteral("/ruim.verificacao"));
        QVERIFY(arquivo.open(QIODevice::WriteOnly));
        arquivo.write("[verificacao]\nnome = Ruim\nregra = quase\n[sql]\nselect 1 from "
                      "rdb$database\n");
        arquivo.close();
        TJanelaSql j(bases({"Alfa"}));
        QSignalSpy execucoes(j.janela.data(), &TForm2::execucaoConcluida);
        j.janela->findChild<QAction *>("acVerificacoes")->trigger();
        QCOMPARE(dialogos.chamadas.size(), std::size_t(1));
        QCOMPARE(dialogos.chamadas[0].icone, TIconeDialogo::Erro);
        QVERIFY2(dialogos.chamadas[0].texto.contains(QStringLiteral("ruim.verificacao")) &&
                     dialogos.chamadas[0].texto.contains(u'3'),
                 qPrintable(dialogos.chamadas[0].texto));
        QVERIFY(j.botao()->isEnabled());
        QTest::qWait(100);
        QCOMPARE(execucoes.count(), 0);
        // No folder of checks at all: it says where they are looked for.
        QVERIFY(QDir(TVerificacao::pastaPadrao()).removeRecursively());
        j.janela->findChild<QAction *>("acVerificacoes")->trigger();
        QCOMPARE(dialogos.chamadas.size(), std::size_t(2));
        QVERIFY2(dialogos.chamadas[1].texto.startsWith(QStringLiteral("Não há verificações em ")),
                 qPrintable(dialogos.chamadas[1].texto));
    }
};

QTEST_MAIN(TstSql)
#include "tst_sql.moc"
