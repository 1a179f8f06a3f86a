// Printing, help and documents of the register window offscreen against a real stand-in
// server: the report commands each page and menu gives, help and the browser command in the
// program's own windows, and documents opened only as known types from the data folder.

#include "AppServerProcess.h"
#include "BrowserWindow.h"
#include "ClientDataSet.h"
#include "ClientFolders.h"
#include "Config.h"
#include "DataGrid.h"
#include "DesignTab.h"
#include "DomainClasses.h"
#include "FieldGrid.h"
#include "FrameForsbeh.h"
#include "FrameGrundbeh.h"
#include "Global.h"
#include "GrundoplFrame.h"
#include "LookupCombo.h"
#include "LookupHandler.h"
#include "MainWindow.h"
#include "MapPointer.h"
#include "NotatDialog.h"
#include "NotatLogic.h"
#include "NotaterFrame.h"
#include "Paths.h"
#include "PersonTyping.h"
#include "RegisterCommands.h"
#include "RegisterDialogs.h"
#include "RegisterPagesFixture.h"
#include "RegisterSteps.h"
#include "RegisterWindowFixture.h"
#include "ReportsFacade.h"
#include "SecondSession.h"
#include "SettingsStore.h"
#include "SocketConnection.h"
#include "Startup.h"
#include "StatistikFrame.h"
#include "TdtmCommon.h"
#include "TdtmMain.h"
#include "TestDoubles.h"
#include "Translation.h"
#include "UnitDialogs.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

using namespace fennaro;
using dataset::ClientDataSet;
using fennaro::testing::RegisterPages;

// With the switch "testreports" against a test server the window shows every report once it is up;
// without it, none.
TEST_F(RegisterPages, TheTestReportsSwitchShowsEveryReportOnce)
{
    open(QStringLiteral("bent"), {QStringLiteral("testreports")});
    ASSERT_TRUE(m_dm->TestReports()); // the stand-in on loopback is no production server
    QCoreApplication::processEvents();
    EXPECT_EQ(reports().count(QStringLiteral("All")), 1);
    delete m_w;
    m_w = nullptr;
    reports().clear();
    open();
    QCoreApplication::processEvents();
    EXPECT_EQ(reports().count(QStringLiteral("All")), 0);
}

TEST_F(RegisterPages, PrintHelpAndTheBrowserCommandGoToTheProgramsOwnWindows)
{
    // An address the help table holds whole stands as stored (the served pages are tested
    // in the language walk); a topic without a row has no help.
    serverExec(QStringLiteral("UPDATE hlpurls SET hlpUrl = 'https://fennaro.example/help/forslist.html' "
                              "WHERE hlpItem = 'forslist'"));
    serverExec(QStringLiteral("DELETE FROM hlpurls WHERE hlpItem = 'notat'"));
    open();
    // Printing the measurement page asks for the parameter report of the selected node.
    page(pgMaalparm);
    m_prompt.asked.clear();
    m_w->action(QStringLiteral("acPrint"))->trigger();
    ASSERT_FALSE(reports().isEmpty());
    EXPECT_TRUE(reports().last().startsWith(QStringLiteral("Maaleparameter 2"))) << reports().last().toStdString();
    // Help opens in the program's own help window, never in an outside browser.
    const struct {
        int page;
        const char* shown; // empty: no help for the topic
    } cases[] = {{pgList, "https://fennaro.example/help/forslist.html"}, {pgNotater, ""}};
    for (const auto& c : cases) {
        page(c.page);
        m_global->factory->helpShown.clear();
        m_prompt.asked.clear();
        m_w->action(QStringLiteral("acHelpTopic"))->trigger();
        EXPECT_EQ(m_global->factory->helpShown.value(0), QLatin1String(c.shown)) << c.page;
        EXPECT_EQ(asked(QStringLiteral("ingen hjælp")), !*c.shown) << c.page;
    }
    EXPECT_TRUE(m_shell.opened.isEmpty());
    // No command of the register answers "later version".
    m_w->action(QStringLiteral("ShowWebBrowserNowAction"))->trigger();
    // ... and says there is no browser window in the session's language.
    EXPECT_TRUE(asked(QStringLiteral("Der er intet webbrowservindue!")));
    EXPECT_FALSE(asked(QStringLiteral("webbrowser instance")));
    EXPECT_FALSE(asked(QStringLiteral("senere version")));
}

namespace {
// The item a person clicks in the menu that is open, found by its text; the menu's own command.
QAction* clickOpenMenuItem(const QString& text)
{
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    EXPECT_NE(menu, nullptr) << "no menu open";
    if (!menu) return nullptr;
    QAction* item = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == text) item = a;
    EXPECT_NE(item, nullptr) << text.toStdString() << " is not in " << menu->objectName().toStdString();
    if (item) QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    QCoreApplication::processEvents();
    // Whatever the click opened instead (a sub-menu) is closed again.
    while (QWidget* open = QApplication::activePopupWidget())
        open->close();
    return item;
}
} // namespace

