/*
 * Tests the version gate of the program's start. IsVersionOk weighs the server's dotted version
 * against the program's own, number by number. It throws ENonFatalError with a translatable text
 * when the server's string cannot be read. TMyVersionInfo pads its own version to four parts.
 * ExecuteVersionAutoUpgrade_CanAbort, run against a FakeCommon and a ScriptedPrompt, either goes
 * on, asks a notice, or calls the download callback and throws EAbort; runCheck records which of
 * these one run did.
 */
#include "VersionCheck.h"
#include "Exceptions.h"
#include "TestDoubles.h"
#include "TestSupport.h"
#include "Translation.h"

#include <QScopeGuard>
#include <gtest/gtest.h>

using namespace fennaro;
using namespace fennaro::testing;

TEST(VersionCompareTest, OwnVersionIsOkWhenAtLeastTheServersPartByPart)
{
    const struct {
        const char* server;
        const char* own;
        bool ok;
    } cases[] = {
        // The program's own self-check pairs.
        {"1.1.5.26", "1.2.0.27", true},
        {"1.1.5.26", "1.1.5.26", true},
        {"1.1.5.26", "1.1.5.27", true},
        {"1.1.5.27", "1.1.5.26", false},
        {"1.1.5.1", "1.1.5.0", false},
        {"1.1.5.1", "1.1.5.2", true},
        {"1.2.0.27", "1.1.5.26", false},
        {"1.3.5.28", "1.2.0.27", false},
        {"1.2.0.27", "1.3.5.28", true},
        // Numbers, never text: 11 > 9.
        {"1.4.11.0", "1.4.11.0", true},
        {"1.4.9.0", "1.4.11.0", true},
        {"1.5.0.0", "1.4.11.0", false},
        {"1.4.100.0", "1.4.99.0", false},
        // More or fewer parts: the missing ones count as 0.
        {"1.4.11.0.1", "1.4.11.0", false},
        {"1.4.11.0.0", "1.4.11.0", true},
        {"1.4.11", "1.4.11.0", true},
        {"1.5", "1.4.11.0", false},
        {"2", "1.9.9.9", false},
        {"1.4.11.0", "1.4.11", true},
        {" 1.4.11.0 ", "1.4.11.0", true},
        {"01.04.011.00", "1.4.11.0", true},
    };
    // The streamed text names the failing pair, as the loop reports every row and not only the
    // first failure.
    for (const auto& c : cases)
        EXPECT_EQ(TVersionAutoUpgrader::IsVersionOk(QString::fromLatin1(c.server), QString::fromLatin1(c.own)), c.ok)
            << c.server << " vs own " << c.own;
}

TEST(VersionCompareTest, AnUnreadableServerVersionGivesAClearMessage)
{
    // Empty text, letters, an empty part, a sign, a suffix, commas and digits outside ASCII must
    // each be refused, not read as a number.
    for (const char* bad : {"", "1.x.0.0", "1..2", "abc", "1.-1.0", "1.4.11.0-beta", "1,4,11,0", "١.٢"}) {
        try {
            TVersionAutoUpgrader::IsVersionOk(QString::fromUtf8(bad), QStringLiteral("1.4.11.0"));
            // Reached only when IsVersionOk returned instead of throwing.
            ADD_FAILURE() << "accepted " << bad;
        } catch (const ENonFatalError& e) {
            // With no language texts loaded the default text is used, and it must quote the
            // unreadable string so the person can report it.
            EXPECT_TRUE(e.message().contains(QStringLiteral("Serverens programversion"))) << bad;
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(bad))) << bad;
        }
    }
}

// Told in the session's language (a Norwegian session here), as the login has loaded its texts.
TEST(VersionCompareTest, AnUnreadableServerVersionIsToldInTheSessionsLanguage)
{
    // One text under frmLogin/string.serverVersionUnreadable; its %1 receives the server's string.
    TTranslator::instance().setLanguageStrings(
        {{QStringLiteral("frmLogin"), QStringLiteral("string.serverVersionUnreadable"),
          QStringLiteral("Serverens programversjon \"%1\" kan ikke leses. Kontakt support.")}});
    // The guard unloads the texts even when an expectation fails, so later tests in the same
    // process get the default texts again.
    const auto unload = qScopeGuard([] { TTranslator::instance().closeLanguageStrings(); });
    try {
        TVersionAutoUpgrader::IsVersionOk(QStringLiteral("1.0.x"), QStringLiteral("1.4.11.0"));
        ADD_FAILURE() << "accepted 1.0.x";
    } catch (const ENonFatalError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Serverens programversjon \"1.0.x\" kan ikke leses. Kontakt support."));
    }
}

