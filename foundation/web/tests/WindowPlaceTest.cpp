// Where the launcher and its windows open, and what their titles show, on a screen with a window
// manager (Xvfb with openbox), as a person's desktop has one: the window manager places and frames
// windows itself, which a screen without one never shows. Without Xvfb or openbox the tests skip.
#include "AppServerProcess.h"
#include "DownloadDialog.h"
#include "Paths.h"
#include "PrintBrowser.h"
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
#include <QWindow>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstring>
#include <functional>

using namespace fennaro;
using fennaro::testing::AppServerProcess;
using fennaro::testing::waitUntil;

namespace {

// Before the application is made: the program runs on the window manager's screen, a screen of its
// own under Xvfb with openbox, as a person's screen has a window manager. Without the two programs
// (or with FENNARO_WINDOW_MANAGER_TESTS=0) the checks are skipped.
const bool windowPlaceScreen = qEnvironmentVariable("FENNARO_WINDOW_MANAGER_TESTS") != QLatin1String("0") &&
                               fennaro::testing::startWindowManagerScreen();

xcb_connection_t* windowPlaceConnection()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t windowPlaceAtom(const char* name)
{
    xcb_connection_t* c = windowPlaceConnection();
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t atom = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(r);
    return atom;
}

// Up to four 32-bit values of a window's property, as the X server holds them now.
QList<quint32> windowPlaceProperty(xcb_window_t window, const char* name)
{
    QList<quint32> values;
    xcb_connection_t* c = windowPlaceConnection();
    const xcb_atom_t atom = windowPlaceAtom(name);
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, atom, XCB_ATOM_ANY, 0, 4), nullptr);
    if (r && r->format == 32) {
        const auto* data = static_cast<const quint32*>(xcb_get_property_value(r));
        for (int i = 0; i < xcb_get_property_value_length(r) / 4; ++i)
            values << data[i];
    }
    free(r);
    return values;
}

// The window manager's answer for a window, read from the X server itself (what the program's own
// idea of its frame may not yet know on a busy machine): whether it shows the window (its WM_STATE
// is normal) in a frame it has drawn (_NET_FRAME_EXTENTS), where the window stands on the screen, and
// where its frame does.
struct WindowPlaceAnswer {
    bool shown = false;
    QRect client;
    QRect frame;
};

WindowPlaceAnswer windowPlaceAnswer(const QWidget& w)
{
    WindowPlaceAnswer a;
    xcb_connection_t* c = windowPlaceConnection();
    if (!c || !w.isVisible() || !w.windowHandle()) return a;
    const auto window = xcb_window_t(w.winId());
    const QList<quint32> state = windowPlaceProperty(window, "WM_STATE");
    const QList<quint32> extents = windowPlaceProperty(window, "_NET_FRAME_EXTENTS");
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_translate_coordinates_reply_t* at =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, root, 0, 0), nullptr);
    xcb_get_geometry_reply_t* size = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    if (at && size && extents.size() == 4) {
        a.client = QRect(at->dst_x, at->dst_y, size->width, size->height);
        a.frame = a.client.adjusted(-int(extents[0]), -int(extents[2]), int(extents[1]), int(extents[3]));
        a.shown = !state.isEmpty() && state[0] == 1; // NormalState
    }
    free(at);
    free(size);
    return a;
}

// Once the window manager has answered (the window shown in its frame) and the program has taken
// the answer (its own idea of where the window stands is the X server's): where the frame stands.
// An empty rectangle when that does not happen within the bound.
QRect windowPlaceFrameOnceAnswered(const QWidget& w)
{
    QRect frame;
    waitUntil([&] {
        const WindowPlaceAnswer a = windowPlaceAnswer(w);
        if (!a.shown || w.geometry() != a.client) return false;
        frame = a.frame;
        return true;
    });
    return frame;
}

