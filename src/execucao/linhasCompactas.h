#pragma once

#include "execucao/linhasTexto.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

class QTemporaryFile;

// The rows of one database kept as encoded bytes instead of a QStringList per row: each
// value as its length and its UTF-8 bytes, a NULL as a length of -1. Up to limiteMemoria
// bytes stay in memory; past that, everything goes to a temporary file of its own, removed
// with the object, so that a result of millions of rows costs the program a buffer, not its
// size. Written by one thread, then read (any number of times, from the start, one reader at
// a time, on one thread) once concluir has been called.
class TLinhasCompactas
{
public:
    static constexpr qint64 limitePadrao = 1024 * 1024;

    explicit TLinhasCompactas(int colunas, qint64 limiteMemoria = limitePadrao);
    ~TLinhasCompactas();
    TLinhasCompactas(const TLinhasCompactas &) = delete;
    TLinhasCompactas &operator=(const TLinhasCompactas &) = delete;

    int colunas() const { return FColunas; }
    qint64 quantas() const { return FQuantas; }
    // Whether the rows went to the temporary file.
    bool emArquivo() const { return FArquivo != nullptr; }

    // A row of colunas() values; a NULL is the null QString. Throws EZamErro when the
    // temporary file cannot be written.
    void adicionar(TLinhaTexto linha);
    // Hands over to the file what waits in memory. Throws EZamErro as adicionar.
    void concluir();

    // Reads the rows back in order.
    class TLeitor
    {
    public:
        explicit TLeitor(const TLinhasCompactas &linhas);
        ~TLeitor();
        // The next row into linha; false after the last. Throws EZamErro when the file
        // cannot be read.
        bool proxima(QStringList &linha);

    private:
        bool garantir(qsizetype bytes);

        const TLinhasCompactas &FLinhas;
        // Where the next read of the file begins.
        qint64 FNoArquivo = 0;
        QByteArray FBuffer;
        qsizetype FPosicao = 0;
        qint64 FLidas = 0;
    };

private:
    void esvaziar();

    int FColunas;
    qint64 FLimite;
    qint64 FQuantas = 0;
    QByteArray FBuffer;
    std::unique_ptr<QTemporaryFile> FArquivo;
};
