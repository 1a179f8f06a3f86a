#pragma once
// Puts the trial register into the launcher: its "frmMain" module window.

namespace fennaro {

class TfrmStartMain;

void wireTrialRegister(TfrmStartMain& launcher);

} // namespace fennaro
