/*
 * Shows a TZamListaDados in a tree view through a TZamListModel. Most data calls are forwarded to
 * the data object, and the data object tells the model of each change. Around each model reset the
 * view saves the selected and focused rows as row numbers, then reapplies column widths, each
 * group's open state and the saved rows afterwards. A bracket from BeginUpdateZam to EndUpdateZam
 * nests drawing suspension and a data recomposition, and re-sorts on close. Typed search goes
 * through TBuscaDigitada, whose bar sits under the rows. Drawing adds report-style grid lines and
 * makes group headers span the row.
 */
#include "controls/uTZamListView.h"

#include "controls/buscaDigitada.h"
#include "controls/modeloListView.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QStyledItemDelegate>
#include <utility>

// ---------------------------------------------------------------------------------------------
// Saved columns

TZamColParam::TZamColParam(const TZamListView *lv, int col)
    : FCol(col)
{
    // column() returns a copy, so the snapshot does not follow later changes to the column.
    const TZamListColumn c = lv->column(col);
    autoSize = c.AutoSize;
    width = c.Width;
}

// Writes back through the view, so each restored value also reaches the header through
// aplicarColuna.
void TZamColParam::Restaurar(TZamListView *lv) const
{
    // The refill may have dropped columns; a saved column that is gone stays gone.
    if (FCol >= lv->columnCount())
        return;
    lv->setColumnWidth(FCol, width);
    lv->setColumnAutoSize(FCol, autoSize);
}

// ---------------------------------------------------------------------------------------------
// Row height

// The text's own size hint is exactly one line high, so the lowest pixels of g, j, p, q and _
// fall on the row's last line, under the grid line, and accents over capitals may rise above
// the line. Every row is given at least the height of a line of the list's font, bold or
// not, with the style's margin above and below; measured once per change of font or style.
class TZamListView::TDelegadoLinhas : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void setAlturaMinima(int altura) { FAlturaMinima = altura; }

    // Takes the larger of the text's own hint and the measured minimum. For example, a hint 15
    // high with a minimum of 18 gives 18.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize tamanho = QStyledItemDelegate::sizeHint(option, index);
        tamanho.setHeight(std::max(tamanho.height(), FAlturaMinima));
        return tamanho;
    }

private:
    // Zero until medirLinhas runs, so until then the text's own hint stands.
    int FAlturaMinima = 0;
};

// ---------------------------------------------------------------------------------------------
// TZamListView

namespace {

// Keys that end a typed search. keyPressEvent ends the search on these and still passes the key to
// the tree.
bool encerraBusca(int tecla)
{
    switch (tecla) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Delete:
        return true;
    default:
        return false;
    }
}

// Selecting from code neither scrolls nor opens a collapsed group; scrollToItem does that.
class TSemRolagem
{
public:
    // Saves the view's auto-scroll setting and turns it off. The destructor puts the saved value
    // back when the scope ends, including on a throw.
    explicit TSemRolagem(QAbstractItemView *v)
        : FView(v)
        , FAntes(v->hasAutoScroll())
    {
        v->setAutoScroll(false);
    }
    ~TSemRolagem() { FView->setAutoScroll(FAntes); }
    TSemRolagem(const TSemRolagem &) = delete;
    TSemRolagem &operator=(const TSemRolagem &) = delete;

private:
    QAbstractItemView *FView;
    bool FAntes;
};

} // namespace

