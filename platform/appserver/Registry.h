#pragma once
// What the stand-in server knows: providers, the statement catalogue and the
// late-bound methods and properties, each registered by a module (CommonModule,
// later the register, trial-plan and norm modules). Nothing here runs SQL a
// client sent: a client's command text only selects a catalogue entry, and the
// entry's own SQL runs with the client's values bound as parameters.

#include "Provider.h"
#include "RemoteErrors.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <type_traits>

namespace fennaro::appserver {

class AppServer;
using remote::FieldDesc;
using remote::FieldType;

// Who is logged in on a connection. Set by Login, never from later requests.
struct SessionInfo {
    bool loggedIn = false;
    qint64 userId = 0;
    QString userName; // the server's name of the user ("theKey")
    QString loginName;
    int role = 0;
    int tvkNr = 0;
    QString languageId; // the user's language
    QString countryId;  // the user's country
    QString konsNr;
    QString textLanguageId; // language of texts; the language switch changes it
    QString windowsUser;
    // The connection name of the server's database, where the texts sent to this session are read
    // in its language (a name, not a handle: the database closes before the sessions go).
    QString dbConnection;

    // Values server SQL may bind as ":ses_<name>".
    QVariant value(const QString& name) const;
};

// Everything a handler may use during one request.
struct CallContext {
    AppServer& server;
    QSqlDatabase db;
    SessionInfo& session;
    QString module; // child module the request addressed ("" = common server object)
};

struct ResultSet {
    QList<FieldDesc> fields;
    // Values as SQLite stores them (dates as ISO text, booleans as 0/1); the packet
    // writer types them by their field. Database::fromSql reads one typed.
    QList<QVariantList> rows;
    int rowsAffected = -1;
};

// Values of one statement call by parameter name (lower case, without '@' or ':').
using BoundValues = QHash<QString, QVariant>;
QString paramKey(const QString& name);

struct StatementCall {
    CallContext& ctx;
    BoundValues values;
};

struct RowScope;

// A statement the client is known to send.
struct StatementEntry {
    enum class Kind { Text, Procedure };
    Kind kind = Kind::Text;
    // Text: the client's statement with its values as ":name" markers (literals of
    // the same shape match too). Procedure: the procedure's name.
    QString text;
    QStringList procParams;                           // Procedure: declared parameters, in call order
    QString sql;                                      // server SQL; ":name" from the call, ":ses_x" from the session
    std::function<ResultSet(StatementCall&)> handler; // instead of sql
    QList<FieldDesc> fields;                          // declared result fields (others typed from the value)
    QString updateTable;                              // table spec a command provider applies this statement's rows to
    // A select limited to what the session may see: sql puts "{scope}" where its rows (alias t)
    // are limited, and the access policy's read condition for this scope goes there.
    std::shared_ptr<const RowScope> scope;
};

// A base table a provider reads and writes.
struct TableColumn {
    FieldDesc field;
    QString column; // empty: same as field.name
    QString dbColumn() const { return column.isEmpty() ? field.name : column; }
};

// Where a row of a table belongs, for the access policy (AccessPolicy.h): the trial
// unit (and host year) it reaches through its columns. Declare one per table a
// provider writes; the default (none) leaves the rows to the table's writeCheck alone.
struct RowScope {
    enum class Kind { None, Unit, Parent };
    // Whose rule decides a unit: the register's (trials and their rows) or the trial plans'.
    enum class Rights { Trials, Plans };
    Kind kind = Kind::None;
    Rights rights = Rights::Trials; // Unit
    QString column;                 // Unit: the row's unit number; Parent: the row's reference to its parent
    QString yearColumn;             // Unit: the row's host year (empty: the rows have none)
    QString parentTable;
    QString parentKey;                      // Parent: the parent's column `column` refers to
    std::shared_ptr<const RowScope> parent; // Parent: the parent's own scope
    std::shared_ptr<const RowScope> also;   // a second scope the row must meet as well

