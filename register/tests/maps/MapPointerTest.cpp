// The map pointer's logic behind a recorded page: the page it builds, how a
// click becomes a marker event, what the handler stores and refuses; and the
// overview map's statement, colours and circles.
#include "MapPointer.h"
#include "ClientDataSet.h"
#include "Config.h"
#include "OverviewMap.h"
#include "TestDoubles.h"
#include "Utils.h"

#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

using namespace fennaro;
using dataset::ClientDataSet;
using dataset::FieldType;

namespace {

class RecordedPage : public IMapPage {
public:
    QString html;
    QUrl base;
    QStringList scripts;
    bool loadHtml(const QString& h, const QUrl& b) override
    {
        html = h;
        base = b;
        return true;
    }
    void runScript(const QString& s) override { scripts << s; }
    void readInputs(InputsAnswer answer) override { pending << answer; }
    QList<InputsAnswer> pending; // polls not yet answered
};

// The basic data with the three position fields.
std::unique_ptr<ClientDataSet> grundopl(const QVariant& zone, const QVariant& easting, const QVariant& northing)
{
    auto ds = std::make_unique<ClientDataSet>();
    ds->addField(QStringLiteral("UTMZONE"), FieldType::String, 3);
    ds->addField(QStringLiteral("EASTING"), FieldType::Float);
    ds->addField(QStringLiteral("NORTHING"), FieldType::Float);
    ds->createDataSet();
    ds->appendRecord({zone, easting, northing});
    ds->post();
    ds->mergeChangeLog();
    return ds;
}

class MapPointer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QFile ini(dir.filePath(QStringLiteral("fennaro.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Settings]\nMapServiceURL=http://127.0.0.1:8123\n");
        ini.close();
        qputenv("FENNARO_PROGRAM_DIR", dir.path().toUtf8());
        TConfig::FreeInstance();
    }
    void TearDown() override
    {
        TMapPointerHandler::FreeMapPointerHandlerInstance();
        TConfig::FreeInstance();
        qunsetenv("FENNARO_PROGRAM_DIR");
    }
    void open(ClientDataSet* ds)
    {
        TMapPointerContext c;
        c.cdGrundopl = ds;
        c.page = &page;
        c.showCoordText = [this](const QString& t) { coordText = t; };
        TMapPointerHandler::InitialiserForAktuelleGrundOplysninger(c, nullptr);
    }
    // The page's click handler writes the two fields; the poll then reads them.
    void click(double lat, double lng)
    {
        TMapPointerHandler::ExistingInstance().controller().inputsRead(true, QString::number(lat, 'g', 17),
                                                                       QString::number(lng, 'g', 17));
    }

    QTemporaryDir dir;
    RecordedPage page;
    QString coordText = QStringLiteral("untouched");
    ScriptedPrompt prompt;
    ScopedServices services{&prompt};
};

} // namespace

TEST_F(MapPointer, ATrialWithoutPositionShowsTheCountryCentreWithoutMarker)
{
    auto ds = grundopl(QVariant(), QVariant(), QVariant());
    open(ds.get());
    EXPECT_TRUE(page.html.contains(QStringLiteral("new google.maps.LatLng(56.268047, 9.594755)")));
    EXPECT_TRUE(page.html.contains(QStringLiteral("if (false)")));
    EXPECT_TRUE(page.html.contains(QStringLiteral("http://127.0.0.1:8123/maps/api/js?sensor=false&language=da")));
    EXPECT_FALSE(page.html.contains(QLatin1Char('%') + QStringLiteral("MarkerLatitude")));
    EXPECT_EQ(page.base, QUrl(QStringLiteral("http://127.0.0.1:8123")));
    EXPECT_TRUE(coordText.isEmpty());
}

