#include "firebird/anexoZam.h"

#include "firebird/statusFirebird.h"
#include "platform/ambienteC.h"
#include "platform/conexaoTcp.h"
#include "platform/erros.h"

#include <QScopeGuard>
#include <QStringDecoder>
#include <QStringList>

using namespace Firebird;

namespace {

const QString mensagemCancelada = QStringLiteral("Cancelado");

// The host, and the port as written, of a database string "host/port:path"
// ("[address]/port:path" for IPv6); false for any other form, which the library reads by
// rules of its own.
bool hostEPortaEscritos(const QString &stringConnection, QString *host, QString *porta)
{
    qsizetype barra;
    if (stringConnection.startsWith(u'[')) {
        const qsizetype fecha = stringConnection.indexOf(u']');
        if (fecha < 0 || stringConnection.mid(fecha + 1, 1) != u"/")
            return false;
        *host = stringConnection.mid(1, fecha - 1);
        barra = fecha + 1;
    } else {
        barra = stringConnection.indexOf(u'/');
        const qsizetype doisPontos = stringConnection.indexOf(u':');
        if (barra <= 0 || (doisPontos >= 0 && doisPontos < barra))
            return false;
        *host = stringConnection.left(barra);
    }
    const qsizetype doisPontos = stringConnection.indexOf(u':', barra);
    if (doisPontos < 0)
        return false;
    *porta = stringConnection.mid(barra + 1, doisPontos - barra - 1);
    return true;
}

// The same, with a port in 1-65535.
bool hostEPorta(const QString &stringConnection, QString *host, quint16 *porta)
{
    QString escrita;
    if (!hostEPortaEscritos(stringConnection, host, &escrita))
        return false;
    bool ok = false;
    const uint numero = escrita.toUInt(&ok);
    if (!ok || numero == 0 || numero > 65535)
        return false;
    *porta = quint16(numero);
    return true;
}

// A failure to reach the server names the server and port tried: the library names the
// host only, and with many servers of one host the port is what tells them apart.
QString comServidor(const QString &mensagem, const QString &stringConnection)
{
    QString host;
    QString porta;
    if (!hostEPortaEscritos(stringConnection, &host, &porta))
        return mensagem;
    return mensagem + QStringLiteral("\nServidor %1, porta %2.").arg(host, porta);
}

// The client library bounds the wait for the server's answer by the connect timeout, but
// not the TCP connection itself: a host that drops the packets would hold a worker for
// minutes. A connection of our own, closed again at once, finds such a host first. Any
// other outcome is left to the library, so that its own text reports it.
void verificarHostResponde(const QString &stringConnection, const std::atomic<bool> &cancelada)
{
    QString host;
    quint16 porta = 0;
    if (!hostEPorta(stringConnection, &host, &porta))
        return;
    // Waited for in short slices, so that a cancel does not wait for a host that is gone.
    switch (testarConexaoTcp(host, porta, TAnexoZam::tempoLimiteConexao * 1000, cancelada)) {
    case TRespostaTcp::Cancelado:
        throw EZamErro(mensagemCancelada);
    case TRespostaTcp::SemResposta:
        throw EZamErro(comServidor(QStringLiteral("Unable to complete network request to host "
                                                  "\"%1\".\nFailed to establish a connection.\n"
                                                  "No answer within %2 seconds.")
                                       .arg(host)
                                       .arg(TAnexoZam::tempoLimiteConexao),
                                   stringConnection));
    case TRespostaTcp::Conectou:
    case TRespostaTcp::Recusou:
        break;
    }
}

} // namespace

QString textoDoStatus(IStatus *status)
{
    char texto[4096];
    mestreFirebird()->getUtilInterface()->formatStatus(texto, sizeof texto, status);
    // Server texts carry names as the server got them: file names in UTF-8, table and
    // column names in the connection's Windows-1252.
    const QByteArray bytes(texto);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString mensagem = utf8(bytes);
    if (utf8.hasError())
        mensagem = QStringDecoder("windows-1252")(bytes);
    QStringList linhas = mensagem.split(u'\n', Qt::SkipEmptyParts);
    for (QString &linha : linhas) {
        // Continuation lines start with "-".
        if (linha.startsWith(u'-'))
            linha.remove(0, 1);
    }
    return linhas.join(u'\n');
}

