// The register's basic-data, notes and statistics pages and its small
// windows on the stand-in: pasting basic data, hosts and groups in use,
// crop earliness, contact persons, the partial and final classifications,
// the statistics documents and a simulated recalculation.
//
// Every method and statement that names a trial asks the access policy; unit
// rows check the unit against the session; language and country come from
// the session whatever the client sends.

#include "AccessPolicy.h"
#include "Database.h"
#include "ModuleKit.h"
#include "Modules.h"
#include "RemoteErrors.h"

#include <QSqlQuery>

namespace fennaro::appserver {
namespace {
namespace register_pages_module {

using remote::DatabaseError;
using remote::FieldType;
using remote::ServerMethodError;

// Registers the remote methods, one table provider and the SQL statements of the trial register
// with the Registry, under this module's name. registerRegisterPagesModule adds the methods, then
// the provider, then the statements. Handlers share only constants: each one gets the session, the
// database and the bound values, checks access through AccessPolicy, then reads or writes kardex
// and the tables around it. The recalculation and the readers of dates and documents work together
// through kardex.sidst_beregnet and sidst_udskrevet. A recalculation moves both times into the
// future, and the readers treat a future time as a calculation that is still running.
const QString kRdm = kit::moduleName(kit::Module::Register);

// A recalculation the server has been asked for finishes this many seconds later.
constexpr int kSimulatedCalculationSeconds = 3;
// The server's local time in the stored date-time form.
const QString kNowSql = QStringLiteral("strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime')");

using kit::setArg;

// Methods of this module.
constexpr kit::MethodsOf method{kit::Module::Register};

using kit::procedure;

// The unit of a host or group row; refused unless the session may write it.
void requireWritableUnitRow(CallContext& ctx, const QString& table, const QString& unitColumn, qint64 id)
{
    // The unit is read before any access test, so a missing row and a row of a unit the session
    // cannot see both raise the same "row gone" error.
    const QVariant unit = scalar(ctx, QStringLiteral("SELECT %1 FROM %2 WHERE id = :id").arg(unitColumn, table),
                                 {{QStringLiteral("id"), id}});
    // An invalid QVariant means no row has this id. Visibility is tested before write access, so a
    // hidden unit is never reported as only read-only.
    if (!unit.isValid() || !AccessPolicy::maySeeUnit(ctx.session, unit.toInt()))
        throw ServerMethodError(
            kit::text(ctx, QStringLiteral("string.rowGone"), QStringLiteral("Posten findes ikke længere.")));
    if (!AccessPolicy::mayWriteUnit(ctx.session, unit.toInt()))
        throw ServerMethodError(kit::text(ctx, QStringLiteral("string.otherUnitsData"),
                                          QStringLiteral("Du må ikke ændre data i denne forsøgsenhed.")));
}

// Hosts and groups: how many trials use one, and deleting it (the trials keep no reference to it).
void unitRowMethods(Registry& r, const QString& inUse, const QString& del, const QString& table,
                    const QString& unitColumn, const QString& kardexColumn)
{
    method(
        r, inUse,
        [table, unitColumn, kardexColumn](MethodCall& c) {
            const qint64 id = c.args.value(0).toLongLong();
            const QVariant unit =
                scalar(c.ctx, QStringLiteral("SELECT %1 FROM %2 WHERE id = :id").arg(unitColumn, table),
                       {{QStringLiteral("id"), id}});
            // A missing row or a row of a hidden unit counts as 0 uses, so the count tells nothing
            // about rows of other units.
            int n = 0;
            if (unit.isValid() && AccessPolicy::maySeeUnit(c.ctx.session, unit.toInt()))
                n = scalar(c.ctx, QStringLiteral("SELECT count(*) FROM kardex WHERE %1 = :id").arg(kardexColumn),
                           {{QStringLiteral("id"), id}})
                        .toInt();
            // The count goes back to the caller both in argument 1 and as the return value.
            setArg(c, 1, n);
            return QVariant(n);
        },
        1, 2);
    method(
        r, del,
        [table, unitColumn, kardexColumn](MethodCall& c) {
            const qint64 id = c.args.value(0).toLongLong();
            // Write access is checked before any counting, so a refused session learns nothing
            // about the trials that use the row.
            requireWritableUnitRow(c.ctx, table, unitColumn, id);
            // Trials of closed host years keep their reference: the row stays while they use it.
            const int locked =
                scalar(c.ctx,
                       QStringLiteral("SELECT count(*) FROM kardex WHERE %1 = :id AND CAST(HOSTAAR AS INTEGER) < :from")
                           .arg(kardexColumn),
                       {{QStringLiteral("id"), id}, {QStringLiteral("from"), AccessPolicy::editFromYear(c.ctx)}})
                    .toInt();
            // HOSTAAR is cast to an integer for the comparison. With editFromYear 2020 and two
            // trials of host year "2018" using the row, locked is 2. Argument 1 then gets the
            // message with "2" and nothing is deleted.
            if (locked > 0) {
                setArg(c, 1,
                       kit::text(c.ctx, QStringLiteral("string.usedInClosedYears"),
                                 QStringLiteral("Kan ikke slettes: %1 forsøg i låste høstår bruger den stadig."),
                                 {QString::number(locked)}));
                return QVariant();
            }
            QSqlDatabase db = c.ctx.db;
            // Clearing the kardex references and deleting the row form one transaction, so a
            // failure in either step leaves both tables as they were.
            if (!db.transaction()) throw DatabaseError(QStringLiteral("No transaction"));
            try {
                exec(c.ctx, QStringLiteral("UPDATE kardex SET %1 = NULL WHERE %1 = :id").arg(kardexColumn),
                     {{QStringLiteral("id"), id}});
                exec(c.ctx, QStringLiteral("DELETE FROM %1 WHERE id = :id").arg(table), {{QStringLiteral("id"), id}});
            } catch (...) {
                // Rolls back and rethrows the original exception, so the caller sees the real
                // database error.
                db.rollback();
                throw;
            }
            db.commit();
            // An empty argument 1 marks a successful delete, as against the message set when the
            // delete is refused.
            setArg(c, 1, QString());
            return QVariant();
        },
        1, 2);
}

void registerMethods(Registry& r)
{
    // Copies a trial's basic data onto another, crop and variety and the trial's own keys excepted.
    method(
        r, QStringLiteral("pasteGrundopl"),
        [](MethodCall& c) {
            const qint64 target = c.args.value(0).toLongLong();
            const qint64 source = c.args.value(1).toLongLong();
            // The target must be writable but the source only visible. Both checks run before the
            // self-copy shortcut, so even a copy onto itself needs write access.
            AccessPolicy::requireWritableTrial(c.ctx, target);
            AccessPolicy::requireVisibleTrial(c.ctx, source);
            if (target == source) return QVariant();
            static const char* const copied[] = {"EAFGRNR",      "ESORTNR",          "FORF",
                                                 "UTMZONE",      "EASTING",          "NORTHING",
                                                 "OmraadeId",    "offentlig",        "kommunenr",
                                                 "kommunenavn",  "GPSAltitudeMeter", "BarometicAltitudeMeter",
                                                 "FSTSKKR",      "forstsk",          "FSTSKKR_EFT",
                                                 "FORSTSK_EFT",  "TilskudstekstId",  "TilskudstekstLanguageId",
                                                 "tilskudstekst"};
            QStringList sets;
            // Each column gets its own scalar subquery on the source row, and all of them use the
            // one :source value. If no source row matched, every listed column would be set to
            // NULL.
            for (const char* col : copied)
                sets << QStringLiteral("%1 = (SELECT s.%1 FROM kardex s WHERE s.id = :source)").arg(QLatin1String(col));
            // Only the two ids are bound; the column names come from the fixed list above.
            exec(c.ctx, QStringLiteral("UPDATE kardex SET %1 WHERE id = :target").arg(sets.join(QStringLiteral(", "))),
                 {{QStringLiteral("source"), source}, {QStringLiteral("target"), target}});
            return QVariant();
        },
        2, 2);

    // forsvrt rows keep their unit in tvk_nr and are referenced from kardex.forsvrt_id.
    unitRowMethods(r, QStringLiteral("forsvrtInUse"), QStringLiteral("deleteForsvrt"), QStringLiteral("forsvrt"),
                   QStringLiteral("tvk_nr"), QStringLiteral("forsvrt_id"));
    // forsoegsgrupper rows keep their unit in Tvk_nr and are referenced from
    // kardex.forsoegsgruppe_id.
    unitRowMethods(r, QStringLiteral("forsoegsgruppeInUse"), QStringLiteral("deleteForsoegsgruppe"),
                   QStringLiteral("forsoegsgrupper"), QStringLiteral("Tvk_nr"), QStringLiteral("forsoegsgruppe_id"));

    // One earliness row per crop of the unit's trials of the year; new crops start "Normal" (3).
    method(
        r, QStringLiteral("syncroniseBaseTidlighed"),
        [](MethodCall& c) {
            const int unit = c.args.value(0).toInt();
            // The year is trimmed and then compared as text with HOSTAAR, so " 2023 " matches a
            // stored "2023".
            const QString year = c.args.value(1).toString().trimmed();
            // A unit the session cannot see is reported as not existing, with its number in the
            // message.
            if (!AccessPolicy::maySeeUnit(c.ctx.session, unit))
                throw ServerMethodError(kit::text(c.ctx, QStringLiteral("string.unitNotFound"),
                                                  QStringLiteral("Forsøgsenhed %1 findes ikke."),
                                                  {QString::number(unit)}));
            // A unit the session only reads gets nothing new; it sees what there is.
            if (!AccessPolicy::mayWriteUnit(c.ctx.session, unit)) return QVariant();
            // NOT EXISTS inserts only crops that have no row yet, and DISTINCT collapses repeated
            // crops, so repeating the call adds nothing. Trials with crops A, A and B, where a row
            // for B already exists, add one row for A with earliness 3. Trials with no AFGRNR are
            // skipped.
            exec(c.ctx,
                 QStringLiteral("INSERT INTO basetidlighed (tvk_nr, hostaar, afgrnr, tidlighed) SELECT DISTINCT "
                                ":unit, :year, k.AFGRNR, 3 FROM kardex k WHERE k.Tvk_Nr = :unit AND k.HOSTAAR = :year "
                                "AND k.AFGRNR IS NOT NULL AND NOT EXISTS (SELECT 1 FROM basetidlighed b WHERE "
                                "b.tvk_nr = :unit AND b.hostaar = :year AND b.afgrnr = k.AFGRNR)"),
                 {{QStringLiteral("unit"), unit}, {QStringLiteral("year"), year}});
            return QVariant();
        },
        2, 2);
}

void registerProviders(Registry& r)
{
    // Crop earliness of the shown unit and year: only the earliness is written, 1 to 5.
    TableSpec t;
    t.name = QStringLiteral("register.prvbasetidlighed");
    t.table = QStringLiteral("basetidlighed");
    // The unit, the year and the crop number together make up the row's key.
    const int key = remote::FlagKey | remote::FlagInWhere;
    t.columns = {{field(QStringLiteral("tvk_nr"), FieldType::Integer, 0, key), {}},
                 {field(QStringLiteral("hostaar"), FieldType::String, 4, key), {}},
                 {field(QStringLiteral("afgrnr"), FieldType::String, 6, key), {}},
                 {field(QStringLiteral("lsnbet"), FieldType::String, 60, remote::FlagReadOnly), {}},
                 {field(QStringLiteral("tidlighed"), FieldType::Integer), {}}};
    t.scope = RowScope::unit(QStringLiteral("tvk_nr"));
    // Rows can only be updated, never added or removed here; syncroniseBaseTidlighed is the method
    // that creates them.
    t.insertsAndDeletes = false;
    t.writeCheck = AccessPolicy::writeRefusal;
    // The name falls back from the session's language to 'da' and then to the crop number itself.
    // A stored earliness outside 1 to 5, or NULL, reads as 3, so a stored 7 shows as 3. Rows are
    // sorted by the name as shown.
    t.selectSql =
        QStringLiteral("SELECT t.tvk_nr, t.hostaar, t.afgrnr, coalesce(n.lsnbet, d.lsnbet, t.afgrnr) AS lsnbet, "
                       "CASE WHEN t.tidlighed BETWEEN 1 AND 5 THEN t.tidlighed ELSE 3 END AS tidlighed FROM "
                       "basetidlighed t LEFT JOIN norm01_text n ON n.lsnnr = t.afgrnr AND n.languageid = "
                       ":ses_textLanguageId LEFT JOIN norm01_text d ON d.lsnnr = t.afgrnr AND d.languageid = 'da' "
                       "WHERE t.tvk_nr = %1 AND t.hostaar = :phostaar AND {scope} ORDER BY lsnbet")
            .arg(AccessPolicy::shownUnitSql());
    r.addTable(t);
    r.addProvider({kRdm, QStringLiteral("prvBasetidlighed"), ProviderEntry::Kind::Table, t.name});
}

// A statement naming a trial the session must see.
StatementEntry visibleTrialStatement(const QString& text, const QString& sql, const QList<FieldDesc>& fields)
{
    StatementEntry e;
    e.text = text;
    e.sql = sql;
    e.fields = fields;
    // The handler reads the id under the lower-case key kardexid, as every handler here does. sql
    // and fields are captured by value because the entry outlives this function.
    e.handler = [sql, fields](StatementCall& c) {
        // The access check runs before the select, so a hidden trial never reaches the query.
        AccessPolicy::refuseHiddenTrial(c.ctx, c.values.value(QStringLiteral("kardexid")).toLongLong());
        return Database::select(c.ctx.db, sql, c.values, &c.ctx.session, fields);
    };
    return e;
}

void registerStatements(Registry& r)
{
    // A calculation runs until its times lie in the past: both stay empty meanwhile.
    r.addStatement(visibleTrialStatement(
        QStringLiteral("SELECT dbo.fnGetKardexSidstBeregnetDateTime(:kardexId)"),
        QStringLiteral("SELECT (SELECT CASE WHEN sidst_beregnet > %1 THEN NULL ELSE sidst_beregnet END FROM kardex "
                       "WHERE id = :kardexId) AS Result")
            .arg(kNowSql),
        {field(QStringLiteral("Result"), FieldType::DateTime)}));
    r.addStatement(visibleTrialStatement(
        QStringLiteral("SELECT dbo.fnGetKardexSidstUdskrevetDateTime(:kardexId)"),
        QStringLiteral("SELECT (SELECT CASE WHEN sidst_udskrevet > %1 THEN NULL ELSE sidst_udskrevet END FROM kardex "
                       "WHERE id = :kardexId) AS Result")
            .arg(kNowSql),
        {field(QStringLiteral("Result"), FieldType::DateTime)}));

    StatementEntry calc = procedure(QStringLiteral("pcvl_ManuelBeregnKardex"), {QStringLiteral("kardexId")});
    calc.handler = [](StatementCall& c) {
        const qint64 id = c.values.value(QStringLiteral("kardexid")).toLongLong();
        // Only a session that may write the trial can start a recalculation.
        AccessPolicy::requireWritableTrial(c.ctx, id);
        // The time is written in the same form as kNowSql, plus 3 seconds, so the date readers and
        // the document reader treat both times as pending for those 3 seconds.
        const QString ready = QStringLiteral("strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime', '+%1 seconds')")
                                  .arg(kSimulatedCalculationSeconds);
        exec(c.ctx,
             QStringLiteral("UPDATE kardex SET sidst_beregnet = %1, sidst_udskrevet = %1 WHERE id = :id").arg(ready),
             {{QStringLiteral("id"), id}});
        // The recalculation returns an empty result set.
        return ResultSet();
    };
    r.addStatement(calc);

    // The partial classifications a trial can have, in the session's language, with the trial's own marked.
    StatementEntry delklas =
        procedure(QStringLiteral("pcvl_KardexDelKlassifikationer"),
                  {QStringLiteral("kardexId"), QStringLiteral("languageId"), QStringLiteral("countryId")}, QString(),
                  {field(QStringLiteral("KardexDelKlassifikationerId"), FieldType::Integer),
                   field(QStringLiteral("DelKlasDisplayText"), FieldType::String, 100),
                   field(QStringLiteral("DelKlasTypeId"), FieldType::Integer),
                   field(QStringLiteral("SlutKlasLsnNr"), FieldType::String, 6)});
    // Every delklas_type is listed, and the LEFT JOIN leaves KardexDelKlassifikationerId NULL for
    // types the trial lacks. The client's languageId and countryId are not used. The text falls
    // back from the session's language to 'da' and then to ''. Ties in sortering are ordered by
    // type_id.
    delklas.handler = [fields = delklas.fields](StatementCall& c) {
        AccessPolicy::requireVisibleTrial(c.ctx, c.values.value(QStringLiteral("kardexid")).toLongLong());
        return Database::select(
            c.ctx.db,
            QStringLiteral("SELECT k.id AS KardexDelKlassifikationerId, coalesce(t.display_text, d.display_text, "
                           "'') AS DelKlasDisplayText, y.type_id AS DelKlasTypeId, y.slutklas_lsnnr AS "
                           "SlutKlasLsnNr FROM delklas_type y LEFT JOIN kardex_delklas k ON k.type_id = y.type_id "
                           "AND k.kardex_id = :kardexid LEFT JOIN delklas_type_text t ON t.type_id = y.type_id AND "
                           "t.languageid = :ses_textLanguageId LEFT JOIN delklas_type_text d ON d.type_id = "
                           "y.type_id AND d.languageid = 'da' ORDER BY y.sortering, y.type_id"),
            c.values, &c.ctx.session, fields);
    };
    r.addStatement(delklas);

    StatementEntry save = procedure(QStringLiteral("pcvl_KardexDelKlasSave"),
                                    {QStringLiteral("kardexId"), QStringLiteral("typeId"), QStringLiteral("on")});
    save.handler = [](StatementCall& c) {
        const qint64 id = c.values.value(QStringLiteral("kardexid")).toLongLong();
        AccessPolicy::requireWritableTrial(c.ctx, id);
        const int type = c.values.value(QStringLiteral("typeid")).toInt();
        // An unknown type id raises a localised error before anything is written.
        if (!scalar(c.ctx, QStringLiteral("SELECT 1 FROM delklas_type WHERE type_id = :t"),
                    {{QStringLiteral("t"), type}})
                 .isValid())
            throw DatabaseError(kit::text(c.ctx, QStringLiteral("string.unknownPartClass"),
                                          QStringLiteral("Delklassifikation %1 findes ikke."),
                                          {QString::number(type)}));
        const BoundValues v{{QStringLiteral("id"), id}, {QStringLiteral("t"), type}};
        // A nonzero "on" attaches the type, and zero or a missing value detaches it. INSERT OR
        // IGNORE skips a row that would break a constraint, and deleting an absent pair changes
        // nothing.
        if (c.values.value(QStringLiteral("on")).toInt() != 0)
            exec(c.ctx, QStringLiteral("INSERT OR IGNORE INTO kardex_delklas (kardex_id, type_id) VALUES (:id, :t)"),
                 v);
        else
            exec(c.ctx, QStringLiteral("DELETE FROM kardex_delklas WHERE kardex_id = :id AND type_id = :t"), v);
        return ResultSet();
    };
    r.addStatement(save);

    // Returns the trial's stored klasnr after the visibility check, or NULL when that column is
    // empty.
    r.addStatement(
        visibleTrialStatement(QStringLiteral("SELECT dbo.fnGetKardexSlutKlassifikationLsnNr(:kardexId)"),
                              QStringLiteral("SELECT (SELECT klasnr FROM kardex WHERE id = :kardexId) AS Result"),
                              {field(QStringLiteral("Result"), FieldType::String, 6)}));
    // The text of a final classification in the session's language (the language the client names is not needed).
    StatementEntry slut;
    slut.text = QStringLiteral("SELECT dbo.fnGetSlutKlassifikationLsnBet(:lsnnr, :languageId)");
    // Falls back from the session's language to 'da' and then to lsnnr itself, so a number with no
    // stored text comes back unchanged.
    slut.sql = QStringLiteral("SELECT coalesce((SELECT lsnbet FROM slutklas_text WHERE lsnnr = :lsnnr AND languageid = "
                              ":ses_textLanguageId), (SELECT lsnbet FROM slutklas_text WHERE lsnnr = :lsnnr AND "
                              "languageid = 'da'), :lsnnr) AS Result");
    slut.fields = {field(QStringLiteral("Result"), FieldType::String, 60)};
    r.addStatement(slut);

    // The statistics documents of a trial: the revision plot (1) and the calculation log (2).
    auto document = [&r](const QString& proc, int type) {
        StatementEntry e = procedure(proc, {QStringLiteral("kardexId")}, QString(),
                                     {field(QStringLiteral("FileExt"), FieldType::String, 10),
                                      field(QStringLiteral("DocumentData"), FieldType::Blob)});
        e.handler = [type, fields = e.fields](StatementCall& c) {
            AccessPolicy::requireVisibleTrial(c.ctx, c.values.value(QStringLiteral("kardexid")).toLongLong());
            // The bound values are copied, so doctype is added without changing the caller's
            // values.
            BoundValues v = c.values;
            v.insert(QStringLiteral("doctype"), type);
            // A document of a calculation still running is not there yet.
            return Database::select(
                c.ctx.db,
                QStringLiteral("SELECT d.FileExt, d.DocumentData FROM kardex_dokument d JOIN kardex k ON k.id = "
                               "d.kardex_id WHERE d.kardex_id = :kardexid AND d.doc_type = :doctype AND "
                               "(k.sidst_udskrevet IS NULL OR k.sidst_udskrevet <= %1)")
                    .arg(kNowSql),
                v, &c.ctx.session, fields);
        };
        r.addStatement(e);
    };
    document(QStringLiteral("pcvl_GetKardexSASODS_Proc"), 1);
    document(QStringLiteral("pcvl_GetKardexSASBeregningLogText_Proc"), 2);

    // The persons of the trial section users may contact, of the session's country.
    StatementEntry kontakt;
    kontakt.text = QStringLiteral("select * from pcvl_kontaktpersoner_view");
    // The country comes from the session's :ses_countryId, never from the client. Ties in
    // sortering are ordered by name.
    kontakt.sql = QStringLiteral("SELECT navn, telefon, e_mail FROM kontaktpersoner WHERE countryId = :ses_countryId "
                                 "ORDER BY sortering, navn");
    kontakt.fields = {field(QStringLiteral("navn"), FieldType::String, 60),
                      field(QStringLiteral("telefon"), FieldType::String, 20),
                      field(QStringLiteral("e_mail"), FieldType::String, 80)};
    r.addStatement(kontakt);
}

} // namespace register_pages_module
} // namespace

void registerRegisterPagesModule(Registry& registry)
{
    using namespace register_pages_module;
    // All three calls add to the same registry under this module.
    registerMethods(registry);
    registerProviders(registry);
    registerStatements(registry);
}

} // namespace fennaro::appserver
