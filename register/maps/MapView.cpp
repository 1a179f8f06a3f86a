#include "MapView.h"

#include "ClientDataSet.h"
#include "Guard.h"
#include "OverviewMap.h"
#include "TdtmCommon.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>

namespace fennaro {

namespace {

// Lets map pages reach the map service and nothing else.
class MapRequestFilter : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        const QUrl url = info.requestUrl();
        const QString scheme = url.scheme();
        if (scheme == QLatin1String("data") || scheme == QLatin1String("about") || scheme == QLatin1String("blob"))
            return;
        const QUrl service = mapServiceUrl();
        const bool sameOrigin =
            scheme == service.scheme() && url.host() == service.host() && url.port(80) == service.port(80);
        if (!sameOrigin) info.block(true);
    }
};

QWebEngineProfile* mapProfile()
{
    // One off-the-record profile for every map page of the process.
    static QWebEngineProfile* profile = [] {
        auto* p = new QWebEngineProfile(qApp);
        p->setUrlRequestInterceptor(new MapRequestFilter(p));
        return p;
    }();
    return profile;
}

} // namespace

TMapView::TMapView(QWidget* parent) : QWebEngineView(parent)
{
    setObjectName(QStringLiteral("WebBrowser"));
    setPage(new QWebEnginePage(mapProfile(), this));
    // The engine reports its loads outside the event loop's guard.
    connect(this, &QWebEngineView::loadStarted, this, guarded([this] {
                if (onLoadStarted) onLoadStarted();
            }));
    connect(this, &QWebEngineView::loadFinished, this, guarded([this](bool ok) {
                if (onLoadFinished) onLoadFinished(ok);
            }));
}

void TMapView::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
}

bool TMapView::loadHtml(const QString& html, const QUrl& baseUrl)
{
    setHtml(html, baseUrl);
    return true;
}

void TMapView::runScript(const QString& script)
{
    page()->runJavaScript(script);
}

void TMapView::readInputValue(const QString& id, std::function<void(const QString&)> answer)
{
    const QString script =
        QStringLiteral("(function(id){ if (!document.body) return null; var v = ''; var inputs = "
                       "document.body.getElementsByTagName('input'); for (var i = 0; i < inputs.length; i++) if "
                       "(inputs[i].id.toLowerCase() === id.toLowerCase()) v = inputs[i].value; return v; })(%1)")
            .arg(QStringLiteral("'") + QString(id).remove(QLatin1Char('\'')).remove(QLatin1Char('\\')) +
                 QStringLiteral("'"));
    // Answers come from the browser engine, outside the event loop's guard.
    page()->runJavaScript(script,
                          guarded([answer](const QVariant& v) { answer(v.isNull() ? QString() : v.toString()); }));
}

void TMapView::readInputs(InputsAnswer answer)
{
    const QString script =
        QStringLiteral("(function(){ if (!document.body) return null; function value(id) { var v = ''; var inputs = "
                       "document.body.getElementsByTagName('input'); for (var i = 0; i < inputs.length; i++) if "
                       "(inputs[i].id.toLowerCase() === id.toLowerCase()) v = inputs[i].value; return v; } return "
                       "[value('LatValue'), value('LngValue')]; })()");
    page()->runJavaScript(script, guarded([answer](const QVariant& v) {
                              const QVariantList values = v.toList();
                              if (values.size() != 2) {
                                  answer(false, QString(), QString());
                                  return;
                              }
                              answer(true, values.at(0).toString(), values.at(1).toString());
                          }));
}

// --- overview map ---------------------------------------------------------------

