#pragma once
// The register's statistics page: reference levels of the factors, the
// calculation model with its warning, the partial and final classifications,
// the time of the last calculation (followed while one runs) and the buttons
// that open the calculation's documents.

#include "RegisterFrame.h"
#include "StatistiskeBeregninger.h"

#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace fennaro {

class TwwDBLookupCombo;

class TfrmStatistiskeBeregninger : public TRegisterFrame, public IKardexKlassifikationUI, public IGenberegnUI {
    Q_OBJECT
public:
    TfrmStatistiskeBeregninger(TfrmMain* host, QWidget* parent = nullptr);
    ~TfrmStatistiskeBeregninger() override;

    void initFrame() override;
    bool validateFrame() override;
    void DoOnChangeTabLeaving() override;
    void DoOnScrolledToNewKardex_LetGo() override;
    void DoDestroy() override;
    bool runCommand(const QString& actionName) override;
    bool addNotat() override;

    // After the main window started a calculation while this page is shown.
    void StartWaitingForReCalc(int KardexId);
    TStatistiskeBeregningerLogic& logic() { return *m_logic; }

    // IKardexKlassifikationUI
    void ClearKlasList() override;
    void AddKlasItem(int KardexDelKlasId, int TypeId, const QString& DisplayText) override;
    void SetSlutKlasText(const QVariant& Value) override;
    bool KlasTypeIdSelected(int TypeId) override;
    // IGenberegnUI
    void SetSidstBeregnetLabelText(const QString& Value) override;

    QComboBox* cbForholdstal[4] = {};
    QGroupBox *gbForholdstalsled = nullptr, *gbKlassifikation = nullptr;
    QLabel *lblSidstBeregnet = nullptr, *lblModelAdvarsel = nullptr, *lblSlutKlas = nullptr;
    TwwDBLookupCombo* luBeregningsModel = nullptr;
    QListWidget* clbDelKlassifikationer = nullptr;

private:
    void Initialize();
    void AdaptToCurrentData();
    void FinishCurrentKardex();
    void fillReferenceLevels();
    void checkModel();
    void referenceChosen(int factor);
    QPushButton* actionButton(const char* actionName, QWidget* parent);
    std::unique_ptr<TStatistiskeBeregningerLogic> m_logic;
    QString m_slutKlasDesignText;
    bool m_initialized = false;
    bool m_active = false; // between InitForKardex and FinishCurrentKardex
    bool m_filling = false;
};

} // namespace fennaro
