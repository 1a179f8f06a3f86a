/*
 * Runs the loopback server on one QObject and also holds the login pacing used by sessions.
 * start() checks for the picture decoder file, opens the database, optionally traces every SQLite
 * statement, registers the modules and then listens, stopping at the first failure. Each accepted
 * socket becomes a Session kept in a list of guarded pointers, so entries turn null once a session
 * is gone. LoginPacing keeps a per-name count of failed logins and derives a doubling wait from
 * it, while the test hooks count calls and keep the recent SQL texts.
 */
#include "AppServer.h"

#include "Modules.h"
#include "Session.h"
#include "StoredValues.h"

#include <QFileInfo>
#include <QTcpSocket>

#include <sqlite3.h>

namespace fennaro::appserver {

AppServer::AppServer(ServerOptions options, QObject* parent) : QObject(parent), m_options(std::move(options))
{
    // A single newConnection signal can stand for several pending sockets, so the slot drains them
    // all in a loop.
    connect(&m_listener, &QTcpServer::newConnection, this, &AppServer::onNewConnection);
}

AppServer::~AppServer()
{
    m_listener.close();
    // Entries whose Session is already gone are null here, and deleting a null pointer does
    // nothing.
    for (const QPointer<Session>& s : m_sessions)
        delete s.data();
}

namespace {

// For SQLITE_TRACE_STMT, SQLite passes the statement's UTF-8 text as the last argument, and
// context is the AppServer given to sqlite3_trace_v2.
int traceStatement(unsigned type, void* context, void* /*stmt*/, void* sqlText)
{
    if (type == SQLITE_TRACE_STMT && sqlText)
        static_cast<AppServer*>(context)->recordExecutedSql(QString::fromUtf8(static_cast<const char*>(sqlText)));
    return 0;
}

} // namespace

bool AppServer::start(QString* error)
{
    // The picture decoders load later, with the first picture: a server without them says so now.
    const QString pictureReader = pictureReaderFile();
    if (!QFileInfo::exists(pictureReader)) {
        *error = QStringLiteral("the picture decoders %1 are missing").arg(pictureReader);
        return false;
    }
    if (!m_database.open(m_options.dbPath, error)) return false;
    // With the test hooks, every statement SQLite runs is kept, so tests can show no client text ran.
    if (m_options.testHooks) {
        // If the handle comes back null, tracing is skipped and start still goes on.
        if (sqlite3* handle = Database::sqliteHandle(m_database.db()))
            sqlite3_trace_v2(handle, SQLITE_TRACE_STMT, traceStatement, this);
    }
    try {
        // Registration may throw, and the message is turned into start's error text instead of
        // letting the exception escape.
        registerModules(m_registry, m_options);
    } catch (const std::exception& e) {
        *error = QStringLiteral("registration failed: %1").arg(QString::fromUtf8(e.what()));
        return false;
    }
    // A port of 0 lets the system choose one, and port() then reports the port actually bound.
    if (!m_listener.listen(QHostAddress::LocalHost, m_options.port)) {
        *error = QStringLiteral("cannot listen on 127.0.0.1:%1: %2").arg(m_options.port).arg(m_listener.errorString());
        return false;
    }
    return true;
}

quint16 AppServer::port() const
{
    return m_listener.serverPort();
}

void AppServer::countCall(const QString& key)
{
    // The key is lower-cased so that callCount, which lowers its argument too, finds it whatever
    // case either side used.
    if (m_options.testHooks) ++m_callCounts[key.toLower()];
}

void AppServer::recordExecutedSql(const QString& sql)
{
    // The list is capped: at 5000 entries the oldest 1000 are dropped before appending, so a full
    // list goes from 5000 to 4001 and keeps the newest texts.
    if (m_executedSql.size() >= 5000) m_executedSql.remove(0, 1000);
    m_executedSql.append(sql);
}

void AppServer::dropAllSessions()
{
    for (const QPointer<Session>& s : m_sessions)
        if (s) s->drop();
}

int AppServer::sessionCount() const
{
    int n = 0;
    for (const QPointer<Session>& s : m_sessions)
        if (s) ++n;
    return n;
}

qint64 LoginPacing::delayAfter(int failures)
{
    if (failures <= 0) return 0;
    // The delay starts at 100 ms and doubles with each failure, up to 5000 ms. For example, 1
    // failure gives 100, 3 give 400, and 7 would give 6400 but are capped at 5000. Capping the
    // shift at 20 keeps the shifted value far from overflowing qint64.
    return qMin<qint64>(kMaxDelayMs, kFirstDelayMs << qMin(failures - 1, 20));
}

qint64 LoginPacing::waitFor(const QString& userName, qint64 nowMs) const
{
    const auto it = m_names.constFind(userName.trimmed().toLower());
    if (it == m_names.constEnd()) return 0;
    // The wait is the time of the last failure plus its delay, minus now, and it never goes below
    // zero. For example, a last failure at 1000 with 3 failures (400 ms), asked at 1300, gives
    // 100.
    return qMax<qint64>(0, it->lastFailureMs + delayAfter(it->failures) - nowMs);
}

void LoginPacing::noteResult(const QString& userName, bool accepted, qint64 nowMs)
{
    const QString key = userName.trimmed().toLower();
    if (accepted) {
        m_names.remove(key);
        return;
    }
    // Names tried long ago are forgotten, so a stream of made-up names cannot grow the table.
    if (m_names.size() > 10'000)
        m_names.removeIf([nowMs](const auto& e) { return nowMs - e.value().lastFailureMs > 15 * 60'000; });
    // A name seen for the first time gets a zeroed entry here, so its first failure counts as 1.
    Entry& e = m_names[key];
    ++e.failures;
    e.lastFailureMs = nowMs;
}

void AppServer::onNewConnection()
{
    while (QTcpSocket* socket = m_listener.nextPendingConnection()) {
        // Null entries left by finished sessions are pruned before each append, so the list does
        // not grow with closed connections.
        m_sessions.removeIf([](const QPointer<Session>& s) { return s.isNull(); });
        m_sessions.append(new Session(*this, socket));
    }
}

} // namespace fennaro::appserver

#include "moc_AppServer.cpp"
