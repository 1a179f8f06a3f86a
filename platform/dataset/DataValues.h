#pragma once
// Comparing and keying the values of fields: numbers compare as numbers
// whatever their stored width, null sorts before everything.

#include <QString>
#include <QVariant>

namespace fennaro::dataset {

bool isNumeric(const QVariant& v);
// <0, 0, >0. Null is smaller than any value and equal to null. Texts compare in
// dictionary order; with CaseSensitive, texts differing only in case are not equal.
int compareValues(const QVariant& a, const QVariant& b, Qt::CaseSensitivity cs = Qt::CaseSensitive);
// Same value for the change log: type-tolerant for numbers, an empty text equal to null, exact otherwise.
bool sameValue(const QVariant& a, const QVariant& b);
// A text that is equal for equal values (used in hash lookups).
void appendKey(QString& key, const QVariant& v);

} // namespace fennaro::dataset
