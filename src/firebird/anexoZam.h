#pragma once

#include <QString>
#include <atomic>
#include <mutex>

namespace Firebird {
class IAttachment;
class IStatus;
} // namespace Firebird

// One attachment to one database, as the program's user, in Windows-1252 unless another
// character set is asked for (see conjuntoTodosOsValores). It outlives the
// queries run on it: a query (TConsultaZam) starts its own transaction and statement on it,
// and the attachment may wait, open, for the next one (see TReservaAnexos). It is used by one
// thread at a time; only cancelar may come from another one.
//
// abrir checks the port ("Porta inválida: N") and that the host completes a TCP connection
// within tempoLimiteConexao before the library is asked to attach; a failure to reach the
// server names the server and the port ("Servidor H, porta P."). Every failure throws
// EZamErro with the library's or the server's own text, its lines joined by "\n". No login
// dialog is ever shown: the user and password are fixed.
class TAnexoZam
{
public:
    static inline const QString usuario = QStringLiteral("KTRWVB");
    static inline const QString senha = QStringLiteral("qxv");
    static inline const QString conjuntoCaracteres = QStringLiteral("WIN1252");
    // The server gives every value in UTF-8 on such an attachment, whatever its column's
    // character set: none fails to be converted. Values of NONE and OCTETS columns come as
    // they are stored.
    static inline const QString conjuntoTodosOsValores = QStringLiteral("UTF8");
    // Seconds a server that does not answer is waited for, at connecting and at logging in.
    static constexpr int tempoLimiteConexao = 10;

    // A database string of the form "host/port:path".
    explicit TAnexoZam(const QString &stringConnection,
                       const QString &conjunto = conjuntoCaracteres);
    ~TAnexoZam();
    TAnexoZam(const TAnexoZam &) = delete;
    TAnexoZam &operator=(const TAnexoZam &) = delete;

    const QString &stringConnection() const { return FStringConnection; }
    const QString &conjunto() const { return FConjunto; }
    bool emUtf8() const { return FConjunto == conjuntoTodosOsValores; }

    // Attaches. While it waits for the host's TCP answer, cancelada is looked at in short
    // slices, and a cancel fails it with "Cancelado"; the library's own wait for the login
    // cannot be cut short. Opening an open attachment fails.
    void abrir(const std::atomic<bool> &cancelada);
    bool aberto() const { return FAttachment != nullptr; }
    // The library's attachment, for the thread that uses it; null when closed.
    Firebird::IAttachment *interface() const { return FAttachment; }

    // fb_cancel_raise stops what runs on the attachment now; fb_cancel_abort closes the
    // connection on the client's side, which ends every wait on it (the attachment can then
    // only be closed). From any thread; nothing happens while it is being opened or closed.
    void cancelar(int tipo) noexcept;
    // Detaches. Safe to call again, also after a failure or an abort; never throws.
    void fechar() noexcept;

private:
    QString FStringConnection;
    QString FConjunto;
    Firebird::IAttachment *FAttachment = nullptr;
    // Guards FAttachment between fechar and a cancel from another thread. fechar holds it
    // while it detaches, which may wait for a server that does not answer: a cancel waits
    // for it a short while only, and then has nothing left to cancel anyway.
    std::timed_mutex FMutex;
};

// The port of a database string "host/port:path" when it is outside 1-65535, as written
// ("97879", "-1"); empty for a valid port and for strings of any other form. The client
// library would take such a number modulo 65536 and reach another server.
QString portaInvalida(const QString &stringConnection);

// The library's text for a failure: one line per message of the status vector, without the
// "-" that starts the continuation lines.
QString textoDoStatus(Firebird::IStatus *status);
