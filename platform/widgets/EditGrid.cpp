#include "EditGrid.h"

#include "ClientDataSet.h"
#include "ClientDataSetModel.h"

#include <QAbstractProxyModel>
#include <QHeaderView>
#include <QKeyEvent>

namespace fennaro {
namespace {

dataset::ClientDataSet* dataSetBehind(const QAbstractItemModel* m)
{
    while (const auto* proxy = qobject_cast<const QAbstractProxyModel*>(m))
        m = proxy->sourceModel();
    const auto* ds = qobject_cast<const dataset::ClientDataSetModel*>(m);
    return ds ? ds->dataSet() : nullptr;
}

bool isTabKey(const QKeyEvent* e)
{
    return (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) &&
           !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

TEditGridView::KeyRefusal& keyRefusal()
{
    static TEditGridView::KeyRefusal refusal;
    return refusal;
}

} // namespace

TEditGridView::TEditGridView(QWidget* parent) : QTableView(parent) {}

void TEditGridView::setKeyRefusal(KeyRefusal refusal)
{
    keyRefusal() = std::move(refusal);
}

void TEditGridView::refuseKey(const QModelIndex& cell)
{
    if (keyRefusal() && cell.isValid()) keyRefusal()(this, cell);
}

bool TEditGridView::cellTakesTyping(const QModelIndex& cell) const
{
    return (cell.flags() & Qt::ItemIsEditable) && (editTriggers() & AnyKeyPressed);
}

bool TEditGridView::rowTakesTyping(int row) const
{
    const QHeaderView* h = horizontalHeader();
    for (int c = 0; c < model()->columnCount(rootIndex()); ++c)
        if (!h->isSectionHidden(c) &&
            (model()->index(row, c, rootIndex()).flags() & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
            return true;
    return false;
}

bool TEditGridView::gridTakesTyping(int nearRow) const
{
    if (rowTakesTyping(nearRow)) return true;
    for (int r = 0; r < model()->rowCount(rootIndex()); ++r)
        if (r != nearRow && rowTakesTyping(r)) return true;
    return false;
}

void TEditGridView::keyboardSearch(const QString& search)
{
    if (editTriggers() == NoEditTriggers) QTableView::keyboardSearch(search);
}

int TEditGridView::dataRow() const
{
    const int rows = model() ? model()->rowCount(rootIndex()) : 0;
    if (rows == 0) return -1;
    int r = -1;
    if (shownRow) {
        r = shownRow();
    } else if (const dataset::ClientDataSet* ds = dataSetBehind(model()); ds && ds->active()) {
        r = ds->newRecordRow() >= 0 ? ds->newRecordRow() : ds->recNo() - 1;
    } else {
        r = currentIndex().row();
    }
    return r >= 0 && r < rows ? r : -1;
}

int TEditGridView::shownColumnOrFirst() const
{
    if (currentIndex().isValid()) return currentIndex().column();
    const QHeaderView* h = horizontalHeader();
    for (int v = 0; v < h->count(); ++v)
        if (!h->isSectionHidden(h->logicalIndex(v))) return h->logicalIndex(v);
    return -1;
}

void TEditGridView::showDataRow()
{
    const int row = dataRow();
    const int col = shownColumnOrFirst();
    if (row < 0 || col < 0) return;
    const QModelIndex to = model()->index(row, col, rootIndex());
    if (currentIndex() != to) setCurrentIndex(to);
}

QModelIndex TEditGridView::nextInRow(int row, int fromVisual, int dir) const
{
    const QHeaderView* h = horizontalHeader();
    for (int v = fromVisual + dir; v >= 0 && v < h->count(); v += dir)
        if (!h->isSectionHidden(h->logicalIndex(v))) return model()->index(row, h->logicalIndex(v), rootIndex());
    return {};
}

QModelIndex TEditGridView::nextTypingCell(int row, int fromVisual, int dir) const
{
    const QHeaderView* h = horizontalHeader();
    for (int v = fromVisual + dir; v >= 0 && v < h->count(); v += dir) {
        const int col = h->logicalIndex(v);
        if (h->isSectionHidden(col)) continue;
        const QModelIndex i = model()->index(row, col, rootIndex());
        if (i.flags() & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)) return i;
    }
    return {};
}

bool TEditGridView::finishRow()
{
    if (endRow) return endRow();
    dataset::ClientDataSet* ds = dataSetBehind(model());
    if (!ds || !ds->active()) return true;
    if (ds->state() == dataset::DataSetState::Edit || ds->state() == dataset::DataSetState::Insert) ds->post();
    return ds->state() != dataset::DataSetState::Edit && ds->state() != dataset::DataSetState::Insert;
}

bool TEditGridView::stepColumn(int dir, bool openEditor)
{
    int row = dataRow();
    if (row < 0) row = currentIndex().row();
    if (row < 0) return false;
    const QHeaderView* h = horizontalHeader();
    const int fromVisual =
        currentIndex().isValid() ? h->visualIndex(currentIndex().column()) : (dir > 0 ? -1 : h->count());
    QModelIndex to;
    if (m_tabWalk == TabWalk::Row) {
        to = nextInRow(row, fromVisual, dir);
    } else if (m_tabWalk == TabWalk::Cells) {
        to = nextTypingCell(row, fromVisual, dir);
        if (!to.isValid()) {
            // The row is ended before the walk goes on to the next one that takes typing.
            if (!finishRow()) return true;
            const int ended = dataRow() >= 0 ? dataRow() : row;
            const int rows = model()->rowCount(rootIndex());
            for (int r = ended + dir; r >= 0 && r < rows && !to.isValid(); r += dir)
                to = nextTypingCell(r, dir > 0 ? -1 : h->count(), dir);
            if (!to.isValid()) {
                showDataRow();
                return false;
            }
        }
    }
    if (to.isValid()) {
        setCurrentIndex(to);
        // A refused move (a save that failed) leaves the grid where it was.
        if (currentIndex() == to && openEditor && (to.flags() & Qt::ItemIsEditable) &&
            (!cellTakesEntry || cellTakesEntry(to)))
            edit(to);
        return true;
    }
    // Out of the grid. Going on, the row is ended first, and a row that keeps a refused value
    // keeps the focus; going back from a row's first column leaves it as it stands.
    if (dir > 0 || m_tabWalk == TabWalk::Out) {
        if (!finishRow()) return true;
        showDataRow();
    }
    return false;
}

bool TEditGridView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // A check box toggles through the view's own handling of the press and the space bar; an
    // editor opens only where the cell takes entry.
    if (cellTakesEntry && index.isValid() && (index.flags() & Qt::ItemIsEditable) && !indexWidget(index) &&
        !cellTakesEntry(index)) {
        // A press handed to the cell's delegate, or the end of a click's wait, opens nothing.
        const bool opens =
            trigger != NoEditTriggers && (trigger != CurrentChanged || (editTriggers() & CurrentChanged));
        return opens ? false : QTableView::edit(index, trigger, event);
    }
    return QTableView::edit(index, trigger, event);
}

QModelIndex TEditGridView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    if ((action != MoveNext && action != MovePrevious) || editTriggers() == NoEditTriggers || !model())
        return QTableView::moveCursor(action, modifiers);
    // Within the row only; without a current cell (the focus arriving), the row the data stands on.
    const QHeaderView* h = horizontalHeader();
    const QModelIndex cur = currentIndex();
    if (!cur.isValid()) {
        const int row = dataRow() >= 0 ? dataRow() : (model()->rowCount(rootIndex()) > 0 ? 0 : -1);
        const int col = shownColumnOrFirst();
        return row >= 0 && col >= 0 ? model()->index(row, col, rootIndex()) : QModelIndex();
    }
    const int dir = action == MoveNext ? 1 : -1;
    for (int v = h->visualIndex(cur.column()) + dir; v >= 0 && v < h->count(); v += dir)
        if (!h->isSectionHidden(h->logicalIndex(v))) return cur.sibling(cur.row(), h->logicalIndex(v));
    return cur;
}

void TEditGridView::keyPressEvent(QKeyEvent* e)
{
    if (isTabKey(e) && editTriggers() != NoEditTriggers && tabKeyNavigation()) {
        const bool back = e->key() == Qt::Key_Backtab || (e->modifiers() & Qt::ShiftModifier);
        // A grid nobody can type in (a list, a reader's page) has no row to keep: Tab walks on
        // through the window as from any other control. Ignored, the key moves the focus on.
        const int row = dataRow() >= 0 ? dataRow() : currentIndex().row();
        if (row < 0 || !rowTakesTyping(row) || !stepColumn(back ? -1 : 1, false))
            e->ignore();
        else
            e->accept();
        return;
    }
    // A key typed into a cell that takes none, in a grid that takes typing, is refused in words
    // (a check box's cell too); the space bar keeps its own work (a check box, a selection).
    const QString t = e->text();
    const QModelIndex cur = currentIndex();
    // The space bar toggles a check box the person may change (the view's own work); on one they may
    // not, it is refused in words as a letter is.
    if (e->key() == Qt::Key_Space && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && cur.isValid() &&
        editTriggers() != NoEditTriggers && state() != EditingState && cur.data(Qt::CheckStateRole).isValid() &&
        !((cur.flags() & Qt::ItemIsUserCheckable) && (cur.flags() & Qt::ItemIsEnabled))) {
        refuseKey(cur);
        e->accept();
        return;
    }
    if (cur.isValid() && editTriggers() != NoEditTriggers && !t.isEmpty() && t.at(0).isPrint() && t.at(0) != u' ' &&
        !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && !cellTakesTyping(cur) &&
        gridTakesTyping(cur.row())) {
        refuseKey(cur);
        e->accept();
        return;
    }
    // A click on the current cell waits a moment for a double click before it opens the editor, and
    // the view drops a key typed meanwhile (F2 too): the key opens the editor at once instead.
    const bool opens =
        (!t.isEmpty() && t.at(0).isPrint()) || (e->key() == Qt::Key_F2 && e->modifiers() == Qt::NoModifier);
    if (cur.isValid() && opens && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && cellTakesTyping(cur) &&
        state() != EditingState && !(editTriggers() & CurrentChanged))
        edit(cur, CurrentChanged, nullptr); // stops the wait; opens nothing
    QTableView::keyPressEvent(e);
}

void TEditGridView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (hint != QAbstractItemDelegate::EditNextItem && hint != QAbstractItemDelegate::EditPreviousItem) {
        QTableView::closeEditor(editor, hint);
        return;
    }
    // The commit before this may have posted the row, and the post re-sorted or re-read the rows:
    // the view's own step would count from a row that is now another's. The step is taken here,
    // from the row the data stands on; past the walk's end the focus goes on out of the grid.
    const bool hadFocus = editor && editor->hasFocus();
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    if (hadFocus || !hasFocus()) setFocus();
    const bool forward = hint == QAbstractItemDelegate::EditNextItem;
    if (!stepColumn(forward ? 1 : -1, true)) QWidget::focusNextPrevChild(forward);
}

void TEditGridView::focusInEvent(QFocusEvent* e)
{
    QTableView::focusInEvent(e);
    // A click places the cell itself; any other arrival finds the cell on the row the data is on.
    if (e->reason() != Qt::MouseFocusReason && state() != EditingState &&
        (!currentIndex().isValid() || (dataRow() >= 0 && currentIndex().row() != dataRow())))
        showDataRow();
}

void TEditGridView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (!followCurrent || m_following) return;
    m_following = true;
    followCurrent(current, previous);
    m_following = false;
    if (current.isValid() && currentIndex() == current) emit cellEntered(current.row(), current.column());
}

} // namespace fennaro

#include "moc_EditGrid.cpp"
