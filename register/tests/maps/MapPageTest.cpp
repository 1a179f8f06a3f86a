// The real map page, served by the stand-in's web part and shown in the
// browser engine offscreen: a click on the map reaches the trial's basic data,
// and the overview page draws its circles.
#include "AppServerProcess.h"
#include "ClientDataSet.h"
#include "ClientFolders.h"
#include "Config.h"
#include "ExceptProcessor.h"
#include "Exceptions.h"
#include "Guard.h"
#include "MapView.h"
#include "OverviewMap.h"
#include "PageClicks.h"
#include "Paths.h"
#include "Patience.h"
#include "TdtmCommon.h"
#include "TestDoubles.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWindow>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

using namespace fennaro;
using dataset::ClientDataSet;
using dataset::FieldType;

namespace {

bool waitFor(const std::function<bool()>& done, int boundMs = 20000)
{
    return fennaro::testing::patientWait(done, boundMs);
}

QVariant evaluate(TMapView& view, const QString& script)
{
    // The answer's place belongs to the callback as much as to this call: an answer that comes
    // after the wait gave up lands there, not in a frame that is gone.
    struct MapPageAnswer {
        QVariant value;
        bool answered = false;
    };
    const auto answer = std::make_shared<MapPageAnswer>();
    view.page()->runJavaScript(script, [answer](const QVariant& v) {
        answer->value = v;
        answer->answered = true;
    });
    waitFor([&answer] { return answer->answered; }, 5000);
    return answer->value;
}

// The view's finished loads, counted from before its page is asked for: a ready check waits for
// the page's load signal first, then for what the page's scripts build.
class MapPageLoadWatch {
public:
    explicit MapPageLoadWatch(QWebEngineView& view)
        : m_connection(QObject::connect(&view, &QWebEngineView::loadFinished, [this](bool ok) {
              if (ok) ++m_loads;
          }))
    {
    }
    ~MapPageLoadWatch() { QObject::disconnect(m_connection); }
    MapPageLoadWatch(const MapPageLoadWatch&) = delete;
    MapPageLoadWatch& operator=(const MapPageLoadWatch&) = delete;
    // Whether the page has loaded (the engine's own start on a busy machine takes its time).
    bool loaded()
    {
        return waitFor([this] { return m_loads > 0; }, 60000);
    }

private:
    int m_loads = 0;
    QMetaObject::Connection m_connection;
};

// What the window manager was asked to hold the window in: the _NET_WM_STATE of the window on X
// (run with QT_QPA_PLATFORM=xcb under a window manager); elsewhere the state the platform window was given.
QStringList windowManagerState(QWindow* w)
{
    QStringList out;
    auto* x11 = QGuiApplication::platformName() == QLatin1String("xcb")
                    ? qApp->nativeInterface<QNativeInterface::QX11Application>()
                    : nullptr;
    if (x11) {
        xcb_connection_t* c = x11->connection();
        auto atom = [c](const char* name) {
            xcb_intern_atom_reply_t* r =
                xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
            const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
            free(r);
            return a;
        };
        xcb_get_property_reply_t* r = xcb_get_property_reply(
            c, xcb_get_property(c, 0, xcb_window_t(w->winId()), atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 32), nullptr);
        if (!r) return out;
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(r));
        for (int i = 0; i < xcb_get_property_value_length(r) / 4; ++i) {
            xcb_get_atom_name_reply_t* n = xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atoms[i]), nullptr);
            if (n) out << QString::fromLatin1(xcb_get_atom_name_name(n), xcb_get_atom_name_name_length(n));
            free(n);
        }
        free(r);
        return out;
    }
    if (w->windowStates().testFlag(Qt::WindowMaximized))
        out << QStringLiteral("_NET_WM_STATE_MAXIMIZED_VERT") << QStringLiteral("_NET_WM_STATE_MAXIMIZED_HORZ");
    return out;
}

class MapPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(server.start(QString(), 20000, {QStringLiteral("--web-port"), QStringLiteral("0")}))
            << server.errorString().toStdString();
        ASSERT_NE(server.webPort(), 0);
        Paths::overrideAll(dir.path());
        QFile ini(Paths::programDir() + QStringLiteral("fennaro.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[Settings]\nMapServiceURL=http://127.0.0.1:%1\n").arg(server.webPort()).toUtf8());
        ini.close();
        TConfig::FreeInstance();
    }
    void TearDown() override
    {
        TMapPointerHandler::FreeMapPointerHandlerInstance();
        TConfig::FreeInstance();
        Paths::overrideAll(QString());
    }

    QTemporaryDir dir;
    fennaro::testing::AppServerProcess server;
};

} // namespace

TEST_F(MapPage, AClickOnTheMapMovesTheTrialsPosition)
{
    ScriptedPrompt prompt;
    prompt.answers.enqueue(PromptButton::Yes);
    ScopedServices services(&prompt);

    ClientDataSet ds;
    ds.addField(QStringLiteral("UTMZONE"), FieldType::String, 3);
    ds.addField(QStringLiteral("EASTING"), FieldType::Float);
    ds.addField(QStringLiteral("NORTHING"), FieldType::Float);
    ds.createDataSet();
    ds.appendRecord({QStringLiteral("32"), 536836.16, 6236072.15});
    ds.mergeChangeLog();

    TMapView view;
    view.resize(800, 600);
    view.show();
    QString coord;
    TMapPointerContext context{&ds, &view, [&coord](const QString& t) { coord = t; }};
    MapPageLoadWatch page(view);
    TMapPointerHandler::InitialiserForAktuelleGrundOplysninger(context, nullptr);
    ASSERT_TRUE(page.loaded()) << "the map page did not load";

    // The map service's script and the outlines loaded; the trial's marker placed and zoomed in.
    ASSERT_TRUE(waitFor([&] {
        return evaluate(view, QStringLiteral("typeof map !== 'undefined' && map !== undefined && markerOn && "
                                             "map.getZoom() === 14"))
            .toBool();
    })) << "the map page did not come up";
    EXPECT_TRUE(coord.startsWith(QStringLiteral("56.268")));
    ASSERT_TRUE(waitFor([&] {
        return evaluate(view, QStringLiteral("document.querySelectorAll('path.leaflet-interactive, svg path').length"))
                   .toInt() > 0;
    })) << "no country outlines were drawn";

    // A real click a little north-east of the centre.
    QWidget* target = view.focusProxy() ? view.focusProxy() : &view;
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, QPoint(view.width() / 2 + 60, view.height() / 2 - 40));
    ASSERT_TRUE(waitFor([&] { return ds.state() == dataset::DataSetState::Edit; }))
        << "the click did not reach the basic data";
    ASSERT_EQ(prompt.asked.size(), 1);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("UTMZONE")).asString(), QStringLiteral("32"));
    const double e = ds.fieldByName(QStringLiteral("EASTING")).value().toDouble();
    const double n = ds.fieldByName(QStringLiteral("NORTHING")).value().toDouble();
    // At zoom 14 a pixel is about 6 m here: east and north of the old position.
    EXPECT_GT(e, 536836.16 + 100);
    EXPECT_LT(e, 536836.16 + 1000);
    EXPECT_GT(n, 6236072.15 + 50);
    EXPECT_LT(n, 6236072.15 + 1000);
}

