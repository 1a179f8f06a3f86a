// The trial-plan module "rdmMidasTrialPlan": the plan list, the plan record and
// every detail of a plan, the unit list and subject areas the plan window
// offers, the norm tables only the plan module reads, and the plan methods
// (chosen unit, year range, change stamp, the plan's state). The plan operations
// (TrialPlanOperationsModule.cpp), treatments (TrialPlanTreatmentsModule.cpp),
// texts and measurements have files of their own.
//
// Who may see and change plans is the access policy's (AccessPolicy.h): every
// table's rows reach their unit through their plan (RowScope::plan), and every
// method naming a plan or a unit asks requireVisiblePlan / requireWritablePlan.

#include "AccessPolicy.h"
#include "Database.h"
#include "ModuleKit.h"
#include "Modules.h"
#include "RemoteErrors.h"
#include "TrialPlanParts.h"

#include <QDate>

namespace fennaro::appserver {
namespace {
namespace trial_plan_module {

using remote::ServerMethodError;

const QString kRdm = kit::moduleName(kit::Module::TrialPlan);

// The unit the user has chosen in the plan window (trialplan_unit_choice): the login unit
// until one is chosen, or when the chosen one is no longer in sight.
int chosenUnit(CallContext& ctx)
{
    const QVariant unit =
        scalar(ctx, QStringLiteral("SELECT tvk_nr FROM trialplan_unit_choice WHERE user_id = :ses_userId"));
    return unit.isValid() && AccessPolicy::maySeePlanUnit(ctx, unit.toInt()) ? unit.toInt() : ctx.session.tvkNr;
}

// --- columns ------------------------------------------------------------------------

// Columns in the short notation (ModuleKit.h).
using kit::columns;
using kit::fieldsOf;
using kit::selectList;

// A plan table: `where` picks the rows of the open (alias t); `scope` is the way from a
// row to its plan and unit, by which the access policy limits reads and writes.
TableSpec planSpec(const QString& provider, const QString& table, const QString& cols, const QString& where,
                   const RowScope& scope, const QString& orderBy = QString())
{
    TableSpec spec;
    spec.name = QStringLiteral("trialplan.") + provider.toLower();
    spec.table = table;
    spec.columns = columns(cols);
    spec.scope = scope;
    spec.selectSql = QStringLiteral("SELECT %1 FROM %2 t WHERE %3 AND {scope}%4")
                         .arg(selectList(spec.columns, QStringLiteral("t")), table, where,
                              orderBy.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + orderBy);
    return spec;
}

void addPlanTable(Registry& r, const QString& provider, const TableSpec& spec)
{
    r.addTable(spec);
    r.addProvider({kRdm, provider, ProviderEntry::Kind::Table, spec.name});
}

void planTable(Registry& r, const QString& provider, const QString& table, const QString& cols, const QString& where,
               const RowScope& scope, const QString& orderBy = QString())
{
    addPlanTable(r, provider, planSpec(provider, table, cols, where, scope, orderBy));
}

// F1 to F4 (the level counts) are the server's: they follow the plan's levels. The approval is the
// server's too, and a save meets an approval made since the plan was read.
const QString kPlanIdCols = QStringLiteral(
    "id A; PLANNR S40; FORDDATO D day; MAXANTAL I nn; DATO_OPR D ro; PROJNR I; ANTGENT I; FORSTSK F; PARCMIN F; AFGRNR "
    "S6; "
    "FORSNR S6; HOSTAAR S4 ro; RAEKKER I; UDFAAR I; F1 I ro; F2 I ro; F4 I ro; F3 I ro; HPARCEL F; STDLF1 I; "
    "STDLF2 I; STDLF3 I; STDLF4 I; EAFGRNR S6; MUDBLED I; ANL_DATO D day; UDS_DATO D day; FAGKONS S8; KOPIFRA S9; "
    "SORTINFO S3; GLOBDATO D ro; INETBEST S3; GODKENDT D ro chk; KILDEID I; NETTOMU S3; INETKEMI S3; INETGDN S3; "
    "TYSFSID S11; typenr S6; vaern S6; offentlig B; category S6; variety_testtype S6; order_type S6; "
    "design_owner S6; countryid S10; fagomr I ro; sponsor S70; AEClassic S3; AETravik S3; BeregningsModelId I; "
    "ForsoegsTypeId I; FORSTSK_EFT F; PlanAnsvarligKonsNr S4");

void registerProviders(Registry& r)
{
    // The plan list of one unit, year and subject area, read only; its texts in the session's language,
    // the Danish ones where that language has none.
    {
        TableSpec spec;
        spec.name = QStringLiteral("trialplan.prvtplist");
        spec.table = QStringLiteral("planid");
        spec.columns = columns(QStringLiteral("plannr S40 ro; titel S400 ro; afgrbet S60 ro; godkendt D ro; "
                                              "forddato D ro day; globdato D ro; id K; DATO_OPR D ro; "
                                              "tilskudstekst S600 ro"));
        spec.writeCheck = [](const SessionInfo&) { return QStringLiteral("The plan list is read only"); };
        spec.scope = RowScope::planUnit();
        spec.selectSql = QStringLiteral(
            "SELECT t.PLANNR AS plannr, coalesce(nullif(trim(tl.TITEL), ''), td.TITEL, '') AS titel, "
            "coalesce(nl.lsnbet, nd.lsnbet, t.AFGRNR) AS afgrbet, t.GODKENDT AS godkendt, "
            "t.FORDDATO AS forddato, t.GLOBDATO AS globdato, t.id, t.DATO_OPR, "
            "coalesce(nullif(trim(sl.tilskudstekst), ''), sd.tilskudstekst, '') AS tilskudstekst FROM planid t "
            "LEFT JOIN planid_language tl ON tl.planid_id = t.id AND tl.languageid = :ses_textLanguageId "
            "LEFT JOIN planid_language td ON td.planid_id = t.id AND td.languageid = 'da' "
            "LEFT JOIN norm01_text nl ON nl.lsnnr = t.AFGRNR AND nl.languageid = :ses_textLanguageId "
            "LEFT JOIN norm01_text nd ON nd.lsnnr = t.AFGRNR AND nd.languageid = 'da' "
            "LEFT JOIN planid_tilskudstekstp_language sl ON sl.planid_id = t.id AND sl.languageid = "
            ":ses_textLanguageId LEFT JOIN planid_tilskudstekstp_language sd ON sd.planid_id = t.id AND "
            "sd.languageid = 'da' WHERE t.tvk_nr = :tvk_nr AND t.HOSTAAR = :hostaar AND t.fagomr = :fagomr "
            "AND {scope} GROUP BY t.id ORDER BY t.PLANNR");
        r.addTable(spec);
        r.addProvider({kRdm, QStringLiteral("prvTpList"), ProviderEntry::Kind::Table, spec.name});
    }
    const QString byPlan = QStringLiteral("t.planid_id = :pplanid");
    const QString byPlanId = QStringLiteral("t.planid_id = :pplanidid");
    const RowScope planOf = RowScope::plan();
    // Plans are made, copied, extended and deleted by the methods below, which keep their rules.
    TableSpec plan = planSpec(QStringLiteral("prvPlanId"), QStringLiteral("planid"), kPlanIdCols,
                              QStringLiteral("t.id = :pplanid"), RowScope::planUnit());
    plan.insertsAndDeletes = false;
    addPlanTable(r, QStringLiteral("prvPlanId"), plan);
    planTable(r, QStringLiteral("prvPlandId_language"), QStringLiteral("planid_language"),
              QStringLiteral("id A; planid_id I; TITEL S400; BESTTXT S200; languageid S10"), byPlan, planOf,
              QStringLiteral("t.languageid"));
    planTable(r, QStringLiteral("prvPlanid_tilskudstekstp_language"), QStringLiteral("planid_tilskudstekstp_language"),
              QStringLiteral("id A; planid_id I; tilskudstekst S600; languageid S10"), byPlan, planOf,
              QStringLiteral("t.languageid"));
    planTable(r, QStringLiteral("prvPlanid_ForholdstalsLed"), QStringLiteral("planid_forholdstalsled"),
              QStringLiteral("planid_id K; ForholdstalsLedNrF1 I; ForholdstalsLedNrF2 I; ForholdstalsLedNrF3 I; "
                             "ForholdstalsLedNrF4 I"),
              byPlan, planOf);
    // prvFb: see the plan treatments below.
    planTable(
        r, QStringLiteral("prvForsbehp_language"), QStringLiteral("forsbehp_language"),
        QStringLiteral("id A; forsbehp_id I; languageid S8; supbeh S110"),
        QStringLiteral("t.forsbehp_id = :pforsbehpid"),
        RowScope::via(QStringLiteral("forsbehp_id"), QStringLiteral("tp_fb"), QStringLiteral("forsbehp_id"), planOf));
    planTable(r, QStringLiteral("prvFakbetp_language"), QStringLiteral("fakbetp_language"),
              QStringLiteral("id A; fakbetp_id I; fakbet S60; languageid S8; planid_id I; FAKNR I"),
              QStringLiteral("t.planid_id = :pplanid_id AND (:pfaknr IS NULL OR t.FAKNR = :pfaknr)"), planOf);
    planTable(r, QStringLiteral("prvGrundbehp"), QStringLiteral("grundbehp"),
              QStringLiteral("id A; planid_id I; BEH_NR I; LSNNR S6; MGD F nn; GPROVNR I; OMFANG S6"), byPlanId, planOf,
              QStringLiteral("t.BEH_NR, t.id"));
    planTable(r, QStringLiteral("prvGproverp"), QStringLiteral("gproverp"),
              QStringLiteral("id A; GPROVNR I ro; LSNNR S6; LABNR S3; planid_id I"), byPlanId, planOf,
              QStringLiteral("t.GPROVNR"));
    planTable(r, QStringLiteral("prvGproverap"), QStringLiteral("gproverap"),
              QStringLiteral("id A; gproverp_id I; LSNNR S6"), QStringLiteral("t.gproverp_id = :pgproverp_id"),
              RowScope::via(QStringLiteral("gproverp_id"), QStringLiteral("gproverp"), QStringLiteral("id"), planOf));
    // prvMaaltidp, prvMaalparmp: see TrialPlanMeasurementsModule.cpp.
    const RowScope timeOf =
        RowScope::via(QStringLiteral("maaltidp_id"), QStringLiteral("maaltidp"), QStringLiteral("id"), planOf);
    planTable(r, QStringLiteral("prvMaaltidp_language"), QStringLiteral("maaltidp_language"),
              QStringLiteral("id A; maaltidp_id I; languageid S8; suptxt1 S230"),
              QStringLiteral("t.maaltidp_id = :pmaaltidp_id"), timeOf);
    const RowScope parmOf =
        RowScope::via(QStringLiteral("maalparmp_id"), QStringLiteral("maalparmp"), QStringLiteral("id"), timeOf);
    planTable(r, QStringLiteral("prvMaalparmp_language"), QStringLiteral("maalparmp_language"),
              QStringLiteral("id A; maalparmp_id I; languageid S8; supmaal1 S200"),
              QStringLiteral("t.maalparmp_id = :pmaalparmp_id"), parmOf);
    planTable(r, QStringLiteral("prvAnalyserP"), QStringLiteral("analyserp"),
              QStringLiteral("id A; maalparmp_id I; LSNNR S6"), QStringLiteral("t.maalparmp_id = :pmaalparmp_id"),
              parmOf);
    planTable(r, QStringLiteral("prvLedfrap"), QStringLiteral("ledfrap"),
              QStringLiteral("id A; maalparmp_id I; LF1 I; LF2 I; LF3 I; LF4 I"),
              QStringLiteral("t.maalparmp_id = :pmaalparmp_id"), parmOf);
    planTable(r, QStringLiteral("prvGentagelsefrap"), QStringLiteral("gentagelsefrap"),
              QStringLiteral("id A; maalparmp_id I; GENT I"), QStringLiteral("t.maalparmp_id = :pmaalparmp_id"),
              parmOf);
    // prvValgtxt, prvValgtxt_language, prvSkitse, prvSkitseIndhold: TrialPlanTextsModule.cpp.
    {
        TableSpec notes = planSpec(
            QStringLiteral("prvPlanret"), QStringLiteral("planret"),
            QStringLiteral("id A; planid_id I; RETTET D ro; aendring S200 ro; publiceres S3; kvalitetsfejl S3"),
            byPlanId, planOf, QStringLiteral("t.id"));
        // The list shows each note's text in the session's language, as its dialog wrote it. That text is
        // written (and compared) through prvPlanret_language; here it is shown only, so a flag's save
        // never compares it with the table's own column.
        notes.selectSql =
            QStringLiteral("SELECT t.id, t.planid_id, t.RETTET, coalesce(nullif((SELECT l.aendring FROM "
                           "planret_language l WHERE l.planret_id = t.id AND l.languageid = :ses_textLanguageId), ''), "
                           "t.aendring) AS aendring, t.publiceres, t.kvalitetsfejl FROM planret t WHERE %1 AND {scope} "
                           "ORDER BY t.id")
                .arg(byPlanId);
        addPlanTable(r, QStringLiteral("prvPlanret"), notes);
    }
    {
        TableSpec notes = planSpec(
            QStringLiteral("prvPlanret_language"), QStringLiteral("planret_language"),
            QStringLiteral("id A; planret_id I; aendring S200; languageid S10"),
            QStringLiteral("t.planret_id = :pplanretid"),
            RowScope::via(QStringLiteral("planret_id"), QStringLiteral("planret"), QStringLiteral("id"), planOf));
        addPlanTable(r, QStringLiteral("prvPlanret_language"), notes);
    }
}

// --- statements -------------------------------------------------------------------------

void registerStatements(Registry& r)
{
    // The units the user may pick: from the session, whatever the call names.
    StatementEntry units = kit::procedure(
        QStringLiteral("pcqv_getTrivelsksEnhederV2"),
        {QStringLiteral("userId"), QStringLiteral("countryId"), QStringLiteral("alle"), QStringLiteral("national")},
        QString(), QStringLiteral("tvk_nr I; tvk_navn S60"));
    units.sql = QStringLiteral("SELECT t.tvk_nr, t.tvk_navn FROM trivelsksenheder t WHERE t.aktiv = 1 AND {scope} "
                               "ORDER BY t.tvk_nr");
    units.scope = std::make_shared<RowScope>(RowScope::planUnit());
    r.addStatement(units);

    StatementEntry areas = kit::procedure(QStringLiteral("pcvl_getFagomraader"),
                                          {QStringLiteral("languageId"), QStringLiteral("countryId")}, QString(),
                                          QStringLiteral("fagomr I; fagomraade S60"));
    areas.sql = QStringLiteral(
        "SELECT f.fagomr, coalesce(tl.fagomraade, td.fagomraade, CAST(f.fagomr AS TEXT)) AS fagomraade "
        "FROM tp_fagomraade f LEFT JOIN tp_fagomraade_text tl ON tl.fagomr = f.fagomr AND tl.languageid = "
        ":ses_textLanguageId LEFT JOIN tp_fagomraade_text td ON td.fagomr = f.fagomr AND td.languageid = 'da' "
        "WHERE f.countryid = :ses_countryId ORDER BY f.sortering, f.fagomr");
    r.addStatement(areas);

    // Norm tables only the plan module reads.
    for (const char* n : {"09", "10", "19", "20", "22", "31", "33"}) { // 11: TrialPlanTextsModule.cpp
        StatementEntry e = kit::procedure(QStringLiteral("pcvl_getNorm%1").arg(QLatin1String(n)), {}, QString(),
                                          QStringLiteral("lsnnr S6; lsnbet S60; startaar I; slutaar I"));
        // The text in the session's language where there is a translation, the Danish text otherwise.
        e.sql = QStringLiteral("SELECT n.lsnnr, %1, n.startaar, n.slutaar FROM reg_norm n %2 WHERE n.norm = '%3' "
                               "ORDER BY n.lsnnr")
                    .arg(normText(QStringLiteral("n.lsnbet"), 60, QStringLiteral("lsnbet")),
                         normTextJoin(QStringLiteral("n.norm"), QStringLiteral("n.lsnnr")), QLatin1String(n));
        if (QLatin1String(n) == u"19") { // laboratories: samples name them by the last three digits
            e.sql.replace(QStringLiteral("n.slutaar FROM"),
                          QStringLiteral("n.slutaar, substr(n.lsnnr, 4, 3) AS Labnr FROM"));
            e.fields.append(fieldsOf(QStringLiteral("Labnr S3")));
        }
        r.addStatement(e);
    }
}

// --- methods --------------------------------------------------------------------------------

// Methods of this module.
constexpr kit::MethodsOf method{kit::Module::TrialPlan};

// A plan the session may see, by the first argument; refused otherwise.
qint64 visiblePlanArg(MethodCall& c)
{
    const qint64 id = c.args.value(0).toLongLong();
    AccessPolicy::requireVisiblePlan(c.ctx, id);
    return id;
}

// A state of a plan answered in the by-reference second argument and as the result.
void planState(Registry& r, const QString& name, const QString& sql)
{
    method(
        r, name,
        [sql](MethodCall& c) {
            const qint64 id = visiblePlanArg(c);
            const bool on = scalar(c.ctx, sql, {{QStringLiteral("p"), id}}).toInt() != 0;
            if (c.args.size() > 1) c.args[1] = on;
            return QVariant(on);
        },
        1, 2);
}

void registerMethods(Registry& r)
{
    MethodEntry unit;
    unit.module = kRdm;
    unit.name = QStringLiteral("tvknr");
    unit.get = [](MethodCall& c) { return QVariant(chosenUnit(c.ctx)); };
    unit.set = [](MethodCall& c) {
        const int tvk = c.value.toInt();
        if (!AccessPolicy::maySeePlanUnit(c.ctx, tvk))
            throw ServerMethodError(kit::text(c.ctx, QStringLiteral("string.unitHidden"),
                                              QStringLiteral("Du har ikke adgang til forsøgsenhed %1."),
                                              {QString::number(tvk)}));
        Database::run(
            c.ctx.db,
            QStringLiteral("INSERT OR REPLACE INTO trialplan_unit_choice (user_id, tvk_nr) VALUES (:ses_userId, :t)"),
            {{QStringLiteral("t"), tvk}}, &c.ctx.session);
    };
    r.addMethod(unit);

    // The years plans can be listed for: from the first plan year to next year.
    method(
        r, QStringLiteral("stHostaar"),
        [](MethodCall& c) {
            const int first = kit::intSetting(c.ctx, QStringLiteral("tpFirstHostaar"), 0);
            return QVariant(first > 0 ? first : QDate::currentDate().year());
        },
        0, 0);
    method(
        r, QStringLiteral("slHostaar"), [](MethodCall&) { return QVariant(QDate::currentDate().year() + 1); }, 0, 0);

    method(
        r, QStringLiteral("updateGlobDato"),
        [](MethodCall& c) {
            const qint64 id = c.args.value(0).toLongLong();
            AccessPolicy::requireWritablePlan(c.ctx, id);
            Database::run(c.ctx.db, QStringLiteral("UPDATE planid SET GLOBDATO = :d WHERE id = :p"),
                          {{QStringLiteral("p"), id}, {QStringLiteral("d"), kit::now()}}, &c.ctx.session);
            // Whether the plan changed is approved, as stored now: another person may have approved it
            // since the caller's list was read, and the change of an approved plan asks for a note.
            return QVariant(scalar(c.ctx,
                                   QStringLiteral("SELECT GODKENDT IS NOT NULL AND GODKENDT <> '' FROM planid "
                                                  "WHERE id = :p"),
                                   {{QStringLiteral("p"), id}})
                                .toInt());
        },
        1, 1);

    // Single trials were made from the plan: trials of its number in its year.
    planState(r, QStringLiteral("forsoegExists"),
              QStringLiteral("SELECT EXISTS (SELECT 1 FROM planid p JOIN kardex k ON k.PLANNR = p.PLANNR AND "
                             "k.HOSTAAR = p.HOSTAAR WHERE p.id = :p)"));
    planState(r, QStringLiteral("fleraarigPlan"),
              QStringLiteral("SELECT coalesce(UDFAAR, 1) > 1 FROM planid WHERE id = :p"));
    // The last year of its run: no later year's plan was extended from it (a one-year plan too).
    planState(r, QStringLiteral("sidsteUdfAar"), trialplan::lastYearSql());
    // Approved, as stored (a kept change stored again on it is followed by a change note).
    planState(r, QStringLiteral("planGodkendt"),
              QStringLiteral("SELECT GODKENDT IS NOT NULL FROM planid WHERE id = :p"));
}

} // namespace trial_plan_module
} // namespace

namespace trialplan {

// A plan the session may see and change, by id; refused otherwise. Answers its unit.
int writablePlan(CallContext& ctx, qint64 planId)
{
    using namespace trial_plan_module;
    return AccessPolicy::requireWritablePlan(ctx, planId).unit;
}

// Why the session may not change the plan; empty when it may.
QString planWriteRefusal(CallContext& ctx, qint64 planId)
{
    using namespace trial_plan_module;
    try {
        AccessPolicy::requireWritablePlan(ctx, planId);
        return QString();
    } catch (const remote::ServerMethodError& e) {
        return e.message();
    }
}

bool planInLastYear(CallContext& ctx, qint64 id)
{
    using namespace trial_plan_module;
    return scalar(ctx, lastYearSql(), {{QStringLiteral("p"), id}}).toInt() != 0;
}

} // namespace trialplan

int trialPlanVisibleUnit(CallContext& ctx, qint64 planId)
{
    using namespace trial_plan_module;
    try {
        return AccessPolicy::requireVisiblePlan(ctx, planId).unit;
    } catch (const remote::ServerMethodError&) {
        return 0;
    }
}

void registerTrialPlanModule(Registry& registry)
{
    using namespace trial_plan_module;
    registerProviders(registry);
    registerStatements(registry);
    registerMethods(registry);
}

} // namespace fennaro::appserver
