#pragma once
// The modules of the stand-in server. A later subsystem adds its own
// register<Name>Module() here and in Modules.cpp, and its numbered SQL files
// under sql/.

#include "AppServer.h"
#include "Registry.h"

namespace fennaro::appserver {

void registerModules(Registry& registry, const ServerOptions& options);

void registerCommonModule(Registry& registry);
void registerRegisterModule(Registry& registry);
void registerDesignModule(Registry& registry);
void registerTestHooksModule(Registry& registry);

} // namespace fennaro::appserver
