#pragma once
// Conversion between UTM (WGS84) and latitude/longitude, with the Transverse
// Mercator series to the eighth order. Plain functions on two small records;
// the OK fields report whether a result was written.

namespace fennaro {

struct TrecLatLon {
    double Lat = 0; // degrees north positive (radians inside the series functions)
    double Lon = 0; // degrees east positive (radians inside the series functions)
    bool OK = false;
};

struct TrecUTM {
    double X = 0;   // easting in metres
    double Y = 0;   // northing in metres; negative for a southern position
    int fuseau = 0; // zone 1..60
    bool southhemi = false;
    char CharLat = ' ';
    bool OK = false;
};

namespace utm {
double ArcLengthOfMeridian(double phi);
double UTMCentralMeridian(int fuseau);
double FootpointLatitude(double y);
void MapLatLonToXY(const TrecLatLon& latLon, double lambda0, TrecUTM& utm);
void MapXYToLatLon(const TrecUTM& utm, double lambda0, TrecLatLon& philambda);
int LatLonToUTMXY(const TrecLatLon& latLon, TrecUTM& utm);
void UTMXYToLatLon(const TrecUTM& utm, TrecLatLon& latlon);
bool Limits(const TrecLatLon& latLon);
char CharLat(const TrecLatLon& latLon);
} // namespace utm

// Degrees in, metres out. Outside the limits (-80..84 latitude) only OK is
// written (false). A southern position gets southhemi and a negative northing,
// which is how it is stored and how UTM_TO_Lat_Lon recognises it.
void LatLon_TO_UTM(const TrecLatLon& latLon, TrecUTM& utm);
// Metres in, degrees out. A zone outside 1..60 writes only OK (false); a
// result outside the limits or outside the zone gives OK false, the position
// still returned in the latter case.
void UTM_TO_Lat_Lon(const TrecUTM& utm, TrecLatLon& latlon);

} // namespace fennaro
