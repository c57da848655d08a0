/*
 * Converts between Qt date-times and the catalogue's day-count doubles, and between byte counts
 * and fixed-point KiB sizes, and reads and writes the catalogue's text forms of dates, sizes and
 * ports. decompor is the one place a double is split into date and time; deDataHora and the date
 * formatter both use it, and it undoes the sign rule of paraDataHora. Each reader returns nullopt
 * for any text it does not fully match, and the caller chooses the fallback.
 */
#include "catalog/formatosCatalogo.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace {

// Day zero of the count, so 1.25 is the day after it at 06:00.
const QDate dataBase(1899, 12, 30);
constexpr qint64 msPorDia = 86400000;

struct TDataHoraPartes
{
    QDate data;
    QTime hora;
};

TDataHoraPartes decompor(double dataHora)
{
    double dias = std::trunc(dataHora);
    // The fraction's sign is dropped, so -1.25 gives the day before dataBase at 06:00, which is
    // how paraDataHora builds it.
    qint64 ms = std::llround(std::fabs(dataHora - dias) * msPorDia);
    // Rounding to whole milliseconds can reach a full day: 0.9999999999 rounds to 86 400 000 ms,
    // which is carried into the next day at midnight, because QTime cannot hold that value.
    if (ms >= msPorDia) {
        ms -= msPorDia;
        dias += dataHora < 0 ? -1 : 1;
    }
    return {dataBase.addDays(qint64(dias)), QTime::fromMSecsSinceStartOfDay(int(ms))};
}

int anoDeDoisDigitos(int ano)
{
    // Two-digit years fall within the fifty years around the current one.
    const int base = QDate::currentDate().year() - 50;
    // The century of base is added, and a result below base moves up one century, so every
    // two-digit year lands between base and base + 99.
    ano += base / 100 * 100;
    if (ano < base)
        ano += 100;
    return ano;
}

} // namespace

double paraDataHora(const QDateTime &momento)
{
    const qint64 dias = dataBase.daysTo(momento.date());
    const double fracao = double(momento.time().msecsSinceStartOfDay()) / msPorDia;
    // Before dataBase the fraction is subtracted, so the whole part stays the day and the
    // fraction's size stays the time: the day before at 06:00 is -1.25, not -0.75.
    return dias >= 0 ? dias + fracao : dias - fracao;
}

QDateTime deDataHora(double dataHora)
{
    const TDataHoraPartes partes = decompor(dataHora);
    return QDateTime(partes.data, partes.hora);
}

TTamanho tamanhoDeBytes(qint64 bytes)
{
    // bytes / 1024 rounded to the nearest ten-thousandth, in whole numbers only.
    const qint64 escalado = bytes * tamanhoUm;
    // Adding 512 before the division rounds half up: 1000 bytes give 10 000 512 / 1024 = 9766,
    // that is 0,9766 KiB.
    return (escalado + 512) / 1024;
}

QString formatarDataHoraCatalogo(double dataHora)
{
    const TDataHoraPartes partes = decompor(dataHora);
    // Seconds and milliseconds are not written, so saving and reading back drops them.
    return partes.data.toString(QStringLiteral("dd/MM/yyyy")) + u' ' +
           partes.hora.toString(QStringLiteral("hh:mm"));
}

std::optional<double> lerDataHoraCatalogo(const QString &texto)
{
    static const QRegularExpression padrao(QStringLiteral(
        R"(^\s*([0-9]{1,2})/([0-9]{1,2})(?:/([0-9]{1,4}))?(?:\s+([0-9]{1,2}):([0-9]{1,2})(?::([0-9]{1,2}))?)?\s*$)"));
    const QRegularExpressionMatch m = padrao.match(texto);
    if (!m.hasMatch())
        return std::nullopt;
    // Without a year the current one is used. One or two digits go through anoDeDoisDigitos, and
    // three or four are taken as written.
    int ano = QDate::currentDate().year();
    if (m.hasCaptured(3)) {
        ano = m.captured(3).toInt();
        if (m.capturedLength(3) <= 2)
            ano = anoDeDoisDigitos(ano);
    }
    const QDate data(ano, m.captured(2).toInt(), m.captured(1).toInt());
    // Missing time parts are empty captures, which toInt reads as 0, so "05/03" is midnight. An
    // impossible day such as 31/02, or a time such as 25:00, fails the validity check and gives
    // nullopt.
    const QTime hora(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!data.isValid() || !hora.isValid())
        return std::nullopt;
    return paraDataHora(QDateTime(data, hora));
}

