#pragma once

#include "execucao/comparacaoExecucoes.h"
#include "execucao/formatosSaida.h"
#include "execucao/verificacao.h"

#include <QIODevice>

// A comparison of two runs, one line per database in the order of its groups (what needs a
// look first): "base;situacao;descricao;erro" (situacao one of nomeDaMudanca's words); in
// jsonl a database that changed also has "campos", "a_mais" and "a_menos" (its rows the
// earlier run lacked, and the rows it had). Throws EZamErro when the destination refuses.
void escreverComparacao(TFormatoSaida formato, QIODevice &destino, const TExecucao &anterior,
                        const TExecucao &atual, bool ordemImporta);

// The exceptions of checks, one line each: "verificacao;base;esperado;encontrado;erro".
// Throws EZamErro when the destination refuses.
void escreverExcecoes(TFormatoSaida formato, QIODevice &destino,
                      const std::vector<TExcecaoVerificacao> &excecoes);
