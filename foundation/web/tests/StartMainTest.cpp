// The launcher against the real stand-in server, with placeholder module
// windows: which starts a role sees, one start at a time, the count of module
// windows and the end of the program, a module window that will not close, a
// module window that cannot be made, and the language switch.
#include "StartMain.h"
#include "AppServerProcess.h"
#include "Exceptions.h"
#include "LanguageCache.h"
#include "LanguageFlags.h"
#include "Paths.h"
#include "SettingsStore.h"
#include "Startup.h"
#include "TdtmCommon.h"
#include "TestDoubles.h"
#include "Translation.h"
#include "TranslationServer.h"
#include "TypedDate.h"
#include "Utils.h"
#include "WaitWindow.h"
#include "WebTestSupport.h"
#include "WindowTitle.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace fennaro;
using fennaro::testing::AppServerProcess;
using fennaro::testing::waitUntil;

namespace {

// Fixture for the launcher tests: one AppServerProcess for the whole suite, and for each test a
// fresh temporary folder, user settings file, connection.ini aimed at that server's port, and a
// TdtmCommon logged in as "bent". Tests that need a shown launcher call makeLauncher, which also
// spies on launcherClosed.
class LauncherTest : public ::testing::Test {
protected:
    // The server is started once per suite, so every test talks to the same process and database
    // file. Nothing here undoes the English rows that the language-switch test writes into that
    // file.
    static void SetUpTestSuite()
    {
        server = new AppServerProcess;
        // An ASSERT in a static hook only leaves this function. errorString tells why the process
        // did not start.
        ASSERT_TRUE(server->start()) << server->errorString().toStdString();
    }
    static void TearDownTestSuite()
    {
        // Runs after the last test of the suite. Setting the pointer back to nullptr leaves no
        // dangling static behind.
        delete server;
        server = nullptr;
    }

    // Paths are overridden before programDir is read, so connection.ini lands in this test's own
    // folder. It is written before the TdtmCommon is made and logs in. The port is the one the
    // running server reports, so no fixed port is assumed.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        Paths::overrideAll(m_dir.path());
        SettingsStore::setUserStoreFile(m_dir.filePath(QStringLiteral("user.ini")));
        QFile ini(Paths::programDir() + QStringLiteral("connection.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[SocketConnection]\nAddress=127.0.0.1\nPort=%1\n").arg(server->port()).toUtf8());
        ini.close();
        // An empty switch list means no "showid", which is the default case that the showid tests
        // compare against.
        dm = std::make_unique<TdtmCommon>(QStringList());
        // Every text lookup of the data module goes through getTranslation, so the launcher shows
        // the loaded language strings.
        dm->translate = [](const QString& m, const QString& n, const QString& d) { return getTranslation(m, n, d); };
        dm->testLogin(QStringLiteral("bent"), QStringLiteral("demo"));
        // As after the start-up window: the launcher's texts come from the server.
        TfrmStartup::LoadLanguageStringsFromDatabase(dm.get());
    }
    // The launcher was built with dm.get(), so it is destroyed before dm. Afterwards the
    // translator's strings are closed and the path and store overrides are emptied, so the next
    // test starts from defaults.
    void TearDown() override
    {
        launcher.reset();
        dm.reset();
        TTranslator::instance().closeLanguageStrings();
        SettingsStore::setUserStoreFile(QString());
        Paths::overrideAll(QString());
    }

    // The spy is connected before show, so no launcherClosed emission can be missed. A second call
    // replaces both the launcher and the spy. Loops call launcher.reset() themselves before making
    // the next one.
    TfrmStartMain& makeLauncher()
    {
        launcher = std::make_unique<TfrmStartMain>(dm.get());
        closed = std::make_unique<QSignalSpy>(launcher.get(), &TfrmStartMain::launcherClosed);
        launcher->show();
        return *launcher;
    }

    static inline AppServerProcess* server = nullptr;
    QTemporaryDir m_dir;
    // prompt is declared before services because services is built with &prompt, and members are
    // built in declaration order. prompt.asked collects the messages the launcher showed.
    ScriptedPrompt prompt;
    ScopedServices services{&prompt};
    std::unique_ptr<TdtmCommon> dm;
    std::unique_ptr<TfrmStartMain> launcher;
    std::unique_ptr<QSignalSpy> closed;
};

