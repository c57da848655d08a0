// zamdados-sql: one SQL query in every database of a data folder's catalogue, from the
// command line, with no window.

#include "comando/linhaComando.h"
#include "execucao/motorExecucao.h"
#include "platform/ambienteC.h"
#include "platform/traducaoQt.h"

#include <QCoreApplication>
#include <cstdlib>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zamdados-sql"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZAMDADOS_VERSAO));
    // Every text of this program is Portuguese: so are the parser's own ("Uso:", "Opções:",
    // its errors), whatever the locale.
    carregarTraducaoQt(app, true);
    garantirCaracteresUtf8();
    // Ctrl+C and SIGTERM cancel the running statements on the servers first (every database
    // has ended within 3 s); the output is then completed or left as it was (see
    // concluirSaida) and the program ends with 128 + the signal.
    encerrarPorSinal(cancelarPorSinal);
    const int resultado = executarLinhaComando(QCoreApplication::arguments());
    // A worker still ending must not keep the program.
    if (!TMotorExecucao::aguardarTodas(3000))
        std::_Exit(resultado);
    return resultado;
}
