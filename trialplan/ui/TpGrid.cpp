/*
 * Builds and wires the plan pages' grids. tpMakeGrid makes the editing view over a rows model.
 * linkGridToDataSet then keeps the grid's current row and the dataset's 1-based record number
 * together in both directions: through selection signals on a plain view, or through the hooks of
 * a TEditGridView. The other helpers give a widget a popup menu, copy a grid's shown cells as
 * tab-separated text, pass key presses to a function before the widget sees them, and move the
 * cell on Enter.
 */
#include "TpGrid.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "EditGrid.h"
#include "ExceptProcessor.h"
#include "TpCellDelegate.h"
#include "TpRowsModel.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QStyledItemDelegate>
#include <QTableView>
#include <memory>

namespace fennaro {

QTableView* tpMakeGrid(QWidget* parent, const char* name, TpRowsModel* model)
{
    auto* g = new TEditGridView(parent);
    g->setObjectName(QLatin1String(name));
    g->setModel(model);
    g->setItemDelegate(new TpCellDelegate(model, g));
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                       QAbstractItemView::AnyKeyPressed);
    g->horizontalHeader()->setStretchLastSection(true);
    // The row height follows the font: a 15-pixel font gives 15 * 6 / 5 + 6 = 24 pixels.
    g->verticalHeader()->setDefaultSectionSize(g->fontMetrics().height() * 6 / 5 + 6);
    g->verticalHeader()->hide();
    return g;
}

