/*
 * Implements the query life cycle declared in the header. Open picks the attachment in the order
 * UTF-8, own, lent, checks the text and the port, and publishes the attachment under FMutexAnexo
 * so that a cancel from another thread can reach it; only then does it start the transaction and
 * the statement. reabrirEmUtf8 drops the statement and the transaction, makes a UTF-8 attachment
 * and calls Open again. Release undoes Open in reverse order and resets the flags, so an object
 * whose Open failed can be opened once more.
 */
#include "firebird/conexaoZam.h"

#include "firebird/somenteLeitura.h"
#include "firebird/statusFirebird.h"
#include "platform/arquivoTexto.h"
#include "platform/erros.h"

#include <algorithm>

using namespace Firebird;

// The own attachment is only made here; iniciarTransacao opens it on the first Open.
TConsultaZam::TConsultaZam(const QString &stringConnection, const QString &sql)
    : FStringConnection(stringConnection)
    , FSql(sql)
    , FAnexoProprio(std::make_unique<TAnexoZam>(stringConnection))
{
}

TConsultaZam::TConsultaZam(TAnexoZam &anexo, const QString &sql)
    : FStringConnection(anexo.stringConnection())
    , FSql(sql)
    , FAnexoEmprestado(&anexo)
{
}

TConsultaZam::~TConsultaZam()
{
    Release();
}

void TConsultaZam::Open()
{
    if (FAtiva)
        throw EZamErro(QStringLiteral("Cannot perform this operation on an open dataset"));
    // The read-only check and the character-set check run before FAnexo and FAtiva are set, so a
    // refused text leaves nothing for Release to undo.
    const QString texto = textoSomenteLeitura(FSql);
    // Once reabrirEmUtf8 has made FAnexoUtf8, it takes precedence over the own and the lent
    // attachment, which are left as they are.
    TAnexoZam &anexo = FAnexoUtf8      ? *FAnexoUtf8
                       : FAnexoProprio ? *FAnexoProprio
                                       : *FAnexoEmprestado;
    if (!anexo.emUtf8() && !cabeEmAnsi(texto))
        throw EZamErro(QStringLiteral("O texto SQL tem caracteres que não existem em "
                                      "Windows-1252."));
    const QByteArray sql =
        anexo.emUtf8() ? texto.toUtf8() : codificarTexto(texto, TCodificacaoTexto::Ansi);
    const QString porta = portaInvalida(FStringConnection);
    if (!porta.isEmpty())
        throw EZamErro(QStringLiteral("Porta inválida: %1").arg(porta));
    {
        std::lock_guard trava(FMutexAnexo);
        // cancelarOperacao reads FAnexo under the same mutex, so it sees either null or this
        // attachment, never a half-set one.
        FAnexo = &anexo;
    }
    // FAtiva goes true before anything can fail, and each catch calls Release, which puts it back
    // to false.
    FAtiva = true;
    try {
        iniciarTransacao(anexo);
        FComando = std::make_unique<TComandoZam>(anexo, *FTransacao, FCancelada);
        FComando->abrir(texto, sql, FConfiarNasRotinas);
    } catch (const FbException &falha) {
        // FCancelada is read before Release clears it, so a failure caused by a cancel is reported
        // as mensagemCancelada and not as the server's text.
        const bool cancelada = FCancelada;
        const QString mensagem = textoDoStatus(falha.getStatus());
        Release();
        throw EZamErro(cancelada ? mensagemCancelada : mensagem);
    } catch (...) {
        const bool cancelada = FCancelada;
        Release();
        if (cancelada)
            throw EZamErro(mensagemCancelada);
        throw;
    }
}

bool TConsultaZam::podeLerEmUtf8(const QString &sql)
{
    // For example, "select 1" passes, while a text holding 'é' (0xE9) does not.
    return std::all_of(sql.begin(), sql.end(), [](QChar c) { return c.unicode() < 0x80; });
}

void TConsultaZam::reabrirEmUtf8()
{
    if (!podeLerEmUtf8(FSql))
        throw EZamErro(QStringLiteral("O texto SQL tem caracteres fora do ASCII."));
    // The statement and the transaction go before the attachment they run on is closed.
    FComando.reset();
    FTransacao.reset();
    {
        std::lock_guard trava(FMutexAnexo);
        FAnexo = nullptr;
    }
    if (FAnexoProprio)
        FAnexoProprio->fechar();
    // Still "connected" for whoever bounds the time to connect: the server answered long
    // ago, and this login is bounded by the attachment's own limit.
    FAtiva = false;
    FAnexoUtf8 = std::make_unique<TAnexoZam>(FStringConnection, TAnexoZam::conjuntoTodosOsValores);
    Open();
}

