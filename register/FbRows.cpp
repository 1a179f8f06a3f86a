/*
 * Answers, for one view row of the flattened trial-treatment dataset, which kind of row it is,
 * whether a cell may be edited and how it is painted, and lists a time's, dose's or
 * specification's rows as compact JSON. Every row test reads its field by name in the current view
 * row through isNull, flag or text, so isLevelRow, isTimeRow, isDoseRow and isSpecRow build on the
 * isFirst flags and the three id fields. editable and paint combine those tests with the column
 * group from groupOf. TFbCommandState::of builds the page's command set from the same tests plus
 * the grid column. Nothing is cached: each call rereads the dataset.
 */
#include "FbRows.h"

#include "ClientDataSet.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace fennaro {

using dataset::ClientDataSet;

// Keeps only the dataset pointer and the row; it neither owns the dataset nor checks the row, so
// an out-of-range row simply reads as all-null.
TFbRows::TFbRows(const ClientDataSet* ds, int viewRow) : m_ds(ds), m_row(viewRow) {}

bool TFbRows::isNull(const char* field) const
{
    // A missing dataset, a row outside the view, an unknown field name, an invalid or null value
    // and a value whose text is empty all count as null; flag and text rely on this before they
    // read the value.
    if (!m_ds || m_row < 0 || m_row >= m_ds->viewRowCount()) return true;
    const dataset::Field* f = m_ds->findField(QLatin1String(field));
    if (!f) return true;
    const QVariant v = m_ds->valueAt(m_row, f->index());
    return !v.isValid() || v.isNull() || v.toString().isEmpty();
}

int TFbRows::flag(const char* field) const
{
    // Null reads as 0; otherwise the value's toInt is used, so a non-numeric value also gives 0.
    // The field is looked up again here after isNull has shown it exists.
    return isNull(field) ? 0 : m_ds->valueAt(m_row, m_ds->findField(QLatin1String(field))->index()).toInt();
}

QString TFbRows::text(const char* field) const
{
    return isNull(field) ? QString() : m_ds->valueAt(m_row, m_ds->findField(QLatin1String(field))->index()).toString();
}

QString TFbRows::timeAsSeen(const ClientDataSet* ds, qint64 forsbehId)
{
    return rowsAsSeen(ds, QStringLiteral("forsbeh_id"), forsbehId);
}

QString TFbRows::rowsAsSeen(const ClientDataSet* ds, const QString& keyField, qint64 wanted)
{
    QJsonArray rows;
    const dataset::Field* key = ds ? ds->findField(keyField) : nullptr;
    // The key field is looked up once; with no dataset or no such field the loop never runs and
    // the result is {"rows":[]}.
    for (int r = 0; key && r < ds->viewRowCount(); ++r) {
        const QVariant id = ds->valueAt(r, key->index());
        // Rows with a null key are skipped; other keys compare as 64-bit integers, so wanted 7
        // picks every view row whose key holds 7.
        if (id.isNull() || id.toLongLong() != wanted) continue;
        QJsonObject row;
        for (int i = 0; i < ds->fieldCount(); ++i) {
            const dataset::Field& f = ds->field(i);
            // Only data fields are sent; lookup and calculated fields are left out.
            if (f.fieldKind() != dataset::FieldKind::Data) continue;
            const QVariant v = ds->valueAt(r, i);
            // Null values become JSON null, date-times are written with milliseconds and no zone,
            // and everything else goes through QJsonValue::fromVariant.
            if (!v.isValid() || v.isNull())
                row.insert(f.fieldName(), QJsonValue());
            else if (v.typeId() == QMetaType::QDateTime)
                row.insert(f.fieldName(), v.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
            else
                row.insert(f.fieldName(), QJsonValue::fromVariant(v));
        }
        rows.append(row);
    }
    // The array is wrapped as {"rows": [...]} and serialised compact as UTF-8.
    return QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("rows"), rows}}).toJson(QJsonDocument::Compact));
}

bool TFbRows::isLevelRow() const
{
    return flag("isFirstforsbeh_id") == 1 && flag("isFirstforsdos_id") == 1 && flag("isFirstsekmid_id") == 1;
}

bool TFbRows::isTimeRow() const
{
    // The time's own first-row flag is not tested here; hasTime is used instead, so a row with a
    // forsbeh_id that starts its dose and specification run counts.
    return hasTime() && flag("isFirstforsdos_id") == 1 && flag("isFirstsekmid_id") == 1;
}

bool TFbRows::isDoseRow() const
{
    return flag("isFirstsekmid_id") == 1 && hasDose();
}

bool TFbRows::isSpecRow() const
{
    return hasSpec();
}

bool TFbRows::marked() const
{
    // Exact, case-sensitive match on "Nej"; any other value, null included, is not marked.
    return text("UDFOERT") == QLatin1String("Nej");
}

bool TFbRows::lockedPlan() const
{
    return text("forsbeh_status") == QLatin1String("L");
}

