#pragma once

#include "execucao/armazemExecucoes.h"
#include "execucao/comparacaoExecucoes.h"
#include "execucao/verificacao.h"
#include "sql/execucaoSql.h"

#include <QString>
#include <QStringList>
#include <vector>

// The stored runs of a data folder as the window lists them: newest first, narrowed by a
// filter on the text as it is typed.
class TListaExecucoes
{
public:
    explicit TListaExecucoes(std::vector<TExecucaoGuardada> execucoes = {});

    // Keeps the runs whose text holds every word of filtro, without regard to case; an empty
    // filter keeps them all.
    void filtrar(const QString &filtro);
    // The runs kept, by their position in the whole list.
    const std::vector<int> &visiveis() const { return FVisiveis; }
    const TExecucaoGuardada &visivel(int linha) const
    {
        return FExecucoes[std::size_t(FVisiveis.at(std::size_t(linha)))];
    }
    const std::vector<TExecucaoGuardada> &execucoes() const { return FExecucoes; }

    // The cells of a run's line: when (local time, "dd/MM/yyyy hh:mm"), the text on one line
    // (after "[name]" for a check's run), the databases and the failures.
    static QStringList celulas(const TExecucaoGuardada &execucao);
    // "13/12/2026 09:15": a stored run's date as the window shows it, in local time.
    static QString dataDe(const QDateTime &quando);

private:
    std::vector<TExecucaoGuardada> FExecucoes;
    std::vector<int> FVisiveis;
};

// A run compared with an earlier one, as the window shows it.
struct TComparacaoNaTela
{
    TExecucao anterior;
    TExecucaoGuardada dadosAnterior;
    std::vector<TBaseComparada> bases;
};

// Shows a comparison of two runs: one group per kind of change, in the order of
// gruposDaComparacao, headed "mudou: 3 bases"; each row a database and, in its second column,
// what happened to it. Each row's data is its position among the compared databases (an int).
class TExecutaSqlsPorComparacao
{
public:
    static void mostrar(const TListaApresentada &lista, const TComparacaoNaTela &comparacao,
                        const TExecucao &atual);
    // The position among the compared databases of a list row, or -1.
    static int comparadaDaLinha(const TZamListaDados &dados, int linha);
};

// The exceptions of the checks run, in the order they ran.
struct TExcecoesDaVerificacao
{
    QString verificacao;
    std::vector<TExcecaoVerificacao> excecoes;
};

// Shows the checks run: one group per check, headed "Nome: 2 exceções" or "Nome: ok", its
// rows the databases out of line (the database, what was expected, what was found or the
// failure); a check that holds has one row that says so.
class TExecutaSqlsPorVerificacao
{
public:
    static void mostrar(const TListaApresentada &lista,
                        const std::vector<TExcecoesDaVerificacao> &feitas);
    // "Nome: 2 exceções", "Nome: 1 exceção", "Nome: ok".
    static QString cabecalho(const TExcecoesDaVerificacao &feita);
};

// A check's name made a file name that every system takes: the characters a file name may
// not hold, and control characters, become "_", blanks are made single, dots and blanks at
// the ends go, a name reserved for a device gets "_" before it, and a long name is cut.
QString nomeDeArquivoDaVerificacao(const QString &nome);
