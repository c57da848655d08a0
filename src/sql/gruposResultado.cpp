#include "sql/gruposResultado.h"

#include <algorithm>
#include <utility>

namespace {

int contagemDoRodape(const QString &rodape)
{
    bool ok = false;
    const int n = rodape.toInt(&ok);
    return ok ? n : 0;
}

} // namespace

TGruposResultado::TGruposResultado(TZamListaDados &dados)
    : FDados(dados)
{
    const TZamListGroups &grupos = FDados.groups();
    FPorId.reserve(qsizetype(grupos.size()));
    for (int i = 0; i < int(grupos.size()); ++i) {
        const TZamListGroup &g = grupos[std::size_t(i)];
        // The list's order is the order they reached their counts; of equal headers the
        // last counts.
        FAgrupamento.incluir(g.Header, contagemDoRodape(g.Footer));
        TGrupo grupo;
        grupo.id = g.GroupID;
        grupo.mostrado = true;
        if (i > 0 && contagem(i) > contagem(i - 1))
            FOrdenados = false;
        if (!FPorId.contains(g.GroupID))
            FPorId.insert(g.GroupID, i);
        FPrimeiroIdNovo = std::max(FPrimeiroIdNovo, g.GroupID + 1);
        FGrupos.push_back(std::move(grupo));
        FOrdem.push_back(i);
        FPosicao.push_back(i);
    }
    FIniciais = int(grupos.size());
    FAlvo = FOrdem;
    FPosicaoAlvo = FPosicao;
}

int TGruposResultado::slotDoId(int id) const
{
    if (id >= FPrimeiroIdNovo) {
        const int slot = FIniciais + (id - FPrimeiroIdNovo);
        return slot < int(FGrupos.size()) ? slot : -1;
    }
    return FPorId.value(id, -1);
}

int TGruposResultado::ObterGrupo(const QString &texto)
{
    const int slot = FAgrupamento.contar(texto);
    if (slot == int(FGrupos.size())) {
        TGrupo novo;
        novo.id = FPrimeiroIdNovo + (slot - FIniciais);
        novo.noLista = false;
        FGrupos.push_back(std::move(novo));
        FNovos.push_back(slot);
        // Placed with the list's order: last, until its count moves it.
        FPosicao.push_back(int(FOrdem.size()));
        FOrdem.push_back(slot);
        if (!FOrdenados) {
            FPosicaoAlvo.push_back(int(FAlvo.size()));
            FAlvo.push_back(slot);
        }
    }
    TGrupo &grupo = FGrupos[std::size_t(slot)];
    if (!grupo.mudou) {
        grupo.mudou = true;
        FMudaram.push_back(slot);
    }
    if (!FOrdenados)
        subirSemOrdem(slot);
    return grupo.id;
}

void TGruposResultado::subirSemOrdem(int slot)
{
    // Before the first group before it with a smaller count, if any.
    const int posicao = FPosicaoAlvo[std::size_t(slot)];
    const int n = contagem(slot);
    const auto inicio = FAlvo.begin();
    const int alvo = int(
        std::find_if(inicio, inicio + posicao, [&](int s) { return contagem(s) < n; }) - inicio);
    if (alvo == posicao)
        return;
    std::rotate(inicio + alvo, inicio + posicao, inicio + posicao + 1);
    for (int p = alvo; p <= posicao; ++p)
        FPosicaoAlvo[std::size_t(FAlvo[std::size_t(p)])] = p;
}

void TGruposResultado::verificarOrdem()
{
    for (std::size_t p = 1; p < FOrdem.size(); ++p) {
        if (contagem(FOrdem[p]) > contagem(FOrdem[p - 1]))
            return;
    }
    // In order at last: from now on the list's order is the order counts were reached.
    FOrdenados = true;
    FAgrupamento.fixarOrdem(FOrdem);
}

void TGruposResultado::AdicionarBase(const QString &nome, int grupo)
{
    TZamListItem linha;
    linha.Caption = nome;
    linha.GroupID = grupo;
    const int slot = slotDoId(grupo);
    if (slot < 0) {
        FOutrasLinhas.push_back(std::move(linha));
        return;
    }
    TGrupo &g = FGrupos[std::size_t(slot)];
    if (g.vez < 0) {
        g.vez = int(FComLinhas.size());
        FComLinhas.push_back(slot);
    }
    FLinhas.push_back(std::move(linha));
    FVezDaLinha.push_back(g.vez);
}

bool TGruposResultado::soNovosComUm() const
{
    // New groups stand last in the order they were made; with a count of 1 none passes
    // another, as no group counts less.
    return FMudaram.size() == FNovos.size() &&
           std::all_of(FNovos.begin(), FNovos.end(),
                       [this](int slot) { return contagem(slot) == 1; });
}

std::vector<int> TGruposResultado::novaOrdem() const
{
    // The groups that did not change are in order already, and a count that goes up only
    // moves a group forward: one merge gives the whole order.
    std::vector<int> mudaram = FMudaram;
    std::sort(mudaram.begin(), mudaram.end(), [this](int a, int b) { return antes(a, b); });
    std::vector<int> ordem;
    ordem.reserve(FOrdem.size());
    auto m = mudaram.begin();
    for (const int slot : FOrdem) {
        if (FGrupos[std::size_t(slot)].mudou)
            continue;
        while (m != mudaram.end() && antes(*m, slot))
            ordem.push_back(*m++);
        ordem.push_back(slot);
    }
    ordem.insert(ordem.end(), m, mudaram.end());
    return ordem;
}

