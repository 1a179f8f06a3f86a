#pragma once
// The plan of the norm editor's generated edit panel: a row per visible field
// of the open table's edit dataset (but `aktive`) and, in the country panel, a
// row per field of the table's country rows. The window turns each row into a
// label, a control and, for text and country fields, a "..." button.

#include <QList>
#include <QString>

namespace fennaro::dataset {
class ClientDataSet;
}

namespace fennaro::normeditor {

struct NormTableDef;

enum class PanelControl { None, Edit, LookupCombo, GanaCombo, CheckBox, DateTime };

struct PanelRow {
    int number = 0; // from 1
    QString fieldName;
    QString labelKey; // translation key of the label
    PanelControl control = PanelControl::None;
    QString controlName; // field + "_RO", "_LA" or "_RW" (edit panel), the field (country panel)
    int widthChars = 0;  // 0: the control's own width
    bool readOnly = false;
    bool languageField = false;
    QString buttonName; // empty: no "..." button
};

QList<PanelRow> editPanelRows(const dataset::ClientDataSet& edit, const NormTableDef& table);
QList<PanelRow> countryPanelRows(const dataset::ClientDataSet& country, const QString& editDataSetName);

// The owner rule: an item's common fields are writable only in its owner country.
bool ownerMayWrite(const QString& owner, const QString& userCountry);
// The country panel's and dialog's rule: the owner edits every country, others their own.
bool mayEditCountryValue(const QString& owner, const QString& userCountry, const QString& rowCountry);

} // namespace fennaro::normeditor
