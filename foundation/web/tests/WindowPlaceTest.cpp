// Where the launcher and its windows open, and what their titles show, on a screen with a window
// manager (Xvfb with openbox), as a person's desktop has one: the window manager places and frames
// windows itself, which a screen without one never shows. Without Xvfb or openbox the tests skip.
#include "AppServerProcess.h"
#include "Paths.h"
#include "QtServices.h"
#include "SettingsStore.h"
#include "StartMain.h"
#include "Startup.h"
#include "TdtmCommon.h"
#include "TestDoubles.h"
#include "Translation.h"
#include "WebTestSupport.h"
#include "WindowManagerScreen.h"
#include "WindowTitle.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstring>

using namespace fennaro;
using fennaro::testing::AppServerProcess;
using fennaro::testing::waitUntil;

namespace {

// Before the application is made: the program runs on the window manager's screen.
const bool windowPlaceScreen = fennaro::testing::startWindowManagerScreen();

// What a person's drag of the title bar amounts to: the window manager moves the frame there.
void windowPlaceDrag(QWidget& w, const QPoint& frameTopLeft)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_NE(x11, nullptr);
    xcb_connection_t* c = x11->connection();
    const char* name = "_NET_MOVERESIZE_WINDOW";
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    ASSERT_NE(r, nullptr);
    xcb_client_message_event_t e;
    std::memset(&e, 0, sizeof e);
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = xcb_window_t(w.winId());
    e.type = r->atom;
    free(r);
    // North-west gravity (the frame's corner), x and y given, asked for by a person's tool.
    e.data.data32[0] = 1u | (1u << 8) | (1u << 9) | (2u << 12);
    e.data.data32[1] = uint32_t(frameTopLeft.x());
    e.data.data32[2] = uint32_t(frameTopLeft.y());
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&e));
    xcb_flush(c);
}

// Centred: to within what the frame's size, guessed before the window manager draws it, may miss.
constexpr int kCentred = 10;

class WindowPlaceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!windowPlaceScreen) return;
        server = new AppServerProcess;
        ASSERT_TRUE(server->start()) << server->errorString().toStdString();
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }

    void SetUp() override
    {
        if (!windowPlaceScreen) GTEST_SKIP() << "no Xvfb with openbox on this machine";
        ASSERT_TRUE(m_dir.isValid());
        Paths::overrideAll(m_dir.path());
        SettingsStore::setUserStoreFile(m_dir.filePath(QStringLiteral("user.ini")));
        QFile ini(Paths::programDir() + QStringLiteral("connection.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[SocketConnection]\nAddress=127.0.0.1\nPort=%1\n").arg(server->port()).toUtf8());
        ini.close();
        dm = std::make_unique<TdtmCommon>(QStringList());
        dm->translate = [](const QString& m, const QString& n, const QString& d) { return getTranslation(m, n, d); };
        dm->testLogin(QStringLiteral("bent"), QStringLiteral("demo"));
        TfrmStartup::LoadLanguageStringsFromDatabase(dm.get());
    }
    void TearDown() override
    {
        launcher.reset();
        dm.reset();
        TTranslator::instance().closeLanguageStrings();
        SettingsStore::setUserStoreFile(QString());
        Paths::overrideAll(QString());
    }

    // The launcher as the start shows it, once the window manager has framed it.
    TfrmStartMain& shownLauncher()
    {
        launcher = std::make_unique<TfrmStartMain>(dm.get());
        launcher->show();
        EXPECT_TRUE(waitUntil([&] { return framed(*launcher); }));
        return *launcher;
    }
    static bool framed(const QWidget& w) { return w.isVisible() && w.frameGeometry() != w.geometry(); }

    static inline AppServerProcess* server = nullptr;
    QTemporaryDir m_dir;
    ScriptedPrompt prompt;
    ScopedServices services{&prompt};
    std::unique_ptr<TdtmCommon> dm;
    std::unique_ptr<TfrmStartMain> launcher;
};

// The person moves the launcher, starts a module and comes back with "Vælg modul": the launcher is
// where the person left it, every time, not where the window manager would put a new window.
TEST_F(WindowPlaceTest, TheLauncherComesBackWhereThePersonLeftIt)
{
    TfrmStartMain& l = shownLauncher();
    const QRect room = l.screen()->availableGeometry();
    const QPoint left(room.left() + 150, room.top() + 110);
    windowPlaceDrag(l, left);
    ASSERT_TRUE(waitUntil([&] { return l.frameGeometry().topLeft() == left; }));
    for (QAction* start : {l.acStartPcvl, l.acStartPcQv, l.acStartPcvl}) {
        start->trigger();
        ASSERT_TRUE(waitUntil([&] { return !l.isVisible(); }));
        l.acShow->trigger();
        ASSERT_TRUE(waitUntil([&] { return framed(l); }));
        // The window manager has had its say once the frame is drawn.
        waitUntil([&] { return l.frameGeometry().topLeft() == left; }, 3000);
        EXPECT_EQ(l.frameGeometry().topLeft(), left) << start->objectName().toStdString();
    }
}

// Wherever the person has put the launcher, its about box opens centred on the screen.
TEST_F(WindowPlaceTest, TheAboutBoxOpensCentredOnTheScreen)
{
    TfrmStartMain& l = shownLauncher();
    const QRect room = l.screen()->availableGeometry();
    for (const QPoint left :
         {QPoint(room.left() + 20, room.top() + 30), QPoint(room.right() - 400, room.top() + 200)}) {
        windowPlaceDrag(l, left);
        ASSERT_TRUE(waitUntil([&] { return l.frameGeometry().topLeft() == left; }));
        QRect about;
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(waitUntil([&] {
                QWidget* box = QApplication::activeModalWidget();
                return box && box->objectName() == u"frmAbout" && framed(*box);
            }));
            QWidget* box = QApplication::activeModalWidget();
            waitUntil([&] { return (box->frameGeometry().center() - room.center()).manhattanLength() <= kCentred; },
                      3000);
            about = box->frameGeometry();
            QTest::keyClick(box, Qt::Key_Return);
        });
        l.acVersion->trigger();
        EXPECT_LE((about.center() - room.center()).manhattanLength(), kCentred)
            << about.x() << "," << about.y() << " " << about.width() << "x" << about.height();
    }
}

// A message box is as wide as its whole title as the window manager shows it, in each language, over
// the launcher and alone; a long text does not narrow it.
TEST_F(WindowPlaceTest, AMessageBoxShowsItsWholeTitle)
{
    TfrmStartMain& l = shownLauncher();
    l.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == &l; }));
    const char* titles[] = {"Håndterminalernes udveksling", "Tidligere indtastede værdier findes", "Handheld terminals",
                            "Håndterminaler — Forsøksring Hedmark, Försöksenhet Skaraborg"};
    for (const char* title : titles) {
        QtPromptService prompts;
        int width = 0, need = 0;
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(waitUntil([&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                return box && framed(*box);
            }));
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            width = box->width();
            need = wholeTitleWidth(box);
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        });
        prompts.ask(PromptKind::Information, QString::fromUtf8(title), QStringLiteral("Ok."), {PromptButton::Ok},
                    PromptButton::Ok);
        EXPECT_GE(width, need) << title;
        EXPECT_GT(need, 0) << title;
    }
}

} // namespace
