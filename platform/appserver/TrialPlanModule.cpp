// The trial-plan module "rdmMidasTrialPlan": the plan list, the plan record and
// every detail of a plan, the unit list and subject areas the plan window
// offers, the norm tables only the plan module reads, and the plan methods
// (chosen unit, year range, change stamp, the plan's state).
//
// Who may see and change plans is decided in one place (PlanAccess below):
// every table's rows reach their unit through their plan, and writes follow
// the unit the user has chosen in the plan window.

#include "AppServer.h"
#include "Database.h"
#include "Modules.h"
#include "RemoteErrors.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSqlQuery>

namespace fennaro::appserver {
namespace {

using remote::DatabaseError;
using remote::FieldType;
using remote::ServerMethodError;

const QString kRdm = QStringLiteral("rdmMidasTrialPlan");

// --- access: the module's only role and unit rules ---------------------------------

// The unit each user has chosen in the plan window (the login unit until then).
QHash<qint64, int>& unitChoice()
{
    static QHash<qint64, int> choice;
    return choice;
}

struct PlanAccess {
    static int chosenUnit(const SessionInfo& s) { return unitChoice().value(s.userId, s.tvkNr); }

    // SQL condition: the unit (an expression) is one the session may list plans of.
    // Role 5 sees every unit, roles 3, 4 and 6 the units of their country, the others their own.
    static QString visibleUnit(const QString& unitExpr)
    {
        return QStringLiteral("(:ses_role = 5 OR %1 = :ses_tvkNr OR (:ses_role IN (3, 4, 6) AND EXISTS (SELECT 1 "
                              "FROM trivelsksenheder vu WHERE vu.tvk_nr = %1 AND vu.countryId = :ses_countryId)))")
            .arg(unitExpr);
    }

    // SQL condition: the plan (an expression giving its id) lies in a unit the session may see.
    static QString visiblePlan(const QString& planIdExpr)
    {
        return QStringLiteral("EXISTS (SELECT 1 FROM planid vp WHERE vp.id = %1 AND %2)")
            .arg(planIdExpr, visibleUnit(QStringLiteral("vp.tvk_nr")));
    }

