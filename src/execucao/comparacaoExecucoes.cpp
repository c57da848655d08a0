/*
 * Compares two runs database by database, matching databases by case-folded name.
 * compararExecucoes yields one TBaseComparada per database: first each database that concluded in
 * the current run, in that run's order, then each one that concluded before and no longer appears.
 * comparar picks the kind of change and compares rows through compararResultados only when neither
 * side failed. gruposDaComparacao and descricaoDaComparada turn that list into groups and text.
 */
#include "execucao/comparacaoExecucoes.h"

#include <QHash>

namespace {

// Case folding makes "Loja" and "LOJA" the same database.
QString chaveDoNome(const QString &nome)
{
    return nome.toCaseFolded();
}

TBaseComparada comparar(const TResultadoBase *anterior, const TResultadoBase *atual,
                        bool ordemImporta)
{
    TBaseComparada base;
    // At least one side is given. The name comes from whichever side is present, and the index of
    // an absent side is -1.
    base.nome = atual ? atual->nome : anterior->nome;
    base.atual = atual ? atual->indice : -1;
    base.anterior = anterior ? anterior->indice : -1;
    // Failures are checked before rows, so a failing side never reaches compararResultados.
    if (!anterior)
        base.mudanca = TMudancaBase::Nova;
    else if (!atual)
        base.mudanca = TMudancaBase::Saiu;
    else if (anterior->falhou() && atual->falhou())
        base.mudanca = TMudancaBase::SegueFalhando;
    else if (atual->falhou())
        base.mudanca = TMudancaBase::PassouAFalhar;
    else if (anterior->falhou())
        base.mudanca = TMudancaBase::VoltouAResponder;
    else {
        TComparacaoResultados comparacao = compararResultados(*atual, *anterior, ordemImporta);
        base.mudanca = comparacao.igual ? TMudancaBase::Igual : TMudancaBase::Mudou;
        if (!comparacao.igual)
            base.diferenca = std::move(comparacao.diferenca);
    }
    return base;
}

} // namespace

std::vector<TBaseComparada> compararExecucoes(const TExecucao &anterior, const TExecucao &atual,
                                              bool ordemImporta)
{
    // Only outcomes that concluded before can match. If two names fold to the same key, the later
    // one replaces the earlier.
    QHash<QString, int> doAnterior;
    for (const TResultadoBase &r : anterior.resultados()) {
        if (anterior.concluida(r.indice))
            doAnterior.insert(chaveDoNome(r.nome), r.indice);
    }
    std::vector<TBaseComparada> comparadas;
    for (const TResultadoBase &r : atual.resultados()) {
        const auto achada = doAnterior.constFind(chaveDoNome(r.nome));
        const TResultadoBase *antes =
            achada != doAnterior.cend() ? &anterior.resultados()[std::size_t(*achada)] : nullptr;
        // Whatever it was before, a database still in the run is no database that left.
        if (antes)
            doAnterior.erase(achada);
        // A database that has not concluded now yields no entry, but it was still removed from
        // doAnterior above, so it is not reported as gone.
        if (atual.concluida(r.indice))
            comparadas.push_back(comparar(antes, &r, ordemImporta));
    }
    // Whatever is left in doAnterior was not found in the current run.
    for (const TResultadoBase &r : anterior.resultados()) {
        if (doAnterior.contains(chaveDoNome(r.nome)))
            comparadas.push_back(comparar(&r, nullptr, ordemImporta));
    }
    return comparadas;
}

QString nomeDaMudanca(TMudancaBase mudanca)
{
    switch (mudanca) {
    case TMudancaBase::PassouAFalhar:
        return QStringLiteral("passou a falhar");
    case TMudancaBase::Mudou:
        return QStringLiteral("mudou");
    case TMudancaBase::VoltouAResponder:
        return QStringLiteral("voltou a responder");
    case TMudancaBase::Nova:
        return QStringLiteral("nova");
    case TMudancaBase::Saiu:
        return QStringLiteral("saiu");
    case TMudancaBase::SegueFalhando:
        return QStringLiteral("segue falhando");
    case TMudancaBase::Igual:
        break;
    }
    return QStringLiteral("igual");
}

std::vector<std::pair<TMudancaBase, std::vector<int>>>
gruposDaComparacao(const std::vector<TBaseComparada> &comparadas)
{
    std::vector<std::pair<TMudancaBase, std::vector<int>>> grupos;
    // Groups follow the enum's order from PassouAFalhar to Igual, each keeps the positions from
    // comparadas, and empty groups are left out.
    for (int m = int(TMudancaBase::PassouAFalhar); m <= int(TMudancaBase::Igual); ++m) {
        std::vector<int> bases;
        for (int i = 0; i < int(comparadas.size()); ++i) {
            if (int(comparadas[std::size_t(i)].mudanca) == m)
                bases.push_back(i);
        }
        if (!bases.empty())
            grupos.emplace_back(TMudancaBase(m), std::move(bases));
    }
    return grupos;
}

QString descricaoDaComparada(const TBaseComparada &base, const TExecucao &anterior,
                             const TExecucao &atual)
{
    QString texto = nomeDaMudanca(base.mudanca);
    switch (base.mudanca) {
    case TMudancaBase::Mudou:
        return texto + QStringLiteral(": ") + base.diferenca.descricao();
    case TMudancaBase::PassouAFalhar:
    case TMudancaBase::SegueFalhando:
        // Both of these kinds need a current outcome, so base.atual is a valid index here.
        return texto + QStringLiteral(": ") + atual.resultados()[std::size_t(base.atual)].erro;
    case TMudancaBase::VoltouAResponder:
        // VoltouAResponder needs an earlier outcome that failed, so base.anterior is valid and its
        // erro is the old error.
        return texto + QStringLiteral(" (antes: ") +
               anterior.resultados()[std::size_t(base.anterior)].erro + u')';
    default:
        return texto;
    }
}
