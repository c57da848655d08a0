#include "ui/comum/tamanhoBotao.h"

#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

namespace {

// The caption's text with the margins the style keeps around it: a tool button's own size
// hint. A push button's hint is also never narrower than the width some styles give any
// button with a caption (Fusion gives 80 pixels, more than the design's 75), so the style is
// asked about the text's size with the caption left out of the option: it adds its margins
// and frame only.
QSize tamanhoDoTexto(const QAbstractButton &botao)
{
    const auto *comum = qobject_cast<const QPushButton *>(&botao);
    if (!comum)
        return botao.sizeHint();
    QStyleOptionButton opcao;
    opcao.initFrom(comum);
    if (comum->autoDefault())
        opcao.features |= QStyleOptionButton::AutoDefaultButton;
    const QSize texto = comum->fontMetrics().size(Qt::TextShowMnemonic, comum->text());
    opcao.rect.setSize(texto);
    return comum->style()->sizeFromContents(QStyle::CT_PushButton, &opcao, texto, comum);
}

} // namespace

QSize tamanhoPeloTexto(const QAbstractButton &botao, QSize minimo)
{
    return minimo.expandedTo(tamanhoDoTexto(botao));
}
