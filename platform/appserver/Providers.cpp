#include "Providers.h"

#include "AppServer.h"
#include "Database.h"
#include "RemoteErrors.h"

#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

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

// Statements of one apply, prepared once per distinct SQL text (one per shape of row).
class StatementCache {
public:
    explicit StatementCache(sqlite3* handle) : m_handle(handle) {}
    ~StatementCache()
    {
        for (sqlite3_stmt* st : std::as_const(m_statements))
            sqlite3_finalize(st);
    }
    sqlite3_stmt* get(const QString& sql)
    {
        auto it = m_statements.constFind(sql);
        if (it != m_statements.constEnd()) {
            sqlite3_reset(it.value());
            sqlite3_clear_bindings(it.value());
            return it.value();
        }
        sqlite3_stmt* st = nullptr;
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v2(m_handle, utf8.constData(), int(utf8.size()), &st, nullptr) != SQLITE_OK)
            throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(m_handle)));
        m_statements.insert(sql, st);
        return st;
    }

private:
    sqlite3* m_handle;
    QHash<QString, sqlite3_stmt*> m_statements;
};

QString selectSql(const TableSpec& spec)
{
    if (!spec.selectSql.isEmpty()) return spec.selectSql;
    QStringList cols;
    for (const TableColumn& c : spec.columns)
        cols.append(quoted(c.dbColumn()) + QStringLiteral(" AS ") + quoted(c.field.name));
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

OpenResult openProvider(CallContext& ctx, const ProviderEntry& provider, const QString& commandText,
                        const QList<remote::ParamValue>& params)
{
    OpenResult result;
    if (provider.kind == ProviderEntry::Kind::CommandText) {
        if (commandText.trimmed().isEmpty())
            throw DatabaseError(QStringLiteral("Provider %1 needs a command text").arg(provider.name));
        BoundValues values;
        const StatementEntry& e = matchStatement(ctx, commandText, params, &values);
        if (e.handler) {
            StatementCall call{ctx, values};
            result.rows = e.handler(call);
        } else {
            QList<FieldDesc> fields = e.fields;
            // A statement whose rows can be applied describes them as its table does (keys and all).
            if (fields.isEmpty() && !e.updateTable.isEmpty()) {
                if (const TableSpec* spec = ctx.server.registry().table(e.updateTable))
                    for (const TableColumn& c : spec->columns)
                        fields.append(c.field);
            }
            result.cursor = Database::openSelect(ctx.db, e.sql, values, &ctx.session, fields);
        }
        return result;
    }
    const TableSpec* spec = ctx.server.registry().table(provider.tableSpec);
    if (!spec) throw DatabaseError(QStringLiteral("Provider %1 has no table").arg(provider.name));
    if (!commandText.trimmed().isEmpty())
        throw DatabaseError(QStringLiteral("Provider %1 does not take a command text").arg(provider.name));
    BoundValues values;
    for (const remote::ParamValue& p : params)
        values.insert(paramKey(p.name), p.value);
    QList<FieldDesc> fields;
    for (const TableColumn& c : spec->columns)
        fields.append(c.field);
    result.cursor = Database::openSelect(ctx.db, selectSql(*spec), values, &ctx.session, fields);
    return result;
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
    if (spec.applyHandler) return spec.applyHandler(ctx, delta, maxErrors);
    // Every delta field must be a column of the table; names never reach SQL otherwise.
    QList<const TableColumn*> cols;
    for (const QString& name : delta.fields) {
        const TableColumn* c = spec.find(name);
        if (!c) throw DatabaseError(QStringLiteral("Field %1 is not in %2").arg(name, spec.name));
        cols.append(c);
    }
    const qsizetype width = cols.size();
    const QString table = quoted(spec.table);
    const TableColumn* autoKey = nullptr;
    for (const TableColumn& c : spec.columns)
        if (c.field.flags & remote::FlagAutoKey) autoKey = &c;

    // The row is found by its key and the old values of its comparable in-where fields.
    QStringList where;
    QList<qsizetype> whereFields;
    bool hasKey = false;
    for (qsizetype i = 0; i < width; ++i) {
        const int flags = cols.at(i)->field.flags;
        if (flags & remote::FlagKey) {
            hasKey = true;
            where.append(quoted(cols.at(i)->dbColumn()) + QStringLiteral(" = ?"));
            whereFields.append(i);
        } else if ((flags & remote::FlagInWhere) && comparable(cols.at(i)->field.type)) {
            // Stored dates and times are compared in the one text form the client's values are bound in.
            const QString column = quoted(cols.at(i)->dbColumn());
            switch (cols.at(i)->field.type) {
            case FieldType::Date:
                where.append(QStringLiteral("date(%1) IS ?").arg(column));
                break;
            case FieldType::DateTime:
                where.append(QStringLiteral("strftime('%Y-%m-%dT%H:%M:%f', %1) IS ?").arg(column));
                break;
            case FieldType::Time:
                where.append(QStringLiteral("strftime('%H:%M:%f', %1) IS ?").arg(column));
                break;
            default:
                where.append(column + QStringLiteral(" IS ?"));
                break;
            }
            whereFields.append(i);
        }
    }
    const QString whereSql = where.join(QStringLiteral(" AND "));
    auto writable = [&](qsizetype i) {
        const int flags = cols.at(i)->field.flags;
        return (flags & remote::FlagInUpdate) && !(flags & remote::FlagReadOnly) && !(flags & remote::FlagAutoKey);
    };

    sqlite3* handle = Database::sqliteHandle(ctx.db);
    if (!handle) throw DatabaseError(QStringLiteral("no SQLite connection"));
    QSqlDatabase db = ctx.db;
    if (!db.transaction()) throw DatabaseError(db.lastError().text());

    remote::ApplyResult result;
    auto refuse = [&](const DeltaRow& r, int code, const QString& message) {
        result.errors.append({r.row, code, message, r.kind});
        ++result.errorCount;
    };
    QHash<QByteArray, QString> sqlByShape;
    QByteArray shape;
    QVariantList values;
    try {
        StatementCache statements(handle);
        for (const DeltaRow& r : delta.rows) {
            if (maxErrors >= 0 && result.errorCount > maxErrors) break;
            values.clear();
            shape.clear();
            if (r.kind == DeltaKind::Insert) {
                shape.append('I');
                for (qsizetype i = 0; i < width; ++i) {
                    const TableColumn* c = cols.at(i);
                    // The client's temporary id of an auto key is replaced by the server's.
                    if (c->field.flags & (remote::FlagAutoKey | remote::FlagReadOnly)) continue;
                    values.append(Database::toSql(r.newValues.at(i), c->field.type));
                }
                for (const auto& stamp : spec.stampOnInsert)
                    values.append(ctx.session.value(stamp.second));
            } else if (r.kind == DeltaKind::Modify) {
                shape.append('M');
                for (qsizetype i = 0; i < width; ++i) {
                    const bool set = r.changed.at(i) && writable(i);
                    shape.append(set ? '1' : '0');
                    if (set) values.append(Database::toSql(r.newValues.at(i), cols.at(i)->field.type));
                }
            } else {
                shape.append('D');
            }
            if (r.kind != DeltaKind::Insert) {
                if (!hasKey) throw DatabaseError(QStringLiteral("The delta of %1 holds no key field").arg(spec.name));
                for (qsizetype i : std::as_const(whereFields))
                    values.append(Database::toSql(r.oldValues.at(i), cols.at(i)->field.type));
            }

            QString& sql = sqlByShape[shape];
            if (sql.isEmpty()) {
                if (r.kind == DeltaKind::Insert) {
                    QStringList names, marks;
                    for (qsizetype i = 0; i < width; ++i) {
                        if (cols.at(i)->field.flags & (remote::FlagAutoKey | remote::FlagReadOnly)) continue;
                        names.append(quoted(cols.at(i)->dbColumn()));
                        marks.append(QStringLiteral("?"));
                    }
                    for (const auto& stamp : spec.stampOnInsert) {
                        names.append(quoted(stamp.first));
                        marks.append(QStringLiteral("?"));
                    }
                    sql = names.isEmpty()
                              ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
                              : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                    .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
                } else if (r.kind == DeltaKind::Modify) {
                    QStringList sets;
                    for (qsizetype i = 0; i < width; ++i)
                        if (shape.at(i + 1) == '1')
                            sets.append(quoted(cols.at(i)->dbColumn()) + QStringLiteral(" = ?"));
                    // Nothing writable changed: the row must still be there unchanged.
                    sql = sets.isEmpty() ? QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(table, whereSql)
                                         : QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                               .arg(table, sets.join(QStringLiteral(", ")), whereSql);
                } else {
                    sql = QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, whereSql);
                }
            }

            sqlite3_stmt* st = statements.get(sql);
            for (qsizetype i = 0; i < values.size(); ++i)
                Database::bindValue(st, int(i) + 1, values.at(i));
            const int rc = sqlite3_step(st);
            if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
                refuse(r, 2, QString::fromUtf8(sqlite3_errmsg(handle)));
                sqlite3_reset(st);
                continue;
            }
            if (r.kind == DeltaKind::Insert) {
                if (autoKey)
                    result.keys.append({r.row, autoKey->field.name, qint64(sqlite3_last_insert_rowid(handle))});
                continue;
            }
            const qint64 affected = rc == SQLITE_ROW ? sqlite3_column_int64(st, 0) : sqlite3_changes(handle);
            sqlite3_reset(st);
            if (affected < 1)
                refuse(r, 1, QStringLiteral("The record was not found or was changed by another user"));
            else if (affected > 1)
                refuse(r, 2, QStringLiteral("The change would touch %1 records").arg(affected));
        }
    } catch (...) {
        db.rollback();
        throw;
    }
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
