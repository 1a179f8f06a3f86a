#include "LookupCombo.h"
#include "Guard.h"

#include "ClientDataSet.h"

#include <QAbstractItemView>
#include <QScopeGuard>
#include <QSignalBlocker>

namespace fennaro {

using dataset::ClientDataSet;
using dataset::DataSetState;

namespace {
void disconnectAll(QList<QMetaObject::Connection>& links)
{
    for (const QMetaObject::Connection& c : links)
        QObject::disconnect(c);
    links.clear();
}

template <typename F> QList<QMetaObject::Connection> watch(ClientDataSet* ds, QObject* ctx, F f)
{
    return {QObject::connect(ds, &ClientDataSet::reset, ctx, f),
            QObject::connect(ds, &ClientDataSet::currentChanged, ctx, f),
            QObject::connect(ds, &ClientDataSet::rowChanged, ctx, f),
            QObject::connect(ds, &ClientDataSet::recordChanged, ctx, f),
            QObject::connect(ds, &ClientDataSet::rowsInserted, ctx, f),
            QObject::connect(ds, &ClientDataSet::rowsRemoved, ctx, f)};
}
} // namespace

TwwDBLookupCombo::TwwDBLookupCombo(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    connect(this, &QComboBox::activated, this, guarded(this, &TwwDBLookupCombo::chosen));
}

void TwwDBLookupCombo::setDataSource(ClientDataSet* dataSet)
{
    disconnectAll(m_dataLinks);
    m_data = dataSet;
    if (dataSet) m_dataLinks = watch(dataSet, this, [this] { refreshFromField(); });
    refreshFromField();
}

void TwwDBLookupCombo::setDataField(const QString& fieldName)
{
    m_dataField = fieldName;
    refreshFromField();
}

void TwwDBLookupCombo::setSelected(const QStringList& entries)
{
    m_selected = entries;
    rebuildItems();
}

QString TwwDBLookupCombo::displayField() const
{
    return m_selected.isEmpty() ? QString() : m_selected.first().section(QLatin1Char('\t'), 0, 0);
}

int TwwDBLookupCombo::displayWidthChars() const
{
    if (m_selected.isEmpty()) return 0;
    return m_selected.first().section(QLatin1Char('\t'), 1, 1).toInt();
}

void TwwDBLookupCombo::setLookupTable(ClientDataSet* table)
{
    // fieldByName throws a clear error naming a shown field the table lacks.
    if (table && table->active() && !displayField().isEmpty()) table->fieldByName(displayField());
    disconnectAll(m_tableLinks);
    m_table = table;
    if (table) {
        if (!m_lookupField.isEmpty() && table->active() && !table->findField(m_lookupField)) m_lookupField.clear();
        // The list follows the table's rows, not its cursor.
        m_tableLinks = {connect(table, &ClientDataSet::reset, this, guarded([this] { rebuildItems(); })),
                        connect(table, &ClientDataSet::rowChanged, this, guarded([this] { rebuildItems(); })),
                        connect(table, &ClientDataSet::rowsInserted, this, guarded([this] { rebuildItems(); })),
                        connect(table, &ClientDataSet::rowsRemoved, this, guarded([this] { rebuildItems(); }))};
    }
    rebuildItems();
}

void TwwDBLookupCombo::setLookupField(const QString& fieldName)
{
    if (!fieldName.isEmpty()) checkField(fieldName);
    m_lookupField = fieldName;
    rebuildItems();
}

void TwwDBLookupCombo::checkField(const QString& fieldName) const
{
    if (m_table && m_table->active()) m_table->fieldByName(fieldName);
}

bool TwwDBLookupCombo::choosing() const
{
    return m_closing || (view() && view()->isVisible());
}

void TwwDBLookupCombo::hidePopup()
{
    // Closing the list gives the focus back before the chosen row is handed on: whatever that focus
    // sets off (a filter that re-reads the lookup table) must not rebuild the list under the choice.
    const bool wasOpen = view() && view()->isVisible();
    m_closing = true;
    QComboBox::hidePopup();
    if (!wasOpen) {
        m_closing = false;
        return;
    }
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_closing = false;
            try {
                if (m_rebuildPending) rebuildItems();
            } catch (...) {
                routeCurrentException();
            }
        },
        Qt::QueuedConnection);
}

void TwwDBLookupCombo::rebuildItems()
{
    if (choosing()) {
        m_rebuildPending = true;
        return;
    }
    m_rebuildPending = false;
    m_updating = true;
    {
        const QSignalBlocker block(this);
        clear();
        // Fields the table lacks (while the columns and the table are changed one after
        // the other) list nothing; the setters report them.
        const dataset::Field* shown = m_table && m_table->active() ? m_table->findField(displayField()) : nullptr;
        if (shown) {
            const dataset::Field* key = m_lookupField.isEmpty() ? nullptr : m_table->findField(m_lookupField);
            // A new record of the lookup table is listed once it is posted.
            const int pending = m_table->newRecordRow();
            for (int row = 0; row < m_table->viewRowCount(); ++row)
                if (row != pending)
                    addItem(m_table->textAt(row, shown->index()),
                            key ? m_table->valueAt(row, key->index()) : QVariant());
        }
        const int chars = displayWidthChars();
        if (chars > 0) view()->setMinimumWidth(fontMetrics().averageCharWidth() * chars + 2 * view()->frameWidth());
    }
    m_updating = false;
    refreshFromField();
}

void TwwDBLookupCombo::refreshFromField()
{
    if (m_updating) return;
    int index = -1;
    // A dataset without a current record reads its fields as null.
    if (m_data && m_data->active() && !m_dataField.isEmpty() && !m_lookupField.isEmpty()) {
        if (const dataset::Field* f = m_data->findField(m_dataField); f && !f->isNull()) {
            const QVariant v = f->value();
            for (int i = 0; i < count() && index < 0; ++i)
                if (itemData(i) == v || itemData(i).toString() == v.toString()) index = i;
        }
    }
    const QSignalBlocker block(this);
    setCurrentIndex(index);
}

QVariant TwwDBLookupCombo::currentKey() const
{
    return currentIndex() < 0 ? QVariant() : currentData();
}

void TwwDBLookupCombo::chosen(int index)
{
    if (!m_data || m_dataField.isEmpty() || m_lookupField.isEmpty() || index < 0) return;
    if (m_readOnly || !m_data->canModify()) { // a read-only record keeps its value
        refreshFromField();
        return;
    }
    const QVariant key = itemData(index);
    dataset::Field& f = m_data->fieldByName(m_dataField);
    if (!f.isNull() && f.value() == key) return;
    // A refused edit (a before-handler that throws) shows the stored value again.
    const auto restore = qScopeGuard([this] { refreshFromField(); });
    if (m_data->state() != DataSetState::Edit && m_data->state() != DataSetState::Insert) m_data->edit();
    f.setValue(key);
}

} // namespace fennaro

#include "moc_LookupCombo.cpp"
