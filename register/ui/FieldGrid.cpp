#include "FieldGrid.h"
#include "DateEdit.h"
#include "SettingsStore.h"

#include "ClientDataSet.h"
#include "DataSetError.h"
#include "ExceptProcessor.h"
#include "GridCopy.h"
#include "TypedDate.h"
#include "Utils.h"

#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionHeader>

namespace fennaro {

using dataset::ClientDataSet;
using dataset::DataSetState;

TFieldColumn fieldCol(const QString& field, const QString& title, int widthChars, TFieldColumn::Kind kind,
                      bool readOnly)
{
    TFieldColumn c;
    c.field = field;
    c.title = title;
    c.widthChars = widthChars;
    c.kind = kind;
    c.readOnly = readOnly;
    return c;
}

TFieldColumn lookupCol(const QString& field, const QString& title, int widthChars, ClientDataSet* list,
                       const QString& key, const QString& show, const QString& writeField)
{
    TFieldColumn c = fieldCol(field, title, widthChars, TFieldColumn::Lookup);
    c.lookup = list;
    c.lookupKey = key;
    c.lookupShow = show;
    c.writeField = writeField;
    return c;
}

TFieldColumn stageCol(const QString& field, const QString& title, int widthChars, ClientDataSet* stages,
                      const QString& show)
{
    TFieldColumn c = lookupCol(field, title, widthChars, stages, QStringLiteral("stadium"), show);
    c.listShows = {QStringLiteral("stadium"), QStringLiteral("lsnbet")};
    return c;
}

TFieldGridModel::TFieldGridModel(ClientDataSet* ds, const QList<TFieldColumn>& columns, QObject* parent)
    : QAbstractTableModel(parent), m_ds(ds), m_cols(columns)
{
    auto reset = [this] { refreshAll(); };
    connect(ds, &ClientDataSet::reset, this, reset);
    connect(ds, &ClientDataSet::rowsInserted, this, reset);
    connect(ds, &ClientDataSet::rowsRemoved, this, reset);
    connect(ds, &ClientDataSet::rowChanged, this, [this](int r) {
        if (r >= 0 && r < rowCount()) emit dataChanged(index(r, 0), index(r, columnCount() - 1));
    });
    connect(ds, &ClientDataSet::recordChanged, this, [this](int r, const QString&) {
        if (r >= 0 && r < rowCount()) emit dataChanged(index(r, 0), index(r, columnCount() - 1));
    });
}

void TFieldGridModel::refreshAll()
{
    beginResetModel();
    endResetModel();
}

int TFieldGridModel::columnOf(const QString& field) const
{
    for (int i = 0; i < m_cols.size(); ++i)
        if (m_cols.at(i).field.compare(field, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

int TFieldGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_ds || !m_ds->active() ? 0 : m_ds->viewRowCount();
}

int TFieldGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_cols.size());
}

QVariant TFieldGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_ds || !m_ds->active()) return {};
    const TFieldColumn& c = m_cols.at(index.column());
    if (cellStyle) {
        const QVariant v = cellStyle(index.row(), c, role);
        if (v.isValid()) return v;
    }
    dataset::Field* f = m_ds->findField(c.field);
    if (!f) return {};
    if (c.kind == TFieldColumn::Check) {
        if (role == Qt::CheckStateRole)
            return m_ds->valueAt(index.row(), f->index()).toString() == QLatin1String("Ja") ? Qt::Checked
                                                                                            : Qt::Unchecked;
        return {};
    }
    if (role == Qt::DisplayRole && c.showLookupText && c.lookup && c.lookup->active()) {
        const QString key = m_ds->valueAt(index.row(), f->index()).toString();
        const dataset::Field* k = c.lookup->findField(c.lookupKey);
        const dataset::Field* t = c.lookup->findField(c.lookupShow);
        if (k && t && !key.isEmpty())
            for (int r = 0; r < c.lookup->recordCount(); ++r)
                if (c.lookup->valueAt(r, k->index()).toString() == key) return c.lookup->valueAt(r, t->index());
    }
    if (role == Qt::DisplayRole) return m_ds->textAt(index.row(), f->index(), true);
    if (role == Qt::EditRole) {
        if (c.kind == TFieldColumn::Lookup) {
            const QString key = c.writeField.isEmpty() ? c.field : c.writeField;
            if (dataset::Field* k = m_ds->findField(key)) return m_ds->valueAt(index.row(), k->index());
        }
        return m_ds->valueAt(index.row(), f->index());
    }
    if (role == Qt::TextAlignmentRole && c.kind == TFieldColumn::Number) return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::ToolTipRole) return m_ds->textAt(index.row(), f->index(), true);
    return {};
}

