/*
 * Builds the tree texts of a plan's measurement times and parameters, and turns lists of ticked
 * items into rows of a dataset. Treatment and replicate items come from the factor level counts
 * and the replicate count. The offered analyses of a sample come from the norm copy passed as
 * norm07. tpMarkStored, or the offered-analyses builder, sets each item's ticked and stored flags
 * from the rows present. The person then changes ticks, and the write functions append or delete
 * rows only for items whose tick now differs from what was stored.
 */
#include "TpMeasurements.h"

#include "Field.h"
#include "NormFilters.h"

#include <algorithm>

namespace fennaro {

QString tpMaaltidNodeText(const TpMaaltidText& t, const TpNodeTexts& texts)
{
    // Each part that is present adds a leading space, so an empty time yields only the origin and
    // two characters.
    QString desc;
    if (!t.stadium1.isEmpty()) {
        desc += u' ' + texts.stadiumPrefix + QStringLiteral(". ") + t.stadium1;
        if (!t.stadium2.isEmpty()) desc += u'-' + t.stadium2;
    }
    if (t.dato1.isValid())
        desc +=
            u' ' + texts.datoPrefix + u' ' + (texts.dateText ? texts.dateText(t.dato1) : t.dato1.toString(Qt::ISODate));
    if (!t.mtbet.isEmpty()) desc += u' ' + t.mtbet;
    if (!t.suptxt1.isEmpty()) desc += u' ' + t.suptxt1;
    // The first character is the origin, shown as its text when the hook gives one. Characters 1
    // and 2 follow unchanged, e.g. "A12" with stadiums "30" and "32" gives origin text + "12
    // <prefix>. 30-32".
    const QString origin = t.maaltid.left(1);
    const QString originText = texts.originText ? texts.originText(origin) : QString();
    return (originText.isEmpty() ? origin : originText) + t.maaltid.mid(1, 2) + desc;
}

QString tpMaalparmNodeText(const QString& levelText, const QString& lsnnavn)
{
    return levelText + QStringLiteral(" - ") + lsnnavn;
}

bool tpIsSample(const QString& lsnnr)
{
    // Shorter codes are never samples; e.g. "0490" is one because its third character is '9'.
    return lsnnr.size() > 2 && lsnnr.at(2) == u'9';
}

bool tpExcludable(const QString& niveau)
{
    // Only levels beginning with 'F' are kept out of exclusion; an empty level counts as
    // excludable.
    return !niveau.startsWith(u'F');
}

// --- excluded treatments and replicates ---------------------------------------------------

QList<TpExcludeItem> tpTreatments(int f1, int f2, int f3, int f4)
{
    // A factor without levels takes no part: its level stays 0 (one pass of its loop).
    const int n4 = std::max(f4, 0), n3 = std::max(f3, 0), n2 = std::max(f2, 0), n1 = std::max(f1, 0);
    QList<TpExcludeItem> out;
    // Without levels of the first factor there is no treatment at all, whatever the others hold.
    if (n1 == 0) return out;
    // The first factor varies fastest, e.g. f1=2, f2=3, f3=f4=0 gives six items (0,0,1,1),
    // (0,0,1,2), (0,0,2,1) and so on.
    for (int l4 = n4 ? 1 : 0; l4 <= n4; ++l4)
        for (int l3 = n3 ? 1 : 0; l3 <= n3; ++l3)
            for (int l2 = n2 ? 1 : 0; l2 <= n2; ++l2)
                for (int l1 = 1; l1 <= n1; ++l1) {
                    TpExcludeItem it;
                    it.lf4 = l4;
                    it.lf3 = l3;
                    it.lf2 = l2;
                    it.lf1 = l1;
                    it.text = getLednavn(l4, l3, l2, l1);
                    out.append(it);
                }
    return out;
}

QList<TpExcludeItem> tpReplicates(int antGent)
{
    // A count of zero or less gives an empty list.
    QList<TpExcludeItem> out;
    for (int g = 1; g <= antGent; ++g) {
        TpExcludeItem it;
        it.gent = g;
        it.text = QString::number(g);
        out.append(it);
    }
    return out;
}

namespace {
int intOf(ClientDataSet& ds, int row, const char* field)
{
    const dataset::Field* f = ds.findField(QLatin1String(field));
    // A field the dataset lacks reads as 0, so it matches only items whose level is 0.
    return f ? ds.valueAt(row, f->index()).toInt() : 0;
}

bool rowMatches(ClientDataSet& ds, int row, const TpExcludeItem& it, bool treatments)
{
    if (!treatments) return intOf(ds, row, "GENT") == it.gent;
    return intOf(ds, row, "LF4") == it.lf4 && intOf(ds, row, "LF3") == it.lf3 && intOf(ds, row, "LF2") == it.lf2 &&
           intOf(ds, row, "LF1") == it.lf1;
}

// Makes the rows of ds follow the ticks the person changed: a new tick without a row gets one (fill
// sets its fields), a tick taken off loses its row. An untouched item is another person's to change.
// Answers the number of changes.
template <typename Item, typename RowOf, typename Fill>
int writeTicks(const QList<Item>& items, ClientDataSet& ds, RowOf rowOf, Fill fill)
{
    int changes = 0;
    for (const Item& it : items) {
        // Items whose tick is unchanged are skipped, so rows written by others in between stay as
        // they are.
        if (it.ticked == it.stored) continue;
        // The row is looked up again for each item, because a delete shifts the later rows.
        const int r = rowOf(it);
        if (it.ticked && r < 0) {
            ds.append();
            // The fields are set on the appended row before it is posted.
            fill(it);
            ds.post();
            ++changes;
        } else if (!it.ticked && r >= 0) {
            // Rows are counted from 0 here and record numbers from 1.
            ds.setRecNo(r + 1);
            ds.deleteRecord();
            ++changes;
        }
    }
    return changes;
}

int findRow(ClientDataSet& ds, const TpExcludeItem& it, bool treatments)
{
    // A linear scan; with duplicate rows only the first found is used.
    for (int r = 0; r < ds.recordCount(); ++r)
        if (rowMatches(ds, r, it, treatments)) return r;
    return -1;
}
} // namespace

void tpMarkStored(QList<TpExcludeItem>& items, ClientDataSet& ds, bool treatments)
{
    for (TpExcludeItem& it : items) {
        const int r = findRow(ds, it, treatments);
        // An item without a row gets id -1 and is neither ticked nor stored.
        it.id = r < 0 ? -1 : intOf(ds, r, "id");
        it.ticked = r >= 0;
        it.stored = it.ticked;
    }
}

int tpWriteExcluded(const QList<TpExcludeItem>& items, ClientDataSet& ds, bool treatments)
{
    return writeTicks(
        items, ds, [&](const TpExcludeItem& it) { return findRow(ds, it, treatments); },
        [&](const TpExcludeItem& it) {
            // Treatments are keyed by their four factor levels, replicates by GENT alone.
            if (treatments) {
                ds.fieldByName(QStringLiteral("LF4")).setValue(it.lf4);
                ds.fieldByName(QStringLiteral("LF3")).setValue(it.lf3);
                ds.fieldByName(QStringLiteral("LF2")).setValue(it.lf2);
                ds.fieldByName(QStringLiteral("LF1")).setValue(it.lf1);
            } else {
                ds.fieldByName(QStringLiteral("GENT")).setValue(it.gent);
            }
        });
}

// --- analyses of a sample -------------------------------------------------------------------

QList<TpAnalyseItem> tpOfferedAnalyses(ClientDataSet& norm07, const QString& sample, const QSet<QString>& chosen,
                                       bool allFractions, QString* fraction)
{
    QList<TpAnalyseItem> out;
    // Nothing is offered while the norm copy is closed, lacks its code or name field, or lacks the
    // sample.
    if (!norm07.active()) return out;
    const dataset::Field* code = norm07.findField(QStringLiteral("lsnnr"));
    const dataset::Field* name = norm07.findField(QStringLiteral("lsnnavn"));
    const dataset::Field* frak = norm07.findField(QStringLiteral("fraktion"));
    const dataset::Field* grp = norm07.findField(QStringLiteral("grp"));
    if (!code || !name) return out;
    int sampleRow = -1;
    for (int r = 0; r < norm07.recordCount() && sampleRow < 0; ++r)
        if (norm07.valueAt(r, code->index()).toString() == sample) sampleRow = r;
    if (sampleRow < 0) return out;
    // The sample's own fraction, trimmed; an empty one lets every fraction through.
    const QString own = frak ? norm07.valueAt(sampleRow, frak->index()).toString().trimmed() : QString();
    if (fraction) *fraction = own;
    for (int r = 0; r < norm07.recordCount(); ++r) {
        const QString c = norm07.valueAt(r, code->index()).toString();
        // Rows of group 9 are never offered, even when already chosen.
        if (grp && norm07.valueAt(r, grp->index()).toInt() == 9) continue;
        const QString f = frak ? norm07.valueAt(r, frak->index()).toString().trimmed() : QString();
        // A chosen analysis from another fraction stays listed, so its tick can still be taken
        // off.
        if (!(allFractions || own.isEmpty() || f == own || chosen.contains(c))) continue;
        out.append({c, norm07.valueAt(r, name->index()).toString(), chosen.contains(c), chosen.contains(c)});
    }
    // The stable sort keeps the table's order among equal names.
    std::stable_sort(out.begin(), out.end(), [](const TpAnalyseItem& a, const TpAnalyseItem& b) {
        return QString::localeAwareCompare(a.lsnnavn, b.lsnnavn) < 0;
    });
    return out;
}

int tpFindAnalyse(const QList<TpAnalyseItem>& items, const QString& text)
{
    // A blank search finds nothing. Otherwise the first name in the list's sorted order that
    // begins with the text is found, without regard to case.
    if (text.trimmed().isEmpty()) return -1;
    for (int i = 0; i < items.size(); ++i)
        if (items.at(i).lsnnavn.startsWith(text, Qt::CaseInsensitive)) return i;
    return -1;
}

int tpWriteAnalyses(const QList<TpAnalyseItem>& items, ClientDataSet& ds)
{
    // Rows are matched by LSNNR; only the code is written to a new row.
    const dataset::Field* code = ds.findField(QStringLiteral("LSNNR"));
    return writeTicks(
        items, ds,
        [&](const TpAnalyseItem& it) {
            for (int r = 0; r < ds.recordCount(); ++r)
                if (code && ds.valueAt(r, code->index()).toString() == it.lsnnr) return r;
            return -1;
        },
        [&](const TpAnalyseItem& it) { ds.fieldByName(QStringLiteral("LSNNR")).setValue(it.lsnnr); });
}

} // namespace fennaro
