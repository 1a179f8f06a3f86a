#pragma once
// The trial's position on the basic-data page's map. The controller builds the
// map page, drives it with scripts and notices the user's clicks by polling
// the page's two hidden fields; the handler ties it to the trial's basic data
// (UTM zone, easting and northing) and asks before a position is moved.

#include <QObject>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

namespace fennaro {

namespace dataset {
class ClientDataSet;
}
using dataset::ClientDataSet;

// The page the map is shown in. Reading is asynchronous in a browser engine:
// the answer comes through the callback (hasBody false while no page is there).
class IMapPage {
public:
    virtual ~IMapPage() = default;
    // Loads a page; false when there is nothing to load it into.
    virtual bool loadHtml(const QString& html, const QUrl& baseUrl) = 0;
    virtual void runScript(const QString& script) = 0;
    using InputsAnswer = std::function<void(bool hasBody, const QString& lat, const QString& lng)>;
    virtual void readInputs(InputsAnswer answer) = 0;

    // Told by the page when a load of it starts and when it has finished: the program's own load, or the
    // page made anew as it was first made (a reload).
    std::function<void()> onLoadStarted;
    std::function<void(bool ok)> onLoadFinished;
};

// The origin the map pages load the map service from.
QUrl mapServiceUrl();

class TMapPointerController : public QObject {
    Q_OBJECT
public:
    static constexpr int kPollMs = 250;

    TMapPointerController(IMapPage* page, QObject* owner);

    // Fills the page and loads it; the marker (0, 0: none) is also the last event.
    void CreateEx(const QString& languageCode, double centerLatitude, double centerLongitude, double markerLatitude,
                  double markerLongitude);
    static QString fillTemplate(const QString& languageCode, double centerLatitude, double centerLongitude,
                                double markerLatitude, double markerLongitude, const QUrl& service);

    void SetCenterLatitudeAndLongitude(double latitude, double longitude);
    void SetMarkerLatitudeAndLongitude(double latitude, double longitude);
    void SetMarkerLatitudeAndLongitudeEx(double latitude, double longitude);
    void ClearMarker();
    // The same for a position typed in the basic data: the map follows it, unless the page took a click
    // the program has not read yet. That click stays in the hidden fields and is asked about.
    // A press on the map is on its way to the page: a typed position shown meanwhile waits for it.
    void PressComing();
    void ShowTypedPosition(double latitude, double longitude);
    void ClearTypedPosition();
    double GetMapControlMarkerLatitude() const;
    double GetMapControlMarkerLongitude() const;
    void TasteMarkerLatitudeAndLongitude();
    bool IsMapComponentMarkerPosDefined() const;

    double MarkerLatitude() const { return FMarkerLatitude; }
    double MarkerLongitude() const { return FMarkerLongitude; }
    bool pageLoaded() const { return m_loaded; }

    // Raised when the user has placed a new marker.
    std::function<void()> OnMarker;

    // One answer of the page to a poll: the new state of its hidden fields.
    void inputsRead(bool hasBody, const QString& lat, const QString& lng);
    // The timer's tick: asks the page for its hidden fields.
    void poll();
    // The page's loads as the page tells them.
    void pageLoadStarted();
    void pageLoadFinished(bool ok);

private:
    void run(const QString& script);
    // Runs the script only while the hidden fields still hold what the program last knew of them.
    void runUnlessClicked(const QString& script);
    static bool differ(double a, double b) { return a - b > 1e-10 || b - a > 1e-10; }

    IMapPage* m_page;
    QTimer m_poll;
    bool m_loaded = false;
    bool m_pollPending = false;
    // Our own load of the page not yet finished; a load under way (ours or a reload).
    bool m_ownLoadPending = false;
    bool m_pageLoading = false;
    bool DisableMapEvents = false;
    double FCenterLatitude = 0, FCenterLongitude = 0;
    double LastEvent_MapMarker_Latitude = 0, LastEvent_MapMarker_Longitude = 0;
    double FMarkerLatitude = 0, FMarkerLongitude = 0;
    // The hidden fields as last known: read by the poll, or written by our own scripts.
    QString m_inputLat, m_inputLng;
    // Counts our own writes of the hidden fields: an answer asked for before the last one is stale.
    int m_inputsWritten = 0;
};

// What the handler works on: the basic data and where the coordinates are shown.
struct TMapPointerContext {
    ClientDataSet* cdGrundopl = nullptr;
    IMapPage* page = nullptr;
    std::function<void(const QString&)> showCoordText; // the CoordLabel
};

class TMapPointerHandler : public QObject {
    Q_OBJECT
public:
    // Shows the current basic data's position; creates the one handler on first use.
    static void InitialiserForAktuelleGrundOplysninger(const TMapPointerContext& context, QObject* owner);
    static TMapPointerHandler& ExistingInstance();
    static bool HasInstance();
    static void FreeMapPointerHandlerInstance();

    void InitialiserEksisterendeForAktuelleGrundOplysninger();
    // As above, for a field of the position left: a click on the map that left the field is not
    // overwritten by the stored position (the page may take the click before this runs).
    void HandleMapEditExit();
    // A position field is being left by a press on the map.
    void PressOnTheMapComing();

    // Both conversions return the result whatever the flag says; the flag tells
    // whether it is a real position.
    static bool ConvertUTM84ToLatitudeLongitude(int zone, double easting, double northing, double& latitude,
                                                double& longitude);
    static bool ConvertLatitudeLongitudeToUTM84(double latitude, double longitude, int& zone, double& easting,
                                                double& northing);

    bool IsCoordDefined() const;
    void MapMarkerEvent();
    void ShowMapCoordOnUI(bool coordDefined, double markerLatitude, double markerLongitude);
    void UpdateDataModelWithMarkerPosition(double latitude, double longitude);
    bool IsMarkerAndMapControlMarkerInSync() const;
    // The basic data takes no position (a role or year that reads only).
    bool IsReadOnly() const;

    TMapPointerController& controller() { return *FMapPointerController; }

private:
    TMapPointerHandler(const TMapPointerContext& context, QObject* owner, double centerLatitude, double centerLongitude,
                       double markerLatitude, double markerLongitude);
    void restoreMarker();
    void showStoredPosition(bool keepUnreadClick);

    TMapPointerContext m_context;
    TMapPointerController* FMapPointerController = nullptr;
    // A typed position went to the map since the last click was answered; the map may not have
    // moved to it (the click came first), so a refused click centres it there.
    bool m_typedSinceClick = false;
};

} // namespace fennaro
