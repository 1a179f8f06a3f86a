// ClientDataSet: the change log, apply and reconcile.

#include "ClientDataSet.h"

#include <QSet>
#include <QUuid>

#include "DataValues.h"
#include "FilterExpr.h"
#include "RemoteErrors.h"

#include <algorithm>

#include "ClientDataSetParts.h"

namespace fennaro::dataset {
namespace {
// Whether the last reconcile merged a row with what another user stored (it is sent again at once).
thread_local bool t_merged = false;
} // namespace

using remote::FieldDesc;
using namespace detail;

// ---------------------------------------------------------------- change log

void ClientDataSet::addLogEntry(int row, DeltaKind kind, const QVariantList& original)
{
    // The row's log member is pointed at the new entry so that cancelRowChange and killLogEntry
    // can find it from the row, and m_liveLog counts the entries that have not been killed yet.
    LogEntry e;
    e.row = row;
    e.kind = kind;
    e.original = original;
    // A new row carries its own mark to the server, so a send whose answer was lost stores it once.
    if (kind == DeltaKind::Insert) e.token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_log.push_back(std::move(e));
    m_rows[size_t(row)].log = int(m_log.size()) - 1;
    ++m_liveLog;
}

// Killing leaves the entry in m_log, so the entry indexes that other rows hold stay valid;
// compactStorage erases dead entries later and renumbers the rows' log members.
void ClientDataSet::killLogEntry(int entry)
{
    // A row without an entry passes -1, and an entry that is already dead is ignored, so m_liveLog
    // is never decremented twice for one entry.
    if (entry < 0 || !m_log[size_t(entry)].live) return;
    m_log[size_t(entry)].live = false;
    m_log[size_t(entry)].original = QVariantList();
    m_rows[size_t(m_log[size_t(entry)].row)].log = -1;
    --m_liveLog;
}

// An inserted row cannot go back to a stored state, so it becomes RowDead with no values and is
// dropped at the next compactStorage. Any other logged row, modified or deleted, gets its
// first-read values back and becomes RowUnmodified. A row with no entry is left as it is.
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
    // A pending edit or insert is cancelled first, so the edit buffer is not left holding values
    // for a row whose change is being undone.
    checkActive();
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert) cancel();
    if (m_pos < 0) return;
    // The id is taken before the change is undone, so the rebuilt view can be positioned by it,
    // even when the current row was an insert that is now dead.
    const qint64 id = currentRowId();
    cancelRowChange(m_view[size_t(m_pos)]);
    beginReset();
    rebuildView(id);
    endReset();
}

void ClientDataSet::cancelUpdates()
{
    // Unlike revertRecord, this returns quietly on an inactive dataset instead of throwing.
    if (!active()) return;
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert) cancel();
    if (m_liveLog == 0) return;
    const qint64 id = currentRowId();
    // Each cancelRowChange kills its entry. The log, dead entries included, is then cleared as a
    // whole, and compactStorage removes the rows that became RowDead.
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
    // This accepts every logged change as the new stored state. A deleted row becomes RowDead and
    // any other logged row becomes RowUnmodified. The log is cleared before compactStorage, so
    // there is no entry left for it to renumber.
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
    // The scan stops the work early when no row is dead or deleted, so the view, the log and the
    // signals are left untouched.
    bool any = false;
    for (const Row& r : m_rows)
        any = any || r.status == RowDead || r.status == RowDeleted;
    if (!any) return;
    // newIndex maps each old row index to its new one, or to -1 for a dropped row. For rows [A,
    // B(dead), C] it is [0, -1, 1]. C moves to index 1, and a view [0, 2] becomes [0, 1].
    std::vector<int> newIndex(m_rows.size(), -1);
    size_t out = 0;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].status == RowDead || m_rows[i].status == RowDeleted) continue;
        newIndex[i] = int(out);
        // Rows are moved forward in place, so the surviving rows keep their relative order.
        if (out != i) m_rows[out] = std::move(m_rows[i]);
        ++out;
    }
    m_rows.resize(out);
    for (int& v : m_view)
        v = newIndex[size_t(v)];
    for (LogEntry& e : m_log)
        if (e.live) e.row = newIndex[size_t(e.row)];
    // Erasing the dead entries shifts the indexes of the entries that remain, so each logged row's
    // log member is set again from its new position. Rows whose entries were killed already hold
    // -1.
    m_log.erase(std::remove_if(m_log.begin(), m_log.end(), [](const LogEntry& e) { return !e.live; }), m_log.end());
    for (size_t i = 0; i < m_log.size(); ++i)
        m_rows[size_t(m_log[i].row)].log = int(i);
    // The row being edited is remapped as well, so the edit stays on the same row after it moves.
    if (m_editRow >= 0) m_editRow = newIndex[size_t(m_editRow)];
    touchRows();
}