const dataset::Field* TFieldGridModel::shownField(int column) const
{
    if (!m_ds || column < 0 || column >= m_cols.size()) return nullptr;
    const TFieldColumn& c = m_cols.at(column);
    return m_ds->findField(c.writeField.isEmpty() ? c.field : c.writeField);
}

Qt::ItemFlags TFieldGridModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!index.isValid() || !m_ds) return fl;
    const TFieldColumn& c = m_cols.at(index.column());
    const bool editable = !c.readOnly && !m_ds->readOnly() && c.kind != TFieldColumn::Button &&
                          (!cellEditable || cellEditable(index.row(), c));
    if (editable) fl |= c.kind == TFieldColumn::Check ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return fl;
}

bool TFieldGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || !m_ds || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable))) return false;
    const TFieldColumn& c = m_cols.at(index.column());
    // The row being added takes its values where it stands; moving to it would end it.
    if (index.row() != m_ds->newRecordRow() && m_ds->recNo() != index.row() + 1) m_ds->setRecNo(index.row() + 1);
    const QString target = c.writeField.isEmpty() ? c.field : c.writeField;
    dataset::Field& f = m_ds->fieldByName(target);
    // A refused value leaves an edit begun elsewhere as it was; one begun here is undone.
    const bool started = m_ds->state() != DataSetState::Edit && m_ds->state() != DataSetState::Insert;
    bool written = false;
    if (started) m_ds->edit();
    try {
        if (c.kind == TFieldColumn::Check && role == Qt::CheckStateRole) {
            f.setValue(value.toInt() == Qt::Checked ? QStringLiteral("Ja") : QStringLiteral("Nej"));
        } else if (c.kind == TFieldColumn::Date) {
            const QDate d = value.toDate();
            f.setValue(d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant());
        } else if (c.kind == TFieldColumn::Lookup) {
            f.setValue(value.isNull() || value.toString().isEmpty() ? QVariant() : value);
        } else if (c.kind == TFieldColumn::Number) {
            const QString t = value.toString().trimmed();
            bool ok = false;
            const double v = QLocale().toDouble(t, &ok);
            // Not a number in the person's form: the field's own reading decides, and refuses letters.
            f.setValue(t.isEmpty() ? QVariant() : ok ? QVariant(v) : QVariant(t));
        } else {
            f.setText(value.toString());
        }
        written = true;
        m_ds->post();
    } catch (...) {
        if (started || written) m_ds->cancel();
        throw;
    }
    return true;
}

// --- the grouped header ------------------------------------------------------------------------

TGroupedHeader::TGroupedHeader(ColumnGridView* grid)
    : TGroupedHeader(
          [grid](int logicalIndex) {
              return logicalIndex >= 0 && logicalIndex < grid->columnCount() ? grid->column(logicalIndex).groupName
                                                                             : QString();
          },
          grid)
{
}

TGroupedHeader::TGroupedHeader(std::function<QString(int)> groupOf, QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent), m_groupOf(std::move(groupOf))
{
    setSectionsClickable(true);
    setHighlightSections(true);
    setDefaultAlignment(Qt::AlignCenter);
}

QString TGroupedHeader::groupOf(int logicalIndex) const
{
    return logicalIndex >= 0 && logicalIndex < count() ? m_groupOf(logicalIndex) : QString();
}

bool TGroupedHeader::hasGroups() const
{
    for (int i = 0; i < count(); ++i)
        if (!groupOf(i).isEmpty() && !isSectionHidden(i)) return true;
    return false;
}

