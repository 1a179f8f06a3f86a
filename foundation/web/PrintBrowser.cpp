#include "PrintBrowser.h"
#include "Guard.h"
#include "PrintedPages.h"
#include "Translation.h"
#include "WindowPlacement.h"

#include "Config.h"
#include "ExceptProcessor.h"
#include "PrintPageSetup.h"
#include "Services.h"
#include "SettingsStore.h"
#include "SignInToken.h"
#include "TdtmCommon.h"
#include "TranslateForm.h"
#include "Utils.h"
#include "WebAddress.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPageSize>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QScopeGuard>
#include <QStackedLayout>
#include <QTcpSocket>
#include <QTimer>
#include <QToolButton>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QWindow>

#include <utility>

namespace fennaro {
namespace {

// The longest the preview waits for the engine's pages.
constexpr int kPreviewWaitMs = 60000;

// What a failing browser command tells the person, as the program's other texts in the session's
// language: key and design text.
const char* const kPrintingFailed[] = {
    "string.printingFailed",
    "Den valgte funktion kunne ikke udføres. Det kan skyldes, at din Internet Explorer ikke er korrekt installeret. "
    "Vi anbefaler, at du installerer Internet Explorer version 5.5 eller nyere."};
const char* const kPrintingSystemError[] = {"string.printingSystemError", "Printing system error: \"%1\""};
// The address asked for by the key that browses anywhere.
const char* const kBrowseToUrl[] = {"string.browseToUrl", "Browse to url"};
const char* const kEnterNewUrl[] = {"string.enterNewUrl", "Enter new url"};

QString printBrowserText(const char* const* m)
{
    return getTranslation(QStringLiteral("frmPrintBrowser"), QString::fromLatin1(m[0]), QString::fromUtf8(m[1]));
}

class DialogPrinting final : public IBrowserPrinting {
public:
    bool choosePrinter(QPrinter& printer, QWidget* parent) override
    {
        QPrintDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    }
    void preview(QPrinter& printer, QWidget* parent, const std::function<void(QPrinter*)>& render) override
    {
        QPrintPreviewDialog dialog(&printer, parent);
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, render);
        dialog.exec();
    }
};

DialogPrinting g_dialogPrinting;

// The page of the window: in sign-in mode it refuses the navigation that would
// post the token to the web application.
class GuardedPage final : public QWebEnginePage {
public:
    GuardedPage(TfrmPrintBrowser* window, QObject* parent) : QWebEnginePage(parent), m_window(window) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        // Asked by the browser engine, outside the event loop's guard.
        try {
            if (isMainFrame && (m_window->isCancelledInSignIn(url) || m_window->isTokenPostFrom(url, this->url())))
                return false;
        } catch (...) {
            routeCurrentException();
            return false;
        }
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    }

private:
    TfrmPrintBrowser* m_window;
};

// The answer page's token: null without "hiddenform", else the value of "wresult".
const QString kReadAnswerScript = QStringLiteral("(function () {"
                                                 "  function byName(n) {"
                                                 "    if (!document.body) return null;"
                                                 "    var all = document.body.getElementsByTagName('*');"
                                                 "    for (var i = 0; i < all.length; i++) {"
                                                 "      var a = all[i].getAttribute('name');"
                                                 "      if (a && a.toLowerCase() === n) return all[i];"
                                                 "    }"
                                                 "    return null;"
                                                 "  }"
                                                 "  if (!byName('hiddenform')) return null;"
                                                 "  var w = byName('wresult');"
                                                 "  return w ? (w.getAttribute('value') || '') : '';"
                                                 "})()");

const QString kClickSubmitScript =
    QStringLiteral("(function () {"
                   "  if (!document.body) return;"
                   "  var all = document.body.getElementsByTagName('*');"
                   "  for (var i = 0; i < all.length; i++) {"
                   "    if (all[i].id && all[i].id.toLowerCase() === 'ctl00_contentplaceholder1_submitbutton') { "
                   "all[i].click(); return; }"
                   "  }"
                   "})()");