// "Skriv ut..." is a plain item wherever it shows: chosen from a page's context menu or first in
// the print button's drop-down, it prints the shown page.
TEST_F(RegisterPages, PrintFromAPagesContextMenuOrThePrintButtonsDropDownPrintsTheShownPage)
{
    openIn(QStringLiteral("ola"), {}, QStringLiteral("no"), QStringLiteral("21, Forsøksring Hedmark"),
           QStringLiteral("2026"));
    ASSERT_FALSE(m_w->dtm()->cdKardex()->isEmpty());
    const QString trial = QString::number(m_w->dtm()->CurrentKardexId());
    QAction* print = m_w->action(QStringLiteral("acPrint"));
    const QString caption = QStringLiteral("Skriv ut...");
    const struct {
        int page;
        std::function<QWidget*()> clicked; // where the right mouse button is pressed
        QString printed;
    } cases[] = {
        {pgList, [this] { return m_w->grForslist->viewport(); }, QStringLiteral("ForsoegsListe 21 2026")},
        {pgGrundopl, [this] { return static_cast<QWidget*>(grundopl()); }, QStringLiteral("GrundOplysninger ") + trial},
        {pgNotater, [this] { return static_cast<TframeNotater*>(m_w->frame(pgNotater))->grNotater->viewport(); },
         QStringLiteral("Notater ") + trial},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        page(c.page);
        QWidget* w = c.clicked();
        const QPoint at(w->width() / 3, 8);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, w->mapToGlobal(at));
        QApplication::sendEvent(w, &menu);
        reports().clear();
        QAction* item = clickOpenMenuItem(caption);
        EXPECT_EQ(item, print);
        ASSERT_EQ(reports().size(), 1);
        EXPECT_TRUE(reports().first().startsWith(c.printed)) << reports().first().toStdString();
    }

    // The print button opens its drop-down; its first item prints the shown page too.
    page(pgList);
    auto* tob = m_w->findChild<QToolBar*>(QStringLiteral("tobMain"));
    ASSERT_NE(tob, nullptr);
    auto* button = qobject_cast<QToolButton*>(tob->widgetForAction(print));
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->menu(), nullptr);
    EXPECT_EQ(button->menu()->objectName(), QStringLiteral("popPrint"));
    EXPECT_EQ(button->menu()->title(), QStringLiteral("Skriv ut"));
    EXPECT_EQ(button->popupMode(), QToolButton::MenuButtonPopup);
    reports().clear();
    QAction* first = nullptr;
    QTimer::singleShot(0, m_w, [&] {
        auto* dropDown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        first = dropDown && !dropDown->actions().isEmpty() ? dropDown->actions().first() : nullptr;
        clickOpenMenuItem(caption);
    });
    button->showMenu();
    EXPECT_EQ(first, print);
    ASSERT_EQ(reports().size(), 1);
    EXPECT_TRUE(reports().first().startsWith(QStringLiteral("ForsoegsListe 21 2026")))
        << reports().first().toStdString();
    // The button itself prints at once.
    reports().clear();
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, button->height() / 2));
    EXPECT_EQ(reports().size(), 1);
}

// A document the desktop cannot show is kept; the message names where, in the session's words.
TEST_F(RegisterPages, ADocumentTheDesktopCannotShowNamesWhereItIsSavedInTheSessionsLanguage)
{
    const struct {
        const char* language;
        const char* said;
    } cases[] = {{"da", "Dokumentet kunne ikke vises. Det er gemt som %1."},
                 {"en", "The document could not be shown. It was saved as %1."}};
    m_shell.openResult = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        openIn(QStringLiteral("eva"), {}, QLatin1String(c.language), QStringLiteral("11, Landsforsøg Sjælland"),
               QStringLiteral("2025"));
        ASSERT_TRUE(m_w->dtm()->cdKardex()->locate(QStringLiteral("id"), 2));
        page(pgStatistik);
        for (const char* button : {"btnStatFaneVisRevisionPlotAction", "btnStatFaneVisSASBeregningsLogAction"}) {
            auto* b = stat()->findChild<QPushButton*>(QLatin1String(button));
            ASSERT_NE(b, nullptr) << button;
            m_prompt.asked.clear();
            m_shell.opened.clear();
            QTest::mouseClick(b, Qt::LeftButton);
            ASSERT_EQ(m_shell.opened.size(), 1) << button;
            const QString saved = m_shell.opened.first().toLocalFile();
            EXPECT_TRUE(QFileInfo::exists(saved)) << saved.toStdString();
            ASSERT_EQ(m_prompt.asked.size(), 1) << button;
            EXPECT_EQ(m_prompt.asked.first().text.toStdString(),
                      QString::fromUtf8(c.said).arg(QDir::toNativeSeparators(saved)).toStdString())
                << button;
        }
    }
}

