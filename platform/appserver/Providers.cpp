#include "Providers.h"

#include "AppServer.h"
#include "Database.h"
#include "RemoteErrors.h"

#include <QSqlError>
#include <QSqlQuery>

namespace fennaro::appserver {
namespace {

using remote::DatabaseError;
using remote::DeltaKind;
using remote::DeltaRow;
using remote::FieldFlag;

QString quoted(const QString& identifier)
{
    QString s = identifier;
    s.replace(u'"', QStringLiteral("\"\""));
    return u'"' + s + u'"';
}

// Floats, memos and blobs do not compare reliably, so they never go into a WHERE.
bool comparable(FieldType t)
{
    return t != FieldType::Float && t != FieldType::Memo && t != FieldType::Blob;
}

struct Prepared {
    QHash<QString, QSqlQuery> cache;
    QSqlDatabase db;
    QSqlQuery& get(const QString& sql)
    {
        auto it = cache.find(sql);
        if (it == cache.end()) {
            QSqlQuery q(db);
            if (!q.prepare(sql)) throw DatabaseError(q.lastError().text());
            it = cache.insert(sql, q);
        }
        return it.value();
    }
};

QString selectSql(const TableSpec& spec)
{
    if (!spec.selectSql.isEmpty()) return spec.selectSql;
    QStringList cols;
    for (const TableColumn& c : spec.columns) cols.append(quoted(c.dbColumn()) + QStringLiteral(" AS ") + quoted(c.field.name));
    return QStringLiteral("SELECT %1 FROM %2").arg(cols.join(QStringLiteral(", ")), quoted(spec.table));
}

} // namespace

const StatementEntry& matchStatement(CallContext& ctx, const QString& commandText,
                                     const QList<remote::ParamValue>& params, BoundValues* values)
{
    const StatementEntry* e = ctx.server.registry().match(commandText, params, values);
    if (!e) {
        throw DatabaseError(
            QStringLiteral("The statement is not known to the server and was not run: %1").arg(commandText.left(500)));
    }
    return *e;
}

ResultSet runStatement(CallContext& ctx, const StatementEntry& entry, const BoundValues& values)
{
    if (entry.handler) {
        StatementCall call{ctx, values};
        return entry.handler(call);
    }
    return Database::select(ctx.db, entry.sql, values, &ctx.session, entry.fields);
}

ResultSet openProvider(CallContext& ctx, const ProviderEntry& provider, const QString& commandText,
                       const QList<remote::ParamValue>& params)
{
    if (provider.kind == ProviderEntry::Kind::CommandText) {
        if (commandText.trimmed().isEmpty())
            throw DatabaseError(QStringLiteral("Provider %1 needs a command text").arg(provider.name));
        BoundValues values;
        const StatementEntry& e = matchStatement(ctx, commandText, params, &values);
        return runStatement(ctx, e, values);
    }
    const TableSpec* spec = ctx.server.registry().table(provider.tableSpec);
    if (!spec) throw DatabaseError(QStringLiteral("Provider %1 has no table").arg(provider.name));
    if (!commandText.trimmed().isEmpty())
        throw DatabaseError(QStringLiteral("Provider %1 does not take a command text").arg(provider.name));
    BoundValues values;
    for (const remote::ParamValue& p : params) values.insert(paramKey(p.name), p.value);
    QList<FieldDesc> fields;
    for (const TableColumn& c : spec->columns) fields.append(c.field);
    return Database::select(ctx.db, selectSql(*spec), values, &ctx.session, fields);
}

const TableSpec& applyTarget(CallContext& ctx, const ProviderEntry& provider, const QString& commandText,
                             const QList<remote::ParamValue>& params)
{
    QString specName = provider.tableSpec;
    if (provider.kind == ProviderEntry::Kind::CommandText) {
        BoundValues values;
        const StatementEntry& e = matchStatement(ctx, commandText, params, &values);
        specName = e.updateTable;
    }
    const TableSpec* spec = specName.isEmpty() ? nullptr : ctx.server.registry().table(specName);
    if (!spec) throw DatabaseError(QStringLiteral("Provider %1 cannot apply changes").arg(provider.name));
    return *spec;
}

remote::ApplyResult applyDelta(CallContext& ctx, const TableSpec& spec, const remote::Delta& delta, int maxErrors)
{
    if (spec.writeCheck) {
        const QString refusal = spec.writeCheck(ctx.session);
        if (!refusal.isEmpty()) throw DatabaseError(refusal);
    }
    // Every delta field must be a column of the table; names never reach SQL otherwise.
    QList<const TableColumn*> cols;
    for (const QString& name : delta.fields) {
        const TableColumn* c = spec.find(name);
        if (!c) throw DatabaseError(QStringLiteral("Field %1 is not in %2").arg(name, spec.name));
        cols.append(c);
    }
    const QString table = quoted(spec.table);
    QSqlDatabase db = ctx.db;
    if (!db.transaction()) throw DatabaseError(db.lastError().text());

    remote::ApplyResult result;
    Prepared prepared{{}, db};
    auto refuse = [&](const DeltaRow& r, int code, const QString& message) {
        result.errors.append({r.row, code, message, r.kind});
        ++result.errorCount;
    };
    try {
        for (const DeltaRow& r : delta.rows) {
            if (maxErrors >= 0 && result.errorCount > maxErrors) break;
            if (r.kind == DeltaKind::Insert) {
                QStringList names, marks;
                QVariantList values;
                const TableColumn* autoKey = nullptr;
                for (qsizetype i = 0; i < cols.size(); ++i) {
                    const TableColumn* c = cols.at(i);
                    if (c->field.flags & remote::FlagAutoKey) {
                        autoKey = c; // the client's temporary id is replaced by the server's
                        continue;
                    }
                    if (c->field.flags & remote::FlagReadOnly) continue;
                    names.append(quoted(c->dbColumn()));
                    marks.append(QStringLiteral("?"));
                    values.append(Database::toSql(r.newValues.at(i), c->field.type));
                }
                for (const auto& [column, sessionValue] : spec.stampOnInsert) {
                    names.append(quoted(column));
                    marks.append(QStringLiteral("?"));
                    values.append(ctx.session.value(sessionValue));
                }
                if (!autoKey) {
                    for (const TableColumn& c : spec.columns)
                        if (c.field.flags & remote::FlagAutoKey) autoKey = &c;
                }
                const QString sql = names.isEmpty()
                                        ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
                                        : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                              .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
                QSqlQuery& q = prepared.get(sql);
                for (qsizetype i = 0; i < values.size(); ++i) q.bindValue(int(i), values.at(i));
                if (!q.exec()) {
                    refuse(r, 2, q.lastError().databaseText());
                    continue;
                }
                if (autoKey) result.keys.append({r.row, autoKey->field.name, q.lastInsertId().toLongLong()});
                continue;
            }

            // Modify and delete: find the row by its key and the in-where fields' old values.
            QStringList where;
            QVariantList whereValues;
            bool hasKey = false;
            for (qsizetype i = 0; i < cols.size(); ++i) {
                const TableColumn* c = cols.at(i);
                const int flags = c->field.flags;
                if (flags & remote::FlagKey) {
                    hasKey = true;
                    where.append(quoted(c->dbColumn()) + QStringLiteral(" = ?"));
                    whereValues.append(Database::toSql(r.oldValues.at(i), c->field.type));
                } else if ((flags & remote::FlagInWhere) && comparable(c->field.type)) {
                    where.append(quoted(c->dbColumn()) + QStringLiteral(" IS ?"));
                    whereValues.append(Database::toSql(r.oldValues.at(i), c->field.type));
                }
            }
            if (!hasKey) throw DatabaseError(QStringLiteral("The delta of %1 holds no key field").arg(spec.name));

            QString sql;
            QVariantList values;
            if (r.kind == DeltaKind::Modify) {
                QStringList sets;
                for (qsizetype i = 0; i < cols.size(); ++i) {
                    const TableColumn* c = cols.at(i);
                    const int flags = c->field.flags;
                    if (!r.changed.value(i) || !(flags & remote::FlagInUpdate) || (flags & remote::FlagReadOnly) ||
                        (flags & remote::FlagAutoKey))
                        continue;
                    sets.append(quoted(c->dbColumn()) + QStringLiteral(" = ?"));
                    values.append(Database::toSql(r.newValues.at(i), c->field.type));
                }
                if (sets.isEmpty()) {
                    // Nothing writable changed; still the row must exist unchanged.
                    sql = QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(table, where.join(QStringLiteral(" AND ")));
                } else {
                    sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                              .arg(table, sets.join(QStringLiteral(", ")), where.join(QStringLiteral(" AND ")));
                }
            } else {
                sql = QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, where.join(QStringLiteral(" AND ")));
            }
            values.append(whereValues);
            QSqlQuery& q = prepared.get(sql);
            for (qsizetype i = 0; i < values.size(); ++i) q.bindValue(int(i), values.at(i));
            if (!q.exec()) {
                refuse(r, 2, q.lastError().databaseText());
                continue;
            }
            const int affected = q.isSelect() ? (q.next() ? q.value(0).toInt() : 0) : q.numRowsAffected();
            if (q.isSelect()) q.finish();
            if (affected < 1) {
                refuse(r, 1, QStringLiteral("The record was not found or was changed by another user"));
            } else if (affected > 1) {
                refuse(r, 2, QStringLiteral("The change would touch %1 records").arg(affected));
            }
        }
    } catch (...) {
        prepared.cache.clear();
        db.rollback();
        throw;
    }
    prepared.cache.clear();
    if (result.errorCount > 0) {
        db.rollback();
        result.keys.clear();
    } else if (!db.commit()) {
        const QString message = db.lastError().text();
        db.rollback();
        throw DatabaseError(message);
    }
    return result;
}

QList<remote::ParamValue> outputParams(const QList<remote::ParamValue>& params)
{
    QList<remote::ParamValue> out;
    for (remote::ParamValue p : params) {
        if (p.direction == remote::ParamDirection::In) continue;
        if (p.direction == remote::ParamDirection::Result) p.value = qint64(0);
        out.append(p);
    }
    return out;
}

} // namespace fennaro::appserver
