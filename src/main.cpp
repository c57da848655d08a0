#include "execucao/motorExecucao.h"
#include "jobs/trabalhador.h"
#include "platform/ambienteC.h"
#include "platform/caminhos.h"
#include "platform/traducaoQt.h"
#include "ui/main/iconePrograma.h"
#include "ui/main/uFormPrincipal.h"

#include <QApplication>
#include <QCommandLineParser>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

// From the first SIGINT or SIGTERM to the end of the process, at most.
constexpr int prazoAoSinalMs = 2800;

// Whether the command line asks for the help text, which needs no display.
bool pedeAjuda(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray argumento(argv[i]);
        if (argumento == "-h" || argumento == "--help" || argumento == "-?" ||
            argumento == "--help-all")
            return true;
    }
    return false;
}

// The command line: --help, and the data folder to show at start.
QStringList lerArgumentos()
{
    QCommandLineParser leitor;
    leitor.setApplicationDescription(QStringLiteral(
        "Lista as bases de dados Zam das pastas de dados, entra na escolhida e executa tarefas "
        "e consultas SQL em todas.\n\n"
        "ZamDados.Hosts.txt e zamcon.ini: com o programa instalado (em /usr/bin, por exemplo), "
        "ficam na pasta dada pela variável de ambiente ZAMDADOS_PASTA ou, sem ela, em "
        "~/.config/ZamDados; uma cópia do programa noutra pasta (ao lado do ZAM7.exe) os "
        "guarda na própria pasta, ou em ZAMDADOS_PASTA quando não pode gravar nela."));
    const QCommandLineOption ajuda = leitor.addHelpOption();
    leitor.addPositionalArgument(
        QStringLiteral("PASTA"),
        QStringLiteral("Pasta de dados (compartilhamento) a mostrar ao iniciar."),
        QStringLiteral("[PASTA]"));
    if (!leitor.parse(QCoreApplication::arguments())) {
        std::fprintf(stderr, "%s\n\n%s", qPrintable(leitor.errorText()),
                     qPrintable(leitor.helpText()));
        std::exit(2);
    }
    if (leitor.isSet(ajuda))
        leitor.showHelp(0);
    return leitor.positionalArguments();
}

// Leaving the program stops every run and job: their statements are cancelled on the
// servers, so that nothing keeps running there after the window is gone.
void cancelarTudo()
{
    TMotorExecucao::cancelarTodas();
}

} // namespace

int main(int argc, char *argv[])
{
    if (pedeAjuda(argc, argv)) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("ZamDados"));
        carregarTraducaoQt(app, false);
        lerArgumentos();
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ZamDados"));
    // The menu entry's name and icon: the desktop shows the windows under that entry.
    QGuiApplication::setDesktopFileName(QStringLiteral("zamdados"));
    QApplication::setWindowIcon(iconeDoPrograma());
    carregarTraducaoQt(app, false);
    const QStringList argumentos = lerArgumentos();
    garantirCaracteresUtf8();

    int sinalRecebido = 0;
    // A session that ends, or systemctl stop, must not wait for anyone: past the time
    // given, the process ends whatever box is open or whatever it waits for.
    encerrarPorSinal(
        [&sinalRecebido](int sinal) {
            sinalRecebido = sinal;
            cancelarTudo();
            // Leaves every event loop, the modal ones included.
            QApplication::exit(128 + sinal);
        },
        prazoAoSinalMs);

    int resultado = 0;
    {
        TForm1 janela(pastaDeConfiguracao(QApplication::applicationDirPath()), argumentos);
        QObject::connect(&janela, &QDialog::finished, &app, &QApplication::quit);
        // A signal that came while a box of the start-up was open ended that box's loop; the
        // main loop would not know it.
        if (!sinalRecebido) {
            janela.show();
            resultado = app.exec();
        }
        cancelarTudo();
    }
    // Workers still running find the window gone and end; one stuck on a server that does not
    // answer must not keep the program, nor be destroyed while it runs.
    const bool motoresTerminaram = TMotorExecucao::aguardarTodas(2500);
    if (!TTrabalhador::aguardarTodos(motoresTerminaram ? 2500 : 500) || !motoresTerminaram)
        std::_Exit(sinalRecebido ? 128 + sinalRecebido : resultado);
    return sinalRecebido ? 128 + sinalRecebido : resultado;
}
