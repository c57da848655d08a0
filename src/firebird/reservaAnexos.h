#pragma once

#include "firebird/anexoZam.h"

#include <QElapsedTimer>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

// Attachments kept open between runs, so that a run after a run pays no login: a worker
// borrows the attachment of its database (an idle one when there is, else a new one that
// its query opens), runs its own transaction and statement on it, and gives it back, still
// open, to wait for the next run. Safe to use from any thread.
//
// The attachments of one server, lent and idle together, stay within the limit the
// borrower gives: a database that finds none of its own and no room closes the idle
// attachment of the same server that has waited longest. An attachment idle for longer
// than limiteOciosoMs is closed by fecharVencidos. Once encerrar has
// been called nothing is kept any more: what is given back is closed.
//
// Closing an attachment waits for its server, which may not answer: what the pool closes
// goes to the fechamento given (on another thread, say), never closed under its lock. The
// idle attachments that make room for a new one are closed before emprestar returns (with
// aguardar set), so that the server never holds more than the limit.
class TReservaAnexos
{
public:
    static constexpr int limiteOciosoPadraoMs = 120000;
    // Closes the attachments it is given, before it returns when aguardar is set; without
    // one, they are closed on the calling thread.
    using TFechamento =
        std::function<void(std::vector<std::unique_ptr<TAnexoZam>> &&, bool aguardar)>;

    explicit TReservaAnexos(int limiteOciosoMs = limiteOciosoPadraoMs, TFechamento fechamento = {});
    // Closes what is idle; what is lent is closed when it is given back.
    ~TReservaAnexos();
    TReservaAnexos(const TReservaAnexos &) = delete;
    TReservaAnexos &operator=(const TReservaAnexos &) = delete;

    int limiteOciosoMs() const { return FLimiteOciosoMs; }

    // The attachment for the database string on the given server (its key: host and port),
    // open when one was waiting; the caller gives it back with devolver.
    std::unique_ptr<TAnexoZam> emprestar(const QString &servidor, const QString &stringConnection,
                                         int limitePorServidor);
    // Keeps it when it is still open and encerrar has not been called; closes it otherwise.
    void devolver(const QString &servidor, std::unique_ptr<TAnexoZam> anexo);

    // Closes the idle attachments that have waited longer than the limit.
    void fecharVencidos();
    // Closes every idle attachment, and keeps nothing from now on.
    void encerrar();

    // Attachments of the server lent now and waiting, and waiting over all servers.
    int abertos(const QString &servidor) const;
    int ociosos() const;

private:
    struct TOcioso
    {
        QString servidor;
        std::unique_ptr<TAnexoZam> anexo;
        QElapsedTimer desde;
    };

    void fechar(std::vector<std::unique_ptr<TAnexoZam>> &&anexos, bool aguardar = false);

    const int FLimiteOciosoMs;
    const TFechamento FFechamento;
    mutable std::mutex FMutex;
    // Oldest first.
    std::vector<TOcioso> FOciosos;
    std::map<QString, int> FEmprestados;
    bool FEncerrada = false;
};
