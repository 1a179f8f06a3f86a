#pragma once
// The reconcile answer every module gives a row the server refused: code 1 (the
// row is gone or another user changed it) tells the user and drops the change;
// any other code shows the standard reconcile question (keep, drop or stop).

#include "ClientDataSet.h"

namespace fennaro {

dataset::ReconcileAction standardReconcile(const dataset::ClientDataSet& ds, const dataset::ReconcileError& e);

} // namespace fennaro