TEST_F(MapPage, TheOverviewPageDrawsACirclePerPositionAndReachesNothingElse)
{
    TMapView view;
    view.resize(800, 600);
    view.show();
    bool loaded = false;
    QObject::connect(&view, &QWebEngineView::loadFinished, [&](bool ok) { loaded = ok; });
    const QUrl service(QStringLiteral("http://127.0.0.1:%1").arg(server.webPort()));
    view.loadHtml(overviewmap::pageHtml(service), service);
    ASSERT_TRUE(waitFor([&] { return loaded; }));
    ASSERT_TRUE(waitFor([&] { return evaluate(view, QStringLiteral("map !== undefined")).toBool(); }));

    ClientDataSet rows;
    for (const char* name : {"kardex_id", "UTMZONE", "EASTING", "NORTHING", "tvk_nr", "MapMarkerColor"})
        rows.addField(QString::fromLatin1(name), FieldType::Integer);
    rows.createDataSet();
    rows.appendRecord({1, 32, 690000, 6170000, 11, 0xFF8000});
    rows.appendRecord({2, 32, 590000, 6130000, 12, 255});
    for (const QString& s : overviewmap::markerScripts(rows))
        view.runScript(s);
    ASSERT_TRUE(waitFor([&] { return evaluate(view, QStringLiteral("markersArray.length")).toInt() == 2; }));
    EXPECT_EQ(evaluate(view, QStringLiteral("markersArray[1]._circle.options.fillColor")).toString(),
              QStringLiteral("#0000FF"));

    // Anything outside the map service is blocked.
    evaluate(view, QStringLiteral("window.outside = 'waiting'; fetch('http://127.0.0.2:9/x').then(function(){ "
                                  "window.outside = 'reached'; }).catch(function(){ window.outside = 'blocked'; })"));
    ASSERT_TRUE(waitFor([&] { return evaluate(view, QStringLiteral("window.outside")).toString() != "waiting"; }));
    EXPECT_EQ(evaluate(view, QStringLiteral("window.outside")).toString(), QStringLiteral("blocked"));
}

// A position typed for a trial that had none shows its marker at once, centred and zoomed in.
TEST_F(MapPage, ATypedPositionShowsItsMarkerAtOnce)
{
    ScriptedPrompt prompt;
    ScopedServices services(&prompt);
    ClientDataSet ds;
    ds.addField(QStringLiteral("UTMZONE"), FieldType::String, 3);
    ds.addField(QStringLiteral("EASTING"), FieldType::Float);
    ds.addField(QStringLiteral("NORTHING"), FieldType::Float);
    ds.createDataSet();
    ds.appendRecord({QVariant(), QVariant(), QVariant()});
    ds.mergeChangeLog();

    TMapView view;
    view.resize(800, 600);
    view.show();
    QString coord;
    TMapPointerContext context{&ds, &view, [&coord](const QString& t) { coord = t; }};
    MapPageLoadWatch page(view);
    TMapPointerHandler::InitialiserForAktuelleGrundOplysninger(context, nullptr);
    ASSERT_TRUE(page.loaded()) << "the map page did not load";
    ASSERT_TRUE(waitFor([&] {
        return evaluate(view, QStringLiteral("typeof map !== 'undefined' && map !== undefined && !markerOn")).toBool();
    })) << "the map page did not come up";
    EXPECT_TRUE(coord.isEmpty());

    // Typed field by field, each field left: the marker comes with the last of the three.
    const std::pair<const char*, QVariant> typed[] = {
        {"UTMZONE", QStringLiteral("32")}, {"EASTING", 536836.16}, {"NORTHING", 6236072.15}};
    for (const auto& [field, value] : typed) {
        ds.edit();
        ds.fieldByName(QLatin1String(field)).setValue(value);
        TMapPointerHandler::ExistingInstance().HandleMapEditExit();
    }
    EXPECT_TRUE(waitFor([&] {
        return evaluate(view, QStringLiteral("markerOn && markersArray.length === 1 && map.getZoom() === 14 && "
                                             "Math.abs(map.getCenter().lat() - 56.268) < 0.01"))
            .toBool();
    })) << "no marker at the typed position";
    EXPECT_TRUE(coord.startsWith(QStringLiteral("56.268"))) << coord.toStdString();
    EXPECT_TRUE(prompt.asked.isEmpty());
}