TEST_F(MapPointer, AStoredPositionIsCentreAndMarker)
{
    auto ds = grundopl(QStringLiteral("32"), 536836.16, 6236072.15);
    open(ds.get());
    EXPECT_TRUE(page.html.contains(QStringLiteral("if (true)")));
    EXPECT_TRUE(page.html.contains(QStringLiteral("PutMarkerEx(56.2680")));
    EXPECT_TRUE(coordText.startsWith(QStringLiteral("56.268")));
    EXPECT_TRUE(coordText.contains(QStringLiteral("   9.5947")));
    // Each number in the locale's shortest decimal form: every digit the position has, none rounded away.
    const TMapPointerController& c = TMapPointerHandler::ExistingInstance().controller();
    const QLocale locale;
    EXPECT_EQ(coordText, QStringLiteral("%1   %2 ")
                             .arg(locale.toString(c.MarkerLatitude(), 'f', QLocale::FloatingPointShortest),
                                  locale.toString(c.MarkerLongitude(), 'f', QLocale::FloatingPointShortest)));
    EXPECT_EQ(locale.toDouble(coordText.section(QStringLiteral("   "), 0, 0)), c.MarkerLatitude());

    // The next trial has none: the marker goes, the label empties.
    auto other = grundopl(QVariant(), QVariant(), QVariant());
    open(other.get());
    EXPECT_EQ(page.scripts.last(), QStringLiteral("ClearMarkers()"));
    EXPECT_TRUE(coordText.isEmpty());
}

TEST_F(MapPointer, AClickAnsweredYesStoresWholeMetresInTheBasicData)
{
    auto ds = grundopl(QStringLiteral("32"), 536836.16, 6236072.15);
    open(ds.get());
    prompt.answers.enqueue(PromptButton::Yes);
    click(55.5, 11.9);
    ASSERT_EQ(prompt.asked.size(), 1);
    EXPECT_EQ(ds->state(), dataset::DataSetState::Edit);
    EXPECT_EQ(ds->fieldByName(QStringLiteral("UTMZONE")).asString(), QStringLiteral("32"));
    const double e = ds->fieldByName(QStringLiteral("EASTING")).value().toDouble();
    const double n = ds->fieldByName(QStringLiteral("NORTHING")).value().toDouble();
    EXPECT_EQ(e, std::floor(e));
    EXPECT_EQ(n, std::floor(n));
    double lat = 0, lon = 0;
    EXPECT_TRUE(TMapPointerHandler::ConvertUTM84ToLatitudeLongitude(32, e, n, lat, lon));
    EXPECT_NEAR(lat, 55.5, 1e-4);
    EXPECT_NEAR(lon, 11.9, 1e-4);
    EXPECT_TRUE(coordText.startsWith(QStringLiteral("55.5   11.9")));

    // The same point read again raises nothing more.
    click(55.5, 11.9);
    EXPECT_EQ(prompt.asked.size(), 1);
}

TEST_F(MapPointer, AClickAnsweredNoPutsThePreviousMarkerBackOrClearsIt)
{
    auto ds = grundopl(QStringLiteral("32"), 536836.16, 6236072.15);
    open(ds.get());
    prompt.answers.enqueue(PromptButton::No);
    click(55.5, 11.9);
    // The marker and the page's hidden fields go back to the stored position.
    EXPECT_TRUE(page.scripts.last().startsWith(QStringLiteral("PutMarkerEx(56.268")));
    EXPECT_EQ(ds->state(), dataset::DataSetState::Browse);
    // The same point clicked again is asked about again, and Yes stores it.
    prompt.answers.enqueue(PromptButton::Yes);
    click(55.5, 11.9);
    EXPECT_EQ(prompt.asked.size(), 2);
    EXPECT_EQ(ds->state(), dataset::DataSetState::Edit);
    ds->cancel();

    TMapPointerHandler::FreeMapPointerHandlerInstance();
    auto none = grundopl(QVariant(), QVariant(), QVariant());
    open(none.get());
    prompt.answers.enqueue(PromptButton::No);
    click(55.5, 11.9);
    EXPECT_EQ(page.scripts.last(), QStringLiteral("ClearMarkers()"));
    EXPECT_TRUE(none->fieldByName(QStringLiteral("UTMZONE")).isNull());
    prompt.answers.enqueue(PromptButton::No);
    click(55.5, 11.9);
    EXPECT_EQ(prompt.asked.size(), 4) << "the refused point clicked again was not asked about";
}

