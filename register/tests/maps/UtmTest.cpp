// UTM/WGS84 conversion: the reference values, the limits and band letters,
// round trips on both hemispheres, and agreement with GeographicLib's exact
// Transverse Mercator (an independent reference, used only here).
#include "UTM_WGS84.h"

#include <GeographicLib/TransverseMercatorExact.hpp>
#include <gtest/gtest.h>

#include <cmath>

using namespace fennaro;

namespace {

// Converts one position and hands back the whole record; when the position is out of range only OK
// is set, so the other fields keep their default values.
TrecUTM toUtm(double lat, double lon)
{
    TrecUTM u;
    LatLon_TO_UTM(TrecLatLon{lat, lon, false}, u);
    return u;
}

TrecLatLon toLatLon(int zone, double x, double y)
{
    TrecUTM u;
    u.fuseau = zone;
    u.X = x;
    u.Y = y;
    // Starts at -999 so a test can tell whether the conversion wrote a latitude at all, as the
    // zone loop below checks.
    TrecLatLon l{-999, -999, false};
    UTM_TO_Lat_Lon(u, l);
    return l;
}

} // namespace

TEST(Utm, ReferencePositionToTheMillimetreAndBack)
{
    const TrecUTM u = toUtm(56.268047, 9.594755);
    ASSERT_TRUE(u.OK);
    EXPECT_EQ(u.fuseau, 32);
    EXPECT_EQ(u.CharLat, 'V');
    EXPECT_FALSE(u.southhemi);
    // The expected figures have two decimals, so 0.005 metres accepts any result that rounds to
    // them.
    EXPECT_NEAR(u.X, 536836.16, 0.005);
    EXPECT_NEAR(u.Y, 6236072.15, 0.005);
    const TrecLatLon back = toLatLon(32, u.X, u.Y);
    EXPECT_TRUE(back.OK);
    EXPECT_NEAR(back.Lat, 56.268047, 1e-9);
    EXPECT_NEAR(back.Lon, 9.594755, 1e-9);
}

TEST(Utm, ZonesMeridianAndEdges)
{
    // Exactly 12 degrees east falls in zone 33 and just below it in 32, so a zone's western edge
    // belongs to that zone.
    EXPECT_EQ(toUtm(55, 12.0).fuseau, 33);
    EXPECT_EQ(toUtm(55, 11.999999).fuseau, 32);
    EXPECT_EQ(toUtm(55, -180).fuseau, 1);
    // 180 is the eastern edge of zone 60, and converts back inside it.
    const TrecUTM east = toUtm(10, 180);
    ASSERT_TRUE(east.OK);
    EXPECT_EQ(east.fuseau, 60);
    const TrecLatLon back = toLatLon(60, east.X, east.Y);
    EXPECT_TRUE(back.OK);
    EXPECT_NEAR(back.Lon, 180, 1e-8);

    const TrecLatLon centre = toLatLon(32, 500000, 0);
    EXPECT_TRUE(centre.OK);
    EXPECT_NEAR(centre.Lat, 0, 1e-12);
    EXPECT_NEAR(centre.Lon, 9.00000025, 1e-8); // the meridian is held in single precision
}

TEST(Utm, LimitsZonesAndOutsideResults)
{
    EXPECT_TRUE(toUtm(84, 10).OK);
    EXPECT_FALSE(toUtm(84.0001, 10).OK);
    EXPECT_TRUE(toUtm(-80, 10).OK);
    EXPECT_FALSE(toUtm(-80.0001, 10).OK);
    // 180 itself is accepted, but anything past it is refused.
    EXPECT_FALSE(toUtm(10, 180.0001).OK);

    // Outside the limits nothing but OK is written.
    TrecUTM u;
    u.X = 1;
    u.Y = 2;
    u.fuseau = 7;
    LatLon_TO_UTM(TrecLatLon{85, 10, false}, u);
    EXPECT_FALSE(u.OK);
    EXPECT_EQ(u.X, 1);
    EXPECT_EQ(u.Y, 2);
    EXPECT_EQ(u.fuseau, 7);

    // Zones 0, 61 and -1 lie outside 1..60, so nothing is written and the latitude keeps its -999
    // marker.
    for (int zone : {0, 61, -1}) {
        const TrecLatLon l = toLatLon(zone, 500000, 6000000);
        EXPECT_FALSE(l.OK) << zone;
        EXPECT_EQ(l.Lat, -999) << zone;
    }
    // Far west of zone 32: the position is returned, but flagged.
    const TrecLatLon west = toLatLon(32, 150000, 7800000);
    EXPECT_FALSE(west.OK);
    EXPECT_NEAR(west.Lat, 70.07, 0.01);
    EXPECT_NEAR(west.Lon, -0.23, 0.01);
}

