/*
 * Reads dates typed day first into a TypedDate, and formats dates and moments with one
 * process-wide separator. parseTypedDate splits the text on separators into digit groups and picks
 * a layout by their count and lengths. Every layout ends in made(), which refuses what QDate calls
 * invalid. All the formatting functions build on g_separator, so setTypedDateSeparator changes
 * them together.
 */
#include "TypedDate.h"

#include <QStringList>

namespace fennaro::dataset {
namespace {
QChar g_separator = QLatin1Char('.');

bool isSeparator(QChar c)
{
    return c == u'.' || c == u'-' || c == u'/' || c == u' ' || c == u',';
}

int number(const QString& digits)
{
    return digits.toInt();
}

// A two-digit year reads as 1950 to 2049.
int fullYear(const QString& y)
{
    const int n = number(y);
    // "26" gives 2026, "49" gives 2049 and "50" gives 1950; years of three or four digits are used
    // as they stand.
    if (y.size() == 2) return n < 50 ? 2000 + n : 1900 + n;
    return n;
}

TypedDate made(int y, int m, int d)
{
    const QDate date(y, m, d);
    // A date such as 31.04, or 29.02 outside a leap year, fails here, and the whole text is
    // refused.
    if (!date.isValid() || y < 1 || y > 9999) return {};
    return {true, date};
}
} // namespace

TypedDate parseTypedDate(const QString& text, const QDate& today)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return {true, QDate()};
    QStringList parts;
    QString part;
    for (QChar c : t) {
        // Only ASCII digits count; digits of other scripts, which isDigit accepts, make the text
        // refused.
        if (c.isDigit() && c.unicode() < 128) {
            part += c;
        } else if (isSeparator(c)) {
            // A run of separators makes no empty parts, so "15..04" reads as two parts.
            if (!part.isEmpty()) parts.append(part);
            part.clear();
        } else {
            return {};
        }
    }
    if (!part.isEmpty()) parts.append(part);
    const int thisYear = today.isValid() ? today.year() : QDate::currentDate().year();
    if (parts.size() == 1) {
        const QString& s = parts.first();
        // A single run of digits is split by length: "15042026" as dd mm yyyy, "150426" as dd mm
        // yy and "1504" as dd mm in this year; other lengths are refused.
        if (s.size() == 8) return made(number(s.mid(4)), number(s.mid(2, 2)), number(s.left(2)));
        if (s.size() == 6) return made(fullYear(s.mid(4)), number(s.mid(2, 2)), number(s.left(2)));
        if (s.size() == 4) return made(thisYear, number(s.mid(2, 2)), number(s.left(2)));
        return {};
    }
    // Year first is taken only when the first part has four digits and the other two have at most
    // two each.
    if (parts.size() == 3 && parts.at(0).size() == 4 && parts.at(1).size() <= 2 && parts.at(2).size() <= 2)
        return made(number(parts.at(0)), number(parts.at(1)), number(parts.at(2))); // 2026-04-15, as pasted
    if (parts.size() < 2 || parts.size() > 3 || parts.at(0).size() > 2 || parts.at(1).size() > 2) return {};
    if (parts.size() == 2) return made(thisYear, number(parts.at(1)), number(parts.at(0)));
    const QString& y = parts.at(2);
    if (y.size() != 2 && y.size() != 4) return {};
    return made(fullYear(y), number(parts.at(1)), number(parts.at(0)));
}

QChar typedDateSeparator()
{
    return g_separator;
}

void setTypedDateSeparator(QChar separator)
{
    // Only '.', '-' or '/' are taken; any other sign leaves the separator as it was.
    if (isSeparator(separator) && separator != u' ' && separator != u',') g_separator = separator;
}

QString typedDateText(const QDate& date)
{
    if (!date.isValid()) return {};
    const QString s(g_separator);
    return date.toString(QStringLiteral("dd") + s + QStringLiteral("MM") + s + QStringLiteral("yyyy"));
}

QString typedDateQtFormat()
{
    const QString s(g_separator);
    return QStringLiteral("dd") + s + QStringLiteral("MM") + s + QStringLiteral("yyyy");
}

QString typedDateTimeQtFormat()
{
    return typedDateQtFormat() + QStringLiteral(" HH:mm");
}

QString typedDateTimeText(const QDateTime& moment, bool dateOnlyAtMidnight)
{
    if (!moment.isValid()) return {};
    if (dateOnlyAtMidnight && moment.time() == QTime(0, 0)) return typedDateText(moment.date());
    return moment.toString(typedDateTimeQtFormat());
}

QString typedDatePattern(const QString& yearLetters)
{
    const QString s(g_separator);
    // The lowercase "mm" here belongs to a pattern shown to a person, not to a Qt format, where
    // "mm" would mean minutes.
    return QStringLiteral("dd") + s + QStringLiteral("mm") + s + yearLetters;
}

} // namespace fennaro::dataset
