#include "Modules.h"

namespace fennaro::appserver {

void registerModules(Registry& registry, const ServerOptions& options)
{
    registerCommonModule(registry);
    registerRegisterModule(registry);
    registerDesignModule(registry);
    // Test hooks exist only when the server was started for tests.
    if (options.testHooks) registerTestHooksModule(registry);
}

} // namespace fennaro::appserver
