#pragma once
// The standard reconcile dialog: for a row the server refused it shows the kind of
// change, the server's message and the row's fields (the value sent and the value it
// was read with, the changed ones marked), and takes the answer: keep the change to
// correct it (Skip), drop it (Cancel) or stop reconciling (Abort). Closing it keeps
// the change: nothing typed is lost by a window closed in passing.

#include "ClientDataSet.h"

#include <QDialog>
#include <functional>

class QTableWidget;

namespace fennaro {

class TReconcileErrorForm : public QDialog {
    Q_OBJECT
public:
    TReconcileErrorForm(const dataset::ClientDataSet& ds, const dataset::ReconcileError& e,
                        const dataset::ReconcileRow& row, QWidget* parent = nullptr);

    dataset::ReconcileAction action() const { return m_action; }
    QTableWidget* fieldGrid() const { return m_grid; }

    // Shows the dialog modally on the active window and returns the answer.
    static dataset::ReconcileAction ask(dataset::ClientDataSet& ds, const dataset::ReconcileError& e,
                                        dataset::ReconcileRow& row);
    // Tests: runs when the dialog is about to be shown (answer it by clicking a button).
    static std::function<void(TReconcileErrorForm&)> beforeShow;

private:
    QString txt(const char* key, const char* def) const;
    dataset::ReconcileAction m_action = dataset::ReconcileAction::Skip;
    QTableWidget* m_grid = nullptr;
};

} // namespace fennaro
