/*
 * A read-only table pane listing the rows on which one database's result differs from its model's:
 * a first column says whether each row is extra ("a mais") or missing ("a menos"), then one column
 * per field. The constructor builds it hidden. mostrar clears everything, rebuilds the rows and
 * columns, styles NULL cells and the fields flagged as different, and shows the pane. limpar
 * empties it down to zero rows and columns and hides it again.
 */
#include "sql/painelDiferencas.h"

#include <QHeaderView>

TPainelDiferencas::TPainelDiferencas(QWidget *pai)
    : QTableWidget(pai)
{
    setObjectName(QStringLiteral("pnDiferencas"));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    verticalHeader()->hide();
    // Rows as high as the list's, not the table's roomy default.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    horizontalHeader()->setStretchLastSection(true);
    hide();
}

void TPainelDiferencas::mostrar(const QString &base, const QString &modelo,
                                const QStringList &campos,
                                const std::vector<TLinhaDiferente> &linhas)
{
    clear();
    // One column more than the fields: column 0 holds the "a mais"/"a menos" mark, so field c
    // lands in column c + 1.
    setColumnCount(int(campos.size()) + 1);
    // "Clínica × maioria": what each row is, of the database against its model.
    setHorizontalHeaderLabels(QStringList{QStringLiteral("%1 × %2").arg(base, modelo)} + campos);
    setRowCount(int(linhas.size()));
    const QString aMais = QStringLiteral("a mais");
    const QString aMenos = QStringLiteral("a menos");
    QFont negrito = font();
    negrito.setBold(true);
    const QBrush fundo(QColor(255, 236, 160));
    for (int l = 0; l < int(linhas.size()); ++l) {
        const TLinhaDiferente &linha = linhas[std::size_t(l)];
        setItem(l, 0, new QTableWidgetItem(linha.aMais ? aMais : aMenos));
        for (int c = 0; c < int(linha.valores.size()); ++c) {
            const QString &valor = linha.valores[c];
            auto *celula = new QTableWidgetItem(valor.isNull() ? QStringLiteral("NULL") : valor);
            if (valor.isNull())
                celula->setForeground(palette().placeholderText());
            // diferentes may be shorter than valores; a field past its end is drawn unmarked.
            if (std::size_t(c) < linha.diferentes.size() && linha.diferentes[std::size_t(c)]) {
                celula->setFont(negrito);
                celula->setBackground(fundo);
                celula->setToolTip(QStringLiteral("Difere"));
            }
            setItem(l, c + 1, celula);
        }
    }
    resizeColumnsToContents();
    show();
}

void TPainelDiferencas::limpar()
{
    clear();
    setRowCount(0);
    setColumnCount(0);
    hide();
}
