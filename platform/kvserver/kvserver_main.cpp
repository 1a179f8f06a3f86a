// kvserver: stand-in for the communication program of the handheld terminals.
// Started from the working folder; takes Command.kv there and answers in Result.kv.

#include "KvServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <cstdio>

using namespace fennaro::kvserver;

namespace {
// The option wins whenever it is given, even with an empty value. Otherwise the environment
// variable is read, and the result is empty when neither is set.
QString optionOrEnv(const QCommandLineParser& p, const QString& option, const char* env)
{
    return p.isSet(option) ? p.value(option) : qEnvironmentVariable(env);
}
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kvserver"));
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Stand-in communication program of the handheld terminals"));
    p.addHelpOption();
    p.addOptions({
        {"dir", "Working folder (Command.kv, Result.kv, htdata). Default: the current folder.", "folder"},
        {"drive", "Folder standing for the terminal's drive M: (env KVSERVER_DRIVE). Default: <dir>/terminal.",
         "folder"},
        {"terminal",
         "Number of the terminal in the cradle; another number answers \"Wrong <n>\" (env KVSERVER_TERMINAL).", "n"},
        {"port", "The port (1-4) the terminal is on; another answers \"Timeout\" (env KVSERVER_PORT).", "n"},
        {"fail", "Faults to answer with, e.g. timeout@connect,error:12@write (env KVSERVER_FAIL).", "faults"},
        {"poll-ms", "Poll interval for the command file.", "ms", "50"},
        {"idle-timeout", "End after this many seconds without a command (env KVSERVER_IDLE_TIMEOUT).", "s", "600"},
    });
    p.process(app);

    KvServerOptions o;
    o.workingDir = QDir(p.isSet("dir") ? p.value("dir") : QDir::currentPath()).absolutePath();
    const QString drive = optionOrEnv(p, "drive", "KVSERVER_DRIVE");
    // A relative drive is resolved against the working folder, not the process's current folder.
    // With no drive given, the folder is <dir>/terminal.
    o.drive = drive.isEmpty() ? QDir(o.workingDir).filePath("terminal") : QDir(o.workingDir).absoluteFilePath(drive);
    // The stand-in terminal of the working folder is always in its cradle, from the first
    // exchange with it on; a drive named on the command line is a terminal that may be missing.
    if (drive.isEmpty() && !QDir().mkpath(o.drive)) {
        std::fprintf(stderr, "kvserver: cannot create the terminal drive %s\n", qPrintable(o.drive));
        return 2;
    }
    // Returns true and leaves the optional empty when nothing is given. A non-number stores 0 but
    // returns false, after printing the option's name.
    const auto number = [&](const QString& option, const char* env, std::optional<int>* out) {
        const QString v = optionOrEnv(p, option, env);
        if (v.isEmpty()) return true;
        bool ok = false;
        *out = v.toInt(&ok);
        if (!ok) std::fprintf(stderr, "kvserver: --%s must be a number\n", qPrintable(option));
        return ok;
    };
    // The || stops at the first bad number, so a bad --terminal is reported alone and --port is
    // never read.
    if (!number("terminal", "KVSERVER_TERMINAL", &o.terminal) || !number("port", "KVSERVER_PORT", &o.port)) return 2;
    QString error;
    const auto faults = parseFaults(optionOrEnv(p, "fail", "KVSERVER_FAIL"), &error);
    if (!faults) {
        std::fprintf(stderr, "kvserver: %s\n", qPrintable(error));
        return 2;
    }
    o.faults = *faults;
    // The value is clamped to 5..5000 ms; a non-number reads as 0 and becomes 5.
    o.pollMs = qBound(5, p.value("poll-ms").toInt(), 5000);
    const QString idle =
        p.isSet("idle-timeout") ? p.value("idle-timeout") : qEnvironmentVariable("KVSERVER_IDLE_TIMEOUT");
    // isSet is false when only the parser's default would apply, so the environment is consulted
    // and 600 s is the fallback here. Any other text gives at least one second: "abc" reads as 0
    // and becomes 1000 ms.
    o.idleTimeoutMs = (idle.isEmpty() ? 600 : qMax(1, idle.toInt())) * 1000;

    KvServer server(o);
    return server.run();
}
