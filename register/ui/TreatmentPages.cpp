/*
 * Builds the frame for the grundbeh, forsbeh or ugeplan page on request, returning nullptr for any
 * other page and for every page while building is switched off.
 */
#include "TreatmentPages.h"

#include "FrameForsbeh.h"
#include "FrameGrundbeh.h"
#include "FrameUgeplan.h"
#include "RegisterCommands.h"

namespace fennaro {

namespace {
// On until setTreatmentPagesBuilt turns it off.
bool g_built = true;
}

void setTreatmentPagesBuilt(bool on)
{
    g_built = on;
}

TRegisterFrame* makeTreatmentPage(TfrmMain* host, int page, QWidget* parent)
{
    if (!g_built) return nullptr;
    switch (page) {
    case pgGrundbeh:
        return new TframeGrundbeh(host, parent);
    case pgForsbeh:
        return new TframeForsbeh(host, parent);
    case pgUgeplan:
        return new TframeUgeplan(host, parent);
    default:
        return nullptr;
    }
}

} // namespace fennaro
