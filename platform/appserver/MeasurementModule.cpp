// The register's measurement commands that the terminal exchange does not
// already answer: copying one parameter onto another and emptying a
// parameter's values. Both name a trial through their parameters and ask the
// access policy first.

#include "AccessPolicy.h"
#include "AppServer.h"
#include "Database.h"
#include "ModuleKit.h"
#include "Modules.h"
#include "RemoteErrors.h"

#include <QSqlQuery>

namespace fennaro::appserver {
namespace {
namespace measurement_module {

using remote::DatabaseError;
const QString kRdm = kit::moduleName(kit::Module::Register);

// Methods of this module.
constexpr kit::MethodsOf method{kit::Module::Register};

// Indexed by level number minus one: 1 gives forsmaal, 2 ledmaal, 3 parcmaal. DeleteMaalinger
// picks its table by this order, so reordering changes which table a level empties.
const char* const kValueTables[] = {"forsmaal", "ledmaal", "parcmaal"};

} // namespace measurement_module
} // namespace

// Resolves a parameter id to its trial's kardex_id so the access checks can be asked about the
// trial.
qint64 trialOfParm(CallContext& ctx, qint64 parmId)
{
    using namespace measurement_module;
    const QVariant k =
        scalar(ctx, QStringLiteral("SELECT kardex_id FROM maalparm WHERE id = :id"), {{QStringLiteral("id"), parmId}});
    // An id with no maalparm row gives an invalid QVariant and is refused with the parameterGone
    // text, instead of reading as trial 0.
    if (!k.isValid())
        throw remote::DatabaseError(kit::text(ctx, QStringLiteral("string.parameterGone"),
                                              QStringLiteral("Måleparameteren findes ikke længere.")));
    return k.toLongLong();
}

// Returns an empty string when no other parameter of the same measurement time has this LSNNR,
// otherwise the refusal text. self is excluded so saving a row does not refuse itself: with rows
// 10 and 11 both on maaltid 7 and the same LSNNR, a call with self 10 finds 11 and refuses.
QString maalparmTwiceRefusal(CallContext& ctx, qint64 maaltidId, const QString& lsnnr, qint64 self)
{
    using namespace measurement_module;
    const QVariant other =
        scalar(ctx,
               QStringLiteral("SELECT 1 FROM maalparm WHERE maaltid_id = :t AND LSNNR = :l AND id <> "
                              ":s"),
               {{QStringLiteral("t"), maaltidId}, {QStringLiteral("l"), lsnnr}, {QStringLiteral("s"), self}});
    if (!other.isValid()) return {};
    return kit::text(ctx, QStringLiteral("string.maalparmToGange"),
                     QStringLiteral("Du kan ikke oprette samme måleparameter to gange i samme måletid."));
}

// Refuses only where value rows already exist in a table of another level: NIVEAU's first letter
// must be P for parcmaal, L for ledmaal and F for forsmaal. NIVEAU 'Parcel' with ledmaal rows
// refuses; an empty NIVEAU refuses as soon as any value row exists.
QString maalparmLevelRefusal(CallContext& ctx, const QVariantMap& row)
{
    using namespace measurement_module;
    // Checked on the row as written: value rows of another level than the one it now has.
    const QVariant mismatch = scalar(
        ctx,
        QStringLiteral("SELECT 1 FROM maalparm m WHERE m.id = :id AND ((substr(m.NIVEAU, 1, 1) <> 'P' AND EXISTS "
                       "(SELECT 1 FROM parcmaal v WHERE v.maalparm_id = m.id)) OR (substr(m.NIVEAU, 1, 1) <> 'L' AND "
                       "EXISTS (SELECT 1 FROM ledmaal v WHERE v.maalparm_id = m.id)) OR (substr(m.NIVEAU, 1, 1) <> 'F' "
                       "AND EXISTS (SELECT 1 FROM forsmaal v WHERE v.maalparm_id = m.id)))"),
        {{QStringLiteral("id"), row.value(QStringLiteral("id"))}});
    if (!mismatch.isValid()) return {};
    return kit::text(ctx, QStringLiteral("string.niveauEfterAktivering"),
                     QStringLiteral("Måleparametrens niveau kan ikke skiftes, for den er aktiveret."));
}

// Both methods are registered under the register module's name through method, with fixed argument
// counts of three and two.
void registerMeasurementModule(Registry& r)
{
    using namespace measurement_module;
    // copyMaalparm(source id, target id, include values): date, stage and area, and with the values
    // also the value rows (matched by plot or level, the target's own rows replaced).
    method(
        r, QStringLiteral("copyMaalparm"),
        [](MethodCall& c) {
            const qint64 from = c.args.value(0).toLongLong();
            const qint64 to = c.args.value(1).toLongLong();
            const bool values = c.args.value(2).toBool();
            // Both ids are resolved before anything is written, so a vanished source or target is
            // refused first; the source needs only to be visible, the target writable.
            const qint64 fromTrial = trialOfParm(c.ctx, from);
            AccessPolicy::requireVisibleTrial(c.ctx, fromTrial);
            AccessPolicy::requireWritableTrial(c.ctx, trialOfParm(c.ctx, to));
            // Without this, the deletes below would empty the target and the inserts would then
            // copy from those same emptied rows, so a copy onto itself would lose every value.
            if (from == to)
                throw DatabaseError(kit::text(c.ctx, QStringLiteral("string.copyOntoItself"),
                                              QStringLiteral("En måleparameter kan ikke kopieres til sig selv.")));
            // A parameter approved since the person's tree was read keeps what it holds.
            const QString approved = AccessPolicy::approvedMeasurementRefusal(c.ctx, to);
            if (!approved.isEmpty()) throw DatabaseError(approved);
            const BoundValues v{{QStringLiteral("f"), from}, {QStringLiteral("t"), to}};
            // Each column is copied through its own subselect, all in one statement, so the three
            // values come from the same source row.
            exec(c.ctx,
                 QStringLiteral("UPDATE maalparm SET DATO = (SELECT DATO FROM maalparm WHERE id = :f), STADIUM = "
                                "(SELECT STADIUM FROM maalparm WHERE id = :f), MAALFLAD = (SELECT MAALFLAD FROM "
                                "maalparm WHERE id = :f) WHERE id = :t"),
                 v);
            // Date and stage alone leave the target carried out as it is; with the values it takes the
            // source's state as well.
            if (!values) return QVariant();
            exec(c.ctx,
                 QStringLiteral("UPDATE maalparm SET UDFOERT = (SELECT UDFOERT FROM maalparm WHERE id = :f) WHERE id = "
                                ":t"),
                 v);
            // The status is read and bound on its own; the source row exists, since trialOfParm
            // found it above.
            const int status = scalar(c.ctx, QStringLiteral("SELECT MP_STATUS FROM maalparm WHERE id = :f"),
                                      {{QStringLiteral("f"), from}})
                                   .toInt();
            exec(c.ctx, QStringLiteral("UPDATE maalparm SET MP_STATUS = :s WHERE id = :t"),
                 {{QStringLiteral("s"), status}, {QStringLiteral("t"), to}});
            // All three value tables are emptied for the target, whatever its level, so afterwards
            // it holds exactly the source's rows.
            exec(c.ctx, QStringLiteral("DELETE FROM forsmaal WHERE maalparm_id = :t"), v);
            exec(c.ctx, QStringLiteral("DELETE FROM ledmaal WHERE maalparm_id = :t"), v);
            exec(c.ctx, QStringLiteral("DELETE FROM parcmaal WHERE maalparm_id = :t"), v);
            exec(c.ctx,
                 QStringLiteral("INSERT INTO forsmaal (maalparm_id, VAERDI) SELECT :t, VAERDI FROM forsmaal "
                                "WHERE maalparm_id = :f"),
                 v);
            exec(c.ctx,
                 QStringLiteral("INSERT INTO ledmaal (maalparm_id, VAERDI, LF1, LF2, LF3, LF4) SELECT :t, VAERDI, LF1, "
                                "LF2, LF3, LF4 FROM ledmaal WHERE maalparm_id = :f"),
                 v);
            // outlayer is set to 0 on every copied plot row rather than taken from the source.
            exec(c.ctx,
                 QStringLiteral("INSERT INTO parcmaal (maalparm_id, INTNR, VAERDI, outlayer, UdenVaernNr) SELECT :t, "
                                "INTNR, VAERDI, 0, UdenVaernNr FROM parcmaal WHERE maalparm_id = :f"),
                 v);
            return QVariant();
        },
        3, 3);
    // DeleteMaalinger(parameter id, level number): the values go; the parameter is created again (status 0), or
    // stays not carried out (4) when it is marked so.
    method(
        r, QStringLiteral("DeleteMaalinger"),
        [](MethodCall& c) {
            const qint64 p = c.args.value(0).toLongLong();
            const int level = c.args.value(1).toInt();
            AccessPolicy::requireWritableTrial(c.ctx, trialOfParm(c.ctx, p));
            // Approved since the person's page was read: its values stay.
            const QString approved = AccessPolicy::approvedMeasurementRefusal(c.ctx, p);
            if (!approved.isEmpty()) throw DatabaseError(approved);
            // Checked only after the access and approval checks; level 4 is refused with %1 filled
            // by "4".
            if (level < 1 || level > 3)
                throw DatabaseError(kit::text(c.ctx, QStringLiteral("string.levelNumber"),
                                              QStringLiteral("Niveau %1 er ikke 1, 2 eller 3."),
                                              {QString::number(level)}));
            // The table name comes from kValueTables, never from the caller, so only those three
            // names are formatted into the SQL.
            exec(c.ctx,
                 QStringLiteral("DELETE FROM %1 WHERE maalparm_id = :p").arg(QLatin1String(kValueTables[level - 1])),
                 {{QStringLiteral("p"), p}});
            // Any other UDFOERT value, a null included, gives status 0, since the CASE comparison
            // is then not true.
            exec(c.ctx,
                 QStringLiteral("UPDATE maalparm SET MP_STATUS = CASE WHEN UDFOERT = 'Nej' THEN 4 ELSE 0 END WHERE id "
                                "= :p"),
                 {{QStringLiteral("p"), p}});
            return QVariant();
        },
        2, 2);
}

} // namespace fennaro::appserver

