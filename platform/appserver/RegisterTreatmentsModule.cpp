// The register's treatments and weekly plan on "rdmMidasServer": the trial
// treatments read flattened and written back into their four tables, the
// operations of the basic-treatment, trial-treatment and weekly-plan pages,
// and the week lists of the unit.
//
// Weeks are ISO weeks with their ISO week-year (2024-12-30 is week 1 of 2025),
// here and in the client alike. Every method naming a trial, time, dose or
// activity finds the trial first and asks the access policy.

#include "AccessPolicy.h"
#include "AppServer.h"
#include "Database.h"
#include "ModuleKit.h"
#include "Modules.h"
#include "RemoteErrors.h"
#include "StageDates.h"
#include "StoredConflicts.h"
#include "StoredValues.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>

namespace fennaro::appserver {
namespace {
namespace register_treatments_module {

using remote::DatabaseError;
using remote::FieldType;
using remote::ServerMethodError;

// Registers the register module's treatment and weekly-plan services: table providers, then the
// methods of the basic-treatment, trial-treatment and weekly-plan pages. The flattened
// trial-treatment provider reads the level, time, dose and specification tables in one joined
// query, and applyFb writes each changed field back to its own table, matching each row on the
// value the person read. Methods that change rows first resolve the row to its trial through
// trialOf or writableRow and pass it to AccessPolicy; multi-statement writes run inside
// inTransaction. Several add and delete methods take an optional mark: kit::markedRow answers a
// repeated call, and kit::recordMark stores the mark in the same transaction as the write.
const QString kRdm = kit::moduleName(kit::Module::Register);

// Runs server SQL; answers the number of rows it changed.
int execCount(CallContext& ctx, const QString& sql, const BoundValues& values = {})
{
    // SQLite's changes() counts the rows changed by the last INSERT, UPDATE or DELETE on this
    // connection, so it must run right after the statement and on the same connection.
    Database::run(ctx.db, sql, values, &ctx.session);
    return scalar(ctx, QStringLiteral("SELECT changes()")).toInt();
}

using kit::setArg;

// Methods of this module.
constexpr kit::MethodsOf method{kit::Module::Register};

// Runs f in one transaction: all of it or nothing.
qint64 argId(const MethodCall& c, int i)
{
    // Reads argument i as a whole number. An empty, absent or non-numeric value throws, and only
    // its first 20 characters are quoted in the message.
    bool ok = false;
    const qint64 id = c.args.value(i).toLongLong(&ok);
    if (!ok) throw ServerMethodError(QStringLiteral("Not a number: %1").arg(c.args.value(i).toString().left(20)));
    return id;
}

// The trial a row of a table belongs to; "not found" when there is none or it is out of sight.
qint64 trialOf(CallContext& ctx, const QString& table, qint64 id)
{
    // Only the row's own kardex_id is read. A missing row and a row whose kardex_id is NULL both
    // throw the session's stale-data message.
    const QVariant k =
        scalar(ctx, QStringLiteral("SELECT kardex_id FROM %1 WHERE id = :id").arg(table), {{QStringLiteral("id"), id}});
    if (!k.isValid() || k.isNull()) throw ServerMethodError(kit::staleMessage(ctx.session));
    return k.toLongLong();
}

qint64 writableRow(CallContext& ctx, const QString& table, qint64 id)
{
    // Resolves the row to its trial and requires write access to that trial. Answers the trial id
    // so callers need not look it up again.
    const qint64 trial = trialOf(ctx, table, id);
    AccessPolicy::requireWritableTrial(ctx, trial);
    return trial;
}

QString hostYearOf(CallContext& ctx, qint64 trial)
{
    // HOSTAAR comes back as text; callers that need a number convert it themselves.
    return scalar(ctx, QStringLiteral("SELECT HOSTAAR FROM kardex WHERE id = :id"), {{QStringLiteral("id"), trial}})
        .toString();
}

// A product, crop or variety code the pickers offer.
void requireProduct(CallContext& ctx, const QString& code)
{
    // The code passes if reg_norm lists it under norms 02 to 06, or if norm01 lists it. Otherwise
    // the error quotes at most 20 characters of it.
    const bool known =
        scalar(ctx,
               QStringLiteral("SELECT EXISTS (SELECT 1 FROM reg_norm WHERE lsnnr = :c AND norm IN ('02', '03', '04', "
                              "'05', '06')) OR EXISTS (SELECT 1 FROM norm01 WHERE lsnnr = :c)"),
               {{QStringLiteral("c"), code}})
            .toBool();
    if (!known)
        throw ServerMethodError(kit::text(ctx, QStringLiteral("string.unknownProduct"),
                                          QStringLiteral("Produktet \"%1\" findes ikke."), {code.left(20)}));
}

// ISO week date of a day: the Thursday of its week decides week and year.
QString isoThursdaySql(const QString& dateExpr)
{
    // Moving back three days and then forward to the next Thursday lands on the Thursday of the
    // day's Monday-based week, because a Sunday becomes that same Thursday and a Monday becomes
    // the Thursday three days later. The day-of-year of that Thursday gives the week, for example
    // day 9 gives (9 - 1) / 7 + 1 = 2, and its year is the ISO year.
    return QStringLiteral("date(%1, '-3 days', 'weekday 4')").arg(dateExpr);
}

// The date an activity falls on: its planned stage or date (or the plan's), moved by whole weeks.
const QString kAktivitetDate = aktivitetDatoSql(QStringLiteral("a"));

// --- the flattened trial treatments --------------------------------------------------------

const QString kFbCols = QStringLiteral(
    "kardex_id I; ledtxt_id I; LEDNR I; FAKNR I; ledtxt_status S1; forsbeh_id I; BEH_NR I; forsbeh_status S1; "
    "UDFOERT S3; DATO D; STADIUM S5; fb_ok S3; forsdos_id I; forsdos_lsnnr S6; forsdos_status S1; forsdos_mgd F nn; "
    "sekmid_id A; sekmid_lsnnr S6; sekmid_status S1; sekmid_mgd F nn; isFirstforsbeh_id I; isFirstforsdos_id I; "
    "isFirstsekmid_id I; behtidnr S6; supbeh S110; stadium1 S5; stadium2 S5; dato1 D; AfgrNr S6; EAfgrNr S6; "
    "OPTMARK S8; AFPRSTAT S16");

// Columns in the short notation (ModuleKit.h).
using kit::columns;

// Where a written field of a flattened row goes: table, its key field in the row, column.
struct FbTarget {
    const char* table;
    // The flattened row's field whose old value holds the id of the target row, for example
    // forsdos_id for forsdos_lsnnr and forsdos_mgd.
    const char* keyField;
    const char* column;
    // Chooses how new and old values are converted through Database::toSql and how the old value
    // is compared in the UPDATE's WHERE clause.
    FieldType type;
};

const QHash<QString, FbTarget>& fbTargets()
{
    // Keys are lower case because delta field names are lowered before lookup. Any field not
    // listed here, such as ids, statuses, LEDNR, FAKNR, BEH_NR, fb_ok, supbeh or the isFirst
    // flags, makes applyFb refuse the whole delta.
    static const QHash<QString, FbTarget> t{
        {QStringLiteral("optmark"), {"ledtxt", "ledtxt_id", "OPTMARK", FieldType::String}},
        {QStringLiteral("afprstat"), {"ledtxt", "ledtxt_id", "AFPRSTAT", FieldType::String}},
        {QStringLiteral("afgrnr"), {"ledtxt", "ledtxt_id", "AfgrNr", FieldType::String}},
        {QStringLiteral("eafgrnr"), {"ledtxt", "ledtxt_id", "EAfgrNr", FieldType::String}},
        {QStringLiteral("udfoert"), {"forsbeh", "forsbeh_id", "UDFOERT", FieldType::String}},
        {QStringLiteral("dato"), {"forsbeh", "forsbeh_id", "DATO", FieldType::DateTime}},
        {QStringLiteral("stadium"), {"forsbeh", "forsbeh_id", "STADIUM", FieldType::String}},
        {QStringLiteral("stadium1"), {"forsbeh", "forsbeh_id", "stadium1", FieldType::String}},
        {QStringLiteral("stadium2"), {"forsbeh", "forsbeh_id", "stadium2", FieldType::String}},
        {QStringLiteral("dato1"), {"forsbeh", "forsbeh_id", "dato1", FieldType::DateTime}},
        {QStringLiteral("behtidnr"), {"forsbeh", "forsbeh_id", "behtidnr", FieldType::String}},
        {QStringLiteral("forsdos_lsnnr"), {"forsdos", "forsdos_id", "lsnnr", FieldType::String}},
        {QStringLiteral("forsdos_mgd"), {"forsdos", "forsdos_id", "mgd", FieldType::Float}},
        {QStringLiteral("sekmid_lsnnr"), {"sekmid", "sekmid_id", "lsnnr", FieldType::String}},
        {QStringLiteral("sekmid_mgd"), {"sekmid", "sekmid_id", "mgd", FieldType::Float}},
    };
    return t;
}

// Writes each changed field of each flattened row into its own table, found by the row's key and
// the value it was read with; inserts and deletes go through the page's methods.
remote::ApplyResult applyFb(CallContext& ctx, const remote::Delta& delta, int maxErrors)
{
    // Case-insensitive position of a field in the delta, or -1 when the delta does not carry it.
    const auto fieldIndex = [&delta](const QString& name) {
        for (int i = 0; i < delta.fields.size(); ++i)
            if (delta.fields.at(i).compare(name, Qt::CaseInsensitive) == 0) return i;
        return -1;
    };
    // When the delta carries kardex_id, its old value is checked against the trial that each
    // target row belongs to now.
    const int kardexField = fieldIndex(QStringLiteral("kardex_id"));
    remote::ApplyResult result;
    // Each statement of the whole delta runs inside this one transaction; a throw, including the
    // ApplyResult thrown at the end, leaves it.
    inTransaction(ctx, [&] {
        for (const remote::DeltaRow& r : delta.rows) {
            // Inserts and deletes on this page go through addForsbeh, addForsdos, deleteForsbeh
            // and the related methods. A delta row of any other kind throws and ends the whole
            // apply.
            if (r.kind != remote::DeltaKind::Modify)
                throw DatabaseError(kit::text(ctx, QStringLiteral("string.noAddOrDelete"),
                                              QStringLiteral("Poster kan ikke tilføjes eller slettes her.")));
            // Per table: the fields this row changes there.
            QHash<QString, QList<int>> byTable;
            for (int i = 0; i < delta.fields.size(); ++i) {
                if (!r.changed.value(i)) continue;
                // Grouping by table lets one UPDATE per table write every changed field that this
                // row has in that table.
                const auto t = fbTargets().constFind(delta.fields.at(i).toLower());
                if (t == fbTargets().constEnd())
                    throw DatabaseError(
                        QStringLiteral("Field %1 of the trial treatments is not written here").arg(delta.fields.at(i)));
                byTable[QLatin1String(t->table)].append(i);
            }
            // Each value of its declared type and size, or the row is refused unwritten.
            static const QList<TableColumn> declared = columns(kFbCols);
            QString bad;
            // Each changed field is checked against its declared column from kFbCols, and the loop
            // stops at the first refusal text. A refused row adds one error and writes none of its
            // tables.
            for (int i = 0; i < delta.fields.size() && bad.isEmpty(); ++i) {
                if (!r.changed.value(i)) continue;
                for (const TableColumn& c : declared)
                    if (c.field.name.compare(delta.fields.at(i), Qt::CaseInsensitive) == 0)
                        bad = valueRefusal(ctx.session, c.field, r.newValues.value(i));
            }
            if (!bad.isEmpty()) {
                result.errors.append({r.row, 2, bad, r.kind});
                ++result.errorCount;
                // A negative maxErrors means no limit. Otherwise, with maxErrors 0, the first
                // error ends the loop over rows.
                if (maxErrors >= 0 && result.errorCount > maxErrors) break;
                continue;
            }
            for (auto it = byTable.cbegin(); it != byTable.cend(); ++it) {
                // All fields grouped under one table share its key field and table name, so the
                // first field's target stands for the group.
                const FbTarget& first = fbTargets().value(delta.fields.at(it.value().first()).toLower());
                const int key = fieldIndex(QLatin1String(first.keyField));
                // A missing key field, or a key value that is zero or less, such as an unsaved
                // row, is reported as stale for this table and its fields are skipped.
                const qint64 id = key < 0 ? 0 : r.oldValues.value(key).toLongLong();
                if (id <= 0) {
                    result.errors.append({r.row, 1, kit::staleMessage(ctx.session), r.kind});
                    ++result.errorCount;
                    continue;
                }
                // The row's trial decides; a row gone or out of sight answers "not found".
                const QVariant owner = scalar(
                    ctx, QStringLiteral("SELECT kardex_id FROM %1 WHERE id = :id").arg(QLatin1String(first.table)),
                    {{QStringLiteral("id"), id}});
                // The trial is read from the target row itself, not from the delta. A row that is
                // gone, or whose trial AccessPolicy::trial does not find, gets the same stale
                // answer, so the two cases are not told apart.
                if (!owner.isValid() || !AccessPolicy::trial(ctx, owner.toLongLong()).found) {
                    result.errors.append({r.row, 1, kit::staleMessage(ctx.session), r.kind});
                    ++result.errorCount;
                    continue;
                }
                const qint64 trial = owner.toLongLong();
                // A row that now belongs to another trial than the one the person read throws, and
                // no row of the delta is written.
                if (kardexField >= 0 && r.oldValues.value(kardexField).toLongLong() != trial)
                    throw DatabaseError(kit::staleMessage(ctx.session));
                // This throws when the trial is found but not writable, which ends the whole
                // apply.
                AccessPolicy::requireWritableTrial(ctx, trial);
                QStringList sets, where{QStringLiteral("id = :id")};
                BoundValues v{{QStringLiteral("id"), id}};
                for (int i : it.value()) {
                    const FbTarget& t = fbTargets().value(delta.fields.at(i).toLower());
                    const QString col = QLatin1String(t.column);
                    // Parameters are named by the field's position in the delta, so two fields in
                    // one UPDATE never share a name. For example, fields 5 and 6 bind :n5, :o5,
                    // :n6 and :o6.
                    sets.append(QStringLiteral("%1 = :n%2").arg(col).arg(i));
                    v.insert(QStringLiteral("n%1").arg(i), Database::toSql(r.newValues.value(i), t.type));
                    // The old value goes through the same conversion as the new one, so the WHERE
                    // clause compares like with like.
                    const QVariant old = Database::toSql(r.oldValues.value(i), t.type);
                    // Equal within rounding, null only to null. No exponent literals: the statement
                    // reader would not read them and would then bind nothing.
                    if (t.type == FieldType::Float) {
                        where.append(QStringLiteral("((%1 IS NULL AND :q%2 IS NULL) OR abs(%1 - :o%2) <= "
                                                    "0.000000001 * (abs(%1) + 1))")
                                         .arg(col)
                                         .arg(i));
                        // :q carries the same old value as :o and is used only for the null test.
                        // For example, stored 2.5 against a read value of 2.5000000001 differs by
                        // 1e-10, which is within 1e-9 × 3.5, so the two match. A NULL on one side
                        // only never matches.
                        v.insert(QStringLiteral("q%1").arg(i), old);
                    } else if (t.type == FieldType::DateTime)
                        where.append(
                            QStringLiteral("strftime('%Y-%m-%dT%H:%M:%f', %1) IS strftime('%Y-%m-%dT%H:%M:%f', "
                                           ":o%2)")
                                .arg(col)
                                .arg(i));
                    else
                        where.append(QStringLiteral("%1 IS :o%2").arg(col).arg(i));
                    // For text and integers, IS treats NULL as equal to NULL. For dates, strftime
                    // turns both sides to one text form first, so a date read without a time part
                    // matches the same instant stored with one.
                    v.insert(QStringLiteral("o%1").arg(i), old);
                }
                // The row id and every old value must still match for exactly one row to change,
                // so the number of changed rows shows whether someone else changed the row in
                // between.
                const int n = execCount(ctx,
                                        QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                            .arg(QLatin1String(first.table), sets.join(QStringLiteral(", ")),
                                                 where.join(QStringLiteral(" AND "))),
                                        v);
                // No matching row means one of the fields changed after it was read. The error
                // carries what is stored now for each field of this table, beside the value the
                // person read.
                if (n != 1) {
                    // Changed by another user: what is stored now goes back beside the person's own.
                    QList<kit::ReadField> read;
                    for (int i : it.value()) {
                        const FbTarget& t = fbTargets().value(delta.fields.at(i).toLower());
                        // Each entry pairs the delta field name with its column and type and the
                        // old value, for storedConflicts to read the current value beside it.
                        read.append({delta.fields.at(i), QLatin1String(t.column), t.type, r.oldValues.value(i)});
                    }
                    result.errors.append({r.row, 1, kit::staleMessage(ctx.session), r.kind,
                                          kit::storedConflicts(ctx, QLatin1String(first.table), id, read)});
                    ++result.errorCount;
                }
            }
            // Errors from the table updates count toward the same limit as refused values.
            if (maxErrors >= 0 && result.errorCount > maxErrors) break;
        }
        // Any refused row leaves every table as it was.
        if (result.errorCount > 0) throw result;
        // Reached only when no row failed, so the transaction's function completes.
        return QVariant();
    });
    return result;
}

// applyFb throws its ApplyResult to leave the transaction on any error. This handler catches that
// throw and returns it, so the caller gets the errors as an ordinary answer.
remote::ApplyResult applyFbAllOrNothing(CallContext& ctx, const remote::Delta& delta, int maxErrors)
{
    try {
        return applyFb(ctx, delta, maxErrors);
    } catch (const remote::ApplyResult& refused) {
        return refused;
    }
}

void registerProviders(Registry& r)
{
    const RowScope trial = RowScope::trial();
    // The tree flattened: one row per specification, or dose without one, or time without dose, or level
    // without time; a level's rows, a time's rows and a dose's rows follow each other.
    TableSpec fb;
    // The provider's table is ledtxt, but writes go through applyHandler, which spreads them over
    // ledtxt, forsbeh, forsdos and sekmid.
    fb.name = QStringLiteral("register.prvfb");
    fb.table = QStringLiteral("ledtxt");
    fb.columns = columns(kFbCols);
    fb.scope = trial;
    fb.hostYearLock = true;
    fb.insertsAndDeletes = false;
    fb.writeCheck = AccessPolicy::writeRefusal;
    fb.applyHandler = applyFbAllOrNothing;
    // The isFirst flags mark the first row of each level, time and dose in the page's order. Take
    // a time with dose 1 holding specifications A and B, and dose 2 holding none: its three rows
    // get isFirstforsbeh 1, 0, 0, isFirstforsdos 1, 0, 0 and isFirstsekmid 1, 0, 1. A NULL :pfaknr
    // lists every factor.
    fb.selectSql = QStringLiteral(
        "SELECT t.kardex_id, t.id AS ledtxt_id, t.LEDNR, t.FAKNR, t.status AS ledtxt_status, b.id AS forsbeh_id, "
        "b.BEH_NR, b.status AS forsbeh_status, b.UDFOERT, b.DATO, b.STADIUM, b.fb_ok, d.id AS forsdos_id, "
        "d.lsnnr AS forsdos_lsnnr, d.status AS forsdos_status, d.mgd AS forsdos_mgd, s.id AS sekmid_id, "
        "s.lsnnr AS sekmid_lsnnr, s.status AS sekmid_status, s.mgd AS sekmid_mgd, "
        "CASE WHEN row_number() OVER (PARTITION BY t.id ORDER BY b.BEH_NR, b.id, d.id, s.id) = 1 THEN 1 ELSE 0 END "
        "AS isFirstforsbeh_id, "
        "CASE WHEN row_number() OVER (PARTITION BY t.id, b.id ORDER BY d.id, s.id) = 1 THEN 1 ELSE 0 END "
        "AS isFirstforsdos_id, "
        "CASE WHEN row_number() OVER (PARTITION BY t.id, b.id, d.id ORDER BY s.id) = 1 THEN 1 ELSE 0 END "
        "AS isFirstsekmid_id, "
        "b.behtidnr, (SELECT l.supbeh FROM forsbeh_language l WHERE l.forsbeh_id = b.id AND l.languageid = "
        ":ses_textLanguageId) AS supbeh, b.stadium1, b.stadium2, b.dato1, t.AfgrNr, t.EAfgrNr, t.OPTMARK, t.AFPRSTAT "
        "FROM ledtxt t LEFT JOIN forsbeh b ON b.ledtxt_id = t.id LEFT JOIN forsdos d ON d.forsbeh_id = b.id "
        "LEFT JOIN sekmid s ON s.forsdos_id = d.id "
        "WHERE t.kardex_id = :pkardexid AND (:pfaknr IS NULL OR t.FAKNR = :pfaknr) AND {scope} "
        "ORDER BY t.FAKNR, t.LEDNR, t.id, b.BEH_NR, b.id, d.id, s.id");
    r.addTable(fb);
    r.addProvider({kRdm, QStringLiteral("prvFb"), ProviderEntry::Kind::Table, fb.name});

    // The free text of a treatment time, one row per language.
    TableSpec lang;
    lang.name = QStringLiteral("register.prvforsbeh_language");
    lang.table = QStringLiteral("forsbeh_language");
    lang.columns = columns(QStringLiteral("id A; forsbeh_id I; supbeh S110; languageid S8"));
    // The id is marked as an auto key, so a new language row gets its id when it is stored.
    lang.columns[0].field.flags |= remote::FlagAutoKey;
    // Rows are scoped through their time, forsbeh.id, and from there to the trial.
    lang.scope = RowScope::via(QStringLiteral("forsbeh_id"), QStringLiteral("forsbeh"), QStringLiteral("id"), trial);
    lang.hostYearLock = true;
    lang.writeCheck = AccessPolicy::writeRefusal;
    lang.selectSql = QStringLiteral("SELECT t.id, t.forsbeh_id, t.supbeh, t.languageid FROM forsbeh_language t WHERE "
                                    "t.forsbeh_id = :pforsbehid AND {scope} ORDER BY t.languageid");
    r.addTable(lang);
    r.addProvider({kRdm, QStringLiteral("prvForsbeh_language"), ProviderEntry::Kind::Table, lang.name});

    // The treatments behind a treatment activity (times with the same descriptive time).
    TableSpec fa;
    fa.name = QStringLiteral("register.prvforsbehaktivitet");
    fa.table = QStringLiteral("forsbeh");
    fa.columns = columns(QStringLiteral("kardex_id I; ledbet S6; behtid S110; BEH_NR I; DATO D; tekst S200; "
                                        "UDFOERT S3; forsbeh_id A"));
    // Every column becomes read-only, and only the key flag of the original flags is kept.
    for (TableColumn& c : fa.columns)
        c.field.flags = (c.field.flags & remote::FlagKey) | remote::FlagReadOnly;
    fa.scope = trial;
    // Any write to this provider is refused with this text in the session's language.
    fa.writeCheck = [](const SessionInfo& s) {
        return kit::text(s, QStringLiteral("string.readOnlyData"), QStringLiteral("Data kan kun læses her."));
    };
    // A time belongs to the activity when :pbehtid equals its descriptive time's text in norm 13,
    // its behtidnr code, or a translated text of that code. tekst joins the product names of the
    // time's doses with ", ", and falls back to the code when a product has no name.
    fa.selectSql = QStringLiteral(
        "SELECT t.kardex_id, CAST(l.LEDNR AS TEXT) AS ledbet, coalesce(n.lsnbet, '') AS behtid, t.BEH_NR, t.DATO, "
        "coalesce((SELECT group_concat(coalesce(p.lsnnavn, d.lsnnr), ', ') FROM forsdos d LEFT JOIN reg_norm p ON "
        "p.lsnnr = d.lsnnr WHERE d.forsbeh_id = t.id), '') AS tekst, t.UDFOERT, t.id AS forsbeh_id "
        "FROM forsbeh t JOIN ledtxt l ON l.id = t.ledtxt_id LEFT JOIN reg_norm n ON n.norm = '13' AND n.lsnnr = "
        "t.behtidnr WHERE t.kardex_id = :pkardexid AND (coalesce(n.lsnbet, '') = coalesce(:pbehtid, '') OR "
        "coalesce(t.behtidnr, '') = coalesce(:pbehtid, '') OR EXISTS (SELECT 1 FROM reg_norm_language x WHERE x.norm = "
        "'13' AND x.lsnnr = t.behtidnr AND x.lsnbet_text = :pbehtid)) AND {scope} ORDER BY l.FAKNR, l.LEDNR, "
        "t.BEH_NR");
    r.addTable(fa);
    r.addProvider({kRdm, QStringLiteral("prvForsbehAktivitet"), ProviderEntry::Kind::Table, fa.name});

    // One ISO week of the unit's activities (the unit and language of the session, whatever the call names):
    // every activity with a date, planned by date or by growth stage, as the overview has them.
    const QString unit = AccessPolicy::shownUnitSql();
    // The ISO Thursday of the activity date drives both ugenr and aar, so a day early in January
    // can still belong to the previous year's last week.
    const QString thu = isoThursdaySql(kAktivitetDate);
    TableSpec week;
    week.name = QStringLiteral("register.prvugeplan");
    week.table = QStringLiteral("aktivitet");
    week.columns = columns(QStringLiteral(
        "aktivitet_id A; kardex_id I; UgeFlyt I; tvk_nr I; egetnr I; PLANNR S9; LBNR S3; TITEL S65; Maaltid S3; MtBet "
        "S40; Tekst S100; "
        "Status S20; Stadium1Dato D; ugenr I; aar I; navn S35; adr1 S35; adr2 S35; postnr S4; tlfnr S11; "
        "mobiltlf S11; postby S25; forsoegsgruppe_id I; adrsNr S4"));
    week.writeCheck = [](const SessionInfo& s) {
        return kit::text(s, QStringLiteral("string.readOnlyData"), QStringLiteral("Data kan kun læses her."));
    };
    // The inner select names ugenr and aar so the outer WHERE can filter on them. A NULL :ugenr or
    // :aar drops that filter. Activities with no date are left out. '%j' and '%Y' carry no digit,
    // so arg does not replace them.
    week.selectSql =
        QStringLiteral(
            "SELECT * FROM (SELECT a.id AS aktivitet_id, a.kardex_id, a.UgeFlyt, k.Tvk_Nr AS tvk_nr, k.egetnr, "
            "k.PLANNR, k.LBNR, "
            "substr(k.TITEL, 1, 65) AS TITEL, a.Maaltid, %4 AS MtBet, a.Tekst, a.Status, %2 AS Stadium1Dato, "
            "(CAST(strftime('%j', %3) AS INTEGER) - 1) / 7 + 1 AS ugenr, CAST(strftime('%Y', %3) AS INTEGER) AS aar, "
            "v.NAVN AS navn, v.ADR1 AS adr1, v.ADR2 AS adr2, v.POSTNR AS postnr, v.TLFNR AS tlfnr, v.mobiltlf, "
            "p.postby, k.forsoegsgruppe_id, k.ADRSNR AS adrsNr FROM aktivitet a JOIN kardex k ON k.id = a.kardex_id "
            "LEFT JOIN forsvrt v ON v.id = k.forsvrt_id LEFT JOIN reg_postnr p ON p.postnr = v.POSTNR "
            "WHERE k.Tvk_Nr = %1 AND k.HOSTAAR = :hostaar AND %2 IS NOT NULL) "
            "WHERE (:ugenr IS NULL OR ugenr = :ugenr) AND (:aar IS NULL OR aar = :aar) ORDER BY PLANNR, LBNR")
            .arg(unit, kAktivitetDate, thu, aktivitetTidspunktSql(QStringLiteral("a")));
    r.addTable(week);
    r.addProvider({kRdm, QStringLiteral("prvUgeplan"), ProviderEntry::Kind::Table, week.name});

    // Every activity of the unit and host year with its ISO week, for the overview.
    TableSpec total;
    total.name = QStringLiteral("register.prvtotalaktivitet");
    total.table = QStringLiteral("aktivitet");
    total.columns = columns(QStringLiteral("aktivitet_id A; kardex_id I; EGETNR I; plannr S9; Lbnr S3; TITEL S65; "
                                           "Ugenr I; aar I; MAALTID S3; MTBET S110; Tekst S100; Status S20; "
                                           "forsoegsgruppe_id I; adrsNr S4"));
    // This provider shares the weekly plan's read-only refusal.
    total.writeCheck = week.writeCheck;
    // The columns come from the same expressions as the weekly plan, without a week filter, and
    // are ordered by plan and serial number.
    total.selectSql =
        QStringLiteral("SELECT a.id AS aktivitet_id, a.kardex_id, k.egetnr AS EGETNR, k.PLANNR AS plannr, k.LBNR AS "
                       "Lbnr, substr(k.TITEL, 1, 65) AS TITEL, (CAST(strftime('%j', %3) AS INTEGER) - 1) / 7 + 1 AS "
                       "Ugenr, CAST(strftime('%Y', %3) AS INTEGER) AS aar, a.Maaltid AS MAALTID, %4 AS MTBET, "
                       "a.Tekst, a.Status, k.forsoegsgruppe_id, k.ADRSNR AS adrsNr FROM aktivitet a JOIN kardex k ON "
                       "k.id = a.kardex_id WHERE k.Tvk_Nr = %1 AND k.HOSTAAR = :phostaar AND %2 IS NOT NULL "
                       "ORDER BY k.PLANNR, k.LBNR, a.id")
            .arg(unit, kAktivitetDate, thu, aktivitetTidspunktSql(QStringLiteral("a")));
    r.addTable(total);
    r.addProvider({kRdm, QStringLiteral("prvTotalAktivitet"), ProviderEntry::Kind::Table, total.name});
}

// --- basic treatments and the organic-fertiliser forms -----------------------------------------

void copyRows(CallContext& ctx, const QString& table, const QString& cols, qint64 from, qint64 to)
{
    // Copies every row of the source trial with the listed columns, in id order; the new rows get
    // the target trial and their own new ids.
    exec(ctx,
         QStringLiteral("INSERT INTO %1 (kardex_id, %2) SELECT :to, %2 FROM %1 WHERE kardex_id = :from ORDER BY id")
             .arg(table, cols),
         {{QStringLiteral("to"), to}, {QStringLiteral("from"), from}});
}

void deleteOrgStof(CallContext& ctx, qint64 trial)
{
    // Child rows in org_st1 are deleted before their org_stof parents, because the children are
    // found through the parents' ids.
    const BoundValues v{{QStringLiteral("k"), trial}};
    exec(ctx, QStringLiteral("DELETE FROM org_st1 WHERE org_stof_id IN (SELECT id FROM org_stof WHERE kardex_id = :k)"),
         v);
    exec(ctx, QStringLiteral("DELETE FROM org_stof WHERE kardex_id = :k"), v);
}

void registerBasicTreatmentMethods(Registry& r)
{
    // Copies the listed basic treatments into the trial. Ids of rows not yet saved (negative) are skipped;
    // a row of a trial out of sight is refused.
    method(
        r, QStringLiteral("pasteMarkbeh"),
        [](MethodCall& c) {
            // Argument 0 is the target trial, and argument 1 is a comma-separated list of markbeh
            // ids.
            const qint64 target = argId(c, 0);
            AccessPolicy::requireWritableTrial(c.ctx, target);
            QList<qint64> ids;
            // Empty parts are skipped, and one non-numeric part throws before anything is written.
            // For example, "12, -3,,7" copies 12 and 7.
            for (const QString& part : c.args.value(1).toString().split(u',', Qt::SkipEmptyParts)) {
                bool ok = false;
                const qint64 id = part.trimmed().toLongLong(&ok);
                if (!ok) throw ServerMethodError(QStringLiteral("Not a list of ids"));
                if (id > 0) ids.append(id);
            }
            // The answer is the number of rows copied. A source trial that is not visible throws
            // inside the transaction, which ends the whole paste.
            return inTransaction(c.ctx, [&] {
                int n = 0;
                for (qint64 id : std::as_const(ids)) {
                    const QVariant from = scalar(c.ctx, QStringLiteral("SELECT kardex_id FROM markbeh WHERE id = :id"),
                                                 {{QStringLiteral("id"), id}});
                    // An id with no markbeh row is skipped silently.
                    if (!from.isValid()) continue; // deleted meanwhile
                    AccessPolicy::requireVisibleTrial(c.ctx, from.toLongLong());
                    n += execCount(
                        c.ctx,
                        QStringLiteral("INSERT INTO markbeh (kardex_id, DATO, STADIUM, LSNNR, MGD, OMFANG) SELECT "
                                       ":to, DATO, STADIUM, LSNNR, MGD, OMFANG FROM markbeh WHERE id = :id"),
                        {{QStringLiteral("to"), target}, {QStringLiteral("id"), id}});
                }
                return QVariant(n);
            });
        },
        2, 2);
    // The five-year form: a row for the harvest year and each of the four before it.
    // A form is made once per trial: sent again with a kept call's mark (last) it finds the form made.
    method(
        r, QStringLiteral("addorg_stof"),
        [](MethodCall& c) {
            // Only the trial id is read here. A trial that already has rows in org_stof gets no
            // new rows and an empty answer.
            const qint64 k = argId(c, 0);
            AccessPolicy::requireWritableTrial(c.ctx, k);
            if (scalar(c.ctx, QStringLiteral("SELECT count(*) FROM org_stof WHERE kardex_id = :k"),
                       {{QStringLiteral("k"), k}})
                    .toInt() > 0)
                return QVariant();
            const int year = hostYearOf(c.ctx, k).toInt();
            return inTransaction(c.ctx, [&] {
                // Five rows, one per year: a host year of 2024 gives 2024, 2023, 2022, 2021 and
                // 2020, each stored as text with H_NEDM 'Nej'.
                for (int y = year; y > year - 5; --y)
                    exec(c.ctx, QStringLiteral("INSERT INTO org_stof (kardex_id, AAR, H_NEDM) VALUES (:k, :y, 'Nej')"),
                         {{QStringLiteral("k"), k}, {QStringLiteral("y"), QString::number(y)}});
                return QVariant();
            });
        },
        1, 2);
    method(
        r, QStringLiteral("deleteorg_stof"),
        [](MethodCall& c) {
            const qint64 k = argId(c, 0);
            return kit::inWritableTrial(c.ctx, k, [&] {
                deleteOrgStof(c.ctx, k);
                return QVariant();
            });
        },
        1, 1);
    method(
        r, QStringLiteral("pasteorg_stof"),
        [](MethodCall& c) {
            const qint64 k = argId(c, 0), from = argId(c, 1);
            AccessPolicy::requireWritableTrial(c.ctx, k);
            AccessPolicy::requireVisibleTrial(c.ctx, from);
            // Pasting a trial onto itself would delete the form and then copy nothing, so it
            // returns at once.
            if (from == k) return QVariant();
            return inTransaction(c.ctx, [&] {
                deleteOrgStof(c.ctx, k);
                // The source ids are collected first, so the reading query is finished before the
                // inserts add rows to the same table.
                QSqlQuery q = Database::run(c.ctx.db, QStringLiteral("SELECT id FROM org_stof WHERE kardex_id = :f"),
                                            {{QStringLiteral("f"), from}}, &c.ctx.session);
                QList<qint64> rows;
                while (q.next())
                    rows.append(q.value(0).toLongLong());
                for (qint64 id : std::as_const(rows)) {
                    exec(c.ctx,
                         QStringLiteral(
                             "INSERT INTO org_stof (kardex_id, AAR, AFGRNR, E_AFGR, PLOVTID, PLOVAAR, H_NEDM) "
                             "SELECT :k, AAR, AFGRNR, E_AFGR, PLOVTID, PLOVAAR, H_NEDM FROM org_stof WHERE "
                             "id = :id"),
                         {{QStringLiteral("k"), k}, {QStringLiteral("id"), id}});
                    // The id of the org_stof row just inserted links that row's copied org_st1
                    // children; it is read before any other insert changes it.
                    const QVariant fresh = scalar(c.ctx, QStringLiteral("SELECT last_insert_rowid()"));
                    exec(c.ctx,
                         QStringLiteral("INSERT INTO org_st1 (org_stof_id, UDB_AAR, LSNNR, MGD, UDB_TID) SELECT :n, "
                                        "UDB_AAR, LSNNR, MGD, UDB_TID FROM org_st1 WHERE org_stof_id = :id"),
                         {{QStringLiteral("n"), fresh}, {QStringLiteral("id"), id}});
                }
                return QVariant();
            });
        },
        2, 2);
    // The fifty-year form: one row per period of norm 27.
    // A form is made once per trial: sent again with a kept call's mark (last) it finds the form made.
    method(
        r, QStringLiteral("addorg50notater"),
        [](MethodCall& c) {
            const qint64 k = argId(c, 0);
            AccessPolicy::requireWritableTrial(c.ctx, k);
            if (scalar(c.ctx, QStringLiteral("SELECT count(*) FROM org50notater WHERE kardex_id = :k"),
                       {{QStringLiteral("k"), k}})
                    .toInt() > 0)
                return QVariant();
            // One row per norm 27 code in group 0, in code order, each with Halm 'Nej'. This is a
            // single statement, so it needs no transaction.
            exec(c.ctx,
                 QStringLiteral("INSERT INTO org50notater (kardex_id, Aar_lsnnr, Halm) SELECT :k, lsnnr, 'Nej' FROM "
                                "reg_norm WHERE norm = '27' AND grp = 0 ORDER BY lsnnr"),
                 {{QStringLiteral("k"), k}});
            return QVariant();
        },
        1, 2);
    method(
        r, QStringLiteral("deleteorg50notater"),
        [](MethodCall& c) {
            const qint64 k = argId(c, 0);
            AccessPolicy::requireWritableTrial(c.ctx, k);
            exec(c.ctx, QStringLiteral("DELETE FROM org50notater WHERE kardex_id = :k"), {{QStringLiteral("k"), k}});
            return QVariant();
        },
        1, 1);
    method(
        r, QStringLiteral("pasteorg50notater"),
        [](MethodCall& c) {
            const qint64 k = argId(c, 0), from = argId(c, 1);
            AccessPolicy::requireWritableTrial(c.ctx, k);
            AccessPolicy::requireVisibleTrial(c.ctx, from);
            if (from == k) return QVariant();
            return inTransaction(c.ctx, [&] {
                // The target's rows are deleted before the copy, so the target ends up with
                // exactly the source's rows.
                exec(c.ctx, QStringLiteral("DELETE FROM org50notater WHERE kardex_id = :k"),
                     {{QStringLiteral("k"), k}});
                copyRows(c.ctx, QStringLiteral("org50notater"),
                         QStringLiteral("Aar_lsnnr, Saedskifte_lsnnr, Halm, OrgTilf_lsnnr, Sikkerhed_lsnnr"), from, k);
                return QVariant();
            });
        },
        2, 2);
}

// --- trial treatments ------------------------------------------------------------------------

void deleteForsbehRows(CallContext& ctx, qint64 forsbeh)
{
    // Specifications are deleted before doses, and doses before the time, because each level is
    // found through its parent's id. The language rows go before the time.
    const BoundValues v{{QStringLiteral("b"), forsbeh}};
    exec(ctx, QStringLiteral("DELETE FROM sekmid WHERE forsdos_id IN (SELECT id FROM forsdos WHERE forsbeh_id = :b)"),
         v);
    exec(ctx, QStringLiteral("DELETE FROM forsdos WHERE forsbeh_id = :b"), v);
    exec(ctx, QStringLiteral("DELETE FROM forsbeh_language WHERE forsbeh_id = :b"), v);
    exec(ctx, QStringLiteral("DELETE FROM forsbeh WHERE id = :b"), v);
}

// A time's free text has a row in every language, so that each can be written in its editor.
void addForsbehLanguages(CallContext& ctx, const QVariant& forsbeh)
{
    // Only languages marked selectable and still missing for this time are added. After a copy
    // that brought "da" and "en", a third selectable language gets the only new row.
    exec(ctx,
         QStringLiteral("INSERT INTO forsbeh_language (forsbeh_id, supbeh, languageid) SELECT :b, NULL, l.languageid "
                        "FROM languages l WHERE l.selectable = 1 AND NOT EXISTS (SELECT 1 FROM forsbeh_language x "
                        "WHERE x.forsbeh_id = :b AND x.languageid = l.languageid) ORDER BY l.id"),
         {{QStringLiteral("b"), forsbeh}});
}

// What is deleted: a time with its doses and specifications, a dose with its specifications, or one
// specification.
enum class FbDeleted { Time, Dose, Spec };

// What a person saw of what is deleted, sent with its deletion (its rows on the trial-treatments page,
// field -> value, as JSON), against what is stored: the values of what goes (a time's own, its doses'
// and its specifications'), each compared as its column holds it (amounts within rounding, dates by
// their time, an empty text as none).
bool fbStillAsSeen(CallContext& ctx, FbDeleted what, qint64 id, const QString& seen)
{
    // Positions 0 to 9 hold the time's own fields, 10 to 12 the dose's fields, and 13 to 15 the
    // specification's fields. The letter tells canonical how to compare each field.
    static const QList<std::pair<QString, char>> compared = {
        {QStringLiteral("forsbeh_id"), 'I'},   {QStringLiteral("BEH_NR"), 'I'},
        {QStringLiteral("UDFOERT"), 'S'},      {QStringLiteral("DATO"), 'D'},
        {QStringLiteral("STADIUM"), 'S'},      {QStringLiteral("behtidnr"), 'S'},
        {QStringLiteral("supbeh"), 'S'},       {QStringLiteral("stadium1"), 'S'},
        {QStringLiteral("stadium2"), 'S'},     {QStringLiteral("dato1"), 'D'},
        {QStringLiteral("forsdos_id"), 'I'},   {QStringLiteral("forsdos_lsnnr"), 'S'},
        {QStringLiteral("forsdos_mgd"), 'F'},  {QStringLiteral("sekmid_id"), 'I'},
        {QStringLiteral("sekmid_lsnnr"), 'S'}, {QStringLiteral("sekmid_mgd"), 'F'}};
    // Turns each value into one text form, so stored values and values that went through JSON
    // compare equal. NULL, an absent value and empty text all become empty.
    auto canonical = [](char type, const QVariant& v) -> QString {
        if (!v.isValid() || v.isNull()) return QString();
        switch (type) {
        case 'I':
            // Integers are compared after rounding, so 7 and 7.0 both give "7".
            return QString::number(qRound64(v.toDouble()));
        case 'F':
            // Twelve significant digits absorb float noise: 2.5 and 2.50000000000001 both give
            // "2.5".
            return QString::number(v.toDouble(), 'g', 12);
        case 'D': {
            const QString s = v.toString().trimmed();
            QDateTime at = QDateTime::fromString(s, Qt::ISODateWithMs);
            // A date without a time reads as the start of that day. Text that parses neither way
            // is compared as it was sent.
            if (!at.isValid()) at = QDate::fromString(s.left(10), Qt::ISODate).startOfDay();
            return at.isValid() ? at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) : s;
        }
        default:
            return v.toString().trimmed();
        }
    };
    // A dose's or a specification's deletion leaves the time (and the dose) alone: only what goes counts.
    const qsizetype from = what == FbDeleted::Time ? 0 : what == FbDeleted::Dose ? 10 : 13;
    auto rowText = [&canonical, from](const std::function<QVariant(const QString&)>& value) {
        QStringList parts;
        for (qsizetype i = from; i < compared.size(); ++i)
            parts << canonical(compared.at(i).second, value(compared.at(i).first));
        // Fields are joined with the unit-separator control character, which keeps two fields from
        // running together into one.
        return parts.join(QChar(0x1f));
    };
    QStringList stored, shown;
    QSqlQuery q = Database::run(
        ctx.db,
        QStringLiteral("SELECT b.id AS forsbeh_id, b.BEH_NR, b.UDFOERT, b.DATO, b.STADIUM, b.behtidnr, (SELECT "
                       "l.supbeh FROM forsbeh_language l WHERE l.forsbeh_id = b.id AND l.languageid = "
                       ":ses_textLanguageId) AS supbeh, b.stadium1, b.stadium2, b.dato1, d.id AS forsdos_id, d.lsnnr "
                       "AS forsdos_lsnnr, d.mgd AS forsdos_mgd, s.id AS sekmid_id, s.lsnnr AS sekmid_lsnnr, s.mgd AS "
                       "sekmid_mgd FROM forsbeh b LEFT JOIN forsdos d ON d.forsbeh_id = b.id LEFT JOIN sekmid s ON "
                       "s.forsdos_id = d.id WHERE %1 = :b")
            .arg(what == FbDeleted::Time   ? QStringLiteral("b.id")
                 : what == FbDeleted::Dose ? QStringLiteral("d.id")
                                           : QStringLiteral("s.id")),
        {{QStringLiteral("b"), id}}, &ctx.session);
    // One line per joined row. A dose with two specifications gives two lines, so a specification
    // that someone added or removed in between changes the count.
    while (q.next())
        stored << rowText([&q](const QString& name) { return q.value(name); });
    const QJsonDocument doc = QJsonDocument::fromJson(seen.toUtf8());
    // Text that is not a JSON object counts as changed, so the deletion is refused.
    if (!doc.isObject()) return false;
    for (const QJsonValue& r : doc.object().value(QStringLiteral("rows")).toArray()) {
        const QJsonObject o = r.toObject();
        shown << rowText([&o](const QString& name) {
            for (auto it = o.begin(); it != o.end(); ++it)
                if (it.key().compare(name, Qt::CaseInsensitive) == 0) return it.value().toVariant();
            return QVariant();
        });
    }
    // Both lists are sorted, so only the set of rows and how often each occurs counts, not their
    // order.
    stored.sort();
    shown.sort();
    return stored == shown;
}

// A dose's or a specification's deletion: what the person saw (its rows, JSON) and, for a kept call,
// its mark last; done when a call with that mark was stored before (its answer was lost).
struct FbSeenDelete {
    QString rows, mark;
    bool done = false;
};

// Argument 1 counts as the rows the person saw only when it starts with "{". The mark is the last
// argument when one is sent beyond the id and those rows.
FbSeenDelete fbSeenDelete(MethodCall& c, const QString& kind)
{
    FbSeenDelete out;
    const QString second = c.args.value(1).toString();
    if (second.startsWith(u'{')) out.rows = second;
    // For example, (id, rows, mark) has 3 arguments, more than 2, so the mark is read. (id, mark)
    // has 2, more than 1. (id, rows) has no mark. Marks are cut to 64 characters.
    if (c.args.size() > (out.rows.isEmpty() ? 1 : 2)) out.mark = c.args.constLast().toString().left(64);
    out.done = kit::markedRow(c.ctx, out.mark, kind).isValid();
    return out;
}

// Copies time `from` as a new time of level `ledtxt` with its doses and specifications; the new id.
qint64 copyForsbeh(CallContext& ctx, qint64 from, qint64 ledtxt, const QString& origin)
{
    // The copy is numbered after the highest BEH_NR of the target level and gets status 'A',
    // UDFOERT 'Ja' and the given origin. The trial comes from the target level, not from the
    // source time.
    const BoundValues v{{QStringLiteral("f"), from}, {QStringLiteral("l"), ledtxt}, {QStringLiteral("o"), origin}};
    exec(ctx,
         QStringLiteral("INSERT INTO forsbeh (kardex_id, ledtxt_id, BEH_NR, status, UDFOERT, DATO, STADIUM, behtidnr, "
                        "stadium1, stadium2, dato1, oprind) SELECT l.kardex_id, l.id, (SELECT coalesce(max(BEH_NR), 0) "
                        "+ 1 FROM forsbeh WHERE ledtxt_id = l.id), 'A', 'Ja', b.DATO, b.STADIUM, b.behtidnr, "
                        "b.stadium1, b.stadium2, b.dato1, :o FROM forsbeh b, ledtxt l WHERE b.id = :f AND l.id = :l"),
         v);
    // The new time's id must be read right after its insert, before any later insert changes
    // last_insert_rowid.
    const qint64 fresh = scalar(ctx, QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
    exec(ctx,
         QStringLiteral("INSERT INTO forsbeh_language (forsbeh_id, supbeh, languageid) SELECT :n, supbeh, languageid "
                        "FROM forsbeh_language WHERE forsbeh_id = :f"),
         {{QStringLiteral("n"), fresh}, {QStringLiteral("f"), from}});
    // The language rows are copied first, so this only adds empty rows for selectable languages
    // the source time lacked.
    addForsbehLanguages(ctx, fresh);
    const QList<qint64> doses = kit::ids(
        ctx, QStringLiteral("SELECT id FROM forsdos WHERE forsbeh_id = :f ORDER BY id"), {{QStringLiteral("f"), from}});
    for (qint64 d : std::as_const(doses)) {
        exec(ctx,
             QStringLiteral("INSERT INTO forsdos (kardex_id, forsbeh_id, lsnnr, mgd, oprind) SELECT b.kardex_id, b.id, "
                            "d.lsnnr, d.mgd, :o FROM forsdos d, forsbeh b WHERE d.id = :d AND b.id = :n"),
             {{QStringLiteral("d"), d}, {QStringLiteral("n"), fresh}, {QStringLiteral("o"), origin}});
        // The new dose's id is read before its specifications are inserted. The specifications
        // copy their kardex_id from the source rows.
        const QVariant nd = scalar(ctx, QStringLiteral("SELECT last_insert_rowid()"));
        exec(ctx,
             QStringLiteral("INSERT INTO sekmid (kardex_id, forsdos_id, lsnnr, mgd, oprind) SELECT kardex_id, :nd, "
                            "lsnnr, mgd, :o FROM sekmid WHERE forsdos_id = :d ORDER BY id"),
             {{QStringLiteral("nd"), nd}, {QStringLiteral("d"), d}, {QStringLiteral("o"), origin}});
    }
    return fresh;
}

void registerTrialTreatmentMethods(Registry& r)
{
    // The factors with treatment levels (none until the design is approved).
    method(
        r, QStringLiteral("getFaktorCount"),
        [](MethodCall& c) {
            // Counts the distinct FAKNR values among the trial's levels. The count goes both into
            // argument 1 and into the answer.
            const qint64 k = argId(c, 0);
            AccessPolicy::requireVisibleTrial(c.ctx, k);
            const int n = scalar(c.ctx, QStringLiteral("SELECT count(DISTINCT FAKNR) FROM ledtxt WHERE kardex_id = :k"),
                                 {{QStringLiteral("k"), k}})
                              .toInt();
            setArg(c, 1, n);
            return QVariant(n);
        },
        1, 2);
    // A new time at the end of the level; its id is the answer (the caller deletes it by that id when the
    // user cancels).
    method(
        r, QStringLiteral("addForsbeh"),
        [](MethodCall& c) {
            const qint64 level = argId(c, 0);
            const qint64 k = writableRow(c.ctx, QStringLiteral("ledtxt"), level);
            const QString origin = AccessPolicy::measurementOrigin(c.ctx.session);
            // BEH_NR is one more than the level's highest number: a level holding 1, 2 and 4 gets
            // 5, and an empty level gets 1.
            exec(c.ctx,
                 QStringLiteral("INSERT INTO forsbeh (kardex_id, ledtxt_id, BEH_NR, status, UDFOERT, oprind) VALUES "
                                "(:k, :l, (SELECT coalesce(max(BEH_NR), 0) + 1 FROM forsbeh WHERE ledtxt_id = :l), "
                                "'A', 'Ja', :o)"),
                 {{QStringLiteral("k"), k}, {QStringLiteral("l"), level}, {QStringLiteral("o"), origin}});
            const QVariant fresh = scalar(c.ctx, QStringLiteral("SELECT last_insert_rowid()"));
            // Every selectable language gets an empty free-text row for the new time.
            addForsbehLanguages(c.ctx, fresh);
            return fresh;
        },
        1, 2);
    method(
        r, QStringLiteral("deleteForsbeh"),
        [](MethodCall& c) {
            const qint64 b = argId(c, 0);
            // The page sends what the person saw of the time, a kept call its mark last; a new time
            // the person cancels in its dialog goes by its id alone.
            const QString seen = c.args.value(1).toString().startsWith(u'{') ? c.args.value(1).toString() : QString();
            // With the seen rows present, the mark is the third argument; without them, it is the
            // second.
            const QString mark =
                c.args.size() > (seen.isEmpty() ? 1 : 2) ? c.args.constLast().toString().left(64) : QString();
            // A mark already recorded for a deletion answers at once, before the access check,
            // which would otherwise report the deleted time as stale.
            if (kit::markedRow(c.ctx, mark, QStringLiteral("forsbehdelete")).isValid()) return QVariant();
            // Write access is checked before the seen rows are compared, so a person who may not
            // write learns nothing about the stored values.
            writableRow(c.ctx, QStringLiteral("forsbeh"), b);
            if (!seen.isEmpty() && !fbStillAsSeen(c.ctx, FbDeleted::Time, b, seen))
                throw ServerMethodError(kit::text(
                    c.ctx, QStringLiteral("string.forsbehChangedMeanwhile"),
                    QStringLiteral("En anden bruger har ændret behandlingstiden, efter at du hentede den. Den er "
                                   "ikke slettet: se den, som den er gemt nu, før du sletter den.")));
            // A fertiliser sample that refers to the time blocks the deletion.
            if (scalar(c.ctx, QStringLiteral("SELECT count(*) FROM gp_proeve WHERE forsbeh_id = :b"),
                       {{QStringLiteral("b"), b}})
                    .toInt() > 0)
                throw ServerMethodError(kit::text(c.ctx, QStringLiteral("string.sampleOnTime"),
                                                  QStringLiteral("Behandlingstiden har en gødningsprøve; slet "
                                                                 "prøven først.")));
            // The rows and the mark go in one transaction, so a recorded mark always means the
            // time was deleted.
            return inTransaction(c.ctx, [&] {
                deleteForsbehRows(c.ctx, b);
                kit::recordMark(c.ctx, mark, QStringLiteral("forsbehdelete"), b);
                return QVariant();
            });
        },
        1, 3);
    // Registers one counting method per table. Each answers how many gp_proeve rows point at the
    // given row, after checking that the row's trial is visible.
    auto checkGp = [&r](const QString& name, const QString& table, const QString& column) {
        method(
            r, name,
            [table, column](MethodCall& c) {
                const qint64 id = argId(c, 0);
                AccessPolicy::requireVisibleTrial(c.ctx, trialOf(c.ctx, table, id));
                const int n = scalar(c.ctx, QStringLiteral("SELECT count(*) FROM gp_proeve WHERE %1 = :id").arg(column),
                                     {{QStringLiteral("id"), id}})
                                  .toInt();
                setArg(c, 1, n);
                return QVariant(n);
            },
            1, 2);
    };
    checkGp(QStringLiteral("checkGpForsbeh"), QStringLiteral("forsbeh"), QStringLiteral("forsbeh_id"));
    checkGp(QStringLiteral("checkGpForsdos"), QStringLiteral("forsdos"), QStringLiteral("forsdos_id"));
    checkGp(QStringLiteral("checkGpSekmid"), QStringLiteral("sekmid"), QStringLiteral("sekmid_id"));
    // A product under its parent row (a dose under a time, a specification under a dose); answers its id.
    auto addProduct = [&r](const QString& name, const QString& parent, const QString& table,
                           const QString& parentColumn) {
        method(
            r, name,
            [=](MethodCall& c) {
                const qint64 p = argId(c, 0);
                // A kept call sends its mark after the origin: a call whose answer was lost is
                // answered with the row it stored, never stored twice.
                const QString mark = c.args.size() > 3 ? c.args.constLast().toString().left(64) : QString();
                // The mark kind is the table name plus "add", for example "forsdosadd", so the two
                // product tables never share marks.
                const QString kind = table + QStringLiteral("add");
                if (const QVariant done = kit::markedRow(c.ctx, mark, kind); done.isValid()) return done;
                // The parent row decides the trial, and the new row takes that trial's kardex_id.
                const qint64 k = writableRow(c.ctx, parent, p);
                const QString code = c.args.value(1).toString().trimmed();
                // The product code is trimmed and must exist before the transaction starts.
                requireProduct(c.ctx, code);
                return inTransaction(c.ctx, [&] {
                    // The origin comes from the session, and the new id is both recorded against
                    // the mark and returned.
                    const qint64 fresh =
                        insert(c.ctx,
                               QStringLiteral("INSERT INTO %1 (kardex_id, %2, lsnnr, oprind) VALUES (:k, :p, :c, :o)")
                                   .arg(table, parentColumn),
                               {{QStringLiteral("k"), k},
                                {QStringLiteral("p"), p},
                                {QStringLiteral("c"), code},
                                {QStringLiteral("o"), AccessPolicy::measurementOrigin(c.ctx.session)}});
                    kit::recordMark(c.ctx, mark, kind, fresh);
                    return QVariant(fresh);
                });
            },
            2, 4);
    };
    addProduct(QStringLiteral("addForsdos"), QStringLiteral("forsbeh"), QStringLiteral("forsdos"),
               QStringLiteral("forsbeh_id"));
    method(
        r, QStringLiteral("deleteForsdos"),
        [](MethodCall& c) {
            const qint64 d = argId(c, 0);
            const FbSeenDelete seen = fbSeenDelete(c, QStringLiteral("forsdosdelete"));
            if (seen.done) return QVariant();
            // The check runs after the mark lookup, so a repeated call for a dose that is already
            // deleted answers quietly.
            writableRow(c.ctx, QStringLiteral("forsdos"), d);
            if (!seen.rows.isEmpty() && !fbStillAsSeen(c.ctx, FbDeleted::Dose, d, seen.rows))
                throw ServerMethodError(kit::text(
                    c.ctx, QStringLiteral("string.forsdosChangedMeanwhile"),
                    QStringLiteral("En anden bruger har ændret behandlingen, efter at du hentede den. Den er ikke "
                                   "slettet: se den, som den er gemt nu, før du sletter den.")));
            return inTransaction(c.ctx, [&] {
                // The dose's specifications go first, then the dose itself.
                exec(c.ctx, QStringLiteral("DELETE FROM sekmid WHERE forsdos_id = :d"), {{QStringLiteral("d"), d}});
                exec(c.ctx, QStringLiteral("DELETE FROM forsdos WHERE id = :d"), {{QStringLiteral("d"), d}});
                kit::recordMark(c.ctx, seen.mark, QStringLiteral("forsdosdelete"), d);
                return QVariant();
            });
        },
        1, 3);
    addProduct(QStringLiteral("addSekmid"), QStringLiteral("forsdos"), QStringLiteral("sekmid"),
               QStringLiteral("forsdos_id"));
    method(
        r, QStringLiteral("deleteSekmid"),
        [](MethodCall& c) {
            const qint64 s = argId(c, 0);
            const FbSeenDelete seen = fbSeenDelete(c, QStringLiteral("sekmiddelete"));
            if (seen.done) return QVariant();
            // A repeated call after a lost answer returns early, before this check, because the
            // row is already gone.
            writableRow(c.ctx, QStringLiteral("sekmid"), s);
            if (!seen.rows.isEmpty() && !fbStillAsSeen(c.ctx, FbDeleted::Spec, s, seen.rows))
                throw ServerMethodError(kit::text(
                    c.ctx, QStringLiteral("string.sekmidChangedMeanwhile"),
                    QStringLiteral("En anden bruger har ændret specificeringen af behandlingen, efter at du hentede "
                                   "den. Den er ikke slettet: se den, som den er gemt nu, før du sletter den.")));
            return inTransaction(c.ctx, [&] {
                exec(c.ctx, QStringLiteral("DELETE FROM sekmid WHERE id = :s"), {{QStringLiteral("s"), s}});
                kit::recordMark(c.ctx, seen.mark, QStringLiteral("sekmiddelete"), s);
                return QVariant();
            });
        },
        1, 3);
    // Date and stage onto every time of the trial with the same descriptive time and no date yet.
    method(
        r, QStringLiteral("copyBehdatoTobehtid"),
        [](MethodCall& c) {
            const qint64 b = argId(c, 0);
            writableRow(c.ctx, QStringLiteral("forsbeh"), b);
            // Copies the source time's date and stage onto other times of the same trial with the
            // same behtidnr, where IS lets NULL match NULL, and only onto times with no date whose
            // UDFOERT is not 'Nej'; a NULL UDFOERT is skipped too. The answer is how many times
            // changed.
            return QVariant(
                execCount(c.ctx,
                          QStringLiteral("UPDATE forsbeh SET DATO = s.DATO, STADIUM = s.STADIUM FROM (SELECT "
                                         "kardex_id, DATO, STADIUM, behtidnr FROM forsbeh WHERE id = :b) s WHERE "
                                         "forsbeh.kardex_id = s.kardex_id AND forsbeh.behtidnr IS s.behtidnr "
                                         "AND forsbeh.DATO IS NULL AND forsbeh.UDFOERT <> 'Nej' AND "
                                         "forsbeh.id <> :b"),
                          {{QStringLiteral("b"), b}}));
        },
        1, 1);
    // A copied time: as a new time of the level, or its date and stage onto the target time.
    method(
        r, QStringLiteral("pasteForsbeh"),
        [](MethodCall& c) {
            // Arguments are the target time, the target level, the source time, whether to paste
            // as a new time, and the mark.
            const qint64 target = argId(c, 0), level = argId(c, 1), from = argId(c, 2);
            const bool asNew = c.args.value(3).toBool();
            const QString mark = c.args.value(4).toString().left(64);
            // The mark counts only for pasting as a new time; the update path runs again each time
            // it is called.
            if (asNew) {
                const QVariant made = kit::markedRow(c.ctx, mark, QStringLiteral("forsbehpaste"));
                if (made.isValid()) return made;
            }
            // The source only has to be visible; the target level's trial has to be writable.
            AccessPolicy::requireVisibleTrial(c.ctx, trialOf(c.ctx, QStringLiteral("forsbeh"), from));
            const qint64 k = writableRow(c.ctx, QStringLiteral("ledtxt"), level);
            if (asNew) {
                return inTransaction(c.ctx, [&] {
                    const qint64 fresh =
                        copyForsbeh(c.ctx, from, level, AccessPolicy::measurementOrigin(c.ctx.session));
                    kit::recordMark(c.ctx, mark, QStringLiteral("forsbehpaste"), fresh);
                    return QVariant(fresh);
                });
            }
            // The check compares trials: the target time must belong to the same trial as the
            // level, not necessarily to that level.
            if (trialOf(c.ctx, QStringLiteral("forsbeh"), target) != k)
                throw ServerMethodError(kit::text(c.ctx, QStringLiteral("string.timeOfOtherLevel"),
                                                  QStringLiteral("Behandlingstiden hører ikke til forsøgsleddet.")));
            // Besides the date and stage, the target is set to done ('Ja'). The answer is the
            // target id.
            exec(c.ctx,
                 QStringLiteral("UPDATE forsbeh SET DATO = (SELECT DATO FROM forsbeh WHERE id = :f), STADIUM = (SELECT "
                                "STADIUM FROM forsbeh WHERE id = :f), UDFOERT = 'Ja' WHERE id = :t"),
                 {{QStringLiteral("f"), from}, {QStringLiteral("t"), target}});
            return QVariant(target);
        },
        4, 5);
}

// --- weekly plan -------------------------------------------------------------------------------

qint64 writableActivity(CallContext& ctx, qint64 id)
{
    // Resolves the activity to its trial and requires write access.
    return writableRow(ctx, QStringLiteral("aktivitet"), id);
}

// The activities of the shown unit and year still planned in a week before the current one.
QString lateActivitiesSql()
{
    // Only activities still 'Planlagt' whose date falls before this week's Monday, in the shown
    // unit and host year.
    return QStringLiteral("SELECT a.id, %1 AS d FROM aktivitet a JOIN kardex k ON k.id = a.kardex_id WHERE k.Tvk_Nr "
                          "= :tvk AND k.HOSTAAR = :year AND a.Status = 'Planlagt' AND %1 IS NOT NULL AND %1 < :monday")
        .arg(kAktivitetDate);
}

void registerWeeklyPlanMethods(Registry& r)
{
    // Activities for the measurement times and treatment times that have none yet.
    method(
        r, QStringLiteral("syncroniseBaseAktiviteter"),
        [](MethodCall& c) {
            // The unit comes from the session's shown unit, not from the call. A unit the person
            // may not write gets 0 and no change.
            const int unit = AccessPolicy::shownUnit(c.ctx);
            if (!AccessPolicy::mayWriteUnit(c.ctx.session, unit)) return QVariant(0);
            const BoundValues v{{QStringLiteral("tvk"), unit}, {QStringLiteral("year"), c.args.value(1).toString()}};
            return inTransaction(c.ctx, [&] {
                // One activity of type 'M' for each measurement time that has none yet. MtBet is
                // the norm 13 text of mtbetnr, or empty text.
                int n = execCount(
                    c.ctx,
                    QStringLiteral(
                        "INSERT INTO aktivitet (kardex_id, Maaltid, MtBet, Status, Stadium1, Dato1, Type, Tekst, "
                        "UgeFlyt) SELECT m.kardex_id, m.MAALTID, coalesce(n.lsnbet, ''), 'Planlagt', m.stadium1, "
                        "m.dato1, 'M', '', 0 FROM maaltid m JOIN kardex k ON k.id = m.kardex_id LEFT JOIN reg_norm n "
                        "ON n.norm = '13' AND n.lsnnr = m.mtbetnr WHERE k.Tvk_Nr = :tvk AND k.HOSTAAR = :year AND "
                        "NOT EXISTS (SELECT 1 FROM aktivitet a WHERE a.kardex_id = m.kardex_id AND a.Type = 'M' AND "
                        "a.Maaltid = m.MAALTID)"),
                    v);
                // One activity of type 'F' for each trial and descriptive time, with the lowest
                // BEH_NR, stadium1 and dato1 of its times. A group is skipped when the trial
                // already has an 'F' activity with the same text, and times without behtidnr are
                // left out.
                n += execCount(
                    c.ctx,
                    QStringLiteral(
                        "INSERT INTO aktivitet (kardex_id, Maaltid, MtBet, Status, Stadium1, Dato1, Type, Tekst, "
                        "UgeFlyt) SELECT b.kardex_id, min(b.BEH_NR), coalesce(n.lsnbet, ''), 'Planlagt', "
                        "min(b.stadium1), min(b.dato1), 'F', '', 0 FROM forsbeh b JOIN kardex k ON k.id = "
                        "b.kardex_id LEFT JOIN reg_norm n ON n.norm = '13' AND n.lsnnr = b.behtidnr WHERE "
                        "k.Tvk_Nr = :tvk AND k.HOSTAAR = :year AND b.behtidnr IS NOT NULL AND NOT EXISTS "
                        "(SELECT 1 FROM aktivitet a WHERE a.kardex_id = b.kardex_id AND a.Type = 'F' AND "
                        "a.MtBet = coalesce(n.lsnbet, '')) GROUP BY b.kardex_id, b.behtidnr"),
                    v);
                return QVariant(n);
            });
        },
        2, 2);
    // The label over the activities: the crop and the earliness its dates are moved by, in the user's language.
    method(
        r, QStringLiteral("getAfgroedeTidlighed"),
        [](MethodCall& c) {
            const qint64 k = argId(c, 0);
            AccessPolicy::requireVisibleTrial(c.ctx, k);
            // The crop name falls back from the session's language to Danish and then to the code.
            // The earliness is 1 to 5, and any other stored value reads as 3. Its label falls back
            // from the session's language to Danish.
            QSqlQuery q = Database::run(
                c.ctx.db,
                QStringLiteral(
                    "SELECT coalesce(t.lsnbet, n.lsnbet, k.AFGRNR), e.tidlighed, coalesce(s.text, d.text) FROM kardex "
                    "k LEFT JOIN norm01_text n ON n.lsnnr = k.AFGRNR AND n.languageid = 'da' LEFT JOIN norm01_text t "
                    "ON t.lsnnr = k.AFGRNR AND t.languageid = :ses_textLanguageId LEFT JOIN (SELECT tvk_nr, hostaar, "
                    "afgrnr, CASE WHEN tidlighed BETWEEN 1 AND 5 THEN tidlighed ELSE 3 END AS tidlighed FROM "
                    "basetidlighed) e ON e.afgrnr = k.AFGRNR AND e.tvk_nr = k.Tvk_Nr AND e.hostaar = k.HOSTAAR LEFT "
                    "JOIN language_strings s ON s.languageid = :ses_textLanguageId AND s.application_module = "
                    "'dlSetBasetidlighed' AND s.text_name = 'string.tidlighed' || e.tidlighed LEFT JOIN "
                    "language_strings d ON d.languageid = 'da' AND d.application_module = 'dlSetBasetidlighed' AND "
                    "d.text_name = 'string.tidlighed' || e.tidlighed WHERE k.id = :k"),
                {{QStringLiteral("k"), k}}, &c.ctx.session);
            QString text;
            // Without an earliness row for the crop, unit and host year, the text stays empty.
            if (q.next() && !q.value(1).isNull())
                text = QStringLiteral("%1: %2").arg(q.value(0).toString(), q.value(2).toString());
            setArg(c, 1, text);
            return QVariant(text);
        },
        1, 2);
    method(
        r, QStringLiteral("addAktivitet"),
        [](MethodCall& c) {
            const qint64 k = argId(c, 0);
            AccessPolicy::requireWritableTrial(c.ctx, k);
            // A free activity of type 'A'. Its text is cut to 110 characters, and the answer is
            // its new id.
            exec(c.ctx,
                 QStringLiteral("INSERT INTO aktivitet (kardex_id, MtBet, Status, Type, Tekst, UgeFlyt) VALUES (:k, "
                                ":t, 'Planlagt', 'A', '', 0)"),
                 {{QStringLiteral("k"), k}, {QStringLiteral("t"), c.args.value(1).toString().left(110)}});
            return scalar(c.ctx, QStringLiteral("SELECT last_insert_rowid()"));
        },
        2, 2);
    // dayOfWeek runs from Monday (1) to Sunday (7), so a Thursday moves back 3 days and a Sunday
    // back 6. The date is the server's local date.
    auto thisMonday = [] {
        const QDate today = QDate::currentDate();
        return today.addDays(1 - today.dayOfWeek()).toString(Qt::ISODate);
    };
    method(
        r, QStringLiteral("getAktivitiesNotDone"),
        [thisMonday](MethodCall& c) {
            // Argument 0 is the host year. The count goes both into argument 1 and into the
            // answer.
            const int n = scalar(c.ctx, QStringLiteral("SELECT count(*) FROM (%1)").arg(lateActivitiesSql()),
                                 {{QStringLiteral("tvk"), AccessPolicy::shownUnit(c.ctx)},
                                  {QStringLiteral("year"), c.args.value(0).toString()},
                                  {QStringLiteral("monday"), thisMonday()}})
                              .toInt();
            setArg(c, 1, n);
            return QVariant(n);
        },
        1, 2);
    // Moves each late activity by whole weeks into the current week.
    method(
        r, QStringLiteral("moveNotDoneAktivitetToNow"),
        [thisMonday](MethodCall& c) {
            // The unit check throws here, whereas syncroniseBaseAktiviteter quietly answers 0.
            const int unit = AccessPolicy::shownUnit(c.ctx);
            if (!AccessPolicy::mayWriteUnit(c.ctx.session, unit))
                throw ServerMethodError(AccessPolicy::rowRefusal(c.ctx.session, false, true, true));
            const QDate monday = QDate::fromString(thisMonday(), Qt::ISODate);
            return inTransaction(c.ctx, [&] {
                // The moves are collected first, because each UPDATE changes the date expression
                // that this query selects on.
                QSqlQuery q = Database::run(c.ctx.db, lateActivitiesSql(),
                                            {{QStringLiteral("tvk"), unit},
                                             {QStringLiteral("year"), c.args.value(0).toString()},
                                             {QStringLiteral("monday"), monday.toString(Qt::ISODate)}},
                                            &c.ctx.session);
                QList<QPair<qint64, int>> moves;
                while (q.next()) {
                    const QDate d = QDate::fromString(q.value(1).toString(), Qt::ISODate);
                    const QDate weekStart = d.addDays(1 - d.dayOfWeek());
                    // Both dates are Mondays, so the day difference divides by 7 exactly. An
                    // activity whose week began 21 days before this Monday moves 3 weeks.
                    moves.append({q.value(0).toLongLong(), int(weekStart.daysTo(monday) / 7)});
                }
                for (const auto& [id, weeks] : std::as_const(moves)) {
                    // Each activity's trial is checked on its own; one refusal throws and ends the
                    // transaction, so no activity is moved.
                    AccessPolicy::requireWritableTrial(c.ctx, trialOf(c.ctx, QStringLiteral("aktivitet"), id));
                    exec(c.ctx,
                         QStringLiteral("UPDATE aktivitet SET UgeFlyt = coalesce(UgeFlyt, 0) + :w WHERE id = :id"),
                         {{QStringLiteral("w"), weeks}, {QStringLiteral("id"), id}});
                }
                // The answer is the number of activities moved.
                return QVariant(int(moves.size()));
            });
        },
        1, 1);
    method(
        r, QStringLiteral("changeStatusAktivitet"),
        [](MethodCall& c) {
            const qint64 id = argId(c, 0);
            const QString status = c.args.value(1).toString();
            // Only 'Planlagt' and 'Udført' are accepted, and this is checked before access.
            if (status != QLatin1String("Planlagt") && status != QStringLiteral("Udført"))
                throw ServerMethodError(kit::text(c.ctx, QStringLiteral("string.unknownStatus"),
                                                  QStringLiteral("Status \"%1\" findes ikke."), {status.left(20)}));
            writableActivity(c.ctx, id);
            exec(c.ctx, QStringLiteral("UPDATE aktivitet SET Status = :s WHERE id = :id"),
                 {{QStringLiteral("s"), status}, {QStringLiteral("id"), id}});
            return QVariant();
        },
        2, 2);
    method(
        r, QStringLiteral("moveUgerAktivitet"),
        [](MethodCall& c) {
            const qint64 id = argId(c, 0);
            const int weeks = c.args.value(1).toInt();
            // The shift is limited to 104 weeks either way, and is checked before the row is read.
            if (weeks < -104 || weeks > 104)
                throw ServerMethodError(kit::text(c.ctx, QStringLiteral("string.tooManyWeeks"),
                                                  QStringLiteral("En aktivitet kan højst flyttes 104 uger.")));
            writableActivity(c.ctx, id);
            // The week and year the person's list showed: a row another person moved meanwhile is not
            // moved again on top of that move.
            if (c.args.size() >= 4) {
                // The current ISO week and year of the activity are compared with arguments 2 and
                // 3. An activity that has no date gives NULL, which never matches, so the move is
                // refused with the stale code.
                const QString thu = isoThursdaySql(kAktivitetDate);
                QSqlQuery q = Database::run(
                    c.ctx.db,
                    QStringLiteral("SELECT (CAST(strftime('%j', %1) AS INTEGER) - 1) / 7 + 1, CAST(strftime('%Y', %1) "
                                   "AS INTEGER) FROM aktivitet a WHERE a.id = :id")
                        .arg(thu),
                    {{QStringLiteral("id"), id}}, &c.ctx.session);
                const bool same = q.next() && !q.value(0).isNull() && q.value(0).toInt() == c.args.value(2).toInt() &&
                                  q.value(1).toInt() == c.args.value(3).toInt();
                if (!same)
                    throw ServerMethodError(
                        kit::text(c.ctx, QStringLiteral("string.aktivitetFlyttetAfAnden"),
                                  QStringLiteral("Aktiviteten er flyttet af en anden bruger, siden ugeplanen blev "
                                                 "vist. Den er ikke flyttet igen; ugeplanen viser nu, hvad der er "
                                                 "gemt.")),
                        kit::kStaleCode);
            }
            // The shift adds to any earlier shift, and a NULL UgeFlyt counts as 0.
            exec(c.ctx, QStringLiteral("UPDATE aktivitet SET UgeFlyt = coalesce(UgeFlyt, 0) + :w WHERE id = :id"),
                 {{QStringLiteral("w"), weeks}, {QStringLiteral("id"), id}});
            return QVariant();
        },
        2, 4);
    // The text of the measurement time (its parameters) or treatment time (its products) behind an activity.
    method(
        r, QStringLiteral("getEgenTekstMaalparm"),
        [](MethodCall& c) {
            const qint64 id = argId(c, 0);
            AccessPolicy::requireVisibleTrial(c.ctx, trialOf(c.ctx, QStringLiteral("aktivitet"), id));
            // Lists the parameters of the trial's measurement time whose MAALTID matches the
            // activity. Names come from norm 07, falling back to the code, and the joined text is
            // cut at 100 characters.
            const QString text =
                scalar(
                    c.ctx,
                    QStringLiteral("SELECT group_concat(coalesce(n.lsnbet, p.LSNNR), ', ') FROM aktivitet a JOIN "
                                   "maaltid m ON m.kardex_id = a.kardex_id AND m.MAALTID = a.Maaltid JOIN maalparm p "
                                   "ON p.maaltid_id = m.id LEFT JOIN reg_norm n ON n.norm = '07' AND n.lsnnr = "
                                   "p.LSNNR WHERE a.id = :id"),
                    {{QStringLiteral("id"), id}})
                    .toString()
                    .left(100);
            setArg(c, 1, text);
            return QVariant(text);
        },
        1, 2);
    method(
        r, QStringLiteral("getEgenTekstForsbeh"),
        [](MethodCall& c) {
            const qint64 id = argId(c, 0);
            AccessPolicy::requireVisibleTrial(c.ctx, trialOf(c.ctx, QStringLiteral("aktivitet"), id));
            // Lists the distinct products of the trial's times whose descriptive-time text equals
            // the activity's MtBet, joined with group_concat's default comma. Names come from
            // norms 03 to 06, falling back to the code.
            const QString text =
                scalar(c.ctx,
                       QStringLiteral("SELECT group_concat(DISTINCT coalesce(n.lsnnavn, d.lsnnr)) FROM aktivitet a "
                                      "JOIN forsbeh b ON b.kardex_id = a.kardex_id LEFT JOIN reg_norm t ON t.norm = "
                                      "'13' AND t.lsnnr = b.behtidnr JOIN forsdos d ON d.forsbeh_id = b.id LEFT JOIN "
                                      "reg_norm n ON n.lsnnr = d.lsnnr AND n.norm IN ('03', '04', '05', '06') WHERE "
                                      "a.id = :id AND coalesce(t.lsnbet, '') = coalesce(a.MtBet, '')"),
                       {{QStringLiteral("id"), id}})
                    .toString()
                    .left(100);
            setArg(c, 1, text);
            return QVariant(text);
        },
        1, 2);
}

} // namespace register_treatments_module
} // namespace

void registerRegisterTreatmentsModule(Registry& registry)
{
    using namespace register_treatments_module;
    // Registers the table providers, then the methods of the basic-treatment, trial-treatment and
    // weekly-plan pages.
    registerProviders(registry);
    registerBasicTreatmentMethods(registry);
    registerTrialTreatmentMethods(registry);
    registerWeeklyPlanMethods(registry);
}

} // namespace fennaro::appserver
