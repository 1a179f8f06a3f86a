// The real program against the real stand-in server (socket and web part):
// sign-in through the sign-in page, driven by a script the program runs on the
// page under its test switch, up to the launcher; a wrong password; a user the
// server refuses; a program older than the server's version.
#include "AppServerProcess.h"
#include "ProgramRun.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>

using fennaro::testing::AppServerProcess;
using fennaro::testing::ProgramRun;

namespace {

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
    QStringList runProgram(const QString& user, const QString& password, const QString& stopOn = QString())
    {
        const ProgramRun run = ProgramRun::run(*server, realm, user, password, stopOn);
        m_exitCode = run.exitCode;
        return run.lines;
    }
    static QString joined(const QStringList& l) { return l.join(QStringLiteral(" | ")); }

    static inline AppServerProcess* server = nullptr;
    static inline QString realm;
    int m_exitCode = -2;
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
    ProgramRun::restartAfterALostConnection(*server, realm, QStringLiteral("bent"))
        .expectTheRestartEndedTheOldProgram();
}

} // namespace