    // Roles 1 and 3 only read; role 6 writes only in its own unit.
    static QString writeRefusal(const SessionInfo& s, int unit)
    {
        if (!s.loggedIn) return QStringLiteral("Not logged in");
        if (s.role == 1 || s.role == 3) return QStringLiteral("The user's role may not change trial plans");
        if (s.role == 6 && unit != s.tvkNr)
            return QStringLiteral("The user may not change the trial plans of another trial unit");
        return QString();
    }
    static QString writeRefusal(const SessionInfo& s) { return writeRefusal(s, chosenUnit(s)); }
};

QVariant scalar(CallContext& ctx, const QString& sql, const BoundValues& values = {})
{
    QSqlQuery q = Database::run(ctx.db, sql, values, &ctx.session);
    return q.next() ? q.value(0) : QVariant();
}

bool maySeeUnit(CallContext& ctx, int tvk)
{
    return scalar(ctx,
                  QStringLiteral("SELECT 1 FROM trivelsksenheder WHERE tvk_nr = :t AND ") +
                      PlanAccess::visibleUnit(QStringLiteral(":t")),
                  {{QStringLiteral("t"), tvk}})
        .isValid();
}

// The unit of a plan the session may see; 0 when there is none.
int visiblePlanUnit(CallContext& ctx, qint64 planId)
{
    return scalar(ctx,
                  QStringLiteral("SELECT p.tvk_nr FROM planid p WHERE p.id = :p AND ") +
                      PlanAccess::visibleUnit(QStringLiteral("p.tvk_nr")),
                  {{QStringLiteral("p"), planId}})
        .toInt();
}

// --- columns ------------------------------------------------------------------------

// "name T[size] [ro]; ..." with T one of A (server key), K (key), I integer, S string,
// M memo, F float, B Boolean, D date-time, Y blob; ro: read only.
QList<TableColumn> columns(const QString& list)
{
    QList<TableColumn> out;
    for (const QString& item : list.split(u';', Qt::SkipEmptyParts)) {
        const QStringList parts = item.simplified().split(u' ');
        if (parts.size() < 2) continue;
        const QString& t = parts.at(1);
        FieldDesc d;
        d.name = parts.at(0);
        d.flags = remote::FlagInUpdate;
        switch (t.at(0).toLatin1()) {
        case 'A':
            d.type = FieldType::Integer;
            d.flags = remote::FlagKey | remote::FlagInWhere | remote::FlagAutoKey;
            break;
        case 'K':
            d.type = FieldType::Integer;
            d.flags = remote::FlagKey | remote::FlagInWhere | remote::FlagInUpdate;
            break;
        case 'I':
            d.type = FieldType::Integer;
            break;
        case 'S':
            d.type = FieldType::String;
            d.size = t.mid(1).toInt();
            break;
        case 'M':
            d.type = FieldType::Memo;
            break;
        case 'F':
            d.type = FieldType::Float;
            break;
        case 'B':
            d.type = FieldType::Boolean;
            break;
        case 'D':
            d.type = FieldType::DateTime;
            break;
        case 'Y':
            d.type = FieldType::Blob;
            break;
        default:
            continue;
        }
        if (parts.size() > 2 && parts.at(2) == u"ro")
            d.flags = (d.flags & ~remote::FlagInUpdate) | remote::FlagReadOnly;
        out.append({d, {}});
    }
    return out;
}

QList<FieldDesc> fieldsOf(const QString& list)
{
    QList<FieldDesc> out;
    for (const TableColumn& c : columns(list))
        out.append(c.field);
    return out;
}

QString selectList(const QList<TableColumn>& cols, const QString& alias)
{
    QStringList names;
    for (const TableColumn& c : cols)
        names.append(alias + u'.' + c.dbColumn());
    return names.join(QStringLiteral(", "));
}

// A plan table: `where` picks the rows of the open; `planOf` is the SQL path from a row
// (alias t) to its plan id, the row's scope. Writes follow PlanAccess::writeRefusal.
void planTable(Registry& r, const QString& provider, const QString& table, const QString& cols, const QString& where,
               const QString& planOf, const QString& orderBy = QString())
{
    TableSpec spec;
    spec.name = QStringLiteral("trialplan.") + provider.toLower();
    spec.table = table;
    spec.columns = columns(cols);
    spec.writeCheck = [](const SessionInfo& s) { return PlanAccess::writeRefusal(s); };
    spec.selectSql =
        QStringLiteral("SELECT %1 FROM %2 t WHERE %3 AND %4%5")
            .arg(selectList(spec.columns, QStringLiteral("t")), table, where, PlanAccess::visiblePlan(planOf),
                 orderBy.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + orderBy);
    r.addTable(spec);
    r.addProvider({kRdm, provider, ProviderEntry::Kind::Table, spec.name});
}

const QString kPlanIdCols = QStringLiteral(
    "id A; PLANNR S40; FORDDATO D; MAXANTAL I; DATO_OPR D ro; PROJNR I; ANTGENT I; FORSTSK F; PARCMIN F; AFGRNR S6; "
    "FORSNR S6; HOSTAAR S4 ro; RAEKKER I; UDFAAR I; F1 I; F2 I; F4 I; F3 I; HPARCEL F; STDLF1 I; STDLF2 I; STDLF3 I; "
    "STDLF4 I; EAFGRNR S6; MUDBLED I; ANL_DATO D; UDS_DATO D; FAGKONS S8; KOPIFRA S9; SORTINFO S3; GLOBDATO D ro; "
    "INETBEST S3; GODKENDT D; KILDEID I; NETTOMU S3; INETKEMI S3; INETGDN S3; TYSFSID S11; typenr S6; vaern S6; "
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
        spec.selectSql =
            QStringLiteral(
                "SELECT p.PLANNR AS plannr, coalesce(tl.TITEL, td.TITEL, '') AS titel, "
                "coalesce(nl.lsnbet, nd.lsnbet, p.AFGRNR) AS afgrbet, p.GODKENDT AS godkendt, "
                "p.FORDDATO AS forddato, p.GLOBDATO AS globdato, p.id, p.DATO_OPR, "
                "coalesce(sl.tilskudstekst, sd.tilskudstekst, '') AS tilskudstekst FROM planid p "
                "LEFT JOIN planid_language tl ON tl.planid_id = p.id AND tl.languageid = :ses_textLanguageId "
                "LEFT JOIN planid_language td ON td.planid_id = p.id AND td.languageid = 'da' "
                "LEFT JOIN norm01_text nl ON nl.lsnnr = p.AFGRNR AND nl.languageid = :ses_textLanguageId "
                "LEFT JOIN norm01_text nd ON nd.lsnnr = p.AFGRNR AND nd.languageid = 'da' "
                "LEFT JOIN planid_tilskudstekstp_language sl ON sl.planid_id = p.id AND sl.languageid = "
                ":ses_textLanguageId LEFT JOIN planid_tilskudstekstp_language sd ON sd.planid_id = p.id AND "
                "sd.languageid = 'da' WHERE p.tvk_nr = :tvk_nr AND p.HOSTAAR = :hostaar AND p.fagomr = :fagomr "
                "AND %1 GROUP BY p.id ORDER BY p.PLANNR")
                .arg(PlanAccess::visibleUnit(QStringLiteral("p.tvk_nr")));
        r.addTable(spec);
        r.addProvider({kRdm, QStringLiteral("prvTpList"), ProviderEntry::Kind::Table, spec.name});
    }
    const QString byPlan = QStringLiteral("t.planid_id = :pplanid");
    const QString byPlanId = QStringLiteral("t.planid_id = :pplanidid");
    const QString planOf = QStringLiteral("t.planid_id");
    planTable(r, QStringLiteral("prvPlanId"), QStringLiteral("planid"), kPlanIdCols, QStringLiteral("t.id = :pplanid"),
              QStringLiteral("t.id"));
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
    planTable(r, QStringLiteral("prvFb"), QStringLiteral("tp_fb"),
              QStringLiteral("ledtxtp_id I ro; planid_id I ro; FAKNR I ro; LEDNR I ro; AFPRSTAT S16; OPTMARK S8; "
                             "forsbehp_id I ro; BEH_NR I ro; STADIUM1 S5; STADIUM2 S5; DATO1 D; behtidnr S6; "
                             "forsdosp_id I ro; forsdosp_lsnnr S6; forsdosp_mgd F; sekmidp_id A; sekmidp_lsnnr S6; "
                             "sekmidp_mgd F; sekmidp_gprovnr I; AfgrNr S6; EAfgrNr S6"),
              QStringLiteral("t.planid_id = :pplanidid AND (:pfaknr IS NULL OR t.FAKNR = :pfaknr)"), planOf,
              QStringLiteral("t.FAKNR, t.LEDNR, t.BEH_NR, t.sekmidp_id"));
    planTable(r, QStringLiteral("prvForsbehp_language"), QStringLiteral("forsbehp_language"),
              QStringLiteral("id A; forsbehp_id I; languageid S8; supbeh S110"),
              QStringLiteral("t.forsbehp_id = :pforsbehpid"),
              QStringLiteral("(SELECT f.planid_id FROM tp_fb f WHERE f.forsbehp_id = t.forsbehp_id LIMIT 1)"));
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
              QStringLiteral("(SELECT g.planid_id FROM gproverp g WHERE g.id = t.gproverp_id)"));
    planTable(r, QStringLiteral("prvMaaltidp"), QStringLiteral("maaltidp"),
              QStringLiteral("id A; planid_id I; MAALTID S3; STADIUM1 S5; STADIUM2 S5; DATO1 D; mtbetnr S6"), byPlanId,
              planOf, QStringLiteral("t.MAALTID"));
    const QString timeOf = QStringLiteral("(SELECT m.planid_id FROM maaltidp m WHERE m.id = t.maaltidp_id)");
    planTable(r, QStringLiteral("prvMaaltidp_language"), QStringLiteral("maaltidp_language"),
              QStringLiteral("id A; maaltidp_id I; languageid S8; suptxt1 S230"),
              QStringLiteral("t.maaltidp_id = :pmaaltidp_id"), timeOf);
    planTable(r, QStringLiteral("prvMaalparmp"), QStringLiteral("maalparmp"),
              QStringLiteral("id A; maaltidp_id I; NIVEAU S6; LSNNR S6"),
              QStringLiteral("t.maaltidp_id IN (SELECT m.id FROM maaltidp m WHERE m.planid_id = :pplanidid)"), timeOf,
              QStringLiteral("t.maaltidp_id, t.id"));
    const QString parmOf = QStringLiteral("(SELECT m.planid_id FROM maalparmp a JOIN maaltidp m ON m.id = "
                                          "a.maaltidp_id WHERE a.id = t.maalparmp_id)");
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
    planTable(r, QStringLiteral("prvValgtxt"), QStringLiteral("valgtxt"),
              QStringLiteral("id A; LSNNR S6; planid_id I; placering I; tekstnr I; afsnits_navn S50"), byPlanId, planOf,
              QStringLiteral("t.placering, t.id"));
    planTable(r, QStringLiteral("prvValgtxt_language"), QStringLiteral("valgtxt_language"),
              QStringLiteral("id A; valgtxt_id I; afsnits_navn S50; tekst S1830; languageid S10"),
              QStringLiteral("t.valgtxt_id = :pvalgtxt_id"),
              QStringLiteral("(SELECT v.planid_id FROM valgtxt v WHERE v.id = t.valgtxt_id)"));
    planTable(r, QStringLiteral("prvSkitse"), QStringLiteral("skitse"),
              QStringLiteral("id A; planid_id I; skitsenr I; filnavn S50"), byPlanId, planOf,
              QStringLiteral("t.skitsenr"));
    planTable(r, QStringLiteral("prvSkitseIndhold"), QStringLiteral("skitseindhold"),
              QStringLiteral("id K; filindhold Y"), QStringLiteral("t.id = :pskitseid"),
              QStringLiteral("(SELECT s.planid_id FROM skitse s WHERE s.id = t.id)"));
    planTable(r, QStringLiteral("prvPlanret"), QStringLiteral("planret"),
              QStringLiteral("id A; planid_id I; publiceres S3; aendring S200; RETTET D ro; kvalitetsfejl S3"),
              byPlanId, planOf, QStringLiteral("t.id"));
    planTable(r, QStringLiteral("prvPlanret_language"), QStringLiteral("planret_language"),
              QStringLiteral("id A; planret_id I; aendring S200; languageid S10"),
              QStringLiteral("t.planret_id = :pplanretid"),
              QStringLiteral("(SELECT p.planid_id FROM planret p WHERE p.id = t.planret_id)"));
}

