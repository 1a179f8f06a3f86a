// The common data module without a server: switches, connection.ini, the log,
// login values, dialog positions and the restart guard.

#include "TdtmCommon.h"
#include "Abort.h"
#include "Paths.h"
#include "SettingsStore.h"
#include "SocketConnection.h"
#include "TestDoubles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace fennaro;

namespace {
// Counts restart calls instead of restarting, so the restart guard can be checked.
class CountingCommonRestarter final : public IRestarter {
public:
    int restarts = 0;
    void restart() override { ++restarts; }
};

// Each test gets its own temporary folder: every path points into it and the user settings go to
// user.ini there. TearDown clears both overrides.
class CommonFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // If the temporary folder could not be made, the test stops before any path points at it.
        ASSERT_TRUE(m_dir.isValid());
        Paths::overrideAll(m_dir.path());
        SettingsStore::setUserStoreFile(m_dir.filePath(QStringLiteral("user.ini")));
    }
    void TearDown() override
    {
        SettingsStore::setUserStoreFile(QString());
        Paths::overrideAll(QString());
    }
    void writeConnectionIni(const QString& text)
    {
        // The file goes into the current program folder, so it follows any overrideProgramDir made
        // before the call.
        QFile f(Paths::programDir() + QStringLiteral("connection.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    QTemporaryDir m_dir;
};
} // namespace

TEST_F(CommonFixture, SwitchesMatchWholeWordsInAnyCase)
{
    struct Case {
        QStringList args;
        bool log, translate, showid, notrans, showname, development;
    };
    // Switches match whole words in any case: "LOG" sets log while "logfile" and "-log" do not,
    // and "restart" sets none of these.
    const Case cases[] = {
        {{"LOG"}, true, false, false, false, false, false},
        {{"logfile", "restart"}, false, false, false, false, false, false},
        {{"Translate", "showId", "NOTRANS"}, false, true, true, true, false, false},
        {{"showname", "development", "-log"}, false, false, false, false, true, true},
    };
    for (const Case& c : cases) {
        TdtmCommon dm(c.args);
        EXPECT_EQ(dm.logMode(), c.log) << c.args.join(' ').toStdString();
        EXPECT_EQ(dm.addTranslateMode(), c.translate);
        EXPECT_EQ(dm.showid(), c.showid);
        EXPECT_EQ(dm.noTransMode(), c.notrans);
        EXPECT_EQ(dm.showName(), c.showname);
        EXPECT_EQ(dm.Development(), c.development);
    }
}

TEST_F(CommonFixture, TestReportsOnlyAgainstATestServerAndHostsCompareWithoutCase)
{
    struct Case {
        const char* ini;
        bool testServer;
    };
    // A host equal to ProductionHost, in any case, is not a test server. Another host, or an
    // Address with no Host, counts as one. TestReports follows IsTestServer when the "testreports"
    // switch is given.
    const Case cases[] = {
        {"[SocketConnection]\nHost=prod.example.dk\nPort=211\n[Settings]\nProductionHost=prod.example.dk\n", false},
        {"[SocketConnection]\nHost=PROD.Example.DK\nPort=211\n[Settings]\nProductionHost=prod.example.dk\n", false},
        {"[SocketConnection]\nHost=test.example.dk\nPort=211\n[Settings]\nProductionHost=prod.example.dk\n", true},
        {"[SocketConnection]\nAddress=10.0.0.1\nPort=211\n[Settings]\nProductionHost=prod.example.dk\n", true},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A folder per case: the settings cache would not see a rewrite of equal size within a second.
        const QString dir = m_dir.filePath(QStringLiteral("program%1").arg(++n));
        QDir().mkpath(dir);
        Paths::overrideProgramDir(dir);
        writeConnectionIni(QString::fromLatin1(c.ini));
        TdtmCommon dm({QStringLiteral("testreports")});
        EXPECT_EQ(dm.IsTestServer(), c.testServer) << c.ini;
        EXPECT_EQ(dm.TestReports(), c.testServer) << c.ini;
    }
}

TEST_F(CommonFixture, ABadPortInConnectionIniFailsTheConnectWithAConversionError)
{
    int n = 0;
    // A port that is not a number and a missing port both fail.
    for (const char* ini :
         {"[SocketConnection]\nAddress=127.0.0.1\nPort=abc\n", "[SocketConnection]\nAddress=127.0.0.1\n"}) {
        const QString dir = m_dir.filePath(QStringLiteral("program%1").arg(++n));
        QDir().mkpath(dir);
        Paths::overrideProgramDir(dir);
        writeConnectionIni(QString::fromLatin1(ini));
        TdtmCommon dm({});
        EXPECT_THROW(dm.SockedConnectionEnsureConnected(), EConvertError) << ini;
        // The failed connect leaves the connection closed.
        EXPECT_FALSE(dm.scCommon()->connected());
        // Said in the session's language, naming the file.
        dm.translate = [](const QString& m, const QString& n, const QString& d) {
            return m == u"dtmCommon" && n == u"string.connectionIniPort"
                       ? QStringLiteral("The file %1 is missing or does not give a valid port number (\"%2\").")
                       : d;
        };
        try {
            dm.SockedConnectionEnsureConnected();
            ADD_FAILURE() << "connected with " << ini;
        } catch (const EConvertError& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("The file "))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("connection.ini"))) << e.message().toStdString();
        }
    }
    // This removes the last case's file, and with no connection.ini at all the connect still
    // throws EConvertError.
    QFile::remove(Paths::programDir() + QStringLiteral("connection.ini"));
    TdtmCommon missing({});
    EXPECT_THROW(missing.SockedConnectionEnsureConnected(), EConvertError);
}

