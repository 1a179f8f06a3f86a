#include "FoundationWiring.h"

#include "ExceptProcessor.h"
#include "TdtmCommon.h"
#include "TranslationServer.h"

namespace fennaro {

void wireFoundation(TdtmCommon& dm)
{
    ExceptHandling::setDevelopmentMode(dm.Development());
    // Through the global: the handler may outlive a test's module.
    ExceptHandling::setRestarter([] {
        if (dtmCommon) dtmCommon->restartPCvl();
    });
    initTranslation(dm);
}

} // namespace fennaro
