/*
 * Reads the listed columns of one row by id and compares each with the value the client read. It
 * returns, under the client's field names, the stored values that differ. Both sides first pass
 * through the same toSql/fromSql conversion for the field's type, so a difference in
 * representation alone does not count as a conflict.
 */
#include "StoredConflicts.h"

#include "Database.h"

#include <QDateTime>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>

namespace fennaro::appserver::kit {

QVariantMap storedConflicts(CallContext& ctx, const QString& table, const QVariant& id, const QList<ReadField>& fields)
{
    QVariantMap out;
    // No fields, or a null id, gives an empty map, the same answer as a missing row.
    if (fields.isEmpty() || id.isNull()) return out;
    QStringList cols;
    for (const ReadField& f : fields)
        cols.append(f.column);
    // Table and columns are the module's own names, never the client's.
    QSqlQuery q = Database::run(
        ctx.db, QStringLiteral("SELECT %1 FROM %2 WHERE id = :id").arg(cols.join(QStringLiteral(", ")), table),
        {{QStringLiteral("id"), id}}, &ctx.session);
    if (!q.next()) return out;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const ReadField& f = fields.at(i);
        const QVariant stored = Database::fromSql(q.value(int(i)), f.type);
        const QVariant read = Database::fromSql(Database::toSql(f.read, f.type), f.type);
        bool same = stored.isNull() == read.isNull();
        if (same && !stored.isNull()) {
            // Floats count as equal within a relative 1e-9, which becomes absolute for magnitudes
            // below 1. For example, 1000.0 and 1000.0000005 differ by 5e-7, under the 1e-6 bound.
            if (f.type == FieldType::Float)
                same =
                    std::abs(stored.toDouble() - read.toDouble()) <= 1e-9 * std::max(std::abs(stored.toDouble()), 1.0);
            else if (f.type == FieldType::DateTime || f.type == FieldType::Date)
                same = stored.toDateTime() == read.toDateTime();
            else
                same = stored.toString() == read.toString();
        }
        if (!same) out.insert(f.field, stored);
    }
    return out;
}

} // namespace fennaro::appserver::kit