// The window's messages: key and Danish design text (recorded in harvest mode).
const char* const kUnreachableTitle[] = {"string.unreachableTitle", "Serveren kan ikke nås"};
// How often the sign-in page is asked for again while it cannot be reached.
constexpr int kSignInRetryMs = 3000;
// The window's title: the module's name (%1) and what the window shows.
const char* const kPrintCaption[] = {"string.printCaption", "%1 udskriftsbrowser"};
const char* const kHelpCaption[] = {"string.helpCaption", "%1 hjælp"};
const QString kTrialPlanWindow = QStringLiteral("frmTpMain");
const char* const kUnreachableText[] = {"string.unreachableText",
                                        "Log-på-siden kan ikke hentes fra serveren lige nu. Kontrollér "
                                        "netværksforbindelsen, og prøv igen senere. Luk vinduet for at afslutte."};

QToolButton* speedButton(QWidget* parent, const char* name, const QString& caption, const char* icon)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(caption);
    b->setAutoRaise(true); // flat
    const QIcon themed = QIcon::fromTheme(QString::fromLatin1(icon));
    b->setIcon(themed);
    b->setToolButtonStyle(themed.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextBesideIcon);
    return b;
}

} // namespace

TfrmPrintBrowser::TfrmPrintBrowser(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPrintBrowser"));
    setWindowTitle(QStringLiteral("PC-Tovelund udskriftsbrowser"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    buildUi();
    if (TTranslator::instance().addTranslateMode())
        for (const char* const* m : {kUnreachableTitle, kUnreachableText, kPrintCaption, kHelpCaption, kPrintingFailed,
                                     kPrintingSystemError, kBrowseToUrl, kEnterNewUrl})
            addTransLation(objectName(), QString::fromLatin1(m[0]), QString::fromUtf8(m[1]));
    // Client area 519 x 423 plus the progress bar.
    resize(519, 423 + prbBrowser->height());
    ResetToSplash();
    NavigateToLogInURL();
}

TfrmPrintBrowser::~TfrmPrintBrowser() = default;

void TfrmPrintBrowser::buildUi()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    ButtonsPanel = new QFrame(this);
    ButtonsPanel->setObjectName(QStringLiteral("ButtonsPanel"));
    auto* bar = new QHBoxLayout(ButtonsPanel);
    bar->setContentsMargins(4, 2, 4, 2);
    spBack = speedButton(ButtonsPanel, "spBack", QStringLiteral("Tilbage"), "go-previous");
    spBack->setEnabled(false);
    spPrint = speedButton(ButtonsPanel, "spPrint", QStringLiteral("Udskriv"), "document-print");
    spPreview = speedButton(ButtonsPanel, "spPreview", QStringLiteral("Vis udskrift"), "document-print-preview");
    spSelectAll = speedButton(ButtonsPanel, "spSelectAll", QStringLiteral("Vælg alt"), "edit-select-all");
    spCopy = speedButton(ButtonsPanel, "spCopy", QStringLiteral("Kopier"), "edit-copy");
    for (QToolButton* b : {spBack, spPrint, spPreview, spSelectAll, spCopy})
        bar->addWidget(b);
    bar->addStretch(1);
    pnTopRight = new QFrame(ButtonsPanel);
    pnTopRight->setObjectName(QStringLiteral("pnTopRight"));
    auto* right = new QHBoxLayout(pnTopRight);
    right->setContentsMargins(0, 0, 0, 0);
    spClose = speedButton(pnTopRight, "spClose", QStringLiteral("Luk"), "window-close");
    right->addWidget(spClose);
    bar->addWidget(pnTopRight);
    root->addWidget(ButtonsPanel);

    auto* pageArea = new QWidget(this);
    m_pageStack = new QStackedLayout(pageArea);
    InitPanel = new QLabel(QStringLiteral("Starter..."), pageArea);
    InitPanel->setObjectName(QStringLiteral("InitPanel"));
    InitPanel->setAlignment(Qt::AlignCenter);
    InitPanel->setAutoFillBackground(true);
    QPalette white = InitPanel->palette();
    white.setColor(QPalette::Window, Qt::white);
    InitPanel->setPalette(white);
    QFont splashFont(QStringLiteral("Tahoma"));
    splashFont.setPixelSize(15);
    InitPanel->setFont(splashFont);
    BrowserPanel = new QFrame(pageArea);
    BrowserPanel->setObjectName(QStringLiteral("BrowserPanel"));
    BrowserPanel->setAutoFillBackground(true);
    BrowserPanel->setBackgroundRole(QPalette::Button); // button face
    auto* browserLayout = new QVBoxLayout(BrowserPanel);
    browserLayout->setContentsMargins(0, 0, 0, 0);
    prBrowser = new QWebEngineView(BrowserPanel);
    prBrowser->setObjectName(QStringLiteral("prBrowser"));
    prBrowser->setPage(new GuardedPage(this, prBrowser));
    // Not the browser engine's own menu (its Back, Reload, Save page and View source, in English).
    prBrowser->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(prBrowser, &QWidget::customContextMenuRequested, this, guarded(this, &TfrmPrintBrowser::showPageMenu));
    browserLayout->addWidget(prBrowser);
    m_pageStack->addWidget(BrowserPanel);
    m_pageStack->addWidget(InitPanel);
    root->addWidget(pageArea, 1);

    prbBrowser = new QProgressBar(this);
    prbBrowser->setObjectName(QStringLiteral("prbBrowser"));
    prbBrowser->setFixedHeight(10);
    prbBrowser->setTextVisible(false);
    root->addWidget(prbBrowser);

    DebugShowUrlAndBrowseToNewUrlAction = new QAction(this);
    DebugShowUrlAndBrowseToNewUrlAction->setObjectName(QStringLiteral("DebugShowUrlAndBrowseToNewUrlAction"));
    DebugShowUrlAndBrowseToNewUrlAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L));
    DebugShowUrlAndBrowseToNewUrlAction->setShortcutContext(Qt::WindowShortcut);
    DebugShowUrlAndBrowseToNewUrlAction->setEnabled(false);
    addAction(DebugShowUrlAndBrowseToNewUrlAction);

    connect(spBack, &QToolButton::clicked, this, guarded(this, &TfrmPrintBrowser::back));
    connect(spPrint, &QToolButton::clicked, this, guarded(this, &TfrmPrintBrowser::print));
    connect(spPreview, &QToolButton::clicked, this, guarded(this, &TfrmPrintBrowser::printPreview));
    connect(spSelectAll, &QToolButton::clicked, this, guarded(this, &TfrmPrintBrowser::selectAll));
    connect(spCopy, &QToolButton::clicked, this, guarded(this, &TfrmPrintBrowser::copy));
    connect(spClose, &QToolButton::clicked, this, &QDialog::reject);
    connect(DebugShowUrlAndBrowseToNewUrlAction, &QAction::triggered, this,
            guarded(this, &TfrmPrintBrowser::browseToNewUrl));

    connect(prBrowser, &QWebEngineView::loadProgress, this, guarded([this](int progress) {
                prbBrowser->setMaximum(100);
                prbBrowser->setValue(progress);
            }));
    // Only the top-level document reports its completion here; frames do not.
    connect(prBrowser, &QWebEngineView::loadFinished, this, guarded(this, &TfrmPrintBrowser::onLoadFinished));
    QAction* backAction = prBrowser->pageAction(QWebEnginePage::Back);
    connect(backAction, &QAction::changed, this,
            guarded([this, backAction] { spBack->setEnabled(backAction->isEnabled() && !m_historyStartsAtNextPage); }));
    connect(prBrowser, &QWebEngineView::printFinished, this, guarded([this](bool ok) {
                if (!m_printer) return; // the preview's own print
                m_printer.reset();
                if (!ok) printingFailed();
            }));
}

