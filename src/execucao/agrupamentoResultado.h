#pragma once

#include "execucao/resultadoBase.h"

#include <QString>
#include <array>
#include <deque>
#include <vector>

// Databases grouped by result: one group per value of the first field, the letters A to Z
// folded ("abc" and "ABC" are one group, "ação" and "AÇÃO" are two), headed by the first text
// that made it; a NULL and an empty text are one group. Every record counts one for its
// group, and the groups stand in order of falling count, equal counts in the order they
// reached that count. A failed database files its message once, in place of rows, so that
// it shows among the values; the message and a value of the same text are one group.
//
// Groups are numbered from 0 in the order they were made. Finding a text's group costs one
// pass over its characters whatever the number of groups: only a hash of each group is kept
// besides its header (the folded texts are never stored), and the table is split into parts
// that grow one at a time, so that no single growth moves every group.
class TAgrupamentoResultado
{
public:
    TAgrupamentoResultado() = default;
    TAgrupamentoResultado(const TAgrupamentoResultado &) = delete;
    TAgrupamentoResultado &operator=(const TAgrupamentoResultado &) = delete;

    // The texts a database files, each given to f: its message when it failed, else the first
    // value of each row (NULL for a row without fields).
    template <typename F> static void paraCadaValor(const TResultadoBase &resultado, F &&f)
    {
        if (resultado.falhou()) {
            f(resultado.erro);
            return;
        }
        resultado.paraCadaLinha(
            [&f](const QStringList &linha) { f(linha.isEmpty() ? QString() : linha.front()); });
    }

    // The group of texto, made (headed by texto) when there is none; counts one record for
    // it. Returns the group's number.
    int contar(const QString &texto);
    // A group that stands somewhere already, with its count: made as if it reached that count
    // now, so that groups put in this way keep the order they were put in. Of groups whose
    // headers are equal folded, contar finds the last one put.
    int incluir(const QString &cabecalho, int contagem);

    // From now on groups of equal counts stand as they do in ordem, which names every group,
    // counts falling along it.
    void fixarOrdem(const std::vector<int> &ordem);

    int tamanho() const { return int(FGrupos.size()); }
    const QString &cabecalho(int grupo) const { return FGrupos[std::size_t(grupo)].cabecalho; }
    int contagem(int grupo) const { return FGrupos[std::size_t(grupo)].contagem; }
    // True when group a stands before group b.
    bool antes(int a, int b) const
    {
        const TGrupo &x = FGrupos[std::size_t(a)];
        const TGrupo &y = FGrupos[std::size_t(b)];
        return x.contagem != y.contagem ? x.contagem > y.contagem : x.carimbo < y.carimbo;
    }
    // Every group's number, in their order.
    std::vector<int> emOrdem() const;

private:
    struct TGrupo
    {
        QString cabecalho;
        int contagem = 0;
        quint32 hash = 0;
        // When it reached its count: of equal counts the earlier stands first.
        quint64 carimbo = 0;
    };

    // Open addressing over group numbers (-1 for an empty slot), a power of two in size.
    using TParte = std::vector<qint32>;

    static quint64 hashDobrado(const QString &texto);
    bool mesmoTexto(int grupo, quint32 hash, const QString &texto) const;
    // The slot of texto's group in its part, or of the empty slot where it would go.
    std::size_t posicao(const TParte &parte, quint32 hash, const QString &texto) const;
    // A new group, put in the table.
    int novo(const QString &cabecalho, quint64 hash, qint32 *vaga, TParte &parte);
    void crescer(TParte &parte);

    static constexpr std::size_t partes = 64;

    std::deque<TGrupo> FGrupos;
    std::array<TParte, partes> FPartes;
    std::array<int, partes> FOcupados{};
    quint64 FRelogio = 0;
};