void TConsultaZam::iniciarTransacao(TAnexoZam &anexo)
{
    // This is noted before opening: only an attachment that was already open before this call gets
    // the second try.
    const bool aberta = anexo.aberto();
    if (!aberta)
        anexo.abrir(FCancelada);
    FConectada = true;
    verificarCancelamento();
    try {
        FTransacao = std::make_unique<TTransacaoZam>(anexo);
        return;
    } catch (const FbException &) {
        // An attachment opened just now has nothing to reopen; one kept open since an
        // earlier query may have lost its connection since.
        if (!aberta || FCancelada)
            throw;
    }
    // This is the second and last attempt; its failure reaches the catch blocks of Open.
    FConectada = false;
    FReaberta = true;
    anexo.fechar();
    anexo.abrir(FCancelada);
    FConectada = true;
    verificarCancelamento();
    FTransacao = std::make_unique<TTransacaoZam>(anexo);
}

void TConsultaZam::cancelar() noexcept
{
    cancelarOperacao(fb_cancel_raise);
}

void TConsultaZam::abortar() noexcept
{
    cancelarOperacao(fb_cancel_abort);
}

void TConsultaZam::cancelarOperacao(int tipo) noexcept
{
    FCancelada = true;
    // try_lock_for bounds the wait. If the mutex stays held for 200 ms, the cancel only sets
    // FCancelada, which verificarCancelamento and the catch blocks of Open still honour.
    std::unique_lock trava(FMutexAnexo, std::defer_lock);
    if (!trava.try_lock_for(std::chrono::milliseconds(200)) || !FAnexo)
        return;
    FAnexo->cancelar(tipo);
}

void TConsultaZam::verificarCancelamento() const
{
    if (FCancelada)
        throw EZamErro(mensagemCancelada);
}

const TComandoZam &TConsultaZam::comando(int i) const
{
    // The index is used only for the message: without a statement, every field access fails as an
    // index out of bounds.
    if (!FComando)
        throw EZamErro(QStringLiteral("List index out of bounds (%1)").arg(i));
    return *FComando;
}

QString TConsultaZam::campoTexto(int i) const
{
    return comando(i).campoTexto(i);
}

qint32 TConsultaZam::campoInteiro(int i) const
{
    return comando(i).campoInteiro(i);
}

bool TConsultaZam::campoNulo(int i) const
{
    return comando(i).campoNulo(i);
}

bool TConsultaZam::Eof() const
{
    // With no statement (not opened, or released), the query reads as ended, so a loop over the
    // rows ends at once.
    return !FComando || FComando->Eof();
}

void TConsultaZam::Next()
{
    if (FComando)
        FComando->Next();
}

QString TConsultaZam::FieldName(int i) const
{
    return campo(i).nome;
}

const TCampoZam &TConsultaZam::campo(int i) const
{
    return comando(i).campo(i);
}

int TConsultaZam::RecordCount()
{
    return FComando ? FComando->RecordCount() : 0;
}

void TConsultaZam::Release() noexcept
{
    // The statement and the transaction go first, whatever state the connection is in.
    FComando.reset();
    FTransacao.reset();
    // FAnexo is taken and cleared under the mutex, so a cancel arriving after this point finds
    // null and never touches an attachment that may be lent to another query.
    TAnexoZam *anexo;
    {
        std::lock_guard trava(FMutexAnexo);
        anexo = FAnexo;
        FAnexo = nullptr;
    }
    // A cancel asked on a lent attachment may still reach the server after the query has
    // ended, and would then stop the next query run on it; an aborted one is unusable.
    if (anexo && (FAnexoProprio || FAnexoUtf8 || FCancelada))
        anexo->fechar();
    // The UTF-8 attachment is destroyed here; the own one lives until the destructor, for a later
    // Open.
    FAnexoUtf8.reset();
    // Clearing FCancelada lets the next Open start without a pending cancel.
    FCancelada = false;
    FConectada = false;
    FAtiva = false;
}
