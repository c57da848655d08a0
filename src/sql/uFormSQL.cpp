#include "sql/uFormSQL.h"

#include "controls/uTZamListView.h"
#include "execucao/formatosSaida.h"
#include "firebird/somenteLeitura.h"
#include "platform/arquivoTexto.h"
#include "platform/erros.h"
#include "platform/processos.h"
#include "sql/copiaTabulada.h"
#include "sql/execucaoSql.h"
#include "sql/formExecucoes.h"
#include "sql/listaNaTela.h"
#include "sql/painelDiferencas.h"
#include "ui/comum/dialogos.h"
#include "ui/comum/tamanhoBotao.h"

#include <QAction>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The program waits, as it quits, for the runs still being stored: one cut short would be lost
// (its file is only put in place whole); and for the threads that read or compare a run, which
// must not be left working while the program's statics go. Used on the user-interface thread
// only.
void aguardarAntesDeSair(QThread *trabalho)
{
    static QList<QPointer<QThread>> emCurso;
    static bool ligado = false;
    if (!ligado && QCoreApplication::instance()) {
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, []() {
            for (const QPointer<QThread> &thread : std::as_const(emCurso)) {
                if (thread)
                    thread->wait();
            }
            emCurso.clear();
        });
        ligado = true;
    }
    emCurso.removeAll(nullptr);
    emCurso << trabalho;
}

QWidget *comMargens(QWidget *conteudo, int margem)
{
    auto *caixa = new QWidget;
    auto *layout = new QVBoxLayout(caixa);
    layout->setContentsMargins(margem, margem, margem, margem);
    layout->setSpacing(0);
    layout->addWidget(conteudo);
    return caixa;
}

} // namespace

// A label of one line: a text wider than the label is cut short with "…" at its end, and
// shown whole as the tooltip.
class TForm2::TRotuloUmaLinha : public QLabel
{
public:
    void setTextoInteiro(const QString &texto)
    {
        FTexto = texto;
        setToolTip(texto);
        encurtar();
    }

protected:
    void resizeEvent(QResizeEvent *evento) override
    {
        QLabel::resizeEvent(evento);
        encurtar();
    }
    void changeEvent(QEvent *evento) override
    {
        QLabel::changeEvent(evento);
        if (evento->type() == QEvent::FontChange)
            encurtar();
    }

private:
    void encurtar()
    {
        setText(fontMetrics().elidedText(FTexto, Qt::ElideRight, contentsRect().width()));
    }

    QString FTexto;
};

class TForm2::TSaida : public ISaidaExecucao
{
public:
    explicit TSaida(TForm2 &janela)
        : FJanela(janela)
    {
    }
    void baseIniciada(const TResultadoBase &resultado) override
    {
        FJanela.aoIniciarBase(resultado);
    }
    void basesConcluidas(const TExecucao &, const std::vector<int> &posicoes) override
    {
        FJanela.aoConcluirBases(posicoes);
    }
    void execucaoConcluida(const TResumoExecucao &resumo) override
    {
        FJanela.aoConcluirExecucao(resumo);
    }

private:
    TForm2 &FJanela;
};

