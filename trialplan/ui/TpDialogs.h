#pragma once
// The small dialogs of the plan operations: the new plan number, approval with
// its order deadline, the locked-plan warning, extension into the next year, and
// the change note of a plan.

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabBar;
class QWidget;

namespace fennaro {

class TDateEdit;

class TpPlanOps;

// The OK and Cancel buttons of a plan dialog, wired to accept and reject.
QDialogButtonBox* tpOkCancel(QDialog* d, bool withCancel = true);

// "Opret forsøgsplan": the new plan's number, typed or (Danish units) chosen from the server's offer.
class TdlAddPlanid : public QDialog {
    Q_OBJECT
public:
    TdlAddPlanid(TpPlanOps& ops, QWidget* parent = nullptr);
    QString hostaar;
    QString fagomraade;
    int CopyFromPlanid_Id = 0;
    void Init(const QString& copyFromDisplayText);
    QString plannr() const { return m_plannr; }
    QLineEdit* edPlannr = nullptr;
    QComboBox* cbPlannr = nullptr;
    QLabel* lblCopyFrom = nullptr;
    // Prepares the number entry (the start timer's job; tests call it).
    void prepareEntry();

protected:
    void showEvent(QShowEvent* e) override;
    void accept() override;
    // The number list drops down when entered.
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void showDeviationReports();
    QString text(const QString& key, const QString& def) const;
    TpPlanOps& m_ops;
    QWidget* m_copyPanel = nullptr;
    QString m_plannr;
    bool m_started = false;
    bool m_dropDownPending = false; // the number list opens when it first gets the focus
};

// "Godkend forsøgsplan?": the order deadline, five days ahead by default; clearable.
class TdlgAcceptPlan : public QDialog {
    Q_OBJECT
public:
    explicit TdlgAcceptPlan(QWidget* parent = nullptr);
    void setAcceptDate(const QDate& d);
    // Invalid when the date was cleared.
    QDate acceptDate() const;
    TDateEdit* dtpAcceptDate = nullptr;
    QCheckBox* chkNoDate = nullptr;
};

// "Advarsel": the locked-plan warning with "don't show again".
class TdlgAdvarPlanlaast : public QDialog {
    Q_OBJECT
public:
    explicit TdlgAdvarPlanlaast(QWidget* parent = nullptr);
    void setMsg(const QString& m);
    void setMsgShowAgain(const QString& m);
    // True when the warning should come again (OK with the box not ticked).
    bool showAgain = false;
    QPlainTextEdit* memMsg = nullptr;
    QCheckBox* chbShowAgain = nullptr;

protected:
    void accept() override;
};

// "Forlæng forsøgsplan": the next year's plan number, fixed for Danish users.
class TdlgForlaengPlan : public QDialog {
    Q_OBJECT
public:
    TdlgForlaengPlan(TpPlanOps& ops, int planId, QWidget* parent = nullptr);
    // The proposed number cannot be changed by this user.
    bool numberFixed() const;
    QString proposedPlannr() const;
    QString newPlannr;
    QLineEdit* edNytPlannr = nullptr;

protected:
    void accept() override;

private:
    TpPlanOps& m_ops;
};

} // namespace fennaro
