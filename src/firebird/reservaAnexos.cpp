/*
 * Keeps the idle attachments in one vector, oldest first, under one mutex. emprestar takes the
 * newest match, devolver appends and trims per server, fecharVencidos removes by age and encerrar
 * removes everything. Each path gathers what must be closed into a local vector and passes it to
 * fechar only after the lock is released, so waiting on a slow server never holds the mutex.
 */
#include "firebird/reservaAnexos.h"

#include <algorithm>

TReservaAnexos::TReservaAnexos(int limiteOciosoMs, TFechamento fechamento, int ociososPorServidor)
    : FLimiteOciosoMs(limiteOciosoMs)
    , FOciososPorServidor(std::max(1, ociososPorServidor))
    , FFechamento(std::move(fechamento))
{
}

void TReservaAnexos::fechar(std::vector<std::unique_ptr<TAnexoZam>> &&anexos)
{
    if (anexos.empty())
        return;
    if (FFechamento)
        FFechamento(std::move(anexos));
    else
        anexos.clear();
}

TReservaAnexos::~TReservaAnexos()
{
    encerrar();
}

std::unique_ptr<TAnexoZam> TReservaAnexos::emprestar(const QString &stringConnection)
{
    {
        std::lock_guard trava(FMutex);
        // The search starts from the back, at the attachment given back last, which has waited
        // least.
        const auto proprio =
            std::find_if(FOciosos.rbegin(), FOciosos.rend(), [&](const TOcioso &o) {
                return o.anexo->stringConnection() == stringConnection;
            });
        if (proprio != FOciosos.rend()) {
            std::unique_ptr<TAnexoZam> anexo = std::move(proprio->anexo);
            // std::next(proprio).base() turns the reverse iterator into the forward iterator of
            // the same element.
            FOciosos.erase(std::next(proprio).base());
            return anexo;
        }
    }
    // The new attachment is made outside the lock and is not opened here.
    return std::make_unique<TAnexoZam>(stringConnection);
}

void TReservaAnexos::devolver(const QString &servidor, std::unique_ptr<TAnexoZam> anexo)
{
    std::vector<std::unique_ptr<TAnexoZam>> saem;
    {
        std::lock_guard trava(FMutex);
        // A closed attachment, or one given back after encerrar, is not kept; it stays in anexo
        // for the code below.
        if (anexo && anexo->aberto() && !FEncerrada) {
            TOcioso ocioso{servidor, std::move(anexo), {}};
            ocioso.desde.start();
            FOciosos.push_back(std::move(ocioso));
            saem = excedentes(servidor);
        }
    }
    // anexo is still set only when the pool did not take it; an open one joins the closing list,
    // and a closed one is destroyed with the parameter.
    if (anexo && anexo->aberto())
        saem.push_back(std::move(anexo));
    fechar(std::move(saem));
}

// With the mutex held: the idle attachments of the server beyond its bound, the ones that
// waited longest.
std::vector<std::unique_ptr<TAnexoZam>> TReservaAnexos::excedentes(const QString &servidor)
{
    std::vector<std::unique_ptr<TAnexoZam>> saem;
    // For example, 514 idle attachments of one server with a bound of 512 give aSair 2. The loop
    // then removes that server's first two from the front, the oldest, and leaves other servers
    // untouched.
    int aSair = int(std::count_if(FOciosos.begin(), FOciosos.end(),
                                  [&](const TOcioso &o) { return o.servidor == servidor; })) -
                FOciososPorServidor;
    for (auto o = FOciosos.begin(); o != FOciosos.end() && aSair > 0;) {
        if (o->servidor != servidor) {
            ++o;
            continue;
        }
        saem.push_back(std::move(o->anexo));
        o = FOciosos.erase(o);
        --aSair;
    }
    return saem;
}

void TReservaAnexos::fecharVencidos()
{
    std::vector<std::unique_ptr<TAnexoZam>> vencidos;
    std::unique_lock trava(FMutex);
    for (auto o = FOciosos.begin(); o != FOciosos.end();) {
        // hasExpired counts from the start() call made in devolver.
        if (o->desde.hasExpired(FLimiteOciosoMs)) {
            vencidos.push_back(std::move(o->anexo));
            o = FOciosos.erase(o);
        } else {
            ++o;
        }
    }
    trava.unlock();
    fechar(std::move(vencidos));
}

void TReservaAnexos::encerrar()
{
    std::vector<std::unique_ptr<TAnexoZam>> todos;
    std::unique_lock trava(FMutex);
    FEncerrada = true;
    for (TOcioso &o : FOciosos)
        todos.push_back(std::move(o.anexo));
    FOciosos.clear();
    trava.unlock();
    fechar(std::move(todos));
}

int TReservaAnexos::ociosos() const
{
    std::lock_guard trava(FMutex);
    return int(FOciosos.size());
}
