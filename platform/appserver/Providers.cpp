/*
 * Opens providers and registered statements against SQLite and applies a client's delta of
 * inserted, modified and deleted rows to one table. matchStatement finds the registry entry for a
 * command text; runStatement and openProvider either call its handler or run its scoped SELECT,
 * while table providers build their own scoped select. applyTarget resolves which TableSpec a
 * provider's changes go to, and applyDelta checks the session's rights, builds one SQL text per
 * row shape, runs it through a StatementCache on the raw sqlite3 handle inside a single
 * transaction, and collects per-row refusals. Any refusal rolls the whole delta back; thrown
 * errors abort it at once. outputParams builds the parameter list sent back with a reply.
 */
#include "Providers.h"

#include "AccessPolicy.h"
#include "AppServer.h"
#include "Database.h"
#include "ModuleKit.h"
#include "RemoteErrors.h"
#include "StoredValues.h"

#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

namespace fennaro::appserver {
namespace {

using remote::DatabaseError;
using remote::DeltaKind;

// A column of the current result row as SQLite stores it.
QVariant storedValue(sqlite3_stmt* st, int column)
{
    // A NULL column (and any other storage class) falls to the default and becomes an invalid
    // QVariant. Text and blobs are copied with their byte count, so embedded zero bytes survive.
    switch (sqlite3_column_type(st, column)) {
    case SQLITE_INTEGER:
        return qint64(sqlite3_column_int64(st, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(st, column);
    case SQLITE_TEXT:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, column)),
                                 sqlite3_column_bytes(st, column));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(st, column)), sqlite3_column_bytes(st, column));
    default:
        return QVariant();
    }
}
using remote::DeltaRow;
using remote::FieldFlag;

// Doubles every embedded double quote and wraps the result, so a"b becomes "a""b" and any name is
// read by SQLite as one identifier.
QString quoted(const QString& identifier)
{
    QString s = identifier;
    s.replace(u'"', QStringLiteral("\"\""));
    return u'"' + s + u'"';
}

// Statements of one apply, prepared once per distinct SQL text (one per shape of row).
class StatementCache {
public:
    // The handle is not owned; the cache only finalizes the statements it prepared, so it must be
    // gone before the connection is closed.
    explicit StatementCache(sqlite3* handle) : m_handle(handle) {}
    ~StatementCache()
    {
        for (sqlite3_stmt* st : std::as_const(m_statements))
            sqlite3_finalize(st);
    }
    // Keyed by the exact SQL text, so two texts that differ only in spacing are prepared twice. A
    // cached statement comes back reset with its bindings cleared, ready for fresh binds; a failed
    // prepare throws DatabaseError with SQLite's message. The statement stays owned by the cache,
    // and callers reset it after stepping.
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

// The rows of a table provider: its own select or all columns, limited to the session's scope.
QString selectSql(const TableSpec& spec, const SessionInfo& session)
{
    // A spec's own select is used as written; only its {scope} placeholder gets the read
    // condition, qualified with the alias t. The generated form aliases the table as t for the
    // same reason, e.g. SELECT "id" AS "id", "name" AS "name" FROM "trials" t WHERE (<read
    // condition>).
    QString sql = spec.selectSql;
    if (sql.isEmpty()) {
        QStringList cols;
        for (const TableColumn& c : spec.columns)
            cols.append(quoted(c.dbColumn()) + QStringLiteral(" AS ") + quoted(c.field.name));
        sql = QStringLiteral("SELECT %1 FROM %2 t").arg(cols.join(QStringLiteral(", ")), quoted(spec.table));
        if (spec.scope.isSet()) sql += QStringLiteral(" WHERE {scope}");
    }
    if (spec.scope.isSet())
        sql.replace(QStringLiteral("{scope}"),
                    u'(' + AccessPolicy::readCondition(spec.scope, QStringLiteral("t"), session) + u')');
    return sql;
}

} // namespace

// The registry both recognises the text and fills *values with its bound parameters. Unknown text
// throws, quoting at most its first 500 characters.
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

// A handler wins over SQL. Otherwise the statement's SQL is wrapped by the session's scope (the
// scope pointer may be null) and read into a ResultSet.
ResultSet runStatement(CallContext& ctx, const StatementEntry& entry, const BoundValues& values)
{
    if (entry.handler) {
        StatementCall call{ctx, values};
        return entry.handler(call);
    }
    return Database::select(ctx.db, AccessPolicy::scopedSelect(entry.sql, entry.scope.get(), ctx.session), values,
                            &ctx.session, entry.fields);
}

