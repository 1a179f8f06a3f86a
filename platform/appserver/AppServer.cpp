#include "AppServer.h"

#include "Modules.h"
#include "Session.h"

#include <QTcpSocket>

namespace fennaro::appserver {

AppServer::AppServer(ServerOptions options, QObject* parent) : QObject(parent), m_options(std::move(options))
{
    connect(&m_listener, &QTcpServer::newConnection, this, &AppServer::onNewConnection);
}

AppServer::~AppServer()
{
    m_listener.close();
    for (const QPointer<Session>& s : m_sessions) delete s.data();
}

bool AppServer::start(QString* error)
{
    if (!m_database.open(m_options.dbPath, error)) return false;
    registerModules(m_registry, m_options);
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
    if (m_options.testHooks) ++m_callCounts[key.toLower()];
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

void AppServer::onNewConnection()
{
    while (QTcpSocket* socket = m_listener.nextPendingConnection()) {
        m_sessions.removeIf([](const QPointer<Session>& s) { return s.isNull(); });
        m_sessions.append(new Session(*this, socket));
    }
}

} // namespace fennaro::appserver
