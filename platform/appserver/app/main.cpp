// fennaro-appserver --port N --db FILE [--print-port] [--test-hooks] [--web-port N]
//                   [--max-frame-bytes N] [--frame-timeout-ms N] [--login-timeout-ms N] [--max-queued-bytes N]
// The stand-in application server on 127.0.0.1. With port 0 a free port is
// taken; --print-port writes it as the first line of standard output (and the
// web part's port as the second, with --web-port). SIGTERM and SIGINT end it
// cleanly: the database is closed (its write-ahead log folded in and removed).

#include "AppServer.h"
#include "Wire.h"
#ifdef FENNARO_APPSERVER_WEB
#include "WebPart.h"
#endif

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A signal only writes a byte; the event loop reads it and quits, so the
// server's objects (and the database) are closed by their destructors.
int g_signalPipe[2] = {-1, -1};

// Runs inside the signal handler, so it does nothing but write(), which may be called there. The
// result is dropped because a full socket buffer already holds an unread byte, and that byte wakes
// the event loop all the same.
void onSignal(int)
{
    const char b = 1;
    [[maybe_unused]] const auto n = ::write(g_signalPipe[1], &b, 1);
}

// The notifier watches the read end and is a child of the application, so it lives as long as the
// event loop. The handlers are installed only after the socket pair exists, so onSignal never
// writes to a descriptor of -1. Answers false when the pair or either handler cannot be set up.
bool quitOnSignals(QCoreApplication& app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0) return false;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [notifier] {
        // After the first byte the notifier is switched off: a second SIGINT before the loop ends
        // would only ask it to quit again.
        notifier->setEnabled(false);
        char b;
        [[maybe_unused]] const auto n = ::read(g_signalPipe[0], &b, 1);
        QCoreApplication::quit();
    });
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    // SA_RESTART lets a system call the event loop is blocked in resume after the handler, instead
    // of failing with EINTR.
    sa.sa_flags = SA_RESTART;
    return ::sigaction(SIGTERM, &sa, nullptr) == 0 && ::sigaction(SIGINT, &sa, nullptr) == 0;
}

// A positive number option; false (with a message) when it is set and not one.
bool positiveOption(const QCommandLineParser& parser, const QCommandLineOption& option, qint64 max, qint64* out)
{
    // An option left out keeps whatever *out already holds, so the caller's default stands.
    if (!parser.isSet(option)) return true;
    bool ok = false;
    const qint64 v = parser.value(option).toLongLong(&ok);
    // A value such as "abc" fails the conversion, and "0" or anything above max fails the range;
    // for --frame-timeout-ms, 3600001 is refused and 3600000 kept.
    if (!ok || v < 1 || v > max) {
        // Each option here has a single name, so the first name is the one given on the command
        // line.
        std::fprintf(stderr, "fennaro-appserver: --%s must be 1 to %lld\n", qPrintable(option.names().first()),
                     static_cast<long long>(max));
        return false;
    }
    *out = v;
    return true;
}

} // namespace

