#include "Modules.h"

namespace fennaro::appserver {

void registerModules(Registry& registry, const ServerOptions& options)
{
    registerCommonModule(registry);
    registerStartModule(registry);
    registerRegisterModule(registry);
    registerDesignModule(registry);
    registerLookupsModule(registry);
    registerNormModule(registry);
    // Test hooks exist only when the server was started for tests.
    if (options.testHooks) registerTestHooksModule(registry);
}

} // namespace fennaro::appserver