TEST(VersionInfoTest, OwnVersionHasFourNumericParts)
{
    EXPECT_EQ(TMyVersionInfo(QStringLiteral("1.4.11.0")).VersionString(), QStringLiteral("1.4.11.0"));
    EXPECT_EQ(TMyVersionInfo(QStringLiteral("1.0")).VersionString(), QStringLiteral("1.0.0.0"));
    EXPECT_EQ(TMyVersionInfo(QString()).VersionString(), QStringLiteral("0.0.0.0"));
    EXPECT_EQ(TMyVersionInfo(QStringLiteral("dev")).MajorMinor(), QStringLiteral("0.0.0.0"));
    EXPECT_FALSE(TMyVersionInfo().LegalCopyright().isEmpty());
}

namespace {

// What one upgrader run did, gathered after it ended or aborted.
struct CheckRun {
    bool aborted = false;
    // Each dialog call is kept as message and link joined by '|', so one comparison checks both.
    QStringList dialogs; // msg|url
    int disconnects = 0;
    QList<ScriptedPrompt::Asked> notices;
    int programVersionCalls = 0;
};

// Builds a fake that answers programVersion, downloadLink and systemStatus, runs the check once
// and turns EAbort into aborted.
CheckRun runCheck(const QString& own, const QString& server, bool force, bool skip, bool development)
{
    auto common = std::make_shared<FakeCommon>();
    common->skip = skip;
    common->developmentSwitch = development;
    common->common.answers[QStringLiteral("programVersion")] = server;
    common->common.answers[QStringLiteral("downloadLink")] = QStringLiteral("https://download.test/fennaro.deb");
    common->common.answers[QStringLiteral("systemStatus")] = QStringLiteral("Opdatering");
    ScriptedPrompt prompt;
    // While this is in scope, prompts go to the scripted prompt, so a notice asked during the run
    // lands in prompt.asked.
    ScopedServices services(&prompt);
    CheckRun run;
    TVersionAutoUpgrader upgrader(
        common, [&](const QString& msg, const QString& url) { run.dialogs << msg + QLatin1Char('|') + url; }, force,
        std::make_shared<TMyVersionInfo>(own));
    try {
        upgrader.ExecuteVersionAutoUpgrade_CanAbort();
    } catch (const EAbort&) {
        run.aborted = true;
    }
    run.disconnects = common->disconnects;
    run.notices = prompt.asked;
    // Counts the upgrader's requests for programVersion; 0 shows that the skip path never asked
    // the server.
    run.programVersionCalls = common->common.calls.value(QStringLiteral("programVersion"));
    return run;
}

} // namespace

TEST(VersionUpgraderTest, DecidesBetweenGoingOnNoticeAndDownload)
{
    // The default English message, then '|' and the fake's download link, as the dialog callback
    // records them.
    const QString tooOld = QStringLiteral("Your version of the program is too old. Please download a new version "
                                          "from:|https://download.test/fennaro.deb");
    // force shows the dialog even for equal versions. skip, even with force and a far newer
    // server, neither asks nor aborts. development turns a too-old version into a notice and goes
    // on.
    const struct {
        const char* name;
        const char* own;
        const char* server;
        bool force, skip, development;
        bool aborted;
        bool dialog;
        bool notice;
        int programVersionCalls;
    } cases[] = {
        {"same version", "1.4.11.0", "1.4.11.0", false, false, false, false, false, false, 1},
        {"forced update", "1.4.11.0", "1.4.11.0", true, false, false, true, true, false, 1},
        {"numeric parts", "1.4.11.0", "1.4.9.0", false, false, false, false, false, false, 1},
        {"too old", "1.4.11.0", "1.5.0.0", false, false, false, true, true, false, 1},
        {"server has a fifth part", "1.4.11.0", "1.4.11.0.1", false, false, false, true, true, false, 1},
        {"skip", "1.4.11.0", "9.0.0.0", true, true, false, false, false, false, 0},
        {"development", "1.4.11.0", "1.5.0.0", false, false, true, false, false, true, 1},
    };
    for (const auto& c : cases) {
        const CheckRun r =
            runCheck(QString::fromLatin1(c.own), QString::fromLatin1(c.server), c.force, c.skip, c.development);
        EXPECT_EQ(r.aborted, c.aborted) << c.name;
        EXPECT_EQ(r.dialogs.size(), c.dialog ? 1 : 0) << c.name;
        if (c.dialog && !r.dialogs.isEmpty()) {
            EXPECT_EQ(r.dialogs.first(), tooOld) << c.name;
        }
        // A run that shows the dialog disconnects exactly once; every other run does not
        // disconnect.
        EXPECT_EQ(r.disconnects, c.dialog ? 1 : 0) << c.name;
        EXPECT_EQ(r.notices.size(), c.notice ? 1 : 0) << c.name;
        if (c.notice && !r.notices.isEmpty()) {
            // The notice closes by quoting the server's systemStatus answer.
            EXPECT_TRUE(r.notices.first().text.endsWith(QStringLiteral("Sysstatus står til: \"Opdatering\".")))
                << c.name;
        }
        EXPECT_EQ(r.programVersionCalls, c.programVersionCalls) << c.name;
    }
}

