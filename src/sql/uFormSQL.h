#pragma once

#include "catalog/uTZamDadosList.h"
#include "execucao/armazemExecucoes.h"
#include "execucao/contadorLote.h"
#include "execucao/diferencas.h"
#include "execucao/execucao.h"
#include "execucao/motorExecucao.h"
#include "sql/execucoesGuardadas.h"
#include "sql/historicoSql.h"
#include "sql/preferenciasSql.h"

#include <QDialog>
#include <QString>
#include <QTimer>
#include <deque>
#include <future>
#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QFrame;
class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QToolButton;
class TExecutaSqlsPorBase;
class TExecutaSqlsPorResultado;
class TPainelDiferencas;
class TZamListView;

// "Executar SQL em Todas as Bases": one SQL text run in every database given by setPaths,
// on the engine's bounded pool, the answers shown in one list as they come, grouped by
// database or by result value. Shown modally by the main window:
//
//     TForm2 janela(this);
//     janela.setPaths(registros);
//     janela.exec();
//
// "Executar" stays disabled while a run is under way; "Cancelar" (or Esc) stops the run, and
// so does closing the window. The bar shows "n de m bases", the failures and the time on one
// line while it runs (whole in its tooltip when cut short); at the end it goes, and the run's
// summary stands under the list. In by-database mode one box at the end lists the databases
// that failed, each with its message.
//
// The run is kept as a value (TExecucao): changing the grouping shows it again at once in the
// new one, during the run too. Grouped by difference, the databases stand in groups of equal
// results, the majority (or, after "Comparar com…" on a database, that reference) first and
// each other group described against it; the current database of another group shows, in
// the pane under the list, the rows it has more and the rows it lacks. The groups are worked
// out off the user-interface thread when the run has ended.
//
// A database where the text uses a routine or a view that may change data fails the run; at
// its end one question names each such database's routine and offers to run the text there
// anyway, trusting the routines.
//
// Every run is stored at its end (a repetition's end stores the whole run again) in the
// user's store of runs, off the user-interface thread; a store that cannot be written says so
// after the summary and costs nothing else. "Execuções" under the list opens the stored runs
// of the data folder ("Execuções…"): one is shown as if it had just run, marked with its date,
// or compared with the run on screen. "Comparar com a anterior" compares the run on screen
// with the one stored before it of the same text: the databases stand grouped by what
// changed, and one that changed shows its rows added and removed in the pane under the list.
// The comparison is a view of its own, not an entry of the grouping box: choosing any grouping
// there shows the run again. "Salvar como verificação…" writes the text as a check, asking its
// name and rule; "Verificações…" runs one check, or all of them, over the databases of the
// window, one after the other, each run stored for the check, and shows the databases out of
// line grouped by check.
//
// F5 and Ctrl+Enter (either Enter key) run the text as "Executar" does; Tab in the SQL box
// moves the focus on.
//
// The window opens with the last text this user ran (the sample text the first time);
// Ctrl+Up and Ctrl+Down in the SQL box, or the "Histórico" drop-down, bring back the
// earlier ones. The grouping and the window's size are the ones this user closed it with the
// last time (see TPreferenciasSql). Ctrl+C on the list, or "Copiar" in its context menu, copies the
// selected rows as tab-separated text, led by the database (or the value) of each.
class TForm2 : public QDialog
{
    Q_OBJECT

public:
    static inline const QString sqlInicial = QStringLiteral(
        "select distinct f.nome\n"
        "from trabalhador t\n"
        "inner join catfuncional f on f.empresa=t.empresa and f.codigo=t.catfuncional\n"
        "where t.empresa='001'\n"
        "  and t.situacao='1'");
    static constexpr int agruparPorBase = 0;
    static constexpr int agruparPorResultado = 1;
    static constexpr int agruparPorDiferenca = 2;
    // The views that are no entry of the grouping box.
    static constexpr int mostrarComparacao = 3;
    static constexpr int mostrarVerificacoes = 4;

    explicit TForm2(QWidget *AOwner = nullptr);
    ~TForm2() override;

    // The databases to run in, in this order; the window keeps its own copy of the array.
    // Another array closes the attachments kept from the runs in the last one.
    void setPaths(const std::vector<TZamDadosItemPtr> &paths);
    const std::vector<TZamDadosItemPtr> &paths() const { return FPaths; }

