#include "ClientDataSet.h"

#include "DataValues.h"
#include "FilterExpr.h"
#include "RemoteErrors.h"

#include <algorithm>

namespace fennaro::dataset {

using remote::FieldDesc;

namespace {
QStringList splitNames(const QString& names)
{
    QStringList out;
    for (const QString& part : names.split(u';', Qt::SkipEmptyParts)) {
        const QString t = part.trimmed();
        if (!t.isEmpty()) out.append(t);
    }
    return out;
}

bool containsName(const QStringList& list, const QString& name)
{
    for (const QString& s : list)
        if (s.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Restores the row the active record reads from.
class OverrideScope {
public:
    OverrideScope(int& slot, int row) : m_slot(slot), m_old(slot) { slot = row; }
    ~OverrideScope() { m_slot = m_old; }

private:
    int& m_slot;
    int m_old;
};
} // namespace

// ---------------------------------------------------------------- construction

ClientDataSet::ClientDataSet(QObject* parent) : QObject(parent) {}

ClientDataSet::ClientDataSet(const QString& name, QObject* parent) : QObject(parent)
{
    setObjectName(name);
}

ClientDataSet::~ClientDataSet() = default;

void ClientDataSet::setCommandText(const QString& text)
{
    m_commandText = text;
    m_params.parseCommandText(text);
}

// ---------------------------------------------------------------- fields

void ClientDataSet::checkInactiveForFields() const
{
    if (active())
        throw DataSetError(QStringLiteral("%1: fields cannot be changed while the dataset is open").arg(objectName()));
}

Field& ClientDataSet::addFieldOf(const QString& name, FieldType type, int size, FieldKind kind)
{
    checkInactiveForFields();
    if (name.trimmed().isEmpty()) throw DataSetError(QStringLiteral("%1: a field needs a name").arg(objectName()));
    if (findField(name)) throw DataSetError(QStringLiteral("%1: duplicate field name '%2'").arg(objectName(), name));
    auto f = std::make_unique<Field>(this, name, type, size, kind);
    f->m_persistent = true;
    m_fields.push_back(std::move(f));
    reindexFields();
    return *m_fields.back();
}

Field& ClientDataSet::addField(const QString& name, FieldType type, int size)
{
    return addFieldOf(name, type, size, FieldKind::Data);
}

Field& ClientDataSet::addCalculatedField(const QString& name, FieldType type, int size)
{
    return addFieldOf(name, type, size, FieldKind::Calculated);
}

Field& ClientDataSet::addLookupField(const QString& name, FieldType type, int size, const QString& keyFields,
                                     ClientDataSet* lookupDataSet, const QString& lookupKeyFields,
                                     const QString& lookupResultField)
{
    if (splitNames(keyFields).size() != splitNames(lookupKeyFields).size() || splitNames(keyFields).isEmpty())
        throw DataSetError(
            QStringLiteral("%1: lookup field '%2' needs as many lookup keys as keys").arg(objectName(), name));
    Field& f = addFieldOf(name, type, size, FieldKind::Lookup);
    f.setLookup(keyFields, lookupDataSet, lookupKeyFields, lookupResultField);
    f.setReadOnly(true);
    return f;
}

void ClientDataSet::clearFields()
{
    checkInactiveForFields();
    m_fields.clear();
    reindexFields();
}

void ClientDataSet::removeField(const QString& name)
{
    checkInactiveForFields();
    Field* f = findField(name);
    if (!f) return;
    m_fields.erase(m_fields.begin() + f->index());
    reindexFields();
}

void ClientDataSet::reindexFields()
{
    m_fieldIndex.clear();
    m_dataColumns = 0;
    m_calcColumns = 0;
    for (size_t i = 0; i < m_fields.size(); ++i) {
        Field& f = *m_fields[i];
        f.m_index = int(i);
        if (f.m_kind == FieldKind::Data)
            f.m_storage = m_dataColumns++;
        else if (f.m_kind == FieldKind::Calculated)
            f.m_storage = m_calcColumns++;
        else
            f.m_storage = -1;
        m_fieldIndex.insert(f.m_name.toLower(), int(i));
    }
}

Field* ClientDataSet::findField(const QString& name) const
{
    const auto it = m_fieldIndex.constFind(name.toLower());
    if (it == m_fieldIndex.constEnd()) return nullptr;
    return m_fields[size_t(*it)].get();
}

Field& ClientDataSet::fieldByName(const QString& name) const
{
    if (Field* f = findField(name)) return *f;
    throw DataSetError(QStringLiteral("%1: field '%2' not found").arg(objectName(), name));
}

QStringList ClientDataSet::fieldNames() const
{
    QStringList names;
    for (const auto& f : m_fields)
        names.append(f->m_name);
    return names;
}

std::vector<Field*> ClientDataSet::resolveFields(const QString& names) const
{
    std::vector<Field*> out;
    for (const QString& n : splitNames(names))
        out.push_back(&fieldByName(n));
    if (out.empty()) throw DataSetError(QStringLiteral("%1: no field names given").arg(objectName()));
    return out;
}

void ClientDataSet::removeDynamicFields()
{
    const auto end = std::remove_if(m_fields.begin(), m_fields.end(), [](const auto& f) { return !f->m_persistent; });
    if (end != m_fields.end()) {
        m_fields.erase(end, m_fields.end());
        reindexFields();
    }
}

// Throws before anything changes when declared data fields are missing from incoming data.
void ClientDataSet::checkBindable(const QList<FieldDesc>& descs) const
{
    for (const auto& f : m_fields) {
        if (f->m_kind != FieldKind::Data || !f->m_persistent) continue;
        bool found = false;
        for (const FieldDesc& d : descs)
            found = found || d.name.compare(f->m_name, Qt::CaseInsensitive) == 0;
        if (!found)
            throw DataSetError(QStringLiteral("%1: field '%2' is not in the data").arg(objectName(), f->m_name));
    }
}

// Binds the packet's fields to ours: declared data fields by name, else one
// field per packet column. Returns, per storage column, the packet column.
namespace {
QString describeType(FieldType t, int size)
{
    const QString name = remote::fieldTypeName(t);
    return t == FieldType::String ? QStringLiteral("%1(%2)").arg(name).arg(size) : name;
}
} // namespace

// A declared field takes only a column of its own type and, for text, its own size: a text
// column would open into a number field as 0, a longer text into a shorter field unchecked.
void ClientDataSet::checkDeclaredField(const Field& f, const FieldDesc& d) const
{
    auto family = [](FieldType t) {
        switch (t) {
        case FieldType::Integer:
        case FieldType::LargeInt:
            return FieldType::Integer;
        case FieldType::Date:
        case FieldType::DateTime:
            return FieldType::DateTime;
        default:
            return t;
        }
    };
    // A text column the provider gives no size is not compared (its rows carry no declared width).
    const bool text = f.m_type == FieldType::String && d.size > 0;
    if (family(d.type) != family(f.m_type) || (text && d.size != f.m_size))
        throw DataSetError(
            QStringLiteral("%1: field '%2' is declared as %3 but the data delivers %4")
                .arg(objectName(), f.m_name, describeType(f.m_type, f.m_size), describeType(d.type, d.size)));
}

std::vector<int> ClientDataSet::bindDataFields(const QList<FieldDesc>& descs)
{
    // A refresh that brings the same columns keeps the fields callers hold.
    bool same = m_dataColumns == descs.size() && m_dataColumns > 0;
    for (const auto& f : m_fields) {
        if (!same) break;
        if (f->m_kind != FieldKind::Data) continue;
        same = !f->m_persistent && descs[f->m_storage].name.compare(f->m_name, Qt::CaseInsensitive) == 0 &&
               descs[f->m_storage].type == f->m_type;
    }
    if (same) {
        std::vector<int> colMap;
        for (int c = 0; c < m_dataColumns; ++c)
            colMap.push_back(c);
        return colMap;
    }
    removeDynamicFields();
    bool declared = false;
    for (const auto& f : m_fields)
        declared = declared || f->m_kind == FieldKind::Data;
    std::vector<int> colMap;
    if (declared) {
        colMap.assign(size_t(m_dataColumns), -1);
        for (const auto& f : m_fields) {
            if (f->m_kind != FieldKind::Data) continue;
            for (int c = 0; c < descs.size(); ++c) {
                if (descs[c].name.compare(f->m_name, Qt::CaseInsensitive) != 0) continue;
                checkDeclaredField(*f, descs[c]);
                colMap[size_t(f->m_storage)] = c;
                if (descs[c].flags & remote::FlagKey) f->m_flags |= remote::FlagKey;
                if (descs[c].flags & remote::FlagAutoKey) f->m_flags |= remote::FlagAutoKey;
                break;
            }
            if (colMap[size_t(f->m_storage)] < 0 && !descs.isEmpty())
                throw DataSetError(QStringLiteral("%1: field '%2' is not in the data").arg(objectName(), f->m_name));
        }
        return colMap;
    }
    std::vector<std::unique_ptr<Field>> dynamic;
    for (const FieldDesc& d : descs) {
        if (findField(d.name))
            throw DataSetError(QStringLiteral("%1: the data has a second field '%2'").arg(objectName(), d.name));
        auto f = std::make_unique<Field>(this, d.name, d.type, d.size, FieldKind::Data);
        f->m_flags = d.flags & ~(remote::FlagReadOnly | remote::FlagRequired);
        f->m_readOnly = d.flags & remote::FlagReadOnly;
        f->m_required = d.flags & remote::FlagRequired;
        dynamic.push_back(std::move(f));
    }
    // Data fields first, then the declared calculated and lookup fields.
    for (auto& f : m_fields)
        dynamic.push_back(std::move(f));
    m_fields = std::move(dynamic);
    reindexFields();
    for (int c = 0; c < m_dataColumns; ++c)
        colMap.push_back(c);
    return colMap;
}

// ---------------------------------------------------------------- open and close

void ClientDataSet::checkActive() const
{
    if (!active()) throw DataSetError(QStringLiteral("%1: the dataset is not open").arg(objectName()));
}

void ClientDataSet::checkCanModify() const
{
    checkActive();
    if (m_readOnly) throw DataSetError(QStringLiteral("%1: the dataset is read-only").arg(objectName()));
}

void ClientDataSet::open()
{
    if (active()) return;
    if (m_providerName.isEmpty())
        throw DataSetError(QStringLiteral("%1: no provider and no data to open").arg(objectName()));
    if (!m_server) throw DataSetError(QStringLiteral("%1: no remote server to open from").arg(objectName()));
    if (beforeOpen) beforeOpen(*this);
    remote::DataPacket packet = m_server->open(m_providerName, m_commandText, m_params.toValues(), m_packetRecords);
    m_params.assignOutputs(packet.outParams);
    Incoming in;
    in.fields = std::move(packet.fields);
    in.rows = std::move(packet.rows);
    m_moreToFetch = !packet.eof;
    m_cursor = packet.eof ? 0 : packet.cursor;
    try {
        activate(std::move(in), true);
    } catch (...) {
        if (m_moreToFetch) {
            try {
                m_server->closeCursor(m_cursor);
            } catch (const remote::RemoteError&) {
            }
        }
        m_moreToFetch = false;
        m_cursor = 0;
        throw;
    }
}

void ClientDataSet::activate(Incoming&& in, bool fireOpenEvents)
{
    beginReset();
    try {
        clearData();
        const std::vector<int> colMap = bindDataFields(in.fields);
        bool identity = int(colMap.size()) == in.fields.size();
        for (size_t i = 0; identity && i < colMap.size(); ++i)
            identity = colMap[i] == int(i);
        m_colMap = colMap;
        m_colIdentity = identity;
        const int firstRow = int(m_rows.size());
        appendRows(std::move(in.rows), colMap, identity);
        // Change log of a loaded file.
        if (!in.status.isEmpty()) {
            std::vector<std::pair<int, int>> order;
            for (int i = 0; i < in.status.size(); ++i) {
                Row& r = m_rows[size_t(firstRow + i)];
                r.status = in.status[i];
                if (r.status != RowUnmodified) order.emplace_back(in.logOrder.value(i), firstRow + i);
            }
            std::stable_sort(order.begin(), order.end());
            for (const auto& [seq, row] : order) {
                Row& r = m_rows[size_t(row)];
                const QVariantList& orig = in.originals[row - firstRow];
                QVariantList mapped;
                if (r.status != RowInserted) {
                    mapped.reserve(m_dataColumns);
                    for (int c = 0; c < m_dataColumns; ++c)
                        mapped.append(orig.value(colMap[size_t(c)]));
                }
                const DeltaKind kind = r.status == RowInserted   ? DeltaKind::Insert
                                       : r.status == RowModified ? DeltaKind::Modify
                                                                 : DeltaKind::Delete;
                addLogEntry(row, kind, mapped);
            }
        }
        m_state = DataSetState::Browse;
        bindFilter();
        bindIndex();
        // An index needs every row; fetch them here, inside the reset the views already know of.
        while (!m_sortKeys.empty() && m_moreToFetch && m_server) {
            remote::DataPacket packet = m_server->fetch(m_cursor, m_packetRecords);
            m_moreToFetch = !packet.eof;
            m_cursor = packet.eof ? 0 : packet.cursor;
            appendRows(std::move(packet.rows), m_colMap, m_colIdentity);
        }
    } catch (...) {
        clearData();
        removeDynamicFields();
        m_state = DataSetState::Inactive;
        endReset();
        throw;
    }
    rebuildView(0);
    m_pos = m_view.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.empty();
    touchRows();
    endReset();
    if (fireOpenEvents) {
        if (afterOpen) afterOpen(*this);
        if (afterScroll) afterScroll(*this);
    }
}

void ClientDataSet::appendRows(QList<QVariantList>&& rows, const std::vector<int>& colMap, bool identity)
{
    m_rows.reserve(m_rows.size() + size_t(rows.size()));
    for (QVariantList& values : rows) {
        Row r;
        r.id = m_nextRowId++;
        if (identity && values.size() == m_dataColumns) {
            r.values = std::move(values);
        } else {
            r.values.reserve(m_dataColumns);
            for (int c = 0; c < m_dataColumns; ++c) {
                const int src = colMap[size_t(c)];
                r.values.append(src >= 0 && src < values.size() ? values[src] : QVariant());
            }
        }
        m_rows.push_back(std::move(r));
    }
}

void ClientDataSet::clearData()
{
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_view.clear();
    m_view.shrink_to_fit();
    m_log.clear();
    m_liveLog = 0;
    m_buffer.clear();
    m_editRow = -1;
    m_newRowShown = false;
    m_modified = false;
    m_pos = -1;
    m_bof = m_eof = true;
    m_lookupIndex.clear();
    m_calcKey = -3;
    touchRows();
}

void ClientDataSet::close()
{
    if (!active()) return;
    if (beforeClose) beforeClose(*this);
    if (m_moreToFetch && m_server) {
        // The server forgets the cursor with the session anyway; a failure here must not stop the close.
        try {
            m_server->closeCursor(m_cursor);
        } catch (const remote::RemoteError&) {
        }
    }
    m_moreToFetch = false;
    m_cursor = 0;
    beginReset();
    clearData();
    m_state = DataSetState::Inactive;
    removeDynamicFields();
    m_sortKeys.clear();
    endReset();
    if (afterClose) afterClose(*this);
}

void ClientDataSet::createDataSet()
{
    bool any = false;
    for (const auto& f : m_fields)
        any = any || (f->m_persistent && f->m_kind == FieldKind::Data);
    if (!any) throw DataSetError(QStringLiteral("%1: no fields to create the dataset with").arg(objectName()));
    close();
    if (beforeOpen) beforeOpen(*this);
    m_moreToFetch = false;
    Incoming in;
    for (const auto& f : m_fields)
        if (f->m_kind == FieldKind::Data) in.fields.append({f->m_name, f->m_type, f->m_size, f->m_flags});
    activate(std::move(in), true);
}

void ClientDataSet::emptyDataSet()
{
    checkActive();
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert) cancel();
    if (m_moreToFetch && m_server) {
        try {
            m_server->closeCursor(m_cursor);
        } catch (const remote::RemoteError&) {
        }
    }
    m_moreToFetch = false;
    m_cursor = 0;
    beginReset();
    const DataSetState keep = m_state;
    clearData();
    m_state = keep;
    endReset();
}

void ClientDataSet::refresh()
{
    checkActive();
    checkBrowseMode();
    if (m_liveLog > 0)
        throw DataSetError(
            QStringLiteral("%1: changes must be applied or cancelled before refreshing").arg(objectName()));
    if (m_providerName.isEmpty() || !m_server) return;
    // Keep the current row by its key where there is one, else by position.
    QStringList keyNames;
    QVariantList keyValues;
    for (const auto& f : m_fields) {
        if (f->m_kind != FieldKind::Data || !f->isKey()) continue;
        keyNames.append(f->m_name);
        keyValues.append(f->value());
    }
    const int oldRecNo = recNo();
    if (beforeScroll) beforeScroll(*this);
    if (m_moreToFetch) {
        try {
            m_server->closeCursor(m_cursor);
        } catch (const remote::RemoteError&) {
        }
        m_moreToFetch = false;
    }
    remote::DataPacket packet = m_server->open(m_providerName, m_commandText, m_params.toValues(), m_packetRecords);
    m_params.assignOutputs(packet.outParams);
    Incoming in;
    in.fields = std::move(packet.fields);
    in.rows = std::move(packet.rows);
    m_moreToFetch = !packet.eof;
    m_cursor = packet.eof ? 0 : packet.cursor;
    activate(std::move(in), false);
    int pos = -1;
    std::vector<Field*> keys;
    for (const QString& n : keyNames)
        if (Field* f = findField(n); f && f->m_kind == FieldKind::Data) keys.push_back(f);
    if (!keys.empty() && keys.size() == size_t(keyValues.size()) && !keyValues.first().isNull()) {
        for (size_t i = 0; i < m_view.size() && pos < 0; ++i) {
            bool same = true;
            for (size_t k = 0; k < keys.size() && same; ++k)
                same = compareValues(m_rows[size_t(m_view[i])].values[keys[k]->m_storage], keyValues[int(k)]) == 0;
            if (same) pos = int(i);
        }
    }
    if (pos < 0 && !m_view.empty()) pos = qBound(0, oldRecNo - 1, int(m_view.size()) - 1);
    m_pos = pos;
    m_bof = m_pos <= 0;
    m_eof = m_view.empty();
    emit currentChanged(m_pos);
    if (afterScroll) afterScroll(*this);
}

void ClientDataSet::execute()
{
    if (m_providerName.isEmpty() || !m_server)
        throw DataSetError(QStringLiteral("%1: no provider to execute on").arg(objectName()));
    const QList<remote::ParamValue> out = m_server->execute(m_providerName, m_commandText, m_params.toValues());
    m_params.assignOutputs(out);
}

int ClientDataSet::getNextPacket()
{
    if (!m_moreToFetch || !m_server || !active()) return 0;
    remote::DataPacket packet = m_server->fetch(m_cursor, m_packetRecords);
    m_moreToFetch = !packet.eof;
    m_cursor = packet.eof ? 0 : packet.cursor;
    const int n = int(packet.rows.size());
    appendFetched(std::move(packet.rows));
    return n;
}

void ClientDataSet::appendFetched(QList<QVariantList>&& rows)
{
    if (rows.isEmpty()) return;
    // Fetched rows come in the packet's column order, bound at open.
    const int first = int(m_rows.size());
    appendRows(std::move(rows), m_colMap, m_colIdentity);
    touchRows();
    if (!m_sortKeys.empty()) {
        beginReset();
        rebuildView(currentRowId());
        endReset();
        return;
    }
    std::vector<int> added;
    for (int r = first; r < int(m_rows.size()); ++r)
        if (passesFilter(r)) added.push_back(r);
    if (added.empty()) return;
    const int at = shownRow(int(m_view.size()));
    if (!m_controlsDisabled) emit rowsAboutToBeInserted(at, at + int(added.size()) - 1);
    m_view.insert(m_view.end(), added.begin(), added.end());
    if (m_pos < 0) {
        m_pos = 0;
        m_bof = true;
    }
    m_eof = false;
    if (!m_controlsDisabled) emit rowsInserted(at, at + int(added.size()) - 1);
}

void ClientDataSet::fetchAll()
{
    while (m_moreToFetch && active())
        getNextPacket();
}

void ClientDataSet::detachFromProvider()
{
    if (active()) fetchAll();
    m_providerName.clear();
    m_server = nullptr;
}

// ---------------------------------------------------------------- view notifications

void ClientDataSet::touchRows()
{
    ++m_gen;
    ++m_lookupStamp;
}

// The view row of a cursor position: positions at or after a shown new record move one down.
int ClientDataSet::shownRow(int viewPos) const
{
    const int p = newRecordRow();
    return p >= 0 && viewPos >= p ? viewPos + 1 : viewPos;
}

void ClientDataSet::showNewRecord()
{
    const int p = qBound(0, m_insertPos, int(m_view.size()));
    if (!m_controlsDisabled) emit rowsAboutToBeInserted(p, p);
    m_newRowShown = true;
    if (!m_controlsDisabled) {
        emit rowsInserted(p, p);
        emit currentChanged(p);
    }
}

void ClientDataSet::hideNewRecord()
{
    const int p = newRecordRow();
    if (p < 0) return;
    if (!m_controlsDisabled) emit rowsAboutToBeRemoved(p, p);
    m_newRowShown = false;
    if (!m_controlsDisabled) emit rowsRemoved(p, p);
}

void ClientDataSet::beginReset()
{
    if (!m_controlsDisabled) emit aboutToReset();
}

void ClientDataSet::endReset()
{
    if (!m_controlsDisabled) emit reset();
}

void ClientDataSet::enableControls()
{
    if (m_controlsDisabled > 0 && --m_controlsDisabled == 0) {
        emit aboutToReset();
        emit reset();
    }
}

// ---------------------------------------------------------------- cursor

bool ClientDataSet::ensureRow(int viewPos)
{
    while (viewPos >= int(m_view.size()) && m_moreToFetch && m_fetchOnDemand)
        getNextPacket();
    return viewPos < int(m_view.size());
}

void ClientDataSet::moveTo(int pos)
{
    m_pos = m_view.empty() ? -1 : qBound(0, pos, int(m_view.size()) - 1);
    if (!m_controlsDisabled) emit currentChanged(m_pos);
}

void ClientDataSet::scrollTo(int pos)
{
    if (beforeScroll) beforeScroll(*this);
    moveTo(pos);
    m_bof = m_pos <= 0;
    m_eof = m_view.empty();
    if (afterScroll) afterScroll(*this);
}

void ClientDataSet::first()
{
    checkActive();
    checkBrowseMode();
    if (beforeScroll) beforeScroll(*this);
    moveTo(0);
    m_bof = true;
    m_eof = m_view.empty();
    if (afterScroll) afterScroll(*this);
}

void ClientDataSet::last()
{
    checkActive();
    checkBrowseMode();
    fetchAll();
    if (beforeScroll) beforeScroll(*this);
    moveTo(int(m_view.size()) - 1);
    m_eof = true;
    m_bof = m_view.empty();
    if (afterScroll) afterScroll(*this);
}

void ClientDataSet::next()
{
    checkActive();
    checkBrowseMode();
    if (m_eof) return;
    if (beforeScroll) beforeScroll(*this);
    if (ensureRow(m_pos + 1)) {
        moveTo(m_pos + 1);
        m_bof = false;
    } else {
        m_eof = true;
    }
    if (afterScroll) afterScroll(*this);
}

void ClientDataSet::prior()
{
    checkActive();
    checkBrowseMode();
    if (m_bof) return;
    if (beforeScroll) beforeScroll(*this);
    if (m_pos > 0) {
        moveTo(m_pos - 1);
        m_eof = false;
    } else {
        m_bof = true;
    }
    if (afterScroll) afterScroll(*this);
}

void ClientDataSet::setRecNo(int recNo)
{
    checkActive();
    checkBrowseMode();
    if (recNo < 1 || !ensureRow(recNo - 1))
        throw DataSetError(QStringLiteral("%1: there is no record %2").arg(objectName()).arg(recNo));
    if (recNo - 1 == m_pos) return;
    scrollTo(recNo - 1);
}

qint64 ClientDataSet::currentRowId() const
{
    if (m_pos < 0 || m_pos >= int(m_view.size())) return 0;
    return m_rows[size_t(m_view[size_t(m_pos)])].id;
}

int ClientDataSet::viewPosOf(qint64 rowId) const
{
    if (rowId == 0) return -1;
    for (size_t i = 0; i < m_view.size(); ++i)
        if (m_rows[size_t(m_view[i])].id == rowId) return int(i);
    return -1;
}

Bookmark ClientDataSet::bookmark() const
{
    return currentRowId();
}

bool ClientDataSet::bookmarkValid(Bookmark b) const
{
    return active() && viewPosOf(b) >= 0;
}

void ClientDataSet::gotoBookmark(Bookmark b)
{
    checkActive();
    checkBrowseMode();
    const int pos = viewPosOf(b);
    if (pos < 0) throw DataSetError(QStringLiteral("%1: record not found").arg(objectName()));
    scrollTo(pos);
}

bool ClientDataSet::locate(const QString& keyFields, const QVariant& values, int options)
{
    checkActive();
    checkBrowseMode();
    fetchAll();
    const std::vector<Field*> fields = resolveFields(keyFields);
    QVariantList wanted = values.typeId() == QMetaType::QVariantList ? values.toList() : QVariantList{values};
    if (wanted.size() != int(fields.size()))
        throw DataSetError(
            QStringLiteral("%1: locate on %2 needs %3 values").arg(objectName(), keyFields).arg(fields.size()));
    // Exact searches on data fields go through the hashed lookup index.
    bool hashed = options == 0;
    for (size_t k = 0; k < fields.size() && hashed; ++k) {
        const QVariant& w = wanted[int(k)];
        hashed = fields[k]->m_kind == FieldKind::Data && !w.isNull() &&
                 !(w.typeId() == QMetaType::QString && w.toString().isEmpty());
    }
    if (hashed) {
        const int row = lookupRow(fields, wanted);
        if (row < 0) return false;
        const auto it = std::find(m_view.begin(), m_view.end(), row);
        if (it == m_view.end()) return false;
        scrollTo(int(it - m_view.begin()));
        return true;
    }
    const Qt::CaseSensitivity cs = options & LocateCaseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const bool partial = options & LocatePartialKey;
    for (size_t k = 0; k < fields.size(); ++k) {
        const FieldType t = fields[k]->dataType();
        if (t == FieldType::String || t == FieldType::Memo) {
            if (!wanted[int(k)].isNull()) wanted[int(k)] = wanted[int(k)].toString();
            continue;
        }
        try {
            wanted[int(k)] = fields[k]->convert(wanted[int(k)]);
        } catch (const DataSetError&) {
            return false; // a value the field cannot hold is in no row
        }
    }
    for (size_t i = 0; i < m_view.size(); ++i) {
        const int row = m_view[i];
        bool match = true;
        for (size_t k = 0; k < fields.size() && match; ++k) {
            const QVariant v = rowValue(row, *fields[k]);
            const QVariant& w = wanted[int(k)];
            if (partial && w.typeId() == QMetaType::QString && !v.isNull())
                match = v.toString().startsWith(w.toString(), cs);
            else if (w.typeId() == QMetaType::QString && (v.isNull() || v.typeId() == QMetaType::QString))
                match = QString::compare(v.toString(), w.toString(), cs) == 0 &&
                        (v.isNull() == w.isNull() || w.toString().isEmpty());
            else
                match = compareValues(v, w, cs) == 0;
        }
        if (match) {
            scrollTo(int(i));
            return true;
        }
    }
    return false;
}

int ClientDataSet::lookupRow(const std::vector<Field*>& fields, const QVariantList& values)
{
    fetchAll();
    if (m_lookupGen != m_lookupStamp) {
        m_lookupIndex.clear();
        m_lookupGen = m_lookupStamp;
    }
    QString indexName;
    for (Field* f : fields)
        indexName += f->m_name.toLower() + u';';
    auto it = m_lookupIndex.find(indexName);
    if (it == m_lookupIndex.end()) {
        LookupIndex index;
        for (Field* f : fields)
            index.columns.push_back(f->m_kind == FieldKind::Data ? f->m_storage : -1);
        // The first row in view order wins: walk backwards so it is inserted last.
        index.map.reserve(qsizetype(m_view.size()));
        for (auto r = m_view.rbegin(); r != m_view.rend(); ++r) {
            QString key;
            for (Field* f : fields)
                appendKey(key, rowValue(*r, *f));
            index.map.insert(key, *r);
        }
        it = m_lookupIndex.insert(indexName, std::move(index));
    }
    QString key;
    for (size_t k = 0; k < fields.size(); ++k) {
        QVariant v = values.value(int(k));
        try {
            v = fields[k]->convert(v);
        } catch (const DataSetError&) {
            return -1;
        }
        appendKey(key, v);
    }
    return it->map.value(key, -1);
}

QVariant ClientDataSet::lookup(const QString& keyFields, const QVariant& values, const QString& resultFields)
{
    checkActive();
    const std::vector<Field*> keys = resolveFields(keyFields);
    const std::vector<Field*> results = resolveFields(resultFields);
    const QVariantList wanted = values.typeId() == QMetaType::QVariantList ? values.toList() : QVariantList{values};
    const int row = lookupRow(keys, wanted);
    if (row < 0) return QVariant();
    if (results.size() == 1) return rowValue(row, *results[0]);
    QVariantList out;
    for (Field* f : results)
        out.append(rowValue(row, *f));
    return out;
}

// ---------------------------------------------------------------- values

const QVariantList* ClientDataSet::activeRecord() const
{
    const bool editing = m_state == DataSetState::Edit || m_state == DataSetState::Insert;
    if (m_override >= 0) {
        if (editing && m_state == DataSetState::Edit && m_override == m_editRow) return &m_buffer;
        return &m_rows[size_t(m_override)].values;
    }
    if (editing) return &m_buffer;
    if (m_pos >= 0 && m_pos < int(m_view.size())) return &m_rows[size_t(m_view[size_t(m_pos)])].values;
    return nullptr;
}

int ClientDataSet::activeRowKey() const
{
    if (m_override >= 0) {
        if (m_state == DataSetState::Edit && m_override == m_editRow) return -2;
        return m_override;
    }
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert) return -2;
    if (m_pos >= 0 && m_pos < int(m_view.size())) return m_view[size_t(m_pos)];
    return -3;
}

QVariant ClientDataSet::fieldValue(const Field& f) const
{
    switch (f.m_kind) {
    case FieldKind::Data: {
        const QVariantList* rec = activeRecord();
        return rec ? rec->value(f.m_storage) : QVariant();
    }
    case FieldKind::Calculated:
        if (!m_inCalc) ensureCalc();
        return m_calcValues.value(f.m_storage);
    case FieldKind::Lookup:
        return lookupFieldValue(f);
    }
    return QVariant();
}

QVariant ClientDataSet::rowValue(int row, const Field& f) const
{
    if (f.m_kind == FieldKind::Data) return m_rows[size_t(row)].values.value(f.m_storage);
    OverrideScope scope(m_override, row);
    return fieldValue(f);
}

QVariant ClientDataSet::lookupFieldValue(const Field& f) const
{
    ClientDataSet* target = f.m_lookupDataSet.data();
    if (!target || !target->active()) return QVariant();
    const QStringList keys = splitNames(f.m_keyFields);
    QVariantList values;
    for (const QString& k : keys) {
        const Field* kf = findField(k);
        if (!kf || kf == &f) return QVariant();
        const QVariant v = kf->value();
        if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty())) return QVariant();
        values.append(v);
    }
    std::vector<Field*> targetKeys;
    for (const QString& k : splitNames(f.m_lookupKeyFields)) {
        Field* tf = target->findField(k);
        if (!tf) return QVariant();
        targetKeys.push_back(tf);
    }
    Field* result = target->findField(f.m_lookupResultField);
    if (!result) return QVariant();
    const int row = target->lookupRow(targetKeys, values);
    return row < 0 ? QVariant() : target->rowValue(row, *result);
}