TEST_F(MapPointer, PositionsThatAreNoneAreRefusedWithAReason)
{
    // A click beyond what UTM covers is refused, and nothing is stored.
    auto ds = grundopl(QStringLiteral("32"), 536836.16, 6236072.15);
    open(ds.get());
    click(85.2, 10.0);
    ASSERT_EQ(prompt.asked.size(), 1);
    EXPECT_EQ(prompt.asked.first().kind, PromptKind::Warning);
    EXPECT_EQ(ds->state(), dataset::DataSetState::Browse);
    EXPECT_EQ(ds->fieldByName(QStringLiteral("UTMZONE")).asString(), QStringLiteral("32"));

    // A stored zone outside 1..60 shows no position, and says why.
    auto bad = grundopl(QStringLiteral("61"), 500000, 6000000);
    open(bad.get());
    EXPECT_EQ(page.scripts.last(), QStringLiteral("ClearMarkers()"));
    EXPECT_TRUE(coordText.contains(QStringLiteral("61"))) << coordText.toStdString();
}

TEST(OverviewMap, StatementColoursAndCircles)
{
    EXPECT_TRUE(overviewmap::positionsStatement(true, false)
                    .endsWith(QStringLiteral(" where IndevaerendeAar = 1 and ForrigeAar = 0")));
    EXPECT_TRUE(overviewmap::positionsStatement(false, true)
                    .endsWith(QStringLiteral(" where ForrigeAar = 1 and IndevaerendeAar = 0")));
    EXPECT_EQ(overviewmap::colourText(0xFF8000), QStringLiteral("\"#FF8000\""));
    EXPECT_EQ(overviewmap::colourText(255), QStringLiteral("\"#0000FF\""));
    EXPECT_EQ(overviewmap::colourText(0), QStringLiteral("\"#000000\""));

    ClientDataSet rows;
    for (const char* name : {"kardex_id", "UTMZONE", "EASTING", "NORTHING", "tvk_nr", "MapMarkerColor"})
        rows.addField(QString::fromLatin1(name), FieldType::Integer);
    rows.createDataSet();
    rows.appendRecord({1, 32, 536836, 6236072, 11, 0xFF8000});
    rows.appendRecord({2, 0, 536836, 6236072, 11, 0xFF8000}); // no position
    rows.appendRecord({3, 61, 536836, 6236072, 11, 0xFF8000});
    rows.appendRecord({4, 33, 350000, 6200000, 12, 255});
    const QStringList scripts = overviewmap::markerScripts(rows);
    ASSERT_EQ(scripts.size(), 2);
    EXPECT_TRUE(scripts[0].startsWith(QStringLiteral("PutMarker(56.268")));
    EXPECT_TRUE(scripts[0].endsWith(QStringLiteral(", \"#FF8000\", \"\")")));
    EXPECT_TRUE(scripts[1].endsWith(QStringLiteral(", \"#0000FF\", \"\")")));
}

// A poll the page answers after a typed position was shown reports the old place: it is no click, asks
// nothing and leaves the typed position alone.
TEST_F(MapPointer, AnAnswerReadBeforeATypedPositionIsNoClick)
{
    auto ds = grundopl(QStringLiteral("32"), 536836.16, 6236072.15);
    open(ds.get());
    TMapPointerController& c = TMapPointerHandler::ExistingInstance().controller();
    const QString oldLat = QString::number(c.MarkerLatitude(), 'g', 17);
    const QString oldLng = QString::number(c.MarkerLongitude(), 'g', 17);
    c.poll();
    ASSERT_EQ(page.pending.size(), 1);
    ds->edit();
    ds->fieldByName(QStringLiteral("EASTING")).setValue(546836.0);
    TMapPointerHandler::ExistingInstance().HandleMapEditExit();
    const double typedLat = c.MarkerLatitude();
    page.pending.takeFirst()(true, oldLat, oldLng);
    EXPECT_TRUE(prompt.asked.isEmpty());
    EXPECT_EQ(ds->fieldByName(QStringLiteral("EASTING")).value().toDouble(), 546836.0);
    EXPECT_EQ(c.MarkerLatitude(), typedLat);
    // The next poll reads the page as it is now, and a real click still counts.
    c.poll();
    ASSERT_EQ(page.pending.size(), 1);
    prompt.answers.enqueue(PromptButton::No);
    page.pending.takeFirst()(true, QStringLiteral("55.5"), QStringLiteral("11.9"));
    EXPECT_EQ(prompt.asked.size(), 1);
}