// Roles 1 to 6 all see the three module starts, but only roles 3, 4 and 5 see the norm editor.
// QAction::isVisible is the action's own flag, so the launcher does not need to be shown.
TEST_F(LauncherTest, EachRoleSeesItsStarts)
{
    const struct {
        int role;
        bool modules;
        bool normEditor;
    } cases[] = {{1, true, false}, {2, true, false}, {3, true, true},
                 {4, true, true},  {5, true, true},  {6, true, false}};
    for (const auto& tc : cases) {
        // The role is set before each launcher is constructed, so the starts are chosen from it at
        // construction.
        dm->setUserrole(tc.role);
        TfrmStartMain l(dm.get());
        EXPECT_EQ(l.acStartPcvl->isVisible(), tc.modules) << tc.role;
        EXPECT_EQ(l.acStartPcQv->isVisible(), tc.modules) << tc.role;
        EXPECT_EQ(l.acForsoegAdmin->isVisible(), tc.modules) << tc.role;
        EXPECT_EQ(l.acEditNorm->isVisible(), tc.normEditor) << tc.role;
        // Exit, version and the internet item are visible whatever the role.
        EXPECT_TRUE(l.acExit->isVisible() && l.acVersion->isVisible() && l.acFsIntenet->isVisible());
    }
}

