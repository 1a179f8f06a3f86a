// ClientDataSet: the view of its rows (filter, index), data copy, and what the grids read.

#include "ClientDataSet.h"

#include "DataValues.h"
#include "FilterExpr.h"
#include "RemoteErrors.h"

#include <algorithm>

#include "ClientDataSetParts.h"

namespace fennaro::dataset {

using remote::FieldDesc;
using namespace detail;

// ---------------------------------------------------------------- view, filter, index

void ClientDataSet::rebuildView(qint64 keepRowId)
{
    // Rebuilds m_view as the storage indices of the rows that are shown, then puts the cursor
    // back. The old position is kept before m_view is cleared, because it is the fallback when the
    // kept row is gone.
    const int oldPos = m_pos;
    m_view.clear();
    m_view.reserve(m_rows.size());
    for (int i = 0; i < int(m_rows.size()); ++i) {
        const quint8 s = m_rows[size_t(i)].status;
        // Deleted and dead rows never reach the view, whatever the filter says.
        if (s == RowDeleted || s == RowDead) continue;
        if (passesFilter(i)) m_view.push_back(i);
    }
    // With no sort keys the view stays in storage order. The stable sort keeps storage order among
    // rows that are equal on every key.
    if (!m_sortKeys.empty())
        std::stable_sort(m_view.begin(), m_view.end(), [this](int a, int b) { return rowLess(a, b); });
    int pos = viewPosOf(keepRowId);
    // If the kept row is not shown any more, the old position is clamped into the new view. For
    // example, an old position of 7 with 5 rows left gives 4, and an empty view gives -1.
    if (pos < 0) pos = m_view.empty() ? -1 : qBound(0, oldPos, int(m_view.size()) - 1);
    m_pos = pos;
    // m_bof is also true when the view is empty (pos -1), while m_eof is only set for an empty
    // view.
    m_bof = m_pos <= 0;
    m_eof = m_view.empty();
    touchRows();
}

bool ClientDataSet::passesFilter(int row) const
{
    // Unfiltered shows every row. When filtered, the predicate is checked first and must pass, and
    // then the expression; a missing or empty expression accepts the row.
    if (!m_filtered) return true;
    if (m_filterPredicate && !m_filterPredicate(FilterRow(this, row))) return false;
    if (!m_filterExpr || m_filterExpr->isEmpty()) return true;
    return m_filterExpr->matches(*this, row,
                                 m_filterOptions & FilterCaseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
}

bool ClientDataSet::rowLess(int a, int b) const
{
    // Keys are compared in order and the first one that differs decides; a descending key flips
    // the result. Rows equal on all keys compare false, which gives the strict ordering that
    // stable_sort and upper_bound need.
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
    // m_view must already be sorted by rowLess. upper_bound returns the slot after every row equal
    // to this one, so an equal row goes last among its equals; the result is in 0..view size.
    const auto it = std::upper_bound(m_view.begin(), m_view.end(), row, [this](int a, int b) { return rowLess(a, b); });
    return int(it - m_view.begin());
}

void ClientDataSet::bindFilter()
{
    if (m_filterExpr && active()) m_filterExpr->bind(*this);
}

void ClientDataSet::bindIndex()
{
    // The keys are cleared first, so an inactive dataset, or a name that throws below, is left
    // with no sort keys; switchIndex rebinds the old index in that case.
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
        // A key is descending, or case-insensitive, when the index option says so for all fields
        // or when its name is listed in the matching per-field list.
        m_sortKeys.push_back({f.m_index, (def.options & IndexDescending) || containsName(desc, n),
                              (def.options & IndexCaseInsensitive) || containsName(ci, n)});
    }
}

QVariant FilterRow::value(const QString& fieldName) const
{
    return m_ds->rowValue(m_row, m_ds->fieldByName(fieldName));
}

// A new filter moves the cursor: to the first row it shows, with the scroll events, so the
// details of the row left are saved and closed before and those of the row shown follow after.
void ClientDataSet::refilterToFirst()
{
    beginReset();
    // The cursor is then forced to the first shown row, whatever position rebuildView chose.
    rebuildView(0);
    m_pos = m_view.empty() ? -1 : 0;
    m_bof = true;
    endReset();
    if (afterScroll) afterScroll(*this);
}

void ClientDataSet::setFilterPredicate(std::function<bool(const FilterRow&)> predicate)
{
    // The flag is taken before anything changes: only an active, filtered dataset shows a
    // different set of rows, so only then do the scroll events and the refilter run.
    const bool moves = active() && m_filtered;
    if (active()) checkBrowseMode();
    if (moves && beforeScroll) beforeScroll(*this);
    m_filterPredicate = std::move(predicate);
    if (moves) refilterToFirst();
}

void ClientDataSet::setFilter(const QString& text)
{
    // The text is parsed, and bound when active, before any member changes, so if either step
    // throws, the old text and expression stay in force.
    auto expr = std::make_unique<FilterExpr>(FilterExpr::parse(text));
    if (active()) {
        checkBrowseMode();
        expr->bind(*this);
    }
    const bool moves = active() && m_filtered;
    if (moves && beforeScroll) beforeScroll(*this);
    m_filterText = text;
    m_filterExpr = std::move(expr);
    if (moves) refilterToFirst();
}

void ClientDataSet::setFiltered(bool on)
{
    if (m_filtered == on) return;
    // Turning the filter on without an expression parses the stored filter text at that point.
    if (on && !m_filterExpr) m_filterExpr = std::make_unique<FilterExpr>(FilterExpr::parse(m_filterText));
    if (active()) {
        checkBrowseMode();
        if (beforeScroll) beforeScroll(*this);
    }
    m_filtered = on;
    if (active()) refilterToFirst();
}

void ClientDataSet::setFilterOptions(int options)
{
    const bool moves = active() && m_filtered;
    if (moves) {
        checkBrowseMode();
        if (beforeScroll) beforeScroll(*this);
    }
    m_filterOptions = options;
    // Options only change the view when filtered. Unlike a new filter, this keeps the cursor on
    // the current row instead of going to the first.
    if (!moves) return;
    beginReset();
    rebuildView(currentRowId());
    endReset();
    if (afterScroll) afterScroll(*this);
}

void ClientDataSet::setIndexFieldNames(const QString& fields)
{
    switchIndex(fields, QString());
}

// Binds the new index; a bad one leaves the old index in force.
void ClientDataSet::switchIndex(const QString& fields, const QString& name)
{
    // The old names are kept so a failed bind can put them back.
    const QString oldFields = m_indexFieldNames, oldName = m_indexName;
    m_indexFieldNames = fields;
    m_indexName = name;
    // When inactive the names are only stored; they are not checked against the index definitions
    // here.
    if (!active()) return;
    try {
        checkBrowseMode();
        // A new order moves the rows under the cursor: the scroll events run as for any move.
        if (beforeScroll) beforeScroll(*this);
        bindIndex();
    } catch (...) {
        // Restores the old names and rebinds them, whether checkBrowseMode, beforeScroll or the
        // new bind threw, and then passes the error on.
        m_indexFieldNames = oldFields;
        m_indexName = oldName;
        bindIndex();
        throw;
    }
    fetchAll();
    beginReset();
    rebuildView(currentRowId());
    endReset();
    if (afterScroll) afterScroll(*this);
}

void ClientDataSet::addIndex(const IndexDef& def)
{
    if (def.name.isEmpty()) throw DataSetError(QStringLiteral("%1: an index needs a name").arg(objectName()));
    // Any definition with the same name, compared case-insensitively, is removed first, so the new
    // one replaces it and goes to the end of the list.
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
        // Only data fields are copied, and their read-only and required settings are folded into
        // the flags, as a saved packet does.
        if (f->m_kind != FieldKind::Data) continue;
        int flags = f->m_flags;
        if (f->m_readOnly) flags |= remote::FlagReadOnly;
        if (f->m_required) flags |= remote::FlagRequired;
        in.fields.append({f->m_name, f->m_type, f->m_size, flags});
        srcFields.push_back(f.get());
    }
    auto take = [&](int row) { in.rows.append(source.m_rows[size_t(row)].values); };
    // Visible copies the source's view, filtered and in its index order. Otherwise every live row
    // is copied in storage order, including rows the filter hides.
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
    // Example: with the new record shown at view row 3, view row 3 gives -1 in Insert (-2
    // otherwise), and view row 5 reads m_view[4].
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
    // The override lasts only for this read and is restored when the scope ends, also if value()
    // throws.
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