void ClientDataSet::ensureCalc() const
{
    const int key = activeRowKey();
    if (key == m_calcKey && m_calcGen == m_gen) return;
    m_calcValues = QVariantList();
    m_calcValues.resize(m_calcColumns);
    m_calcKey = key;
    m_calcGen = m_gen;
    if (!onCalcFields || key == -3 || m_calcColumns == 0) return;
    auto* self = const_cast<ClientDataSet*>(this);
    const int savedOverride = m_override;
    m_inCalc = true;
    try {
        onCalcFields(*self);
    } catch (...) {
        m_inCalc = false;
        m_override = savedOverride;
        throw;
    }
    m_inCalc = false;
    m_override = savedOverride;
}

QVariant ClientDataSet::fieldOldValue(const Field& f) const
{
    if (f.m_kind != FieldKind::Data) return fieldValue(f);
    int row = m_override >= 0 ? m_override : (m_pos >= 0 && m_pos < int(m_view.size()) ? m_view[size_t(m_pos)] : -1);
    if (m_override < 0 && m_state == DataSetState::Insert) return QVariant();
    if (m_override < 0 && m_state == DataSetState::Edit) row = m_editRow;
    if (row < 0) return QVariant();
    const Row& r = m_rows[size_t(row)];
    if (r.log >= 0 && (r.status == RowModified || r.status == RowDeleted))
        return m_log[size_t(r.log)].original.value(f.m_storage);
    if (r.status == RowInserted) return QVariant();
    return r.values.value(f.m_storage);
}

