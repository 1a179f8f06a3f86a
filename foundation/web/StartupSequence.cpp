#include "StartupSequence.h"

#include "Abort.h"
#include "Application.h"
#include "Config.h"
#include "DownloadDialog.h"
#include "ExceptProcessor.h"
#include "FoundationWiring.h"
#include "Guard.h"
#include "LoginHandler.h"
#include "Paths.h"
#include "PrintBrowser.h"
#include "Services.h"
#include "SocketConnection.h"
#include "StandardWiring.h"
#include "StartMain.h"
#include "Startup.h"
#include "TdtmCommon.h"
#include "Translation.h"
#include "Utils.h"
#include "VersionCheck.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace fennaro {
namespace {

// The process-wide references of the login handler and the version upgrader,
// kept until the program ends.
std::shared_ptr<ILoginHandler> g_loginHandler;
std::shared_ptr<IVersionAutoUpgrader> g_versionUpgrader;

// Test automation: messages are written to the log and answered with the default.
class LoggingPrompt final : public IPromptService {
public:
    explicit LoggingPrompt(std::function<void(const QString&)> log) : m_log(std::move(log)) {}
    PromptButton ask(PromptKind, const QString&, const QString& text, const QList<PromptButton>& buttons,
                     PromptButton defaultButton) override
    {
        m_log(QStringLiteral("message: ") +
              QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('\r')));
        return defaultButton != PromptButton::None ? defaultButton
                                                   : (buttons.isEmpty() ? PromptButton::Ok : buttons.first());
    }
    bool inputText(const QString&, const QString&, QString*) override { return false; }

private:
    std::function<void(const QString&)> m_log;
};

std::unique_ptr<LoggingPrompt> g_loggingPrompt;

// Test automation: a window that will not close, as one whose save cannot reach the server.
class RefusesToClose final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::Close) return false;
        event->ignore();
        return true;
    }
};

} // namespace

TFennaroStartup::TFennaroStartup(const QStringList& arguments) : m_arguments(arguments)
{
    m_e2e = arguments.contains(QStringLiteral("e2etest"), Qt::CaseInsensitive);
    if (m_e2e) m_e2eLog = qEnvironmentVariable("FENNARO_E2E_LOG");
}

TFennaroStartup::~TFennaroStartup() = default;

void TFennaroStartup::log(const QString& line)
{
    if (m_e2eLog.isEmpty()) return;
    QFile f(m_e2eLog);
    if (f.open(QIODevice::Append | QIODevice::Text)) f.write((line + QLatin1Char('\n')).toUtf8());
}

int TFennaroStartup::run()
{
    const QString programDir = qEnvironmentVariable("FENNARO_PROGRAM_DIR");
    if (!programDir.isEmpty()) Paths::overrideProgramDir(programDir);
    installFoundationUi(m_arguments.contains(QStringLiteral("development"), Qt::CaseInsensitive));
    if (m_e2e) {
        g_loggingPrompt = std::make_unique<LoggingPrompt>([this](const QString& l) { log(l); });
        Services::setPrompt(g_loggingPrompt.get());
    }
    int code = 0;
    try {
        code = runSteps();
    } catch (const ELoginFailed&) {
        code = 1; // the user has read why
    } catch (const EAbort&) {
        code = 0; // a silent end
    } catch (...) {
        processCurrentException();
        code = 1;
    }
    // Teardown: the registry (factory, browser windows, reports facade), then
    // the common data module, then the singletons.
    if (HasGlobalInstance()) FreeGlobalInstance();
    g_loginHandler.reset();
    g_versionUpgrader.reset();
    if (m_dm) {
        if (m_dm->scCommon()) m_dm->scCommon()->close();
        m_dm.reset();
    }
    TConfig::FreeInstance();
    if (m_e2e) {
        log(QStringLiteral("exit: %1").arg(code));
        Services::setPrompt(nullptr);
        g_loggingPrompt.reset();
    }
    return code;
}

void TFennaroStartup::loseConnectionWithModuleOpen(TfrmStartMain& launcher, TdtmCommon& dm)
{
    // The register opened, and a window that will not close (as one whose save cannot reach
    // the server); then the keep-alive check finds the connection lost.
    launcher.acStartPcvl->trigger();
    QStringList open;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->inherits("fennaro::TModuleWindow")) {
            w->installEventFilter(new RefusesToClose(w));
            open << w->objectName();
        }
    open.sort();
    log(QStringLiteral("modules: ") + open.join(QLatin1Char(',')));
    log(QStringLiteral("keep-alive: %1").arg(dm.checkshConTovelundOK() ? 1 : 0));
}

