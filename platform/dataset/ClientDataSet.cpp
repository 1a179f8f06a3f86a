/*
 * Keeps an in-memory table filled from a remote server in packets, with a cursor, an edit buffer,
 * a change log, and a filtered, sortable view whose signals keep attached views in step. open
 * fetches the first packet and activate binds its columns to the fields, loads the rows (and, for
 * a loaded file, its change log) and builds the view; getNextPacket and fetchAll append later
 * packets through the same column map. Rows live in m_rows by index, m_view lists the visible ones
 * in order, and m_pos is a position in m_view. Edits go to m_buffer until post writes them back
 * and logs them, or cancel drops them.
 */
#include "ClientDataSet.h"
#include "ClientDataSetParts.h"

#include "DataValues.h"
#include "FilterExpr.h"
#include "RemoteErrors.h"

#include <algorithm>

namespace fennaro::dataset {

using remote::FieldDesc;
using namespace detail;

// ---------------------------------------------------------------- construction

namespace {
// A function-local static, so every dataset shares one hook; an empty function means there is no
// hook.
std::function<void(ClientDataSet*)>& datasetMadeHook()
{
    static std::function<void(ClientDataSet*)> hook;
    return hook;
}
} // namespace

// Replacing the hook affects only datasets built afterwards.
void ClientDataSet::setMadeHook(std::function<void(ClientDataSet*)> hook)
{
    datasetMadeHook() = std::move(hook);
}

ClientDataSet::ClientDataSet(QObject* parent) : QObject(parent)
{
    // The hook runs last, so it sees the object with its parent set; with this constructor the
    // name is still empty.
    if (datasetMadeHook()) datasetMadeHook()(this);
}

ClientDataSet::ClientDataSet(const QString& name, QObject* parent) : QObject(parent)
{
    // The name is set before the hook runs, so the hook can go by it.
    setObjectName(name);
    if (datasetMadeHook()) datasetMadeHook()(this);
}

ClientDataSet::~ClientDataSet() = default;

// The text is parsed each time it is set, so the parameter list always follows the latest text.
void ClientDataSet::setCommandText(const QString& text)
{
    m_commandText = text;
    m_params.parseCommandText(text);
}

// ---------------------------------------------------------------- open and close

void ClientDataSet::checkActive() const
{
    if (!active()) throw DataSetError(QStringLiteral("%1: the dataset is not open").arg(objectName()));
}

// The active check comes first, so a closed dataset reports "not open" rather than read-only.
void ClientDataSet::checkCanModify() const
{
    checkActive();
    if (m_readOnly)
        throw DataSetError(
            DataSetError::text("string.dataReadOnly", "These data are read-only and cannot be changed."));
}

void ClientDataSet::open()
{
    // Opening an open dataset does nothing. beforeOpen runs before the server is asked, so it can
    // still set parameters.
    if (active()) return;
    if (m_providerName.isEmpty())
        throw DataSetError(QStringLiteral("%1: no provider and no data to open").arg(objectName()));
    if (!m_server) throw DataSetError(QStringLiteral("%1: no remote server to open from").arg(objectName()));
    if (beforeOpen) beforeOpen(*this);
    remote::DataPacket packet = m_server->open(m_providerName, m_commandText, m_params.toValues(), m_packetRecords);
    // Output parameters are taken before the rows are bound, so they are set even when binding
    // fails.
    m_params.assignOutputs(packet.outParams);
    Incoming in;
    in.fields = std::move(packet.fields);
    in.rows = std::move(packet.rows);
    m_moreToFetch = !packet.eof;
    // A cursor is kept only while the server has more rows; at end of data it is 0.
    m_cursor = packet.eof ? 0 : packet.cursor;
    try {
        activate(std::move(in), true);
    } catch (...) {
        // When binding fails, the server's open cursor is closed before the error goes on, so it
        // is not left open on the server.
        dropServerCursor();
        throw;
    }
}

// The whole load happens inside one reset. On any error the rows are cleared, dynamic fields
// removed, the state made Inactive and the reset closed, so views never see a half-loaded table.
void ClientDataSet::activate(Incoming&& in, bool fireOpenEvents)
{
    beginReset();
    try {
        clearData();
        const std::vector<int> colMap = bindDataFields(in.fields);
        // The map is the identity when it has one entry per packet column and each entry points at
        // its own index. Fields A,B,C bound in packet order give {0,1,2}; a dataset that declares
        // B first gives {1,0,2}, and each row is then copied column by column.
        bool identity = int(colMap.size()) == in.fields.size();
        for (size_t i = 0; identity && i < colMap.size(); ++i)
            identity = colMap[i] == int(i);
        m_colMap = colMap;
        m_colIdentity = identity;
        // The status, originals and tokens lists are indexed relative to this first row.
        const int firstRow = int(m_rows.size());
        appendRows(std::move(in.rows), colMap, identity);
        // Change log of a loaded file.
        if (!in.status.isEmpty()) {
            // Pairs of (log sequence, row); a missing sequence counts as 0.
            std::vector<std::pair<int, int>> order;
            for (int i = 0; i < in.status.size(); ++i) {
                Row& r = m_rows[size_t(firstRow + i)];
                r.status = in.status[i];
                if (r.status != RowUnmodified) order.emplace_back(in.logOrder.value(i), firstRow + i);
            }
            // Sorting by sequence, then by row, re-creates the log entries in the order they were
            // recorded.
            std::stable_sort(order.begin(), order.end());
            for (const auto& [seq, row] : order) {
                Row& r = m_rows[size_t(row)];
                const QVariantList& orig = in.originals[row - firstRow];
                QVariantList mapped;
                // Inserted rows have no originals. Others map their originals through the same
                // column map as the row values.
                if (r.status != RowInserted) {
                    mapped.reserve(m_dataColumns);
                    for (int c = 0; c < m_dataColumns; ++c)
                        mapped.append(orig.value(colMap[size_t(c)]));
                }
                // Every status other than Inserted or Modified is logged as a delete.
                const DeltaKind kind = r.status == RowInserted   ? DeltaKind::Insert
                                       : r.status == RowModified ? DeltaKind::Modify
                                                                 : DeltaKind::Delete;
                addLogEntry(row, kind, mapped);
                // A kept new row keeps the mark it was first sent with.
                if (const QString token = in.tokens.value(row - firstRow);
                    kind == DeltaKind::Insert && !token.isEmpty())
                    m_log.back().token = token;
            }
        }
        // Browse is set before the filter and index are bound.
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
    // The cursor goes to the first row with bof set; eof is set only when the view is empty.
    rebuildView(0);
    m_pos = m_view.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.empty();
    touchRows();
    endReset();
    // refresh passes false and fires its own scroll event after restoring the position.
    if (fireOpenEvents) {
        if (afterOpen) afterOpen(*this);
        if (afterScroll) afterScroll(*this);
    }
}

// Row ids keep counting from m_nextRowId, which clearData leaves alone, so ids are not reused
// across loads. An identity map with the right width moves the list in; otherwise each data column
// copies its source, and a negative or out-of-range source gives null. With map {0,1,2}, the row
// [x] becomes [x, null, null].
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
    // shrink_to_fit releases the memory of a large previous load.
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
    // -3 is the key activeRowKey gives when there is no record.
    m_calcKey = -3;
    // The state, fields and server cursor are left to the caller.
    touchRows();
}

void ClientDataSet::dropServerCursor()
{
    // The server forgets the cursor with the session anyway; a failure here must not stop what closes it.
    if (m_moreToFetch && m_server) {
        try {
            m_server->closeCursor(m_cursor);
        } catch (const remote::RemoteError&) {
        }
    }
    m_moreToFetch = false;
    m_cursor = 0;
}

void ClientDataSet::close()
{
    if (!active()) return;
    if (beforeClose) beforeClose(*this);
    // The cursor is dropped before the reset, and the sort keys are cleared, so the next open
    // starts without an index.
    dropServerCursor();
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
    // Only a persistent data field counts, and the check runs before close, so a refusal leaves an
    // open dataset as it was.
    bool any = false;
    for (const auto& f : m_fields)
        any = any || (f->m_persistent && f->m_kind == FieldKind::Data);
    if (!any) throw DataSetError(QStringLiteral("%1: no fields to create the dataset with").arg(objectName()));
    close();
    if (beforeOpen) beforeOpen(*this);
    // With no server cursor, activate's fetch loop is skipped and the table starts empty.
    m_moreToFetch = false;
    Incoming in;
    // Every data field, persistent or not, becomes a column.
    for (const auto& f : m_fields)
        if (f->m_kind == FieldKind::Data) in.fields.append({f->m_name, f->m_type, f->m_size, f->m_flags});
    activate(std::move(in), true);
}

// Pending edits are cancelled, and the rows and the change log are discarded together, so nothing
// is left to apply. The dataset stays open in its current state.
void ClientDataSet::emptyDataSet()
{
    checkActive();
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert) cancel();
    dropServerCursor();
    beginReset();
    const DataSetState keep = m_state;
    clearData();
    m_state = keep;
    endReset();
}