// Usage mistakes end with status 2 and failures to set up with status 1. Every message goes to
// standard error, keeping standard output for the port lines.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("fennaro-appserver"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stand-in application server of Fennaro"));
    parser.addHelpOption();
    const QCommandLineOption portOption(
        QStringLiteral("port"), QStringLiteral("TCP port on 127.0.0.1 (0: any free port)."), QStringLiteral("N"));
    const QCommandLineOption dbOption(
        QStringLiteral("db"), QStringLiteral("SQLite file (created and seeded when missing)."), QStringLiteral("FILE"));
    const QCommandLineOption printPortOption(QStringLiteral("print-port"),
                                             QStringLiteral("Print the port as the first line of standard output."));
    const QCommandLineOption testHooksOption(QStringLiteral("test-hooks"), QStringLiteral("Offer the test hooks."));
    const QCommandLineOption webPortOption(
        QStringLiteral("web-port"),
        QStringLiteral("Port of the web part (sign-in and report pages) on 127.0.0.1 (0: any free port)."),
        QStringLiteral("N"));
    const QCommandLineOption maxFrameOption(
        QStringLiteral("max-frame-bytes"),
        QStringLiteral("Largest frame of a logged-in connection (default 64 MiB; 64 KiB before login)."),
        QStringLiteral("N"));
    const QCommandLineOption frameTimeoutOption(QStringLiteral("frame-timeout-ms"),
                                                QStringLiteral("Time a begun frame has to complete (default 30000)."),
                                                QStringLiteral("N"));
    const QCommandLineOption loginTimeoutOption(QStringLiteral("login-timeout-ms"),
                                                QStringLiteral("Time a connection has to log in (default 60000)."),
                                                QStringLiteral("N"));
    const QCommandLineOption maxQueuedOption(
        QStringLiteral("max-queued-bytes"),
        QStringLiteral("Unread answers a connection may have before its requests wait (default 16 MiB)."),
        QStringLiteral("N"));
    parser.addOptions({portOption, dbOption, printPortOption, testHooksOption, webPortOption, maxFrameOption,
                       frameTimeoutOption, loginTimeoutOption, maxQueuedOption});
    // Qt's process() handles --help and unknown options itself and ends the program there.
    parser.process(app);

    if (!parser.isSet(portOption) || !parser.isSet(dbOption)) {
        std::fprintf(stderr, "fennaro-appserver: --port and --db are required\n");
        return 2;
    }
    bool ok = false;
    // Port 0 passes the check and asks the server for any free port; text such as "-1" or "70000"
    // ends the program with status 2.
    const uint port = parser.value(portOption).toUInt(&ok);
    if (!ok || port > 65535) {
        std::fprintf(stderr, "fennaro-appserver: bad port '%s'\n", qPrintable(parser.value(portOption)));
        return 2;
    }

    fennaro::appserver::ServerOptions options;
    options.dbPath = parser.value(dbOption);
    options.port = quint16(port);
    options.testHooks = parser.isSet(testHooksOption);
    // The locals start at ServerOptions' own defaults and are 64-bit. An option left out therefore
    // changes nothing, and a large value is range-checked before it is narrowed.
    qint64 maxFrame = options.maxFrameBytes, frameTimeout = options.frameTimeoutMs,
           loginTimeout = options.loginTimeoutMs, maxQueued = options.maxQueuedBytes;
    // The checks stop at the first bad option. Both timeouts are capped at one hour (3,600,000
    // ms), which fits the int fields below; the queue limit may go up to 2^32 bytes.
    if (!positiveOption(parser, maxFrameOption, fennaro::remote::kMaxFrameBytes, &maxFrame) ||
        !positiveOption(parser, frameTimeoutOption, 3'600'000, &frameTimeout) ||
        !positiveOption(parser, loginTimeoutOption, 3'600'000, &loginTimeout) ||
        !positiveOption(parser, maxQueuedOption, qint64(1) << 32, &maxQueued))
        return 2;
    options.maxFrameBytes = quint32(maxFrame);
    // The pre-login frame limit never exceeds the logged-in one: with --max-frame-bytes 1000 the
    // pre-login limit drops to 1000 as well.
    options.loginFrameBytes = qMin(options.loginFrameBytes, options.maxFrameBytes);
    options.frameTimeoutMs = int(frameTimeout);
    options.loginTimeoutMs = int(loginTimeout);
    options.maxQueuedBytes = maxQueued;
    // Signal handling is set up before the server starts. A SIGTERM that comes during start is
    // held in the socket and quits the loop as soon as exec() runs.
    if (!quitOnSignals(app)) {
        std::fprintf(stderr, "fennaro-appserver: cannot catch SIGTERM and SIGINT\n");
        return 1;
    }
    fennaro::appserver::AppServer server(options);
    QString error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "fennaro-appserver: %s\n", qPrintable(error));
        return 1;
    }
    quint16 webPort = 0;
    // The web port is read only after the main server listens. In a build without the web part,
    // any --web-port ends the program with status 2, even a valid one.
    if (parser.isSet(webPortOption)) {
        const uint wanted = parser.value(webPortOption).toUInt(&ok);
        if (!ok || wanted > 65535) {
            std::fprintf(stderr, "fennaro-appserver: bad web port '%s'\n", qPrintable(parser.value(webPortOption)));
            return 2;
        }
#ifdef FENNARO_APPSERVER_WEB
        // The web part uses the same database handle as the server and is a child of the
        // application object.
        auto* web = new fennaro::appserver::WebPart(server.database().db(), &app);
        // start() answers the port it listens on, or 0 when it cannot listen.
        webPort = web->start(quint16(wanted));
        if (webPort == 0) {
            std::fprintf(stderr, "fennaro-appserver: the web part cannot listen on port %u\n", wanted);
            return 1;
        }
        std::fprintf(stderr, "fennaro-appserver: sign-in page %s\n", qPrintable(web->signInAddress()));
#else
        std::fprintf(stderr, "fennaro-appserver: built without the web part (Qt HttpServer)\n");
        return 2;
#endif
    }
    // The ports are printed only once both parts listen, so the reader gets the real ports even
    // when 0 was asked for. The flush is needed because standard output to a pipe is buffered, and
    // the reader would otherwise wait.
    if (parser.isSet(printPortOption)) {
        std::printf("%u\n", unsigned(server.port()));
        if (parser.isSet(webPortOption)) std::printf("%u\n", unsigned(webPort));
        std::fflush(stdout);
    }
    std::fprintf(stderr, "fennaro-appserver: listening on 127.0.0.1:%u\n", unsigned(server.port()));
    // Runs until a signal quits the loop; on return the server is destroyed and its database
    // closed.
    return app.exec();
}