// What a person's drag of the title bar amounts to: the window manager moves the frame there.
void windowPlaceDrag(QWidget& w, const QPoint& frameTopLeft)
{
    xcb_connection_t* c = windowPlaceConnection();
    ASSERT_NE(c, nullptr);
    xcb_client_message_event_t e;
    std::memset(&e, 0, sizeof e);
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = xcb_window_t(w.winId());
    e.type = windowPlaceAtom("_NET_MOVERESIZE_WINDOW");
    // North-west gravity (the frame's corner), x and y given, asked for by a person's tool.
    e.data.data32[0] = 1u | (1u << 8) | (1u << 9) | (2u << 12);
    e.data.data32[1] = uint32_t(frameTopLeft.x());
    e.data.data32[2] = uint32_t(frameTopLeft.y());
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // Sent once the window manager shows the window; then its answer: the frame where it was asked
    // to go, and the program knowing it.
    ASSERT_FALSE(windowPlaceFrameOnceAnswered(w).isEmpty());
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&e));
    xcb_flush(c);
    EXPECT_TRUE(waitUntil([&] {
        const WindowPlaceAnswer a = windowPlaceAnswer(w);
        return a.shown && a.frame.topLeft() == frameTopLeft && w.geometry() == a.client;
    })) << "the window manager did not move the window to "
        << frameTopLeft.x() << "," << frameTopLeft.y();
}

// Centred: the window's own area (what the window system reports at once; the frame's size it learns
// later) to within half a title bar and what the frame's size, guessed before the window manager draws
// it, may miss.
constexpr int kCentred = 18;

// Once a modal window that is(w) stands on the screen, look(w) reads it; the window is then closed with
// Escape, as a person would, whatever the look found, so the test never waits on a modal loop.
void windowPlaceWhenModal(const std::function<bool(QWidget*)>& is, const std::function<void(QWidget*)>& look)
{
    QTimer::singleShot(0, [is, look] {
        const bool shown = waitUntil([&] {
            QWidget* w = QApplication::activeModalWidget();
            // On the screen at its own size: the window manager has mapped it.
            return w && is(w) && w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed() &&
                   w->width() > 1;
        });
        QWidget* w = QApplication::activeModalWidget();
        EXPECT_TRUE(shown) << "no such modal window";
        if (shown) look(w);
        if (w) QTest::keyClick(w, Qt::Key_Escape);
    });
}

// The window manager's answer to what a person may do with the window's frame.
bool windowPlaceAllows(const QWidget& w, const char* action)
{
    xcb_connection_t* c = windowPlaceConnection();
    const xcb_atom_t wanted = windowPlaceAtom(action);
    const xcb_atom_t allowed = windowPlaceAtom("_NET_WM_ALLOWED_ACTIONS");
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, xcb_window_t(w.winId()), allowed, XCB_ATOM_ATOM, 0, 64), nullptr);
    bool found = false;
    if (r && r->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(r));
        for (int i = 0; i < xcb_get_property_value_length(r) / 4; ++i)
            found = found || atoms[i] == wanted;
    }
    free(r);
    return found;
}

// What a click on the frame's minimise button asks of the window manager.
void windowPlaceMinimise(const QWidget& w)
{
    xcb_connection_t* c = windowPlaceConnection();
    xcb_client_message_event_t e;
    std::memset(&e, 0, sizeof e);
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = xcb_window_t(w.winId());
    e.type = windowPlaceAtom("WM_CHANGE_STATE");
    e.data.data32[0] = 3; // IconicState
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&e));
    xcb_flush(c);
}

// What another client of the X server sees of one window, as a pager would: whether the window was
// taken off the screen and then put on it again. Watched on a connection of its own, which gets every
// unmap and map the X server makes, however soon one follows the other.
class WindowPlaceWatch {
public:
    explicit WindowPlaceWatch(const QWidget& w) : m_window(xcb_window_t(w.winId()))
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection)) return;
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_window, XCB_CW_EVENT_MASK, &mask);
        // A round trip: the X server watches the window for this client before anything else is asked.
        free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }
    ~WindowPlaceWatch() { xcb_disconnect(m_connection); }
    WindowPlaceWatch(const WindowPlaceWatch&) = delete;
    WindowPlaceWatch& operator=(const WindowPlaceWatch&) = delete;

    // Off the screen and on it again since the watch began.
    bool hiddenAndShownAgain()
    {
        while (xcb_generic_event_t* e = xcb_poll_for_event(m_connection)) {
            const int type = e->response_type & 0x7f;
            if (type == XCB_UNMAP_NOTIFY && reinterpret_cast<xcb_unmap_notify_event_t*>(e)->window == m_window)
                m_hidden = true;
            if (type == XCB_MAP_NOTIFY && reinterpret_cast<xcb_map_notify_event_t*>(e)->window == m_window)
                m_shownAgain = m_hidden;
            free(e);
        }
        return m_hidden && m_shownAgain;
    }