TForm2::TForm2(QWidget *AOwner)
    : QDialog(AOwner)
    , FSaida(std::make_unique<TSaida>(*this))
    , FMotor(*FSaida)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Executar SQL em Todas as Bases"));
    setModal(true);
    // A run after a run, the usual way of refining a query, finds the attachments of the
    // last one open and pays no login again.
    FMotor.manterAnexos();
    QFont fonte(QStringLiteral("Tahoma"));
    fonte.setPixelSize(11);
    setFont(fonte);

    edtSQL = new QPlainTextEdit;
    edtSQL->setObjectName(QStringLiteral("edtSQL"));
    QFont fonteSql(QStringLiteral("Consolas"));
    fonteSql.setStyleHint(QFont::Monospace);
    fonteSql.setPixelSize(13);
    edtSQL->setFont(fonteSql);
    // Tab leaves the box, as in every other box of the window: SQL needs no tab character.
    edtSQL->setTabChangesFocus(true);
    // The last text run, or the sample the first time.
    edtSQL->setPlainText(FHistorico.textos().value(0, sqlInicial));
    edtSQL->installEventFilter(this);

    Panel1 = new QFrame;
    Panel1->setObjectName(QStringLiteral("Panel1"));
    btnExecutarSql = new QPushButton(QStringLiteral("Executar"));
    btnExecutarSql->setObjectName(QStringLiteral("btnExecutarSql"));
    // Enter belongs to the SQL box.
    btnExecutarSql->setAutoDefault(false);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"));
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnCancelar->setAutoDefault(false);
    btnCancelar->setEnabled(false);
    btnExportar = new QPushButton(QStringLiteral("Exportar…"));
    btnExportar->setObjectName(QStringLiteral("btnExportar"));
    btnExportar->setAutoDefault(false);
    btnExportar->setEnabled(false);
    btnRepetir = new QPushButton(QStringLiteral("Repetir nas que falharam"));
    btnRepetir->setObjectName(QStringLiteral("btnRepetir"));
    btnRepetir->setAutoDefault(false);
    btnRepetir->setEnabled(false);
    btnHistorico = new QToolButton;
    btnHistorico->setObjectName(QStringLiteral("btnHistorico"));
    btnHistorico->setText(QStringLiteral("Histórico"));
    btnHistorico->setPopupMode(QToolButton::InstantPopup);
    mnHistorico = new QMenu(btnHistorico);
    mnHistorico->setObjectName(QStringLiteral("mnHistorico"));
    mnHistorico->setToolTipsVisible(true);
    btnHistorico->setMenu(mnHistorico);
    lblProgresso = new TRotuloUmaLinha;
    lblProgresso->setObjectName(QStringLiteral("lblProgresso"));
    lblProgresso->setTextFormat(Qt::PlainText);
    // The label takes the room the buttons and the grouping box leave, never more, and keeps
    // it while hidden between runs: the grouping box does not move.
    QSizePolicy espacoProgresso(QSizePolicy::Ignored, QSizePolicy::Preferred);
    espacoProgresso.setRetainSizeWhenHidden(true);
    lblProgresso->setSizePolicy(espacoProgresso);
    lblProgresso->hide();
    cbAgrupamento = new QComboBox;
    cbAgrupamento->setObjectName(QStringLiteral("cbAgrupamento"));
    cbAgrupamento->addItems({QStringLiteral("Agrupar por Base de Dados"),
                             QStringLiteral("Agrupar por Resultado"),
                             QStringLiteral("Agrupar por Diferença")});
    // The grouping this user chose the last time.
    cbAgrupamento->setCurrentIndex(FPreferencias.agrupamento().value_or(agruparPorResultado));
    FAgrupamento = cbAgrupamento->currentIndex();
    // As wide as its longest text in the font of the moment, which a fixed width is not.
    cbAgrupamento->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    cbAgrupamento->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *layoutBarra = new QHBoxLayout(Panel1);
    layoutBarra->setContentsMargins(8, 8, 8, 8);
    layoutBarra->setSpacing(6);
    for (QWidget *parte : std::initializer_list<QWidget *>{btnExecutarSql, btnCancelar, btnExportar,
                                                           btnRepetir, btnHistorico})
        layoutBarra->addWidget(parte);
    layoutBarra->addWidget(lblProgresso, 1);
    layoutBarra->addWidget(cbAgrupamento);
    Panel1->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    ZamListView1 = new TZamListView;
    ZamListView1->setObjectName(QStringLiteral("ZamListView1"));
    ZamListView1->setGroupView(true);
    ZamListView1->ZamAgruparColumnClick = false;
    ZamListView1->ZamOrdenarColumnClick = false;
    ZamListView1->DesabilitarBusca = false;
    // Rows are picked to be copied, with Shift and Ctrl as anywhere else.
    ZamListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    mnCopiarLinhas = new QAction(QStringLiteral("Copiar"), ZamListView1);
    mnCopiarLinhas->setObjectName(QStringLiteral("mnCopiarLinhas"));
    mnCopiarLinhas->setShortcut(QKeySequence::Copy);
    // Ctrl+C in the SQL box copies the text there.
    mnCopiarLinhas->setShortcutContext(Qt::WidgetShortcut);
    ZamListView1->addAction(mnCopiarLinhas);
    mnCompararCom = new QAction(QStringLiteral("Comparar com…"), ZamListView1);
    mnCompararCom->setObjectName(QStringLiteral("mnCompararCom"));
    mnCompararCom->setEnabled(false);
    ZamListView1->addAction(mnCompararCom);
    mnCompararMaioria = new QAction(QStringLiteral("Comparar com a maioria"), ZamListView1);
    mnCompararMaioria->setObjectName(QStringLiteral("mnCompararMaioria"));
    mnCompararMaioria->setEnabled(false);
    ZamListView1->addAction(mnCompararMaioria);
    ZamListView1->setContextMenuPolicy(Qt::ActionsContextMenu);
    pnDiferencas = new TPainelDiferencas;

    auto *baixo = new QWidget;
    auto *layoutBaixo = new QVBoxLayout(baixo);
    layoutBaixo->setContentsMargins(0, 0, 0, 0);
    layoutBaixo->setSpacing(0);
    layoutBaixo->addWidget(comMargens(Panel1, 3));
    // The pane stands in the splitter itself: hidden, it takes its handle with it.
    SplitterResultado = new QSplitter(Qt::Vertical);
    SplitterResultado->setObjectName(QStringLiteral("SplitterResultado"));
    SplitterResultado->setChildrenCollapsible(false);
    SplitterResultado->setHandleWidth(3);
    SplitterResultado->addWidget(comMargens(ZamListView1, 3));
    SplitterResultado->addWidget(pnDiferencas);
    SplitterResultado->setStretchFactor(0, 2);
    SplitterResultado->setStretchFactor(1, 1);
    layoutBaixo->addWidget(SplitterResultado, 1);
    lblResumo = new QLabel;
    lblResumo->setObjectName(QStringLiteral("lblResumo"));
    lblResumo->setTextFormat(Qt::PlainText);
    lblResumo->hide();
    // What there is to do with runs, stored and compared, beside the summary of the one on
    // screen.
    btnExecucoes = new QToolButton;
    btnExecucoes->setObjectName(QStringLiteral("btnExecucoes"));
    btnExecucoes->setText(QStringLiteral("Execuções"));
    btnExecucoes->setPopupMode(QToolButton::InstantPopup);
    btnExecucoes->setToolButtonStyle(Qt::ToolButtonTextOnly);
    mnExecucoes = new QMenu(btnExecucoes);
    mnExecucoes->setObjectName(QStringLiteral("mnExecucoes"));
    acExecucoes = mnExecucoes->addAction(QStringLiteral("Execuções…"));
    acExecucoes->setObjectName(QStringLiteral("acExecucoes"));
    acCompararAnterior = mnExecucoes->addAction(QStringLiteral("Comparar com a anterior"));
    acCompararAnterior->setObjectName(QStringLiteral("acCompararAnterior"));
    mnExecucoes->addSeparator();
    acSalvarVerificacao = mnExecucoes->addAction(QStringLiteral("Salvar como verificação…"));
    acSalvarVerificacao->setObjectName(QStringLiteral("acSalvarVerificacao"));
    acVerificacoes = mnExecucoes->addAction(QStringLiteral("Verificações…"));
    acVerificacoes->setObjectName(QStringLiteral("acVerificacoes"));
    acPastaVerificacoes = mnExecucoes->addAction(QStringLiteral("Pasta das verificações…"));
    acPastaVerificacoes->setObjectName(QStringLiteral("acPastaVerificacoes"));
    btnExecucoes->setMenu(mnExecucoes);
    // Room for the menu's arrow beside the text.
    btnExecucoes->setMinimumWidth(
        btnExecucoes->fontMetrics().horizontalAdvance(btnExecucoes->text()) + 24);
    auto *rodape = new QWidget;
    rodape->setObjectName(QStringLiteral("pnRodape"));
    auto *layoutRodape = new QHBoxLayout(rodape);
    layoutRodape->setContentsMargins(3, 0, 3, 3);
    layoutRodape->setSpacing(6);
    layoutRodape->addWidget(lblResumo, 1);
    layoutRodape->addStretch(0);
    layoutRodape->addWidget(btnExecucoes);
    layoutBaixo->addWidget(rodape);

    Splitter1 = new QSplitter(Qt::Vertical);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(3);
    Splitter1->setOpaqueResize(true);
    Splitter1->setChildrenCollapsible(false);
    Splitter1->addWidget(comMargens(edtSQL, 3));
    Splitter1->addWidget(baixo);
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Splitter1);
    // Now that they are in the window, in its font.
    ajustarBotoes();

    // The size this user left the window at, within the screen it opens on.
    const QScreen *tela = AOwner ? AOwner->screen() : QGuiApplication::primaryScreen();
    QSize cliente(866, 553);
    if (const std::optional<QSize> tamanho = FPreferencias.tamanho())
        cliente = tela ? tamanho->boundedTo(tela->availableGeometry().size()) : *tamanho;
    resize(cliente);
    Splitter1->setSizes({142 + 2 * 3, cliente.height() - (142 + 2 * 3) - 3});
    // Centred on the screen, not over the owner.
    if (tela)
        move(tela->availableGeometry().center() -
             QPoint(cliente.width() / 2, cliente.height() / 2));

    connect(btnExecutarSql, &QPushButton::clicked, this,
            [this]() { executarProtegido(this, [this]() { btnExecutarSqlClick(); }); });
    connect(btnCancelar, &QPushButton::clicked, this,
            [this]() { executarProtegido(this, [this]() { btnCancelarClick(); }); });
    connect(btnExportar, &QPushButton::clicked, this,
            [this]() { executarProtegido(this, [this]() { btnExportarClick(); }); });
    connect(btnRepetir, &QPushButton::clicked, this,
            [this]() { executarProtegido(this, [this]() { btnRepetirClick(); }); });
    connect(mnCopiarLinhas, &QAction::triggered, this,
            [this]() { executarProtegido(this, [this]() { mnCopiarLinhasClick(); }); });
    connect(mnCompararCom, &QAction::triggered, this,
            [this]() { executarProtegido(this, [this]() { mnCompararComClick(); }); });
    connect(mnCompararMaioria, &QAction::triggered, this,
            [this]() { executarProtegido(this, [this]() { mnCompararMaioriaClick(); }); });
    connect(acExecucoes, &QAction::triggered, this,
            [this]() { executarProtegido(this, [this]() { btnExecucoesClick(); }); });
    connect(acCompararAnterior, &QAction::triggered, this,
            [this]() { executarProtegido(this, [this]() { acCompararAnteriorClick(); }); });
    connect(acSalvarVerificacao, &QAction::triggered, this,
            [this]() { executarProtegido(this, [this]() { acSalvarVerificacaoClick(); }); });
    connect(acVerificacoes, &QAction::triggered, this,
            [this]() { executarProtegido(this, [this]() { acVerificacoesClick(); }); });
    connect(acPastaVerificacoes, &QAction::triggered, this,
            [this]() { executarProtegido(this, [this]() { acPastaVerificacoesClick(); }); });
    // Another grouping shows the same run again, at once: nothing runs again.
    connect(cbAgrupamento, &QComboBox::currentIndexChanged, this,
            [this]() { executarProtegido(this, [this]() { mostrarExecucao(); }); });
    // A comparison or the checks leave the screen for the grouping chosen, the one the box
    // already shows too.
    connect(cbAgrupamento, &QComboBox::activated, this, [this]() {
        executarProtegido(this, [this]() {
            if (FAgrupamento != cbAgrupamento->currentIndex() && !FMotor.emExecucao())
                mostrarExecucao();
        });
    });
    connect(ZamListView1->selectionModel(), &QItemSelectionModel::currentChanged, this, [this]() {
        executarProtegido(this, [this]() {
            if (FAgrupamento == mostrarComparacao)
                mostrarLinhasComparadas();
            else
                mostrarLinhasDiferentes();
            atualizarComparacao();
        });
    });
    // The keys of "Executar", wherever the focus is in the window. They go through the button,
    // which does nothing while it is disabled: one run at a time.
    acExecutar = new QAction(this);
    acExecutar->setObjectName(QStringLiteral("acExecutar"));
    acExecutar->setShortcuts({QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_Return),
                              QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    addAction(acExecutar);
    connect(acExecutar, &QAction::triggered, btnExecutarSql, &QPushButton::click);
    connect(mnHistorico, &QMenu::aboutToShow, this, &TForm2::preencherMenuHistorico);
    FRelogioProgresso.setInterval(250);
    connect(&FRelogioProgresso, &QTimer::timeout, this, &TForm2::mostrarProgresso);
    habilitarBotoes();
}

