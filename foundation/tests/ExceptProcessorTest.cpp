/*
 * Checks how a caught exception is routed: processCurrentException picks an ExceptAction by the
 * exception's class, and either shows its text through the scripted prompt, calls the restarter
 * hook, hands an ExceptionInfo to the crash handler, or does nothing. ExceptHandling keeps global
 * state, so the fixture resets it around each test and installs hooks that count restarts and
 * collect crash reports in its own fields. Further tests cover a socket error restarting only
 * once, runGuarded's result, the development-mode reminder, the report file the installed crash
 * dialog writes, and the wiring to TdtmCommon.
 */
#include "ExceptProcessor.h"
#include "Application.h"
#include "CrashDialog.h"
#include "DataSetError.h"
#include "Exceptions.h"
#include "FoundationWiring.h"
#include "Paths.h"
#include "RemoteErrors.h"
#include "SettingsStore.h"
#include "TdtmCommon.h"
#include "TestDoubles.h"
#include "Translation.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace fennaro;

namespace {

// A module's own user error, as the register and the terminal exchange derive them.
class EDateInFuture : public EAbortWithUserMessage {
public:
    using EAbortWithUserMessage::EAbortWithUserMessage;
};

// SetUp's hooks capture this fixture, so TearDown resets the global handling again to keep them
// from outliving it.
class ExceptProcessorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ExceptHandling::reset();
        ExceptHandling::setRestarter([this] { ++restarts; });
        ExceptHandling::setCrashHandler([this](const ExceptionInfo& i) { crashes.append(i); });
    }
    void TearDown() override { ExceptHandling::reset(); }

    // processCurrentException is called inside the catch, where a current exception exists; when
    // nothing is thrown the result is Nothing, the same action a silent abort gets.
    ExceptAction process(const std::function<void()>& thrower)
    {
        try {
            thrower();
        } catch (...) {
            return processCurrentException();
        }
        return ExceptAction::Nothing;
    }

    // services is built from &prompt, so prompt has to be declared first to exist when services is
    // constructed.
    ScriptedPrompt prompt;
    ScopedServices services{&prompt};
    int restarts = 0;
    QList<ExceptionInfo> crashes;
};

} // namespace

TEST_F(ExceptProcessorTest, EachClassGetsItsAction)
{
    struct Case {
        const char* what;
        std::function<void()> thrower;
        ExceptAction action;
        // Left empty for the cases whose action shows no message.
        QString message; // the exact text shown, when a message is shown
    };
    const QList<Case> cases = {
        {"user error", [] { throw EAbortWithUserMessage(QStringLiteral("Vælg et forsøg først")); },
         ExceptAction::Message, QStringLiteral("Vælg et forsøg først")},
        {"derived user error", [] { throw EDateInFuture(QStringLiteral("Datoen ligger i fremtiden")); },
         ExceptAction::Message, QStringLiteral("Datoen ligger i fremtiden")},
        {"configuration", [] { throw ENonFatalConfigurationError(QStringLiteral("Ingen rapportadresse")); },
         ExceptAction::Message, QStringLiteral("Ingen rapportadresse")},
        {"non-fatal", [] { throw ENonFatalError(QStringLiteral("Ikke fatal")); }, ExceptAction::Message,
         QStringLiteral("Ikke fatal")},
        {"server method", [] { throw remote::ServerMethodError(QStringLiteral("Metoden fejlede"), 7); },
         ExceptAction::Message, QStringLiteral("Metoden fejlede")},
        {"database", [] { throw remote::DatabaseError(QStringLiteral("Violation of PRIMARY KEY")); },
         ExceptAction::Message, QStringLiteral("Violation of PRIMARY KEY")},
        {"dataset", [] { throw dataset::DataSetError(QStringLiteral("Field 'navn' not found")); },
         ExceptAction::Message, QStringLiteral("Field 'navn' not found")},
        {"socket", [] { throw remote::SocketError(QStringLiteral("Connection reset")); }, ExceptAction::Restart, {}},
        {"silent abort", [] { Abort(); }, ExceptAction::Nothing, {}},
        {"standard", [] { throw std::runtime_error("Division by zero"); }, ExceptAction::CrashDialog, {}},
        {"protocol", [] { throw remote::ProtocolError(QStringLiteral("bad frame")); }, ExceptAction::CrashDialog, {}},
        {"not a std::exception", [] { throw 42; }, ExceptAction::CrashDialog, {}},
    };
    // Each case resets the global state and reinstalls the hooks, so a restart requested by one
    // case cannot turn a later one into Nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExceptHandling::reset();
        SetUp();
        prompt.asked.clear();
        crashes.clear();
        restarts = 0;

        EXPECT_EQ(process(c.thrower), c.action);
        // Exactly one restart for a Restart case and one crash report for a CrashDialog case; zero
        // for every other action.
        EXPECT_EQ(restarts, c.action == ExceptAction::Restart ? 1 : 0);
        EXPECT_EQ(crashes.size(), c.action == ExceptAction::CrashDialog ? 1 : 0);
        if (c.action == ExceptAction::Message) {
            ASSERT_EQ(prompt.asked.size(), 1);
            // The prompt shows the exception's own text unchanged.
            EXPECT_EQ(prompt.asked[0].text, c.message); // no note about error reports
        } else {
            EXPECT_TRUE(prompt.asked.isEmpty());
        }
    }
}

// A thrown int still yields a report, typed "int"; only its type is checked, since it carries no
// message.
TEST_F(ExceptProcessorTest, CrashInfoNamesTypeAndMessage)
{
    process([] { throw std::out_of_range("index 7"); });
    process([] { throw 42; });
    ASSERT_EQ(crashes.size(), 2);
    EXPECT_EQ(crashes[0].type, QStringLiteral("std::out_of_range"));
    EXPECT_EQ(crashes[0].message, QStringLiteral("index 7"));
    EXPECT_EQ(crashes[1].type, QStringLiteral("int"));
}