    bool isSet() const { return kind != Kind::None || also; }
    // A row holding its unit (and host year) itself.
    static RowScope unit(const QString& unitColumn, const QString& yearColumn = QString());
    // A trial row (kardex): its unit and host year.
    static RowScope trialRow();
    // A row of a trial's detail table: column -> kardex.id -> unit and host year.
    static RowScope trial(const QString& trialColumn = QStringLiteral("kardex_id"));
    // A row whose parent row has the scope: column -> parentTable.parentKey.
    static RowScope via(const QString& column, const QString& parentTable, const QString& parentKey,
                        const RowScope& parentScope);
    // A row that belongs to two parents and must meet both scopes (a trial on a terminal).
    static RowScope both(const RowScope& first, const RowScope& second);
    // A row in a unit by the trial plans' rule (the plan itself, or a unit the plan window lists).
    static RowScope planUnit(const QString& unitColumn = QStringLiteral("tvk_nr"));
    // A row of a plan's detail table: column -> planid.id -> unit.
    static RowScope plan(const QString& planColumn = QStringLiteral("planid_id"));
    // The scope that names the unit (this one, or the last parent's).
    const RowScope& root() const { return kind == Kind::Parent ? parent->root() : *this; }
};

// The approved-design lock of a table (AccessPolicy::designLockRefusal): a trial
// whose design is approved keeps it until the approval is undone.
enum class DesignLock {
    None,
    Plots,     // no plot added or removed; only swaps and error marks change a plot
    Parameters // the design-parameter row is not written at all
};

struct TableSpec {
    QString name; // registry key (also used by StatementEntry::updateTable)
    QString table;
    QList<TableColumn> columns;
    QString selectSql; // empty: all columns of the table; ":name" from the open's parameters
    // Columns stamped from the session on insert (column -> session value name).
    QList<QPair<QString, QString>> stampOnInsert;
    // Empty: the session may write. Otherwise the refusal message.
    std::function<QString(const SessionInfo&)> writeCheck;
    // The access policy's row scope. A scoped spec's selectSql puts "{scope}" where the
    // rows (alias t) are limited to what the session may see; applies add the write
    // scope to every UPDATE and DELETE and check every inserted row's parent.
    RowScope scope;
    bool hostYearLock = false;                // rows of a host year before the first editable one are not written
    DesignLock designLock = DesignLock::None; // rows of a trial with an approved design (column kardex_id)
    bool insertsAndDeletes =
        true; // false: the provider only modifies rows (e.g. trials, made and deleted by procedures)
    // Rows that are a join of several tables (a flattened tree) are written by the module itself,
    // in one transaction, under the same policy; set instead of the generic apply.
    std::function<remote::ApplyResult(CallContext&, const remote::Delta&, int maxErrors)> applyHandler;
    // Checks a row an apply has just inserted or modified, inside the apply's transaction
    // (field name -> value as now written, the auto key included). A message refuses the row,
    // and with it the whole apply; empty accepts it. For rules across rows (unique values).
    std::function<QString(CallContext& ctx, const QVariantMap& row)> rowCheck;
    // Checks a row before it is written (field name -> value as the apply would leave it; `written`
    // the fields the apply writes). A message refuses the row, and with it the whole apply. For rules
    // on what a value may be beyond its column's type and size (pictures, attachments).
    std::function<QString(const SessionInfo& session, const QVariantMap& row, const QStringList& written)> beforeWrite;
    // Checks a row before it is deleted (field name -> value as read; the delete reaches the row
    // only while it still holds them). A message refuses the row, and with it the whole apply.
    std::function<QString(const SessionInfo& session, const QVariantMap& read)> beforeDelete;
    // For a table whose every field is its key (a trial on a terminal): a row its key no longer finds
    // may have been re-keyed by another user. The hook finds the row it became from the values read
    // (field name -> value) and tells the person in words what became of it; an empty stored row
    // when it is gone. The apply then answers the stored values, so the person's change is kept.
    struct Rekeyed {
        QVariantMap stored;
        QString message;
    };
    std::function<Rekeyed(CallContext& ctx, const QVariantMap& read)> rekeyed;

