/*
 * Keeps each group's count and finds a text's group through one of 64 open-addressed parts, chosen
 * by the top six bits of the 64-bit hash and probed linearly by its low bits. contar and incluir
 * hash the text, pick its part, find a slot with posicao, and reuse or make a group there; novo
 * may then grow that part alone. Each count change stamps the group from one shared clock, and
 * antes breaks ties in count by that stamp.
 */
#include "execucao/agrupamentoResultado.h"

#include <algorithm>

namespace {

constexpr char16_t primeiraMaiuscula = u'A';
constexpr char16_t ultimaMaiuscula = u'Z';
// Only A to Z are folded, so "ação" and "AÇÃO" still differ at "ç".
constexpr char16_t paraMinuscula = u'a' - u'A';

inline char16_t dobrar(char16_t c)
{
    return c >= primeiraMaiuscula && c <= ultimaMaiuscula ? char16_t(c + paraMinuscula) : c;
}

} // namespace

quint64 TAgrupamentoResultado::hashDobrado(const QString &texto)
{
    // FNV-1a over the folded characters, then mixed so that both the high bits (the part)
    // and the low ones (the slot) spread.
    quint64 h = 0xcbf29ce484222325ULL;
    for (const QChar c : texto) {
        h ^= dobrar(c.unicode());
        h *= 0x100000001b3ULL;
    }
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

bool TAgrupamentoResultado::mesmoTexto(int grupo, quint32 hash, const QString &texto) const
{
    const TGrupo &g = FGrupos[std::size_t(grupo)];
    // Equal folded texts always share a hash, so checking the stored hash and length first rejects
    // most other texts before the character loop.
    if (g.hash != hash || g.cabecalho.size() != texto.size())
        return false;
    const char16_t *a = reinterpret_cast<const char16_t *>(g.cabecalho.constData());
    const char16_t *b = reinterpret_cast<const char16_t *>(texto.constData());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        if (a[i] != b[i] && dobrar(a[i]) != dobrar(b[i]))
            return false;
    }
    return true;
}

std::size_t TAgrupamentoResultado::posicao(const TParte &parte, quint32 hash,
                                           const QString &texto) const
{
    const std::size_t mascara = parte.size() - 1;
    std::size_t i = hash & mascara;
    // The loop always ends: a part is never more than half full, so it always has an empty slot.
    while (parte[i] >= 0 && !mesmoTexto(parte[i], hash, texto))
        i = (i + 1) & mascara;
    return i;
}

void TAgrupamentoResultado::crescer(TParte &parte)
{
    // A part starts at 16 slots and doubles. Entries are reinserted by their stored hash alone,
    // because the groups in a part already differ.
    TParte maior(std::max<std::size_t>(16, parte.size() * 2), -1);
    const std::size_t mascara = maior.size() - 1;
    for (const qint32 grupo : parte) {
        if (grupo < 0)
            continue;
        std::size_t i = FGrupos[std::size_t(grupo)].hash & mascara;
        while (maior[i] >= 0)
            i = (i + 1) & mascara;
        maior[i] = grupo;
    }
    parte.swap(maior);
}

int TAgrupamentoResultado::novo(const QString &cabecalho, quint64 hash, qint32 *vaga, TParte &parte)
{
    const int grupo = int(FGrupos.size());
    TGrupo g;
    g.cabecalho = cabecalho;
    g.hash = quint32(hash);
    FGrupos.push_back(std::move(g));
    *vaga = grupo;
    int &ocupados = FOcupados[hash >> 58];
    // At most half full, so that a lookup probes few slots.
    if (++ocupados * 2 > int(parte.size()))
        crescer(parte);
    return grupo;
}

int TAgrupamentoResultado::contar(const QString &texto)
{
    const quint64 hash = hashDobrado(texto);
    TParte &parte = FPartes[hash >> 58];
    if (parte.empty())
        crescer(parte);
    const std::size_t i = posicao(parte, quint32(hash), texto);
    const int grupo = parte[i] >= 0 ? parte[i] : novo(texto, hash, &parte[i], parte);
    TGrupo &g = FGrupos[std::size_t(grupo)];
    ++g.contagem;
    g.carimbo = ++FRelogio;
    return grupo;
}

int TAgrupamentoResultado::incluir(const QString &cabecalho, int contagem)
{
    const quint64 hash = hashDobrado(cabecalho);
    TParte &parte = FPartes[hash >> 58];
    if (parte.empty())
        crescer(parte);
    const std::size_t i = posicao(parte, quint32(hash), cabecalho);
    int grupo;
    if (parte[i] >= 0) {
        // The later of equal headers takes the slot: it is the one found from now on.
        grupo = int(FGrupos.size());
        // The displaced group stays in FGrupos and emOrdem, but no slot holds it, so no lookup
        // finds it again.
        FGrupos.push_back({cabecalho, 0, quint32(hash), 0});
        parte[i] = grupo;
    } else {
        grupo = novo(cabecalho, hash, &parte[i], parte);
    }
    TGrupo &g = FGrupos[std::size_t(grupo)];
    g.contagem = contagem;
    g.carimbo = ++FRelogio;
    return grupo;
}

std::vector<int> TAgrupamentoResultado::emOrdem() const
{
    std::vector<int> ordem(FGrupos.size());
    for (std::size_t g = 0; g < ordem.size(); ++g)
        ordem[g] = int(g);
    std::sort(ordem.begin(), ordem.end(), [this](int a, int b) { return antes(a, b); });
    return ordem;
}

void TAgrupamentoResultado::fixarOrdem(const std::vector<int> &ordem)
{
    // Stamping along ordem gives earlier entries smaller stamps, so antes follows ordem among
    // equal counts.
    for (const int grupo : ordem)
        FGrupos[std::size_t(grupo)].carimbo = ++FRelogio;
}
