/*
 * Runs blocking request–reply calls to the application server over one socket: TLS pinned to a
 * certificate digest, or plain TCP to this computer only. Each request is a CBOR map with an id,
 * op and module, written straight into a frame, sent, and matched by id with the next reply frame.
 * An error reply throws the RemoteError of its kind. The calls namespace builds each provider
 * operation on top of request and serves this class (with an empty module name) and
 * SharedConnection children alike. Once a link is established, losing it is final until close(),
 * and only one call may run at a time.
 */
#include "SocketConnection.h"

#include "Abort.h"
#include "Codec.h"
#include "PacketDecoder.h"
#include "RemoteErrors.h"
#include "Wire.h"

#include <QBuffer>
#include <QCborArray>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <QtEndian>
#include <cctype>
#ifndef QT_NO_SSL
#include <QSslCertificate>
#include <QSslSocket>
#endif

namespace fennaro::remote {
namespace {
// Short names for the keys this file alone uses; those the provider's file names too (kind, message,
// code, params, cursor) are written in full, as the two files may share a unity batch.
const QString &kId = key::id, &kOp = key::op, &kModule = key::module, &kOk = key::ok, &kError = key::error,
              &kProvider = key::provider, &kCommand = key::command, &kPacket = key::packet, &kDelta = key::delta,
              &kMaxErrors = key::maxErrors, &kMethod = key::method, &kArgs = key::args, &kResult = key::result,
              &kRowsAffected = key::rowsAffected;

// Never below zero, because the socket wait functions read a negative time as no limit.
qint64 remaining(const QDeadlineTimer& t)
{
    return qMax<qint64>(0, t.remainingTime());
}
} // namespace

SocketConnection::SocketConnection(QObject* parent) : QObject(parent) {}

SocketConnection::~SocketConnection()
{
    // No events from a destructor: the owner may be half gone.
    if (m_socket) m_socket->abort();
}

// Keeps the digest as lowercase hex without separators, the form QByteArray::toHex gives, so
// "AB:cd 01" becomes "abcd01". An empty digest selects plain TCP in open().
void SocketConnection::setPinnedCertificateSha256(const QByteArray& hexDigest)
{
    m_pin.clear();
    for (char c : hexDigest)
        if (c != ':' && c != ' ' && c != '\t' && c != '\r' && c != '\n') m_pin.append(char(std::tolower(uchar(c))));
}

bool SocketConnection::connected() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

// Every failure of the link ends here. The socket is aborted and the frame reader reset, so
// partial bytes never carry into a later link, and then SocketError is thrown.
void SocketConnection::fail(const QString& message)
{
    if (m_socket) m_socket->abort();
    m_reader = FrameReader();
    throw SocketError(message);
}

void SocketConnection::open()
{
    if (m_callsAborted) throw EAbort();
    if (connected()) return;
    // A link that dropped under a session (the server restarted, the network went) is a lost
    // connection: a new link would be a session no one signed in to. Only one closed on purpose opens again.
    if (m_established) fail(QStringLiteral("The connection to the server was lost"));
    if (beforeConnect) beforeConnect();

    const QString where = target();
    if (where.isEmpty()) throw SocketError(QStringLiteral("No server host or address is configured"));
    // Ports outside 1 to 65535 cannot be passed on as a quint16.
    if (m_port <= 0 || m_port > 65535) throw SocketError(QStringLiteral("Invalid server port %1").arg(m_port));

    m_reader = FrameReader();
    // One deadline covers the connect and, on the TLS path, the handshake too.
    const QDeadlineTimer deadline(m_connectTimeoutMs);
#ifndef QT_NO_SSL
    if (!m_pin.isEmpty()) {
        if (!QSslSocket::supportsSsl()) throw SocketError(QStringLiteral("TLS is not available on this computer"));
        auto ssl = std::make_unique<QSslSocket>();
        QSslSocket* s = ssl.get();
        const QByteArray pin = m_pin;
        // The pinned digest is the trust anchor: a self-signed server certificate is
        // accepted when, and only when, it is the pinned one.
        connect(s, &QSslSocket::sslErrors, s, [s, pin](const QList<QSslError>&) {
            if (s->peerCertificate().digest(QCryptographicHash::Sha256).toHex() == pin) s->ignoreSslErrors();
        });
        // The host name check stays on; the errors it raises are ignored only for the pinned
        // certificate.
        s->setPeerVerifyName(where);
        m_socket = std::move(ssl);
        s->connectToHostEncrypted(where, quint16(m_port));
        if (!s->waitForEncrypted(int(remaining(deadline))))
            fail(QStringLiteral("Could not open a secure connection to %1:%2: %3")
                     .arg(where)
                     .arg(m_port)
                     .arg(s->errorString()));
        // Checked again after the handshake because sslErrors fires only when verification fails,
        // so a certificate that verifies normally but is not the pinned one is refused here.
        if (s->peerCertificate().digest(QCryptographicHash::Sha256).toHex() != pin)
            fail(QStringLiteral("The server at %1 did not present the pinned certificate").arg(where));
    } else
#endif
    {
        // Reachable only in builds without SSL, where the TLS block is compiled out; with SSL this
        // block runs only when the pin is empty.
        if (!m_pin.isEmpty()) throw SocketError(QStringLiteral("TLS is not available in this build"));
        m_socket = std::make_unique<QTcpSocket>();
        m_socket->connectToHost(where, quint16(m_port));
        if (!m_socket->waitForConnected(int(remaining(deadline))))
            fail(QStringLiteral("Could not connect to %1:%2: %3").arg(where).arg(m_port).arg(m_socket->errorString()));
        // Without TLS nothing may leave this computer.
        if (!m_socket->peerAddress().isLoopback())
            fail(QStringLiteral("A connection to %1 needs a pinned server certificate; plain TCP is only for this "
                                "computer")
                     .arg(where));
    }
    // Turns off Nagle's algorithm so small request frames leave at once.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // Counts successful links; SharedConnection compares this count to tell whether it was opened
    // on the current link.
    ++m_connects;
    m_established = true;
    if (afterConnect) afterConnect();
}

void SocketConnection::close()
{
    // Cleared first, so a deliberate close allows a new open even when the link is already down.
    m_established = false;
    if (!connected()) {
        if (m_socket) m_socket->abort();
        return;
    }
    if (beforeDisconnect) beforeDisconnect();
    if (m_socket) {
        m_socket->disconnectFromHost();
        // Waits up to a second for a graceful disconnect, then aborts whatever remains.
        if (m_socket->state() != QAbstractSocket::UnconnectedState) m_socket->waitForDisconnected(1000);
        m_socket->abort();
    }
    m_reader = FrameReader();
}

void SocketConnection::sendFrame(const QByteArray& frame, qint64 deadlineMs)
{
    const QDeadlineTimer deadline(deadlineMs);
    // A write that accepts less than the whole frame fails the link.
    if (m_socket->write(frame) != frame.size())
        fail(QStringLiteral("Could not send to the server: %1").arg(m_socket->errorString()));
    // Waits until the socket's buffer drains within one deadline. An expired deadline is reported
    // as a timeout and any other wait failure as a lost link.
    while (m_socket->bytesToWrite() > 0) {
        if (!m_socket->waitForBytesWritten(int(remaining(deadline)))) {
            if (deadline.hasExpired()) fail(QStringLiteral("The server took no data for %1 s").arg(deadlineMs / 1000));
            fail(QStringLiteral("The connection to the server was lost: %1").arg(m_socket->errorString()));
        }
    }
}

QCborMap SocketConnection::readReply(qint64 id, qint64 deadlineMs, QList<QVariantList>* packetRows)
{
    const QDeadlineTimer deadline(deadlineMs);
    // The reader is a member, so bytes that arrived after a frame stay for the next call.
    FrameReader& reader = m_reader;
    for (;;) {
        QCborMap reply;
        QString error;
        QByteArrayView body;
        // Bytes already buffered are tried first; the socket is read only when no whole frame is
        // there.
        switch (reader.nextBodyView(&body, &error)) {
        case FrameReader::Result::Error:
            fail(QStringLiteral("Bad reply from the server: %1").arg(error));
        case FrameReader::Result::Frame: {
            QList<QVariantList> rows;
            if (!decodeReplyWithRows(body, &reply, &rows, &error))
                fail(QStringLiteral("Bad reply from the server: %1").arg(error));
            // Rows are accepted only when the caller asked for them (open and fetch); rows in any
            // other reply fail the link.
            if (packetRows)
                *packetRows = std::move(rows);
            else if (!rows.isEmpty())
                fail(QStringLiteral("The server sent rows where none were asked for"));
            const qint64 replyId = reply.value(kId).toInteger(-1);
            if (replyId == id) return reply;
            // A reply to an earlier, abandoned request cannot arrive: a timed-out call
            // drops the connection. Anything else is a confused peer.
            fail(QStringLiteral("The server answered request %1 while %2 was expected").arg(replyId).arg(id));
        }
        case FrameReader::Result::NeedMore:
            break;
        }
        // If the wait fails but bytes remain, as when the peer sent and then closed, they are
        // still read and parsed. Only a timeout on a live link or an empty buffer fails.
        if (m_socket->bytesAvailable() == 0 && !m_socket->waitForReadyRead(int(remaining(deadline)))) {
            if (m_socket->state() == QAbstractSocket::ConnectedState && deadline.hasExpired())
                fail(QStringLiteral("The server did not answer within %1 s").arg(deadlineMs / 1000));
            if (m_socket->bytesAvailable() == 0)
                fail(QStringLiteral("The connection to the server was lost: %1").arg(m_socket->errorString()));
        }
        reader.append(m_socket->readAll());
    }
}

QCborMap SocketConnection::request(const QString& module, const QString& op, QCborMap body)
{
    return request(module, op, std::move(body), nullptr);
}

QCborMap SocketConnection::request(const QString& module, const QString& op, QCborMap body,
                                   QList<QVariantList>* packetRows)
{
    // Streams the map's pairs one by one, and body.size() gives their count for the frame's map
    // head.
    return requestStreamed(
        module, op, body.size(),
        [&body](QCborStreamWriter& w) {
            for (auto it = body.constBegin(); it != body.constEnd(); ++it) {
                it.key().toCbor(w);
                it.value().toCbor(w);
            }
        },
        packetRows);
}

QCborMap SocketConnection::requestStreamed(const QString& module, const QString& op, qsizetype pairs,
                                           const std::function<void(QCborStreamWriter&)>& writeBody,
                                           QList<QVariantList>* packetRows)
{
    if (m_callsAborted) throw EAbort();
    // A call made while another is waiting for its reply is refused.
    if (m_inCall) throw SocketError(QStringLiteral("A server call was made while another was running"));
    if (!connected()) {
        // A socket that has dropped is aborted before throwing, so it does not linger half-open.
        if (m_socket) m_socket->abort();
        throw SocketError(QStringLiteral("Not connected to the server"));
    }
    // Sets m_inCall for the call and clears it on every exit, including exits by a throw.
    struct Guard {
        bool& flag;
        explicit Guard(bool& f) : flag(f) { flag = true; }
        ~Guard() { flag = false; }
    } guard(m_inCall);

    const qint64 id = m_nextId++;
    // The body is written after the frame head's room: the frame is never copied.
    QByteArray frame(kFrameHeadBytes, '\0');
    {
        QBuffer buffer(&frame);
        buffer.open(QIODevice::WriteOnly);
        buffer.seek(kFrameHeadBytes);
        QCborStreamWriter w(&buffer);
        // The map holds the body's pairs plus id, op and module. writeBody must write exactly
        // `pairs` pairs, as apply does with its 5.
        w.startMap(quint64(pairs) + 3);
        w.append(kId);
        w.append(id);
        w.append(kOp);
        w.append(op);
        w.append(kModule);
        w.append(module);
        writeBody(w);
        w.endMap();
    }
    const qsizetype length = frame.size() - kFrameHeadBytes;
    // A body too large for a frame throws ProtocolError before anything is sent, and the link
    // stays open.
    if (length <= 0 || quint64(length) > kMaxFrameBytes)
        throw ProtocolError(QStringLiteral("The request is larger than a frame may be (%1 bytes)").arg(length));
    finishFrame(frame);
    // One timeout covers the whole call. A 30000 ms timeout whose send took 1200 ms leaves 28800
    // ms for the reply, and never less than 1 ms.
    QElapsedTimer clock;
    clock.start();
    sendFrame(frame, m_callTimeoutMs);
    const QCborMap reply = readReply(id, qMax<qint64>(1, m_callTimeoutMs - clock.elapsed()), packetRows);
    if (!reply.value(kOk).toBool(false)) {
        const QCborMap error = reply.value(kError).toMap();
        const ErrorKind kind = errorKindFromName(error.value(key::kind).toString());
        const QString message = error.value(key::message).toString();
        // Aborting makes connected() false. Because m_established stays true, the next open()
        // fails as a lost connection instead of connecting again.
        if (kind == ErrorKind::Socket) {
            // The server gave up the session: the connection is no longer usable.
            m_socket->abort();
        }
        throwRemoteError(kind, message.isEmpty() ? QStringLiteral("The server refused the request") : message,
                         int(error.value(key::code).toInteger()));
    }
    return reply;
}

namespace {
DataPacket packetWithRows(const QCborMap& packetMap, QList<QVariantList>&& rows)
{
    // Rows arrive from the frame decoder separately and are put into the packet after the same
    // width check dataPacketFromCbor makes.
    DataPacket packet = dataPacketFromCbor(packetMap);
    for (const QVariantList& r : rows)
        if (r.size() != packet.fields.size()) throw ProtocolError(QStringLiteral("data packet row of wrong width"));
    packet.rows = std::move(rows);
    return packet;
}
} // namespace

namespace calls {

DataPacket open(SocketConnection& c, const QString& module, const QString& provider, const QString& commandText,
                const QList<ParamValue>& params, int packetRecords)
{
    QCborMap m;
    m.insert(kProvider, provider);
    m.insert(kCommand, commandText);
    m.insert(key::params, paramsToCbor(params));
    m.insert(kPacket, packetRecords);
    QList<QVariantList> rows;
    const QCborMap reply = c.request(module, QStringLiteral("open"), std::move(m), &rows);
    DataPacket packet = packetWithRows(reply.value(kPacket).toMap(), std::move(rows));
    // Out parameters are taken from the reply's params key when it is present.
    if (reply.contains(key::params)) packet.outParams = paramsFromCbor(reply.value(key::params).toArray());
    return packet;
}

DataPacket fetch(SocketConnection& c, const QString& module, qint64 cursor, int packetRecords)
{
    QCborMap m;
    m.insert(key::cursor, cursor);
    m.insert(kPacket, packetRecords);
    QList<QVariantList> rows;
    const QCborMap reply = c.request(module, QStringLiteral("fetch"), std::move(m), &rows);
    return packetWithRows(reply.value(kPacket).toMap(), std::move(rows));
}

void closeCursor(SocketConnection& c, const QString& module, qint64 cursor)
{
    // Cleanup on a connection that is being left: the server forgets the cursor with the session.
    if (c.callsAborted()) return;
    QCborMap m;
    m.insert(key::cursor, cursor);
    c.request(module, QStringLiteral("close"), std::move(m));
}

QList<ParamValue> execute(SocketConnection& c, const QString& module, const QString& provider,
                          const QString& commandText, const QList<ParamValue>& params, int* rowsAffected)
{
    QCborMap m;
    m.insert(kProvider, provider);
    m.insert(kCommand, commandText);
    m.insert(key::params, paramsToCbor(params));
    const QCborMap reply = c.request(module, QStringLiteral("execute"), std::move(m));
    // A reply without rowsAffected reports 0.
    if (rowsAffected) *rowsAffected = int(reply.value(kRowsAffected).toInteger());
    return paramsFromCbor(reply.value(key::params).toArray());
}

ApplyResult apply(SocketConnection& c, const QString& module, const QString& provider, const QString& commandText,
                  const QList<ParamValue>& params, const Delta& delta, int maxErrors)
{
    // A delta can hold many rows: it goes to the frame without a CBOR tree.
    const QCborArray paramArray = paramsToCbor(params);
    // The 5 pairs written below are provider, command, params, delta and maxErrors.
    return applyResultFromCbor(c.requestStreamed(module, QStringLiteral("apply"), 5, [&](QCborStreamWriter& w) {
        w.append(kProvider);
        w.append(provider);
        w.append(kCommand);
        w.append(commandText);
        w.append(key::params);
        paramArray.toCborValue().toCbor(w);
        w.append(kDelta);
        writeDelta(w, delta);
        w.append(kMaxErrors);
        w.append(qint64(maxErrors));
    }));
}

QVariant invoke(SocketConnection& c, const QString& module, const QString& method, const QString& kind,
                QVariantList& args)
{
    QCborArray a;
    for (const QVariant& v : args) {
        // Every argument is checked before anything is sent, so an unsendable type throws
        // ServerMethodError with the link untouched.
        if (!isWireType(v))
            throw ServerMethodError(QStringLiteral("Argument of type %1 cannot be sent to %2")
                                        .arg(QString::fromLatin1(v.typeName()), method));
        a.append(toCbor(v));
    }
    QCborMap m;
    m.insert(kMethod, method);
    m.insert(key::kind, kind);
    m.insert(kArgs, a);
    const QCborMap reply = c.request(module, QStringLiteral("invoke"), std::move(m));
    // By-reference arguments come back changed; the list keeps its length.
    const QCborArray back = reply.value(kArgs).toArray();
    // If the reply's args differ in length, the caller's list is left unchanged.
    if (back.size() == args.size())
        for (qsizetype i = 0; i < back.size(); ++i)
            args[i] = fromCbor(back.at(i));
    return fromCbor(reply.value(kResult));
}

} // namespace calls

DataPacket SocketConnection::open(const QString& provider, const QString& commandText, const QList<ParamValue>& params,
                                  int packetRecords)
{
    // The empty module name addresses the server's own module, not a child's.
    return calls::open(*this, QString(), provider, commandText, params, packetRecords);
}

DataPacket SocketConnection::fetch(qint64 cursor, int packetRecords)
{
    return calls::fetch(*this, QString(), cursor, packetRecords);
}

void SocketConnection::closeCursor(qint64 cursor)
{
    calls::closeCursor(*this, QString(), cursor);
}

QList<ParamValue> SocketConnection::execute(const QString& provider, const QString& commandText,
                                            const QList<ParamValue>& params, int* rowsAffected)
{
    return calls::execute(*this, QString(), provider, commandText, params, rowsAffected);
}

ApplyResult SocketConnection::apply(const QString& provider, const QString& commandText,
                                    const QList<ParamValue>& params, const Delta& delta, int maxErrors)
{
    return calls::apply(*this, QString(), provider, commandText, params, delta, maxErrors);
}

QVariant SocketConnection::invoke(const QString& method, QVariantList& args)
{
    return calls::invoke(*this, QString(), method, QStringLiteral("call"), args);
}

QVariant SocketConnection::getProperty(const QString& name)
{
    QVariantList none;
    return calls::invoke(*this, QString(), name, QStringLiteral("get"), none);
}

void SocketConnection::setProperty(const QString& name, const QVariant& value)
{
    QVariantList args{value};
    calls::invoke(*this, QString(), name, QStringLiteral("set"), args);
}

QVariant SocketConnection::call(const QString& method, QVariantList args)
{
    return invoke(method, args);
}

} // namespace fennaro::remote

#include "moc_SocketConnection.cpp"