namespace fennaro::appserver {

// Benchmarks (--test-hooks only): a trial of a large unit with plots plots and params activated plot-level
// parameters in one measurement time, their value rows empty. Answers the trial id.
void registerMeasurementTestHooks(Registry& r)
{
    using namespace measurement_module;
    // Built by hand rather than through method, and it takes exactly four arguments.
    MethodEntry m;
    m.name = QStringLiteral("testMakeMeasurementTrial");
    m.minArgs = 4;
    m.maxArgs = 4;
    m.call = [](MethodCall& c) {
        const int tvk = c.args.value(0).toInt();
        const QString year = c.args.value(1).toString();
        const int plots = c.args.value(2).toInt();
        const int params = c.args.value(3).toInt();
        // Out-of-range arguments are refused before any write: tvk at least 90, plots 1 to 100000,
        // params 1 to 200.
        if (tvk < 90 || plots < 1 || plots > 100000 || params < 1 || params > 200)
            throw remote::ServerMethodError(QStringLiteral("testMakeMeasurementTrial: bad arguments"));
        const BoundValues v{{QStringLiteral("tvk"), tvk},
                            {QStringLiteral("year"), year},
                            {QStringLiteral("n"), plots},
                            {QStringLiteral("m"), params}};
        // OR IGNORE leaves an existing row with a conflicting key as it is, so a later call can
        // reuse the unit.
        exec(c.ctx,
             QStringLiteral("INSERT OR IGNORE INTO trivelsksenheder (tvk_nr, tvk_navn, countryId) VALUES (:tvk, "
                            "'Benchmark-enhed', 'DK')"),
             v);
        // PLANNR joins '099999' with the year's third and fourth characters, so year "2025" gives
        // "09999925"; ANTGENT is plots divided by ten in whole numbers, so 25 plots give 2.
        exec(c.ctx,
             QStringLiteral("INSERT INTO kardex (Tvk_Nr, HOSTAAR, egetnr, PLANNR, LBNR, TITEL, AFGRNR, DESIGNOP, "
                            "DES_GODK, FAKTOR1, FAKTOR2, FORSNR, ANTGENT, plan_owner_tvk) VALUES (:tvk, :year, 9999, "
                            "'099999' || substr(:year, 3, 2), '001', 'Måleforsøg', '1', 'Ja', 'Ja', 10, 1, 'BLOK', "
                            ":n / 10, :tvk)"),
             v);
        // Must be read before the next insert, which would change last_insert_rowid.
        const qint64 k = scalar(c.ctx, QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
        BoundValues kv = v;
        kv.insert(QStringLiteral("k"), k);
        // The recursive CTE yields i from 1 to plots; plot 23 gets RK and GENT 3 from (23-1)/10+1
        // and LF1 3 from (23-1)%10+1.
        exec(c.ctx,
             QStringLiteral("WITH RECURSIVE g(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM g WHERE i < :n) "
                            "INSERT INTO design (kardex_id, RK, PARCNR, GENT, INTNR, RUTENR, LF1, LF2, LF3, LF4, "
                            "PARCTYPE, DELBLOK, UdenVaernNr) SELECT :k, (i - 1) / 10 + 1, i, (i - 1) / 10 + 1, i, i, "
                            "(i - 1) % 10 + 1, 0, 0, 0, 'ALM', 0, i FROM g"),
             kv);
        exec(c.ctx,
             QStringLiteral("INSERT INTO maaltid (kardex_id, MAALTID, stadium1, MAAL_OPR) VALUES (:k, 'C01', "
                            "'89', 'C')"),
             kv);
        // The measurement time's id is read here, again before the next insert.
        const qint64 t = scalar(c.ctx, QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
        kv.insert(QStringLiteral("t"), t);
        exec(c.ctx,
             QStringLiteral("WITH RECURSIVE g(j) AS (SELECT 1 UNION ALL SELECT j + 1 FROM g WHERE j < :m) "
                            "INSERT INTO maalparm (kardex_id, maaltid_id, NIVEAU, LSNNR, DATO, UDFOERT, STADIUM, "
                            "MP_OK, MP_STATUS, MAAL_OPR, HT_STATUS, BeregnTypeId, DefaultBeregnTypeId) SELECT :k, :t, "
                            "'Parcel', '075001', '2025-08-01T00:00:00.000', 'Ja', '89', 'Nej', 1, 'C', 0, 1, 1 FROM g"),
             kv);
        // Writes one value row per parameter per plot of the trial, VAERDI left unset: the largest
        // call makes 200 × 100000 = 20 million rows.
        exec(c.ctx,
             QStringLiteral("INSERT INTO parcmaal (maalparm_id, INTNR, outlayer, UdenVaernNr) SELECT p.id, d.INTNR, 0, "
                            "d.UdenVaernNr FROM maalparm p JOIN design d ON d.kardex_id = p.kardex_id WHERE "
                            "p.kardex_id = :k ORDER BY p.id, d.INTNR"),
             kv);
        // The kardex id is the trial id the caller is given.
        return QVariant(k);
    };
    r.addMethod(m);
}

} // namespace fennaro::appserver
