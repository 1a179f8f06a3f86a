// Hooks for tests and benchmarks, registered only with --test-hooks: force the
// keep-alive answer, drop every connection, count calls, and a provider on the
// table test_rows that holds one column of every field type.

#include "AppServer.h"
#include "Database.h"
#include "ModuleKit.h"
#include "Modules.h"
#include "RemoteErrors.h"

#include <QSqlError>
#include <QSqlQuery>

namespace fennaro::appserver {
namespace {
namespace test_hooks_module {

using remote::FieldType;

// Test hooks answer before a login: methods of the common server object.
constexpr kit::MethodsOf method{kit::Module::Common};

} // namespace test_hooks_module
} // namespace

void registerTestHooksModule(Registry& r)
{
    using namespace test_hooks_module;
    // Stores the first argument as the server's forced keep-alive answer; the call accepts exactly
    // one argument.
    method(
        r, QStringLiteral("testForceKeepAlive"),
        [](MethodCall& c) {
            c.ctx.server.forcedKeepAlive = c.args.value(0);
            return QVariant();
        },
        1, 1, true);
    method(
        r, QStringLiteral("testDropSessions"),
        [](MethodCall& c) {
            // Only sets a flag on the call, so the reply still goes out. The answer is the session
            // count at the moment the call runs.
            c.dropSessionsAfterReply = true;
            return QVariant(c.ctx.server.sessionCount());
        },
        0, 0, true);
    method(
        r, QStringLiteral("testSessionCount"), [](MethodCall& c) { return QVariant(c.ctx.server.sessionCount()); }, 0,
        0, true);
    method(
        r, QStringLiteral("testCallCount"),
        [](MethodCall& c) { return QVariant(c.ctx.server.callCount(c.args.at(0).toString())); }, 1, 1, true);
    method(
        r, QStringLiteral("testResetCallCounts"),
        [](MethodCall& c) {
            c.ctx.server.resetCallCounts();
            return QVariant();
        },
        0, 0, true);
    // The SQL texts SQLite ran since the last call, one per line.
    method(
        r, QStringLiteral("testExecutedSql"),
        [](MethodCall& c) {
            // Reads before clearing, so each call answers only the SQL run since the previous
            // call. Swapping these two steps would always answer an empty text.
            const QString all = c.ctx.server.executedSql().join(u'\n');
            c.ctx.server.clearExecutedSql();
            return QVariant(all);
        },
        0, 0, true);
    // Replaces the rows of test_rows by n generated rows (name "row <i>", amount i / 4, tvk_nr 11 or 12).
    method(
        r, QStringLiteral("testFillRows"),
        [](MethodCall& c) {
            const qint64 n = c.args.at(0).toLongLong();
            // Rejects negative counts and anything above five million before any table is touched.
            if (n < 0 || n > 5'000'000) throw remote::ServerMethodError(QStringLiteral("row count out of range"));
            QSqlDatabase db = c.ctx.db;
            // The deletes and the insert run in one transaction, so a failure leaves the old rows
            // in place.
            db.transaction();
            QSqlQuery q(db);
            // The second delete resets the AUTOINCREMENT counter SQLite keeps for test_rows. The
            // && stops at the first failing statement, so its error is the one reported.
            bool ok = q.exec(QStringLiteral("DELETE FROM test_rows")) &&
                      q.exec(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = 'test_rows'"));
            if (ok) {
                // The recursive CTE counts i from 1 up to the bound value. For i = 5 it writes
                // name "row 5", amount 1.25, day 5 days after the fixed start date, flag 1, count
                // 15 and tvk_nr 12.
                q.prepare(
                    QStringLiteral("WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < ?) "
                                   "INSERT INTO test_rows (id, name, amount, note, day, flag, stamp, count, tvk_nr) "
                                   "SELECT i, 'row ' || i, i / 4.0, 'note of row ' || i, date('2026-01-01', '+' || (i "
                                   "% 365) || ' days'), "
                                   "i % 2, '2026-03-01T12:00:00.000', i * 3, 11 + (i % 2) FROM c"));
                q.addBindValue(n);
                ok = q.exec();
            }
            // The error text is taken from the query before the rollback, then thrown to the
            // caller as a DatabaseError.
            if (!ok) {
                const QString message = q.lastError().text();
                db.rollback();
                throw remote::DatabaseError(message);
            }
            db.commit();
            return QVariant(n);
        },
        1, 1, true);

    TableSpec t;
    t.name = QStringLiteral("test_rows");
    t.table = QStringLiteral("test_rows");
    // Shared flags for the plain columns. Only id is a key and an auto key.
    const int normal = remote::FlagInWhere | remote::FlagInUpdate;
    t.columns = {
        {field(QStringLiteral("id"), FieldType::Integer, 0,
               remote::FlagKey | remote::FlagInWhere | remote::FlagAutoKey),
         {}},
        {field(QStringLiteral("name"), FieldType::String, 50, normal | remote::FlagRequired), {}},
        {field(QStringLiteral("amount"), FieldType::Float, 0, normal), {}},
        {field(QStringLiteral("note"), FieldType::Memo, 0, normal), {}},
        {field(QStringLiteral("day"), FieldType::Date, 0, normal), {}},
        {field(QStringLiteral("flag"), FieldType::Boolean, 0, normal), {}},
        {field(QStringLiteral("stamp"), FieldType::DateTime, 0, normal), {}},
        {field(QStringLiteral("count"), FieldType::Integer, 0, normal), {}},
        {field(QStringLiteral("tvk_nr"), FieldType::Integer, 0, normal), {}},
    };
    t.selectSql =
        QStringLiteral("SELECT id, name, amount, note, day, flag, stamp, count, tvk_nr FROM test_rows ORDER BY id");
    r.addTable(t);
    // Registers the same provider under the empty module name and under rdmMidasServer, so either
    // module name reaches prvTestRows.
    for (const QString& module : {QString(), QStringLiteral("rdmMidasServer")})
        r.addProvider({module, QStringLiteral("prvTestRows"), ProviderEntry::Kind::Table, t.name});

    // The same rows through a command text with a parameter, applied back to test_rows.
    StatementEntry e;
    // The command text a client sends. The sql text below it is what runs, and here it differs
    // only in keyword case.
    e.text = QStringLiteral("select id, name, amount, note, day, flag, stamp, count, tvk_nr from test_rows "
                            "where tvk_nr = :tvk_nr order by id");
    e.sql = QStringLiteral("SELECT id, name, amount, note, day, flag, stamp, count, tvk_nr FROM test_rows "
                           "WHERE tvk_nr = :tvk_nr ORDER BY id");
    // Copies the table's field definitions, so rows from the statement carry the same types and
    // flags as the table provider's rows.
    for (const TableColumn& c : t.columns)
        e.fields.append(c.field);
    // Changes made through the statement are applied back to test_rows.
    e.updateTable = t.name;
    r.addStatement(e);
}

} // namespace fennaro::appserver
