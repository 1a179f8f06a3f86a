// fennaro-appserver --port N --db FILE [--print-port] [--test-hooks]
// The stand-in application server on 127.0.0.1. With port 0 a free port is
// taken; --print-port writes it as the first line of standard output.

#include "AppServer.h"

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
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("TCP port on 127.0.0.1 (0: any free port)."),
                                        QStringLiteral("N"));
    const QCommandLineOption dbOption(QStringLiteral("db"), QStringLiteral("SQLite file (created and seeded when missing)."),
                                      QStringLiteral("FILE"));
    const QCommandLineOption printPortOption(QStringLiteral("print-port"),
                                             QStringLiteral("Print the port as the first line of standard output."));
    const QCommandLineOption testHooksOption(QStringLiteral("test-hooks"), QStringLiteral("Offer the test hooks."));
    parser.addOptions({portOption, dbOption, printPortOption, testHooksOption});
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
    if (parser.isSet(printPortOption)) {
        std::printf("%u\n", unsigned(server.port()));
        std::fflush(stdout);
    }
    std::fprintf(stderr, "fennaro-appserver: listening on 127.0.0.1:%u\n", unsigned(server.port()));
    return app.exec();
}
