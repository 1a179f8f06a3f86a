// ClientDataSet: the cursor (moves, bookmarks, locate and lookup).

#include "ClientDataSet.h"

#include "DataValues.h"
#include "FilterExpr.h"
#include "RemoteErrors.h"

#include <algorithm>

#include "ClientDataSetParts.h"

namespace fennaro::dataset {

using remote::FieldDesc;
using namespace detail;

// ---------------------------------------------------------------- cursor

bool ClientDataSet::ensureRow(int viewPos)
{
    // Packets are fetched until the position exists or nothing is left to fetch. With on-demand
    // fetching off, only the rows already loaded count.
    while (viewPos >= int(m_view.size()) && m_moreToFetch && m_fetchOnDemand)
        getNextPacket();
    return viewPos < int(m_view.size());
}

void ClientDataSet::moveTo(int pos)
{
    // The position is clamped into the view, and an empty view gives -1.
    m_pos = m_view.empty() ? -1 : qBound(0, pos, int(m_view.size()) - 1);
    if (!m_controlsDisabled) emit currentChanged(m_pos);
}

void ClientDataSet::scrollTo(int pos)
{
    if (beforeScroll) beforeScroll(*this);
    moveTo(pos);
    // A jump sets eof only for an empty view, and bof only at the first row or with no row.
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
    // bof is set even when the cursor was already on the first row, so a following prior does
    // nothing.
    m_bof = true;
    m_eof = m_view.empty();
    if (afterScroll) afterScroll(*this);
}

void ClientDataSet::last()
{
    checkActive();
    checkBrowseMode();
    // All packets are fetched first, so the last row of the view is the last row of the data.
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
    // Stepping past the end sets eof and leaves the position where it is; the scroll events still
    // fire.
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
    // Stepping before the first row sets bof without moving.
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
    // Record numbers start at 1, and rows past those already loaded may be fetched to reach one.
    if (recNo < 1 || !ensureRow(recNo - 1))
        throw DataSetError(QStringLiteral("%1: there is no record %2").arg(objectName()).arg(recNo));
    // Asking for the current record fires no scroll events.
    if (recNo - 1 == m_pos) return;
    scrollTo(recNo - 1);
}

qint64 ClientDataSet::currentRowId() const
{
    // 0 stands for no current row, and viewPosOf treats 0 as not found.
    if (m_pos < 0 || m_pos >= int(m_view.size())) return 0;
    return m_rows[size_t(m_view[size_t(m_pos)])].id;
}

int ClientDataSet::viewPosOf(qint64 rowId) const
{
    if (rowId == 0) return -1;
    // The search is linear over the view and compares row ids, not storage indexes.
    for (size_t i = 0; i < m_view.size(); ++i)
        if (m_rows[size_t(m_view[i])].id == rowId) return int(i);
    return -1;
}

Bookmark ClientDataSet::bookmark() const
{
    // A bookmark is the row id, so it stays valid when compactStorage moves rows; it fails once
    // the row leaves the view.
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
    // A single value is wrapped in a list, so one key field can be searched without building a
    // list, and the count must match the number of key fields.
    QVariantList wanted = values.typeId() == QMetaType::QVariantList ? values.toList() : QVariantList{values};
    if (wanted.size() != int(fields.size()))
        throw DataSetError(
            QStringLiteral("%1: locate on %2 needs %3 values").arg(objectName(), keyFields).arg(fields.size()));
    // Exact searches on data fields go through the hashed lookup index.
    bool hashed = options == 0;
    // A null or empty-string value needs the matching rules of the scan below, so such a value, a
    // non-data field or any option turns the hashed path off.
    for (size_t k = 0; k < fields.size() && hashed; ++k) {
        const QVariant& w = wanted[int(k)];
        hashed = fields[k]->m_kind == FieldKind::Data && !w.isNull() &&
                 !(w.typeId() == QMetaType::QString && w.toString().isEmpty());
    }
    if (hashed) {
        const int row = lookupRow(fields, wanted);
        if (row < 0) return false;
        // The row the index returns must still be in the view.
        const auto it = std::find(m_view.begin(), m_view.end(), row);
        if (it == m_view.end()) return false;
        scrollTo(int(it - m_view.begin()));
        return true;
    }
    const Qt::CaseSensitivity cs = options & LocateCaseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const bool partial = options & LocatePartialKey;
    for (size_t k = 0; k < fields.size(); ++k) {
        const FieldType t = fields[k]->dataType();
        // Text fields keep the wanted value as a string for string comparison. Every other field
        // converts it to the field's type, and a value that cannot be converted matches nothing.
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
            // A partial key matches text by prefix, with the chosen case sensitivity, and never
            // matches a null row value.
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
    // Any change to the stamp drops every cached index, so an index is never used against rows it
    // was not built from.
    if (m_lookupGen != m_lookupStamp) {
        m_lookupIndex.clear();
        m_lookupGen = m_lookupStamp;
    }
    QString indexName;
    // The cache key is made of the lower-cased field names, each followed by ';', so the same
    // fields in the same order share one index whatever their case.
    for (Field* f : fields)
        indexName += f->m_name.toLower() + u';';
    auto it = m_lookupIndex.find(indexName);
    if (it == m_lookupIndex.end()) {
        LookupIndex index;
        for (Field* f : fields)
            index.columns.push_back(f->m_kind == FieldKind::Data ? f->m_storage : -1);
        // The first row in view order wins: walk backwards so it is inserted last.
        index.map.reserve(qsizetype(m_view.size()));
        // insert replaces an earlier key, so walking backwards leaves the first row in view order
        // for each duplicate key.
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
        // The wanted values are converted like stored ones, so the keys compare equal; a value
        // that cannot be converted means no row.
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
    // The view is not required to be in browse mode here, unlike locate.
    checkActive();
    const std::vector<Field*> keys = resolveFields(keyFields);
    const std::vector<Field*> results = resolveFields(resultFields);
    const QVariantList wanted = values.typeId() == QMetaType::QVariantList ? values.toList() : QVariantList{values};
    const int row = lookupRow(keys, wanted);
    if (row < 0) return QVariant();
    // One result field gives its value directly, and several give a list in the order named; no
    // match gives an invalid QVariant.
    if (results.size() == 1) return rowValue(row, *results[0]);
    QVariantList out;
    for (Field* f : results)
        out.append(rowValue(row, *f));
    return out;
}

} // namespace fennaro::dataset
