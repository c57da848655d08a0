#include "firebird/comandoZam.h"

#include "firebird/anexoZam.h"
#include "firebird/rotinas.h"
#include "firebird/somenteLeitura.h"
#include "firebird/statusFirebird.h"
#include "firebird/transacaoZam.h"
#include "platform/arquivoTexto.h"
#include "platform/erros.h"

#include <QScopeGuard>
#include <cmath>
#include <cstring>
#include <limits>

using namespace Firebird;

namespace {

const QString mensagemCancelada = QStringLiteral("Cancelado");

TTipoCampoZam tipoDoCampo(unsigned tipoSql, int escala)
{
    switch (tipoSql) {
    case SQL_TEXT:
    case SQL_VARYING:
        return TTipoCampoZam::Texto;
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        return escala < 0 ? TTipoCampoZam::Numerico : TTipoCampoZam::Inteiro;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return TTipoCampoZam::Flutuante;
    case SQL_TYPE_DATE:
        return TTipoCampoZam::Data;
    case SQL_TYPE_TIME:
        return TTipoCampoZam::Hora;
    case SQL_TIMESTAMP:
        return TTipoCampoZam::DataHora;
    case SQL_BOOLEAN:
        return TTipoCampoZam::Booleano;
    case SQL_BLOB:
        return TTipoCampoZam::Blob;
    default:
        return TTipoCampoZam::Outro;
    }
}

// Bytes the text form of a value may take: text keeps its own length, the others are
// given room for their longest text.
unsigned tamanhoComoTexto(unsigned tipoSql, unsigned tamanho)
{
    switch (tipoSql) {
    case SQL_TEXT:
    case SQL_VARYING:
        return tamanho;
    default:
        return 64;
    }
}

constexpr int subtipoTexto = 1;
// The server's numbers of the character sets whose values it never converts.
constexpr unsigned conjuntoNone = 0;
constexpr unsigned conjuntoOctets = 1;

// A fetch failed on a value that the attachment's character set cannot hold.
bool falhaDeConversao(IStatus *status)
{
    for (const ISC_STATUS *e = status->getErrors(); e[0] != isc_arg_end; e += 2) {
        if (e[0] == isc_arg_gds && e[1] == isc_transliteration_failed)
            return true;
        // A string argument of the message is a pointer; a cstring one has its length first.
        if (e[0] == isc_arg_cstring)
            ++e;
    }
    return false;
}

} // namespace

TComandoZam::TComandoZam(TAnexoZam &anexo, TTransacaoZam &transacao,
                         const std::atomic<bool> &cancelada)
    : FAnexo(anexo)
    , FTransacao(transacao)
    , FCancelada(cancelada)
    , FDecodificador("windows-1252", QStringDecoder::Flag::Stateless)
    // A value that begins with a byte-order mark keeps it: it is a character of the value,
    // not the mark of a file.
    , FDecodificadorUtf8(QStringDecoder::Utf8,
                         QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom)
{
}

TComandoZam::~TComandoZam()
{
    fechar();
}

void TComandoZam::abrir(const QString &texto, const QByteArray &sql, bool confiarNasRotinas)
{
    TStatusFirebird estado;
    TStatusFirebird *status = &estado;
    IAttachment *anexo = FAnexo.interface();
    ITransaction *transacao = FTransacao.interface();
    FComando = anexo->prepare(status, transacao, unsigned(sql.size()), sql.constData(),
                              SQL_DIALECT_V6, IStatement::PREPARE_PREFETCH_METADATA);
    // Only a query runs: the read-only transaction does not cover sequences, monitoring
    // tables or a transaction of the statement's own.
    const QString recusa = mensagemComandoRecusado(FComando->getType(status));
    if (!recusa.isEmpty())
        throw EZamErro(recusa);
    // Nor do they cover what the query calls: the routines and views it uses are read first.
    if (!confiarNasRotinas &&
        podeUsarRotina(QString::fromUtf8(FComando->getPlan(status, true)), texto)) {
        const QString rotina = rotinaQueAltera(anexo, transacao, texto);
        if (!rotina.isEmpty())
            throw ERotinaRecusada(rotina);
    }

    prepararCampos();
    verificarCancelamento();
    FCursor = FComando->openCursor(status, transacao, nullptr, nullptr, FMetadados, 0);
    FFimCursor = false;
    buscar();
}

