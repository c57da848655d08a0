#pragma once

#include "controls/dadosLista.h"
#include "execucao/agrupamentoResultado.h"
#include "execucao/diferencas.h"
#include "execucao/execucao.h"
#include "execucao/resultadoBase.h"

#include <QElapsedTimer>
#include <QHash>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

// Developers' trace of the SQL window: one line per database filed by result.
// Off unless asked for (QT_LOGGING_RULES="zamdados.sql.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcExecucaoSql)

class TGruposResultado;
class TZamListView;

// A list as the presenters fill it: its data, and what only the view that shows it knows or
// does, given by whoever shows it. The presenters themselves need no widget.
struct TListaApresentada
{
    TZamListaDados &dados;
    // The list's width now, in pixels: the columns are sized from it when they are made.
    std::function<int()> largura;
    // Asks the view to repaint, after a step was shown; may be empty.
    std::function<void()> redesenhar;

    void redesenharSePreciso() const
    {
        if (redesenhar)
            redesenhar();
    }
};

// Shows a run's outcomes grouped by database: one group per database, headed by its name and
// made when its work begins (so the groups stand in the order the databases were started),
// "Count: n" as its subtitle and the result's records as its rows; the first answer makes
// the columns. A failed database keeps its group, subtitled "Falhou", with the message as
// its one row, so that it shows in the list.
//
// The list's rows share their texts with the outcomes (QString is shared until changed), so
// that the run's value and the list do not hold every row twice.
class TExecutaSqlsPorBase
{
public:
    explicit TExecutaSqlsPorBase(TListaApresentada lista);
    // The list a TZamListView shows (made with the window, in zam_sql).
    explicit TExecutaSqlsPorBase(TZamListView &lista);

    void baseIniciada(const TResultadoBase &resultado);
    // Shows the databases at these positions of the run, in this order.
    void adicionar(const TExecucao &execucao, const std::vector<int> &posicoes);

    // One column per field, named after it, each round(W / n) - 2 pixels wide (halves to
    // the even neighbour), W the list's width; the last one 17 pixels narrower still, or 20
    // when it is the only one. Nothing for no fields. A field whose type (as in tipos, when
    // given) is a number is right-aligned.
    static void CriarColunas(TZamListaDados &dados, int W, const QStringList &campos,
                             const std::vector<TTipoCampoZam> &tipos = {});
    // The same with the width a TZamListView has now (made with the window, in zam_sql).
    static void CriarColunas(TZamListView &lista, const QStringList &campos,
                             const std::vector<TTipoCampoZam> &tipos = {});
    // Width of each column for n fields in a list W pixels wide, the last one included.
    static std::vector<int> largurasColunas(int W, int n);

private:
    int grupoDe(const TResultadoBase &resultado);

    TListaApresentada FLista;
    // Group id by database.
    QHash<const TZamDadosItem *, int> FGrupos;
    // The columns are the one without a name made for failures, before any answer.
    bool FColunaProvisoria = false;
};

// Shows a run's outcomes grouped by result, as TAgrupamentoResultado groups them: one group
// per value, its footer counting its rows, groups created collapsed; each row names a
// database whose result holds that value, or that failed with that message.
//
// A large batch is filed in slices of at most registrosPorFatia records and msPorFatia
// milliseconds, one per turn of the event loop, each shown as it is filed, so that the window
// keeps answering. concluir files and shows what is left.
class TExecutaSqlsPorResultado
{
public:
    static constexpr int fatiaPadrao = 16384;
    // A slice also ends after this long: a record that makes a new group costs more than
    // one that counts again, and showing the slice costs several times its filing.
    static constexpr int msPorFatia = 4;

    explicit TExecutaSqlsPorResultado(TListaApresentada lista, int registrosPorFatia = fatiaPadrao);
    // The list a TZamListView shows (made with the window, in zam_sql).
    explicit TExecutaSqlsPorResultado(TZamListView &lista, int registrosPorFatia = fatiaPadrao);
    ~TExecutaSqlsPorResultado();

    // Files the databases at these positions of the run, in this order.
    void adicionar(const TExecucao &execucao, const std::vector<int> &posicoes);
    // Files every record still waiting at once.
    void concluir();
    bool pendente() const { return !FFila.empty(); }
    // Calls fim once, when every record given so far has been filed and shown: at once when
    // none waits, else after the last slice (the end of a run, without a stall).
    void quandoArquivado(std::function<void()> fim);

private:
    // A database's records still to file: its name and the texts it files (see
    // TAgrupamentoResultado::paraCadaValor).
    struct TTrabalho
    {
        QString nome;
        std::vector<QString> valores;
        std::size_t proximo = 0;
    };
    // Files up to limite records (all when negative) and shows them.
    void arquivar(qint64 limite);

    TListaApresentada FLista;
    int FRegistrosPorFatia;
    // Made at the first answer and kept for the run: the list's groups are known once.
    std::unique_ptr<TGruposResultado> FGrupos;
    std::deque<TTrabalho> FFila;
    QTimer FProximaFatia;
    std::function<void()> FQuandoArquivado;
};

// Shows a run grouped by difference (see agruparPorDiferenca): one group per result, headed
// by its size and how it differs from the model, its rows the names of its databases. The
// model's group comes collapsed (it is the many that agree), the others open. Each row's
// data is the database's position in the run (an int).
class TExecutaSqlsPorDiferenca
{
public:
    static void mostrar(const TListaApresentada &lista, const TDiferencas &diferencas,
                        const std::vector<TResultadoBase> &resultados);
    // The position in the run of the database of a list row, or -1 for none.
    static int baseDaLinha(const TZamListaDados &dados, int linha);
};
