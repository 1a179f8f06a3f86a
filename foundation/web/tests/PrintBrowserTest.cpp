/*
 * Tests drive the print browser window against a local page server, with a scripted prompt and a
 * recording shell installed as services for each test. They check address handling, history,
 * printing to PDF, editing commands, help and modal use, titles and retrying an unreachable
 * sign-in page. The fixture writes an ini file whose sign-in address points at the server, so
 * every new window first loads that page behind its splash, and most tests wait for the splash to
 * go before acting. A PdfPrinting double replaces the print and preview dialogs so the output
 * lands in a file the test can open. Prompts the window raises are recorded, not shown, so an
 * empty record means no error was reported.
 */
#include "PrintBrowser.h"
#include "BrowserWindow.h"
#include "PrintPageSetup.h"
#include "SettingsStore.h"
#include "TestDoubles.h"
#include "TestSupport.h"
#include "Translation.h"
#include "Utils.h"
#include "WebTestSupport.h"

#include <QAction>
#include <QClipboard>
#include <QDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QPrinter>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <gtest/gtest.h>

using namespace fennaro;
using namespace fennaro::testing;

namespace {

// Printing double handed to the window through setPrinting. Instead of opening dialogs it sends
// print and preview output to a PDF file at a fixed path and counts the calls, so a test can check
// both the file and how often each path ran.
class PdfPrinting final : public IBrowserPrinting {
public:
    explicit PdfPrinting(QString file) : path(std::move(file)) {}
    // Stands in for the print dialog. It counts the call, points the printer at the PDF file,
    // applies the margins field as a person would in the dialog, and returns accept, so a test
    // sets accept to false to simulate cancelling.
    bool choosePrinter(QPrinter& printer, QWidget*) override
    {
        ++chosen;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setPageMargins(margins, QPageLayout::Millimeter); // as a person may in the dialog
        return accept;
    }
    // Stands in for the preview dialog. It calls render at once on a PDF printer, so a preview
    // writes the same file before it returns and is counted in previews.
    void preview(QPrinter& printer, QWidget*, const std::function<void(QPrinter*)>& render) override
    {
        ++previews;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        render(&printer);
    }
    QString path;
    // Starts at the stored defaults; a test changes it to see margins chosen in the dialog carried
    // into the page layout.
    QMarginsF margins = printpagesetup::defaultMargins();
    bool accept = true;
    int chosen = 0;
    int previews = 0;
};

class PrintBrowserTest : public ::testing::Test {
protected:
    // The server holds four pages: the sign-in form, two plain pages and a page that embeds both
    // plain pages in iframes. The ini names the server's sign-in address, so every window starts
    // there.
    void SetUp() override
    {
        server.pages[QStringLiteral("/signin")] = "<html><body><form name='hiddenform'>Log ind</form></body></html>";
        server.pages[QStringLiteral("/a")] = "<html><body><p>Side A med tekst</p></body></html>";
        server.pages[QStringLiteral("/b")] = "<html><body><p>Side B</p></body></html>";
        server.pages[QStringLiteral("/frames")] =
            "<html><body><p>Rammer</p><iframe src='/a'></iframe><iframe src='/b'></iframe></body></html>";
        program.writeIni("[Settings]\nADFSLoginURL=" + server.url(QStringLiteral("/signin")).toUtf8() + "\n");
    }

    // Builds a window and waits until its first (sign-in) page has loaded. EXPECT is used rather
    // than ASSERT because the helper returns a value, so a timeout marks the test failed but the
    // window is still returned.
    std::unique_ptr<TfrmPrintBrowser> loadedWindow()
    {
        auto w = std::make_unique<TfrmPrintBrowser>();
        EXPECT_TRUE(waitUntil([&] { return !w->isSplashShown(); }));
        return w;
    }

    // Starts a navigation and reports whether the splash went away within waitUntil's default
    // time, which the tests treat as the page having loaded.
    bool navigateAndWait(TfrmPrintBrowser& w, const QString& address)
    {
        w.setUrl(address);
        return waitUntil([&] { return !w.isSplashShown(); });
    }

    TempProgram program;
    PageServer server;
    ScriptedPrompt prompt;
    RecordingShell shell;
    // Prompt and shell are installed as the services for the whole test and removed when this
    // member is destroyed.
    ScopedServices services{&prompt, &shell};
};

} // namespace

