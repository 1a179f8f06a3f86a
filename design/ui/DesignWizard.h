#pragma once
// The design wizard: design type, levels, replicates and rows, plot size, the
// alpha parameters (or a new randomization), guard rows; every change tried on
// a sketch of the field before the design tab stores it. Alpha designs come
// from the design library, searched off the user-interface thread behind the
// wait window with its progress. Texts under the module "dlDesignGuide".

#include "DesignUi.h"
#include "FsDesign.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace fennaro {

class EFsDesignErrorBase;
class IDesignHost;
class TFieldPlanView;

// What the design tab hands in and reads back.
struct TDesignWizardParams {
    QString Forsnr;
    QString Vaern;
    int Raekker = 0;
    int AntGent = 0;
    int Faktor[4] = {0, 0, 0, 0};
    double ParcLgd = 0;
    double ParcBrd = 0;
    int randomno = 0;
    int ledprdelblok = 0;
    int tommeAlphaLed = 0; // 0 guard plots, 1 removed, 2 removed and small mini-blocks to the bottom
    QString vaerneRaekker;
    bool fromDataset = false;
};

class TdlDesignGuide : public QDialog {
    Q_OBJECT
public:
    TdlDesignGuide(IDesignHost* host, QWidget* parent = nullptr);
    ~TdlDesignGuide() override;

    TDesignWizardParams params;
    bool newDesignLog = false;
    TParcList& parcList() { return *m_list; }
    bool isAlpha() const { return FisAlpha; }
    bool designChanged() const { return FdesChanged; }

    // The start sequence (run 5 ms after the window is shown; tests call it directly).
    void start();
    // Applies the type selected in the list (byUser: a click keeps the spin values).
    void applyType(bool byUser);
    // "Opdater skitse": checks the choices and produces the sketch; false with a message when refused.
    bool produce();
    void newRandomization();
    void backToStandard();
    // Closing with the checks of the button "Luk": true when the window closed.
    bool tryClose();
    // A change of the guard kind (the choice in cbVaern); a refused change puts back the kind and the guards.
    void changeGuardKind();
    // "Tab" (the sketch's plots as a table) and "Log" (the library's listing) in Notepad's stead.
    void showTable();
    void showLog();
    void addGuardRow(int parcnr, bool before);
    void deleteGuardRow(int parcnr);

    // The wizard's checks of the current choices; empty when they may be produced.
    QString checkChoices() const;

    // Controls (tests drive them).
    QTabWidget* pgc = nullptr;
    QListWidget* LstFt = nullptr;
    QSpinBox* spinF[4] = {nullptr, nullptr, nullptr, nullptr};
    QComboBox* cbGent = nullptr;
    QComboBox* cbRaek = nullptr;
    QLineEdit* edtParcLgd = nullptr;
    QLineEdit* edtParcBrd = nullptr;
    QComboBox* cbLedPrDelblok = nullptr;
    QComboBox* cbTommeLed = nullptr;
    QLineEdit* edtSeed = nullptr;
    QComboBox* cbVaern = nullptr;
    QPushButton* btnOpdater = nullptr;
    QPushButton* btnNyRandom = nullptr;
    QPushButton* btnStandard = nullptr;
    QPushButton* btnLuk = nullptr;
    QPushButton* btnHjaelp = nullptr;
    QPushButton* sbTab = nullptr;
    QPushButton* sbLog = nullptr;
    TFieldPlanView* sketch = nullptr;
    QLabel* lblSize = nullptr;
    QLabel* lblRaek = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    QString t(const QString& key, const QString& def) const;
    void buildUi();
    void fillTypeList();
    void loadProperties();
    void saveProperties();
    void rebuildRows();
    void rebuildLedPrDelblok();
    void enableLevels();
    bool levelsLocked() const;
    void markStale();
    void drawSketch();
    void runProduction(bool fromStored);
    void produceAlphaOffThread();
    void writeSize();
    void updateFileButtons();
    int serverInt(const QString& method, const QVariantList& args, int fallback) const;
    int guardCode() const;
    QString guardRefusal() const;
    void showDesignError(const EFsDesignErrorBase& e);
    TNumbering numbering() const;
    QString sizeCaption(const QLineEdit* edit) const;
    // A plot size that is no number of 0 or more is refused in words; false then.
    bool checkSize(QLineEdit* edit);
    bool sizesReadable();

    IDesignHost* m_host;
    std::unique_ptr<TParcList> m_list;
    TDesignType m_type;
    int RandomStart = 0;
    bool FisAlpha = false;
    bool FdesChanged = false;
    bool FormShowed = false;
    bool UpdateReady = false;
    bool m_started = false;
    bool m_fillingTypes = false;
    bool m_rowJustApplied = false;
    bool m_sizeEdited = false;
    bool m_refusingSize = false;
    int m_guardIndex = -1; // the guard kind the plot list's guards were made by
    QLabel* lblAntFak = nullptr;
    QLabel* lblParcford = nullptr;
    QLabel* lblLedMsg = nullptr;
    QString FOrigLedMsgText;
    QLabel* lblSpin[4] = {nullptr, nullptr, nullptr, nullptr};
    QRadioButton* rbNr[4] = {nullptr, nullptr, nullptr, nullptr};
    QWidget* gbAlpha = nullptr;
    QLabel* lblAlphaNote = nullptr;
    QLabel* lblRandomNote = nullptr;
    QLabel* lblSeed = nullptr;
};

} // namespace fennaro
