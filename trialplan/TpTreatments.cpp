/*
 * Reads the current row of a factor's flattened treatment dataset into a TpFbRow, then decides
 * from that row alone how each grid cell behaves and which shared actions are enabled.
 * tpFactorTree walks every row to rebuild the treatment, time, dose and specification tree, then
 * puts the cursor back. TpPickerNorms hands the product picker the data module's norm tables and
 * year.
 */
#include "TpTreatments.h"

#include "ClientDataSet.h"
#include "Field.h"
#include "TdtmTrialPlan.h"

#include <QSet>

namespace fennaro {

using dataset::ClientDataSet;

namespace {
// A missing or null field reads as 0, the value that means "no item" in TpFbRow.
int intOf(const ClientDataSet& ds, const char* name)
{
    const dataset::Field* f = ds.findField(QLatin1String(name));
    return f && !f->isNull() ? f->asInteger() : 0;
}
// A missing or null flag counts as a first row, so the cell stays ungreyed; only a stored 0 marks
// a repeat.
bool flagOf(const ClientDataSet& ds, const char* name)
{
    const dataset::Field* f = ds.findField(QLatin1String(name));
    return !f || f->isNull() || f->asInteger() != 0;
}
} // namespace

TpFbRow TpFbRow::current(const ClientDataSet& cdFb)
{
    TpFbRow r;
    // An inactive or empty dataset gives all ids 0 and all flags true, so every has…() check is
    // false.
    if (!cdFb.active() || cdFb.isEmpty()) return r;
    r.ledtxtp_id = intOf(cdFb, "ledtxtp_id");
    r.forsbehp_id = intOf(cdFb, "forsbehp_id");
    r.forsdosp_id = intOf(cdFb, "forsdosp_id");
    r.sekmidp_id = intOf(cdFb, "sekmidp_id");
    r.firstTime = flagOf(cdFb, "isFirstforsbehP_id");
    r.firstDose = flagOf(cdFb, "isFirstforsdosP_id");
    r.firstSpec = flagOf(cdFb, "isFirstsekmidP_id");
    if (const dataset::Field* f = cdFb.findField(QStringLiteral("sekmidp_lsnnr"))) r.sekmidpLsnnr = f->asString();
    return r;
}

TpFbCell tpFbCell(const QString& field, const TpFbRow& row, bool readOnlyPlan)
{
    // Field names outside these four sets fall through and get a cell that is not writable, not a
    // button and not greyed.
    static const QSet<QString> treatment{QStringLiteral("Lednavn"), QStringLiteral("ledAttr")};
    static const QSet<QString> time{QStringLiteral("BEH_NR"), QStringLiteral("STADIUM1"), QStringLiteral("STADIUM2"),
                                    QStringLiteral("DATO1"),  QStringLiteral("behTid"),   QStringLiteral("supbeh")};
    static const QSet<QString> dose{QStringLiteral("forsdosp_lsnnavn"), QStringLiteral("forsdosp_mgd"),
                                    QStringLiteral("forsdosp_enhed")};
    static const QSet<QString> spec{QStringLiteral("sekmidp_lsnnavn"), QStringLiteral("sekmidp_mgd"),
                                    QStringLiteral("sekmidp_enhed"), QStringLiteral("sekmidp_gprovnr")};
    TpFbCell c;
    const bool live = !readOnlyPlan;
    if (treatment.contains(field)) {
        c.greyed = !row.firstOfTreatment();
        c.button = field == u"ledAttr" && live && row.hasTreatment() && row.firstOfTreatment();
    } else if (time.contains(field)) {
        const bool firstOfTime = row.hasTime() && row.firstOfTime();
        c.greyed = !firstOfTime;
        const bool open = firstOfTime && live;
        c.writable = open && field != u"BEH_NR" && field != u"supbeh";
        c.button = open && field == u"supbeh";
    } else if (dose.contains(field)) {
        const bool firstOfDose = row.hasDose() && row.firstOfDose();
        c.greyed = !firstOfDose;
        const bool open = firstOfDose && live;
        c.writable = open && field != u"forsdosp_enhed";
        c.button = open && field == u"forsdosp_lsnnavn";
    } else if (spec.contains(field)) {
        // Specification cells grey on a missing specification only, not on the first-row flag,
        // since each row holds its own specification.
        c.greyed = !row.hasSpec();
        const bool open = row.hasSpec() && live;
        if (field == u"sekmidp_gprovnr") {
            // The test-number cell is typed into and opened only when the row's specification
            // number passes isGproveLsnnr.
            c.writable = c.button = open && TdtmTrialPlan::isGproveLsnnr(row.sekmidpLsnnr);
        } else {
            c.writable = open && field != u"sekmidp_enhed";
            c.button = open && field == u"sekmidp_lsnnavn";
        }
    }
    return c;
}

TactiveSection sectionOfColumn(int column)
{
    // Column 0 or 1 (and any negative column) addresses treatments; column 2 and beyond addresses
    // their times.
    return column <= 1 ? TactiveSection::secLedtxtp : TactiveSection::secForsbehp;
}

TpFbActions tpFbActions(TactiveSection section, const TpFbRow& row, int factorTabs, bool multiYear,
                        const TpCutMark& led, const TpCutMark& beh)
{
    TpFbActions a;
    if (section == TactiveSection::secLedtxtp) {
        // A multi-year plan allows only copy in the treatment section.
        a.add = factorTabs > 0 && !multiYear;
        a.del = row.hasTreatment() && !multiYear;
        a.copy = row.hasTreatment();
        a.cut = row.hasTreatment() && !multiYear;
        a.paste = led.id != 0 && row.hasTreatment() && !multiYear;
        // Pasting at the bottom needs only a remembered mark, not a current row.
        a.pasteButtom = led.id != 0 && !multiYear;
        return a;
    }
    a.add = row.hasTreatment();
    a.del = row.hasTime();
    a.copy = row.hasTime();
    a.cut = row.hasTime();
    a.paste = beh.id != 0 && row.hasTime();
    a.pasteButtom = beh.id != 0;
    a.addForsdos = row.hasTime();
    a.deleteForsdos = row.hasDose();
    a.addSekmid = row.hasDose();
    a.deleteSekmid = row.hasSpec();
    return a;
}

QList<TpFbTreatment> tpFactorTree(ClientDataSet& cdFb)
{
    QList<TpFbTreatment> tree;
    if (!cdFb.active()) return tree;
    const auto mark = cdFb.bookmark();
    // Nodes are grouped by runs of equal ids, so the rows must come sorted by treatment, time and
    // dose. For example, treatment ids 1, 1, 2, 1 give three treatment nodes, not two.
    for (cdFb.first(); !cdFb.eof(); cdFb.next()) {
        const TpFbRow r = TpFbRow::current(cdFb);
        if (!r.hasTreatment()) continue;
        // A treatment row with no time still creates its node, with an empty list of times.
        if (tree.isEmpty() || tree.last().id != r.ledtxtp_id) tree.append({r.ledtxtp_id, intOf(cdFb, "LEDNR"), {}});
        if (!r.hasTime()) continue;
        auto& times = tree.last().times;
        if (times.isEmpty() || times.last().id != r.forsbehp_id)
            times.append({r.forsbehp_id, intOf(cdFb, "BEH_NR"), {}});
        if (!r.hasDose()) continue;
        auto& doses = times.last().doses;
        if (doses.isEmpty() || doses.last().id != r.forsdosp_id)
            doses.append({r.forsdosp_id, cdFb.fieldByName(QStringLiteral("forsdosp_lsnnr")).asString(), {}});
        // Every row with a specification adds an entry, with no check for repeats.
        if (r.hasSpec()) doses.last().specs.append({r.sekmidp_id, r.sekmidpLsnnr});
    }
    // The walk moves the cursor. The saved position is restored only if its bookmark is still
    // valid; otherwise the cursor stays at the end.
    if (cdFb.bookmarkValid(mark)) cdFb.gotoBookmark(mark);
    return tree;
}

QString tpCopyList(const QList<int>& ids)
{
    QStringList parts;
    for (int id : ids)
        parts.append(QString::number(id));
    // For example, ids {3, 7, 12} give "3,7,12", and an empty list gives an empty string.
    return parts.join(u',');
}

// Each getter forwards to the trial-plan data module held by reference, so that module must
// outlive this object.
ClientDataSet* TpPickerNorms::cdNorm01() const
{
    return m_dtm.cdNorm01();
}
ClientDataSet* TpPickerNorms::cdNorm02Afgr() const
{
    return m_dtm.cdNorm02Afgr();
}
ClientDataSet* TpPickerNorms::cdNormsortsgrupper() const
{
    return m_dtm.cdNormsortsgrupper();
}
ClientDataSet* TpPickerNorms::cdNorm05_groups() const
{
    return m_dtm.cdNorm05_groups();
}
ClientDataSet* TpPickerNorms::cdNorm03_06() const
{
    return m_dtm.cdNorm03_06();
}
ClientDataSet* TpPickerNorms::cdNorm13() const
{
    return m_dtm.cdNorm13();
}
QString TpPickerNorms::hostaar() const
{
    return m_dtm.hostaar();
}

} // namespace fennaro
