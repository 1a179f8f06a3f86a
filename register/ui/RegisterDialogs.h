#pragma once
// The register window's small dialogs: choosing the unit a trial moves to, and
// choosing the series of series mode. Modal dialogs run through runDialog, so
// tests can answer them.

#include <QDialog>
#include <QStringList>
#include <functional>

class QComboBox;
class QDialogButtonBox;
class QPlainTextEdit;
class QLabel;

namespace fennaro {

struct TTrialUnit;

// Runs a modal dialog: exec() unless a test set another runner.
int runDialog(QDialog* d);
void setDialogRunner(std::function<int(QDialog*)> runner); // empty: exec()

class TdlgSelectTvk : public QDialog {
    Q_OBJECT
public:
    TdlgSelectTvk(QWidget* owner, int aCurrentTvk_Nr, const QList<TTrialUnit>& units);
    void PopulateAndSetSelectedIndex(int aCurrentTvk_Nr);
    bool AnySelected() const;
    // The chosen unit; only with a selection.
    int SelectedTvk_Nr() const;
    QComboBox* cbTrivelsksEnheder = nullptr;
    QDialogButtonBox* buttons = nullptr;

    void accept() override; // OK only with a unit chosen
    void reject() override; // likewise Cancel, Esc and the title bar

private:
    bool mayClose() const;
    void updateOk();
    QList<int> m_numbers;
    QList<QString> m_texts;
};

class TAvanceretSoegningForm : public QDialog {
    Q_OBJECT
public:
    explicit TAvanceretSoegningForm(QWidget* owner);
    // Rebuilds the series list and runs the dialog; true on OK.
    bool Execute();
    void InvokeInitSerieList();
    void InitSerieList(const QString& HoestAar, int FagomraadeID);

    QComboBox* cbFagomraade = nullptr;
    QComboBox* cbHoestaar = nullptr;
    QComboBox* cbSerie = nullptr;
    QStringList PlanIDTilNummerList;
    int SavedgbSoegXPos = 0;

    int selectedArea() const;
    QString selectedYear() const;
    QString selectedPlanNr() const;

    void accept() override; // refuses OK, with a message, while a choice is missing

private:
    QString msg(const QString& key, const QString& def) const;
};

} // namespace fennaro
