#pragma once
// Parameters of a client dataset's provider or command text. Names match
// without regard to case; every value may be null.

#include "Provider.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace fennaro::dataset {

using remote::FieldType;
using remote::ParamDirection;

class Param {
public:
    Param() = default;
    Param(const QString& name, std::optional<FieldType> type, ParamDirection direction)
        : m_name(name), m_type(type), m_direction(direction)
    {
    }

    const QString& name() const { return m_name; }
    // The declared type; without one the type is taken from the value when sent.
    std::optional<FieldType> declaredType() const { return m_type; }
    FieldType dataType() const;
    void setDataType(FieldType type) { m_type = type; }
    ParamDirection direction() const { return m_direction; }
    void setDirection(ParamDirection d) { m_direction = d; }

    const QVariant& value() const { return m_value; }
    void setValue(const QVariant& value) { m_value = value; }
    void clear() { m_value = QVariant(); }
    bool isNull() const { return m_value.isNull(); }
    QString asString() const { return m_value.toString(); }
    int asInteger() const { return m_value.toInt(); }
    double asFloat() const { return m_value.toDouble(); }
    bool asBoolean() const { return m_value.toBool(); }
    QDateTime asDateTime() const { return m_value.toDateTime(); }

private:
    QString m_name;
    std::optional<FieldType> m_type;
    ParamDirection m_direction = ParamDirection::In;
    QVariant m_value;
    bool m_fromText = false;
    friend class Params;
};

class Params {
public:
    int count() const { return int(m_items.size()); }
    bool isEmpty() const { return m_items.isEmpty(); }
    Param& operator[](int i) { return m_items[i]; }
    const Param& operator[](int i) const { return m_items[i]; }

    // Null when there is no parameter of that name (case ignored).
    Param* findParam(const QString& name);
    const Param* findParam(const QString& name) const;
    // Throws DataSetError naming the parameter when it is missing.
    Param& paramByName(const QString& name);
    const Param& paramByName(const QString& name) const;
    // Adds a parameter, or returns the one of that name with type and direction updated.
    Param& createParam(const QString& name, std::optional<FieldType> type = std::nullopt,
                       ParamDirection direction = ParamDirection::In);
    void clear() { m_items.clear(); }

    // Adds a parameter per `:Name` marker of a command text (in order of first
    // appearance) and drops those an earlier text made that this one no longer
    // has; values of names that stay are kept, and parameters created by hand
    // stay. Markers inside quoted text do not count; "::" is a literal colon.
    void parseCommandText(const QString& commandText);
    static QStringList markerNames(const QString& commandText);

    QList<remote::ParamValue> toValues() const;
    // Takes the output values the server sent back (matched by name).
    void assignOutputs(const QList<remote::ParamValue>& outputs);

private:
    QList<Param> m_items;
};

} // namespace fennaro::dataset
