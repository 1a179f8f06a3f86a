#pragma once
// Small helpers the design tab and the wizard share: their texts, the design
// norm's rows, the numbering choice and the plan cells of a plot list.

#include "DomainClasses.h"
#include "ParcInfo.h"

#include <QString>

#include <vector>

namespace fennaro {

class TParcList;
struct TPlanCell;
namespace dataset {
class ClientDataSet;
}

// The text of key within module in the user's language; def when there is none.
QString designText(const QString& module, const QString& key, const QString& def);

class EFsDesignErrorBase;
// What a person reads when a design cannot be made: a broken rule in its own words; a producer's
// broken precondition (its text is the program's, in English) as one sentence of the session's
// language, the details to the log under who.
QString designErrorText(const EFsDesignErrorBase& e, const QString& who);

// Numbering shown after the treatment label.
enum class TNumbering { None, IntNr, RuteNr, UdenVaernNr };

// The display label of a plot: its treatment name for ordinary plots, else its plot type's name.
QString plotLabel(const TParcObj& p);
QString plotNumber(const TParcObj& p, TNumbering numbering);

// One row of the design norm (table 12).
struct TDesignType {
    bool found = false;
    QString lsnnr, lsnbet;
    int parcfordKode = 0;
    int antfak = 1;
    int maxF[4] = {0, 0, 0, 0};
    QString splitPlot, latinized, fastRk, pcvldes;
    int raekker = 0, minGent = 1, maxGent = 1;
    bool isAlpha() const { return found && parcfordKode == 1; }
};
TDesignType designType(dataset::ClientDataSet* cdNorm12, const QString& lsnnr);

// A string field of the current record, trimmed; empty when null or missing.
QString fieldText(dataset::ClientDataSet* ds, const QString& name);
int fieldInt(dataset::ClientDataSet* ds, const QString& name);
double fieldFloat(dataset::ClientDataSet* ds, const QString& name);

// The stamp of the plot layout a page shows (its plots dataset as read; DesignLayoutStamp): a change of
// the whole layout carries it, and the server refuses the change when its layout is another.
QString shownLayoutStamp(dataset::ClientDataSet* cdDesign);

// The wizard's result goes to the server as one kept call (KeptCalls.h): a lost connection keeps it for
// its person. How it is sent, and its saver for the next sign-in (registered once at start).
struct KeptCallSpec;
KeptCallSpec designRunCall();
// ... and a transformation's, likewise.
KeptCallSpec designTransformCall();
// ... and an import of a design file's.
KeptCallSpec designImportCall();
// ... and an approval's.
KeptCallSpec designApprovalCall();
void registerDesignKeptCalls();

// The plan cells of a plot list (grid column = field row, grid row = plot number).
std::vector<TPlanCell> planCells(const TParcList& list, TNumbering numbering, int* cols, int* rows);

} // namespace fennaro
