#pragma once
// Joins the exception handling and the translation to the common data module,
// once, right after the module is created (before the login): a socket error
// restarts through the module, the "development" switch reaches the crash
// text, and the translator takes the module's switches and the cached strings.

namespace fennaro {

class TdtmCommon;

void wireFoundation(TdtmCommon& dm);

} // namespace fennaro
