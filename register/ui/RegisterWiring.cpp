#include "RegisterWiring.h"

#include "MainWindow.h"
#include "RegisterKeptChanges.h"

namespace fennaro {

void wireTrialRegister(TfrmStartMain& launcher)
{
    launcher.setModuleFactory(QStringLiteral("frmMain"), []() -> TModuleWindow* { return new TfrmMain; });
    // What a lost connection kept from the register is stored again through its save.
    registerRegisterKeptChanges();
}

} // namespace fennaro