void ClientDataSet::setFieldValue(Field& f, const QVariant& value)
{
    if (f.m_kind == FieldKind::Calculated && m_inCalc) {
        m_calcValues[f.m_storage] = f.convert(value);
        return;
    }
    if (m_inCalc)
        throw DataSetError(
            QStringLiteral("%1: field '%2' cannot be set while calculating").arg(objectName(), f.m_name));
    if (f.m_kind != FieldKind::Data)
        throw DataSetError(QStringLiteral("%1: field '%2' is a calculated or lookup field and cannot be set")
                               .arg(objectName(), f.m_name));
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        throw DataSetError(QStringLiteral("%1: the dataset is not in edit or insert mode").arg(objectName()));
    if (f.m_readOnly)
        throw DataSetError(QStringLiteral("%1: field '%2' cannot be modified").arg(objectName(), f.m_name));
    const QVariant v = f.convert(value);
    if (f.m_size > 0 && (f.m_type == FieldType::String) && v.toString().size() > f.m_size)
        throw DataSetError(QStringLiteral("%1: the value for field '%2' is longer than %3 characters")
                               .arg(objectName(), f.m_name)
                               .arg(f.m_size));
    if (f.onValidate) f.onValidate(f, v);
    m_buffer[f.m_storage] = v;
    m_modified = true;
    ++m_gen;
    if (!m_controlsDisabled) emit recordChanged(m_state == DataSetState::Insert ? newRecordRow() : m_pos, f.m_name);
    if (f.onChange) f.onChange(f);
}

