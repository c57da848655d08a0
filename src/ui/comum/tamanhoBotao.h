#pragma once

#include <QSize>

class QAbstractButton;

// The size of a button that shows its caption whole in its font and style, never less than
// minimo: a size fixed for the font of the design cuts the caption in a larger font (a font
// in points grows with the screen's resolution).
QSize tamanhoPeloTexto(const QAbstractButton &botao, QSize minimo);