// The first click on the map of a trial without a position puts the marker where the person
// clicked, centres the map on it and zooms in: the marker stays in view.
TEST_F(MapPage, AFirstClickOnATrialWithoutAPositionCentresOnTheMarkerThenZoomsIn)
{
    ScriptedPrompt prompt;
    for (int i = 0; i < 3; ++i)
        prompt.answers.enqueue(PromptButton::Yes);
    ScopedServices services(&prompt);
    ClientDataSet ds;
    ds.addField(QStringLiteral("UTMZONE"), FieldType::String, 3);
    ds.addField(QStringLiteral("EASTING"), FieldType::Float);
    ds.addField(QStringLiteral("NORTHING"), FieldType::Float);
    ds.createDataSet();
    ds.appendRecord({QVariant(), QVariant(), QVariant()});
    ds.mergeChangeLog();

    TMapView view;
    view.resize(800, 600);
    view.show();
    TMapPointerContext context{&ds, &view, [](const QString&) {}};
    MapPageLoadWatch page(view);
    TMapPointerHandler::InitialiserForAktuelleGrundOplysninger(context, nullptr);
    ASSERT_TRUE(page.loaded()) << "the map page did not load";
    ASSERT_TRUE(waitFor([&] {
        return evaluate(view, QStringLiteral("typeof map !== 'undefined' && map !== undefined && !markerOn && "
                                             "document.querySelectorAll('path.leaflet-interactive, svg path').length "
                                             "> 0"))
            .toBool();
    })) << "the map page did not come up";

    // Well away from the centre, where an animated move would leave the marker out of view.
    QWidget* target = view.focusProxy() ? view.focusProxy() : &view;
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, QPoint(view.width() / 2 + 250, view.height() / 2 - 200));
    ASSERT_TRUE(waitFor([&] { return evaluate(view, QStringLiteral("markerOn && map.getZoom() === 14")).toBool(); }))
        << "no marker zoomed in after the click";
    // Once any movement has come to rest.
    EXPECT_TRUE(waitFor([&] {
        return evaluate(view, QStringLiteral("map._map.getBounds().contains(markersArray[0]._marker.getLatLng())"))
            .toBool();
    }));
    EXPECT_TRUE(waitFor([&] {
        return evaluate(view, QStringLiteral("Math.abs(map.getCenter().lat() - markersArray[0].getPosition().lat()) "
                                             "< 0.001 && Math.abs(map.getCenter().lng() - "
                                             "markersArray[0].getPosition().lng()) < 0.001"))
            .toBool();
    }));
}

// The first click on the map of a trial without a position, near the middle as a person clicks (the
// map came up before its view had its size, as on the basic-data page): the marker ends in the middle.
TEST_F(MapPage, AFirstClickNearTheMiddleCentresTheMarker)
{
    ScriptedPrompt prompt;
    for (int i = 0; i < 3; ++i)
        prompt.answers.enqueue(PromptButton::Yes);
    ScopedServices services(&prompt);
    ClientDataSet ds;
    ds.addField(QStringLiteral("UTMZONE"), FieldType::String, 3);
    ds.addField(QStringLiteral("EASTING"), FieldType::Float);
    ds.addField(QStringLiteral("NORTHING"), FieldType::Float);
    ds.createDataSet();
    ds.appendRecord({QVariant(), QVariant(), QVariant()});
    ds.mergeChangeLog();

    TMapView view;
    view.resize(436, 40); // as the basic-data page has it before its layout
    view.show();
    TMapPointerContext context{&ds, &view, [](const QString&) {}};
    MapPageLoadWatch page(view);
    TMapPointerHandler::InitialiserForAktuelleGrundOplysninger(context, nullptr);
    ASSERT_TRUE(page.loaded()) << "the map page did not load";
    ASSERT_TRUE(waitFor([&] {
        return evaluate(view, QStringLiteral("typeof map !== 'undefined' && map !== undefined && !markerOn && "
                                             "document.querySelectorAll('path.leaflet-interactive, svg path').length "
                                             "> 0"))
            .toBool();
    })) << "the map page did not come up";
    view.resize(436, 543);
    // The map has taken its new size before the person clicks.
    ASSERT_TRUE(waitFor([&] {
        return evaluate(view, QStringLiteral("window.innerHeight === 543 && map._map.getSize().y === 543")).toBool();
    }));

    QWidget* target = view.focusProxy() ? view.focusProxy() : &view;
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, QPoint(view.width() / 2 + 120, view.height() / 2 - 150));
    ASSERT_TRUE(waitFor([&] { return evaluate(view, QStringLiteral("markerOn && map.getZoom() === 14")).toBool(); }))
        << "no marker zoomed in after the click";
    // Where the marker ends once the map has come to rest.
    const auto markerAt = [&view] {
        return evaluate(view, QStringLiteral("(function(){ var p = map._map.latLngToContainerPoint(markersArray[0]._"
                                             "marker.getLatLng()); return [p.x, p.y]; })()"))
            .toList();
    };
    waitFor([&] {
        const QVariantList p = markerAt();
        return p.size() == 2 && std::abs(p[0].toDouble() - 436 / 2.0) <= 3 &&
               std::abs(p[1].toDouble() - 543 / 2.0) <= 3;
    });
    const QVariantList at = markerAt();
    ASSERT_EQ(at.size(), 2);
    EXPECT_NEAR(at[0].toDouble(), 436 / 2.0, 3);
    EXPECT_NEAR(at[1].toDouble(), 543 / 2.0, 3);
}

