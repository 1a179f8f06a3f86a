#include "BrowserEngine.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace fennaro {
namespace {

void appendChromiumFlag(const QByteArray& name, const QByteArray& flag)
{
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (flags.contains(name)) return;
    if (!flags.isEmpty()) flags += ' ';
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags + flag);
}

// What Qt would choose itself, without its warning on every start.
void ensureRuntimeDir()
{
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return;
    const uid_t uid = geteuid();
    const QByteArray dir = QDir::tempPath().toLocal8Bit() + "/runtime-" + QByteArray::number(uint(uid));
    ::mkdir(dir.constData(), 0700);
    struct stat st {};
    if (::stat(dir.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != uid) return;
    if ((st.st_mode & 0777) != 0700) return; // someone else's choice: let Qt say so
    qputenv("XDG_RUNTIME_DIR", dir);
}

} // namespace

void prepareBrowserEngine()
{
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Chromium's own log lines (GPU, sandbox, DBus) are not for the user.
    appendChromiumFlag("--log-level", "--log-level=3");
    ensureRuntimeDir();
}

namespace {
QtMessageHandler g_previousHandler = nullptr;

void filterEngineMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // The engine's note that the sandbox is off: our own choice as root.
    if (message == QLatin1String("Sandboxing disabled by user.")) return;
    // No desktop browser: the program shows the address in its own window instead.
    if (message.startsWith(QLatin1String("Unable to detect a web browser to launch"))) return;
    if (g_previousHandler)
        g_previousHandler(type, context, message);
    else
        fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}
} // namespace

void quietBrowserEngineLog()
{
    g_previousHandler = qInstallMessageHandler(filterEngineMessages);
    if (qEnvironmentVariableIsSet("QT_LOGGING_RULES")) return;
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false\n"
                                                    "qt.webenginecontext.debug=false\n"
                                                    "js.info=false\n"
                                                    "js.debug=false"));
}

} // namespace fennaro