TForm2::~TForm2()
{
    // The engine goes with the window: its run is cancelled and reports nothing more; the
    // counter takes its databases out of ThreadsAtivas.
}

void TForm2::setPaths(const std::vector<TZamDadosItemPtr> &paths)
{
    // Another catalogue or data folder: its databases are not the ones the attachments
    // were kept for.
    if (paths != FPaths) {
        FMotor.fecharAnexos();
        // The reference was a database of the other list, by its position there.
        FReferencia = -1;
    }
    FPaths = paths;
}

int TForm2::ThreadsAtivas()
{
    return FThreadsAtivas;
}

void TForm2::btnExecutarSqlClick()
{
    const QString sql = edtSQL->toPlainText();
    // A text that may not run is refused here, before the list of the last run is cleared.
    textoSomenteLeitura(sql);
    comecarExecucao(sql);
    // Written while the first databases log in, not before they start.
    FHistorico.registrar(sql);
}

void TForm2::recomecarLista()
{
    // No column, group or count of an earlier showing carries over.
    ZamListView1->clearItems();
    ZamListView1->clearGroups();
    ZamListView1->clearColumns();
    FPorBase.reset();
    FPorResultado.reset();
    FDiferencas = TDiferencas();
    ++FCalculoDiferencas;
    pnDiferencas->limpar();
    if (FAgrupamento == agruparPorBase)
        FPorBase = std::make_unique<TExecutaSqlsPorBase>(*ZamListView1);
    else if (FAgrupamento == agruparPorResultado)
        FPorResultado = std::make_unique<TExecutaSqlsPorResultado>(*ZamListView1);
}

void TForm2::mostrarExecucao()
{
    FAgrupamento = cbAgrupamento->currentIndex();
    FComparacao.reset();
    recomecarLista();
    // The databases that have ended, in the order they ended, as a run shows them.
    const std::vector<int> &concluidos = FExecucao.ordemDeChegada();
    if (concluidos.empty()) {
        // Nothing to show yet: the list stays without columns, as at the start of a run.
    } else if (FPorBase) {
        FPorBase->adicionar(FExecucao, concluidos);
    } else if (FPorResultado) {
        // Filed slice by slice, as in a run, so that a large run does not freeze the window.
        FPorResultado->adicionar(FExecucao, concluidos);
    }
    // A run whose end waited for the list the grouping replaced ends with this one.
    if (FFimPendente)
        encerrarQuandoArquivado();
    else if (FAgrupamento == agruparPorDiferenca && FExecucao.completa() && !FExecucao.vazia())
        calcularDiferencas();
    atualizarComparacao();
}

void TForm2::calcularDiferencas()
{
    const quint64 calculo = ++FCalculoDiferencas;
    // The thread works on its own copy: the rows' texts are shared, not copied.
    auto resultados = std::make_shared<const std::vector<TResultadoBase>>(FExecucao.resultados());
    const TOpcoesDiferenca opcoes{textoTemOrdem(FExecucao.sql()), FReferencia};
    auto diferencas = std::make_shared<TDiferencas>();
    QThread *calculadora = QThread::create([resultados, opcoes, diferencas]() {
        *diferencas = ::agruparPorDiferenca(*resultados, opcoes);
    });
    connect(calculadora, &QThread::finished, calculadora, &QObject::deleteLater);
    aguardarAntesDeSair(calculadora);
    // A window closed meanwhile gets nothing; a later grouping makes this one stale.
    connect(calculadora, &QThread::finished, this, [this, calculo, diferencas]() {
        if (calculo == FCalculoDiferencas && FAgrupamento == agruparPorDiferenca)
            executarProtegido(this, [&]() { mostrarDiferencas(*diferencas); });
    });
    calculadora->start();
}

void TForm2::mostrarDiferencas(const TDiferencas &diferencas)
{
    FDiferencas = diferencas;
    TExecutaSqlsPorDiferenca::mostrar(listaApresentada(*ZamListView1), FDiferencas,
                                      FExecucao.resultados());
    mostrarResumo();
    Q_EMIT diferencasMostradas();
}

int TForm2::baseAtual() const
{
    const int linha = ZamListView1->focusedIndex();
    if (linha < 0)
        return -1;
    if (FAgrupamento == agruparPorDiferenca)
        return TExecutaSqlsPorDiferenca::baseDaLinha(ZamListView1->dados(), linha);
    if (FAgrupamento == mostrarComparacao) {
        const int comparada =
            TExecutaSqlsPorComparacao::comparadaDaLinha(ZamListView1->dados(), linha);
        return comparada >= 0 && FComparacao ? FComparacao->bases[std::size_t(comparada)].atual
                                             : -1;
    }
    if (FAgrupamento == mostrarVerificacoes)
        return -1;
    // By database a row stands under its database's name; by result it is that name.
    QString nome = ZamListView1->item(linha).Caption;
    if (FAgrupamento == agruparPorBase) {
        const TZamListGroup *grupo = ZamListView1->groupById(ZamListView1->grupoDaLinha(linha));
        nome = grupo ? grupo->Header : QString();
    }
    for (const TResultadoBase &r : FExecucao.resultados()) {
        if (r.nome == nome)
            return r.indice;
    }
    return -1;
}

