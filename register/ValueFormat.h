#pragma once
// Formatting and checking of the register's values: measurement values in the
// grids, the day numbers in which date measurements are stored, the measured
// area, terminal numbers and the years of the organic history. Pure functions:
// the data module's field handlers call them.

#include <QDate>
#include <QString>
#include <QVariant>

namespace fennaro {

namespace dataset {
class Field;
}
class TMp;

// Days since 1960-01-01 (day 0): the stored form of a date measurement.
constexpr int kDayNumberOffset = 21916; // 1960-01-01 as a date-time value (days since 1899-12-30)
int dayNumberFromDate(const QDate& date);
QDate dateFromDayNumber(double dayNumber);
// Days since 1899-12-30, taken to the nearest day.
int oleDayFromDate(const QDate& date);
QDate dateFromOleDay(double day);

// The date of a planned activity: the planned date moved by whole weeks; invalid
// without a planned date (or one not after 1902-09-27, day 1000, as the server's rule had it).
QDate stadiumDato(const QDate& planDato, int ugeFlyt);

// A measurement value for display: with TirnaRegel the rounding of FormatTirna, otherwise
// at least Dec decimals and every further significant decimal. Negative values are judged
// by their size, as positive ones.
QString FormatVaerdi(double vaerdi, int dec, bool tirnaRegel);
QString FormatTirna(double vaerdi);

// The text a grid shows for a stored value of the parameter.
QString measurementText(const TMp& mp, const QVariant& value);
// The value stored for a typed text (null for an empty text). Throws EAbortWithUserMessage
// for a date that is not one or a number outside Min..Max, EConvertError (a user message too) for a
// text that is no number. With the column the value was typed into (fieldLabel), a refused number or
// date names it, in the session's language.
QVariant measurementValueFromText(const TMp& mp, const QString& text, const QString& fieldLabel = QString());

// The measured area for a typed text: null for an empty text (refused when the area is
// required), the number otherwise. A text that is no number, or a required area outside
// 0..1000, is refused with EAbortWithUserMessage.
QVariant maalfladValue(const QString& text, bool required);
// The set-text handler of MAALFLAD: the typed area into the field (cleared first when a
// required area is typed empty).
void setMaalfladText(dataset::Field& f, const QString& text);
// The Danish design texts of the two refusals (harvested by TdtmMain::addStringsTranslation).
inline constexpr char kMaalfladUgyldig[] =
    "Indtastning skal være et gyldigt tal mellem 0 og 1000.\r\rTryk evt. ESC, for at annullere indtasting.";
inline constexpr char kMaalfladMangler[] = "Måleflade skal udfyldes.";
// %1 is the date separator of the local format.
inline constexpr char kUgyldigMaaleDato[] =
    "Ikke en gyldig dato. Dato indtastes som dd%1mm%1åååå.\rEvt. forkortet: dd%1mm.";
inline constexpr char kTerminalNrGraenser[] = "Terminalnummer skal ligge mellem 1 og 99";
// The message of a typed text that is no number, naming its field when there is a label.
QString notANumberMessage(const QString& text, const QString& fieldLabel = QString());
// A terminal number must lie in 1..99; throws EAbortWithUserMessage.
void checkTerminalNr(int nr);
// The ploughing year: the year before when the ploughing time is after month 7; empty without a time.
QString plovAar(const QString& aar, const QString& plovtid);

// A text of the register's data module through the translation service (module "dtmMain").
QString dtmMainText(const QString& key, const QString& def);

} // namespace fennaro