int TGroupedHeader::groupHeight() const
{
    return hasGroups() ? fontMetrics().height() + 6 : 0;
}

QSize TGroupedHeader::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    if (!hasGroups()) return s;
    // The titles' own lines under the group row.
    int lines = 1;
    for (int i = 0; model() && i < count(); ++i)
        lines = std::max(lines, int(model()->headerData(i, Qt::Horizontal).toString().count(u'\n')) + 1);
    s.setHeight(std::max(s.height(), lines * fontMetrics().height() + 8) + groupHeight());
    return s;
}

QRect TGroupedHeader::groupRect(int column) const
{
    const QString group = groupOf(column);
    if (group.isEmpty() || isSectionHidden(column)) return {};
    // Adjacent shown columns (in the order shown) of the same group form one cell.
    int first = visualIndex(column), last = first;
    auto same = [this, &group](int visual) {
        const int l = this->logicalIndex(visual);
        return l >= 0 && groupOf(l) == group;
    };
    for (int v = first - 1; v >= 0; --v) {
        if (isSectionHidden(logicalIndex(v))) continue;
        if (!same(v)) break;
        first = v;
    }
    for (int v = last + 1; v < count(); ++v) {
        if (isSectionHidden(logicalIndex(v))) continue;
        if (!same(v)) break;
        last = v;
    }
    const int x0 = sectionViewportPosition(logicalIndex(first));
    const int x1 = sectionViewportPosition(logicalIndex(last)) + sectionSize(logicalIndex(last));
    return QRect(x0, 0, x1 - x0, groupHeight());
}

void TGroupedHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    const QString group = groupOf(logicalIndex);
    if (group.isEmpty()) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    const int gh = groupHeight();
    // The group's cell: each column paints its own part of the one cell.
    QStyleOptionHeader g;
    initStyleOption(&g);
    g.rect = groupRect(logicalIndex);
    g.rect.setTop(rect.top());
    g.rect.setHeight(gh);
    g.text = group;
    g.textAlignment = Qt::AlignCenter;
    g.section = logicalIndex;
    g.position = QStyleOptionHeader::Middle;
    painter->save();
    painter->setClipRect(QRect(rect.left(), rect.top(), rect.width(), gh));
    style()->drawControl(QStyle::CE_Header, &g, painter, this);
    painter->restore();
    // The column's own title below.
    painter->save();
    QHeaderView::paintSection(painter, rect.adjusted(0, gh, 0, 0), logicalIndex);
    painter->restore();
}

// --- the grid -----------------------------------------------------------------------------

TFieldGrid::TFieldGrid(ClientDataSet* ds, const QList<TFieldColumn>& columns, QWidget* parent)
    : TwwDBGrid(parent), m_model(new TFieldGridModel(ds, columns, this)), m_header(new TGroupedHeader(this))
{
    setHorizontalHeader(m_header);
    QList<GridColumn> gc;
    for (const TFieldColumn& c : columns)
        gc.append({c.field, c.title, c.group, true});
    setColumns(gc);
    setSourceModel(m_model);
    setItemDelegate(new TFieldDelegate(m_model, this));
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setVisible(false);
    const int cw = fontMetrics().averageCharWidth();
    for (int i = 0; i < columns.size(); ++i)
        setColumnWidth(i, std::max(4, columns.at(i).widthChars) * cw + 12);
    horizontalHeader()->setStretchLastSection(true);
    fitTitles(0, int(columns.size()) - 1);
    // A translated title may be longer than the column: the column grows to show it whole.
    connect(model(), &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation o, int first, int last) {
        if (o == Qt::Horizontal) fitTitles(first, last);
    });
    // Tab walks the row being edited, wherever the last post placed it, and ends it at its last column.
    shownRow = [this] {
        ClientDataSet* d = m_model->dataSet();
        return d && d->active() ? shownCurrentRow(*d) : -1;
    };
    endRow = [this] {
        ClientDataSet* d = m_model->dataSet();
        const auto editing = [d] {
            return d && d->active() && (d->state() == DataSetState::Edit || d->state() == DataSetState::Insert);
        };
        if (editing()) runGuarded([d] { d->post(); });
        return !editing();
    };
    connect(ds, &ClientDataSet::currentChanged, this, [this](int r) { syncFromDataSet(r); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        if (m_model->dataSet()->active()) syncFromDataSet(shownCurrentRow(*m_model->dataSet()));
        restoreSelection();
    });
    // Whatever the view does to its selection during a reset is not the person's choice, and the
    // column the person is in stays.
    connect(model(), &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        m_restoring = true;
        if (currentIndex().isValid()) m_keptColumn = currentIndex().column();
    });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { keepSelectionKeys(); });
}