// The second socket error returns Nothing without calling the restarter, while restartRequested
// stays true; neither shows a prompt in this fixture.
TEST_F(ExceptProcessorTest, TwoSocketErrorsInARowRestartOnce)
{
    EXPECT_EQ(process([] { throw remote::SocketError(QStringLiteral("lost")); }), ExceptAction::Restart);
    EXPECT_EQ(process([] { throw remote::SocketError(QStringLiteral("lost again")); }), ExceptAction::Nothing);
    EXPECT_EQ(restarts, 1);
    EXPECT_TRUE(ExceptHandling::restartRequested());
    EXPECT_TRUE(prompt.asked.isEmpty());
}

// runGuarded returns true when the step completes and false when it throws, after routing the
// exception like any other.
TEST_F(ExceptProcessorTest, RunGuardedRoutesAStartUpStep)
{
    bool ran = false;
    EXPECT_TRUE(runGuarded([&] { ran = true; }));
    EXPECT_TRUE(ran);
    EXPECT_FALSE(runGuarded([] { throw EAbortWithUserMessage(QStringLiteral("Stop")); }));
    ASSERT_EQ(prompt.asked.size(), 1);
    EXPECT_EQ(prompt.asked[0].text, QStringLiteral("Stop"));
}

// With no crash handler, a standard exception falls back to a plain message; the reminder, after a
// blank line, is appended only once development mode is on.
TEST_F(ExceptProcessorTest, WithoutCrashDialogThePlainMessageHasTheReminderOnlyInDevelopment)
{
    ExceptHandling::setCrashHandler(nullptr);
    process([] { throw std::runtime_error("Access violation"); });
    ExceptHandling::setDevelopmentMode(true);
    process([] { throw std::runtime_error("Access violation"); });
    ASSERT_EQ(prompt.asked.size(), 2);
    EXPECT_EQ(prompt.asked[0].text, QStringLiteral("Access violation"));
    EXPECT_EQ(prompt.asked[1].text, QStringLiteral("Access violation\r\n\r\nHUSK AT SLÅ EurekaLog til!"));
}

// The installed crash dialog writes a report file and says where it is.
TEST_F(ExceptProcessorTest, CrashDialogWritesReportFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Points the report directory at the temporary folder so the crash-*.txt count sees only this
    // test's report.
    Paths::overrideLocalDataDir(dir.path());
    installCrashDialog();

    EXPECT_EQ(process([] { throw std::runtime_error("Division by zero"); }), ExceptAction::CrashDialog);
    const QStringList reports = QDir(dir.path()).entryList({QStringLiteral("crash-*.txt")}, QDir::Files);
    ASSERT_EQ(reports.size(), 1);
    ASSERT_EQ(prompt.asked.size(), 1);
    const QString shown = prompt.asked[0].text;
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Division by zero\r\n\r\nTechnical info, bug report: ")));
    // The message names the report file, so the person can find it.
    EXPECT_TRUE(shown.contains(reports.first()));
    EXPECT_FALSE(shown.contains(CrashDialog::developerReminder()));

    QFile f(QDir(dir.path()).filePath(reports.first()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString report = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(report.contains(QStringLiteral("Type: std::runtime_error")));
    EXPECT_TRUE(report.contains(QStringLiteral("Message: Division by zero")));

    ExceptHandling::setDevelopmentMode(true);
    process([] { throw std::logic_error("again"); });
    ASSERT_EQ(prompt.asked.size(), 2);
    EXPECT_TRUE(prompt.asked[1].text.endsWith(CrashDialog::developerReminder()));
    // Clears the crash dialog's development flag and the directory override so later tests start
    // without them.
    CrashDialog::setDevelopmentMode(false);
    Paths::overrideLocalDataDir(QString());
}

// Wired to the common data module, socket errors restart the program through it, once.
TEST_F(ExceptProcessorTest, SocketErrorsRestartThroughTheCommonDataModuleOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Paths::overrideAll(dir.path());
    SettingsStore::setUserStoreFile(dir.filePath(QStringLiteral("user.ini")));
    // Counts the restarts that reach the module's IRestarter once it is wired.
    struct CountingRestarter final : IRestarter {
        int restarts = 0;
        void restart() override { ++restarts; }
    } restarter;
    {
        // The "development" and "notrans" arguments turn on development mode and the translator's
        // no-translation mode through wireFoundation, which the next two checks confirm.
        TdtmCommon dm({QStringLiteral("development"), QStringLiteral("notrans")});
        dm.setRestarter(&restarter);
        wireFoundation(dm);
        EXPECT_TRUE(ExceptHandling::developmentMode());
        EXPECT_TRUE(TTranslator::instance().noTransMode());

        process([] { throw remote::SocketError(QStringLiteral("Connection reset by peer")); });
        process([] { throw remote::SocketError(QStringLiteral("Connection reset by peer")); });
        EXPECT_EQ(restarter.restarts, 1);
        EXPECT_TRUE(dm.RestartingPCVL());
        // The second socket error adds no prompt, so the only one shown is the restart message.
        ASSERT_EQ(prompt.asked.size(), 1); // the restart message only
        EXPECT_EQ(prompt.asked[0].text,
                  QStringLiteral("Forbindelsen til serveren er afbrudt. Fennaro starter forfra."));
    }
    // The translator is a single shared instance, so its no-translation mode is switched off by
    // hand after the module is gone.
    TTranslator::instance().setNoTransMode(false);
    SettingsStore::setUserStoreFile(QString());
    Paths::overrideAll(QString());
}