// With "showid" the window takes its stored size, and the id log shows; the four start
// buttons stay on the bar however small the stored size is.
TEST_F(LauncherTest, WithShowidAllFourStartButtonsStayVisible)
{
    // Assigning a new TdtmCommon destroys the fixture's one. The translate hook and the login
    // belong to that object, so both are set again.
    dm = std::make_unique<TdtmCommon>(QStringList{QStringLiteral("showid")});
    dm->translate = [](const QString& m, const QString& n, const QString& d) { return getTranslation(m, n, d); };
    dm->testLogin(QStringLiteral("bent"), QStringLiteral("demo"));
    ASSERT_TRUE(dm->showid());
    // Each case writes or erases the stored size before makeLauncher, so every pass builds a new
    // launcher against that case's settings.
    const struct {
        const char* what;
        int width, height; // stored; 0: none
    } cases[] = {{"no stored size", 0, 0}, {"the default", 210, 350}, {"tiny", 80, 60}, {"roomy", 1000, 800}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SettingsStore& store = SettingsStore::user();
        // A width of 0 erases the whole MainFormSetup section, so the launcher finds no stored
        // size at all.
        if (c.width > 0) {
            store.writeInteger(QStringLiteral("MainFormSetup"), QStringLiteral("width"), c.width);
            store.writeInteger(QStringLiteral("MainFormSetup"), QStringLiteral("height"), c.height);
        } else {
            store.eraseSection(QStringLiteral("MainFormSetup"));
        }
        TfrmStartMain& l = makeLauncher();
        // Lets pending show and layout events run before any geometry is read.
        QCoreApplication::processEvents();
        EXPECT_TRUE(l.meLog->isVisible());
        auto* bar = l.findChild<QToolBar*>(QStringLiteral("ToolBar"));
        ASSERT_TRUE(bar);
        for (const char* name : {"tbStartPcvl", "tbStartPcQv", "tbForsoegAdmin", "tbTrivelsk"}) {
            auto* b = l.findChild<QToolButton*>(QLatin1String(name));
            ASSERT_TRUE(b) << name;
            EXPECT_TRUE(b->isVisible()) << name;
            // The button geometry is in the bar's coordinates, so containment in bar->rect() means
            // the button is wholly on the bar, not clipped at its edge.
            EXPECT_TRUE(bar->rect().contains(b->geometry())) << name;
        }
        // Nothing folded away behind the bar's extension arrow.
        for (auto* b : bar->findChildren<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
            EXPECT_FALSE(b->isVisible());
        // Only the roomy case is checked for an exact size. For the smaller ones the test checks
        // only lower bounds, such as the whole title's width.
        if (c.width >= 1000) {
            EXPECT_EQ(l.size(), QSize(1000, 800));
        }
        // However small the stored size, the whole title shows.
        EXPECT_GE(l.width(), wholeTitleWidth(&l)) << l.windowTitle().toStdString();
        // Resetting here makes the next case start from a new launcher that meets the next stored
        // size.
        launcher.reset();
    }
}

// Without "showid" the launcher keeps one size on every platform; with it, the id log names
// the folder that holds the cached texts (language.xml).
TEST_F(LauncherTest, WithoutShowidTheSizeIsFixedAndTheIdLogNamesTheTextsFolder)
{
    {
        TfrmStartMain& l = makeLauncher();
        QCoreApplication::processEvents();
        EXPECT_FALSE(l.meLog->isVisible());
        // Equal minimum and maximum sizes mean the window cannot be resized.
        EXPECT_EQ(l.minimumSize(), l.maximumSize());
        // It is also never narrower than its own minimum size hint.
        EXPECT_GE(l.width(), l.minimumSizeHint().width());
        launcher.reset();
    }
    dm = std::make_unique<TdtmCommon>(QStringList{QStringLiteral("showid")});
    dm->translate = [](const QString& m, const QString& n, const QString& d) { return getTranslation(m, n, d); };
    dm->testLogin(QStringLiteral("bent"), QStringLiteral("demo"));
    TfrmStartMain& l = makeLauncher();
    QCoreApplication::processEvents();
    // With "showid" the limits differ, so the window can be resized.
    EXPECT_NE(l.minimumSize(), l.maximumSize());
    // Its stored size, but its whole title shown.
    ASSERT_FALSE(dm->testServerCaption().isEmpty());
    EXPECT_GE(l.width(), wholeTitleWidth(&l)) << l.windowTitle().toStdString();
    // This is the absolute folder of the language cache file in native separators, matched after
    // "AppdataFolder: " in the id log.
    const QString folder = QDir::toNativeSeparators(QFileInfo(TLanguageCache::defaultFileName()).absolutePath());
    EXPECT_TRUE(l.meLog->toPlainText().contains(QStringLiteral("AppdataFolder: ") + folder))
        << l.meLog->toPlainText().toStdString();
    launcher.reset();
}

// The language items carry their country's flag, drawn by the program.
TEST_F(LauncherTest, TheLanguageItemsCarryTheirFlags)
{
    TfrmStartMain& l = makeLauncher();
    // The four items are expected in the order da, en, no, sv. Index i pairs each item with its
    // row in the cases table.
    const QList<QAction*> items = l.popLanguages->actions();
    ASSERT_EQ(items.size(), 4);
    const struct {
        const char* id;
        QColor centre;
    } cases[] = {{"da", Qt::white},                 // the white cross
                 {"en", QColor(0xC8, 0x10, 0x2E)},  // St George's red
                 {"no", QColor(0x00, 0x20, 0x5B)},  // the blue inner cross
                 {"sv", QColor(0xFE, 0xCC, 0x00)}}; // the yellow cross
    QList<QImage> seen;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(cases[i].id);
        ASSERT_FALSE(items.at(i)->icon().isNull());
        // The icon is asked for at 48x32, so (24, 16) is its centre pixel.
        const QImage img = items.at(i)->icon().pixmap(QSize(48, 32)).toImage();
        ASSERT_EQ(img.size(), QSize(48, 32));
        // Only rgb is compared, so alpha plays no part.
        EXPECT_EQ(img.pixelColor(24, 16).rgb(), cases[i].centre.rgb());
        const QImage drawn = languageFlag(QString::fromLatin1(cases[i].id)).pixmap(QSize(48, 32)).toImage();
        EXPECT_EQ(img, drawn); // the menu item's flag is its language's
        // Each flag is compared against all earlier ones, so no two languages share an image.
        for (const QImage& other : seen)
            EXPECT_NE(img, other);
        seen << img;
    }
    // A language without a drawn flag, "de", gives a null icon.
    EXPECT_TRUE(languageFlag(QStringLiteral("de")).isNull());
}

