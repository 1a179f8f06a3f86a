/*
 * Drives SocketConnection and SharedConnection against FrameServer and checks what each call puts
 * on the wire and how replies, errors and failures come back. Late-bound calls, properties and
 * provider operations are checked through the requests the server recorded. Error replies must
 * raise their exception kind, and anything that puts the exchange out of step must end as a
 * SocketError with the connection closed. Further tests cover connect and disconnect events,
 * aborted calls, refusal of plain TCP to a non-loopback peer, arguments that cannot be encoded,
 * and TLS with a pinned certificate.
 */
#include "SocketConnection.h"
#include "Abort.h"
#include "FrameServer.h"
#include "Patience.h"
#include "RemoteErrors.h"
#include "SharedConnection.h"

#include <QCborArray>
#include <QDateTime>
#include <QFile>
#include <QNetworkInterface>
#include <QProcess>
#include <QSslKey>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace fennaro::remote;
using fennaro::remote::testing::FrameServer;

namespace {
// Keys of the request map that the tests read back.
const QString kOp = QStringLiteral("op"), kModule = QStringLiteral("module"), kMethod = QStringLiteral("method");

// A connection to the frame server, opened.
std::unique_ptr<SocketConnection> connectTo(const FrameServer& server)
{
    // Uses a 5000 ms call timeout; tests that wait for a failure lower it.
    auto c = std::make_unique<SocketConnection>();
    c->setAddress(QStringLiteral("127.0.0.1"));
    c->setPort(server.port());
    c->setCallTimeoutMs(5000);
    c->open();
    return c;
}

// Handler for late-bound calls that echoes the request, so the test can see what was sent.
FrameServer::Answer echoInvoke(const QCborMap& r)
{
    // "AddOne" adds one to its first argument in place and answers the old value.
    if (r.value(kOp).toString() != u"invoke")
        return FrameServer::error(QStringLiteral("protocol"), QStringLiteral("?"));
    QCborArray args = r.value(QStringLiteral("args")).toArray();
    QCborMap m;
    // The method name is compared without regard to case. For AddOne the result is the first
    // argument as sent, and the returned args carry it plus one; for any other method the result
    // is the request's kind, so get, set and call can be told apart.
    if (r.value(kMethod).toString().compare(u"addone", Qt::CaseInsensitive) == 0) {
        m.insert(QStringLiteral("result"), args.at(0));
        args[0] = args.at(0).toInteger() + 1;
    } else {
        m.insert(QStringLiteral("result"), r.value(QStringLiteral("kind")));
    }
    // Sending args back lets the connection write them into the caller's list as by-reference
    // arguments.
    m.insert(QStringLiteral("args"), args);
    return FrameServer::ok(m);
}
} // namespace

TEST(SocketConnection, LateBoundCallsReturnByReferenceArgumentsAndAddressTheModule)
{
    FrameServer server(echoInvoke);
    auto c = connectTo(server);
    QVariantList args{qint64(41), QStringLiteral("x")};
    // 41 goes out and comes back as the result, and the returned args put 42 into args[0] while
    // the second argument stays "x".
    EXPECT_EQ(c->invoke(QStringLiteral("AddOne"), args).toLongLong(), 41);
    EXPECT_EQ(args.at(0).toLongLong(), 42);
    EXPECT_EQ(args.at(1).toString(), QStringLiteral("x"));
    EXPECT_EQ(c->getProperty(QStringLiteral("LanguageId")).toString(), QStringLiteral("get"));
    c->setProperty(QStringLiteral("LanguageId"), QStringLiteral("da"));

    SharedConnection child(c.get(), QStringLiteral("rdmMidasNormer"));
    EXPECT_EQ(child.call(QStringLiteral("whatever")).toString(), QStringLiteral("call"));

    const QList<QCborMap> seen = server.requests();
    // Four requests: the invoke, the property get, the property set and the child's call; the
    // child's carries its module name.
    ASSERT_EQ(seen.size(), 4);
    EXPECT_EQ(seen[0].value(kModule).toString(), QString());
    EXPECT_EQ(seen[2].value(QStringLiteral("kind")).toString(), QStringLiteral("set"));
    EXPECT_EQ(seen[2].value(QStringLiteral("args")).toArray().at(0).toString(), QStringLiteral("da"));
    EXPECT_EQ(seen[3].value(kModule).toString(), QStringLiteral("rdmMidasNormer"));
    // Request ids are distinct and rising.
    for (int i = 1; i < seen.size(); ++i)
        EXPECT_GT(seen[i].value(QStringLiteral("id")).toInteger(), seen[i - 1].value(QStringLiteral("id")).toInteger());
}

