/*
 * Computes the date a trial reaches a growth stage from three SQLite lookups: the trial's crop,
 * host year and unit in kardex, the crop's development curve for that year, and the unit's
 * earliness for the crop. stageDate scans the curve for an exact stage or for the nearest numbered
 * points on each side, interpolates between those points, and then shifts the date by
 * earlinessDays. stadiumDatoSql exposes the same rule to SQL through registerStageDateFunction.
 * SQL built by aktivitetDatoSql calls stadium_dato, so the function must be registered on the
 * connection before that SQL runs.
 */
#include "StageDates.h"

#include <sqlite3.h>

#include <cmath>
#include <memory>
#include <optional>

namespace fennaro::appserver {
namespace {

// Deleter that finalizes a prepared statement on every return path of stageDate.
struct Finalize {
    void operator()(sqlite3_stmt* st) const { sqlite3_finalize(st); }
};
using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;

// Returns null when preparing fails, for example when a table is missing, and callers treat that
// as no date. The half-made handle is finalized first.
Statement prepare(sqlite3* db, const char* sql)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return nullptr;
    }
    return Statement(st);
}

// Reads the column together with its byte length, so the whole text is taken. A NULL column gives
// a null QString.
QString text(sqlite3_stmt* st, int column)
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(st, column)) : QString();
}

