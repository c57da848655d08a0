#pragma once

#include "execucao/diferencas.h"
#include "execucao/execucao.h"

#include <QString>
#include <vector>

// How a database stands in a run against an earlier run of the same text. The order is the
// order of the groups shown: what needs a look first.
enum class TMudancaBase {
    PassouAFalhar,
    Mudou,
    VoltouAResponder,
    Nova,
    Saiu,
    // Failed in both runs: not "igual", which would hide it, nor a change.
    SegueFalhando,
    Igual
};

struct TBaseComparada
{
    QString nome;
    TMudancaBase mudanca = TMudancaBase::Igual;
    // Its position in each run; -1 where it is not.
    int atual = -1;
    int anterior = -1;
    // For one that changed: how its result differs from the earlier one (as a group of the
    // differences is described against its model).
    TGrupoDiferenca diferenca;
};

// The databases of two runs, matched by name (without regard to case, as folder names on the
// shares these runs are made over): those of the current run in its order, then those only
// the earlier one has, in its order. Rows are compared as the differences compare them: the
// whole result, in any order unless ordemImporta. A database that ended in neither run (a run
// stored before it ended) is left out.
std::vector<TBaseComparada> compararExecucoes(const TExecucao &anterior, const TExecucao &atual,
                                              bool ordemImporta);

// "passou a falhar", "mudou", "voltou a responder", "nova", "saiu", "segue falhando", "igual".
QString nomeDaMudanca(TMudancaBase mudanca);

// The groups in their order: for each kind of change that has databases, the positions in
// comparadas of its databases.
std::vector<std::pair<TMudancaBase, std::vector<int>>>
gruposDaComparacao(const std::vector<TBaseComparada> &comparadas);

// What one compared database is, in a line: the change and, for one that changed, how
// ("mudou: 1 linha a mais"), or the failure's message.
QString descricaoDaComparada(const TBaseComparada &base, const TExecucao &anterior,
                             const TExecucao &atual);
