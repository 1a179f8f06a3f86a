/*
 * Keeps a dataset's parameters as an ordered list and moves their values to and from the server.
 * Lookups by name ignore case. parseCommandText rebuilds the list from a command text's markers,
 * keeping existing values and hand-made parameters. toValues builds what is sent, and
 * assignOutputs takes the reply back.
 */
#include "Params.h"

#include "CommandText.h"
#include "DataSetError.h"

namespace fennaro::dataset {

FieldType Param::dataType() const
{
    // A declared type wins; otherwise the value's runtime type picks one, and a null QVariant or
    // any type not listed (a QString too) gives String.
    if (m_type) return *m_type;
    switch (m_value.typeId()) {
    case QMetaType::Bool:
        return FieldType::Boolean;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
        return FieldType::Integer;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return FieldType::LargeInt;
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldType::Float;
    case QMetaType::QDate:
        return FieldType::Date;
    case QMetaType::QTime:
        return FieldType::Time;
    case QMetaType::QDateTime:
        return FieldType::DateTime;
    case QMetaType::QByteArray:
        return FieldType::Blob;
    default:
        return FieldType::String;
    }
}

Param* Params::findParam(const QString& name)
{
    for (Param& p : m_items)
        if (p.name().compare(name, Qt::CaseInsensitive) == 0) return &p;
    return nullptr;
}

const Param* Params::findParam(const QString& name) const
{
    // The const overloads reuse the non-const search and change nothing.
    return const_cast<Params*>(this)->findParam(name);
}

Param& Params::paramByName(const QString& name)
{
    if (Param* p = findParam(name)) return *p;
    throw DataSetError(QStringLiteral("Parameter '%1' not found").arg(name));
}

const Param& Params::paramByName(const QString& name) const
{
    return const_cast<Params*>(this)->paramByName(name);
}

Param& Params::createParam(const QString& name, std::optional<FieldType> type, ParamDirection direction)
{
    if (Param* p = findParam(name)) {
        // An existing parameter keeps its value; its type changes only when one is given, but its
        // direction is always set, to In when none is passed.
        if (type) p->setDataType(*type);
        p->setDirection(direction);
        return *p;
    }
    m_items.append(Param(name, type, direction));
    return m_items.last();
}

QStringList Params::markerNames(const QString& text)
{
    return remote::sqlMarkerNames(text);
}

void Params::parseCommandText(const QString& commandText)
{
    const QStringList names = markerNames(commandText);
    QList<Param> next;
    // The markers in the order of the text, keeping the values of names that stay ...
    for (const QString& name : names) {
        if (const Param* old = findParam(name)) {
            // Copying the old entry keeps its value, declared type, direction and origin flag. A
            // hand-made parameter that a text names therefore stays hand-made and survives a later
            // text that drops the marker.
            next.append(*old);
        } else {
            Param p(name, std::nullopt, ParamDirection::In);
            p.m_fromText = true;
            next.append(p);
        }
    }
    // ... then the parameters made by hand that the text does not name.
    for (const Param& p : m_items) {
        bool named = false;
        for (const QString& n : names)
            named = named || n.compare(p.name(), Qt::CaseInsensitive) == 0;
        // Parameters made by an earlier text that this text no longer names are dropped here.
        if (!named && !p.m_fromText) next.append(p);
    }
    m_items = next;
}

QList<remote::ParamValue> Params::toValues() const
{
    QList<remote::ParamValue> out;
    out.reserve(m_items.size());
    for (const Param& p : m_items)
        out.append({p.name(), p.dataType(), p.direction(), p.value()});
    return out;
}

void Params::assignOutputs(const QList<remote::ParamValue>& outputs)
{
    for (const remote::ParamValue& o : outputs) {
        if (Param* p = findParam(o.name)) {
            // Input parameters keep their own value even if the reply carries one; an output name
            // not yet known is added with the type and direction the reply gives.
            if (p->direction() != ParamDirection::In) p->setValue(o.value);
        } else {
            createParam(o.name, o.type, o.direction).setValue(o.value);
        }
    }
}

} // namespace fennaro::dataset