void TGruposResultado::mover(int slot, int para)
{
    const int de = FPosicao[std::size_t(slot)];
    if (de == para)
        return;
    FDados.moveGroup(de, para);
    const auto inicio = FOrdem.begin();
    if (de > para)
        std::rotate(inicio + para, inicio + de, inicio + de + 1);
    else
        std::rotate(inicio + de, inicio + de + 1, inicio + para + 1);
    for (int p = std::min(de, para); p <= std::max(de, para); ++p)
        FPosicao[std::size_t(FOrdem[std::size_t(p)])] = p;
}

const QString &TGruposResultado::textoDaContagem(int n)
{
    // Most groups count little: their footers share a handful of texts instead of holding
    // one each.
    if (n < 0 || n >= contagensGuardadas) {
        FTextoGrande = QString::number(n);
        return FTextoGrande;
    }
    if (std::size_t(n) >= FTextosContagem.size())
        FTextosContagem.resize(std::size_t(n) + 1);
    QString &texto = FTextosContagem[std::size_t(n)];
    if (texto.isNull())
        texto = QString::number(n);
    return texto;
}

bool TGruposResultado::aplicar()
{
    if (FMudaram.empty() && FComLinhas.empty() && FOutrasLinhas.empty())
        return false;
    // New groups join the list at its end, where the list's order has them already.
    for (const int slot : FNovos) {
        TGrupo &g = FGrupos[std::size_t(slot)];
        FDados.addGroup(
            {g.id, FAgrupamento.cabecalho(slot), {}, textoDaContagem(contagem(slot)), true, true});
    }
    bool moveu = false;
    if (!FOrdenados || !soNovosComUm()) {
        const std::vector<int> destino = FOrdenados ? novaOrdem() : FAlvo;
        // Each position takes its group from further down: every group that changed moves
        // once at most, and the others follow.
        for (int p = 0; p < int(destino.size()); ++p) {
            if (FOrdem[std::size_t(p)] != destino[std::size_t(p)]) {
                mover(destino[std::size_t(p)], p);
                moveu = true;
            }
        }
    }
    FNovos.clear();
    for (const int slot : FMudaram) {
        TGrupo &g = FGrupos[std::size_t(slot)];
        g.mudou = false;
        // A group that has just joined the list shows its count already.
        if (!g.noLista) {
            g.noLista = true;
            continue;
        }
        if (TZamListGroup *grupo = FDados.groupById(g.id)) {
            grupo->Footer = textoDaContagem(contagem(slot));
            FDados.groupChanged(g.id);
        }
    }
    FMudaram.clear();
    if (!FOrdenados)
        verificarOrdem();
    adicionarLinhas();
    return moveu;
}

void TGruposResultado::adicionarLinhas()
{
    // The rows of the step by group, each group's in the order they came (a counting sort):
    // those of FComLinhas[v] from inicio[v] to inicio[v + 1].
    std::vector<int> inicio(FComLinhas.size() + 1, 0);
    for (const int vez : FVezDaLinha)
        ++inicio[std::size_t(vez) + 1];
    for (std::size_t v = 1; v < inicio.size(); ++v)
        inicio[v] += inicio[v - 1];
    std::vector<TZamListItem> porGrupo(FLinhas.size());
    {
        std::vector<int> proxima(inicio.begin(), inicio.end() - 1);
        for (std::size_t i = 0; i < FLinhas.size(); ++i)
            porGrupo[std::size_t(proxima[std::size_t(FVezDaLinha[i])]++)] = std::move(FLinhas[i]);
    }
    FLinhas.clear();
    FVezDaLinha.clear();
    const auto linhasDe = [&](int vez) {
        return std::vector<TZamListItem>(
            std::make_move_iterator(porGrupo.begin() + inicio[std::size_t(vez)]),
            std::make_move_iterator(porGrupo.begin() + inicio[std::size_t(vez) + 1]));
    };

    // Rows of a group shown already go in with one insert under it. Groups that come into
    // view at the end of the list, in its order, all come with one insert.
    std::vector<int> aparecem;
    for (const int slot : FComLinhas) {
        TGrupo &g = FGrupos[std::size_t(slot)];
        if (g.mostrado)
            FDados.addItems(linhasDe(g.vez));
        else
            aparecem.push_back(slot);
    }
    std::sort(aparecem.begin(), aparecem.end(),
              [this](int a, int b) { return FPosicao[std::size_t(a)] < FPosicao[std::size_t(b)]; });
    const bool noFim = aparecem.empty() || FPosicao[std::size_t(aparecem.front())] ==
                                               int(FOrdem.size() - aparecem.size());
    std::vector<TZamListItem> juntas;
    if (noFim)
        juntas.reserve(porGrupo.size());
    for (const int slot : aparecem) {
        TGrupo &g = FGrupos[std::size_t(slot)];
        g.mostrado = true;
        if (!noFim) {
            FDados.addItems(linhasDe(g.vez));
            continue;
        }
        juntas.insert(juntas.end(),
                      std::make_move_iterator(porGrupo.begin() + inicio[std::size_t(g.vez)]),
                      std::make_move_iterator(porGrupo.begin() + inicio[std::size_t(g.vez) + 1]));
    }
    for (const int slot : FComLinhas)
        FGrupos[std::size_t(slot)].vez = -1;
    FComLinhas.clear();
    FDados.addItems(std::move(juntas));
    FDados.addItems(std::move(FOutrasLinhas));
    FOutrasLinhas.clear();
}