// The page made anew (a reload) shows the position it was first made with, which may be another
// trial's. Nothing read meanwhile is a click: the program's position goes back on the page, no poll
// runs while it loads, and an answer asked for before is not taken.
TEST_F(MapPointer, APageMadeAnewGetsTheShownPositionBackAndAsksNothing)
{
    auto first = grundopl(QStringLiteral("32"), 690100.0, 6170100.0);
    open(first.get());
    page.onLoadStarted(); // the program's own load
    page.onLoadFinished(true);
    auto shown = grundopl(QStringLiteral("32"), 691000.0, 6171000.0);
    open(shown.get());
    TMapPointerController& c = TMapPointerHandler::ExistingInstance().controller();
    const double lat = c.MarkerLatitude(), lng = c.MarkerLongitude();
    double firstLat = 0, firstLng = 0;
    TMapPointerHandler::ConvertUTM84ToLatitudeLongitude(32, 690100.0, 6170100.0, firstLat, firstLng);
    c.poll();
    ASSERT_EQ(page.pending.size(), 1);

    page.onLoadStarted();
    c.poll();
    EXPECT_EQ(page.pending.size(), 1) << "no read of a page being made";
    page.scripts.clear();
    page.onLoadFinished(true);
    ASSERT_FALSE(page.scripts.isEmpty());
    EXPECT_TRUE(page.scripts.last().startsWith(QStringLiteral("PutMarkerEx(%1,").arg(TUtils::FloatToStrDot(lat))))
        << page.scripts.last().toStdString();
    // The answer asked for before the reload holds the first trial's position: no click.
    page.pending.takeFirst()(true, QString::number(firstLat, 'g', 17), QString::number(firstLng, 'g', 17));
    c.poll();
    ASSERT_EQ(page.pending.size(), 1);
    page.pending.takeFirst()(true, TUtils::FloatToStrDot(lat), TUtils::FloatToStrDot(lng));
    EXPECT_TRUE(prompt.asked.isEmpty());
    EXPECT_EQ(shown->state(), dataset::DataSetState::Browse);
    EXPECT_EQ(shown->fieldByName(QStringLiteral("EASTING")).value().toDouble(), 691000.0);
    // A real click afterwards is asked about.
    prompt.answers.enqueue(PromptButton::No);
    click(55.5, 11.9);
    EXPECT_EQ(prompt.asked.size(), 1);
}

// A field of the position left by the click on the map: the map follows the stored position only where
// the page's fields still hold what the program last knew, so a click the page took first stays there
// and is asked about.
TEST_F(MapPointer, LeavingAFieldKeepsAClickThePageTookFirst)
{
    auto ds = grundopl(QStringLiteral("32"), 536836.16, 6236072.15);
    open(ds.get());
    TMapPointerController& c = TMapPointerHandler::ExistingInstance().controller();
    const QString knownLat = TUtils::FloatToStrDot(c.MarkerLatitude());
    page.scripts.clear();
    TMapPointerHandler::ExistingInstance().HandleMapEditExit();
    ASSERT_EQ(page.scripts.size(), 1);
    const QString& script = page.scripts.first();
    EXPECT_TRUE(script.contains(QStringLiteral("same('LatValue', %1)").arg(knownLat))) << script.toStdString();
    EXPECT_TRUE(script.contains(QStringLiteral("PutMarkerEx("))) << script.toStdString();
    // The page took a click before the script ran: the script wrote nothing, and the next read asks.
    c.poll();
    prompt.answers.enqueue(PromptButton::No);
    page.pending.takeFirst()(true, QStringLiteral("55.5"), QStringLiteral("11.9"));
    EXPECT_EQ(prompt.asked.size(), 1);
    EXPECT_EQ(ds->state(), dataset::DataSetState::Browse);
}
