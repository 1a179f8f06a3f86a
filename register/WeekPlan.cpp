/*
 * Static helpers for the weekly plan, built on QDate's ISO week numbering. isoWeekOf and mondayOf
 * find a date's week and its Monday, and mondayOfWeek goes the other way and checks its result.
 * The overview's columns, scroll target and cell colours are derived from week and year pairs. The
 * same status and split choices become either a list filter through filter or report parameters
 * through ugeplanPrintParm and overviewPrintParm, both using splitPart.
 */
#include "WeekPlan.h"

#include <QStringList>

namespace fennaro {

TIsoWeek TWeekPlan::isoWeekOf(const QDate& d)
{
    TIsoWeek w;
    // An invalid date gives week 0 of year 0.
    if (!d.isValid()) return w;
    w.week = d.weekNumber(&w.year);
    return w;
}

QDate TWeekPlan::mondayOf(const QDate& d)
{
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so a Sunday steps back 6 days.
    return d.addDays(1 - d.dayOfWeek());
}

QDate TWeekPlan::mondayOfWeek(int week, int year)
{
    // January 4th always lies in week 1.
    const QDate monday = mondayOf(QDate(year, 1, 4)).addDays(7 * (week - 1));
    // Round-trip check: week 53 of a year without one lands in week 1 of the next year, and week 0
    // lands in the year before, so either gives an invalid date.
    return isoWeekOf(monday) == TIsoWeek{week, year} ? monday : QDate();
}

QDate TWeekPlan::stepYear(const QDate& d, int dir)
{
    // Uses the leap status of d's own year: 2024-01-10 moves 366 days to 2025-01-10.
    return d.addDays(dir * (QDate::isLeapYear(d.year()) ? 366 : 365));
}

// A Wednesday, 2024-01-10, with '.' gives "08.01 - 14.01".
QString TWeekPlan::weekRangeText(const QDate& d, QChar separator)
{
    const QString fmt = QStringLiteral("dd") + separator + QStringLiteral("MM");
    const QDate monday = mondayOf(d);
    return monday.toString(fmt) + QStringLiteral(" - ") + monday.addDays(6).toString(fmt);
}

QString TWeekPlan::weekFieldName(const QString& prefix, int week, int year)
{
    // Week 5 of 2024 with prefix "P" gives "P 05/2024".
    return QStringLiteral("%1 %2/%3").arg(prefix).arg(week, 2, 10, QLatin1Char('0')).arg(year);
}

bool TWeekPlan::inOverview(int week, int year, int hostaar)
{
    // With host year 2024, this accepts weeks 31 and up of 2023 and any positive week of 2024.
    return (year == hostaar && week > 0) || (year == hostaar - 1 && week > 30);
}

TIsoWeek TWeekPlan::scrollTarget(int uge, int aar, int hostaar)
{
    // Any aar before the host year is taken as the year just before it. When five weeks on passes
    // week 52, a start in that earlier year wraps into the host year (week 50 of 2023 with host
    // 2024 gives week 3 of 2024), while a start in the host year stops at week 52.
    const int y = aar < hostaar ? hostaar - 1 : hostaar;
    const int w = uge + 5;
    if (w > 52) return y < hostaar ? TIsoWeek{uge - 47, y + 1} : TIsoWeek{52, y};
    return {w, y};
}

TWeekPlan::CellColour TWeekPlan::cellColour(const QString& text, int week, int year, const TIsoWeek& now)
{
    if (text.trimmed().isEmpty()) return CellColour::Empty;
    // "Udført" is tested before "Planlagt", so a text holding both counts as done. A planned week
    // counts as late when it is not after now.
    if (text.contains(QStringLiteral("Udført"))) return CellColour::Done;
    if (text.contains(QStringLiteral("Planlagt"))) {
        const bool notAfter = year < now.year || (year == now.year && week <= now.week);
        return notAfter ? CellColour::Late : CellColour::Ahead;
    }
    return CellColour::Default;
}

QColor TWeekPlan::colourOf(CellColour c)
{
    switch (c) {
    case CellColour::Empty:
        return QColor(0xF4, 0xF4, 0xF0);
    case CellColour::Done:
        return QColor(0x00, 0xFF, 0x00);
    case CellColour::Late:
        return QColor(0xFF, 0x00, 0x00);
    case CellColour::Ahead:
        return QColor(0xFF, 0xFF, 0x00);
    case CellColour::Default:
        // Default has no colour and falls through to an invalid QColor.
        break;
    }
    return QColor();
}

QString TWeekPlan::statusText(int statusIndex)
{
    return statusIndex == 1 ? QStringLiteral("Planlagt") : statusIndex == 2 ? QStringLiteral("Udført") : QString();
}

// Zero-padded to at least four digits: 42 gives "0042".
QString TWeekPlan::paddedAdrsNr(int tag)
{
    return QStringLiteral("%1").arg(tag, 4, 10, QLatin1Char('0'));
}

// Parts are joined by " and ", and a tag below 0 asks for rows without a group or person. For
// example, (1, 2, 42) gives "Status='Planlagt' and adrsNr='0042'", and split 0 with status 0 gives
// an empty filter.
QString TWeekPlan::filter(int statusIndex, int split, int tag)
{
    QStringList parts;
    if (statusIndex > 0) parts << QStringLiteral("Status='%1'").arg(statusText(statusIndex));
    if (split == 1)
        parts << (tag < 0 ? QStringLiteral("forsoegsgruppe_id=null") : QStringLiteral("forsoegsgruppe_id=%1").arg(tag));
    else if (split == 2)
        parts << (tag < 0 ? QStringLiteral("adrsNr=null") : QStringLiteral("adrsNr='%1'").arg(paddedAdrsNr(tag)));
    return parts.join(QStringLiteral(" and "));
}

namespace {
// Unlike filter, the status uses the shown item text, and a tag below 0 adds no key at all, so the
// report is not split.
QString splitPart(const TWeekPlan::PrintWeek& p)
{
    QString s;
    if (p.statusIndex > 0) s += QStringLiteral("&aktivitetStatus=") + p.statusItem;
    if (p.split == 1 && p.tag >= 0) s += QStringLiteral("&forsoegsgruppe_id=%1").arg(p.tag);
    if (p.split == 2 && p.tag >= 0) s += QStringLiteral("&adrsNr=") + TWeekPlan::paddedAdrsNr(p.tag);
    return s;
}
QString b(bool v)
{
    return v ? QStringLiteral("true") : QStringLiteral("false");
}
} // namespace

QString TWeekPlan::ugeplanPrintParm(const PrintWeek& p)
{
    return QStringLiteral("rapportnavn=ugeplan&tvknr=%1&hostaar=%2&ugenr=%3&aar=%4&orderBy=%5")
               .arg(p.tvknr)
               .arg(p.hostaar)
               .arg(p.uge)
               .arg(p.aar)
               .arg(p.orderBy) +
           splitPart(p);
}

TIsoWeek TWeekPlan::overviewEndWeek(int week, int year)
{
    // Monday plus 49 days is the Monday seven weeks on, the eighth column: week 1 of 2025 starts
    // on 2024-12-30 and ends in week 8 of 2025.
    QDate monday = mondayOfWeek(week, year);
    if (!monday.isValid()) monday = mondayOf(QDate(year, 12, 28)); // week 53 of a year without one: its last week
    return isoWeekOf(monday.addDays(49));
}

QString TWeekPlan::overviewPrintParm(const PrintOverview& p)
{
    const TIsoWeek end = overviewEndWeek(p.base.uge, p.base.aar);
    // %7 to %9 are filled by one three-string arg call. The remaining keys are appended, with the
    // split keys from splitPart coming after orderBy.
    return QStringLiteral("rapportnavn=totalAktivitetOversigt&tvknr=%1&hostaar=%2&ugefra=%3&aarfra=%4&ugetil=%5"
                          "&aartil=%6&showMaaltid=%7&showMtbet=%8&showTekst=%9")
               .arg(p.base.tvknr)
               .arg(p.base.hostaar)
               .arg(p.base.uge)
               .arg(p.base.aar)
               .arg(end.week)
               .arg(end.year)
               .arg(b(p.showMaaltid), b(p.showMtbet), b(p.showTekst)) +
           QStringLiteral("&showColor=") + b(p.showColor) + QStringLiteral("&orderBy=") + p.base.orderBy +
           splitPart(p.base) + QStringLiteral("&showNr=") + b(p.showNr) + QStringLiteral("&showPlannr=") +
           b(p.showPlannr) + QStringLiteral("&showLbnr=") + b(p.showLbnr) + QStringLiteral("&showTitel=") +
           b(p.showTitel);
}

} // namespace fennaro
