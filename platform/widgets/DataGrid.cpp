/*
 * Column-list grids built on the editing grid view. The view shows a TitleProxy wrapped around the
 * caller's source model, and the proxy answers the horizontal header from the grid's own
 * GridColumn list; that list also decides which view columns are hidden, by position. Mouse
 * handling commits an open cell editor before a press takes effect. When that commit re-sorts the
 * rows, the press and the move, release and double click that follow it are shifted by the
 * distance the clicked row moved, which is found again through the row's key fields.
 */
#include "DataGrid.h"

#include "ClientDataSet.h"
#include "ClientDataSetModel.h"
#include "ShownCaption.h"
#include "ValueDelegate.h"

#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

namespace fennaro {
namespace {

// Passes the model through unchanged except for the horizontal titles; sections past the end of
// the grid's list fall back to the source model's header.
class TitleProxy final : public QIdentityProxyModel {
public:
    TitleProxy(ColumnGridView* grid) : QIdentityProxyModel(grid), m_grid(grid) {}
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_grid->columnCount())
            return QString(m_grid->column(section).title).replace(u'~', u'\n'); // "~" breaks a title's line
        return QIdentityProxyModel::headerData(section, o, role);
    }
    void titlesChanged(int first, int last) { emit headerDataChanged(Qt::Horizontal, first, last); }

private:
    ColumnGridView* m_grid;
};

} // namespace

ColumnGridView::ColumnGridView(QWidget* parent) : TEditGridView(parent), m_proxy(new TitleProxy(this))
{
    TEditGridView::setModel(m_proxy);
    setItemDelegate(new TValueDelegate(this));
    setProperty(TValueDelegate::kCommitsOnPress, true);
}

