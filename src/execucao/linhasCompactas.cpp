/*
 * Stores rows with a fixed number of columns as a compact byte stream. Each value is a
 * little-endian 32-bit length followed by its UTF-8 bytes, and a length of -1 stands for a NULL.
 * Rows stay in memory until the buffer passes FLimite; they then go to a temporary file, which is
 * flushed every pedaco bytes from then on. TLeitor reads the rows back in order, from its own copy
 * of the buffer or from the file, stopping after FQuantas rows. When there is a file, the reader
 * reads only the file, so concluir has to write the remaining buffer before reading starts.
 */
#include "execucao/linhasCompactas.h"

#include "platform/erros.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <QtEndian>
#include <cstring>

namespace {

// What is handed to the file, or read from it, at a time.
constexpr qsizetype pedaco = 256 * 1024;

void anexarTamanho(QByteArray &buffer, qint32 tamanho)
{
    // Fixing the byte order keeps the stream's layout independent of the host.
    const qint32 le = qToLittleEndian(tamanho);
    buffer.append(reinterpret_cast<const char *>(&le), sizeof le);
}

EZamErro erroDeLeitura(const QTemporaryFile &arquivo)
{
    return EZamErro(QStringLiteral("Não foi possível ler o arquivo temporário das linhas: %1")
                        .arg(arquivo.errorString()));
}

} // namespace

TLinhasCompactas::TLinhasCompactas(int colunas, qint64 limiteMemoria)
    : FColunas(colunas)
    , FLimite(limiteMemoria)
{
}

TLinhasCompactas::~TLinhasCompactas() = default;

void TLinhasCompactas::adicionar(TLinhaTexto linha)
{
    // value(i) returns a null QString past the end of the line, so a short row stores NULLs and
    // any extra values are dropped.
    for (int i = 0; i < FColunas; ++i) {
        const QString valor = linha.value(i);
        if (valor.isNull()) {
            anexarTamanho(FBuffer, -1);
            continue;
        }
        const QByteArray bytes = valor.toUtf8();
        anexarTamanho(FBuffer, qint32(bytes.size()));
        FBuffer.append(bytes);
    }
    ++FQuantas;
    // Before there is a file, the buffer spills only when it exceeds FLimite; afterwards it is
    // written every pedaco bytes.
    if ((FArquivo && FBuffer.size() >= pedaco) || (!FArquivo && FBuffer.size() > FLimite))
        esvaziar();
}

void TLinhasCompactas::esvaziar()
{
    // The first spill creates the file; later calls only append to it.
    if (!FArquivo) {
        // Empty when TMPDIR names a folder that is not there: the file would go to the root.
        const QString pasta = QDir::tempPath();
        if (pasta.isEmpty())
            throw EZamErro(QStringLiteral("Não foi possível criar um arquivo temporário para as "
                                          "linhas: a pasta temporária %1 não existe.")
                               .arg(qEnvironmentVariable("TMPDIR")));
        auto arquivo =
            std::make_unique<QTemporaryFile>(pasta + QStringLiteral("/zamdados-linhas.XXXXXX"));
        if (!arquivo->open())
            throw EZamErro(QStringLiteral("Não foi possível criar um arquivo temporário em %1 "
                                          "para as linhas: %2")
                               .arg(QDir::tempPath(), arquivo->errorString()));
        FArquivo = std::move(arquivo);
    }
    if (FBuffer.isEmpty())
        return;
    // The flush lets a reader's seek and read on the same file object see every byte written.
    if (FArquivo->write(FBuffer) != FBuffer.size() || !FArquivo->flush())
        throw EZamErro(QStringLiteral("Não foi possível gravar o arquivo temporário das linhas "
                                      "em %1: %2")
                           .arg(QDir::tempPath(), FArquivo->errorString()));
    FBuffer.clear();
}

void TLinhasCompactas::concluir()
{
    if (FArquivo)
        esvaziar();
    // Releases the unused capacity of a buffer that stays in memory when there is no file, or is
    // left empty when there is one.
    FBuffer.squeeze();
}

TLinhasCompactas::TLeitor::TLeitor(const TLinhasCompactas &linhas)
    : FLinhas(linhas)
{
    // With no file, the reader works on its copy of the buffer; with a file, it starts empty and
    // fills from FNoArquivo.
    if (!linhas.FArquivo)
        FBuffer = linhas.FBuffer;
}

TLinhasCompactas::TLeitor::~TLeitor() = default;

// At least bytes unread bytes in the buffer, reading more of the file when there is one. The
// file is read where this reader left it: the file may have no name to open it again by.
bool TLinhasCompactas::TLeitor::garantir(qsizetype bytes)
{
    if (FBuffer.size() - FPosicao >= bytes)
        return true;
    QTemporaryFile *arquivo = FLinhas.FArquivo.get();
    if (!arquivo)
        return false;
    // Consumed bytes are dropped before more are read, so the buffer holds little beyond the bytes
    // still unread.
    FBuffer.remove(0, FPosicao);
    FPosicao = 0;
    while (FBuffer.size() < bytes) {
        // Seeks to this reader's own offset each time, because the file object belongs to
        // TLinhasCompactas and another reader may have moved it.
        if (!arquivo->seek(FNoArquivo))
            throw erroDeLeitura(*arquivo);
        // Reads at least pedaco bytes, and more when one value needs more than that.
        const QByteArray mais = arquivo->read(std::max(pedaco, bytes - FBuffer.size()));
        if (mais.isEmpty()) {
            if (arquivo->error() != QFileDevice::NoError)
                throw erroDeLeitura(*arquivo);
            // The end of the file without an error returns false, and proxima reports the stream
            // as cut short.
            return false;
        }
        FNoArquivo += mais.size();
        FBuffer.append(mais);
    }
    return true;
}

bool TLinhasCompactas::TLeitor::proxima(QStringList &linha)
{
    // The stored row count, rather than the end of the data, decides when reading stops.
    if (FLidas >= FLinhas.FQuantas)
        return false;
    linha.clear();
    linha.reserve(FLinhas.FColunas);
    const auto danificado = [this]() {
        return EZamErro(QStringLiteral("O arquivo temporário das linhas terminou antes da linha "
                                       "%1.")
                            .arg(FLidas + 1));
    };
    for (int i = 0; i < FLinhas.FColunas; ++i) {
        if (!garantir(sizeof(qint32)))
            throw danificado();
        qint32 tamanho;
        std::memcpy(&tamanho, FBuffer.constData() + FPosicao, sizeof tamanho);
        tamanho = qFromLittleEndian(tamanho);
        FPosicao += sizeof tamanho;
        // A negative length is the NULL marker, and no bytes follow it.
        if (tamanho < 0) {
            linha << QString();
            continue;
        }
        if (!garantir(tamanho))
            throw danificado();
        // fromUtf8 of no bytes is a null QString: an empty text stays one that is there.
        QString valor = QString::fromUtf8(FBuffer.constData() + FPosicao, tamanho);
        linha << (valor.isNull() ? QStringLiteral("") : valor);
        FPosicao += tamanho;
    }
    ++FLidas;
    return true;
}