TZamListView::TZamListView(QWidget *parent)
    : QTreeView(parent)
    , FModelo(new TZamListModel(this))
    , FDelegado(new TDelegadoLinhas(this))
{
    // The model and the delegate are owned by the view as Qt children. ligarModelo runs after
    // setModel so that its header connections reach a header that already shows this model.
    setModel(FModelo);
    setItemDelegate(FDelegado);
    setRootIsDecorated(false);
    // Uniform heights make every row take the first row's height, so the delegate's minimum
    // applies to every row alike.
    setUniformRowHeights(true);
    setItemsExpandable(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAllColumnsShowFocus(true);
    setSortingEnabled(false);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(false);
    ligarModelo();

    // The search looks in the sorted column when it is a sub-item column (above 0), else in the
    // captions. A found row is selected and scrolled to; -1 clears the selection. The third
    // callback lays the view out again when the bar's height changes.
    FBusca = std::make_unique<TBuscaDigitada>(
        *this,
        [this](const QString &busca) {
            return colunaOrdenada().has_value() && *colunaOrdenada() > 0
                       ? FindSubItem(busca, *colunaOrdenada())
                       : findCaption(busca);
        },
        [this](int linha) {
            setSelectedIndex(linha);
            if (linha >= 0)
                scrollToItem(linha);
        },
        [this] { updateGeometries(); });
}

TZamListView::~TZamListView() = default;

void TZamListView::medirLinhas()
{
    // Bold text can be taller than regular text, so both heights are measured. For example,
    // heights 15 and 16 with a margin of 1 give a minimum of 16 + 2 = 18.
    QFont negrito = font();
    negrito.setBold(true);
    const int texto = std::max(fontMetrics().height(), QFontMetrics(negrito).height());
    // The room the style keeps around an item's focus frame.
    const int margem = style()->pixelMetric(QStyle::PM_FocusFrameVMargin, nullptr, this);
    FDelegado->setAlturaMinima(texto + 2 * margem);
}

void TZamListView::ligarModelo()
{
    FModelo->setFonte(font());
    medirLinhas();
    FModelo->OnFonteDaLinha = [this](int linha, QFont &fonte) {
        if (OnCustomDrawItem)
            OnCustomDrawItem(linha, fonte);
    };
    FModelo->OnMarcada = [this](int linha) {
        if (OnItemChecked)
            OnItemChecked(linha);
    };
    // The model reads a column's width from the header as it currently stands, not from the saved
    // data.
    FModelo->OnLarguraDaColuna = [this](int coluna) { return QTreeView::columnWidth(coluna); };
    // Twice the horizontal focus margin plus one on each side. For example, a margin of 1 gives 4.
    FModelo->margensDoTexto =
        2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);

    connect(header(), &QHeaderView::sectionClicked, this, &TZamListView::cliqueNoCabecalho);
    // Writes a user's drag of a column border back into the data. While FAplicandoColunas is set,
    // the size comes from the data itself or from a header rebuilt by a reset, and writing it back
    // would overwrite the saved width.
    connect(header(), &QHeaderView::sectionResized, this, [this](int i, int, int largura) {
        if (!FAplicandoColunas && i >= 0 && i < columnCount())
            dados().setColumnWidth(i, largura);
    });
    connect(this, &QTreeView::expanded, this,
            [this](const QModelIndex &index) { guardarEstadoDoGrupo(index, true); });
    connect(this, &QTreeView::collapsed, this,
            [this](const QModelIndex &index) { guardarEstadoDoGrupo(index, false); });

    connect(FModelo, &QAbstractItemModel::modelAboutToBeReset, this, &TZamListView::antesDoReset);
    connect(FModelo, &QAbstractItemModel::modelReset, this, &TZamListView::depoisDoReset);
    // A new section first gets the header's default size. The flag keeps that size out of the data
    // until columnsInserted applies the saved width.
    connect(FModelo, &QAbstractItemModel::columnsAboutToBeInserted, this,
            [this] { FAplicandoColunas = true; });
    connect(FModelo, &QAbstractItemModel::columnsInserted, this,
            [this](const QModelIndex &, int primeira, int ultima) {
                FAplicandoColunas = false;
                for (int i = primeira; i <= ultima; ++i)
                    aplicarColuna(i);
            });
    // A group that comes into view, or whose header changed, takes its open or closed state.
    connect(FModelo, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &pai, int primeira, int ultima) {
                // A valid parent means rows were inserted under a group, not groups. Outside group
                // view, top-level rows are plain rows.
                if (pai.isValid() || !groupView())
                    return;
                for (int p = primeira; p <= ultima; ++p)
                    configurarGrupo(p);
            });
    // Only the top-left index is checked. A change to a group's header reapplies its open or
    // closed state.
    connect(FModelo, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &canto) {
        if (FModelo->ehGrupo(canto))
            configurarGrupo(canto.row());
    });
}

TZamListaDados &TZamListView::dados()
{
    // The data object belongs to the model, and the view only reaches it through the model.
    return FModelo->dados();
}

const TZamListaDados &TZamListView::dados() const
{
    return FModelo->dados();
}

bool TZamListView::resetAberto() const
{
    // While a recomposition is open, the selection model may not match the data. The selection
    // calls then use FSelecaoNoReset and FAtualNoReset instead.
    return dados().recompondo();
}