// --- statements -------------------------------------------------------------------------

StatementEntry procedure(const QString& name, const QStringList& params, const QString& fields)
{
    StatementEntry e;
    e.kind = StatementEntry::Kind::Procedure;
    e.text = name;
    e.procParams = params;
    e.fields = fieldsOf(fields);
    return e;
}

void registerStatements(Registry& r)
{
    // The units the user may pick: from the session, whatever the call names.
    StatementEntry units = procedure(
        QStringLiteral("pcqv_getTrivelsksEnhederV2"),
        {QStringLiteral("userId"), QStringLiteral("countryId"), QStringLiteral("alle"), QStringLiteral("national")},
        QStringLiteral("tvk_nr I; tvk_navn S60"));
    units.sql = QStringLiteral("SELECT u.tvk_nr, u.tvk_navn FROM trivelsksenheder u WHERE u.aktiv = 1 AND %1 "
                               "ORDER BY u.tvk_nr")
                    .arg(PlanAccess::visibleUnit(QStringLiteral("u.tvk_nr")));
    r.addStatement(units);

    StatementEntry areas =
        procedure(QStringLiteral("pcvl_getFagomraader"), {QStringLiteral("languageId"), QStringLiteral("countryId")},
                  QStringLiteral("fagomr I; fagomraade S60"));
    areas.sql = QStringLiteral(
        "SELECT f.fagomr, coalesce(tl.fagomraade, td.fagomraade, CAST(f.fagomr AS TEXT)) AS fagomraade "
        "FROM tp_fagomraade f LEFT JOIN tp_fagomraade_text tl ON tl.fagomr = f.fagomr AND tl.languageid = "
        ":ses_textLanguageId LEFT JOIN tp_fagomraade_text td ON td.fagomr = f.fagomr AND td.languageid = 'da' "
        "WHERE f.countryid = :ses_countryId ORDER BY f.sortering, f.fagomr");
    r.addStatement(areas);

    // Norm tables only the plan module reads.
    for (const char* n : {"09", "10", "11", "19", "20", "22", "31", "33"}) {
        StatementEntry e = procedure(QStringLiteral("pcvl_getNorm%1").arg(QLatin1String(n)), {},
                                     QStringLiteral("lsnnr S6; lsnbet S60; startaar I; slutaar I"));
        e.sql = QStringLiteral("SELECT lsnnr, lsnbet, startaar, slutaar FROM reg_norm WHERE norm = '%1' ORDER BY lsnnr")
                    .arg(QLatin1String(n));
        r.addStatement(e);
    }
}