// ---------------------------------------------------------------- editing

UpdateStatus ClientDataSet::updateStatus() const
{
    if (m_state == DataSetState::Insert) return UpdateStatus::Inserted;
    if (m_pos < 0 || m_pos >= int(m_view.size())) return UpdateStatus::Unmodified;
    switch (m_rows[size_t(m_view[size_t(m_pos)])].status) {
    case RowModified:
        return UpdateStatus::Modified;
    case RowInserted:
        return UpdateStatus::Inserted;
    case RowDeleted:
        return UpdateStatus::Deleted;
    default:
        return UpdateStatus::Unmodified;
    }
}

void ClientDataSet::edit()
{
    checkCanModify();
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert) return;
    if (m_view.empty()) {
        append();
        return;
    }
    if (beforeEdit) beforeEdit(*this);
    m_editRow = m_view[size_t(m_pos)];
    m_buffer = m_rows[size_t(m_editRow)].values;
    m_state = DataSetState::Edit;
    m_modified = false;
    ++m_gen;
    if (afterEdit) afterEdit(*this);
}

void ClientDataSet::insert()
{
    checkCanModify();
    checkBrowseMode();
    beginNewRecord(false);
}

void ClientDataSet::append()
{
    checkCanModify();
    checkBrowseMode();
    fetchAll();
    beginNewRecord(true);
}

