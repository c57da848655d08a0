#include "sql/preferenciasSql.h"

#include <QSettings>
#include <QStandardPaths>
#include <QtDebug>

namespace {

const QString chaveAgrupamento = QStringLiteral("agrupamento");
const QString chaveLargura = QStringLiteral("largura");
const QString chaveAltura = QStringLiteral("altura");
const QString porBase = QStringLiteral("base");
const QString porResultado = QStringLiteral("resultado");

// A whole number greater than zero, or nothing.
std::optional<int> positivo(const QSettings &arquivo, const QString &chave)
{
    bool ok = false;
    const int valor = arquivo.value(chave).toString().trimmed().toInt(&ok);
    return ok && valor > 0 ? std::optional<int>(valor) : std::nullopt;
}

} // namespace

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
    if (agrupamento == porBase || agrupamento == porResultado)
        FAgruparPorBase = agrupamento == porBase;
    const std::optional<int> largura = positivo(lido, chaveLargura);
    const std::optional<int> altura = positivo(lido, chaveAltura);
    if (largura && altura)
        FTamanho = QSize(*largura, *altura);
}

void TPreferenciasSql::gravar(bool agruparPorBase, const QSize &tamanho)
{
    FAgruparPorBase = agruparPorBase;
    if (tamanho.width() > 0 && tamanho.height() > 0)
        FTamanho = tamanho;
    if (FArquivo.isEmpty()) {
        qWarning() << "Preferências da janela SQL não gravadas: o sistema não dá uma pasta para "
                      "a configuração do usuário";
        return;
    }
    QSettings arquivo(FArquivo, QSettings::IniFormat);
    arquivo.setValue(chaveAgrupamento, agruparPorBase ? porBase : porResultado);
    if (FTamanho) {
        arquivo.setValue(chaveLargura, FTamanho->width());
        arquivo.setValue(chaveAltura, FTamanho->height());
    }
    arquivo.sync();
    if (arquivo.status() != QSettings::NoError)
        qWarning().noquote() << "Preferências da janela SQL não gravadas:" << FArquivo;
}