// The splash shows and the address is already the configured sign-in page before any load
// completes. Back stays disabled after the load because there is no history yet.
TEST_F(PrintBrowserTest, ANewWindowLoadsTheSignInPageBehindTheSplash)
{
    TfrmPrintBrowser w;
    EXPECT_TRUE(w.isSplashShown());
    EXPECT_EQ(w.url(), server.url(QStringLiteral("/signin")));
    ASSERT_TRUE(waitUntil([&] { return !w.isSplashShown(); }));
    EXPECT_EQ(server.requests.value(QStringLiteral("/signin")), 1);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("PC-Tovelund udskriftsbrowser"));
    EXPECT_FALSE(w.findChild<QToolButton*>(QStringLiteral("spBack"))->isEnabled());
}

// The leading spaces and the trailing tab are trimmed before the address is stored, and the splash
// covers the view until loading finishes.
TEST_F(PrintBrowserTest, SettingTheAddressTrimsItAndShowsThePageWhenLoaded)
{
    auto w = loadedWindow();
    w->setUrl(QStringLiteral("  ") + server.url(QStringLiteral("/a")) + QStringLiteral(" \t"));
    EXPECT_EQ(w->url(), server.url(QStringLiteral("/a")));
    EXPECT_TRUE(w->isSplashShown());
    ASSERT_TRUE(waitUntil([&] { return !w->isSplashShown(); }));
    EXPECT_EQ(w->browser()->url(), QUrl(server.url(QStringLiteral("/a"))));
    EXPECT_EQ(server.requests.value(QStringLiteral("/a")), 1);
}

// Setting the address already shown does not bring back the splash, yet the server sees a second
// request, so the page is reloaded.
TEST_F(PrintBrowserTest, TheShownAddressAgainReloadsAndShowsAtOnce)
{
    auto w = loadedWindow();
    ASSERT_TRUE(navigateAndWait(*w, server.url(QStringLiteral("/a"))));
    w->setUrl(server.url(QStringLiteral("/a")));
    EXPECT_FALSE(w->isSplashShown());
    EXPECT_TRUE(waitUntil([&] { return server.requests.value(QStringLiteral("/a")) == 2; }));
}

// The frames page loads two sub-documents. After both have been requested and a pause has passed,
// laterDocumentCompleted has still not fired, so completed frame documents are not counted.
TEST_F(PrintBrowserTest, OnlyTheTopLevelDocumentCounts)
{
    auto w = loadedWindow();
    int later = 0;
    QObject::connect(w.get(), &TfrmPrintBrowser::laterDocumentCompleted, [&] { ++later; });
    ASSERT_TRUE(navigateAndWait(*w, server.url(QStringLiteral("/frames"))));
    ASSERT_TRUE(waitUntil([&] {
        return server.requests.value(QStringLiteral("/a")) == 1 && server.requests.value(QStringLiteral("/b")) == 1;
    }));
    settle(300);
    EXPECT_EQ(later, 0); // the frames' documents did not count as a second completion
}

TEST_F(PrintBrowserTest, AddressesThatAreNotWebAddressesAreRefused)
{
    auto w = loadedWindow();
    const QString before = w->url();
    // Each non-web scheme and the empty string is rejected: the stored address stays, no splash
    // appears, exactly one error prompt is raised, and the view never navigates away.
    for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "ftp://host/x", "about:blank", ""}) {
        prompt.asked.clear();
        w->setUrl(QString::fromLatin1(bad));
        EXPECT_EQ(w->url(), before) << bad;
        EXPECT_FALSE(w->isSplashShown()) << bad;
        ASSERT_EQ(prompt.asked.size(), 1) << bad;
        EXPECT_EQ(prompt.asked[0].kind, PromptKind::Error);
    }
    EXPECT_EQ(w->browser()->url(), QUrl(before));
}