void TForm2::atualizarComparacao()
{
    const int base = FMotor.emExecucao() ? -1 : baseAtual();
    mnCompararCom->setEnabled(base >= 0 && !FExecucao.resultados()[std::size_t(base)].falhou());
    mnCompararCom->setText(base >= 0 ? QStringLiteral("Comparar com %1")
                                           .arg(FExecucao.resultados()[std::size_t(base)].nome)
                                           .replace(u'&', QStringLiteral("&&"))
                                     : QStringLiteral("Comparar com…"));
    mnCompararMaioria->setEnabled(!FMotor.emExecucao() && FReferencia >= 0);
}

void TForm2::mnCompararComClick()
{
    const int base = baseAtual();
    if (base < 0 || FMotor.emExecucao())
        return;
    FReferencia = base;
    if (cbAgrupamento->currentIndex() != agruparPorDiferenca)
        cbAgrupamento->setCurrentIndex(agruparPorDiferenca);
    else
        mostrarExecucao();
}

void TForm2::mnCompararMaioriaClick()
{
    if (FMotor.emExecucao())
        return;
    FReferencia = -1;
    if (FAgrupamento == agruparPorDiferenca)
        mostrarExecucao();
    atualizarComparacao();
}

void TForm2::mostrarLinhasDiferentes()
{
    const int base = FAgrupamento == agruparPorDiferenca ? baseAtual() : -1;
    const int grupo = base >= 0 && std::size_t(base) < FDiferencas.grupoDaBase.size()
                          ? FDiferencas.grupoDaBase[std::size_t(base)]
                          : -1;
    const int modelo = FDiferencas.grupoModelo();
    if (grupo < 0 || modelo < 0 || grupo == modelo ||
        FDiferencas.grupos[std::size_t(grupo)].falhou()) {
        pnDiferencas->limpar();
        return;
    }
    // Against the reference itself, or the first database of the majority.
    const int doModelo = FDiferencas.referencia >= 0
                             ? FDiferencas.referencia
                             : FDiferencas.grupos[std::size_t(modelo)].bases.front();
    const TResultadoBase &resultado = FExecucao.resultados()[std::size_t(base)];
    const TResultadoBase &daReferencia = FExecucao.resultados()[std::size_t(doModelo)];
    const bool estavaOculto = pnDiferencas->isHidden();
    pnDiferencas->mostrar(
        resultado.nome, FDiferencas.referencia >= 0 ? daReferencia.nome : QStringLiteral("maioria"),
        resultado.campos, linhasDiferentes(resultado, daReferencia));
    // A third of the room the list had, the first time it shows.
    if (estavaOculto) {
        const int altura = SplitterResultado->height();
        SplitterResultado->setSizes({altura - altura / 3, altura / 3});
    }
}

void TForm2::iniciarExecucao(const std::vector<int> &posicoes, bool confiarNasRotinas)
{
    lblResumo->hide();
    lblProgresso->show();
    FAvisoGuarda.clear();
    TOpcoesExecucao opcoes;
    opcoes.confiarNasRotinas = confiarNasRotinas;
    FConfiandoNasRotinas = confiarNasRotinas;
    // Every field of every row: the run can then be shown in any grouping.
    FMotor.iniciar(FExecucao, lerComoTexto(QLocale()), opcoes, posicoes);
    FAtivas.iniciar(FMotor.total());
    habilitarBotoes();
    atualizarComparacao();
    FRelogioProgresso.start();
    mostrarProgresso();
}

void TForm2::habilitarBotoes()
{
    // Between two checks the engine rests for a moment; the window does not.
    const bool ocioso = !ocupada();
    btnExecutarSql->setEnabled(ocioso);
    btnCancelar->setEnabled(!ocioso);
    btnExportar->setEnabled(ocioso && !FExecucao.ordemDeChegada().empty());
    // The databases of a stored run are names only: nothing to connect to.
    btnRepetir->setEnabled(ocioso && !FAbertaDoArmazem && !FExecucao.falhas().empty());
    acExecucoes->setEnabled(ocioso);
    acCompararAnterior->setEnabled(ocioso && !FExecucao.ordemDeChegada().empty());
    acSalvarVerificacao->setEnabled(ocioso);
    acVerificacoes->setEnabled(ocioso);
}

void TForm2::btnRepetirClick()
{
    repetirBases(FExecucao.falhas(), false);
}

void TForm2::repetirBases(const std::vector<int> &indices, bool confiarNasRotinas)
{
    if (indices.empty())
        return;
    iniciarExecucao(indices, confiarNasRotinas);
    // The list shows what stays, in the order it came, and the databases run again join it
    // as they answer.
    mostrarExecucao();
}

std::vector<int> TForm2::basesRecusadasPorRotina() const
{
    std::vector<int> recusadas;
    for (const int i : FExecucao.falhas()) {
        if (FExecucao.resultados()[std::size_t(i)].recusadaPorRotina)
            recusadas.push_back(i);
    }
    return recusadas;
}

bool TForm2::confirmarRotinas(const std::vector<int> &recusadas)
{
    std::vector<std::pair<QString, QString>> motivos;
    for (const int i : recusadas) {
        const TResultadoBase &r = FExecucao.resultados()[std::size_t(i)];
        motivos.emplace_back(r.nome, r.erro);
    }
    QString texto = textoDasFalhas(motivos, FExecucao.resumo(0).bases);
    texto += QStringLiteral("\n\nA consulta usa rotinas ou views que podem alterar dados. "
                            "Executar nessas bases mesmo assim? O que as rotinas alterarem "
                            "não será desfeito.");
    return dialogos().perguntar(this, QStringLiteral("Rotinas que podem alterar dados"), texto);
}

void TForm2::btnExportarClick()
{
    const std::optional<QString> arquivo = dialogos().escolherArquivoParaGravar(
        this, QStringLiteral("Exportar resultados"), QStringLiteral("resultados.csv"),
        QStringLiteral("Texto CSV (*.csv)"));
    if (!arquivo)
        return;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // A spreadsheet on a Brazilian desktop reads UTF-8 only with its mark.
    buffer.write("\xEF\xBB\xBF");
    static const TAgrupamentoSaida agrupamentos[] = {
        TAgrupamentoSaida::Base, TAgrupamentoSaida::Resultado, TAgrupamentoSaida::Diferenca};
    // A comparison or the checks are exported as the run in the grouping of the box.
    TGravadorResultados gravador(TFormatoSaida::Csv, agrupamentos[cbAgrupamento->currentIndex()],
                                 buffer);
    gravador.setOpcoesDiferenca({textoTemOrdem(FExecucao.sql()), FReferencia});
    // In the order they ended, as zamdados-sql is told of them.
    gravador.adicionar(FExecucao, FExecucao.ordemDeChegada());
    gravador.concluir(FExecucao);
    gravarBytes(*arquivo, buffer.data());
}

