#pragma once
// The stand-in application server: listens on loopback, one Session per
// connection, all on one thread. Modules register their providers, statements
// and methods into the Registry when the server starts (Modules.cpp).

#include "Database.h"
#include "Registry.h"

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>

namespace fennaro::appserver {

class Session;

struct ServerOptions {
    QString dbPath;
    quint16 port = 0;
    bool testHooks = false;
    // What one connection may cost: a small frame until it has logged in, a
    // larger one after; a frame must complete, and a connection log in, in time;
    // answers a client has not read are bounded (its requests wait meanwhile).
    quint32 loginFrameBytes = 64 * 1024;
    quint32 maxFrameBytes = 64u * 1024u * 1024u;
    int frameTimeoutMs = 30'000;
    int loginTimeoutMs = 60'000;
    qint64 maxQueuedBytes = 16 * 1024 * 1024;
};

// Failed logins are slowed: each failure doubles the wait before the next
// attempt of the same connection and of the same user name, up to a ceiling.
class LoginPacing {
public:
    static constexpr qint64 kFirstDelayMs = 100;
    static constexpr qint64 kMaxDelayMs = 5'000;
    // Milliseconds until a login of this name may be tried (0: now).
    qint64 waitFor(const QString& userName, qint64 nowMs) const;
    void noteResult(const QString& userName, bool accepted, qint64 nowMs);
    static qint64 delayAfter(int failures);

private:
    struct Entry {
        int failures = 0;
        qint64 lastFailureMs = 0;
    };
    QHash<QString, Entry> m_names; // by trimmed, lower-case name
};

class AppServer : public QObject {
    Q_OBJECT
public:
    explicit AppServer(ServerOptions options, QObject* parent = nullptr);
    ~AppServer() override;

    // Opens the database and starts listening on 127.0.0.1. False with *error on failure.
    bool start(QString* error);
    quint16 port() const;

    const ServerOptions& options() const { return m_options; }
    Registry& registry() { return m_registry; }
    Database& database() { return m_database; }

    // Counts a request for the test hooks ("op:open", a method name in lower case).
    void countCall(const QString& key);
    int callCount(const QString& key) const { return m_callCounts.value(key.toLower()); }
    void resetCallCounts() { m_callCounts.clear(); }

    // Test hooks: a forced keep-alive answer (null: the normal answer 1).
    QVariant forcedKeepAlive;
    // Closes every connection (the caller's once its reply has gone out).
    void dropAllSessions();
    int sessionCount() const;
    // Test hooks: the SQL texts SQLite was given to run, the newest last.
    const QStringList& executedSql() const { return m_executedSql; }
    void clearExecutedSql() { m_executedSql.clear(); }
    void recordExecutedSql(const QString& sql);

    LoginPacing& loginPacing() { return m_loginPacing; }

private:
    void onNewConnection();

    ServerOptions m_options;
    Database m_database;
    Registry m_registry;
    QTcpServer m_listener;
    QList<QPointer<Session>> m_sessions;
    QHash<QString, int> m_callCounts;
    QStringList m_executedSql;
    LoginPacing m_loginPacing;
};

} // namespace fennaro::appserver
