/*
 * Turns a client dataset's fields into PanelRow plans for the edit and country panels, and holds
 * the owner-country write rules. Both builders walk the fields in dataset order, skip hidden
 * fields and some named ones, and number only the kept rows from 1, so the numbers have no gaps.
 * Each row's control follows the field's data type. widthOf supplies character widths, and
 * lookupKeyReadOnly makes a lookup read-only when a key field it writes is. Country comparisons
 * trim both sides and ignore case.
 */
#include "NormPanel.h"

#include "ClientDataSet.h"
#include "NormTables.h"

namespace fennaro::normeditor {

using dataset::Field;
using dataset::FieldKind;
using remote::FieldType;

namespace {

int widthOf(const Field& f)
{
    // Worked example: a display width of 30 wins over a size of 40; with display width 0 the size
    // 40 is used; with both 0 the width falls back to 20 characters.
    const int w = f.displayWidth() > 0 ? f.displayWidth() : f.size();
    // Country fields come without a size from the server.
    return w > 0 ? w : 20;
}

// A lookup writes its key fields: when one of them cannot be changed, neither can the lookup.
bool lookupKeyReadOnly(const dataset::ClientDataSet& ds, const Field& f)
{
    if (f.fieldKind() != FieldKind::Lookup) return false;
    // Key fields are ';'-separated and trimmed; a name not found in the dataset is skipped rather
    // than counted as read-only.
    for (const QString& key : f.keyFields().split(u';', Qt::SkipEmptyParts))
        if (const Field* k = ds.findField(key.trimmed()); k && k->readOnly()) return true;
    return false;
}

} // namespace

QList<PanelRow> editPanelRows(const dataset::ClientDataSet& edit, const NormTableDef& table)
{
    QList<PanelRow> rows;
    for (int i = 0; i < edit.fieldCount(); ++i) {
        const Field& f = edit.field(i);
        if (!f.visible() || f.fieldName().compare(u"aktive", Qt::CaseInsensitive) == 0) continue;
        PanelRow r;
        r.number = int(rows.size()) + 1;
        r.fieldName = f.fieldName();
        r.labelKey = edit.objectName() + u'.' + f.fieldName();
        r.readOnly = f.readOnly() || lookupKeyReadOnly(edit, f);
        r.languageField = table.isLanguageField(f.fieldName());
        // Read-only outranks language, so a read-only text field gets _RO, not _LA. Only the
        // string controls use this suffix; the other types choose between _RO and _RW alone.
        const QString suffix = r.readOnly        ? QStringLiteral("_RO")
                               : r.languageField ? QStringLiteral("_LA")
                                                 : QStringLiteral("_RW");
        switch (f.dataType()) {
        case FieldType::String:
            // GANA gets its own combo with no control name and width 0, so the control keeps its
            // own width.
            if (f.fieldName().compare(u"GANA", Qt::CaseInsensitive) == 0) {
                r.control = PanelControl::GanaCombo;
                r.widthChars = 0;
            } else if (f.fieldKind() == FieldKind::Lookup) {
                // A list whose key cannot change (a key field) is shown read-only, and looks it.
                r.control = PanelControl::LookupCombo;
                r.controlName = f.fieldName() + suffix;
                r.widthChars = widthOf(f);
            } else {
                r.control = PanelControl::Edit;
                r.controlName = f.fieldName() + suffix;
                r.widthChars = widthOf(f);
            }
            break;
        case FieldType::Integer:
        case FieldType::Float:
            r.control = PanelControl::Edit;
            // Numeric fields set no width, so widthChars stays 0 and the control's own width
            // applies.
            r.controlName = f.fieldName() + (r.readOnly ? QStringLiteral("_RO") : QStringLiteral("_RW"));
            break;
        case FieldType::Boolean:
            r.control = PanelControl::CheckBox;
            r.controlName = f.fieldName() + (r.readOnly ? QStringLiteral("_RO") : QStringLiteral("_RW"));
            break;
        case FieldType::DateTime:
            r.control = PanelControl::DateTime;
            r.controlName = f.fieldName() + (r.readOnly ? QStringLiteral("_RO") : QStringLiteral("_RW"));
            break;
        // Any other data type leaves control at None and controlName empty.
        default:
            break; // a label only
        }
        // Only text (language) fields get a "..." button, named after the field.
        if (r.languageField) r.buttonName = f.fieldName();
        rows.append(r);
    }
    return rows;
}

QList<PanelRow> countryPanelRows(const dataset::ClientDataSet& country, const QString& editDataSetName)
{
    QList<PanelRow> rows;
    for (int i = 0; i < country.fieldCount(); ++i) {
        const Field& f = country.field(i);
        const QString& n = f.fieldName();
        // The id, countryId and lsnnr columns are never shown in the country panel.
        if (!f.visible() || n.compare(u"id", Qt::CaseInsensitive) == 0 ||
            n.compare(u"countryId", Qt::CaseInsensitive) == 0 || n.compare(u"lsnnr", Qt::CaseInsensitive) == 0)
            continue;
        PanelRow r;
        r.number = int(rows.size()) + 1;
        r.fieldName = n;
        r.labelKey = editDataSetName + QStringLiteral(".country.") + n;
        r.readOnly = f.readOnly();
        r.controlName = n;
        switch (f.dataType()) {
        case FieldType::String:
            // A lookup is offered as a combo only when it is writable; a read-only lookup is shown
            // as a plain edit.
            r.control =
                f.fieldKind() == FieldKind::Lookup && !r.readOnly ? PanelControl::LookupCombo : PanelControl::Edit;
            r.widthChars = widthOf(f);
            break;
        case FieldType::Integer:
        case FieldType::Float:
            r.control = PanelControl::Edit;
            r.widthChars = 15;
            break;
        case FieldType::Boolean:
            r.control = PanelControl::CheckBox;
            break;
        case FieldType::DateTime:
            r.control = PanelControl::DateTime;
            break;
        default:
            break;
        }
        // Every country row, whatever its type, gets a button named "sb_" plus the field name.
        r.buttonName = QStringLiteral("sb_") + n;
        rows.append(r);
    }
    return rows;
}

bool ownerMayWrite(const QString& owner, const QString& userCountry)
{
    // Both sides are trimmed and compared without case, so " abc" and "ABC " match.
    return owner.trimmed().compare(userCountry.trimmed(), Qt::CaseInsensitive) == 0;
}

bool mayEditCountryValue(const QString& owner, const QString& userCountry, const QString& rowCountry)
{
    // The owner may edit every row; anyone else may edit only a row whose country equals their own
    // under the same comparison.
    return ownerMayWrite(owner, userCountry) ||
           rowCountry.trimmed().compare(userCountry.trimmed(), Qt::CaseInsensitive) == 0;
}

} // namespace fennaro::normeditor