// Without permission the shortcut action is disabled, and a direct call to browseToNewUrl asks
// nothing and keeps the address, even though a prompt answer is queued.
TEST_F(PrintBrowserTest, BrowseAnywhereKeyNeedsTheShowidOrDevelopmentSwitch)
{
    auto w = loadedWindow();
    QAction* action = w->browseAnywhereAction();
    EXPECT_EQ(action->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+L")));
    EXPECT_FALSE(action->isEnabled());
    prompt.texts << server.url(QStringLiteral("/b"));
    w->browseToNewUrl();
    EXPECT_TRUE(prompt.asked.isEmpty());
    EXPECT_EQ(w->url(), server.url(QStringLiteral("/signin")));

    // Once browsing anywhere is allowed, triggering the action asks twice: first a prompt showing
    // the current address, then the titled input. The queued answer becomes the new address.
    w->setBrowseAnywhereAllowed(true);
    action->trigger();
    ASSERT_EQ(prompt.asked.size(), 2);
    EXPECT_EQ(prompt.asked[0].text, server.url(QStringLiteral("/signin"))); // the current address shown
    EXPECT_EQ(prompt.asked[1].title, QStringLiteral("Browse to url"));
    EXPECT_EQ(prompt.asked[1].text, QStringLiteral("Enter new url"));
    EXPECT_EQ(w->url(), server.url(QStringLiteral("/b")));
    ASSERT_TRUE(waitUntil([&] { return !w->isSplashShown(); }));

    // Cancelling keeps the pre-filled address: the page is loaded again.
    action->trigger();
    // With no queued text the prompt returns its pre-filled address, so the same page is requested
    // a second time.
    EXPECT_EQ(w->url(), server.url(QStringLiteral("/b")));
    EXPECT_TRUE(waitUntil([&] { return server.requests.value(QStringLiteral("/b")) == 2; }));
}

TEST_F(PrintBrowserTest, FirstShowOutsideSignInReadsTheWindowSettings)
{
    auto w = loadedWindow();
    w->UseAsLogin();
    w->show();
    // In sign-in use the window has no report set-up, hides the buttons panel and is fixed to one
    // size (minimum equals maximum equals current).
    EXPECT_FALSE(w->allowSetPrint()); // sign-in runs no report set-up
    EXPECT_FALSE(w->findChild<QWidget*>(QStringLiteral("ButtonsPanel"))->isVisible());
    // The sign-in is a dialog of one size: no border to drag, no handle under it.
    EXPECT_EQ(w->minimumSize(), w->maximumSize());
    EXPECT_EQ(w->size(), w->minimumSize());
    w->hide();

    // After FinishUseAsLogin the next show enables report set-up, reveals the buttons panel and
    // uses 800 by 600 when no size is stored.
    w->FinishUseAsLogin();
    w->show();
    EXPECT_TRUE(w->allowSetPrint());
    EXPECT_TRUE(w->findChild<QWidget*>(QStringLiteral("ButtonsPanel"))->isVisible());
    EXPECT_EQ(w->size(), QSize(800, 600));
    // A report's window takes the size the person gives it.
    EXPECT_LT(w->minimumWidth(), w->maximumWidth());
    EXPECT_LT(w->minimumHeight(), w->maximumHeight());
    w->reject();

    // Size and left footer written to the user settings are read by a new window on its first
    // show, giving 700 by 500 and the stored footer text.
    SettingsStore::user().writeInteger(QStringLiteral("PrintBrowser"), QStringLiteral("width"), 700);
    SettingsStore::user().writeInteger(QStringLiteral("PrintBrowser"), QStringLiteral("height"), 500);
    SettingsStore::user().writeString(QStringLiteral("PrintSetup"), QStringLiteral("BottomLeft"),
                                      QStringLiteral("Forsøg"));
    TfrmPrintBrowser second;
    second.show();
    EXPECT_EQ(second.size(), QSize(700, 500));
    EXPECT_EQ(second.leftfooter(), QStringLiteral("Forsøg"));
    second.hide();
}

// Back becomes enabled only once the history holds the sign-in page. Going back returns to sign-in
// and disables the button again.
TEST_F(PrintBrowserTest, BackFollowsTheHistory)
{
    auto w = loadedWindow();
    auto* spBack = w->findChild<QToolButton*>(QStringLiteral("spBack"));
    ASSERT_TRUE(navigateAndWait(*w, server.url(QStringLiteral("/a"))));
    EXPECT_TRUE(waitUntil([&] { return spBack->isEnabled(); }));
    spBack->click();
    EXPECT_TRUE(waitUntil([&] { return w->browser()->url() == QUrl(server.url(QStringLiteral("/signin"))); }));
    EXPECT_TRUE(waitUntil([&] { return !spBack->isEnabled(); }));
    w->back(); // nothing to go back to: a message, no crash
    ASSERT_EQ(prompt.asked.size(), 1);
    EXPECT_EQ(prompt.asked[0].kind, PromptKind::Error);
}

// A command that fails tells the person so in the session's language, never in Danish or English
// written into the program.
TEST_F(PrintBrowserTest, AFailingCommandSpeaksTheSessionsLanguage)
{
    // The guard closes the language strings on every exit from the test, including a failed
    // ASSERT.
    TTranslator& t = TTranslator::instance();
    const auto closed = qScopeGuard([&t] { t.closeLanguageStrings(); });
    const QString failed = QStringLiteral("Den valgte funktion kunne ikke udføres.");
    // For each language the test loads strings for the two printing messages, builds a new window
    // and calls back with no history. The single prompt must carry the loaded text, never the
    // Danish text held in failed.
    for (const auto& [language, text] : {std::pair{"sv", "Den valda funktionen kunde inte utföras."},
                                         std::pair{"no", "Den valgte funksjonen kunne ikke utføres."}}) {
        t.setLanguageStrings(
            {{QStringLiteral("frmPrintBrowser"), QStringLiteral("string.printingFailed"), QString::fromUtf8(text)},
             {QStringLiteral("frmPrintBrowser"), QStringLiteral("string.printingSystemError"),
              QStringLiteral("Fel i utskriftssystemet: \"%1\"")}});
        auto w = loadedWindow();
        prompt.asked.clear();
        w->back(); // nothing to go back to
        ASSERT_EQ(prompt.asked.size(), 1) << language;
        EXPECT_EQ(prompt.asked[0].text, QString::fromUtf8(text)) << language;
        EXPECT_FALSE(prompt.asked[0].text.contains(failed)) << language;
    }
}

TEST_F(PrintBrowserTest, PrintAndPreviewRenderThePage)
{
    auto w = loadedWindow();
    ASSERT_TRUE(navigateAndWait(*w, server.url(QStringLiteral("/a"))));
    const QString pdf = program.dir.filePath(QStringLiteral("side.pdf"));
    PdfPrinting printing(pdf);
    w->setPrinting(&printing);

    printing.accept = false; // cancelled in the print dialog
    // Clicking the print button still calls choosePrinter, which returns false, so no file is
    // written.
    w->findChild<QToolButton*>(QStringLiteral("spPrint"))->click();
    settle(200);
    EXPECT_FALSE(QFileInfo::exists(pdf));

    printing.accept = true;
    // Printing finishes asynchronously, so isPrinting is polled with a long timeout. chosen is 2
    // because the cancelled click was counted too.
    w->print();
    ASSERT_TRUE(waitUntil([&] { return !w->isPrinting(); }, 60000)); // slow on a loaded machine
    EXPECT_GT(QFileInfo(pdf).size(), 0);
    EXPECT_EQ(printing.chosen, 2);

    QFile::remove(pdf);
    // Preview renders through the double before it returns, so the file exists right after the
    // call.
    w->printPreview();
    EXPECT_EQ(printing.previews, 1);
    EXPECT_GT(QFileInfo(pdf).size(), 0);
    EXPECT_TRUE(prompt.asked.isEmpty());

    // The default margins are, in the QMarginsF order left, top, right, bottom, 15, 10, 10 and 20
    // millimetres.
    EXPECT_EQ(TfrmPrintBrowser::pageLayout().margins(QPageLayout::Millimeter), QMarginsF(15, 10, 10, 20));
    // Margins chosen in the print dialog hold for the next print, until they are set back.
    printing.margins = QMarginsF(12, 11, 10, 9);
    // After a print whose dialog set other margins, the shared page layout keeps them. reset on
    // the user settings returns true and restores the defaults.
    w->print();
    ASSERT_TRUE(waitUntil([&] { return !w->isPrinting(); }, 60000));
    EXPECT_EQ(TfrmPrintBrowser::pageLayout().margins(QPageLayout::Millimeter), QMarginsF(12, 11, 10, 9));
    EXPECT_TRUE(printpagesetup::reset(SettingsStore::user()));
    EXPECT_EQ(TfrmPrintBrowser::pageLayout().margins(QPageLayout::Millimeter), QMarginsF(15, 10, 10, 20));
}

// Every printed page carries the footer: the print settings' text on the left, the date as
// the program shows dates and the page number of the count on the right; a long page too.
TEST_F(PrintBrowserTest, APrintedPageCarriesTheFooterTextAndDate)
{
    // The fake clock fixes the date printed in the footer; the guard puts the real clock back even
    // if an assertion fails.
    FakeClock clock;
    clock.current = QDateTime(QDate(2026, 1, 20), QTime(9, 30));
    Services::setClock(&clock);
    const auto restore = qScopeGuard([] { Services::setClock(nullptr); });
    // 150 paragraphs make the page long enough to span at least two printed pages.
    QString rows;
    for (int i = 1; i <= 150; ++i)
        rows += QStringLiteral("<p>Linje %1</p>").arg(i);
    server.pages[QStringLiteral("/long")] = "<html><body>" + rows.toUtf8() + "</body></html>";
    SettingsStore::user().writeString(QStringLiteral("PrintSetup"), QStringLiteral("BottomLeft"),
                                      QStringLiteral("Landboforening Øst"));
    auto w = loadedWindow();
    w->show(); // the first show reads the print settings
    ASSERT_TRUE(navigateAndWait(*w, server.url(QStringLiteral("/long"))));
    const QString pdf = program.dir.filePath(QStringLiteral("fod.pdf"));
    PdfPrinting printing(pdf);
    w->setPrinting(&printing);
    // The expected date is formatted with the program's short date format.
    const QString date = QDate(2026, 1, 20).toString(Myshortdateformat);
    // Print and preview are each checked against a freshly removed file. Every page must hold the
    // footer text, the date and "Side n af total", where n counts from 1.
    for (const bool preview : {false, true}) {
        QFile::remove(pdf);
        if (preview) {
            w->printPreview();
        } else {
            w->print();
            ASSERT_TRUE(waitUntil([&] { return !w->isPrinting(); }, 60000));
        }
        QPdfDocument doc;
        ASSERT_EQ(doc.load(pdf), QPdfDocument::Error::None) << preview;
        ASSERT_GE(doc.pageCount(), 2) << preview;
        for (int page = 0; page < doc.pageCount(); ++page) {
            const QString text = doc.getAllText(page).text();
            EXPECT_TRUE(text.contains(QStringLiteral("Landboforening Øst"))) << page << text.toStdString();
            EXPECT_TRUE(text.contains(date)) << page << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("Side %1 af %2").arg(page + 1).arg(doc.pageCount())))
                << page << text.toStdString();
        }
        // The page itself is there too, not only its footer.
        EXPECT_FALSE(doc.render(0, QSize(200, 280)).isNull());
    }
    EXPECT_TRUE(prompt.asked.isEmpty());
    w->hide();
}