void TfrmPrintBrowser::askInProgramLanguage()
{
    // The sign-in page and the report pages answer in the language the browser asks for:
    // the program's, or before the login the one it last ran in.
    QString language = dtmCommon ? dtmCommon->languageId() : QString();
    if (language.isEmpty())
        language = SettingsStore::user().readString(QStringLiteral("Settings"), QStringLiteral("lastLanguageId"));
    if (language.isEmpty()) language = QStringLiteral("da");
    prBrowser->page()->profile()->setHttpAcceptLanguage(language);
}

void TfrmPrintBrowser::NavigateToLogInURL()
{
    // Every new window starts loading the sign-in address, so that the sign-in
    // page is ready when the login shows it.
    const QString address = TConfig::Instance().ADFSLoginURL();
    if (!isWebAddress(address)) return;
    Furl = address;
    askInProgramLanguage();
    prBrowser->load(QUrl(Furl));
}

void TfrmPrintBrowser::ResetToSplash()
{
    FNotFirstTime = false;
    LFinishedFlow = false;
    m_pageStack->setCurrentWidget(InitPanel);
}

void TfrmPrintBrowser::revealPage()
{
    m_pageStack->setCurrentWidget(BrowserPanel);
    if (FUseAsLogin) {
        // Typing starts in the page's first field, not in nothing.
        prBrowser->setFocus(Qt::OtherFocusReason);
        prBrowser->page()->runJavaScript(QStringLiteral(
            "(function(){var f=document.querySelector('[autofocus]')||document.getElementById('UserName');"
            "if(f)f.focus();})()"));
    }
}