// --- methods --------------------------------------------------------------------------------

void method(Registry& r, const QString& name, std::function<QVariant(MethodCall&)> call, int minArgs, int maxArgs)
{
    MethodEntry m;
    m.module = kRdm;
    m.name = name;
    m.call = std::move(call);
    m.minArgs = minArgs;
    m.maxArgs = maxArgs;
    r.addMethod(std::move(m));
}

// A plan the session may see, by the first argument; refused otherwise.
qint64 visiblePlanArg(MethodCall& c)
{
    const qint64 id = c.args.value(0).toLongLong();
    if (visiblePlanUnit(c.ctx, id) == 0) throw ServerMethodError(QStringLiteral("Trial plan %1 not found").arg(id));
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
    unit.get = [](MethodCall& c) { return QVariant(PlanAccess::chosenUnit(c.ctx.session)); };
    unit.set = [](MethodCall& c) {
        const int tvk = c.value.toInt();
        if (!maySeeUnit(c.ctx, tvk))
            throw ServerMethodError(QStringLiteral("The user may not show trial unit %1").arg(tvk));
        unitChoice().insert(c.ctx.session.userId, tvk);
    };
    r.addMethod(unit);

    // The years plans can be listed for: from the first plan year to next year.
    method(
        r, QStringLiteral("stHostaar"),
        [](MethodCall& c) {
            const int first =
                scalar(c.ctx, QStringLiteral("SELECT value FROM server_settings WHERE name = 'tpFirstHostaar'"))
                    .toInt();
            return QVariant(first > 0 ? first : QDate::currentDate().year());
        },
        0, 0);
    method(
        r, QStringLiteral("slHostaar"), [](MethodCall&) { return QVariant(QDate::currentDate().year() + 1); }, 0, 0);

    method(
        r, QStringLiteral("updateGlobDato"),
        [](MethodCall& c) {
            const qint64 id = c.args.value(0).toLongLong();
            const int unit = visiblePlanUnit(c.ctx, id);
            if (unit == 0) throw ServerMethodError(QStringLiteral("Trial plan %1 not found").arg(id));
            const QString refusal = PlanAccess::writeRefusal(c.ctx.session, unit);
            if (!refusal.isEmpty()) throw ServerMethodError(refusal);
            Database::run(c.ctx.db, QStringLiteral("UPDATE planid SET GLOBDATO = :d WHERE id = :p"),
                          {{QStringLiteral("p"), id},
                           {QStringLiteral("d"),
                            QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))}},
                          &c.ctx.session);
            return QVariant();
        },
        1, 1);

    // Single trials were made from the plan: trials of its number in its year.
    planState(r, QStringLiteral("forsoegExists"),
              QStringLiteral("SELECT EXISTS (SELECT 1 FROM planid p JOIN kardex k ON k.PLANNR = p.PLANNR AND "
                             "k.HOSTAAR = p.HOSTAAR WHERE p.id = :p)"));
    planState(r, QStringLiteral("fleraarigPlan"),
              QStringLiteral("SELECT coalesce(UDFAAR, 1) > 1 FROM planid WHERE id = :p"));
    // The last year of a multi-year run: the run ends this year and no later plan was made from it.
    planState(r, QStringLiteral("sidsteUdfAar"),
              QStringLiteral("SELECT coalesce(p.UDFAAR, 1) > 1 AND CAST(coalesce(p.foersteaar, p.HOSTAAR) AS "
                             "INTEGER) + p.UDFAAR - 1 <= CAST(p.HOSTAAR AS INTEGER) AND NOT EXISTS (SELECT 1 FROM "
                             "planid n WHERE n.KOPIFRA = p.PLANNR AND n.HOSTAAR > p.HOSTAAR) FROM planid p WHERE "
                             "p.id = :p"));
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
}

} // namespace fennaro::appserver