// Pending edits are posted or cancelled first, and unapplied changes forbid a refresh. Without a
// provider the refresh silently does nothing.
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
    // The key values of the current row are saved before the reload, so the same record can be
    // found again.
    for (const auto& f : m_fields) {
        if (f->m_kind != FieldKind::Data || !f->isKey()) continue;
        keyNames.append(f->m_name);
        keyValues.append(f->value());
    }
    const int oldRecNo = recNo();
    if (beforeScroll) beforeScroll(*this);
    dropServerCursor();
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
    // The position is restored by key only when all key fields are still there and the first key
    // value is not null. The view is searched from the top, and the first row whose every key
    // compares equal is taken.
    if (!keys.empty() && keys.size() == size_t(keyValues.size()) && !keyValues.first().isNull()) {
        for (size_t i = 0; i < m_view.size() && pos < 0; ++i) {
            bool same = true;
            for (size_t k = 0; k < keys.size() && same; ++k)
                same = compareValues(m_rows[size_t(m_view[i])].values[keys[k]->m_storage], keyValues[int(k)]) == 0;
            if (same) pos = int(i);
        }
    }
    // Otherwise the old record number, which counts from 1, is clamped into the view: number 12
    // with only 5 rows left gives position 4.
    if (pos < 0 && !m_view.empty()) pos = qBound(0, oldRecNo - 1, int(m_view.size()) - 1);
    m_pos = pos;
    m_bof = m_pos <= 0;
    m_eof = m_view.empty();
    emit currentChanged(m_pos);
    if (afterScroll) afterScroll(*this);
}

