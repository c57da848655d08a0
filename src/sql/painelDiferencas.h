#pragma once

#include "execucao/diferencas.h"

#include <QStringList>
#include <QTableWidget>
#include <vector>

// Under the list grouped by difference: the rows a database has that its model (the majority
// or the reference) lacks, marked "a mais", and those it lacks, marked "a menos", one field
// per column, the fields that differ from the paired row in bold on a coloured ground. A
// NULL shows as a grey "NULL": here it must not read as an empty text.
class TPainelDiferencas : public QTableWidget
{
public:
    explicit TPainelDiferencas(QWidget *pai = nullptr);

    // Shows the rows of base against modelo (their names head the first column).
    void mostrar(const QString &base, const QString &modelo, const QStringList &campos,
                 const std::vector<TLinhaDiferente> &linhas);
    // Empties the pane and hides it.
    void limpar();
};
