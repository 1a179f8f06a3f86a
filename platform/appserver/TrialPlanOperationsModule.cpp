// The trial plan's operations on "rdmMidasTrialPlan": add, copy, delete, approve
// and extend a plan, its change notes, the factor and subsidy-text upkeep of the
// basis and design pages, and the statements around them (free plan numbers, the
// deviation reports shown before a copy, next year's plan number). Every rule the
// window checks is checked here again: the client's checks only save the user a
// round trip.

#include "AccessPolicy.h"
#include "Database.h"
#include "ModuleKit.h"
#include "Modules.h"
#include "RemoteErrors.h"
#include "TrialPlanParts.h"

#include <QDate>
#include <QDateTime>

namespace fennaro::appserver {
namespace {
namespace trial_plan_operations_module {

using kit::fieldsOf;
using kit::now;
using remote::ServerMethodError;
using trialplan::planInLastYear;
using trialplan::writablePlan;

// Methods of the plan module.
constexpr kit::MethodsOf method{kit::Module::TrialPlan};

// Plan numbers are unique within the user's country.
bool plannrTaken(CallContext& ctx, const QString& plannr)
{
    // A plan counts as taken if any plan in the same country has this number, whatever its year or
    // unit. Only the argument is trimmed, not the stored PLANNR. The result is true exactly when
    // the query finds a row.
    return scalar(ctx,
                  QStringLiteral("SELECT 1 FROM planid p JOIN trivelsksenheder u ON u.tvk_nr = p.tvk_nr WHERE "
                                 "p.PLANNR = :n AND u.countryId = :ses_countryId"),
                  {{QStringLiteral("n"), plannr.trimmed()}})
        .isValid();
}

// Trims the input and checks, in this order, that it is non-empty, at most 40 characters and not
// already used in the country, then returns the trimmed number. For example, " 010222401 " is
// checked and returned as "010222401". The length is counted after trimming, so surrounding spaces
// never make a number too long.
QString checkedPlannr(CallContext& ctx, const QVariant& value)
{
    const QString plannr = value.toString().trimmed();
    if (plannr.isEmpty())
        throw ServerMethodError(
            kit::text(ctx, QStringLiteral("string.planNrBlank"), QStringLiteral("Plannummeret skal udfyldes.")));
    if (plannr.size() > 40)
        throw ServerMethodError(
            kit::text(ctx, QStringLiteral("string.planNrLong"), QStringLiteral("Et plannummer har højst 40 tegn.")));
    if (plannrTaken(ctx, plannr))
        throw ServerMethodError(kit::text(ctx, QStringLiteral("string.planNrTaken"),
                                          QStringLiteral("Plannummer %1 findes allerede."), {plannr}));
    return plannr;
}

// The year must be exactly four characters after trimming, must parse as an integer and must lie
// from 1900 to 2999. For example, "2024" passes, while "+202" parses to 202 and is refused. The
// error quotes at most 20 characters of the input, and the trimmed text is returned unchanged.
QString checkedYear(CallContext& ctx, const QVariant& value)
{
    const QString y = value.toString().trimmed();
    bool ok = false;
    const int year = y.toInt(&ok);
    if (!ok || y.size() != 4 || year < 1900 || year > 2999)
        throw ServerMethodError(
            kit::text(ctx, QStringLiteral("string.ikkeHoestaar"), QStringLiteral("Ikke et høstår: %1"), {y.left(20)}));
    return y;
}

// The subject area must be listed for the unit's country. An unknown unit also fails, because the
// join then finds no row.
void checkSubjectArea(CallContext& ctx, int unit, int fagomr)
{
    if (!scalar(ctx,
                QStringLiteral("SELECT 1 FROM tp_fagomraade f JOIN trivelsksenheder u ON u.countryId = f.countryid "
                               "WHERE u.tvk_nr = :t AND f.fagomr = :f"),
                {{QStringLiteral("t"), unit}, {QStringLiteral("f"), fagomr}})
             .isValid())
        throw ServerMethodError(kit::text(ctx, QStringLiteral("string.subjectAreaOfUnit"),
                                          QStringLiteral("Fagområde %1 hører ikke til forsøgsenhedens land."),
                                          {QString::number(fagomr)}));
}

// Trials are linked to a plan by its number and harvest year, not by its id. Any single kardex row
// with both values therefore counts as a trial made from the plan.
bool planHasTrials(CallContext& ctx, qint64 id)
{
    return scalar(ctx,
                  QStringLiteral("SELECT 1 FROM planid p JOIN kardex k ON k.PLANNR = p.PLANNR AND k.HOSTAAR = "
                                 "p.HOSTAAR WHERE p.id = :p"),
                  {{QStringLiteral("p"), id}})
        .isValid();
}

// The column name is spliced into the SQL text, and only constant names from this file are passed.
// A NULL column gives 0, and so does a plan that is not found, because the empty result converts
// to 0.
int planInt(CallContext& ctx, qint64 id, const char* column)
{
    return scalar(ctx, QStringLiteral("SELECT coalesce(%1, 0) FROM planid WHERE id = :p").arg(QLatin1String(column)),
                  {{QStringLiteral("p"), id}})
        .toInt();
}

// The columns a copy of a plan takes over (not its number, year, unit, stamps or approval, nor
// its level counts, which follow the levels copied).
const QString kCopiedPlanCols = QStringLiteral(
    "MAXANTAL, PROJNR, ANTGENT, FORSTSK, PARCMIN, AFGRNR, FORSNR, RAEKKER, HPARCEL, STDLF1, STDLF2, "
    "STDLF3, STDLF4, EAFGRNR, MUDBLED, FAGKONS, SORTINFO, INETBEST, KILDEID, NETTOMU, INETKEMI, INETGDN, TYSFSID, "
    "typenr, vaern, offentlig, category, variety_testtype, order_type, design_owner, sponsor, AEClassic, AETravik, "
    "BeregningsModelId, ForsoegsTypeId, FORSTSK_EFT, PlanAnsvarligKonsNr");

// Everything is used when a plan is copied. LevelsAndMeasurements is used when a plan is extended
// to the next year, and it stops before the basis treatments, samples, texts and sketches.
enum class CopyWhat { Everything, LevelsAndMeasurements };

// Copies the details of plan `from` into plan `to`.
void copyPlanDetails(CallContext& ctx, qint64 from, qint64 to, CopyWhat what)
{
    // :f is the source plan and :t the target plan, bound once for every statement that only needs
    // the two ids.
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
    // Levels: the treatment rows keep their shape under fresh ids, above every id ever handed out.
    BoundValues fb = ft;
    // Gives the higher of the table's AUTOINCREMENT counter and its largest present id. Adding
    // this to an old id yields an id above every id handed out. For example, with a counter of 130
    // and a max id of 120 the offset is 130, so a level pointing at ledtxtp 5 points at 135 in the
    // copy.
    const auto above = [&ctx](const char* table) {
        return scalar(ctx, QStringLiteral("SELECT max(coalesce((SELECT seq FROM sqlite_sequence WHERE name = '%1'), "
                                          "0), coalesce((SELECT max(id) FROM %1), 0))")
                               .arg(QLatin1String(table)));
    };
    // One offset per referenced table. These offsets shift the ledtxtp, forsbehp and forsdosp
    // references in the copied treatment rows.
    fb.insert(QStringLiteral("ol"), above("ledtxtp"));
    fb.insert(QStringLiteral("ob"), above("forsbehp"));
    fb.insert(QStringLiteral("od"), above("forsdosp"));
    // Each copied treatment row keeps its factor, level and dose data, and its references are
    // shifted by the offsets, so rows that shared an id still share one. ORDER BY sekmidp_id fixes
    // the order of insertion.
    exec(ctx,
         QStringLiteral(
             "INSERT INTO tp_fb (planid_id, ledtxtp_id, FAKNR, LEDNR, AFPRSTAT, OPTMARK, forsbehp_id, BEH_NR, "
             "STADIUM1, STADIUM2, DATO1, behtidnr, forsdosp_id, forsdosp_lsnnr, forsdosp_mgd, sekmidp_lsnnr, "
             "sekmidp_mgd, sekmidp_gprovnr, AfgrNr, EAfgrNr) SELECT :t, ledtxtp_id + :ol, FAKNR, LEDNR, "
             "AFPRSTAT, OPTMARK, forsbehp_id + :ob, BEH_NR, STADIUM1, STADIUM2, DATO1, behtidnr, "
             "forsdosp_id + :od, forsdosp_lsnnr, forsdosp_mgd, sekmidp_lsnnr, sekmidp_mgd, sekmidp_gprovnr, "
             "AfgrNr, EAfgrNr FROM tp_fb WHERE planid_id = :f ORDER BY sekmidp_id"),
         fb);
    // The times' texts once the times are there (each new time's empty rows give way to them).
    exec(ctx,
         QStringLiteral("INSERT INTO forsbehp_language (forsbehp_id, languageid, supbeh) SELECT l.forsbehp_id + :ob, "
                        "l.languageid, l.supbeh FROM forsbehp_language l WHERE l.forsbehp_id IN (SELECT forsbehp_id "
                        "FROM tp_fb WHERE planid_id = :f)"),
         fb);
    // Factor names are copied by plan and FAKNR with their fakbetp_id unchanged; only the plan id
    // changes.
    exec(ctx,
         QStringLiteral("INSERT INTO fakbetp_language (fakbetp_id, fakbet, languageid, planid_id, FAKNR) SELECT "
                        "fakbetp_id, fakbet, languageid, :t, FAKNR FROM fakbetp_language WHERE planid_id = :f"),
         ft);
    // Measurement times with their parameters and what each parameter holds.
    const QList<qint64> timeIds =
        kit::ids(ctx, QStringLiteral("SELECT id FROM maaltidp WHERE planid_id = :f ORDER BY id"), ft);
    // Each measurement time of the source is copied onto the new plan in id order, through
    // copyMaaltidp.
    for (qint64 oldTime : timeIds)
        copyMaaltidp(ctx, oldTime, to);
    // An extension ends here. Only a full copy goes on to the basis treatments and the per-row
    // tables.
    if (what == CopyWhat::LevelsAndMeasurements) return;

    // Basis treatments have no child rows, so a single INSERT ... SELECT copies them all.
    exec(ctx,
         QStringLiteral("INSERT INTO grundbehp (planid_id, BEH_NR, LSNNR, MGD, GPROVNR, OMFANG) SELECT :t, BEH_NR, "
                        "LSNNR, MGD, GPROVNR, OMFANG FROM grundbehp WHERE planid_id = :f"),
         ft);
    // Samples, texts and sketches by row, each with its own children.
    const struct {
        // Query listing the source plan's row ids of this kind, with :f bound to the source plan.
        const char* list;
        // Copies one row by its old id :o into plan :t; insert returns the new id.
        const char* copy;
        // Child copies, each binding :o to the old parent id and :n to the new one. A sketch's
        // content row uses the sketch's own id as its key.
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
    // Each parent row is copied on its own, so its children can be tied to the id its copy just
    // received; a single INSERT ... SELECT could not tell them apart.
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
    // The row is built by INSERT ... SELECT from the unit, so countryid always matches the unit.
    // If no unit matches, no plan row is inserted. A new plan starts in run year 1, not public,
    // with every "Nej" flag set and all four factor counts at 0, and it is stamped with the
    // current time.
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
    // The new plan's id, as returned by insert.
    return id;
}

// A number of factors as the design page sends it: 1 to 4.
int planFactorCount(const QVariant& v)
{
    // A non-numeric value converts to 0 and is refused like any other value outside 1 to 4, such
    // as 5.
    const int count = v.toInt();
    if (count < 1 || count > 4) throw ServerMethodError(QStringLiteral("Not a number of factors: %1").arg(count));
    return count;
}

// The levels of the factors above count go, with their names and the plan's counts and standard levels.
void planDeleteFactorsAbove(CallContext& ctx, qint64 id, int count)
{
    // :p is the plan and :n the number of factors that stays.
    const BoundValues v{{QStringLiteral("p"), id}, {QStringLiteral("n"), count}};
    // The language rows of the treatment times go first, while the tp_fb rows that point at them
    // still exist. Deleting tp_fb first would leave this subquery empty and the texts behind.
    exec(ctx,
         QStringLiteral("DELETE FROM forsbehp_language WHERE forsbehp_id IN (SELECT forsbehp_id FROM tp_fb "
                        "WHERE planid_id = :p AND FAKNR > :n)"),
         v);
    exec(ctx, QStringLiteral("DELETE FROM tp_fb WHERE planid_id = :p AND FAKNR > :n"), v);
    exec(ctx, QStringLiteral("DELETE FROM fakbetp_language WHERE planid_id = :p AND FAKNR > :n"), v);
    // Counts drop to 0 and standard levels to NULL for each factor above :n. With :n = 2, F3, F4,
    // STDLF3 and STDLF4 are cleared, and F1, F2, STDLF1 and STDLF2 stay. F1 is never touched,
    // since the count is at least 1.
    exec(ctx,
         QStringLiteral("UPDATE planid SET F2 = CASE WHEN :n < 2 THEN 0 ELSE F2 END, F3 = CASE WHEN :n < 3 "
                        "THEN 0 ELSE F3 END, F4 = CASE WHEN :n < 4 THEN 0 ELSE F4 END, STDLF2 = CASE WHEN "
                        ":n < 2 THEN NULL ELSE STDLF2 END, STDLF3 = CASE WHEN :n < 3 THEN NULL ELSE STDLF3 "
                        "END, STDLF4 = CASE WHEN :n < 4 THEN NULL ELSE STDLF4 END WHERE id = :p"),
         v);
}

// A name row in every language for every factor up to count.
void planAddFactorNames(CallContext& ctx, qint64 id, int count)
{
    // Each factor gets one row for every language that lacks one, with an empty name. fakbetp_id
    // is set to the factor number, and because of the NOT EXISTS test a repeated call adds
    // nothing.
    for (int f = 1; f <= count; ++f)
        exec(ctx,
             QStringLiteral("INSERT INTO fakbetp_language (fakbetp_id, fakbet, languageid, planid_id, FAKNR) "
                            "SELECT :f, '', l.languageid, :p, :f FROM languages l WHERE NOT EXISTS (SELECT 1 "
                            "FROM fakbetp_language x WHERE x.planid_id = :p AND x.FAKNR = :f AND x.languageid "
                            "= l.languageid)"),
             {{QStringLiteral("p"), id}, {QStringLiteral("f"), f}});
}

void registerOperations(Registry& r)
{
    // plannrExists(var plannr, countryId, var result): taken in the user's country (the session's).
    method(
        r, QStringLiteral("plannrExists"),
        [](MethodCall& c) {
            // When a third argument is passed it receives the answer as well, for callers that
            // read the result from their var argument.
            const bool taken = plannrTaken(c.ctx, c.args.value(0).toString());
            if (c.args.size() > 2) c.args[2] = taken;
            return QVariant(taken);
        },
        1, 3);

    // addPlanId(unit, plannr, hostaar, 1, fagomr): the new plan's id.
    method(
        r, QStringLiteral("addPlanId"),
        [](MethodCall& c) {
            // All checks run before the transaction opens: the unit must be writable, the number
            // free, the year valid and the subject area of the unit's country. The fourth argument
            // is not read.
            const int unit = c.args.value(0).toInt();
            AccessPolicy::requireWritablePlanUnit(c.ctx, unit);
            const QString plannr = checkedPlannr(c.ctx, c.args.value(1));
            const QString hostaar = checkedYear(c.ctx, c.args.value(2));
            const int fagomr = c.args.value(4).toInt();
            checkSubjectArea(c.ctx, unit, fagomr);
            // The plan row, an empty title and order text per language, and an empty ratio-factor
            // row are created together or not at all.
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
            // The source only has to be visible to the user; the unit that receives the copy has
            // to be writable.
            const qint64 source = c.args.value(0).toLongLong();
            AccessPolicy::requireVisiblePlan(c.ctx, source);
            const int unit = c.args.value(1).toInt();
            AccessPolicy::requireWritablePlanUnit(c.ctx, unit);
            const QString plannr = checkedPlannr(c.ctx, c.args.value(2));
            const QString hostaar = checkedYear(c.ctx, c.args.value(3));
            const int fagomr = c.args.value(5).toInt();
            checkSubjectArea(c.ctx, unit, fagomr);
            const qint64 id = inTransaction(c.ctx, [&] {
                const qint64 made = newPlanRow(c.ctx, unit, plannr, hostaar, fagomr);
                // The new row takes the listed columns from the source in one row-value UPDATE.
                // KOPIFRA records the first nine characters of the source's number.
                exec(c.ctx,
                     QStringLiteral("UPDATE planid SET (%1) = (SELECT %1 FROM planid s WHERE s.id = :s), KOPIFRA = "
                                    "(SELECT substr(s.PLANNR, 1, 9) FROM planid s WHERE s.id = :s) WHERE id = :p")
                         .arg(kCopiedPlanCols),
                     {{QStringLiteral("s"), source}, {QStringLiteral("p"), made}});
                // The details are copied inside the same transaction, so a failure leaves no
                // half-copied plan.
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
            // writablePlan refuses plans the user may not change before either rule is tested.
            const qint64 id = c.args.value(0).toLongLong();
            writablePlan(c.ctx, id);
            // The error message reads the plan number again, because only the id was passed in.
            if (planHasTrials(c.ctx, id))
                throw ServerMethodError(
                    kit::text(c.ctx, QStringLiteral("string.planHasTrials"),
                              QStringLiteral("Der er lavet enkeltforsøg ud fra forsøgsplan %1."),
                              {scalar(c.ctx, QStringLiteral("SELECT PLANNR FROM planid WHERE id = :p"),
                                      {{QStringLiteral("p"), id}})
                                   .toString()}));
            // A plan is not in the last year when a later plan has been extended from it, and such
            // a plan stays.
            if (!planInLastYear(c.ctx, id))
                throw ServerMethodError(
                    kit::text(c.ctx, QStringLiteral("string.planExtendedLater"),
                              QStringLiteral("Forsøgsplan %1 er videreført til et senere år."),
                              {scalar(c.ctx, QStringLiteral("SELECT PLANNR FROM planid WHERE id = :p"),
                                      {{QStringLiteral("p"), id}})
                                   .toString()}));
            // The treatment times' texts are deleted before the plan. Plans extended from this one
            // lose their link to it, and then the plan row itself is deleted.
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

    // godkendPlan(id, order deadline or null, the call's own mark or none): approved now, by the
    // server's clock. A call whose answer was lost with the connection and that is sent again with its
    // mark after the restart is answered with the approval it stored, never refused as a second one.
    method(
        r, QStringLiteral("godkendPlan"),
        [](MethodCall& c) {
            // The approval mark is looked up before any rule check, so a repeated call is answered
            // even though the plan now counts as approved.
            const qint64 id = c.args.value(0).toLongLong();
            writablePlan(c.ctx, id);
            // The mark is cut to 64 characters, both when it is looked up and when it is stored.
            const QString mark = c.args.value(2).toString().left(64);
            // The mark answers only for the plan it was recorded with.
            if (const QVariant done = kit::markedRow(c.ctx, mark, QStringLiteral("godkendplan"));
                done.isValid() && done.toLongLong() == id)
                return scalar(c.ctx, QStringLiteral("SELECT GODKENDT FROM planid WHERE id = :p"),
                              {{QStringLiteral("p"), id}});
            // A plan approved meanwhile (another person, another window) keeps its approval and deadline.
            const QString approved =
                scalar(c.ctx, QStringLiteral("SELECT GODKENDT FROM planid WHERE id = :p"), {{QStringLiteral("p"), id}})
                    .toString();
            // GODKENDT holds the approval stamp, and any non-empty value refuses the call. The
            // stamp's first 19 characters are read as an ISO date-time to show the user when the
            // plan was approved.
            if (!approved.isEmpty())
                throw ServerMethodError(kit::text(
                    c.ctx, QStringLiteral("string.planApprovedMeanwhile"),
                    QStringLiteral("Forsøgsplan %1 er allerede godkendt (%2). Godkendelsen og dens deadline står "
                                   "uændret."),
                    {scalar(c.ctx, QStringLiteral("SELECT PLANNR FROM planid WHERE id = :p"),
                            {{QStringLiteral("p"), id}})
                         .toString()
                         .trimmed(),
                     kit::shownDateTime(c.ctx.session, QDateTime::fromString(approved.left(19), Qt::ISODate))}));
            // F1 is the number of levels of factor 1. Both it and ANTGENT must be at least 1.
            const int f1 = planInt(c.ctx, id, "F1");
            if (f1 < 1 || planInt(c.ctx, id, "ANTGENT") < 1)
                throw ServerMethodError(kit::text(c.ctx, QStringLiteral("string.approvePlanWithoutLevels"),
                                                  QStringLiteral("En forsøgsplan uden forsøgsled kan ikke "
                                                                 "godkendes.")));
            // A plan counts as alpha when its design type (FORSNR) is in norm 12 with
            // parcford_kode 1. A design type without a norm row gives no value, which converts to
            // 0, so the plan is not alpha.
            const bool alpha = scalar(c.ctx,
                                      QStringLiteral("SELECT n.parcford_kode = 1 FROM planid p JOIN reg_norm n ON "
                                                     "n.norm = '12' AND n.lsnnr = p.FORSNR WHERE p.id = :p"),
                                      {{QStringLiteral("p"), id}})
                                   .toInt() != 0;
            // The bounds come from settings, with 6 and 150 when these are not set. With the
            // defaults, an alpha plan with 4 levels in factor 1 is refused.
            const int lo = kit::intSetting(c.ctx, QStringLiteral("minAlphaLed"), 6),
                      hi = kit::intSetting(c.ctx, QStringLiteral("maxAlphaLed"), 150);
            if (alpha && (f1 < lo || f1 > hi))
                throw ServerMethodError(
                    kit::text(c.ctx, QStringLiteral("string.alphaLevels"),
                              QStringLiteral("Et alfadesign skal have mellem %1 og %2 led i faktor 1."),
                              {QString::number(lo), QString::number(hi)}));
            // A missing, null or empty deadline leaves stored without a value, and that is what
            // FORDDATO gets.
            const QVariant deadline = c.args.value(1);
            QVariant stored;
            if (deadline.isValid() && !deadline.isNull() && !deadline.toString().isEmpty()) {
                // A date-time gives its date, a date is taken as it is, and text is read from its
                // first ten characters. For example, "2025-03-01T12:00" becomes 2025-03-01.
                const QDate d = deadline.typeId() == QMetaType::QDateTime ? deadline.toDateTime().date()
                                : deadline.typeId() == QMetaType::QDate
                                    ? deadline.toDate()
                                    : QDate::fromString(deadline.toString().left(10), Qt::ISODate);
                if (!d.isValid())
                    throw ServerMethodError(kit::text(c.ctx, QStringLiteral("string.notADate"),
                                                      QStringLiteral("\"%1\" er ikke en gyldig dato."),
                                                      {deadline.toString().left(40)}));
                // Only the ISO date is stored, never a time of day.
                stored = d.toString(Qt::ISODate); // a date, as the plan page stores it
            }
            // The approval is the plan's last change: "Ændret" shows its moment.
            const QString stamp = now();
            // The approval and its mark are written together, so a repeated call finds the mark
            // only if the approval was stored.
            inTransaction(c.ctx, [&] {
                exec(c.ctx,
                     QStringLiteral("UPDATE planid SET GODKENDT = :g, GLOBDATO = :g, FORDDATO = :d WHERE id = :p"),
                     {{QStringLiteral("p"), id}, {QStringLiteral("g"), stamp}, {QStringLiteral("d"), stored}});
                // In the same transaction: a refused call leaves no mark.
                kit::recordMark(c.ctx, mark, QStringLiteral("godkendplan"), id);
                return 0;
            });
            // The caller gets the stored stamp, the same value a repeated call reads back from
            // GODKENDT.
            return QVariant(stamp);
        },
        1, 3);

    // forlaengPlan(var id, new plannr): next year's plan of the run, with the levels and
    // measurements; both plans are multi-year from then on. The new id comes back.
    method(
        r, QStringLiteral("forlaengPlan"),
        [](MethodCall& c) {
            // writablePlan answers the plan's unit, and the next year's plan is made in that same
            // unit.
            const qint64 id = c.args.value(0).toLongLong();
            const int unit = writablePlan(c.ctx, id);
            if (!planInLastYear(c.ctx, id))
                throw ServerMethodError(
                    kit::text(c.ctx, QStringLiteral("string.planExtended"),
                              QStringLiteral("Forsøgsplan %1 er allerede videreført."),
                              {scalar(c.ctx, QStringLiteral("SELECT PLANNR FROM planid WHERE id = :p"),
                                      {{QStringLiteral("p"), id}})
                                   .toString()}));
            // Only factor 1's count is checked here; ANTGENT is not, unlike approval.
            if (planInt(c.ctx, id, "F1") < 1)
                throw ServerMethodError(kit::text(c.ctx, QStringLiteral("string.extendPlanWithoutLevels"),
                                                  QStringLiteral("En forsøgsplan uden forsøgsled kan ikke "
                                                                 "videreføres.")));
            // The new number is checked before the transaction, against every plan in the country.
            const QString plannr = checkedPlannr(c.ctx, c.args.value(1));
            const qint64 made = inTransaction(c.ctx, [&] {
                // The year is the source's harvest year plus one, so "2024" gives "2025".
                const QString year =
                    QString::number(scalar(c.ctx,
                                           QStringLiteral("SELECT CAST(HOSTAAR AS INTEGER) + 1 FROM planid "
                                                          "WHERE id = :p"),
                                           {{QStringLiteral("p"), id}})
                                        .toInt());
                // The subject area is taken over from the source plan.
                const int fagomr = planInt(c.ctx, id, "fagomr");
                // The new plan row is created with the next year and the checked number before its
                // columns are filled from the source.
                const qint64 n = newPlanRow(c.ctx, unit, plannr, year, fagomr);
                const BoundValues sp{{QStringLiteral("s"), id}, {QStringLiteral("p"), n}};
                // Besides the copied columns, the new plan links back to its source through
                // forlaenget_fra. Its first year is the source's first year, or else the source's
                // harvest year, and its run year is the source's plus one, with NULL counted as 1.
                exec(c.ctx,
                     QStringLiteral("UPDATE planid SET (%1) = (SELECT %1 FROM planid s WHERE s.id = :s), KOPIFRA = "
                                    "(SELECT substr(s.PLANNR, 1, 9) FROM planid s WHERE s.id = :s), forlaenget_fra = "
                                    ":s, foersteaar = (SELECT coalesce(s.foersteaar, s.HOSTAAR) FROM planid s WHERE "
                                    "s.id = :s), UDFAAR = (SELECT coalesce(s.UDFAAR, 1) + 1 FROM planid s WHERE s.id = "
                                    ":s) WHERE id = :p")
                         .arg(kCopiedPlanCols),
                     sp);
                // This must run after the update above, because it reads the new plan's run year.
                // For a 2024 source with UDFAAR 1 and no first year, both plans end with
                // foersteaar 2024 and UDFAAR 2.
                exec(c.ctx,
                     QStringLiteral("UPDATE planid SET foersteaar = coalesce(foersteaar, HOSTAAR), UDFAAR = (SELECT "
                                    "n.UDFAAR FROM planid n WHERE n.id = :p) WHERE id = :s"),
                     sp);
                // Only the levels and measurements are carried into the next year.
                copyPlanDetails(c.ctx, id, n, CopyWhat::LevelsAndMeasurements);
                return n;
            });
            // The new id is written back into the first argument, as copyPlanId does.
            c.args[0] = made;
            return QVariant(made);
        },
        2, 2);

    // Change notes: made with a text row per language, deleted with them.
    method(
        r, QStringLiteral("addPlanret"),
        [](MethodCall& c) {
            // The plan must be writable before a note is added to it.
            const qint64 id = c.args.value(0).toLongLong();
            writablePlan(c.ctx, id);
            return QVariant(inTransaction(c.ctx, [&] {
                // A note starts unpublished, with no text, no quality error and the current time
                // in RETTET. A text row per language is added in the same transaction.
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
            // A note that no longer exists reads as plan 0, and the call is refused before any
            // permission check.
            const qint64 note = c.args.value(0).toLongLong();
            const qint64 plan = scalar(c.ctx, QStringLiteral("SELECT planid_id FROM planret WHERE id = :n"),
                                       {{QStringLiteral("n"), note}})
                                    .toLongLong();
            if (plan == 0)
                throw ServerMethodError(kit::text(c.ctx, QStringLiteral("string.changeNoteGone"),
                                                  QStringLiteral("Rettelsen findes ikke længere.")));
            // Permission is checked on the note's own plan, not on any plan id sent by the client.
            writablePlan(c.ctx, plan);
            // Only the planret row is deleted by this statement.
            exec(c.ctx, QStringLiteral("DELETE FROM planret WHERE id = :n"), {{QStringLiteral("n"), note}});
            return QVariant();
        },
        1, 1);

    // The design page's factor upkeep: levels of the factors above the new count go.
    method(
        r, QStringLiteral("deleteFaktorerOver"),
        [](MethodCall& c) {
            // The count is validated after the permission check, and the deletions run in one
            // transaction.
            const qint64 id = c.args.value(0).toLongLong();
            writablePlan(c.ctx, id);
            const int count = planFactorCount(c.args.value(1));
            inTransaction(c.ctx, [&] {
                planDeleteFactorsAbove(c.ctx, id, count);
                return 0;
            });
            // The caller gets the count that was applied.
            return QVariant(count);
        },
        2, 2);
    // Factor names for every factor up to the new count, in every language.
    method(
        r, QStringLiteral("addFakbetp"),
        [](MethodCall& c) {
            // This runs without a transaction. Each statement adds only missing rows, so a call
            // that stops midway can simply be repeated.
            const qint64 id = c.args.value(0).toLongLong();
            writablePlan(c.ctx, id);
            const int count = planFactorCount(c.args.value(1));
            planAddFactorNames(c.ctx, id, count);
            return QVariant(count);
        },
        2, 2);
    // A plan's design type and its factors change together (plan, the type the person saw, the new type,
    // its number of factors, 1 to give the plan the standard calculation model, the kept call's mark):
    // never a type stored without the factors it has, nor over a type another person stored meanwhile.
    // Sent again after a lost answer it is answered as done. Answers the new number of factors.
    method(
        r, QStringLiteral("changePlanDesignType"),
        [](MethodCall& c) {
            // Argument order: plan, the type the user saw, the new type, the factor count, the
            // model flag and the mark.
            const qint64 id = c.args.value(0).toLongLong();
            const QString seen = c.args.value(1).toString();
            const QString chosen = c.args.value(2).toString();
            const int count = planFactorCount(c.args.value(3));
            const bool standardModel = c.args.value(4).toInt() == 1;
            const QString mark = c.args.value(5).toString().left(64);
            // A recorded mark ends the call with the requested count before any permission or type
            // check. Only the mark and its kind are looked up here.
            if (kit::markedRow(c.ctx, mark, QStringLiteral("plandesigntype")).isValid()) return QVariant(count);
            writablePlan(c.ctx, id);
            // The new type must be a value of norm 12.
            if (!scalar(c.ctx, QStringLiteral("SELECT 1 FROM reg_norm WHERE norm = '12' AND lsnnr = :t"),
                        {{QStringLiteral("t"), chosen}})
                     .isValid())
                throw ServerMethodError(kit::text(c.ctx, QStringLiteral("string.planDesignTypeUnknown"),
                                                  QStringLiteral("Forsøgstypen \"%1\" findes ikke."), {chosen}));
            inTransaction(c.ctx, [&] {
                // The stored type is read inside the transaction, so the comparison and the write
                // happen together. A mismatch rolls back everything, including the mark.
                const QVariant stored = scalar(c.ctx, QStringLiteral("SELECT FORSNR FROM planid WHERE id = :p"),
                                               {{QStringLiteral("p"), id}});
                if (stored.toString() != seen)
                    throw ServerMethodError(kit::text(c.ctx, QStringLiteral("string.planDesignTypeChanged"),
                                                      QStringLiteral("En anden bruger har ændret planens forsøgstype, "
                                                                     "efter du åbnede planen. Intet er ændret.")));
                // BeregningsModelId is set to 1 only when the fifth argument is 1; otherwise the
                // model stays as it is.
                exec(c.ctx,
                     QStringLiteral("UPDATE planid SET FORSNR = :t%1 WHERE id = :p")
                         .arg(standardModel ? QStringLiteral(", BeregningsModelId = 1") : QString()),
                     {{QStringLiteral("t"), chosen}, {QStringLiteral("p"), id}});
                // The factors are trimmed to the new count and the names topped up in the same
                // transaction as the type. The mark is recorded last, so it exists only if all of
                // these succeeded.
                planDeleteFactorsAbove(c.ctx, id, count);
                planAddFactorNames(c.ctx, id, count);
                kit::recordMark(c.ctx, mark, QStringLiteral("plandesigntype"), id);
                return 0;
            });
            return QVariant(count);
        },
        6, 6);
    // The subsidy text gets a row per language before its dialog; empty rows go afterwards.
    method(
        r, QStringLiteral("checkAddTilskudstekstp"),
        [](MethodCall& c) {
            // Each language gets a row only if the plan lacks one for it, so opening the dialog
            // again adds nothing.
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
            // Rows whose text is NULL or only whitespace are removed after the dialog; rows with
            // text stay.
            exec(c.ctx,
                 QStringLiteral("DELETE FROM planid_tilskudstekstp_language WHERE planid_id = :p AND "
                                "trim(coalesce(tilskudstekst, '')) = ''"),
                 {{QStringLiteral("p"), id}});
            return QVariant();
        },
        1, 1);
}

// Registers the lookups used around the plan operations: free plan numbers, deviation reports and
// next year's plan number.
void registerOperationStatements(Registry& r)
{
    // Plan numbers a Danish unit may use: subject area, unit and year, then a free running number.
    StatementEntry numbers =
        kit::procedure(QStringLiteral("pcqv_GetPlannumre"),
                       {QStringLiteral("hostaar"), QStringLiteral("fagomr"), QStringLiteral("tvknr")}, QString(),
                       QStringLiteral("plannr S40"));
    // The handler builds its own rows instead of running SQL. A unit the user may not see, or
    // input outside its ranges, gives an empty result.
    numbers.handler = [](StatementCall& c) {
        ResultSet rs;
        rs.fields = fieldsOf(QStringLiteral("plannr S40"));
        const int unit = c.values.value(QStringLiteral("tvknr")).toInt();
        const QString year = c.values.value(QStringLiteral("hostaar")).toString().trimmed();
        const int fagomr = c.values.value(QStringLiteral("fagomr")).toInt();
        if (!AccessPolicy::maySeePlanUnit(c.ctx, unit) || year.size() != 4 || fagomr < 0 || fagomr > 99 || unit < 0 ||
            unit > 999)
            return rs;
        // The stem is two digits of subject area, three of unit and the last two of the year.
        // Subject area 1, unit 22 and year 2024 give "0102224".
        const QString stem = QStringLiteral("%1%2%3")
                                 .arg(fagomr, 2, 10, QLatin1Char('0'))
                                 .arg(unit, 3, 10, QLatin1Char('0'))
                                 .arg(year.right(2));
        // Running numbers 01 to 99 are tried in order, and the first ten free ones are offered.
        // From the stem above these start at "010222401" if it is free.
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
    // {scope} is filled with the plan row scope set below, so only reports of plans the user may
    // see are listed.
    reports.sql = QStringLiteral("SELECT t.SKET, t.AARSAG, t.LOESNING, t.INI FROM tp_afvigerrapport t WHERE "
                                 "t.planid_id = :planid AND {scope} ORDER BY t.id");
    reports.scope = std::make_shared<RowScope>(RowScope::plan());
    r.addStatement(reports);

    // The number proposed for next year's plan: the plan's number with the next year's digits.
    StatementEntry next;
    // text holds a call to a server function, while sql computes the answer here.
    next.text = QStringLiteral("SELECT dbo.CalcForlaengetPlanNrFromPivotPlanId(:planid)");
    // The plan number's first five characters are followed by the next year's last two digits and
    // the number's rest from character 8 onward. "010222401" with harvest year 2024 gives
    // "010222501", and year 2099 gives "00". A number shorter than seven characters gives NULL.
    next.sql = QStringLiteral("SELECT (SELECT CASE WHEN length(t.PLANNR) >= 7 THEN substr(t.PLANNR, 1, 5) || "
                              "substr('0' || ((CAST(t.HOSTAAR AS INTEGER) + 1) % 100), -2) || substr(t.PLANNR, 8) "
                              "END FROM planid t WHERE t.id = :planid AND {scope}) AS Result");
    // The plan's unit decides whether the row is within the user's scope.
    next.scope = std::make_shared<RowScope>(RowScope::planUnit());
    next.fields = fieldsOf(QStringLiteral("Result S40"));
    r.addStatement(next);
}

} // namespace trial_plan_operations_module
} // namespace

// Registers the operations first and then the statements, both on the same registry.
void registerTrialPlanOperationsModule(Registry& registry)
{
    using namespace trial_plan_operations_module;
    registerOperations(registry);
    registerOperationStatements(registry);
}

} // namespace fennaro::appserver
