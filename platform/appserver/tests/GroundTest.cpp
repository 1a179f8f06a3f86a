// The server holds its ground against connections that cost it: frames too
// large or never finished, connections that never log in, clients that never
// read their answers, floods of wrong passwords; and it ends cleanly on a signal.

#include "AppServer.h"
#include "AppServerProcess.h"
#include "Patience.h"
#include "RawFrameClient.h"

#include <QCborArray>
#include <QDeadlineTimer>
#include <QFile>
#include <csignal>
#include <gtest/gtest.h>

using fennaro::testing::AppServerProcess;
using fennaro::testing::RawFrameClient;

namespace {

const QString kResultKey = QStringLiteral("result");

QCborMap invokeMessage(const QString& method, const QVariantList& args)
{
    QCborMap m;
    m.insert(QStringLiteral("op"), QStringLiteral("invoke"));
    m.insert(QStringLiteral("module"), QString());
    m.insert(QStringLiteral("method"), method);
    QCborArray a;
    for (const QVariant& v : args)
        a.append(fennaro::remote::toCbor(v));
    m.insert(QStringLiteral("args"), a);
    return m;
}

// A request of about `bytes` bytes that the server reads and answers normally.
QCborMap bigRequest(qsizetype bytes)
{
    return invokeMessage(QStringLiteral("programVersion"), {QString(bytes, u'x')});
}

// Resident memory of a process in MiB (0 when it cannot be read).
qint64 residentMiB(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong() / 1024;
    return 0;
}

qint64 callCount(RawFrameClient& c, const QString& name)
{
    return c.invoke(QStringLiteral("testCallCount"), {name}).value(kResultKey).toInteger(-1);
}

std::unique_ptr<AppServerProcess> startServer(const QStringList& args = {})
{
    auto server = std::make_unique<AppServerProcess>();
    EXPECT_TRUE(server->start(QString(), 20000, args)) << server->errorString().toStdString();
    return server;
}

} // namespace