void TComandoZam::prepararCampos()
{
    TStatusFirebird estado;
    TStatusFirebird *status = &estado;
    // Every column but a BLOB as VARCHAR: the server writes each value as text, exact for
    // NUMERIC and BIGINT. A BLOB stays a BLOB and is read whole at fetching.
    IMessageMetadata *descrito = FComando->getOutputMetadata(status);
    IMetadataBuilder *construtor = nullptr;
    const auto liberar = qScopeGuard([&]() {
        if (construtor)
            construtor->release();
        descrito->release();
    });
    const unsigned colunas = descrito->getCount(status);
    // On an attachment in UTF-8 the names are UTF-8 too.
    const bool utf8 = FAnexo.emUtf8();
    QStringDecoder &nomes = utf8 ? FDecodificadorUtf8 : FDecodificador;
    construtor = descrito->getBuilder(status);
    FCampos.reserve(colunas);
    for (unsigned i = 0; i < colunas; ++i) {
        TCampoZam campo;
        const char *alias = descrito->getAlias(status, i);
        campo.nome = nomes(QByteArray(alias && *alias ? alias : descrito->getField(status, i)));
        const unsigned conjunto = descrito->getCharSet(status, i);
        FEmUtf8.push_back(utf8 && conjunto != conjuntoNone && conjunto != conjuntoOctets);
        campo.tipoSql = descrito->getType(status, i);
        campo.escala = descrito->getScale(status, i);
        campo.subtipo = descrito->getSubType(status, i);
        campo.tamanho = descrito->getLength(status, i);
        campo.tipo = tipoDoCampo(campo.tipoSql, campo.escala);
        if (campo.tipoSql != SQL_BLOB) {
            construtor->setType(status, i, SQL_VARYING);
            construtor->setLength(status, i, tamanhoComoTexto(campo.tipoSql, campo.tamanho));
            construtor->setScale(status, i, 0);
        }
        FCampos.push_back(campo);
    }
    FMetadados = construtor->getMetadata(status);
    FTamanhoLinha = FMetadados->getMessageLength(status);
    for (unsigned i = 0; i < FCampos.size(); ++i) {
        FPosicoes.push_back(FMetadados->getOffset(status, i));
        FPosicoesNulo.push_back(FMetadados->getNullOffset(status, i));
    }
}

void TComandoZam::verificarCancelamento() const
{
    if (FCancelada)
        throw EZamErro(mensagemCancelada);
}

void TComandoZam::buscar()
{
    if (FFimCursor)
        return;
    TLinhaLida linha;
    linha.dados = QByteArray(int(FTamanhoLinha), '\0');
    try {
        verificarCancelamento();
        TStatusFirebird estado;
        TStatusFirebird *status = &estado;
        if (FCursor->fetchNext(status, linha.dados.data()) == IStatus::RESULT_OK) {
            lerBlobs(linha.dados, linha.blobs);
            FLinhas.push_back(std::move(linha));
        } else {
            FFimCursor = true;
        }
    } catch (const FbException &falha) {
        FFimCursor = true;
        if (FCancelada)
            throw EZamErro(mensagemCancelada);
        if (falhaDeConversao(falha.getStatus()))
            throw EValorForaDoConjunto(textoDoStatus(falha.getStatus()));
        throw EZamErro(textoDoStatus(falha.getStatus()));
    } catch (...) {
        FFimCursor = true;
        throw;
    }
}

void TComandoZam::lerBlobs(QByteArray &linha, std::vector<QByteArray> &blobs)
{
    TStatusFirebird estado;
    TStatusFirebird *status = &estado;
    for (std::size_t i = 0; i < FCampos.size(); ++i) {
        if (FCampos[i].tipoSql != SQL_BLOB)
            continue;
        blobs.resize(FCampos.size());
        qint16 nulo;
        std::memcpy(&nulo, linha.constData() + FPosicoesNulo[i], sizeof nulo);
        if (nulo)
            continue;
        ISC_QUAD id;
        std::memcpy(&id, linha.constData() + FPosicoes[i], sizeof id);
        IBlob *blob = FAnexo.interface()->openBlob(status, FTransacao.interface(), &id, 0, nullptr);
        const auto fechar = qScopeGuard([&]() {
            CheckStatusWrapper silencioso(mestreFirebird()->getStatus());
            blob->close(&silencioso);
            if (silencioso.getState() & IStatus::STATE_ERRORS)
                blob->release();
            silencioso.dispose();
        });
        QByteArray conteudo;
        char pedaco[32768];
        for (;;) {
            verificarCancelamento();
            unsigned lidos = 0;
            const int resultado = blob->getSegment(status, sizeof pedaco, pedaco, &lidos);
            if (resultado != IStatus::RESULT_OK && resultado != IStatus::RESULT_SEGMENT)
                break;
            conteudo.append(pedaco, qsizetype(lidos));
        }
        if (FCampos[i].subtipo != subtipoTexto) {
            // Written as the field's values are decoded (see campoTexto).
            const QString resumo = QStringLiteral("(binário, %1 bytes)").arg(conteudo.size());
            conteudo =
                FEmUtf8[i] ? resumo.toUtf8() : codificarTexto(resumo, TCodificacaoTexto::Ansi);
        }
        blobs[i] = conteudo.isNull() ? QByteArray("") : conteudo;
    }
}

