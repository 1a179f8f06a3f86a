// ClientDataSet: its fields, and how a packet's columns bind to them.

#include "ClientDataSet.h"

#include "DataValues.h"
#include "FilterExpr.h"
#include "RemoteErrors.h"

#include <algorithm>

#include "ClientDataSetParts.h"

namespace fennaro::dataset {

using remote::FieldDesc;
using namespace detail;

// ---------------------------------------------------------------- fields

void ClientDataSet::checkInactiveForFields() const
{
    // The field list is fixed while the dataset is open, because rows store their values by
    // storage column.
    if (active())
        throw DataSetError(QStringLiteral("%1: fields cannot be changed while the dataset is open").arg(objectName()));
}

Field& ClientDataSet::addFieldOf(const QString& name, FieldType type, int size, FieldKind kind)
{
    checkInactiveForFields();
    if (name.trimmed().isEmpty()) throw DataSetError(QStringLiteral("%1: a field needs a name").arg(objectName()));
    // Duplicates are found case-insensitively, because findField looks up the lower-cased name.
    if (findField(name)) throw DataSetError(QStringLiteral("%1: duplicate field name '%2'").arg(objectName(), name));
    auto f = std::make_unique<Field>(this, name, type, size, kind);
    // Marking the field persistent keeps it when dynamic fields are dropped, and makes
    // bindDataFields bind it to the data by name.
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
    // The key lists must be non-empty and of equal length, because keys pair with lookup keys by
    // position.
    if (splitNames(keyFields).size() != splitNames(lookupKeyFields).size() || splitNames(keyFields).isEmpty())
        throw DataSetError(
            QStringLiteral("%1: lookup field '%2' needs as many lookup keys as keys").arg(objectName(), name));
    Field& f = addFieldOf(name, type, size, FieldKind::Lookup);
    f.setLookup(keyFields, lookupDataSet, lookupKeyFields, lookupResultField);
    // A lookup field is read-only, because its value comes from the other dataset.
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
    // The field's index is its position in m_fields, so it can erase the field directly;
    // reindexFields then renumbers the fields that follow.
    m_fields.erase(m_fields.begin() + f->index());
    reindexFields();
}

void ClientDataSet::reindexFields()
{
    m_fieldIndex.clear();
    m_dataColumns = 0;
    m_calcColumns = 0;
    // Storage columns are numbered separately per kind. For fields [Id data, Total calculated,
    // Name data, Cust lookup] the storage columns are 0, 0, 1 and -1.
    for (size_t i = 0; i < m_fields.size(); ++i) {
        Field& f = *m_fields[i];
        f.m_index = int(i);
        if (f.m_kind == FieldKind::Data)
            f.m_storage = m_dataColumns++;
        else if (f.m_kind == FieldKind::Calculated)
            f.m_storage = m_calcColumns++;
        else
            f.m_storage = -1;
        // The index uses lower-case names, so every lookup by name ignores case.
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
    // An unknown name throws through fieldByName, and an empty list throws below.
    for (const QString& n : splitNames(names))
        out.push_back(&fieldByName(n));
    if (out.empty()) throw DataSetError(QStringLiteral("%1: no field names given").arg(objectName()));
    return out;
}

void ClientDataSet::removeDynamicFields()
{
    // Only fields made from the data are removed, and the declared fields keep their order.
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
        // Only declared data fields must appear in the data; fields made from an earlier packet
        // may change.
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
    // Integer and LargeInt count as one type family, and so do Date and DateTime, so those pairs
    // may bind to each other.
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
    // For example, a field declared String(20) throws on a String(30) column but accepts a String
    // column of size 0.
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
    // Fields made from the previous data are dropped, so only the declared fields remain.
    removeDynamicFields();
    bool declared = false;
    for (const auto& f : m_fields)
        declared = declared || f->m_kind == FieldKind::Data;
    std::vector<int> colMap;
    if (declared) {
        // colMap is indexed by storage column and holds the packet column bound to each data
        // field, or -1 if it has none.
        colMap.assign(size_t(m_dataColumns), -1);
        for (const auto& f : m_fields) {
            if (f->m_kind != FieldKind::Data) continue;
            for (int c = 0; c < descs.size(); ++c) {
                if (descs[c].name.compare(f->m_name, Qt::CaseInsensitive) != 0) continue;
                checkDeclaredField(*f, descs[c]);
                colMap[size_t(f->m_storage)] = c;
                // Key, auto-key and not-negative flags from the data are only added to a declared
                // field, never cleared.
                if (descs[c].flags & remote::FlagKey) f->m_flags |= remote::FlagKey;
                if (descs[c].flags & remote::FlagAutoKey) f->m_flags |= remote::FlagAutoKey;
                if (descs[c].flags & remote::FlagNotNegative) f->m_flags |= remote::FlagNotNegative;
                break;
            }
            // Data with no columns at all leaves the field unbound (-1) instead of throwing.
            if (colMap[size_t(f->m_storage)] < 0 && !descs.isEmpty())
                throw DataSetError(QStringLiteral("%1: field '%2' is not in the data").arg(objectName(), f->m_name));
        }
        return colMap;
    }
    std::vector<std::unique_ptr<Field>> dynamic;
    for (const FieldDesc& d : descs) {
        // A column named like an existing field, which here is a declared calculated or lookup
        // field, throws.
        if (findField(d.name))
            throw DataSetError(QStringLiteral("%1: the data has a second field '%2'").arg(objectName(), d.name));
        auto f = std::make_unique<Field>(this, d.name, d.type, d.size, FieldKind::Data);
        // Read-only and required are moved out of the flags into their own members.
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
    // Fields made from the data are bound one to one, so storage column c reads packet column c.
    for (int c = 0; c < m_dataColumns; ++c)
        colMap.push_back(c);
    return colMap;
}

} // namespace fennaro::dataset
