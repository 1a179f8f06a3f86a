/*
 * Shows a trial's position on a map in an embedded browser page and writes a clicked point back to
 * the basic data as UTM. The controller fills the HTML template, loads it, and on a timer reads
 * the page's hidden LatValue/LngValue fields; a reading that changed since the last one and
 * differs from the held marker fires OnMarker. The handler, kept as one module-wide instance,
 * turns the dataset's UTMZONE/EASTING/NORTHING into latitude and longitude for the map, and on a
 * click checks read-only state, UTM limits and a confirmation before converting back and storing.
 * The counter m_inputsWritten goes up on every page load and every write of the hidden fields the
 * program makes, so a poll answer that began before such a write is dropped.
 */
#include "MapPointer.h"

#include "ClientDataSet.h"
#include "Config.h"
#include "Guard.h"
#include "Services.h"
#include "TdtmCommon.h"
#include "Translation.h"
#include "UTM_WGS84.h"
#include "Utils.h"

#include <QLocale>
#include <QPointer>
#include <QScopedValueRollback>

#include <cmath>
#include <utility>

namespace fennaro {

namespace {

// Translation module for every message and question shown by this file.
const QString kModule = QStringLiteral("Grundoplysninger");
// Map centre used only when the record has no position and the database gives no country centre.
constexpr double kDefaultLatitude = 56.268047;
constexpr double kDefaultLongitude = 9.594755;

// Number text with a dot decimal separator whatever the locale, as script literals and template
// placeholders need.
QString dot(double v)
{
    return TUtils::FloatToStrDot(v);
}

// The page: a map on "map_canvas", the two hidden fields the program reads,
// and the functions it calls. Only the map service's origin may be reached.
const char* const kTemplate = R"HTML(<!DOCTYPE html>
<html>
<head>
<meta charset="utf-8">
<meta name="viewport" content="initial-scale=1.0, user-scalable=yes">
<meta http-equiv="Content-Security-Policy" content="default-src %MapService% 'unsafe-inline'; img-src %MapService% data:">
<style type="text/css">
  html { height: 100% }
  body { height: 100%; margin: 0; padding: 0 }
  #map_canvas { height: 100% }
</style>
<script type="text/javascript" src="%MapService%/maps/api/js?sensor=false&language=%LanguageCode%"></script>
<script type="text/javascript">
  var geocoder;
  var map;
  var markersArray = [];
  var markerOn = false;
  // A typed position never moves the map under a press: what the program shows while a button is
  // down, or while a press it has seen is still on its way here, waits until that press has ended
  // and its click has been taken.
  var pressing = false;
  var expecting = false;
  var expectBound = null;
  var afterPress = [];
  function whenReleased(fn) {
    if (pressing || expecting) afterPress.push(fn); else fn();
  }
  function flushAfterPress() {
    var waiting = afterPress;
    afterPress = [];
    for (var i = 0; i < waiting.length; i++) waiting[i]();
  }
  function expectPress() {
    if (pressing) return;
    expecting = true;
    clearTimeout(expectBound);
    // A press that reached the page before this word is not waited for long.
    expectBound = setTimeout(function() { expecting = false; if (!pressing) flushAfterPress(); }, 1500);
  }
  function pressStarted() {
    pressing = true;
    expecting = false;
    clearTimeout(expectBound);
  }
  function pressEnded() {
    setTimeout(function() {
      if (!pressing) return;
      pressing = false;
      if (!expecting) flushAfterPress();
    }, 0);
  }
  document.addEventListener("mousedown", pressStarted, true);
  document.addEventListener("pointerdown", pressStarted, true);
  document.addEventListener("mouseup", pressEnded, true);
  document.addEventListener("pointerup", pressEnded, true);
  document.addEventListener("pointercancel", pressEnded, true);

