#pragma once

#include "execucao/resultadoBase.h"

#include <QLocale>
#include <QString>
#include <QVariant>
#include <vector>

// A run as a value: the text, the databases in the order they were given (the catalogue's)
// and what each of them gave. Every way of showing a run (the window's groupings, its export
// and copy, the command line's formats, the comparison of databases) reads it, so that a run
// is shown again in another grouping without running it again.
//
// The values are kept as text in the locale the run was read in (see lerComoTexto and
// textoDoCampo, which keep every digit), and valorTipado gives each back as a typed value.
class TExecucao
{
public:
    TExecucao() = default;
    TExecucao(const QString &sql, const std::vector<TZamDadosItemPtr> &bases, const QLocale &local);

    const QString &sql() const { return FSql; }
    const QLocale &local() const { return FLocal; }
    bool vazia() const { return FResultados.empty(); }

    // One outcome per database, in the order given; one that has not ended yet holds only
    // indice, registro and nome.
    const std::vector<TResultadoBase> &resultados() const { return FResultados; }
    bool concluida(int indice) const { return FConcluida.at(std::size_t(indice)); }
    // The databases that ended, by their position, in the order they ended.
    const std::vector<int> &ordemDeChegada() const { return FChegada; }
    // Every database has ended.
    bool completa() const { return int(FChegada.size()) == int(FResultados.size()); }

    // Files the outcomes the engine handed over, each at its own position (indice); the
    // outcomes are moved from. An indice out of range is a programming error.
    void adicionar(std::vector<TResultadoBase> &lote);
    // The databases at these positions are to run again: each goes back to "not ended"
    // and out of the order of arrival.
    void reabrir(const std::vector<int> &indices);
    // The databases that failed or were cancelled, by their position, in the order given.
    std::vector<int> falhas() const;

    // The account of everything the run holds now: a repetition's databases count where
    // they ended the last time.
    TResumoExecucao resumo(qint64 ms) const;

    // The value of a cell as the server gave it, typed: qlonglong for an integer, double for
    // any other number, QDate, QTime, QDateTime, bool, QString for text and blobs, and an
    // invalid QVariant for a NULL. A text that does not read as its type stays text.
    QVariant valorTipado(const TResultadoBase &resultado, int linha, int campo) const;
    static QVariant valorTipado(const QString &texto, TTipoCampoZam tipo, const QLocale &local);

private:
    QString FSql;
    QLocale FLocal;
    std::vector<TResultadoBase> FResultados;
    std::vector<bool> FConcluida;
    std::vector<int> FChegada;
};