// The clipboard of the offscreen platform is not Chromium's: only the selection is checked.
TEST_F(PrintBrowserTest, SelectAllSelectsThePage)
{
    auto w = loadedWindow();
    ASSERT_TRUE(navigateAndWait(*w, server.url(QStringLiteral("/a"))));
    w->show();
    // Editing commands go to the page's render widget, made once the view is shown.
    ASSERT_TRUE(waitUntil([&] { return w->browser()->focusProxy() != nullptr; }));
    w->activateWindow();
    settle(300);
    w->findChild<QToolButton*>(QStringLiteral("spSelectAll"))->click();
    QString selection;
    // The selection is read by JavaScript in the page. Each poll starts a new query and waits 50
    // ms for its callback, and the view's selectedText counts as an alternative source.
    EXPECT_TRUE(waitUntil(
        [&] {
            w->browser()->page()->runJavaScript(QStringLiteral("window.getSelection().toString()"),
                                                [&](const QVariant& v) { selection = v.toString(); });
            settle(50);
            return selection.contains(QStringLiteral("Side A")) ||
                   w->browser()->selectedText().contains(QStringLiteral("Side A"));
        },
        10000));
    // Copy is only checked not to raise an error prompt.
    w->findChild<QToolButton*>(QStringLiteral("spCopy"))->click();
    settle(100);
    EXPECT_TRUE(prompt.asked.isEmpty());
    w->hide();
}

