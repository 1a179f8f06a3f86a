#pragma once
// The measurement page's two dialogs: the treatments or replicates a parameter is not
// measured in, and the analyses of a sample parameter.

#include "TpMeasurements.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace fennaro {

class TdtmTrialPlan;

// Runs the page's modal dialogs (exclusions, analyses, time, texts); tests answer them.
std::function<int(QDialog&)>& tpMeasurementExec();

// A closed dialog's rows: given up and the dataset closed (left alone at a restart).
void tpCloseDialogRows(dataset::ClientDataSet* ds);

// "Angiv led der ikke skal måles i": treatments (led) or replicates (gent) of one parameter.
class TdlLedfrap : public QDialog {
    Q_OBJECT
public:
    enum TFratype { led, gent };
    TdlLedfrap(TdtmTrialPlan& dtm, QWidget* parent = nullptr);
    TFratype fraType = led;
    int antlf1 = 0, antlf2 = 0, antlf3 = 0, antlf4 = 0, antGent = 0;
    // The caption the opener gives; the dialog grows to show it whole, within the screen.
    void setWinCaption(const QString& c);
    void setLsnNavn(const QString& n);
    // Builds the list from the stored rows (on show).
    void buildList();
    void selectAll();
    // Stores the ticks; false (the dialog stays open, the ticks kept) when the server refused them.
    bool save();
    void accept() override;
    void done(int r) override;
    const QList<TpExcludeItem>& items() const { return m_items; }

    QLabel* lblMaalparmName = nullptr;
    QListWidget* clbListbox = nullptr;
    QPushButton* btnAlle = nullptr;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void readTicks();
    TdtmTrialPlan& m_dtm;
    QList<TpExcludeItem> m_items;
    bool m_built = false;
};

// "Valg analyser i prøven": the analyses made on a sample parameter.
class TdlAnalyserp : public QDialog {
    Q_OBJECT
public:
    TdlAnalyserp(TdtmTrialPlan& dtm, QWidget* parent = nullptr);
    void setLsnNavn(const QString& n);
    void buildList();
    bool save();
    void accept() override;
    void done(int r) override;
    // "Alle fraktioner": stores the ticks, then offers every fraction (or only the sample's again).
    void toggleAllFractions(bool on);
    const QList<TpAnalyseItem>& items() const { return m_items; }
    void setTicked(int index, bool on);

    QLabel* lblMaalparmName = nullptr;
    QLabel* lblFraktion = nullptr;
    QLineEdit* edtSoeg = nullptr;
    QCheckBox* chbVisAlleFraktioner = nullptr;
    QListWidget* clbAnalyserP = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void readTicks();
    TdtmTrialPlan& m_dtm;
    QList<TpAnalyseItem> m_items;
    bool m_built = false;
    bool m_filling = false;
};

} // namespace fennaro