QString TForm2::textoParaCopiar() const
{
    QStringList cabecalho;
    if (FAgrupamento == agruparPorBase) {
        cabecalho << QStringLiteral("base");
        for (int c = 0; c < ZamListView1->columnCount(); ++c)
            cabecalho << ZamListView1->column(c).Caption;
    } else if (FAgrupamento == mostrarComparacao) {
        cabecalho << QStringLiteral("mudança") << QStringLiteral("base")
                  << QStringLiteral("descrição");
    } else if (FAgrupamento == mostrarVerificacoes) {
        cabecalho << QStringLiteral("verificação") << QStringLiteral("base")
                  << QStringLiteral("esperado") << QStringLiteral("encontrado");
    } else {
        cabecalho << (FAgrupamento == agruparPorResultado ? QStringLiteral("valor")
                                                          : QStringLiteral("grupo"))
                  << QStringLiteral("base");
    }
    const QItemSelectionModel *selecao = ZamListView1->selectionModel();
    return copiaAgrupada(*ZamListView1, cabecalho, selecao->selectedRows(),
                         selecao->currentIndex());
}

void TForm2::mnCopiarLinhasClick()
{
    const QString texto = textoParaCopiar();
    if (!texto.isEmpty())
        QGuiApplication::clipboard()->setText(texto);
}

void TForm2::preencherMenuHistorico()
{
    mnHistorico->clear();
    const QStringList &textos = FHistorico.textos();
    if (textos.isEmpty()) {
        mnHistorico->addAction(QStringLiteral("(vazio)"))->setEnabled(false);
        return;
    }
    for (int i = 0; i < textos.size(); ++i) {
        // One line per text; the whole text shows as its tooltip.
        QString linha = textos.at(i).simplified();
        if (linha.size() > 80)
            linha = linha.left(79) + u'…';
        // A "&" would mark a shortcut letter.
        linha.replace(u'&', QStringLiteral("&&"));
        QAction *acao = mnHistorico->addAction(linha);
        acao->setToolTip(textos.at(i));
        connect(acao, &QAction::triggered, this,
                [this, i]() { mostrarDoHistorico(FHistorico.escolher(i, edtSQL->toPlainText())); });
    }
}

void TForm2::mostrarDoHistorico(const std::optional<QString> &texto)
{
    if (!texto)
        return;
    edtSQL->setPlainText(*texto);
    edtSQL->moveCursor(QTextCursor::End);
}