// Runs the command for its output parameters only; no rows are read and the dataset need not be
// open.
void ClientDataSet::execute()
{
    if (m_providerName.isEmpty() || !m_server)
        throw DataSetError(QStringLiteral("%1: no provider to execute on").arg(objectName()));
    const QList<remote::ParamValue> out = m_server->execute(m_providerName, m_commandText, m_params.toValues());
    m_params.assignOutputs(out);
}

// Returns the number of rows received: 0 when the server has no more, there is no server, or the
// dataset is closed.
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
    // With an index, new rows may land anywhere, so the whole view is rebuilt around the current
    // row's id.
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
    // When a new record is shown at the end, the appended rows go after it: with 10 rows and the
    // new record at 10, they start at 11.
    const int at = shownRow(int(m_view.size()));
    if (!m_controlsDisabled) emit rowsAboutToBeInserted(at, at + int(added.size()) - 1);
    m_view.insert(m_view.end(), added.begin(), added.end());
    // An empty view gets its cursor on the first fetched row.
    if (m_pos < 0) {
        m_pos = 0;
        m_bof = true;
    }
    m_eof = false;
    if (!m_controlsDisabled) emit rowsInserted(at, at + int(added.size()) - 1);
}

void ClientDataSet::fetchAll()
{
    // The active check also stops the loop if a callback closes the dataset.
    while (m_moreToFetch && active())
        getNextPacket();
}

