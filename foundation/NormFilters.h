#pragma once
// Filter texts of the norm tables by harvest year, norm code, group and programme,
// and the labels of treatment levels. Pure functions: the common data module
// applies the texts to its datasets.

#include <QString>

namespace fennaro::normfilters {

// "startaar<=Y and slutaar>=Y"; empty when the year is empty. A year that is not
// a whole number gives an empty text too: it goes into the filter unquoted.
QString yearFilter(const QString& hostaar);
QString norm07(const QString& hostaar, int grp);
QString norm03_06(const QString& hostaar, const QString& norm, int grp);
QString afgrSort(const QString& hostaar, const QString& progrbet);
// A norm code counts only when it sorts above two blanks (empty, " " and "  " do not).
bool normCodeGiven(const QString& norm);
// A text as a quoted filter constant; quotes inside are doubled.
QString quoted(const QString& text);

} // namespace fennaro::normfilters

namespace fennaro {
// Treatment label from the levels of the four factors, e.g. (1, 2, 3, 4) -> "aIIC4".
QString getLednavn(int lf4, int lf3, int lf2, int lf1);
// Label of level lednr of factor faknr (1 number, 2 capital, 3 Roman I-VI, 4 small letter).
QString getLednavnFaktor(int faknr, int lednr);
} // namespace fennaro
