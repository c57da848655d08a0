/*
 * Writes two reports through a TGravadorRegistros in the chosen format: the comparison of an
 * earlier and a current run, and the list of check exceptions. The comparison takes its rows from
 * compararExecucoes and writes them as gruposDaComparacao groups them, so lines follow the order
 * of the groups rather than the order of the comparison. Both writers send one adicionar per
 * record and end with concluir.
 */
#include "comando/saidasVigia.h"

#include "execucao/gravadorRegistros.h"

void escreverComparacao(TFormatoSaida formato, QIODevice &destino, const TExecucao &anterior,
                        const TExecucao &atual, bool ordemImporta)
{
    TGravadorRegistros gravador(formato, destino,
                                {QStringLiteral("base"), QStringLiteral("situacao"),
                                 QStringLiteral("descricao"), QStringLiteral("erro")});
    const std::vector<TBaseComparada> comparadas = compararExecucoes(anterior, atual, ordemImporta);
    for (const auto &[mudanca, bases] : gruposDaComparacao(comparadas)) {
        // The entries of bases are indexes into comparadas, not into the results of either run.
        for (const int i : bases) {
            const TBaseComparada &base = comparadas[std::size_t(i)];
            // A database missing from the current run has atual below zero, so its error column
            // stays empty.
            const QString erro =
                base.atual >= 0 ? atual.resultados()[std::size_t(base.atual)].erro : QString();
            QJsonObject extra;
            // Only jsonl carries the row differences, as extra fields. A changed database is read
            // from both runs through its atual and anterior indexes.
            if (mudanca == TMudancaBase::Mudou && formato == TFormatoSaida::Jsonl) {
                const TResultadoBase &agora = atual.resultados()[std::size_t(base.atual)];
                const std::vector<TLinhaDiferente> linhas =
                    linhasDiferentes(agora, anterior.resultados()[std::size_t(base.anterior)]);
                extra.insert(QStringLiteral("campos"), QJsonArray::fromStringList(agora.campos));
                extra.insert(QStringLiteral("a_mais"), jsonDasLinhas(linhas, true));
                extra.insert(QStringLiteral("a_menos"), jsonDasLinhas(linhas, false));
            }
            QString descricao;
            // Only a changed database, or one that answers again, gets a description. For the
            // second kind it quotes the error the earlier run had.
            if (mudanca == TMudancaBase::Mudou)
                descricao = base.diferenca.descricao();
            else if (mudanca == TMudancaBase::VoltouAResponder)
                descricao = QStringLiteral("antes: ") +
                            anterior.resultados()[std::size_t(base.anterior)].erro;
            gravador.adicionar({base.nome, nomeDaMudanca(mudanca), descricao, erro}, extra);
        }
    }
    gravador.concluir();
}

void escreverExcecoes(TFormatoSaida formato, QIODevice &destino,
                      const std::vector<TExcecaoVerificacao> &excecoes)
{
    TGravadorRegistros gravador(formato, destino,
                                {QStringLiteral("verificacao"), QStringLiteral("base"),
                                 QStringLiteral("esperado"), QStringLiteral("encontrado"),
                                 QStringLiteral("erro")});
    // One record per exception, in the order of the vector. An empty vector writes no records but
    // still goes through concluir.
    for (const TExcecaoVerificacao &e : excecoes)
        gravador.adicionar({e.verificacao, e.base, e.esperado, e.encontrado, e.erro});
    gravador.concluir();
}