    // "Executar": clears the list (rows, columns and groups) and starts the run with the
    // text now in the box; returns at once. A text that may not run is refused with nothing
    // run anywhere.
    void btnExecutarSqlClick();
    // "Cancelar": see TMotorExecucao::cancelar.
    void btnCancelarClick();
    // "Exportar…": the results on screen, in the grouping shown, as a CSV file for a
    // spreadsheet (UTF-8 with its mark, ";", CR LF), the columns of zamdados-sql's csv.
    void btnExportarClick();
    // "Repetir nas que falharam": the last text again, in the databases that failed or were
    // cancelled only; the other results stay.
    void btnRepetirClick();
    // "Copiar" (Ctrl+C on the list): the selected rows, or every row when the current item is
    // a group header, to the clipboard as tab-separated text with a header line: "base" and the
    // result's fields by database, "valor" and "base" by result.
    void mnCopiarLinhasClick();
    // The text of the copy, without touching the clipboard.
    QString textoParaCopiar() const;
    // "Comparar com…": the database of the current row becomes the one the others are
    // compared with, grouped by difference.
    void mnCompararComClick();
    // "Comparar com a maioria": the majority again.
    void mnCompararMaioriaClick();
    // The run on screen, as it stands.
    const TExecucao &execucao() const { return FExecucao; }
    // The groups by difference on screen (empty in the other groupings or while they are
    // worked out).
    const TDiferencas &diferencas() const { return FDiferencas; }
    bool emExecucao() const { return FMotor.emExecucao(); }
    // How long an attachment kept open after a run waits for the next one; see
    // TMotorExecucao::manterAnexos.
    void setLimiteOcioso(int ms) { FMotor.manterAnexos(ms); }
    const THistoricoSql &historico() const { return FHistorico; }

    // "Execuções…": the stored runs of the data folder, in a dialog of their own that this
    // returns at once (it is shown window-modal).
    void btnExecucoesClick();
    // Shows a stored run as if it had just run, its text in the box. Throws EZamErro when it
    // cannot be read.
    void abrirExecucaoGuardada(const QString &id);
    // "Comparar com a anterior".
    void acCompararAnteriorClick();
    // Compares the run on screen with the stored run id.
    void compararComGuardada(const QString &id);
    void exibirComparacao(TComparacaoNaTela comparacao);
    // A run, a check or a comparison under way: nothing else may start.
    bool ocupada() const { return FMotor.emExecucao() || FVerificando || FComparando; }
    // "Salvar como verificação…".
    void acSalvarVerificacaoClick();
    // "Verificações…": asks for one check of the user's folder, or all of them, and runs them.
    void acVerificacoesClick();
    // "Pasta das verificações…": the folder the two above use, kept for the user.
    void acPastaVerificacoesClick();
    // The folder the user chose for checks, or the standard one.
    QString pastaDasVerificacoes() const;
    // Runs these checks over the window's databases, one after the other.
    void executarVerificacoes(std::vector<TVerificacao> verificacoes);
    // The view shown: a grouping of the box, mostrarComparacao or mostrarVerificacoes.
    int vista() const { return FAgrupamento; }
    // The run on screen as it was stored (an opened one, or the last one once stored).
    const std::optional<TExecucaoGuardada> &guardada() const { return FGuardada; }
    const std::optional<TComparacaoNaTela> &comparacao() const { return FComparacao; }
    const std::vector<TExcecoesDaVerificacao> &verificacoesFeitas() const
    {
        return FVerificacoesFeitas;
    }

    // Databases of the current run not handed to the list yet.
    static int ThreadsAtivas();

Q_SIGNALS:
    // The last worker of a run has ended and "Executar" is enabled again.
    void execucaoConcluida();
    // The groups by difference are on screen.
    void diferencasMostradas();
    // The run has been stored (ok), or could not be (the warning is in the summary).
    void execucaoGuardada(bool ok);
    // The checks asked for have run and their exceptions are on screen.
    void verificacoesConcluidas();

protected:
    void keyPressEvent(QKeyEvent *evento) override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;
    void changeEvent(QEvent *evento) override;
    void done(int resultado) override;

private:
    // The window's side of the engine's sink.
    class TSaida;
    // The progress: one line, cut short when it does not fit.
    class TRotuloUmaLinha;
    // The bar's buttons at the design's size, or larger as their captions need in the font
    // of the moment.
    void ajustarBotoes();
    void aoIniciarBase(const TResultadoBase &resultado);
    void aoConcluirBases(const std::vector<int> &posicoes);
    void aoConcluirExecucao(const TResumoExecucao &resumo);
    // The run has ended: once the list has filed what it was given, the window is ready.
    void encerrarQuandoArquivado();
    void encerrarExecucao();
    void mostrarProgresso();
    // Runs the text in the databases of the run at these positions (all when none is given).
    void iniciarExecucao(const std::vector<int> &posicoes, bool confiarNasRotinas = false);
    // Runs the text again in the databases at these positions of the run.
    void repetirBases(const std::vector<int> &indices, bool confiarNasRotinas);
    std::vector<int> basesRecusadasPorRotina() const;
    // Asks, naming each database's routine, whether to run the text there anyway.
    bool confirmarRotinas(const std::vector<int> &recusadas);
    void habilitarBotoes();
    void mostrarFalhas();
    // Empties the list and makes the presenter of the grouping in force.
    void recomecarLista();
    // The run as it stands, in the grouping chosen now.
    void mostrarExecucao();
    // Works out the groups by difference on a thread of its own and shows them.
    void calcularDiferencas();
    void mostrarDiferencas(const TDiferencas &diferencas);
    // The pane under the list, for the current row grouped by difference.
    void mostrarLinhasDiferentes();
    // The database of the current row, by its position in the run, or -1.
    int baseAtual() const;
    void atualizarComparacao();
    void mostrarResumo();
    void preencherMenuHistorico();
    void mostrarDoHistorico(const std::optional<QString> &texto);
    // The data folder (its share) of the window's databases, or of the stored run shown.
    QString pastaDaExecucao() const;
    // Stores the run on screen off the user-interface thread.
    void guardarExecucao(const QString &verificacao);
    // A new run of the text over the window's databases, shown from its start.
    void comecarExecucao(const QString &sql);
    void proximaVerificacao();
    void concluirVerificacao();
    std::future<std::optional<TExecucao>>
    lerAnteriorDaVerificacao(const TVerificacao &verificacao) const;
    void mostrarVerificacoesFeitas();
    // The rows of the current database of a comparison, added and removed, in the pane.
    void mostrarLinhasComparadas();

