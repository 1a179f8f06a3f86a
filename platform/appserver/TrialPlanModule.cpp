// The trial-plan module "rdmMidasTrialPlan": the plan list, the plan record and
// every detail of a plan, the unit list and subject areas the plan window
// offers, the norm tables only the plan module reads, and the plan methods
// (chosen unit, year range, change stamp, the plan's state).
//
// Who may see and change plans is the access policy's (AccessPolicy.h): every
// table's rows reach their unit through their plan (RowScope::plan), and every
// method naming a plan or a unit asks requireVisiblePlan / requireWritablePlan.

#include "AccessPolicy.h"
#include "AppServer.h"
#include "Database.h"
#include "ModuleKit.h"
#include "Modules.h"
#include "RemoteErrors.h"
#include "StoredValues.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace fennaro::appserver {
namespace {

using remote::DatabaseError;
using remote::FieldType;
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

// A plan is in the last year of its run when no plan was extended from it.
const QString kLastYearSql = QStringLiteral("SELECT NOT EXISTS (SELECT 1 FROM planid n WHERE n.forlaenget_fra = :p)");

// --- columns ------------------------------------------------------------------------

// Columns in the short notation (ModuleKit.h).
using kit::columns;
using kit::fieldsOf;

QString selectList(const QList<TableColumn>& cols, const QString& alias)
{
    QStringList names;
    for (const TableColumn& c : cols)
        names.append(alias + u'.' + c.dbColumn());
    return names.join(QStringLiteral(", "));
}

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

const QString kPlanIdCols = QStringLiteral(
    "id A; PLANNR S40; FORDDATO D; MAXANTAL I; DATO_OPR D ro; PROJNR I; ANTGENT I; FORSTSK F; PARCMIN F; AFGRNR S6; "
    "FORSNR S6; HOSTAAR S4 ro; RAEKKER I; UDFAAR I; F1 I; F2 I; F4 I; F3 I; HPARCEL F; STDLF1 I; STDLF2 I; STDLF3 I; "
    "STDLF4 I; EAFGRNR S6; MUDBLED I; ANL_DATO D; UDS_DATO D; FAGKONS S8; KOPIFRA S9; SORTINFO S3; GLOBDATO D ro; "
    "INETBEST S3; GODKENDT D ro; KILDEID I; NETTOMU S3; INETKEMI S3; INETGDN S3; TYSFSID S11; typenr S6; vaern S6; "
    "offentlig B; category S6; variety_testtype S6; order_type S6; design_owner S6; countryid S10; fagomr I ro; "
    "sponsor S70; AEClassic S3; AETravik S3; BeregningsModelId I; ForsoegsTypeId I; FORSTSK_EFT F; "
    "PlanAnsvarligKonsNr S4");

void registerProviders(Registry& r)
{
    // The plan list of one unit, year and subject area, read only; its texts in the session's language.
    {
        TableSpec spec;
        spec.name = QStringLiteral("trialplan.prvtplist");
        spec.table = QStringLiteral("planid");
        spec.columns = columns(QStringLiteral("plannr S40 ro; titel S400 ro; afgrbet S60 ro; godkendt D ro; "
                                              "forddato D ro; globdato D ro; id K; DATO_OPR D ro; "
                                              "tilskudstekst S600 ro"));
        spec.writeCheck = [](const SessionInfo&) { return QStringLiteral("The plan list is read only"); };
        spec.scope = RowScope::planUnit();
        spec.selectSql = QStringLiteral(
            "SELECT t.PLANNR AS plannr, coalesce(tl.TITEL, td.TITEL, '') AS titel, "
            "coalesce(nl.lsnbet, nd.lsnbet, t.AFGRNR) AS afgrbet, t.GODKENDT AS godkendt, "
            "t.FORDDATO AS forddato, t.GLOBDATO AS globdato, t.id, t.DATO_OPR, "
            "coalesce(sl.tilskudstekst, sd.tilskudstekst, '') AS tilskudstekst FROM planid t "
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
              QStringLiteral("id A; planid_id I; BEH_NR I; LSNNR S6; MGD F; GPROVNR I; OMFANG S6"), byPlanId, planOf,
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
        TableSpec notes =
            planSpec(QStringLiteral("prvPlanret"), QStringLiteral("planret"),
                     QStringLiteral("id A; planid_id I; RETTET D ro; aendring S200; publiceres S3; kvalitetsfejl S3"),
                     byPlanId, planOf, QStringLiteral("t.id"));
        // The list shows each note's text in the session's language, as its dialog wrote it.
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
        // A change note documents a change: its text is never emptied in every language.
        notes.rowCheck = [](CallContext& ctx, const QVariantMap& row) {
            if (!row.value(QStringLiteral("aendring")).toString().trimmed().isEmpty()) return QString();
            const int texts = scalar(ctx,
                                     QStringLiteral("SELECT count(*) FROM planret_language WHERE planret_id = :n AND "
                                                    "trim(coalesce(aendring, '')) <> ''"),
                                     {{QStringLiteral("n"), row.value(QStringLiteral("planret_id"))}})
                                  .toInt();
            return texts > 0 ? QString() : QStringLiteral("A change note needs a text in at least one language");
        };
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
            throw ServerMethodError(QStringLiteral("The user may not show trial unit %1").arg(tvk));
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
            return QVariant();
        },
        1, 1);

    // Single trials were made from the plan: trials of its number in its year.
    planState(r, QStringLiteral("forsoegExists"),
              QStringLiteral("SELECT EXISTS (SELECT 1 FROM planid p JOIN kardex k ON k.PLANNR = p.PLANNR AND "
                             "k.HOSTAAR = p.HOSTAAR WHERE p.id = :p)"));
    planState(r, QStringLiteral("fleraarigPlan"),
              QStringLiteral("SELECT coalesce(UDFAAR, 1) > 1 FROM planid WHERE id = :p"));
    // The last year of its run: no later year's plan was extended from it (a one-year plan too).
    planState(r, QStringLiteral("sidsteUdfAar"), kLastYearSql);
}

// --- plan operations ------------------------------------------------------------------------
// Add, copy, delete, approve and extend a plan, its change notes, the factor and
// subsidy-text upkeep of the basis and design pages. Every rule the window checks
// is checked here again: the client's checks only save the user a round trip.

using kit::now;

// A plan the session may see and change, by id; refused otherwise. Answers its unit.
int writablePlan(CallContext& ctx, qint64 planId)
{
    return AccessPolicy::requireWritablePlan(ctx, planId).unit;
}

// The unit of a plan the session may see; 0 when it may not (or there is no such plan).
int visiblePlanUnit(CallContext& ctx, qint64 planId)
{
    try {
        return AccessPolicy::requireVisiblePlan(ctx, planId).unit;
    } catch (const remote::ServerMethodError&) {
        return 0;
    }
}

// Why the session may not change the plan; empty when it may.
QString planWriteRefusal(CallContext& ctx, qint64 planId)
{
    try {
        AccessPolicy::requireWritablePlan(ctx, planId);
        return QString();
    } catch (const remote::ServerMethodError& e) {
        return e.message();
    }
}

// Plan numbers are unique within the user's country.
bool plannrTaken(CallContext& ctx, const QString& plannr)
{
    return scalar(ctx,
                  QStringLiteral("SELECT 1 FROM planid p JOIN trivelsksenheder u ON u.tvk_nr = p.tvk_nr WHERE "
                                 "p.PLANNR = :n AND u.countryId = :ses_countryId"),
                  {{QStringLiteral("n"), plannr.trimmed()}})
        .isValid();
}

QString checkedPlannr(CallContext& ctx, const QVariant& value)
{
    const QString plannr = value.toString().trimmed();
    if (plannr.isEmpty()) throw ServerMethodError(QStringLiteral("A plan number cannot be blank"));
    if (plannr.size() > 40) throw ServerMethodError(QStringLiteral("A plan number has at most 40 characters"));
    if (plannrTaken(ctx, plannr)) throw ServerMethodError(QStringLiteral("Plan number %1 exists already").arg(plannr));
    return plannr;
}

QString checkedYear(const QVariant& value)
{
    const QString y = value.toString().trimmed();
    bool ok = false;
    const int year = y.toInt(&ok);
    if (!ok || y.size() != 4 || year < 1900 || year > 2999)
        throw ServerMethodError(QStringLiteral("Not a harvest year: %1").arg(y));
    return y;
}

void checkSubjectArea(CallContext& ctx, int unit, int fagomr)
{
    if (!scalar(ctx,
                QStringLiteral("SELECT 1 FROM tp_fagomraade f JOIN trivelsksenheder u ON u.countryId = f.countryid "
                               "WHERE u.tvk_nr = :t AND f.fagomr = :f"),
                {{QStringLiteral("t"), unit}, {QStringLiteral("f"), fagomr}})
             .isValid())
        throw ServerMethodError(QStringLiteral("Subject area %1 is not one of the unit's").arg(fagomr));
}

bool planHasTrials(CallContext& ctx, qint64 id)
{
    return scalar(ctx,
                  QStringLiteral("SELECT 1 FROM planid p JOIN kardex k ON k.PLANNR = p.PLANNR AND k.HOSTAAR = "
                                 "p.HOSTAAR WHERE p.id = :p"),
                  {{QStringLiteral("p"), id}})
        .isValid();
}

bool planInLastYear(CallContext& ctx, qint64 id)
{
    return scalar(ctx, kLastYearSql, {{QStringLiteral("p"), id}}).toInt() != 0;
}

int planInt(CallContext& ctx, qint64 id, const char* column)
{
    return scalar(ctx, QStringLiteral("SELECT coalesce(%1, 0) FROM planid WHERE id = :p").arg(QLatin1String(column)),
                  {{QStringLiteral("p"), id}})
        .toInt();
}

// The columns a copy of a plan takes over (not its number, year, unit, stamps or approval).
const QString kCopiedPlanCols = QStringLiteral(
    "MAXANTAL, PROJNR, ANTGENT, FORSTSK, PARCMIN, AFGRNR, FORSNR, RAEKKER, F1, F2, F3, F4, HPARCEL, STDLF1, STDLF2, "
    "STDLF3, STDLF4, EAFGRNR, MUDBLED, FAGKONS, SORTINFO, INETBEST, KILDEID, NETTOMU, INETKEMI, INETGDN, TYSFSID, "
    "typenr, vaern, offentlig, category, variety_testtype, order_type, design_owner, sponsor, AEClassic, AETravik, "
    "BeregningsModelId, ForsoegsTypeId, FORSTSK_EFT, PlanAnsvarligKonsNr");

enum class CopyWhat { Everything, LevelsAndMeasurements };

// Copies the details of plan `from` into plan `to`.
void copyPlanDetails(CallContext& ctx, qint64 from, qint64 to, CopyWhat what)
{
    const BoundValues ft{{QStringLiteral("f"), from}, {QStringLiteral("t"), to}};
    exec(ctx,
         QStringLiteral("INSERT INTO planid_language (planid_id, TITEL, BESTTXT, languageid) SELECT :t, TITEL, "
                        "BESTTXT, languageid FROM planid_language WHERE planid_id = :f"),
         ft);
    exec(ctx,
         QStringLiteral("INSERT INTO planid_tilskudstekstp_language (planid_id, tilskudstekst, languageid) SELECT :t, "
                        "tilskudstekst, languageid FROM planid_tilskudstekstp_language WHERE planid_id = :f"),
         ft);
    exec(ctx,
         QStringLiteral("INSERT INTO planid_forholdstalsled (planid_id, ForholdstalsLedNrF1, ForholdstalsLedNrF2, "
                        "ForholdstalsLedNrF3, ForholdstalsLedNrF4) SELECT :t, ForholdstalsLedNrF1, "
                        "ForholdstalsLedNrF2, ForholdstalsLedNrF3, ForholdstalsLedNrF4 FROM planid_forholdstalsled "
                        "WHERE planid_id = :f"),
         ft);
    // Levels: the treatment rows keep their shape under fresh group numbers.
    BoundValues fb = ft;
    fb.insert(QStringLiteral("ol"), scalar(ctx, QStringLiteral("SELECT coalesce(max(ledtxtp_id), 0) FROM tp_fb")));
    fb.insert(QStringLiteral("ob"), scalar(ctx, QStringLiteral("SELECT coalesce(max(forsbehp_id), 0) FROM tp_fb")));
    fb.insert(QStringLiteral("od"), scalar(ctx, QStringLiteral("SELECT coalesce(max(forsdosp_id), 0) FROM tp_fb")));
    exec(ctx,
         QStringLiteral("INSERT INTO forsbehp_language (forsbehp_id, languageid, supbeh) SELECT l.forsbehp_id + :ob, "
                        "l.languageid, l.supbeh FROM forsbehp_language l WHERE l.forsbehp_id IN (SELECT forsbehp_id "
                        "FROM tp_fb WHERE planid_id = :f)"),
         fb);
    exec(ctx,
         QStringLiteral(
             "INSERT INTO tp_fb (planid_id, ledtxtp_id, FAKNR, LEDNR, AFPRSTAT, OPTMARK, forsbehp_id, BEH_NR, "
             "STADIUM1, STADIUM2, DATO1, behtidnr, forsdosp_id, forsdosp_lsnnr, forsdosp_mgd, sekmidp_lsnnr, "
             "sekmidp_mgd, sekmidp_gprovnr, AfgrNr, EAfgrNr) SELECT :t, ledtxtp_id + :ol, FAKNR, LEDNR, "
             "AFPRSTAT, OPTMARK, forsbehp_id + :ob, BEH_NR, STADIUM1, STADIUM2, DATO1, behtidnr, "
             "forsdosp_id + :od, forsdosp_lsnnr, forsdosp_mgd, sekmidp_lsnnr, sekmidp_mgd, sekmidp_gprovnr, "
             "AfgrNr, EAfgrNr FROM tp_fb WHERE planid_id = :f ORDER BY sekmidp_id"),
         fb);
    exec(ctx,
         QStringLiteral("INSERT INTO fakbetp_language (fakbetp_id, fakbet, languageid, planid_id, FAKNR) SELECT "
                        "fakbetp_id, fakbet, languageid, :t, FAKNR FROM fakbetp_language WHERE planid_id = :f"),
         ft);
    // Measurement times with their parameters and what each parameter holds.
    const QList<qint64> timeIds =
        kit::ids(ctx, QStringLiteral("SELECT id FROM maaltidp WHERE planid_id = :f ORDER BY id"), ft);
    for (qint64 oldTime : timeIds)
        copyMaaltidp(ctx, oldTime, to);
    if (what == CopyWhat::LevelsAndMeasurements) return;

    exec(ctx,
         QStringLiteral("INSERT INTO grundbehp (planid_id, BEH_NR, LSNNR, MGD, GPROVNR, OMFANG) SELECT :t, BEH_NR, "
                        "LSNNR, MGD, GPROVNR, OMFANG FROM grundbehp WHERE planid_id = :f"),
         ft);
    // Samples, texts and sketches by row, each with its own children.
    const struct {
        const char* list;
        const char* copy;
        QList<const char*> children;
    } byRow[] = {
        {"SELECT id FROM gproverp WHERE planid_id = :f ORDER BY id",
         "INSERT INTO gproverp (planid_id, GPROVNR, LSNNR, LABNR) SELECT :t, GPROVNR, LSNNR, LABNR FROM gproverp WHERE "
         "id = :o",
         {"INSERT INTO gproverap (gproverp_id, LSNNR) SELECT :n, LSNNR FROM gproverap WHERE gproverp_id = :o"}},
        {"SELECT id FROM valgtxt WHERE planid_id = :f ORDER BY id",
         "INSERT INTO valgtxt (LSNNR, planid_id, placering, tekstnr, afsnits_navn) SELECT LSNNR, :t, placering, "
         "tekstnr, afsnits_navn FROM valgtxt WHERE id = :o",
         {"INSERT INTO valgtxt_language (valgtxt_id, afsnits_navn, tekst, languageid) SELECT :n, afsnits_navn, tekst, "
          "languageid FROM valgtxt_language WHERE valgtxt_id = :o"}},
        {"SELECT id FROM skitse WHERE planid_id = :f ORDER BY id",
         "INSERT INTO skitse (planid_id, skitsenr, filnavn) SELECT :t, skitsenr, filnavn FROM skitse WHERE id = :o",
         {"INSERT INTO skitseindhold (id, filindhold) SELECT :n, filindhold FROM skitseindhold WHERE id = :o"}}};
    for (const auto& b : byRow) {
        for (qint64 old : kit::ids(ctx, QString::fromLatin1(b.list), ft)) {
            const qint64 made =
                insert(ctx, QString::fromLatin1(b.copy), {{QStringLiteral("t"), to}, {QStringLiteral("o"), old}});
            for (const char* child : b.children)
                exec(ctx, QString::fromLatin1(child), {{QStringLiteral("o"), old}, {QStringLiteral("n"), made}});
        }
    }
}

// A new plan row in a unit, year and subject area; empty titles in every language.
qint64 newPlanRow(CallContext& ctx, int unit, const QString& plannr, const QString& hostaar, int fagomr)
{
    const qint64 id =
        insert(ctx,
               QStringLiteral("INSERT INTO planid (tvk_nr, fagomr, PLANNR, HOSTAAR, UDFAAR, DATO_OPR, "
                              "countryid, offentlig, SORTINFO, INETBEST, NETTOMU, INETKEMI, INETGDN, F1, "
                              "F2, F3, F4) SELECT :t, :f, :n, :h, 1, :d, u.countryId, 0, 'Nej', 'Nej', "
                              "'Nej', 'Nej', 'Nej', 0, 0, 0, 0 FROM trivelsksenheder u WHERE u.tvk_nr = :t"),
               {{QStringLiteral("t"), unit},
                {QStringLiteral("f"), fagomr},
                {QStringLiteral("n"), plannr},
                {QStringLiteral("h"), hostaar},
                {QStringLiteral("d"), now()}});
    return id;
}

void registerOperations(Registry& r)
{
    // plannrExists(var plannr, countryId, var result): taken in the user's country (the session's).
    method(
        r, QStringLiteral("plannrExists"),
        [](MethodCall& c) {
            const bool taken = plannrTaken(c.ctx, c.args.value(0).toString());
            if (c.args.size() > 2) c.args[2] = taken;
            return QVariant(taken);
        },
        1, 3);

    // addPlanId(unit, plannr, hostaar, 1, fagomr): the new plan's id.
    method(
        r, QStringLiteral("addPlanId"),
        [](MethodCall& c) {
            const int unit = c.args.value(0).toInt();
            AccessPolicy::requireWritablePlanUnit(c.ctx, unit);
            const QString plannr = checkedPlannr(c.ctx, c.args.value(1));
            const QString hostaar = checkedYear(c.args.value(2));
            const int fagomr = c.args.value(4).toInt();
            checkSubjectArea(c.ctx, unit, fagomr);
            return inTransaction(c.ctx, [&] {
                const qint64 id = newPlanRow(c.ctx, unit, plannr, hostaar, fagomr);
                exec(c.ctx,
                     QStringLiteral("INSERT INTO planid_language (planid_id, TITEL, BESTTXT, languageid) SELECT :p, "
                                    "'', '', languageid FROM languages ORDER BY id"),
                     {{QStringLiteral("p"), id}});
                exec(c.ctx, QStringLiteral("INSERT INTO planid_forholdstalsled (planid_id) VALUES (:p)"),
                     {{QStringLiteral("p"), id}});
                return QVariant(id);
            });
        },
        5, 5);

    // copyPlanId(var source, unit, plannr, hostaar, 1, fagomr): the copy's id, also in the first argument.
    method(
        r, QStringLiteral("copyPlanId"),
        [](MethodCall& c) {
            const qint64 source = c.args.value(0).toLongLong();
            AccessPolicy::requireVisiblePlan(c.ctx, source);
            const int unit = c.args.value(1).toInt();
            AccessPolicy::requireWritablePlanUnit(c.ctx, unit);
            const QString plannr = checkedPlannr(c.ctx, c.args.value(2));
            const QString hostaar = checkedYear(c.args.value(3));
            const int fagomr = c.args.value(5).toInt();
            checkSubjectArea(c.ctx, unit, fagomr);
            const qint64 id = inTransaction(c.ctx, [&] {
                const qint64 made = newPlanRow(c.ctx, unit, plannr, hostaar, fagomr);
                exec(c.ctx,
                     QStringLiteral("UPDATE planid SET (%1) = (SELECT %1 FROM planid s WHERE s.id = :s), KOPIFRA = "
                                    "(SELECT substr(s.PLANNR, 1, 9) FROM planid s WHERE s.id = :s) WHERE id = :p")
                         .arg(kCopiedPlanCols),
                     {{QStringLiteral("s"), source}, {QStringLiteral("p"), made}});
                copyPlanDetails(c.ctx, source, made, CopyWhat::Everything);
                return made;
            });
            c.args[0] = id; // what a caller that keeps its own copy of the source id ignores
            return QVariant(id);
        },
        6, 6);

    // deletePlanid(id): not a plan single trials were made from, nor one a later year was extended from.
    method(
        r, QStringLiteral("deletePlanid"),
        [](MethodCall& c) {
            const qint64 id = c.args.value(0).toLongLong();
            writablePlan(c.ctx, id);
            if (planHasTrials(c.ctx, id))
                throw ServerMethodError(QStringLiteral("Single trials were made from trial plan %1").arg(id));
            if (!planInLastYear(c.ctx, id))
                throw ServerMethodError(QStringLiteral("Trial plan %1 was extended into a later year").arg(id));
            inTransaction(c.ctx, [&] {
                const BoundValues p{{QStringLiteral("p"), id}};
                exec(c.ctx,
                     QStringLiteral("DELETE FROM forsbehp_language WHERE forsbehp_id IN (SELECT forsbehp_id FROM tp_fb "
                                    "WHERE planid_id = :p)"),
                     p);
                exec(c.ctx, QStringLiteral("UPDATE planid SET forlaenget_fra = NULL WHERE forlaenget_fra = :p"), p);
                exec(c.ctx, QStringLiteral("DELETE FROM planid WHERE id = :p"), p);
                return 0;
            });
            return QVariant();
        },
        1, 1);

    // godkendPlan(id, order deadline or null): approved now, by the server's clock.
    method(
        r, QStringLiteral("godkendPlan"),
        [](MethodCall& c) {
            const qint64 id = c.args.value(0).toLongLong();
            writablePlan(c.ctx, id);
            const int f1 = planInt(c.ctx, id, "F1");
            if (f1 < 1 || planInt(c.ctx, id, "ANTGENT") < 1)
                throw ServerMethodError(QStringLiteral("A trial plan without levels cannot be approved"));
            const bool alpha = scalar(c.ctx,
                                      QStringLiteral("SELECT n.parcford_kode = 1 FROM planid p JOIN reg_norm n ON "
                                                     "n.norm = '12' AND n.lsnnr = p.FORSNR WHERE p.id = :p"),
                                      {{QStringLiteral("p"), id}})
                                   .toInt() != 0;
            const int lo = kit::intSetting(c.ctx, QStringLiteral("minAlphaLed"), 6),
                      hi = kit::intSetting(c.ctx, QStringLiteral("maxAlphaLed"), 150);
            if (alpha && (f1 < lo || f1 > hi))
                throw ServerMethodError(
                    QStringLiteral("An alpha design needs between %1 and %2 levels in factor 1").arg(lo).arg(hi));
            const QVariant deadline = c.args.value(1);
            QVariant stored;
            if (deadline.isValid() && !deadline.isNull() && !deadline.toString().isEmpty()) {
                const QDate d = deadline.typeId() == QMetaType::QDateTime ? deadline.toDateTime().date()
                                : deadline.typeId() == QMetaType::QDate
                                    ? deadline.toDate()
                                    : QDate::fromString(deadline.toString().left(10), Qt::ISODate);
                if (!d.isValid()) throw ServerMethodError(QStringLiteral("Not a date: %1").arg(deadline.toString()));
                stored = QDateTime(d, QTime(0, 0)).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
            }
            const QString stamp = now();
            exec(c.ctx, QStringLiteral("UPDATE planid SET GODKENDT = :g, FORDDATO = :d WHERE id = :p"),
                 {{QStringLiteral("p"), id}, {QStringLiteral("g"), stamp}, {QStringLiteral("d"), stored}});
            return QVariant(stamp);
        },
        1, 2);

    // forlaengPlan(var id, new plannr): next year's plan of the run, with the levels and
    // measurements; both plans are multi-year from then on. The new id comes back.
    method(
        r, QStringLiteral("forlaengPlan"),
        [](MethodCall& c) {
            const qint64 id = c.args.value(0).toLongLong();
            const int unit = writablePlan(c.ctx, id);
            if (!planInLastYear(c.ctx, id))
                throw ServerMethodError(QStringLiteral("Trial plan %1 was extended already").arg(id));
            if (planInt(c.ctx, id, "F1") < 1)
                throw ServerMethodError(QStringLiteral("A trial plan without levels cannot be extended"));
            const QString plannr = checkedPlannr(c.ctx, c.args.value(1));
            const qint64 made = inTransaction(c.ctx, [&] {
                const QString year =
                    QString::number(scalar(c.ctx,
                                           QStringLiteral("SELECT CAST(HOSTAAR AS INTEGER) + 1 FROM planid "
                                                          "WHERE id = :p"),
                                           {{QStringLiteral("p"), id}})
                                        .toInt());
                const int fagomr = planInt(c.ctx, id, "fagomr");
                const qint64 n = newPlanRow(c.ctx, unit, plannr, year, fagomr);
                const BoundValues sp{{QStringLiteral("s"), id}, {QStringLiteral("p"), n}};
                exec(c.ctx,
                     QStringLiteral("UPDATE planid SET (%1) = (SELECT %1 FROM planid s WHERE s.id = :s), KOPIFRA = "
                                    "(SELECT substr(s.PLANNR, 1, 9) FROM planid s WHERE s.id = :s), forlaenget_fra = "
                                    ":s, foersteaar = (SELECT coalesce(s.foersteaar, s.HOSTAAR) FROM planid s WHERE "
                                    "s.id = :s), UDFAAR = (SELECT coalesce(s.UDFAAR, 1) + 1 FROM planid s WHERE s.id = "
                                    ":s) WHERE id = :p")
                         .arg(kCopiedPlanCols),
                     sp);
                exec(c.ctx,
                     QStringLiteral("UPDATE planid SET foersteaar = coalesce(foersteaar, HOSTAAR), UDFAAR = (SELECT "
                                    "n.UDFAAR FROM planid n WHERE n.id = :p) WHERE id = :s"),
                     sp);
                copyPlanDetails(c.ctx, id, n, CopyWhat::LevelsAndMeasurements);
                return n;
            });
            c.args[0] = made;
            return QVariant(made);
        },
        2, 2);

    // Change notes: made with a text row per language, deleted with them.
    method(
        r, QStringLiteral("addPlanret"),
        [](MethodCall& c) {
            const qint64 id = c.args.value(0).toLongLong();
            writablePlan(c.ctx, id);
            return QVariant(inTransaction(c.ctx, [&] {
                const qint64 note = insert(c.ctx,
                                           QStringLiteral("INSERT INTO planret (planid_id, publiceres, aendring, "
                                                          "RETTET, kvalitetsfejl) VALUES (:p, 'Nej', '', :d, 'Nej')"),
                                           {{QStringLiteral("p"), id}, {QStringLiteral("d"), now()}});
                exec(c.ctx,
                     QStringLiteral("INSERT INTO planret_language (planret_id, aendring, languageid) SELECT :n, '', "
                                    "languageid FROM languages ORDER BY id"),
                     {{QStringLiteral("n"), note}});
                return note;
            }));
        },
        1, 1);
    method(
        r, QStringLiteral("deletePlanret"),
        [](MethodCall& c) {
            const qint64 note = c.args.value(0).toLongLong();
            const qint64 plan = scalar(c.ctx, QStringLiteral("SELECT planid_id FROM planret WHERE id = :n"),
                                       {{QStringLiteral("n"), note}})
                                    .toLongLong();
            if (plan == 0) throw ServerMethodError(QStringLiteral("Change note %1 not found").arg(note));
            writablePlan(c.ctx, plan);
            exec(c.ctx, QStringLiteral("DELETE FROM planret WHERE id = :n"), {{QStringLiteral("n"), note}});
            return QVariant();
        },
        1, 1);

    // The design page's factor upkeep: levels of the factors above the new count go.
    method(
        r, QStringLiteral("deleteFaktorerOver"),
        [](MethodCall& c) {
            const qint64 id = c.args.value(0).toLongLong();
            writablePlan(c.ctx, id);
            const int count = c.args.value(1).toInt();
            if (count < 1 || count > 4)
                throw ServerMethodError(QStringLiteral("Not a number of factors: %1").arg(count));
            inTransaction(c.ctx, [&] {
                const BoundValues v{{QStringLiteral("p"), id}, {QStringLiteral("n"), count}};
                exec(c.ctx,
                     QStringLiteral("DELETE FROM forsbehp_language WHERE forsbehp_id IN (SELECT forsbehp_id FROM tp_fb "
                                    "WHERE planid_id = :p AND FAKNR > :n)"),
                     v);
                exec(c.ctx, QStringLiteral("DELETE FROM tp_fb WHERE planid_id = :p AND FAKNR > :n"), v);
                exec(c.ctx, QStringLiteral("DELETE FROM fakbetp_language WHERE planid_id = :p AND FAKNR > :n"), v);
                exec(c.ctx,
                     QStringLiteral("UPDATE planid SET F2 = CASE WHEN :n < 2 THEN 0 ELSE F2 END, F3 = CASE WHEN :n < 3 "
                                    "THEN 0 ELSE F3 END, F4 = CASE WHEN :n < 4 THEN 0 ELSE F4 END, STDLF2 = CASE WHEN "
                                    ":n < 2 THEN NULL ELSE STDLF2 END, STDLF3 = CASE WHEN :n < 3 THEN NULL ELSE STDLF3 "
                                    "END, STDLF4 = CASE WHEN :n < 4 THEN NULL ELSE STDLF4 END WHERE id = :p"),
                     v);
                return 0;
            });
            return QVariant(count);
        },
        2, 2);
    // Factor names for every factor up to the new count, in every language.
    method(
        r, QStringLiteral("addFakbetp"),
        [](MethodCall& c) {
            const qint64 id = c.args.value(0).toLongLong();
            writablePlan(c.ctx, id);
            const int count = c.args.value(1).toInt();
            if (count < 1 || count > 4)
                throw ServerMethodError(QStringLiteral("Not a number of factors: %1").arg(count));
            for (int f = 1; f <= count; ++f)
                exec(c.ctx,
                     QStringLiteral("INSERT INTO fakbetp_language (fakbetp_id, fakbet, languageid, planid_id, FAKNR) "
                                    "SELECT :f, '', l.languageid, :p, :f FROM languages l WHERE NOT EXISTS (SELECT 1 "
                                    "FROM fakbetp_language x WHERE x.planid_id = :p AND x.FAKNR = :f AND x.languageid "
                                    "= l.languageid)"),
                     {{QStringLiteral("p"), id}, {QStringLiteral("f"), f}});
            return QVariant(count);
        },
        2, 2);
    // The subsidy text gets a row per language before its dialog; empty rows go afterwards.
    method(
        r, QStringLiteral("checkAddTilskudstekstp"),
        [](MethodCall& c) {
            const qint64 id = c.args.value(0).toLongLong();
            writablePlan(c.ctx, id);
            exec(c.ctx,
                 QStringLiteral("INSERT INTO planid_tilskudstekstp_language (planid_id, tilskudstekst, languageid) "
                                "SELECT :p, '', l.languageid FROM languages l WHERE NOT EXISTS (SELECT 1 FROM "
                                "planid_tilskudstekstp_language x WHERE x.planid_id = :p AND x.languageid = "
                                "l.languageid)"),
                 {{QStringLiteral("p"), id}});
            return QVariant();
        },
        1, 1);
    method(
        r, QStringLiteral("checkDeleteTilskudstekstp"),
        [](MethodCall& c) {
            const qint64 id = c.args.value(0).toLongLong();
            writablePlan(c.ctx, id);
            exec(c.ctx,
                 QStringLiteral("DELETE FROM planid_tilskudstekstp_language WHERE planid_id = :p AND "
                                "trim(coalesce(tilskudstekst, '')) = ''"),
                 {{QStringLiteral("p"), id}});
            return QVariant();
        },
        1, 1);
}

void registerOperationStatements(Registry& r)
{
    // Plan numbers a Danish unit may use: subject area, unit and year, then a free running number.
    StatementEntry numbers =
        kit::procedure(QStringLiteral("pcqv_GetPlannumre"),
                       {QStringLiteral("hostaar"), QStringLiteral("fagomr"), QStringLiteral("tvknr")}, QString(),
                       QStringLiteral("plannr S40"));
    numbers.handler = [](StatementCall& c) {
        ResultSet rs;
        rs.fields = fieldsOf(QStringLiteral("plannr S40"));
        const int unit = c.values.value(QStringLiteral("tvknr")).toInt();
        const QString year = c.values.value(QStringLiteral("hostaar")).toString().trimmed();
        const int fagomr = c.values.value(QStringLiteral("fagomr")).toInt();
        if (!AccessPolicy::maySeePlanUnit(c.ctx, unit) || year.size() != 4 || fagomr < 0 || fagomr > 99 || unit < 0 ||
            unit > 999)
            return rs;
        const QString stem = QStringLiteral("%1%2%3")
                                 .arg(fagomr, 2, 10, QLatin1Char('0'))
                                 .arg(unit, 3, 10, QLatin1Char('0'))
                                 .arg(year.right(2));
        for (int n = 1; n <= 99 && rs.rows.size() < 10; ++n) {
            const QString nr = stem + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
            if (!plannrTaken(c.ctx, nr)) rs.rows.append({nr});
        }
        return rs;
    };
    r.addStatement(numbers);

    // Deviation reports of a plan's trials, shown before the plan is copied.
    StatementEntry reports =
        kit::procedure(QStringLiteral("Dbvl_Query_AfvigerRapporterTilInfoVedKopierPlan"), {QStringLiteral("planid")},
                       QString(), QStringLiteral("SKET S400; AARSAG S400; LOESNING S400; INI S10"));
    reports.sql = QStringLiteral("SELECT t.SKET, t.AARSAG, t.LOESNING, t.INI FROM tp_afvigerrapport t WHERE "
                                 "t.planid_id = :planid AND {scope} ORDER BY t.id");
    reports.scope = std::make_shared<RowScope>(RowScope::plan());
    r.addStatement(reports);

    // The number proposed for next year's plan: the plan's number with the next year's digits.
    StatementEntry next;
    next.text = QStringLiteral("SELECT dbo.CalcForlaengetPlanNrFromPivotPlanId(:planid)");
    next.sql = QStringLiteral("SELECT (SELECT CASE WHEN length(t.PLANNR) >= 7 THEN substr(t.PLANNR, 1, 5) || "
                              "substr('0' || ((CAST(t.HOSTAAR AS INTEGER) + 1) % 100), -2) || substr(t.PLANNR, 8) "
                              "END FROM planid t WHERE t.id = :planid AND {scope}) AS Result");
    next.scope = std::make_shared<RowScope>(RowScope::planUnit());
    next.fields = fieldsOf(QStringLiteral("Result S40"));
    r.addStatement(next);
}

// --- plan treatments: the treatments page's flattened rows and their tables --------------
//
// A plan's treatments are four tables (ledtxtp, forsbehp, forsdosp, sekmidp); the page
// reads them as one flattened row per treatment, time, dose and specification (view
// tp_fb), in a fixed order with the "first row" flags it draws by. A save splits each
// changed row into its tables in one transaction; structure changes are methods.

// The plan a treatment, time, dose or specification belongs to; 0 when there is none.
qint64 planOfItem(CallContext& ctx, const char* table, const QVariant& id)
{
    static const QHash<QString, QString> path{
        {QStringLiteral("ledtxtp"), QStringLiteral("SELECT l.planid_id FROM ledtxtp l WHERE l.id = :i")},
        {QStringLiteral("forsbehp"), QStringLiteral("SELECT l.planid_id FROM forsbehp b JOIN ledtxtp l ON l.id = "
                                                    "b.ledtxtp_id WHERE b.id = :i")},
        {QStringLiteral("forsdosp"),
         QStringLiteral("SELECT l.planid_id FROM forsdosp d JOIN forsbehp b ON b.id = "
                        "d.forsbehp_id JOIN ledtxtp l ON l.id = b.ledtxtp_id WHERE d.id = :i")},
        {QStringLiteral("sekmidp"),
         QStringLiteral("SELECT l.planid_id FROM sekmidp s JOIN forsdosp d ON d.id = s.forsdosp_id JOIN forsbehp b ON "
                        "b.id = d.forsbehp_id JOIN ledtxtp l ON l.id = b.ledtxtp_id WHERE s.id = :i")}};
    if (id.isNull()) return 0;
    return scalar(ctx, path.value(QLatin1String(table)), {{QStringLiteral("i"), id}}).toLongLong();
}

// An item of a plan the session may change; refused otherwise. Answers the plan.
qint64 writableItem(CallContext& ctx, const char* table, const QVariant& id, const char* what)
{
    const qint64 plan = planOfItem(ctx, table, id);
    if (plan == 0 || visiblePlanUnit(ctx, plan) == 0)
        throw ServerMethodError(QStringLiteral("%1 %2 not found").arg(QLatin1String(what), id.toString()));
    writablePlan(ctx, plan);
    return plan;
}

// An item the session may read (the source of a copy); refused otherwise.
void readableItem(CallContext& ctx, const char* table, const QVariant& id, const char* what)
{
    const qint64 plan = planOfItem(ctx, table, id);
    if (plan == 0 || visiblePlanUnit(ctx, plan) == 0)
        throw ServerMethodError(QStringLiteral("%1 %2 not found").arg(QLatin1String(what), id.toString()));
}

// Numbers 1, 2, ... in the items' order; read first, then written, so no row sees a half-done renumbering.
void renumber(CallContext& ctx, const QString& select, const QString& update, const BoundValues& values)
{
    const QList<qint64> ids = kit::ids(ctx, select, values);
    for (int i = 0; i < ids.size(); ++i)
        exec(ctx, update, {{QStringLiteral("n"), i + 1}, {QStringLiteral("i"), ids.at(i)}});
}

// Treatments of a factor numbered 1, 2, ... in their order; times of a treatment likewise.
void renumberLed(CallContext& ctx, qint64 plan, int faknr)
{
    renumber(ctx, QStringLiteral("SELECT id FROM ledtxtp WHERE planid_id = :p AND FAKNR = :f ORDER BY LEDNR, id"),
             QStringLiteral("UPDATE ledtxtp SET LEDNR = :n WHERE id = :i"),
             {{QStringLiteral("p"), plan}, {QStringLiteral("f"), faknr}});
}

void renumberBeh(CallContext& ctx, const QVariant& led)
{
    renumber(ctx, QStringLiteral("SELECT id FROM forsbehp WHERE ledtxtp_id = :l ORDER BY BEH_NR, id"),
             QStringLiteral("UPDATE forsbehp SET BEH_NR = :n WHERE id = :i"), {{QStringLiteral("l"), led}});
}

// Copies a time with its texts, doses and specifications to a treatment; answers the new time.
qint64 copyForsbehpTo(CallContext& ctx, const QVariant& from, const QVariant& led, int behNr)
{
    const qint64 beh =
        insert(ctx,
               QStringLiteral("INSERT INTO forsbehp (ledtxtp_id, BEH_NR, STADIUM1, STADIUM2, DATO1, "
                              "behtidnr) SELECT :l, :n, STADIUM1, STADIUM2, DATO1, behtidnr FROM forsbehp "
                              "WHERE id = :b"),
               {{QStringLiteral("l"), led}, {QStringLiteral("n"), behNr}, {QStringLiteral("b"), from}});
    exec(ctx,
         QStringLiteral("INSERT INTO forsbehp_language (forsbehp_id, languageid, supbeh) SELECT :n, languageid, supbeh "
                        "FROM forsbehp_language WHERE forsbehp_id = :b"),
         {{QStringLiteral("n"), beh}, {QStringLiteral("b"), from}});
    const QList<qint64> doses =
        kit::ids(ctx, QStringLiteral("SELECT id FROM forsdosp WHERE forsbehp_id = :b ORDER BY id"),
                 {{QStringLiteral("b"), from}});
    for (qint64 d : doses) {
        const qint64 nd =
            insert(ctx,
                   QStringLiteral("INSERT INTO forsdosp (forsbehp_id, LSNNR, MGD) SELECT :n, LSNNR, MGD FROM forsdosp "
                                  "WHERE id = :d"),
                   {{QStringLiteral("n"), beh}, {QStringLiteral("d"), d}});
        exec(
            ctx,
            QStringLiteral("INSERT INTO sekmidp (forsdosp_id, LSNNR, MGD, GPROVNR) SELECT :n, LSNNR, MGD, GPROVNR FROM "
                           "sekmidp WHERE forsdosp_id = :d ORDER BY id"),
            {{QStringLiteral("n"), nd}, {QStringLiteral("d"), d}});
    }
    return beh;
}

// Copies a treatment with everything under it to a plan's factor at a number; answers the new one.
qint64 copyLedtxtpTo(CallContext& ctx, const QVariant& from, qint64 plan, int faknr, int ledNr)
{
    const qint64 led =
        insert(ctx,
               QStringLiteral("INSERT INTO ledtxtp (planid_id, FAKNR, LEDNR, AFPRSTAT, OPTMARK, AfgrNr, "
                              "EAfgrNr) SELECT :p, :f, :n, AFPRSTAT, OPTMARK, AfgrNr, EAfgrNr FROM ledtxtp "
                              "WHERE id = :l"),
               {{QStringLiteral("p"), plan},
                {QStringLiteral("f"), faknr},
                {QStringLiteral("n"), ledNr},
                {QStringLiteral("l"), from}});
    QSqlQuery times = Database::run(
        ctx.db, QStringLiteral("SELECT id, BEH_NR FROM forsbehp WHERE ledtxtp_id = :l ORDER BY BEH_NR, id"),
        {{QStringLiteral("l"), from}}, &ctx.session);
    QList<QPair<qint64, int>> list;
    while (times.next())
        list.append({times.value(0).toLongLong(), times.value(1).toInt()});
    for (const auto& [b, nr] : list)
        copyForsbehpTo(ctx, b, led, nr);
    return led;
}

// Pastes a copied or cut treatment before a target treatment (target valid) or at the end of a factor.
void pasteLedtxtp(CallContext& ctx, const QVariant& copied, bool cut, const QVariant& target, qint64 plan, int faknr)
{
    if (copied.toLongLong() <= 0) throw ServerMethodError(QStringLiteral("No treatment was copied"));
    if (cut)
        writableItem(ctx, "ledtxtp", copied, "Treatment");
    else
        readableItem(ctx, "ledtxtp", copied, "Treatment");
    int ledNr = 0;
    if (target.isValid()) {
        plan = writableItem(ctx, "ledtxtp", target, "Treatment");
        if (cut && target.toLongLong() == copied.toLongLong()) return; // before itself: it stays
        QSqlQuery t = Database::run(ctx.db, QStringLiteral("SELECT FAKNR, LEDNR FROM ledtxtp WHERE id = :t"),
                                    {{QStringLiteral("t"), target}}, &ctx.session);
        t.next();
        faknr = t.value(0).toInt();
        ledNr = t.value(1).toInt();
        exec(ctx,
             QStringLiteral("UPDATE ledtxtp SET LEDNR = LEDNR + 1 WHERE planid_id = :p AND FAKNR = :f AND LEDNR >= :n"),
             {{QStringLiteral("p"), plan}, {QStringLiteral("f"), faknr}, {QStringLiteral("n"), ledNr}});
    } else {
        writablePlan(ctx, plan);
        if (faknr < 1 || faknr > 4) throw ServerMethodError(QStringLiteral("Not a factor: %1").arg(faknr));
        ledNr = scalar(ctx,
                       QStringLiteral("SELECT coalesce(max(LEDNR), 0) + 1 FROM ledtxtp WHERE planid_id = :p AND "
                                      "FAKNR = :f"),
                       {{QStringLiteral("p"), plan}, {QStringLiteral("f"), faknr}})
                    .toInt();
    }
    if (cut) {
        QSqlQuery s = Database::run(ctx.db, QStringLiteral("SELECT planid_id, FAKNR FROM ledtxtp WHERE id = :c"),
                                    {{QStringLiteral("c"), copied}}, &ctx.session);
        s.next();
        exec(ctx, QStringLiteral("UPDATE ledtxtp SET planid_id = :p, FAKNR = :f, LEDNR = :n WHERE id = :c"),
             {{QStringLiteral("p"), plan},
              {QStringLiteral("f"), faknr},
              {QStringLiteral("n"), ledNr},
              {QStringLiteral("c"), copied}});
        renumberLed(ctx, s.value(0).toLongLong(), s.value(1).toInt());
    } else {
        copyLedtxtpTo(ctx, copied, plan, faknr, ledNr);
    }
    renumberLed(ctx, plan, faknr);
}

// Pastes a copied or cut time before a target time (target valid) or at the end of a treatment's times.
void pasteForsbehp(CallContext& ctx, const QVariant& copied, bool cut, const QVariant& target, QVariant led)
{
    if (copied.toLongLong() <= 0) throw ServerMethodError(QStringLiteral("No treatment time was copied"));
    if (cut)
        writableItem(ctx, "forsbehp", copied, "Treatment time");
    else
        readableItem(ctx, "forsbehp", copied, "Treatment time");
    int behNr = 0;
    if (target.isValid()) {
        writableItem(ctx, "forsbehp", target, "Treatment time");
        if (cut && target.toLongLong() == copied.toLongLong()) return;
        QSqlQuery t = Database::run(ctx.db, QStringLiteral("SELECT ledtxtp_id, BEH_NR FROM forsbehp WHERE id = :t"),
                                    {{QStringLiteral("t"), target}}, &ctx.session);
        t.next();
        led = t.value(0);
        behNr = t.value(1).toInt();
        exec(ctx, QStringLiteral("UPDATE forsbehp SET BEH_NR = BEH_NR + 1 WHERE ledtxtp_id = :l AND BEH_NR >= :n"),
             {{QStringLiteral("l"), led}, {QStringLiteral("n"), behNr}});
    } else {
        writableItem(ctx, "ledtxtp", led, "Treatment");
        behNr = scalar(ctx, QStringLiteral("SELECT coalesce(max(BEH_NR), 0) + 1 FROM forsbehp WHERE ledtxtp_id = :l"),
                       {{QStringLiteral("l"), led}})
                    .toInt();
    }
    if (cut) {
        const QVariant oldLed = scalar(ctx, QStringLiteral("SELECT ledtxtp_id FROM forsbehp WHERE id = :c"),
                                       {{QStringLiteral("c"), copied}});
        exec(ctx, QStringLiteral("UPDATE forsbehp SET ledtxtp_id = :l, BEH_NR = :n WHERE id = :c"),
             {{QStringLiteral("l"), led}, {QStringLiteral("n"), behNr}, {QStringLiteral("c"), copied}});
        renumberBeh(ctx, oldLed);
    } else {
        copyForsbehpTo(ctx, copied, led, behNr);
    }
    renumberBeh(ctx, led);
}

// A product code of norms 01 to 06 that exists; refused otherwise.
QString checkedProduct(CallContext& ctx, const QVariant& value)
{
    const QString code = value.toString().trimmed();
    static const QRegularExpression shape(QStringLiteral("^0[1-6][0-9]{4}$"));
    if (!shape.match(code).hasMatch() ||
        !scalar(ctx, QStringLiteral("SELECT 1 FROM reg_norm WHERE lsnnr = :l AND norm = substr(:l, 1, 2)"),
                {{QStringLiteral("l"), code}})
             .isValid())
        throw ServerMethodError(QStringLiteral("Not a product code: %1").arg(code));
    return code;
}

// The plain file the variety import reads: one variety code per line, '#' starts a comment.
QString sortImportFile(CallContext& ctx, const QString& hostaar, const QString& afgrnr, const QString& planType,
                       const QString& serienr)
{
    // Every part is checked against a fixed shape, so the name never leaves the import folder.
    static const QRegularExpression year(QStringLiteral("^[0-9]{4}$")), crop(QStringLiteral("^[0-9]{1,6}$")),
        serie(QStringLiteral("^[A-Za-z0-9]{0,3}$"));
    if (!year.match(hostaar).hasMatch()) throw ServerMethodError(QStringLiteral("Not a harvest year: %1").arg(hostaar));
    if (!crop.match(afgrnr).hasMatch()) throw ServerMethodError(QStringLiteral("Not a crop: %1").arg(afgrnr));
    if (planType != u"plan1" && planType != u"plan2")
        throw ServerMethodError(QStringLiteral("Not a plan type: %1").arg(planType));
    if (!serie.match(serienr).hasMatch())
        throw ServerMethodError(QStringLiteral("Not a series number: %1").arg(serienr));
    QString folder = kit::setting(ctx, QStringLiteral("sortImportFolder"));
    if (folder.isEmpty()) throw ServerMethodError(QStringLiteral("The server has no variety import folder"));
    if (!folder.startsWith(u":/"_qs) && QDir::isRelativePath(folder))
        folder = QFileInfo(ctx.db.databaseName()).absoluteDir().absoluteFilePath(folder);
    return QDir(folder).absoluteFilePath(
        QStringLiteral("%1_%2_%3_%4.txt").arg(hostaar, afgrnr, planType, serienr.isEmpty() ? u"-"_qs : serienr));
}

void registerPlanTreatments(Registry& r)
{
    {
        TableSpec spec;
        spec.name = QStringLiteral("trialplan.prvfb");
        spec.table = QStringLiteral("tp_fb");
        spec.columns = columns(QStringLiteral(
            "ledtxtp_id I ro; planid_id I ro; FAKNR I ro; LEDNR I ro; AFPRSTAT S16; OPTMARK S8; AfgrNr S6; EAfgrNr "
            "S6; forsbehp_id I ro; BEH_NR I ro; STADIUM1 S5; STADIUM2 S5; DATO1 D; behtidnr S6; behTid S60 ro; supbeh "
            "S110 ro; forsdosp_id I ro; forsdosp_lsnnr S6; forsdosp_mgd F; forsdosp_lsnnavn S50 ro; forsdosp_enhed S5 "
            "ro; sekmidp_id I ro; sekmidp_lsnnr S6; sekmidp_mgd F; sekmidp_gprovnr I; sekmidp_lsnnavn S50 ro; "
            "sekmidp_enhed S5 ro; isFirstforsbehP_id I ro; isFirstforsdosP_id I ro; isFirstsekmidP_id I ro"));
        const QString name = QStringLiteral("(SELECT coalesce(nullif(n.lsnnavn, ''), n.lsnbet) FROM reg_norm n WHERE "
                                            "n.lsnnr = %1 AND n.norm = substr(%1, 1, 2))");
        const QString unit =
            QStringLiteral("(SELECT n.enhed FROM reg_norm n WHERE n.lsnnr = %1 AND n.norm = substr(%1, "
                           "1, 2))");
        spec.selectSql =
            QStringLiteral(
                "SELECT t.ledtxtp_id, t.planid_id, t.FAKNR, t.LEDNR, t.AFPRSTAT, t.OPTMARK, t.AfgrNr, t.EAfgrNr, "
                "t.forsbehp_id, t.BEH_NR, t.STADIUM1, t.STADIUM2, t.DATO1, t.behtidnr, (SELECT n.lsnbet FROM "
                "reg_norm n WHERE n.norm = '13' AND n.lsnnr = t.behtidnr) AS behTid, (SELECT x.supbeh FROM "
                "forsbehp_language x WHERE x.forsbehp_id = t.forsbehp_id AND x.languageid = :ses_textLanguageId) AS "
                "supbeh, t.forsdosp_id, t.forsdosp_lsnnr, t.forsdosp_mgd, %1 AS forsdosp_lsnnavn, %2 AS "
                "forsdosp_enhed, t.sekmidp_id, t.sekmidp_lsnnr, t.sekmidp_mgd, t.sekmidp_gprovnr, %3 AS "
                "sekmidp_lsnnavn, %4 AS sekmidp_enhed, CASE WHEN t.forsbehp_id IS NULL OR t.forsbehp_id = (SELECT "
                "b2.id FROM forsbehp b2 WHERE b2.ledtxtp_id = t.ledtxtp_id ORDER BY b2.BEH_NR, b2.id LIMIT 1) THEN 1 "
                "ELSE 0 END AS isFirstforsbehP_id, CASE WHEN t.forsdosp_id IS NULL OR t.forsdosp_id = (SELECT "
                "min(d2.id) FROM forsdosp d2 WHERE d2.forsbehp_id = t.forsbehp_id) THEN 1 ELSE 0 END AS "
                "isFirstforsdosP_id, CASE WHEN t.sekmidp_id IS NULL OR t.sekmidp_id = (SELECT min(s2.id) FROM sekmidp "
                "s2 WHERE s2.forsdosp_id = t.forsdosp_id) THEN 1 ELSE 0 END AS isFirstsekmidP_id FROM tp_fb t WHERE "
                "t.planid_id = :pplanidid AND t.FAKNR = :pfaknr AND %5 ORDER BY t.LEDNR, t.ledtxtp_id, t.BEH_NR, "
                "t.forsbehp_id, t.forsdosp_id, t.sekmidp_id")
                .arg(name.arg(QStringLiteral("t.forsdosp_lsnnr")), unit.arg(QStringLiteral("t.forsdosp_lsnnr")),
                     name.arg(QStringLiteral("t.sekmidp_lsnnr")), unit.arg(QStringLiteral("t.sekmidp_lsnnr")),
                     QStringLiteral("{scope}"));
        spec.scope = RowScope::plan(QStringLiteral("planid_id"));
        spec.insertsAndDeletes = false; // treatments, times, doses and specifications come and go by methods
        // Each changed field goes to the table of its level, the row's item of that level.
        struct Target {
            const char* table;
            const char* idField;
            const char* column;
            FieldType type;
        };
        static const QHash<QString, Target> targets{
            {QStringLiteral("afprstat"), {"ledtxtp", "ledtxtp_id", "AFPRSTAT", FieldType::String}},
            {QStringLiteral("optmark"), {"ledtxtp", "ledtxtp_id", "OPTMARK", FieldType::String}},
            {QStringLiteral("afgrnr"), {"ledtxtp", "ledtxtp_id", "AfgrNr", FieldType::String}},
            {QStringLiteral("eafgrnr"), {"ledtxtp", "ledtxtp_id", "EAfgrNr", FieldType::String}},
            {QStringLiteral("stadium1"), {"forsbehp", "forsbehp_id", "STADIUM1", FieldType::String}},
            {QStringLiteral("stadium2"), {"forsbehp", "forsbehp_id", "STADIUM2", FieldType::String}},
            {QStringLiteral("dato1"), {"forsbehp", "forsbehp_id", "DATO1", FieldType::DateTime}},
            {QStringLiteral("behtidnr"), {"forsbehp", "forsbehp_id", "behtidnr", FieldType::String}},
            {QStringLiteral("forsdosp_lsnnr"), {"forsdosp", "forsdosp_id", "LSNNR", FieldType::String}},
            {QStringLiteral("forsdosp_mgd"), {"forsdosp", "forsdosp_id", "MGD", FieldType::Float}},
            {QStringLiteral("sekmidp_lsnnr"), {"sekmidp", "sekmidp_id", "LSNNR", FieldType::String}},
            {QStringLiteral("sekmidp_mgd"), {"sekmidp", "sekmidp_id", "MGD", FieldType::Float}},
            {QStringLiteral("sekmidp_gprovnr"), {"sekmidp", "sekmidp_id", "GPROVNR", FieldType::Integer}}};
        spec.applyHandler = [declared = spec.columns](CallContext& ctx, const remote::Delta& delta, int maxErrors) {
            remote::ApplyResult result;
            auto refuse = [&result](const remote::DeltaRow& row, int code, const QString& message) {
                result.errors.append({row.row, code, message, row.kind});
                ++result.errorCount;
            };
            auto fieldIndex = [&delta](const char* name) {
                for (int i = 0; i < delta.fields.size(); ++i)
                    if (delta.fields.at(i).compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return i;
                return -1;
            };
            if (!ctx.db.transaction()) throw DatabaseError(ctx.db.lastError().text());
            try {
                for (const remote::DeltaRow& row : delta.rows) {
                    if (maxErrors >= 0 && result.errorCount > maxErrors) break;
                    QString refusal;
                    // table -> assignments and values; a field of a level the row lacks is refused.
                    QMap<QString, QPair<QStringList, BoundValues>> sets;
                    // The values the client read: a field someone changed since then refuses the row (code 1).
                    QMap<QString, QStringList> olds;
                    for (int i = 0; i < delta.fields.size() && refusal.isEmpty(); ++i) {
                        if (!row.changed.value(i)) continue;
                        const auto t = targets.constFind(delta.fields.at(i).toLower());
                        if (t == targets.constEnd()) {
                            refusal = QStringLiteral("Field %1 cannot be changed").arg(delta.fields.at(i));
                            break;
                        }
                        for (const TableColumn& c : declared)
                            if (c.field.name.compare(delta.fields.at(i), Qt::CaseInsensitive) == 0)
                                refusal = valueRefusal(c.field, row.newValues.value(i));
                        if (!refusal.isEmpty()) break;
                        const int idAt = fieldIndex(t->idField);
                        const QVariant id = idAt < 0 ? QVariant() : row.oldValues.value(idAt);
                        if (id.isNull()) {
                            refusal = QStringLiteral("The row has no %1 for %2")
                                          .arg(QLatin1String(t->table), delta.fields.at(i));
                            break;
                        }
                        QVariant value = Database::toSql(row.newValues.value(i), t->type);
                        if ((qstrcmp(t->column, "LSNNR") == 0) && !value.isNull()) value = checkedProduct(ctx, value);
                        auto& entry = sets[QLatin1String(t->table)];
                        const QString mark = QStringLiteral("v%1").arg(i);
                        entry.first.append(QLatin1String(t->column) + QStringLiteral(" = :") + mark);
                        entry.second.insert(mark, value);
                        entry.second.insert(QStringLiteral("id"), id);
                        const QString oldMark = QStringLiteral("o%1").arg(i);
                        const QString column = QLatin1String(t->column);
                        // Each marker once (the driver binds a repeated name at its first place only); a
                        // float within rounding.
                        olds[QLatin1String(t->table)].append(
                            t->type == FieldType::Float
                                ? QStringLiteral("(%1 IS :%2 OR abs(%1 - :%2b) <= 1e-9 * max(abs(%1), 1))")
                                      .arg(column, oldMark)
                                : QStringLiteral("%1 IS :%2").arg(column, oldMark));
                        const QVariant old = Database::toSql(row.oldValues.value(i), t->type);
                        entry.second.insert(oldMark, old);
                        if (t->type == FieldType::Float) entry.second.insert(oldMark + u'b', old);
                    }
                    for (auto it = sets.cbegin(); it != sets.cend() && refusal.isEmpty(); ++it) {
                        const QByteArray table = it.key().toLatin1();
                        const qint64 plan = planOfItem(ctx, table.constData(), it.value().second.value(u"id"_qs));
                        if (plan == 0 || visiblePlanUnit(ctx, plan) == 0) {
                            refuse(row, 1, kit::staleMessage());
                            refusal = QStringLiteral("-");
                            break;
                        }
                        const QString writeRefusal = planWriteRefusal(ctx, plan);
                        if (!writeRefusal.isEmpty()) {
                            refusal = writeRefusal;
                            break;
                        }
                        QSqlQuery q = Database::run(ctx.db,
                                                    QStringLiteral("UPDATE %1 SET %2 WHERE id = :id AND %3")
                                                        .arg(it.key(), it.value().first.join(QStringLiteral(", ")),
                                                             olds.value(it.key()).join(QStringLiteral(" AND "))),
                                                    it.value().second, &ctx.session);
                        if (q.numRowsAffected() == 0) {
                            refuse(row, 1, kit::staleMessage());
                            refusal = QStringLiteral("-");
                            break;
                        }
                    }
                    if (refusal == u"-") continue;
                    if (!refusal.isEmpty()) refuse(row, 2, refusal);
                }
                if (result.errorCount > 0) { // all or nothing
                    ctx.db.rollback();
                    return result;
                }
                if (!ctx.db.commit()) throw DatabaseError(ctx.db.lastError().text());
            } catch (...) {
                ctx.db.rollback();
                throw;
            }
            return result;
        };
        r.addTable(spec);
        r.addProvider({kRdm, QStringLiteral("prvFb"), ProviderEntry::Kind::Table, spec.name});
    }

    auto var = [](MethodCall& c, int i) { return c.args.value(i); };
    auto inTx = [](MethodCall& c, auto fn) {
        return inTransaction(c.ctx, [&] {
            fn();
            return QVariant(true);
        });
    };
    method(
        r, QStringLiteral("addLedtxtp"),
        [](MethodCall& c) {
            const qint64 plan = c.args.value(0).toLongLong();
            writablePlan(c.ctx, plan);
            const int faknr = c.args.value(1).toInt();
            if (faknr < 1 || faknr > 4) throw ServerMethodError(QStringLiteral("Not a factor: %1").arg(faknr));
            return QVariant(insert(c.ctx,
                                   QStringLiteral("INSERT INTO ledtxtp (planid_id, FAKNR, LEDNR) SELECT :p, :f, "
                                                  "coalesce(max(LEDNR), 0) + 1 FROM ledtxtp WHERE planid_id = :p AND "
                                                  "FAKNR = :f"),
                                   {{QStringLiteral("p"), plan}, {QStringLiteral("f"), faknr}}));
        },
        2, 2);
    method(
        r, QStringLiteral("addForsbehp"),
        [](MethodCall& c) {
            writableItem(c.ctx, "ledtxtp", c.args.value(0), "Treatment");
            return QVariant(insert(c.ctx,
                                   QStringLiteral("INSERT INTO forsbehp (ledtxtp_id, BEH_NR) SELECT :l, "
                                                  "coalesce(max(BEH_NR), 0) + 1 FROM forsbehp WHERE ledtxtp_id = :l"),
                                   {{QStringLiteral("l"), c.args.value(0)}}));
        },
        1, 1);
    method(
        r, QStringLiteral("deleteLedtxtp"),
        [inTx](MethodCall& c) {
            return inTx(c, [&] {
                const qint64 plan = writableItem(c.ctx, "ledtxtp", c.args.value(0), "Treatment");
                const int faknr = scalar(c.ctx, QStringLiteral("SELECT FAKNR FROM ledtxtp WHERE id = :l"),
                                         {{QStringLiteral("l"), c.args.value(0)}})
                                      .toInt();
                exec(c.ctx, QStringLiteral("DELETE FROM ledtxtp WHERE id = :l"),
                     {{QStringLiteral("l"), c.args.value(0)}});
                renumberLed(c.ctx, plan, faknr);
            });
        },
        1, 1);
    method(
        r, QStringLiteral("deleteForsbehp"),
        [inTx](MethodCall& c) {
            return inTx(c, [&] {
                writableItem(c.ctx, "forsbehp", c.args.value(0), "Treatment time");
                const QVariant led = scalar(c.ctx, QStringLiteral("SELECT ledtxtp_id FROM forsbehp WHERE id = :b"),
                                            {{QStringLiteral("b"), c.args.value(0)}});
                exec(c.ctx, QStringLiteral("DELETE FROM forsbehp WHERE id = :b"),
                     {{QStringLiteral("b"), c.args.value(0)}});
                renumberBeh(c.ctx, led);
            });
        },
        1, 1);
    // pasteBeforeLedtxtp(target, var copied, cut), pasteButtomLedtxtp(plan, factor, var copied, cut)
    method(
        r, QStringLiteral("pasteBeforeLedtxtp"),
        [inTx, var](MethodCall& c) {
            return inTx(c, [&] { pasteLedtxtp(c.ctx, var(c, 1), var(c, 2).toBool(), var(c, 0), 0, 0); });
        },
        3, 3);
    method(
        r, QStringLiteral("pasteButtomLedtxtp"),
        [inTx, var](MethodCall& c) {
            return inTx(c, [&] {
                pasteLedtxtp(c.ctx, var(c, 2), var(c, 3).toBool(), QVariant(), var(c, 0).toLongLong(),
                             var(c, 1).toInt());
            });
        },
        4, 4);
    method(
        r, QStringLiteral("pasteBeforeForsbehp"),
        [inTx, var](MethodCall& c) {
            return inTx(c, [&] { pasteForsbehp(c.ctx, var(c, 1), var(c, 2).toBool(), var(c, 0), QVariant()); });
        },
        3, 3);
    method(
        r, QStringLiteral("pasteButtomForsbehp"),
        [inTx, var](MethodCall& c) {
            return inTx(c, [&] { pasteForsbehp(c.ctx, var(c, 1), var(c, 2).toBool(), QVariant(), var(c, 0)); });
        },
        3, 3);
    method(
        r, QStringLiteral("addForsdosp"),
        [](MethodCall& c) {
            writableItem(c.ctx, "forsbehp", c.args.value(0), "Treatment time");
            const QString code = checkedProduct(c.ctx, c.args.value(1));
            return QVariant(insert(c.ctx, QStringLiteral("INSERT INTO forsdosp (forsbehp_id, LSNNR) VALUES (:b, :l)"),
                                   {{QStringLiteral("b"), c.args.value(0)}, {QStringLiteral("l"), code}}));
        },
        2, 2);
    method(
        r, QStringLiteral("addSekmidp"),
        [](MethodCall& c) {
            writableItem(c.ctx, "forsdosp", c.args.value(0), "Treatment");
            const QString code = checkedProduct(c.ctx, c.args.value(1));
            return QVariant(insert(c.ctx, QStringLiteral("INSERT INTO sekmidp (forsdosp_id, LSNNR) VALUES (:d, :l)"),
                                   {{QStringLiteral("d"), c.args.value(0)}, {QStringLiteral("l"), code}}));
        },
        2, 2);
    for (const char* t : {"forsdosp", "sekmidp"}) {
        method(
            r, QLatin1String(t) == u"forsdosp" ? QStringLiteral("deleteForsdosp") : QStringLiteral("deleteSekmidp"),
            [t](MethodCall& c) {
                writableItem(c.ctx, t, c.args.value(0), "Treatment");
                exec(c.ctx, QStringLiteral("DELETE FROM %1 WHERE id = :i").arg(QLatin1String(t)),
                     {{QStringLiteral("i"), c.args.value(0)}});
                return QVariant(true);
            },
            1, 1);
    }
    // sortImport(plan, harvest year, crop, plan type, series): the plan's treatments become the
    // varieties listed in the import file, one treatment of factor 1 per variety.
    method(
        r, QStringLiteral("sortImport"),
        [](MethodCall& c) {
            const qint64 plan = c.args.value(0).toLongLong();
            writablePlan(c.ctx, plan);
            const QString path = sortImportFile(c.ctx, c.args.value(1).toString(), c.args.value(2).toString(),
                                                c.args.value(3).toString(), c.args.value(4).toString());
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
                throw ServerMethodError(
                    QStringLiteral("No variety list for this plan: %1").arg(QFileInfo(path).fileName()));
            QStringList codes;
            int lineNo = 0;
            while (!file.atEnd()) {
                ++lineNo;
                const QString line = QString::fromUtf8(file.readLine()).section(u'#', 0, 0).trimmed();
                if (line.isEmpty()) continue;
                const QString code = line.section(QRegularExpression(QStringLiteral("[\\s;,]")), 0, 0);
                if (!code.startsWith(u"02") ||
                    !scalar(c.ctx, QStringLiteral("SELECT 1 FROM reg_norm WHERE norm = '02' AND lsnnr = :l"),
                            {{QStringLiteral("l"), code}})
                         .isValid())
                    throw ServerMethodError(QStringLiteral("Line %1 of %2 is not a variety: %3")
                                                .arg(lineNo)
                                                .arg(QFileInfo(path).fileName(), line));
                codes.append(code);
            }
            if (codes.isEmpty())
                throw ServerMethodError(QStringLiteral("The variety list %1 is empty").arg(QFileInfo(path).fileName()));
            return inTransaction(c.ctx, [&] {
                exec(c.ctx, QStringLiteral("DELETE FROM ledtxtp WHERE planid_id = :p"), {{QStringLiteral("p"), plan}});
                int nr = 0;
                for (const QString& code : codes) {
                    const qint64 led = insert(
                        c.ctx, QStringLiteral("INSERT INTO ledtxtp (planid_id, FAKNR, LEDNR) VALUES (:p, 1, :n)"),
                        {{QStringLiteral("p"), plan}, {QStringLiteral("n"), ++nr}});
                    const qint64 beh =
                        insert(c.ctx,
                               QStringLiteral("INSERT INTO forsbehp (ledtxtp_id, BEH_NR, behtidnr) VALUES (:l, 1, "
                                              "'130001')"),
                               {{QStringLiteral("l"), led}});
                    exec(c.ctx, QStringLiteral("INSERT INTO forsdosp (forsbehp_id, LSNNR) VALUES (:b, :c)"),
                         {{QStringLiteral("b"), beh}, {QStringLiteral("c"), code}});
                }
                return QVariant(nr);
            });
        },
        5, 5);
    // addGproverp(plan, organic fertiliser): a new sample of the plan, numbered after the last.
    method(
        r, QStringLiteral("addGproverp"),
        [](MethodCall& c) {
            const qint64 plan = c.args.value(0).toLongLong();
            writablePlan(c.ctx, plan);
            const QString code = checkedProduct(c.ctx, c.args.value(1));
            if (!code.startsWith(u"04"))
                throw ServerMethodError(QStringLiteral("Only an organic fertiliser has samples: %1").arg(code));
            return QVariant(
                insert(c.ctx,
                       QStringLiteral("INSERT INTO gproverp (planid_id, GPROVNR, LSNNR) SELECT :p, "
                                      "coalesce(max(GPROVNR), 0) + 1, :l FROM gproverp WHERE planid_id = :p"),
                       {{QStringLiteral("p"), plan}, {QStringLiteral("l"), code}}));
        },
        2, 2);
    // pasteGrundbehp(plan, var "id,id,..."): the listed basic treatments copied into the plan.
    method(
        r, QStringLiteral("pasteGrundbehp"),
        [](MethodCall& c) {
            const qint64 plan = c.args.value(0).toLongLong();
            writablePlan(c.ctx, plan);
            QList<qint64> ids;
            for (const QString& part : c.args.value(1).toString().split(u',', Qt::SkipEmptyParts)) {
                bool ok = false;
                const qint64 id = part.trimmed().toLongLong(&ok);
                if (!ok) throw ServerMethodError(QStringLiteral("Not a list of basic treatments: %1").arg(part));
                ids.append(id);
            }
            return inTransaction(c.ctx, [&] {
                int n = 0;
                for (qint64 id : ids) {
                    const qint64 from = scalar(c.ctx, QStringLiteral("SELECT planid_id FROM grundbehp WHERE id = :i"),
                                               {{QStringLiteral("i"), id}})
                                            .toLongLong();
                    if (from == 0 || visiblePlanUnit(c.ctx, from) == 0)
                        throw ServerMethodError(QStringLiteral("Basic treatment %1 not found").arg(id));
                    // Samples belong to their plan: a copy into another plan leaves the sample out.
                    exec(
                        c.ctx,
                        QStringLiteral("INSERT INTO grundbehp (planid_id, BEH_NR, LSNNR, MGD, GPROVNR, OMFANG) SELECT "
                                       ":p, (SELECT coalesce(max(BEH_NR), 0) + 1 FROM grundbehp WHERE planid_id = :p), "
                                       "LSNNR, MGD, CASE WHEN planid_id = :p THEN GPROVNR ELSE NULL END, OMFANG FROM "
                                       "grundbehp WHERE id = :i"),
                        {{QStringLiteral("p"), plan}, {QStringLiteral("i"), id}});
                    ++n;
                }
                return QVariant(n);
            });
        },
        2, 2);
}

} // namespace

int trialPlanVisibleUnit(CallContext& ctx, qint64 planId)
{
    return visiblePlanUnit(ctx, planId);
}

void registerTrialPlanModule(Registry& registry)
{
    registerProviders(registry);
    registerStatements(registry);
    registerMethods(registry);
    registerOperations(registry);
    registerOperationStatements(registry);
    registerPlanTreatments(registry);
}

} // namespace fennaro::appserver
