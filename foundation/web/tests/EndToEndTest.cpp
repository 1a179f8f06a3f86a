// The real program against the real stand-in server (socket and web part):
// sign-in through the sign-in page, driven by a script the program runs on the
// page under its test switch, up to the launcher; a wrong password; a user the
// server refuses; a program older than the server's version.
#include "AppServerProcess.h"
#include "RawFrameClient.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <gtest/gtest.h>

using fennaro::testing::AppServerProcess;

namespace {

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

class EndToEndTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server = new AppServerProcess;
        ASSERT_TRUE(server->start(QString(), 20000, {QStringLiteral("--web-port"), QStringLiteral("0")}))
            << server->errorString().toStdString();
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("e2e"));
        db.setDatabaseName(server->dbPath());
        ASSERT_TRUE(db.open());
        realm = sql(QStringLiteral("SELECT value FROM server_settings WHERE name = 'signInAudience'")).toString();
        ASSERT_TRUE(realm.startsWith(QStringLiteral("http://127.0.0.1:")));
    }
    static void TearDownTestSuite()
    {
        QSqlDatabase::database(QStringLiteral("e2e")).close();
        QSqlDatabase::removeDatabase(QStringLiteral("e2e"));
        delete server;
        server = nullptr;
    }
    static QVariant sql(const QString& text)
    {
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("e2e")));
        EXPECT_TRUE(q.exec(text)) << text.toStdString();
        return q.next() ? q.value(0) : QVariant();
    }

    // Runs the program signing in as user/password; the lines of its test log.
    // stopOn: a line after which the program is ended (it would wait for a person).
    QStringList runProgram(const QString& user, const QString& password, const QString& stopOn = QString(),
                           const QList<QPair<QString, QString>>& extraEnv = {})
    {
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
              QStringLiteral("[SocketConnection]\nAddress=127.0.0.1\nPort=%1\n").arg(server->port()));
        const QString script = dir.filePath(QStringLiteral("signin.js"));
        write(script, QString::fromUtf8(kScript).arg(user, password));
        const QString logFile = dir.filePath(QStringLiteral("e2e.log"));

        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("home/.config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("home/.local/share")));
        env.insert(QStringLiteral("FENNARO_PROGRAM_DIR"), prog);
        env.insert(QStringLiteral("FENNARO_E2E_LOG"), logFile);
        env.insert(QStringLiteral("FENNARO_E2E_SCRIPT"), script);
        for (const auto& [name, value] : extraEnv)
            env.insert(name, value);
        if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(qEnvironmentVariable("FENNARO_BIN_DIR") + QStringLiteral("/fennaro"), {QStringLiteral("e2etest")});
        EXPECT_TRUE(p.waitForStarted(10000));
        m_pid = p.processId();
        QStringList lines;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 90000) {
            if (p.waitForFinished(200)) break;
            lines = readLines(logFile);
            if (!stopOn.isEmpty() &&
                std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return l.startsWith(stopOn); })) {
                p.kill();
                p.waitForFinished(10000);
                break;
            }
        }
        if (p.state() != QProcess::NotRunning) {
            ADD_FAILURE() << "the program did not end in time";
            p.kill();
            p.waitForFinished(10000);
        }
        lines = readLines(logFile);
        m_exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        // A program this one started (a restart) writes to the same log: it is given time to end.
        if (!extraEnv.isEmpty()) {
            QElapsedTimer more;
            more.start();
            while (more.elapsed() < 90000 && readLines(logFile).filter(QStringLiteral("exit:")).size() < 2)
                QThread::msleep(200);
            lines = readLines(logFile);
        }
        return lines;
    }

    static void write(const QString& file, const QString& text)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    static QStringList readLines(const QString& file)
    {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    static QString joined(const QStringList& l) { return l.join(QStringLiteral(" | ")); }

    static inline AppServerProcess* server = nullptr;
    static inline QString realm;
    int m_exitCode = -2;
    qint64 m_pid = 0;
};

TEST_F(EndToEndTest, ADemoUserSignsInAndReachesTheLauncherOfTheRole)
{
    const struct {
        const char* user;
        const char* actions;
    } cases[] = {{"anna", "acStartPcvl,acStartPcQv,acForsoegAdmin"},
                 {"eva", "acStartPcvl,acStartPcQv,acForsoegAdmin,acEditNorm"}};
    for (const auto& tc : cases) {
        const QStringList log = runProgram(QString::fromUtf8(tc.user), QStringLiteral("demo"));
        EXPECT_TRUE(log.contains(QStringLiteral("page: submitted"))) << joined(log).toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("launcher: tbForsoegAdmin,tbStartPcQv,tbStartPcvl,tbTrivelsk")))
            << joined(log).toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("actions: ") + QString::fromUtf8(tc.actions)))
            << joined(log).toStdString();
        // In Danish.
        EXPECT_TRUE(log.contains(QStringLiteral("button: PC-Tovelund"))) << joined(log).toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("exit: 0"))) << joined(log).toStdString();
        EXPECT_EQ(m_exitCode, 0);
        EXPECT_FALSE(joined(log).contains(QStringLiteral("message:"))) << joined(log).toStdString();
    }
}

