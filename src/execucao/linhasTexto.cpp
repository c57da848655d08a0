/*
 * Keeps a result's rows as one flat list of values, row after row. While every row has the width
 * of the first, a row's start is its index times that width; from the first row of another width
 * on, each start is kept in FInicios. Rows are read as TLinhaTexto views from inicio(i) to
 * inicio(i+1).
 */
#include "execucao/linhasTexto.h"

#include <algorithm>

QStringList TLinhaTexto::mid(qsizetype desde) const
{
    const qsizetype de = std::clamp<qsizetype>(desde, 0, FTamanho);
    return QStringList(begin() + de, end());
}

bool operator==(TLinhaTexto a, TLinhaTexto b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

TLinhasTexto::TLinhasTexto(std::initializer_list<QStringList> linhas)
{
    for (const QStringList &linha : linhas)
        push_back(linha);
}

qsizetype TLinhasTexto::inicio(std::size_t i) const
{
    if (FInicios.isEmpty())
        return qsizetype(i) * FLargura;
    // Past the last row the start is the list's end, which closes the last row: widths 2, 2, 3
    // give starts 0, 2, 4 and row 2 ends at 7.
    return i < std::size_t(FQuantas) ? FInicios[qsizetype(i)] : FValores.size();
}

TLinhaTexto TLinhasTexto::operator[](std::size_t i) const
{
    const qsizetype de = inicio(i);
    return {FValores.constData() + de, inicio(i + 1) - de};
}

TLinhaTexto TLinhasTexto::at(std::size_t i) const
{
    Q_ASSERT(i < size());
    return (*this)[i];
}

void TLinhasTexto::adicionar(TLinhaTexto linha)
{
    if (FQuantas == 0)
        FLargura = linha.size();
    // The first row of another width: from here on every row's start is kept.
    if (FInicios.isEmpty() && linha.size() != FLargura) {
        FInicios.reserve(FQuantas + 1);
        // Fills in the starts the uniform rows had, so inicio no longer depends on FLargura.
        for (qsizetype i = 0; i < FQuantas; ++i)
            FInicios.append(i * FLargura);
    }
    if (!FInicios.isEmpty() || linha.size() != FLargura)
        FInicios.append(FValores.size());
    for (const QString &valor : linha)
        FValores.append(valor);
    ++FQuantas;
}

void TLinhasTexto::clear()
{
    FValores.clear();
    FInicios.clear();
    FQuantas = 0;
    FLargura = 0;
}

void TLinhasTexto::squeeze()
{
    FValores.squeeze();
    FInicios.squeeze();
}

std::vector<QStringList> TLinhasTexto::listas() const
{
    std::vector<QStringList> todas;
    todas.reserve(size());
    for (const TLinhaTexto linha : *this)
        todas.push_back(linha.lista());
    return todas;
}

bool operator==(const TLinhasTexto &a, const TLinhasTexto &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}