// Insert and append differ only in where the new record will stand.
void ClientDataSet::beginNewRecord(bool atEnd)
{
    if (beforeInsert) beforeInsert(*this);
    if (beforeScroll) beforeScroll(*this);
    m_insertPos = atEnd ? int(m_view.size()) : (m_pos < 0 ? 0 : m_pos);
    m_buffer = QVariantList();
    m_buffer.resize(m_dataColumns);
    m_editRow = -1;
    m_state = DataSetState::Insert;
    ++m_gen;
    showNewRecord();
    try {
        if (onNewRecord) onNewRecord(*this);
    } catch (...) {
        hideNewRecord();
        m_state = DataSetState::Browse;
        m_buffer.clear();
        ++m_gen;
        if (!m_controlsDisabled) emit currentChanged(m_pos);
        throw;
    }
    m_modified = false;
    if (afterInsert) afterInsert(*this);
    if (afterScroll) afterScroll(*this);
}

void ClientDataSet::appendRecord(const QVariantList& values)
{
    append();
    try {
        for (int i = 0; i < values.size() && i < fieldCount(); ++i) {
            Field& f = field(i);
            if (f.m_kind == FieldKind::Data) f.setValue(values[i]);
        }
        post();
    } catch (...) {
        cancel();
        throw;
    }
}

