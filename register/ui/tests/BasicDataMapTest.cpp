// The basic-data page's map in the register window, with the map page of the stand-in's web part:
// the first click on the map after an edit field is asked about, a page made anew asks nothing, and
// the map has no browser menu.

#include "AppServerProcess.h"
#include "ClientDataSet.h"
#include "ClientFolders.h"
#include "Config.h"
#include "GrundoplFrame.h"
#include "MainWindow.h"
#include "MapPointer.h"
#include "PageClicks.h"
#include "Paths.h"
#include "Patience.h"
#include "RegisterCommands.h"
#include "RegisterPagesFixture.h"
#include "TdtmMain.h"
#include "TestDoubles.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace fennaro;
using dataset::ClientDataSet;

namespace {

class BasicDataMap : public fennaro::testing::RegisterPages {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_server.start(QString(), 20000, {QStringLiteral("--web-port"), QStringLiteral("0")}))
            << m_server.errorString().toStdString();
        ASSERT_TRUE(fennaro::testing::useClientFolders(m_dir.path(), m_server.port()));
        QFile ini(Paths::programDir() + QStringLiteral("fennaro.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(
            QStringLiteral("[Settings]\nMapServiceURL=http://127.0.0.1:%1\n[Debug]\nStatistiskBeregningerExtOn=1\n")
                .arg(m_server.webPort())
                .toUtf8());
        ini.close();
        TConfig::FreeInstance();
        startServices(&m_sleeper, &m_files);
        m_global = std::make_shared<fennaro::testing::FakeGlobal>();
        useGlobal(m_global);
    }

    static bool until(const std::function<bool()>& done, int boundMs = 20000)
    {
        return fennaro::testing::patientWait(done, boundMs);
    }
    QVariant js(const QString& script)
    {
        QVariant result;
        bool answered = false;
        view()->page()->runJavaScript(script, [&](const QVariant& v) {
            result = v;
            answered = true;
        });
        until([&] { return answered; }, 5000);
        return result;
    }
    QWebEngineView* view() const { return qobject_cast<QWebEngineView*>(grundopl()->WebBrowser); }
    QWidget* mapTarget() const { return view()->focusProxy() ? view()->focusProxy() : view(); }
    double hiddenLatitude() { return js(QStringLiteral("document.getElementById('LatValue').value")).toDouble(); }
    // The stored position of the trial as latitude.
    static double latitudeOf(double easting, double northing)
    {
        double lat = 0, lon = 0;
        TMapPointerHandler::ConvertUTM84ToLatitudeLongitude(32, easting, northing, lat, lon);
        return lat;
    }
    QVariantList position(ClientDataSet* g) const
    {
        return {g->fieldByName(QStringLiteral("UTMZONE")).value(), g->fieldByName(QStringLiteral("EASTING")).value(),
                g->fieldByName(QStringLiteral("NORTHING")).value()};
    }
    bool mapUp()
    {
        return js(QStringLiteral("typeof map !== 'undefined' && map !== undefined && markerOn && map.getZoom() === 14 "
                                 "&& document.querySelectorAll('path.leaflet-interactive, svg path').length > 0"))
            .toBool();
    }
};

} // namespace

