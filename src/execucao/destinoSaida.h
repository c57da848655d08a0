#pragma once

#include <QFile>
#include <QIODevice>
#include <QSaveFile>
#include <QString>
#include <functional>

// Where the command line writes a run: standard output, or a regular file that is replaced
// whole only when the run has ended and everything was written. Every write is checked:
// a failure (a full disk, a closed pipe, a device that refuses) makes write() return -1
// with errorString() naming the destination and the system's reason, and nothing more is
// written. interromperQuando sets a test made before each write (a signal that came), so
// that a long final write does not outlast it.
//
// Writes are gathered in a buffer of its own and handed over in large pieces; flush()
// hands over what waits.
class TDestinoSaida : public QIODevice
{
public:
    // An empty name is standard output.
    explicit TDestinoSaida(const QString &arquivo);
    ~TDestinoSaida() override;

    // Opens the destination. Throws EZamErro when the name is something other than a
    // regular file (a device, a FIFO, a folder), which is never replaced, and when the file
    // cannot be created; nothing is touched then.
    void abrir();
    // Writes what waits and puts the file in place of the old one. Throws EZamErro when it
    // cannot; the old file is then as it was.
    void concluir();
    // Drops what was written to the file: the old one stays as it was.
    void descartar();

    // "a saída padrão" or the file's name.
    QString descricao() const;
    bool ehSaidaPadrao() const { return FArquivo.isEmpty(); }
    bool falhou() const { return FFalhou; }

    void interromperQuando(std::function<bool()> interromper)
    {
        FInterromper = std::move(interromper);
    }
    // Whether the writing stopped because that test said so.
    bool interrompido() const { return FInterrompido; }

    bool flush();
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *dados, qint64 tamanho) override;

private:
    bool entregar();
    void falhar(const QString &motivo);
    QFileDevice &dispositivo();

    QString FArquivo;
    QFile FSaidaPadrao;
    QSaveFile FSalvo;
    QByteArray FBuffer;
    std::function<bool()> FInterromper;
    bool FFalhou = false;
    bool FInterrompido = false;
};
