/*
 * Fills a hook set with three lambdas that open the terminal lists, the log viewer and the
 * settings dialog modally, then installs it with setTerminalWindowHooks. Each lambda finds the
 * register window by walking up from the owner, and routes help through it.
 */
#include "TerminalWindows.h"

#include "HtLists.h"
#include "MainWindow.h"
#include "Services.h"
#include "SettingsStore.h"
#include "TdlSetting.h"
#include "TerminalHooks.h"
#include "TfrmHtLists.h"
#include "TfrmLog.h"

#include <QPointer>

namespace fennaro::terminals {

namespace {

// The register window the hook was called from, with its data module.
TfrmMain* registerWindow(QWidget* owner)
{
    // Starts at owner itself and returns the first ancestor that is a register window with a data
    // module; otherwise null.
    for (QWidget* w = owner; w; w = w->parentWidget())
        if (auto* main = qobject_cast<TfrmMain*>(w); main && main->dtm()) return main;
    return nullptr;
}

std::function<void(const QString&)> helpOf(TfrmMain* main)
{
    // The QPointer turns null if the register window is destroyed, so a later help call is skipped
    // instead of reaching a deleted window.
    QPointer<TfrmMain> p(main);
    return [p](const QString& item) {
        if (p) p->showHelp(item);
    };
}

} // namespace

void wireTerminalWindows()
{
    // A move between the lists kept at a lost connection is sent again through its one call.
    registerTerminalKeptCalls();
    TTerminalWindowHooks hooks;
    hooks.showHtLists = [](QWidget* owner, THtListsRequest& request) {
        TfrmMain* main = registerWindow(owner);
        // The lists and the log need the register's data module, so without a register window
        // nothing opens.
        if (!main) return;
        TfrmHtLists w(*main->dtm(), owner);
        w.sethostaarfra(request.hostaarfra);
        w.sethostaartil(request.hostaartil);
        w.setHostAar(request.HostAar);
        w.setforsorder(request.forsorder);
        w.showHelp = helpOf(main);
        w.exec();
        // The result goes back through the caller's request object.
        request.termupdated = w.termupdated();
    };
    hooks.showLog = [](QWidget* owner) {
        TfrmMain* main = registerWindow(owner);
        if (!main) return;
        TfrmLog w(*main->dtm(), owner);
        w.showHelp = helpOf(main);
        w.exec();
    };
    hooks.showSettings = [](QWidget* owner, bool seriesEnabled) {
        // Settings need no data module, so this opens even without a register window;
        // helpOf(nullptr) then gives a help function that does nothing.
        TdlSetting d(SettingsStore::user(), seriesEnabled, owner);
        d.showHelp = helpOf(registerWindow(owner));
        TSettingsResult r;
        r.ok = d.exec() == QDialog::Accepted;
        r.autoMpOk = d.autoMpOk();
        return r;
    };
    setTerminalWindowHooks(hooks);
}

} // namespace fennaro::terminals
