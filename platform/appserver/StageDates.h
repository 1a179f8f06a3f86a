#pragma once
// The date a trial reaches a growth stage: the point of the crop's development
// curve of the trial's host year (between two points of a numbered scale, the
// day in proportion), moved by the earliness the trial unit gave the crop that
// year, one week per step from "Normal". The method getStadiumDato and the week
// lists (as the SQL function stadium_dato) share this one rule.

#include <QDate>
#include <QString>

struct sqlite3;

namespace fennaro::appserver {

// Invalid when the trial, the crop's curve or the stage on it is not found.
QDate stageDate(sqlite3* db, qint64 kardexId, const QString& stage);

// Days a crop's earliness (1 "Meget tidlig" .. 5 "Meget sen") moves its curve; 0 for anything else.
int earlinessDays(int tidlighed);

// stadium_dato(kardex_id, stadium): the stage's date as ISO text, or null.
void registerStageDateFunction(sqlite3* db);

// The SQL date an activity falls on (alias of the aktivitet row): the date or stage planned
// in the trial, else the plan's date or stage, moved by its whole weeks; null when none is set.
QString aktivitetDatoSql(const QString& alias);

// An activity's time text (alias of the aktivitet row) in the session's language: the text is
// stored as the time was named when the activity was made; a time of norm 13 shows its text in
// :ses_textLanguageId, any other text as it stands.
QString aktivitetTidspunktSql(const QString& alias);

} // namespace fennaro::appserver
