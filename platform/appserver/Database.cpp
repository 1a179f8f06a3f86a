#include "Database.h"

#include "Catalogue.h"
#include "ModuleKit.h"
#include "RemoteErrors.h"
#include "StageDates.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QUuid>

#include <sqlite3.h>

#include <algorithm>
#include <utility>

namespace fennaro::appserver {
namespace {

// Resource folder the migration scripts come from; migrate() both lists it and opens each file
// under it.
const QString kSqlFolder = QStringLiteral(":/appserver/sql");

// Leading number of a migration file name, or -1 when the name does not start with digits and an
// underscore: "012_views.sql" gives 12, "views.sql" gives -1, and migrationFiles then leaves that
// file out.
int fileNumber(const QString& fileName)
{
    static const QRegularExpression lead(QStringLiteral("^(\\d+)_"));
    const auto m = lead.match(fileName);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Maps a column's declared type to a field type by substring, in this order: "BOOLEAN" is Boolean
// before the INT test is reached, "BIGINT" is Integer, "DOUBLE PRECISION" is Float, only an exact
// "DATE", "DATETIME" or "TIMESTAMP" is a date type, and any other text is String. Without a
// declaration (an expression column), the storage class of the current value decides, and anything
// not integer, float or blob is String.
FieldType typeOfDecl(const char* decl, int storage)
{
    if (decl) {
        const QByteArray d = QByteArray(decl).toUpper();
        if (d.contains("BOOL")) return FieldType::Boolean;
        if (d.contains("INT")) return FieldType::Integer;
        if (d.contains("REAL") || d.contains("FLOA") || d.contains("DOUB")) return FieldType::Float;
        if (d.contains("BLOB")) return FieldType::Blob;
        if (d == "DATETIME" || d == "TIMESTAMP") return FieldType::DateTime;
        if (d == "DATE") return FieldType::Date;
        return FieldType::String;
    }
    switch (storage) {
    case SQLITE_INTEGER:
        return FieldType::Integer;
    case SQLITE_FLOAT:
        return FieldType::Float;
    case SQLITE_BLOB:
        return FieldType::Blob;
    default:
        return FieldType::String;
    }
}

// Prepared statements of the server's connections, kept for the next request that runs the same
// text: a statement over the norm views takes about half a millisecond to prepare and a fifth of
// that to run, and a register window asks for some twenty of them. A connection is used on one
// thread; a statement a cursor is reading is not in the cache (a second cursor on the same text
// prepares one of its own). A connection's statements are finalized before it closes.
constexpr int kCachedStatementsPerConnection = 256;
// Statements kept per connection handle, keyed by their UTF-8 text. Because this is thread_local,
// only the thread that registered a handle in open() finds its cache; on any other thread
// takeCachedStatement finds none, and each cursor prepares and finalizes its own statement.
thread_local QHash<sqlite3*, QHash<QByteArray, sqlite3_stmt*>> t_cachedStatements;

// Removes the statement from the cache as it hands it out, so a cursor owns it alone until its
// destructor puts it back. Returns null when the connection keeps no cache or holds nothing for
// this text.
sqlite3_stmt* takeCachedStatement(sqlite3* handle, const QByteArray& sql)
{
    const auto cache = t_cachedStatements.find(handle);
    if (cache == t_cachedStatements.end()) return nullptr;
    return cache->take(sql);
}

// Finalizes and forgets all kept statements of one connection. ~Database calls it before closing,
// since SQLite will not close a connection while prepared statements remain.
void finalizeCachedStatements(sqlite3* handle)
{
    const auto cache = t_cachedStatements.find(handle);
    if (cache == t_cachedStatements.end()) return;
    for (sqlite3_stmt* stmt : std::as_const(*cache))
        sqlite3_finalize(stmt);
    t_cachedStatements.erase(cache);
}

} // namespace

// The QSQLITE driver exposes its connection as a QVariant holding a sqlite3*. The type name is
// checked before the pointer is read out, so another driver, or no driver at all, gives null.
sqlite3* Database::sqliteHandle(const QSqlDatabase& db)
{
    const QVariant v = db.driver() ? db.driver()->handle() : QVariant();
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0) return *static_cast<sqlite3* const*>(v.constData());
    return nullptr;
}

// Maps a value onto SQLite's storage classes. Null or invalid binds NULL; bool and every integer
// type bind as a 64-bit integer (true is 1); floating types bind as double; QByteArray binds as a
// blob. Anything else binds as its toString() text in UTF-8, so a QDate binds as its ISO text.
// SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because the local QByteArray dies
// when the function returns.
void Database::bindValue(sqlite3_stmt* stmt, int index, const QVariant& value)
{
    if (!value.isValid() || value.isNull()) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    switch (value.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        sqlite3_bind_int64(stmt, index, value.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(stmt, index, value.toDouble());
        return;
    case QMetaType::QByteArray: {
        const QByteArray b = value.toByteArray();
        sqlite3_bind_blob64(stmt, index, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
        return;
    }
    default: {
        const QByteArray text = value.toString().toUtf8();
        sqlite3_bind_text64(stmt, index, text.constData(), sqlite3_uint64(text.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
        return;
    }
    }
}

// Takes a cached statement for this exact text or prepares a new one, then binds each named
// parameter. The cursor is built before binding, so a throw (no session for a ses_ name) still
// returns or finalizes the statement through its destructor. Parameters left unbound, on a cached
// or a fresh statement, read as NULL.
std::unique_ptr<SelectCursor> Database::openSelect(QSqlDatabase db, const QString& sql, const BoundValues& values,
                                                   const SessionInfo* session, const QList<FieldDesc>& declared)
{
    sqlite3* handle = sqliteHandle(db);
    if (!handle) throw remote::DatabaseError(QStringLiteral("no SQLite connection"));
    QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* stmt = takeCachedStatement(handle, utf8);
    if (!stmt && sqlite3_prepare_v2(handle, utf8.constData(), int(utf8.size()), &stmt, nullptr) != SQLITE_OK)
        throw remote::DatabaseError(QString::fromUtf8(sqlite3_errmsg(handle)));
    auto cursor = std::unique_ptr<SelectCursor>(new SelectCursor(handle, stmt, std::move(utf8)));
    for (const QString& name : sqlParamNames(sql)) {
        const QByteArray marker = u':' + name.toUtf8();
        const int index = sqlite3_bind_parameter_index(stmt, marker.constData());
        // Index 0 means SQLite knows no such parameter in this statement, so the name is skipped
        // rather than failing.
        if (index == 0) continue;
        const QString k = name.toLower();
        QVariant v;
        // A ses_ name reads the session value named by the rest, lower-cased, so
        // ":ses_textLanguageId" reads "textlanguageid". Any other name is looked up in values and
        // converted by toSqlGuess.
        if (k.startsWith(QStringLiteral("ses_"))) {
            if (!session) throw remote::DatabaseError(QStringLiteral("no session for %1").arg(name));
            v = session->value(k.mid(4));
        } else {
            v = toSqlGuess(values.value(paramKey(k)));
        }
        bindValue(stmt, index, v);
    }
    // start() steps to the first row, so the cursor comes back already positioned on it or at the
    // end.
    cursor->start(declared);
    return cursor;
}

// Reads every row into memory. Fields and rowsAffected are taken first; rowsAffected stays -1 for
// a statement that returns columns.
ResultSet Database::select(QSqlDatabase db, const QString& sql, const BoundValues& values, const SessionInfo* session,
                           const QList<FieldDesc>& declared)
{
    const std::unique_ptr<SelectCursor> cursor = openSelect(db, sql, values, session, declared);
    ResultSet rs;
    rs.fields = cursor->fields();
    rs.rowsAffected = cursor->rowsAffected();
    for (; cursor->atRow(); cursor->next())
        rs.rows.append(cursor->readRow());
    return rs;
}

SelectCursor::~SelectCursor()
{
    // Back to its connection's cache, reset and with no values bound, when the connection keeps
    // one and has room; finalized otherwise.
    const auto cache = t_cachedStatements.find(m_handle);
    // A second cursor over the same text has already put its statement back, so this duplicate is
    // finalized. So is every statement of a connection without a cache, or whose cache already
    // holds 256.
    if (m_stmt && cache != t_cachedStatements.end() && cache->size() < kCachedStatementsPerConnection &&
        !cache->contains(m_sql)) {
        // The statement is reset so the next step runs it from the start. Its bindings are cleared
        // so no value of this request carries over into the next.
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
        cache->insert(m_sql, m_stmt);
        return;
    }
    sqlite3_finalize(m_stmt);
}

void SelectCursor::start(const QList<FieldDesc>& declared)
{
    // The width after the first step: a kept statement is prepared again there when the schema
    // changed since.
    next();
    // Zero columns marks a statement with no result, such as an INSERT or UPDATE. Its changed-row
    // count is kept and the cursor reports no row.
    m_width = sqlite3_column_count(m_stmt);
    if (m_width == 0) {
        m_rowsAffected = sqlite3_changes(m_handle);
        m_atRow = false;
        return;
    }
    for (int i = 0; i < m_width; ++i) {
        FieldDesc d;
        d.name = QString::fromUtf8(sqlite3_column_name(m_stmt, i));
        // The first row's storage class stands in for a missing declaration; with no row,
        // SQLITE_TEXT makes such a column a String.
        d.type = typeOfDecl(sqlite3_column_decltype(m_stmt, i), m_atRow ? sqlite3_column_type(m_stmt, i) : SQLITE_TEXT);
        // By default every column is usable in a WHERE and an UPDATE. A declared field of the same
        // name, compared without case, replaces the whole description, flags included, but the
        // name keeps the spelling the result gave. When two declared entries match, the last one
        // wins.
        d.flags = remote::FlagInWhere | remote::FlagInUpdate;
        for (const FieldDesc& decl : declared) {
            if (decl.name.compare(d.name, Qt::CaseInsensitive) == 0) {
                const QString name = d.name;
                d = decl;
                d.name = name;
            }
        }
        m_fields.append(d);
    }
}

void SelectCursor::next()
{
    // Any result other than a row or the end, such as a constraint or busy error, throws with
    // SQLite's message. After SQLITE_DONE, atRow() is false.
    const int rc = sqlite3_step(m_stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) throw remote::DatabaseError(QString::fromUtf8(sqlite3_errmsg(m_handle)));
    m_atRow = rc == SQLITE_ROW;
}

QVariantList SelectCursor::readRow() const
{
    // Values stay as SQLite gave them; the packet writer types them by field.
    QVariantList row;
    row.reserve(m_width);
    for (int i = 0; i < m_width; ++i) {
        // Each cell takes the type of its own storage class, not the column's, so one column can
        // yield qint64 in one row and text in another. NULL gives an invalid QVariant.
        switch (sqlite3_column_type(m_stmt, i)) {
        case SQLITE_INTEGER:
            row.append(qint64(sqlite3_column_int64(m_stmt, i)));
            break;
        case SQLITE_FLOAT:
            row.append(sqlite3_column_double(m_stmt, i));
            break;
        case SQLITE_TEXT: {
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i));
            row.append(QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, i)));
            break;
        }
        case SQLITE_BLOB: {
            const char* data = static_cast<const char*>(sqlite3_column_blob(m_stmt, i));
            row.append(QByteArray(data, sqlite3_column_bytes(m_stmt, i)));
            break;
        }
        default:
            row.append(QVariant());
            break;
        }
    }
    return row;
}

Database::~Database()
{
    // A Database that was never opened has no connection name and nothing to close. The inner
    // block releases its QSqlDatabase copy before removeDatabase, which Qt would otherwise report
    // as still in use.
    if (m_connection.isEmpty()) return;
    {
        QSqlDatabase d = QSqlDatabase::database(m_connection, false);
        if (sqlite3* handle = sqliteHandle(d)) finalizeCachedStatements(handle);
        d.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

bool Database::open(const QString& path, QString* error)
{
    // A fresh UUID in the connection name keeps each Database's Qt connection apart, so several
    // can be open in one process.
    m_connection = QStringLiteral("appserver-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    d.setDatabaseName(path);
    if (!d.open()) {
        *error = QStringLiteral("cannot open database %1: %2").arg(path, d.lastError().text());
        return false;
    }
    QSqlQuery q(d);
    for (const char* pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL", "PRAGMA foreign_keys=ON",
                               "PRAGMA busy_timeout=5000"}) {
        if (!q.exec(QString::fromLatin1(pragma))) {
            *error = QStringLiteral("%1: %2").arg(QString::fromLatin1(pragma), q.lastError().text());
            return false;
        }
    }
    // The server's own SQL functions, for the statements of every module.
    registerStageDateFunction(sqliteHandle(d));
    // Its selects keep their prepared statements for the next request.
    if (sqlite3* handle = sqliteHandle(d)) t_cachedStatements.insert(handle, {});
    // The schema is brought up to date on every open, so open() returns true only once every
    // pending script has been applied.
    return migrate(error);
}

int Database::schemaVersion() const
{
    QSqlQuery q(db());
    // max(version) is NULL on an empty table, which toInt reads as 0; a failed query also gives 0.
    if (q.exec(QStringLiteral("SELECT max(version) FROM schema_version")) && q.next()) return q.value(0).toInt();
    return 0;
}

QStringList Database::migrationFiles(const QString& folder)
{
    // Each file's number is read once: the sort compares it many times.
    QList<std::pair<int, QString>> numbered;
    // Names without a leading number are left out. Sorting the pairs orders by number and then by
    // name, so "9_a.sql" comes before "10_b.sql", although a text sort would put it after.
    for (const QString& f : QDir(folder).entryList({QStringLiteral("*.sql")}, QDir::Files)) {
        const int number = fileNumber(f);
        if (number >= 0) numbered.append({number, f});
    }
    std::sort(numbered.begin(), numbered.end());
    QStringList files;
    files.reserve(numbered.size());
    for (const auto& [number, f] : numbered)
        files.append(f);
    return files;
}

// Each pending script runs in its own transaction together with its schema_version row, so a
// failure rolls back both and the next open tries the same script again. Scripts already committed
// stay applied.
bool Database::migrate(QString* error)
{
    QSqlDatabase d = db();
    QSqlQuery q(d);
    if (!q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER PRIMARY KEY, "
                               "file TEXT NOT NULL, applied TEXT NOT NULL)"))) {
        *error = q.lastError().text();
        return false;
    }
    const QStringList files = migrationFiles(kSqlFolder);
    // A script is applied once per number: a second script with a number taken
    // would never run, so the start stops and names both.
    for (qsizetype i = 1; i < files.size(); ++i)
        if (fileNumber(files[i]) == fileNumber(files[i - 1])) {
            *error = QStringLiteral("%1 and %2 share one number").arg(files[i - 1], files[i]);
            return false;
        }
    // The scripts applied before, read at once: a start asks for each of them otherwise.
    QSet<int> applied;
    if (!q.exec(QStringLiteral("SELECT version FROM schema_version"))) {
        *error = q.lastError().text();
        return false;
    }
    while (q.next())
        applied.insert(q.value(0).toInt());
    for (const QString& file : files) {
        const int version = fileNumber(file);
        if (applied.contains(version)) continue;
        QFile f(kSqlFolder + u'/' + file);
        if (!f.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read %1").arg(file);
            return false;
        }
        const QString script = QString::fromUtf8(f.readAll());
        const bool rebuilds = rebuildsTables(script);
        // A table is rebuilt by making it anew and dropping the old one: with foreign keys on, the
        // drop would take every row that names it along (and the switch works only outside a
        // transaction); the old rename rules leave the views' and triggers' text as it stands.
        if (rebuilds && !q.exec(QStringLiteral("PRAGMA foreign_keys=OFF"))) {
            *error = QStringLiteral("%1: %2").arg(file, q.lastError().text());
            return false;
        }
        // Lists the indexes, triggers and views before the script, for comparison afterwards to
        // find any that a rebuild dropped.
        const QStringList before = rebuilds ? schemaObjects(d) : QStringList();
        // Every failure after foreign keys were switched off goes through here. The transaction is
        // rolled back and foreign keys come back on, so the connection is not left without them.
        const auto fail = [&](const QString& why) {
            *error = QStringLiteral("%1: %2").arg(file, why);
            d.rollback();
            if (rebuilds) q.exec(QStringLiteral("PRAGMA foreign_keys=ON"));
            return false;
        };
        d.transaction();
        // legacy_alter_table is set inside the transaction and cleared after the script, so only
        // this script's renames leave the text of views and triggers as it stands.
        if (rebuilds && !q.exec(QStringLiteral("PRAGMA legacy_alter_table=ON"))) return fail(q.lastError().text());
        for (const QString& statement : splitScript(script)) {
            if (!q.exec(statement))
                return fail(QStringLiteral("%1 in: %2").arg(q.lastError().text(), statement.left(200)));
        }
        if (rebuilds) {
            q.exec(QStringLiteral("PRAGMA legacy_alter_table=OFF"));
            // A rebuilt table gets its indexes and triggers again from the script; one it missed
            // (made by a later change to an earlier script) stops the start rather than go quietly.
            QStringList lost;
            const QStringList after = schemaObjects(d);
            for (const QString& o : before)
                if (!after.contains(o)) lost.append(o);
            if (!lost.isEmpty())
                return fail(QStringLiteral("the rebuild loses %1").arg(lost.join(QStringLiteral(", "))));
        }
        // The record is written inside the script's transaction, so a script is marked applied
        // exactly when its changes commit.
        q.prepare(QStringLiteral("INSERT INTO schema_version (version, file, applied) VALUES (?, ?, ?)"));
        q.addBindValue(version);
        q.addBindValue(file);
        q.addBindValue(QDateTime::currentDateTime().toString(Qt::ISODate));
        if (!q.exec() || !d.commit()) return fail(q.lastError().text());
        if (rebuilds && !q.exec(QStringLiteral("PRAGMA foreign_keys=ON"))) {
            *error = QStringLiteral("%1: %2").arg(file, q.lastError().text());
            return false;
        }
    }
    return true;
}

bool Database::rebuildsTables(const QString& script)
{
    // Only the very start of the text counts: a blank line or another comment before the marker
    // means the script is not run as a rebuild.
    return script.startsWith(QLatin1String("-- @rebuilds-tables"));
}

QStringList Database::schemaObjects(QSqlDatabase db)
{
    QStringList out;
    QSqlQuery q(db);
    // Automatic indexes of UNIQUE and PRIMARY KEY constraints have no SQL text and are left out,
    // so only objects that a script creates itself are compared.
    if (q.exec(QStringLiteral("SELECT type || ' ' || name FROM sqlite_master WHERE type IN ('index', 'trigger', "
                              "'view') AND sql IS NOT NULL")))
        while (q.next())
            out.append(q.value(0).toString());
    return out;
}

// Cuts a script at semicolons outside quotes, comments and trigger bodies. Words are collected so
// BEGIN and END can be seen: a BEGIN while the statement so far starts with CREATE TRIGGER opens a
// body, and an END closes it. "CREATE TRIGGER t AFTER INSERT ON a BEGIN UPDATE b SET n = 1; END;
// SELECT 1;" gives two statements, the first keeping its inner semicolon.
QStringList Database::splitScript(const QString& script)
{
    QStringList statements;
    QString current;
    const qsizetype n = script.size();
    int beginDepth = 0; // inside CREATE TRIGGER ... BEGIN ... END
    QString word;
    auto flushWord = [&]() {
        const QString w = word.toLower();
        if (w == u"begin" && current.simplified().toLower().startsWith(QStringLiteral("create trigger")))
            ++beginDepth;
        else if (w == u"end" && beginDepth > 0)
            --beginDepth;
        word.clear();
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = script.at(i);
        // A line comment is dropped up to its newline and replaced by one newline; the loop's
        // increment then steps past the newline itself.
        if (c == u'-' && i + 1 < n && script.at(i + 1) == u'-') {
            flushWord();
            while (i < n && script.at(i) != u'\n')
                ++i;
            current.append(u'\n');
            continue;
        }
        // A block comment vanishes entirely; one that is never closed swallows the rest of the
        // script.
        if (c == u'/' && i + 1 < n && script.at(i + 1) == u'*') {
            flushWord();
            const qsizetype end = script.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 1;
            continue;
        }
        // A quoted run is copied verbatim up to the same quote character. A doubled quote, as in
        // 'it''s', simply closes and reopens the run, which yields the same text.
        if (c == u'\'' || c == u'"') {
            flushWord();
            current.append(c);
            for (++i; i < n; ++i) {
                current.append(script.at(i));
                if (script.at(i) == c) break;
            }
            continue;
        }
        if (c.isLetterOrNumber() || c == u'_') {
            word.append(c);
            current.append(c);
            continue;
        }
        // The word is judged before the semicolon, so the END of "END;" closes the body in time
        // for that semicolon to end the statement.
        flushWord();
        if (c == u';' && beginDepth == 0) {
            if (!current.trimmed().isEmpty()) statements.append(current.trimmed());
            current.clear();
            continue;
        }
        current.append(c);
    }
    flushWord();
    if (!current.trimmed().isEmpty()) statements.append(current.trimmed());
    return statements;
}

// Converts by the field's type, and gives null for a null value. Boolean becomes 1 or 0, Date
// becomes ISO date text, DateTime becomes local ISO text with milliseconds, and Time becomes local
// HH:mm:ss.zzz. A date-time given for a Date yields its local date; a Date given as text keeps its
// first ten characters.
QVariant Database::toSql(const QVariant& value, FieldType type)
{
    if (!value.isValid() || value.isNull()) return QVariant();
    switch (type) {
    case FieldType::Integer:
    case FieldType::LargeInt:
        return value.toLongLong();
    case FieldType::Float:
        return value.toDouble();
    case FieldType::Boolean:
        return value.toBool() ? 1 : 0;
    case FieldType::Date:
        if (value.metaType().id() == QMetaType::QDateTime)
            return value.toDateTime().toLocalTime().date().toString(Qt::ISODate);
        // A date-time text as the wire carries it: its date part.
        if (value.metaType().id() == QMetaType::QString) return value.toString().left(10);
        return value.toDate().toString(Qt::ISODate);
    case FieldType::DateTime:
        if (value.metaType().id() == QMetaType::QDateTime)
            return value.toDateTime().toLocalTime().toString(Qt::ISODateWithMs);
        return value.toString();
    case FieldType::Time:
        if (value.metaType().id() == QMetaType::QDateTime)
            return value.toDateTime().toLocalTime().time().toString(QStringLiteral("HH:mm:ss.zzz"));
        return value.toString();
    case FieldType::Blob:
        return value.toByteArray();
    case FieldType::String:
    case FieldType::Memo:
        return value.toString();
    }
    return value;
}

// Without a field type, the value's own type decides. A bool becomes 1 or 0; a QDateTime at local
// midnight becomes an ISO date and any other one becomes local text with milliseconds; a QDate
// becomes its ISO text. Every other value passes through unchanged, and bindValue maps it.
QVariant Database::toSqlGuess(const QVariant& value)
{
    if (!value.isValid() || value.isNull()) return QVariant();
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime().toLocalTime();
        // A date travels as its midnight; keep it a plain date then.
        if (dt.time() == QTime(0, 0)) return dt.date().toString(Qt::ISODate);
        return dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    }
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    default:
        return value;
    }
}

