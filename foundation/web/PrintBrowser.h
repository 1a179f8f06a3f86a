#pragma once
// The program's browser window: web reports, help pages and the web sign-in.
// The page stays hidden behind the "Starter..." panel until its first top-level
// document has loaded.

#include "BrowserWindow.h"
#include "PrintedPages.h"

#include <QDialog>
#include <QPageLayout>
#include <QPointer>
#include <functional>
#include <memory>

class QAction;
class QFrame;
class QLabel;
class QPrinter;
class QProgressBar;
class QStackedLayout;
class QToolButton;
class QWebEngineView;
class QUrl;

class QTimer;

namespace fennaro {

// The print and preview dialogs of the window, replaceable for tests.
class IBrowserPrinting {
public:
    virtual ~IBrowserPrinting() = default;
    // Lets the user choose and set up the printer; false when cancelled.
    virtual bool choosePrinter(QPrinter& printer, QWidget* parent) = 0;
    // Runs the preview; render paints the page onto the printer it is given.
    virtual void preview(QPrinter& printer, QWidget* parent, const std::function<void(QPrinter*)>& render) = 0;
};

class TfrmPrintBrowser : public QDialog, public IPrintBrowser {
    Q_OBJECT
public:
    explicit TfrmPrintBrowser(QWidget* parent = nullptr);
    ~TfrmPrintBrowser() override;

    // IPrintBrowser
    QString url() const override { return Furl; }
    bool setUrl(const QString& value) override;
    void ResetToSplash() override;
    void UseForHelp() override;
    void UseForReport() override;
    void ShowModal() override;
    void ShowModalTitled(const QString& title) override;
    void Show() override;
    void ShowHelp() override;

    // Sign-in mode: caption = the application's title, no button bar, no
    // progress bar, no report set-up at show.
    void UseAsLogin();
    void FinishUseAsLogin();
    bool isUsedAsLogin() const { return FUseAsLogin; }
    bool isUsedForHelp() const { return FUseForhelp; }
    // Ends the document-complete handling of the current address (sign-in done).
    void setFlowFinished(bool finished) { LFinishedFlow = finished; }
    // The sign-in's outcome: set when the answer page named a user.
    bool IsLoggedIn() const { return FIsLoggedIn; }
    // The sign-in page could not be loaded; the window shows our own message.
    bool signInUnreachable() const { return m_signInUnreachable; }
    QString UserName() const { return FUserName; }
    // The token of the answer page, handed over once and then forgotten here.
    // Never saved or logged.
    QString takeLoginToken();
    // The web application's root (the realm of the sign-in request): while in
    // sign-in mode a navigation to it is cancelled, so the token stays here.
    QString loginRealm() const;
    bool isCancelledInSignIn(const QUrl& url) const;
    // In any mode: a navigation to the web application's root from the identity provider's
    // pages (its answer page posts the token there) is cancelled, so the token never leaves.
    bool isTokenPostFrom(const QUrl& url, const QUrl& from) const;
    // Reads the answer page (the sign-in's later documents).
    void HandleFinalStep();
    // Test automation: a script run on every page while in sign-in mode; its
    // value goes to report. Only the program's test switch sets it.
    void setSignInAutomation(const QString& script, std::function<void(const QString&)> report);

    // The browse-anywhere key (Ctrl+Shift+L) works only with the "showid" or
    // "development" switch.
    void setBrowseAnywhereAllowed(bool allowed);
    // nullptr restores the standard print dialogs; not owned.
    void setPrinting(IBrowserPrinting* printing);

    bool isSplashShown() const;
    bool isPrinting() const { return bool(m_printer); }
    bool allowSetPrint() const { return FallowSetPrint; }
    QString leftfooter() const { return m_leftfooter; }
    QWebEngineView* browser() const { return prBrowser; }
    QAction* browseAnywhereAction() const { return DebugShowUrlAndBrowseToNewUrlAction; }

    // The commands of the button bar.
    void back();
    void print();
    void printPreview();
    void selectAll();
    void copy();
    void browseToNewUrl();

    // The footer of the printed pages: the print settings' text, today's date, page n of m.
    PageFooter pageFooter() const;

    // The page setup the window prints with: A4, the margins of the last print
    // (printpagesetup), at first 15 left, 10 right, 10 top, 20 bottom (mm).
    static QPageLayout pageLayout();

signals:
    // A top-level document completed after the first one of the address (the
    // sign-in steps read the answer page here).
    void laterDocumentCompleted();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildUi();
    void NavigateToLogInURL();
    void askInProgramLanguage();
    void onLoadFinished(bool ok);
    void DoOnFinishedNavigate();
    void revealPage();
    void showUnreachable();
    void getSettings();
    void printingFailed();
    void renderTo(QPrinter* printer);
    // Notes the module whose window asks for the page (a dialog belongs to its window's module).
    void noteAskingModule();
    void showBeside();
    // "<module> udskriftsbrowser" or "<module> hjælp", in the session's language.
    void applyTitle();
    // The program's own right-click menu: copy and print of a report or help page; none while signing in.
    void showPageMenu(const QPoint& pos);

    QFrame* ButtonsPanel = nullptr;
    QToolButton* spBack = nullptr;
    QToolButton* spPrint = nullptr;
    QToolButton* spPreview = nullptr;
    QToolButton* spSelectAll = nullptr;
    QToolButton* spCopy = nullptr;
    QFrame* pnTopRight = nullptr;
    QToolButton* spClose = nullptr;
    QProgressBar* prbBrowser = nullptr;
    QFrame* BrowserPanel = nullptr;
    QWebEngineView* prBrowser = nullptr;
    QLabel* InitPanel = nullptr;
    QStackedLayout* m_pageStack = nullptr;
    QAction* DebugShowUrlAndBrowseToNewUrlAction = nullptr;

    QString Furl;
    QString m_leftfooter;
    bool FallowSetPrint = false;
    bool FUseAsLogin = false;
    bool FUseForhelp = false;
    bool FInitializedAfterUseAsLogin = false;
    bool FNotFirstTime = false;
    bool LFinishedFlow = false;
    bool FIsLoggedIn = false;
    bool m_readingAnswer = false;
    bool m_signInUnreachable = false;
    // While the sign-in page cannot be reached: the server is asked again now and then, and the page
    // is loaded as soon as it answers (F5 loads it at once).
    QTimer* m_signInRetry = nullptr;
    void probeSignInPage();
    void reloadSignInPage();
    QString signInAddressNow() const;
    bool m_showingOwnPage = false;
    // The history starts at the first page asked for after the sign-in: the sign-in pages, the
    // token's among them, are no way back. Until that page has come, nothing reaches the root.
    bool m_historyStartsAtNextPage = false;
    bool m_clearHistoryAtLoad = false; // set by the address asked for after the sign-in
    bool m_showsHelp = false;          // the page shown is a help page
    bool m_askedFromTrialPlan = false; // asked for by the trial plan's window, not the register's
    QPointer<QWidget> m_asker;         // the window that asked for the page, which it opens centred on
    void placeOnAsker();
    QString m_pageTitle; // the title of a page the window is titled by, while it shows it
    QString FUserName;
    QString m_loginToken;
    QString m_automationScript;
    std::function<void(const QString&)> m_automationReport;
    IBrowserPrinting* m_printing = nullptr;
    std::unique_ptr<QPrinter> m_printer; // alive while a print runs
};

} // namespace fennaro
