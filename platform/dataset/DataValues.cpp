/*
 * Gives field values one ordering, one equality and one hash key that look past the QVariant
 * storage type. Integral and floating types meet as numbers, QDate and QDateTime meet as instants,
 * and null stands apart. compareValues orders values, sameValue decides whether an edit changed
 * anything, and appendKey builds lookup keys that agree with numeric equality.
 */
#include "DataValues.h"

#include <QDateTime>
#include <cmath>

namespace fennaro::dataset {
namespace {
bool isIntegral(int t)
{
    switch (t) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    // Bool counts as integral, so true compares equal to 1 and gets the same key as the number 1.
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

bool isFloating(int t)
{
    return t == QMetaType::Double || t == QMetaType::Float;
}

bool isTemporal(int t)
{
    return t == QMetaType::QDateTime || t == QMetaType::QDate;
}

QDateTime asDateTime(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDate) return v.toDate().startOfDay();
    return v.toDateTime();
}

template <typename T> int cmp(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}
} // namespace

bool isNumeric(const QVariant& v)
{
    const int t = v.typeId();
    return isIntegral(t) || isFloating(t);
}

int compareValues(const QVariant& a, const QVariant& b, Qt::CaseSensitivity cs)
{
    const bool an = a.isNull(), bn = b.isNull();
    // Two nulls are equal, and a null sorts first: -1 when it is on the left, 1 when it is on the
    // right.
    if (an || bn) return an == bn ? 0 : (an ? -1 : 1);
    const int ta = a.typeId(), tb = b.typeId();
    if (ta == QMetaType::QString && tb == QMetaType::QString) {
        const QString& sa = *static_cast<const QString*>(a.constData());
        const QString& sb = *static_cast<const QString*>(b.constData());
        // Dictionary order: letters first without regard to case, case only between otherwise equal texts
        // ("abc" before "Zebra", "A" before "a").
        const int r = QString::compare(sa, sb, Qt::CaseInsensitive);
        // A case-insensitive difference decides first. Only a tie under CaseSensitive falls
        // through to the exact comparison, so "A" against "a" is nonzero there but 0 under
        // CaseInsensitive.
        if (r != 0 || cs == Qt::CaseInsensitive) return r;
        return QString::compare(sa, sb, Qt::CaseSensitive);
    }
    // When both sides are integral they compare as 64-bit integers, which keeps large values
    // exact; a floating value on either side moves both to double.
    if (isIntegral(ta) && isIntegral(tb)) return cmp(a.toLongLong(), b.toLongLong());
    if ((isIntegral(ta) || isFloating(ta)) && (isIntegral(tb) || isFloating(tb)))
        return cmp(a.toDouble(), b.toDouble());
    // A QDate counts as the start of its day, so it equals a QDateTime at midnight of that day.
    if (isTemporal(ta) && isTemporal(tb)) return cmp(asDateTime(a), asDateTime(b));
    if (ta == QMetaType::QTime && tb == QMetaType::QTime) return cmp(a.toTime(), b.toTime());
    if (ta == QMetaType::QByteArray && tb == QMetaType::QByteArray) return cmp(a.toByteArray(), b.toByteArray());
    // Text against a number: as numbers when the text is one.
    if ((ta == QMetaType::QString && isNumeric(b)) || (tb == QMetaType::QString && isNumeric(a))) {
        bool ok = false;
        const QString& s = ta == QMetaType::QString ? *static_cast<const QString*>(a.constData())
                                                    : *static_cast<const QString*>(b.constData());
        const double d = s.trimmed().toDouble(&ok);
        if (ok) return ta == QMetaType::QString ? cmp(d, b.toDouble()) : cmp(a.toDouble(), d);
    }
    // Everything else, including text that does not parse as a number, compares by string form
    // under the same case rule.
    return compareValues(QVariant(a.toString()), QVariant(b.toString()), cs);
}

bool sameValue(const QVariant& a, const QVariant& b)
{
    // An empty text and null are the same to the user: clearing a null field changes nothing.
    auto emptyText = [](const QVariant& v) {
        return v.typeId() == QMetaType::QString && static_cast<const QString*>(v.constData())->isEmpty();
    };
    // With a null on either side, the values are equal only if each side is null or empty text:
    // null against "" is true, null against 0 is false.
    if (a.isNull() || b.isNull()) return (a.isNull() || emptyText(a)) && (b.isNull() || emptyText(b));
    const int ta = a.typeId(), tb = b.typeId();
    // Values of the same type use QVariant equality, so two texts that differ only in case count
    // as different.
    if (ta == tb) return a == b;
    // Mixed numeric types, such as int 3 and double 3.0, are equal through compareValues.
    if (isNumeric(a) && isNumeric(b)) return compareValues(a, b) == 0;
    if (isTemporal(ta) && isTemporal(tb)) return asDateTime(a) == asDateTime(b);
    return false;
}

void appendKey(QString& key, const QVariant& v)
{
    if (v.isNull()) {
        key += u"\x1fN";
        return;
    }
    const int t = v.typeId();
    if (isIntegral(t)) {
        key += u"\x1fn";
        key += QString::number(v.toLongLong());
    } else if (isFloating(t)) {
        const double d = v.toDouble();
        key += u"\x1fn";
        // A whole float below 9e15 is written as an integer, so 5.0 and int 5 give the same key,
        // while the text "5" gets a different kind tag. Other values use 17 significant digits,
        // which tells distinct doubles apart.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9e15)
            key += QString::number(qint64(d));
        else
            key += QString::number(d, 'g', 17);
    } else if (isTemporal(t)) {
        key += u"\x1ft";
        key += QString::number(asDateTime(v).toMSecsSinceEpoch());
    } else if (t == QMetaType::QString) {
        key += u"\x1fs";
        key += *static_cast<const QString*>(v.constData());
    } else {
        key += u"\x1fo";
        key += v.toString();
    }
}

} // namespace fennaro::dataset
