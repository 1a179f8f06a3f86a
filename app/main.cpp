// Fennaro: the start-up order lives in TFennaroStartup.

#include "Application.h"
#include "BrowserEngine.h"
#include "DesignPlanPreview.h"
#include "NormEdit.h"
#include "RegisterWiring.h"
#include "StartupSequence.h"
#include "TdtmTrialPlan.h"
#include "TerminalWindows.h"
#include "TpMain.h"
#include "TpPlanOps.h"
#include "TpTreatmentPages.h"
#include "TreatmentPicker.h"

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
        // The plan's treatment pages pick products with the register's picker, as its opener.
        fennaro::tpProductPicker() = [](const fennaro::TpPickerRequest& r) {
            fennaro::TfrmNorm03_06 picker(r.owner);
            picker.setDtm(const_cast<fennaro::IPickerNorms*>(r.norms));
            picker.setNormType(r.normType);
            if (!r.sortsgruppe.isEmpty()) picker.setSortsgruppe(r.sortsgruppe);
            if (!r.caption.isEmpty()) picker.setWindowTitle(r.caption);
            picker.openedBy = dynamic_cast<QObject*>(r.opener);
            picker.editmp = r.editMode;
            picker.selectedlsnnr = r.lsnnr;
            return picker.exec() == QDialog::Accepted && r.editMode ? picker.selectedlsnnr : QString();
        };
        launcher.setModuleFactory(QStringLiteral("frmNormEdit"), [] { return new fennaro::normeditor::TfrmNormEdit; });
        // The plan's "Vis design..." previews with the field design, on the plan module's design norm.
        fennaro::showDesignForPlanFactory() = [] {
            return fennaro::ShowDesignForPlan(
                [] { return fennaro::dtmTrialPlan ? fennaro::dtmTrialPlan->cdNorm12() : nullptr; });
        };
    };
    return startup.run();
}