void TComandoZam::verificarIndice(int i) const
{
    if (i < 0 || i >= int(FCampos.size()))
        throw EZamErro(QStringLiteral("List index out of bounds (%1)").arg(i));
}

const char *TComandoZam::valor(int i, unsigned *tamanho) const
{
    verificarIndice(i);
    if (FLinhas.empty())
        return nullptr;
    const TLinhaLida &atual = FLinhas.front();
    const char *linha = atual.dados.constData();
    qint16 nulo;
    std::memcpy(&nulo, linha + FPosicoesNulo[size_t(i)], sizeof nulo);
    if (nulo)
        return nullptr;
    if (FCampos[size_t(i)].tipoSql == SQL_BLOB) {
        const QByteArray &conteudo = atual.blobs[size_t(i)];
        *tamanho = unsigned(conteudo.size());
        return conteudo.constData();
    }
    quint16 comprimento;
    std::memcpy(&comprimento, linha + FPosicoes[size_t(i)], sizeof comprimento);
    *tamanho = comprimento;
    return linha + FPosicoes[size_t(i)] + sizeof comprimento;
}

QString TComandoZam::campoTexto(int i) const
{
    unsigned tamanho = 0;
    const char *dados = valor(i, &tamanho);
    if (!dados)
        return QString();
    const QByteArrayView bytes(dados, qsizetype(tamanho));
    QStringDecoder &decodificador = FEmUtf8[std::size_t(i)] ? FDecodificadorUtf8 : FDecodificador;
    if (bytes.isEmpty())
        return decodificador(bytes);
    // The decoder makes room for twice as many characters as the text has bytes, and a text
    // it gives keeps that room: decoded here first, each text takes only what it needs, and
    // a result of hundreds of thousands of rows does not hold half of its memory empty.
    const std::size_t espaco = std::size_t(decodificador.requiredSpace(bytes.size()));
    if (FTextoDecodificado.size() < espaco)
        FTextoDecodificado.resize(espaco);
    const QChar *fim = decodificador.appendToBuffer(FTextoDecodificado.data(), bytes);
    return QString(FTextoDecodificado.data(), qsizetype(fim - FTextoDecodificado.data()));
}

qint32 TComandoZam::campoInteiro(int i) const
{
    if (campoNulo(i))
        return 0;
    const QString texto = campoTexto(i).trimmed();
    bool ok = false;
    const qint32 inteiro = texto.toInt(&ok);
    if (ok)
        return inteiro;
    // An exact or floating number is rounded, as long as it fits.
    const TTipoCampoZam tipo = FCampos[size_t(i)].tipo;
    if (tipo == TTipoCampoZam::Numerico || tipo == TTipoCampoZam::Flutuante) {
        const double numero = texto.toDouble(&ok);
        if (ok && std::isfinite(numero) &&
            std::round(numero) >= std::numeric_limits<qint32>::min() &&
            std::round(numero) <= std::numeric_limits<qint32>::max())
            return qint32(std::round(numero));
    }
    throw EZamErro(QStringLiteral("'%1' is not a valid integer value").arg(texto));
}

bool TComandoZam::campoNulo(int i) const
{
    unsigned tamanho = 0;
    return valor(i, &tamanho) == nullptr;
}

void TComandoZam::Next()
{
    if (FLinhas.empty())
        return;
    FLinhas.pop_front();
    ++FLinhasPassadas;
    if (FLinhas.empty())
        buscar();
}

const TCampoZam &TComandoZam::campo(int i) const
{
    verificarIndice(i);
    return FCampos[size_t(i)];
}

int TComandoZam::RecordCount()
{
    while (!FFimCursor)
        buscar();
    return FLinhasPassadas + int(FLinhas.size());
}

void TComandoZam::fechar() noexcept
{
    // Each step is tried whatever the one before did: a broken connection must still give
    // back every object.
    IStatus *bruto = mestreFirebird()->getStatus();
    {
        CheckStatusWrapper status(bruto);
        if (FCursor) {
            FCursor->close(&status);
            if (status.getState() & IStatus::STATE_ERRORS)
                FCursor->release();
            status.init();
            FCursor = nullptr;
        }
        if (FMetadados) {
            FMetadados->release();
            FMetadados = nullptr;
        }
        if (FComando) {
            FComando->free(&status);
            if (status.getState() & IStatus::STATE_ERRORS)
                FComando->release();
            status.init();
            FComando = nullptr;
        }
    }
    bruto->dispose();
    FCampos.clear();
    FPosicoes.clear();
    FPosicoesNulo.clear();
    FLinhas.clear();
    FLinhasPassadas = 0;
    FFimCursor = true;
    FTamanhoLinha = 0;
}