TEST(SocketConnection, ProviderCallsCarryTheirRecords)
{
    FrameServer server([](const QCborMap& r) {
        const QString op = r.value(kOp).toString();
        QCborMap m;
        if (op == u"open") {
            DataPacket p;
            p.fields = {{QStringLiteral("id"), FieldType::Integer, 0, FlagKey | FlagInWhere}};
            p.rows = {{qint64(7)}};
            m.insert(QStringLiteral("packet"), toCbor(p));
            m.insert(QStringLiteral("params"),
                     paramsToCbor({{QStringLiteral("@RETURN_VALUE"), FieldType::Integer, ParamDirection::Result, 3}}));
        } else if (op == u"execute") {
            m.insert(QStringLiteral("rowsAffected"), 2);
        } else if (op == u"apply") {
            ApplyResult a;
            a.keys = {{-5, QStringLiteral("id"), qint64(100)}};
            m = toCbor(a);
        }
        return FrameServer::ok(m);
    });
    auto c = connectTo(server);
    SharedConnection child(c.get(), QStringLiteral("rdmMidasServer"));
    const DataPacket p = child.open(QStringLiteral("prvX"), QString(), {}, -1);
    ASSERT_EQ(p.rows.size(), 1);
    EXPECT_EQ(p.rows[0][0].toLongLong(), 7);
    ASSERT_EQ(p.outParams.size(), 1);
    // The result parameter comes back in outParams, read from the params entry of the open reply.
    EXPECT_EQ(p.outParams[0].value.toInt(), 3);
    int affected = 0;
    // rowsAffected in the reply is written to affected.
    child.execute(QStringLiteral("prvTmpProc"), QStringLiteral("pcvl_x"), {}, &affected);
    EXPECT_EQ(affected, 2);
    Delta d;
    d.fields = {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("day"), QStringLiteral("amount")};
    const QDateTime day(QDate(2026, 5, 1), QTime(0, 0));
    // The delta mixes an insert with a temporary row number, a modify with changed flags and a
    // value that changes type, and a delete, so every row kind is streamed.
    d.rows = {{DeltaKind::Insert, -5, {}, {QVariant(), QStringLiteral("ny"), day, 1.25}, {}},
              {DeltaKind::Modify,
               3,
               {qint64(3), QStringLiteral("a"), day, QVariant()},
               {qint64(3), QStringLiteral("b"), QVariant(QDate(2026, 5, 2)), 2.5},
               {false, true, true, true}},
              {DeltaKind::Delete, 4, {qint64(4), QStringLiteral("c"), QVariant(), 0.0}, {}, {}}};
    // The server maps -5 to key 100; the apply's last argument goes out as maxErrors.
    const ApplyResult a = child.apply(QStringLiteral("prvX"), QString(), {}, d, 0);
    ASSERT_EQ(a.keys.size(), 1);
    EXPECT_EQ(a.keys[0].value.toLongLong(), 100);
    const QCborMap sent = server.requests().last();
    EXPECT_EQ(sent.value(kModule).toString(), QStringLiteral("rdmMidasServer"));
    EXPECT_EQ(sent.value(QStringLiteral("maxErrors")).toInteger(), 0);
    // The streamed delta reads back as the tree form would.
    const Delta back = deltaFromCbor(sent.value(QStringLiteral("delta")).toMap());
    // Encoding the delta the server received must give the same bytes as encoding d, so the
    // streamed form matches the tree form exactly.
    EXPECT_EQ(toCbor(back).toCborValue().toCbor(), toCbor(d).toCborValue().toCbor());
    EXPECT_EQ(back.rows.size(), 3);
    EXPECT_EQ(sent.value(QStringLiteral("provider")).toString(), QStringLiteral("prvX"));
}

TEST(SocketConnection, ReplyErrorsAreThrownAsTheirKind)
{
    struct Case {
        const char* kind;
        ErrorKind expected;
        bool stillConnected;
    };
    // Each error kind maps to its ErrorKind; only a socket error also closes the connection.
    const Case cases[] = {{"server", ErrorKind::ServerMethod, true},
                          {"database", ErrorKind::Database, true},
                          {"protocol", ErrorKind::Protocol, true},
                          {"socket", ErrorKind::Socket, false}};
    for (const Case& k : cases) {
        // A fresh server for each case, answering every request with the same error and code 7.
        FrameServer server([&](const QCborMap&) {
            return FrameServer::error(QString::fromLatin1(k.kind), QStringLiteral("it failed"), 7);
        });
        auto c = connectTo(server);
        try {
            c->call(QStringLiteral("anything"));
            ADD_FAILURE() << k.kind << ": no exception";
        } catch (const RemoteError& e) {
            EXPECT_EQ(e.kind(), k.expected) << k.kind;
            EXPECT_EQ(e.message(), QStringLiteral("it failed"));
        }
        EXPECT_EQ(c->connected(), k.stillConnected) << k.kind;
    }
}