bool ColumnGridView::commitOpenEditor()
{
    if (state() != EditingState) return true;
    auto* d = qobject_cast<TValueDelegate*>(itemDelegateForIndex(currentIndex()));
    QWidget* editor = indexWidget(currentIndex());
    if (!d || !editor) return true;
    // A refused value or a failed commit leaves the editor open and tells the caller to drop
    // whatever was about to move the grid.
    if (d->holdsRefusedValue(editor) || !d->commitEditor(editor)) return false;
    // NoHint closes the editor without moving the current cell, since the press that follows
    // decides where the grid goes.
    emit d->closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

QVariantList ColumnGridView::rowKey(int row) const
{
    // Keys are only known for a source model that is ShownFields with an active dataset; any other
    // model gives every row an empty key.
    const auto* shown = dynamic_cast<const dataset::ShownFields*>(sourceModel());
    const dataset::ClientDataSet* ds = shown ? shown->shownDataSet() : nullptr;
    QVariantList key;
    if (!ds || !ds->active() || row < 0 || row >= ds->viewRowCount()) return key;
    for (int i = 0; i < ds->fieldCount(); ++i)
        if (ds->field(i).isKey()) key << ds->valueAt(row, i);
    // Without key fields, the field named id serves as the key; a row with any null part gets no
    // key, so it cannot be found again after a re-sort.
    if (key.isEmpty())
        if (const dataset::Field* id = ds->findField(QStringLiteral("id"))) key << ds->valueAt(row, id->index());
    for (const QVariant& v : std::as_const(key))
        if (v.isNull()) return {};
    return key;
}

int ColumnGridView::rowOfKey(const QVariantList& key) const
{
    if (key.isEmpty()) return -1;
    const auto* shown = dynamic_cast<const dataset::ShownFields*>(sourceModel());
    const dataset::ClientDataSet* ds = shown ? shown->shownDataSet() : nullptr;
    if (!ds || !ds->active()) return -1;
    // A linear search that rebuilds each row's key, so its cost grows with rows times fields; when
    // keys repeat, the first match wins.
    for (int r = 0; r < ds->viewRowCount(); ++r)
        if (rowKey(r) == key) return r;
    return -1;
}

bool ColumnGridView::commitForPress(const QPoint& at)
{
    if (state() != EditingState) return true;
    // Which row the person clicked, before the commit's save re-reads and re-sorts the rows.
    const QModelIndex clicked = indexAt(at);
    const QVariantList key = clicked.isValid() ? rowKey(clicked.row()) : QVariantList();
    const QRect was = clicked.isValid() ? visualRect(clicked) : QRect();
    const int column = clicked.column();
    if (!commitOpenEditor()) return false;
    const int row = rowOfKey(key);
    if (row < 0) return true; // a row without a key, or gone: the click stays where it was made
    const QModelIndex now = model()->index(row, column, rootIndex());
    if (!now.isValid()) return true;
    scrollTo(now);
    const QRect is = visualRect(now);
    // Example: the clicked cell's top-left was at (0,40) and after the save and scroll it is at
    // (0,120), so the shift is (0,80) and a press at y 45 is replayed at y 125.
    m_pressShift = is.topLeft() - was.topLeft();
    return true;
}

std::unique_ptr<QMouseEvent> ColumnGridView::onPressedRow(const QMouseEvent& e) const
{
    const QPointF d(m_pressShift);
    auto moved =
        std::make_unique<QMouseEvent>(e.type(), e.position() + d, e.scenePosition() + d, e.globalPosition() + d,
                                      e.button(), e.buttons(), e.modifiers(), e.pointingDevice());
    moved->setTimestamp(e.timestamp());
    return moved;
}

void ColumnGridView::mousePressEvent(QMouseEvent* e)
{
    // Both are reset on every press, so a shift or a drop never outlives the press that made it.
    m_pressShift = QPoint();
    m_pressDropped = false;
    if (!commitForPress(e->position().toPoint())) {
        m_pressDropped = true;
        e->accept();
        return;
    }
    // The view's own press handling gets the shifted copy, and its acceptance is copied back to
    // the event Qt delivered.
    const auto moved = onPressedRow(*e);
    pressAfterCommit(moved.get());
    e->setAccepted(moved->isAccepted());
    // The view gives a press on a check box to the box alone (it toggles on the release) and leaves
    // the current cell where it was: the clicked cell becomes current, so the next key lands there.
    const QModelIndex box = indexAt(moved->position().toPoint());
    // The check-box cell is looked up at the shifted point; presses with Ctrl or Shift are left to
    // the view's selection handling.
    if (e->button() == Qt::LeftButton && !(e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) &&
        box.isValid() && box != currentIndex() && (box.flags() & Qt::ItemIsEnabled) &&
        box.data(Qt::CheckStateRole).isValid())
        setCurrentIndex(box);
}

bool ColumnGridView::event(QEvent* e)
{
    // Once the grid has its titles and scroll bars (a grid may replace its title row when it is made).
    if (e->type() == QEvent::Polish)
        for (QWidget* w : pressedBesideCells())
            w->installEventFilter(this);
    return TEditGridView::event(e);
}

QList<QWidget*> ColumnGridView::pressedBesideCells() const
{
    QList<QWidget*> out;
    for (QHeaderView* h : {horizontalHeader(), verticalHeader()})
        if (h) out << h->viewport();
    for (QScrollBar* b : {horizontalScrollBar(), verticalScrollBar()})
        if (b) out << b;
    return out;
}

bool ColumnGridView::eventFilter(QObject* o, QEvent* e)
{
    // Returning true swallows the press only when the editor keeps a refused value; a press after
    // a successful commit goes on to sort or scroll.
    if (e->type() == QEvent::MouseButtonPress && o->isWidgetType() &&
        pressedBesideCells().contains(static_cast<QWidget*>(o)) && !commitOpenEditor())
        return true;
    return TEditGridView::eventFilter(o, e);
}

void ColumnGridView::keyPressEvent(QKeyEvent* e)
{
    const QString t = e->text();
    // Only for a printable key without Ctrl or Alt, outside editing, when a key press opens an
    // editor but a change of current cell does not.
    if (state() != EditingState && !(editTriggers() & CurrentChanged) && (editTriggers() & AnyKeyPressed) &&
        !t.isEmpty() && t.at(0).isPrint() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        edit(currentIndex(), CurrentChanged, nullptr); // ends the click's pending edit; opens nothing itself
    TEditGridView::keyPressEvent(e);
}

void ColumnGridView::pressAfterCommit(QMouseEvent* e)
{
    TEditGridView::mousePressEvent(e);
}

void ColumnGridView::mouseMoveEvent(QMouseEvent* e)
{
    if (e->buttons() == Qt::NoButton) {
        TEditGridView::mouseMoveEvent(e);
        return;
    }
    if (m_pressDropped) return;
    const auto moved = onPressedRow(*e);
    TEditGridView::mouseMoveEvent(moved.get());
    e->setAccepted(moved->isAccepted());
}

void ColumnGridView::mouseReleaseEvent(QMouseEvent* e)
{
    if (m_pressDropped) {
        m_pressDropped = false;
        e->accept();
        return;
    }
    const auto moved = onPressedRow(*e);
    TEditGridView::mouseReleaseEvent(moved.get());
    e->setAccepted(moved->isAccepted());
}

void ColumnGridView::mouseDoubleClickEvent(QMouseEvent* e)
{
    // The second click of a double click stands where the first one's row went.
    const auto moved = onPressedRow(*e);
    TEditGridView::mouseDoubleClickEvent(moved.get());
    e->setAccepted(moved->isAccepted());
}

void ColumnGridView::setSourceModel(QAbstractItemModel* model)
{
    m_proxy->setSourceModel(model);
    refreshHeader();
}

QAbstractItemModel* ColumnGridView::sourceModel() const
{
    return m_proxy->sourceModel();
}

void ColumnGridView::setColumns(const QList<GridColumn>& columns)
{
    m_columns = columns;
    refreshHeader();
}

void ColumnGridView::addColumn(const GridColumn& c)
{
    m_columns.append(c);
    refreshHeader();
}

void ColumnGridView::removeColumn(int i)
{
    if (i < 0 || i >= columnCount()) return;
    m_columns.removeAt(i);
    // Positions shift after the removal, so every old view column, 0 up to the old count minus
    // one, is unhidden before refreshHeader hides columns again by the list.
    for (int c = 0; c <= columnCount(); ++c)
        setColumnHidden(c, false);
    refreshHeader();
}

// An index outside the list yields a default column, so the entry is a lone tab.
QString ColumnGridView::columnEntry(int i) const
{
    const GridColumn c = column(i);
    return c.fieldName + QLatin1Char('\t') + c.title;
}

void ColumnGridView::setColumnTitle(int i, const QString& title)
{
    if (i < 0 || i >= columnCount()) return;
    m_columns[i].title = title;
    static_cast<TitleProxy*>(m_proxy)->titlesChanged(i, i);
}

void ColumnGridView::setColumnGroupName(int i, const QString& groupName)
{
    if (i < 0 || i >= columnCount()) return;
    m_columns[i].groupName = groupName;
}

void ColumnGridView::refreshHeader()
{
    for (int i = 0; i < columnCount(); ++i)
        setColumnHidden(i, !m_columns.at(i).visible);
    if (columnCount() > 0) static_cast<TitleProxy*>(m_proxy)->titlesChanged(0, columnCount() - 1);
}

void showListedFields(ColumnGridView* grid, dataset::ClientDataSetModel* model)
{
    dataset::ClientDataSet* ds = model->dataSet();
    // A null or inactive dataset changes nothing, not even the column widths; the model itself
    // must not be null.
    if (!ds || !ds->active()) return;
    QStringList wanted;
    for (const GridColumn& c : grid->columns())
        wanted << c.fieldName.toLower();
    bool changed = false;
    for (int i = 0; i < ds->fieldCount(); ++i) {
        dataset::Field& f = ds->field(i);
        // Names match without regard to case: a list entry "Name" shows the field "NAME".
        const bool show = wanted.contains(f.fieldName().toLower());
        if (f.visible() != show) {
            f.setVisible(show);
            changed = true;
        }
    }
    if (changed) model->refreshColumns();
    grid->resizeColumnsToContents();
    grid->horizontalHeader()->setStretchLastSection(true);
}

} // namespace fennaro

#include "moc_DataGrid.cpp"
