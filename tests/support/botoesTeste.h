#pragma once

#include <QStringList>

class QWidget;

// The visible buttons of janela whose caption does not fit in them, each as "name: its size,
// what its caption needs": the caption's text in the button's font with the margins its style
// keeps around it. Empty when every caption is whole.
QStringList botoesCortados(const QWidget &janela);