void TfrmPrintBrowser::showUnreachable()
{
    const QString address = Furl;
    auto text = [](const char* key, const char* def) {
        const QString d = QString::fromUtf8(def);
        return dtmCommon ? dtmCommon->getTranslation(QStringLiteral("frmPrintBrowser"), QString::fromLatin1(key), d)
                         : d;
    };
    const QString html =
        QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                       "<body style=\"font-family:sans-serif;background:#eef2ee;margin:0\">"
                       "<div id=\"unreachable\" style=\"max-width:420px;margin:60px auto;background:#fff;"
                       "border:1px solid #cfd8cf;border-radius:8px;padding:24px 28px\">"
                       "<h2 style=\"color:#b00020;margin-top:0\">%1</h2><p>%2</p>"
                       "<p style=\"color:#555;font-size:12px;word-break:break-all\">%3</p></div></body></html>")
            .arg(text(kUnreachableTitle[0], kUnreachableTitle[1]).toHtmlEscaped(),
                 text(kUnreachableText[0], kUnreachableText[1]).toHtmlEscaped(), address.toHtmlEscaped());
    m_showingOwnPage = true;
    prBrowser->setHtml(html, QUrl(QStringLiteral("about:blank")));
    if (FUseAsLogin) {
        if (!m_signInRetry) {
            m_signInRetry = new QTimer(this);
            m_signInRetry->setObjectName(QStringLiteral("tmSignInRetry"));
            m_signInRetry->setInterval(kSignInRetryMs);
            connect(m_signInRetry, &QTimer::timeout, this, guarded([this] { probeSignInPage(); }));
        }
        m_signInRetry->start();
    }
}

void TfrmPrintBrowser::probeSignInPage()
{
    if (!FUseAsLogin || !m_signInUnreachable || !isVisible()) {
        if (m_signInRetry) m_signInRetry->stop();
        return;
    }
    // Asked on the side: the page shown stays ours until the server answers. The server may come
    // back at another address than the one this window began with, written into the settings file.
    const QUrl url(signInAddressNow());
    auto* probe = new QTcpSocket(this);
    connect(probe, &QTcpSocket::connected, this, guarded([this, probe] {
                probe->abort();
                probe->deleteLater();
                reloadSignInPage();
            }));
    connect(probe, &QTcpSocket::errorOccurred, probe, [probe] { probe->deleteLater(); });
    probe->connectToHost(url.host(), quint16(url.port(url.scheme() == u"https" ? 443 : 80)));
}

QString TfrmPrintBrowser::signInAddressNow() const
{
    const QString address = TConfig(TConfig::iniFilePath()).ADFSLoginURL();
    return isWebAddress(address) ? address : Furl;
}