QList<ClientDataSet::DeletedRow> ClientDataSet::deletedRows() const
{
    QList<DeletedRow> out;
    // Only live delete entries are reported. The counter c walks the data fields alone, so it
    // matches the storage column that original is indexed by.
    for (const LogEntry& e : m_log) {
        if (!e.live || e.kind != DeltaKind::Delete) continue;
        DeletedRow d;
        d.row = m_rows[size_t(e.row)].id;
        int c = 0;
        for (const auto& f : m_fields) {
            if (f->m_kind != FieldKind::Data) continue;
            // A field past the end of original is left out of the map instead of being reported as
            // null.
            if (c < e.original.size()) d.values.insert(f->m_name, e.original[c]);
            ++c;
        }
        out.append(std::move(d));
    }
    return out;
}

remote::Delta ClientDataSet::buildDelta() const
{
    remote::Delta d;
    // The field names are listed in storage order, the same order that oldValues and newValues
    // use.
    for (const auto& f : m_fields)
        if (f->m_kind == FieldKind::Data) d.fields.append(f->m_name);
    d.rows.reserve(m_liveLog);
    for (const LogEntry& e : m_log) {
        if (!e.live) continue;
        const Row& r = m_rows[size_t(e.row)];
        remote::DeltaRow dr;
        dr.kind = e.kind;
        dr.row = r.id;
        // Only inserts carry a token, because addLogEntry creates one for inserts alone.
        dr.token = e.token;
        // An insert sends no old values and a delete sends no new values.
        if (e.kind != DeltaKind::Insert) dr.oldValues = e.original;
        if (e.kind != DeltaKind::Delete) dr.newValues = r.values;
        // For a modify, one flag per data column tells the server which values differ from those
        // first read, compared with sameValue.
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
    // With nothing logged, the method returns 0 before it needs a provider.
    if (m_liveLog == 0) return 0;
    if (m_providerName.isEmpty() || !m_server)
        throw DataSetError(QStringLiteral("%1: no provider to apply the changes to").arg(objectName()));
    remote::ApplyResult result =
        m_server->apply(m_providerName, m_commandText, m_params.toValues(), buildDelta(), maxErrors);
    // The larger of the reported count and the listed errors is taken, so a server that reports
    // more errors than it lists still counts as failed.
    int errors = qMax(result.errorCount, int(result.errors.size()));
    // A merge is saved on the same click: every merge the person chooses is sent again, also when
    // the sent merge meets a still newer change of another person. The bound only stops a handler
    // that merges by itself against a server that refuses every time.
    constexpr int kMaxMergeSends = 50;
    bool reconciled = false;
    int mergesSent = 0;
    // Each round reconciles the latest errors. A new send happens only when the handler chose
    // Merge for at least one row (t_merged, set by reconcile), something is still logged and the
    // resend limit is not reached. For example, one refused row that is merged and then accepted
    // ends the loop with errors 0 and mergesSent 1.
    while (errors > 0) {
        reconciled = true;
        reconcile(result.errors);
        if (!t_merged || m_liveLog == 0 || mergesSent == kMaxMergeSends) break;
        result = m_server->apply(m_providerName, m_commandText, m_params.toValues(), buildDelta(), maxErrors);
        errors = qMax(result.errorCount, int(result.errors.size()));
        reconciled = false;
        ++mergesSent;
    }
    if (errors == 0) {
        // Server keys replace the temporary ones of new rows; values the server keeps on a saved
        // row (a change stamp) replace the ones read.
        QHash<qint64, int> saved;
        QSet<qint64> inserted;
        for (const LogEntry& e : m_log) {
            if (!e.live || e.kind == DeltaKind::Delete) continue;
            saved.insert(m_rows[size_t(e.row)].id, e.row);
            if (e.kind == DeltaKind::Insert) inserted.insert(m_rows[size_t(e.row)].id);
        }
        bool keysChanged = false;
        // A value is applied only to a row that was sent and still exists, and only to a data
        // field. The value goes into the row's values; the row id is not changed.
        for (const remote::KeyAssignment& k : result.keys) {
            const auto it = saved.constFind(k.row);
            Field* f = findField(k.field);
            if (it == saved.constEnd() || !f || f->m_kind != FieldKind::Data) continue;
            QVariant v = k.value;
            // A value the field cannot convert is stored as the server sent it.
            try {
                v = f->convert(v);
            } catch (const DataSetError&) {
            }
            m_rows[size_t(*it)].values[f->m_storage] = v;
            keysChanged = keysChanged || inserted.contains(k.row);
        }
        // The log is merged only after the server values are in place, so the rows become
        // unmodified with those values as their stored state.
        mergeChangeLog();
        touchRows();
        // A merge took the other person's values into fields this person did not change: the
        // controls show what is stored now.
        if (keysChanged || mergesSent > 0) {
            beginReset();
            rebuildView(currentRowId());
            endReset();
        } else if (!m_controlsDisabled) {
            // A saved row with a value the server gave shows it.
            for (const remote::KeyAssignment& k : result.keys)
                if (const auto it = saved.constFind(k.row); it != saved.constEnd())
                    if (const int pos = viewPosOf(k.row); pos >= 0) emit rowChanged(pos);
        }
    } else if (!reconciled) {
        reconcile(result.errors);
    }
    // afterApply runs on success and on failure alike, after any reconcile.
    if (afterApply) afterApply(*this);
    return errors;
}

void ClientDataSet::reconcile(const QList<remote::RowError>& errors)
{
    // The flag is reset on every call, so applyUpdates reads only what this reconcile decided.
    bool& merged = t_merged;
    merged = false;
    QHash<qint64, int> byId;
    // byId maps a row id to its live entry, so each error can find the entry of the row it refers
    // to.
    for (size_t i = 0; i < m_log.size(); ++i)
        if (m_log[i].live) byId.insert(m_rows[size_t(m_log[i].row)].id, int(i));
    bool cancelled = false, refresh = false;
    for (const remote::RowError& err : errors) {
        const auto it = byId.constFind(err.row);
        // An error for a row that has no live entry is ignored.
        if (it == byId.constEnd()) continue;
        const int entry = *it;
        const int row = m_log[size_t(entry)].row;
        // An earlier error in the same list may already have cancelled this row, so a second error
        // for the same row is skipped.
        if (!m_log[size_t(entry)].live) continue;
        ReconcileRow access(this, row, entry, m_log[size_t(entry)].kind);
        const ReconcileError re{err.code, err.message, err.kind, err.row, err.current};
        // Without a handler the action is Skip, and the row's change stays in the log.
        ReconcileAction action = ReconcileAction::Skip;
        if (onReconcileError) {
            // While the handler runs, the fields read the refused row.
            OverrideScope scope(m_override, row);
            action = onReconcileError(*this, re, access);
        }
        // Abort leaves the remaining errors unhandled and clears merged, so applyUpdates does not
        // send again.
        if (action == ReconcileAction::Abort) {
            merged = false; // the save stops here
            break;
        }
        merged = merged || action == ReconcileAction::Merge;
        if (action == ReconcileAction::Cancel || action == ReconcileAction::Refresh) {
            // The status is read before cancelRowChange, which changes it. An inserted row becomes
            // dead and takes no server values.
            const bool modified = m_rows[size_t(row)].status != RowInserted;
            cancelRowChange(row);
            // Given up: the row shows what is stored now, not what was first read.
            if (modified)
                for (auto c = err.current.cbegin(); c != err.current.cend(); ++c) {
                    const Field* f = findField(c.key());
                    // Names the dataset does not know, non-data fields and values that fail to
                    // convert are skipped, and those fields keep the values that cancelRowChange
                    // restored.
                    if (!f || f->m_kind != FieldKind::Data) continue;
                    try {
                        m_rows[size_t(row)].values[f->m_storage] = f->convert(c.value());
                    } catch (const DataSetError&) {
                    }
                }
            cancelled = true;
            refresh = refresh || action == ReconcileAction::Refresh;
        }
    }
    // The view is rebuilt once, after all errors, instead of once per cancelled row.
    if (cancelled) {
        beginReset();
        rebuildView(currentRowId());
        endReset();
    }
    // Re-reading would lose the changes still in the log, so only when none is left.
    if (refresh && m_liveLog == 0) this->refresh();
}

std::optional<QVariant> ReconcileError::currentValue(const QString& fieldName) const
{
    // The search ignores case and returns nullopt for an absent field, which tells it apart from a
    // field that is present with a null value.
    for (auto it = current.cbegin(); it != current.cend(); ++it)
        if (it.key().compare(fieldName, Qt::CaseInsensitive) == 0) return it.value();
    return std::nullopt;
}

QVariant ReconcileRow::value(const QString& fieldName) const
{
    // The value comes from the row's current values through rowValue, so it reflects any earlier
    // setValue.
    const Field& f = m_ds->fieldByName(fieldName);
    return m_ds->rowValue(m_row, f);
}

QVariant ReconcileRow::oldValue(const QString& fieldName) const
{
    const Field& f = m_ds->fieldByName(fieldName);
    // Non-data fields and inserted rows have no first-read value, so a null QVariant is returned;
    // an index past the end of original also gives a null value.
    if (f.m_kind != FieldKind::Data || m_kind == DeltaKind::Insert) return QVariant();
    return m_ds->m_log[size_t(m_log)].original.value(f.m_storage);
}

void ReconcileRow::setValue(const QString& fieldName, const QVariant& value)
{
    Field& f = m_ds->fieldByName(fieldName);
    if (f.m_kind != FieldKind::Data) return;
    // The conversion can throw DataSetError, and then the row is left unchanged.
    m_ds->m_rows[size_t(m_row)].values[f.m_storage] = f.convert(value);
    m_ds->touchRows();
}

void ReconcileRow::setOldValue(const QString& fieldName, const QVariant& value)
{
    Field& f = m_ds->fieldByName(fieldName);
    if (f.m_kind != FieldKind::Data || m_kind == DeltaKind::Insert) return;
    // This changes the baseline that buildDelta sends as oldValues and compares against for the
    // changed flags, so a merged row can be sent again against the values another user stored.
    m_ds->m_log[size_t(m_log)].original[f.m_storage] = f.convert(value);
}

} // namespace fennaro::dataset
