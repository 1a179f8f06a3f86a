/*
 * Forwards each provider and method call to the parent SocketConnection, tagged with this child's
 * module name, so every child shares the parent's socket and session. The child's own open state
 * is the parent's connect count, captured after afterConnect succeeds; it goes stale when the
 * parent reconnects.
 */
#include "SharedConnection.h"

#include "RemoteErrors.h"
#include "SocketConnection.h"

namespace fennaro::remote {

SharedConnection::SharedConnection(QObject* parent) : QObject(parent) {}

SharedConnection::SharedConnection(SocketConnection* parentConnection, const QString& childName, QObject* parent)
    : QObject(parent), m_parent(parentConnection), m_childName(childName)
{
}

// Every call starts here. A parent that is gone (the QPointer clears when it is destroyed) or an
// empty module name throws SocketError before anything is sent.
SocketConnection& SharedConnection::parent()
{
    if (!m_parent)
        throw SocketError(QStringLiteral("The child connection '%1' has no parent connection").arg(m_childName));
    if (m_childName.isEmpty()) throw SocketError(QStringLiteral("The child connection has no module name"));
    return *m_parent;
}

void SharedConnection::open()
{
    SocketConnection& p = parent();
    p.open();
    // Open only once the owner's connect step went through; a step that failed runs again next time.
    m_openedOn = 0;
    if (afterConnect) afterConnect();
    m_openedOn = p.connectCount();
}

void SharedConnection::close()
{
    m_openedOn = 0;
    if (beforeDisconnect) beforeDisconnect();
}

bool SharedConnection::connected() const
{
    // A reconnected parent has a higher connectCount, so a child opened on connection 2 reports
    // not connected on connection 3 until it is opened again.
    return m_openedOn != 0 && m_parent && m_parent->connected() && m_parent->connectCount() == m_openedOn;
}

DataPacket SharedConnection::open(const QString& provider, const QString& commandText, const QList<ParamValue>& params,
                                  int packetRecords)
{
    return calls::open(parent(), m_childName, provider, commandText, params, packetRecords);
}

DataPacket SharedConnection::fetch(qint64 cursor, int packetRecords)
{
    return calls::fetch(parent(), m_childName, cursor, packetRecords);
}

void SharedConnection::closeCursor(qint64 cursor)
{
    calls::closeCursor(parent(), m_childName, cursor);
}

QList<ParamValue> SharedConnection::execute(const QString& provider, const QString& commandText,
                                            const QList<ParamValue>& params, int* rowsAffected)
{
    return calls::execute(parent(), m_childName, provider, commandText, params, rowsAffected);
}

ApplyResult SharedConnection::apply(const QString& provider, const QString& commandText,
                                    const QList<ParamValue>& params, const Delta& delta, int maxErrors)
{
    return calls::apply(parent(), m_childName, provider, commandText, params, delta, maxErrors);
}

QVariant SharedConnection::invoke(const QString& method, QVariantList& args)
{
    return calls::invoke(parent(), m_childName, method, QStringLiteral("call"), args);
}

QVariant SharedConnection::getProperty(const QString& name)
{
    // Properties go through invoke with kind "get" and no arguments, or "set" with the value as
    // the one argument.
    QVariantList none;
    return calls::invoke(parent(), m_childName, name, QStringLiteral("get"), none);
}

void SharedConnection::setProperty(const QString& name, const QVariant& value)
{
    QVariantList args{value};
    calls::invoke(parent(), m_childName, name, QStringLiteral("set"), args);
}

QVariant SharedConnection::call(const QString& method, QVariantList args)
{
    // args is taken by value, so by-reference results never change the caller's list.
    return invoke(method, args);
}

} // namespace fennaro::remote

#include "moc_SharedConnection.cpp"