// --- forwarded data --------------------------------------------------------------------------

int TZamListView::columnCount() const
{
    return dados().columnCount();
}

int TZamListView::count() const
{
    return dados().count();
}

TZamListItem TZamListView::item(int i) const
{
    return dados().item(i);
}

QString TZamListView::textoDaCelula(int linha, int coluna) const
{
    // texto gives a view that is valid only while the row is unchanged, so it is copied into a
    // QString here.
    return dados().linha(linha).texto(coluna).toString();
}

int TZamListView::grupoDaLinha(int linha) const
{
    return dados().linha(linha).GroupID;
}

bool TZamListView::checkBoxes() const
{
    return dados().checkBoxes();
}

const TZamListGroups &TZamListView::groups() const
{
    return dados().groups();
}

bool TZamListView::groupView() const
{
    return dados().groupView();
}

std::optional<int> TZamListView::colunaOrdenada() const
{
    return dados().colunaOrdenada();
}

void TZamListView::setColunaOrdenada(std::optional<int> coluna)
{
    dados().setColunaOrdenada(coluna);
}

bool TZamListView::ordemCrescente() const
{
    return dados().ordemCrescente();
}

std::optional<int> TZamListView::ultimaColunaAgrupada() const
{
    return dados().ultimaColunaAgrupada();
}

QLabel *TZamListView::labelBusca() const
{
    return FBusca->barra();
}

// --- around the model's notices --------------------------------------------------------------

void TZamListView::antesDoReset()
{
    // Saved as row numbers, because the model indexes do not survive the reset. Setting the flag
    // keeps the header's resizes during the reset out of the data.
    FSelecaoNoReset = selectedIndex();
    FAtualNoReset = focusedIndex();
    FAplicandoColunas = true;
}

void TZamListView::depoisDoReset()
{
    FAplicandoColunas = false;
    // The branch column is only shown in group view, where groups can be opened and closed.
    setRootIsDecorated(groupView());
    // Columns first, then group states, then the saved rows. A row can only be selected once its
    // group exists in the tree.
    aplicarColunas();
    configurarGrupos();
    const TSemRolagem semRolagem(this);
    const int selecao = FSelecaoNoReset;
    const int atual = FAtualNoReset;
    // The fields are cleared before use, so a later reset never restores stale rows.
    FSelecaoNoReset = FAtualNoReset = -1;
    // Saved rows past the new count are dropped. For example, a saved selection of 10 after a
    // filter leaves 8 rows selects nothing.
    if (atual >= 0 && atual < count())
        setFocusedIndex(atual);
    if (selecao >= 0 && selecao < count()) {
        const QModelIndex idx = indiceDaLinha(selecao);
        // The row may not be shown, for instance when its group names no group, and then nothing
        // is selected.
        if (idx.isValid())
            selectionModel()->select(idx, QItemSelectionModel::ClearAndSelect |
                                              QItemSelectionModel::Rows);
    }
}

void TZamListView::aplicarColuna(int i)
{
    // The header may not have this section yet. columnsInserted applies the column once it does.
    if (i >= header()->count())
        return;
    const TZamListColumn &c = dados().column(i);
    const bool antes = FAplicandoColunas;
    FAplicandoColunas = true;
    // The section is made interactive first so that the data's width is set on it. Auto-size then
    // switches it to stretch, so it takes the room the other columns leave.
    header()->setSectionResizeMode(i, QHeaderView::Interactive);
    header()->resizeSection(i, c.Width);
    // The previous flag value is restored rather than cleared, so a call made during a reset keeps
    // its writes blocked.
    FAplicandoColunas = antes;
    if (c.AutoSize)
        header()->setSectionResizeMode(i, QHeaderView::Stretch);
}

void TZamListView::aplicarColunas()
{
    for (int i = 0; i < columnCount(); ++i)
        aplicarColuna(i);
}

void TZamListView::configurarGrupo(int posicao)
{
    // Positions at or past topoExposto have no index in the tree yet, and they are skipped.
    if (!groupView() || posicao >= FModelo->topoExposto())
        return;
    const TZamListGroup &g = dados().grupoVisivel(posicao);
    // A group stays open unless it is both collapsible and marked collapsed. A non-collapsible
    // group is always open.
    setExpanded(FModelo->indiceDoGrupo(posicao), !(g.Collapsible && g.Collapsed));
}