  function initialize() {
    geocoder = new google.maps.Geocoder();
    var latlng = new google.maps.LatLng(%InitialLatitude%, %InitialLongitude%);
    var myOptions = {
      zoom: 5,
      center: latlng,
      mapTypeId: google.maps.MapTypeId.HYBRID,
      streetViewControl: false
    };
    map = new google.maps.Map(document.getElementById("map_canvas"), myOptions);
    // A click is the point pressed, on the map as it stood at the press: the press may leave a
    // position field, and the map moves to the typed position before the button is released.
    var pressedAt = null;
    google.maps.event.addListener(map, "mousedown", function(event) {
      pressedAt = event.latLng;
    });
    google.maps.event.addListener(map, "click", function(event) {
      var at = pressedAt || event.latLng;
      pressedAt = null;
      document.getElementById("LatValue").value = at.lat();
      document.getElementById("LngValue").value = at.lng();
      PutMarker(at.lat(), at.lng(), "");
    });
    if (%AnyMarker%) {
      PutMarkerEx(%MarkerLatitude%, %MarkerLongitude%, "Original");
    }
  }

  function SetZoomedIn() {
    map.setZoom(14);
  }

  function PutMarkerEx(Lat, Lang, Msg) {
    document.getElementById("LatValue").value = Lat;
    document.getElementById("LngValue").value = Lang;
    PutMarker(Lat, Lang, Msg);
  }

  function GotoLatLng(Lat, Lang) {
    map.setCenter(new google.maps.LatLng(Lat, Lang));
  }

  function ClearPrevMarker() {
    for (var i = 0; i < markersArray.length; i++) {
      markersArray[i].setMap(null);
    }
    markersArray = [];
    markerOn = false;
  }

  function ClearMarkers() {
    document.getElementById("LatValue").value = "";
    document.getElementById("LngValue").value = "";
    ClearPrevMarker();
  }

