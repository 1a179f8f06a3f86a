#pragma once
// "Gødningsprøver": the fertiliser samples of the plan with the analyses ordered for each;
// a sample is chosen for an organic fertiliser's dose.

#include <QDialog>

class QLineEdit;
class QListWidget;
class QTableView;

namespace fennaro {

class TdtmTrialPlan;
class TpRowsModel;

class TfrmGproverp : public QDialog {
    Q_OBJECT
public:
    TfrmGproverp(TdtmTrialPlan& dtm, QWidget* parent = nullptr);
    ~TfrmGproverp() override;
    QString orglsnnr;
    int gprovnr = 0;
    QTableView* grGproverp = nullptr;
    QListWidget* clbAnalyser = nullptr; // the analyses ordered for the current sample
    QLineEdit* edSoeg = nullptr;
    void addGproverp();
    void deleteGproverp();
    void choose(bool none);
    void closeKeep();
    // Escape and the window's close button end the dialog as "Luk" does.
    void reject() override;
    // The checklist of the current sample: built from norm 07's analyses, saved back as rows.
    void buildChecklist();
    bool saveChecklist(); // false: refused, the rows are kept
    void search(const QString& text);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    TdtmTrialPlan& m_dtm;
    TpRowsModel* m_model = nullptr;
    bool m_building = false;
};

} // namespace fennaro
