#pragma once
// One field of a client dataset. A field holds its definition only; values
// live in the dataset's rows and are read and written through the dataset's
// active record (the current row, the edit buffer, or the row a calculation
// or a grid is working on).

#include "Provider.h"

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace fennaro::dataset {

using remote::FieldType;

class ClientDataSet;

enum class FieldKind {
    Data,       // a column of the data packet
    Calculated, // filled by the dataset's onCalcFields
    Lookup,     // looked up in another dataset by key fields
};

// Fields the dataset makes from the data (no fields declared) live from open to
// close; declared fields live as long as the dataset.
class Field {
public:
    Field(ClientDataSet* dataSet, const QString& name, FieldType type, int size, FieldKind kind);
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

    ClientDataSet* dataSet() const { return m_dataSet; }
    const QString& fieldName() const { return m_name; }
    FieldType dataType() const { return m_type; }
    FieldKind fieldKind() const { return m_kind; }
    int size() const { return m_size; }
    void setSize(int size) { m_size = size; }
    // Position among the dataset's fields.
    int index() const { return m_index; }

    // Provider flags (remote::FieldFlag bits): key, in-where, in-update, auto key; the
    // read-only and required bits stand for readOnly() and required().
    int providerFlags() const
    {
        return m_flags | (m_readOnly ? remote::FlagReadOnly : 0) | (m_required ? remote::FlagRequired : 0);
    }
    void setProviderFlags(int flags)
    {
        m_flags = flags & ~(remote::FlagReadOnly | remote::FlagRequired);
        m_readOnly = flags & remote::FlagReadOnly;
        m_required = flags & remote::FlagRequired;
    }
    bool isKey() const { return m_flags & remote::FlagKey; }
    bool inWhere() const { return m_flags & (remote::FlagKey | remote::FlagInWhere); }
    bool inUpdate() const { return m_flags & remote::FlagInUpdate; }
    bool isAutoKey() const { return m_flags & remote::FlagAutoKey; }
    // An amount that is never below zero (declared by the server's column, or set here).
    bool isNotNegative() const { return m_flags & remote::FlagNotNegative; }
    bool required() const { return m_required; }
    void setRequired(bool r) { m_required = r; }
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool r) { m_readOnly = r; }

    QString displayLabel() const { return m_displayLabel.isEmpty() ? m_name : m_displayLabel; }
    void setDisplayLabel(const QString& label) { m_displayLabel = label; }
    // What a message names the field by: its display label, else the caption the program keeps
    // for the field's name (in the session's language), else its name.
    QString caption() const;
    // Where captions of field names come from; the program installs its translations at start.
    using CaptionSource = std::function<QString(const QString& fieldName)>;
    static void setCaptionSource(CaptionSource source);
    bool visible() const { return m_visible; }
    void setVisible(bool v) { m_visible = v; }
    // Numbers: "0.00", "#,##0.0"; dates and times: "dd-mm-yyyy hh:nn".
    const QString& displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString& f) { m_displayFormat = f; }
    int displayWidth() const { return m_displayWidth; }
    void setDisplayWidth(int w) { m_displayWidth = w; }

    // Lookup fields: this dataset's keyFields ("a;b") matched with lookupKeyFields in lookupDataSet.
    void setLookup(const QString& keyFields, ClientDataSet* lookupDataSet, const QString& lookupKeyFields,
                   const QString& lookupResultField);
    const QString& keyFields() const { return m_keyFields; }
    ClientDataSet* lookupDataSet() const { return m_lookupDataSet; }
    const QString& lookupKeyFields() const { return m_lookupKeyFields; }
    const QString& lookupResultField() const { return m_lookupResultField; }

    // Values of the active record. asString gives the text of the value without display format.
    QVariant value() const;
    bool isNull() const;
    QString asString() const;
    int asInteger() const;
    qint64 asLargeInt() const;
    double asFloat() const;
    bool asBoolean() const;
    QDateTime asDateTime() const;
    QDate asDate() const;
    QByteArray asBytes() const;
    // The value before the changes still in the change log (the value itself when unchanged).
    QVariant oldValue() const;

    // Needs edit or insert state (or the calculation of calculated fields for those).
    // The value is converted to the field's type; onValidate may refuse it by throwing.
    void setValue(const QVariant& value);
    void clear() { setValue(QVariant()); }
    void setAsString(const QString& s) { setValue(s); }

    // What a grid shows (display format, onGetText) and what an editor edits.
    QString displayText() const;
    QString text() const;
    // Entered text: onSetText when set, else converted to the field's type.
    void setText(const QString& text);

    // Field events.
    std::function<void(Field&, const QVariant& newValue)> onValidate; // throw to refuse
    std::function<void(Field&)> onChange;
    std::function<void(const Field&, QString& text, bool displayText)> onGetText;
    std::function<void(Field&, const QString& text)> onSetText;

    // Conversion of a value to this field's type; throws DataSetError for a value that does not convert.
    QVariant convert(const QVariant& value) const;
    QString formatValue(const QVariant& value, bool display) const;

private:
    friend class ClientDataSet;
    friend class ReconcileRow;
    ClientDataSet* m_dataSet;
    QString m_name;
    FieldType m_type;
    int m_size;
    FieldKind m_kind;
    int m_index = -1;
    int m_storage = -1; // column in the row storage; data fields only
    int m_flags = remote::FlagInWhere | remote::FlagInUpdate;
    bool m_required = false;
    bool m_readOnly = false;
    bool m_visible = true;
    bool m_persistent = false;
    int m_displayWidth = 0;
    QString m_displayLabel;
    QString m_displayFormat;
    QString m_keyFields;
    QPointer<ClientDataSet> m_lookupDataSet;
    QString m_lookupKeyFields;
    QString m_lookupResultField;
};

} // namespace fennaro::dataset
