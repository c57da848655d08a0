#pragma once

#include <QStringList>

// zamdados-sql without its main: the options read, the catalogue chosen, the run made and
// its output written in the format asked for, on the application's event loop (a
// QCoreApplication must exist). The program's main only sets up the application, the
// translation and the signals around it.

// Runs the command line (the program's name first, as QCoreApplication::arguments() gives
// it) and returns the program's exit status: 0 every database answered, 1 some failed or
// were cancelled, 2 bad usage, 3 the output could not be written whole, 128 + the signal
// after Ctrl+C or SIGTERM. Messages go to standard error.
int executarLinhaComando(const QStringList &argumentos);

// For encerrarPorSinal: cancels the run under way (its output is then completed or left as
// it was), or ends the program at once with 128 + the signal when there is none yet.
void cancelarPorSinal(int sinal);