void TfrmPrintBrowser::reloadSignInPage()
{
    if (!FUseAsLogin || !m_signInUnreachable) return;
    if (m_signInRetry) m_signInRetry->stop();
    m_signInUnreachable = false;
    // The address as the settings file names it now; the realm whose post is stopped is read with it.
    TConfig::Instance().reread();
    const QString address = TConfig::Instance().ADFSLoginURL();
    if (isWebAddress(address)) Furl = address;
    ResetToSplash();
    prBrowser->load(QUrl(Furl));
}

bool TfrmPrintBrowser::isSplashShown() const
{
    return m_pageStack->currentWidget() == InitPanel;
}

bool TfrmPrintBrowser::setUrl(const QString& value)
{
    const QString address = value.trimmed();
    if (!isWebAddress(address)) {
        Services::prompt().error(notWebAddressMessage(address));
        return false;
    }
    Furl = address;
    ResetToSplash();
    if (m_historyStartsAtNextPage && !FUseAsLogin) m_clearHistoryAtLoad = true;
    askInProgramLanguage();
    const QUrl shown = prBrowser->url();
    if (!shown.isEmpty() && shown == QUrl(Furl)) {
        revealPage();
        prBrowser->triggerPageAction(QWebEnginePage::ReloadAndBypassCache);
    } else {
        prBrowser->load(QUrl(Furl));
    }
    return true;
}

void TfrmPrintBrowser::onLoadFinished(bool ok)
{
    if (m_showingOwnPage) {
        m_showingOwnPage = false;
        revealPage();
        if (m_automationReport) m_automationReport(QStringLiteral("unreachable"));
        return;
    }
    if (LFinishedFlow) return;
    // The sign-in page itself did not come: our own words, not the engine's error page.
    if (FUseAsLogin && !ok && !FNotFirstTime) {
        m_signInUnreachable = true;
        showUnreachable();
        return;
    }
    const bool first = !FNotFirstTime;
    if (m_signInRetry) m_signInRetry->stop();
    if (first && std::exchange(m_clearHistoryAtLoad, false)) {
        m_historyStartsAtNextPage = false;
        prBrowser->history()->clear();
        spBack->setEnabled(prBrowser->history()->canGoBack());
    }
    if (first) DoOnFinishedNavigate(); // reveals the page and gives its first field the focus
    if (FUseAsLogin && !m_automationScript.isEmpty()) {
        prBrowser->page()->runJavaScript(m_automationScript, guarded([this](const QVariant& v) {
                                             if (m_automationReport) m_automationReport(v.toString());
                                         }));
    }
    if (!first) {
        emit laterDocumentCompleted();
        HandleFinalStep();
    }
}

QString TfrmPrintBrowser::loginRealm() const
{
    const QUrlQuery q(QUrl(TConfig::Instance().ADFSLoginURL()));
    return q.queryItemValue(QStringLiteral("wtrealm"), QUrl::FullyDecoded);
}

bool TfrmPrintBrowser::isCancelledInSignIn(const QUrl& url) const
{
    if (!FUseAsLogin) return false;
    const QString realm = loginRealm();
    return !realm.isEmpty() &&
           url.adjusted(QUrl::NormalizePathSegments) == QUrl(realm).adjusted(QUrl::NormalizePathSegments);
}

bool TfrmPrintBrowser::isTokenPostFrom(const QUrl& url, const QUrl& from) const
{
    const QString realm = loginRealm();
    if (realm.isEmpty() ||
        url.adjusted(QUrl::NormalizePathSegments) != QUrl(realm).adjusted(QUrl::NormalizePathSegments))
        return false;
    // Right after the sign-in its answer page may still post (its own timer).
    if (m_historyStartsAtNextPage) return true;
    // The identity provider's pages live at the sign-in address (its query aside).
    const auto place = QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::NormalizePathSegments;
    const QUrl signIn(TConfig::Instance().ADFSLoginURL());
    return from.isValid() && !from.isEmpty() && from.adjusted(place) == signIn.adjusted(place);
}

