/*
 * Registers the server's modules into one shared registry, one after another in a fixed order. The
 * test-hook modules are added after them only when options.testHooks is set, so a server started
 * without it offers none of those hooks.
 */
#include "Modules.h"

namespace fennaro::appserver {

void registerModules(Registry& registry, const ServerOptions& options)
{
    registerCommonModule(registry);
    registerStartModule(registry);
    registerReportsModule(registry);
    registerRegisterModule(registry);
    registerRegisterPagesModule(registry);
    registerRegisterTreatmentsModule(registry);
    registerDesignModule(registry);
    registerDesignExchangeModule(registry);
    registerDesignRunModule(registry);
    registerLookupsModule(registry);
    registerTrialPlanModule(registry);
    registerTrialPlanOperationsModule(registry);
    registerTrialPlanTreatmentsModule(registry);
    registerTrialPlanTextsModule(registry);
    registerTrialPlanMeasurementsModule(registry);
    registerMapsModule(registry);
    registerTerminalsModule(registry);
    registerNormModule(registry);
    registerMeasurementModule(registry);
    // Test hooks exist only when the server was started for tests.
    if (options.testHooks) {
        // These four sets of hooks are registered after every regular module, and only on the
        // testHooks path.
        registerTestHooksModule(registry);
        registerRegisterTestHooks(registry);
        registerTerminalsTestHooks(registry);
        registerMeasurementTestHooks(registry);
    }
}

} // namespace fennaro::appserver
