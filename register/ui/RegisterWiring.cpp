#include "RegisterWiring.h"

#include "DesignUi.h"
#include "MainWindow.h"
#include "RegisterKeptChanges.h"

namespace fennaro {

void wireTrialRegister(TfrmStartMain& launcher)
{
    launcher.setModuleFactory(QStringLiteral("frmMain"), []() -> TModuleWindow* { return new TfrmMain; });
    // What a lost connection kept from the register is stored again through its save.
    registerRegisterKeptChanges();
    // ... and a design wizard's result through its one call.
    registerDesignKeptCalls();
}

} // namespace fennaro