void bindText(sqlite3_stmt* st, int index, const QString& value)
{
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because utf8 is destroyed when this function
    // returns.
    sqlite3_bind_text(st, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// A stage of a numbered scale ("30", BBCH); none for codes such as "R1".
std::optional<int> stageNumber(const QString& stage)
{
    bool ok = false;
    const int n = stage.toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

void stadiumDatoSql(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // A NULL argument gives SQL NULL. An unknown trial or stage also gives NULL, not an error.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* stage = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    // The handle is the connection the function runs on, so the lookups see the caller's data.
    const QDate d =
        stageDate(sqlite3_context_db_handle(ctx), sqlite3_value_int64(argv[0]), QString::fromUtf8(stage ? stage : ""));
    if (!d.isValid()) {
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray iso = d.toString(Qt::ISODate).toUtf8();
    sqlite3_result_text(ctx, iso.constData(), int(iso.size()), SQLITE_TRANSIENT);
}

} // namespace

int earlinessDays(int tidlighed)
{
    // Each step from the middle value 3 moves the date one week: 1 gives -14 days, 2 gives -7, 3
    // gives 0 and 5 gives +14. A value of 0 or 6 gives 0.
    return tidlighed >= 1 && tidlighed <= 5 ? 7 * (tidlighed - 3) : 0;
}

QDate stageDate(sqlite3* db, qint64 kardexId, const QString& stageCode)
{
    const QString stage = stageCode.trimmed();
    if (!db || stage.isEmpty()) return QDate();
    // The crop and host year pick the curve. The unit picks the earliness row further down.
    Statement trial = prepare(db, "SELECT AFGRNR, HOSTAAR, Tvk_Nr FROM kardex WHERE id = ?");
    if (!trial) return QDate();
    sqlite3_bind_int64(trial.get(), 1, kardexId);
    if (sqlite3_step(trial.get()) != SQLITE_ROW) return QDate();
    const QString crop = text(trial.get(), 0), year = text(trial.get(), 1);
    const qint64 unit = sqlite3_column_int64(trial.get(), 2);
    // Without a crop, no curve can match.
    if (crop.isEmpty()) return QDate();

    Statement curve = prepare(db, "SELECT stadium, dato FROM udviklingskurve WHERE afgrnr = ? AND hostaar = ?");
    if (!curve) return QDate();
    bindText(curve.get(), 1, crop);
    bindText(curve.get(), 2, year);
    const std::optional<int> wanted = stageNumber(stage);
    QDate exact;
    std::optional<std::pair<int, QDate>> below, above;
    // An exact match ends the scan; it is compared case-insensitively after trimming. Rows whose
    // date does not parse are skipped. For a numbered stage, the scan also keeps the nearest lower
    // and the nearest higher numbered points.
    while (sqlite3_step(curve.get()) == SQLITE_ROW) {
        const QString point = text(curve.get(), 0).trimmed();
        // Only the first ten characters are parsed, so a date-time text counts by its date.
        const QDate date = QDate::fromString(text(curve.get(), 1).left(10), Qt::ISODate);
        if (!date.isValid()) continue;
        if (point.compare(stage, Qt::CaseInsensitive) == 0) {
            exact = date;
            break;
        }
        const std::optional<int> n = stageNumber(point);
        // A stage that is not numbered, or a point that is not numbered, can only match exactly.
        if (!wanted || !n) continue;
        if (*n < *wanted && (!below || below->first < *n)) below = {{*n, date}};
        if (*n > *wanted && (!above || above->first > *n)) above = {{*n, date}};
    }
    QDate date = exact;
    // Between two points of the curve the stage is reached in proportion; outside it, not at all.
    if (!date.isValid() && below && above) {
        // Example: point 30 on 1 May, point 50 on 21 May, wanted stage 37. The share is 7/20 =
        // 0.35, and 20 days × 0.35 = 7, which gives 8 May.
        const double share = double(*wanted - below->first) / double(above->first - below->first);
        date = below->second.addDays(qint64(std::lround(double(below->second.daysTo(above->second)) * share)));
    }
    // A stage before the first or after the last numbered point has no date.
    if (!date.isValid()) return QDate();

    Statement earliness =
        prepare(db, "SELECT tidlighed FROM basetidlighed WHERE tvk_nr = ? AND hostaar = ? AND afgrnr = ?");
    // A missing earliness table or row leaves the curve date unmoved.
    if (earliness) {
        sqlite3_bind_int64(earliness.get(), 1, unit);
        bindText(earliness.get(), 2, year);
        bindText(earliness.get(), 3, crop);
        if (sqlite3_step(earliness.get()) == SQLITE_ROW)
            date = date.addDays(earlinessDays(sqlite3_column_int(earliness.get(), 0)));
    }
    return date;
}

void registerStageDateFunction(sqlite3* db)
{
    // Registers the function with two arguments and UTF-8 text. A null handle is ignored.
    if (db)
        sqlite3_create_function_v2(db, "stadium_dato", 2, SQLITE_UTF8, nullptr, stadiumDatoSql, nullptr, nullptr,
                                   nullptr);
}

QString aktivitetDatoSql(const QString& a)
{
    // %1 is the aktivitet alias. The first non-empty of these is used: PlanDato, the stage date of
    // PlanStadium, Dato1, then the stage date of Stadium1. nullif turns empty texts into nulls so
    // they fall through. date() then shifts the result by 7×UgeFlyt days; for example, UgeFlyt 2
    // adds '14 days'.
    return QStringLiteral("date(coalesce(nullif(%1.PlanDato, ''), stadium_dato(%1.kardex_id, "
                          "nullif(%1.PlanStadium, '')), nullif(%1.Dato1, ''), stadium_dato(%1.kardex_id, "
                          "nullif(%1.Stadium1, ''))), (7 * coalesce(%1.UgeFlyt, 0)) || ' days')")
        .arg(a);
}

QString aktivitetTidspunktSql(const QString& a)
{
    // Matches the stored MtBet against norm 13 texts in any language. A Danish row is preferred,
    // because "languageid <> 'da'" sorts false first. The match is replaced by the text with the
    // same lsnnr in the session's language. Without a match, the stored text stands.
    return QStringLiteral("coalesce((SELECT t.lsnbet_text FROM reg_norm_language s JOIN reg_norm_language t ON "
                          "t.norm = '13' AND t.lsnnr = s.lsnnr AND t.languageid = :ses_textLanguageId WHERE "
                          "s.norm = '13' AND s.lsnbet_text = %1.MtBet ORDER BY s.languageid <> 'da' LIMIT 1), "
                          "%1.MtBet)")
        .arg(a);
}

} // namespace fennaro::appserver