namespace {
// What a cell's date editor needs to show a date, or the pattern an empty one shows, whole: the
// text, the editor's frame and margins and its calendar button, and room for the cursor.
int dateEditorWidth(const QFont& font)
{
    TDateEdit probe;
    probe.setFont(font);
    const QFontMetrics fm(font);
    QString date = dataset::typedDateText(QDate(2000, 12, 28));
    int digit = 0;
    for (char c = '0'; c <= '9'; ++c)
        digit = std::max(digit, fm.horizontalAdvance(QLatin1Char(c)));
    int text = 0;
    for (QChar c : std::as_const(date))
        text += c.isDigit() ? digit : fm.horizontalAdvance(c);
    text = std::max(text, fm.horizontalAdvance(probe.placeholderText()));
    // The smallest editor holds the widest character besides its frame, margins and button.
    return probe.minimumSizeHint().width() - fm.maxWidth() + text + 2;
}
} // namespace

void TFieldGrid::fitTitles(int first, int last)
{
    QFont bold = m_header->font();
    bold.setBold(true); // the current column's title is shown bold
    const QFontMetrics fm(bold);
    // Room for the style's margins and the sort arrow beside the text, so the arrow covers no letter.
    const QStyle* st = m_header->style();
    const int margin = st->pixelMetric(QStyle::PM_HeaderMargin, nullptr, m_header);
    const int extra = 3 * margin + st->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, m_header) + 8;
    int dateWidth = -1;
    for (int i = std::max(0, first); i <= last && i < columnCount(); ++i) {
        int need = 0;
        for (const QString& line : column(i).title.split(u'~'))
            need = std::max(need, fm.horizontalAdvance(line) + extra);
        // A date column is as wide as its editor, so the date being edited shows whole.
        if (i < m_model->columns().size() && m_model->columns().at(i).kind == TFieldColumn::Date) {
            if (dateWidth < 0) dateWidth = dateEditorWidth(viewport()->font()) + (showGrid() ? 1 : 0);
            need = std::max(need, dateWidth);
        }
        if (columnWidth(i) < need) setColumnWidth(i, need);
    }
}

void TFieldGrid::saveLayout(const QString& section) const
{
    SettingsStore::user().writeString(section, QStringLiteral("Layout"),
                                      QString::fromLatin1(horizontalHeader()->saveState().toBase64()));
}

void TFieldGrid::restoreLayout(const QString& section)
{
    horizontalHeader()->setSectionsMovable(true);
    const QByteArray saved =
        QByteArray::fromBase64(SettingsStore::user().readString(section, QStringLiteral("Layout")).toLatin1());
    if (saved.isEmpty()) return;
    QHeaderView probe(Qt::Horizontal);
    probe.setModel(model());
    // Only a layout of these columns: a saved state of another grid would scramble them.
    if (!probe.restoreState(saved) || probe.count() != model()->columnCount()) return;
    horizontalHeader()->restoreState(saved);
    fitTitles(0, columnCount() - 1);
}

QString TFieldGrid::currentField() const
{
    const int c = currentColumn();
    return c >= 0 && c < m_model->columns().size() ? m_model->columns().at(c).field : QString();
}

int TFieldGrid::shownCurrentRow(const ClientDataSet& ds)
{
    const int added = ds.newRecordRow();
    return added >= 0 ? added : ds.recNo() - 1;
}

void TFieldGrid::syncFromDataSet(int viewRow)
{
    if (m_syncing || viewRow < 0) return;
    m_syncing = true;
    setCurrentIndex(model()->index(viewRow, shownColumn()));
    m_syncing = false;
}