QString portaInvalida(const QString &stringConnection)
{
    QString host;
    QString porta;
    if (!hostEPortaEscritos(stringConnection, &host, &porta))
        return QString();
    bool ok = false;
    const qlonglong numero = porta.toLongLong(&ok);
    if (ok && numero >= 1 && numero <= 65535)
        return QString();
    return porta;
}

TAnexoZam::TAnexoZam(const QString &stringConnection, const QString &conjunto)
    : FStringConnection(stringConnection)
    , FConjunto(conjunto)
{
}

TAnexoZam::~TAnexoZam()
{
    fechar();
}

void TAnexoZam::abrir(const std::atomic<bool> &cancelada)
{
    if (FAttachment)
        throw EZamErro(QStringLiteral("Cannot perform this operation on an open dataset"));
    const QString porta = portaInvalida(FStringConnection);
    if (!porta.isEmpty())
        throw EZamErro(QStringLiteral("Porta inválida: %1").arg(porta));
    verificarHostResponde(FStringConnection, cancelada);
    // The client library turns the database string into a file name with the C library's
    // character type.
    garantirCaracteresUtf8();
    TStatusFirebird estado;
    TStatusFirebird *status = &estado;
    IUtil *util = mestreFirebird()->getUtilInterface();
    IXpbBuilder *dpb = util->getXpbBuilder(status, IXpbBuilder::DPB, nullptr, 0);
    IProvider *provedor = nullptr;
    const auto liberar = qScopeGuard([&]() {
        if (provedor)
            provedor->release();
        dpb->dispose();
    });
    IAttachment *anexo = nullptr;
    try {
        // File name and strings are UTF-8, whatever the machine's code page.
        dpb->insertTag(status, isc_dpb_utf8_filename);
        dpb->insertString(status, isc_dpb_user_name, usuario.toUtf8().constData());
        dpb->insertString(status, isc_dpb_password, senha.toUtf8().constData());
        dpb->insertString(status, isc_dpb_lc_ctype, FConjunto.toUtf8().constData());
        dpb->insertInt(status, isc_dpb_connect_timeout, tempoLimiteConexao);
        provedor = mestreFirebird()->getDispatcher();
        anexo = provedor->attachDatabase(status, FStringConnection.toUtf8().constData(),
                                         dpb->getBufferLength(status), dpb->getBuffer(status));
    } catch (const FbException &falha) {
        if (cancelada)
            throw EZamErro(mensagemCancelada);
        const ISC_STATUS *erros = falha.getStatus()->getErrors();
        if (erros[0] == isc_arg_gds && erros[1] == isc_network_error)
            throw EZamErro(comServidor(textoDoStatus(falha.getStatus()), FStringConnection));
        throw EZamErro(textoDoStatus(falha.getStatus()));
    }
    {
        std::lock_guard trava(FMutex);
        FAttachment = anexo;
    }
    // The client library puts its own signal handlers in place at its first connection.
    reforcarEncerramentoPorSinal();
}

void TAnexoZam::cancelar(int tipo) noexcept
{
    std::unique_lock trava(FMutex, std::defer_lock);
    if (!trava.try_lock_for(std::chrono::milliseconds(200)) || !FAttachment)
        return;
    IStatus *bruto = mestreFirebird()->getStatus();
    {
        // Nothing running to cancel is not a failure here.
        CheckStatusWrapper status(bruto);
        FAttachment->cancelOperation(&status, tipo);
    }
    bruto->dispose();
}

void TAnexoZam::fechar() noexcept
{
    std::lock_guard trava(FMutex);
    if (!FAttachment)
        return;
    CheckStatusWrapper status(mestreFirebird()->getStatus());
    FAttachment->detach(&status);
    // A broken connection does not detach: the object is given back all the same.
    if (status.getState() & IStatus::STATE_ERRORS)
        FAttachment->release();
    status.dispose();
    FAttachment = nullptr;
}
