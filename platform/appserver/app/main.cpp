// fennaro-appserver --port N --db FILE [--print-port] [--test-hooks] [--web-port N]
// The stand-in application server on 127.0.0.1. With port 0 a free port is
// taken; --print-port writes it as the first line of standard output (and the
// web part's port as the second, with --web-port).

#include "AppServer.h"
#ifdef FENNARO_APPSERVER_WEB
#include "WebPart.h"
#endif

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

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
    parser.addOptions({portOption, dbOption, printPortOption, testHooksOption, webPortOption});
    parser.process(app);

    if (!parser.isSet(portOption) || !parser.isSet(dbOption)) {
        std::fprintf(stderr, "fennaro-appserver: --port and --db are required\n");
        return 2;
    }
    bool ok = false;
    const uint port = parser.value(portOption).toUInt(&ok);
    if (!ok || port > 65535) {
        std::fprintf(stderr, "fennaro-appserver: bad port '%s'\n", qPrintable(parser.value(portOption)));
        return 2;
    }

    fennaro::appserver::ServerOptions options;
    options.dbPath = parser.value(dbOption);
    options.port = quint16(port);
    options.testHooks = parser.isSet(testHooksOption);
    fennaro::appserver::AppServer server(options);
    QString error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "fennaro-appserver: %s\n", qPrintable(error));
        return 1;
    }
    quint16 webPort = 0;
    if (parser.isSet(webPortOption)) {
        const uint wanted = parser.value(webPortOption).toUInt(&ok);
        if (!ok || wanted > 65535) {
            std::fprintf(stderr, "fennaro-appserver: bad web port '%s'\n", qPrintable(parser.value(webPortOption)));
            return 2;
        }
#ifdef FENNARO_APPSERVER_WEB
        auto* web = new fennaro::appserver::WebPart(server.database().db(), &app);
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
    if (parser.isSet(printPortOption)) {
        std::printf("%u\n", unsigned(server.port()));
        if (parser.isSet(webPortOption)) std::printf("%u\n", unsigned(webPort));
        std::fflush(stdout);
    }
    std::fprintf(stderr, "fennaro-appserver: listening on 127.0.0.1:%u\n", unsigned(server.port()));
    return app.exec();
}