void ClientDataSet::post()
{
    checkActive();
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert) return;
    if (m_state == DataSetState::Edit) {
        const QVariantList& current = m_rows[size_t(m_editRow)].values;
        bool same = true;
        for (int c = 0; c < m_dataColumns && same; ++c)
            same = sameValue(current[c], m_buffer[c]);
        if (same) {
            cancel();
            return;
        }
    }
    if (beforePost) beforePost(*this);
    for (const auto& f : m_fields) {
        if (f->m_kind != FieldKind::Data || !f->m_required || f->isAutoKey()) continue;
        const QVariant& v = m_buffer[f->m_storage];
        if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty()))
            throw DataSetError(QStringLiteral("%1: field '%2' must have a value").arg(objectName(), f->displayLabel()));
    }
    if (m_state == DataSetState::Edit) {
        const int row = m_editRow;
        Row& r = m_rows[size_t(row)];
        if (r.status == RowUnmodified) {
            addLogEntry(row, DeltaKind::Modify, r.values);
            r.status = RowModified;
        }
        // Lookup indexes on columns this edit changed no longer hold.
        for (auto it = m_lookupIndex.begin(); it != m_lookupIndex.end();) {
            bool stale = false;
            for (int c : it->columns)
                stale = stale || c < 0 || !sameValue(r.values[c], m_buffer[c]);
            it = stale ? m_lookupIndex.erase(it) : std::next(it);
        }
        r.values = std::move(m_buffer);
        m_buffer.clear();
        m_state = DataSetState::Browse;
        m_editRow = -1;
        m_modified = false;
        ++m_gen;
        placeEditedRow(row, m_pos);
    } else {
        // New rows get a temporary negative key until the server gives the real one.
        for (const auto& f : m_fields)
            if (f->m_kind == FieldKind::Data && f->isAutoKey() && m_buffer[f->m_storage].isNull())
                m_buffer[f->m_storage] = m_nextTempKey--;
        Row r;
        r.values = std::move(m_buffer);
        r.id = m_nextRowId++;
        r.status = RowInserted;
        m_rows.push_back(std::move(r));
        const int row = int(m_rows.size()) - 1;
        addLogEntry(row, DeltaKind::Insert, {});
        m_buffer.clear();
        m_state = DataSetState::Browse;
        m_modified = false;
        touchRows();
        if (passesFilter(row)) {
            const int pos = m_sortKeys.empty() ? qBound(0, m_insertPos, int(m_view.size())) : sortedPosition(row);
            if (newRecordRow() == pos) {
                // The row views already show becomes the posted one.
                m_newRowShown = false;
                m_view.insert(m_view.begin() + pos, row);
                if (!m_controlsDisabled) emit rowChanged(pos);
            } else {
                hideNewRecord();
                if (!m_controlsDisabled) emit rowsAboutToBeInserted(pos, pos);
                m_view.insert(m_view.begin() + pos, row);
                if (!m_controlsDisabled) emit rowsInserted(pos, pos);
            }
            moveTo(pos);
        } else {
            hideNewRecord();
            moveTo(m_pos);
        }
        m_bof = m_pos <= 0;
        m_eof = m_view.empty();
    }
    if (afterPost) afterPost(*this);
}

// After an edit the row may leave the filter or move in the index.
void ClientDataSet::placeEditedRow(int row, int oldPos)
{
    const bool keep = passesFilter(row);
    if (keep && m_sortKeys.empty()) {
        if (!m_controlsDisabled) emit rowChanged(oldPos);
        return;
    }
    if (keep) {
        const bool beforeOk = oldPos == 0 || !rowLess(row, m_view[size_t(oldPos - 1)]);
        const bool afterOk = oldPos + 1 >= int(m_view.size()) || !rowLess(m_view[size_t(oldPos + 1)], row);
        if (beforeOk && afterOk) {
            if (!m_controlsDisabled) emit rowChanged(oldPos);
            return;
        }
    }
    if (!m_controlsDisabled) emit rowsAboutToBeRemoved(oldPos, oldPos);
    m_view.erase(m_view.begin() + oldPos);
    if (!m_controlsDisabled) emit rowsRemoved(oldPos, oldPos);
    if (keep) {
        const int pos = sortedPosition(row);
        if (!m_controlsDisabled) emit rowsAboutToBeInserted(pos, pos);
        m_view.insert(m_view.begin() + pos, row);
        if (!m_controlsDisabled) emit rowsInserted(pos, pos);
        moveTo(pos);
    } else {
        moveTo(oldPos);
    }
    m_bof = m_pos <= 0;
    m_eof = m_view.empty();
}

void ClientDataSet::cancel()
{
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert) return;
    if (beforeCancel) beforeCancel(*this);
    const bool inserting = m_state == DataSetState::Insert;
    const bool changed = m_modified;
    if (inserting) hideNewRecord();
    m_buffer.clear();
    m_editRow = -1;
    m_modified = false;
    m_state = DataSetState::Browse;
    ++m_gen;
    if (!m_controlsDisabled) {
        if (inserting)
            emit currentChanged(m_pos);
        else if (changed)
            emit rowChanged(m_pos); // the row shows its stored values again
    }
    if (afterCancel) afterCancel(*this);
}

void ClientDataSet::checkBrowseMode()
{
    if (m_state == DataSetState::Edit) {
        post(); // an edit without modification is cancelled there
    } else if (m_state == DataSetState::Insert) {
        if (m_modified)
            post();
        else
            cancel();
    }
}

void ClientDataSet::deleteRecord()
{
    checkCanModify();
    if (m_state == DataSetState::Insert) {
        cancel();
        return;
    }
    if (m_state == DataSetState::Edit) {
        m_buffer.clear();
        m_editRow = -1;
        m_modified = false;
        m_state = DataSetState::Browse;
    }
    if (m_view.empty()) throw DataSetError(QStringLiteral("%1: the dataset is empty").arg(objectName()));
    if (beforeDelete) beforeDelete(*this);
    if (beforeScroll) beforeScroll(*this);
    const int pos = m_pos;
    const int row = m_view[size_t(pos)];
    Row& r = m_rows[size_t(row)];
    if (r.status == RowInserted) {
        killLogEntry(r.log);
        r.status = RowDead;
        r.values = QVariantList();
    } else if (r.status == RowModified) {
        m_log[size_t(r.log)].kind = DeltaKind::Delete;
        r.status = RowDeleted;
    } else {
        addLogEntry(row, DeltaKind::Delete, r.values);
        r.status = RowDeleted;
    }
    if (!m_controlsDisabled) emit rowsAboutToBeRemoved(pos, pos);
    m_view.erase(m_view.begin() + pos);
    if (!m_controlsDisabled) emit rowsRemoved(pos, pos);
    touchRows();
    moveTo(pos);
    m_bof = m_pos <= 0;
    m_eof = m_view.empty();
    if (afterDelete) afterDelete(*this);
    if (afterScroll) afterScroll(*this);
}

// ---------------------------------------------------------------- change log

void ClientDataSet::addLogEntry(int row, DeltaKind kind, const QVariantList& original)
{
    LogEntry e;
    e.row = row;
    e.kind = kind;
    e.original = original;
    m_log.push_back(std::move(e));
    m_rows[size_t(row)].log = int(m_log.size()) - 1;
    ++m_liveLog;
}

void ClientDataSet::killLogEntry(int entry)
{
    if (entry < 0 || !m_log[size_t(entry)].live) return;
    m_log[size_t(entry)].live = false;
    m_log[size_t(entry)].original = QVariantList();
    m_rows[size_t(m_log[size_t(entry)].row)].log = -1;
    --m_liveLog;
}

void ClientDataSet::cancelRowChange(int row)
{
    Row& r = m_rows[size_t(row)];
    if (r.log < 0) return;
    LogEntry& e = m_log[size_t(r.log)];
    if (r.status == RowInserted) {
        r.status = RowDead;
        r.values = QVariantList();
    } else {
        r.values = e.original;
        r.status = RowUnmodified;
    }
    killLogEntry(r.log);
    touchRows();
}

void ClientDataSet::revertRecord()
{
    checkActive();
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert) cancel();
    if (m_pos < 0) return;
    const qint64 id = currentRowId();
    cancelRowChange(m_view[size_t(m_pos)]);
    beginReset();
    rebuildView(id);
    endReset();
}

