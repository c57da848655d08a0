#pragma once

#include "firebird/anexoZam.h"
#include "firebird/comandoZam.h"
#include "firebird/transacaoZam.h"

#include <QString>
#include <atomic>
#include <memory>
#include <mutex>

// One query run by a worker on its own thread: a read-only transaction (TTransacaoZam) and a
// statement (TComandoZam) of its own, on an attachment (TAnexoZam) that is either its own
// (made from the database string, closed with the query) or lent to it (kept open by its
// owner between queries, see TReservaAnexos). The constructor only takes the settings; Open
// attaches when the attachment is not open yet, runs the statement in a read-only
// transaction and makes the first row current; Release ends the statement and the
// transaction and closes an attachment of its own, and is called by the destructor; a failed
// Open has already released what it had opened. Every failure throws EZamErro with the client
// library's or the server's own message text, its lines joined by "\n"; the checks made here
// have texts of their own: a text that is not one query that only reads (see
// somenteLeitura.h), SQL text that Windows-1252 cannot hold, a port outside 1-65535 ("Porta
// inválida: N"), a host that does not complete the TCP connection within tempoLimiteConexao,
// and a cancelled query. No login dialog is ever shown: the user and password are fixed.
//
// A lent attachment that is already open may have been closed on the other side since its
// last query (the server restarted, an administrator deleted the attachment, the network
// dropped it): when the transaction cannot start on it, it is closed and opened once more,
// and only a second failure is the query's. A lent attachment on which a cancel was asked is
// closed at Release, so that nothing of the cancel reaches the next query run on it.
//
// cancelar may be called from any thread while another one runs Open or reads rows: the
// statement running on the server is cancelled through the client library, and what is
// left of Open and of the reading fails at once with mensagemCancelada. A server that does
// not answer (a stopped process) does not take the cancel either: abortar then closes the
// connection on the client's side, which ends every wait on it but one that is still
// connecting (conectada() false), which no call of the library can end.
class TConsultaZam
{
public:
    static inline const QString usuario = TAnexoZam::usuario;
    static inline const QString senha = TAnexoZam::senha;
    static inline const QString conjuntoCaracteres = TAnexoZam::conjuntoCaracteres;
    static constexpr int tempoLimiteConexao = TAnexoZam::tempoLimiteConexao;

    static inline const QString mensagemCancelada = QStringLiteral("Cancelado");

    // On an attachment of its own to a database string of the form "host/port:path".
    TConsultaZam(const QString &stringConnection, const QString &sql);
    // On a lent attachment, open or not, which must outlive the query.
    TConsultaZam(TAnexoZam &anexo, const QString &sql);
    ~TConsultaZam();
    TConsultaZam(const TConsultaZam &) = delete;
    TConsultaZam &operator=(const TConsultaZam &) = delete;

    const QString &stringConnection() const { return FStringConnection; }
    const QString &sql() const { return FSql; }

    // Attaches, starts the transaction, prepares and runs the statement and fetches the
    // first row. A statement that the server does not classify as a query is refused before
    // it runs; the transaction is read-only besides, and is rolled back at Release. Opening
    // an open query fails.
    void Open();
    // After Open or the reading of the rows failed with EValorForaDoConjunto: runs the query
    // again from its start on an attachment of its own in UTF-8, where the server converts
    // no value to Windows-1252 and none can fail. Only for a text that podeLerEmUtf8 allows:
    // a text of ASCII characters alone means the same on both attachments (its literals
    // compare alike with the values of every column); one with other characters does not.
    // A lent attachment is left open, as it was, for its owner; Release closes this one.
    void reabrirEmUtf8();
    static bool podeLerEmUtf8(const QString &sql);

    // Lets Open run a text that uses a routine or a view that may change data (see
    // rotinas.h); by default such a text is refused in the database that has the routine.
    void confiarNasRotinas(bool sim) { FConfiarNasRotinas = sim; }

    // Stops Open or the reading of the rows, from any thread; see above. Stays in force
    // until Release.
    void cancelar() noexcept;
    // Cancels and closes the connection from the client's side, from any thread: the thread
    // that waits for the server gets a failure at once. The connection cannot be used again.
    void abortar() noexcept;
    bool cancelada() const { return FCancelada; }
    // Whether Open has attached (the server answered the login).
    bool conectada() const { return FConectada; }
    bool Active() const { return FAtiva; }

    // Whether Open found the lent attachment broken and opened it again.
    bool reaberta() const { return FReaberta; }

    // The value of field i of the current row: NULL, or no current row, gives "" / 0.
    // An index outside the fields fails.
    QString campoTexto(int i = 0) const;
    // The text value as a 32-bit signed integer; a text that is not one fails.
    qint32 campoInteiro(int i = 0) const;
    bool campoNulo(int i = 0) const;

    bool Eof() const;
    void Next();
    int FieldCount() const { return FComando ? FComando->FieldCount() : 0; }
    QString FieldName(int i) const;
    const TCampoZam &campo(int i) const;
    // The number of rows of the whole result, whatever row is current. Fetches the rows not
    // read yet and keeps them for Next.
    int RecordCount();

    // Closes the cursor, rolls the transaction back, and detaches an attachment of its own
    // (a lent one only when a cancel was asked on it). Safe to call again, also after a
    // failure; never throws.
    void Release() noexcept;

private:
    // Opens the attachment when it is not open and starts the transaction on it.
    void iniciarTransacao(TAnexoZam &anexo);
    void cancelarOperacao(int tipo) noexcept;
    void verificarCancelamento() const;
    // The open statement; without one, the failure of an index outside the fields.
    const TComandoZam &comando(int i) const;

    QString FStringConnection;
    QString FSql;
    bool FAtiva = false;
    std::unique_ptr<TAnexoZam> FAnexoProprio;
    // Made by reabrirEmUtf8, in use from then to Release.
    std::unique_ptr<TAnexoZam> FAnexoUtf8;
    TAnexoZam *FAnexoEmprestado = nullptr;
    // The attachment in use from Open to Release, own or lent; null outside them.
    TAnexoZam *FAnexo = nullptr;
    std::unique_ptr<TTransacaoZam> FTransacao;
    std::unique_ptr<TComandoZam> FComando;
    // Guards FAnexo between Release and a cancel from another thread: a cancel never
    // reaches an attachment that has been given back and may run another query.
    std::timed_mutex FMutexAnexo;
    std::atomic<bool> FCancelada = false;
    std::atomic<bool> FConectada = false;
    bool FConfiarNasRotinas = false;
    bool FReaberta = false;
};
