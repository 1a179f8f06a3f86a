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

// The rules a row keeps however it is changed, a merge in the reconcile dialog included (a variety of
// the row's crop). valueOf gives the value the row would be stored with; the answer is empty when the
// rules hold, else why not, in the person's words. Set by the module that keeps the rules.
using RowValueOf = std::function<QVariant(const QString& fieldName)>;
using RowRule = std::function<QString(const RowValueOf& valueOf)>;
void setRowRule(dataset::ClientDataSet* ds, RowRule rule);
QString rowRuleRefusal(const dataset::ClientDataSet& ds, const RowValueOf& valueOf);

dataset::ReconcileAction standardReconcile(const dataset::ClientDataSet& ds, const dataset::ReconcileError& e,
                                           dataset::ReconcileRow* row = nullptr);

} // namespace fennaro
