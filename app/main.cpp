// Fennaro: the start-up order lives in TFennaroStartup.

#include "Application.h"
#include "BrowserEngine.h"
#include "DesignPlanPreview.h"
#include "NormEdit.h"
#include "NormKeptChanges.h"
#include "RegisterWiring.h"
#include "StartupSequence.h"
#include "TdtmTrialPlan.h"
#include "TerminalWindows.h"
#include "TpKeptChanges.h"
#include "TpMain.h"
#include "TpPlanOps.h"

int main(int argc, char** argv)
{
    // Without TZ, glibc re-reads the zone file for every local-time conversion.
    if (qEnvironmentVariableIsEmpty("TZ")) qputenv("TZ", ":/etc/localtime");
    fennaro::prepareBrowserEngine();
    fennaro::TFennaroApplication app(argc, argv);
    fennaro::quietBrowserEngineLog();
    QApplication::setApplicationName(QStringLiteral("Fennaro"));
    QApplication::setApplicationDisplayName(QStringLiteral("Fennaro"));
    QApplication::setApplicationVersion(QStringLiteral(FENNARO_VERSION));
    fennaro::TFennaroStartup startup(QCoreApplication::arguments().mid(1));
    startup.wireModules = [](fennaro::TfrmStartMain& launcher) {
        fennaro::wireTrialRegister(launcher);
        fennaro::terminals::wireTerminalWindows();
        launcher.setModuleFactory(QStringLiteral("frmTpMain"), [] { return new fennaro::TfrmTpMain(); });
        launcher.setModuleFactory(QStringLiteral("frmNormEdit"), [] { return new fennaro::normeditor::TfrmNormEdit; });
        // What a lost connection kept from the plan and the norm editor is stored again through their saves.
        fennaro::registerTrialPlanKeptChanges();
        fennaro::normeditor::registerNormEditorKeptChanges();
        // The plan's "Vis design..." previews with the field design, on the plan module's design norm.
        fennaro::showDesignForPlanFactory() = [] {
            return fennaro::ShowDesignForPlan(
                [] { return fennaro::dtmTrialPlan ? fennaro::dtmTrialPlan->cdNorm12() : nullptr; });
        };
    };
    return startup.run();
}
