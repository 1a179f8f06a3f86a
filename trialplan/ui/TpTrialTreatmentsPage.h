#pragma once
// The plan's trial-treatments page ("frForsbehp"): the treatments of each factor with
// their times, doses and specifications; the attributes panel, the factor names and the
// variety import.

#include "PickerOpener.h"
#include "TpFrames.h"
#include "TpProductPicker.h"
#include "TpTreatments.h"

#include <QMetaObject>
#include <QStringList>
#include <functional>
#include <memory>

class QDialog;
class QFrame;
class QPushButton;
class QTabBar;
class QTableView;

namespace fennaro {

class TdtmTrialPlan;
class TpRowsModel;
class TwwDBLookupCombo;

class TframeForsbehp : public TTpPageFrame, public IProductPickerOpener {
    Q_OBJECT
public:
    enum TbehAddType { bhForsdos = 0, bhSekmid = 1 };
    TframeForsbehp(TdtmTrialPlan& dtm, QWidget* parent = nullptr);
    ~TframeForsbehp() override;
    void initFrame(bool forceRefresh) override;
    bool validateFrame() override;
    bool runCommand(const QString& actionName) override;
    QMenu* editMenuSource() const override { return m_popup; }
    // The picker's add: a dose of the current time or a specification of the current dose.
    void addToBehandling(const QString& lsnnr) override { addToBehandlinger(lsnnr); }
    void addToBehandlinger(const QString& lsnnr);
    void openPicker(TbehAddType type);
    void editProduct(bool spec);
    void chooseSample();
    void editFakbet();
    void sortImport();
    // The alternative time text in every language; `first` is the key typed in the cell.
    void editSupbeh(QChar first = QChar());
    // The treatment's attributes under its cell; hidden again by OK or leaving it.
    void showAttributPanel();
    void hideAttributPanel();
    // The dialog of the current cell, as a double click or Enter on it opens it.
    void cellButton(const QModelIndex& index, QChar first = QChar());
    void setActionEnabledDisabled();
    TactiveSection section() const;
    QTabBar* tbcFaktor = nullptr;
    QTableView* grFb = nullptr;
    TpRowsModel* model() const { return m_model; }
    TbehAddType behAddType = bhForsdos;
    TpCutMark copyLedtxtp, copyForsbehp;
    QFrame* pnlAttribut = nullptr;
    QWidget* pnlAfgr = nullptr; // the crop part, for the first factor only
    TwwDBLookupCombo *cbAfprstat = nullptr, *cbOptmark = nullptr, *cbAfgrnr = nullptr, *cbEafgrnr = nullptr;
    QPushButton* btnAttrOk = nullptr;
    // Asks a yes/no question or runs a dialog; tests answer them.
    static std::function<bool(const QString&)>& confirm();
    static std::function<int(QDialog&)>& execDialog();

private:
    QMetaObject::Connection m_leavePanel;
    QString text(const QString& key, const QString& def) const;
    void buildAttributPanel();
    void openFactor(int index);
    // The rows read again, on the level just made when one is given, else on the row they stood on.
    void refreshFb(const QVariant& newLevel = QVariant());
    void refreshAfterRefusal();
    QVariant structural(const QString& method, const QVariantList& args);
    bool planReadOnly() const;
    TdtmTrialPlan& m_dtm;
    TpPickerNorms m_norms;
    TpRowsModel* m_model = nullptr;
    QMenu* m_popup = nullptr;
    // Over the time, dose and specification columns, translated. Shared with the grid's header,
    // which may still ask for them while the page's own members are already gone.
    std::shared_ptr<QStringList> m_groupTitles = std::make_shared<QStringList>();
    int m_lastPlanid = -1;
    int m_lastTab = -1;
    bool m_switching = false;
};

} // namespace fennaro