TEST(VersionUpgraderTest, UnreadableServerVersionStopsWithAMessageNotACrash)
{
    auto common = std::make_shared<FakeCommon>();
    // "2.0 beta" cannot be read, so the run throws before any dialog can be shown.
    common->common.answers[QStringLiteral("programVersion")] = QStringLiteral("2.0 beta");
    bool dialog = false;
    TVersionAutoUpgrader upgrader(
        common, [&](const QString&, const QString&) { dialog = true; }, false,
        std::make_shared<TMyVersionInfo>(QStringLiteral("1.0.0.0")));
    EXPECT_THROW(upgrader.ExecuteVersionAutoUpgrade_CanAbort(), ENonFatalError);
    EXPECT_FALSE(dialog);
}

// The development switch's notice speaks the session's language.
TEST(VersionUpgraderTest, TheDevelopmentNoticeIsTranslated)
{
    auto common = std::make_shared<FakeCommon>();
    common->developmentSwitch = true;
    // The fake's translations are keyed "form/name"; the notice's %1 receives the systemStatus
    // answer.
    common->translations[QStringLiteral("frmLogin/string.sysstatusUdvikling")] =
        QStringLiteral("Systemstatus är inte OK (\"%1\"); programmet startar ändå.");
    common->common.answers[QStringLiteral("programVersion")] = QStringLiteral("3.0.0.0");
    common->common.answers[QStringLiteral("systemStatus")] = QStringLiteral("Uppdatering");
    ScriptedPrompt prompt;
    ScopedServices services(&prompt);
    TVersionAutoUpgrader upgrader(
        common, [](const QString&, const QString&) {}, false,
        std::make_shared<TMyVersionInfo>(QStringLiteral("1.0.0.0")));
    upgrader.ExecuteVersionAutoUpgrade_CanAbort();
    ASSERT_EQ(prompt.asked.size(), 1);
    EXPECT_EQ(prompt.asked.first().text,
              QStringLiteral("Systemstatus är inte OK (\"Uppdatering\"); programmet startar ändå."));
}

TEST(VersionUpgraderTest, TheMessageIsTranslated)
{
    auto common = std::make_shared<FakeCommon>();
    // The translated text replaces the default message whole; the link is passed separately, so it
    // is not part of msg.
    common->translations[QStringLiteral("frmLogin/string.oldVersion")] = QStringLiteral("Din version er for gammel:");
    common->common.answers[QStringLiteral("programVersion")] = QStringLiteral("3.0.0.0");
    common->common.answers[QStringLiteral("downloadLink")] = QStringLiteral("https://download.test/");
    QString shown;
    TVersionAutoUpgrader upgrader(
        common, [&](const QString& msg, const QString&) { shown = msg; }, false,
        std::make_shared<TMyVersionInfo>(QStringLiteral("1.0.0.0")));
    EXPECT_THROW(upgrader.ExecuteVersionAutoUpgrade_CanAbort(), EAbort);
    EXPECT_EQ(shown, QStringLiteral("Din version er for gammel:"));
}
