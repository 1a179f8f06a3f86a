/*
 * Helpers shared by the design tab and its wizards. They look up translated texts, compute the
 * layout stamp of the shown plots, and turn design errors into readable text. They also give plot
 * labels and numbers, read single fields of a dataset's current record and read one row of the
 * design norm. Further helpers build grid cells from a plot list and describe the four server
 * calls that are kept across a lost connection; registerDesignKeptCalls registers those four
 * descriptions.
 */
#include "DesignUi.h"

#include "ClientDataSet.h"
#include "DesignErrors.h"
#include "DesignLayoutStamp.h"
#include "FieldPlanView.h"
#include "FsDesign.h"
#include "KeptCalls.h"
#include "ManualDesign.h"
#include "TdtmCommon.h"

#include <algorithm>

namespace fennaro {

QString designText(const QString& module, const QString& key, const QString& def)
{
    // Without the common data module, or with translation off, the default text is returned
    // unchanged.
    if (!dtmCommon || !dtmCommon->translate) return def;
    return dtmCommon->getTranslation(module, key, def);
}

QString shownLayoutStamp(dataset::ClientDataSet* cdDesign)
{
    QList<remote::LayoutPlot> plots;
    if (cdDesign && cdDesign->active()) {
        // Read by view row: the page's cursor (its current plot) stays where it is.
        auto col = [cdDesign](const char* name) {
            const dataset::Field* f = cdDesign->findField(QLatin1String(name));
            return f ? f->index() : -1;
        };
        const int id = col("id"), rk = col("RK"), parcnr = col("PARCNR"), gent = col("GENT"), type = col("PARCTYPE");
        const int lf[4] = {col("LF1"), col("LF2"), col("LF3"), col("LF4")};
        auto at = [cdDesign](int row, int c) { return c < 0 ? QVariant() : cdDesign->valueAt(row, c); };
        // The row of an unposted new record is skipped, so an insert in progress does not change
        // the stamp.
        const int newRow = cdDesign->newRecordRow();
        for (int r = 0; r < cdDesign->viewRowCount(); ++r) {
            if (r == newRow) continue;
            remote::LayoutPlot p;
            p.id = at(r, id).toLongLong();
            p.rk = at(r, rk).toInt();
            p.parcnr = at(r, parcnr).toInt();
            p.gent = at(r, gent).toInt();
            for (int i = 0; i < 4; ++i)
                p.lf[i] = at(r, lf[i]).toInt();
            p.type = at(r, type).toString();
            plots << p;
        }
    }
    // An inactive or null dataset gives the stamp of an empty plot list.
    return remote::designLayoutStamp(plots);
}

QString designErrorText(const EFsDesignErrorBase& e, const QString& who)
{
    // Only assertions are replaced by the general sentence; their details go to the log prefixed
    // with who. Every other design error keeps its own message.
    if (!dynamic_cast<const EFsDesignAssertion*>(&e)) return e.message();
    if (dtmCommon) dtmCommon->log(who + QStringLiteral(": ") + e.message());
    return designText(QStringLiteral("dlDesignGuide"), QStringLiteral("string.designKanIkkeDannes"),
                      QStringLiteral("Designet kan ikke dannes med de valgte led, gentagelser og rækker."));
}

QString plotLabel(const TParcObj& p)
{
    if (p.ParcTypeString() == ParcType::Alm || p.ParcTypeString().isEmpty())
        return getLednavn(p.LF4(), p.LF3(), p.LF2(), p.LF1());
    QString name = dtmCommon ? dtmCommon->getPartypeName(p.ParcTypeString()) : p.ParcTypeString();
    // An empty name, or one starting with '<', falls back to the raw type code.
    if (name.isEmpty() || name.startsWith(u'<')) name = p.ParcTypeString();
    // Removes every "_A"; for example a code "K_A" with no name is shown as "K".
    return name.remove(QStringLiteral("_A"));
}

QString plotNumber(const TParcObj& p, TNumbering numbering)
{
    switch (numbering) {
    case TNumbering::IntNr:
        return QString::number(p.IntNr());
    case TNumbering::RuteNr:
        return QString::number(p.RuteNr());
    case TNumbering::UdenVaernNr:
        return p.UdenVaernNrString();
    case TNumbering::None:
        break;
    }
    return QString();
}

QString fieldText(dataset::ClientDataSet* ds, const QString& name)
{
    // Reads the current record only; an inactive or empty dataset, a missing field and a null
    // value all give an empty string.
    if (!ds || !ds->active() || ds->isEmpty()) return QString();
    const dataset::Field* f = ds->findField(name);
    return f && !f->isNull() ? f->asString().trimmed() : QString();
}

int fieldInt(dataset::ClientDataSet* ds, const QString& name)
{
    if (!ds || !ds->active() || ds->isEmpty()) return 0;
    const dataset::Field* f = ds->findField(name);
    return f && !f->isNull() ? f->asInteger() : 0;
}

double fieldFloat(dataset::ClientDataSet* ds, const QString& name)
{
    if (!ds || !ds->active() || ds->isEmpty()) return 0;
    const dataset::Field* f = ds->findField(name);
    return f && !f->isNull() ? f->asFloat() : 0;
}

TDesignType designType(dataset::ClientDataSet* n, const QString& lsnnr)
{
    TDesignType t;
    if (!n || !n->active() || lsnnr.trimmed().isEmpty()) return t;
    // Moves the norm dataset's cursor to the matching row, ignoring case, which the field reads
    // below depend on.
    if (!n->locate(QStringLiteral("lsnnr"), lsnnr.trimmed(), dataset::LocateCaseInsensitive)) return t;
    t.found = true;
    t.lsnnr = fieldText(n, QStringLiteral("lsnnr"));
    t.lsnbet = fieldText(n, QStringLiteral("lsnbet"));
    t.parcfordKode = fieldInt(n, QStringLiteral("ParcFord_kode"));
    // antfak and minGent are at least 1, and maxGent is at least minGent. For example MinGent 3
    // with MaxGent 2 gives 3 and 3, and 0 with 0 gives 1 and 1.
    t.antfak = std::max(1, fieldInt(n, QStringLiteral("antfak")));
    for (int i = 0; i < 4; ++i)
        t.maxF[i] = fieldInt(n, QStringLiteral("MaxF%1").arg(i + 1));
    t.splitPlot = fieldText(n, QStringLiteral("SplitPlot"));
    t.latinized = fieldText(n, QStringLiteral("latinized"));
    t.fastRk = fieldText(n, QStringLiteral("FastRk"));
    t.pcvldes = fieldText(n, QStringLiteral("pcvldes"));
    t.raekker = fieldInt(n, QStringLiteral("raekker"));
    t.minGent = std::max(1, fieldInt(n, QStringLiteral("MinGent")));
    t.maxGent = std::max(t.minGent, fieldInt(n, QStringLiteral("MaxGent")));
    return t;
}

// cols and rows must be non-null. They receive the largest row number and plot number seen, not
// counts of distinct values; an empty list gives 0 and 0.
std::vector<TPlanCell> planCells(const TParcList& list, TNumbering numbering, int* cols, int* rows)
{
    std::vector<TPlanCell> cells;
    int c = 0, r = 0;
    for (int i = 0; i < list.Count(); ++i) {
        const TParcObj& p = list.ParcObj(i);
        TPlanCell cell;
        cell.col = p.RkNr();
        cell.row = p.ParcNr();
        cell.plot = p;
        cell.label = plotLabel(p);
        cell.number = plotNumber(p, numbering);
        c = std::max(c, cell.col);
        r = std::max(r, cell.row);
        cells.push_back(std::move(cell));
    }
    *cols = c;
    *rows = r;
    return cells;
}

KeptCallSpec designRunCall()
{
    // Each spec names the server module, the method, the name of its kept dataset and a translated
    // description shown for a kept call.
    return {QStringLiteral("rdmMidasServer"), QStringLiteral("saveDesignRun"), QStringLiteral("cdDesignRun"),
            designText(QStringLiteral("frameDs"), QStringLiteral("string.keptDesignRun"),
                       QStringLiteral("Design fra wizarden"))};
}

KeptCallSpec designTransformCall()
{
    return {QStringLiteral("rdmMidasServer"), QStringLiteral("transformDesign"), QStringLiteral("cdDesignTransform"),
            designText(QStringLiteral("frameDs"), QStringLiteral("string.keptDesignTransform"),
                       QStringLiteral("Designomformning"))};
}

KeptCallSpec designImportCall()
{
    KeptCallSpec spec{QStringLiteral("rdmMidasServer"), QStringLiteral("importDesign"),
                      QStringLiteral("cdDesignImport"),
                      designText(QStringLiteral("frameDs"), QStringLiteral("string.keptDesignImport"),
                                 QStringLiteral("Design importeret fra fil"))};
    // A file with findings sent again reads as the design tab tells them: in the session's language.
    spec.refusalWords = [](const QString& refusal) {
        // Only refusals that begin with the import-findings marker are rewritten; any other
        // refusal is shown as the server sent it.
        if (!refusal.startsWith(QLatin1String(kImportFindingsMarker))) return refusal;
        auto text = [](const QString& key) { return designText(QStringLiteral("frameDesign"), key, key); };
        // The translated headline, a blank line and then the refusal are passed together, with key
        // lookups falling back to the key itself.
        return translateImportFindings(designText(QStringLiteral("frameDesign"),
                                                  QStringLiteral("string.ImportFromCSVNotSuccess"),
                                                  QStringLiteral("Designet blev ikke importeret.")) +
                                           QStringLiteral("\r\n\r\n") + refusal,
                                       text);
    };
    return spec;
}

KeptCallSpec designApprovalCall()
{
    return {QStringLiteral("rdmMidasServer"), QStringLiteral("acceptDesign"), QStringLiteral("cdDesignApproval"),
            designText(QStringLiteral("frameDs"), QStringLiteral("string.keptDesignApproval"),
                       QStringLiteral("Godkendelse af design"))};
}

void registerDesignKeptCalls()
{
    // Registers all four kept calls; the header notes this is done once at start.
    registerKeptCall(designRunCall());
    registerKeptCall(designTransformCall());
    registerKeptCall(designImportCall());
    registerKeptCall(designApprovalCall());
}

} // namespace fennaro
