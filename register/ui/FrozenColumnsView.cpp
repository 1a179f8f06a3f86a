/*
 * Keeps a second QTableView (m_frozen) laid over the left edge of this table. It shows only the
 * leading m_count columns of the same model and shares this table's selection model. Column widths
 * pass both ways through the two headers' sectionResized signals, row heights pass from this table
 * to the overlay, and the two vertical scroll bars drive each other so both views show the same
 * rows. syncFrozen decides which overlay columns show and how wide they are; placeFrozen then
 * sizes and places the overlay from frozenWidth. m_syncing stops syncFrozen and updateGeometries
 * from re-entering each other while they copy sizes.
 */
#include "FrozenColumnsView.h"

#include <QHeaderView>
#include <QScrollBar>

namespace fennaro {

TFrozenColumnsView::TFrozenColumnsView(QWidget* parent) : QTableView(parent)
{
    // A child of this view, so it goes with it; with no focus, keyboard focus and the current cell
    // stay with the main table.
    m_frozen = new QTableView(this);
    m_frozen->setFocusPolicy(Qt::NoFocus);
    m_frozen->verticalHeader()->hide();
    m_frozen->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The overlay has no scroll bars of its own: its vertical position is copied from the main
    // table's bar, and it never scrolls sideways.
    m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Pixel scrolling on both views, so a value copied between the two vertical bars means the
    // same pixel offset in each.
    m_frozen->setVerticalScrollMode(ScrollPerPixel);
    m_frozen->setFrameShape(QFrame::NoFrame);
    m_frozen->horizontalHeader()->setSortIndicatorShown(true);
    m_frozen->setContextMenuPolicy(Qt::CustomContextMenu);
    // Stays hidden until placeFrozen finds a non-zero frozen width.
    m_frozen->hide();
    // Puts the main viewport below the overlay among the siblings, so the overlay paints over the
    // cells that scroll under it.
    viewport()->stackUnder(m_frozen);
    // The columns under the fixed ones scroll by pixels, so no column hides whole behind them.
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerPixel);
    horizontalHeader()->setSortIndicatorShown(true);

    // Two-way link; setValue with the value a bar already holds emits no valueChanged, so one
    // change settles after a single round.
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, m_frozen->verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(m_frozen->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
            &QAbstractSlider::setValue);
    // A width change in the main header is copied to the overlay, which is then resized: widening
    // column 0 from 80 to 120 makes the overlay 40 pixels wider.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        if (column < m_count) {
            m_frozen->setColumnWidth(column, size);
            placeFrozen();
        }
    });
    // A drag on the overlay's header sets the main column; the width check skips the call once
    // they match, which ends the round trip through the handler above.
    connect(m_frozen->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        if (column < m_count && columnWidth(column) != size) setColumnWidth(column, size);
    });
    // Row heights pass one way only, from the main table to the overlay.
    connect(verticalHeader(), &QHeaderView::sectionResized, this,
            [this](int row, int, int size) { m_frozen->setRowHeight(row, size); });
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &TFrozenColumnsView::titleClicked);
    connect(m_frozen->horizontalHeader(), &QHeaderView::sectionClicked, this, &TFrozenColumnsView::titleClicked);
    // A right click on the fixed columns is a right click on the table.
    connect(m_frozen, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        // Passed on only when the table itself uses custom menus; the point goes from overlay
        // viewport coordinates through global ones into this viewport's coordinates, as receivers
        // of the table's signal expect.
        if (contextMenuPolicy() == Qt::CustomContextMenu)
            emit customContextMenuRequested(viewport()->mapFromGlobal(m_frozen->viewport()->mapToGlobal(p)));
    });
}

void TFrozenColumnsView::setModel(QAbstractItemModel* model)
{
    QTableView::setModel(model);
    m_frozen->setModel(model);
    // Must follow QTableView::setModel, which makes the selection model being shared; with one
    // selection model a selection made in either view shows in both.
    m_frozen->setSelectionModel(selectionModel());
    m_frozen->setEditTriggers(editTriggers());
    m_frozen->setWordWrap(wordWrap());
    // A null model makes no connections; the overlay is still synced below, which hides it.
    if (model) {
        connect(model, &QAbstractItemModel::modelReset, this, [this] { syncFrozen(); });
        connect(model, &QAbstractItemModel::layoutChanged, this, [this] { syncFrozen(); });
        connect(model, &QAbstractItemModel::columnsInserted, this, [this] { syncFrozen(); });
    }
    syncFrozen();
}

