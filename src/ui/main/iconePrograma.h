#pragma once

#include <QIcon>

// The program's own icon, the one of its menu entry (data/zamdados.svg, built into the
// program), drawn at the sizes a title bar, a task bar and a task switcher ask for; null
// only if the drawing could not be read.
QIcon iconeDoPrograma();