// A click answered No, then the same point clicked again: the person is asked again and Yes stores
// the point (the refused point must not stay behind in the page's hidden fields).
TEST_F(MapPage, ARefusedPointClickedAgainIsAskedAgain)
{
    ScriptedPrompt prompt;
    prompt.answers.enqueue(PromptButton::No);
    prompt.answers.enqueue(PromptButton::Yes);
    ScopedServices services(&prompt);

    ClientDataSet ds;
    ds.addField(QStringLiteral("UTMZONE"), FieldType::String, 3);
    ds.addField(QStringLiteral("EASTING"), FieldType::Float);
    ds.addField(QStringLiteral("NORTHING"), FieldType::Float);
    ds.createDataSet();
    ds.appendRecord({QStringLiteral("32"), 536836.16, 6236072.15});
    ds.mergeChangeLog();

    TMapView view;
    view.resize(800, 600);
    view.show();
    TMapPointerContext context{&ds, &view, [](const QString&) {}};
    MapPageLoadWatch page(view);
    TMapPointerHandler::InitialiserForAktuelleGrundOplysninger(context, nullptr);
    ASSERT_TRUE(page.loaded()) << "the map page did not load";
    ASSERT_TRUE(waitFor([&] {
        return evaluate(view, QStringLiteral("typeof map !== 'undefined' && map !== undefined && markerOn && "
                                             "map.getZoom() === 14"))
            .toBool();
    })) << "the map page did not come up";

    QWidget* target = view.focusProxy() ? view.focusProxy() : &view;
    const QPoint at(view.width() / 2 + 60, view.height() / 2 - 40);
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_TRUE(waitFor([&] { return prompt.asked.size() == 1; })) << "the click was not asked about";
    // The old marker is back, and with it the page's hidden fields.
    EXPECT_TRUE(waitFor(
        [&] {
            return evaluate(view, QStringLiteral("document.getElementById('LatValue').value"))
                .toString()
                .startsWith(QStringLiteral("56.268"));
        },
        5000));
    EXPECT_EQ(ds.state(), dataset::DataSetState::Browse);
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_TRUE(waitFor([&] { return prompt.asked.size() == 2; }, 5000)) << "the same point was not asked about again";
    EXPECT_TRUE(waitFor([&] { return ds.state() == dataset::DataSetState::Edit; }, 5000));
    EXPECT_GT(ds.fieldByName(QStringLiteral("EASTING")).value().toDouble(), 536836.16 + 100);
}

