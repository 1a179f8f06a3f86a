#pragma once
// The norm editor's changes kept at a lost connection are stored again as its data module saves
// them: on its connection to the norm editor's remote module, with the standard reconcile dialog.

#include "KeptCalls.h"

namespace fennaro::normeditor {

// "Opret": the new item is made by one server call, kept at a lost connection and made once.
KeptCallSpec normAddCall();

// Registers the norm editor's saver of kept changes (at program start).
void registerNormEditorKeptChanges();

} // namespace fennaro::normeditor
