#pragma once

#include "platform/erros.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <atomic>
#include <deque>
#include <vector>

namespace Firebird {
class IMessageMetadata;
class IResultSet;
class IStatement;
} // namespace Firebird

class TAnexoZam;
class TTransacaoZam;

// A value the server could not convert to the attachment's character set (a Windows-1252
// attachment reading 'Ω' from a UTF8 column). The same query on an attachment in UTF-8 reads
// it (see TConsultaZam::reabrirEmUtf8).
class EValorForaDoConjunto : public EZamErro
{
public:
    using EZamErro::EZamErro;
};

// What a result column held before the server handed it over as text. A caller that shows
// values (dates in the user's order, the locale's decimal separator) reformats by this.
enum class TTipoCampoZam {
    Texto,     // CHAR, VARCHAR
    Inteiro,   // SMALLINT, INTEGER, BIGINT without a scale
    Numerico,  // NUMERIC, DECIMAL: text with '.' and exactly -escala digits after it
    Flutuante, // FLOAT, DOUBLE PRECISION
    Data,      // DATE: "yyyy-mm-dd"
    Hora,      // TIME: "hh:mm:ss.zzzz"
    DataHora,  // TIMESTAMP: "31-JAN-2024 13:45:06.7890", just the date at midnight
    Booleano,  // BOOLEAN: "TRUE" / "FALSE"
    Blob,      // a text BLOB, its whole contents; a binary one as "(binário, N bytes)"
    Outro
};

struct TCampoZam
{
    // The column's label: its alias, or its own name when it has none.
    QString nome;
    TTipoCampoZam tipo = TTipoCampoZam::Outro;
    // The server's type code (SQL_LONG, SQL_TYPE_DATE, ...), the scale of an exact number
    // (-2 for NUMERIC(15,2)), the sub-type and the length in bytes, as described.
    unsigned tipoSql = 0;
    int escala = 0;
    int subtipo = 0;
    unsigned tamanho = 0;
};

// One query in a transaction: prepared, checked, run, and its rows read one by one, every
// value as text (the server writes each one in the attachment's character set, exact for
// NUMERIC and BIGINT; a BLOB is read whole). Values of NONE and OCTETS columns come as stored
// and are read as Windows-1252, the others in the attachment's Windows-1252 or UTF-8. The
// attachment and the transaction outlive it.
//
// The thread that runs it looks at cancelada between steps and between rows; a cancel (set
// by another thread, which also cancels the attachment's operation) fails the next step
// with "Cancelado". abrir fails with Firebird::FbException for what the library refuses and
// with EZamErro for the checks made here; reading the rows (Next, RecordCount) fails with
// EZamErro, the library's text or "Cancelado".
class TComandoZam
{
public:
    TComandoZam(TAnexoZam &anexo, TTransacaoZam &transacao, const std::atomic<bool> &cancelada);
    ~TComandoZam();
    TComandoZam(const TComandoZam &) = delete;
    TComandoZam &operator=(const TComandoZam &) = delete;

    // Prepares sql (texto in Windows-1252), refuses it unless the server classifies it as a
    // query and, unless confiarNasRotinas, when a routine or a view it uses may change data
    // (see rotinas.h); then opens the cursor and fetches the first row.
    void abrir(const QString &texto, const QByteArray &sql, bool confiarNasRotinas);
    // Closes the cursor and frees the statement; never throws.
    void fechar() noexcept;

    QString campoTexto(int i) const;
    qint32 campoInteiro(int i) const;
    bool campoNulo(int i) const;
    bool Eof() const { return FLinhas.empty(); }
    void Next();
    int FieldCount() const { return int(FCampos.size()); }
    const TCampoZam &campo(int i) const;
    int RecordCount();

private:
    void prepararCampos();
    void buscar();
    void lerBlobs(QByteArray &linha, std::vector<QByteArray> &blobs);
    void verificarCancelamento() const;
    void verificarIndice(int i) const;
    const char *valor(int i, unsigned *tamanho) const;

    TAnexoZam &FAnexo;
    TTransacaoZam &FTransacao;
    const std::atomic<bool> &FCancelada;
    Firebird::IStatement *FComando = nullptr;
    Firebird::IMessageMetadata *FMetadados = nullptr;
    Firebird::IResultSet *FCursor = nullptr;
    std::vector<TCampoZam> FCampos;
    std::vector<unsigned> FPosicoes;
    std::vector<unsigned> FPosicoesNulo;
    unsigned FTamanhoLinha = 0;
    // A row as fetched, with the contents of its BLOB columns (read while the transaction is
    // open; empty for the other columns).
    struct TLinhaLida
    {
        QByteArray dados;
        std::vector<QByteArray> blobs;
    };
    // Rows fetched and not yet passed; the first one is the current row.
    std::deque<TLinhaLida> FLinhas;
    int FLinhasPassadas = 0;
    bool FFimCursor = true;
    mutable QStringDecoder FDecodificador;
    mutable QStringDecoder FDecodificadorUtf8;
    // Per field: its values are UTF-8.
    std::vector<bool> FEmUtf8;
    // Where campoTexto decodes: see there.
    mutable std::vector<QChar> FTextoDecodificado;
};