private:
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_window;
    bool m_hidden = false;
    bool m_shownAgain = false;
};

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
        if (!windowPlaceScreen) GTEST_SKIP() << "needs Xvfb and openbox (scripts/setup.sh installs them)";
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
        // The person ends with "Afslut": the launcher closes the module windows it opened.
        if (launcher) launcher->acExit->trigger();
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
        EXPECT_FALSE(windowPlaceFrameOnceAnswered(*launcher).isEmpty());
        return *launcher;
    }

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
    for (QAction* start : {l.acStartPcvl, l.acStartPcQv, l.acStartPcvl}) {
        start->trigger();
        ASSERT_TRUE(waitUntil([&] { return !l.isVisible(); }));
        l.acShow->trigger();
        // The window manager has had its say once it shows the launcher in its frame again.
        EXPECT_EQ(windowPlaceFrameOnceAnswered(l).topLeft(), left) << start->objectName().toStdString();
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
        QRect about;
        windowPlaceWhenModal([](QWidget* w) { return w->objectName() == u"frmAbout"; },
                             [&](QWidget* box) {
                                 windowPlaceFrameOnceAnswered(*box);
                                 about = windowPlaceAnswer(*box).client;
                             });
        l.acVersion->trigger();
        EXPECT_LE((about.center() - room.center()).manhattanLength(), kCentred)
            << about.x() << "," << about.y() << " " << about.width() << "x" << about.height();
    }
}

// At the start no window of the program stands yet: the version check's dialog and a message shown
// then open centred on the screen, not where the window manager puts a window that names no place.
TEST_F(WindowPlaceTest, WindowsOfTheStartOpenCentredOnTheScreen)
{
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    const struct {
        const char* name;
        const char* window;
        std::function<void()> open;
    } cases[] = {
        {"the version check", "dlCheckVersion",
         [] { showDownloadDialog(QStringLiteral("Din version er for gammel:"), QStringLiteral("https://x.test/")); }},
        {"a message", "promptBox",
         [] {
             QtPromptService prompts;
             prompts.ask(PromptKind::Error, QStringLiteral("Fennaro"), QStringLiteral("Serveren svarer ikke."),
                         {PromptButton::Ok}, PromptButton::Ok);
         }},
    };
    for (const auto& c : cases) {
        QRect at;
        windowPlaceWhenModal([&](QWidget* w) { return w->objectName() == QLatin1String(c.window); },
                             [&](QWidget* w) {
                                 windowPlaceFrameOnceAnswered(*w);
                                 at = windowPlaceAnswer(*w).client;
                             });
        c.open();
        EXPECT_LE((at.center() - room.center()).manhattanLength(), kCentred)
            << c.name << ": " << at.x() << "," << at.y() << " " << at.width() << "x" << at.height();
    }
}

// The report window opens centred on the window that asked for it, at the size it shows reports in
// (not the sign-in's), the first time and after it was closed.
TEST_F(WindowPlaceTest, TheReportWindowOpensCentredOnTheModuleWindow)
{
    TfrmStartMain& l = shownLauncher();
    l.acStartPcvl->trigger();
    QWidget* module = l.moduleWindow(QStringLiteral("frmMain"));
    ASSERT_NE(module, nullptr);
    ASSERT_FALSE(windowPlaceFrameOnceAnswered(*module).isEmpty());
    TfrmPrintBrowser reports;
    reports.UseAsLogin();
    reports.FinishUseAsLogin();
    for (const QPoint left : {QPoint(360, 170), QPoint(250, 120)}) {
        windowPlaceDrag(*module, left);
        module->activateWindow();
        ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == module; }));
        const QPoint centre = windowPlaceAnswer(*module).frame.center();
        reports.Show();
        ASSERT_FALSE(windowPlaceFrameOnceAnswered(reports).isEmpty());
        const QRect at = windowPlaceAnswer(reports).client;
        EXPECT_LE((at.center() - centre).manhattanLength(), kCentred)
            << at.x() << "," << at.y() << " " << at.width() << "x" << at.height();
        EXPECT_EQ(reports.size(), QSize(800, 600)); // the size reports are shown in
        reports.close();
        ASSERT_TRUE(waitUntil([&] { return !reports.isVisible(); }));
    }
}