TGoogleMapsAlleForm::TGoogleMapsAlleForm(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("GoogleMapsAlleForm"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new TMapView(this);
    layout->addWidget(m_view);
    // The size it takes when no longer maximised; then maximised, and modal over every window of the program.
    resize(1024, 700);
    setWindowState(Qt::WindowMaximized);
    // The page is asked for before the window is shown: the browser engine's view, made when a page first
    // loads, changes the kind of window it sits in, and a window changed once shown is made anew without
    // the state the window manager was asked for (it would open at its plain size).
    m_view->loadHtml(overviewmap::pageHtml(mapServiceUrl()), mapServiceUrl());
    setWindowModality(Qt::ApplicationModal);
    // Esc closes it as it closes every dialog; the page would otherwise keep the key.
    auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(close, &QShortcut::activated, this, &QDialog::reject);
    // The engine reports the load outside the event loop's guard; the positions are a server call.
    connect(m_view, &QWebEngineView::loadFinished, this, guarded([this](bool ok) {
                m_pageLoaded = ok;
                // The first page of the process makes the window anew under the browser engine's view,
                // and the new window has forgotten that it was maximised: it is asked again.
                if (!m_stateAskedAgain && isVisible() && !windowState().testFlag(Qt::WindowMaximized)) {
                    m_stateAskedAgain = true;
                    setWindowState(windowState() | Qt::WindowMaximized);
                }
                if (ok && !NotFirstTime) {
                    NotFirstTime = true;
                    AddAllMapPoints();
                } else if (ok) {
                    // The page was made anew without its circles: the same ones go back on it.
                    for (const QString& s : std::as_const(m_markerScripts))
                        m_view->runScript(s);
                }
            }));
}

TGoogleMapsAlleForm::~TGoogleMapsAlleForm()
{
    if (m_guarding) qApp->removeEventFilter(this);
}

void TGoogleMapsAlleForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Modal in deed: under X11 the window behind takes clicks again once the browser engine in
    // this one has had the focus (the window system's blocking is lost after the first click).
    if (!m_guarding) {
        qApp->installEventFilter(this);
        m_guarding = true;
    }
}

void TGoogleMapsAlleForm::hideEvent(QHideEvent* event)
{
    if (m_guarding) qApp->removeEventFilter(this);
    m_guarding = false;
    QDialog::hideEvent(event);
}

bool TGoogleMapsAlleForm::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
        break;
    default:
        return false;
    }
    // Only widgets are judged: the browser engine's own objects are no widgets and belong to this
    // window; a flag tells a widget without a virtual call into their libraries.
    if (!watched || !watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    // This window, its children and the popups it opens (their parents lead here) take input; so
    // does a message or dialog shown modally over it.
    for (QWidget* p = w; p; p = p->parentWidget())
        if (p == this || (p->isWindow() && p->windowModality() != Qt::NonModal)) return false;
    if (event->type() == QEvent::ShortcutOverride) event->accept(); // no shortcut of another window
    // A click on the window behind gives the window system's focus to it: the map takes it back, so its
    // keys (Esc) reach it again. Esc that went to the window behind meanwhile closes the map all the same.
    if (event->type() == QEvent::MouseButtonPress) {
        raise();
        activateWindow();
    } else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        QTimer::singleShot(0, this, &QDialog::reject);
    }
    return true;
}

void TGoogleMapsAlleForm::AddAllMapPoints()
{
    if (!dtmCommon) return;
    auto positions =
        dtmCommon->ProduceStoredProcedureWithResultset(overviewmap::positionsStatement(IndevaerendeAar, ForrigeAar));
    m_markerScripts = overviewmap::markerScripts(*positions);
    for (const QString& s : std::as_const(m_markerScripts))
        m_view->runScript(s);
    m_markersDrawn = int(m_markerScripts.size());
    emit markersAdded(m_markersDrawn);
}

void showOverviewMap(QWidget* owner, const QString& caption, bool currentYear)
{
    // On the heap: should the owner go while the map is up, the dialog goes with it and exec()
    // returns (a dialog on the stack would be freed twice).
    QPointer<TGoogleMapsAlleForm> form = new TGoogleMapsAlleForm(owner);
    form->setWindowTitle(caption);
    form->IndevaerendeAar = currentYear;
    form->ForrigeAar = !currentYear;
    form->exec();
    delete form.data();
}

} // namespace fennaro

#include "moc_MapView.cpp"
