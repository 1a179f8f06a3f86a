#pragma once
// The one socket connection to the application server's common object
// "PCVLserver.pcvlMidasCommon", and the shared child connections that reach the
// server's remote data modules over it.
//
// Calls are synchronous and never spin an event loop: a keep-alive timer that
// fired inside a call would otherwise re-enter the socket. Every wait is bounded;
// a lost, refused or silent connection throws SocketError and leaves the
// connection closed.

#include "Provider.h"
#include "Wire.h"

#include <QByteArray>
#include <QCborMap>
#include <QCborStreamWriter>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QTcpSocket;

namespace fennaro::remote {

class SocketConnection : public QObject, public IAppServer {
    Q_OBJECT
public:
    static constexpr const char* kServerName = "PCVLserver.pcvlMidasCommon";

    explicit SocketConnection(QObject* parent = nullptr);
    ~SocketConnection() override;

    // Where to connect. Host (a name) wins over Address (a numeric address) when set.
    QString host() const { return m_host; }
    void setHost(const QString& host) { m_host = host; }
    QString address() const { return m_address; }
    void setAddress(const QString& address) { m_address = address; }
    int port() const { return m_port; }
    void setPort(int port) { m_port = port; }
    QString serverName() const { return QString::fromLatin1(kServerName); }
    // The host actually connected to (or to be connected to): Host, else Address.
    QString target() const { return m_host.isEmpty() ? m_address : m_host; }

    // TLS with the server's certificate pinned by its SHA-256 digest (hex). Without
    // a pin the connection is plain TCP and only a loopback peer is accepted.
    // Hex digits, in either case, with or without ':' between the bytes.
    void setPinnedCertificateSha256(const QByteArray& hexDigest);
    QByteArray pinnedCertificateSha256() const { return m_pin; }

    void setConnectTimeoutMs(int ms) { m_connectTimeoutMs = ms; }
    void setCallTimeoutMs(int ms) { m_callTimeoutMs = ms; }
    int callTimeoutMs() const { return m_callTimeoutMs; }

    // Events. BeforeConnect may change the target (it reads connection.ini) and
    // may throw, which ends the connect attempt with that exception.
    std::function<void()> beforeConnect;
    std::function<void()> afterConnect;
    std::function<void()> beforeDisconnect;

    void open();  // connects when not connected; BeforeConnect, connect, AfterConnect
    void close(); // BeforeDisconnect, then closes; nothing when not connected
    bool connected() const;
    // Connections made since creation: a new one is a new session on the server, which knows
    // nothing of what the child connections passed on the one before.
    qint64 connectCount() const { return m_connects; }

    // Once set, every call throws EAbort at once without touching the socket
    // (the program is restarting; the caller's operation ends quietly). Closing
    // a cursor then does nothing, so cleanup code does not throw.
    void abortCalls() { m_callsAborted = true; }
    bool callsAborted() const { return m_callsAborted; }

    // One request to the common object (module empty) or a child module; returns
    // the reply map of a successful call, throws the reply's error otherwise.
    QCborMap request(const QString& module, const QString& op, QCborMap body);
    // As request; the rows of the reply's data packet come out in *packetRows.
    QCborMap request(const QString& module, const QString& op, QCborMap body, QList<QVariantList>* packetRows);

    // As request, with the body's further key/value pairs written straight to
    // the frame by writeBody (pairs of them); for requests of many rows.
    QCborMap requestStreamed(const QString& module, const QString& op, qsizetype pairs,
                             const std::function<void(QCborStreamWriter&)>& writeBody,
                             QList<QVariantList>* packetRows = nullptr);

    // Requests sent since creation (tests, benchmarks).
    qint64 requestCount() const { return m_nextId - 1; }

    // IAppServer on the common server object.
    DataPacket open(const QString& provider, const QString& commandText, const QList<ParamValue>& params,
                    int packetRecords) override;
    DataPacket fetch(qint64 cursor, int packetRecords) override;
    void closeCursor(qint64 cursor) override;
    QList<ParamValue> execute(const QString& provider, const QString& commandText, const QList<ParamValue>& params,
                              int* rowsAffected = nullptr) override;
    ApplyResult apply(const QString& provider, const QString& commandText, const QList<ParamValue>& params,
                      const Delta& delta, int maxErrors) override;
    QVariant invoke(const QString& method, QVariantList& args) override;
    QVariant getProperty(const QString& name) override;
    void setProperty(const QString& name, const QVariant& value) override;

    // Late-bound call with arguments by value: call("keepConnection").
    QVariant call(const QString& method, QVariantList args = {});

private:
    [[noreturn]] void fail(const QString& message);
    void sendFrame(const QByteArray& frame, qint64 deadlineMs);
    QCborMap readReply(qint64 id, qint64 deadlineMs, QList<QVariantList>* packetRows);

    std::unique_ptr<QTcpSocket> m_socket;
    QString m_host;
    QString m_address;
    int m_port = 0;
    QByteArray m_pin;
    int m_connectTimeoutMs = 15000;
    int m_callTimeoutMs = 120000;
    qint64 m_nextId = 1;
    qint64 m_connects = 0;
    bool m_callsAborted = false;
    bool m_established = false; // opened and not closed on purpose since
    bool m_inCall = false;
    FrameReader m_reader; // bytes read but not yet a whole frame
};

// The calls of IAppServer addressed to one module over a SocketConnection.
// Shared by the common object and the child connections.
namespace calls {
DataPacket open(SocketConnection& c, const QString& module, const QString& provider, const QString& commandText,
                const QList<ParamValue>& params, int packetRecords);
DataPacket fetch(SocketConnection& c, const QString& module, qint64 cursor, int packetRecords);
void closeCursor(SocketConnection& c, const QString& module, qint64 cursor);
QList<ParamValue> execute(SocketConnection& c, const QString& module, const QString& provider,
                          const QString& commandText, const QList<ParamValue>& params, int* rowsAffected);
ApplyResult apply(SocketConnection& c, const QString& module, const QString& provider, const QString& commandText,
                  const QList<ParamValue>& params, const Delta& delta, int maxErrors);
QVariant invoke(SocketConnection& c, const QString& module, const QString& method, const QString& kind,
                QVariantList& args);
} // namespace calls

} // namespace fennaro::remote