void TfrmPrintBrowser::showPageMenu(const QPoint& pos)
{
    if (FUseAsLogin) return;
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("pmPage"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The button bar's own commands, in its words (translated with the window).
    QAction* copyAction = menu->addAction(spCopy->text().remove(u'&'));
    copyAction->setObjectName(QStringLiteral("pmCopy"));
    connect(copyAction, &QAction::triggered, this, guarded(this, &TfrmPrintBrowser::copy));
    QAction* printAction = menu->addAction(spPrint->text().remove(u'&'));
    printAction->setObjectName(QStringLiteral("pmPrint"));
    connect(printAction, &QAction::triggered, this, guarded(this, &TfrmPrintBrowser::print));
    menu->popup(prBrowser->mapToGlobal(pos));
}

QString TfrmPrintBrowser::takeLoginToken()
{
    QString token;
    token.swap(m_loginToken);
    return token;
}

void TfrmPrintBrowser::setSignInAutomation(const QString& script, std::function<void(const QString&)> report)
{
    m_automationScript = script;
    m_automationReport = std::move(report);
}

void TfrmPrintBrowser::HandleFinalStep()
{
    if (!FUseAsLogin || m_readingAnswer) return;
    m_readingAnswer = true;
    // The answer comes from the browser engine, outside the event loop's guard.
    prBrowser->page()->runJavaScript(kReadAnswerScript, guarded([this](const QVariant& value) {
                                         m_readingAnswer = false;
                                         if (!FUseAsLogin || LFinishedFlow || value.isNull() || !value.isValid())
                                             return;
                                         // The token is kept in memory only (SaveLoginResultXML keeps nothing).
                                         const QString token = value.toString();
                                         QString user;
                                         try {
                                             user = ExtractUserNameFromToken(token);
                                         } catch (...) {
                                             processCurrentException();
                                             return;
                                         }
                                         if (user.isEmpty()) return;
                                         FUserName = user;
                                         m_loginToken = token;
                                         LFinishedFlow = true;
                                         FIsLoggedIn = true;
                                         accept();
                                         FinishUseAsLogin();
                                     }));
}

bool TfrmPrintBrowser::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in sign-in mode: the page's submit button, once, on key-up.
    if (FUseAsLogin && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && isActiveWindow()) {
            if (event->type() == QEvent::KeyRelease) prBrowser->page()->runJavaScript(kClickSubmitScript);
            return true;
        }
        // F5 on the page that says the sign-in page cannot be reached: tried again at once.
        if (key->key() == Qt::Key_F5 && m_signInUnreachable && isActiveWindow()) {
            if (event->type() == QEvent::KeyPress) reloadSignInPage();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmPrintBrowser::DoOnFinishedNavigate()
{
    FNotFirstTime = true;
    revealPage();
}

void TfrmPrintBrowser::UseForHelp()
{
    FUseForhelp = true;
    setWindowState(Qt::WindowNoState);
}

void TfrmPrintBrowser::UseForReport()
{
    ButtonsPanel->show();
    prbBrowser->show();
}

void TfrmPrintBrowser::UseAsLogin()
{
    FUseAsLogin = true;
    FIsLoggedIn = false;
    qApp->installEventFilter(this);
    setWindowTitle(dtmCommon ? dtmCommon->applicationTitle() : QGuiApplication::applicationDisplayName());
    ButtonsPanel->hide();
    prbBrowser->hide();
    // Room for the whole sign-in form without scrolling, at one size: a sign-in dialog, not a page
    // to resize.
    holdWindowSize(this, QSize(qMax(width(), 560), qMax(height(), 500)));
}

void TfrmPrintBrowser::FinishUseAsLogin()
{
    FUseAsLogin = false;
    m_historyStartsAtNextPage = true;
    spBack->setEnabled(false);
    setWindowTitle(QStringLiteral("PC-Tovelund udskriftsbrowser"));
    qApp->removeEventFilter(this);
    // Reports are shown at the size the person gives the window.
    releaseWindowSize(this);
    ButtonsPanel->show();
    prbBrowser->show();
}

void TfrmPrintBrowser::ShowModal()
{
    m_showsHelp = false;
    noteAskingModule();
    placeOnAsker();
    exec();
}

void TfrmPrintBrowser::placeOnAsker()
{
    if (FUseAsLogin || isVisible()) return;
    // At the size the page is shown in (the first page takes the remembered size), centred on the
    // window that asked for it.
    if (!FInitializedAfterUseAsLogin) getSettings();
    centreOnOwner(this, m_asker && m_asker->isVisible() ? m_asker->window() : nullptr);
}

void TfrmPrintBrowser::ShowModalTitled(const QString& title)
{
    m_pageTitle = title.trimmed();
    const auto untitled = qScopeGuard([this] { m_pageTitle.clear(); });
    ShowModal();
}

void TfrmPrintBrowser::Show()
{
    m_showsHelp = false;
    noteAskingModule();
    showBeside();
}

void TfrmPrintBrowser::ShowHelp()
{
    m_showsHelp = true;
    noteAskingModule();
    showBeside();
}

void TfrmPrintBrowser::noteAskingModule()
{
    QWidget* w = QApplication::activeWindow();
    if (w == this) return; // asked from inside the window itself: the module stays
    m_asker = w;
    bool plan = false;
    for (; w && !plan; w = w->parentWidget() ? w->parentWidget()->window() : nullptr)
        plan = w->objectName() == kTrialPlanWindow;
    m_askedFromTrialPlan = plan;
}

void TfrmPrintBrowser::applyTitle()
{
    if (FUseAsLogin) return;
    // A page of the launcher's start menu is titled as its button: it is no module's print.
    if (!m_pageTitle.isEmpty()) {
        setWindowTitle(m_pageTitle);
        return;
    }
    auto text = [](const QString& module, const QString& key, const QString& def) {
        return dtmCommon ? dtmCommon->getTranslation(module, key, def) : def;
    };
    const QString launcher = QStringLiteral("frmStartMain");
    const QString module =
        m_askedFromTrialPlan
            ? text(launcher, QStringLiteral("acStartPcQv.caption"), QStringLiteral("Forsøgsplanlægning"))
            : text(launcher, QStringLiteral("acStartPcvl.caption"), QStringLiteral("PC-Tovelund"));
    const char* const* caption = m_showsHelp ? kHelpCaption : kPrintCaption;
    setWindowTitle(
        text(objectName(), QString::fromLatin1(caption[0]), QString::fromUtf8(caption[1])).arg(module.trimmed()));
}

void TfrmPrintBrowser::showBeside()
{
    // Asked for from a modal window (help from a wizard), the browser is that window's own
    // while it is open: it takes clicks at once and closes while the modal window stays.
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != this && !isAncestorOf(modal)) {
        winId();
        if (QWindow* own = windowHandle()) own->setTransientParent(modal->window()->windowHandle());
    }
    placeOnAsker();
    show();
    applyTitle(); // also when it was open already, for another module or kind of page
    raise();
    activateWindow();
}

void TfrmPrintBrowser::setBrowseAnywhereAllowed(bool allowed)
{
    DebugShowUrlAndBrowseToNewUrlAction->setEnabled(allowed);
}

void TfrmPrintBrowser::setPrinting(IBrowserPrinting* printing)
{
    m_printing = printing;
}

void TfrmPrintBrowser::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The report set-up runs once, at the first show outside sign-in mode; later shows speak the
    // language the session has switched to since.
    if (FUseAsLogin) return;
    if (FInitializedAfterUseAsLogin) {
        translateForm(this);
        applyTitle();
        return;
    }
    ButtonsPanel->show();
    getSettings();
    // Harvest, then translate (the design texts are what is recorded).
    translateNewWindow(this);
    FallowSetPrint = true;
    FInitializedAfterUseAsLogin = true;
    applyTitle();
}

