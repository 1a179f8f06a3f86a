// Fennaro: the start-up order lives in TFennaroStartup.

#include "Application.h"
#include "NormEdit.h"
#include "StartupSequence.h"

int main(int argc, char** argv)
{
    // Without TZ, glibc re-reads the zone file for every local-time conversion.
    if (qEnvironmentVariableIsEmpty("TZ")) qputenv("TZ", ":/etc/localtime");
    fennaro::TFennaroApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Fennaro"));
    QApplication::setApplicationDisplayName(QStringLiteral("Fennaro"));
    QApplication::setApplicationVersion(QStringLiteral(FENNARO_VERSION));
    fennaro::TFennaroStartup startup(QCoreApplication::arguments().mid(1));
    startup.wireLauncher = [](fennaro::TfrmStartMain& launcher) {
        launcher.setModuleFactory(QStringLiteral("frmNormEdit"), [] { return new fennaro::normeditor::TfrmNormEdit; });
    };
    return startup.run();
}
