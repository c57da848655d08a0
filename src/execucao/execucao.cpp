/*
 * Holds one result per database of a run, indexed by the database's position. adicionar fills
 * results as batches arrive and records their arrival order in FChegada. reabrir empties chosen
 * ones so they can run again. falhas and resumo read the concluded results. valorTipado turns the
 * text of a field back into a typed QVariant using the run's locale.
 */
#include "execucao/execucao.h"

#include "execucao/textoCampo.h"
#include "firebird/conexaoZam.h"

#include <QDateTime>
#include <algorithm>

TExecucao::TExecucao(const QString &sql, const std::vector<TZamDadosItemPtr> &bases,
                     const QLocale &local)
    : FSql(sql)
    , FLocal(local)
    , FConcluida(bases.size(), false)
{
    // Every slot starts with its index, record and name, so a database that has not ended can
    // still be listed by name.
    FResultados.resize(bases.size());
    for (std::size_t i = 0; i < bases.size(); ++i) {
        FResultados[i].indice = int(i);
        FResultados[i].registro = bases[i];
        FResultados[i].nome = bases[i] ? bases[i]->Getnome() : QString();
    }
    FChegada.reserve(bases.size());
}

void TExecucao::adicionar(std::vector<TResultadoBase> &lote)
{
    for (TResultadoBase &resultado : lote) {
        const std::size_t i = std::size_t(resultado.indice);
        Q_ASSERT(i < FResultados.size());
        // A database that arrives again keeps its first place in the arrival order; only its
        // result is replaced.
        if (!FConcluida[i])
            FChegada.push_back(int(i));
        FConcluida[i] = true;
        FResultados[i] = std::move(resultado);
    }
}

void TExecucao::reabrir(const std::vector<int> &indices)
{
    for (const int i : indices) {
        // at() throws for a position outside the run.
        TResultadoBase &resultado = FResultados.at(std::size_t(i));
        TResultadoBase vazio;
        vazio.indice = i;
        vazio.registro = resultado.registro;
        vazio.nome = resultado.nome;
        resultado = std::move(vazio);
        FConcluida[std::size_t(i)] = false;
    }
    // The remove-erase keeps the others in their order; a reopened database gets a new place when
    // it arrives again.
    FChegada.erase(std::remove_if(FChegada.begin(), FChegada.end(),
                                  [this](int i) { return !FConcluida[std::size_t(i)]; }),
                   FChegada.end());
}

std::vector<int> TExecucao::falhas() const
{
    std::vector<int> indices;
    for (const TResultadoBase &r : FResultados) {
        // A reopened database is not concluded, so an earlier failure of it is not listed.
        if (FConcluida[std::size_t(r.indice)] && r.falhou())
            indices.push_back(r.indice);
    }
    return indices;
}

TResumoExecucao TExecucao::resumo(qint64 ms) const
{
    TResumoExecucao resumo;
    resumo.bases = int(FResultados.size());
    resumo.ms = ms;
    for (const TResultadoBase &r : FResultados) {
        // Each database is counted in falhas or comResultado, never both; one that answered with
        // no rows is in neither.
        if (r.cancelada)
            ++resumo.canceladas;
        if (r.falhou())
            ++resumo.falhas;
        else if (r.quantasLinhas() > 0)
            ++resumo.comResultado;
    }
    resumo.cancelada = resumo.canceladas > 0;
    return resumo;
}

namespace {

// The text of a number as textoDoCampo wrote it, with '.' and '-' again.
QString numeroSemLocal(QString texto, const QLocale &local)
{
    texto.replace(local.decimalPoint(), QStringLiteral("."));
    texto.replace(local.negativeSign(), QStringLiteral("-"));
    return texto;
}

// "13:45:06" or "13:45:06,789" (any number of digits after the separator).
QTime horaDoTexto(const QString &texto, const QLocale &local)
{
    const QString ponto = numeroSemLocal(texto, local);
    QTime hora = QTime::fromString(ponto.left(8), QStringLiteral("HH:mm:ss"));
    if (!hora.isValid() || ponto.size() == 8)
        return hora;
    if (ponto.at(8) != u'.')
        return {};
    bool ok = false;
    // Milliseconds from the first three digits, padded: ",7" gives "7"+"00" = "700", so 700 ms;
    // ",78912" gives "789", and the later digits are dropped.
    const int ms = (ponto.mid(9, 3) + QStringLiteral("00")).left(3).toInt(&ok);
    return ok ? hora.addMSecs(ms) : QTime();
}

} // namespace

QVariant TExecucao::valorTipado(const QString &texto, TTipoCampoZam tipo, const QLocale &local)
{
    // A null text is SQL NULL and becomes an invalid QVariant; an empty text is not null and
    // continues.
    if (texto.isNull())
        return {};
    bool ok = false;
    switch (tipo) {
    case TTipoCampoZam::Inteiro: {
        const qlonglong n = numeroSemLocal(texto, local).toLongLong(&ok);
        // Text that cannot be parsed is returned as it is, so the value shown is never lost.
        return ok ? QVariant(n) : QVariant(texto);
    }
    case TTipoCampoZam::Numerico:
    case TTipoCampoZam::Flutuante: {
        const double n = numeroSemLocal(texto, local).toDouble(&ok);
        return ok ? QVariant(n) : QVariant(texto);
    }
    case TTipoCampoZam::Data: {
        const QDate data = local.toDate(texto, formatoDataCompleta(local));
        return data.isValid() ? QVariant(data) : QVariant(texto);
    }
    case TTipoCampoZam::Hora: {
        const QTime hora = horaDoTexto(texto, local);
        return hora.isValid() ? QVariant(hora) : QVariant(texto);
    }
    case TTipoCampoZam::DataHora: {
        // With no blank, branco is -1 and the branco > 0 test rejects the value, so the text is
        // returned.
        const qsizetype branco = texto.indexOf(u' ');
        const QDate data = local.toDate(texto.left(branco), formatoDataCompleta(local));
        const QTime hora = horaDoTexto(texto.mid(branco + 1), local);
        return branco > 0 && data.isValid() && hora.isValid() ? QVariant(QDateTime(data, hora))
                                                              : QVariant(texto);
    }
    case TTipoCampoZam::Booleano:
        if (texto.compare(u"TRUE", Qt::CaseInsensitive) == 0)
            return true;
        if (texto.compare(u"FALSE", Qt::CaseInsensitive) == 0)
            return false;
        return texto;
    default:
        return texto;
    }
}

QVariant TExecucao::valorTipado(const TResultadoBase &resultado, int linha, int campo) const
{
    const TLinhaTexto valores = resultado.linhas.at(std::size_t(linha));
    // A field past the known types is treated as Outro and comes back as text.
    const TTipoCampoZam tipo = std::size_t(campo) < resultado.tipos.size()
                                   ? resultado.tipos[std::size_t(campo)]
                                   : TTipoCampoZam::Outro;
    return valorTipado(valores.value(campo), tipo, FLocal);
}