void TFrozenColumnsView::setFrozenColumns(int count)
{
    // Negative counts become 0, which leaves no frozen width and hides the overlay.
    m_count = std::max(0, count);
    syncFrozen();
}

int TFrozenColumnsView::frozenWidth() const
{
    int w = 0;
    // m_count may exceed the model's columns; only existing, shown columns add width. With m_count
    // 3 and widths 50, hidden, 70 the result is 120.
    const int n = model() ? std::min(m_count, model()->columnCount()) : 0;
    for (int c = 0; c < n; ++c)
        if (!isColumnHidden(c)) w += columnWidth(c);
    return w;
}

void TFrozenColumnsView::syncFrozen()
{
    // Setting overlay widths and rows can trigger updateGeometries, which copies sizes too; the
    // flag keeps the two from nesting.
    if (m_syncing) return;
    m_syncing = true;
    m_frozen->setWordWrap(wordWrap());
    m_frozen->setEditTriggers(editTriggers());
    m_frozen->setSelectionBehavior(selectionBehavior());
    const int columns = model() ? model()->columnCount() : 0;
    for (int c = 0; c < columns; ++c) {
        // Every model column is set in the overlay: columns from m_count on and those hidden in
        // the main table are hidden there.
        const bool shown = c < m_count && !isColumnHidden(c);
        m_frozen->setColumnHidden(c, !shown);
        if (shown) m_frozen->setColumnWidth(c, columnWidth(c));
    }
    // Rows and placement come after the widths, since placeFrozen measures the main table's column
    // widths.
    copyRowHeights();
    placeFrozen();
    m_syncing = false;
}

void TFrozenColumnsView::copyRowHeights()
{
    // Only heights that differ are set, so rows that already match raise no resize signals.
    const int rows = model() ? model()->rowCount() : 0;
    for (int r = 0; r < rows; ++r)
        if (m_frozen->rowHeight(r) != rowHeight(r)) m_frozen->setRowHeight(r, rowHeight(r));
}

void TFrozenColumnsView::setSortColumn(int column)
{
    // Always ascending; the same mark is set on both headers so it shows in whichever view covers
    // the column.
    horizontalHeader()->setSortIndicator(column, Qt::AscendingOrder);
    m_frozen->horizontalHeader()->setSortIndicator(column, Qt::AscendingOrder);
}

void TFrozenColumnsView::placeFrozen()
{
    const int w = frozenWidth();
    // With no visible fixed columns the overlay is hidden and nothing else is set.
    m_frozen->setVisible(w > 0);
    if (w <= 0) return;
    // Equal header heights keep the overlay's rows level with the main table's rows.
    m_frozen->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
    // The overlay starts past the frame and, when shown, the row header; it is w wide and as tall
    // as header plus viewport, covering the first w pixels of cells.
    const int left = frameWidth() + (verticalHeader()->isVisible() ? verticalHeader()->width() : 0);
    m_frozen->setGeometry(left, frameWidth(), w, viewport()->height() + horizontalHeader()->height());
    // Resizing the overlay can change its own scroll range, so the vertical position is copied
    // again.
    m_frozen->verticalScrollBar()->setValue(verticalScrollBar()->value());
}

void TFrozenColumnsView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    placeFrozen();
}

void TFrozenColumnsView::updateGeometries()
{
    QTableView::updateGeometries();
    // Qt calls this on every relayout, including from inside syncFrozen; the shared flag keeps the
    // copy from running nested.
    if (m_syncing) return;
    m_syncing = true;
    copyRowHeights();
    placeFrozen();
    m_syncing = false;
}

void TFrozenColumnsView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    // An invalid index does nothing, not even the geometry update.
    if (!index.isValid()) return;
    updateGeometries(); // the scroll ranges follow widths set just now
    QScrollBar* h = horizontalScrollBar();
    // The horizontal value before the base scroll, put back when the target is a fixed column.
    const int keep = h->value();
    QTableView::scrollTo(index, hint);
    if (index.column() < m_count) {
        h->setValue(keep); // a fixed column is always in view: only the rows move
        return;
    }
    // A column that would lie under the fixed ones comes out beside them.
    const int x = columnViewportPosition(index.column());
    const int fixed = frozenWidth();
    if (x < fixed) h->setValue(h->value() - (fixed - x));
}

} // namespace fennaro

#include "moc_FrozenColumnsView.cpp"