// The factory triggers the start again while it is still making the window. The expected count of
// 1 shows that this nested start makes no second window. A later start returns the same window.
TEST_F(LauncherTest, OneStartAtATimeAndASecondStartBringsTheWindowForward)
{
    TfrmStartMain& l = makeLauncher();
    int made = 0;
    // The lambda holds made and l by reference. It is only called within this test, while both are
    // alive.
    l.setModuleFactory(QStringLiteral("frmMain"), [&]() -> TModuleWindow* {
        ++made;
        // A double click while the window is being made.
        l.acStartPcvl->trigger();
        return new TfrmModulePlaceholder(QStringLiteral("frmMain"), QStringLiteral("Forsøgsregister"));
    });
    l.acStartPcvl->trigger();
    EXPECT_EQ(made, 1);
    EXPECT_EQ(l.childFormCount(), 1);
    // The launcher hides while a module window is open.
    EXPECT_FALSE(l.isVisible());
    // No wait window is left behind once the start is done.
    EXPECT_EQ(currentWaitWindow(), nullptr);
    TModuleWindow* w = l.moduleWindow(QStringLiteral("frmMain"));
    ASSERT_NE(w, nullptr);
    // The title read here starts with "PC-Tovelund ", although the placeholder was made with
    // "Forsøgsregister".
    EXPECT_TRUE(w->windowTitle().startsWith(QStringLiteral("PC-Tovelund ")));
    l.acStartPcvl->trigger();
    EXPECT_EQ(made, 1);
    EXPECT_EQ(l.childFormCount(), 1);
    EXPECT_EQ(l.moduleWindow(QStringLiteral("frmMain")), w);
    // Ended as a person ends it: the module window goes with the launcher.
    QPointer<TModuleWindow> open = w;
    l.acExit->trigger();
    // waitUntil keeps processing events until the condition holds. The ASSERT ends the test if it
    // never does.
    ASSERT_TRUE(waitUntil([&] { return closed->count() >= 1; }));
    EXPECT_TRUE(open.isNull());
}

TEST_F(LauncherTest, ClosingTheLastModuleWindowEndsTheProgram)
{
    // Role 4 sees both the register and the norm editor, so two module windows can be open at
    // once.
    dm->setUserrole(4);
    TfrmStartMain& l = makeLauncher();
    l.acStartPcvl->trigger();
    l.acEditNorm->trigger();
    EXPECT_EQ(l.childFormCount(), 2);
    QPointer<TModuleWindow> reg = l.moduleWindow(QStringLiteral("frmMain"));
    QPointer<TModuleWindow> norm = l.moduleWindow(QStringLiteral("frmNormEdit"));
    ASSERT_TRUE(reg && norm);
    reg->close();
    ASSERT_TRUE(waitUntil([&] { return reg.isNull(); }));
    fennaro::testing::settle(50);
    EXPECT_EQ(l.childFormCount(), 1);
    EXPECT_FALSE(l.isVisible());
    // With one module window still open, the launcher stays hidden and launcherClosed has not been
    // emitted.
    EXPECT_EQ(closed->count(), 0);
    norm->close();
    ASSERT_TRUE(waitUntil([&] { return closed->count() == 1; }));
    EXPECT_EQ(l.childFormCount(), 0);
    // The register wrote its name when it closed; the norm editor does not.
    EXPECT_EQ(l.startModule(), QStringLiteral("frmMain"));
    // The store is read only after the launcher is destroyed, so what is checked is the value left
    // in the user store.
    launcher.reset();
    EXPECT_EQ(SettingsStore::user().readString(QStringLiteral("MainFormSetup"), QStringLiteral("startModule")),
              QStringLiteral("frmMain"));
}

// acStartPcQv opens frmTpMain. Its closeQuery hook answers false until saved is set, and Exit must
// then leave everything running.
TEST_F(LauncherTest, AModuleWindowThatWillNotCloseKeepsTheProgramRunning)
{
    TfrmStartMain& l = makeLauncher();
    l.acStartPcQv->trigger();
    QPointer<TModuleWindow> plan = l.moduleWindow(QStringLiteral("frmTpMain"));
    ASSERT_TRUE(plan);
    bool saved = false;
    // The hook reads saved by reference, so flipping saved later changes its answer without
    // installing a new hook.
    plan->closeQuery = [&] { return saved; };
    l.acExit->trigger();
    fennaro::testing::settle(50);
    EXPECT_EQ(closed->count(), 0);
    EXPECT_TRUE(plan);
    EXPECT_EQ(l.childFormCount(), 1);

    saved = true;
    l.acExit->trigger();
    ASSERT_TRUE(waitUntil([&] { return closed->count() >= 1; }));
    EXPECT_TRUE(plan.isNull());
    fennaro::testing::settle(50);
    // After a further settle the count is still 1, so the exit was reported only once.
    EXPECT_EQ(closed->count(), 1);
    // "Afslut" keeps no start module.
    launcher.reset();
    EXPECT_TRUE(
        SettingsStore::user().readString(QStringLiteral("MainFormSetup"), QStringLiteral("startModule")).isEmpty());
}