void TfrmPrintBrowser::getSettings()
{
    SettingsStore& store = SettingsStore::user();
    m_leftfooter = store.readString(QStringLiteral("PrintSetup"), QStringLiteral("BottomLeft"));
    const int w = store.readInteger(QStringLiteral("PrintBrowser"), QStringLiteral("width"), 800);
    const int h = store.readInteger(QStringLiteral("PrintBrowser"), QStringLiteral("height"), 600);
    resize(qMax(w, 200), qMax(h, 150));
}

QPageLayout TfrmPrintBrowser::pageLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, printpagesetup::margins(SettingsStore::user()),
                       QPageLayout::Millimeter);
}

void TfrmPrintBrowser::printingFailed()
{
    Services::prompt().error(printBrowserText(kPrintingSystemError).arg(printBrowserText(kPrintingFailed)));
}

void TfrmPrintBrowser::back()
{
    if (!prBrowser->history()->canGoBack()) {
        Services::prompt().error(printBrowserText(kPrintingFailed));
        return;
    }
    prBrowser->back();
}

void TfrmPrintBrowser::print()
{
    if (m_printer) return; // one print at a time
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setPageLayout(pageLayout());
    IBrowserPrinting* printing = m_printing ? m_printing : &g_dialogPrinting;
    if (!printing->choosePrinter(*printer, this)) return;
    // The margins chosen hold for the next print (until the settings dialog sets them back).
    printpagesetup::storeMargins(SettingsStore::user(), printer->pageLayout().margins(QPageLayout::Millimeter));
    m_printer = std::move(printer);
    // The engine lays the page out; the window paints it with the footer. The printer
    // lives until the pages are painted.
    QPointer<TfrmPrintBrowser> self(this);
    prBrowser->page()->printToPdf(
        [self](const QByteArray& pdf) {
            if (!self || !self->m_printer) return;
            const bool ok = !pdf.isEmpty() && printPagesWithFooter(pdf, *self->m_printer, self->pageFooter());
            self->m_printer.reset();
            if (!ok) self->printingFailed();
        },
        m_printer->pageLayout());
}

