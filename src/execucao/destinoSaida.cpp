/*
 * Writes a run's output to standard output or to a file replaced only on commit, through a
 * QIODevice that gathers writes in FBuffer. writeData appends to the buffer and calls entregar
 * once it reaches 64 KiB; flush hands over the rest, and concluir flushes and then commits the
 * QSaveFile. Call abrir before writing, then concluir or descartar. Any failure goes through
 * falhar, which sets FFalhou, drops the buffer and names the reason, so every later write returns
 * -1.
 */
#include "execucao/destinoSaida.h"

#include "platform/erros.h"

#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// writeData hands the buffer over only once it holds at least this many bytes, so many small
// writes become one large write.
constexpr qsizetype tamanhoPedaco = 64 * 1024;

// The system's own words for errno, in the user's language where the system has them;
// Qt's texts are English and at times only "Unknown error".
QString motivoDoSistema(int erro, const QString &textoDoQt)
{
    // Callers set errno to 0 before the call; if it is still 0, the system gave no reason and Qt's
    // text is used.
    if (erro != 0)
        return QString::fromLocal8Bit(std::strerror(erro));
    return textoDoQt;
}

} // namespace

TDestinoSaida::TDestinoSaida(const QString &arquivo)
    : FArquivo(arquivo)
{
}

TDestinoSaida::~TDestinoSaida()
{
    // After a successful commit the QSaveFile is closed, so only an unfinished file is cancelled
    // here, which leaves the old one in place.
    if (!ehSaidaPadrao() && FSalvo.isOpen())
        FSalvo.cancelWriting();
}

QString TDestinoSaida::descricao() const
{
    return ehSaidaPadrao() ? QStringLiteral("a saída padrão") : FArquivo;
}

QFileDevice &TDestinoSaida::dispositivo()
{
    if (ehSaidaPadrao())
        return FSaidaPadrao;
    return FSalvo;
}

void TDestinoSaida::abrir()
{
    if (ehSaidaPadrao()) {
        if (!FSaidaPadrao.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered,
                               QFileDevice::DontCloseHandle))
            throw EZamErro(QStringLiteral("Não foi possível usar a saída padrão: %1")
                               .arg(FSaidaPadrao.errorString()));
    } else {
        // Replacing a device node, a FIFO or a folder with a regular file would break what
        // else uses it (as root, /dev/null itself).
        const QFileInfo info(FArquivo);
        if (info.exists() && !info.isFile())
            throw EZamErro(QStringLiteral("%1 não é um arquivo comum (é um dispositivo, um FIFO "
                                          "ou uma pasta): a saída só é gravada em arquivos.")
                               .arg(FArquivo));
        FSalvo.setFileName(FArquivo);
        // Reset so that a value left by an earlier call is not reported as this failure's reason.
        errno = 0;
        if (!FSalvo.open(QIODevice::WriteOnly))
            throw EZamErro(QStringLiteral("Não foi possível gravar %1: %2")
                               .arg(FArquivo, motivoDoSistema(errno, FSalvo.errorString())));
    }
    // Opened only after the destination opened. Unbuffered because FBuffer already does the
    // buffering.
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

void TDestinoSaida::falhar(const QString &motivo)
{
    FFalhou = true;
    FBuffer.clear();
    setErrorString(QStringLiteral("Não foi possível gravar %1: %2").arg(descricao(), motivo));
}

qint64 TDestinoSaida::writeData(const char *dados, qint64 tamanho)
{
    if (FFalhou)
        return -1;
    // Tested before buffering, so nothing written after the signal is kept.
    if (FInterromper && FInterromper()) {
        FInterrompido = true;
        falhar(QStringLiteral("interrompido"));
        return -1;
    }
    FBuffer.append(dados, qsizetype(tamanho));
    // The whole buffer is handed over at once. If that fails, falhar has already cleared it, so
    // returning -1 loses the bytes just appended too.
    if (FBuffer.size() >= tamanhoPedaco && !entregar())
        return -1;
    return tamanho;
}

bool TDestinoSaida::entregar()
{
    if (FFalhou)
        return false;
    QFileDevice &destino = dispositivo();
    errno = 0;
    // A short write, a failed flush or any error left on the device all count as failure.
    if (destino.write(FBuffer) != FBuffer.size() || !destino.flush() ||
        destino.error() != QFileDevice::NoError) {
        falhar(motivoDoSistema(errno, destino.errorString()));
        return false;
    }
    FBuffer.clear();
    return true;
}

bool TDestinoSaida::flush()
{
    // With nothing waiting, success only reflects whether an earlier write failed.
    return FBuffer.isEmpty() ? !FFalhou : entregar();
}

void TDestinoSaida::concluir()
{
    if (!flush())
        throw EZamErro(errorString());
    if (ehSaidaPadrao())
        return;
    errno = 0;
    if (!FSalvo.commit()) {
        falhar(motivoDoSistema(errno, FSalvo.errorString()));
        throw EZamErro(errorString());
    }
}

void TDestinoSaida::descartar()
{
    FBuffer.clear();
    if (!ehSaidaPadrao() && FSalvo.isOpen())
        FSalvo.cancelWriting();
}
