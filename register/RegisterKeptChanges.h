#pragma once
// The register's changes kept at a lost connection are stored again as its data module saves
// them: on its connection to the register's remote module, with the standard reconcile dialog,
// and the changed trials' change date stamped afterwards.

namespace fennaro {

// Registers the register's saver of kept changes (at program start).
void registerRegisterKeptChanges();

} // namespace fennaro
