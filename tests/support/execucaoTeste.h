#pragma once

#include "execucao/execucao.h"

#include <algorithm>
#include <vector>

// A run that holds the outcomes of these batches, and each batch as the positions of its
// outcomes, as the engine hands a run's batches over. An outcome stands at its indice, or,
// without one, at its place among all the batches' outcomes.
struct TExecucaoEmLotes
{
    TExecucao execucao;
    std::vector<std::vector<int>> lotes;
};

inline TExecucaoEmLotes execucaoEmLotes(const std::vector<std::vector<TResultadoBase>> &lotes)
{
    std::vector<TResultadoBase> todos;
    TExecucaoEmLotes feita;
    for (const std::vector<TResultadoBase> &lote : lotes) {
        feita.lotes.emplace_back();
        for (TResultadoBase r : lote) {
            if (r.indice < 0)
                r.indice = int(todos.size());
            feita.lotes.back().push_back(r.indice);
            todos.push_back(std::move(r));
        }
    }
    int tamanho = 0;
    for (const TResultadoBase &r : todos)
        tamanho = std::max(tamanho, r.indice + 1);
    std::vector<TZamDadosItemPtr> registros(std::size_t(tamanho), nullptr);
    for (const TResultadoBase &r : todos)
        registros[std::size_t(r.indice)] = r.registro;
    feita.execucao = TExecucao(QStringLiteral("select * from t"), registros, QLocale::c());
    feita.execucao.adicionar(todos);
    return feita;
}
