/*
 * Talks to the server over one local TCP socket. request stamps an id, encodes the map as a frame,
 * writes it and reads the next frame back through the FrameReader, which keeps partial and surplus
 * bytes between calls. invoke, login and open only build the request maps. Ids come from one
 * counter shared by request and frame, so frames batched by frame and sent with sendRaw or
 * queueRaw never reuse an id.
 */
#include "RawFrameClient.h"

#include "Patience.h"

#include <QDeadlineTimer>
#include <QHostAddress>

namespace fennaro::testing {

bool RawFrameClient::connectTo(quint16 port, int timeoutMs)
{
    m_socket.connectToHost(QHostAddress::LocalHost, port);
    return m_socket.waitForConnected(patientMs(timeoutMs));
}

void RawFrameClient::disconnect()
{
    m_socket.abort();
}

void RawFrameClient::sendRaw(const QByteArray& bytes)
{
    m_socket.write(bytes);
    m_socket.waitForBytesWritten(patientMs(5000));
}

QCborMap RawFrameClient::readReply(int timeoutMs)
{
    QDeadlineTimer deadline(patientMs(timeoutMs));
    QCborMap out;
    QString error;
    for (;;) {
        const auto r = m_reader.next(&out, &error);
        // The buffer is checked before the socket, so a second frame that arrived with an earlier
        // one is returned without waiting; the reply is the next whole frame, whatever its id.
        if (r == fennaro::remote::FrameReader::Result::Frame) return out;
        // A malformed frame gives an empty map, the same as a timeout or a closed connection.
        if (r == fennaro::remote::FrameReader::Result::Error) return {};
        if (m_socket.bytesAvailable() > 0) {
            m_reader.append(m_socket.readAll());
            continue;
        }
        if (deadline.hasExpired() || m_socket.state() != QAbstractSocket::ConnectedState) return {};
        // At least 1 ms, so a deadline at its very end still does one short wait before the next
        // check.
        m_socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    }
}

QCborMap RawFrameClient::request(QCborMap message, int timeoutMs)
{
    // A caller's own id is kept, and the counter is not advanced.
    if (!message.contains(QStringLiteral("id"))) message.insert(QStringLiteral("id"), m_nextId++);
    sendRaw(fennaro::remote::encodeFrame(message));
    return readReply(timeoutMs);
}

qint64 RawFrameClient::frame(QCborMap message, QByteArray* out)
{
    const qint64 id = m_nextId++;
    message.insert(QStringLiteral("id"), id);
    out->append(fennaro::remote::encodeFrame(message));
    return id;
}

bool RawFrameClient::waitClosed(int timeoutMs)
{
    QDeadlineTimer deadline(patientMs(timeoutMs));
    while (m_socket.state() == QAbstractSocket::ConnectedState) {
        if (deadline.hasExpired()) return false;
        // Waits at most 200 ms at a time, and bytes that come before the close still go into the
        // reader for a later readReply. A socket that was never connected counts as closed.
        m_socket.waitForReadyRead(int(qMax<qint64>(1, qMin<qint64>(200, deadline.remainingTime()))));
        m_reader.append(m_socket.readAll());
    }
    return true;
}

QCborMap RawFrameClient::invoke(const QString& method, const QVariantList& args, const QString& kind,
                                const QString& module)
{
    QCborMap m;
    m.insert(QStringLiteral("op"), QStringLiteral("invoke"));
    m.insert(QStringLiteral("module"), module);
    m.insert(QStringLiteral("method"), method);
    m.insert(QStringLiteral("kind"), kind);
    QCborArray a;
    for (const QVariant& v : args)
        a.append(fennaro::remote::toCbor(v));
    m.insert(QStringLiteral("args"), a);
    return request(m);
}

QCborMap RawFrameClient::login(const QString& user, const QString& password)
{
    return invoke(QStringLiteral("Login"), {user, password, QString(), QStringLiteral("tester"), QString()});
}

QCborMap RawFrameClient::open(const QString& provider, const QString& command, const QCborArray& params, qint64 packet,
                              const QString& module)
{
    QCborMap m;
    m.insert(QStringLiteral("op"), QStringLiteral("open"));
    m.insert(QStringLiteral("module"), module);
    m.insert(QStringLiteral("provider"), provider);
    m.insert(QStringLiteral("command"), command);
    m.insert(QStringLiteral("params"), params);
    m.insert(QStringLiteral("packet"), packet);
    return request(m);
}

QCborMap RawFrameClient::param(const QString& name, const QVariant& value, const QString& type, const QString& dir)
{
    QCborMap p;
    p.insert(QStringLiteral("name"), name);
    p.insert(QStringLiteral("type"), type);
    p.insert(QStringLiteral("dir"), dir);
    p.insert(QStringLiteral("value"), fennaro::remote::toCbor(value));
    return p;
}

QString RawFrameClient::errorKind(const QCborMap& reply)
{
    // A reply without an error map gives an empty string.
    return reply.value(QStringLiteral("error")).toMap().value(QStringLiteral("kind")).toString();
}

QString RawFrameClient::errorMessage(const QCborMap& reply)
{
    return reply.value(QStringLiteral("error")).toMap().value(QStringLiteral("message")).toString();
}

} // namespace fennaro::testing
