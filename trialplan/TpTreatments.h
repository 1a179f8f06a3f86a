#pragma once
// The rules of the plan's treatment pages without widgets: the flattened rows of a
// factor (treatment, time, dose, specification) with their "first row" flags, which
// cells a row may edit, which shared actions apply, the tree of a factor's
// treatments, the copy/cut marks (held by id, so they survive the rows they came
// from), and the norm tables the product picker takes from the plan's data module.

#include "PickerOpener.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace fennaro {

class TdtmTrialPlan;
namespace dataset {
class ClientDataSet;
}

// One flattened row: its items (0 = none) and the server's first-row flags.
struct TpFbRow {
    int ledtxtp_id = 0, forsbehp_id = 0, forsdosp_id = 0, sekmidp_id = 0;
    bool firstTime = true, firstDose = true,
         firstSpec = true; // isFirstforsbehP_id, isFirstforsdosP_id, isFirstsekmidP_id
    QString sekmidpLsnnr;

    static TpFbRow current(const dataset::ClientDataSet& cdFb); // the dataset's current row (empty: no row)
    bool hasTreatment() const { return ledtxtp_id != 0; }
    bool hasTime() const { return forsbehp_id != 0; }
    bool hasDose() const { return forsdosp_id != 0; }
    bool hasSpec() const { return sekmidp_id != 0; }
    bool firstOfTreatment() const { return firstTime && firstDose && firstSpec; }
    bool firstOfTime() const { return firstDose && firstSpec; }
    bool firstOfDose() const { return firstSpec; }
};

// How a cell of the trial-treatments grid behaves on a row.
struct TpFbCell {
    bool writable = false; // the value may be typed
    bool button = false;   // the cell opens a dialog
    bool greyed = false;   // repeats its parent: painted over, shown once per item
};
TpFbCell tpFbCell(const QString& field, const TpFbRow& row, bool readOnlyPlan);

enum class TactiveSection { secLedtxtp = 0, secForsbehp = 1 };
// Columns 0-1 of the grid ("Led", "Attribut") address treatments, the rest their times.
TactiveSection sectionOfColumn(int column);

// The remembered copy or cut of one section, by id.
struct TpCutMark {
    int id = 0;
    bool cut = false;
    void copy(int itemId, bool cutMode)
    {
        id = itemId;
        cut = cutMode;
    }
    // After a paste: a cut item has moved, so nothing is remembered any more.
    void pasted()
    {
        if (cut) *this = {};
    }
};

struct TpFbActions {
    bool add = false, del = false, copy = false, cut = false, paste = false, pasteButtom = false;
    bool addForsdos = false, deleteForsdos = false, addSekmid = false, deleteSekmid = false;
};
TpFbActions tpFbActions(TactiveSection section, const TpFbRow& row, int factorTabs, bool multiYear,
                        const TpCutMark& led, const TpCutMark& beh);

// A factor's treatments as a tree, from its flattened rows in their order.
struct TpFbSpec {
    int id = 0;
    QString lsnnr;
};
struct TpFbDose {
    int id = 0;
    QString lsnnr;
    QList<TpFbSpec> specs;
};
struct TpFbTime {
    int id = 0, behNr = 0;
    QList<TpFbDose> doses;
};
struct TpFbTreatment {
    int id = 0, ledNr = 0;
    QList<TpFbTime> times;
};
QList<TpFbTreatment> tpFactorTree(dataset::ClientDataSet& cdFb);

// Basic treatments: the copy list of the selected rows' ids, in selection order.
QString tpCopyList(const QList<int>& ids);

// The norm tables and year the product picker takes from the trial-plan data module.
class TpPickerNorms : public IPickerNorms {
public:
    explicit TpPickerNorms(TdtmTrialPlan& dtm) : m_dtm(dtm) {}
    dataset::ClientDataSet* cdNorm01() const override;
    dataset::ClientDataSet* cdNorm02Afgr() const override;
    dataset::ClientDataSet* cdNormsortsgrupper() const override;
    dataset::ClientDataSet* cdNorm05_groups() const override;
    dataset::ClientDataSet* cdNorm03_06() const override;
    dataset::ClientDataSet* cdNorm13() const override;
    QString hostaar() const override;
    bool isRegister() const override { return false; }

private:
    TdtmTrialPlan& m_dtm;
};

} // namespace fennaro