// The factory throws on every call. Each failed start leaves the launcher visible with no wait
// window and no child, and shows the error through the prompt. The second trigger reaches the
// factory again, so a failure does not block a retry.
TEST_F(LauncherTest, AFailedStartShowsTheLauncherAgainAndCanBeRetried)
{
    TfrmStartMain& l = makeLauncher();
    int tries = 0;
    l.setModuleFactory(QStringLiteral("frmMain"), [&]() -> TModuleWindow* {
        ++tries;
        throw ENonFatalError(QStringLiteral("Registeret kunne ikke åbnes"));
    });
    l.acStartPcvl->trigger();
    EXPECT_TRUE(l.isVisible());
    EXPECT_EQ(currentWaitWindow(), nullptr);
    EXPECT_EQ(l.childFormCount(), 0);
    // prompt.asked records each message shown, and its last entry holds this start's error text.
    ASSERT_FALSE(prompt.asked.isEmpty());
    EXPECT_TRUE(prompt.asked.last().text.contains(QStringLiteral("Registeret kunne ikke åbnes")));
    l.acStartPcvl->trigger();
    EXPECT_EQ(tries, 2);
    EXPECT_EQ(closed->count(), 0);
}

// Hidden while a module runs, the launcher comes back where it was, whole inside the screen: after
// "Vælg modul", after a failed start and after a language switch.
TEST_F(LauncherTest, TheLauncherComesBackWhereItWasInsideTheScreen)
{
    // Named as the program names itself: its title, whole, is part of the launcher's width.
    const QString displayName = QGuiApplication::applicationDisplayName();
    // The scope guard restores the earlier display name, even when an ASSERT leaves the test
    // early.
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Fennaro"));
    const auto unname = qScopeGuard([displayName] { QGuiApplication::setApplicationDisplayName(displayName); });
    TfrmStartMain& l = makeLauncher();
    const QRect room = l.screen()->availableGeometry();
    // A known spot inside the available area, used to check that the launcher comes back to the
    // same position.
    l.move(room.left() + 120, room.top() + 90);
    const QPoint at = l.pos();
    l.acStartPcvl->trigger();
    EXPECT_FALSE(l.isVisible());
    l.acShow->trigger();
    EXPECT_TRUE(l.isVisible());
    EXPECT_EQ(l.pos(), at);

    // Left half below the screen's bottom and beyond its right edge: it comes back inside.
    l.move(room.right() - l.frameGeometry().width() / 2, room.bottom() - l.frameGeometry().height() / 3);
    l.acStartPcQv->trigger();
    EXPECT_FALSE(l.isVisible());
    l.acShow->trigger();
    // The frame, title bar included, must lie inside the available area, not just the client part.
    EXPECT_TRUE(room.contains(l.frameGeometry())) << l.frameGeometry().x() << "," << l.frameGeometry().y();

    l.move(room.left() + 60, room.top() + 40);
    const QPoint before = l.pos();
    // Switched while no module is open, the launcher stays visible and keeps its position.
    // setLanguage(0) switches back to Danish.
    l.setLanguage(1); // English
    EXPECT_TRUE(l.isVisible());
    EXPECT_EQ(l.pos(), before);
    l.setLanguage(0);
}

