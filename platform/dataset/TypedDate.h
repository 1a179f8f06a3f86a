#pragma once
// A date as a person types it: day first, with or without separators
// ("15.04.2026", "15-4-26", "15042026", "150426", "15.4" for this year). What
// is not such a date is refused as a whole; nothing is guessed from a part.

#include <QDate>
#include <QDateTime>
#include <QString>

namespace fennaro::dataset {

struct TypedDate {
    bool ok = false; // false: not a date (the text is kept for the person to mend)
    QDate date;      // null with ok: the text was empty
};

// today gives the year of a date typed without one.
TypedDate parseTypedDate(const QString& text, const QDate& today = QDate::currentDate());

// The separator dates are shown with (the user's, taken at start); '.' until set.
QChar typedDateSeparator();
void setTypedDateSeparator(QChar separator);
// A date as the fields show it: dd.MM.yyyy with the separator above; empty for a null date.
QString typedDateText(const QDate& date);
// A moment as the fields show it: the date above and the time as "HH:mm"; the date alone at midnight
// when dateOnlyAtMidnight. The same as Qt formats for a date-time editor.
QString typedDateTimeText(const QDateTime& moment, bool dateOnlyAtMidnight = true);
QString typedDateQtFormat();
QString typedDateTimeQtFormat();
// The pattern a person types, in the given year letters: "dd.mm.åååå".
QString typedDatePattern(const QString& yearLetters = QStringLiteral("åååå"));

} // namespace fennaro::dataset
