#pragma once
// The message keys of the trial-plan window, registered with their Danish texts in the
// "translate" mode, so a harvest finds the messages as well as the captions.

namespace fennaro {

// Registers every key of the window's messages; nothing outside the "translate" mode.
void registerTpMessageKeys();

} // namespace fennaro