int TFieldGrid::shownColumn() const
{
    if (currentIndex().isValid()) return currentIndex().column();
    return m_keptColumn >= 0 && m_keptColumn < m_model->columnCount() ? m_keptColumn : 0;
}

void TFieldGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    TwwDBGrid::currentChanged(current, previous);
    if (m_syncing || !current.isValid()) return;
    ClientDataSet* ds = m_model->dataSet();
    m_syncing = true;
    try {
        // The row being added is the dataset's current record already; moving there would end it.
        if (ds->active() && ds->recNo() != current.row() + 1 && current.row() != ds->newRecordRow())
            ds->setRecNo(current.row() + 1);
    } catch (...) {
        m_syncing = false;
        routeLostConnection(); // the connection's error is the one handler's, not the grid's
        // A refused move (a save that failed) leaves the grid on the dataset's row.
        setCurrentIndex(model()->index(ds->recNo() - 1, current.column()));
        return;
    }
    m_syncing = false;
    emit cellEntered(current.row(), current.column());
}

void TFieldGrid::moveRow(int dir)
{
    const QModelIndex i = currentIndex();
    const int rows = m_model->rowCount();
    if (!i.isValid() || rows == 0) return;
    int r = i.row() + dir;
    if (r < 0 || r >= rows) return;
    const TFieldColumn& c = m_model->columns().at(i.column());
    if (rowStop)
        while (!rowStop(r, c) && r + dir >= 0 && r + dir < rows)
            r += dir;
    setCurrentIndex(model()->index(r, i.column()));
}

void TFieldGrid::keyPressEvent(QKeyEvent* e)
{
    const QModelIndex i = currentIndex();
    if (i.isValid() && e->key() == Qt::Key_F2 && onButton &&
        m_model->columns().at(i.column()).kind == TFieldColumn::Button) {
        onButton(m_model->columns().at(i.column()).field);
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Enter ends the row being edited; it never reaches a window's default button, which
        // would close the window over it.
        TwwDBGrid::keyPressEvent(e); // tells those who listen (activated)
        ClientDataSet* ds = m_model->dataSet();
        if (ds && ds->active() && (ds->state() == DataSetState::Edit || ds->state() == DataSetState::Insert))
            runGuarded([ds] { ds->post(); });
        e->accept();
        return;
    }
    const bool plain = !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier));
    const bool byKeyInsert = onInsertKey && plain && e->key() == Qt::Key_Insert;
    const bool byKeyDelete =
        onDeleteKey && e->key() == Qt::Key_Delete &&
        (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier)) == Qt::ControlModifier;
    if (byKeyInsert || byKeyDelete) {
        const int column = i.isValid() ? i.column() : 0;
        runGuarded([this, byKeyInsert] { byKeyInsert ? onInsertKey() : onDeleteKey(); });
        ClientDataSet* ds = m_model->dataSet();
        if (ds && ds->active() && ds->recNo() > 0 && column < model()->columnCount())
            setCurrentIndex(model()->index(ds->recNo() - 1, column));
        e->accept();
        return;
    }
    if (i.isValid() && rowStop && plain && (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down)) {
        moveRow(e->key() == Qt::Key_Down ? 1 : -1);
        e->accept();
        return;
    }
    const QString t = e->text();
    if (i.isValid() && acceptsTyping && !t.isEmpty() && t.at(0).isPrint() &&
        !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
        !acceptsTyping(i.row(), m_model->columns().at(i.column()))) {
        refuseKey(i); // not a cell that takes text in this row
        e->accept();
        return;
    }
    TwwDBGrid::keyPressEvent(e);
}

void TFieldGrid::keyReleaseEvent(QKeyEvent* e)
{
    // Something else may have moved the row meanwhile: on release the column's rows are sought again.
    const QModelIndex i = currentIndex();
    if (i.isValid() && rowStop && !e->isAutoRepeat() && (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) &&
        !rowStop(i.row(), m_model->columns().at(i.column())))
        moveRow(e->key() == Qt::Key_Down ? 1 : -1);
    TwwDBGrid::keyReleaseEvent(e);
}

