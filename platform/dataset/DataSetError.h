#pragma once
// The one exception class of the dataset layer: a programming or input error
// with a message meant for the person who has to fix it.

#include <QString>
#include <functional>
#include <stdexcept>

namespace fennaro::dataset {

class DataSetError : public std::runtime_error {
public:
    explicit DataSetError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

    // A refusal a person can meet (a read-only list, a field that cannot be changed, a text too long) in
    // the session's language: the program installs its texts at start; without them the English text.
    using TextSource = std::function<QString(const QString& key, const QString& english)>;
    static void setTextSource(TextSource source);
    static QString text(const char* key, const char* english);

private:
    QString m_message;
};

// A typed value that is not of its field's kind ("abc" for a number,
// "31-02-2025" for a date). Nothing was set.
class FieldValueError : public DataSetError {
public:
    // Required: the field has no value (text is empty). TooLarge: a number the field cannot keep as
    // typed. Negative: an amount below zero.
    enum class Kind { Number, WholeNumber, Date, Time, Boolean, Binary, Required, TooLarge, Negative };
    FieldValueError(const QString& fieldLabel, const QString& text, Kind kind)
        : DataSetError(format(fieldLabel, text, kind)), m_label(fieldLabel), m_text(text), m_kind(kind)
    {
    }
    const QString& fieldLabel() const { return m_label; }
    // The same refusal naming the field as the window shows it (an empty label keeps the field's own).
    FieldValueError named(const QString& label) const
    {
        return FieldValueError(label.isEmpty() ? m_label : label, m_text, m_kind);
    }
    const QString& text() const { return m_text; }
    Kind kind() const { return m_kind; }

    // The message in the session's language: the program installs its texts at
    // start; without them the message is the plain English one.
    using Formatter = std::function<QString(const QString& fieldLabel, const QString& text, Kind kind)>;
    static void setFormatter(Formatter f);
    static QString format(const QString& fieldLabel, const QString& text, Kind kind);

private:
    QString m_label;
    QString m_text;
    Kind m_kind;
};

} // namespace fennaro::dataset