TFbRows::Group TFbRows::groupOf(const QString& field)
{
    // Matching is case-insensitive, and the prefix tests put every forsdos_ or sekmid_ field, ids
    // included, in Dose or Spec.
    const QString f = field.toLower();
    if (f == u"lednavn" || f == u"ledattr") return Group::Level;
    if (f == u"beh_nr" || f == u"behtid" || f == u"udfoert" || f == u"dato" || f == u"stadium") return Group::Time;
    if (f.startsWith(u"forsdos_")) return Group::Dose;
    if (f.startsWith(u"sekmid_")) return Group::Spec;
    return Group::Other;
}

QString TFbRows::prefixOf(const QString& field)
{
    // Example: "forsdos_mgd" gives "forsdos", "DATO" gives an empty string; the prefix is
    // lowercased.
    const int i = field.indexOf(u'_');
    return i < 0 ? QString() : field.left(i).toLower();
}

bool TFbRows::editable(const QString& field, bool simpleEdit, bool locked) const
{
    // locked wins over every other rule; after it only the seven fields named below can be
    // editable, and lednavn, beh_nr and udfoert never are.
    if (locked) return false;
    const QString f = field.toLower();
    if (f == u"ledattr") return isLevelRow();
    if (f == u"dato" || f == u"stadium") return isTimeRow() && !marked();
    if (f == u"behtid") return isTimeRow() && !marked() && !lockedPlan();
    // Dose and specification names and amounts close in simple-edit mode, while dates and times
    // stay open.
    if (f == u"forsdos_lsnnavn" || f == u"forsdos_mgd") return isDoseRow() && !marked() && !simpleEdit;
    if (f == u"sekmid_lsnnavn" || f == u"sekmid_mgd") return isSpecRow() && !marked() && !simpleEdit;
    return false;
}

TFbRows::Paint TFbRows::paint(const QString& field, bool simpleEdit) const
{
    Paint p;
    const QString f = field.toLower();
    // A blank cell gets the blank colour and overrides the text with the empty default, so no text
    // is drawn.
    auto blank = [&p] {
        p.blank = true;
        p.background = blankColour();
        p.overrideText = true;
    };
    switch (groupOf(field)) {
    case Group::Level:
        if (!isLevelRow()) {
            blank();
        } else if (f == u"lednavn") {
            p.background = levelColour();
            p.bold = true;
            p.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
        }
        break;
    case Group::Time:
        if (!isTimeRow()) {
            blank();
            break;
        }
        p.background = timeColour();
        if (f == u"beh_nr") {
            p.foreground = Qt::black;
            p.alignment = Qt::AlignRight | Qt::AlignVCenter;
        } else if (f == u"behtid") {
            // A plan-locked time is fixed black text on the time colour; otherwise the colour is
            // cleared so it looks editable, matching editable's lockedPlan test.
            if (lockedPlan()) {
                p.foreground = Qt::black;
                p.alignment = Qt::AlignLeft | Qt::AlignVCenter;
            } else {
                p.background = QColor(); // drawn like an editable cell
            }
        } else if (f == u"udfoert") {
            p.overrideText = true;
            // The udfoert column shows a red bold X for a time not carried out and no text
            // otherwise.
            p.text = marked() ? QStringLiteral("X") : QString();
            p.foreground = Qt::red;
            p.bold = true;
            p.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
        } else if (marked()) {
            p.overrideText = true; // date and stage of a time not carried out
        } else {
            p.background = QColor(); // editable
        }
        break;
    case Group::Dose:
    case Group::Spec: {
        // Dose and Spec share their styling and differ only in which row test decides visibility.
        const bool shown = groupOf(field) == Group::Dose ? isDoseRow() : isSpecRow();
        if (!shown) {
            blank();
        } else if (simpleEdit || marked()) {
            p.background = timeColour();
            p.foreground = greyText();
            p.alignment = (f.endsWith(u"_mgd") ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
        }
        break;
    }
    case Group::Other:
        break;
    }
    return p;
}

TFbCommandState TFbCommandState::of(const ClientDataSet* ds, int viewRow, int col, bool simpleEdit, int copyForsbehId)
{
    const TFbRows r(ds, viewRow);
    // The level test checks that the row is in range and that the dataset has a ledtxt_id field;
    // it does not read the row's value.
    const bool level = ds && viewRow >= 0 && viewRow < ds->viewRowCount() && ds->findField(QStringLiteral("ledtxt_id"));
    TFbCommandState s;
    s.add = level && col <= 6;
    s.del = s.copy = s.copyDate = r.hasTime() && col <= 6;
    // Paste depends only on a copied time id above zero and the column, not on the current row.
    s.paste = copyForsbehId > 0 && col <= 6;
    s.addForsdos = r.hasTime() && !r.marked() && !simpleEdit && col < 10;
    // Example: column 8 on a dose row of an unmarked time outside simple edit enables addForsdos,
    // deleteForsdos and addSekmid, while add, del, copy and paste stay off because 8 is past 6.
    s.deleteForsdos = r.hasDose() && !simpleEdit && col >= 7 && col <= 9;
    s.addSekmid = r.hasDose() && !r.marked() && !simpleEdit && col >= 7 && col <= 12;
    s.deleteSekmid = r.hasSpec() && !simpleEdit && col >= 10 && col <= 12;
    // These two need only a time and are enabled in any column.
    s.ikkeUdfoert = s.pasteDatoStadium = r.hasTime();
    return s;
}

} // namespace fennaro