int TFennaroStartup::runSteps()
{
    // The user's number and date formats, before anything changes them.
    initStartupFormats();
    // 2: the global registry.
    auto common = std::shared_ptr<ICommonContext>(); // set once the common data module exists
    // 3: the common data module (switches, log, cached strings; not connected).
    m_dm = std::make_unique<TdtmCommon>(m_arguments);
    TdtmCommon* dm = m_dm.get();
    // Exception policy, restart and translation (with the cached strings of the last start).
    wireFoundation(*dm);
    if (dm->showName()) installShowNameHints();
    common = std::shared_ptr<ICommonContext>(dm, [](ICommonContext*) {}); // owned by this sequence
    std::shared_ptr<TGlobal> global = MakeStandardGlobal(
        common,
        [this, dm](IPrintBrowser* browser) -> std::shared_ptr<ILoginHandler> {
            auto* window = dynamic_cast<TfrmPrintBrowser*>(browser);
            if (window && m_e2e) {
                QFile script(qEnvironmentVariable("FENNARO_E2E_SCRIPT"));
                if (script.open(QIODevice::ReadOnly))
                    window->setSignInAutomation(QString::fromUtf8(script.readAll()),
                                                [this](const QString& v) { log(QStringLiteral("page: ") + v); });
            }
            return std::make_shared<TLoginHandler>(window, dm);
        },
        m_e2e ? DownloadDialogShower([this](const QString& msg, const QString& url) {
            log(QStringLiteral("download: ") + QString(msg).replace(QLatin1Char('\n'), QLatin1Char(' ')) +
                QStringLiteral(" | ") + url);
        })
              : DownloadDialogShower());
    SetGlobalInstance(global);

    // 4: login.
    g_loginHandler = Global().AbstractFactory()->ProduceLoginHandler();
    g_loginHandler->ExecuteLogin();
    log(QStringLiteral("login: %1 role %2").arg(dm->theKey()).arg(dm->userrole()));
    // A system without regional settings shows dates and numbers in the login language's forms.
    initStartupFormats(dm->languageId());

    // 5: version check.
    g_versionUpgrader = Global().AbstractFactory()->ProduceVersionAutoUpgrader();
    g_versionUpgrader->ExecuteVersionAutoUpgrade_CanAbort();

    // 6: the start-up window, not shown.
    bool startupOK = false;
    {
        TfrmStartup startup(dm);
        startup.StartUp();
        startupOK = startup.StartupOK();
    }
    if (!startupOK) {
        // The start-up window has shown what failed.
        dm->scCommon()->close();
        return 1;
    }

    // 7 and 8: the launcher as main window and the message loop.
    QApplication::setQuitOnLastWindowClosed(false);
    TfrmStartMain launcher(dm);
    if (wireModules) wireModules(launcher);
    QObject::connect(&launcher, &TfrmStartMain::launcherClosed, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    launcher.show();
    // A connection lost while the kept changes were offered has kept them again and started the
    // program anew: this one ends here, not in a main loop with nothing to reach.
    if (!offerRecoveredChanges() || dm->RestartingPCVL()) return 0;
    if (m_e2e) {
        QStringList shown;
        for (QToolButton* b : launcher.findChildren<QToolButton*>())
            if (b->objectName().startsWith(QStringLiteral("tb")) && b->isVisibleTo(&launcher)) shown << b->objectName();
        shown.sort();
        log(QStringLiteral("launcher: ") + shown.join(QLatin1Char(',')));
        QStringList actions;
        for (QAction* a : {launcher.acStartPcvl, launcher.acStartPcQv, launcher.acForsoegAdmin, launcher.acEditNorm})
            if (a->isVisible()) actions << a->objectName();
        log(QStringLiteral("actions: ") + actions.join(QLatin1Char(',')));
        log(QStringLiteral("title: ") + launcher.windowTitle());
        log(QStringLiteral("button: ") + launcher.acStartPcvl->text());
        if (m_arguments.contains(QStringLiteral("restart"), Qt::CaseInsensitive)) log(QStringLiteral("restarted"));
        if (!qEnvironmentVariableIsEmpty("FENNARO_E2E_RESTART") &&
            !m_arguments.contains(QStringLiteral("restart"), Qt::CaseInsensitive))
            QTimer::singleShot(0, &launcher,
                               guarded([this, &launcher, dm] { loseConnectionWithModuleOpen(launcher, *dm); }));
        else
            QMetaObject::invokeMethod(launcher.acExit, &QAction::trigger, Qt::QueuedConnection);
    }
    return QApplication::exec();
}

} // namespace fennaro
