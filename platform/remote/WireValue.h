#pragma once
// The one rule for writing a value on the wire, for every kind of output
// (a CBOR stream, the packet encoder's bytes): the output has null, boolean,
// integer, real, text, bytes, dateTime (the ISO text under tag 0), tree (a
// CBOR value as it stands, for a date-time in a named zone) and undefined.
// Internal to platform/remote.

#include "Wire.h"

#include <QDateTime>

namespace fennaro::remote::detail {

template <typename Out> void encodeValue(Out& out, const QVariant& value)
{
    if (!value.isValid() || value.isNull()) {
        out.null();
        return;
    }
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        out.boolean(value.toBool());
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        out.integer(value.toLongLong());
        return;
    case QMetaType::ULongLong:
        out.integer(qint64(value.toULongLong()));
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        out.real(value.toDouble());
        return;
    case QMetaType::QString:
        out.text(value.toString());
        return;
    case QMetaType::QByteArray:
        out.bytes(value.toByteArray());
        return;
    // A date travels as a date-time at local midnight, as the original stack did.
    case QMetaType::QDateTime:
    case QMetaType::QDate: {
        const QDateTime dt =
            value.metaType().id() == QMetaType::QDate ? value.toDate().startOfDay() : value.toDateTime();
        const QString text = wireDateTimeText(dt);
        if (text.isEmpty())
            out.tree(QCborValue(dt));
        else
            out.dateTime(text);
        return;
    }
    default:
        out.undefined(); // refused rather than silently turned into text
        return;
    }
}

} // namespace fennaro::remote::detail
