#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <iterator>
#include <vector>

// One row of a TLinhasTexto, or of a QStringList: a view of its values, valid while what it
// views is not changed.
class TLinhaTexto
{
public:
    TLinhaTexto() = default;
    TLinhaTexto(const QString *inicio, qsizetype tamanho)
        : FInicio(inicio)
        , FTamanho(tamanho)
    {
    }
    TLinhaTexto(const QStringList &lista)
        : FInicio(lista.constData())
        , FTamanho(lista.size())
    {
    }

    qsizetype size() const { return FTamanho; }
    bool isEmpty() const { return FTamanho == 0; }
    const QString &operator[](qsizetype i) const { return FInicio[i]; }
    const QString &at(qsizetype i) const
    {
        Q_ASSERT(i >= 0 && i < FTamanho);
        return FInicio[i];
    }
    const QString &front() const { return at(0); }
    // The value at i, or a null QString past the row's end, as QStringList::value.
    QString value(qsizetype i) const { return i >= 0 && i < FTamanho ? FInicio[i] : QString(); }
    const QString *begin() const { return FInicio; }
    const QString *end() const { return FInicio + FTamanho; }

    // The values as a list of their own; the texts are shared, not copied.
    QStringList lista() const { return QStringList(begin(), end()); }
    // The values from desde on, as QStringList::mid.
    QStringList mid(qsizetype desde) const;

    friend bool operator==(TLinhaTexto a, TLinhaTexto b);
    friend bool operator!=(TLinhaTexto a, TLinhaTexto b) { return !(a == b); }

private:
    const QString *FInicio = nullptr;
    qsizetype FTamanho = 0;
};

// The rows of one result as text: every value of every row in one list, row after row,
// instead of a list per row. A result of one field costs a QString per row, not a list of
// one; a copy shares everything with the original until one of them changes, so a run can be
// handed to another thread without copying its rows.
class TLinhasTexto
{
public:
    class const_iterator
    {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = TLinhaTexto;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = TLinhaTexto;

        const_iterator(const TLinhasTexto *linhas, std::size_t i)
            : FLinhas(linhas)
            , FI(i)
        {
        }
        TLinhaTexto operator*() const { return (*FLinhas)[FI]; }
        const_iterator &operator++()
        {
            ++FI;
            return *this;
        }
        bool operator==(const const_iterator &outro) const { return FI == outro.FI; }
        bool operator!=(const const_iterator &outro) const { return FI != outro.FI; }

    private:
        const TLinhasTexto *FLinhas;
        std::size_t FI;
    };

    TLinhasTexto() = default;
    TLinhasTexto(std::initializer_list<QStringList> linhas);

    std::size_t size() const { return std::size_t(FQuantas); }
    bool empty() const { return FQuantas == 0; }
    TLinhaTexto operator[](std::size_t i) const;
    TLinhaTexto at(std::size_t i) const;
    TLinhaTexto front() const { return at(0); }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    void push_back(const QStringList &linha) { adicionar(linha); }
    void adicionar(TLinhaTexto linha);
    void clear();
    // Gives back the room reserved for rows to come: once the last row is in.
    void squeeze();

    // The rows as a list each (for tests and messages).
    std::vector<QStringList> listas() const;

    friend bool operator==(const TLinhasTexto &a, const TLinhasTexto &b);
    friend bool operator!=(const TLinhasTexto &a, const TLinhasTexto &b) { return !(a == b); }

private:
    qsizetype inicio(std::size_t i) const;

    QList<QString> FValores;
    qsizetype FQuantas = 0;
    // The number of values of every row, while they all have the same.
    qsizetype FLargura = 0;
    // Where each row begins in FValores, once rows of different widths came; empty before.
    QList<qsizetype> FInicios;
};
