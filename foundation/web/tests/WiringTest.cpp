/*
 * Tests that the standard global wiring builds working print-browser windows, a reports facade, a
 * browse-anywhere shortcut and a version check, each against a local page server and fakes. SetUp
 * serves three pages, points the ini's login address at the served /signin page, and seeds the
 * fake common object with a login id and report base address. Each test then builds the global
 * with MakeStandardGlobal and checks the result through real windows and recorded server requests.
 * TearDown frees the global, so every test starts without one. Modal steps are driven by
 * zero-delay timers queued before the blocking call.
 */
#include "DownloadDialog.h"
#include "Exceptions.h"
#include "Global.h"
#include "PrintBrowser.h"
#include "ReportsFacade.h"
#include "StandardWiring.h"
#include "TestDoubles.h"
#include "TestSupport.h"
#include "VersionCheck.h"
#include "WebTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace fennaro;
using namespace fennaro::testing;

namespace {

class WiringTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.pages[QStringLiteral("/signin")] = "<html><body>Log ind</body></html>";
        server.pages[QStringLiteral("/rm/ReportManager.asp")] = "<html><body>Rapport</body></html>";
        server.pages[QStringLiteral("/b")] = "<html><body>B</body></html>";
        program.writeIni("[Settings]\nADFSLoginURL=" + server.url(QStringLiteral("/signin")).toUtf8() + "\n");
        // The id 7 and the /rm/ base reappear in the report address expected in
        // AReportIsShownModallyInTheKeepWindowUntilClosed.
        common->common.answers[QStringLiteral("printLinkUserLoginId")] = 7;
        common->reg.answers[QStringLiteral("RegistPrintURL")] = server.url(QStringLiteral("/rm/"));
    }
    void TearDown() override { FreeGlobalInstance(); }

    TempProgram program;
    PageServer server;
    std::shared_ptr<FakeCommon> common = std::make_shared<FakeCommon>();
    ScriptedPrompt prompt;
    RecordingShell shell;
    // ScopedServices takes the addresses of prompt and shell, so both must be declared above it:
    // members are built in declaration order.
    ScopedServices services{&prompt, &shell};
};

} // namespace

TEST_F(WiringTest, TheRegistryHoldsTwoRealBrowserWindowsInHelpUse)
{
    common->showidSwitch = true;
    SetGlobalInstance(MakeStandardGlobal(common, {}));
    auto* keep = dynamic_cast<TfrmPrintBrowser*>(Global().KeepPrintBrowserForm());
    auto* help = dynamic_cast<TfrmPrintBrowser*>(Global().HelpPrintBrowserForm());
    ASSERT_TRUE(keep && help);
    EXPECT_NE(keep, help);
    EXPECT_TRUE(keep->isUsedForHelp());
    EXPECT_TRUE(help->isUsedForHelp());
    EXPECT_TRUE(keep->browseAnywhereAction()->isEnabled()); // "showid"
    EXPECT_TRUE(std::dynamic_pointer_cast<TReportsFacadeADFS>(ReportsFacade()));
    // The global is freed before it is rebuilt with showidSwitch off, so the second pair of
    // windows is created fresh rather than reused.
    FreeGlobalInstance(); // frees both windows

    common->showidSwitch = false;
    SetGlobalInstance(MakeStandardGlobal(common, {}));
    auto* plain = dynamic_cast<TfrmPrintBrowser*>(Global().KeepPrintBrowserForm());
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->browseAnywhereAction()->isEnabled());
}

TEST_F(WiringTest, AReportIsShownModallyInTheKeepWindowUntilClosed)
{
    SetGlobalInstance(MakeStandardGlobal(common, {}));
    auto* keep = dynamic_cast<TfrmPrintBrowser*>(Global().KeepPrintBrowserForm());
    ASSERT_TRUE(keep);
    bool wasModal = false;
    // PrintRegistreringer blocks in a modal loop, so this check must be queued beforehand; it runs
    // inside that loop and closes the window to let the call return.
    QTimer::singleShot(0, keep, [&] {
        waitUntil([&] {
            // Waiting for the splash to go and the page request to arrive ensures the URL and the
            // request count of 1 are checked after the page has loaded.
            return !keep->isSplashShown() && server.requests.contains(QStringLiteral("/rm/ReportManager.asp"));
        });
        wasModal = keep->isModal() && keep->isVisible();
        keep->findChild<QToolButton*>(QStringLiteral("spClose"))->click();
    });
    ReportsFacade()->PrintRegistreringer(123);
    EXPECT_TRUE(wasModal);
    EXPECT_FALSE(keep->isVisible());
    EXPECT_EQ(keep->url(),
              server.url(QStringLiteral("/rm/ReportManager.asp?fromPcVl=true&pcvl_userLoginId=7"
                                        "&appllangid=da&countryId=DK&rapportnavn=registreringer&kardex_id=123")));
    EXPECT_EQ(server.requests.value(QStringLiteral("/rm/ReportManager.asp")), 1);
}

TEST_F(WiringTest, TheBrowseAnywhereKeyOpensTheAskedAddress)
{
    common->developmentSwitch = true;
    SetGlobalInstance(MakeStandardGlobal(common, {}));
    auto* keep = dynamic_cast<TfrmPrintBrowser*>(Global().KeepPrintBrowserForm());
    ASSERT_TRUE(keep);
    keep->show();
    QApplication::setActiveWindow(keep);
    // The key click reaches the active window, so the window must be active before the shortcut is
    // sent.
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == keep; }));
    // The scripted prompt supplies the address the shortcut asks for, so it is queued before the
    // key click.
    prompt.texts << server.url(QStringLiteral("/b"));
    QTest::keyClick(keep, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(keep->url(), server.url(QStringLiteral("/b")));
    // The URL changes at once, but the server sees the request later, hence the wait.
    EXPECT_TRUE(waitUntil([&] { return server.requests.value(QStringLiteral("/b")) == 1; }));
    keep->hide();
}

TEST_F(WiringTest, AProgramTooOldShowsTheDownloadDialogAndEnds)
{
    common->common.answers[QStringLiteral("programVersion")] = QStringLiteral("99.0.0.0");
    common->common.answers[QStringLiteral("downloadLink")] = QStringLiteral("https://download.test/fennaro.deb");
    SetGlobalInstance(MakeStandardGlobal(common, {}));
    auto upgrader = Global().AbstractFactory()->ProduceVersionAutoUpgrader();
    bool shown = false;
    // With no context object, this callback runs in the dialog's modal loop and finds the visible
    // TdlCheckVersion among the top-level widgets.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* dlg = qobject_cast<TdlCheckVersion*>(w); dlg && dlg->isVisible()) {
                shown = dlg->exeurl() == QStringLiteral("https://download.test/fennaro.deb");
                dlg->downloadButton()->click();
            }
        }
    });
    // Clicking download ends the check with EAbort; the shell records the opened link and the fake
    // counts one disconnect.
    EXPECT_THROW(upgrader->ExecuteVersionAutoUpgrade_CanAbort(), EAbort);
    EXPECT_TRUE(shown);
    EXPECT_EQ(shell.opened, QList<QUrl>{QUrl(QStringLiteral("https://download.test/fennaro.deb"))});
    EXPECT_EQ(common->disconnects, 1);
}
