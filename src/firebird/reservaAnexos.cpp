#include "firebird/reservaAnexos.h"

#include <algorithm>

TReservaAnexos::TReservaAnexos(int limiteOciosoMs, TFechamento fechamento)
    : FLimiteOciosoMs(limiteOciosoMs)
    , FFechamento(std::move(fechamento))
{
}

void TReservaAnexos::fechar(std::vector<std::unique_ptr<TAnexoZam>> &&anexos, bool aguardar)
{
    if (anexos.empty())
        return;
    if (FFechamento)
        FFechamento(std::move(anexos), aguardar);
    else
        anexos.clear();
}

TReservaAnexos::~TReservaAnexos()
{
    encerrar();
}

std::unique_ptr<TAnexoZam> TReservaAnexos::emprestar(const QString &servidor,
                                                     const QString &stringConnection,
                                                     int limitePorServidor)
{
    std::vector<std::unique_ptr<TAnexoZam>> saem;
    std::unique_ptr<TAnexoZam> anexo;
    {
        std::lock_guard trava(FMutex);
        ++FEmprestados[servidor];
        const auto proprio =
            std::find_if(FOciosos.rbegin(), FOciosos.rend(), [&](const TOcioso &o) {
                return o.anexo->stringConnection() == stringConnection;
            });
        if (proprio != FOciosos.rend()) {
            anexo = std::move(proprio->anexo);
            FOciosos.erase(std::next(proprio).base());
            return anexo;
        }
        // Room for one more on the server: the idle ones that waited longest make it.
        int ociososDoServidor =
            int(std::count_if(FOciosos.begin(), FOciosos.end(),
                              [&](const TOcioso &o) { return o.servidor == servidor; }));
        int abertosNoServidor = FEmprestados[servidor] - 1 + ociososDoServidor;
        for (auto o = FOciosos.begin();
             o != FOciosos.end() && abertosNoServidor >= std::max(1, limitePorServidor);) {
            if (o->servidor != servidor) {
                ++o;
                continue;
            }
            saem.push_back(std::move(o->anexo));
            o = FOciosos.erase(o);
            --abertosNoServidor;
        }
    }
    fechar(std::move(saem), true);
    return std::make_unique<TAnexoZam>(stringConnection);
}

void TReservaAnexos::devolver(const QString &servidor, std::unique_ptr<TAnexoZam> anexo)
{
    {
        std::lock_guard trava(FMutex);
        if (--FEmprestados[servidor] <= 0)
            FEmprestados.erase(servidor);
        if (anexo && anexo->aberto() && !FEncerrada) {
            TOcioso ocioso{servidor, std::move(anexo), {}};
            ocioso.desde.start();
            FOciosos.push_back(std::move(ocioso));
            return;
        }
    }
    if (anexo && anexo->aberto()) {
        std::vector<std::unique_ptr<TAnexoZam>> saem;
        saem.push_back(std::move(anexo));
        fechar(std::move(saem));
    }
}

void TReservaAnexos::fecharVencidos()
{
    std::vector<std::unique_ptr<TAnexoZam>> vencidos;
    std::unique_lock trava(FMutex);
    for (auto o = FOciosos.begin(); o != FOciosos.end();) {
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

int TReservaAnexos::abertos(const QString &servidor) const
{
    std::lock_guard trava(FMutex);
    const auto emprestados = FEmprestados.find(servidor);
    return (emprestados == FEmprestados.end() ? 0 : emprestados->second) +
           int(std::count_if(FOciosos.begin(), FOciosos.end(),
                             [&](const TOcioso &o) { return o.servidor == servidor; }));
}

int TReservaAnexos::ociosos() const
{
    std::lock_guard trava(FMutex);
    return int(FOciosos.size());
}