TEST(ServerGround, FramesAndConnectionsThatCostTooMuchAreClosed)
{
    const auto server =
        startServer({QStringLiteral("--frame-timeout-ms"), QStringLiteral("300"), QStringLiteral("--login-timeout-ms"),
                     QStringLiteral("1500"), QStringLiteral("--max-frame-bytes"), QStringLiteral("500000")});
    struct Case {
        const char* what;
        bool login;
        std::function<void(RawFrameClient&)> send;
    };
    const Case cases[] = {
        {"a large frame before login", false,
         [](RawFrameClient& c) { c.sendRaw(fennaro::remote::encodeFrame(bigRequest(100'000))); }},
        {"a frame over the configured limit after login", true,
         [](RawFrameClient& c) { c.sendRaw(fennaro::remote::encodeFrame(bigRequest(600'000))); }},
        {"a frame that never completes", true,
         [](RawFrameClient& c) { c.sendRaw(fennaro::remote::encodeFrame(bigRequest(1000)).left(100)); }},
        {"an announced length alone, before login", false,
         [](RawFrameClient& c) { c.sendRaw(QByteArray("\x00\x00\x10\x00", 4)); }},
        {"no login at all", false, [](RawFrameClient&) {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        RawFrameClient c;
        ASSERT_TRUE(c.connectTo(server->port()));
        if (k.login) {
            ASSERT_EQ(c.login(QStringLiteral("bent"), QStringLiteral("demo")).value(kResultKey).toString(), "true");
        }
        k.send(c);
        const QCborMap reply = c.readReply(15000);
        EXPECT_EQ(RawFrameClient::errorKind(reply), QStringLiteral("protocol"));
        EXPECT_TRUE(c.waitClosed(15000));
    }
    // A logged-in connection may send what is too large before login, and stays.
    RawFrameClient c;
    ASSERT_TRUE(c.connectTo(server->port()));
    ASSERT_EQ(c.login(QStringLiteral("bent"), QStringLiteral("demo")).value(kResultKey).toString(), "true");
    const QCborMap reply = c.request(bigRequest(400'000));
    EXPECT_FALSE(reply.isEmpty());
    EXPECT_NE(RawFrameClient::errorKind(reply), QStringLiteral("protocol"));
    EXPECT_TRUE(RawFrameClient::ok(c.invoke(QStringLiteral("programVersion"))));
}

TEST(ServerGround, AClientThatReadsNoAnswersIsMadeToWaitNotServedWithoutBound)
{
    const auto server = startServer({QStringLiteral("--max-queued-bytes"), QStringLiteral("1000000")});
    RawFrameClient watcher;
    ASSERT_TRUE(watcher.connectTo(server->port()));
    ASSERT_TRUE(RawFrameClient::ok(watcher.invoke(QStringLiteral("testFillRows"), {300})));
    ASSERT_EQ(watcher.login(QStringLiteral("sven"), QStringLiteral("demo")).value(kResultKey).toString(), "true");

    const qint64 startMiB = residentMiB(server->pid());
    RawFrameClient greedy;
    ASSERT_TRUE(greedy.connectTo(server->port()));
    ASSERT_EQ(greedy.login(QStringLiteral("bent"), QStringLiteral("demo")).value(kResultKey).toString(), "true");
    // About 25 KB an answer: 1,200 of them would be 30 MB if the server kept them all.
    constexpr int kRequests = 1200;
    QCborMap open;
    open.insert(QStringLiteral("op"), QStringLiteral("open"));
    open.insert(QStringLiteral("module"), QString());
    open.insert(QStringLiteral("provider"), QStringLiteral("prvTestRows"));
    open.insert(QStringLiteral("packet"), -1);
    QByteArray frames;
    QList<qint64> ids;
    for (int i = 0; i < kRequests; ++i)
        ids.append(greedy.frame(open, &frames));
    greedy.queueRaw(frames);

    // The server answers until the unread answers reach the bound, then waits.
    // The client sends what the server takes; the server stops taking its
    // requests once the unread answers reach the bound.
    qint64 before = -1, now = 0;
    for (QDeadlineTimer d(fennaro::testing::patientMs(30000)); (now != before || now == 0) && !d.hasExpired();) {
        greedy.flush(500);
        before = now;
        now = callCount(watcher, QStringLiteral("op:open"));
    }
    EXPECT_GT(now, 0);
    EXPECT_LT(now, kRequests / 2);
    // (Under AddressSanitizer freed memory is held back on purpose: the count says it there.)
    if (qEnvironmentVariableIsEmpty("ASAN_OPTIONS")) {
        EXPECT_LT(residentMiB(server->pid()) - startMiB, 20);
    }
    // Once the client reads, every answer comes, in order.
    for (qint64 id : ids) {
        const QCborMap reply = greedy.readReply(30000);
        ASSERT_EQ(reply.value(QStringLiteral("id")).toInteger(), id);
        ASSERT_TRUE(RawFrameClient::ok(reply));
    }
}

TEST(ServerGround, AFloodOfWrongPasswordsDoesNotHoldUpAnotherUsersLogin)
{
    const auto server = startServer();
    RawFrameClient flood;
    ASSERT_TRUE(flood.connectTo(server->port()));
    constexpr int kAttempts = 300;
    QByteArray frames;
    for (int i = 0; i < kAttempts; ++i)
        flood.frame(invokeMessage(QStringLiteral("Login"), {QStringLiteral("bent"), QStringLiteral("wrong"), QString(),
                                                            QStringLiteral("x"), QString()}),
                    &frames);
    flood.sendRaw(frames);
    ASSERT_EQ(RawFrameClient::ok(flood.readReply(10000)), true) << "the first attempt is answered";

    RawFrameClient other;
    ASSERT_TRUE(other.connectTo(server->port()));
    EXPECT_EQ(other.login(QStringLiteral("sven"), QStringLiteral("demo")).value(kResultKey).toString(), "true");
    // The flood is still queued: its answers come one by one, ever more slowly.
    int answered = 1;
    while (!flood.readReply(50).isEmpty())
        ++answered;
    EXPECT_LT(answered, kAttempts / 2);
}

TEST(ServerGround, FailedLoginsAreSlowedPerUserName)
{
    using fennaro::appserver::LoginPacing;
    LoginPacing pacing;
    EXPECT_EQ(pacing.waitFor(QStringLiteral("bent"), 0), 0);
    pacing.noteResult(QStringLiteral("bent"), false, 1000);
    pacing.noteResult(QStringLiteral(" BENT "), false, 1000);
    EXPECT_EQ(pacing.waitFor(QStringLiteral("Bent"), 1000), 2 * LoginPacing::kFirstDelayMs);
    EXPECT_EQ(pacing.waitFor(QStringLiteral("sven"), 1000), 0);
    for (int i = 0; i < 30; ++i)
        pacing.noteResult(QStringLiteral("bent"), false, 5000);
    EXPECT_EQ(pacing.waitFor(QStringLiteral("bent"), 5000), LoginPacing::kMaxDelayMs);
    pacing.noteResult(QStringLiteral("bent"), true, 6000);
    EXPECT_EQ(pacing.waitFor(QStringLiteral("bent"), 6000), 0);
}

TEST(ServerGround, TermAndIntCloseTheDatabaseCleanly)
{
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        const auto server = startServer();
        RawFrameClient c;
        ASSERT_TRUE(c.connectTo(server->port()));
        ASSERT_EQ(c.login(QStringLiteral("bent"), QStringLiteral("demo")).value(kResultKey).toString(), "true");
        const QString wal = server->dbPath() + QStringLiteral("-wal");
        ASSERT_TRUE(QFile::exists(wal)) << "the login was logged through the write-ahead log";
        EXPECT_TRUE(server->signalAndWait(sig));
        EXPECT_FALSE(QFile::exists(wal));
    }
}
