#pragma once
// Codes used inside the terminal files: per-trial file names, the terminal date
// code, level, measurement-time, conversion and plot-type codes, treatment names,
// and the value texts the read side makes of the terminal's numbers.

#include "HtError.h"

#include <QDate>
#include <QString>
#include <optional>

namespace fennaro::terminals {

// ---- per-trial file names ----
// Plan number as >= 8 uppercase hex digits, ".", serial number as >= 3 hex digits.
// Both are decimal texts; a plan number that does not fit nine decimal digits or
// a negative serial number is refused, since neither could come back.
QString GetHexFileName(const QString& plannr, const QString& lbnr);

struct PlanLbNr {
    QString plannr; // nine digits, leading zeros
    QString lbnr;   // at least three digits, leading zeros
};
// The reverse for a bare file name coming back. Refuses (HtFileError) a name that
// is not hex before and after its point, and a plan number too long for nine
// digits (cutting it would address another trial).
PlanLbNr GetPlanLbNrFromHex(const QString& fName);

// ---- dates ----
constexpr quint16 kHtNoDate = 0;
QDate htFirstDate(); // the earliest date a code carries (2 January 1900)
QDate htLastDate();  // code 65535: 2 March 2076
// A date outside the codes' range is carried as "no date", and noted in the log.
quint16 HtGetDate(const QDate& date, const HtLog& log = {});
// Null date for code 0 and for a code that does not decode to a real day (31 February).
QDate htDateFromCode(quint16 code);
// A code that is not the "no date" marker but names no day (31 Feb): its day, month and year
// as the terminal meant them ("31.02.2026"); empty for a real date or no date.
QString htImpossibleDateText(quint16 code);
// In the user's short date format; empty for no date.
QString GetDateFromHT(quint16 code);

// Server day numbers of date-type values: days since 1 January 1960.
QDate dateFromServerDay(qint64 dayNumber);
qint64 serverDayFromDate(const QDate& date);

// ---- level, measurement time, conversion, plot type, treatment name ----
enum LevelCode : quint8 { LevelForsoeg = 0, LevelLed = 1, LevelParcel = 2 };
// "Forsøg"/"Led"/"Parcel" (by the first letter); -1 when the level is none of them.
int levelCode(const QString& niveau);
QString levelName(quint8 code); // empty for an unknown code

struct MaaltidCode {
    char tidStat = 0; // the character (one OEM byte)
    quint8 tid = 0;   // the two-digit number
};
// strict: a code whose second and third characters are not a number is refused
// (parameter file); otherwise such a number is carried as 0 (measurement-time file).
MaaltidCode splitMaaltid(const QString& maaltid, bool strict);
QString joinMaaltid(char tidStat, quint8 tid); // "A" + "%02d"

// From the "formater" field of the parameter's norm 07 row ("dato" 2, "5.2" 1);
// std::nullopt stands for a parameter without a norm 07 row (0).
quint8 GetKonvType(const std::optional<QString>& formater);
constexpr quint8 kKonvDate = 2;

// 1 ALM, 2 MÅLER, 3 VÆRN by the first four characters, 4 for anything else.
quint8 HtParcType(const QString& pType);
bool isGuardPlotType(const QString& pType);

// a..  for LF4, I..VI for LF3, A.. for LF2, LF1 in decimal; not cut.
QString MakeLedName(int lf1, int lf2, int lf3, int lf4);

// Norm 07 group to the terminal's group byte; 0 for a group the terminal does not
// know (0 or above 9), where the byte used to repeat the previous record's.
quint8 norm07GroupCode(int grp);
// Norm 08 scale: the number formed by the third and fourth characters of the code.
quint8 norm08Scale(const QString& lsnnr);

// ---- value texts of what comes back ----
QString FormatFloatHT(float value);      // -1.0: empty; else 7 significant digits
QString FormatDateHT(float value);       // as server day number; empty for no date
QString FormatMaalfladHT(float value);   // 0: empty
QString FormatStadiumHT(quint8 stadium); // 255: empty
QString formatLsnnr(qint32 lsnnr);       // six digits, leading zeros

// For a value going out: -1.0 for null; a date-type value (server day number) as
// its terminal date code, a day the code cannot carry as -1.0 (noted in the log).
float htValueOut(const std::optional<double>& vaerdi, quint8 konvType, const HtLog& log = {});

} // namespace fennaro::terminals
