// The README's run command as CI runs it: scripts/run.sh itself, with no
// display (it starts a virtual one), no browser-engine settings in the
// environment, as whoever runs the tests (root in CI). The sign-in page must
// appear with the focus in the user field, a demo user reaches the launcher,
// and standard error holds nothing for a person to wonder about.
#include "Patience.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const char* const kScript = R"((function () {
  var u = document.getElementById('UserName');
  if (!u) return 'answer: ' + document.title;
  var focused = document.activeElement ? document.activeElement.id : '';
  u.value = 'anna';
  document.getElementById('Password').value = 'demo';
  document.getElementById('ctl00_ContentPlaceHolder1_SubmitButton').click();
  return 'sign-in page, focus ' + focused;
})())";

QStringList lines(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

TEST(RunScript, BringsAPersonToTheSignInPageAndOnToTheLauncher)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString source = QStringLiteral(FENNARO_SOURCE_DIR);
    const QString build = QDir(qEnvironmentVariable("FENNARO_BIN_DIR") + QStringLiteral("/..")).canonicalPath();
    const QString script = dir.filePath(QStringLiteral("signin.js"));
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kScript);
    }
    const QString logFile = dir.filePath(QStringLiteral("e2e.log"));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A fresh shell: no display, nothing set for the browser engine.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "QTWEBENGINE_CHROMIUM_FLAGS",
                             "QTWEBENGINE_DISABLE_SANDBOX", "XDG_RUNTIME_DIR", "QT_LOGGING_RULES"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("FENNARO_DATA_DIR"), dir.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("FENNARO_BUILD_DIR"), QDir(source).relativeFilePath(build));
    env.insert(QStringLiteral("FENNARO_E2E_LOG"), logFile);
    env.insert(QStringLiteral("FENNARO_E2E_SCRIPT"), script);
    QDir(dir.path()).mkpath(QStringLiteral("home"));
    // A demo database left by older database scripts: it is put aside, kept, and a fresh one made
    // (this one could not even be opened).
    QDir(dir.path()).mkpath(QStringLiteral("data"));
    {
        QFile stale(dir.filePath(QStringLiteral("data/appserver.sqlite")));
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("made by older scripts");
        QFile stamp(dir.filePath(QStringLiteral("data/scripts.sha1")));
        ASSERT_TRUE(stamp.open(QIODevice::WriteOnly));
        stamp.write("0000\n");
    }
    // Under the leak checker the whole program runs here on a real display: the graphics
    // driver it loads and unloads again leaves allocations no frame can name (the library
    // is gone by the time the leaks are counted). Our own code is leak-checked in-process
    // by the other tests.
    if (env.contains(QStringLiteral("ASAN_OPTIONS")))
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));

    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(source);
    p.start(QStringLiteral("bash"), {QStringLiteral("scripts/run.sh"), QStringLiteral("e2etest")});
    ASSERT_TRUE(p.waitForStarted(fennaro::testing::patientMs(10000)));
    QElapsedTimer t;
    t.start();
    while (p.state() != QProcess::NotRunning && t.elapsed() < fennaro::testing::patientMs(240000))
        p.waitForFinished(500);
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(fennaro::testing::patientMs(10000));
        ADD_FAILURE() << "run.sh did not end in time";
    }
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QString err = QString::fromUtf8(p.readAllStandardError());
    const QStringList log = lines(logFile);
    const std::string shown =
        (log.join(QStringLiteral(" | ")) + QStringLiteral("\nstdout:\n") + out + QStringLiteral("\nstderr:\n") + err)
            .toStdString();

    EXPECT_TRUE(log.contains(QStringLiteral("page: sign-in page, focus UserName"))) << shown;
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const QString& l) { return l.startsWith("launcher: "); }))
        << shown;
    EXPECT_TRUE(log.contains(QStringLiteral("exit: 0"))) << shown;
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << shown;
    const QStringList kept =
        QDir(dir.filePath(QStringLiteral("data"))).entryList({QStringLiteral("appserver-*.sqlite")}, QDir::Files);
    ASSERT_EQ(kept.size(), 1) << shown;
    QFile keptFile(dir.filePath(QStringLiteral("data/") + kept.first()));
    ASSERT_TRUE(keptFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(keptFile.readAll(), QByteArray("made by older scripts"));
    EXPECT_TRUE(out.contains(kept.first())) << shown;
    // Standard error is for what a person should read: no engine diagnostics.
    for (const char* noise : {"ERROR:", "sandbox", "Sandbox", "qt.webenginecontext", "GL Type", "XDG_RUNTIME_DIR"})
        EXPECT_FALSE(err.contains(QString::fromLatin1(noise))) << noise << "\n" << shown;
}

} // namespace
