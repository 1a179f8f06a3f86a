#include "TreatmentPages.h"

#include "FrameForsbeh.h"
#include "FrameGrundbeh.h"
#include "RegisterCommands.h"

namespace fennaro {

TRegisterFrame* makeTreatmentPage(TfrmMain* host, int page, QWidget* parent)
{
    switch (page) {
    case pgGrundbeh:
        return new TframeGrundbeh(host, parent);
    case pgForsbeh:
        return new TframeForsbeh(host, parent);
    default:
        return nullptr;
    }
}

} // namespace fennaro