  function PutMarker(Lat, Lang, Msg) {
    var latlng = new google.maps.LatLng(Lat, Lang);
    var marker = new google.maps.Marker({
      position: latlng,
      map: map,
      title: Msg + " (" + Lat + "," + Lang + ")"
    });
    if (!markerOn) {
      GotoLatLng(Lat, Lang);
      SetZoomedIn();
    }
    ClearPrevMarker();
    markersArray.push(marker);
    marker.setIcon("%MapService%/mapfiles/kml/paddle/grn-circle.png");
    markerOn = true;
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

// Created by InitialiserForAktuelleGrundOplysninger, destroyed by FreeMapPointerHandlerInstance;
// ExistingInstance and HasInstance read it.
std::unique_ptr<TMapPointerHandler> FMapPointerHandler;

QString translated(const QString& key, const QString& danish)
{
    return getTranslation(kModule, key, danish);
}

} // namespace

// Its path, query and fragment are dropped in fillTemplate; the whole URL is also the base URL
// given to loadHtml.
QUrl mapServiceUrl()
{
    return QUrl(TConfig::Instance().MapServiceURL());
}

// --- controller ---------------------------------------------------------------

TMapPointerController::TMapPointerController(IMapPage* page, QObject* owner) : QObject(owner), m_page(page)
{
    // The timer is only started by CreateEx after a successful loadHtml, so poll never runs
    // against a page that was not loaded.
    m_poll.setInterval(kPollMs);
    connect(&m_poll, &QTimer::timeout, this, guarded(this, &TMapPointerController::poll));
    if (m_page) {
        // The page may outlive its controller (the view belongs to the page frame).
        QPointer<TMapPointerController> self(this);
        // Both callbacks hold a QPointer, so after the controller is destroyed a late load event
        // does nothing.
        m_page->onLoadStarted = [self] {
            if (self) self->pageLoadStarted();
        };
        m_page->onLoadFinished = [self](bool ok) {
            if (self) self->pageLoadFinished(ok);
        };
    }
}

// Replaces each placeholder with text. A marker is drawn at start only when neither coordinate is
// 0 or -1: (56.1, 9.5) gives true, (0, 9.5) or (-1, -1) gives false. The language code is
// percent-encoded so it cannot break out of the script URL, and the service is cut to scheme, host
// and port so the same text fits the security policy, the script source and the icon URL.
QString TMapPointerController::fillTemplate(const QString& languageCode, double centerLatitude, double centerLongitude,
                                            double markerLatitude, double markerLongitude, const QUrl& service)
{
    const bool anyMarker = markerLatitude != -1 && markerLatitude != 0 && markerLongitude != -1 && markerLongitude != 0;
    QString html = QString::fromUtf8(kTemplate);
    html.replace(QStringLiteral("%MapService%"),
                 service.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment).toString());
    html.replace(QStringLiteral("%LanguageCode%"), QString::fromLatin1(QUrl::toPercentEncoding(languageCode)));
    html.replace(QStringLiteral("%InitialLatitude%"), dot(centerLatitude));
    html.replace(QStringLiteral("%InitialLongitude%"), dot(centerLongitude));
    html.replace(QStringLiteral("%AnyMarker%"), anyMarker ? QStringLiteral("true") : QStringLiteral("false"));
    html.replace(QStringLiteral("%MarkerLatitude%"), dot(markerLatitude));
    html.replace(QStringLiteral("%MarkerLongitude%"), dot(markerLongitude));
    return html;
}

// Seeds m_inputLat/m_inputLng with what initialize() will write into the hidden fields, so the
// first poll does not read the start marker as a click. m_ownLoadPending is set before loadHtml so
// the finish of this load is told apart from a later reload; when there is no page or loading
// fails the flag is cleared and the timer stays off.
void TMapPointerController::CreateEx(const QString& languageCode, double centerLatitude, double centerLongitude,
                                     double markerLatitude, double markerLongitude)
{
    FCenterLatitude = centerLatitude;
    FCenterLongitude = centerLongitude;
    FMarkerLatitude = LastEvent_MapMarker_Latitude = markerLatitude;
    FMarkerLongitude = LastEvent_MapMarker_Longitude = markerLongitude;
    // Must stay the same test as in fillTemplate: the page writes the hidden fields only when it
    // draws the start marker.
    const bool anyMarker = markerLatitude != -1 && markerLatitude != 0 && markerLongitude != -1 && markerLongitude != 0;
    m_inputLat = anyMarker ? dot(markerLatitude) : QString();
    m_inputLng = anyMarker ? dot(markerLongitude) : QString();
    const QUrl service = mapServiceUrl();
    m_ownLoadPending = m_page != nullptr;
    m_loaded = m_page && m_page->loadHtml(fillTemplate(languageCode, centerLatitude, centerLongitude, markerLatitude,
                                                       markerLongitude, service),
                                          service);
    if (!m_loaded) m_ownLoadPending = false;
    if (m_loaded) m_poll.start();
}

// Bumping the counter drops the answer of any poll already under way.
void TMapPointerController::pageLoadStarted()
{
    // Nothing read from a page that is being made anew is a click.
    m_pageLoading = true;
    ++m_inputsWritten;
}

void TMapPointerController::pageLoadFinished(bool ok)
{
    m_pageLoading = false;
    ++m_inputsWritten;
    // std::exchange clears the flag, so only the first finish after CreateEx's own load is
    // skipped; a failed load is skipped too.
    if (std::exchange(m_ownLoadPending, false) || !ok) return;
    // The page was made anew as it was first made (a reload): it shows the position it was made with,
    // which may be another trial's. The position the program holds goes back on it before anything is
    // read, so nothing a reload writes into the hidden fields is taken for a click.
    if (FMarkerLatitude != 0 || FMarkerLongitude != 0) {
        // A non-zero held marker means a position is known; zero in both coordinates is how
        // ClearMarker marks none.
        SetCenterLatitudeAndLongitude(FMarkerLatitude, FMarkerLongitude);
        SetMarkerLatitudeAndLongitudeEx(FMarkerLatitude, FMarkerLongitude);
    } else {
        SetCenterLatitudeAndLongitude(FCenterLatitude, FCenterLongitude);
        ClearMarker();
    }
}

// m_loaded implies m_page is set; scripts are silently dropped when the page never loaded.
void TMapPointerController::run(const QString& script)
{
    if (m_loaded) m_page->runScript(script);
}

// Moves the map only; the held position, the hidden fields and the counter stay as they are.
void TMapPointerController::SetCenterLatitudeAndLongitude(double latitude, double longitude)
{
    run(QStringLiteral("GotoLatLng(%1,%2)").arg(dot(latitude), dot(longitude)));
}

// PutMarker draws the marker but leaves the hidden fields and the held position alone.
void TMapPointerController::SetMarkerLatitudeAndLongitude(double latitude, double longitude)
{
    run(QStringLiteral("PutMarker(%1,%2, \"Original\")").arg(dot(latitude), dot(longitude)));
}

// The last-event pair is set to the same point so the next poll, reading these values back, finds
// no change and fires no OnMarker.
void TMapPointerController::SetMarkerLatitudeAndLongitudeEx(double latitude, double longitude)
{
    FMarkerLatitude = LastEvent_MapMarker_Latitude = latitude;
    FMarkerLongitude = LastEvent_MapMarker_Longitude = longitude;
    m_inputLat = dot(latitude);
    m_inputLng = dot(longitude);
    ++m_inputsWritten;
    run(QStringLiteral("PutMarkerEx(%1,%2, \"Original\")").arg(m_inputLat, m_inputLng));
}

// The program side is reset even when the page never loaded, since run drops the script then.
void TMapPointerController::ClearMarker()
{
    run(QStringLiteral("ClearMarkers()"));
    m_inputLat.clear();
    m_inputLng.clear();
    ++m_inputsWritten;
    FMarkerLatitude = LastEvent_MapMarker_Latitude = 0;
    FMarkerLongitude = LastEvent_MapMarker_Longitude = 0;
}

// Wraps the script so it runs only after any press has ended (immediately where the page lacks
// whenReleased) and only while both hidden fields still hold what the program last knew. If a
// click wrote 56.3 while m_inputLat is "56.1", the script is skipped and the click stays; the next
// poll reports it.
void TMapPointerController::runUnlessClicked(const QString& script)
{
    // What the program last knew of a hidden field, as a script value: null for empty.
    auto known = [](const QString& text) {
        // An empty field is expected to stay empty, compared as null in the script.
        if (text.isEmpty()) return QStringLiteral("null");
        try {
            const double d = TUtils::StrToFloatDot(text);
            if (std::isfinite(d)) return dot(d);
        } catch (const std::invalid_argument&) {
        }
        // Unparsable or infinite text becomes NaN, which no field value equals within 1e-10.
        return QStringLiteral("NaN"); // matches nothing: the script does not run
    };
    run(QStringLiteral("(typeof whenReleased === 'function' ? whenReleased : function(f) { f(); })(function() { "
                       "function same(id, known) { var e = document.getElementById(id); if (!e) return "
                       "false; if (known === null) return e.value === ''; return e.value !== '' && "
                       "Math.abs(parseFloat(e.value) - known) <= 1e-10; } if (same('LatValue', %1) && "
                       "same('LngValue', %2)) { %3 } })")
            .arg(known(m_inputLat), known(m_inputLng), script));
}

// The page then holds typed positions for up to 1.5 seconds waiting for the press to arrive.
void TMapPointerController::PressComing()
{
    run(QStringLiteral("if (typeof expectPress === 'function') expectPress();"));
}

// The program side is updated whether or not the page runs the script; if a click won there, the
// next poll reads its values, which differ from the last-event pair set here, so OnMarker still
// fires for it.
void TMapPointerController::ShowTypedPosition(double latitude, double longitude)
{
    const QString lat = dot(latitude), lng = dot(longitude);
    // The marker and the hidden fields follow even where the map itself could not be made.
    runUnlessClicked(
        QStringLiteral("try { GotoLatLng(%1,%2); } catch (e) {} PutMarkerEx(%1,%2, \"Original\");").arg(lat, lng));
    FMarkerLatitude = LastEvent_MapMarker_Latitude = latitude;
    FMarkerLongitude = LastEvent_MapMarker_Longitude = longitude;
    m_inputLat = lat;
    m_inputLng = lng;
    ++m_inputsWritten;
}

// Same path as ShowTypedPosition: the page clears only if no click changed the fields meanwhile.
void TMapPointerController::ClearTypedPosition()
{
    runUnlessClicked(QStringLiteral("ClearMarkers();"));
    m_inputLat.clear();
    m_inputLng.clear();
    ++m_inputsWritten;
    FMarkerLatitude = LastEvent_MapMarker_Latitude = 0;
    FMarkerLongitude = LastEvent_MapMarker_Longitude = 0;
}

// Parses the last text read from or written for the page; inputsRead catches the
// std::invalid_argument it can raise on bad text.
double TMapPointerController::GetMapControlMarkerLatitude() const
{
    return TUtils::StrToFloatDot(m_inputLat);
}

double TMapPointerController::GetMapControlMarkerLongitude() const
{
    return TUtils::StrToFloatDot(m_inputLng);
}

// Defined only when both texts are non-empty; they are trimmed when read from the page.
bool TMapPointerController::IsMapComponentMarkerPosDefined() const
{
    return !m_inputLat.isEmpty() && !m_inputLng.isEmpty();
}

// Adopts the page's position as the held marker; the last-event pair was already set by
// inputsRead.
void TMapPointerController::TasteMarkerLatitudeAndLongitude()
{
    FMarkerLatitude = GetMapControlMarkerLatitude();
    FMarkerLongitude = GetMapControlMarkerLongitude();
}

// Only one read is outstanding at a time, and none happens while OnMarker handling has
// DisableMapEvents set.
void TMapPointerController::poll()
{
    // One read at a time: an engine that answers slowly is not asked again meanwhile. A page being
    // made anew is not read.
    if (m_pollPending || DisableMapEvents || m_pageLoading) return;
    m_pollPending = true;
    QPointer<TMapPointerController> self(this);
    // Snapshot of the counter, compared when the answer arrives.
    const int written = m_inputsWritten;
    // The answer comes from the browser engine, outside the event loop's guard.
    m_page->readInputs(guarded([self, written](bool hasBody, const QString& lat, const QString& lng) {
        if (!self) return;
        self->m_pollPending = false;
        // Read before a position we wrote ourselves (a typed one): the old place, not a click.
        if (written != self->m_inputsWritten) return;
        self->inputsRead(hasBody, lat, lng);
    }));
}

// DisableMapEvents stays set for the whole handling, including OnMarker's prompts, so polls during
// a dialog return early; the rollback restores it on every return path. The read texts replace
// m_inputLat/m_inputLng before they are checked.
void TMapPointerController::inputsRead(bool hasBody, const QString& lat, const QString& lng)
{
    if (DisableMapEvents || !hasBody) return;
    const QScopedValueRollback<bool> guard(DisableMapEvents, true);
    m_inputLat = lat.trimmed();
    m_inputLng = lng.trimmed();
    if (!IsMapComponentMarkerPosDefined()) return;
    double mLat = 0, mLon = 0;
    try {
        mLat = GetMapControlMarkerLatitude();
        mLon = GetMapControlMarkerLongitude();
    } catch (const std::invalid_argument&) {
        return; // the page writes numbers; anything else is not a click
    }
    // Only a change since the previous reading counts; a reading equal to the held marker (e.g. a
    // reload putting back the same point) updates the last-event pair without an event.
    if (!differ(mLat, LastEvent_MapMarker_Latitude) && !differ(mLon, LastEvent_MapMarker_Longitude)) return;
    LastEvent_MapMarker_Latitude = mLat;
    LastEvent_MapMarker_Longitude = mLon;
    if ((differ(mLat, FMarkerLatitude) || differ(mLon, FMarkerLongitude)) && OnMarker) OnMarker();
}

// --- handler ------------------------------------------------------------------

namespace {

// The stored position of the basic data as latitude and longitude; false, with
// the reason, when the record holds none or one that is not a position.
bool storedPositionOf(const ClientDataSet* ds, double& latitude, double& longitude, QString* why)
{
    if (!ds || !ds->active()) return false;
    const QString zoneText = ds->fieldByName(QStringLiteral("UTMZONE")).asString().trimmed();
    bool ok = false;
    const int zone = zoneText.toInt(&ok);
    if (!ok || zone < 1 || zone > 60) {
        if (why)
            *why =
                translated(QStringLiteral("string.kortUgyldigZone"),
                           QStringLiteral("UTM-zone \"%1\" er ikke en zone fra 1 til 60; positionen kan ikke vises."))
                    .arg(zoneText);
        return false;
    }
    const double easting = ds->fieldByName(QStringLiteral("EASTING")).value().toDouble();
    const double northing = ds->fieldByName(QStringLiteral("NORTHING")).value().toDouble();
    TMapPointerHandler::ConvertUTM84ToLatitudeLongitude(zone, easting, northing, latitude, longitude);
    return true;
}

// Tests presence only: a zone of blanks passes here and is then refused with a reason by
// storedPositionOf.
bool coordDefinedIn(const ClientDataSet* ds)
{
    if (!ds || !ds->active()) return false;
    const dataset::Field& zone = ds->fieldByName(QStringLiteral("UTMZONE"));
    return !zone.isNull() && !zone.asString().isEmpty() && !ds->fieldByName(QStringLiteral("EASTING")).isNull() &&
           !ds->fieldByName(QStringLiteral("NORTHING")).isNull();
}

} // namespace

// OnMarker is set before CreateEx so no click can arrive unhandled; the language falls back to
// "da" without dtmCommon.
TMapPointerHandler::TMapPointerHandler(const TMapPointerContext& context, QObject* owner, double centerLatitude,
                                       double centerLongitude, double markerLatitude, double markerLongitude)
    : QObject(owner), m_context(context)
{
    FMapPointerController = new TMapPointerController(context.page, this);
    FMapPointerController->OnMarker = [this] { MapMarkerEvent(); };
    FMapPointerController->CreateEx(dtmCommon ? dtmCommon->languageId() : QStringLiteral("da"), centerLatitude,
                                    centerLongitude, markerLatitude, markerLongitude);
}

// Only the first call builds the map; later calls give the existing handler the new context and
// reshow its stored position. The centre is the stored position, else the database's country
// centre, else the default constants; a null or empty database value keeps the default for that
// coordinate. A refused position leaves the marker at 0,0, so none is drawn, and the reason is
// shown instead of coordinates.
void TMapPointerHandler::InitialiserForAktuelleGrundOplysninger(const TMapPointerContext& context, QObject* owner)
{
    if (FMapPointerHandler) {
        FMapPointerHandler->m_context = context;
        FMapPointerHandler->InitialiserEksisterendeForAktuelleGrundOplysninger();
        return;
    }
    double centerLat = kDefaultLatitude, centerLon = kDefaultLongitude, markerLat = 0, markerLon = 0;
    QString why;
    const bool defined =
        coordDefinedIn(context.cdGrundopl) && storedPositionOf(context.cdGrundopl, markerLat, markerLon, &why);
    if (defined) {
        centerLat = markerLat;
        centerLon = markerLon;
    } else if (dtmCommon) {
        const int country = dtmCommon->RealCountryId();
        const QVariant lat =
            dtmCommon->GetDBFunctionValue(QStringLiteral("dbo.GetCountryCenterLatitude(%1)").arg(country));
        const QVariant lon =
            dtmCommon->GetDBFunctionValue(QStringLiteral("dbo.GetCountryCenterLongitude(%1)").arg(country));
        if (!lat.isNull() && !lat.toString().isEmpty()) centerLat = lat.toDouble();
        if (!lon.isNull() && !lon.toString().isEmpty()) centerLon = lon.toDouble();
    }
    FMapPointerHandler.reset(new TMapPointerHandler(context, owner, centerLat, centerLon, markerLat, markerLon));
    if (!why.isEmpty())
        context.showCoordText(why);
    else
        FMapPointerHandler->ShowMapCoordOnUI(defined, markerLat, markerLon);
}

TMapPointerHandler& TMapPointerHandler::ExistingInstance()
{
    // Calling this before InitialiserForAktuelleGrundOplysninger or after
    // FreeMapPointerHandlerInstance breaks the assertion.
    Q_ASSERT(FMapPointerHandler);
    return *FMapPointerHandler;
}

bool TMapPointerHandler::HasInstance()
{
    return FMapPointerHandler != nullptr;
}

void TMapPointerHandler::FreeMapPointerHandlerInstance()
{
    FMapPointerHandler.reset();
}

void TMapPointerHandler::InitialiserEksisterendeForAktuelleGrundOplysninger()
{
    // Moves the map unconditionally; used when the record itself changes, not for a typed edit.
    showStoredPosition(false);
}

void TMapPointerHandler::PressOnTheMapComing()
{
    // Meant to be called when a press on the map is about to come, so a typed position shown next
    // waits for it.
    FMapPointerController->PressComing();
}

void TMapPointerHandler::HandleMapEditExit()
{
    // The field is left by the click on the map itself: the page may already hold that click.
    showStoredPosition(true);
}

// Four cases: a defined position typed in goes through the click-aware path; a defined one
// otherwise centres and marks directly; an undefined one clears the marker either way.
// m_typedSinceClick records the first case so restoreMarker can recentre on the typed point when a
// click is refused.
void TMapPointerHandler::showStoredPosition(bool keepUnreadClick)
{
    double lat = 0, lon = 0;
    QString why;
    const bool defined = IsCoordDefined() && storedPositionOf(m_context.cdGrundopl, lat, lon, &why);
    TMapPointerController& c = *FMapPointerController;
    m_typedSinceClick = keepUnreadClick && defined;
    if (defined && keepUnreadClick) {
        c.ShowTypedPosition(lat, lon);
    } else if (defined) {
        c.SetCenterLatitudeAndLongitude(lat, lon);
        c.SetMarkerLatitudeAndLongitudeEx(lat, lon);
    } else if (keepUnreadClick) {
        c.ClearTypedPosition();
    } else {
        c.ClearMarker();
    }
    if (!why.isEmpty())
        m_context.showCoordText(why);
    else
        ShowMapCoordOnUI(defined, lat, lon);
}

// The incoming latitude and longitude are passed to the converter as starting values; the
// converter's OK flag is returned.
bool TMapPointerHandler::ConvertUTM84ToLatitudeLongitude(int zone, double easting, double northing, double& latitude,
                                                         double& longitude)
{
    TrecUTM utm;
    utm.fuseau = zone;
    utm.X = easting;
    utm.Y = northing;
    TrecLatLon ll;
    ll.Lat = latitude;
    ll.Lon = longitude;
    UTM_TO_Lat_Lon(utm, ll);
    latitude = ll.Lat;
    longitude = ll.Lon;
    return ll.OK;
}

// Zone, easting and northing are in/out: their incoming values seed the record given to the
// converter.
bool TMapPointerHandler::ConvertLatitudeLongitudeToUTM84(double latitude, double longitude, int& zone, double& easting,
                                                         double& northing)
{
    TrecUTM utm;
    utm.fuseau = zone;
    utm.X = easting;
    utm.Y = northing;
    LatLon_TO_UTM(TrecLatLon{latitude, longitude, false}, utm);
    zone = utm.fuseau;
    easting = utm.X;
    northing = utm.Y;
    return utm.OK;
}

bool TMapPointerHandler::IsCoordDefined() const
{
    return coordDefinedIn(m_context.cdGrundopl);
}

// Exact equality of held marker and parsed page fields; empty fields count as out of sync.
bool TMapPointerHandler::IsMarkerAndMapControlMarkerInSync() const
{
    if (!FMapPointerController->IsMapComponentMarkerPosDefined()) return false;
    return FMapPointerController->MarkerLatitude() == FMapPointerController->GetMapControlMarkerLatitude() &&
           FMapPointerController->MarkerLongitude() == FMapPointerController->GetMapControlMarkerLongitude();
}

void TMapPointerHandler::restoreMarker()
{
    // The hidden fields go back with the marker: left on the refused point, a second click there would
    // move the marker on the map unasked and store nothing.
    TMapPointerController& c = *FMapPointerController;
    // A non-zero held marker is put back on the page together with the hidden fields; none clears
    // both.
    if (c.MarkerLatitude() != 0 || c.MarkerLongitude() != 0) {
        // The typed position the click was refused for is shown where the person can see it.
        if (std::exchange(m_typedSinceClick, false))
            c.SetCenterLatitudeAndLongitude(c.MarkerLatitude(), c.MarkerLongitude());
        c.SetMarkerLatitudeAndLongitudeEx(c.MarkerLatitude(), c.MarkerLongitude());
    } else {
        c.ClearMarker();
    }
}

// A missing dataset counts as read-only.
bool TMapPointerHandler::IsReadOnly() const
{
    const ClientDataSet* ds = m_context.cdGrundopl;
    return !ds || !ds->canModify();
}

// Checks run in a fixed order: read-only, then (when the page differs from the held marker) UTM
// limits, then the confirmation; any refusal puts the previous marker back. Only an accepted click
// adopts the point, stores it and shows it.
void TMapPointerHandler::MapMarkerEvent()
{
    TMapPointerController& c = *FMapPointerController;
    // A trial the person may only read: the click asks nothing and the marker stays where it was.
    if (IsReadOnly()) {
        restoreMarker();
        return;
    }
    if (!IsMarkerAndMapControlMarkerInSync()) {
        // A click outside the UTM limits has no position to store.
        const TrecLatLon clicked{c.GetMapControlMarkerLatitude(), c.GetMapControlMarkerLongitude(), false};
        if (!utm::Limits(clicked)) {
            Services::prompt().warn(translated(
                QStringLiteral("string.kortUdenforGraenser"),
                QStringLiteral("Positionen ligger uden for det område, UTM dækker (80° syd til 84° nord), og "
                               "kan ikke gemmes.")));
            restoreMarker();
            return;
        }
        const QString question =
            getTranslation(kModule, QStringLiteral("string.askFlytPlaceringViaKort"), QStringLiteral("_"));
        if (!Services::prompt().confirm(question)) {
            restoreMarker();
            return;
        }
    }
    m_typedSinceClick = false;
    c.TasteMarkerLatitudeAndLongitude();
    UpdateDataModelWithMarkerPosition(c.MarkerLatitude(), c.MarkerLongitude());
    ShowMapCoordOnUI(IsCoordDefined(), c.MarkerLatitude(), c.MarkerLongitude());
}

void TMapPointerHandler::UpdateDataModelWithMarkerPosition(double latitude, double longitude)
{
    int zone = 0;
    double easting = 0, northing = 0;
    if (!ConvertLatitudeLongitudeToUTM84(latitude, longitude, zone, easting, northing)) return;
    ClientDataSet* ds = m_context.cdGrundopl;
    if (!ds || !ds->active()) return;
    if (ds->state() != dataset::DataSetState::Edit && ds->state() != dataset::DataSetState::Insert) ds->edit();
    ds->fieldByName(QStringLiteral("UTMZONE")).setValue(QString::number(zone));
    // Whole metres, a half going to the even neighbour.
    ds->fieldByName(QStringLiteral("EASTING")).setValue(std::nearbyint(easting));
    ds->fieldByName(QStringLiteral("NORTHING")).setValue(std::nearbyint(northing));
}

void TMapPointerHandler::ShowMapCoordOnUI(bool coordDefined, double markerLatitude, double markerLongitude)
{
    if (!m_context.showCoordText) return;
    if (!coordDefined) {
        m_context.showCoordText(QString());
        return;
    }
    const QLocale locale;
    auto shortest = [&locale](double degrees) { return locale.toString(degrees, 'f', QLocale::FloatingPointShortest); };
    m_context.showCoordText(QStringLiteral("%1   %2 ").arg(shortest(markerLatitude), shortest(markerLongitude)));
}

} // namespace fennaro

#include "moc_MapPointer.cpp"