// An error thrown where the browser engine calls the program (a script's answer, a poll of the
// map's fields, a page that finished loading) reaches the program's one handler: a user error is
// shown as its message, a lost connection restarts once, and the program goes on.
TEST_F(MapPage, AnErrorWhereTheBrowserEngineCallsTheProgramIsShownAndTheProgramGoesOn)
{
    ScriptedPrompt prompt;
    ScopedServices services(&prompt);
    int restarts = 0;
    ExceptHandling::reset();
    ExceptHandling::setRestarter([&restarts] { ++restarts; });
    setExceptionRouter([] { processCurrentException(); });
    const auto unhook = qScopeGuard([] {
        setExceptionRouter({});
        ExceptHandling::reset();
    });
    TMapView view;
    view.resize(400, 300);
    view.show();
    MapPageLoadWatch page(view);
    view.loadHtml(QStringLiteral("<html><body><input type=\"hidden\" id=\"LatValue\" value=\"55.5\">"
                                 "<input type=\"hidden\" id=\"LngValue\" value=\"11.5\"></body></html>"),
                  mapServiceUrl());
    ASSERT_TRUE(page.loaded()) << "the page did not load";
    ASSERT_TRUE(waitFor(
        [&] { return evaluate(view, QStringLiteral("document.getElementById('LngValue') !== null")).toBool(); }));

    const QString refused = QStringLiteral("Positionen kan ikke gemmes");
    bool answered = false;
    view.readInputValue(QStringLiteral("LatValue"), [&](const QString&) {
        answered = true;
        throw EAbortWithUserMessage(refused);
    });
    ASSERT_TRUE(waitFor([&] { return answered; }));
    ASSERT_EQ(prompt.asked.size(), 1);
    EXPECT_EQ(prompt.asked[0].text, refused);

    answered = false;
    view.readInputs([&](bool, const QString&, const QString&) {
        answered = true;
        throw EAbortWithUserMessage(refused);
    });
    ASSERT_TRUE(waitFor([&] { return answered; }));
    ASSERT_EQ(prompt.asked.size(), 2);
    EXPECT_EQ(prompt.asked[1].text, refused);

    // The overview map asks the server for its positions when its page has loaded: with no server
    // to reach, the program restarts (once) and nothing else is said.
    TdtmCommon common(QStringList{});
    {
        TGoogleMapsAlleForm form(nullptr);
        form.IndevaerendeAar = true;
        form.show();
        ASSERT_TRUE(waitFor([&] { return restarts > 0; })) << "the page's load never reached the server call";
    }
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(prompt.asked.size(), 2);
    // The engine still answers.
    EXPECT_TRUE(evaluate(view, QStringLiteral("document.getElementById('LatValue').value === '55.5'")).toBool());
}