// Easting left by a click on the map: the click is asked about; No stores nothing and the marker goes back.
// Easting typed and left by a click on the map: the click is asked about too, and Ja stores the clicked
// point, not the typed one.
TEST_F(BasicDataMap, TheFirstClickOnTheMapAfterEastingIsAskedAbout)
{
    open();
    QApplication::setActiveWindow(m_w);
    page(pgGrundopl);
    TframeGrundopl* g = grundopl();
    ASSERT_TRUE(view());
    ASSERT_TRUE(until([&] { return mapUp(); })) << "the map page did not come up";
    ClientDataSet* gd = m_w->dtm()->cdGrundopl();
    const QVariantList stored = position(gd);
    const double storedLat = latitudeOf(690100, 6170100);
    ASSERT_NEAR(hiddenLatitude(), storedLat, 1e-6);
    const QPoint elsewhere(mapTarget()->width() / 2 + 70, mapTarget()->height() / 2 - 50);

    m_prompt.answers.enqueue(PromptButton::No);
    QTest::mouseClick(g->edEasting, Qt::LeftButton);
    ASSERT_TRUE(until([&] { return QApplication::focusWidget() == g->edEasting; }, 5000));
    QTest::mouseClick(mapTarget(), Qt::LeftButton, Qt::NoModifier, elsewhere);
    EXPECT_NE(QApplication::focusWidget(), g->edEasting) << "the click on the map left the field";
    ASSERT_TRUE(until([&] { return m_prompt.asked.size() == 1; })) << "the click was not asked about";
    EXPECT_EQ(m_prompt.asked.first().kind, PromptKind::Confirmation);
    EXPECT_TRUE(until([&] { return std::fabs(hiddenLatitude() - storedLat) < 1e-6; }, 5000))
        << "the marker is back on the stored position";
    EXPECT_EQ(gd->state(), dataset::DataSetState::Browse);
    EXPECT_EQ(position(gd), stored);

    m_prompt.answers.enqueue(PromptButton::Yes);
    QTest::mouseClick(g->edEasting, Qt::LeftButton);
    ASSERT_TRUE(until([&] { return QApplication::focusWidget() == g->edEasting; }, 5000));
    QTest::keyClick(g->edEasting, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(g->edEasting, QStringLiteral("690500"));
    QTest::mouseClick(mapTarget(), Qt::LeftButton, Qt::NoModifier, elsewhere - QPoint(150, -90));
    ASSERT_TRUE(until([&] { return m_prompt.asked.size() == 2; })) << "the click after typing was not asked about";
    ASSERT_TRUE(until([&] { return gd->state() == dataset::DataSetState::Edit; }, 5000));
    const double easting = gd->fieldByName(QStringLiteral("EASTING")).value().toDouble();
    EXPECT_EQ(easting, std::floor(easting));
    EXPECT_NE(easting, 690500.0) << "the clicked point is stored, not the typed one";
    EXPECT_NE(easting, 690100.0);
    m_w->pgcMain->setCurrentIndex(pgList); // leaving the page saves
    EXPECT_EQ(server(QStringLiteral("select EASTING from kardex where id = 2")).toDouble(), easting);
}

// A position typed and the map then clicked as a person clicks (press, 120 ms, release): the press
// leaves the field and the map moves to the typed place before the release, yet the click asked
// about and stored is the point pressed, on the map as it stood at the press. A press at the
// centre is asked about too. After No the typed place is kept, and the map is centred on it.
TEST_F(BasicDataMap, AClickAfterATypedPositionIsThePointPressed)
{
    open();
    QApplication::setActiveWindow(m_w);
    page(pgGrundopl);
    TframeGrundopl* g = grundopl();
    ASSERT_TRUE(view());
    ClientDataSet* gd = m_w->dtm()->cdGrundopl();
    const struct {
        const char* what;
        double typedOffset; // metres east of the stored easting
        QPoint pressOffset; // from the map's centre, pixels
        PromptButton answer;
    } cases[] = {
        {"5 km west, pressed 100 px left", -5000, QPoint(-100, 0), PromptButton::Yes},
        {"5 km west, pressed at the centre", -5000, QPoint(0, 0), PromptButton::Yes},
        {"700 m east, refused", 700, QPoint(-100, 40), PromptButton::No},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_prompt.asked.clear();
        const double storedE = gd->fieldByName(QStringLiteral("EASTING")).value().toDouble();
        const double storedN = gd->fieldByName(QStringLiteral("NORTHING")).value().toDouble();
        const int storedZone = gd->fieldByName(QStringLiteral("UTMZONE")).asString().toInt();
        double storedLat = 0, storedLon = 0;
        TMapPointerHandler::ConvertUTM84ToLatitudeLongitude(storedZone, storedE, storedN, storedLat, storedLon);
        auto centred = [&](double lat, double lon) {
            const QVariantList ll = js(QStringLiteral("[map.getCenter().lat(), map.getCenter().lng()]")).toList();
            // Within a pixel or two: the map keeps its centre in whole pixels.
            return ll.size() == 2 && std::fabs(ll[0].toDouble() - lat) < 1e-4 &&
                   std::fabs(ll[1].toDouble() - lon) < 1e-4;
        };
        ASSERT_TRUE(until([&] { return mapUp() && centred(storedLat, storedLon); })) << "the map is not on the trial";
        const QPoint press = mapTarget()->rect().center() + c.pressOffset;
        // The point under the press on the map as it stands now.
        const QVariantList pressed =
            js(QStringLiteral(
                   "(function(){var p = map._map.containerPointToLatLng([%1, %2]); return [p.lat, p.lng];})()")
                   .arg(press.x())
                   .arg(press.y()))
                .toList();
        ASSERT_EQ(pressed.size(), 2);
        int zone = storedZone;
        double pressedE = 0, pressedN = 0;
        TMapPointerHandler::ConvertLatitudeLongitudeToUTM84(pressed[0].toDouble(), pressed[1].toDouble(), zone,
                                                            pressedE, pressedN);
        const double typedE = storedE + c.typedOffset;

        QTest::mouseClick(g->edEasting, Qt::LeftButton);
        ASSERT_TRUE(until([&] { return QApplication::focusWidget() == g->edEasting; }, 5000));
        QTest::keyClick(g->edEasting, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(g->edEasting, QString::number(qint64(typedE)));
        m_prompt.answers.enqueue(c.answer);
        QTest::mousePress(mapTarget(), Qt::LeftButton, Qt::NoModifier, press);
        QTest::mouseRelease(mapTarget(), Qt::LeftButton, Qt::NoModifier, press, 120);
        ASSERT_TRUE(until([&] { return m_prompt.asked.size() == 1; })) << "the click was not asked about";
        if (c.answer == PromptButton::Yes) {
            ASSERT_TRUE(until([&] {
                return std::fabs(gd->fieldByName(QStringLiteral("EASTING")).value().toDouble() - pressedE) < 30;
            })) << "stored "
                << gd->fieldByName(QStringLiteral("EASTING")).value().toDouble() << ", pressed at " << pressedE;
        } else {
            double typedLat = 0, typedLon = 0;
            TMapPointerHandler::ConvertUTM84ToLatitudeLongitude(storedZone, typedE, storedN, typedLat, typedLon);
            EXPECT_TRUE(until([&] { return centred(typedLat, typedLon); }, 5000))
                << "the map is not centred on the typed place";
            EXPECT_TRUE(until([&] { return std::fabs(hiddenLatitude() - typedLat) < 1e-6; }, 5000));
        }
        m_w->pgcMain->setCurrentIndex(pgList); // leaving the page saves
        const double savedE = server(QStringLiteral("select EASTING from kardex where id = 2")).toDouble();
        const double savedN = server(QStringLiteral("select NORTHING from kardex where id = 2")).toDouble();
        if (c.answer == PromptButton::Yes) {
            EXPECT_NEAR(savedE, pressedE, 30);
            EXPECT_NEAR(savedN, pressedN, 30);
            EXPECT_GT(std::fabs(savedE - typedE), 1000) << "the typed place was stored, not the pressed one";
        } else {
            EXPECT_EQ(savedE, typedE);
            EXPECT_EQ(savedN, storedN);
        }
        page(pgGrundopl);
    }
}

// A page made anew (as a reload makes it: as it was first made, with the first trial's marker) asks
// nothing and stores nothing; the map shows the shown trial's position again. A right-click on the
// map opens no browser menu (no Back, Reload or View source).
TEST_F(BasicDataMap, APageMadeAnewAsksNothingAndTheMapHasNoBrowserMenu)
{
    open();
    QApplication::setActiveWindow(m_w);
    page(pgGrundopl); // the map page is made on trial 2
    ASSERT_TRUE(view());
    ASSERT_TRUE(until([&] { return mapUp(); })) << "the map page did not come up";
    page(pgList);
    ASSERT_TRUE(m_w->dtm()->cdKardex()->locate(QStringLiteral("id"), 3));
    page(pgGrundopl);
    const double trial3 = latitudeOf(691000, 6171000);
    ASSERT_TRUE(until([&] { return std::fabs(hiddenLatitude() - trial3) < 1e-6; }));
    ClientDataSet* gd = m_w->dtm()->cdGrundopl();
    const QVariantList stored = position(gd);
    m_prompt.answers.enqueue(PromptButton::Yes); // were it asked, the person would say yes
    m_prompt.asked.clear();

    int loads = 0;
    QObject::connect(view(), &QWebEngineView::loadFinished, view(), [&loads](bool) { ++loads; });
    view()->page()->triggerAction(QWebEnginePage::Reload);
    ASSERT_TRUE(until([&] { return loads > 0; })) << "the page was not made anew";
    ASSERT_TRUE(until([&] { return mapUp(); }));
    EXPECT_TRUE(until([&] { return std::fabs(hiddenLatitude() - trial3) < 1e-6; }, 5000))
        << "the map shows trial 3 again, not the position it was first made with";
    QTest::qWait(TMapPointerController::kPollMs * 4); // the page's fields are read meanwhile
    EXPECT_TRUE(m_prompt.asked.isEmpty()) << m_prompt.asked.value(0).text.toStdString();
    EXPECT_EQ(gd->state(), dataset::DataSetState::Browse);
    EXPECT_EQ(position(gd), stored);

    // A right-click reaches the page, and no menu opens.
    ASSERT_GT(fennaro::testing::rightClickUntilThePageSees(mapTarget(), mapTarget()->rect().center(),
                                                           [this](const QString& script) { return js(script); }),
              0)
        << "no right-click reached the page";
    EXPECT_FALSE(until([] { return QApplication::activePopupWidget() != nullptr; }, 1000));
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    m_w->pgcMain->setCurrentIndex(pgList);
    EXPECT_EQ(server(QStringLiteral("select EASTING from kardex where id = 3")).toDouble(), 691000.0);
    EXPECT_EQ(server(QStringLiteral("select EASTING from kardex where id = 2")).toDouble(), 690100.0);
}