// Handler statements come back fully read in result.rows; everything else leaves an open cursor in
// result.cursor for packets to read later. Table providers refuse any command text and CommandText
// providers require one.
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
            result.cursor = Database::openSelect(ctx.db, AccessPolicy::scopedSelect(e.sql, e.scope.get(), ctx.session),
                                                 values, &ctx.session, fields);
        }
        return result;
    }
    const TableSpec* spec = ctx.server.registry().table(provider.tableSpec);
    if (!spec) throw DatabaseError(QStringLiteral("Provider %1 has no table").arg(provider.name));
    if (!commandText.trimmed().isEmpty())
        throw DatabaseError(QStringLiteral("Provider %1 does not take a command text").arg(provider.name));
    BoundValues values;
    // Parameters are bound by the key paramKey makes of each name; a later duplicate name
    // overwrites an earlier one.
    for (const remote::ParamValue& p : params)
        values.insert(paramKey(p.name), p.value);
    QList<FieldDesc> fields;
    for (const TableColumn& c : spec->columns)
        fields.append(c.field);
    result.cursor = Database::openSelect(ctx.db, selectSql(*spec, ctx.session), values, &ctx.session, fields);
    return result;
}

// For a command-text provider, the matched statement's updateTable names the spec; the bound
// values are discarded, but an unknown statement still throws. An empty name or a spec the
// registry lacks means the provider cannot apply changes.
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

