// One keystroke in the main window's filter box (Edit1), as the user types: a key event that
// adds one letter, until the list shows the rows it lets through (laid out and painted).
// The main window is made as the program makes it, with its catalogue; each run types one
// word into an empty box. Prints the median keystroke against the 16 ms of one frame at
// 60 Hz.
//
//     bench_caixa <program folder> <share> [runs]
//
// The program folder holds the ZamDados.Hosts.txt that names the share; its catalogue
// (ZamDados.csv) is loaded as the window loads it.

#include "controls/uTZamListView.h"
#include "medicao.h"
#include "platform/ambienteC.h"
#include "ui/main/uFormPrincipal.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWindow>
#include <cstdio>

namespace {

// Counts the frames painted in the list's viewport.
class TQuadros : public QObject
{
public:
    explicit TQuadros(QWidget *viewport) { viewport->installEventFilter(this); }
    int pintados = 0;

protected:
    bool eventFilter(QObject *, QEvent *evento) override
    {
        if (evento->type() == QEvent::Paint)
            ++pintados;
        return false;
    }
};

// Processes events until the list has painted a frame after the one counted before, at most
// a second, and then what is left (the layout of the new rows comes from a zero timer).
void aguardarQuadro(const TQuadros &quadros, int antes)
{
    QElapsedTimer espera;
    espera.start();
    while (quadros.pintados == antes && espera.elapsed() < 1000)
        QApplication::processEvents();
    QApplication::processEvents();
}

void digitar(QLineEdit &caixa, QChar letra)
{
    QKeyEvent aperta(QEvent::KeyPress, 0, Qt::NoModifier, QString(letra));
    QApplication::sendEvent(&caixa, &aperta);
    QKeyEvent solta(QEvent::KeyRelease, 0, Qt::NoModifier, QString(letra));
    QApplication::sendEvent(&caixa, &solta);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: bench_caixa <program folder> <share> [runs]\n");
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ZamDados"));
    garantirCaracteresUtf8();
    const QStringList args = QApplication::arguments();
    const int corridas = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;

    TForm1 janela(args[1], {args[2]});
    janela.show();
    auto *caixa = janela.findChild<QLineEdit *>(QStringLiteral("Edit1"));
    auto *lista = janela.findChild<TZamListView *>(QStringLiteral("ZamListView1"));
    if (!caixa || !lista) {
        std::fprintf(stderr, "bench_caixa: the filter box or the list was not found\n");
        return 1;
    }
    QElapsedTimer espera;
    espera.start();
    while (!(janela.windowHandle() && janela.windowHandle()->isExposed()) &&
           espera.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    QApplication::processEvents();
    const int todas = lista->count();
    TQuadros quadros(lista->viewport());

    // The names are "CLIENTE nnnnn": each digit narrows the rows shown.
    const QString palavra = QStringLiteral("1234");
    std::vector<double> teclas;
    int mostradas = 0;
    for (int corrida = 0; corrida < corridas; ++corrida) {
        caixa->clear();
        aguardarQuadro(quadros, quadros.pintados);
        caixa->setFocus();
        for (const QChar letra : palavra) {
            const int antes = quadros.pintados;
            QElapsedTimer relogio;
            relogio.start();
            digitar(*caixa, letra);
            aguardarQuadro(quadros, antes);
            teclas.push_back(relogio.nsecsElapsed() / 1e6);
        }
        mostradas = lista->count();
    }
    if (caixa->text() != palavra || todas < 50000 || mostradas == 0 || mostradas == todas) {
        std::fprintf(stderr, "bench_caixa: the box says \"%s\", the list shows %d rows of %d\n",
                     qPrintable(caixa->text()), mostradas, todas);
        return 1;
    }
    char nome[64];
    std::snprintf(nome, sizeof nome, "filtro_caixa_%d_linhas", todas);
    imprimirFigura(nome, mediana(teclas), 16);
    return 0;
}