TEST_F(LauncherTest, LanguageSwitchReopensTheRegisterInTheNewLanguage)
{
    {
        // The connection has its own name, and db goes out of scope at the block's end.
        // removeDatabase below is only called when no QSqlDatabase copy is left, as Qt requires.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("launcher-test"));
        db.setDatabaseName(server->dbPath());
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral(
            "INSERT OR REPLACE INTO language_strings (languageid, application_module, text_name, text) VALUES "
            "('en', 'frmStartMain', 'acStartPcvl.caption', 'Trial register'), "
            "('en', 'frmMain', 'lblHeading.caption', 'Trial register (English)')")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("launcher-test"));
    // Loaded again after the insert, so the strings include the new English rows.
    TfrmStartup::LoadLanguageStringsFromDatabase(dm.get());

    TfrmStartMain& l = makeLauncher();
    // The start still carries its Danish text before any switch.
    EXPECT_EQ(l.acStartPcvl->text(), QStringLiteral("PC-Tovelund"));
    ASSERT_EQ(l.popLanguages->actions().size(), 4);
    l.acStartPcvl->trigger();
    QPointer<TModuleWindow> before = l.moduleWindow(QStringLiteral("frmMain"));
    ASSERT_TRUE(before);
    EXPECT_EQ(before->findChild<QLabel*>(QStringLiteral("lblHeading"))->text(), QStringLiteral("Forsøgsregister"));

    // The current language: nothing happens.
    l.setLanguage(0);
    EXPECT_EQ(l.moduleWindow(QStringLiteral("frmMain")), before.data());

    // The old register is gone as soon as setLanguage returns. Its replacement only appears later,
    // hence the wait below.
    l.setLanguage(1); // English
    EXPECT_TRUE(before.isNull());
    EXPECT_EQ(dm->languageId(), QStringLiteral("en"));
    ASSERT_TRUE(waitUntil([&] { return l.moduleWindow(QStringLiteral("frmMain")) != nullptr; }));
    TModuleWindow* after = l.moduleWindow(QStringLiteral("frmMain"));
    EXPECT_EQ(after->findChild<QLabel*>(QStringLiteral("lblHeading"))->text(),
              QStringLiteral("Trial register (English)"));
    EXPECT_EQ(l.acStartPcvl->text(), QStringLiteral("Trial register"));
    EXPECT_EQ(l.childFormCount(), 1);
    EXPECT_EQ(closed->count(), 0);
    EXPECT_EQ(SettingsStore::user().readString(QStringLiteral("Settings"), QStringLiteral("lastLanguageId")),
              QStringLiteral("en"));

    // The reopened register is the only module window, so closing it ends the program, and
    // launcherClosed fires once.
    after->close();
    ASSERT_TRUE(waitUntil([&] { return closed->count() == 1; }));
}

TEST_F(LauncherTest, ALanguageSwitchFromAModuleWindowsOwnMenuRunsAfterTheClick)
{
    TfrmStartMain& l = makeLauncher();
    l.acStartPcvl->trigger();
    QPointer<TModuleWindow> before = l.moduleWindow(QStringLiteral("frmMain"));
    ASSERT_TRUE(before);
    QMenu* menu = before->findChild<QMenu*>(QStringLiteral("Menu"));
    ASSERT_NE(menu, nullptr);
    QPointer<QMenu> languages;
    // The language submenu is the action that carries a menu. If several did, the last one would
    // be taken.
    for (QAction* a : menu->actions())
        if (a->menu()) languages = a->menu();
    ASSERT_TRUE(languages);
    ASSERT_EQ(languages->actions().size(), 4);
    // The current language is marked.
    EXPECT_TRUE(languages->actions().at(0)->isChecked());
    EXPECT_FALSE(languages->actions().at(1)->isChecked());

    // A person picks English with the keyboard in the window's own menu: the
    // menu finishes its click before the switch frees the window and the menu.
    languages->popup(QPoint(10, 10));
    ASSERT_TRUE(waitUntil([&] { return languages->isVisible(); }));
    // The first Down selects the top item and the second selects the next, so this picks English,
    // index 1.
    QTest::keyClick(languages, Qt::Key_Down);
    QTest::keyClick(languages, Qt::Key_Down);
    QTest::keyClick(languages, Qt::Key_Return);
    // Waits for both the old window to be gone and its replacement to exist.
    ASSERT_TRUE(waitUntil([&] { return before.isNull() && l.moduleWindow(QStringLiteral("frmMain")) != nullptr; }));
    // The submenu belonged to the old window and was freed with it.
    EXPECT_TRUE(languages.isNull());
    EXPECT_EQ(dm->languageId(), QStringLiteral("en"));
    EXPECT_EQ(l.acStartPcQv->text(), QStringLiteral("Trial planning"));
    EXPECT_TRUE(l.moduleWindow(QStringLiteral("frmMain"))
                    ->findChild<QLabel*>(QStringLiteral("lblHeading"))
                    ->text()
                    .startsWith(QStringLiteral("Trial register")));
    ASSERT_EQ(l.popLanguages->actions().size(), 4);
    // The launcher's own language menu now marks English.
    EXPECT_TRUE(l.popLanguages->actions().at(1)->isChecked());
    EXPECT_FALSE(l.popLanguages->actions().at(0)->isChecked());
    EXPECT_EQ(l.childFormCount(), 1);
}