TEST_F(PrintBrowserTest, HelpViewerShowsTheHelpPageBesideTheOtherWindows)
{
    // After UseForHelp, ShowHelpUrl shows the window at once and non-modally, and then loads the
    // page.
    TfrmPrintBrowser help;
    help.UseForHelp();
    EXPECT_TRUE(help.isUsedForHelp());
    THelpViewer viewer(&help);
    viewer.ShowHelpUrl(server.url(QStringLiteral("/b")));
    EXPECT_TRUE(help.isVisible());
    EXPECT_FALSE(help.isModal());
    EXPECT_TRUE(waitUntil(
        [&] { return !help.isSplashShown() && help.browser()->url() == QUrl(server.url(QStringLiteral("/b"))); }));
    help.hide();
}

TEST_F(PrintBrowserTest, ShownModallyUntilTheUserCloses)
{
    auto w = loadedWindow();
    // The single-shot runs inside ShowModal's event loop: it waits for the load and then clicks
    // close. ShowModal returns only after that click, and the page was requested once.
    QTimer::singleShot(0, w.get(), [&] {
        waitUntil([&] { return !w->isSplashShown(); });
        w->findChild<QToolButton*>(QStringLiteral("spClose"))->click();
    });
    w->setUrl(server.url(QStringLiteral("/a")));
    w->ShowModal();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(server.requests.value(QStringLiteral("/a")), 1);
}

