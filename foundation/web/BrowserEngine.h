#pragma once
// The browser engine's environment, set before the application object exists:
// its sandbox, its diagnostics on standard error, the runtime folder.

namespace fennaro {

// Chromium refuses to start as root with its sandbox on, so as root the sandbox
// is switched off (the pages shown are our own server's). Settings the user
// made in the environment are kept.
void prepareBrowserEngine();

// After the application object exists: only warnings of the engine's own
// categories reach standard error.
void quietBrowserEngineLog();

} // namespace fennaro