bool TForm2::eventFilter(QObject *objeto, QEvent *evento)
{
    if (objeto == edtSQL && evento->type() == QEvent::KeyPress) {
        const auto *tecla = static_cast<QKeyEvent *>(evento);
        const Qt::KeyboardModifiers modificadores = tecla->modifiers() & ~Qt::KeypadModifier;
        if (modificadores == Qt::ControlModifier &&
            (tecla->key() == Qt::Key_Up || tecla->key() == Qt::Key_Down)) {
            mostrarDoHistorico(tecla->key() == Qt::Key_Up
                                   ? FHistorico.anterior(edtSQL->toPlainText())
                                   : FHistorico.seguinte());
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

void TForm2::btnCancelarClick()
{
    // The checks not begun are not begun; the one running ends cancelled.
    FFilaVerificacoes.clear();
    FMotor.cancelar();
    btnCancelar->setEnabled(false);
    mostrarProgresso();
}

void TForm2::ajustarBotoes()
{
    const QSize botao(75, 25);
    for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{btnExecutarSql, btnCancelar,
                                                                       btnExportar, btnHistorico})
        b->setFixedSize(tamanhoPeloTexto(*b, botao));
    btnRepetir->setFixedSize(tamanhoPeloTexto(*btnRepetir, QSize(150, 25)));
}

void TForm2::changeEvent(QEvent *evento)
{
    QDialog::changeEvent(evento);
    // The buttons have the new font or style by now: the window hears of it after them. The
    // window's own font is set before its buttons are made.
    const bool feitos = btnHistorico != nullptr;
    if (feitos && (evento->type() == QEvent::FontChange || evento->type() == QEvent::StyleChange))
        ajustarBotoes();
}

void TForm2::keyPressEvent(QKeyEvent *evento)
{
    // The context-menu key, or Shift+F10, opens the list's menu at its current row.
    const Qt::KeyboardModifiers modificadores = evento->modifiers() & ~Qt::KeypadModifier;
    if (ZamListView1->hasFocus() &&
        ((evento->key() == Qt::Key_Menu && modificadores == Qt::NoModifier) ||
         (evento->key() == Qt::Key_F10 && modificadores == Qt::ShiftModifier))) {
        const QRect linha = ZamListView1->visualRect(ZamListView1->currentIndex());
        const QPoint ponto =
            linha.isValid() ? linha.bottomLeft() + QPoint(linha.height(), 0) : QPoint(0, 0);
        QMenu::exec(ZamListView1->actions(), ZamListView1->viewport()->mapToGlobal(ponto), nullptr,
                    ZamListView1);
        evento->accept();
        return;
    }
    // Esc during a run stops the run and the window stays; closing the window stops it too.
    if (evento->key() == Qt::Key_Escape && evento->modifiers() == Qt::NoModifier &&
        FMotor.emExecucao()) {
        executarProtegido(this, [this]() { btnCancelarClick(); });
        evento->accept();
        return;
    }
    QDialog::keyPressEvent(evento);
}

void TForm2::done(int resultado)
{
    FFilaVerificacoes.clear();
    FMotor.cancelar();
    FMotor.fecharAnexos();
    // For the next opening; a maximised window keeps the size it had before.
    const bool cheia = windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
    FPreferencias.gravar(cbAgrupamento->currentIndex(), cheia ? normalGeometry().size() : size());
    QDialog::done(resultado);
}

void TForm2::aoIniciarBase(const TResultadoBase &resultado)
{
    if (FPorBase)
        FPorBase->baseIniciada(resultado);
}

void TForm2::aoConcluirBases(const std::vector<int> &posicoes)
{
    FAtivas.terminaram(int(posicoes.size()));
    executarProtegido(this, [&]() {
        if (FPorBase)
            FPorBase->adicionar(FExecucao, posicoes);
        else if (FPorResultado)
            FPorResultado->adicionar(FExecucao, posicoes);
    });
}

void TForm2::aoConcluirExecucao(const TResumoExecucao &resumo)
{
    FMsExecucao = resumo.ms;
    // The list is whole when the run says it has ended: grouped by result, the records still
    // waiting are filed slice by slice first, so that a very large result does not freeze
    // the window at its end.
    FFimPendente = true;
    encerrarQuandoArquivado();
}

void TForm2::encerrarQuandoArquivado()
{
    if (FPorResultado)
        FPorResultado->quandoArquivado([this]() { encerrarExecucao(); });
    else
        encerrarExecucao();
}

void TForm2::encerrarExecucao()
{
    FFimPendente = false;
    FAtivas.abandonar();
    FRelogioProgresso.stop();
    habilitarBotoes();
    atualizarComparacao();
    // The summary under the list says it all now.
    lblProgresso->hide();
    mostrarResumo();
    lblResumo->show();
    if (FAgrupamento == agruparPorDiferenca)
        calcularDiferencas();
    if (FVerificacaoAtual) {
        // A check runs as it is: what fails, a refused routine too, is an exception of it.
        concluirVerificacao();
        Q_EMIT execucaoConcluida();
        return;
    }
    // A window closed during its run has nobody left to tell.
    const std::vector<int> recusadas =
        isVisible() && !FConfiandoNasRotinas ? basesRecusadasPorRotina() : std::vector<int>();
    if (FPorBase && isVisible())
        mostrarFalhas();
    // The databases refused for a routine run again, trusting it, only when the user says so
    // with the routines named; the run goes on then, and ends with them.
    if (!recusadas.empty() && confirmarRotinas(recusadas)) {
        repetirBases(recusadas, true);
        return;
    }
    guardarExecucao(QString());
    Q_EMIT execucaoConcluida();
}

void TForm2::mostrarProgresso()
{
    if (!FMotor.emExecucao())
        return;
    // Which check runs, of how many, when checks run.
    const QString verificacao =
        FVerificacaoAtual ? QStringLiteral("%1 (%2 de %3) · ")
                                .arg(FVerificacaoAtual->nome)
                                .arg(FVerificacoesFeitas.size() + 1)
                                .arg(FVerificacoesFeitas.size() + 1 + FFilaVerificacoes.size())
                          : QString();
    lblProgresso->setTextoInteiro(
        verificacao +
        QStringLiteral("%1 de %2 bases · %3 falhas · %4 s%5")
            .arg(FMotor.concluidas())
            .arg(FMotor.total())
            .arg(FMotor.falhas())
            .arg(FMotor.decorridoMs() / 1000)
            .arg(btnCancelar->isEnabled() ? QString() : QStringLiteral(" · cancelando")));
}

void TForm2::mostrarResumo()
{
    // The whole run on screen, a repetition's databases where they ended the last time.
    QString texto = FExecucao.resumo(FMsExecucao).texto();
    if (FAgrupamento == mostrarVerificacoes) {
        int comExcecoes = 0;
        for (const TExcecoesDaVerificacao &feita : FVerificacoesFeitas)
            comExcecoes += feita.excecoes.empty() ? 0 : 1;
        texto = contagem(qint64(FVerificacoesFeitas.size()), QStringLiteral("verificação"),
                         QStringLiteral("verificações")) +
                QStringLiteral(" · %1 com exceções").arg(comExcecoes);
    }
    if (FAbertaDoArmazem && FGuardada)
        texto = QStringLiteral("Execução guardada de %1 · ")
                    .arg(TListaExecucoes::dataDe(FGuardada->quando)) +
                texto;
    if (FAgrupamento == agruparPorDiferenca && !FDiferencas.avisoReferencia.isEmpty())
        texto += QStringLiteral(" · ") + FDiferencas.avisoReferencia;
    if (FAgrupamento == mostrarComparacao && FComparacao)
        texto += QStringLiteral(" · comparada com a execução de %1")
                     .arg(TListaExecucoes::dataDe(FComparacao->dadosAnterior.quando));
    if (!FAvisoGuarda.isEmpty())
        texto += QStringLiteral(" · ") + FAvisoGuarda;
    lblResumo->setText(texto);
    lblResumo->setToolTip(texto);
}

void TForm2::mostrarFalhas()
{
    // The results on screen hold the failures of this run only: a repetition takes the
    // earlier ones out. The databases the user cancelled are not reported.
    std::vector<std::pair<QString, QString>> falhas;
    // Those refused for a routine are asked about on their own.
    for (const int i : FExecucao.falhas()) {
        const TResultadoBase &r = FExecucao.resultados()[std::size_t(i)];
        if (!r.cancelada && (!r.recusadaPorRotina || FConfiandoNasRotinas))
            falhas.emplace_back(r.nome, r.erro);
    }
    if (falhas.empty())
        return;
    dialogos().mensagem(this, QStringLiteral("Erro"), textoDasFalhas(falhas, FMotor.total()),
                        TIconeDialogo::Erro);
}

QString TForm2::pastaDaExecucao() const
{
    if (FAbertaDoArmazem && FGuardada)
        return FGuardada->pasta;
    for (const TZamDadosItemPtr &registro : FPaths) {
        if (registro && registro->host())
            return registro->host()->compartilhamento();
    }
    return QString();
}

void TForm2::guardarExecucao(const QString &verificacao)
{
    // Nothing ran: there is nothing to keep. A stored run shown is stored already.
    if (FExecucao.vazia() || FAbertaDoArmazem)
        return;
    TExecucaoGuardada dados;
    dados.pasta = pastaDaExecucao();
    dados.sql = FExecucao.sql();
    dados.quando = FInicio.isValid() ? FInicio : QDateTime::currentDateTimeUtc();
    const TResumoExecucao resumo = FExecucao.resumo(FMsExecucao);
    dados.ms = resumo.ms;
    dados.bases = resumo.bases;
    dados.comResultado = resumo.comResultado;
    dados.falhas = resumo.falhas;
    dados.verificacao = verificacao;
    // The thread works on its own copy (the rows' texts are shared, not copied), in the store
    // of the moment: a test or the user may point the data folder elsewhere later.
    auto execucao = std::make_shared<const TExecucao>(FExecucao);
    auto armazem = std::make_shared<const TArmazemExecucoes>();
    auto guardada = std::make_shared<TExecucaoGuardada>(std::move(dados));
    auto erro = std::make_shared<QString>();
    QThread *gravadora = QThread::create([execucao, armazem, guardada, erro]() {
        baixarPrioridadeDaThread();
        try {
            *guardada = armazem->guardar(*guardada, *execucao);
        } catch (...) {
            *erro = mensagemDaExcecao(std::current_exception());
        }
    });
    connect(gravadora, &QThread::finished, gravadora, &QObject::deleteLater);
    // A window closed meanwhile hears nothing; another run on screen takes no mark of this one.
    const quint64 geracao = FGeracao;
    connect(gravadora, &QThread::finished, this, [this, geracao, guardada, erro]() {
        const bool ok = erro->isEmpty();
        if (!ok)
            qWarning("%s", qPrintable(*erro));
        if (geracao == FGeracao) {
            if (ok)
                FGuardada = *guardada;
            else
                FAvisoGuarda = QStringLiteral("execução não guardada: ") + *erro;
            mostrarResumo();
        }
        Q_EMIT execucaoGuardada(ok);
    });
    aguardarAntesDeSair(gravadora);
    gravadora->start();
}

void TForm2::btnExecucoesClick()
{
    if (ocupada())
        return;
    QStringList avisos;
    const TArmazemExecucoes armazem;
    auto *dialogo = new TFormExecucoes(armazem.listar(pastaDaExecucao(), &avisos), avisos,
                                       !FExecucao.ordemDeChegada().empty(), this);
    dialogo->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialogo, &TFormExecucoes::abrir, this, [this](const QString &id) {
        executarProtegido(this, [&]() { abrirExecucaoGuardada(id); });
    });
    connect(dialogo, &TFormExecucoes::comparar, this, [this](const QString &id) {
        executarProtegido(this, [&]() { compararComGuardada(id); });
    });
    dialogo->open();
}

void TForm2::abrirExecucaoGuardada(const QString &id)
{
    if (ocupada())
        return;
    TExecucaoGuardada dados;
    TExecucao execucao = TArmazemExecucoes().abrir(id, &dados);
    FExecucao = std::move(execucao);
    FGuardada = dados;
    FAbertaDoArmazem = true;
    FInicio = dados.quando;
    FMsExecucao = dados.ms;
    FAvisoGuarda.clear();
    ++FGeracao;
    // Its databases are names: the reference was a position in another run.
    FReferencia = -1;
    edtSQL->setPlainText(dados.sql);
    mostrarExecucao();
    habilitarBotoes();
    lblProgresso->hide();
    mostrarResumo();
    lblResumo->show();
}

void TForm2::acCompararAnteriorClick()
{
    if (ocupada() || FExecucao.ordemDeChegada().empty())
        return;
    // The run stored before this one: before its own file when it was stored, else before
    // the moment it began (its store may still be under way, or may have failed).
    const QString antesDe = FGuardada ? FGuardada->id : TArmazemExecucoes::inicioDoId(FInicio);
    const QString verificacao = FGuardada ? FGuardada->verificacao : QString();
    const std::optional<TExecucaoGuardada> anterior =
        TArmazemExecucoes().anterior(pastaDaExecucao(), FExecucao.sql(), verificacao, antesDe);
    if (!anterior) {
        dialogos().mensagem(this, QStringLiteral("Comparar com a anterior"),
                            QStringLiteral("Não há execução anterior guardada deste texto nesta "
                                           "pasta de dados."),
                            TIconeDialogo::Informacao);
        return;
    }
    compararComGuardada(anterior->id);
}

// A stored run of hundreds of thousands of rows takes a while to read and to compare: that is
// done on a thread of its own while the window keeps answering (and starts nothing until the
// comparison shows). The thread reads a copy of the run, whose texts are shared.
void TForm2::compararComGuardada(const QString &id)
{
    if (ocupada() || FExecucao.ordemDeChegada().empty())
        return;
    FComparando = true;
    habilitarBotoes();
    auto atual = std::make_shared<const TExecucao>(FExecucao);
    auto comparacao = std::make_shared<TComparacaoNaTela>();
    auto erro = std::make_shared<QString>();
    QThread *leitora = QThread::create([id, atual, comparacao, erro]() {
        baixarPrioridadeDaThread();
        try {
            comparacao->anterior = TArmazemExecucoes().abrir(id, &comparacao->dadosAnterior);
            comparacao->bases =
                compararExecucoes(comparacao->anterior, *atual, textoTemOrdem(atual->sql()));
        } catch (...) {
            *erro = mensagemDaExcecao(std::current_exception());
        }
    });
    connect(leitora, &QThread::finished, leitora, &QObject::deleteLater);
    aguardarAntesDeSair(leitora);
    // A window closed meanwhile gets nothing.
    connect(leitora, &QThread::finished, this, [this, comparacao, erro]() {
        FComparando = false;
        habilitarBotoes();
        executarProtegido(this, [&]() {
            if (!erro->isEmpty())
                throw EZamErro(*erro);
            exibirComparacao(std::move(*comparacao));
        });
    });
    leitora->start();
}

void TForm2::exibirComparacao(TComparacaoNaTela comparacao)
{
    FAgrupamento = mostrarComparacao;
    recomecarLista();
    FComparacao = std::move(comparacao);
    TExecutaSqlsPorComparacao::mostrar(listaApresentada(*ZamListView1), *FComparacao, FExecucao);
    mostrarResumo();
    lblResumo->show();
    atualizarComparacao();
}

void TForm2::mostrarLinhasComparadas()
{
    const int linha = ZamListView1->focusedIndex();
    const int k = FComparacao
                      ? TExecutaSqlsPorComparacao::comparadaDaLinha(ZamListView1->dados(), linha)
                      : -1;
    if (k < 0 || FComparacao->bases[std::size_t(k)].mudanca != TMudancaBase::Mudou) {
        pnDiferencas->limpar();
        return;
    }
    const TBaseComparada &base = FComparacao->bases[std::size_t(k)];
    const TResultadoBase &atual = FExecucao.resultados()[std::size_t(base.atual)];
    const TResultadoBase &antes = FComparacao->anterior.resultados()[std::size_t(base.anterior)];
    const bool estavaOculto = pnDiferencas->isHidden();
    // The earlier run is the model: "a mais" is what this run has that it had not.
    pnDiferencas->mostrar(atual.nome, TListaExecucoes::dataDe(FComparacao->dadosAnterior.quando),
                          atual.campos, linhasDiferentes(atual, antes));
    if (estavaOculto) {
        const int altura = SplitterResultado->height();
        SplitterResultado->setSizes({altura - altura / 3, altura / 3});
    }
}

void TForm2::acSalvarVerificacaoClick()
{
    const QString titulo = QStringLiteral("Salvar como verificação");
    const QString sql = edtSQL->toPlainText();
    if (sql.trimmed().isEmpty()) {
        dialogos().mensagem(this, titulo, QStringLiteral("Não há texto para salvar."),
                            TIconeDialogo::Aviso);
        return;
    }
    // A check that could never run is refused now, not every morning.
    textoSomenteLeitura(sql);
    const std::optional<QString> nome =
        dialogos().pedirTexto(this, titulo, QStringLiteral("Nome da verificação:"), QString());
    if (!nome)
        return;
    TVerificacao verificacao;
    verificacao.nome = nome->simplified();
    verificacao.sql = sql;
    if (verificacao.nome.isEmpty()) {
        dialogos().mensagem(this, titulo, QStringLiteral("A verificação precisa de um nome."),
                            TIconeDialogo::Aviso);
        return;
    }
    static const std::pair<TRegraVerificacao, const char16_t *> regras[] = {
        {TRegraVerificacao::SemLinhas, u"sem linhas: nenhuma base traz linhas"},
        {TRegraVerificacao::Valor, u"valor: o primeiro campo de toda linha é um valor dado"},
        {TRegraVerificacao::Maioria, u"maioria: toda base traz o mesmo que a maioria"},
        {TRegraVerificacao::Referencia, u"referência: toda base traz o mesmo que uma base dada"},
        {TRegraVerificacao::SemMudanca, u"sem mudança: toda base traz o mesmo que na execução "
                                        u"anterior desta verificação"}};
    QStringList textosRegras;
    for (const auto &regra : regras)
        textosRegras << QString::fromUtf16(regra.second);
    const std::optional<int> regra =
        dialogos().escolherItem(this, titulo, QStringLiteral("Regra:"), textosRegras, 0);
    if (!regra)
        return;
    verificacao.regra = regras[*regra].first;
    const int atual = baseAtual();
    if (verificacao.regra == TRegraVerificacao::Valor) {
        // The value the current database gives, as the likely answer.
        QString sugerido;
        if (atual >= 0) {
            const TResultadoBase &r = FExecucao.resultados()[std::size_t(atual)];
            if (!r.linhas.empty() && !r.linhas.front().isEmpty())
                sugerido = r.linhas.front().front();
        }
        const std::optional<QString> valor = dialogos().pedirTexto(
            this, titulo, QStringLiteral("Valor esperado no primeiro campo:"), sugerido);
        if (!valor)
            return;
        verificacao.valor = valor->trimmed();
    } else if (verificacao.regra == TRegraVerificacao::Referencia) {
        QStringList nomes;
        for (const TZamDadosItemPtr &registro : FPaths)
            nomes << registro->Getnome();
        if (nomes.isEmpty()) {
            for (const TResultadoBase &r : FExecucao.resultados())
                nomes << r.nome;
        }
        if (nomes.isEmpty()) {
            dialogos().mensagem(this, titulo,
                                QStringLiteral("Não há bases para escolher a de referência."),
                                TIconeDialogo::Aviso);
            return;
        }
        const QString nomeAtual =
            atual >= 0 ? FExecucao.resultados()[std::size_t(atual)].nome : QString();
        const std::optional<int> referencia =
            dialogos().escolherItem(this, titulo, QStringLiteral("Base de referência:"), nomes,
                                    int(std::max<qsizetype>(0, nomes.indexOf(nomeAtual))));
        if (!referencia)
            return;
        verificacao.referencia = nomes.at(*referencia);
    }
    const QString pasta = pastaDasVerificacoes();
    if (!QDir().mkpath(pasta))
        throw EZamErro(QStringLiteral("Não foi possível criar a pasta %1.").arg(pasta));
    verificacao.arquivo =
        pasta + u'/' + nomeDeArquivoDaVerificacao(verificacao.nome) + TVerificacao::extensao;
    if (QFileInfo::exists(verificacao.arquivo) &&
        !dialogos().perguntar(this, titulo,
                              QStringLiteral("Já existe a verificação %1. Substituir?")
                                  .arg(QDir::toNativeSeparators(verificacao.arquivo))))
        return;
    verificacao.gravar();
    dialogos().mensagem(this, titulo,
                        QStringLiteral("Verificação salva em %1.")
                            .arg(QDir::toNativeSeparators(verificacao.arquivo)),
                        TIconeDialogo::Informacao);
}

QString TForm2::pastaDasVerificacoes() const
{
    return FPreferencias.pastaVerificacoes().value_or(TVerificacao::pastaPadrao());
}

void TForm2::acPastaVerificacoesClick()
{
    const QString titulo = QStringLiteral("Pasta das verificações");
    const std::optional<QString> resposta =
        dialogos().pedirTexto(this, titulo, QStringLiteral("Pasta dos arquivos .verificacao:"),
                              QDir::toNativeSeparators(pastaDasVerificacoes()));
    if (!resposta || resposta->trimmed().isEmpty())
        return;
    const QString pasta = QDir::cleanPath(QDir::fromNativeSeparators(resposta->trimmed()));
    // A folder that is not there is made now, so that a slip is seen at once rather than when
    // a check is saved.
    if (!QFileInfo(pasta).isDir() && !QDir().mkpath(pasta))
        throw EZamErro(QStringLiteral("Não foi possível criar a pasta %1.")
                           .arg(QDir::toNativeSeparators(pasta)));
    FPreferencias.gravarPastaVerificacoes(QFileInfo(pasta).absoluteFilePath());
}

void TForm2::acVerificacoesClick()
{
    if (ocupada())
        return;
    const QString titulo = QStringLiteral("Verificações");
    const QString pasta = pastaDasVerificacoes();
    if (QDir(pasta).entryList({u'*' + TVerificacao::extensao}, QDir::Files).isEmpty()) {
        dialogos().mensagem(this, titulo,
                            QStringLiteral("Não há verificações em %1. Use \"Salvar como "
                                           "verificação…\" para criar uma.")
                                .arg(QDir::toNativeSeparators(pasta)),
                            TIconeDialogo::Informacao);
        return;
    }
    std::vector<TVerificacao> todas = TVerificacao::lerTodas(pasta);
    QStringList itens{QStringLiteral("Todas as verificações (%1)").arg(todas.size())};
    for (const TVerificacao &v : todas)
        itens << QStringLiteral("%1 (%2)").arg(v.nome, v.esperado());
    const std::optional<int> escolha =
        dialogos().escolherItem(this, titulo, QStringLiteral("Executar:"), itens, 0);
    if (!escolha)
        return;
    if (*escolha > 0)
        todas = {todas[std::size_t(*escolha - 1)]};
    executarVerificacoes(std::move(todas));
}

void TForm2::executarVerificacoes(std::vector<TVerificacao> verificacoes)
{
    if (ocupada())
        return;
    FFilaVerificacoes.assign(std::make_move_iterator(verificacoes.begin()),
                             std::make_move_iterator(verificacoes.end()));
    FVerificacoesFeitas.clear();
    FVerificando = true;
    proximaVerificacao();
}

void TForm2::comecarExecucao(const QString &sql)
{
    FExecucao = TExecucao(sql, FPaths, QLocale());
    FInicio = QDateTime::currentDateTimeUtc();
    FGuardada.reset();
    FAbertaDoArmazem = false;
    ++FGeracao;
    mostrarExecucao();
    iniciarExecucao({});
}

void TForm2::proximaVerificacao()
{
    while (!FFilaVerificacoes.empty()) {
        TVerificacao verificacao = std::move(FFilaVerificacoes.front());
        FFilaVerificacoes.pop_front();
        try {
            // The read-only rules hold for a check as for any text.
            textoSomenteLeitura(verificacao.sql);
        } catch (const EZamErro &erro) {
            // Nothing ran anywhere: the check itself is the exception.
            FVerificacoesFeitas.push_back({verificacao.nome,
                                           {{verificacao.nome, QStringLiteral("(texto)"),
                                             verificacao.esperado(), QString(), erro.mensagem()}}});
            continue;
        }
        FAnteriorDaVerificacao = {};
        if (verificacao.regra == TRegraVerificacao::SemMudanca)
            FAnteriorDaVerificacao = lerAnteriorDaVerificacao(verificacao);
        const QString sql = verificacao.sql;
        FVerificacaoAtual = std::move(verificacao);
        comecarExecucao(sql);
        return;
    }
    mostrarVerificacoesFeitas();
}

// The run a "sem mudança" check compares with, read while the check runs: a stored run of
// hundreds of thousands of rows takes a while to read, and the window keeps answering.
std::future<std::optional<TExecucao>>
TForm2::lerAnteriorDaVerificacao(const TVerificacao &verificacao) const
{
    return std::async(std::launch::async,
                      [pasta = pastaDaExecucao(), sql = verificacao.sql,
                       nome = verificacao.nome]() -> std::optional<TExecucao> {
                          baixarPrioridadeDaThread();
                          const TArmazemExecucoes armazem;
                          try {
                              if (const auto anterior = armazem.anterior(pasta, sql, nome))
                                  return armazem.abrir(anterior->id);
                          } catch (const EZamErro &erro) {
                              // As on its first run: nothing to compare with, and the reason in the
                              // log.
                              qWarning("%s", qPrintable(erro.mensagem()));
                          }
                          return std::nullopt;
                      });
}

void TForm2::concluirVerificacao()
{
    const TVerificacao verificacao = std::move(*FVerificacaoAtual);
    FVerificacaoAtual.reset();
    // Read by now as a rule: the check's own run took longer.
    const std::optional<TExecucao> anterior =
        FAnteriorDaVerificacao.valid() ? FAnteriorDaVerificacao.get() : std::nullopt;
    FVerificacoesFeitas.push_back(
        {verificacao.nome,
         excecoesDaVerificacao(verificacao, FExecucao, anterior ? &*anterior : nullptr)});
    guardarExecucao(verificacao.nome);
    // The next one starts from the event loop, not from inside the end of this one; a window
    // closed meanwhile starts none.
    QMetaObject::invokeMethod(
        this,
        [this]() {
            if (!isVisible())
                FFilaVerificacoes.clear();
            executarProtegido(this, [this]() { proximaVerificacao(); });
        },
        Qt::QueuedConnection);
}

void TForm2::mostrarVerificacoesFeitas()
{
    FVerificando = false;
    FAgrupamento = mostrarVerificacoes;
    recomecarLista();
    TExecutaSqlsPorVerificacao::mostrar(listaApresentada(*ZamListView1), FVerificacoesFeitas);
    habilitarBotoes();
    atualizarComparacao();
    lblProgresso->hide();
    mostrarResumo();
    lblResumo->show();
    Q_EMIT verificacoesConcluidas();
}
