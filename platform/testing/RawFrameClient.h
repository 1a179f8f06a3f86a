#pragma once
// A bare protocol client for server tests: sends request maps (or raw bytes)
// and reads reply frames, every wait bounded. No dataset, no retry.

#include <QByteArray>
#include <QCborArray>
#include <QCborMap>
#include <QString>
#include <QTcpSocket>
#include <QVariantList>

#include "Wire.h"

namespace fennaro::testing {

class RawFrameClient {
public:
    RawFrameClient() = default;

    bool connectTo(quint16 port, int timeoutMs = 5000);
    void disconnect();
    bool isConnected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }

    // Sends the map (an "id" is added when missing) and waits for its reply.
    // An empty map when no reply came in time or the connection closed.
    QCborMap request(QCborMap message, int timeoutMs = 10000);
    void sendRaw(const QByteArray& bytes);
    // Hands the bytes to the socket without waiting for them to leave.
    void queueRaw(const QByteArray& bytes) { m_socket.write(bytes); }
    // Lets queued bytes leave for at most timeoutMs (less when the peer takes them all).
    void flush(int timeoutMs) { m_socket.waitForBytesWritten(timeoutMs); }
    qint64 unsent() const { return m_socket.bytesToWrite(); }
    // A frame of the map with the next id; returns the id.
    qint64 frame(QCborMap message, QByteArray* out);
    QCborMap readReply(int timeoutMs = 10000);
    // True when the server closed the connection within the time.
    bool waitClosed(int timeoutMs = 5000);

    // Shorthands for the usual requests.
    QCborMap invoke(const QString& method, const QVariantList& args = {}, const QString& kind = QStringLiteral("call"),
                    const QString& module = QString());
    QCborMap login(const QString& user, const QString& password);
    QCborMap open(const QString& provider, const QString& command, const QCborArray& params = {}, qint64 packet = -1,
                  const QString& module = QString());
    static QCborMap param(const QString& name, const QVariant& value, const QString& type = QStringLiteral("string"),
                          const QString& dir = QStringLiteral("in"));

    // Reply helpers.
    static bool ok(const QCborMap& reply) { return reply.value(QStringLiteral("ok")).toBool(); }
    static QString errorKind(const QCborMap& reply);
    static QString errorMessage(const QCborMap& reply);

private:
    QTcpSocket m_socket;
    fennaro::remote::FrameReader m_reader;
    qint64 m_nextId = 1;
};

} // namespace fennaro::testing