// The launcher's title is whole as the window manager shows it, with the test server's long caption,
// at the start and after each language switch (its fixed size follows its title).
TEST_F(WindowPlaceTest, TheLauncherShowsItsWholeTitle)
{
    TfrmStartMain& l = shownLauncher();
    ASSERT_FALSE(dm->testServerCaption().isEmpty());
    EXPECT_TRUE(l.windowTitle().endsWith(dm->testServerCaption()));
    EXPECT_GE(l.width(), wholeTitleWidth(&l)) << l.windowTitle().toStdString() << " " << l.width();
    EXPECT_EQ(l.minimumSize(), l.maximumSize()); // one size without "showid"
    for (const int language : {1, 3, 0}) {
        l.setLanguage(language);
        ASSERT_FALSE(windowPlaceFrameOnceAnswered(l).isEmpty());
        EXPECT_GE(l.width(), wholeTitleWidth(&l)) << language << ": " << l.windowTitle().toStdString();
        EXPECT_EQ(l.minimumSize(), l.maximumSize()) << language;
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
        windowPlaceWhenModal([](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; },
                             [&](QWidget* box) {
                                 // Mapped first at the size its text asks; widened as it lays out.
                                 waitUntil([&] { return box->width() >= wholeTitleWidth(box); });
                                 width = box->width();
                                 need = wholeTitleWidth(box);
                             });
        prompts.ask(PromptKind::Information, QString::fromUtf8(title), QStringLiteral("Ok."), {PromptButton::Ok},
                    PromptButton::Ok);
        EXPECT_GE(width, need) << title;
        EXPECT_GT(need, 0) << title;
    }
}

// A window of one size (the about box, the sign-in) shows no handle under it to drag, and its
// frame offers neither resizing nor maximising; the about box, minimised, stays on the screen, as it
// blocks the launcher.
TEST_F(WindowPlaceTest, WindowsOfOneSizeOfferNoHandleNorMaximising)
{
    TfrmStartMain& l = shownLauncher();
    auto oneSize = [](const QWidget& w, const char* name) {
        const QRect frame = windowPlaceFrameOnceAnswered(w);
        ASSERT_FALSE(frame.isEmpty()) << name;
        const QRect client = windowPlaceAnswer(w).client;
        // The frame's bottom is a border as thin as its sides: no handle.
        EXPECT_EQ(frame.bottom() - client.bottom(), client.left() - frame.left()) << name;
        EXPECT_FALSE(windowPlaceAllows(w, "_NET_WM_ACTION_RESIZE")) << name;
        EXPECT_FALSE(windowPlaceAllows(w, "_NET_WM_ACTION_MAXIMIZE_HORZ")) << name;
        EXPECT_FALSE(windowPlaceAllows(w, "_NET_WM_ACTION_MAXIMIZE_VERT")) << name;
    };
    bool back = false;
    windowPlaceWhenModal([](QWidget* w) { return w->objectName() == u"frmAbout"; },
                         [&](QWidget* box) {
                             oneSize(*box, "the about box");
                             // Clicked once the box stands active on the screen, as a person sees it.
                             ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == box; }));
                             WindowPlaceWatch watch(*box);
                             windowPlaceMinimise(*box);
                             // Iconified by the window manager, then shown again at once; seen by a watch of its own,
                             // as the window's state signal, on a busy machine, may skip the short iconified state.
                             back = waitUntil([&] {
                                 return watch.hiddenAndShownAgain() && windowPlaceAnswer(*box).shown &&
                                        !(box->windowState() & Qt::WindowMinimized);
                             });
                         });
    l.acVersion->trigger();
    EXPECT_TRUE(back) << "the minimised about box did not come back";

    TfrmPrintBrowser signIn;
    signIn.UseAsLogin();
    signIn.show();
    oneSize(signIn, "the sign-in");
    signIn.hide();
}

} // namespace
