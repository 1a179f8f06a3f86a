#pragma once
// Formatting and checking of the register's values: measurement values in the
// grids, the day numbers in which date measurements are stored, the measured
// area, terminal numbers and the years of the organic history. Pure functions:
// the data module's field handlers call them.

#include <QDate>
#include <QString>
#include <QVariant>

namespace fennaro {

class TMp;

// Days since 1960-01-01 (day 0): the stored form of a date measurement.
constexpr int kDayNumberOffset = 21916; // 1960-01-01 as a date-time value (days since 1899-12-30)
int dayNumberFromDate(const QDate& date);
QDate dateFromDayNumber(double dayNumber);
// Days since 1899-12-30, taken to the nearest day.
int oleDayFromDate(const QDate& date);
QDate dateFromOleDay(double day);

// A measurement value for display: with TirnaRegel the rounding of FormatTirna, otherwise
// at least Dec decimals and every further significant decimal. Negative values are judged
// by their size, as positive ones.
QString FormatVaerdi(double vaerdi, int dec, bool tirnaRegel);
QString FormatTirna(double vaerdi);

// The text a grid shows for a stored value of the parameter.
QString measurementText(const TMp& mp, const QVariant& value);
// The value stored for a typed text (null for an empty text). Throws EAbortWithUserMessage
// for a date that is not one or a number outside Min..Max, EConvertError for a text that is no number.
QVariant measurementValueFromText(const TMp& mp, const QString& text);

// Checks a typed measured area when one is required; throws EAbortWithUserMessage.
void checkMaalflad(const QString& text, bool required);
// A terminal number must lie in 1..99; throws EAbortWithUserMessage.
void checkTerminalNr(int nr);
// The ploughing year: the year before when the ploughing time is after month 7; empty without a time.
QString plovAar(const QString& aar, const QString& plovtid);

// A text of the register's data module through the translation service (module "dtmMain").
QString dtmMainText(const QString& key, const QString& def);

} // namespace fennaro