bool TFieldGrid::eventFilter(QObject* o, QEvent* e)
{
    // A date editor of this grid: arrow up and down never step the date. The key ends the edit as
    // Enter does, so the date typed goes to its own row and the cursor stays there; a text that is
    // no date yet is told and stays in the editor. Nothing typed is dropped.
    if (e->type() == QEvent::KeyPress && dateArrowsEndEdit && qobject_cast<TDateEdit*>(o)) {
        auto* k = static_cast<QKeyEvent*>(e);
        if ((k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) && !(k->modifiers() & Qt::AltModifier)) {
            auto* editor = static_cast<QWidget*>(o);
            if (auto* d = qobject_cast<TValueDelegate*>(itemDelegate()))
                runGuarded([this, d, editor] {
                    if (d->commitEditor(editor)) closeEditor(editor, QAbstractItemDelegate::SubmitModelCache);
                });
            return true;
        }
    }
    return TwwDBGrid::eventFilter(o, e);
}

void TFieldGrid::setMultiSelect(bool on)
{
    if (on == m_multiSelect) return;
    m_multiSelect = on;
    const QModelIndex cur = currentIndex();
    clearSelection();
    setSelectionMode(on ? QAbstractItemView::MultiSelection : QAbstractItemView::SingleSelection);
    if (cur.isValid()) selectionModel()->select(cur, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void TFieldGrid::keepSelectionKeys()
{
    if (m_restoring) return;
    m_selectedKeys.clear();
    ClientDataSet* ds = m_model->dataSet();
    dataset::Field* key =
        m_multiSelect && ds->active() && !selectionKey.isEmpty() ? ds->findField(selectionKey) : nullptr;
    if (!key) return;
    for (const QModelIndex& i : selectionModel()->selectedRows())
        m_selectedKeys << ds->valueAt(i.row(), key->index());
}

void TFieldGrid::restoreSelection()
{
    ClientDataSet* ds = m_model->dataSet();
    dataset::Field* key =
        m_multiSelect && ds->active() && !selectionKey.isEmpty() ? ds->findField(selectionKey) : nullptr;
    if (!key || m_selectedKeys.isEmpty()) {
        m_restoring = false;
        return;
    }
    m_restoring = true;
    QItemSelection sel;
    for (int r = 0; r < m_model->rowCount(); ++r)
        if (m_selectedKeys.contains(ds->valueAt(r, key->index())))
            sel.select(model()->index(r, 0), model()->index(r, 0));
    selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_restoring = false;
    keepSelectionKeys();
}

QItemSelectionModel::SelectionFlags TFieldGrid::selectionCommand(const QModelIndex& index, const QEvent* e) const
{
    // Multi-selected rows change by click (handled above) and by the space bar only: moving the
    // current row, by key or from the dataset, leaves them as they are.
    if (m_multiSelect &&
        !(e && e->type() == QEvent::KeyPress && static_cast<const QKeyEvent*>(e)->key() == Qt::Key_Space))
        return QItemSelectionModel::NoUpdate;
    return TwwDBGrid::selectionCommand(index, e);
}

QList<int> TFieldGrid::selectedRowList() const
{
    QList<int> rows;
    if (!m_multiSelect) return rows;
    for (const QModelIndex& i : selectionModel()->selectedRows())
        rows << i.row();
    return rows;
}

void TFieldGrid::mousePressEvent(QMouseEvent* e)
{
    m_pressTaken = false;
    TwwDBGrid::mousePressEvent(e);
}

void TFieldGrid::pressAfterCommit(QMouseEvent* e)
{
    if (!clickMultiSelect) {
        TwwDBGrid::pressAfterCommit(e);
        return;
    }
    const QModelIndex at = indexAt(e->position().toPoint());
    const Qt::KeyboardModifiers mods = e->modifiers();
    if (e->button() == Qt::LeftButton && (mods & (Qt::ControlModifier | Qt::ShiftModifier))) {
        // Handled here rather than by the view: the range runs from the current row, and a
        // press never starts an edit.
        m_pressTaken = true;
        const int from = currentIndex().isValid() ? currentIndex().row() : at.row();
        setMultiSelect(true);
        if (!at.isValid()) return;
        QItemSelectionModel* sm = selectionModel();
        const auto rows = QItemSelectionModel::Rows;
        if (mods & Qt::ShiftModifier) {
            const int lo = std::min(from, at.row()), hi = std::max(from, at.row());
            sm->select(QItemSelection(model()->index(lo, 0), model()->index(hi, 0)),
                       QItemSelectionModel::Select | rows);
        } else {
            sm->select(at, (sm->isRowSelected(at.row()) ? QItemSelectionModel::Deselect : QItemSelectionModel::Select) |
                               rows);
        }
        sm->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
        return;
    }
    if (m_multiSelect && e->button() == Qt::RightButton && at.isValid() && selectionModel()->isRowSelected(at.row())) {
        m_pressTaken = true; // the popup menu acts on the selection as it stands
        return;
    }
    setMultiSelect(false);
    TwwDBGrid::pressAfterCommit(e);
}

void TFieldGrid::mouseMoveEvent(QMouseEvent* e)
{
    if (m_pressTaken) return;
    TwwDBGrid::mouseMoveEvent(e);
}

void TFieldGrid::mouseReleaseEvent(QMouseEvent* e)
{
    if (m_pressTaken) {
        m_pressTaken = false;
        return;
    }
    TwwDBGrid::mouseReleaseEvent(e);
}

void TFieldGrid::mouseDoubleClickEvent(QMouseEvent* e)
{
    const QModelIndex i = indexAt(e->position().toPoint() + pressShift());
    if (i.isValid() && onButton && m_model->columns().at(i.column()).kind == TFieldColumn::Button) {
        setCurrentIndex(i);
        onButton(m_model->columns().at(i.column()).field);
        return;
    }
    TwwDBGrid::mouseDoubleClickEvent(e);
}

QString TFieldGrid::asText() const
{
    const dataset::ClientDataSet* ds = m_model->dataSet();
    return gridCopyText(*this, m_model->rowCount(), [this, ds](int r, int c) {
        const TFieldColumn& col = m_model->columns().at(c);
        const dataset::Field* f = ds ? ds->findField(col.field) : nullptr;
        if (!f) return QString();
        // A key shown by its list's text copies that text, as the column's lookup field would.
        if (col.showLookupText) return m_model->data(m_model->index(r, c)).toString();
        return storedText(*ds, r, *f);
    });
}

// --- editors ---------------------------------------------------------------------------------

TFieldDelegate::TFieldDelegate(TFieldGridModel* model, QObject* parent) : TValueDelegate(parent), m_model(model) {}

namespace {
constexpr const char* kShownDate = "fennaroShownDate";
constexpr const char* kOpenedWith = "fennaroOpenedWith";
} // namespace

dataset::Field* TFieldDelegate::fieldAt(const QModelIndex& index, int* row) const
{
    // Text and number cells are edited as their field's text; the other kinds have editors of their own.
    if (!index.isValid() || index.column() >= m_model->columns().size()) return nullptr;
    const TFieldColumn& c = m_model->columns().at(index.column());
    ClientDataSet* ds = m_model->dataSet();
    if ((c.kind != TFieldColumn::Text && c.kind != TFieldColumn::Number) || !ds || !ds->active() ||
        index.row() >= ds->viewRowCount())
        return nullptr;
    if (row) *row = index.row();
    return ds->findField(c.field);
}

QWidget* TFieldDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const
{
    const TFieldColumn& c = m_model->columns().at(index.column());
    if (c.kind == TFieldColumn::Date) {
        auto* e = new TDateEdit(parent);
        // A refused date is told by the grid, naming the column.
        e->setTellsRefusal(false);
        // Reached by the grid's own keys only: never a tab stop of its own.
        e->setFocusPolicy(Qt::ClickFocus);
        if (auto* g = qobject_cast<TFieldGrid*>(this->parent()); g && g->dateArrowsEndEdit) e->installEventFilter(g);
        return e;
    }
    if (c.kind == TFieldColumn::Choice) {
        auto* cb = new QComboBox(parent);
        cb->setEditable(true);
        cb->setInsertPolicy(QComboBox::NoInsert);
        if (c.choices) cb->addItems(c.choices());
        if (c.maxLength > 0) cb->lineEdit()->setMaxLength(c.maxLength);
        return cb;
    }
    if (c.kind == TFieldColumn::Lookup && c.lookup) {
        auto* cb = new QComboBox(parent);
        cb->addItem(QString(), QVariant());
        ClientDataSet* l = c.lookup;
        const int k = l->fieldByName(c.lookupKey).index();
        QList<int> shown;
        for (const QString& f : c.listShows.isEmpty() ? QStringList{c.lookupShow} : c.listShows)
            shown << l->fieldByName(f).index();
        for (int r = 0; r < l->viewRowCount(); ++r) {
            QStringList parts;
            for (int s : std::as_const(shown))
                parts << l->textAt(r, s, true);
            cb->addItem(parts.join(QStringLiteral("  ")), l->valueAt(r, k));
        }
        return cb;
    }
    return TValueDelegate::createEditor(parent, option, index);
}

void TFieldDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const QVariant v = index.data(Qt::EditRole);
    if (auto* d = qobject_cast<TDateEdit*>(editor)) {
        // An empty cell opens empty (its calendar on today).
        d->setDate(v.toDateTime().date());
        // What it opened with: left as it was, it writes nothing (an empty cell stays empty).
        d->setProperty(kShownDate, d->date());
        return;
    }
    if (auto* cb = qobject_cast<QComboBox*>(editor)) {
        if (cb->isEditable()) {
            cb->setEditText(index.data(Qt::DisplayRole).toString());
            return;
        }
        int at = v.isNull() || v.toString().isEmpty() ? 0 : cb->findData(v);
        if (at < 0) {
            // A stored code outside the list (another group's product) shows as stored, and stays
            // unless the person picks another.
            cb->addItem(index.data(Qt::DisplayRole).toString(), v);
            at = cb->count() - 1;
        }
        cb->setCurrentIndex(at);
        cb->setProperty(kOpenedWith, at);
        return;
    }
    TValueDelegate::setEditorData(editor, index);
}

void TFieldDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    // A refusal names the column as the person sees it over the cell, on the message's one line.
    const QString title = oneLineTitle(model->headerData(index.column(), Qt::Horizontal).toString());
    writeToModel([&] {
        try {
            if (auto* d = qobject_cast<TDateEdit*>(editor)) {
                // A text that is no date (31.02.2026) is refused as a whole; nothing of it is guessed.
                if (!d->holdsDate())
                    throw dataset::FieldValueError(title, d->text(), dataset::FieldValueError::Kind::Date);
                d->commit();
                if (d->date() == d->property(kShownDate).toDate()) return;
                model->setData(index, d->date().isValid() ? QVariant(d->date()) : QVariant());
                return;
            }
            if (auto* cb = qobject_cast<QComboBox*>(editor)) {
                // A list left on the item it opened with writes nothing: only a choice is written.
                if (!cb->isEditable() && cb->property(kOpenedWith).isValid() &&
                    cb->currentIndex() == cb->property(kOpenedWith).toInt())
                    return;
                model->setData(index, cb->isEditable() ? QVariant(cb->currentText()) : cb->currentData());
                return;
            }
            int row = -1;
            const dataset::Field* f = fieldAt(index, &row);
            if (auto* le = qobject_cast<QLineEdit*>(editor); le && f) {
                // Unchanged text is no change: a stored value is not rewritten by looking at it.
                if (le->text() == f->dataSet()->textAt(row, f->index(), false)) return;
                model->setData(index, le->text());
                return;
            }
            QStyledItemDelegate::setModelData(editor, model, index);
        } catch (const dataset::FieldValueError& e) {
            if (title.isEmpty()) throw;
            throw dataset::FieldValueError(title, e.text(), e.kind());
        }
    });
}

} // namespace fennaro

#include "moc_FieldGrid.cpp"