void TZamListView::configurarGrupos()
{
    if (!groupView())
        return;
    for (int p = 0; p < FModelo->topoExposto(); ++p)
        configurarGrupo(p);
}

// Records the user's opening or closing of a group in its Collapsed flag. Closing a
// non-collapsible group is undone at once with expand. That expand signals again and only sets
// Collapsed to false.
void TZamListView::guardarEstadoDoGrupo(const QModelIndex &index, bool aberto)
{
    if (!FModelo->ehGrupo(index) || index.row() >= FModelo->topoExposto())
        return;
    TZamListGroup &g = dados().grupoVisivel(index.row());
    if (aberto)
        g.Collapsed = false;
    else if (g.Collapsible)
        g.Collapsed = true;
    else
        expand(index);
}

int TZamListView::linhaDoIndice(const QModelIndex &index) const
{
    return FModelo->linhaDoIndice(index);
}

QModelIndex TZamListView::indiceDaLinha(int linha, int coluna) const
{
    return FModelo->indiceDaLinha(linha, coluna);
}

// --- columns ---------------------------------------------------------------------------------

int TZamListView::addColumn(const TZamListColumn &c)
{
    return dados().addColumn(c);
}

TZamListColumn TZamListView::column(int i) const
{
    return dados().column(i);
}

void TZamListView::setColumnWidth(int i, int w)
{
    dados().setColumnWidth(i, w);
    aplicarColuna(i);
}

void TZamListView::setColumnAutoSize(int i, bool on)
{
    dados().setColumnAutoSize(i, on);
    aplicarColuna(i);
}

void TZamListView::clearColumns()
{
    dados().clearColumns();
}

void TZamListView::SalvarColunas()
{
    // Replaces any earlier snapshot, one entry per current column.
    FArrayColParam.clear();
    FArrayColParam.reserve(std::size_t(columnCount()));
    for (int i = 0; i < columnCount(); ++i)
        FArrayColParam.emplace_back(this, i);
}

void TZamListView::RestaurarColunas()
{
    for (const TZamColParam &p : FArrayColParam)
        p.Restaurar(this);
    // A snapshot is restored once and then dropped.
    FArrayColParam.clear();
}

// --- rows ------------------------------------------------------------------------------------

int TZamListView::addItem(TZamListItem it)
{
    std::vector<TZamListItem> um;
    um.push_back(std::move(it));
    addItems(std::move(um));
    // The row is appended at the end, so its index is the new last one.
    return count() - 1;
}

void TZamListView::addItems(std::vector<TZamListItem> items)
{
    dados().addItems(std::move(items));
}

void TZamListView::setItem(int i, TZamListItem it)
{
    // The check state is compared before the row is replaced, so OnItemChecked only fires when it
    // actually changes.
    const bool marcacaoMudou = item(i).Checked != it.Checked;
    dados().setItem(i, std::move(it));
    if (marcacaoMudou && OnItemChecked)
        OnItemChecked(i);
}

void TZamListView::clearItems()
{
    // Clearing inside a recomposition tells the model one reset. The saved rows are cleared, so
    // depoisDoReset selects nothing.
    dados().abrirRecomposicao();
    FSelecaoNoReset = FAtualNoReset = -1;
    dados().clearItems();
    dados().fecharRecomposicao();
}

void TZamListView::setCapacity(int n)
{
    dados().setCapacity(n);
}

int TZamListView::findData(const void *data) const
{
    return dados().findData(data);
}

int TZamListView::CheckedCount() const
{
    return dados().CheckedCount();
}

void TZamListView::setCheckBoxes(bool on)
{
    dados().setCheckBoxes(on);
}

// --- selection -------------------------------------------------------------------------------

int TZamListView::selectedIndex() const
{
    if (resetAberto())
        return FSelecaoNoReset < count() ? FSelecaoNoReset : -1;
    // With whole-row selection, every column of the row is one index. Group headers give a
    // negative row and are skipped.
    const QModelIndexList marcados = selectionModel()->selectedIndexes();
    for (const QModelIndex &idx : marcados) {
        const int linha = linhaDoIndice(idx);
        if (linha >= 0)
            return linha;
    }
    return -1;
}