TEST(SocketConnection, ABrokenOrSilentServerGivesASocketErrorAndAClosedConnection)
{
    using A = FrameServer::Answer::Action;
    struct Case {
        const char* what;
        FrameServer::Answer answer;
    };
    QCborMap wrongId;
    wrongId.insert(QStringLiteral("id"), 9999);
    wrongId.insert(QStringLiteral("ok"), true);
    // Each case breaks the exchange as its name says: a dropped connection, no answer, raw bytes
    // that are no usable frame, and a reply with an id that no call sent.
    const Case cases[] = {
        {"closed", {A::Close, {}, {}, 0}},
        {"silent", {A::Silence, {}, {}, 0}},
        {"garbage", {A::Raw, {}, QByteArray("\x00\x00\x00\x03\xff\xff\xff", 7), 0}},
        {"too long", {A::Raw, {}, QByteArray("\x7f\xff\xff\xff", 4), 0}},
        {"wrong id", {A::Reply, wrongId, {}, 0}},
    };
    for (const Case& k : cases) {
        FrameServer server([&](const QCborMap&) { return k.answer; });
        auto c = connectTo(server);
        // 400 ms keeps the silent case short; after it the call gives up with the connection
        // closed.
        c->setCallTimeoutMs(400);
        EXPECT_THROW(c->call(QStringLiteral("keepConnection")), SocketError) << k.what;
        EXPECT_FALSE(c->connected()) << k.what;
        // A later call fails at once, also as a socket error.
        EXPECT_THROW(c->call(QStringLiteral("keepConnection")), SocketError) << k.what;
    }
}

TEST(SocketConnection, ACallSpinsNoEventLoop)
{
    FrameServer server([](const QCborMap&) {
        FrameServer::Answer a = FrameServer::ok();
        a.delayMs = 150;
        return a;
    });
    auto c = connectTo(server);
    int fired = 0;
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++fired; });
    // A zero-interval timer fires on any pass of the event loop, so fired stays 0 only if the call
    // waits for its reply, 150 ms late, without processing events.
    timer.start();
    c->call(QStringLiteral("keepConnection"));
    EXPECT_EQ(fired, 0);
}

TEST(SocketConnection, EventsRunInOrderAndAFailedBeforeConnectStopsTheConnect)
{
    FrameServer server([](const QCborMap&) { return FrameServer::ok(); });
    SocketConnection c;
    QStringList events;
    // beforeConnect runs before the address is used, so it can set the address and port itself.
    c.beforeConnect = [&] {
        events << QStringLiteral("before");
        c.setAddress(QStringLiteral("127.0.0.1"));
        c.setPort(server.port());
    };
    c.afterConnect = [&] { events << QStringLiteral("after"); };
    c.beforeDisconnect = [&] { events << QStringLiteral("disconnect"); };
    c.open();
    c.open(); // already connected: no events
    EXPECT_TRUE(c.connected());
    c.close();
    // Opening twice fires the connect events once, and closing twice fires beforeDisconnect once.
    c.close();
    EXPECT_FALSE(c.connected());
    EXPECT_EQ(events, QStringList({"before", "after", "disconnect"}));

    SocketConnection bad;
    bad.beforeConnect = [] { throw std::invalid_argument("Port is not a number"); };
    // An exception from beforeConnect propagates out of open and leaves the connection closed.
    EXPECT_THROW(bad.open(), std::invalid_argument);
    EXPECT_FALSE(bad.connected());

    SocketConnection refused;
    refused.setAddress(QStringLiteral("127.0.0.1"));
    refused.setPort(1); // nothing listens there
    EXPECT_THROW(refused.open(), SocketError);
}

TEST(SocketConnection, AbortedCallsFailQuietlyWithoutReachingTheServer)
{
    FrameServer server([](const QCborMap&) { return FrameServer::ok(); });
    auto c = connectTo(server);
    // After abortCalls, calls throw EAbort before anything is sent; an empty request list on the
    // server shows that none left.
    c->abortCalls();
    EXPECT_THROW(c->call(QStringLiteral("keepConnection")), fennaro::EAbort);
    SharedConnection child(c.get(), QStringLiteral("rdmMidasServer"));
    EXPECT_THROW(child.open(QStringLiteral("prvX"), QString(), {}, -1), fennaro::EAbort);
    // Closing a cursor after the abort must not throw.
    EXPECT_NO_THROW(child.closeCursor(12)); // cleanup stays quiet
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST(SocketConnection, PlainTcpIsRefusedToAPeerOffThisComputer)
{
    QHostAddress external;
    for (const QHostAddress& a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) external = a;
    if (external.isNull()) GTEST_SKIP() << "no non-loopback address on this machine";
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(external, 0));
    SocketConnection c;
    c.setAddress(external.toString());
    c.setPort(listener.serverPort());
    // The listener would accept the TCP connection, so the SocketError comes from the connection
    // itself refusing an unencrypted link to that address.
    EXPECT_THROW(c.open(), SocketError);
    EXPECT_FALSE(c.connected());
}

