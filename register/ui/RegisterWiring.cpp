#include "RegisterWiring.h"

#include "MainWindow.h"

namespace fennaro {

void wireTrialRegister(TfrmStartMain& launcher)
{
    launcher.setModuleFactory(QStringLiteral("frmMain"), []() -> TModuleWindow* { return new TfrmMain; });
}

} // namespace fennaro
