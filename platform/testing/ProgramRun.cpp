/*
 * Runs the built program from a fresh temporary directory holding its two ini files, its sign-in
 * script and its own home and config folders, then follows it through the log file it writes. It
 * polls every 200 ms until the program ends, the stopOn line appears or the time bound passes. The
 * restart helper brackets a run with two calls to a server test hook made over a RawFrameClient.
 * The check then reads the lines, exit code and pid the run left behind.
 */
#include "ProgramRun.h"

#include "AppServerProcess.h"
#include "Patience.h"
#include "RawFrameClient.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <gtest/gtest.h>

namespace fennaro::testing {
namespace {

// Fills the sign-in page on each load. An element with id errorText ends it with that text, and a
// page without UserName reports its title. Otherwise the two fields get %1 and %2 (user and
// password, filled in by arg below) and the submit button is clicked.
const char* const kScript = R"((function () {
  var err = document.getElementById('errorText');
  if (err) return 'error: ' + err.textContent;
  var u = document.getElementById('UserName');
  if (!u) return 'answer: ' + document.title;
  u.value = '%1';
  document.getElementById('Password').value = '%2';
  document.getElementById('ctl00_ContentPlaceHolder1_SubmitButton').click();
  return 'submitted';
})())";

void write(const QString& file, const QString& text)
{
    QFile f(file);
    // A failed open ends only this function, not run, and marks the test failed.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}

QStringList readLines(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    // A missing or unreadable log gives an empty list; empty lines are dropped.
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

ProgramRun ProgramRun::run(const AppServerProcess& server, const QString& realm, const QString& user,
                           const QString& password, const QString& stopOn,
                           const QList<QPair<QString, QString>>& extraEnv)
{
    ProgramRun out;
    QTemporaryDir dir;
    EXPECT_TRUE(dir.isValid());
    QDir(dir.path()).mkpath(QStringLiteral("prog"));
    QDir(dir.path()).mkpath(QStringLiteral("home/.config"));
    const QString prog = dir.filePath(QStringLiteral("prog"));
    QUrl signIn(realm);
    signIn.setPath(QStringLiteral("/adfs/ls/"));
    const QString address = signIn.toString() + QStringLiteral("?wa=wsignin1.0&wtrealm=") +
                            QString::fromLatin1(QUrl::toPercentEncoding(realm));
    write(prog + QStringLiteral("/fennaro.ini"), QStringLiteral("[Settings]\nADFSLoginURL=\"%1\"\n").arg(address));
    write(prog + QStringLiteral("/connection.ini"),
          QStringLiteral("[SocketConnection]\nAddress=127.0.0.1\nPort=%1\n").arg(server.port()));
    const QString script = dir.filePath(QStringLiteral("signin.js"));
    write(script, QString::fromUtf8(kScript).arg(user, password));
    const QString logFile = dir.filePath(QStringLiteral("e2e.log"));

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Home, config and data point into the temporary directory, so the program's stored settings
    // start empty and vanish with it.
    env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("home/.config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("home/.local/share")));
    env.insert(QStringLiteral("FENNARO_PROGRAM_DIR"), prog);
    env.insert(QStringLiteral("FENNARO_E2E_LOG"), logFile);
    env.insert(QStringLiteral("FENNARO_E2E_SCRIPT"), script);
    // Inserted last, so extra environment can replace any variable set above.
    for (const auto& [name, value] : extraEnv)
        env.insert(name, value);
    // offscreen is only a default: a platform already set, such as xcb from
    // startWindowManagerScreen, is kept.
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(qEnvironmentVariable("FENNARO_BIN_DIR") + QStringLiteral("/fennaro"), {QStringLiteral("e2etest")});
    if (!p.waitForStarted(patientMs(10000))) {
        // Nothing runs to wait for: said once, with the system's reason.
        ADD_FAILURE() << "the program did not start: " << p.errorString().toStdString();
        out.exitCode = -1;
        return out;
    }
    out.pid = p.processId();
    QElapsedTimer t;
    t.start();
    const int runBoundMs = patientMs(90000);
    // Every 200 ms without an end, the log is reread; the first line starting with stopOn gets the
    // program killed.
    while (t.elapsed() < runBoundMs) {
        if (p.waitForFinished(200)) break;
        out.lines = readLines(logFile);
        if (!stopOn.isEmpty() &&
            std::any_of(out.lines.begin(), out.lines.end(), [&](const QString& l) { return l.startsWith(stopOn); })) {
            p.kill();
            p.waitForFinished(patientMs(10000));
            break;
        }
    }
    if (p.state() != QProcess::NotRunning) {
        ADD_FAILURE() << "the program did not end in time";
        p.kill();
        p.waitForFinished(patientMs(10000));
    }
    // A killed program ends with a crash exit, so a run stopped at stopOn or after the time bound
    // reports -1.
    out.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    // A program this one started (a restart) writes to the same log: it is given time to end.
    if (!extraEnv.isEmpty()) {
        QElapsedTimer more;
        more.start();
        // Waits, within the same bound again, until two exit lines are in the log: the first
        // program's and the one it started.
        while (more.elapsed() < runBoundMs && readLines(logFile).filter(QStringLiteral("exit:")).size() < 2)
            QThread::msleep(200);
    }
    out.lines = readLines(logFile);
    return out;
}

ProgramRun ProgramRun::restartAfterALostConnection(const AppServerProcess& server, const QString& realm,
                                                   const QString& user)
{
    RawFrameClient hooks;
    EXPECT_TRUE(hooks.connectTo(server.port()));
    // Set before the run so it holds for the whole run, and reset with a null argument once the
    // run has ended.
    hooks.invoke(QStringLiteral("testForceKeepAlive"), {2}); // the keep-alive answers: connection lost
    ProgramRun out = run(server, realm, user, QStringLiteral("demo"), QString(),
                         {{QStringLiteral("FENNARO_E2E_RESTART"), QStringLiteral("1")}});
    hooks.invoke(QStringLiteral("testForceKeepAlive"), {QVariant()});
    return out;
}

void ProgramRun::expectTheRestartEndedTheOldProgram() const
{
    const std::string all = joined().toStdString();
    EXPECT_TRUE(joined().contains(QStringLiteral("modules: frmMain"))) << all;
    EXPECT_TRUE(lines.contains(QStringLiteral("keep-alive: 0"))) << all;
    // One message, then the old program is gone (run waited for it to end) ...
    EXPECT_EQ(lines.filter(QStringLiteral("message: ")).size(), 1) << all;
    EXPECT_EQ(exitCode, 0);
    EXPECT_GT(pid, 0);
    EXPECT_FALSE(stillRuns()) << "the old program still runs";
    // ... and the new one signed in, reached the launcher and ended.
    EXPECT_TRUE(lines.contains(QStringLiteral("restarted"))) << all;
    EXPECT_EQ(lines.filter(QStringLiteral("exit: 0")).size(), 2) << all;
}

bool ProgramRun::stillRuns() const
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    // Reads Linux's /proc; the name check keeps a pid reused by another process from counting.
    return pid > 0 && f.open(QIODevice::ReadOnly) && f.readAll().contains("fennaro");
}

} // namespace fennaro::testing