TEST(Utm, BandLetters)
{
    const struct {
        double lat;
        char band;
    } cases[] = {{-80, 'C'},  {-72.5, 'C'}, {-65, 'D'}, {-0.5, 'M'}, {0, 'N'},
                 {7.99, 'N'}, {8, 'P'},     {56, 'V'},  {80, 'X'},   {84, 'X'}};
    for (const auto& c : cases)
        EXPECT_EQ(utm::CharLat(TrecLatLon{c.lat, 0, false}), c.band) << c.lat;
}

TEST(Utm, RoundTripsNorthAndSouth)
{
    // Latitude runs from -79.5 to 83.3 in steps of 3.7 and longitude from -179.5 to 179.7, so
    // every point stays inside the limits tested above.
    for (double lat = -79.5; lat <= 83.5; lat += 3.7) {
        for (double lon = -179.5; lon < 180; lon += 7.3) {
            const TrecUTM u = toUtm(lat, lon);
            ASSERT_TRUE(u.OK);
            EXPECT_EQ(u.southhemi, lat < 0);
            EXPECT_EQ(u.Y < 0, lat < 0) << "a southern northing is stored negative";
            const TrecLatLon back = toLatLon(u.fuseau, u.X, u.Y);
            EXPECT_TRUE(back.OK) << lat << " " << lon;
            EXPECT_NEAR(back.Lat, lat, 1e-8) << lat << " " << lon;
            EXPECT_NEAR(back.Lon, lon, 1e-8) << lat << " " << lon;
        }
    }
}

TEST(Utm, AgreesWithGeographicLibInsideEveryZone)
{
    // The same ellipsoid, scale and central meridian (the single-precision
    // one), so what remains is the difference between the two series.
    const double a = 6378137.0, b = 6356752.314;
    // The second argument is the flattening taken from the two semi-axes; 0.9996 is the UTM scale
    // on the central meridian.
    const GeographicLib::TransverseMercatorExact tm(a, (a - b) / a, 0.9996);
    double worst = 0;
    for (int zone = 1; zone <= 60; ++zone) {
        // The central meridian comes back in radians and is turned into degrees here, so both
        // sides use the same value.
        const double lon0 = utm::UTMCentralMeridian(zone) * 57.295779513082320877;
        for (double lat = -79.0; lat <= 83.0; lat += 9.7) {
            for (double dl = -2.9; dl <= 2.9; dl += 1.45) {
                // 6 × zone − 183 is the zone's centre, e.g. 9 for zone 32; the offsets of ±2.9
                // keep each point inside the 6-degree zone.
                const double lon = 6.0 * zone - 183 + dl;
                const TrecUTM u = toUtm(lat, lon);
                ASSERT_TRUE(u.OK);
                ASSERT_EQ(u.fuseau, zone);
                double x = 0, y = 0;
                // The reference gives a negative y south of the equator, so 10,000,000 is added to
                // it. The tested code stores the southern northing as a negative number, so its
                // absolute value is compared: for y = -1,105,000 the reference gives 8,895,000,
                // and u.Y should be -8,895,000.
                tm.Forward(lon0, lat, lon, x, y);
                x += 500000;
                if (y < 0) y += 10000000;
                const double dx = std::fabs(u.X - x), dy = std::fabs(std::fabs(u.Y) - y);
                worst = std::max({worst, dx, dy});
                EXPECT_LT(dx, 0.001) << zone << " " << lat << " " << lon;
                EXPECT_LT(dy, 0.001) << zone << " " << lat << " " << lon;
            }
        }
    }
    // Records the largest gap in metres in the test's output, so it can be read even when every
    // check passes.
    RecordProperty("worstMetres", std::to_string(worst));
}
