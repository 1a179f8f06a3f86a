#pragma once
// The design tab of a trial: its design parameters, the plan of its field,
// the default design of a new trial, the design wizard, swapping the
// treatments of two plots by drag and drop, error plots, approving the design
// and removing the approval, the library's listing and a table of the plots.
// Texts are looked up under the module "frameDs". The host (the register's
// main window) passes in what the tab needs through IDesignHost and calls the
// frame protocol: createframe, initframe, validateframe.

#include "DesignUi.h"
#include "Frame.h"

#include <QPointer>
#include <QVariantMap>

class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QGroupBox;
class QToolButton;

namespace fennaro {

class IDesignHost;
class TFieldPlanView;
class TParcList;
struct TPlanCell;

class TframeDesign : public TFrame {
    Q_OBJECT
public:
    explicit TframeDesign(IDesignHost* host, QWidget* parent = nullptr);
    ~TframeDesign() override;

    // Frame protocol.
    void createframe();
    void initframe();
    bool validateframe();
    bool newForsoeg() const { return FnewForsoeg; }
    void setNewForsoeg(bool v) { FnewForsoeg = v; }
    bool translated() const { return Ftranslated; }

    // Operations the host's commands and the page's buttons start.
    void OpenDesignWizard();
    void AcceptDesign();
    void UndoAcceptDesign();
    void MarkPacelFejl();
    void CopyToClipboard();
    void sbTabClick();
    void showDesignLog();
    void printDesign();
    // The transformation wizard, and the trial's design out to a CSV file and back.
    void TransformDesign();
    void ExportDesignCsv();
    void ImportDesignCsv();
    // Swaps the treatments of two plots (indexes into the plan's cells), asking first.
    void swapPlots(int from, int to);
    // Whether a drag from one plot to another would be accepted.
    bool canSwap(const TPlanCell& from, const TPlanCell& to) const;

    // State the host and tests read.
    bool desGodk() const { return des_godk; }
    bool designOp() const { return designop; }
    bool designCapable() const { return pcvl_design_capable; }
    bool designEditable() const { return pcvl_design; }
    bool isAlpha() const { return FIsAlpha; }
    TFieldPlanView* plan() const { return stgDesign; }
    QMenu* popDesign() const { return m_popDesign; }
    QString memoText() const;
    QString sizeText() const;
    // The numbering the print asks the report for: 0 .. 3 by the radio buttons, 255 when none is chosen.
    int printChoice() const;

    // Tests: the wizard is shown through this hook when set (instead of exec()).
    std::function<int(class TdlDesignGuide&)> runWizard;

    QRadioButton* RadioButtonUdenRuteNr = nullptr;
    QRadioButton* RadioButtonMedInternNr = nullptr;
    QRadioButton* RadioButtonMedRuteNr = nullptr;
    QRadioButton* RadioButtonMedUdenVaernNr = nullptr;
    QPushButton* UndoGodkendtDesignButton = nullptr;
    QPushButton* btnGodkend = nullptr;
    QPushButton* btnWizard = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* btnOmform = nullptr;
    QPushButton* btnEksporter = nullptr;
    QPushButton* btnImporter = nullptr;
    QToolButton* sbTab = nullptr;
    QToolButton* sbLog = nullptr;

signals:
    // The enabled states of the host's commands changed.
    void commandsChanged();

private:
    QString t(const QString& key, const QString& def) const;
    void buildUi();
    void showDesign();
    void initDesign();
    void generateDesign(TParcList* list);
    void storeWizardRun(class TdlDesignGuide& wiz, const QVariantMap& seen, const QString& seenLayout,
                        const QString& logFile);
    void showDesignFromDataset();
    void writeFsTypeInfo(bool alpha);
    void writeFsSize();
    void setCommands();
    bool updateMarkCommand(); // true when the caption or state of the mark command changed
    void sizeEdited(QLineEdit* edit, const QString& field);
    bool commitSizeEdits();
    QColor cellColor(const TPlanCell& c) const;
    TNumbering numbering() const;
    dataset::ClientDataSet* ds(const char* name) const;
    dataset::ClientDataSet* paramSource() const;
    dataset::ClientDataSet* sizeSource() const;
    bool IsDesignEditable();
    int kardexId() const;
    void reopen(dataset::ClientDataSet* d);

    IDesignHost* m_host;
    bool FnewForsoeg = true;
    bool Ftranslated = false;
    bool des_godk = false;
    bool designop = false;
    bool pcvl_design = false;
    bool pcvl_design_capable = false;
    bool FIsAlpha = false;
    int antRaek = 0, antGent = 0;

    TFieldPlanView* stgDesign = nullptr;
    QScrollArea* m_scroll = nullptr;
    QGroupBox* gbInfo = nullptr;
    QLabel *lblDesType = nullptr, *lblAntFak = nullptr, *lblParcford = nullptr, *lblVaern = nullptr, *lblLed = nullptr,
           *lblGent = nullptr, *lblRaek = nullptr, *lblSize = nullptr, *lblParcelId = nullptr;
    QLineEdit *ParcLgd = nullptr, *ParcBrd = nullptr;
    QPlainTextEdit* memDesign = nullptr;
    QMenu* m_popDesign = nullptr;
    QString m_markCaption;
    bool m_markEnabled = false;
};

} // namespace fennaro
