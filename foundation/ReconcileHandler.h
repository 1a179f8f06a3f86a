#pragma once
// The reconcile answer every module gives a row the server refused: code 1 (the
// row is gone) tells the user and drops the change; a row another user changed,
// and any other code, shows the standard reconcile dialog (the row's values, the
// other user's values in a conflict, and the choices keep, stop, merge,
// correct, drop or re-read).

#include "ClientDataSet.h"

#include <functional>

namespace fennaro {

// The standard reconcile dialog; the windows' library installs it at start.
using ReconcileDialog = std::function<dataset::ReconcileAction(const dataset::ClientDataSet&,
                                                               const dataset::ReconcileError&, dataset::ReconcileRow*)>;
void setReconcileDialog(ReconcileDialog dialog);
bool hasReconcileDialog();

dataset::ReconcileAction standardReconcile(const dataset::ClientDataSet& ds, const dataset::ReconcileError& e,
                                           dataset::ReconcileRow* row = nullptr);

} // namespace fennaro