// Without regional settings a session shows dates in its language's one form, whichever language it
// switched from: Swedish "15-12-2026", Danish and Norwegian "15.12.2026".
TEST_F(LauncherTest, AfterALanguageSwitchDatesTakeTheNewLanguagesForm)
{
    // Skipped unless the system locale is C, because the system's own regional settings would
    // decide the date form instead.
    if (QLocale::system().language() != QLocale::C) GTEST_SKIP() << "the system has regional settings of its own";
    // A default QLocale copies the current default, which is set back at the end.
    const QLocale saved;
    dm->testLogin(QStringLiteral("sven"), QStringLiteral("demo"));
    initStartupFormats(dm->languageId()); // as the start does after the login
    TfrmStartup::LoadLanguageStringsFromDatabase(dm.get());
    const QDate day(2026, 12, 15);
    // The session starts with the dash form, before any switch.
    ASSERT_EQ(dataset::typedDateText(day), QStringLiteral("15-12-2026"));

    TfrmStartMain& l = makeLauncher();
    const struct {
        // One-based because the first Down selects the top item. For example, 4 reaches sv, the
        // fourth item.
        int downs; // the language's place in the menu, from the top
        const char* language;
        const char* shown;
    } cases[] = {{1, "da", "15.12.2026"},
                 {4, "sv", "15-12-2026"},
                 {3, "no", "15.12.2026"},
                 {2, "en", "15/12/2026"},
                 {1, "da", "15.12.2026"}};
    for (const auto& c : cases) {
        // A person opens the language menu and picks the language with the keyboard.
        l.popLanguages->popup(l.geometry().center());
        ASSERT_TRUE(waitUntil([&] { return l.popLanguages->isVisible(); }));
        for (int i = 0; i < c.downs; ++i)
            QTest::keyClick(l.popLanguages, Qt::Key_Down);
        QTest::keyClick(l.popLanguages, Qt::Key_Return);
        // Waits until the language has changed and the launcher is shown again.
        ASSERT_TRUE(waitUntil([&] { return dm->languageId() == QLatin1String(c.language) && l.isVisible(); }))
            << c.language;
        EXPECT_EQ(dataset::typedDateText(day), QLatin1String(c.shown)) << c.language;
        // Both the typed-date text and Myshortdateformat follow the switch.
        EXPECT_EQ(day.toString(Myshortdateformat), QLatin1String(c.shown)) << c.language;
    }
    QLocale::setDefault(saved);
    // Called without a language, to reset the startup formats after the test.
    initStartupFormats();
}

TEST_F(LauncherTest, EveryTextOfTheLauncherAndTheAboutBoxIsTranslatedInEachLanguage)
{
    // What a switch shows: no design text left where the demo data has another
    // language's, and no raw key anywhere.
    const struct {
        // Menu images 1 to 3, with each language's expected texts for the planning start and the
        // user label.
        int image;
        const char* planning;
        const char* user;
    } cases[] = {
        {1, "Trial planning", "User"}, {2, "Forsøksplanlegging", "Bruker"}, {3, "Försöksplanering", "Användare"}};
    for (const auto& c : cases) {
        // Closing the translator's strings first means each pass loads only the chosen language.
        TTranslator::instance().closeLanguageStrings();
        setLanguage(*dm, c.image);
        TfrmStartMain l(dm.get());
        EXPECT_EQ(l.acStartPcQv->text(), QString::fromUtf8(c.planning));
        for (QAction* a : l.findChildren<QAction*>())
            if (a != l.popLanguages->menuAction()) { // a pop-up: its title is never shown
                EXPECT_FALSE(a->text().contains(QLatin1String(".caption"))) << a->text().toStdString();
            }
        EXPECT_FALSE(l.findChild<QLabel*>(QStringLiteral("lblModul"))->text().contains(QLatin1String(".caption")));
        TfrmAbout about(dm.get(), &l);
        EXPECT_EQ(about.findChild<QLabel*>(QStringLiteral("lbUser"))->text(), QString::fromUtf8(c.user));
        for (QLabel* lb : about.findChildren<QLabel*>())
            EXPECT_FALSE(lb->text().contains(QLatin1String(".caption"))) << lb->objectName().toStdString();
        // The about box's program icon is present as well.
        EXPECT_FALSE(about.findChild<QLabel*>(QStringLiteral("ProgramIcon"))->pixmap().isNull());
    }
    // Clears the global frmStartMain once the launchers built in the loop are gone.
    frmStartMain = nullptr;
}

