#pragma once

#include "sql/execucoesGuardadas.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// "Execuções guardadas": the stored runs of a data folder, newest first, with a box that
// narrows them by their text as it is typed. "Abrir" (or a double-click, or Enter) asks for the
// run picked to be shown; "Comparar com esta" asks for the run on screen to be compared with
// it. The runs that could not be read are left out, and one line above the buttons says so.
class TFormExecucoes : public QDialog
{
    Q_OBJECT

public:
    TFormExecucoes(std::vector<TExecucaoGuardada> execucoes, const QStringList &avisos,
                   bool podeComparar, QWidget *pai = nullptr);

    // The stored run of the current line, or the empty text.
    QString idAtual() const;
    const TListaExecucoes &lista() const { return FLista; }

Q_SIGNALS:
    void abrir(const QString &id);
    void comparar(const QString &id);

private:
    void preencher();
    void escolher(bool paraComparar);

    TListaExecucoes FLista;
    bool FPodeComparar;
    QLineEdit *edtFiltro = nullptr;
    QTableWidget *tbExecucoes = nullptr;
    QLabel *lblAvisos = nullptr;
    QPushButton *btnAbrir = nullptr;
    QPushButton *btnCompararCom = nullptr;
};
