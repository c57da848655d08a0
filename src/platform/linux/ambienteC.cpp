/*
 * Turns SIGINT and SIGTERM into calls made on the Qt event loop. The handler writes the signal's
 * number as one byte into a pipe, and a socket notifier on the pipe's read end passes each byte to
 * the callback given to encerrarPorSinal. With a deadline, the first signal also wakes a detached
 * thread that ends the process after that many milliseconds, whatever the event loop is doing.
 * encerrarPorSinal needs the QCoreApplication to exist already, since the notifier is parented to
 * it.
 */
#include "platform/ambienteC.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QtGlobal>
#include <atomic>
#include <mutex>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <langinfo.h>
#include <thread>
#include <unistd.h>

namespace {

int tuboSinais[2] = {-1, -1};
// Read by the thread that ends the process when the ordered end takes too long.
int tuboPrazo[2] = {-1, -1};
std::atomic<bool> sinaisInstalados = false;
std::atomic<int> contagemSinais = 0;
static_assert(std::atomic<int>::is_always_lock_free, "used inside a signal handler");

void aoReceberSinal(int sinal)
{
    // errno is saved and restored so that a signal landing between a failed call and its errno
    // check, in the code it interrupts, does not change what that code reads.
    const int erroAnterior = errno;
    const unsigned char byte = static_cast<unsigned char>(sinal);
    [[maybe_unused]] ssize_t escrito = ::write(tuboSinais[1], &byte, 1);
    // fetch_add returns the count before this signal, so only the first signal wakes the deadline
    // thread.
    if (contagemSinais.fetch_add(1) == 0 && tuboPrazo[1] >= 0)
        escrito = ::write(tuboPrazo[1], &byte, 1);
    errno = erroAnterior;
}

// A thread of its own, which needs neither the event loop nor any lock of the program.
void vigiarPrazo(int prazoMs)
{
    if (::pipe2(tuboPrazo, O_CLOEXEC) != 0)
        qFatal("encerrarPorSinal: pipe2 failed: %s", std::strerror(errno));
    std::thread([prazoMs]() {
        unsigned char sinal = 0;
        ssize_t lido;
        do
            lido = ::read(tuboPrazo[0], &sinal, 1);
        while (lido < 0 && errno == EINTR);
        if (lido != 1)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(prazoMs));
        // _Exit runs no atexit handlers or static destructors. For SIGTERM, which is 15, the exit
        // status is 128 + 15 = 143.
        std::_Exit(128 + sinal);
    }).detach();
}

void instalar(int sinal)
{
    struct sigaction acao;
    std::memset(&acao, 0, sizeof acao);
    acao.sa_handler = aoReceberSinal;
    sigemptyset(&acao.sa_mask);
    acao.sa_flags = SA_RESTART;
    sigaction(sinal, &acao, nullptr);
}

void reforcar(int sinal)
{
    struct sigaction atual;
    if (sigaction(sinal, nullptr, &atual) == 0 && atual.sa_handler != aoReceberSinal)
        instalar(sinal);
}

} // namespace

void garantirCaracteresUtf8()
{
    static std::once_flag feito;
    std::call_once(feito, []() {
        const char *conjunto = nl_langinfo(CODESET);
        if (conjunto && (qstricmp(conjunto, "UTF-8") == 0 || qstricmp(conjunto, "utf8") == 0))
            return;
        std::setlocale(LC_CTYPE, "C.UTF-8");
    });
}

void encerrarPorSinal(std::function<void(int)> aoSinal, int prazoMs)
{
    // exchange makes every call after the first return at once, so the pipes and the notifier are
    // made only once.
    if (sinaisInstalados.exchange(true))
        return;
    if (prazoMs > 0)
        vigiarPrazo(prazoMs);
    if (::pipe2(tuboSinais, O_CLOEXEC | O_NONBLOCK) != 0)
        qFatal("encerrarPorSinal: pipe2 failed: %s", std::strerror(errno));
    auto *avisador =
        new QSocketNotifier(tuboSinais[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(avisador, &QSocketNotifier::activated, avisador,
                     [aoSinal = std::move(aoSinal)]() {
                         unsigned char byte = 0;
                         while (::read(tuboSinais[0], &byte, 1) == 1)
                             aoSinal(byte);
                     });
    instalar(SIGINT);
    instalar(SIGTERM);
}

int sinaisRecebidos()
{
    return contagemSinais;
}

void reforcarEncerramentoPorSinal()
{
    if (!sinaisInstalados)
        return;
    reforcar(SIGINT);
    reforcar(SIGTERM);
}