// The overview map of either year opens maximised: the window's own state, which is what the window
// manager is asked for, and its size on the screen. After a click on the window behind it, Esc still
// closes it.
TEST_F(MapPage, TheOverviewMapOpensMaximisedAndEscClosesItAfterAClickBehind)
{
    QWidget behind;
    behind.resize(900, 600);
    behind.show();
    for (const bool currentYear : {true, false}) {
        SCOPED_TRACE(currentYear);
        QWindow* shownWindow = nullptr;
        QStringList asked;
        QRect shownAt;
        bool closedByEsc = false;
        QTimer look;
        int ticks = 0;
        QObject::connect(&look, &QTimer::timeout, [&] {
            TGoogleMapsAlleForm* map = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* m = qobject_cast<TGoogleMapsAlleForm*>(w); m && m->isVisible()) map = m;
            if (!map) {
                if (++ticks * 50 > fennaro::testing::patientMs(10000)) { // bounded: the map never came
                    look.stop();
                    for (QWidget* w : QApplication::topLevelWidgets())
                        if (auto* m = qobject_cast<TGoogleMapsAlleForm*>(w)) m->reject();
                }
                return;
            }
            look.stop();
            // Once the page has come (the browser engine's view is made by then) and the window manager
            // has had its say.
            waitFor([map] { return map->isVisible() && map->windowState().testFlag(Qt::WindowMaximized); }, 5000);
            waitFor([map] {
                const QStringList held = map->windowHandle() ? windowManagerState(map->windowHandle()) : QStringList();
                const bool sized = QGuiApplication::platformName() == QLatin1String("xcb") ||
                                   map->frameGeometry().size() == map->screen()->availableGeometry().size();
                return sized && held.contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_VERT")) &&
                       held.contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_HORZ"));
            });
            shownWindow = map->windowHandle();
            if (shownWindow) asked = windowManagerState(shownWindow);
            shownAt = map->frameGeometry();
            QPointer<TGoogleMapsAlleForm> guard(map);
            QTest::mouseClick(&behind, Qt::LeftButton);
            QTest::keyClick(&behind, Qt::Key_Escape);
            closedByEsc = waitFor([&guard] { return !guard || !guard->isVisible(); }, 3000);
            if (guard && guard->isVisible()) guard->reject();
        });
        look.start(50);
        showOverviewMap(&behind, QStringLiteral("Oversigt"), currentYear);
        ASSERT_NE(shownWindow, nullptr);
        EXPECT_TRUE(asked.contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_VERT")) &&
                    asked.contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_HORZ")))
            << asked.join(u',').toStdString();
        // Offscreen the platform window takes the state at once; the screen is its size then.
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            EXPECT_EQ(shownAt.size(), behind.screen()->availableGeometry().size());
        }
        EXPECT_TRUE(closedByEsc);
    }
}

// The overview map's page made anew (as a reload makes it, without circles) gets the same circles again,
// without asking the server again; its view opens no browser menu on a right-click.
TEST_F(MapPage, TheOverviewMapMadeAnewShowsItsCirclesAgain)
{
    ASSERT_TRUE(fennaro::testing::useClientFolders(dir.path(), server.port()));
    const auto release = qScopeGuard([] { fennaro::testing::releaseClientFolders(); });
    TdtmCommon common(QStringList{});
    common.testLogin(QStringLiteral("finn"), QStringLiteral("demo"));
    TGoogleMapsAlleForm form(nullptr);
    form.IndevaerendeAar = true;
    int drawn = -1;
    QObject::connect(&form, &TGoogleMapsAlleForm::markersAdded, &form, [&drawn](int n) { drawn = n; });
    int loads = 0;
    QObject::connect(form.WebBrowser(), &QWebEngineView::loadFinished, &form, [&loads](bool) { ++loads; });
    form.show();
    ASSERT_TRUE(waitFor([&] { return drawn >= 0; })) << "no circles drawn";
    ASSERT_GT(drawn, 0) << "the demo data has positions this year";
    ASSERT_TRUE(
        waitFor([&] { return evaluate(*form.WebBrowser(), QStringLiteral("markersArray.length")).toInt() == drawn; }));

    const int loadsBefore = loads;
    drawn = -1;
    form.WebBrowser()->page()->triggerAction(QWebEnginePage::Reload);
    ASSERT_TRUE(waitFor([&] { return loads > loadsBefore; })) << "the page was not made anew";
    EXPECT_TRUE(waitFor([&] {
        return evaluate(*form.WebBrowser(), QStringLiteral("markersArray.length")).toInt() == form.markersDrawn();
    })) << "the circles did not come back";
    EXPECT_EQ(drawn, -1) << "the positions were not asked for again";

    TMapView& view = *form.WebBrowser();
    QWidget* target = view.focusProxy() ? view.focusProxy() : &view;
    ASSERT_GT(fennaro::testing::rightClickUntilThePageSees(target, target->rect().center(),
                                                           [&view](const QString& js) { return evaluate(view, js); }),
              0)
        << "no right-click reached the page";
    EXPECT_FALSE(waitFor([] { return QApplication::activePopupWidget() != nullptr; }, 1000))
        << "the browser's own menu opened";
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    form.hide();
}