TEST_F(CommonFixture, LogLinesCarryDateTimeAndTextAndAFailingFileLosesOnlyTheLine)
{
    FakeClock clock;
    ScopedServices services(nullptr, nullptr, &clock);
    {
        // Without the log switch, log writes nothing and makes no log.txt.
        TdtmCommon quiet({});
        quiet.log(QStringLiteral("not written"));
        EXPECT_FALSE(QFile::exists(Paths::localDataDir() + QStringLiteral("log.txt")));
    }
    TdtmCommon dm({QStringLiteral("log")});
    ASSERT_EQ(dm.logFileName(), Paths::localDataDir() + QStringLiteral("log.txt"));
    dm.log(QStringLiteral("first"));
    clock.advance(1000);
    dm.log(QStringLiteral("second"));
    QFile f(dm.logFileName());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    f.close();
    ASSERT_EQ(lines.size(), 2);
    const QLocale locale;
    // The expected stamp is the fake clock's time in the default locale, short date then long
    // time, followed by ": " and the text. Only the second line is compared whole, and the first
    // is compared by its ending only.
    const QString stamp = locale.toString(clock.current.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                          locale.toString(clock.current.time(), QLocale::LongFormat);
    EXPECT_EQ(lines[1], stamp + QStringLiteral(": second"));
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(": first")));

    // The log file turned into a folder: the line is lost, nothing is thrown.
    ASSERT_TRUE(QFile::remove(dm.logFileName()));
    // A folder at the log file's path makes opening the file fail.
    ASSERT_TRUE(QDir().mkpath(dm.logFileName()));
    EXPECT_NO_THROW(dm.log(QStringLiteral("lost")));
}

TEST_F(CommonFixture, UserRoleSetsNationalUser)
{
    TdtmCommon dm({});
    // Roles 3 to 6 make a national user; 1, 2, 7 and 0 do not.
    const std::pair<int, bool> cases[] = {{1, false}, {2, false}, {3, true},  {4, true},
                                          {5, true},  {6, true},  {7, false}, {0, false}};
    for (auto [role, national] : cases) {
        dm.setUserrole(role);
        EXPECT_EQ(dm.nationalUser(), national) << role;
    }
}

TEST_F(CommonFixture, DialogPositionsRoundTripAndKeepTheDesignWhenNeverSaved)
{
    const QRect design(10, 20, 300, 200);
    // A name never saved returns the design rectangle unchanged.
    EXPECT_EQ(TdtmCommon::loadFormPos(QStringLiteral("dlgNever"), design), design);
    TdtmCommon::saveFormPos(QStringLiteral("dlgPicker"), QRect(40, 50, 640, 480));
    EXPECT_EQ(TdtmCommon::loadFormPos(QStringLiteral("dlgPicker"), design), QRect(40, 50, 640, 480));
    // The saved values are stored in the user settings under the dialog's name, so its top reads
    // back as the text "50".
    EXPECT_EQ(SettingsStore::user().readString(QStringLiteral("dlgPicker"), QStringLiteral("top")),
              QStringLiteral("50"));
}

TEST_F(CommonFixture, RestartRunsOnceAndEveryLaterCallAbortsQuietly)
{
    ScriptedPrompt prompt;
    ScopedServices services(&prompt);
    CountingCommonRestarter restarter;
    TdtmCommon dm({});
    dm.setRestarter(&restarter);
    int hooks = 0;
    // The keep-alive hook is counted so the test can show it never runs during a restart.
    dm.OnKeepAliveOkPcvl = [&](TdtmCommon*) { ++hooks; };
    dm.restartPCvl();
    // The second call must not restart again: restarts stays at 1 and only one question is asked.
    dm.restartPCvl();
    EXPECT_EQ(restarter.restarts, 1);
    ASSERT_EQ(prompt.asked.size(), 1);
    // No translation loaded yet (a first start): the Danish words, never the key.
    EXPECT_EQ(prompt.asked[0].text, QStringLiteral("Forbindelsen til serveren er afbrudt. Fennaro starter forfra."));
    // After the restart the flag is set, the keep-alive timer is stopped and the connection check
    // is false. Any server call throws EAbort without a further restart.
    EXPECT_TRUE(dm.RestartingPCVL());
    EXPECT_FALSE(dm.tmKeepAlive()->isActive());
    EXPECT_FALSE(dm.checkshConTovelundOK());
    EXPECT_THROW(dm.scCommon()->call(QStringLiteral("keepConnection")), EAbort);
    EXPECT_EQ(restarter.restarts, 1);
    EXPECT_EQ(hooks, 0);
}

TEST_F(CommonFixture, ServesAsTheCommonContextOfTheOtherFoundationParts)
{
    TdtmCommon dm({QStringLiteral("development"), QStringLiteral("showid")});
    ICommonContext& context = dm;
    // commonServer is the socket connection, and there is no register server unless one is set.
    EXPECT_EQ(&context.commonServer(), static_cast<remote::IAppServer*>(dm.scCommon()));
    EXPECT_EQ(context.registerServer(), nullptr);
    EXPECT_TRUE(context.development());
    EXPECT_TRUE(context.showid());
    EXPECT_FALSE(context.skipVersionCheck());
    // With no translate function, getTranslation returns the name "caption" rather than the
    // default "_".
    EXPECT_EQ(context.getTranslation(QStringLiteral("frmX"), QStringLiteral("caption"), QStringLiteral("_")),
              QStringLiteral("caption"));
    // Once translate is set, getTranslation returns its result.
    dm.translate = [](const QString& m, const QString& n, const QString&) { return m + QLatin1Char('.') + n; };
    EXPECT_EQ(context.getTranslation(QStringLiteral("frmX"), QStringLiteral("caption"), QStringLiteral("x")),
              QStringLiteral("frmX.caption"));
}
