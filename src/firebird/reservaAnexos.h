#pragma once

#include "firebird/anexoZam.h"

#include <QElapsedTimer>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// Attachments kept open between runs, so that a run after a run pays no login: a worker
// borrows the attachment of its database (an idle one when there is, else a new one that
// its query opens), runs its own transaction and statement on it, and gives it back, still
// open, to wait for the next run. Safe to use from any thread.
//
// The attachments lent are bounded by whoever borrows them (the engine runs at most so many
// databases per server at once); the idle ones have a bound of their own per server,
// ociososPorServidor, past which the one that waited longest is closed as another comes
// back. The two are apart on purpose: a run over hundreds of databases of one server works
// on a few at a time, and the next run pays no login only when every database of the last
// one finds its attachment waiting. An attachment idle for longer than limiteOciosoMs is
// closed by fecharVencidos. Once encerrar has been called nothing is kept any more: what
// is given back is closed.
//
// Closing an attachment waits for its server, which may not answer: what the pool closes
// goes to the fechamento given (on another thread, say), never closed under its lock.
class TReservaAnexos
{
public:
    static constexpr int limiteOciosoPadraoMs = 120000;
    // A data folder holds some hundreds of databases, mostly on one server; an idle
    // attachment costs that server little more than its memory.
    static constexpr int ociososPorServidorPadrao = 512;
    // Closes the attachments it is given; without one, they are closed on the calling
    // thread.
    using TFechamento = std::function<void(std::vector<std::unique_ptr<TAnexoZam>> &&)>;

    explicit TReservaAnexos(int limiteOciosoMs = limiteOciosoPadraoMs, TFechamento fechamento = {},
                            int ociososPorServidor = ociososPorServidorPadrao);
    // Closes what is idle; what is lent is closed when it is given back.
    ~TReservaAnexos();
    TReservaAnexos(const TReservaAnexos &) = delete;
    TReservaAnexos &operator=(const TReservaAnexos &) = delete;

    int limiteOciosoMs() const { return FLimiteOciosoMs; }
    int ociososPorServidor() const { return FOciososPorServidor; }

    // The attachment for the database string, open when one was waiting, else a new one
    // that its query opens; the caller gives it back with devolver, naming its server (host
    // and port).
    std::unique_ptr<TAnexoZam> emprestar(const QString &stringConnection);
    // Keeps it when it is still open and encerrar has not been called, closing the idle
    // attachment of its server that waited longest when there are more than the bound;
    // closes it otherwise.
    void devolver(const QString &servidor, std::unique_ptr<TAnexoZam> anexo);

    // Closes the idle attachments that have waited longer than the limit.
    void fecharVencidos();
    // Closes every idle attachment, and keeps nothing from now on.
    void encerrar();

    // Attachments waiting, over all servers.
    int ociosos() const;

private:
    struct TOcioso
    {
        QString servidor;
        std::unique_ptr<TAnexoZam> anexo;
        QElapsedTimer desde;
    };

    void fechar(std::vector<std::unique_ptr<TAnexoZam>> &&anexos);
    std::vector<std::unique_ptr<TAnexoZam>> excedentes(const QString &servidor);

    const int FLimiteOciosoMs;
    const int FOciososPorServidor;
    const TFechamento FFechamento;
    mutable std::mutex FMutex;
    // Oldest first.
    std::vector<TOcioso> FOciosos;
    bool FEncerrada = false;
};