void ClientDataSet::cancelUpdates()
{
    if (!active()) return;
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert) cancel();
    if (m_liveLog == 0) return;
    const qint64 id = currentRowId();
    for (const LogEntry& e : m_log)
        if (e.live) cancelRowChange(e.row);
    m_log.clear();
    m_liveLog = 0;
    beginReset();
    compactStorage();
    rebuildView(id);
    endReset();
}

void ClientDataSet::mergeChangeLog()
{
    if (!active()) return;
    for (const LogEntry& e : m_log) {
        if (!e.live) continue;
        Row& r = m_rows[size_t(e.row)];
        r.log = -1;
        if (r.status == RowDeleted)
            r.status = RowDead;
        else
            r.status = RowUnmodified;
    }
    m_log.clear();
    m_liveLog = 0;
    compactStorage();
}

// Drops deleted rows from the storage; the view keeps pointing at the same rows.
void ClientDataSet::compactStorage()
{
    bool any = false;
    for (const Row& r : m_rows)
        any = any || r.status == RowDead || r.status == RowDeleted;
    if (!any) return;
    std::vector<int> newIndex(m_rows.size(), -1);
    size_t out = 0;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].status == RowDead || m_rows[i].status == RowDeleted) continue;
        newIndex[i] = int(out);
        if (out != i) m_rows[out] = std::move(m_rows[i]);
        ++out;
    }
    m_rows.resize(out);
    for (int& v : m_view)
        v = newIndex[size_t(v)];
    for (LogEntry& e : m_log)
        if (e.live) e.row = newIndex[size_t(e.row)];
    m_log.erase(std::remove_if(m_log.begin(), m_log.end(), [](const LogEntry& e) { return !e.live; }), m_log.end());
    for (size_t i = 0; i < m_log.size(); ++i)
        m_rows[size_t(m_log[i].row)].log = int(i);
    if (m_editRow >= 0) m_editRow = newIndex[size_t(m_editRow)];
    touchRows();
}

remote::Delta ClientDataSet::buildDelta() const
{
    remote::Delta d;
    for (const auto& f : m_fields)
        if (f->m_kind == FieldKind::Data) d.fields.append(f->m_name);
    d.rows.reserve(m_liveLog);
    for (const LogEntry& e : m_log) {
        if (!e.live) continue;
        const Row& r = m_rows[size_t(e.row)];
        remote::DeltaRow dr;
        dr.kind = e.kind;
        dr.row = r.id;
        if (e.kind != DeltaKind::Insert) dr.oldValues = e.original;
        if (e.kind != DeltaKind::Delete) dr.newValues = r.values;
        if (e.kind == DeltaKind::Modify) {
            dr.changed.reserve(m_dataColumns);
            for (int c = 0; c < m_dataColumns; ++c)
                dr.changed.append(!sameValue(e.original[c], r.values[c]));
        }
        d.rows.append(std::move(dr));
    }
    return d;
}

int ClientDataSet::applyUpdates(int maxErrors)
{
    checkActive();
    checkBrowseMode();
    if (m_liveLog == 0) return 0;
    if (m_providerName.isEmpty() || !m_server)
        throw DataSetError(QStringLiteral("%1: no provider to apply the changes to").arg(objectName()));
    const remote::Delta delta = buildDelta();
    const remote::ApplyResult result =
        m_server->apply(m_providerName, m_commandText, m_params.toValues(), delta, maxErrors);
    const int errors = qMax(result.errorCount, int(result.errors.size()));
    if (errors == 0) {
        // Server keys replace the temporary ones of new rows.
        QHash<qint64, int> inserted;
        for (const LogEntry& e : m_log)
            if (e.live && e.kind == DeltaKind::Insert) inserted.insert(m_rows[size_t(e.row)].id, e.row);
        bool keysChanged = false;
        for (const remote::KeyAssignment& k : result.keys) {
            const auto it = inserted.constFind(k.row);
            Field* f = findField(k.field);
            if (it == inserted.constEnd() || !f || f->m_kind != FieldKind::Data) continue;
            QVariant v = k.value;
            try {
                v = f->convert(v);
            } catch (const DataSetError&) {
            }
            m_rows[size_t(*it)].values[f->m_storage] = v;
            keysChanged = true;
        }
        mergeChangeLog();
        touchRows();
        if (keysChanged) {
            beginReset();
            rebuildView(currentRowId());
            endReset();
        }
    } else {
        reconcile(result.errors);
    }
    if (afterApply) afterApply(*this);
    return errors;
}

void ClientDataSet::reconcile(const QList<remote::RowError>& errors)
{
    QHash<qint64, int> byId;
    for (size_t i = 0; i < m_log.size(); ++i)
        if (m_log[i].live) byId.insert(m_rows[size_t(m_log[i].row)].id, int(i));
    bool cancelled = false, refresh = false;
    for (const remote::RowError& err : errors) {
        const auto it = byId.constFind(err.row);
        if (it == byId.constEnd()) continue;
        const int entry = *it;
        const int row = m_log[size_t(entry)].row;
        if (!m_log[size_t(entry)].live) continue;
        ReconcileRow access(this, row, entry, m_log[size_t(entry)].kind);
        const ReconcileError re{err.code, err.message, err.kind, err.row};
        ReconcileAction action = ReconcileAction::Skip;
        if (onReconcileError) {
            // While the handler runs, the fields read the refused row.
            OverrideScope scope(m_override, row);
            action = onReconcileError(*this, re, access);
        }
        if (action == ReconcileAction::Abort) break;
        if (action == ReconcileAction::Cancel || action == ReconcileAction::Refresh) {
            cancelRowChange(row);
            cancelled = true;
            refresh = refresh || action == ReconcileAction::Refresh;
        }
    }
    if (cancelled) {
        beginReset();
        rebuildView(currentRowId());
        endReset();
    }
    // Re-reading would lose the changes still in the log, so only when none is left.
    if (refresh && m_liveLog == 0) this->refresh();
}

QVariant ReconcileRow::value(const QString& fieldName) const
{
    const Field& f = m_ds->fieldByName(fieldName);
    return m_ds->rowValue(m_row, f);
}

QVariant ReconcileRow::oldValue(const QString& fieldName) const
{
    const Field& f = m_ds->fieldByName(fieldName);
    if (f.m_kind != FieldKind::Data || m_kind == DeltaKind::Insert) return QVariant();
    return m_ds->m_log[size_t(m_log)].original.value(f.m_storage);
}

void ReconcileRow::setValue(const QString& fieldName, const QVariant& value)
{
    Field& f = m_ds->fieldByName(fieldName);
    if (f.m_kind != FieldKind::Data) return;
    m_ds->m_rows[size_t(m_row)].values[f.m_storage] = f.convert(value);
    m_ds->touchRows();
}

void ReconcileRow::setOldValue(const QString& fieldName, const QVariant& value)
{
    Field& f = m_ds->fieldByName(fieldName);
    if (f.m_kind != FieldKind::Data || m_kind == DeltaKind::Insert) return;
    m_ds->m_log[size_t(m_log)].original[f.m_storage] = f.convert(value);
}

// ---------------------------------------------------------------- view, filter, index

void ClientDataSet::rebuildView(qint64 keepRowId)
{
    const int oldPos = m_pos;
    m_view.clear();
    m_view.reserve(m_rows.size());
    for (int i = 0; i < int(m_rows.size()); ++i) {
        const quint8 s = m_rows[size_t(i)].status;
        if (s == RowDeleted || s == RowDead) continue;
        if (passesFilter(i)) m_view.push_back(i);
    }
    if (!m_sortKeys.empty())
        std::stable_sort(m_view.begin(), m_view.end(), [this](int a, int b) { return rowLess(a, b); });
    int pos = viewPosOf(keepRowId);
    if (pos < 0) pos = m_view.empty() ? -1 : qBound(0, oldPos, int(m_view.size()) - 1);
    m_pos = pos;
    m_bof = m_pos <= 0;
    m_eof = m_view.empty();
    touchRows();
}

