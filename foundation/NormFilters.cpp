/*
 * Builds the filter texts of the norm tables and the labels of treatment levels. Each norm filter
 * starts from yearFilter, and an empty year filter is returned as it is, so a bad year gives no
 * filter at all rather than one with only some conditions. Further conditions are appended with "
 * and ", and text constants go through quoted.
 */
#include "NormFilters.h"

namespace fennaro::normfilters {

QString yearFilter(const QString& hostaar)
{
    const QString y = hostaar.trimmed();
    bool ok = false;
    // The parse only checks the year: the trimmed text goes into the filter, so " 2019 " gives
    // "startaar<=2019 and slutaar>=2019".
    y.toInt(&ok);
    if (!ok) return QString();
    return QStringLiteral("startaar<=%1 and slutaar>=%1").arg(y);
}

QString quoted(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

QString norm07(const QString& hostaar, int grp)
{
    QString f = yearFilter(hostaar);
    if (f.isEmpty()) return f;
    // A negative group adds nothing: norm07("2019", 3) ends in " and grp=3", and norm07("2019",
    // -1) is the year filter alone.
    if (grp >= 0) f += QStringLiteral(" and grp=%1").arg(grp);
    return f;
}

bool normCodeGiven(const QString& norm)
{
    return norm > QStringLiteral("  ");
}

QString norm03_06(const QString& hostaar, const QString& norm, int grp)
{
    QString f = yearFilter(hostaar);
    // Without a norm code the group is dropped as well, and only the year filter is returned.
    if (f.isEmpty() || !normCodeGiven(norm)) return f;
    f += QStringLiteral(" and norm=") + quoted(norm);
    if (grp >= 0) f += QStringLiteral(" and grp=%1").arg(grp);
    return f;
}

QString afgrSort(const QString& hostaar, const QString& progrbet)
{
    QString f = yearFilter(hostaar);
    if (f.isEmpty()) return f;
    return f + QStringLiteral(" and progrbet=") + quoted(progrbet);
}

} // namespace fennaro::normfilters

namespace fennaro {
namespace {
QString roman(int n)
{
    static const char* const numerals[] = {"I", "II", "III", "IV", "V", "VI"};
    // Levels outside 1-6, zero included, give an empty text.
    return n >= 1 && n <= 6 ? QString::fromLatin1(numerals[n - 1]) : QString();
}
QString letter(char first, int n)
{
    // Counts from the given letter: letter('A', 3) is "C"; zero or negative gives an empty text.
    return n >= 1 ? QString(QChar(first + n - 1)) : QString();
}
} // namespace

QString getLednavn(int lf4, int lf3, int lf2, int lf1)
{
    QString s;
    if (lf4 > 0) s += letter('a', lf4);
    // Not guarded like the other factors because roman already gives an empty text for 0, so (0,
    // 2, 0, 5) gives "II5".
    s += roman(lf3);
    if (lf2 > 0) s += letter('A', lf2);
    if (lf1 > 0) s += QString::number(lf1);
    return s;
}

QString getLednavnFaktor(int faknr, int lednr)
{
    switch (faknr) {
    case 1:
        return QString::number(lednr);
    case 2:
        return letter('A', lednr);
    case 3:
        return roman(lednr);
    case 4:
        return letter('a', lednr);
    default:
        return QString();
    }
}

} // namespace fennaro