TEST_F(EndToEndTest, AWrongPasswordStaysOnTheSignInPageWithItsMessage)
{
    const QStringList log =
        runProgram(QStringLiteral("bent"), QStringLiteral("forkert"), QStringLiteral("page: error:"));
    EXPECT_TRUE(log.contains(QStringLiteral("page: error: Forkert brugernavn eller adgangskode")))
        << joined(log).toStdString();
    EXPECT_FALSE(joined(log).contains(QStringLiteral("launcher:")));
}

TEST_F(EndToEndTest, AUserTheServerRefusesGetsTheMessageAndTheProgramEnds)
{
    sql(QStringLiteral("UPDATE users SET active = 0 WHERE user_name = 'gitte'"));
    const QStringList log = runProgram(QStringLiteral("gitte"), QStringLiteral("demo"));
    sql(QStringLiteral("UPDATE users SET active = 1 WHERE user_name = 'gitte'"));
    EXPECT_TRUE(log.contains(
        QStringLiteral("message: Bruger er ikke oprettet med FNRS adgang. (Underliggende besked: LoginError#5)")))
        << joined(log).toStdString();
    EXPECT_FALSE(joined(log).contains(QStringLiteral("launcher:")));
    // A start that ends on an error ends with a non-zero exit code.
    EXPECT_TRUE(log.contains(QStringLiteral("exit: 1")));
    EXPECT_EQ(m_exitCode, 1);
}

TEST_F(EndToEndTest, AnOlderProgramShowsTheDownloadDialogAndEnds)
{
    sql(QStringLiteral("UPDATE server_settings SET value = '99.0.0.0' WHERE name = 'programVersion'"));
    const QStringList log = runProgram(QStringLiteral("bent"), QStringLiteral("demo"));
    sql(QStringLiteral("UPDATE server_settings SET value = '1.0.0.0' WHERE name = 'programVersion'"));
    EXPECT_TRUE(joined(log).contains(QStringLiteral("download: "))) << joined(log).toStdString();
    EXPECT_TRUE(joined(log).contains(QStringLiteral("https://fennaro.example/download/"))) << joined(log).toStdString();
    EXPECT_FALSE(joined(log).contains(QStringLiteral("launcher:")));
    EXPECT_TRUE(log.contains(QStringLiteral("exit: 0")));
    EXPECT_EQ(m_exitCode, 0);
}

// A lost connection while the register is open and its window will not close (as when its save
// cannot reach the server): the restart ends the program all the same, and starts it again.
TEST_F(EndToEndTest, ARestartAfterALostConnectionEndsTheProgramAndStartsItAgain)
{
    fennaro::testing::RawFrameClient hooks;
    ASSERT_TRUE(hooks.connectTo(server->port()));
    hooks.invoke(QStringLiteral("testForceKeepAlive"), {2}); // the keep-alive answers: connection lost
    const QStringList log = runProgram(QStringLiteral("bent"), QStringLiteral("demo"), QString(),
                                       {{QStringLiteral("FENNARO_E2E_RESTART"), QStringLiteral("1")}});
    hooks.invoke(QStringLiteral("testForceKeepAlive"), {QVariant()});
    const QString all = joined(log);
    EXPECT_TRUE(all.contains(QStringLiteral("modules: frmMain"))) << all.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("keep-alive: 0"))) << all.toStdString();
    // One message, then the old program is gone (runProgram waited for it to end) ...
    EXPECT_EQ(log.filter(QStringLiteral("message: ")).size(), 1) << all.toStdString();
    EXPECT_EQ(m_exitCode, 0);
    ASSERT_GT(m_pid, 0);
    EXPECT_FALSE(QFile::exists(QStringLiteral("/proc/%1/status").arg(m_pid)) &&
                 QString::fromLatin1([&] {
                     QFile f(QStringLiteral("/proc/%1/status").arg(m_pid));
                     return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
                 }())
                     .contains(QStringLiteral("fennaro")))
        << "the old program still runs";
    // ... and the new one signed in, reached the launcher and ended.
    EXPECT_TRUE(log.contains(QStringLiteral("restarted"))) << all.toStdString();
    EXPECT_EQ(log.filter(QStringLiteral("exit: 0")).size(), 2) << all.toStdString();
}

} // namespace
