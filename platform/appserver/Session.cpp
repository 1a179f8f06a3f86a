/*
 * Serves one client connection. Bytes are read from the socket in bounded chunks into a
 * RequestReader, and answerPending takes one request at a time into m_pending. It handles the
 * request and writes the reply frame before reading the next, so replies keep request order.
 * Reading stops while unsent output is over maxQueuedBytes, and bytesWritten resumes it; a paced
 * Login waits on m_resumeTimer. handle turns every error into an error reply, and dispatch routes
 * each op. Rows the client has not fetched yet stay in per-connection cursors.
 */
#include "Session.h"

#include "AppServer.h"
#include "PacketWriter.h"
#include "Providers.h"
#include "RemoteErrors.h"

#include <QCborArray>
#include <QtEndian>

namespace fennaro::appserver {
namespace {

using remote::DatabaseError;
using remote::ProtocolError;
using remote::ServerMethodError;

// Short aliases for the shared protocol key names, used throughout the request parsing and reply
// building below.
const QString &kId = remote::key::id, &kOk = remote::key::ok, &kError = remote::key::error, &kKind = remote::key::kind,
              &kMessage = remote::key::message, &kCode = remote::key::code, &kProvider = remote::key::provider,
              &kCommand = remote::key::command, &kParams = remote::key::params, &kPacket = remote::key::packet,
              &kCursor = remote::key::cursor, &kMaxErrors = remote::key::maxErrors, &kMethod = remote::key::method,
              &kArgs = remote::key::args, &kResult = remote::key::result, &kOp = remote::key::op,
              &kModule = remote::key::module, &kRowsAffected = remote::key::rowsAffected;

// Builds {id, ok: false, error: {kind, message, code}}. The code is left out when it is 0.
QCborMap errorReply(qint64 id, remote::ErrorKind kind, const QString& message, int code = 0)
{
    QCborMap error;
    error.insert(kKind, remote::errorKindName(kind));
    error.insert(kMessage, message);
    if (code != 0) error.insert(kCode, code);
    QCborMap reply;
    reply.insert(kId, id);
    reply.insert(kOk, false);
    reply.insert(kError, error);
    return reply;
}

// The ProtocolError it throws is caught in handle and answered as an error reply that carries the
// request id.
QString requireText(const QCborMap& request, const QString& key)
{
    const QCborValue v = request.value(key);
    if (!v.isString()) throw ProtocolError(QStringLiteral("request key '%1' must be text").arg(key));
    return v.toString();
}

// A missing or null key gives an empty string; any other value that is not text is refused.
QString optionalText(const QCborMap& request, const QString& key)
{
    const QCborValue v = request.value(key);
    if (v.isUndefined() || v.isNull()) return QString();
    if (!v.isString()) throw ProtocolError(QStringLiteral("request key '%1' must be text").arg(key));
    return v.toString();
}

// Every element is checked to be a map before the whole list is converted.
QList<remote::ParamValue> requestParams(const QCborMap& request)
{
    const QCborValue v = request.value(kParams);
    if (v.isUndefined() || v.isNull()) return {};
    if (!v.isArray()) throw ProtocolError(QStringLiteral("request key 'params' must be a list"));
    for (const QCborValue& p : v.toArray())
        if (!p.isMap()) throw ProtocolError(QStringLiteral("a parameter must be a map"));
    return remote::paramsFromCbor(v.toArray());
}

// Returns -1 when no packet size is given. packetReply takes a negative size to mean all rows in
// one packet.
qint64 packetSize(const QCborMap& request)
{
    const QCborValue v = request.value(kPacket);
    if (v.isUndefined() || v.isNull()) return -1;
    if (!v.isInteger()) throw ProtocolError(QStringLiteral("request key 'packet' must be an integer"));
    return v.toInteger();
}

} // namespace

namespace {
// What is read from the socket at a time; the socket keeps no more than this
// unread either, so a connection that is made to wait holds little.
constexpr qint64 kReadChunk = 256 * 1024;
} // namespace

// One monotonic clock for the whole process, started on first use. Login times from every session
// are measured on it, so they can be compared in the server's shared LoginPacing.
QElapsedTimer& Session::clock()
{
    static QElapsedTimer c = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return c;
}

// The reader starts with the smaller loginFrameBytes limit, and the login timer starts at once.
// Both change only through setLoggedIn.
Session::Session(AppServer& server, QTcpSocket* socket)
    : QObject(&server), m_server(server), m_socket(socket), m_reader(server.options().loginFrameBytes)
{
    // The socket is made a child, so it is deleted together with the session.
    socket->setParent(this);
    socket->setReadBufferSize(kReadChunk);
    m_info.dbConnection = server.database().db().connectionName();
    connect(socket, &QTcpSocket::readyRead, this, &Session::pump);
    // Reading resumes only when queued output has fallen back under the bound. A write that leaves
    // it still over the bound does nothing.
    connect(socket, &QTcpSocket::bytesWritten, this, [this] {
        if (!outputFull()) pump();
    });
    // m_closed stops any further answering. The session deletes itself later, not inside the
    // signal of its own child socket.
    connect(socket, &QTcpSocket::disconnected, this, [this] {
        m_closed = true;
        deleteLater();
    });
    m_frameTimer.setSingleShot(true);
    connect(&m_frameTimer, &QTimer::timeout, this, [this] {
        protocolFailure(QStringLiteral("a frame did not complete within %1 ms").arg(m_frameTimer.interval()));
    });
    m_loginTimer.setSingleShot(true);
    connect(&m_loginTimer, &QTimer::timeout, this, [this] {
        // The timer is not stopped by every successful request. The check here makes a timeout
        // that arrives after a login do nothing.
        if (!m_info.loggedIn) protocolFailure(QStringLiteral("no login within %1 ms").arg(m_loginTimer.interval()));
    });
    m_loginTimer.start(server.options().loginTimeoutMs);
    m_resumeTimer.setSingleShot(true);
    // Fires when a paced login's wait is over; pump then retries the request held in m_pending.
    connect(&m_resumeTimer, &QTimer::timeout, this, &Session::pump);
}

Session::~Session() = default;

// Runs only once. The timers are stopped so that no timeout can send a second failure after the
// close has begun.
void Session::drop()
{
    if (m_closed) return;
    m_closed = true;
    m_frameTimer.stop();
    m_loginTimer.stop();
    m_resumeTimer.stop();
    m_socket->disconnectFromHost();
}

bool Session::outputFull() const
{
    return m_socket->bytesToWrite() > m_server.options().maxQueuedBytes;
}

// Answers everything already buffered before reading more. It reads one chunk of at most
// kReadChunk bytes only when the reader needs more, so a waiting connection buffers little. Once
// closed, incoming bytes are read and discarded.
void Session::pump()
{
    for (;;) {
        if (m_closed) {
            m_socket->readAll();
            return;
        }
        if (!answerPending()) break;
        if (m_closed || m_socket->bytesAvailable() == 0) break;
        m_reader.append(m_socket->read(kReadChunk));
    }
    updateFrameTimer();
}

// Example: a client that sent half a frame and is not being held back gets frameTimeoutMs to
// finish it. While a login is paced or output is full, the timer is stopped.
void Session::updateFrameTimer()
{
    // Only the client's own slowness counts: not while it is made to wait.
    const bool waiting = m_closed || m_pending || outputFull();
    if (waiting || m_reader.buffered() == 0)
        m_frameTimer.stop();
    else if (!m_frameTimer.isActive())
        m_frameTimer.start(m_server.options().frameTimeoutMs);
}

// Only an invoke with an empty module and a method named Login, in any letter case, counts. A
// missing first argument gives an empty name.
std::optional<QString> Session::loginName(const Request& request)
{
    const QCborMap& m = request.map;
    if (m.value(remote::key::op).toString() != u"invoke") return std::nullopt;
    if (!m.value(remote::key::module).toString().isEmpty()) return std::nullopt;
    if (m.value(remote::key::method).toString().compare(u"Login", Qt::CaseInsensitive) != 0) return std::nullopt;
    return m.value(remote::key::args).toArray().at(0).toString();
}

// Returns true only when the reader needs more bytes. It returns false when the connection must
// wait for output room or a paced login, or when it is closed.
bool Session::answerPending()
{
    for (;;) {
        if (m_closed) return false;
        if (outputFull()) {
            updateFrameTimer();
            return false; // bytesWritten resumes
        }
        // A new request is read only when none is held, so a request that had to wait is answered
        // before any later one.
        if (!m_pending) {
            Request request;
            QString error;
            const auto result = m_reader.next(&request, &error);
            if (result == RequestReader::Result::NeedMore) return true;
            if (result == RequestReader::Result::Error) {
                protocolFailure(error);
                return false;
            }
            m_pending = std::move(request);
            m_frameTimer.stop(); // a whole frame came; the next one has its own time
        }
        const std::optional<QString> name = loginName(*m_pending);
        if (name) {
            // Failed logins are slowed per connection and per user name; the
            // connection waits its turn without holding up the others.
            const qint64 now = clock().elapsed();
            // Example: if the last failure was at 1000 ms, delayAfter gives 500, and now is 1200,
            // then own is 300 ms. A result below 0 becomes 0.
            const qint64 own = qMax<qint64>(0, m_lastLoginFailureMs + LoginPacing::delayAfter(m_loginFailures) - now);
            // The longer of the per-connection wait and the server-wide wait for this user name is
            // used.
            const qint64 wait = qMax(own, m_server.loginPacing().waitFor(*name, now));
            if (wait > 0) {
                // The request stays in m_pending, and the resume timer brings control back through
                // pump.
                m_resumeTimer.start(int(wait));
                updateFrameTimer();
                return false;
            }
        }
        // m_pending is cleared before handling, so the next pass of the loop reads a new frame.
        const Request request = std::move(*m_pending);
        m_pending.reset();
        send(handle(request));
        // Whether the login worked is read from m_info.loggedIn after the request has been
        // handled.
        if (name) {
            const qint64 now = clock().elapsed();
            m_server.loginPacing().noteResult(*name, m_info.loggedIn, now);
            if (m_info.loggedIn) {
                m_loginFailures = 0;
            } else {
                ++m_loginFailures;
                m_lastLoginFailureMs = now;
            }
        }
        // Runs after every request, not only logins, because any handled request may change the
        // login state.
        setLoggedIn(m_info.loggedIn);
        // The flag is set by a method call that asked for it. Every session is dropped only after
        // this reply has been written.
        if (m_dropAfterReply) {
            m_server.dropAllSessions();
            return false;
        }
    }
}

// Does nothing unless the state changes. After a logout or failed login, the frame limit shrinks
// and the login time limit starts again.
void Session::setLoggedIn(bool loggedIn)
{
    if (loggedIn == m_wasLoggedIn) return;
    m_wasLoggedIn = loggedIn;
    // A logged-in user may send larger frames; a failed login ends that, and the time to log in starts again.
    m_reader.setMaxFrameBytes(loggedIn ? m_server.options().maxFrameBytes : m_server.options().loginFrameBytes);
    if (loggedIn)
        m_loginTimer.stop();
    else
        m_loginTimer.start(m_server.options().loginTimeoutMs);
}

// Id 0 is used because the failing frame's id is not known.
void Session::protocolFailure(const QString& message)
{
    // The stream cannot be trusted past a bad frame: say why, then close.
    send(encodeReplyFrame(errorReply(0, remote::ErrorKind::Protocol, message)));
    drop();
}

// Frames are silently dropped once the socket is no longer connected.
void Session::send(const QByteArray& frame)
{
    if (m_socket->state() != QAbstractSocket::ConnectedState) return;
    // One whole array: the socket keeps it as it is rather than copying it into its buffer.
    m_socket->write(frame);
}

// A missing or non-integer id is answered with id 0. A RemoteError keeps its kind and code; any
// other std::exception becomes a ServerMethod error.
QByteArray Session::handle(const Request& full)
{
    const QCborMap& request = full.map;
    const QCborValue idValue = request.value(kId);
    const qint64 id = idValue.isInteger() ? idValue.toInteger() : 0;
    try {
        if (!idValue.isInteger()) throw ProtocolError(QStringLiteral("request without an integer 'id'"));
        const QString op = requireText(request, kOp);
        const QString module = optionalText(request, kModule);
        if (!m_server.registry().hasModule(module))
            throw ProtocolError(QStringLiteral("unknown module '%1'").arg(module.left(100)));
        Reply reply = dispatch(op, module, full);
        reply.map.insert(kId, id);
        reply.map.insert(kOk, true);
        // An existing packet is passed separately because it is already encoded in CBOR.
        if (reply.packet.isEmpty()) return encodeReplyFrame(reply.map);
        return encodeReplyFrame(reply.map, kPacket, std::move(reply.packet));
    } catch (const remote::RemoteError& e) {
        return encodeReplyFrame(errorReply(id, e.kind(), e.message(), e.code()));
    } catch (const std::exception& e) {
        return encodeReplyFrame(errorReply(id, remote::ErrorKind::ServerMethod, QString::fromUtf8(e.what())));
    }
}

// The op is checked and counted before the login check. invoke is allowed before login because
// invoke checks each method's beforeLogin itself; every other op needs a login.
Session::Reply Session::dispatch(const QString& op, const QString& module, const Request& full)
{
    const QCborMap& request = full.map;
    const bool known =
        op == u"invoke" || op == u"open" || op == u"fetch" || op == u"close" || op == u"execute" || op == u"apply";
    if (!known) throw ProtocolError(QStringLiteral("unknown operation '%1'").arg(op.left(100)));
    m_server.countCall(QStringLiteral("op:") + op);
    if (op == u"invoke") return {invoke(module, request), {}};
    if (!m_info.loggedIn) throw ServerMethodError(QStringLiteral("Not logged in"));

    if (op == u"fetch") {
        const QCborValue c = request.value(kCursor);
        if (!c.isInteger()) throw ProtocolError(QStringLiteral("request key 'cursor' must be an integer"));
        return fetch(c.toInteger(), packetSize(request));
    }
    if (op == u"close") {
        // An unknown cursor id is ignored rather than reported as an error.
        m_cursors.remove(request.value(kCursor).toInteger());
        return {{}, {}};
    }

    CallContext ctx{m_server, m_server.database().db(), m_info, module};
    const QString providerName = requireText(request, kProvider);
    const QString command = optionalText(request, kCommand);
    const QList<remote::ParamValue> params = requestParams(request);
    const ProviderEntry* provider = m_server.registry().provider(module, providerName);
    if (!provider) throw DatabaseError(QStringLiteral("Provider not found: %1").arg(providerName.left(100)));

    // There are two ways to open. A provider that returns whole rows goes through packetReply. A
    // live cursor has its first packet encoded straight from it, and only the rows still left
    // after that are copied into memory.
    if (op == u"open") {
        const qint64 packet = packetSize(request);
        OpenResult opened = openProvider(ctx, *provider, command, params);
        if (!opened.cursor) return packetReply(std::move(opened.rows), packet, outputParams(params));
        // Rows go from SQLite straight into the packet; what is left waits for fetch.
        Reply reply;
        const QList<remote::ParamValue> outParams = outputParams(params);
        if (!outParams.isEmpty()) reply.map.insert(kParams, remote::paramsToCbor(outParams));
        // The id is only reserved here. m_nextCursor advances only when rows remain, so a packet
        // that reaches the end uses no id.
        const qint64 id = m_nextCursor;
        bool eof = true;
        reply.packet = encodePacket(*opened.cursor, packet, id, outParams, &eof);
        if (!eof) {
            ++m_nextCursor;
            Cursor rest{opened.cursor->fields(), {}, 0};
            // The loop starts at the cursor's current row, which is the first row the packet did
            // not take.
            for (; opened.cursor->atRow(); opened.cursor->next())
                rest.rows.append(opened.cursor->readRow());
            keepCursor(id, std::move(rest));
        }
        return reply;
    }
    if (op == u"execute") {
        // Only CommandText providers accept execute; any other kind is an error.
        if (provider->kind != ProviderEntry::Kind::CommandText)
            throw DatabaseError(QStringLiteral("Provider %1 does not execute statements").arg(providerName));
        BoundValues values;
        const StatementEntry& e = matchStatement(ctx, command, params, &values);
        const ResultSet rs = runStatement(ctx, e, values);
        QCborMap reply;
        reply.insert(kParams, remote::paramsToCbor(outputParams(params)));
        reply.insert(kRowsAffected, rs.rowsAffected);
        return {reply, {}};
    }
    // apply
    if (!full.deltaError.isEmpty()) throw ProtocolError(full.deltaError);
    if (!full.delta) throw ProtocolError(QStringLiteral("request key 'delta' must be a map"));
    const remote::Delta& delta = *full.delta;
    const QCborValue maxValue = request.value(kMaxErrors);
    // When maxErrors is absent or not an integer, it is 0.
    const int maxErrors = maxValue.isInteger() ? int(maxValue.toInteger()) : 0;
    const TableSpec& spec = applyTarget(ctx, *provider, command, params);
    return {remote::toCbor(applyDelta(ctx, spec, delta, maxErrors)), {}};
}

// Example: 10 rows with packet 4 sends rows 0 to 3 and keeps a cursor with next = 4. A packet of
// -1 or of 10 or more sends all rows, marked as the end, with cursor id 0.
Session::Reply Session::packetReply(ResultSet rs, qint64 packetRecords, const QList<remote::ParamValue>& outParams)
{
    Reply reply;
    if (!outParams.isEmpty()) reply.map.insert(kParams, remote::paramsToCbor(outParams));
    const qsizetype total = rs.rows.size();
    if (packetRecords < 0 || packetRecords >= total) {
        reply.packet = encodePacket(rs.fields, rs.rows, 0, total, true, 0, outParams);
        return reply;
    }
    // The rest waits in a cursor for fetch; 0 rows per packet gives the fields only.
    const qint64 id = m_nextCursor++;
    reply.packet = encodePacket(rs.fields, rs.rows, 0, qsizetype(packetRecords), false, id, outParams);
    keepCursor(id, Cursor{rs.fields, std::move(rs.rows), qsizetype(packetRecords)});
    return reply;
}

// QMap is ordered by id, and ids only grow, so begin() is the oldest cursor. Example: with 32
// cursors held, a 33rd drops the lowest id.
void Session::keepCursor(qint64 id, Cursor cursor)
{
    // A client that never fetches to the end nor closes must not grow the server without bound.
    while (m_cursors.size() >= kMaxCursors)
        m_cursors.erase(m_cursors.begin());
    m_cursors.insert(id, std::move(cursor));
}

// Example: with 10 rows, next = 4, and packet 4, rows 4 to 7 are sent and eof is false. The next
// fetch sends the remaining 2 and erases the cursor. A packet of 0 or less sends everything left,
// unlike open, where 0 gives the fields only.
Session::Reply Session::fetch(qint64 cursorId, qint64 packetRecords)
{
    auto it = m_cursors.find(cursorId);
    if (it == m_cursors.end()) throw DatabaseError(QStringLiteral("Cursor %1 is not open").arg(cursorId));
    Cursor& c = it.value();
    const qsizetype left = c.rows.size() - c.next;
    const qsizetype take = packetRecords <= 0 || packetRecords >= left ? left : qsizetype(packetRecords);
    const bool eof = c.next + take >= c.rows.size();
    Reply reply;
    // Only a packet that does not end the data carries the cursor id; the last one carries 0.
    reply.packet = encodePacket(c.fields, c.rows, c.next, take, eof, eof ? 0 : cursorId, {});
    c.next += take;
    if (eof) m_cursors.erase(it);
    return reply;
}

// The kind defaults to call. set needs a setter. call and get each accept a method that has either
// a call or a getter.
QCborMap Session::invoke(const QString& module, const QCborMap& request)
{
    const QString name = requireText(request, kMethod);
    QString kind = optionalText(request, kKind);
    if (kind.isEmpty()) kind = QStringLiteral("call");
    if (kind != u"call" && kind != u"get" && kind != u"set")
        throw ProtocolError(QStringLiteral("invoke kind must be call, get or set"));
    const QCborValue argsValue = request.value(kArgs);
    if (!argsValue.isUndefined() && !argsValue.isNull() && !argsValue.isArray())
        throw ProtocolError(QStringLiteral("request key 'args' must be a list"));
    QVariantList args;
    for (const QCborValue& v : argsValue.toArray())
        args.append(remote::fromCbor(v));

    const MethodEntry* m = m_server.registry().method(module, name);
    const bool usable = m && (kind == u"set" ? bool(m->set) : (m->call || m->get));
    if (!usable) {
        throw ServerMethodError(QStringLiteral("%1 '%2' is not known on %3")
                                    .arg(kind == u"call" ? QStringLiteral("Method") : QStringLiteral("Property"),
                                         name.left(100), module.isEmpty() ? QStringLiteral("the server") : module));
    }
    // A method not marked beforeLogin is refused before login, even though invoke itself passed
    // dispatch.
    if (!m->beforeLogin && !m_info.loggedIn) throw ServerMethodError(QStringLiteral("Not logged in"));
    m_server.countCall(m->name);

    CallContext ctx{m_server, m_server.database().db(), m_info, module};
    MethodCall call{ctx, args, QVariant(), false};
    QVariant result;
    if (kind == u"set") {
        if (args.size() != 1) throw ServerMethodError(QStringLiteral("Setting %1 takes one value").arg(m->name));
        call.value = args.at(0);
        m->set(call);
    } else {
        // get prefers the getter, and call prefers the call function. Each falls back to the other
        // when its own is missing.
        const bool asProperty = kind == u"get" ? bool(m->get) : !m->call;
        // The argument count is checked only when the call function is used. A negative maxArgs
        // means there is no upper bound.
        if (!asProperty && (args.size() < m->minArgs || (m->maxArgs >= 0 && args.size() > m->maxArgs))) {
            throw ServerMethodError(
                QStringLiteral("%1 takes %2 arguments, not %3").arg(m->name).arg(m->minArgs).arg(args.size()));
        }
        result = asProperty ? m->get(call) : m->call(call);
    }
    QCborMap reply;
    reply.insert(kResult, remote::toCbor(result));
    // The arguments are returned in the reply alongside the result.
    QCborArray outArgs;
    for (const QVariant& v : args)
        outArgs.append(remote::toCbor(v));
    reply.insert(kArgs, outArgs);
    // This is acted on in answerPending once this reply has been sent.
    if (call.dropSessionsAfterReply) m_dropAfterReply = true;
    return reply;
}

} // namespace fennaro::appserver

#include "moc_Session.cpp"