void linkGridToDataSet(QTableView* grid, dataset::ClientDataSet* ds)
{
    // The grid's current row follows the dataset's cursor, and a click moves the cursor;
    // a move the dataset refuses (a save that failed) puts the grid back.
    QObject::connect(ds, &dataset::ClientDataSet::currentChanged, grid, [grid](int row) {
        // The grid is left alone when it has no selection model, or when the cursor is before the
        // first record (row -1). A row that is already current is skipped, so setting the index
        // here sends no selection change back into follow.
        if (!grid->selectionModel() || row < 0) return;
        const QModelIndex cur = grid->selectionModel()->currentIndex();
        if (cur.row() == row) return;
        const int col = cur.isValid() ? cur.column() : 0;
        grid->selectionModel()->setCurrentIndex(grid->model()->index(row, col),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    });
    const auto follow = [grid, ds](const QModelIndex& now) {
        // The dataset's recNo is 1-based and the model's rows are 0-based, so row 2 matches recNo
        // 3. Nothing moves when the dataset is closed or is already on that row.
        if (!now.isValid() || !ds->active() || now.row() == ds->recNo() - 1) return;
        if (now.row() >= ds->recordCount()) return; // the row of a record in insert
        // runGuarded reports any other error. An EAbort from a refused move is swallowed so that
        // the check below can put the grid back.
        runGuarded([&] {
            try {
                ds->setRecNo(now.row() + 1);
            } catch (const EAbort&) {
            }
        });
        // After a refused move, recNo still names the old record. The grid's current index goes
        // back to that row and keeps the column the user clicked.
        if (ds->recNo() - 1 != now.row() && ds->recNo() >= 1)
            grid->selectionModel()->setCurrentIndex(grid->model()->index(ds->recNo() - 1, now.column()),
                                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    };
    auto* g = qobject_cast<TEditGridView*>(grid);
    // A view that is not a TEditGridView gets only the selection-signal path. It gets none of the
    // hooks or the reset handling below.
    if (!g) {
        QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, grid,
                         [follow](const QModelIndex& now, const QModelIndex&) { follow(now); });
        return;
    }
    // The cursor moves before the page hears of the new row, so its commands are the row's.
    g->followCurrent = [follow](const QModelIndex& now, const QModelIndex& before) {
        if (now.row() != before.row()) follow(now);
    };
    // shownRow gives the view the row the dataset holds, or -1 when the dataset is closed.
    g->shownRow = [ds] { return ds->active() ? ds->recNo() - 1 : -1; };
    g->endRow = [ds] {
        // endRow posts a pending insert or edit. It answers true only when the dataset ends up in
        // Browse, so a post that failed keeps the user on the row.
        if (ds->active() && ds->state() != dataset::DataSetState::Browse) runGuarded([ds] { ds->post(); });
        return !ds->active() || ds->state() == dataset::DataSetState::Browse;
    };
    // A re-read of the rows (a refresh after a dialog) leaves the grid on the dataset's record and
    // in the column it was in.
    auto kept = std::make_shared<int>(-1);
    // The two reset handlers share the stored column. The first stores it and the second reads it;
    // -1 means there was no current cell.
    QObject::connect(grid->model(), &QAbstractItemModel::modelAboutToBeReset, grid,
                     [grid, kept] { *kept = grid->currentIndex().isValid() ? grid->currentIndex().column() : -1; });
    QObject::connect(grid->model(), &QAbstractItemModel::modelReset, grid, [grid, ds, kept] {
        const int row = ds->active() ? ds->recNo() - 1 : -1;
        if (row < 0 || row >= grid->model()->rowCount()) return;
        // A stored column at or past the new column count, or no stored column, falls back to
        // column 0.
        const int col = *kept >= 0 && *kept < grid->model()->columnCount() ? *kept : 0;
        grid->selectionModel()->setCurrentIndex(grid->model()->index(row, col),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    });
}

void tpPopupMenuOn(QWidget* w, QMenu* menu)
{
    w->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* view = qobject_cast<QAbstractItemView*>(w);
    // For item views the position arrives in viewport coordinates, so it is mapped from the
    // viewport, not from the widget.
    QObject::connect(w, &QWidget::customContextMenuRequested, menu,
                     [w, view, menu](const QPoint& p) { menu->popup((view ? view->viewport() : w)->mapToGlobal(p)); });
}

QString tpGridText(const QTableView* grid)
{
    const QAbstractItemModel* m = grid->model();
    const auto clean = [](QString v) { return v.remove(u'\r').remove(u'\n'); };
    // As the cell shows it (a level's code shows its name).
    const auto shown = [grid](const QModelIndex& i) {
        const QVariant v = i.data();
        if (auto* d = qobject_cast<QStyledItemDelegate*>(grid->itemDelegateForIndex(i)))
            return d->displayText(v, grid->locale());
        return v.toString();
    };
    QStringList lines;
    QString head;
    // Hidden columns are skipped in the title line and in every row alike, so titles and values
    // stay aligned. Each value, the last one too, ends with a tab.
    for (int c = 0; c < m->columnCount(); ++c)
        if (!grid->isColumnHidden(c)) head += clean(m->headerData(c, Qt::Horizontal).toString()) + u'\t';
    lines << head;
    for (int r = 0; r < m->rowCount(); ++r) {
        QString line;
        for (int c = 0; c < m->columnCount(); ++c)
            if (!grid->isColumnHidden(c)) line += clean(shown(m->index(r, c))) + u'\t';
        lines << line;
    }
    return lines.join(QStringLiteral("\r\n"));
}

TpKeyHook::TpKeyHook(QObject* target, std::function<bool(QKeyEvent*)> fn) : QObject(target), m_fn(std::move(fn))
{
    target->installEventFilter(this);
}

bool TpKeyHook::eventFilter(QObject* o, QEvent* e)
{
    // Only key presses reach the function. When it returns true the event is consumed; otherwise
    // the event goes on through normal filtering.
    if (e->type() == QEvent::KeyPress && m_fn(static_cast<QKeyEvent*>(e))) return true;
    return QObject::eventFilter(o, e);
}

bool tpIsEnter(const QKeyEvent* k)
{
    return (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !(k->modifiers() & Qt::AltModifier);
}

void tpNextColumn(QTableView* g)
{
    const QModelIndex cur = g->currentIndex();
    if (!cur.isValid()) return;
    // Moves to the first visible column right of the current one, in the same row. On the last
    // visible column nothing changes.
    for (int c = cur.column() + 1; c < g->model()->columnCount(); ++c)
        if (!g->isColumnHidden(c)) {
            g->setCurrentIndex(cur.sibling(cur.row(), c));
            return;
        }
}

} // namespace fennaro