bool ClientDataSet::passesFilter(int row) const
{
    if (!m_filtered) return true;
    if (m_filterPredicate && !m_filterPredicate(FilterRow(this, row))) return false;
    if (!m_filterExpr || m_filterExpr->isEmpty()) return true;
    return m_filterExpr->matches(*this, row,
                                 m_filterOptions & FilterCaseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
}

bool ClientDataSet::rowLess(int a, int b) const
{
    for (const SortKey& k : m_sortKeys) {
        const Field& f = *m_fields[size_t(k.field)];
        const int c =
            compareValues(rowValue(a, f), rowValue(b, f), k.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
        if (c != 0) return k.descending ? c > 0 : c < 0;
    }
    return false;
}

int ClientDataSet::sortedPosition(int row) const
{
    const auto it = std::upper_bound(m_view.begin(), m_view.end(), row, [this](int a, int b) { return rowLess(a, b); });
    return int(it - m_view.begin());
}

void ClientDataSet::bindFilter()
{
    if (m_filterExpr && active()) m_filterExpr->bind(*this);
}

void ClientDataSet::bindIndex()
{
    m_sortKeys.clear();
    if (!active()) return;
    IndexDef def;
    if (!m_indexName.isEmpty()) {
        bool found = false;
        for (const IndexDef& d : m_indexDefs)
            if (d.name.compare(m_indexName, Qt::CaseInsensitive) == 0) def = d, found = true;
        if (!found) throw DataSetError(QStringLiteral("%1: index '%2' not found").arg(objectName(), m_indexName));
    } else {
        def.fields = m_indexFieldNames;
    }
    const QStringList desc = splitNames(def.descFields), ci = splitNames(def.caseInsFields);
    for (const QString& n : splitNames(def.fields)) {
        const Field& f = fieldByName(n);
        m_sortKeys.push_back({f.m_index, (def.options & IndexDescending) || containsName(desc, n),
                              (def.options & IndexCaseInsensitive) || containsName(ci, n)});
    }
}

QVariant FilterRow::value(const QString& fieldName) const
{
    return m_ds->rowValue(m_row, m_ds->fieldByName(fieldName));
}

void ClientDataSet::setFilterPredicate(std::function<bool(const FilterRow&)> predicate)
{
    if (active()) checkBrowseMode();
    m_filterPredicate = std::move(predicate);
    if (active() && m_filtered) {
        beginReset();
        rebuildView(0);
        m_pos = m_view.empty() ? -1 : 0;
        m_bof = true;
        endReset();
        if (afterScroll) afterScroll(*this);
    }
}

void ClientDataSet::setFilter(const QString& text)
{
    auto expr = std::make_unique<FilterExpr>(FilterExpr::parse(text));
    if (active()) {
        checkBrowseMode();
        expr->bind(*this);
    }
    m_filterText = text;
    m_filterExpr = std::move(expr);
    if (active() && m_filtered) {
        beginReset();
        rebuildView(0);
        m_pos = m_view.empty() ? -1 : 0;
        m_bof = true;
        endReset();
        if (afterScroll) afterScroll(*this);
    }
}

void ClientDataSet::setFiltered(bool on)
{
    if (m_filtered == on) return;
    if (on && !m_filterExpr) m_filterExpr = std::make_unique<FilterExpr>(FilterExpr::parse(m_filterText));
    m_filtered = on;
    if (!active()) return;
    checkBrowseMode();
    beginReset();
    rebuildView(0);
    m_pos = m_view.empty() ? -1 : 0;
    m_bof = true;
    endReset();
    if (afterScroll) afterScroll(*this);
}

void ClientDataSet::setFilterOptions(int options)
{
    m_filterOptions = options;
    if (active() && m_filtered) {
        beginReset();
        rebuildView(currentRowId());
        endReset();
    }
}

void ClientDataSet::setIndexFieldNames(const QString& fields)
{
    switchIndex(fields, QString());
}

// Binds the new index; a bad one leaves the old index in force.
void ClientDataSet::switchIndex(const QString& fields, const QString& name)
{
    const QString oldFields = m_indexFieldNames, oldName = m_indexName;
    m_indexFieldNames = fields;
    m_indexName = name;
    if (!active()) return;
    checkBrowseMode();
    try {
        bindIndex();
    } catch (...) {
        m_indexFieldNames = oldFields;
        m_indexName = oldName;
        bindIndex();
        throw;
    }
    fetchAll();
    beginReset();
    rebuildView(currentRowId());
    endReset();
}

void ClientDataSet::addIndex(const IndexDef& def)
{
    if (def.name.isEmpty()) throw DataSetError(QStringLiteral("%1: an index needs a name").arg(objectName()));
    deleteIndex(def.name);
    m_indexDefs.append(def);
}

void ClientDataSet::deleteIndex(const QString& name)
{
    for (int i = 0; i < m_indexDefs.size(); ++i)
        if (m_indexDefs[i].name.compare(name, Qt::CaseInsensitive) == 0) m_indexDefs.removeAt(i--);
}

void ClientDataSet::setIndexName(const QString& name)
{
    switchIndex(QString(), name);
}

// ---------------------------------------------------------------- copy

void ClientDataSet::copyDataFrom(ClientDataSet& source, CopyRows rows)
{
    if (&source == this) return;
    source.checkActive();
    source.fetchAll();
    Incoming in;
    std::vector<const Field*> srcFields;
    for (const auto& f : source.m_fields) {
        if (f->m_kind != FieldKind::Data) continue;
        int flags = f->m_flags;
        if (f->m_readOnly) flags |= remote::FlagReadOnly;
        if (f->m_required) flags |= remote::FlagRequired;
        in.fields.append({f->m_name, f->m_type, f->m_size, flags});
        srcFields.push_back(f.get());
    }
    auto take = [&](int row) { in.rows.append(source.m_rows[size_t(row)].values); };
    if (rows == CopyRows::Visible) {
        for (int row : source.m_view)
            take(row);
    } else {
        for (int i = 0; i < int(source.m_rows.size()); ++i) {
            const quint8 s = source.m_rows[size_t(i)].status;
            if (s != RowDeleted && s != RowDead) take(i);
        }
    }
    // The row being edited in the source counts with its posted values.
    checkBindable(in.fields);
    close();
    if (beforeOpen) beforeOpen(*this);
    m_moreToFetch = false;
    m_cursor = 0;
    activate(std::move(in), true);
}

// ---------------------------------------------------------------- views

// The storage row behind a view row; -1 for the new record in insert, -2 for none.
int ClientDataSet::rowAtView(int viewRow) const
{
    const int p = newRecordRow();
    if (p >= 0 && viewRow == p) return m_state == DataSetState::Insert ? -1 : -2;
    const int pos = p >= 0 && viewRow > p ? viewRow - 1 : viewRow;
    if (pos < 0 || pos >= int(m_view.size())) return -2;
    return m_view[size_t(pos)];
}

QVariant ClientDataSet::valueAt(int viewRow, int fieldIndex) const
{
    if (fieldIndex < 0 || fieldIndex >= fieldCount()) return {};
    const int row = rowAtView(viewRow);
    if (row == -2) return {};
    OverrideScope scope(m_override, row); // -1: the edit buffer
    return m_fields[size_t(fieldIndex)]->value();
}

QString ClientDataSet::textAt(int viewRow, int fieldIndex, bool displayText) const
{
    if (fieldIndex < 0 || fieldIndex >= fieldCount()) return {};
    const int row = rowAtView(viewRow);
    if (row == -2) return {};
    OverrideScope scope(m_override, row);
    const Field& f = *m_fields[size_t(fieldIndex)];
    return displayText ? f.displayText() : f.text();
}

} // namespace fennaro::dataset
