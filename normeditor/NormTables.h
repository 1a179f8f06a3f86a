#pragma once
// What the norm editor knows of each norm table 01 to 13: its entry in the
// table list, its text (language) fields, the queries of its language and
// country rows, the columns of the item list, and the fields of its edit
// dataset in dataset order.

#include "Provider.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace fennaro::normeditor {

struct NormFieldDef {
    enum class Kind { Data, Lookup, Calculated };
    QString name;
    remote::FieldType type = remote::FieldType::String;
    Kind kind = Kind::Data;
    int size = 0;
    bool readOnly = false;
    bool visible = true;
    int displayWidth = 0; // 0: the size
    bool key = false;
    // Lookup fields: this dataset's key field, the lookup dataset, its key and result fields.
    QString keyField, lookupDataSet, lookupKeyField, lookupResultField;
};

struct NormTableDef {
    int nr = 0;
    QString listEntry;      // "Norm01 - Afgrøder"
    QString languageFields; // "lsnbet, beskriv1"
    QString countryQuery;
    QString countryQueryOneGroup; // norm02 only
    QString listColumns;          // "lsnnr,lsnbet,beskriv1,group,ownerLsnbet"
    QList<NormFieldDef> fields;

    QString number() const { return QStringLiteral("%1").arg(nr, 2, 10, QLatin1Char('0')); }
    QString activeNormName() const { return QStringLiteral("Norm") + number(); }
    QString editDataSetName() const { return QStringLiteral("cdNorm%1_edit").arg(number()); }
    QString providerName() const { return QStringLiteral("prvNorm%1_edit").arg(number()); }
    QString languageQuery() const
    {
        return QStringLiteral("select id, languageId, %1 from norm%2_language where norm%2_common_id=:pCommon_id")
            .arg(languageFields, number());
    }
    // A field is a text field when its name occurs in the table's language fields (upper case).
    bool isLanguageField(const QString& fieldName) const;
    // Tables 8, 10 and 12 get no new items from the editor.
    bool canAdd() const { return nr != 8 && nr != 10 && nr != 12; }
    // The group table a new item is placed in ("" for tables without groups).
    QString groupDataSet() const;
};

// The tables 1 to 13, in list order.
const QList<NormTableDef>& normTables();
const NormTableDef& normTable(int nr); // throws std::out_of_range

} // namespace fennaro::normeditor