QString formatarTamanhoCatalogo(TTamanho tamanho)
{
    const bool negativo = tamanho < 0;
    // Work on the unsigned magnitude so that the smallest value does not overflow.
    const quint64 magnitude = negativo ? 0 - quint64(tamanho) : quint64(tamanho);
    // 12 500 gives "1" and then ",25" once the trailing zeros of "2500" are cut; 500 gives "0,05";
    // 10 000 gives "1".
    QString texto = QString::number(magnitude / tamanhoUm);
    if (const quint64 fracao = magnitude % tamanhoUm) {
        QString decimais = QStringLiteral("%1").arg(fracao, 4, 10, QChar(u'0'));
        while (decimais.endsWith(u'0'))
            decimais.chop(1);
        texto += u',' + decimais;
    }
    return negativo ? u'-' + texto : texto;
}

std::optional<TTamanho> lerTamanhoCatalogo(const QString &texto)
{
    static const QRegularExpression padrao(
        QStringLiteral(R"(^\s*([+-]?)([0-9]*)(?:,([0-9]*))?(?:[eE]([+-]?[0-9]{1,4}))?\s*$)"));
    QString semMilhares = texto;
    // Every point is removed wherever it stands, so "1.5" reads as 15.
    semMilhares.remove(u'.');
    const QRegularExpressionMatch m = padrao.match(semMilhares);
    // At least one digit is required, so "-" or "," alone is rejected.
    if (!m.hasMatch() || m.capturedLength(2) + m.capturedLength(3) == 0)
        return std::nullopt;

    // All digits as one integer text, with the place of the decimal separator moved by the
    // exponent; then cut to four decimals and round the rest half away from zero.
    QString digitos = m.captured(2) + m.captured(3);
    // "1.234,56789" becomes the digits 123456789 with the point after four of them. casas is 8,
    // the ninth digit 9 rounds up, and the result is 12345679, that is 1234,5679 KiB. In "1,5e2"
    // the point moves to 3, and padding gives 1500000, that is 150 KiB.
    qsizetype pontoDecimal = m.capturedLength(2) + m.captured(4).toInt();
    if (pontoDecimal < 0) {
        // "5e-6" puts the point at -5, so the digits become "000005": the first four decimals are
        // zero and the fifth, 0, does not round, which gives 0.
        digitos.prepend(QString(-pontoDecimal, u'0'));
        pontoDecimal = 0;
    }
    const qsizetype casas = pontoDecimal + 4;
    const bool arredondaParaCima = casas < digitos.size() && digitos.at(casas) >= u'5';
    digitos = digitos.left(casas).leftJustified(casas, u'0');

    qint64 valor = 0;
    for (const QChar c : std::as_const(digitos)) {
        const int d = c.digitValue();
        // The test runs before the multiplication, so a value too large for qint64 gives nullopt.
        if (valor > (std::numeric_limits<qint64>::max() - d) / 10)
            return std::nullopt;
        valor = valor * 10 + d;
    }
    if (arredondaParaCima) {
        if (valor == std::numeric_limits<qint64>::max())
            return std::nullopt;
        ++valor;
    }
    // The sign is applied after rounding the magnitude, so halves round away from zero on both
    // sides.
    return m.captured(1) == u"-" ? -valor : valor;
}

std::optional<quint32> lerPortaCatalogo(const QString &texto)
{
    // Only spaces may lead; a tab or a trailing blank does not match.
    static const QRegularExpression padrao(QStringLiteral(R"(^ *([+-]?[0-9]+)$)"));
    const QRegularExpressionMatch m = padrao.match(texto);
    if (!m.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 valor = m.captured(1).toLongLong(&ok);
    if (!ok || valor < std::numeric_limits<qint32>::min() ||
        valor > std::numeric_limits<qint32>::max())
        return std::nullopt;
    // "-1" gives 4294967295.
    return quint32(qint32(valor));
}

quint32 portaDaLinhaCatalogo(const QString &texto, quint32 portaPadrao)
{
    if (const std::optional<quint32> porta = lerPortaCatalogo(texto))
        return *porta;
    static const QRegularExpression numero(QStringLiteral(R"(^ *[+-]?[0-9]+$)"));
    // Text that neither pattern accepts gets the default port, such as "", letters or "3050 " with
    // its trailing space. Digits beyond the qint32 range get 0.
    return numero.match(texto).hasMatch() ? 0 : portaPadrao;
}
