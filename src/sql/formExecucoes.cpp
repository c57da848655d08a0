/*
 * Builds the dialog of stored runs: a filter box, a four-column table, a warning line and three
 * buttons. Each change in the box refilters FLista and preencher rebuilds every row from the runs
 * kept, then picks the first. Opening and comparing both go through escolher, which reads the id
 * of the current row, accepts the dialog and then emits abrir or comparar. The buttons follow the
 * current row, and "Comparar com esta" stays disabled whenever podeComparar was false.
 */
#include "sql/formExecucoes.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TFormExecucoes::TFormExecucoes(std::vector<TExecucaoGuardada> execucoes, const QStringList &avisos,
                               bool podeComparar, QWidget *pai)
    : QDialog(pai)
    , FLista(std::move(execucoes))
    , FPodeComparar(podeComparar)
{
    setObjectName(QStringLiteral("FormExecucoes"));
    setWindowTitle(QStringLiteral("Execuções guardadas"));
    resize(760, 420);

    edtFiltro = new QLineEdit;
    edtFiltro->setObjectName(QStringLiteral("edtFiltro"));
    edtFiltro->setPlaceholderText(QStringLiteral("Filtrar pelo texto"));
    edtFiltro->setClearButtonEnabled(true);

    tbExecucoes = new QTableWidget;
    tbExecucoes->setObjectName(QStringLiteral("tbExecucoes"));
    // The columns follow the order of TListaExecucoes::celulas.
    tbExecucoes->setColumnCount(4);
    tbExecucoes->setHorizontalHeaderLabels({QStringLiteral("Quando"), QStringLiteral("Texto"),
                                            QStringLiteral("Bases"), QStringLiteral("Falhas")});
    // Read-only, one whole row at a time, so the current row names a single run.
    tbExecucoes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tbExecucoes->setSelectionBehavior(QAbstractItemView::SelectRows);
    tbExecucoes->setSelectionMode(QAbstractItemView::SingleSelection);
    tbExecucoes->verticalHeader()->hide();
    // Rows are as tall as the font plus 6 pixels.
    tbExecucoes->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // The text column takes the spare width; the others fit their contents in preencher.
    tbExecucoes->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    tbExecucoes->setWordWrap(false);

    lblAvisos = new QLabel;
    lblAvisos->setObjectName(QStringLiteral("lblAvisos"));
    // Plain text, so a file name in a warning is never read as markup.
    lblAvisos->setTextFormat(Qt::PlainText);
    lblAvisos->setWordWrap(true);
    // One line for all of them; each file is named in its tooltip.
    if (!avisos.isEmpty()) {
        // Three warnings give "3 execuções guardadas não puderam ser lidas e foram ignoradas."
        lblAvisos->setText(avisos.size() == 1
                               ? QStringLiteral("1 execução guardada não pôde ser lida e foi "
                                                "ignorada.")
                               : QStringLiteral("%1 execuções guardadas não puderam ser lidas e "
                                                "foram ignoradas.")
                                     .arg(avisos.size()));
        // One warning per line in the tooltip.
        lblAvisos->setToolTip(avisos.join(u'\n'));
    }
    lblAvisos->setVisible(!avisos.isEmpty());

    btnAbrir = new QPushButton(QStringLiteral("Abrir"));
    btnAbrir->setObjectName(QStringLiteral("btnAbrir"));
    // Enter in the filter box or on the list opens the run of the current line.
    btnAbrir->setDefault(true);
    btnCompararCom = new QPushButton(QStringLiteral("Comparar com esta"));
    btnCompararCom->setObjectName(QStringLiteral("btnCompararCom"));
    auto *btnFechar = new QPushButton(QStringLiteral("Fechar"));
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    // Focus on "Fechar" does not take Enter away from "Abrir".
    btnFechar->setAutoDefault(false);

    auto *botoes = new QHBoxLayout;
    // The warning takes the room the buttons leave.
    botoes->addWidget(lblAvisos, 1);
    // The buttons keep their size whether the warning shows or not.
    botoes->addStretch(1);
    botoes->addWidget(btnAbrir);
    botoes->addWidget(btnCompararCom);
    botoes->addWidget(btnFechar);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(edtFiltro);
    layout->addWidget(tbExecucoes, 1);
    layout->addLayout(botoes);

    // Each keystroke refilters and rebuilds the whole table.
    connect(edtFiltro, &QLineEdit::textChanged, this, [this](const QString &texto) {
        FLista.filtrar(texto);
        preencher();
    });
    // A double-click opens whatever cell it falls on.
    connect(tbExecucoes, &QTableWidget::cellDoubleClicked, this, [this]() { escolher(false); });
    connect(btnAbrir, &QPushButton::clicked, this, [this]() { escolher(false); });
    connect(btnCompararCom, &QPushButton::clicked, this, [this]() { escolher(true); });
    // Closing rejects the dialog and emits nothing.
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    // The buttons are on only while the current row leads to a run with an id.
    connect(tbExecucoes->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this]() {
        btnAbrir->setEnabled(!idAtual().isEmpty());
        btnCompararCom->setEnabled(FPodeComparar && !idAtual().isEmpty());
    });
    // Filled after the connections, so the first row picked sets the buttons.
    preencher();
    // Typing narrows the list at once.
    edtFiltro->setFocus();
}

void TFormExecucoes::preencher()
{
    const auto &visiveis = FLista.visiveis();
    // The row count is set first; setItem then replaces each cell of the rows left.
    tbExecucoes->setRowCount(int(visiveis.size()));
    for (int l = 0; l < int(visiveis.size()); ++l) {
        const TExecucaoGuardada &execucao = FLista.visivel(l);
        const QStringList celulas = TListaExecucoes::celulas(execucao);
        for (int c = 0; c < celulas.size(); ++c) {
            auto *celula = new QTableWidgetItem(celulas[c]);
            // Columns 2 and 3, the counts, line up on the right.
            if (c >= 2)
                celula->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            tbExecucoes->setItem(l, c, celula);
        }
        // The whole text, as it was run.
        tbExecucoes->item(l, 1)->setToolTip(execucao.sql);
    }
    // Column 1 is left out: it stretches.
    tbExecucoes->resizeColumnToContents(0);
    tbExecucoes->resizeColumnToContents(2);
    tbExecucoes->resizeColumnToContents(3);
    // The newest of those left is the one picked, so that Enter opens it.
    tbExecucoes->setCurrentCell(visiveis.empty() ? -1 : 0, 0);
    // The buttons are set here as well, from whether any run is left.
    btnAbrir->setEnabled(!visiveis.empty());
    btnCompararCom->setEnabled(FPodeComparar && !visiveis.empty());
}

QString TFormExecucoes::idAtual() const
{
    const int linha = tbExecucoes->currentRow();
    // No current row (-1) or a row past the runs kept gives the empty text.
    if (linha < 0 || linha >= int(FLista.visiveis().size()))
        return QString();
    return FLista.visivel(linha).id;
}

void TFormExecucoes::escolher(bool paraComparar)
{
    const QString id = idAtual();
    // With nothing picked, or comparing when the dialog was made without it, nothing happens and
    // the dialog stays open.
    if (id.isEmpty() || (paraComparar && !FPodeComparar))
        return;
    // The dialog is accepted, and so hidden, before the signal goes out, so the slot that handles
    // abrir or comparar finds it closed.
    accept();
    if (paraComparar)
        Q_EMIT comparar(id);
    else
        Q_EMIT abrir(id);
}