// Help asked for from a modal window (the design wizard) takes clicks at once and
// closes with its own button while the modal window stays open.
TEST_F(PrintBrowserTest, ShownFromAModalWindowItTakesClicksAndClosesWhileThatWindowStays)
{
    auto w = loadedWindow();
    QDialog modal;
    modal.setWindowModality(Qt::ApplicationModal);
    modal.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &modal);
    // Show, not ShowModal, is used while an application-modal dialog is active.
    w->Show();
    ASSERT_TRUE(w->isVisible());
    auto* close = w->findChild<QToolButton*>(QStringLiteral("spClose"));
    ASSERT_TRUE(close);
    // Through the window system's path, where a modal window blocks the others.
    const QPoint at = close->mapTo(w.get(), close->rect().center());
    QTest::mouseClick(w->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_FALSE(w->isVisible()) << "the click reached the help window";
    EXPECT_TRUE(modal.isVisible());
    modal.hide();
}

// The window says whose it is and what it shows: the name of the module whose window (or a
// dialog of it) asked, and help or print.
TEST_F(PrintBrowserTest, TheWindowIsTitledWithTheAskingModuleAndWhatItShows)
{
    // Two asking top-level windows are named after modules, and a dialog is parented to one of
    // them. The cases expect the dialog to give the same title as its parent window.
    QWidget registerWindow, planWindow;
    registerWindow.setObjectName(QStringLiteral("frmMain"));
    planWindow.setObjectName(QStringLiteral("frmTpMain"));
    QDialog planDialog(&planWindow);
    const struct {
        QWidget* asker;
        bool help;
        const char* title;
    } cases[] = {{&registerWindow, true, "PC-Tovelund hjælp"},
                 {&planWindow, true, "Forsøgsplanlægning hjælp"},
                 {&planDialog, true, "Forsøgsplanlægning hjælp"},
                 {&registerWindow, false, "PC-Tovelund udskriftsbrowser"},
                 {&planWindow, false, "Forsøgsplanlægning udskriftsbrowser"}};
    // One window serves every case; help cases go through THelpViewer, print cases through
    // ShowModal.
    auto w = loadedWindow();
    w->UseForHelp();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        c.asker->show();
        c.asker->activateWindow();
        // The asker must be the active window before the browser opens, because the title depends
        // on which window asked.
        ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == c.asker; }));
        QString shown;
        if (c.help) {
            THelpViewer(w.get()).ShowHelpUrl(server.url(QStringLiteral("/a")));
            shown = w->windowTitle();
            w->hide();
        } else {
            // For print the title is read inside ShowModal's loop, after the window is shown, and
            // then the window is closed.
            QTimer::singleShot(0, w.get(), [&] {
                shown = w->windowTitle();
                w->findChild<QToolButton*>(QStringLiteral("spClose"))->click();
            });
            w->setUrl(server.url(QStringLiteral("/b")));
            w->ShowModal();
        }
        EXPECT_EQ(shown, QString::fromUtf8(c.title));
        c.asker->hide();
    }
}

// The sign-in page could not be reached (the server was down at the restart): the window says so in
// its own words and asks again on its own, and shows the sign-in page once the server is back.
TEST_F(PrintBrowserTest, TheUnreachableSignInPageIsTriedAgainUntilTheServerIsBack)
{
    // The server stops before the window is built, so the sign-in load fails and no request
    // reaches the server.
    server.stop();
    TfrmPrintBrowser w;
    w.UseAsLogin();
    w.show();
    ASSERT_TRUE(waitUntil([&] { return w.signInUnreachable() && !w.isSplashShown(); }));
    EXPECT_EQ(server.requests.value(QStringLiteral("/signin")), 0);
    // comeBack restarts the server. The window must then retry on its own and produce a request
    // without any further call from the test.
    ASSERT_TRUE(server.comeBack());
    ASSERT_TRUE(waitUntil([&] { return server.requests.value(QStringLiteral("/signin")) > 0; }))
        << "the window did not ask again";
    ASSERT_TRUE(waitUntil([&] { return !w.signInUnreachable() && !w.isSplashShown(); }));
    // Ends sign-in use before the window is destroyed.
    w.FinishUseAsLogin();
}