// Reverses toSql. A value that cannot be read as the field's type becomes null rather than a
// default. A Boolean text is true only for "1", "true" or "ja" after trimming and lower-casing, so
// "yes" reads false; a number is true when it is not zero.
QVariant Database::fromSql(const QVariant& value, FieldType type)
{
    if (!value.isValid() || value.isNull()) return QVariant();
    switch (type) {
    case FieldType::Integer:
    case FieldType::LargeInt:
        return value.toLongLong();
    case FieldType::Float:
        return value.toDouble();
    case FieldType::Boolean: {
        if (value.metaType().id() == QMetaType::QString) {
            const QString s = value.toString().trimmed().toLower();
            return s == u"1" || s == u"true" || s == u"ja";
        }
        return value.toLongLong() != 0;
    }
    case FieldType::Date: {
        const QString s = value.toString();
        // Only the first ten characters are parsed, so a date-time text yields its date.
        QDate d = QDate::fromString(s.left(10), Qt::ISODate);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case FieldType::DateTime: {
        QString text = value.toString();
        if (text.size() > 10 && text.at(10) == u' ') text[10] = u'T'; // SQLite's own form
        QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
        // ISO with milliseconds is tried first, then plain ISO for text without them.
        if (!dt.isValid()) dt = QDateTime::fromString(text, Qt::ISODate);
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    case FieldType::Time: {
        QTime t = QTime::fromString(value.toString(), Qt::ISODateWithMs);
        if (!t.isValid()) return QVariant();
        // No time type on the wire: a time travels as that time on 1899-12-30, as the original stack did.
        return QDateTime(QDate(1899, 12, 30), t);
    }
    case FieldType::Blob:
        return value.toByteArray();
    case FieldType::String:
    case FieldType::Memo:
        return value.toString();
    }
    return value;
}

// The QSqlQuery route for writes and other statements. It prepares through Qt, binds every name
// that sqlParamNames reports as ':' plus the name, and returns the executed query positioned
// before its first row. Forward-only spares Qt from buffering rows for backward moves.
QSqlQuery Database::run(QSqlDatabase db, const QString& sql, const BoundValues& values, const SessionInfo* session)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql)) throw remote::DatabaseError(QStringLiteral("statement failed: %1").arg(q.lastError().text()));
    for (const QString& name : sqlParamNames(sql)) {
        const QString k = name.toLower();
        QVariant v;
        if (k.startsWith(QStringLiteral("ses_"))) {
            if (!session) throw remote::DatabaseError(QStringLiteral("no session for %1").arg(name));
            v = session->value(k.mid(4));
        } else {
            v = toSqlGuess(values.value(paramKey(k)));
        }
        q.bindValue(u':' + name, v);
    }
    if (!q.exec()) {
        // A row another user deleted under this one, or made first under its key: their change,
        // told as such in the session's language, not in the database's words.
        sqlite3* handle = sqliteHandle(db);
        const int why = handle ? sqlite3_extended_errcode(handle) : 0;
        // This message is used only with a session, which carries the language of the message.
        // Without a session, or for any other error, Qt's own error text is thrown.
        if (session && (why == SQLITE_CONSTRAINT_FOREIGNKEY || why == SQLITE_CONSTRAINT_UNIQUE ||
                        why == SQLITE_CONSTRAINT_PRIMARYKEY))
            throw remote::DatabaseError(kit::staleMessage(*session));
        throw remote::DatabaseError(q.lastError().text());
    }
    return q;
}

} // namespace fennaro::appserver