void ClientDataSet::detachFromProvider()
{
    // Every remaining row is fetched first, so the table is complete once the server is forgotten.
    if (active()) fetchAll();
    m_providerName.clear();
    m_server = nullptr;
}

// ---------------------------------------------------------------- view notifications

void ClientDataSet::touchRows()
{
    // A new m_gen makes ensureCalc recompute; both counters only ever go up.
    ++m_gen;
    ++m_lookupStamp;
}

// The view row of a cursor position: positions at or after a shown new record move one down.
int ClientDataSet::shownRow(int viewPos) const
{
    const int p = newRecordRow();
    // With the new record at 3, position 2 stays 2 and position 3 becomes 4.
    return p >= 0 && viewPos >= p ? viewPos + 1 : viewPos;
}

void ClientDataSet::showNewRecord()
{
    // The insert position is clamped into the view, and the flag changes between the two signals,
    // so models see the row count change inside the insertion.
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
    // Does nothing when no new record is shown.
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
    // Calls nest: only the call that brings the count back to 0 fires a full reset, since views
    // missed every change meanwhile. A call at 0 does nothing.
    if (m_controlsDisabled > 0 && --m_controlsDisabled == 0) {
        emit aboutToReset();
        emit reset();
    }
}

// ---------------------------------------------------------------- values

const QVariantList* ClientDataSet::activeRecord() const
{
    const bool editing = m_state == DataSetState::Edit || m_state == DataSetState::Insert;
    // An override row, set while reading another row, wins. When it is the row being edited, the
    // buffer is returned, so calculations see unposted edits.
    if (m_override >= 0) {
        if (editing && m_state == DataSetState::Edit && m_override == m_editRow) return &m_buffer;
        return &m_rows[size_t(m_override)].values;
    }
    if (editing) return &m_buffer;
    if (m_pos >= 0 && m_pos < int(m_view.size())) return &m_rows[size_t(m_view[size_t(m_pos)])].values;
    return nullptr;
}

// Mirrors activeRecord as a cache key: -2 for the edit buffer, a row index for a stored row, -3
// for no record.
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
        // Inside onCalcFields the cache is read as it stands, so reading one calculated field from
        // another does not start the calculation again.
        if (!m_inCalc) ensureCalc();
        return m_calcValues.value(f.m_storage);
    case FieldKind::Lookup:
        return lookupFieldValue(f);
    }
    return QVariant();
}

QVariant ClientDataSet::rowValue(int row, const Field& f) const
{
    // Data values are read straight from the row; calculated and lookup fields need the row made
    // active through m_override.
    if (f.m_kind == FieldKind::Data) return m_rows[size_t(row)].values.value(f.m_storage);
    OverrideScope scope(m_override, row);
    return fieldValue(f);
}

// Gives null when the target is missing or closed, a key field is missing or is this field, a key
// value is null or an empty string, a target field is missing, or no target row matches. Otherwise
// it returns the result field of the matching target row.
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

// The cache holds while the active row key and m_gen are unchanged. It is first reset to
// m_calcColumns nulls; with no record, no handler or no columns, it stays null. The handler fills
// it through setFieldValue, and m_override is restored afterwards, also on error.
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
    // The row is the override row, else the current view row; during an insert there is no old
    // value, and during an edit it is the edited row.
    int row = m_override >= 0 ? m_override : (m_pos >= 0 && m_pos < int(m_view.size()) ? m_view[size_t(m_pos)] : -1);
    if (m_override < 0 && m_state == DataSetState::Insert) return QVariant();
    if (m_override < 0 && m_state == DataSetState::Edit) row = m_editRow;
    if (row < 0) return QVariant();
    const Row& r = m_rows[size_t(row)];
    // A modified or deleted row keeps its values from before the first change in its log entry,
    // while an inserted row had none.
    if (r.log >= 0 && (r.status == RowModified || r.status == RowDeleted))
        return m_log[size_t(r.log)].original.value(f.m_storage);
    if (r.status == RowInserted) return QVariant();
    return r.values.value(f.m_storage);
}

