#pragma once
// Map pages in the browser engine: a view that serves as the map pointer's
// page, and the overview map window of every trial position of a year.

#include "MapPointer.h"

#include <QDialog>
#include <QWebEngineView>

namespace fennaro {

// A browser view for map pages. Only the map service's origin can be reached
// from it; every other request of the page is blocked.
class TMapView : public QWebEngineView, public IMapPage {
    Q_OBJECT
public:
    explicit TMapView(QWidget* parent = nullptr);

    bool loadHtml(const QString& html, const QUrl& baseUrl) override;
    void runScript(const QString& script) override;
    void readInputs(InputsAnswer answer) override;
    // The value of the page's input of that id (case ignored; the last one wins).
    void readInputValue(const QString& id, std::function<void(const QString&)> answer);

protected:
    // A map page has no browser menu: its Back, Reload and View source would unmake the program's page.
    void contextMenuEvent(QContextMenuEvent* event) override;
};

// The window of all trial positions of this year or last year.
class TGoogleMapsAlleForm : public QDialog {
    Q_OBJECT
public:
    explicit TGoogleMapsAlleForm(QWidget* owner);
    ~TGoogleMapsAlleForm() override;

    bool IndevaerendeAar = false;
    bool ForrigeAar = false;

    TMapView* WebBrowser() const { return m_view; }
    int markersDrawn() const { return m_markersDrawn; }
    // Draws the positions once, the first time the page is there.
    void AddAllMapPoints();

signals:
    void markersAdded(int count);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TMapView* m_view;
    bool m_guarding = false;
    bool m_pageLoaded = false;
    bool NotFirstTime = false;
    bool m_stateAskedAgain = false;
    int m_markersDrawn = 0;
    // The circles as drawn, drawn again on a page made anew.
    QStringList m_markerScripts;
};

// Opens the overview map modally with the action's caption.
void showOverviewMap(QWidget* owner, const QString& caption, bool currentYear);

} // namespace fennaro