PageFooter TfrmPrintBrowser::pageFooter() const
{
    PageFooter f;
    f.left = m_leftfooter;
    f.date = Services::clock().now().date().toString(Myshortdateformat);
    f.pageOfN = getTranslation(QStringLiteral("frmPrintBrowser"), QStringLiteral("string.pageOf"),
                               QStringLiteral("Side %1 af %2"));
    return f;
}

void TfrmPrintBrowser::renderTo(QPrinter* printer)
{
    // The preview paints synchronously: wait for the engine's pages, bounded.
    QEventLoop loop;
    QByteArray pdf;
    bool done = false;
    QPointer<QEventLoop> waiting(&loop);
    prBrowser->page()->printToPdf(
        [&pdf, &done, waiting](const QByteArray& result) {
            if (!waiting) return;
            pdf = result;
            done = true;
            waiting->quit();
        },
        printer->pageLayout());
    QTimer::singleShot(kPreviewWaitMs, &loop, &QEventLoop::quit);
    if (!done) loop.exec();
    if (!done || pdf.isEmpty() || !printPagesWithFooter(pdf, *printer, pageFooter())) printingFailed();
}

void TfrmPrintBrowser::printPreview()
{
    if (m_printer) return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(pageLayout());
    IBrowserPrinting* printing = m_printing ? m_printing : &g_dialogPrinting;
    // While the preview runs, the printFinished handler of print() must not see a printer.
    printing->preview(printer, this, [this](QPrinter* p) { renderTo(p); });
}

// Editing commands act on the focused page only.
void TfrmPrintBrowser::selectAll()
{
    prBrowser->setFocus();
    prBrowser->triggerPageAction(QWebEnginePage::SelectAll);
}

void TfrmPrintBrowser::copy()
{
    prBrowser->setFocus();
    prBrowser->triggerPageAction(QWebEnginePage::Copy);
}

void TfrmPrintBrowser::browseToNewUrl()
{
    if (!DebugShowUrlAndBrowseToNewUrlAction->isEnabled()) return;
    IPromptService& prompt = Services::prompt();
    prompt.inform(Furl);
    QString address = Furl;
    if (!prompt.inputText(printBrowserText(kBrowseToUrl), printBrowserText(kEnterNewUrl), &address)) address = Furl;
    setUrl(address);
}

} // namespace fennaro

#include "moc_PrintBrowser.cpp"
