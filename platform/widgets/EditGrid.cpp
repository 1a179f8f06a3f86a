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

bool TEditGridView::rowTakesTyping(int row) const
{
    const QHeaderView* h = horizontalHeader();
    for (int c = 0; c < model()->columnCount(rootIndex()); ++c)
        if (!h->isSectionHidden(c) && (model()->index(row, c, rootIndex()).flags() & Qt::ItemIsEditable)) return true;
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

bool TEditGridView::stepColumn(int dir, bool openEditor)
{
    int row = dataRow();
    if (row < 0) row = currentIndex().row();
    if (row < 0) return false;
    const QHeaderView* h = horizontalHeader();
    const int from = currentIndex().isValid() ? h->visualIndex(currentIndex().column()) : (dir > 0 ? -1 : h->count());
    for (int v = from + dir; v >= 0 && v < h->count(); v += dir) {
        const int col = h->logicalIndex(v);
        if (h->isSectionHidden(col)) continue;
        const QModelIndex to = model()->index(row, col, rootIndex());
        setCurrentIndex(to);
        // A refused move (a save that failed) leaves the grid where it was.
        if (currentIndex() == to && openEditor && (to.flags() & Qt::ItemIsEditable)) edit(to);
        return true;
    }
    // Past the row's last column the row is ended, and the grid stays on it wherever its post put
    // it: the next keys are this row's. Before its first column the focus goes back out of the grid.
    if (dir < 0) return false;
    if (endRow) {
        endRow();
    } else if (dataset::ClientDataSet* ds = dataSetBehind(model());
               ds && ds->active() &&
               (ds->state() == dataset::DataSetState::Edit || ds->state() == dataset::DataSetState::Insert)) {
        ds->post();
    }
    showDataRow();
    return true;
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
        // through the window as from any other control.
        const int row = dataRow() >= 0 ? dataRow() : currentIndex().row();
        if (row < 0 || !rowTakesTyping(row)) {
            e->ignore();
            return;
        }
        if (stepColumn(back ? -1 : 1, false))
            e->accept();
        else
            e->ignore();
        return;
    }
    // A letter in a cell that takes none, in a row that takes typing, is refused in words; the
    // space bar keeps its own work (a check box, a selection).
    const QString t = e->text();
    const QModelIndex cur = currentIndex();
    if (cur.isValid() && (editTriggers() & AnyKeyPressed) && !t.isEmpty() && t.at(0).isPrint() && t.at(0) != u' ' &&
        !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && !(cur.flags() & Qt::ItemIsEditable) &&
        !(cur.flags() & Qt::ItemIsUserCheckable) && rowTakesTyping(cur.row())) {
        refuseKey(cur);
        e->accept();
        return;
    }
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
    // from the row the data stands on, and the focus stays in the grid.
    const bool hadFocus = editor && editor->hasFocus();
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    if (hadFocus || !hasFocus()) setFocus();
    stepColumn(hint == QAbstractItemDelegate::EditNextItem ? 1 : -1, true);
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
