// The plan's treatments on "rdmMidasTrialPlan": the treatments page's flattened
// rows and their tables, and the structural methods (add, delete, cut, copy and
// paste treatments and times, doses and specifications, the variety import, samples
// and basic treatments).
//
// A plan's treatments are four tables (ledtxtp, forsbehp, forsdosp, sekmidp); the page
// reads them as one flattened row per treatment, time, dose and specification (view
// tp_fb), in a fixed order with the "first row" flags it draws by. A save splits each
// changed row into its tables in one transaction; structure changes are methods.

#include "AccessPolicy.h"
#include "Database.h"
#include "ModuleKit.h"
#include "Modules.h"
#include "RemoteErrors.h"
#include "StoredConflicts.h"
#include "StoredValues.h"
#include "TrialPlanParts.h"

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
namespace trial_plan_treatments_module {

using kit::columns;
using remote::DatabaseError;
using remote::FieldType;
using remote::ServerMethodError;
using trialplan::planWriteRefusal;
using trialplan::writablePlan;

// The remote data module that the prvFb provider is registered under; the methods below use the
// same module through `method`.
const QString kRdm = kit::moduleName(kit::Module::TrialPlan);

// Methods of the plan module.
constexpr kit::MethodsOf method{kit::Module::TrialPlan};

// The plan a treatment, time, dose or specification belongs to; 0 when there is none.
qint64 planOfItem(CallContext& ctx, const char* table, const QVariant& id)
{
    // Each query climbs from its table to ledtxtp, whose planid_id names the plan: a specification
    // goes through its dose, its time and its treatment.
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
    // A null id answers 0 without a query, so every caller treats it as an item that does not
    // exist.
    if (id.isNull()) return 0;
    // The table name picks the query; when no row matches, the empty answer converts to 0, the
    // same as a null id.
    return scalar(ctx, path.value(QLatin1String(table)), {{QStringLiteral("i"), id}}).toLongLong();
}

// An item of a plan the session may change; refused otherwise. Answers the plan.
qint64 writableItem(CallContext& ctx, const char* table, const QVariant& id, const char* /*what*/)
{
    // The plan is found from the item's own parents, so a caller needs only the item's id, never a
    // plan id.
    const qint64 plan = planOfItem(ctx, table, id);
    // A missing item and an item of a plan the session cannot see get the same message, so the
    // answer does not show whether the item exists.
    if (plan == 0 || trialPlanVisibleUnit(ctx, plan) == 0)
        throw ServerMethodError(kit::text(ctx, QStringLiteral("string.itemGone"),
                                          QStringLiteral("Posten findes ikke længere, eller du har ikke adgang til "
                                                         "den.")));
    // A visible plan the session may not change is refused here, with the plan check's own
    // message.
    writablePlan(ctx, plan);
    // Callers that renumber or move use the answered plan, so they don't have to look it up again.
    return plan;
}

// An item the session may read (the source of a copy); refused otherwise.
void readableItem(CallContext& ctx, const char* table, const QVariant& id, const char* /*what*/)
{
    // Same lookup and refusal as writableItem without the write check, because a copy only reads
    // its source.
    const qint64 plan = planOfItem(ctx, table, id);
    if (plan == 0 || trialPlanVisibleUnit(ctx, plan) == 0)
        throw ServerMethodError(kit::text(ctx, QStringLiteral("string.itemGone"),
                                          QStringLiteral("Posten findes ikke længere, eller du har ikke adgang til "
                                                         "den.")));
}

// Numbers 1, 2, ... in the items' order; read first, then written, so no row sees a half-done renumbering.
void renumber(CallContext& ctx, const QString& select, const QString& update, const BoundValues& values)
{
    // All ids are taken in order before any number is written. With ids 7 (number 1), 9 (3) and 4
    // (3), the order by number then id is 7, 4, 9, and these get 1, 2 and 3.
    const QList<qint64> ids = kit::ids(ctx, select, values);
    for (int i = 0; i < ids.size(); ++i)
        exec(ctx, update, {{QStringLiteral("n"), i + 1}, {QStringLiteral("i"), ids.at(i)}});
}

// Treatments of a factor numbered 1, 2, ... in their order; times of a treatment likewise.
void renumberLed(CallContext& ctx, qint64 plan, int faknr)
{
    // The order is LEDNR then id, so after a paste has shifted numbers and left a gap or a tie,
    // the factor's treatments keep their order and close up to 1, 2, 3, and so on.
    renumber(ctx, QStringLiteral("SELECT id FROM ledtxtp WHERE planid_id = :p AND FAKNR = :f ORDER BY LEDNR, id"),
             QStringLiteral("UPDATE ledtxtp SET LEDNR = :n WHERE id = :i"),
             {{QStringLiteral("p"), plan}, {QStringLiteral("f"), faknr}});
}

// The treatment is a QVariant because callers pass ids read straight from the database or from the
// call's arguments.
void renumberBeh(CallContext& ctx, const QVariant& led)
{
    renumber(ctx, QStringLiteral("SELECT id FROM forsbehp WHERE ledtxtp_id = :l ORDER BY BEH_NR, id"),
             QStringLiteral("UPDATE forsbehp SET BEH_NR = :n WHERE id = :i"), {{QStringLiteral("l"), led}});
}

// Copies a time with its texts, doses and specifications to a treatment; answers the new time.
qint64 copyForsbehpTo(CallContext& ctx, const QVariant& from, const QVariant& led, int behNr)
{
    // The new time keeps the source's stages, date and time code, under the given treatment and
    // number.
    const qint64 beh =
        insert(ctx,
               QStringLiteral("INSERT INTO forsbehp (ledtxtp_id, BEH_NR, STADIUM1, STADIUM2, DATO1, "
                              "behtidnr) SELECT :l, :n, STADIUM1, STADIUM2, DATO1, behtidnr FROM forsbehp "
                              "WHERE id = :b"),
               {{QStringLiteral("l"), led}, {QStringLiteral("n"), behNr}, {QStringLiteral("b"), from}});
    // The per-language supplementary texts follow the time; :n here is the new time's id, not a
    // number.
    exec(ctx,
         QStringLiteral("INSERT INTO forsbehp_language (forsbehp_id, languageid, supbeh) SELECT :n, languageid, supbeh "
                        "FROM forsbehp_language WHERE forsbehp_id = :b"),
         {{QStringLiteral("n"), beh}, {QStringLiteral("b"), from}});
    // The doses are read in id order, the order the page's first-dose flag (the lowest id) goes
    // by.
    const QList<qint64> doses =
        kit::ids(ctx, QStringLiteral("SELECT id FROM forsdosp WHERE forsbehp_id = :b ORDER BY id"),
                 {{QStringLiteral("b"), from}});
    // Each dose is copied first, because its specifications need the new dose's id as their
    // parent.
    for (qint64 d : doses) {
        const qint64 nd =
            insert(ctx,
                   QStringLiteral("INSERT INTO forsdosp (forsbehp_id, LSNNR, MGD) SELECT :n, LSNNR, MGD FROM forsdosp "
                                  "WHERE id = :d"),
                   {{QStringLiteral("n"), beh}, {QStringLiteral("d"), d}});
        // The specifications keep their product, amount and sample number; they are inserted in id
        // order, like the doses.
        exec(
            ctx,
            QStringLiteral("INSERT INTO sekmidp (forsdosp_id, LSNNR, MGD, GPROVNR) SELECT :n, LSNNR, MGD, GPROVNR FROM "
                           "sekmidp WHERE forsdosp_id = :d ORDER BY id"),
            {{QStringLiteral("n"), nd}, {QStringLiteral("d"), d}});
    }
    // The new time's id; its doses and specifications are already in place.
    return beh;
}

// Copies a treatment with everything under it to a plan's factor at a number; answers the new one.
qint64 copyLedtxtpTo(CallContext& ctx, const QVariant& from, qint64 plan, int faknr, int ledNr)
{
    // The treatment's own fields are copied; plan, factor and number are the destination's.
    const qint64 led =
        insert(ctx,
               QStringLiteral("INSERT INTO ledtxtp (planid_id, FAKNR, LEDNR, AFPRSTAT, OPTMARK, AfgrNr, "
                              "EAfgrNr) SELECT :p, :f, :n, AFPRSTAT, OPTMARK, AfgrNr, EAfgrNr FROM ledtxtp "
                              "WHERE id = :l"),
               {{QStringLiteral("p"), plan},
                {QStringLiteral("f"), faknr},
                {QStringLiteral("n"), ledNr},
                {QStringLiteral("l"), from}});
    // The whole list of times is read before any copy runs, so the inserts below never run while
    // this result is still being read.
    QSqlQuery times = Database::run(
        ctx.db, QStringLiteral("SELECT id, BEH_NR FROM forsbehp WHERE ledtxtp_id = :l ORDER BY BEH_NR, id"),
        {{QStringLiteral("l"), from}}, &ctx.session);
    QList<QPair<qint64, int>> list;
    while (times.next())
        list.append({times.value(0).toLongLong(), times.value(1).toInt()});
    // Each copied time keeps its source number, so the copy has its times in the same order.
    for (const auto& [b, nr] : list)
        copyForsbehpTo(ctx, b, led, nr);
    return led;
}

// Pastes a copied or cut treatment before a target treatment (target valid) or at the end of a factor.
void pasteLedtxtp(CallContext& ctx, const QVariant& copied, bool cut, const QVariant& target, qint64 plan, int faknr)
{
    // An id of 0 or less means nothing was copied; it is refused before any access check.
    if (copied.toLongLong() <= 0)
        throw ServerMethodError(kit::text(ctx, QStringLiteral("string.noTreatmentCopied"),
                                          QStringLiteral("Der er ikke kopieret noget forsøgsled.")));
    // A cut moves the source, so its plan must be writable; a copy only reads it.
    if (cut)
        writableItem(ctx, "ledtxtp", copied, "Treatment");
    else
        readableItem(ctx, "ledtxtp", copied, "Treatment");
    int ledNr = 0;
    // A valid target means paste before it; then the plan and factor arguments are ignored and the
    // target's are used.
    if (target.isValid()) {
        // The target's plan replaces the plan argument, so a treatment can be pasted into another
        // plan.
        plan = writableItem(ctx, "ledtxtp", target, "Treatment");
        // Cutting a treatment and pasting it before itself changes nothing and writes nothing.
        if (cut && target.toLongLong() == copied.toLongLong()) return; // before itself: it stays
        QSqlQuery t = Database::run(ctx.db, QStringLiteral("SELECT FAKNR, LEDNR FROM ledtxtp WHERE id = :t"),
                                    {{QStringLiteral("t"), target}}, &ctx.session);
        // The target was just found by writableItem, so the row is there to read.
        t.next();
        faknr = t.value(0).toInt();
        ledNr = t.value(1).toInt();
        // The target and every later treatment move up one, which frees the target's number.
        // Cutting D (4) before B (2) in A1 B2 C3 D4 gives B3 C4 D5, then D takes 2: A1 D2 B3 C4.
        exec(ctx,
             QStringLiteral("UPDATE ledtxtp SET LEDNR = LEDNR + 1 WHERE planid_id = :p AND FAKNR = :f AND LEDNR >= :n"),
             {{QStringLiteral("p"), plan}, {QStringLiteral("f"), faknr}, {QStringLiteral("n"), ledNr}});
    } else {
        // At the end of a factor, nothing but the plan argument names the destination, so the plan
        // itself must be writable and the factor must be 1 to 4.
        writablePlan(ctx, plan);
        if (faknr < 1 || faknr > 4) throw ServerMethodError(QStringLiteral("Not a factor: %1").arg(faknr));
        // The next number after the highest; an empty factor gives 1. A treatment cut into its own
        // factor counts itself here, and the renumbering below closes that gap.
        ledNr = scalar(ctx,
                       QStringLiteral("SELECT coalesce(max(LEDNR), 0) + 1 FROM ledtxtp WHERE planid_id = :p AND "
                                      "FAKNR = :f"),
                       {{QStringLiteral("p"), plan}, {QStringLiteral("f"), faknr}})
                    .toInt();
    }
    if (cut) {
        // The old plan and factor are read before the move, because the update below overwrites
        // them.
        QSqlQuery s = Database::run(ctx.db, QStringLiteral("SELECT planid_id, FAKNR FROM ledtxtp WHERE id = :c"),
                                    {{QStringLiteral("c"), copied}}, &ctx.session);
        s.next();
        exec(ctx, QStringLiteral("UPDATE ledtxtp SET planid_id = :p, FAKNR = :f, LEDNR = :n WHERE id = :c"),
             {{QStringLiteral("p"), plan},
              {QStringLiteral("f"), faknr},
              {QStringLiteral("n"), ledNr},
              {QStringLiteral("c"), copied}});
        // The factor the treatment left closes up; when that is also the destination, the
        // renumbering below runs over the same rows again.
        renumberLed(ctx, s.value(0).toLongLong(), s.value(1).toInt());
    } else {
        // A copy is a new treatment with all its times, doses and specifications, at the freed
        // number.
        copyLedtxtpTo(ctx, copied, plan, faknr, ledNr);
    }
    // The destination ends numbered 1, 2, ... whichever branch ran.
    renumberLed(ctx, plan, faknr);
}

// Pastes a copied or cut time before a target time (target valid) or at the end of a treatment's times.
void pasteForsbehp(CallContext& ctx, const QVariant& copied, bool cut, const QVariant& target, QVariant led)
{
    // Same rules as pasteLedtxtp, one level down: times within a treatment, numbered by BEH_NR.
    if (copied.toLongLong() <= 0)
        throw ServerMethodError(kit::text(ctx, QStringLiteral("string.noTimeCopied"),
                                          QStringLiteral("Der er ikke kopieret nogen behandlingstid.")));
    if (cut)
        writableItem(ctx, "forsbehp", copied, "Treatment time");
    else
        readableItem(ctx, "forsbehp", copied, "Treatment time");
    int behNr = 0;
    if (target.isValid()) {
        // The target's treatment and number replace the led argument, so a time can be pasted
        // under another treatment or plan.
        writableItem(ctx, "forsbehp", target, "Treatment time");
        if (cut && target.toLongLong() == copied.toLongLong()) return;
        QSqlQuery t = Database::run(ctx.db, QStringLiteral("SELECT ledtxtp_id, BEH_NR FROM forsbehp WHERE id = :t"),
                                    {{QStringLiteral("t"), target}}, &ctx.session);
        t.next();
        led = t.value(0);
        behNr = t.value(1).toInt();
        // This frees the target's number by moving it and the later times up one, as for
        // treatments.
        exec(ctx, QStringLiteral("UPDATE forsbehp SET BEH_NR = BEH_NR + 1 WHERE ledtxtp_id = :l AND BEH_NR >= :n"),
             {{QStringLiteral("l"), led}, {QStringLiteral("n"), behNr}});
    } else {
        // At the end, the given treatment must belong to a writable plan; its next number follows
        // the highest, starting at 1.
        writableItem(ctx, "ledtxtp", led, "Treatment");
        behNr = scalar(ctx, QStringLiteral("SELECT coalesce(max(BEH_NR), 0) + 1 FROM forsbehp WHERE ledtxtp_id = :l"),
                       {{QStringLiteral("l"), led}})
                    .toInt();
    }
    if (cut) {
        // The old treatment is read before the move, so its remaining times can be renumbered
        // afterwards.
        const QVariant oldLed = scalar(ctx, QStringLiteral("SELECT ledtxtp_id FROM forsbehp WHERE id = :c"),
                                       {{QStringLiteral("c"), copied}});
        exec(ctx, QStringLiteral("UPDATE forsbehp SET ledtxtp_id = :l, BEH_NR = :n WHERE id = :c"),
             {{QStringLiteral("l"), led}, {QStringLiteral("n"), behNr}, {QStringLiteral("c"), copied}});
        // The treatment the time left closes its gap.
        renumberBeh(ctx, oldLed);
    } else {
        // A copy is a new time with its texts, doses and specifications.
        copyForsbehpTo(ctx, copied, led, behNr);
    }
    renumberBeh(ctx, led);
}

// A product code of norms 01 to 06 that exists; refused otherwise.
QString checkedProduct(CallContext& ctx, const QVariant& value)
{
    // Surrounding spaces are removed, and the trimmed code is both the one checked and the one
    // answered.
    const QString code = value.toString().trimmed();
    // Six digits: 0, then 1 to 6, then four more. The first two digits name the norm.
    static const QRegularExpression shape(QStringLiteral("^0[1-6][0-9]{4}$"));
    // The code must also exist in reg_norm under the norm its first two digits give; "031234" is
    // looked up with norm "03".
    if (!shape.match(code).hasMatch() ||
        !scalar(ctx, QStringLiteral("SELECT 1 FROM reg_norm WHERE lsnnr = :l AND norm = substr(:l, 1, 2)"),
                {{QStringLiteral("l"), code}})
             .isValid())
        throw ServerMethodError(kit::text(ctx, QStringLiteral("string.unknownProduct"),
                                          QStringLiteral("Produktet \"%1\" findes ikke."), {code.left(20)}));
    return code;
}

// The plain file the variety import reads: one variety code per line, '#' starts a comment.
QString sortImportFile(CallContext& ctx, const QString& hostaar, const QString& afgrnr, const QString& planType,
                       const QString& serienr)
{
    // Every part is checked against a fixed shape, so the name never leaves the import folder.
    static const QRegularExpression year(QStringLiteral("^[0-9]{4}$")), crop(QStringLiteral("^[0-9]{1,6}$")),
        serie(QStringLiteral("^[A-Za-z0-9]{0,3}$"));
    // The lambda throws, so a refused part ends the call. The value shown is trimmed and cut to 20
    // characters.
    auto refuse = [&ctx](const char* key, const char* danish, const QString& value) {
        throw ServerMethodError(
            kit::text(ctx, QLatin1String(key), QString::fromUtf8(danish), {value.trimmed().left(20)}));
    };
    // The checks below allow only fixed shapes: four digits, one to six digits, plan1 or plan2,
    // and zero to three letters or digits. No part can hold a path separator or "..".
    if (!year.match(hostaar).hasMatch()) refuse("string.ikkeHoestaar", "Ikke et høstår: %1", hostaar);
    if (!crop.match(afgrnr).hasMatch()) refuse("string.ikkeAfgroede", "Ikke en afgrøde: %1", afgrnr);
    if (planType != u"plan1" && planType != u"plan2") refuse("string.ikkePlantype", "Ikke en plantype: %1", planType);
    if (!serie.match(serienr).hasMatch()) refuse("string.ikkeSerienr", "Ikke et serienummer: %1", serienr);
    // The folder comes from the server's settings; with none, the import is refused rather than
    // read from some default place.
    QString folder = kit::setting(ctx, QStringLiteral("sortImportFolder"));
    if (folder.isEmpty())
        throw ServerMethodError(kit::text(ctx, QStringLiteral("string.noVarietyFolder"),
                                          QStringLiteral("Serveren har ingen mappe med sortslister.")));
    // A relative folder is taken from the database file's folder; a ":/" Qt resource path and an
    // absolute path are used as they are.
    if (!folder.startsWith(u":/"_qs) && QDir::isRelativePath(folder))
        folder = QFileInfo(ctx.db.databaseName()).absoluteDir().absoluteFilePath(folder);
    // The four parts are joined with "_", and an empty series is written "-": crop 12, plan1 and
    // no series give "<year>_12_plan1_-.txt".
    return QDir(folder).absoluteFilePath(
        QStringLiteral("%1_%2_%3_%4.txt").arg(hostaar, afgrnr, planType, serienr.isEmpty() ? u"-"_qs : serienr));
}

// Registers the flattened prvFb table, with its own save, and every structural method of the
// treatments page.
void registerPlanTreatments(Registry& r)
{
    {
        TableSpec spec;
        spec.name = QStringLiteral("trialplan.prvfb");
        spec.table = QStringLiteral("tp_fb");
        // Only the fields in `targets` below can be saved. Ids, numbers, names, units and
        // first-row flags are there for the page to show and to identify rows.
        spec.columns = columns(QStringLiteral(
            "ledtxtp_id I ro; planid_id I ro; FAKNR I ro; LEDNR I ro; AFPRSTAT S16; OPTMARK S8; AfgrNr S6; EAfgrNr "
            "S6; forsbehp_id I ro; BEH_NR I ro; STADIUM1 S5; STADIUM2 S5; DATO1 D day; behtidnr S6; behTid S60 ro; "
            "supbeh "
            "S110 ro; forsdosp_id I ro; forsdosp_lsnnr S6; forsdosp_mgd F nn; forsdosp_lsnnavn S50 ro; forsdosp_enhed "
            "S5 "
            "ro; sekmidp_id I ro; sekmidp_lsnnr S6; sekmidp_mgd F nn; sekmidp_gprovnr I; sekmidp_lsnnavn S50 ro; "
            "sekmidp_enhed S5 ro; isFirstforsbehP_id I ro; isFirstforsdosP_id I ro; isFirstsekmidP_id I ro"));
        // A product's name from its norm entry: the short name unless it is empty, then the
        // description. %1 is the code column, given twice.
        const QString name = QStringLiteral("(SELECT coalesce(nullif(n.lsnnavn, ''), n.lsnbet) FROM reg_norm n WHERE "
                                            "n.lsnnr = %1 AND n.norm = substr(%1, 1, 2))");
        // The product's unit, found the same way; both snippets are filled once for doses and once
        // for specifications.
        const QString unit =
            QStringLiteral("(SELECT n.enhed FROM reg_norm n WHERE n.lsnnr = %1 AND n.norm = substr(%1, "
                           "1, 2))");
        // A time is first when it has the lowest BEH_NR (ties by id); a dose or specification is
        // first when it has the lowest id. A row without that level counts as first. {scope} goes
        // in through %5, so it stays a placeholder for the scope.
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
        // Rows are limited to the plans the session may see, by the view's planid_id.
        spec.scope = RowScope::plan(QStringLiteral("planid_id"));
        spec.insertsAndDeletes = false; // treatments, times, doses and specifications come and go by methods
        // Each changed field goes to the table of its level, the row's item of that level.
        struct Target {
            // The table that stores the field.
            const char* table;
            // The flattened row's field whose old value is the id of that table's row.
            const char* idField;
            // The column in that table, which may be named differently from the page's field.
            const char* column;
            // The type used to convert both the new value and the old one before they are bound.
            FieldType type;
        };
        // Keys are lower case and looked up with the delta's field name lowered, so a field is
        // matched whatever its case. A field that is not a key cannot be saved.
        static const QHash<QString, Target> targets{
            {QStringLiteral("afprstat"), {"ledtxtp", "ledtxtp_id", "AFPRSTAT", FieldType::String}},
            {QStringLiteral("optmark"), {"ledtxtp", "ledtxtp_id", "OPTMARK", FieldType::String}},
            {QStringLiteral("afgrnr"), {"ledtxtp", "ledtxtp_id", "AfgrNr", FieldType::String}},
            {QStringLiteral("eafgrnr"), {"ledtxtp", "ledtxtp_id", "EAfgrNr", FieldType::String}},
            {QStringLiteral("stadium1"), {"forsbehp", "forsbehp_id", "STADIUM1", FieldType::String}},
            {QStringLiteral("stadium2"), {"forsbehp", "forsbehp_id", "STADIUM2", FieldType::String}},
            {QStringLiteral("dato1"), {"forsbehp", "forsbehp_id", "DATO1", FieldType::Date}},
            {QStringLiteral("behtidnr"), {"forsbehp", "forsbehp_id", "behtidnr", FieldType::String}},
            {QStringLiteral("forsdosp_lsnnr"), {"forsdosp", "forsdosp_id", "LSNNR", FieldType::String}},
            {QStringLiteral("forsdosp_mgd"), {"forsdosp", "forsdosp_id", "MGD", FieldType::Float}},
            {QStringLiteral("sekmidp_lsnnr"), {"sekmidp", "sekmidp_id", "LSNNR", FieldType::String}},
            {QStringLiteral("sekmidp_mgd"), {"sekmidp", "sekmidp_id", "MGD", FieldType::Float}},
            {QStringLiteral("sekmidp_gprovnr"), {"sekmidp", "sekmidp_id", "GPROVNR", FieldType::Integer}}};
        // The declared columns are captured so that each new value is checked against its field's
        // type and size before it is written.
        spec.applyHandler = [declared = spec.columns](CallContext& ctx, const remote::Delta& delta, int maxErrors) {
            remote::ApplyResult result;
            // Each refusal records the row, a code (1: changed or gone, 2: not allowed) and the
            // row's kind, and counts toward maxErrors.
            auto refuse = [&result](const remote::DeltaRow& row, int code, const QString& message) {
                result.errors.append({row.row, code, message, row.kind});
                ++result.errorCount;
            };
            // Finds a field by name, ignoring case; it answers -1 when the delta does not carry
            // that field.
            auto fieldIndex = [&delta](const char* name) {
                for (int i = 0; i < delta.fields.size(); ++i)
                    if (delta.fields.at(i).compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return i;
                return -1;
            };
            // One transaction holds every row of the save, so the rollback below can undo rows
            // that were already written.
            if (!ctx.db.transaction()) throw DatabaseError(ctx.db.lastError().text());
            try {
                for (const remote::DeltaRow& row : delta.rows) {
                    // A negative maxErrors never stops the loop. With 0, the row after the first
                    // refused one ends it, and the rollback follows anyway.
                    if (maxErrors >= 0 && result.errorCount > maxErrors) break;
                    // Empty means the row may be written; "-" means the row was already reported
                    // with code 1; any other text becomes a code 2 error.
                    QString refusal;
                    // table -> assignments and values; a field of a level the row lacks is refused.
                    QMap<QString, QPair<QStringList, BoundValues>> sets;
                    // The values the client read: a field someone changed since then refuses the row (code 1).
                    QMap<QString, QStringList> olds;
                    QMap<QString, QList<kit::ReadField>> read; // per table, to tell what is stored now
                    for (int i = 0; i < delta.fields.size() && refusal.isEmpty(); ++i) {
                        // Only fields the client changed are written and compared, so unchanged
                        // fields never cause a conflict.
                        if (!row.changed.value(i)) continue;
                        const auto t = targets.constFind(delta.fields.at(i).toLower());
                        if (t == targets.constEnd()) {
                            refusal = QStringLiteral("Field %1 cannot be changed").arg(delta.fields.at(i));
                            break;
                        }
                        // The value check uses the declared column of the same name, the one the
                        // client saw.
                        for (const TableColumn& c : declared)
                            if (c.field.name.compare(delta.fields.at(i), Qt::CaseInsensitive) == 0)
                                refusal = valueRefusal(ctx.session, c.field, row.newValues.value(i));
                        if (!refusal.isEmpty()) break;
                        const int idAt = fieldIndex(t->idField);
                        // The item at the field's level comes from the old values, the row as the
                        // client read it.
                        const QVariant id = idAt < 0 ? QVariant() : row.oldValues.value(idAt);
                        // A treatment without times has no forsbehp_id, so its stage or date
                        // cannot be saved on that row.
                        if (id.isNull()) {
                            refusal = QStringLiteral("The row has no %1 for %2")
                                          .arg(QLatin1String(t->table), delta.fields.at(i));
                            break;
                        }
                        QVariant value = Database::toSql(row.newValues.value(i), t->type);
                        // Product codes go through the same check as the add methods. A bad code
                        // throws, and the catch below rolls back the whole save; a null clears the
                        // code without a check.
                        if ((qstrcmp(t->column, "LSNNR") == 0) && !value.isNull()) value = checkedProduct(ctx, value);
                        // Fields of one table in one row are gathered into a single UPDATE for
                        // that table.
                        auto& entry = sets[QLatin1String(t->table)];
                        // Named after the field's index, so two fields never share a marker.
                        const QString mark = QStringLiteral("v%1").arg(i);
                        entry.first.append(QLatin1String(t->column) + QStringLiteral(" = :") + mark);
                        entry.second.insert(mark, value);
                        // Every field of a table in a row has the same item id, so writing it
                        // again changes nothing.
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
                        // The old value is converted like the new one, so the comparison in the
                        // WHERE clause compares like with like.
                        const QVariant old = Database::toSql(row.oldValues.value(i), t->type);
                        entry.second.insert(oldMark, old);
                        // The client's read values, kept per table, are sent back beside the
                        // stored ones when the row turns out to have changed.
                        read[QLatin1String(t->table)].append(
                            {delta.fields.at(i), column, t->type, row.oldValues.value(i)});
                        // The float test names the old value twice, as :oN and :oNb. Old 2.5
                        // against stored 2.5000000001 differs by 1e-10, within 1e-9 × 2.5, so it
                        // matches.
                        if (t->type == FieldType::Float) entry.second.insert(oldMark + u'b', old);
                    }
                    for (auto it = sets.cbegin(); it != sets.cend() && refusal.isEmpty(); ++it) {
                        const QByteArray table = it.key().toLatin1();
                        // The plan is looked up again at write time, so an item deleted or moved
                        // since the read is seen here.
                        const qint64 plan = planOfItem(ctx, table.constData(), it.value().second.value(u"id"_qs));
                        // An item that is gone or no longer visible is reported as stale (code 1),
                        // like a change by someone else.
                        if (plan == 0 || trialPlanVisibleUnit(ctx, plan) == 0) {
                            refuse(row, 1, kit::staleMessage(ctx.session));
                            refusal = QStringLiteral("-");
                            break;
                        }
                        // A plan the session may see but not change refuses the row with the plan
                        // check's reason, as code 2.
                        const QString writeRefusal = planWriteRefusal(ctx, plan);
                        if (!writeRefusal.isEmpty()) {
                            refusal = writeRefusal;
                            break;
                        }
                        // For example "UPDATE forsbehp SET STADIUM1 = :v10 WHERE id = :id AND
                        // STADIUM1 IS :o10". IS matches a NULL old value to a stored NULL.
                        QSqlQuery q = Database::run(ctx.db,
                                                    QStringLiteral("UPDATE %1 SET %2 WHERE id = :id AND %3")
                                                        .arg(it.key(), it.value().first.join(QStringLiteral(", ")),
                                                             olds.value(it.key()).join(QStringLiteral(" AND "))),
                                                    it.value().second, &ctx.session);
                        // No row changed means the id no longer matches or a compared column
                        // differs from what the client read.
                        if (q.numRowsAffected() == 0) {
                            // Changed by another user: what is stored now goes back beside the person's own.
                            refuse(row, 1, kit::staleMessage(ctx.session));
                            result.errors.last().current = kit::storedConflicts(
                                ctx, it.key(), it.value().second.value(u"id"_qs), read.value(it.key()));
                            refusal = QStringLiteral("-");
                            break;
                        }
                    }
                    // Already reported with code 1; the row gets no second error.
                    if (refusal == u"-") continue;
                    if (!refusal.isEmpty()) refuse(row, 2, refusal);
                }
                if (result.errorCount > 0) { // all or nothing
                    // Rows already written in this save are undone, and the client gets every
                    // error found.
                    ctx.db.rollback();
                    return result;
                }
                if (!ctx.db.commit()) throw DatabaseError(ctx.db.lastError().text());
            } catch (...) {
                // A thrown error, such as a bad product code or a database failure, also undoes
                // the whole save before it reaches the caller.
                ctx.db.rollback();
                throw;
            }
            return result;
        };
        r.addTable(spec);
        r.addProvider({kRdm, QStringLiteral("prvFb"), ProviderEntry::Kind::Table, spec.name});
    }

    // Reads argument i; a missing argument gives an invalid QVariant.
    auto var = [](MethodCall& c, int i) { return c.args.value(i); };
    // Runs the step in one transaction and answers true, so a step that throws leaves nothing half
    // done.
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
            // Only factors 1 to 4 exist; the new treatment's number is the highest in its factor
            // plus one, found in the same INSERT.
            if (faknr < 1 || faknr > 4) throw ServerMethodError(QStringLiteral("Not a factor: %1").arg(faknr));
            return QVariant(insert(c.ctx,
                                   QStringLiteral("INSERT INTO ledtxtp (planid_id, FAKNR, LEDNR) SELECT :p, :f, "
                                                  "coalesce(max(LEDNR), 0) + 1 FROM ledtxtp WHERE planid_id = :p AND "
                                                  "FAKNR = :f"),
                                   {{QStringLiteral("p"), plan}, {QStringLiteral("f"), faknr}}));
        },
        2, 2);
    // A new time of a treatment, numbered after the treatment's highest; the first time gets 1.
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
                // The access check runs inside the transaction, so the factor read and the delete
                // see the same rows.
                const qint64 plan = writableItem(c.ctx, "ledtxtp", c.args.value(0), "Treatment");
                // The factor is read before the delete, because the row it comes from is gone
                // afterwards.
                const int faknr = scalar(c.ctx, QStringLiteral("SELECT FAKNR FROM ledtxtp WHERE id = :l"),
                                         {{QStringLiteral("l"), c.args.value(0)}})
                                      .toInt();
                exec(c.ctx, QStringLiteral("DELETE FROM ledtxtp WHERE id = :l"),
                     {{QStringLiteral("l"), c.args.value(0)}});
                // The later treatments of the factor move down to close the gap.
                renumberLed(c.ctx, plan, faknr);
            });
        },
        1, 1);
    method(
        r, QStringLiteral("deleteForsbehp"),
        [inTx](MethodCall& c) {
            return inTx(c, [&] {
                // As for treatments: the parent is read before the delete, and its times close up
                // afterwards.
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
            // Arguments: target, copied, cut. The plan and factor passed as 0 are replaced by the
            // target's.
            return inTx(c, [&] { pasteLedtxtp(c.ctx, var(c, 1), var(c, 2).toBool(), var(c, 0), 0, 0); });
        },
        3, 3);
    method(
        r, QStringLiteral("pasteButtomLedtxtp"),
        [inTx, var](MethodCall& c) {
            return inTx(c, [&] {
                // Arguments: plan, factor, copied, cut. No target, so the treatment goes to the
                // end of the factor.
                pasteLedtxtp(c.ctx, var(c, 2), var(c, 3).toBool(), QVariant(), var(c, 0).toLongLong(),
                             var(c, 1).toInt());
            });
        },
        4, 4);
    method(
        r, QStringLiteral("pasteBeforeForsbehp"),
        [inTx, var](MethodCall& c) {
            // Arguments: target, copied, cut. The treatment comes from the target time.
            return inTx(c, [&] { pasteForsbehp(c.ctx, var(c, 1), var(c, 2).toBool(), var(c, 0), QVariant()); });
        },
        3, 3);
    method(
        r, QStringLiteral("pasteButtomForsbehp"),
        [inTx, var](MethodCall& c) {
            // Arguments: treatment, copied, cut. The time goes after the treatment's last time.
            return inTx(c, [&] { pasteForsbehp(c.ctx, var(c, 1), var(c, 2).toBool(), QVariant(), var(c, 0)); });
        },
        3, 3);
    // Doses have no number of their own; the page orders them by id, so a new dose comes last.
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
            // The parent dose must be in a writable plan; the product gets the same check as
            // doses.
            writableItem(c.ctx, "forsdosp", c.args.value(0), "Treatment");
            const QString code = checkedProduct(c.ctx, c.args.value(1));
            return QVariant(insert(c.ctx, QStringLiteral("INSERT INTO sekmidp (forsdosp_id, LSNNR) VALUES (:d, :l)"),
                                   {{QStringLiteral("d"), c.args.value(0)}, {QStringLiteral("l"), code}}));
        },
        2, 2);
    // Both deletes share one lambda. `t` points to a string literal, which lives as long as the
    // program, so capturing the pointer holds.
    for (const char* t : {"forsdosp", "sekmidp"}) {
        method(
            r, QLatin1String(t) == u"forsdosp" ? QStringLiteral("deleteForsdosp") : QStringLiteral("deleteSekmidp"),
            [t](MethodCall& c) {
                // Without numbers, deleting a dose or specification needs no renumbering.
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
            // The file path is built from checked parts only; the plan's access is checked first.
            const QString path = sortImportFile(c.ctx, c.args.value(1).toString(), c.args.value(2).toString(),
                                                c.args.value(3).toString(), c.args.value(4).toString());
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
                throw ServerMethodError(kit::text(c.ctx, QStringLiteral("string.noVarietyList"),
                                                  QStringLiteral("Der er ingen sortsliste til denne plan: %1."),
                                                  {QFileInfo(path).fileName()}));
            QStringList codes;
            int lineNo = 0;
            while (!file.atEnd()) {
                ++lineNo;
                // Text after '#' is dropped and the rest trimmed, so comment lines and blank lines
                // are skipped.
                const QString line = QString::fromUtf8(file.readLine()).section(u'#', 0, 0).trimmed();
                if (line.isEmpty()) continue;
                // The first word before a space, ';' or ',' is the code: "021234; name" gives
                // "021234".
                const QString code = line.section(QRegularExpression(QStringLiteral("[\\s;,]")), 0, 0);
                // Every line must be a known variety of norm 02. The whole file is checked before
                // any change, so one bad line leaves the plan as it was.
                if (!code.startsWith(u"02") ||
                    !scalar(c.ctx, QStringLiteral("SELECT 1 FROM reg_norm WHERE norm = '02' AND lsnnr = :l"),
                            {{QStringLiteral("l"), code}})
                         .isValid())
                    throw ServerMethodError(
                        kit::text(c.ctx, QStringLiteral("string.notAVariety"),
                                  QStringLiteral("Linje %1 i %2 er ikke en sort: %3."),
                                  {QString::number(lineNo), QFileInfo(path).fileName(), line.left(40)}));
                codes.append(code);
            }
            // An empty list is refused, so an empty file never deletes the plan's treatments.
            if (codes.isEmpty())
                throw ServerMethodError(kit::text(c.ctx, QStringLiteral("string.varietyListEmpty"),
                                                  QStringLiteral("Sortslisten %1 er tom."),
                                                  {QFileInfo(path).fileName()}));
            return inTransaction(c.ctx, [&] {
                // Every treatment of the plan goes, in all four factors, before the varieties come
                // in.
                exec(c.ctx, QStringLiteral("DELETE FROM ledtxtp WHERE planid_id = :p"), {{QStringLiteral("p"), plan}});
                int nr = 0;
                for (const QString& code : codes) {
                    // One factor 1 treatment per line, numbered 1, 2, ... in file order; a code
                    // listed twice gives two treatments.
                    const qint64 led = insert(
                        c.ctx, QStringLiteral("INSERT INTO ledtxtp (planid_id, FAKNR, LEDNR) VALUES (:p, 1, :n)"),
                        {{QStringLiteral("p"), plan}, {QStringLiteral("n"), ++nr}});
                    // Each treatment gets one time, number 1, with a fixed time code.
                    const qint64 beh =
                        insert(c.ctx,
                               QStringLiteral("INSERT INTO forsbehp (ledtxtp_id, BEH_NR, behtidnr) VALUES (:l, 1, "
                                              "'130001')"),
                               {{QStringLiteral("l"), led}});
                    // The variety is stored as the time's one dose.
                    exec(c.ctx, QStringLiteral("INSERT INTO forsdosp (forsbehp_id, LSNNR) VALUES (:b, :c)"),
                         {{QStringLiteral("b"), beh}, {QStringLiteral("c"), code}});
                }
                // The answer is the number of treatments made.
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
            // Samples are taken only for products of norm 04; other codes that exist are refused
            // here.
            if (!code.startsWith(u"04"))
                throw ServerMethodError(kit::text(c.ctx, QStringLiteral("string.samplesOrganicOnly"),
                                                  QStringLiteral("Kun organisk gødning har prøver; %1 er ikke "
                                                                 "organisk gødning."),
                                                  {code}));
            // The new sample's number is the plan's highest plus one, found in the same INSERT.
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
            // Empty parts are skipped: "12,,15" gives 12 and 15, and an empty text copies nothing
            // and answers 0.
            for (const QString& part : c.args.value(1).toString().split(u',', Qt::SkipEmptyParts)) {
                bool ok = false;
                const qint64 id = part.trimmed().toLongLong(&ok);
                // A part that is not a number refuses the call before anything is written.
                if (!ok) throw ServerMethodError(QStringLiteral("Not a list of basic treatments: %1").arg(part));
                ids.append(id);
            }
            return inTransaction(c.ctx, [&] {
                int n = 0;
                for (qint64 id : ids) {
                    // The source plan of the basic treatment; an id that does not exist gives 0
                    // and is refused.
                    const qint64 from = scalar(c.ctx, QStringLiteral("SELECT planid_id FROM grundbehp WHERE id = :i"),
                                               {{QStringLiteral("i"), id}})
                                            .toLongLong();
                    // The source must be visible but need not be writable, since it is only read.
                    if (from == 0 || trialPlanVisibleUnit(c.ctx, from) == 0)
                        throw ServerMethodError(kit::text(c.ctx, QStringLiteral("string.basicTreatmentGone"),
                                                          QStringLiteral("Grundbehandlingen findes ikke længere.")));
                    // Samples belong to their plan: a copy into another plan leaves the sample out.
                    exec(
                        c.ctx,
                        QStringLiteral("INSERT INTO grundbehp (planid_id, BEH_NR, LSNNR, MGD, GPROVNR, OMFANG) SELECT "
                                       ":p, (SELECT coalesce(max(BEH_NR), 0) + 1 FROM grundbehp WHERE planid_id = :p), "
                                       "LSNNR, MGD, CASE WHEN planid_id = :p THEN GPROVNR ELSE NULL END, OMFANG FROM "
                                       "grundbehp WHERE id = :i"),
                        {{QStringLiteral("p"), plan}, {QStringLiteral("i"), id}});
                    // Each copy is numbered after the plan's highest at the time of its insert, so
                    // the copies follow one another in list order.
                    ++n;
                }
                // The answer is how many basic treatments were copied.
                return QVariant(n);
            });
        },
        2, 2);
}

} // namespace trial_plan_treatments_module
} // namespace

void registerTrialPlanTreatmentsModule(Registry& registry)
{
    using namespace trial_plan_treatments_module;
    // Everything this module offers is registered by this one call.
    registerPlanTreatments(registry);
}

} // namespace fennaro::appserver
