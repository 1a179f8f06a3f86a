/*
 * Keeps two process-wide hooks, one for the texts of general refusals and one for field value
 * messages, each in a function-local static that exists from its first use. With no hook
 * installed, text returns the English it was given and format builds a fixed English sentence from
 * the label, the typed text and the kind.
 */
#include "DataSetError.h"

namespace fennaro::dataset {
namespace {
DataSetError::TextSource& textSource()
{
    static DataSetError::TextSource s;
    return s;
}

FieldValueError::Formatter& formatter()
{
    static FieldValueError::Formatter f;
    return f;
}

// Supplies the word for the generic sentence at the end of format.
const char* kindName(FieldValueError::Kind kind)
{
    switch (kind) {
    case FieldValueError::Kind::Number:
        return "number";
    case FieldValueError::Kind::WholeNumber:
        return "integer";
    case FieldValueError::Kind::Date:
        return "date";
    case FieldValueError::Kind::Time:
        return "time";
    case FieldValueError::Kind::Boolean:
        return "boolean";
    case FieldValueError::Kind::Binary:
        return "binary";
    case FieldValueError::Kind::Required:
        return "required";
    case FieldValueError::Kind::TooLarge:
        return "small enough";
    case FieldValueError::Kind::Negative:
        return "non-negative";
    }
    return "";
}
} // namespace

void DataSetError::setTextSource(TextSource source)
{
    textSource() = std::move(source);
}

QString DataSetError::text(const char* key, const char* english)
{
    const QString plain = QString::fromUtf8(english);
    // The key is read as Latin-1 and the English as UTF-8; an installed source receives both, and
    // its result is returned as it stands.
    return textSource() ? textSource()(QString::fromLatin1(key), plain) : plain;
}

void FieldValueError::setFormatter(Formatter f)
{
    formatter() = std::move(f);
}

QString FieldValueError::format(const QString& fieldLabel, const QString& text, Kind kind)
{
    // An installed formatter handles every kind, including the three that have their own English
    // sentences below.
    if (formatter()) return formatter()(fieldLabel, text, kind);
    if (kind == Kind::Required) return QStringLiteral("Field '%1' must have a value").arg(fieldLabel);
    if (kind == Kind::TooLarge)
        return QStringLiteral("'%1' is too large to be kept as typed in field '%2'").arg(text, fieldLabel);
    if (kind == Kind::Negative) return QStringLiteral("'%1' may not be negative in field '%2'").arg(text, fieldLabel);
    // Example: label Due, text 31-02-2025 and kind Date give "'31-02-2025' is not a valid date
    // value for field 'Due'".
    return QStringLiteral("'%1' is not a valid %2 value for field '%3'")
        .arg(text, QLatin1String(kindName(kind)), fieldLabel);
}

} // namespace fennaro::dataset
