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

private:
    void onNewConnection();

    ServerOptions m_options;
    Database m_database;
    Registry m_registry;
    QTcpServer m_listener;
    QList<QPointer<Session>> m_sessions;
    QHash<QString, int> m_callCounts;
    QStringList m_executedSql;
};

} // namespace fennaro::appserver