    std::vector<TZamDadosItemPtr> FPaths;
    std::unique_ptr<TSaida> FSaida;
    TMotorExecucao FMotor;
    // The databases of the windows' runs not handed to their lists yet (user-interface thread).
    static inline int FThreadsAtivas = 0;
    TContadorLote FAtivas{&FThreadsAtivas};
    std::unique_ptr<TExecutaSqlsPorBase> FPorBase;
    std::unique_ptr<TExecutaSqlsPorResultado> FPorResultado;
    // The run on screen, its databases as in FPaths.
    TExecucao FExecucao;
    // The grouping the list shows.
    int FAgrupamento = agruparPorResultado;
    // The database the others are compared with (its position in the run), or -1 for the
    // majority.
    int FReferencia = -1;
    TDiferencas FDiferencas;
    // Counts the groupings by difference asked for: only the last one's groups are shown.
    quint64 FCalculoDiferencas = 0;
    // The time of the last run (or repetition).
    qint64 FMsExecucao = 0;
    // The engine has ended the run, the window not yet (the list files its last records).
    bool FFimPendente = false;
    // The run under way runs the text also where it uses a routine that may change data.
    bool FConfiandoNasRotinas = false;
    QTimer FRelogioProgresso;
    THistoricoSql FHistorico;
    TPreferenciasSql FPreferencias;
    // When the run on screen began (its stored runs' date).
    QDateTime FInicio;
    // Counts the runs put on screen: a store that ends after another run took the screen
    // marks nothing.
    quint64 FGeracao = 0;
    std::optional<TExecucaoGuardada> FGuardada;
    // The run on screen was opened from the store (not run in this window).
    bool FAbertaDoArmazem = false;
    // Why the run on screen could not be stored; empty when it was.
    QString FAvisoGuarda;
    std::optional<TComparacaoNaTela> FComparacao;
    // The checks still to run, the one running (with its previous run, for "sem-mudanca")
    // and what those that ran found.
    std::deque<TVerificacao> FFilaVerificacoes;
    std::optional<TVerificacao> FVerificacaoAtual;
    // Read from the store on a thread of its own while the check runs.
    std::future<std::optional<TExecucao>> FAnteriorDaVerificacao;
    std::vector<TExcecoesDaVerificacao> FVerificacoesFeitas;
    bool FVerificando = false;
    // A stored run is being read to compare this one with.
    bool FComparando = false;

    QPlainTextEdit *edtSQL = nullptr;
    QSplitter *Splitter1 = nullptr;
    QFrame *Panel1 = nullptr;
    QPushButton *btnExecutarSql = nullptr;
    QPushButton *btnCancelar = nullptr;
    QPushButton *btnExportar = nullptr;
    QPushButton *btnRepetir = nullptr;
    QToolButton *btnHistorico = nullptr;
    QToolButton *btnExecucoes = nullptr;
    QMenu *mnExecucoes = nullptr;
    QAction *acExecucoes = nullptr;
    QAction *acCompararAnterior = nullptr;
    QAction *acSalvarVerificacao = nullptr;
    QAction *acVerificacoes = nullptr;
    QAction *acPastaVerificacoes = nullptr;
    QMenu *mnHistorico = nullptr;
    QAction *mnCopiarLinhas = nullptr;
    QAction *mnCompararCom = nullptr;
    QAction *mnCompararMaioria = nullptr;
    TPainelDiferencas *pnDiferencas = nullptr;
    QSplitter *SplitterResultado = nullptr;
    // F5, Ctrl+Return and Ctrl+Enter: "Executar".
    QAction *acExecutar = nullptr;
    TRotuloUmaLinha *lblProgresso = nullptr;
    // The summary of the last run, under the list.
    QLabel *lblResumo = nullptr;
    QComboBox *cbAgrupamento = nullptr;
    TZamListView *ZamListView1 = nullptr;
};
