#pragma once
// The treatment and weekly-plan pages of the register window (pages 2, 4, 7).

class QWidget;

namespace fennaro {

class TfrmMain;
class TRegisterFrame;

// The page's frame, or nullptr for a page these pages do not build.
TRegisterFrame* makeTreatmentPage(TfrmMain* host, int page, QWidget* parent);
// Tests of the window itself run on placeholder pages: off, these pages are not built.
void setTreatmentPagesBuilt(bool on);

} // namespace fennaro