void TZamListView::setSelectedIndex(int i)
{
    // During a recomposition the row is only stored, and depoisDoReset applies it. A non-negative
    // row also becomes the focused row.
    if (resetAberto()) {
        FSelecaoNoReset = i;
        if (i >= 0)
            FAtualNoReset = i;
        return;
    }
    // The model may not yet hold an index for far rows. exporAte makes row i available before its
    // index is asked for.
    FModelo->exporAte(i);
    const QModelIndex idx = indiceDaLinha(i);
    // A row with no index, such as -1 or a row not shown, clears the selection instead.
    if (!idx.isValid()) {
        selectionModel()->clearSelection();
        return;
    }
    const TSemRolagem semRolagem(this);
    selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect |
                                               QItemSelectionModel::Rows);
}

int TZamListView::focusedIndex() const
{
    if (resetAberto())
        return FAtualNoReset < count() ? FAtualNoReset : -1;
    return linhaDoIndice(selectionModel()->currentIndex());
}

void TZamListView::setFocusedIndex(int i)
{
    if (resetAberto()) {
        FAtualNoReset = i;
        return;
    }
    FModelo->exporAte(i);
    const TSemRolagem semRolagem(this);
    // NoUpdate moves the focus without changing the selection.
    selectionModel()->setCurrentIndex(indiceDaLinha(i), QItemSelectionModel::NoUpdate);
}

void TZamListView::scrollToItem(int i)
{
    FModelo->exporAte(i);
    const QModelIndex idx = indiceDaLinha(i);
    // In a tree view, scrollTo also opens a collapsed parent group, which the selection calls
    // avoid.
    if (idx.isValid())
        scrollTo(idx, QAbstractItemView::EnsureVisible);
}

int TZamListView::findCaption(const QString &prefix) const
{
    return dados().findCaption(prefix);
}

int TZamListView::FindSubItem(const QString &texto, int coluna) const
{
    return dados().FindSubItem(texto, coluna);
}

// --- groups ----------------------------------------------------------------------------------

int TZamListView::addGroup(const TZamListGroup &g)
{
    return dados().addGroup(g);
}

TZamListGroup *TZamListView::groupById(int id)
{
    return dados().groupById(id);
}

void TZamListView::groupChanged(int id)
{
    dados().groupChanged(id);
}

void TZamListView::moveGroup(int from, int to)
{
    dados().moveGroup(from, to);
}

void TZamListView::clearGroups()
{
    dados().clearGroups();
}

void TZamListView::setGroupView(bool on)
{
    dados().setGroupView(on);
}

TZamListGroup *TZamListView::FindGrupo(const QString &Header)
{
    return dados().FindGrupo(Header);
}

// --- update bracket and filter ---------------------------------------------------------------

void TZamListView::suspenderDesenho()
{
    // Nested calls count up. Painting only stops on the first call and only resumes when the count
    // returns to zero.
    if (FNivelAtualizacao++ == 0)
        setUpdatesEnabled(false);
}

void TZamListView::retomarDesenho()
{
    if (--FNivelAtualizacao == 0)
        setUpdatesEnabled(true);
}

void TZamListView::BeginUpdateZam(int Total)
{
    // The snapshot is taken before the refill, which may clear or replace the columns.
    SalvarColunas();
    suspenderDesenho();
    ++FNivelBracket;
    dados().abrirRecomposicao();
    setCapacity(Total);
    // The filter's copy of the rows would be stale after a refill, so it is dropped here.
    dados().dropFiltro();
}

void TZamListView::EndUpdateZam()
{
    // An EndUpdateZam with no open bracket does nothing.
    if (FNivelBracket == 0)
        return;
    // A failed re-sort must not leave the list suspended: the bracket closes first, then the
    // error goes on.
    std::exception_ptr erro;
    if (const std::optional<int> coluna = colunaOrdenada()) {
        // Without a sort column the sort is ascending, whatever the direction before.
        setColunaOrdenada(std::nullopt);
        try {
            Ordenar(*coluna);
        } catch (...) {
            erro = std::current_exception();
        }
    }
    // Widths are restored before the recomposition closes, so the reset's aplicarColunas applies
    // the restored values.
    RestaurarColunas();
    dados().fecharRecomposicao();
    --FNivelBracket;
    retomarDesenho();
    // Snapshots the columns as they stand after the refill, but only when there are columns.
    if (columnCount() > 0)
        SalvarColunas();
    // The error is rethrown only after the bracket, the drawing and the columns are all restored.
    if (erro)
        std::rethrow_exception(erro);
}

