#include "TreatmentPages.h"

#include "FrameGrundbeh.h"
#include "RegisterCommands.h"

namespace fennaro {

TRegisterFrame* makeTreatmentPage(TfrmMain* host, int page, QWidget* parent)
{
    switch (page) {
    case pgGrundbeh:
        return new TframeGrundbeh(host, parent);
    default:
        return nullptr;
    }
}

} // namespace fennaro