// The design page: "Skriv notat" stores a design note; printing asks the report
// server for the design with the numbering chosen on the page (255 with none).
TEST_F(RegisterPages, TheDesignPageNotesAndPrintsThroughTheReports)
{
    open();
    page(3);
    setDialogRunner([](QDialog* d) {
        static_cast<TdlNotat*>(d)->prepare();
        static_cast<TdlNotat*>(d)->accept();
        return int(QDialog::Accepted);
    });
    m_w->action(QStringLiteral("acAddNotat"))->trigger();
    const int id = server(QStringLiteral("select max(id) from notater where kardex_id = :k"), {2}).toInt();
    EXPECT_EQ(server(QStringLiteral("select lsnnr from notater where id = :id"), {id}).toString(),
              QStringLiteral("320004"));

    auto* tab = m_w->findChild<TframeDesign*>();
    ASSERT_TRUE(tab);
    const struct {
        QRadioButton* choice;
        int numbering;
    } cases[] = {{tab->RadioButtonUdenRuteNr, 0},
                 {tab->RadioButtonMedInternNr, 1},
                 {tab->RadioButtonMedRuteNr, 2},
                 {tab->RadioButtonMedUdenVaernNr, 3},
                 {nullptr, 255}};
    for (const auto& c : cases) {
        for (QRadioButton* r : {tab->RadioButtonUdenRuteNr, tab->RadioButtonMedInternNr, tab->RadioButtonMedRuteNr,
                                tab->RadioButtonMedUdenVaernNr}) {
            r->setAutoExclusive(false);
            r->setChecked(r == c.choice);
            r->setAutoExclusive(true);
        }
        reports().clear();
        m_w->action(QStringLiteral("acPrint"))->trigger();
        EXPECT_EQ(reports(), QStringList{QStringLiteral("Design 2 %1").arg(c.numbering)});
    }
}

TEST_F(RegisterPages, DocumentsOpenOnlyAsKnownTypesInTheDataFolder)
{
    open();
    page(pgStatistik);
    m_w->action(QStringLiteral("StatFaneVisRevisionPlotAction"))->trigger();
    m_w->action(QStringLiteral("StatFaneVisSASBeregningsLogAction"))->trigger();
    ASSERT_EQ(m_shell.opened.size(), 2);
    // The stored ".png" gives one dot; the log is written as it came.
    EXPECT_EQ(QFileInfo(m_shell.opened.at(0).toLocalFile()).fileName(), QStringLiteral("StatRevision.png"));
    EXPECT_EQ(QFileInfo(m_shell.opened.at(1).toLocalFile()).fileName(), QStringLiteral("StatResults.log"));
    QFile log(m_shell.opened.at(1).toLocalFile());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("PROC MIXED"));
    // Trial 3 has a log but no revision plot.
    page(pgList);
    ASSERT_TRUE(m_w->dtm()->cdKardex()->locate(QStringLiteral("id"), 3));
    page(pgStatistik);
    m_w->action(QStringLiteral("StatFaneVisRevisionPlotAction"))->trigger();
    EXPECT_TRUE(asked(QStringLiteral("ingen revisionsplot")));
    EXPECT_EQ(m_shell.opened.size(), 2);
    // A document that cannot be written says where, in the session's words, and opens nothing.
    const QString plot = QFileInfo(m_shell.opened.at(0).toLocalFile()).absoluteFilePath();
    QFile::remove(plot);
    ASSERT_TRUE(QDir().mkpath(plot));
    page(pgList);
    ASSERT_TRUE(m_w->dtm()->cdKardex()->locate(QStringLiteral("id"), 2));
    page(pgStatistik);
    m_w->action(QStringLiteral("StatFaneVisRevisionPlotAction"))->trigger();
    EXPECT_TRUE(asked(QStringLiteral("Dokumentet kunne ikke gemmes som ") + QDir::toNativeSeparators(plot)));
    EXPECT_EQ(m_shell.opened.size(), 2);
}

