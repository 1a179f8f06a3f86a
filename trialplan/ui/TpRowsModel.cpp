/*
 * Shows a client dataset's rows through a list of page-defined columns and writes edits back into
 * the dataset. The dataset's reset, insert, remove and change signals are forwarded as the
 * matching model notifications, so views follow changes made anywhere. Each column reads its field
 * or a display function, and may write another field (a list's key). The optional cell callback
 * decides for each cell whether it is greyed, writable or offers a dialog button.
 */
#include "TpRowsModel.h"

#include "ClientDataSet.h"
#include "Field.h"
#include "TpFrames.h"

#include <QColor>

namespace fennaro {

using dataset::ClientDataSet;

TpRowsModel::TpRowsModel(ClientDataSet* ds, QList<Column> columns, QObject* parent)
    : QAbstractTableModel(parent), m_ds(ds), m_columns(std::move(columns))
{
    // Each about-to signal opens the model's begin call and its partner closes it, so the dataset
    // must send them in pairs. A changed row repaints all of its columns.
    connect(ds, &ClientDataSet::aboutToReset, this, [this] { beginResetModel(); });
    connect(ds, &ClientDataSet::reset, this, [this] { endResetModel(); });
    connect(ds, &ClientDataSet::rowsAboutToBeInserted, this, [this](int a, int b) { beginInsertRows({}, a, b); });
    connect(ds, &ClientDataSet::rowsInserted, this, [this](int, int) { endInsertRows(); });
    connect(ds, &ClientDataSet::rowsAboutToBeRemoved, this, [this](int a, int b) { beginRemoveRows({}, a, b); });
    connect(ds, &ClientDataSet::rowsRemoved, this, [this](int, int) { endRemoveRows(); });
    connect(ds, &ClientDataSet::rowChanged, this,
            [this](int r) { emit dataChanged(index(r, 0), index(r, columnCount() - 1)); });
    connect(ds, &ClientDataSet::recordChanged, this,
            [this](int r, const QString&) { emit dataChanged(index(r, 0), index(r, columnCount() - 1)); });
}

// The column must be within the column list; the header views are told to repaint that one
// section.
void TpRowsModel::setTitle(int column, const QString& title)
{
    m_columns[column].title = title;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

// An empty reset makes every view read all rows and headers again.
void TpRowsModel::refreshAll()
{
    beginResetModel();
    endResetModel();
}

int TpRowsModel::rowCount(const QModelIndex&) const
{
    // A row being added counts from its start, as the dataset tells the views: the grid stands on it
    // at once, in the column the person was in.
    return m_ds->active() ? m_ds->viewRowCount() : 0;
}

QVariant TpRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_ds->active()) return {};
    const Column& c = m_columns.at(index.column());
    const dataset::Field* f = m_ds->findField(c.field);
    if (role == Qt::BackgroundRole) {
        // A greyed cell gets a fixed light background and no text, whatever its field holds.
        if (cell && cell(index.row(), c.field).greyed) return QColor(244, 244, 240);
        return {};
    }
    if (role == Qt::DisplayRole) {
        if (cell && cell(index.row(), c.field).greyed) return QString();
        if (c.display) return c.display(index.row());
        return f ? m_ds->textAt(index.row(), f->index(), true) : QString();
    }
    if (role == Qt::EditRole) {
        // An editor gets the stored value of the field the column writes: a list column shows a
        // name but edits the key.
        const dataset::Field* w = c.writeField.isEmpty() ? f : m_ds->findField(c.writeField);
        return w ? m_ds->valueAt(index.row(), w->index()) : QVariant();
    }
    if (role == Qt::ToolTipRole && cell && cell(index.row(), c.field).button)
        return tpText("frForsbehp", QStringLiteral("string.cellDialog"),
                      QStringLiteral("Klik på ..., dobbeltklik eller tryk Enter for at vælge"));
    return {};
}

dataset::Field* TpRowsModel::fieldAt(const QModelIndex& index) const
{
    if (!index.isValid() || index.column() >= m_columns.size()) return nullptr;
    const Column& c = m_columns.at(index.column());
    return m_ds->findField(c.writeField.isEmpty() ? c.field : c.writeField);
}

const dataset::Field* TpRowsModel::shownField(int column) const
{
    if (column < 0 || column >= m_columns.size()) return nullptr;
    const Column& c = m_columns.at(column);
    return m_ds->findField(c.writeField.isEmpty() ? c.field : c.writeField);
}

bool TpRowsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid()) return false;
    dataset::Field* f = fieldAt(index);
    if (!f) return false;
    // The dataset counts records from 1, so view row 0 is record 1.
    m_ds->setRecNo(index.row() + 1);
    // Only an edit started here is cancelled on failure. A row that was already being inserted or
    // edited keeps that state when the value is refused.
    const bool started = m_ds->state() == dataset::DataSetState::Browse;
    m_ds->edit();
    try {
        // Typed text goes through the field's own text handling; a list's key or a date as it is.
        if (value.isNull() || value.toString().isEmpty())
            f->clear();
        else if (value.typeId() == QMetaType::QString)
            f->setText(value.toString());
        else
            f->setValue(value);
        m_ds->post();
    } catch (...) {
        // A refused value reaches nothing: the row is as it was, and the editor says why.
        if (started) m_ds->cancel();
        throw;
    }
    return true;
}

QVariant TpRowsModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section < m_columns.size())
        return m_columns.at(section).title;
    return QAbstractTableModel::headerData(section, o, role);
}

Qt::ItemFlags TpRowsModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags fl = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const Column& c = m_columns.at(index.column());
    const dataset::Field* f = m_ds->findField(c.writeField.isEmpty() ? c.field : c.writeField);
    // A shown text is edited only through its list; the list writes the key.
    if (!f || (c.display && !c.lookup) || !m_ds->canModify()) return fl;
    // With a cell callback the page decides per cell whether it can be written; without one, the
    // field's read-only flag decides.
    const bool writable = cell ? cell(index.row(), c.field).writable : !f->readOnly();
    if (writable) fl |= Qt::ItemIsEditable;
    return fl;
}

// Matches the columns' field names case-insensitively and answers the first match; -1 when no
// column shows the field.
int TpRowsModel::columnOf(const QString& field) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).field.compare(field, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

} // namespace fennaro

#include "moc_TpRowsModel.cpp"
