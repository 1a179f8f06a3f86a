#pragma once
// The plan's basic-treatments page ("frGrundbehp"): the treatments made in every single
// trial of the plan, with the fertiliser sample of an organic fertiliser.

#include "PickerOpener.h"
#include "TpFrames.h"
#include "TpProductPicker.h"
#include "TpTreatments.h"

#include <QList>
#include <QVariant>

#include <functional>

class QLabel;
class QTableView;

namespace fennaro {

class TdtmTrialPlan;
class TfrmGproverp;
class TpRowsModel;

class TframeGrundbehp : public TTpPageFrame, public IProductPickerOpener {
    Q_OBJECT
public:
    TframeGrundbehp(TdtmTrialPlan& dtm, QWidget* parent = nullptr);
    void initFrame(bool forceRefresh) override;
    bool validateFrame() override;
    bool runCommand(const QString& actionName) override;
    QMenu* editMenuSource() const override { return m_popup; }
    void addToBehandling(const QString& lsnnr) override;
    void addFrame();
    void deleteFrame();
    void copyFrame();
    void pasteFrame();
    void chooseSample();
    void enableDisableActions();
    QString copyGrundbehpIds;
    QTableView* grGrundbehp = nullptr;
    TpRowsModel* model() const { return m_model; }
    // Shows the samples dialog; tests answer it.
    static std::function<int(TfrmGproverp&)>& execDialog();

private:
    // Selects the rows of these ids again (after a refresh) when they were several.
    void reselect(const QList<QVariant>& ids);
    QString text(const QString& key, const QString& def) const;
    TdtmTrialPlan& m_dtm;
    TpPickerNorms m_norms;
    TpRowsModel* m_model = nullptr;
    QMenu* m_popup = nullptr;
    QLabel* m_header = nullptr;
    int m_lastPlanid = -1;
};

} // namespace fennaro