TEST(SocketConnection, ArgumentsThatCannotTravelAreRefusedBeforeSending)
{
    FrameServer server([](const QCborMap&) { return FrameServer::ok(); });
    auto c = connectTo(server);
    // A QStringList inside a QVariant cannot be encoded; the refusal must be a ServerMethodError,
    // and the connection must stay open.
    QVariantList args{QVariant::fromValue(QStringList{"a"})};
    EXPECT_THROW(c->invoke(QStringLiteral("x"), args), ServerMethodError);
    EXPECT_TRUE(c->connected());
}

namespace {
// A throw-away self-signed certificate for 127.0.0.1.
bool makeCertificate(const QString& dir, QSslCertificate* cert, QSslKey* key)
{
    QProcess p;
    p.start(QStringLiteral("openssl"), {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                                        "/CN=127.0.0.1", "-keyout", dir + "/key.pem", "-out", dir + "/cert.pem"});
    // Returns false on a timeout, a non-zero exit, a missing certificate or an unreadable or null
    // key; the test then skips.
    if (!p.waitForFinished(fennaro::testing::patientMs(30000)) || p.exitCode() != 0) return false;
    const auto certs = QSslCertificate::fromPath(dir + "/cert.pem");
    QFile k(dir + "/key.pem");
    if (certs.isEmpty() || !k.open(QIODevice::ReadOnly)) return false;
    *cert = certs.first();
    *key = QSslKey(&k, QSsl::Rsa);
    return !key->isNull();
}
} // namespace

TEST(SocketConnection, TlsConnectsOnlyToThePinnedCertificate)
{
    if (!QSslSocket::supportsSsl()) GTEST_SKIP() << "no TLS backend";
    QTemporaryDir dir;
    QSslCertificate cert;
    QSslKey key;
    if (!makeCertificate(dir.path(), &cert, &key)) GTEST_SKIP() << "openssl could not make a test certificate";
    FrameServer server([](const QCborMap&) { return FrameServer::ok(); }, cert, key);
    // The pin is the certificate's SHA-256 digest in lower-case hex.
    const QByteArray pin = cert.digest(QCryptographicHash::Sha256).toHex();

    SocketConnection good;
    good.setAddress(QStringLiteral("127.0.0.1"));
    good.setPort(server.port());
    // The pin as certificate tools print it: upper case, bytes between colons.
    QByteArray printed;
    for (qsizetype i = 0; i < pin.size(); i += 2)
        printed += (i ? ":" : "") + pin.mid(i, 2).toUpper();
    good.setPinnedCertificateSha256(printed);
    good.open();
    EXPECT_NO_THROW(good.call(QStringLiteral("keepConnection")));
    good.close();

    SocketConnection wrong;
    wrong.setAddress(QStringLiteral("127.0.0.1"));
    wrong.setPort(server.port());
    // The 5000 ms connect timeout bounds the failed handshake.
    wrong.setConnectTimeoutMs(5000);
    QByteArray other = pin;
    // The first hex digit becomes 'a', or 'b' if it already is 'a', so the pin always differs from
    // the real one.
    other[0] = other[0] == 'a' ? 'b' : 'a';
    wrong.setPinnedCertificateSha256(other);
    EXPECT_THROW(wrong.open(), SocketError);
    EXPECT_FALSE(wrong.connected());
}

TEST(SocketConnection, ADamagedReplyIsAnErrorOfTheConnectionNeverACrash)
{
    // Reply bodies that stop short or announce more than they hold.
    const QList<QByteArray> bodies = {QByteArray("\xa1\x61\x61\x62\x41", 5), QByteArray("\xa3\x56", 2),
                                      QByteArray("\xa2\x62id\x01\x66packet\xa1\x64rows\x9a\xff\xff\xff\xff", 23)};
    for (const QByteArray& body : bodies) {
        // Four bytes are left at the front for finishFrame, so each frame is well formed and only
        // its body is damaged.
        QByteArray frame(4, '\0');
        frame.append(body);
        finishFrame(frame);
        FrameServer server([&frame](const QCborMap&) {
            return FrameServer::Answer{FrameServer::Answer::Action::Raw, {}, frame, 0};
        });
        auto c = connectTo(server);
        // A damaged reply to an open must raise a SocketError and leave the connection closed.
        EXPECT_THROW(c->open(QStringLiteral("prvX"), QString(), {}, -1), SocketError) << body.toHex().toStdString();
        EXPECT_FALSE(c->connected());
    }
}
