#pragma once
// The plan design preview: one example randomization of a trial plan's design,
// drawn as the plan of a field in a modal dialog. Nothing is stored. The
// trial-plan module gets it as an IShowDesignForPlan from ShowDesignForPlan and
// hands in its own design norm; texts under the module "dlDesignPlanId".

#include "DesignUi.h"
#include "FsDesign.h"
#include "ShowDesignForPlan.h"

#include <QDialog>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QRadioButton;

namespace fennaro {

class TFieldPlanView;
namespace dataset {
class ClientDataSet;
}

// The design norm (table 12) the preview reads its design types from.
using DesignNormSource = std::function<dataset::ClientDataSet*()>;

class TdlDesignPlanId : public QDialog {
    Q_OBJECT
public:
    explicit TdlDesignPlanId(DesignNormSource designNorm, QWidget* parent = nullptr);
    ~TdlDesignPlanId() override;

    void setParams(const TShowDesignForPlanParamRec& rec) { m_rec = rec; }
    const TShowDesignForPlanParamRec& params() const { return m_rec; }

    // Positions the design norm on the design type and chooses the producer;
    // false (with the reason in message()) when the norm does not hold the type.
    bool applyDesignType();
    // Produces a new example and draws it (run 5 ms after the window is shown; tests call it).
    void produce();
    void draw();

    TParcList& parcList() { return *ParcList; }
    QString message() const;
    bool warningShown() const;
    TFieldPlanView* grid() const { return stgDesign; }
    // The wait window's title for an alpha design of the current parameters.
    QString waitTitle() const;

    QRadioButton* RadioButtonUdenRuteNr = nullptr;
    QRadioButton* RadioButtonMedInternNr = nullptr;
    QRadioButton* RadioButtonMedRuteNr = nullptr;
    QRadioButton* RadioButtonMedUdenVaernNr = nullptr;
    QPushButton* btnNyt = nullptr;
    QPushButton* btnLuk = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString t(const QString& key, const QString& def) const;
    TNumbering numbering() const;
    int ledPrDelblok(int levels) const;

    DesignNormSource m_norm;
    TShowDesignForPlanParamRec m_rec;
    std::unique_ptr<TParcList> ParcList;
    bool m_typeOk = false;
    bool m_started = false;
    TFieldPlanView* stgDesign = nullptr;
    QLabel* lblType = nullptr;
    QLabel* lblMessage = nullptr;
    QLabel* lblWarning = nullptr;
};

// The reference-counted preview object: holds the record, runs the dialog.
class TShowDesignForPlan : public IShowDesignForPlan {
public:
    explicit TShowDesignForPlan(DesignNormSource designNorm) : m_norm(std::move(designNorm)) {}
    TShowDesignForPlanParamRec GetTShowDesignForPlanParamRec() const override { return FShowDesignForPlanParamRec; }
    void SetTShowDesignForPlanParamRec(const TShowDesignForPlanParamRec& rec) override
    {
        FShowDesignForPlanParamRec = rec;
    }
    void ExecuteShowDesignForPlan() override;

    // Tests: called with the dialog instead of exec().
    std::function<void(TdlDesignPlanId&)> runDialog;

private:
    DesignNormSource m_norm;
    TShowDesignForPlanParamRec FShowDesignForPlanParamRec;
};

std::unique_ptr<IShowDesignForPlan> ShowDesignForPlan(DesignNormSource designNorm);

} // namespace fennaro
