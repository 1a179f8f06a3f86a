#pragma once
// Pages 1 and 2 of the trial-plan window: the plan's basic data, and its design
// settings (type, owner, guard plots, replicates, rows, plot sizes, standard and
// ratio levels) with the checks before the design preview. Entering a page only
// shows the plan; only a person's change writes, and never in read-only mode.

#include "TpFrames.h"

#include <QKeyEvent>
#include <QList>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace fennaro {

class TFieldLinks;
class TpPlanOps;
class TwwDBLookupCombo;

class TframeBasis : public TTpPageFrame {
    Q_OBJECT
public:
    TframeBasis(TpPlanOps& ops, QWidget* parent = nullptr);
    void initFrame(bool forceRefresh) override; // initBasisPage
    bool validateFrame() override;
    bool runCommand(const QString&) override { return false; }
    QMenu* editMenuSource() const override { return nullptr; }
    QLineEdit *edTitel = nullptr, *edTilskudstekst = nullptr;
    QComboBox* cbMubbLed = nullptr;
    QCheckBox *chkAEClassic = nullptr, *chkAETravik = nullptr;
    // Calculation model (per design type), trial type and the consultant responsible for the plan.
    TwwDBLookupCombo *cbBeregningsModel = nullptr, *cbForsoegsType = nullptr, *luPlanAnsvarligKonsNr = nullptr;
    // Lists the calculation models of the plan's design type.
    void ReInitBeregningsModelComboBox();
    // Runs the window's save of the page; false keeps the dialog away.
    std::function<bool()> validatePageData;
    std::function<void()> afterTitleChanged;
    // Shows the per-language text dialog; tests answer it.
    static std::function<int(QDialog&)>& execDialog();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void editTitel();
    void editTilskudtekst();
    void updateVisibility();
    void bindLookups();
    TpPlanOps& m_ops;
    TFieldLinks* m_links;
    QList<TwwDBLookupCombo*> m_lookups;
    bool m_statistik = false; // the calculation-model and trial-type fields are on
    bool m_lookupsBound = false;
};

class TframeTpDesign : public TTpPageFrame {
    Q_OBJECT
public:
    TframeTpDesign(TpPlanOps& ops, QWidget* parent = nullptr);
    void initFrame(bool forceRefresh) override; // initDesignPage
    bool validateFrame() override;
    bool runCommand(const QString&) override { return false; }
    QMenu* editMenuSource() const override { return nullptr; }
    void enableDesignPage(bool isEnabled);
    // Recomputes the replicate and row choices; update: a person's choice, written to the plan.
    void saetcbAntGent(bool update);
    void saetcbAntRaek(int rowCount, int antGent, bool update);
    void InitComboBoxesPossibilites();
    // The design type chosen by a person (its code); false when refused and set back.
    bool changeDesignType(const QString& newForsnr);
    // "Vis design...": the checks, then the preview.
    void showDesign();
    QComboBox *cbParcelFordeling = nullptr, *cbAntGent = nullptr, *cbRaekker = nullptr;
    TwwDBLookupCombo *cbDesignOwner = nullptr, *cbVaern = nullptr;
    QPushButton* btnShowDesign = nullptr;
    QLabel* dbtF[4] = {};
    QComboBox* cbStdF[4] = {};
    QComboBox* cbForholdF[4] = {};
    std::function<bool()> validatePageData;
    std::function<void()> planidChanged;
    // Rebuilds the basis page's calculation-model list after a design type change.
    std::function<void()> reInitBeregningsModel;

private:
    // A type with another number of factors: stored with its factors in one call; false when not stored.
    bool storeTypeWithFactors(const QString& oldForsnr, const QString& newForsnr, int newFak, bool resetModel);
    void fillDesignTypes();
    void userChoseReplicates();
    void userChoseRows();
    QString text(const QString& key, const QString& def) const;
    TpPlanOps& m_ops;
    TFieldLinks* m_links;
    QList<QGroupBox*> m_designGroups;
    bool m_filling = false;
};

} // namespace fennaro
