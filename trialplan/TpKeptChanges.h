#pragma once
// The trial plan's changes kept at a lost connection are stored again as its data module saves
// them: on its connection to the plan's remote module, with the standard reconcile dialog, and
// the changed plans' change date stamped afterwards.

namespace fennaro {

// Registers the trial plan's saver of kept changes (at program start).
void registerTrialPlanKeptChanges();
// A kept change stored again on an approved plan makes its change note due (for the person signed in):
// asked for when the plan is next left, as after a change typed in it. take... answers and clears it.
void markKeptChangeNoteDue(int planid);
bool takeKeptChangeNoteDue(int planid);

} // namespace fennaro
