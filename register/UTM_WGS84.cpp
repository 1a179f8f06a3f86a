/*
 * Converts between WGS84 latitude/longitude in degrees and UTM easting/northing in metres.
 * LatLon_TO_UTM checks the limits, picks the band letter and zone, turns degrees into radians and
 * hands them to LatLonToUTMXY, which runs the forward Transverse Mercator series around the zone's
 * central meridian and then applies the scale factor and false origins. UTM_TO_Lat_Lon undoes
 * these steps in reverse order through UTMXYToLatLon, the footpoint latitude and the inverse
 * series. Between the two public functions a southern position travels as a negative northing.
 * Both directions take the meridian from UTMCentralMeridian.
 */
#include "UTM_WGS84.h"

#include <cmath>

namespace fennaro {

namespace {

using Real = long double; // intermediates in extended precision, stored as doubles

// Semi-major and semi-minor axes of the WGS84 ellipsoid in metres.
constexpr Real kA = 6378137.0L;
constexpr Real kB = 6356752.314L;
constexpr Real kN = 0.0016792204056686158L;
// kHalfAxes equals (kA + kB) / 2; meridianAlpha scales it into the leading coefficient of the
// meridian arc series.
constexpr Real kHalfAxes = 6367444.657L;
// Second eccentricity squared, derived from the two axes; nu2 and nuf2 in the series are this
// times the squared cosine of the latitude.
constexpr Real kEp2 = (kA * kA - kB * kB) / (kB * kB);
// UTM scale factor on the central meridian, then the false easting and false northing; the false
// northing is only added or removed for southern positions.
constexpr Real kScale = 0.9996L;
constexpr Real kFalseEasting = 500000.0L;
constexpr Real kFalseNorthing = 10000000.0L;
constexpr Real kDegToRad = 0.017453292519943295769L;
constexpr Real kRadToDeg = 57.295779513082320877L;

// Leading coefficient shared by ArcLengthOfMeridian and FootpointLatitude, so the forward arc and
// its inverse use the same scale.
Real meridianAlpha()
{
    return kHalfAxes * (1 + kN * kN / 4 + std::pow(kN, 4) / 64);
}

} // namespace

namespace utm {

// Meridian arc length in metres from the equator to latitude phi in radians, as a series in sines
// of even multiples of phi; the result is rounded to double before MapLatLonToXY adds its own
// terms.
double ArcLengthOfMeridian(double phiIn)
{
    const Real phi = phiIn;
    const Real n = kN;
    const Real beta = -3 * n / 2 + 9 * std::pow(n, 3) / 16 - 3 * std::pow(n, 5) / 32;
    const Real gamma = 15 * n * n / 16 - 15 * std::pow(n, 4) / 32;
    const Real delta = -35 * std::pow(n, 3) / 48 + 105 * std::pow(n, 5) / 256;
    const Real epsilon = 315 * std::pow(n, 4) / 512;
    return static_cast<double>(meridianAlpha() * (phi + beta * std::sin(2 * phi) + gamma * std::sin(4 * phi) +
                                                  delta * std::sin(6 * phi) + epsilon * std::sin(8 * phi)));
}

// Zone z has its central meridian at 6z − 183 degrees, returned in radians: zone 33 gives 15°.
double UTMCentralMeridian(int fuseau)
{
    // Held in single precision on purpose: stored positions were computed so,
    // and both directions must use the same meridian to convert back exactly.
    const float meridian = static_cast<float>((6.0L * fuseau - 183.0L) * kDegToRad);
    return static_cast<double>(meridian);
}

// Inverse of ArcLengthOfMeridian: the latitude in radians whose meridian arc is y metres, starting
// from y divided by the same coefficient and corrected by its own sine series.
double FootpointLatitude(double yIn)
{
    const Real n = kN;
    const Real y = yIn / meridianAlpha();
    const Real beta = 3 * n / 2 - 27 * std::pow(n, 3) / 32 + 269 * std::pow(n, 5) / 512;
    const Real gamma = 21 * n * n / 16 - 55 * std::pow(n, 4) / 32;
    const Real delta = 151 * std::pow(n, 3) / 96 - 417 * std::pow(n, 5) / 128;
    const Real epsilon = 1097 * std::pow(n, 4) / 512;
    return static_cast<double>(y + beta * std::sin(2 * y) + gamma * std::sin(4 * y) + delta * std::sin(6 * y) +
                               epsilon * std::sin(8 * y));
}

// Forward series for radians around central meridian lambda0: X sums the odd powers of the
// longitude difference, Y the meridian arc plus the even powers. Both come out as unscaled metres
// without false origins, and a southern latitude gives a negative Y.
void MapLatLonToXY(const TrecLatLon& latLon, double lambda0, TrecUTM& utm)
{
    const Real phi = latLon.Lat;
    const Real l = static_cast<Real>(latLon.Lon) - lambda0;
    const Real c = std::cos(phi);
    const Real nu2 = kEp2 * c * c;
    const Real N = kA * kA / (kB * std::sqrt(1 + nu2));
    const Real t = std::tan(phi);
    const Real t2 = t * t;
    const Real l3 = 1 - t2 + nu2;
    const Real l4 = 5 - t2 + 9 * nu2 + 4 * nu2 * nu2;
    const Real l5 = 5 - 18 * t2 + t2 * t2 + 14 * nu2 - 58 * t2 * nu2;
    const Real l6 = 61 - 58 * t2 + t2 * t2 + 270 * nu2 - 330 * t2 * nu2;
    const Real l7 = 61 - 479 * t2 + 179 * t2 * t2 - t2 * t2 * t2;
    const Real l8 = 1385 - 3111 * t2 + 543 * t2 * t2 - t2 * t2 * t2;
    const Real x = N * c * l + N / 6 * std::pow(c, 3) * l3 * std::pow(l, 3) +
                   N / 120 * std::pow(c, 5) * l5 * std::pow(l, 5) + N / 5040 * std::pow(c, 7) * l7 * std::pow(l, 7);
    const Real y = ArcLengthOfMeridian(latLon.Lat) + t / 2 * N * c * c * l * l +
                   t / 24 * N * std::pow(c, 4) * l4 * std::pow(l, 4) +
                   t / 720 * N * std::pow(c, 6) * l6 * std::pow(l, 6) +
                   t / 40320 * N * std::pow(c, 8) * l8 * std::pow(l, 8);
    utm.X = static_cast<double>(x);
    utm.Y = static_cast<double>(y);
}

// Inverse series. From the footpoint latitude of Y, the latitude gets the even powers of X and the
// longitude the odd powers, added to lambda0; both come out in radians. X and Y must already be
// unscaled and without false origins.
void MapXYToLatLon(const TrecUTM& utm, double lambda0, TrecLatLon& philambda)
{
    const Real x = utm.X;
    const Real phif = FootpointLatitude(utm.Y);
    const Real cf = std::cos(phif);
    const Real nuf2 = kEp2 * cf * cf;
    const Real Nf = kA * kA / (kB * std::sqrt(1 + nuf2));
    const Real tf = std::tan(phif);
    const Real tf2 = tf * tf;
    const Real tf4 = tf2 * tf2;
    const Real x1 = 1 / (Nf * cf);
    const Real x2 = tf / (2 * std::pow(Nf, 2));
    const Real x3 = 1 / (6 * std::pow(Nf, 3) * cf);
    const Real x4 = tf / (24 * std::pow(Nf, 4));
    const Real x5 = 1 / (120 * std::pow(Nf, 5) * cf);
    const Real x6 = tf / (720 * std::pow(Nf, 6));
    const Real x7 = 1 / (5040 * std::pow(Nf, 7) * cf);
    const Real x8 = tf / (40320 * std::pow(Nf, 8));
    const Real p2 = -1 - nuf2;
    const Real p3 = -1 - 2 * tf2 - nuf2;
    const Real p4 = 5 + 3 * tf2 + 6 * nuf2 - 6 * tf2 * nuf2 - 3 * nuf2 * nuf2 - 9 * tf2 * nuf2 * nuf2;
    const Real p5 = 5 + 28 * tf2 + 24 * tf4 + 6 * nuf2 + 8 * tf2 * nuf2;
    const Real p6 = -61 - 90 * tf2 - 45 * tf4 - 107 * nuf2 + 162 * tf2 * nuf2;
    const Real p7 = -61 - 662 * tf2 - 1320 * tf4 - 720 * tf4 * tf2;
    const Real p8 = 1385 + 3633 * tf2 + 4095 * tf4 + 1575 * tf4 * tf2;
    philambda.Lat = static_cast<double>(phif + x2 * p2 * x * x + x4 * p4 * std::pow(x, 4) + x6 * p6 * std::pow(x, 6) +
                                        x8 * p8 * std::pow(x, 8));
    philambda.Lon = static_cast<double>(lambda0 + x1 * x + x3 * p3 * std::pow(x, 3) + x5 * p5 * std::pow(x, 5) +
                                        x7 * p7 * std::pow(x, 7));
}

// Reads utm.fuseau, so the zone must be set first. X is then scaled and raised by 500000 m, and Y
// is scaled; a negative Y is raised by the false northing, so a scaled −1000000 becomes 9000000.
int LatLonToUTMXY(const TrecLatLon& latLon, TrecUTM& utm)
{
    MapLatLonToXY(latLon, UTMCentralMeridian(utm.fuseau), utm);
    utm.X = static_cast<double>(static_cast<Real>(utm.X) * kScale + kFalseEasting);
    utm.Y = static_cast<double>(static_cast<Real>(utm.Y) * kScale);
    if (utm.Y < 0) utm.Y = static_cast<double>(static_cast<Real>(utm.Y) + kFalseNorthing);
    return utm.fuseau;
}

// Reverses LatLonToUTMXY on a copy. The false easting comes off X, the false northing comes off Y
// only when southhemi is set, and both are divided by the scale factor before the inverse series.
void UTMXYToLatLon(const TrecUTM& utm, TrecLatLon& latlon)
{
    TrecUTM unscaled = utm;
    unscaled.X = static_cast<double>((static_cast<Real>(utm.X) - kFalseEasting) / kScale);
    Real y = utm.Y;
    if (utm.southhemi) y -= kFalseNorthing;
    unscaled.Y = static_cast<double>(y / kScale);
    MapXYToLatLon(unscaled, UTMCentralMeridian(utm.fuseau), latlon);
}

// Inclusive bounds in degrees; the band letters cover latitudes −80 to 84.
bool Limits(const TrecLatLon& latLon)
{
    return latLon.Lat >= -80 && latLon.Lat <= 84 && latLon.Lon >= -180 && latLon.Lon <= 180;
}

char CharLat(const TrecLatLon& latLon)
{
    const int d = static_cast<int>(std::floor(std::fabs(latLon.Lat / 8)));
    if (latLon.Lat < 0) {
        int i = 9 - d;
        if (i < 0) i = 0;
        char c = static_cast<char>('C' + i);
        if (c > 'H') ++c;
        return c;
    }
    int i = d;
    if (i > 9) i = 9;
    char c = static_cast<char>('N' + i);
    if (c > 'N') ++c;
    return c;
}

} // namespace utm

void LatLon_TO_UTM(const TrecLatLon& latLon, TrecUTM& utm)
{
    utm.OK = utm::Limits(latLon);
    if (!utm.OK) return;
    utm.CharLat = utm::CharLat(latLon);
    // Longitude 180 is the eastern edge of zone 60, not a zone 61.
    utm.fuseau = static_cast<int>(std::floor((latLon.Lon + 180) / 6)) + 1;
    // Longitude 12.5 gives floor(192.5 / 6) + 1 = zone 33; longitude 180 gives 61, clamped here.
    if (utm.fuseau > 60) utm.fuseau = 60;
    TrecLatLon radians;
    radians.Lat = static_cast<double>(latLon.Lat * kDegToRad);
    radians.Lon = static_cast<double>(latLon.Lon * kDegToRad);
    // LatLonToUTMXY reads the utm.fuseau set above, so that assignment must come first.
    utm::LatLonToUTMXY(radians, utm);
    utm.southhemi = latLon.Lat < 0;
    // LatLonToUTMXY already added the false northing; negating the result marks the position as
    // southern, so a northing of 9000000 is stored as −9000000.
    if (utm.southhemi) utm.Y = -utm.Y;
}

void UTM_TO_Lat_Lon(const TrecUTM& utm, TrecLatLon& latlon)
{
    latlon.OK = utm.fuseau >= 1 && utm.fuseau <= 60;
    if (!latlon.OK) return;
    // A negative northing is how a southern position is stored.
    TrecUTM in = utm;
    // Negating restores the false-northing form and sets southhemi, so UTMXYToLatLon subtracts the
    // 10000000 again.
    if (in.Y < 0) {
        in.Y = -in.Y;
        in.southhemi = true;
    }
    utm::UTMXYToLatLon(in, latlon);
    // Limits and the zone test compare degrees, so the conversion must happen before them.
    latlon.Lat = static_cast<double>(latlon.Lat * kRadToDeg);
    latlon.Lon = static_cast<double>(latlon.Lon * kRadToDeg);
    latlon.OK = utm::Limits(latlon);
    if (!latlon.OK) return;
    // Zone z spans 6z − 186 to 6z − 180 degrees inclusive, so zone 33 accepts longitudes 12 to 18.
    // An easting far outside its zone is refused, though latlon still holds the computed position.
    latlon.OK = latlon.Lon >= 6.0 * utm.fuseau - 186 && latlon.Lon <= 6.0 * utm.fuseau - 180;
}

} // namespace fennaro
