// The real map page, served by the stand-in's web part and shown in the
// browser engine offscreen: a click on the map reaches the trial's basic data,
// and the overview page draws its circles.
#include "AppServerProcess.h"
#include "ClientDataSet.h"
#include "Config.h"
#include "ExceptProcessor.h"
#include "Exceptions.h"
#include "Guard.h"
#include "MapView.h"
#include "OverviewMap.h"
#include "Paths.h"
#include "TdtmCommon.h"
#include "TestDoubles.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace fennaro;
using dataset::ClientDataSet;
using dataset::FieldType;

namespace {

bool waitFor(const std::function<bool()>& done, int boundMs = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < boundMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

QVariant evaluate(TMapView& view, const QString& script)
{
    QVariant result;
    bool answered = false;
    view.page()->runJavaScript(script, [&](const QVariant& v) {
        result = v;
        answered = true;
    });
    waitFor([&] { return answered; }, 5000);
    return result;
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
    TMapPointerHandler::InitialiserForAktuelleGrundOplysninger(context, nullptr);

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
    TMapPointerHandler::InitialiserForAktuelleGrundOplysninger(context, nullptr);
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
    TMapPointerHandler::InitialiserForAktuelleGrundOplysninger(context, nullptr);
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
    // Let any movement come to rest before looking.
    QTest::qWait(800);
    EXPECT_TRUE(
        evaluate(view, QStringLiteral("map._map.getBounds().contains(markersArray[0]._marker.getLatLng())")).toBool());
    EXPECT_TRUE(evaluate(view, QStringLiteral("Math.abs(map.getCenter().lat() - markersArray[0].getPosition().lat()) "
                                              "< 0.001 && Math.abs(map.getCenter().lng() - "
                                              "markersArray[0].getPosition().lng()) < 0.001"))
                    .toBool());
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
    TMapPointerHandler::InitialiserForAktuelleGrundOplysninger(context, nullptr);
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
    view.loadHtml(QStringLiteral("<html><body><input type=\"hidden\" id=\"LatValue\" value=\"55.5\">"
                                 "<input type=\"hidden\" id=\"LngValue\" value=\"11.5\"></body></html>"),
                  mapServiceUrl());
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
