#include "ClientDataSetModel.h"

#include "ClientDataSet.h"

#include <QScopeGuard>

namespace fennaro::dataset {

ClientDataSetModel::ClientDataSetModel(ClientDataSet* dataSet, QObject* parent)
    : QAbstractTableModel(parent), m_ds(dataSet)
{
    rebuildColumns();
    // The dataset reports after the fact; the begin/end pairs tell the views in order.
    connect(m_ds, &ClientDataSet::aboutToReset, this, [this] { beginResetModel(); });
    connect(m_ds, &ClientDataSet::reset, this, [this] {
        rebuildColumns();
        endResetModel();
    });
    // A post that re-sorts is one move for the views: their current row, selection and open editor
    // go with the row, so what is typed next lands in it. Its removal and insertion are that move.
    connect(m_ds, &ClientDataSet::rowAboutToMove, this, [this](int from, int to) {
        m_moving = from != to && beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
        m_movePending = true;
    });
    connect(m_ds, &ClientDataSet::rowsAboutToBeInserted, this, [this](int first, int last) {
        if (!m_movePending) beginInsertRows({}, first, last);
    });
    connect(m_ds, &ClientDataSet::rowsInserted, this, [this](int first, int) {
        if (!m_movePending) {
            endInsertRows();
            return;
        }
        m_movePending = false;
        if (m_moving) endMoveRows();
        m_moving = false;
        rowDataChanged(first); // its values changed with the move
    });
    connect(m_ds, &ClientDataSet::rowsAboutToBeRemoved, this, [this](int first, int last) {
        if (!m_movePending) beginRemoveRows({}, first, last);
    });
    connect(m_ds, &ClientDataSet::rowsRemoved, this, [this](int, int) {
        if (!m_movePending) endRemoveRows();
    });
    connect(m_ds, &QObject::destroyed, this, [this] {
        beginResetModel();
        m_columns.clear();
        endResetModel();
    });
    connect(m_ds, &ClientDataSet::rowChanged, this, [this](int row) { rowDataChanged(row); });
    // Calculated and lookup fields may follow any field, so the whole row is told. A
    // value set here is told once, by the post that follows.
    connect(m_ds, &ClientDataSet::recordChanged, this, [this](int row, const QString&) {
        if (!m_settingData) rowDataChanged(row);
    });
}

void ClientDataSetModel::rowDataChanged(int row)
{
    if (!m_columns.empty() && row >= 0 && row < rowCount())
        emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
}

void ClientDataSetModel::rebuildColumns()
{
    m_columns.clear();
    if (!m_ds) return;
    for (int i = 0; i < m_ds->fieldCount(); ++i)
        if (m_ds->field(i).visible()) m_columns.push_back(i);
}

void ClientDataSetModel::refreshColumns()
{
    beginResetModel();
    rebuildColumns();
    endResetModel();
}

Field* ClientDataSetModel::fieldAt(int column) const
{
    if (!m_ds || column < 0 || column >= int(m_columns.size()) || m_columns[size_t(column)] >= m_ds->fieldCount())
        return nullptr;
    return &m_ds->field(m_columns[size_t(column)]);
}

int ClientDataSetModel::columnOf(const QString& fieldName) const
{
    for (size_t c = 0; c < m_columns.size(); ++c)
        if (fieldAt(int(c))->fieldName().compare(fieldName, Qt::CaseInsensitive) == 0) return int(c);
    return -1;
}

int ClientDataSetModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_ds || !m_ds->active()) return 0;
    return m_ds->viewRowCount();
}

int ClientDataSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant ClientDataSetModel::data(const QModelIndex& index, int role) const
{
    const Field* f = fieldAt(index.column());
    if (!f || !index.isValid()) return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_ds->textAt(index.row(), f->index(), true);
    case Qt::EditRole:
        return m_ds->valueAt(index.row(), f->index());
    case Qt::TextAlignmentRole: {
        const FieldType t = f->dataType();
        if (t == FieldType::Integer || t == FieldType::LargeInt || t == FieldType::Float)
            return QVariant(int(Qt::AlignRight | Qt::AlignVCenter));
        return {};
    }
    default:
        return {};
    }
}

bool ClientDataSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    Field* f = fieldAt(index.column());
    if (!f || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
    const int pending = m_ds->newRecordRow();
    if (pending >= 0 && index.row() == pending) {
        // The new record takes the value and is posted when the cursor leaves it.
        if (value.typeId() == QMetaType::QString)
            f->setText(value.toString());
        else
            f->setValue(value);
        return true;
    }
    int pos = pending >= 0 && index.row() > pending ? index.row() - 1 : index.row();
    if (pending >= 0) {
        // The new record is posted (or dropped) first; a posted one may shift the row.
        const int before = m_ds->recordCount();
        m_ds->checkBrowseMode();
        if (m_ds->recordCount() > before && pos >= m_ds->recNo() - 1) ++pos;
    }
    if (m_ds->recNo() != pos + 1) m_ds->setRecNo(pos + 1);
    const bool started = m_ds->state() == DataSetState::Browse;
    m_settingData = true;
    const auto settled = qScopeGuard([this] { m_settingData = false; });
    m_ds->edit();
    try {
        // Typed text goes through the field's own text handling.
        if (value.typeId() == QMetaType::QString)
            f->setText(value.toString());
        else
            f->setValue(value);
        m_ds->post();
    } catch (...) {
        if (started) m_ds->cancel();
        throw; // the message reaches the user through the exception handling
    }
    return true;
}

QVariant ClientDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    const Field* f = fieldAt(section);
    if (!f) return {};
    // A tilde in a label breaks the header line.
    return QString(f->displayLabel()).replace(u'~', u'\n');
}

Qt::ItemFlags ClientDataSetModel::flags(const QModelIndex& index) const
{
    const Field* f = fieldAt(index.column());
    if (!f || !index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags fl = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (m_ds->canModify() && !f->readOnly() && f->fieldKind() == FieldKind::Data) fl |= Qt::ItemIsEditable;
    return fl;
}

} // namespace fennaro::dataset

#include "moc_ClientDataSetModel.cpp"
