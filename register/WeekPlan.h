#pragma once
// The weekly plan's rules without widgets: ISO weeks with their ISO week-year
// (2024-12-30 is week 1 of 2025, 2016-01-01 week 53 of 2015), the step of a
// year, the date range of a week, the overview's week columns and colours, the
// filters of the week lists and the report parameters.

#include <QColor>
#include <QDate>
#include <QString>

namespace fennaro {

struct TIsoWeek {
    int week = 0;
    int year = 0; // the ISO week-year
    bool operator==(const TIsoWeek&) const = default;
};

class TWeekPlan {
public:
    TWeekPlan() = delete;

    static TIsoWeek isoWeekOf(const QDate& d);
    static QDate mondayOf(const QDate& d);
    static QDate mondayOfWeek(int week, int year); // an invalid date for a week the year lacks
    // One year on: 366 days when d's year is a leap year, else 365 (back: dir -1).
    static QDate stepYear(const QDate& d, int dir);
    // "dd.MM - dd.MM" of the Monday and Sunday of d's week, with the given date separator.
    static QString weekRangeText(const QDate& d, QChar separator);

    // The overview's week column name: prefix, blank, two-digit week, "/" and year.
    static QString weekFieldName(const QString& prefix, int week, int year);
    // The overview shows weeks 31-53 of the year before the host year and 1-53 of the host year.
    static bool inOverview(int week, int year, int hostaar);
    // The week column the overview scrolls to, five weeks after the shown week.
    static TIsoWeek scrollTarget(int uge, int aar, int hostaar);

    enum class CellColour { Default, Empty, Done, Late, Ahead };
    // A week cell's colour: empty grey, done green, planned red up to the current week, yellow after it.
    static CellColour cellColour(const QString& text, int week, int year, const TIsoWeek& now);
    static QColor colourOf(CellColour c);

    // Filters of the week list and the overview; statusIndex 0 both, 1 planned, 2 done;
    // split 0 none, 1 by trial group (tag: group id, -1 none), 2 by responsible person (tag: number).
    static QString filter(int statusIndex, int split, int tag);
    static QString statusText(int statusIndex); // "", "Planlagt", "Udført"
    static QString paddedAdrsNr(int tag);

    // The report parameters of the week list (key=value pairs joined by "&"; the facade encodes them).
    struct PrintWeek {
        int tvknr = 0;
        QString hostaar;
        int uge = 0, aar = 0;
        QString orderBy;
        int statusIndex = 0;
        QString statusItem; // the shown text of the status item
        int split = 0, tag = -1;
    };
    static QString ugeplanPrintParm(const PrintWeek& p);
    struct PrintOverview {
        PrintWeek base; // uge/aar: the start week chosen
        bool showMaaltid = true, showMtbet = true, showTekst = true, showColor = true;
        bool showNr = true, showPlannr = true, showLbnr = true, showTitel = true;
    };
    // Eight weeks from the start week: the end is the week of the start Monday + 49 days.
    static TIsoWeek overviewEndWeek(int week, int year);
    static QString overviewPrintParm(const PrintOverview& p);
};

} // namespace fennaro