// The about box is a box of one size, at least as wide as its whole title: its hints name no
// minimise or maximise button, and nothing in it can be dragged larger.
TEST_F(LauncherTest, TheAboutBoxHasOneSizeAndNothingToMinimiseOrMaximise)
{
    // acVersion shows a modal about box, so trigger does not return until the box closes. The
    // checks are queued with singleShot(0) to run inside that modal loop, and Escape closes the
    // box. looked proves the queued code ran.
    TfrmStartMain& l = makeLauncher();
    bool looked = false;
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(waitUntil([] {
            QWidget* w = QApplication::activeModalWidget();
            return w && w->objectName() == u"frmAbout" && w->isVisible();
        }));
        QWidget* about = QApplication::activeModalWidget();
        looked = true;
        // Equal limits and a size equal to them mean the box has one size.
        EXPECT_EQ(about->minimumSize(), about->maximumSize());
        EXPECT_EQ(about->size(), about->minimumSize());
        EXPECT_GE(about->width(), about->sizeHint().width());
        EXPECT_GE(about->width(), wholeTitleWidth(about));
        EXPECT_FALSE(about->windowFlags() & Qt::WindowMinimizeButtonHint);
        EXPECT_FALSE(about->windowFlags() & Qt::WindowMaximizeButtonHint);
        EXPECT_TRUE(about->windowFlags() & Qt::WindowCloseButtonHint);
        QTest::keyClick(about, Qt::Key_Escape);
    });
    l.acVersion->trigger();
    EXPECT_TRUE(looked);
}

TEST_F(LauncherTest, StartUpLoadsTheStringsAndRecordsTheLatestNormChange)
{
    TfrmStartup startup(dm.get());
    // StartupOK is false until StartUp has run.
    EXPECT_FALSE(startup.StartupOK());
    startup.StartUp();
    EXPECT_TRUE(startup.StartupOK());
    EXPECT_EQ(dm->frmStartupName(), QStringLiteral("frmStartup"));
    EXPECT_EQ(startup.lblInit()->text(), QStringLiteral("Fennaro System - starter"));
    const QString maxRettet =
        SettingsStore::user().readString(QStringLiteral("Normtables"), QStringLiteral("maxrettet"));
    // Six digits, a dot and ten decimals: the same form that formatMaxRettet gives below.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{6}\\.\\d{10}$")).match(maxRettet).hasMatch())
        << maxRettet.toStdString();
    // For the "bent" login, start-up stores da as the last language and DK as the last country.
    EXPECT_EQ(SettingsStore::user().readString(QStringLiteral("Settings"), QStringLiteral("lastLanguageId")),
              QStringLiteral("da"));
    EXPECT_EQ(SettingsStore::user().readString(QStringLiteral("Settings"), QStringLiteral("lastCountryId")),
              QStringLiteral("DK"));
}

TEST(StartupWindow, MaxRettetIsADayNumberWithTenDecimals)
{
    // The fraction is the time as a share of a day: 12:00 gives .5 and 06:00 gives .25. The whole
    // part is padded to six digits, so 1900-01-01 counts as day 2 and is written 000002.
    EXPECT_EQ(TfrmStartup::formatMaxRettet(QDateTime(QDate(2026, 2, 10), QTime(12, 0))),
              QStringLiteral("046063.5000000000"));
    EXPECT_EQ(TfrmStartup::formatMaxRettet(QDateTime(QDate(1900, 1, 1), QTime(6, 0))),
              QStringLiteral("000002.2500000000"));
}

} // namespace