int TZamListView::Filtrar(const QString &Value)
{
    dados().abrirRecomposicao();
    // The guard closes the recomposition even when the data's Filtrar throws, so one reset is
    // still told.
    const auto fechar = qScopeGuard([this] { dados().fecharRecomposicao(); });
    // The rows shown are new rows: nothing stays selected.
    FSelecaoNoReset = FAtualNoReset = -1;
    dados().Filtrar(Value);
    return 0;
}

// --- sort and grouping -----------------------------------------------------------------------

void TZamListView::Ordenar(int Column)
{
    if (Column < 0)
        return;
    suspenderDesenho();
    const auto retomar = qScopeGuard([this] { retomarDesenho(); });
    // The sorted rows are computed before any recomposition opens. A key that throws therefore
    // leaves the rows untouched and tells nothing, and only the drawing guard unwinds.
    std::vector<TZamLinhaGuardada> linhas = dados().linhasOrdenadas(Column);
    dados().abrirRecomposicao();
    const auto fechar = qScopeGuard([this] { dados().fecharRecomposicao(); });
    FSelecaoNoReset = FAtualNoReset = -1;
    // The rows are replaced inside the bracket, so the sort shows as one reset with nothing
    // selected.
    dados().trocarLinhas(std::move(linhas));
}

void TZamListView::Agrupar(int Column)
{
    if (Column < 0)
        return;
    suspenderDesenho();
    const auto retomar = qScopeGuard([this] { retomarDesenho(); });
    // The data object tells its own changes to the model. The group callback is passed through
    // unchanged and may be empty.
    dados().Agrupar(Column, OnZamAgruparCreateGroup);
}

void TZamListView::ZamColumnClick(int Coluna)
{
    // A click on a column other than the sorted one sorts when sorting by click is on. A click on
    // the sorted column goes to grouping when that is on, and otherwise sorts again.
    if (ZamOrdenarColumnClick && colunaOrdenada() != Coluna) {
        // Leaving group view and sorting show as one refill.
        const bool sairDosGrupos = groupView();
        if (sairDosGrupos) {
            dados().abrirRecomposicao();
            dados().setGroupView(false);
        }
        // The outer recomposition wraps the one Ordenar opens, so both changes end in one reset.
        // The guard closes it even if the sort throws.
        const auto fechar = qScopeGuard([this, sairDosGrupos] {
            if (sairDosGrupos)
                dados().fecharRecomposicao();
        });
        Ordenar(Coluna);
    } else if (ZamAgruparColumnClick) {
        // Clicking the column already grouped by, while in group view, leaves group view. Any
        // other click groups by the column.
        if (groupView() && ultimaColunaAgrupada() == Coluna)
            setGroupView(false);
        else
            Agrupar(Coluna);
    } else if (ZamOrdenarColumnClick) {
        Ordenar(Coluna);
    }
}

// A header click runs inside Qt's event loop, so nothing may escape it. Errors from a receiver of
// the signal or from the sort are reported instead.
void TZamListView::cliqueNoCabecalho(int coluna) noexcept
{
    try {
        Q_EMIT columnClicked(coluna);
        ZamColumnClick(coluna);
    } catch (const std::exception &e) {
        relatarErro(e);
    } catch (...) {
        // The reported message is wrapped in EZamListView so that relatarErro can read what().
        relatarErro(EZamListView(QStringLiteral("Unknown error")));
    }
}

void TZamListView::relatarErro(const std::exception &e) noexcept
{
    // OnErro, when set, receives the error. Otherwise it goes to Qt's warning output, and a
    // throwing OnErro is caught as well.
    try {
        if (OnErro)
            OnErro(e);
        else
            qWarning("%s", e.what());
    } catch (...) {
        qWarning("an error could not be reported");
    }
}

// --- keys, mouse and drawing -----------------------------------------------------------------

bool TZamListView::event(QEvent *e)
{
    // Tab moves the focus before keyPressEvent would see it.
    if (e->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent *>(e)->key();
        if (tecla == Qt::Key_Tab || tecla == Qt::Key_Backtab)
            FBusca->encerrar();
    } else if (e->type() == QEvent::FontChange) {
        // Before the tree lays its rows out again for the new font.
        FModelo->setFonte(font());
        medirLinhas();
    } else if (e->type() == QEvent::StyleChange) {
        medirLinhas();
    }
    return QTreeView::event(e);
}