    const TableColumn* find(const QString& fieldName) const;
};

struct ProviderEntry {
    enum class Kind { CommandText, Table };
    QString module; // "" = common server object
    QString name;
    Kind kind = Kind::CommandText;
    QString tableSpec; // Table
};

struct MethodCall {
    CallContext& ctx;
    QVariantList& args;                  // by reference: changed values go back to the client
    QVariant value;                      // property set: the new value
    bool dropSessionsAfterReply = false; // test hook: close every connection once the reply is out
};

struct MethodEntry {
    QString module;
    QString name;
    bool beforeLogin = false; // answers before the session has logged in
    int minArgs = 0;
    int maxArgs = -1; // -1: no limit
    std::function<QVariant(MethodCall&)> call;
    std::function<QVariant(MethodCall&)> get; // property read (falls back to call without args)
    std::function<void(MethodCall&)> set;     // property write
};

class Registry {
public:
    void addStatement(StatementEntry entry);
    void addTable(TableSpec spec);
    void addProvider(ProviderEntry entry);
    void addMethod(MethodEntry entry);
    void addModule(const QString& name) { m_modules.insert(name.toLower()); }
    bool hasModule(const QString& name) const { return m_modules.contains(name.toLower()); }

    // The catalogue entry a command text names, with the values of the call
    // bound; nullptr when the text is not in the catalogue.
    const StatementEntry* match(const QString& commandText, const QList<remote::ParamValue>& params,
                                BoundValues* values) const;
    const ProviderEntry* provider(const QString& module, const QString& name) const;
    const TableSpec* table(const QString& name) const;
    const MethodEntry* method(const QString& module, const QString& name) const;
    int statementCount() const { return int(m_statements.size()); }

private:
    std::vector<std::unique_ptr<StatementEntry>> m_statements;
    QHash<QString, const StatementEntry*> m_byShape; // normalised text with '?' for values
    QHash<QString, const StatementEntry*> m_procedures;
    QHash<QString, TableSpec> m_tables;
    QHash<QString, ProviderEntry> m_providers;
    QHash<QString, MethodEntry> m_methods;
    QSet<QString> m_modules;
};

// Registers a method of a module, answered by call, taking minArgs..maxArgs arguments (-1: any number).
void addMethod(Registry& r, const QString& module, const QString& name, std::function<QVariant(MethodCall&)> call,
               int minArgs = 0, int maxArgs = -1, bool beforeLogin = false);

// Server SQL run by a handler with the session's values bound (the statement's own
// text, never a client's): the first value of the first row (invalid when none).
QVariant scalar(CallContext& ctx, const QString& sql, const BoundValues& values = {});
void exec(CallContext& ctx, const QString& sql, const BoundValues& values = {});
// Runs an insert; answers the new row's id.
qint64 insert(CallContext& ctx, const QString& sql, const BoundValues& values = {});

// Runs fn in one transaction of the call's database: all of it is written or nothing.
// Answers what fn answers.
template <typename Fn> auto inTransaction(CallContext& ctx, Fn fn) -> decltype(fn())
{
    QSqlDatabase db = ctx.db;
    if (!db.transaction()) throw remote::DatabaseError(db.lastError().text());
    try {
        if constexpr (std::is_void_v<decltype(fn())>) {
            fn();
            if (!db.commit()) throw remote::DatabaseError(db.lastError().text());
        } else {
            auto result = fn();
            if (!db.commit()) throw remote::DatabaseError(db.lastError().text());
            return result;
        }
    } catch (...) {
        db.rollback();
        throw;
    }
}

// Field description helpers for registrations.
FieldDesc field(const QString& name, FieldType type, int size = 0,
                int flags = remote::FlagInWhere | remote::FlagInUpdate);

} // namespace fennaro::appserver