// The checks run in order: calculation writes, then data fields only, edit or insert mode,
// read-only, conversion, length, and validation. Only then is the value stored. A string field of
// size 10 refuses an 11-character text.
void ClientDataSet::setFieldValue(Field& f, const QVariant& value)
{
    if (f.m_kind == FieldKind::Calculated && m_inCalc) {
        // A result the field cannot hold (a date beyond the calendar, a sum too large to be exact) leaves
        // it empty: calculating runs while grids draw, where a refusal would come back with every paint.
        try {
            m_calcValues[f.m_storage] = f.convert(value);
        } catch (const FieldValueError&) {
            m_calcValues[f.m_storage] = QVariant();
        }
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
        throw DataSetError(
            DataSetError::text("string.feltKanIkkeAendres", "The field \"%1\" cannot be changed.").arg(f.caption()));
    const QVariant v = f.convert(value);
    if (f.m_size > 0 && (f.m_type == FieldType::String) && v.toString().size() > f.m_size)
        throw DataSetError(DataSetError::text("string.feltTekstForLang",
                                              "The text in the field \"%1\" may be at most %2 characters long.")
                               .arg(f.caption())
                               .arg(f.m_size));
    if (f.onValidate) f.onValidate(f, v);
    m_buffer[f.m_storage] = v;
    m_modified = true;
    // Calculated values depend on the buffer, so they are invalidated too.
    ++m_gen;
    // During an insert the signal names the new record's view row.
    if (!m_controlsDisabled) emit recordChanged(m_state == DataSetState::Insert ? newRecordRow() : m_pos, f.m_name);
    if (f.onChange) f.onChange(f);
}

// ---------------------------------------------------------------- editing

UpdateStatus ClientDataSet::updateStatus() const
{
    // In insert mode the answer is Inserted even before post.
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
    // An empty view starts a new record instead.
    if (m_view.empty()) {
        append();
        return;
    }
    if (beforeEdit) beforeEdit(*this);
    // m_editRow is an index into m_rows, not a view position, so it stays valid when the view
    // changes.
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
    // A pending edit is posted, or an untouched new record cancelled, before a new one starts.
    checkBrowseMode();
    beginNewRecord(false);
}

void ClientDataSet::append()
{
    checkCanModify();
    checkBrowseMode();
    // Every row is fetched first, so the end is the true end of the data.
    fetchAll();
    beginNewRecord(true);
}

// Insert and append differ only in where the new record will stand.
void ClientDataSet::beginNewRecord(bool atEnd)
{
    if (beforeInsert) beforeInsert(*this);
    if (beforeScroll) beforeScroll(*this);
    // Append places the record after the last row; insert places it at the cursor, or at 0 with no
    // cursor.
    m_insertPos = atEnd ? int(m_view.size()) : (m_pos < 0 ? 0 : m_pos);
    m_buffer = QVariantList();
    m_buffer.resize(m_dataColumns);
    m_editRow = -1;
    m_state = DataSetState::Insert;
    ++m_gen;
    showNewRecord();
    try {
        // onNewRecord may set defaults. If it fails, the shown row is taken away and the dataset
        // is back in browse.
        if (onNewRecord) onNewRecord(*this);
    } catch (...) {
        hideNewRecord();
        m_state = DataSetState::Browse;
        m_buffer.clear();
        ++m_gen;
        if (!m_controlsDisabled) emit currentChanged(m_pos);
        throw;
    }
    // Cleared after the defaults, so a record only given defaults counts as untouched and
    // checkBrowseMode cancels it.
    m_modified = false;
    if (afterInsert) afterInsert(*this);
    if (afterScroll) afterScroll(*this);
}

void ClientDataSet::appendRecord(const QVariantList& values)
{
    append();
    try {
        // Values go to fields by index; a non-data field's value is skipped but still takes its
        // place. Any failure cancels the record.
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
        // An edit that changed nothing is cancelled, so it leaves no log entry.
        if (same) {
            cancel();
            return;
        }
    }
    if (beforePost) beforePost(*this);
    for (const auto& f : m_fields) {
        // Auto keys are exempt because they receive temporary keys below; an empty string counts
        // as missing.
        if (f->m_kind != FieldKind::Data || !f->m_required || f->isAutoKey()) continue;
        const QVariant& v = m_buffer[f->m_storage];
        if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty()))
            throw FieldValueError(f->caption(), QString(), FieldValueError::Kind::Required);
    }
    if (m_state == DataSetState::Edit) {
        const int row = m_editRow;
        Row& r = m_rows[size_t(row)];
        // Only the first change of an unmodified row is logged, with the values it had then. Later
        // edits reuse that entry, and an inserted row stays Inserted.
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
        // The posted row is added at the end of m_rows, with a new id; where it shows depends only
        // on m_view.
        Row r;
        r.values = std::move(m_buffer);
        r.id = m_nextRowId++;
        r.status = RowInserted;
        m_rows.push_back(std::move(r));
        const int row = int(m_rows.size()) - 1;
        // An insert has no original values.
        addLogEntry(row, DeltaKind::Insert, {});
        m_buffer.clear();
        m_state = DataSetState::Browse;
        m_modified = false;
        touchRows();
        // Without an index the row goes to the insert position, clamped to the view; with one it
        // goes to its sorted place.
        if (passesFilter(row)) {
            const int pos = m_sortKeys.empty() ? qBound(0, m_insertPos, int(m_view.size())) : sortedPosition(row);
            // When the placeholder stands exactly there, it becomes the real row and only
            // rowChanged is needed.
            if (newRecordRow() == pos) {
                // The row views already show becomes the posted one.
                m_newRowShown = false;
                m_view.insert(m_view.begin() + pos, row);
                if (!m_controlsDisabled) emit rowChanged(pos);
            } else {
                const int shown = newRecordRow();
                if (shown >= 0 && !m_controlsDisabled) emit rowAboutToMove(shown, pos);
                hideNewRecord();
                if (!m_controlsDisabled) emit rowsAboutToBeInserted(pos, pos);
                m_view.insert(m_view.begin() + pos, row);
                if (!m_controlsDisabled) emit rowsInserted(pos, pos);
            }
            moveTo(pos);
        } else {
            // A new row outside the filter is stored and logged but not shown; the cursor stays
            // where it was.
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
    // Sorted by name as [Ann, Bo, Eva], editing Bo to Zed at 1: without Bo the sorted place is 2,
    // so rowAboutToMove(1, 2) fires, then the removal and the insert give [Ann, Eva, Zed] with the
    // cursor at 2.
    if (keep && !m_controlsDisabled) {
        // Where the row goes, told first: a model moves it, and what stood on it moves along.
        m_view.erase(m_view.begin() + oldPos);
        const int to = sortedPosition(row);
        m_view.insert(m_view.begin() + oldPos, row);
        emit rowAboutToMove(oldPos, to);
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
        // A row that left the filter is only removed, and the cursor goes to the position it had.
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
    // Read before the reset below; an edit that changed nothing sends no row signal.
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
        // An untouched new record is cancelled rather than posted as an empty row.
        if (m_modified)
            post();
        else
            cancel();
    }
}

void ClientDataSet::deleteRecord()
{
    checkCanModify();
    // Deleting during an insert only drops the new record.
    if (m_state == DataSetState::Insert) {
        cancel();
        return;
    }
    if (m_state == DataSetState::Edit) {
        // A pending edit is dropped without the cancel events.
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
    // An inserted row never reached the server, so its log entry goes and its values are freed. A
    // modified row's entry turns into a delete and keeps its originals. An unmodified row gets a
    // delete entry holding its values.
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
    // The row stays in m_rows; only its place in the view goes.
    m_view.erase(m_view.begin() + pos);
    if (!m_controlsDisabled) emit rowsRemoved(pos, pos);
    touchRows();
    // The cursor stays at the same position, which now holds the row that followed.
    moveTo(pos);
    m_bof = m_pos <= 0;
    m_eof = m_view.empty();
    if (afterDelete) afterDelete(*this);
    if (afterScroll) afterScroll(*this);
}

} // namespace fennaro::dataset

#include "moc_ClientDataSet.cpp"
