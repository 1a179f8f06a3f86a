// The plan's measurement times and parameters on "rdmMidasTrialPlan": the two
// providers the measurement page reads (with the texts and counts its tree and
// grid show) and the structural methods: add, delete, copy and move times and
// parameters. The server numbers the times: a time code is its origin letter and
// its place in the plan (P01, P02, ...), renumbered after every change of order.
//
// Every method finds the plan of what it names and asks the access policy
// (requireWritablePlan); the providers reach their plan through RowScope.

#include "AccessPolicy.h"
#include "AppServer.h"
#include "Database.h"
#include "ModuleKit.h"
#include "Modules.h"
#include "RemoteErrors.h"
#include "TrialPlanParts.h"

#include <QSqlError>
#include <QSqlQuery>

namespace fennaro::appserver {
namespace {
namespace trial_plan_measurements_module {

using remote::DatabaseError;
using remote::ServerMethodError;

const QString kRdm = kit::moduleName(kit::Module::TrialPlan);

using kit::ids;
using trialplan::writablePlan;

// --- where things belong ------------------------------------------------------------------

qint64 planOfTime(CallContext& ctx, const QVariant& time)
{
    return scalar(ctx, QStringLiteral("SELECT planid_id FROM maaltidp WHERE id = :i"), {{QStringLiteral("i"), time}})
        .toLongLong();
}

qint64 timeOfParm(CallContext& ctx, const QVariant& parm)
{
    return scalar(ctx, QStringLiteral("SELECT maaltidp_id FROM maalparmp WHERE id = :i"), {{QStringLiteral("i"), parm}})
        .toLongLong();
}

// A time of a plan the session may change; answers its plan. Unknown and unseen times read alike.
qint64 writableTime(CallContext& ctx, const QVariant& time)
{
    const qint64 plan = planOfTime(ctx, time);
    if (plan == 0 || trialPlanVisibleUnit(ctx, plan) == 0)
        throw ServerMethodError(
            kit::text(ctx, QStringLiteral("string.timeGone"), QStringLiteral("Måletiden findes ikke længere.")));
    writablePlan(ctx, plan);
    return plan;
}

// A time the session may read (the source of a copy); answers its plan.
qint64 readableTime(CallContext& ctx, const QVariant& time)
{
    const qint64 plan = planOfTime(ctx, time);
    if (plan == 0 || trialPlanVisibleUnit(ctx, plan) == 0)
        throw ServerMethodError(
            kit::text(ctx, QStringLiteral("string.timeGone"), QStringLiteral("Måletiden findes ikke længere.")));
    return plan;
}

qint64 readableParm(CallContext& ctx, const QVariant& parm)
{
    const qint64 time = timeOfParm(ctx, parm);
    const qint64 plan = time ? planOfTime(ctx, time) : 0;
    if (plan == 0 || trialPlanVisibleUnit(ctx, plan) == 0)
        throw ServerMethodError(kit::text(ctx, QStringLiteral("string.parameterGone"),
                                          QStringLiteral("Måleparameteren findes ikke længere.")));
    return time;
}

// --- numbering of times ----------------------------------------------------------------------

// The plan's times in their order: by code, then by id.
QList<qint64> timesInOrder(CallContext& ctx, qint64 plan)
{
    return ids(ctx,
               QStringLiteral("SELECT id FROM maaltidp WHERE planid_id = :p ORDER BY "
                              "CAST(substr(coalesce(MAALTID, ''), 2) AS INTEGER), MAALTID, id"),
               {{QStringLiteral("p"), plan}});
}

// Codes after the order given: each keeps its origin letter (P when it has none), the number is its place.
void writeOrder(CallContext& ctx, const QList<qint64>& order)
{
    for (int i = 0; i < order.size(); ++i)
        exec(ctx,
             QStringLiteral("UPDATE maaltidp SET MAALTID = CASE WHEN coalesce(MAALTID, '') GLOB '[A-Z]*' THEN "
                            "substr(MAALTID, 1, 1) ELSE 'P' END || :n WHERE id = :i"),
             {{QStringLiteral("n"), QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'))},
              {QStringLiteral("i"), order.at(i)}});
}

void renumberTimes(CallContext& ctx, qint64 plan)
{
    writeOrder(ctx, timesInOrder(ctx, plan));
}

// --- copies -----------------------------------------------------------------------------------

// Copies a parameter with its texts, analyses and exclusions to a time; answers the copy.
qint64 copyParm(CallContext& ctx, qint64 parm, qint64 toTime)
{
    const BoundValues o{{QStringLiteral("o"), parm}, {QStringLiteral("t"), toTime}};
    const qint64 n = insert(
        ctx,
        QStringLiteral("INSERT INTO maalparmp (maaltidp_id, NIVEAU, LSNNR) SELECT :t, NIVEAU, LSNNR FROM maalparmp "
                       "WHERE id = :o"),
        o);
    const BoundValues on{{QStringLiteral("o"), parm}, {QStringLiteral("n"), n}};
    for (const char* sql :
         {"INSERT INTO maalparmp_language (maalparmp_id, languageid, supmaal1) SELECT :n, languageid, supmaal1 "
          "FROM maalparmp_language WHERE maalparmp_id = :o",
          "INSERT INTO analyserp (maalparmp_id, LSNNR) SELECT :n, LSNNR FROM analyserp WHERE maalparmp_id = :o",
          "INSERT INTO ledfrap (maalparmp_id, LF1, LF2, LF3, LF4) SELECT :n, LF1, LF2, LF3, LF4 FROM ledfrap "
          "WHERE maalparmp_id = :o",
          "INSERT INTO gentagelsefrap (maalparmp_id, GENT) SELECT :n, GENT FROM gentagelsefrap WHERE maalparmp_id = "
          ":o"})
        exec(ctx, QString::fromLatin1(sql), on);
    return n;
}

// Copies a time with its texts and parameters into a plan; answers the copy (its code set by the renumbering).
qint64 copyTime(CallContext& ctx, qint64 time, qint64 toPlan)
{
    const qint64 n = insert(ctx,
                            QStringLiteral("INSERT INTO maaltidp (planid_id, MAALTID, STADIUM1, STADIUM2, DATO1, "
                                           "mtbetnr) SELECT :p, MAALTID, STADIUM1, STADIUM2, DATO1, mtbetnr FROM "
                                           "maaltidp WHERE id = :o"),
                            {{QStringLiteral("p"), toPlan}, {QStringLiteral("o"), time}});
    exec(ctx,
         QStringLiteral("INSERT INTO maaltidp_language (maaltidp_id, languageid, suptxt1) SELECT :n, languageid, "
                        "suptxt1 FROM maaltidp_language WHERE maaltidp_id = :o"),
         {{QStringLiteral("n"), n}, {QStringLiteral("o"), time}});
    for (qint64 parm : ids(ctx, QStringLiteral("SELECT id FROM maalparmp WHERE maaltidp_id = :o ORDER BY id"),
                           {{QStringLiteral("o"), time}}))
        copyParm(ctx, parm, n);
    return n;
}

// Puts the source time (a copy, or itself when cut) before the target time, or last when there is none.
qint64 pasteTime(CallContext& ctx, qint64 plan, qint64 source, bool cut, qint64 target)
{
    const qint64 sourcePlan = cut ? writableTime(ctx, source) : readableTime(ctx, source);
    if (cut && sourcePlan != plan)
        throw ServerMethodError(kit::text(ctx, QStringLiteral("string.cutTimeOwnPlan"),
                                          QStringLiteral("En klippet måletid kan kun sættes ind i sin egen plan.")));
    if (cut && source == target)
        throw ServerMethodError(kit::text(ctx, QStringLiteral("string.timeBeforeItself"),
                                          QStringLiteral("En måletid kan ikke flyttes foran sig selv.")));
    const qint64 placed = cut ? source : copyTime(ctx, source, plan);
    QList<qint64> order = timesInOrder(ctx, plan);
    order.removeAll(placed);
    const qsizetype at = target ? order.indexOf(target) : -1;
    if (target && at < 0)
        throw ServerMethodError(
            kit::text(ctx, QStringLiteral("string.timeGone"), QStringLiteral("Måletiden findes ikke længere.")));
    order.insert(at < 0 ? order.size() : at, placed);
    writeOrder(ctx, order);
    return placed;
}

bool timeHasCode(CallContext& ctx, qint64 time, const QString& lsnnr, qint64 except = 0)
{
    return scalar(ctx, QStringLiteral("SELECT 1 FROM maalparmp WHERE maaltidp_id = :t AND LSNNR = :l AND id <> :x"),
                  {{QStringLiteral("t"), time}, {QStringLiteral("l"), lsnnr}, {QStringLiteral("x"), except}})
        .isValid();
}

const QStringList kLevels{QStringLiteral("Forsøg"), QStringLiteral("Led"), QStringLiteral("Parcel")};

// --- registration -----------------------------------------------------------------------------

// Methods of this module.
constexpr kit::MethodsOf method{kit::Module::TrialPlan};

void registerProviders(Registry& r)
{
    const RowScope planOf = RowScope::plan();
    {
        // The time's description in the session's language (Danish when it has none there).
        TableSpec spec;
        spec.name = QStringLiteral("trialplan.prvmaaltidp");
        spec.table = QStringLiteral("maaltidp");
        spec.columns = kit::columns(
            QStringLiteral("id A; planid_id I; MAALTID S3; STADIUM1 S5; STADIUM2 S5; DATO1 D day; mtbetnr S6; "
                           "suptxt1 S230 ro"));
        spec.scope = planOf;
        spec.selectSql = QStringLiteral(
            "SELECT t.id, t.planid_id, t.MAALTID, t.STADIUM1, t.STADIUM2, t.DATO1, t.mtbetnr, "
            "coalesce((SELECT l.suptxt1 FROM maaltidp_language l WHERE l.maaltidp_id = t.id AND l.languageid = "
            ":ses_textLanguageId), (SELECT l.suptxt1 FROM maaltidp_language l WHERE l.maaltidp_id = t.id AND "
            "l.languageid = 'da')) AS suptxt1 FROM maaltidp t WHERE t.planid_id = :pplanidid AND {scope} ORDER BY "
            "CAST(substr(coalesce(t.MAALTID, ''), 2) AS INTEGER), t.MAALTID, t.id");
        // A time that arrives as a new row (one kept at a lost connection, stored again) is made as
        // addMaaltidp makes one: numbered last in its plan, with a text row per language.
        spec.rowCheck = [](CallContext& ctx, const QVariantMap& row) {
            if (!row.value(QStringLiteral("MAALTID")).toString().trimmed().isEmpty()) return QString();
            const qint64 n = row.value(QStringLiteral("id")).toLongLong();
            QList<qint64> order = timesInOrder(ctx, row.value(QStringLiteral("planid_id")).toLongLong());
            order.removeAll(n);
            order.append(n);
            writeOrder(ctx, order);
            exec(ctx,
                 QStringLiteral("INSERT INTO maaltidp_language (maaltidp_id, languageid, suptxt1) SELECT :n, "
                                "g.languageid, '' FROM languages g WHERE NOT EXISTS (SELECT 1 FROM maaltidp_language "
                                "l WHERE l.maaltidp_id = :n AND l.languageid = g.languageid)"),
                 {{QStringLiteral("n"), n}});
            return QString();
        };
        r.addTable(spec);
        r.addProvider({kRdm, QStringLiteral("prvMaaltidp"), ProviderEntry::Kind::Table, spec.name});
    }
    {
        // With the supplementary text in the session's language and what the grid marks with "*".
        TableSpec spec;
        spec.name = QStringLiteral("trialplan.prvmaalparmp");
        spec.table = QStringLiteral("maalparmp");
        spec.columns = kit::columns(QStringLiteral("id A; maaltidp_id I; NIVEAU S6; LSNNR S6; supmaal1 S200 ro; "
                                                   "ledfraCount I ro; gentagelsefraCount I ro; analyserCount I ro"));
        spec.scope =
            RowScope::via(QStringLiteral("maaltidp_id"), QStringLiteral("maaltidp"), QStringLiteral("id"), planOf);
        spec.selectSql = QStringLiteral(
            "SELECT t.id, t.maaltidp_id, t.NIVEAU, t.LSNNR, "
            "coalesce((SELECT l.supmaal1 FROM maalparmp_language l WHERE l.maalparmp_id = t.id AND l.languageid = "
            ":ses_textLanguageId), (SELECT l.supmaal1 FROM maalparmp_language l WHERE l.maalparmp_id = t.id AND "
            "l.languageid = 'da')) AS supmaal1, "
            "(SELECT count(*) FROM ledfrap x WHERE x.maalparmp_id = t.id) AS ledfraCount, "
            "(SELECT count(*) FROM gentagelsefrap x WHERE x.maalparmp_id = t.id) AS gentagelsefraCount, "
            "(SELECT count(*) FROM analyserp x WHERE x.maalparmp_id = t.id) AS analyserCount "
            "FROM maalparmp t WHERE t.maaltidp_id IN (SELECT m.id FROM maaltidp m WHERE m.planid_id = :pplanidid) "
            "AND {scope} ORDER BY t.maaltidp_id, t.id");
        spec.rowCheck = [](CallContext& ctx, const QVariantMap& row) {
            const QString code = row.value(QStringLiteral("LSNNR")).toString();
            if (timeHasCode(ctx, row.value(QStringLiteral("maaltidp_id")).toLongLong(), code,
                            row.value(QStringLiteral("id")).toLongLong()))
                return kit::text(ctx, QStringLiteral("string.parameterAlleredeMaalt"),
                                 QStringLiteral("Måleparameteren %1 måles allerede på denne måletid."), {code});
            return QString();
        };
        r.addTable(spec);
        r.addProvider({kRdm, QStringLiteral("prvMaalparmp"), ProviderEntry::Kind::Table, spec.name});
    }
}

void registerMethods(Registry& r)
{
    auto arg = [](MethodCall& c, int i) { return c.args.value(i); };

    // addMaaltidp(plan, s, s): a new time last in the plan; answers its id.
    method(
        r, QStringLiteral("addMaaltidp"),
        [arg](MethodCall& c) {
            const qint64 plan = arg(c, 0).toLongLong();
            writablePlan(c.ctx, plan);
            return inTransaction(c.ctx, [&] {
                const qint64 n = insert(c.ctx, QStringLiteral("INSERT INTO maaltidp (planid_id) VALUES (:p)"),
                                        {{QStringLiteral("p"), plan}});
                QList<qint64> order = timesInOrder(c.ctx, plan);
                order.removeAll(n); // a time without a code would sort first
                order.append(n);
                writeOrder(c.ctx, order);
                // A row per language, so the description can be written in each.
                exec(c.ctx,
                     QStringLiteral("INSERT INTO maaltidp_language (maaltidp_id, languageid, suptxt1) SELECT :n, "
                                    "languageid, '' FROM languages"),
                     {{QStringLiteral("n"), n}});
                return QVariant(n);
            });
        },
        1, 3);
    // deleteMaaltidp(var time): with its parameters; the times after it move up.
    method(
        r, QStringLiteral("deleteMaaltidp"),
        [arg](MethodCall& c) {
            const qint64 plan = writableTime(c.ctx, arg(c, 0));
            return inTransaction(c.ctx, [&] {
                exec(c.ctx, QStringLiteral("DELETE FROM maaltidp WHERE id = :i"), {{QStringLiteral("i"), arg(c, 0)}});
                renumberTimes(c.ctx, plan);
                return QVariant(true);
            });
        },
        1, 1);
    // pasteBeforeMaaltidp(var target, var source, cut)
    method(
        r, QStringLiteral("pasteBeforeMaaltidp"),
        [arg](MethodCall& c) {
            const qint64 target = arg(c, 0).toLongLong();
            const qint64 plan = writableTime(c.ctx, target);
            return inTransaction(c.ctx, [&] {
                return QVariant(pasteTime(c.ctx, plan, arg(c, 1).toLongLong(), arg(c, 2).toBool(), target));
            });
        },
        3, 3);
    // pasteButtomMaaltidp(plan, var source, cut)
    method(
        r, QStringLiteral("pasteButtomMaaltidp"),
        [arg](MethodCall& c) {
            const qint64 plan = arg(c, 0).toLongLong();
            writablePlan(c.ctx, plan);
            return inTransaction(
                c.ctx, [&] { return QVariant(pasteTime(c.ctx, plan, arg(c, 1).toLongLong(), arg(c, 2).toBool(), 0)); });
        },
        3, 3);
    // addMaalparmP(var time, var level, var code): answers the new parameter's id.
    method(
        r, QStringLiteral("addMaalparmP"),
        [arg](MethodCall& c) {
            writableTime(c.ctx, arg(c, 0));
            const QString level = arg(c, 1).toString();
            const QString code = arg(c, 2).toString();
            if (!kLevels.contains(level))
                throw ServerMethodError(kit::text(c.ctx, QStringLiteral("string.notALevel"),
                                                  QStringLiteral("\"%1\" er ikke et niveau."), {level}));
            if (!scalar(c.ctx, QStringLiteral("SELECT 1 FROM reg_norm WHERE norm = '07' AND lsnnr = :l"),
                        {{QStringLiteral("l"), code}})
                     .isValid())
                throw ServerMethodError(kit::text(c.ctx, QStringLiteral("string.notAParameter"),
                                                  QStringLiteral("\"%1\" er ikke en måleparameter."), {code}));
            if (timeHasCode(c.ctx, arg(c, 0).toLongLong(), code))
                throw ServerMethodError(kit::text(c.ctx, QStringLiteral("string.parameterAtTime"),
                                                  QStringLiteral("Måleparameter %1 måles allerede ved denne måletid."),
                                                  {code}));
            return inTransaction(c.ctx, [&] {
                const qint64 n = insert(
                    c.ctx, QStringLiteral("INSERT INTO maalparmp (maaltidp_id, NIVEAU, LSNNR) VALUES (:t, :n, :l)"),
                    {{QStringLiteral("t"), arg(c, 0)}, {QStringLiteral("n"), level}, {QStringLiteral("l"), code}});
                exec(c.ctx,
                     QStringLiteral("INSERT INTO maalparmp_language (maalparmp_id, languageid, supmaal1) SELECT :n, "
                                    "languageid, '' FROM languages"),
                     {{QStringLiteral("n"), n}});
                return QVariant(n);
            });
        },
        3, 3);
    // deleteMaalparmP(var parameter)
    method(
        r, QStringLiteral("deleteMaalparmP"),
        [arg](MethodCall& c) {
            writableTime(c.ctx, readableParm(c.ctx, arg(c, 0)));
            exec(c.ctx, QStringLiteral("DELETE FROM maalparmp WHERE id = :i"), {{QStringLiteral("i"), arg(c, 0)}});
            return QVariant(true);
        },
        1, 1);
    // pasteButtomMaalparmp(var target time, var parameter, cut): a copy last under the time; a cut moves it there.
    method(
        r, QStringLiteral("pasteButtomMaalparmp"),
        [arg](MethodCall& c) {
            const qint64 target = arg(c, 0).toLongLong();
            const qint64 plan = writableTime(c.ctx, target);
            const qint64 parm = arg(c, 1).toLongLong();
            const bool cut = arg(c, 2).toBool();
            const qint64 fromTime = readableParm(c.ctx, parm);
            if (cut && writableTime(c.ctx, fromTime) != plan)
                throw ServerMethodError(kit::text(c.ctx, QStringLiteral("string.cutParameterOwnPlan"),
                                                  QStringLiteral("En klippet måleparameter kan kun sættes ind i sin "
                                                                 "egen plan.")));
            const QString code = scalar(c.ctx, QStringLiteral("SELECT LSNNR FROM maalparmp WHERE id = :i"),
                                        {{QStringLiteral("i"), parm}})
                                     .toString();
            if (timeHasCode(c.ctx, target, code))
                throw ServerMethodError(kit::text(c.ctx, QStringLiteral("string.parameterAtTime"),
                                                  QStringLiteral("Måleparameter %1 måles allerede ved denne måletid."),
                                                  {code}));
            return inTransaction(c.ctx, [&] {
                const qint64 n = copyParm(c.ctx, parm, target);
                if (cut)
                    exec(c.ctx, QStringLiteral("DELETE FROM maalparmp WHERE id = :i"), {{QStringLiteral("i"), parm}});
                return QVariant(n);
            });
        },
        3, 3);
}

} // namespace trial_plan_measurements_module
} // namespace

void registerTrialPlanMeasurementsModule(Registry& registry)
{
    using namespace trial_plan_measurements_module;
    registerProviders(registry);
    registerMethods(registry);
}

qint64 copyMaaltidp(CallContext& ctx, qint64 time, qint64 toPlan)
{
    using namespace trial_plan_measurements_module;
    return copyTime(ctx, time, toPlan);
}

} // namespace fennaro::appserver
