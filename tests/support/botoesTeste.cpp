#include "support/botoesTeste.h"

#include <QFontMetrics>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolButton>
#include <QWidget>

namespace {

// How much a push button is short of its caption, across and down: the label's part of the
// button, as the style gives it, must hold the text with the style's button margin.
QSize faltaDoBotao(const QPushButton &botao)
{
    QStyleOptionButton opcao;
    opcao.initFrom(&botao);
    if (botao.autoDefault())
        opcao.features |= QStyleOptionButton::AutoDefaultButton;
    const QRect rotulo =
        botao.style()->subElementRect(QStyle::SE_PushButtonContents, &opcao, &botao);
    const int margem = botao.style()->pixelMetric(QStyle::PM_ButtonMargin, &opcao, &botao);
    const QSize texto = botao.fontMetrics().size(Qt::TextShowMnemonic, botao.text());
    return texto + QSize(margem, margem) - rotulo.size();
}

} // namespace

QStringList botoesCortados(const QWidget &janela)
{
    QStringList cortados;
    for (const QAbstractButton *botao : janela.findChildren<QAbstractButton *>()) {
        if (!botao->isVisible() || botao->text().isEmpty())
            continue;
        QSize falta;
        if (const auto *comum = qobject_cast<const QPushButton *>(botao))
            falta = faltaDoBotao(*comum);
        else
            falta = botao->sizeHint() - botao->size();
        if (falta.width() > 0 || falta.height() > 0)
            cortados << QStringLiteral("%1: %2x%3, needs %4 more across and %5 more down")
                            .arg(botao->objectName())
                            .arg(botao->width())
                            .arg(botao->height())
                            .arg(std::max(0, falta.width()))
                            .arg(std::max(0, falta.height()));
    }
    return cortados;
}