void TZamListView::keyPressEvent(QKeyEvent *e)
{
    // These keys type no character of their own (Delete's text is not one), so ending the
    // search is all they do to it.
    if (encerraBusca(e->key())) {
        FBusca->encerrar();
        QTreeView::keyPressEvent(e);
        return;
    }
    // The tree handles the key first, then the key's characters feed the search, unless the view
    // is editing or search is turned off.
    QTreeView::keyPressEvent(e);
    if (isEditing() || DesabilitarBusca)
        return;
    // Backspace yields character 8, so the search can remove its last character.
    const QString caracteres = e->key() == Qt::Key_Backspace ? QString(QChar(8)) : e->text();
    bool buscou = false;
    for (const QChar c : caracteres)
        buscou = FBusca->caractere(c) || buscou;
    if (buscou)
        e->accept();
}

void TZamListView::mouseDoubleClickEvent(QMouseEvent *e)
{
    QTreeView::mouseDoubleClickEvent(e);
    if (e->button() == Qt::LeftButton)
        Q_EMIT itemDoubleClicked(linhaDoIndice(indexAt(e->position().toPoint())));
}

void TZamListView::updateGeometries()
{
    QTreeView::updateGeometries();
    // The tree sets its margins for the header; the search bar takes its height below the
    // rows.
    QMargins margens = viewportMargins();
    // FBusca may still be null here, because the base class can lay out the view before the
    // constructor creates it.
    const int baixo = FBusca ? FBusca->altura() : 0;
    // Margins are only set when they differ, since setting them lays the view out again.
    if (margens.bottom() != baixo) {
        margens.setBottom(baixo);
        setViewportMargins(margens);
    }
    if (QLabel *barra = FBusca ? FBusca->barra() : nullptr) {
        const QRect area = viewport()->geometry();
        // The bar sits directly under the rows, as wide as the viewport. raise keeps it above the
        // view's other children.
        barra->setGeometry(area.left(), area.bottom() + 1, area.width(), baixo);
        barra->raise();
    }
}

void TZamListView::desenharGrupo(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    // The header line takes the whole row, as a spanned first column would, without the
    // tree keeping a persistent index for every group.
    const int inicio = header()->sectionViewportPosition(0);
    // When groups can open and close, the branch arrow takes the first indentation's width before
    // the header text.
    const int recuo = rootIsDecorated() ? indentation() : 0;
    const QRect linha = option.rect;
    if (recuo > 0)
        drawBranches(painter, QRect(inicio, linha.top(), recuo, linha.height()), index);
    QStyleOptionViewItem celula = option;
    // The cell runs from column 0's scrolled position to the viewport's right edge, never narrower
    // than zero.
    celula.rect = QRect(inicio + recuo, linha.top(),
                        std::max(0, viewport()->width() - inicio - recuo), linha.height());
    // The selected state is removed, so a group header is never drawn highlighted.
    celula.state &= ~QStyle::State_Selected;
    itemDelegateForIndex(index)->paint(painter, celula, index);
}

void TZamListView::drawRow(QPainter *painter, const QStyleOptionViewItem &option,
                           const QModelIndex &index) const
{
    const bool grupo = FModelo->ehGrupo(index);
    // Grid lines, as a report list draws them. Under a group header's text, so that the
    // bold text's lowest pixels (an underscore) are not drawn over; over a row's cells,
    // whose selection fills the whole row.
    QStyleOptionViewItem opcao = option;
    // The grid colour is the style's table grid colour, read once per row.
    const QColor cor =
        QColor::fromRgba(QRgb(style()->styleHint(QStyle::SH_Table_GridLineColor, &opcao, this)));
    const QRect r = option.rect;
    if (grupo) {
        painter->save();
        painter->setPen(cor);
        // Under a group header, the bottom line is drawn before the text, so the text's lowest
        // pixels stay on top.
        painter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        painter->restore();
        desenharGrupo(painter, option, index);
        return;
    }
    QTreeView::drawRow(painter, option, index);
    painter->save();
    painter->setPen(cor);
    painter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    for (int i = 0; i < columnCount(); ++i) {
        // Each column's vertical line falls on its last pixel: its scrolled position plus its
        // width minus one.
        const int x = header()->sectionViewportPosition(i) + header()->sectionSize(i) - 1;
        painter->drawLine(x, r.top(), x, r.bottom());
    }
    painter->restore();
}