namespace {
// A press and its release 100 ms later, as a person clicks, through the window as the window system
// hands them over; a right press opens the menu under it.
void printDoseClick(QWidget* w, const QPoint& at, Qt::MouseButton button = Qt::LeftButton)
{
    QWidget* top = w->window();
    QPointer<QWindow> handle = top->windowHandle();
    ASSERT_TRUE(handle);
    const QPoint p = w->mapTo(top, at);
    QTest::mousePress(handle, button, {}, p);
    QTest::qWait(100); // the finger on the button; events go on meanwhile
    if (handle) QTest::mouseRelease(handle, button, {}, p);
    QCoreApplication::processEvents();
}

// A page's tab clicked; the page is shown after it.
void printDoseClickTab(TfrmMain* w, int page)
{
    QTabBar* bar = w->pgcMain->tabBar();
    ASSERT_TRUE(bar->isTabVisible(page));
    ASSERT_NO_FATAL_FAILURE(printDoseClick(bar, bar->tabRect(page).center()));
    ASSERT_EQ(w->currentPage(), page);
}

// The trial's row of the list clicked: the window's current trial after it.
void printDoseClickTrial(TfrmMain* w, int trial)
{
    dataset::ClientDataSet* k = w->dtm()->cdKardex();
    const int id = k->fieldByName(QStringLiteral("id")).index();
    int row = -1;
    for (int r = 0; r < k->viewRowCount() && row < 0; ++r)
        if (k->valueAt(r, id).toInt() == trial) row = r;
    ASSERT_GE(row, 0) << "trial " << trial << " is not in the list";
    QAbstractItemView* list = w->grForslist;
    const QModelIndex cell = list->model()->index(row, 1);
    list->scrollTo(cell);
    QCoreApplication::processEvents();
    ASSERT_NO_FATAL_FAILURE(printDoseClick(list->viewport(), list->visualRect(cell).center()));
    ASSERT_EQ(w->dtm()->CurrentKardexId(), trial);
}
} // namespace

// The trial-treatment page offers the chemistry and the fertiliser dose forms for a trial set up with
// them (its "Kemi på internet" and "Gødning på internet"), and each prints that trial's form; for a
// trial set up without them, or one the person only reads (the lock holds every treatment command),
// both stay off. Chosen as a person does: the trial's row, the page's tab, then a right click into the
// treatments for the page's menu.
TEST_F(RegisterPages, TheDoseFormsAreOfferedOnTheTrialTreatmentsPageForATrialSetUpWithThem)
{
    const struct {
        const char* user;
        int trial;
        bool setUp;   // the trial's two fields hold "Ja"
        bool offered; // the commands are enabled
    } cases[] = {{"bent", 2, true, true}, {"bent", 3, false, false}, {"gitte", 2, true, false}};
    const struct {
        const char* command;
        const char* caption;
        const char* field;
        const char* printed;
    } forms[] = {{"acKemeBeregn", "Kemiberegningsskema...", "inetkemi", "Kemi %1"},
                 {"acGoedningBeregn", "Gødningsberegningsskema...", "inetgdn", "Goedning %1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.user) + " on trial " + std::to_string(c.trial));
        open(QLatin1String(c.user));
        m_w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_w));
        ASSERT_EQ(m_w->dtm()->readOnlyState(), c.setUp && !c.offered);
        ASSERT_NO_FATAL_FAILURE(printDoseClickTab(m_w, pgList));
        ASSERT_NO_FATAL_FAILURE(printDoseClickTrial(m_w, c.trial));
        ASSERT_NO_FATAL_FAILURE(printDoseClickTab(m_w, pgForsbeh));
        auto* fb = static_cast<TframeForsbeh*>(m_w->frame(pgForsbeh));
        QAbstractItemView* grid = fb->grFb;
        ASSERT_GT(grid->model()->rowCount(), 0);
        for (const auto& f : forms) {
            SCOPED_TRACE(f.command);
            const QString stored =
                server(QStringLiteral("select coalesce(%1, '') from kardex where id = :k").arg(QLatin1String(f.field)),
                       {c.trial})
                    .toString();
            ASSERT_EQ(stored == QStringLiteral("Ja"), c.setUp) << stored.toStdString();
            const QModelIndex cell = grid->model()->index(0, 1);
            grid->scrollTo(cell);
            QCoreApplication::processEvents();
            ASSERT_NO_FATAL_FAILURE(printDoseClick(grid->viewport(), grid->visualRect(cell).center(), Qt::RightButton));
            QMenu* menu = nullptr;
            ASSERT_TRUE(QTest::qWaitFor(
                [&menu] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; }));
            QAction* item = nullptr;
            for (QAction* a : menu->actions())
                if (a->text() == QString::fromUtf8(f.caption)) item = a;
            ASSERT_NE(item, nullptr) << "not in the page's menu";
            EXPECT_EQ(item, m_w->action(QLatin1String(f.command)));
            EXPECT_EQ(item->isEnabled(), c.offered);
            reports().clear();
            if (item->isEnabled()) {
                ASSERT_NO_FATAL_FAILURE(printDoseClick(menu, menu->actionGeometry(item).center()));
                EXPECT_EQ(reports(), QStringList{QString::fromLatin1(f.printed).arg(c.trial)});
            } else {
                ASSERT_TRUE(fennaro::testing::typeAsPerson({fennaro::testing::press(Qt::Key_Escape)}));
                EXPECT_TRUE(reports().isEmpty());
            }
            ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
        }
    }
}
