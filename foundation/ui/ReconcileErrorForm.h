#pragma once
// The standard reconcile dialog: a row the server refused, with the kind of
// change, the server's message, the row's new and original values, the value
// another user left on the server where the row is in conflict, and the
// choice of what becomes of the change. The register, the trial plan and the
// norm editor all show this one.

#include "ClientDataSet.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QRadioButton;
class QTableWidget;

namespace fennaro {

class TReconcileErrorForm : public QDialog {
    Q_OBJECT
public:
    TReconcileErrorForm(const dataset::ClientDataSet& ds, const dataset::ReconcileError& e, dataset::ReconcileRow* row,
                        QWidget* parent = nullptr);

    // The chosen action; "Correct" writes the corrected values into the row.
    dataset::ReconcileAction action() const;
    void accept() override;

    // Shows the dialog for a refused row and answers its action (Abort when closed).
    static dataset::ReconcileAction execute(const dataset::ClientDataSet& ds, const dataset::ReconcileError& e,
                                            dataset::ReconcileRow* row);
    // Makes this dialog the modules' reconcile dialog.
    static void install();
    // Tests run the dialog themselves; empty: exec().
    static void setRunner(std::function<int(QDialog*)> runner);

    QLabel* lblUpdateType = nullptr;
    QLabel* lblRow = nullptr; // the row as the window shows it
    QPlainTextEdit* meErrorMsg = nullptr;
    QTableWidget* grValues = nullptr;
    QCheckBox* chChangedOnly = nullptr;
    QRadioButton* rbAction[6] = {};

private:
    void fillValues();
    // The typed column as the chosen action offers it: editable for a correction, and for a
    // merge the texts of many lines joined with the other person's.
    void applyChoice();
    // A field's value as the chosen merge or correction would store it.
    QVariant mergedValue(dataset::ReconcileAction chosen, const QString& field) const;
    const dataset::ClientDataSet& m_ds;
    dataset::ReconcileRow* m_row;
    dataset::ReconcileError m_current; // the refusal, with the other user's values of a conflict
    dataset::ReconcileAction m_action = dataset::ReconcileAction::Skip;
};

} // namespace fennaro