// Session-wide checks (writeCheck, the scope's write refusal, inserts and deletes allowed,
// writable columns) run before any transaction; a thrown DatabaseError aborts the whole delta,
// while per-row problems are collected in the result.
remote::ApplyResult applyDelta(CallContext& ctx, const TableSpec& spec, const remote::Delta& delta, int maxErrors)
{
    if (spec.writeCheck) {
        const QString refusal = spec.writeCheck(ctx.session);
        if (!refusal.isEmpty()) throw DatabaseError(refusal);
    }
    const bool scoped = spec.scope.isSet();
    if (scoped) {
        const QString refusal = AccessPolicy::writeRefusalFor(spec.scope, ctx.session);
        if (!refusal.isEmpty()) throw DatabaseError(refusal);
    }
    if (!spec.insertsAndDeletes) {
        for (const DeltaRow& r : delta.rows)
            if (r.kind != DeltaKind::Modify)
                throw DatabaseError(kit::text(ctx, QStringLiteral("string.noAddOrDelete"),
                                              QStringLiteral("Poster kan ikke tilføjes eller slettes her.")));
    }
    // A modify reaches only the columns the provider declares writable; a change to any other is
    // refused in words, never answered as saved while nothing was stored.
    {
        // At most one error per modified row (the loop breaks on the first offending column), code
        // 2. If any row is refused, nothing is written and no transaction is opened. Fields the
        // spec lacks are skipped here and throw later.
        remote::ApplyResult refused;
        for (const DeltaRow& r : delta.rows) {
            if (r.kind != DeltaKind::Modify) continue;
            for (qsizetype i = 0; i < delta.fields.size(); ++i) {
                const TableColumn* c = spec.find(delta.fields.at(i));
                // value(i) yields false for an index past the end of changed, so a short changed
                // list means unchanged.
                if (!c || !r.changed.value(i)) continue;
                const int flags = c->field.flags;
                // The same test as the writable lambda further down: InUpdate, and neither
                // ReadOnly nor AutoKey.
                if ((flags & remote::FlagInUpdate) && !(flags & (remote::FlagReadOnly | remote::FlagAutoKey))) continue;
                refused.errors.append({r.row, 2,
                                       kit::text(ctx, QStringLiteral("string.columnNotWritable"),
                                                 QStringLiteral("Du kan ikke ændre %1 her; ændringen er ikke gemt."),
                                                 {kit::fieldName(ctx.session, c->field.name)}),
                                       r.kind});
                ++refused.errorCount;
                break;
            }
        }
        if (refused.errorCount > 0) return refused;
    }
    // A spec with its own apply handler takes over only after the rights and writability checks
    // above.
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
    // If several columns are flagged AutoKey, the last one is taken.
    for (const TableColumn& c : spec.columns)
        if (c.field.flags & remote::FlagAutoKey) autoKey = &c;

    // The row is found by its key and the old values of its comparable in-where fields.
    QStringList where, keyWhere;
    QList<qsizetype> whereFields, keyFields;
    bool hasKey = false;
    bool touchesScope = false; // a row may be moved out of scope by a modify
    // whereFields lists the delta indexes in the order of where, and keyFields those of keyWhere;
    // binding later follows these lists, so the two must stay in step with their SQL.
    for (qsizetype i = 0; i < width; ++i) {
        const int flags = cols.at(i)->field.flags;
        const QString dbColumn = cols.at(i)->dbColumn();
        // Column names are compared case-insensitively against the scope's column, its year column
        // and its optional extra column.
        if (scoped && (dbColumn.compare(spec.scope.column, Qt::CaseInsensitive) == 0 ||
                       dbColumn.compare(spec.scope.yearColumn, Qt::CaseInsensitive) == 0 ||
                       (spec.scope.also && dbColumn.compare(spec.scope.also->column, Qt::CaseInsensitive) == 0)))
            touchesScope = true;
        if (flags & remote::FlagKey) {
            hasKey = true;
            where.append(quoted(cols.at(i)->dbColumn()) + QStringLiteral(" = ?"));
            keyWhere.append(where.last());
            whereFields.append(i);
            keyFields.append(i);
        } else if (flags & remote::FlagInWhere) {
            // Stored dates and times are compared in the one text form the client's values are bound in.
            const QString column = quoted(cols.at(i)->dbColumn());
            // IS treats NULL as equal to NULL, so a field read as null still matches a stored
            // null.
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
            case FieldType::Blob:
                // The bytes the client read, whatever the storage class; no bytes equal empty bytes.
                where.append(
                    QStringLiteral("coalesce(CAST(%1 AS BLOB), x'') = coalesce(CAST(? AS BLOB), x'')").arg(column));
                break;
            // Nulls become 1e300, so null against null differs by 0 and null against a number by
            // about 1e300. The tolerance grows with the stored value: stored 1000 and bound
            // 1000.0000005 differ by 5e-7, under 1e-9 * 1001.
            case FieldType::Float:
                // Equal within rounding; null equals only null.
                where.append(
                    QStringLiteral("abs(coalesce(%1, 1e300) - coalesce(?, 1e300)) <= 1e-9 * (abs(coalesce(%1, 0)) + 1)")
                        .arg(column));
                break;
            default:
                where.append(column + QStringLiteral(" IS ?"));
                break;
            }
            whereFields.append(i);
        }
    }
    // whereSql is shared by UPDATE, DELETE, the no-op modify count and stillAsRead.
    QString whereSql = where.join(QStringLiteral(" AND "));
    // Scoped rows: UPDATE and DELETE only reach rows the session may write; a refused or
    // inserted row is looked at by its key (or rowid) to tell why.
    QString diagnoseByKey, diagnoseByRowid;
    // The diagnosis SELECTs return three flag columns (visible, unit writable, year open) read by
    // diagnose at columns 0 to 2. diagnoseByKey binds in keyFields order.
    if (scoped) {
        whereSql +=
            QStringLiteral(" AND ") + AccessPolicy::writeCondition(spec.scope, spec.hostYearLock, table, ctx.session);
        const QString diag = AccessPolicy::diagnosisColumns(spec.scope, table, ctx.session);
        diagnoseByKey =
            QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(diag, table, keyWhere.join(QStringLiteral(" AND ")));
        diagnoseByRowid = QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(diag, table);
    }
    auto writable = [&](qsizetype i) {
        const int flags = cols.at(i)->field.flags;
        return (flags & remote::FlagInUpdate) && !(flags & remote::FlagReadOnly) && !(flags & remote::FlagAutoKey);
    };

    // The prepared statements run on the same SQLite connection as QSqlDatabase, so they fall
    // inside the transaction begun here.
    sqlite3* handle = Database::sqliteHandle(ctx.db);
    if (!handle) throw DatabaseError(QStringLiteral("no SQLite connection"));
    QSqlDatabase db = ctx.db;
    if (!db.transaction()) throw DatabaseError(db.lastError().text());

    remote::ApplyResult result;
    // Records a refused row with the client's row number and delta kind and counts it.
    auto refuse = [&](const DeltaRow& r, int code, const QString& message) {
        result.errors.append({r.row, code, message, r.kind});
        ++result.errorCount;
    };
    // A shape is 'I', 'D', or 'M' followed by one '0' or '1' per delta column. With three columns
    // where the first and third were changed and writable, "M101" gives UPDATE ... SET "a" = ?,
    // "c" = ?; a repeated shape reuses the text and thus the cached statement.
    QHash<QByteArray, QString> sqlByShape;
    QByteArray shape;
    QVariantList values;
    // The cache lives inside the try, so its statements are finalized before the rollback or
    // commit below runs. Any throw rolls back every row and is passed on.
    try {
        StatementCache statements(handle);
        // Visible, unit writable, year open of one row (false, ... when there is none).
        struct Diagnosis {
            bool found = false, visible = false, unitWritable = false, yearOpen = false;
        };
        // With no row found every flag stays false; yearOpen counts as true when the spec has no
        // host year lock.
        auto diagnose = [&](const QString& sql, const QVariantList& bind) {
            sqlite3_stmt* st = statements.get(sql);
            for (qsizetype i = 0; i < bind.size(); ++i)
                Database::bindValue(st, int(i) + 1, bind.at(i));
            Diagnosis d;
            if (sqlite3_step(st) == SQLITE_ROW) {
                d.found = true;
                d.visible = sqlite3_column_int(st, 0) != 0;
                d.unitWritable = sqlite3_column_int(st, 1) != 0;
                d.yearOpen = sqlite3_column_int(st, 2) != 0 || !spec.hostYearLock;
            }
            sqlite3_reset(st);
            return d;
        };
        // A written row must lie where the session may write (an insert's parent, a modify's new parent).
        auto requireWritable = [&](const Diagnosis& d) {
            // Throws rather than refusing the row, so an out-of-reach write aborts the whole
            // delta.
            if (!d.found || !d.visible)
                throw DatabaseError(kit::text(ctx, QStringLiteral("string.rowOutOfReach"),
                                              QStringLiteral("Posten hører ikke til et forsøg eller en enhed, du "
                                                             "må ændre.")));
            if (!d.unitWritable || !d.yearOpen)
                throw DatabaseError(AccessPolicy::rowRefusalFor(spec.scope, ctx.session, d.unitWritable, d.yearOpen,
                                                                spec.hostYearLock));
        };
        // With newKeys, a key field takes its new value only where it was changed and is writable,
        // giving the key the row has after the update. toSql puts each value in the form it is
        // stored in.
        auto keyValues = [&](const DeltaRow& r, bool newKeys) {
            QVariantList out;
            for (qsizetype i : std::as_const(keyFields)) {
                const bool useNew = newKeys && r.changed.value(i) && writable(i);
                out.append(Database::toSql(useNew ? r.newValues.at(i) : r.oldValues.at(i), cols.at(i)->field.type));
            }
            return out;
        };
        // The row as the apply leaves it: new values where the client changed them.
        auto writtenRow = [&](const DeltaRow& r) {
            // An insert takes every new value; other kinds keep the old value of fields not
            // written.
            QVariantMap out;
            for (qsizetype i = 0; i < width; ++i) {
                const bool isNew = r.kind == DeltaKind::Insert || (r.changed.value(i) && writable(i));
                out.insert(cols.at(i)->field.name, isNew ? r.newValues.value(i) : r.oldValues.value(i));
            }
            return out;
        };
        // The compared fields of a row still stored under its key that no longer hold what the client
        // read, with what they hold now (pictures and files are told apart but not sent).
        QString conflictSql;
        QList<qsizetype> compared;
        // Each compared field adds its stored column and its own match expression to the SELECT
        // list. The expressions' placeholders come before the key's in the WHERE, which sets the
        // bind order of storedConflicts.
        for (qsizetype k = 0; k < whereFields.size(); ++k) {
            const qsizetype i = whereFields.at(k);
            if (cols.at(i)->field.flags & remote::FlagKey) continue;
            compared.append(k);
            conflictSql += (conflictSql.isEmpty() ? QString() : QStringLiteral(", ")) +
                           QStringLiteral("%1, (%2)").arg(quoted(cols.at(i)->dbColumn()), where.at(k));
        }
        if (!compared.isEmpty())
            conflictSql = QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                              .arg(conflictSql, table, keyWhere.join(QStringLiteral(" AND ")));
        // Result column 2n is field n's stored value and 2n+1 whether it still matches; with two
        // compared fields they are columns 0, 1 and 2, 3. Only mismatching non-blob fields are
        // returned; an empty map means no row under the key.
        auto storedConflicts = [&](const DeltaRow& r) {
            QVariantMap out;
            if (conflictSql.isEmpty() || !hasKey) return out;
            sqlite3_stmt* st = statements.get(conflictSql);
            int at = 1;
            for (qsizetype k : std::as_const(compared)) {
                const qsizetype i = whereFields.at(k);
                Database::bindValue(st, at++, Database::toSql(r.oldValues.at(i), cols.at(i)->field.type));
            }
            for (const QVariant& key : keyValues(r, false))
                Database::bindValue(st, at++, key);
            if (sqlite3_step(st) == SQLITE_ROW) {
                for (qsizetype n = 0; n < compared.size(); ++n) {
                    const TableColumn* c = cols.at(whereFields.at(compared.at(n)));
                    if (sqlite3_column_int(st, int(2 * n + 1)) != 0 || c->field.type == FieldType::Blob) continue;
                    out.insert(c->field.name, Database::fromSql(storedValue(st, int(2 * n)), c->field.type));
                }
            }
            sqlite3_reset(st);
            return out;
        };
        // The stored values of the row a new row's key names (another user made it first); the
        // key's own fields are left out, as are pictures and files.
        QString storedSql;
        QList<qsizetype> storedFields;
        // Every non-key, non-blob column of the delta, read under the new row's key.
        for (qsizetype i = 0; i < width; ++i) {
            const int flags = cols.at(i)->field.flags;
            if ((flags & remote::FlagKey) || cols.at(i)->field.type == FieldType::Blob) continue;
            storedFields.append(i);
            storedSql += (storedSql.isEmpty() ? QString() : QStringLiteral(", ")) + quoted(cols.at(i)->dbColumn());
        }
        if (!storedSql.isEmpty() && hasKey)
            storedSql = QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                            .arg(storedSql, table, keyWhere.join(QStringLiteral(" AND ")));
        // Keyed by the insert's new values. A row the session cannot see yields an empty map, so
        // nothing of it reaches the client.
        auto storedUnderKey = [&](const DeltaRow& r) {
            QVariantMap out;
            if (storedFields.isEmpty() || !hasKey) return out;
            for (qsizetype i : std::as_const(keyFields))
                if (cols.at(i)->field.flags & remote::FlagAutoKey) return out; // the server's key: never taken
            QVariantList key;
            for (qsizetype i : std::as_const(keyFields))
                key.append(Database::toSql(r.newValues.at(i), cols.at(i)->field.type));
            // Only a row the session may see is shown.
            if (scoped && !diagnose(diagnoseByKey, key).visible) return out;
            sqlite3_stmt* st = statements.get(storedSql);
            int at = 1;
            for (const QVariant& k : std::as_const(key))
                Database::bindValue(st, at++, k);
            if (sqlite3_step(st) == SQLITE_ROW)
                for (qsizetype n = 0; n < storedFields.size(); ++n) {
                    const TableColumn* c = cols.at(storedFields.at(n));
                    out.insert(c->field.name, Database::fromSql(storedValue(st, int(n)), c->field.type));
                }
            sqlite3_reset(st);
            return out;
        };
        // A row not found by its key and read values: not found, or refused when the session may not write it.
        auto refuseNotFound = [&](const DeltaRow& r) {
            // A row the session sees but may not write is refused as such, not as a stale row.
            bool mayRead = !scoped;
            if (scoped) {
                const Diagnosis d = diagnose(diagnoseByKey, keyValues(r, false));
                if (d.found && d.visible && (!d.unitWritable || !d.yearOpen))
                    throw DatabaseError(AccessPolicy::rowRefusalFor(spec.scope, ctx.session, d.unitWritable, d.yearOpen,
                                                                    spec.hostYearLock));
                mayRead = d.found && d.visible;
                // Not found by the key read: the row may be there under a key another user gave it.
                if (!d.found && spec.rekeyed && r.kind != DeltaKind::Insert) {
                    QVariantMap read;
                    for (qsizetype i = 0; i < width; ++i)
                        read.insert(cols.at(i)->field.name, r.oldValues.value(i));
                    // The spec's rekeyed hook is asked for the row as now stored; an empty stored
                    // map means nothing is looked up.
                    const TableSpec::Rekeyed now = spec.rekeyed(ctx, read);
                    QVariantList key;
                    for (qsizetype i : std::as_const(keyFields))
                        key.append(Database::toSql(now.stored.value(cols.at(i)->field.name), cols.at(i)->field.type));
                    const Diagnosis there = now.stored.isEmpty() ? Diagnosis() : diagnose(diagnoseByKey, key);
                    if (there.found && there.visible) {
                        refuse(r, 1, now.message.isEmpty() ? kit::staleMessage(ctx.session) : now.message);
                        // Only fields whose stored value differs from what the client read are
                        // reported as current.
                        for (qsizetype i = 0; i < width; ++i) {
                            const QString& name = cols.at(i)->field.name;
                            if (now.stored.contains(name) && now.stored.value(name) != read.value(name))
                                result.errors.last().current.insert(name, now.stored.value(name));
                        }
                        return;
                    }
                }
            }
            refuse(r, 1, kit::staleMessage(ctx.session));
            // Still stored but changed: the person is shown what the other user left there.
            if (mayRead) result.errors.last().current = storedConflicts(r);
        };
        // Whether the row is still there as the client read it (and within the write scope).
        auto stillAsRead = [&](const DeltaRow& r) {
            // whereSql carries the write condition when scoped, so a row outside the write scope
            // counts as no longer as read.
            sqlite3_stmt* st = statements.get(QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(table, whereSql));
            int at = 1;
            for (qsizetype i : std::as_const(whereFields))
                Database::bindValue(st, at++, Database::toSql(r.oldValues.at(i), cols.at(i)->field.type));
            const bool found = sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int64(st, 0) > 0;
            sqlite3_reset(st);
            return found;
        };
        // An approved design is changed only through the undo of its approval; the
        // trial of a stored row is the stored one, not what the client says.
        qsizetype trialField = -1;
        // If several columns match case-insensitively, the last is taken; -1 means the delta
        // carries no kardex_id.
        for (qsizetype i = 0; i < width; ++i)
            if (cols.at(i)->dbColumn().compare(QLatin1String("kardex_id"), Qt::CaseInsensitive) == 0) trialField = i;
        // Run only when the delta has a key, as keyWhere is empty otherwise.
        const QString storedTrialSql =
            QStringLiteral("SELECT kardex_id FROM %1 WHERE %2").arg(table, keyWhere.join(QStringLiteral(" AND ")));
        // Checks the trial stored under the row's old key, plus the new trial of an insert or of a
        // modify that changes it. The kind is passed as 'I', 'M' or 'D' with the changed writable
        // columns; any refusal throws and aborts the delta.
        auto checkDesignLock = [&](const DeltaRow& r) {
            QList<qint64> trials;
            QStringList changed;
            if (r.kind != DeltaKind::Insert && hasKey) {
                sqlite3_stmt* st = statements.get(storedTrialSql);
                const QVariantList key = keyValues(r, false);
                for (qsizetype i = 0; i < key.size(); ++i)
                    Database::bindValue(st, int(i) + 1, key.at(i));
                if (sqlite3_step(st) == SQLITE_ROW) trials.append(sqlite3_column_int64(st, 0));
                sqlite3_reset(st);
            }
            if (trialField >= 0 &&
                (r.kind == DeltaKind::Insert || (r.kind == DeltaKind::Modify && r.changed.value(trialField))))
                trials.append(r.newValues.value(trialField).toLongLong());
            if (r.kind == DeltaKind::Modify)
                for (qsizetype i = 0; i < width; ++i)
                    if (r.changed.value(i) && writable(i)) changed.append(cols.at(i)->dbColumn());
            const char kind = r.kind == DeltaKind::Insert ? 'I' : r.kind == DeltaKind::Modify ? 'M' : 'D';
            for (qint64 trial : std::as_const(trials)) {
                const QString why = AccessPolicy::designLockRefusal(ctx, spec.designLock, trial, kind, changed);
                if (!why.isEmpty()) throw DatabaseError(why);
            }
        };
        // A negative maxErrors means no limit; otherwise the loop stops once the count exceeds it,
        // so 0 stops after the first refused row. Any refusal already dooms the transaction.
        for (const DeltaRow& r : delta.rows) {
            if (maxErrors >= 0 && result.errorCount > maxErrors) break;
            if (spec.designLock != DesignLock::None) checkDesignLock(r);
            values.clear();
            shape.clear();
            // Every written value is of its column's type and size, or the row is refused unwritten.
            QString badValue;
            // Stops at the first value refused; which columns are checked follows the same written
            // test the insert and update SQL use.
            for (qsizetype i = 0; i < width && badValue.isEmpty(); ++i) {
                const TableColumn* c = cols.at(i);
                const bool written = r.kind == DeltaKind::Insert
                                         ? !(c->field.flags & (remote::FlagAutoKey | remote::FlagReadOnly))
                                         : r.kind == DeltaKind::Modify && r.changed.value(i) && writable(i);
                if (written) badValue = valueRefusal(ctx.session, c->field, r.newValues.value(i));
            }
            // The hook sees the row as it would be written and the names of the fields actually
            // written.
            if (badValue.isEmpty() && spec.beforeWrite && r.kind != DeltaKind::Delete) {
                QStringList written;
                for (qsizetype i = 0; i < width; ++i)
                    if (r.kind == DeltaKind::Insert
                            ? !(cols.at(i)->field.flags & (remote::FlagAutoKey | remote::FlagReadOnly))
                            : r.changed.value(i) && writable(i))
                        written.append(cols.at(i)->field.name);
                badValue = spec.beforeWrite(ctx.session, writtenRow(r), written);
            }
            if (badValue.isEmpty() && spec.beforeDelete && r.kind == DeltaKind::Delete) {
                QVariantMap read;
                for (qsizetype i = 0; i < width; ++i)
                    read.insert(cols.at(i)->field.name, r.oldValues.value(i));
                badValue = spec.beforeDelete(ctx.session, read);
            }
            // A stale row is reported as stale even if its values were also refused.
            if (!badValue.isEmpty()) {
                // A row changed by another user since it was read is answered as such first.
                if (r.kind != DeltaKind::Insert && hasKey && !stillAsRead(r))
                    refuseNotFound(r);
                else
                    refuse(r, 2, badValue);
                continue;
            }
            // A new row sent again (its first send stored it, the answer was lost with the connection)
            // is answered with the row stored then, never stored twice.
            if (r.kind == DeltaKind::Insert && !r.token.isEmpty()) {
                sqlite3_stmt* st = statements.get(
                    QStringLiteral("SELECT row_id FROM stored_insert_marks WHERE token = ? AND table_name = ?"));
                Database::bindValue(st, 1, r.token);
                Database::bindValue(st, 2, spec.table);
                const bool known = sqlite3_step(st) == SQLITE_ROW;
                const qint64 storedId = known ? qint64(sqlite3_column_int64(st, 0)) : 0;
                sqlite3_reset(st);
                if (known) {
                    if (autoKey) result.keys.append({r.row, autoKey->field.name, storedId});
                    continue;
                }
            }
            if (r.kind == DeltaKind::Insert) {
                // Values go in column order, skipping auto-key and read-only columns, then the
                // insert stamps taken from the session; the column list built below must use the
                // same order.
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
                // changed.at(i) here relies on changed covering every delta field; the shape
                // records which columns get a value.
                shape.append('M');
                for (qsizetype i = 0; i < width; ++i) {
                    const bool set = r.changed.at(i) && writable(i);
                    shape.append(set ? '1' : '0');
                    if (set) values.append(Database::toSql(r.newValues.at(i), cols.at(i)->field.type));
                }
            } else {
                shape.append('D');
            }
            // Where values follow the SET values, matching the placeholders of UPDATE; DELETE and
            // the no-op count bind only these.
            if (r.kind != DeltaKind::Insert) {
                if (!hasKey) throw DatabaseError(QStringLiteral("The delta of %1 holds no key field").arg(spec.name));
                for (qsizetype i : std::as_const(whereFields))
                    values.append(Database::toSql(r.oldValues.at(i), cols.at(i)->field.type));
            }

            // A reference into the hash, so the text built below is stored for the next row of
            // this shape.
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
                    // An insert with no client columns and no stamps falls back to DEFAULT VALUES.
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

            // Statement failures are answered per row, while the other rows still run; the whole
            // transaction is rolled back at the end because a refusal was counted.
            sqlite3_stmt* st = statements.get(sql);
            for (qsizetype i = 0; i < values.size(); ++i)
                Database::bindValue(st, int(i) + 1, values.at(i));
            // SQLITE_DONE ends an INSERT, UPDATE or DELETE; SQLITE_ROW comes from the no-op
            // modify's count query.
            const int rc = sqlite3_step(st);
            if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
                // The extended code and message are read before the reset.
                const int why = sqlite3_extended_errcode(handle);
                const QString message = QString::fromUtf8(sqlite3_errmsg(handle));
                sqlite3_reset(st);
                if (why == SQLITE_CONSTRAINT_FOREIGNKEY) {
                    // The row it belongs to was deleted meanwhile, or (a delete) another user has
                    // put rows under it: the other user's change, answered as such.
                    refuse(r, kit::kStaleCode, kit::staleMessage(ctx.session));
                } else if (why == SQLITE_CONSTRAINT_UNIQUE || why == SQLITE_CONSTRAINT_PRIMARYKEY) {
                    // Another user made the row first: the person is shown what is stored now.
                    refuse(r, kit::kStaleCode, kit::staleMessage(ctx.session));
                    if (r.kind == DeltaKind::Insert) result.errors.last().current = storedUnderKey(r);
                } else {
                    refuse(r, 2, message);
                }
                continue;
            }
            // The rowid must be read before reset. When scoped, the new row, looked up by rowid,
            // must lie where the session may write, or the delta aborts.
            if (r.kind == DeltaKind::Insert) {
                const qint64 rowid = qint64(sqlite3_last_insert_rowid(handle));
                sqlite3_reset(st);
                if (scoped) requireWritable(diagnose(diagnoseByRowid, {rowid}));
                if (autoKey) result.keys.append({r.row, autoKey->field.name, rowid});
                // The mark lets a resend of the same token find this row instead of inserting it
                // again.
                if (!r.token.isEmpty()) {
                    // In the same transaction as the row: a refused save leaves no mark.
                    sqlite3_stmt* mark = statements.get(
                        QStringLiteral("INSERT INTO stored_insert_marks (token, table_name, row_id) VALUES (?, ?, ?)"));
                    Database::bindValue(mark, 1, r.token);
                    Database::bindValue(mark, 2, spec.table);
                    Database::bindValue(mark, 3, rowid);
                    const int markRc = sqlite3_step(mark);
                    sqlite3_reset(mark);
                    if (markRc != SQLITE_DONE) throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(handle)));
                }
                // The row check sees the server's rowid in place of the client's temporary auto
                // key.
                if (spec.rowCheck) {
                    QVariantMap written = writtenRow(r);
                    if (autoKey) written.insert(autoKey->field.name, rowid);
                    const QString why = spec.rowCheck(ctx, written);
                    if (!why.isEmpty()) refuse(r, 2, why);
                }
                continue;
            }
            // For UPDATE and DELETE, sqlite3_changes counts rows hit; for the no-op modify, the
            // count query's value. 0 goes to refuseNotFound, more than 1 is refused, and exactly 1
            // passes on.
            const qint64 affected = rc == SQLITE_ROW ? sqlite3_column_int64(st, 0) : sqlite3_changes(handle);
            sqlite3_reset(st);
            if (affected < 1) {
                refuseNotFound(r);
            } else if (affected > 1) {
                refuse(r, 2,
                       kit::text(ctx, QStringLiteral("string.touchesMany"),
                                 QStringLiteral("Ændringen ville ramme %1 poster; den er ikke gemt."),
                                 {QString::number(affected)}));
            } else {
                // A modify that may have moved the row within the scope is checked again under its
                // new key and must still be writable.
                if (scoped && touchesScope && r.kind == DeltaKind::Modify)
                    requireWritable(diagnose(diagnoseByKey, keyValues(r, true)));
                if (spec.rowCheck && r.kind == DeltaKind::Modify) {
                    const QString why = spec.rowCheck(ctx, writtenRow(r));
                    if (!why.isEmpty()) refuse(r, 2, why);
                }
            }
        }
    } catch (...) {
        db.rollback();
        throw;
    }
    // Any refusal rolls back every row, so the returned keys, which name rows no longer stored,
    // are dropped. A failed commit is rolled back and thrown.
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

// Each parameter is taken by copy, so the caller's list is left untouched. In parameters are
// dropped, and Result parameters go back as 0.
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
