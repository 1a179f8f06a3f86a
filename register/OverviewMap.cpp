/*
 * Builds the overview map page and the rows it shows. pageHtml fills the page template's
 * placeholders, and positionsStatement gives the SQL that fetches the positions. markerScripts
 * turns each fetched row into a script call that draws a circle on the loaded page. The statement
 * selects UTMZONE, EASTING, NORTHING and MapMarkerColor, and markerScripts reads those columns
 * back by name, so the two must keep the same column names.
 */
#include "OverviewMap.h"

#include "ClientDataSet.h"
#include "MapPointer.h"
#include "Utils.h"

namespace fennaro::overviewmap {

namespace {

// The page template. %MapService% appears both in the Content-Security-Policy and in the script
// address, and the two initial-position placeholders set the map's centre; pageHtml replaces all
// of them. PutMarker draws a circle of radius 5000 with the given fill colour and keeps it in
// markersArray.
const char* const kOverviewTemplate = R"HTML(<!DOCTYPE html>
<html>
<head>
<meta charset="utf-8">
<meta name="viewport" content="initial-scale=1.0, user-scalable=yes">
<meta http-equiv="Content-Security-Policy" content="default-src %MapService% 'unsafe-inline'; img-src %MapService% data:">
<style type="text/css">
  html { height: 100% }
  body { height: 100%; margin: 0; padding: 0 }
</style>
<script type="text/javascript" src="%MapService%/maps/api/js?sensor=false&language=en"></script>
<script type="text/javascript">
  var geocoder;
  var map;
  var markersArray = [];

  function initialize() {
    geocoder = new google.maps.Geocoder();
    var latlng = new google.maps.LatLng(%InitialLatitude%, %InitialLongitude%);
    var myOptions = {
      zoom: 7,
      center: latlng,
      mapTypeId: google.maps.MapTypeId.HYBRID,
      streetViewControl: false
    };
    map = new google.maps.Map(document.getElementById("map_canvas"), myOptions);
  }

  function PutMarker(Lat, Lang, Color) {
    var circle = new google.maps.Circle({
      center: new google.maps.LatLng(Lat, Lang),
      radius: 5000,
      strokeColor: "#000000",
      strokeOpacity: 0.5,
      strokeWeight: 1.0,
      fillColor: Color,
      fillOpacity: 0.25,
      map: map
    });
    markersArray.push(circle);
  }
</script>
</head>
<body onload="initialize()">
  <div id="map_canvas" style="width:100%; height:100%"></div>
  <div id="latlong">
    <input type="hidden" id="LatValue">
    <input type="hidden" id="LngValue">
  </div>
</body>
</html>
)HTML";

} // namespace

// Each flag that is set appends its own where clause. With neither flag set there is no filter, so
// every row of KardexCoord_View is selected.
QString positionsStatement(bool indevaerendeAar, bool forrigeAar)
{
    QString sql = QStringLiteral(
        "SELECT kardex_id, [UTMZONE], [EASTING], [NORTHING], [tvk_nr], MapMarkerColor FROM KardexCoord_View");
    if (indevaerendeAar) sql += QStringLiteral(" where IndevaerendeAar = 1 and ForrigeAar = 0");
    if (forrigeAar) sql += QStringLiteral(" where ForrigeAar = 1 and IndevaerendeAar = 0");
    return sql;
}

QString pageHtml(const QUrl& service)
{
    QString html = QString::fromUtf8(kOverviewTemplate);
    // Path, query and fragment are dropped so the placeholder gets only scheme, host and port. The
    // template appends /maps/api/js itself, and the policy needs the bare origin.
    html.replace(QStringLiteral("%MapService%"),
                 service.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment).toString());
    html.replace(QStringLiteral("%InitialLatitude%"), TUtils::FloatToStrDot(kInitialLatitude));
    html.replace(QStringLiteral("%InitialLongitude%"), TUtils::FloatToStrDot(kInitialLongitude));
    return html;
}

// Only the low 24 bits are kept, written as upper-case hex and padded on the left with zeros. For
// example, 255 gives "#0000FF" together with its double quotes.
QString colourText(qint64 colour)
{
    // Six digits always: "#FF" would be no colour at all.
    return QStringLiteral("\"#%1\"").arg(QString::number(colour & 0xFFFFFF, 16).toUpper(), 6, QLatin1Char('0'));
}

QStringList markerScripts(dataset::ClientDataSet& positions)
{
    QStringList scripts;
    // Rewinds to the first row; the loop below leaves the data set at its end.
    positions.first();
    while (!positions.eof()) {
        const int zone = positions.fieldByName(QStringLiteral("UTMZONE")).asInteger();
        double lat = 0, lon = 0;
        // UTM zones run from 1 to 60. A row outside that range gives no script, so the list can be
        // shorter than the row count.
        if (zone >= 1 && zone <= 60) {
            TMapPointerHandler::ConvertUTM84ToLatitudeLongitude(
                zone, positions.fieldByName(QStringLiteral("EASTING")).asInteger(),
                positions.fieldByName(QStringLiteral("NORTHING")).asInteger(), lat, lon);
            // Easting and northing are read as integers and converted to latitude and longitude
            // before they are formatted into the call.
            scripts << QStringLiteral("PutMarker(%1,%2, %3, \"\")")
                           .arg(TUtils::FloatToStrDot(lat), TUtils::FloatToStrDot(lon),
                                colourText(
                                    positions.fieldByName(QStringLiteral("MapMarkerColor")).value().toLongLong()));
        }
        positions.next();
    }
    return scripts;
}

} // namespace fennaro::overviewmap
