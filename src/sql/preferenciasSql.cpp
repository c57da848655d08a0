/*
 * Loads and saves the SQL window's preferences in an INI file through QSettings. The constructor
 * reads the file once into optional fields, keeping each value only if it passes its check. The
 * setters update those fields and then call escrever, which writes back every field that holds a
 * value. With an empty file name nothing is read, and every write only logs a warning.
 */
#include "sql/preferenciasSql.h"

#include <QSettings>
#include <QStandardPaths>
#include <QtDebug>

namespace {

const QString chaveAgrupamento = QStringLiteral("agrupamento");
const QString chaveLargura = QStringLiteral("largura");
const QString chaveAltura = QStringLiteral("altura");
const QString chavePastaVerificacoes = QStringLiteral("verificacoes");

// A whole number greater than zero, or nothing.
std::optional<int> positivo(const QSettings &arquivo, const QString &chave)
{
    bool ok = false;
    // Read through text, so a stored " 12 " gives 12; a non-number, zero or a negative gives
    // nullopt.
    const int valor = arquivo.value(chave).toString().trimmed().toInt(&ok);
    return ok && valor > 0 ? std::optional<int>(valor) : std::nullopt;
}

} // namespace

const QStringList TPreferenciasSql::agrupamentos = {
    QStringLiteral("base"), QStringLiteral("resultado"), QStringLiteral("diferenca")};

QString TPreferenciasSql::arquivoPadrao()
{
    const QString pasta = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    return pasta.isEmpty() ? QString() : pasta + QStringLiteral("/janela-sql.ini");
}

TPreferenciasSql::TPreferenciasSql(QString arquivo)
    : FArquivo(std::move(arquivo))
{
    if (FArquivo.isEmpty())
        return;
    const QSettings lido(FArquivo, QSettings::IniFormat);
    if (lido.status() != QSettings::NoError) {
        qWarning().noquote() << "Preferências da janela SQL não lidas:" << FArquivo;
        return;
    }
    const QString agrupamento = lido.value(chaveAgrupamento).toString().trimmed();
    // Stored by name, kept by position: "diferenca" becomes 2, and an unknown name leaves the
    // grouping empty.
    if (agrupamentos.contains(agrupamento))
        FAgrupamento = int(agrupamentos.indexOf(agrupamento));
    const std::optional<int> largura = positivo(lido, chaveLargura);
    const std::optional<int> altura = positivo(lido, chaveAltura);
    // A size is kept only when both sides are valid, so a file holding only the width gives no
    // size at all.
    if (largura && altura)
        FTamanho = QSize(*largura, *altura);
    const QString pasta = lido.value(chavePastaVerificacoes).toString().trimmed();
    if (!pasta.isEmpty())
        FPastaVerificacoes = pasta;
}

void TPreferenciasSql::gravarPastaVerificacoes(const QString &pasta)
{
    if (pasta.trimmed().isEmpty())
        return;
    FPastaVerificacoes = pasta.trimmed();
    escrever();
}

void TPreferenciasSql::gravar(int agrupamento, const QSize &tamanho)
{
    if (agrupamento >= 0 && agrupamento < agrupamentos.size())
        FAgrupamento = agrupamento;
    if (tamanho.width() > 0 && tamanho.height() > 0)
        FTamanho = tamanho;
    escrever();
}

void TPreferenciasSql::escrever()
{
    if (FArquivo.isEmpty()) {
        qWarning() << "Preferências da janela SQL não gravadas: o sistema não dá uma pasta para "
                      "a configuração do usuário";
        return;
    }
    QSettings arquivo(FArquivo, QSettings::IniFormat);
    // A field never set is not written, so a key already in the file keeps its old value.
    if (FAgrupamento)
        arquivo.setValue(chaveAgrupamento, agrupamentos.at(*FAgrupamento));
    if (FTamanho) {
        arquivo.setValue(chaveLargura, FTamanho->width());
        arquivo.setValue(chaveAltura, FTamanho->height());
    }
    if (FPastaVerificacoes)
        arquivo.setValue(chavePastaVerificacoes, *FPastaVerificacoes);
    arquivo.sync();
    if (arquivo.status() != QSettings::NoError)
        qWarning().noquote() << "Preferências da janela SQL não gravadas:" << FArquivo;
}
