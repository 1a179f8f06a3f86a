// The texts and sketches of a trial plan in "rdmMidasTrialPlan": the plan's text
// sections in their four placements with a text per language, the standard texts
// of norm table 11 they start from, and the plan's sketches (picture files).
//
// Sections are added, deleted, copied and moved only by the methods below, which
// keep every placement numbered 1, 2, ... and answer the number a section got.
// Sketches get their number and an empty content row from the database
// (sql 270); a content row takes picture bytes only.

#include "AccessPolicy.h"
#include "AppServer.h"
#include "Database.h"
#include "ModuleKit.h"
#include "Modules.h"
#include "PictureBytes.h"
#include "RemoteErrors.h"
#include "StoredValues.h"

#include <QSqlError>
#include <QSqlQuery>

namespace fennaro::appserver {
namespace {
namespace trial_plan_texts_module {

using remote::DatabaseError;
using remote::FieldType;
using remote::ServerMethodError;

const QString kRdm = kit::moduleName(kit::Module::TrialPlan);
constexpr int kPlacements = 4;

TableColumn column(const char* name, FieldType type, int size, int flags)
{
    remote::FieldDesc d;
    d.name = QLatin1String(name);
    d.type = type;
    d.size = size;
    d.flags = flags;
    return {d, {}};
}

constexpr int kWritten = remote::FlagInUpdate | remote::FlagInWhere;
constexpr int kReadOnly = remote::FlagReadOnly;
constexpr int kServerKey = remote::FlagKey | remote::FlagInWhere | remote::FlagAutoKey;

// --- providers ----------------------------------------------------------------------------

void registerProviders(Registry& r)
{
    const RowScope planOf = RowScope::plan();
    // The sections of a plan in placement and number order, named in the user's language.
    // Only their texts are written (prvValgtxt_language); the methods move them.
    {
        TableSpec t;
        t.name = QStringLiteral("trialplan.prvvalgtxt");
        t.table = QStringLiteral("valgtxt");
        t.columns = {column("id", FieldType::Integer, 0, kServerKey),
                     column("LSNNR", FieldType::String, 6, kReadOnly),
                     column("planid_id", FieldType::Integer, 0, kReadOnly),
                     column("placering", FieldType::Integer, 0, kReadOnly),
                     column("tekstnr", FieldType::Integer, 0, kReadOnly),
                     column("afsnits_navn", FieldType::String, 50, kReadOnly)};
        t.scope = planOf;
        t.insertsAndDeletes = false;
        t.selectSql = QStringLiteral(
            "SELECT t.id, t.LSNNR, t.planid_id, t.placering, t.tekstnr, coalesce(nullif(l.afsnits_navn, ''), "
            "t.afsnits_navn, '') AS afsnits_navn FROM valgtxt t LEFT JOIN valgtxt_language l ON l.valgtxt_id = t.id "
            "AND l.languageid = :ses_textLanguageId WHERE t.planid_id = :pplanidid AND {scope} "
            "ORDER BY t.placering, t.tekstnr, t.id");
        r.addTable(t);
        r.addProvider({kRdm, QStringLiteral("prvValgtxt"), ProviderEntry::Kind::Table, t.name});
    }
    // A section's name and text per language: one row per language, made with the section.
    {
        TableSpec t;
        t.name = QStringLiteral("trialplan.prvvalgtxt_language");
        t.table = QStringLiteral("valgtxt_language");
        t.columns = {
            column("id", FieldType::Integer, 0, kServerKey), column("valgtxt_id", FieldType::Integer, 0, kReadOnly),
            column("afsnits_navn", FieldType::String, 50, kWritten), column("tekst", FieldType::String, 1830, kWritten),
            column("languageid", FieldType::String, 10, kReadOnly)};
        t.scope = RowScope::via(QStringLiteral("valgtxt_id"), QStringLiteral("valgtxt"), QStringLiteral("id"), planOf);
        t.insertsAndDeletes = false;
        t.selectSql = QStringLiteral("SELECT t.id, t.valgtxt_id, t.afsnits_navn, t.tekst, t.languageid FROM "
                                     "valgtxt_language t LEFT JOIN languages g ON g.languageid = t.languageid WHERE "
                                     "t.valgtxt_id = :pvalgtxt_id AND {scope} ORDER BY coalesce(g.id, 99), t.id");
        r.addTable(t);
        r.addProvider({kRdm, QStringLiteral("prvValgtxt_language"), ProviderEntry::Kind::Table, t.name});
    }
    // The plan's sketches: the number is the database's; the file name has no folder.
    {
        TableSpec t;
        t.name = QStringLiteral("trialplan.prvskitse");
        t.table = QStringLiteral("skitse");
        t.columns = {
            column("id", FieldType::Integer, 0, kServerKey), column("planid_id", FieldType::Integer, 0, kWritten),
            column("skitsenr", FieldType::Integer, 0, kReadOnly), column("filnavn", FieldType::String, 50, kWritten)};
        t.scope = planOf;
        t.selectSql = QStringLiteral("SELECT t.id, t.planid_id, t.skitsenr, t.filnavn FROM skitse t WHERE t.planid_id "
                                     "= :pplanidid AND {scope} ORDER BY t.skitsenr, t.id");
        t.rowCheck = [](CallContext&, const QVariantMap& row) {
            if (!remote::isPlainFileName(row.value(QStringLiteral("filnavn")).toString(), 50))
                return QStringLiteral("A sketch needs a file name of at most 50 characters without a folder");
            return QString();
        };
        r.addTable(t);
        r.addProvider({kRdm, QStringLiteral("prvSkitse"), ProviderEntry::Kind::Table, t.name});
    }
    // A sketch's bytes, by the sketch's own id: the row exists with its sketch and stays its.
    {
        TableSpec t;
        t.name = QStringLiteral("trialplan.prvskitseindhold");
        t.table = QStringLiteral("skitseindhold");
        t.columns = {column("id", FieldType::Integer, 0, remote::FlagKey | remote::FlagInWhere),
                     column("filindhold", FieldType::Blob, 0, kWritten)};
        t.scope = RowScope::via(QStringLiteral("id"), QStringLiteral("skitse"), QStringLiteral("id"), planOf);
        t.insertsAndDeletes = false;
        t.selectSql = QStringLiteral("SELECT t.id, t.filindhold FROM skitseindhold t WHERE t.id = :pskitseid AND "
                                     "{scope}");
        t.beforeWrite = [](const SessionInfo& s, const QVariantMap& row, const QStringList& written) {
            return written.contains(QStringLiteral("filindhold"))
                       ? sketchRefusal(s, row.value(QStringLiteral("filindhold")))
                       : QString();
        };
        r.addTable(t);
        r.addProvider({kRdm, QStringLiteral("prvSkitseIndhold"), ProviderEntry::Kind::Table, t.name});
    }
}

// --- the standard texts ---------------------------------------------------------------------

void registerStatements(Registry& r)
{
    // Norm table 11: the standard texts active in the user's country, in the user's language.
    StatementEntry e;
    e.kind = StatementEntry::Kind::Procedure;
    e.text = QStringLiteral("pcvl_getNorm11");
    e.fields = {
        column("lsnnr", FieldType::String, 6, 0).field,         column("lsnbet", FieldType::String, 60, 0).field,
        column("afsnits_navn", FieldType::String, 50, 0).field, column("tekst", FieldType::String, 1830, 0).field,
        column("startaar", FieldType::Integer, 0, 0).field,     column("slutaar", FieldType::Integer, 0, 0).field};
    e.sql = QStringLiteral(
        "SELECT c.lsnnr, coalesce(l.lsnbet, d.lsnbet, '') AS lsnbet, coalesce(l.afsnits_navn, d.afsnits_navn, '') AS "
        "afsnits_navn, coalesce(l.tekst, d.tekst, '') AS tekst, c.startaar, c.slutaar FROM norm11_common c "
        "JOIN norm11_country k ON k.lsnnr = c.lsnnr AND k.countryid = :ses_countryId "
        "LEFT JOIN norm11_language l ON l.norm11_common_id = c.id AND l.languageid = :ses_textLanguageId "
        "LEFT JOIN norm11_language d ON d.norm11_common_id = c.id AND d.languageid = 'da' "
        "WHERE c.udgaaet <> 'Ja' ORDER BY c.lsnnr");
    r.addStatement(e);
}

// --- the section methods ----------------------------------------------------------------------

struct Section {
    qint64 id = 0;
    qint64 plan = 0;
    int placering = 0;
    int tekstnr = 0;
};

Section section(CallContext& ctx, const QVariant& id)
{
    Section s;
    QSqlQuery q =
        Database::run(ctx.db, QStringLiteral("SELECT id, planid_id, placering, tekstnr FROM valgtxt WHERE id = :i"),
                      {{QStringLiteral("i"), id.toLongLong()}}, &ctx.session);
    if (q.next()) s = {q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toInt(), q.value(3).toInt()};
    return s;
}

// A section of a plan the session may see (write: and change); refused as not found otherwise.
Section requireSection(CallContext& ctx, const QVariant& id, bool write)
{
    const Section s = section(ctx, id);
    const QString missing = kit::text(ctx, QStringLiteral("string.sectionGone"),
                                      QStringLiteral("Tekstafsnittet findes ikke længere, eller du har ikke adgang "
                                                     "til det."));
    if (s.id == 0) throw ServerMethodError(missing);
    try {
        AccessPolicy::requireVisiblePlan(ctx, s.plan);
    } catch (const ServerMethodError&) {
        throw ServerMethodError(missing);
    }
    if (write) AccessPolicy::requireWritablePlan(ctx, s.plan);
    return s;
}

int checkedPlacement(const QVariant& v)
{
    bool ok = false;
    const int p = v.toInt(&ok);
    if (!ok || p < 1 || p > kPlacements)
        throw ServerMethodError(QStringLiteral("Not a placement: %1").arg(v.toString()));
    return p;
}

int sectionCount(CallContext& ctx, qint64 plan, int placering)
{
    return scalar(ctx, QStringLiteral("SELECT count(*) FROM valgtxt WHERE planid_id = :p AND placering = :l"),
                  {{QStringLiteral("p"), plan}, {QStringLiteral("l"), placering}})
        .toInt();
}

// A placement's sections numbered 1, 2, ... in their order (ties: the older first).
void renumber(CallContext& ctx, qint64 plan, int placering)
{
    const QList<qint64> ids = kit::ids(
        ctx, QStringLiteral("SELECT id FROM valgtxt WHERE planid_id = :p AND placering = :l ORDER BY tekstnr, id"),
        {{QStringLiteral("p"), plan}, {QStringLiteral("l"), placering}});
    for (int i = 0; i < ids.size(); ++i)
        exec(ctx, QStringLiteral("UPDATE valgtxt SET tekstnr = :n WHERE id = :i AND tekstnr IS NOT :n"),
             {{QStringLiteral("n"), i + 1}, {QStringLiteral("i"), ids.at(i)}});
}

// Room at a number: the placement's sections from it on move one down (the moved one left out).
void makeRoom(CallContext& ctx, qint64 plan, int placering, int tekstnr, qint64 except)
{
    exec(ctx,
         QStringLiteral("UPDATE valgtxt SET tekstnr = tekstnr + 1 WHERE planid_id = :p AND placering = :l AND "
                        "tekstnr >= :n AND id <> :x"),
         {{QStringLiteral("p"), plan},
          {QStringLiteral("l"), placering},
          {QStringLiteral("n"), tekstnr},
          {QStringLiteral("x"), except}});
}

int numberOf(CallContext& ctx, qint64 id)
{
    return scalar(ctx, QStringLiteral("SELECT tekstnr FROM valgtxt WHERE id = :i"), {{QStringLiteral("i"), id}})
        .toInt();
}

// A copy of a section with its texts at a plan's placement and number; answers its id.
qint64 copySection(CallContext& ctx, qint64 from, qint64 plan, int placering, int tekstnr)
{
    QSqlQuery q = Database::run(ctx.db,
                                QStringLiteral("INSERT INTO valgtxt (LSNNR, planid_id, placering, tekstnr, "
                                               "afsnits_navn) SELECT LSNNR, :p, :l, :n, afsnits_navn FROM valgtxt "
                                               "WHERE id = :f"),
                                {{QStringLiteral("p"), plan},
                                 {QStringLiteral("l"), placering},
                                 {QStringLiteral("n"), tekstnr},
                                 {QStringLiteral("f"), from}},
                                &ctx.session);
    const qint64 id = q.lastInsertId().toLongLong();
    exec(ctx,
         QStringLiteral("INSERT INTO valgtxt_language (valgtxt_id, afsnits_navn, tekst, languageid) SELECT :i, "
                        "afsnits_navn, tekst, languageid FROM valgtxt_language WHERE valgtxt_id = :f ORDER BY id"),
         {{QStringLiteral("i"), id}, {QStringLiteral("f"), from}});
    return id;
}

// Puts the copied section (cut: the section itself, else a copy) at a plan's placement and number.
qint64 placeSection(CallContext& ctx, const Section& copied, bool cut, qint64 plan, int placering, int tekstnr)
{
    makeRoom(ctx, plan, placering, tekstnr, cut ? copied.id : 0);
    qint64 placed = copied.id;
    if (cut) {
        exec(ctx, QStringLiteral("UPDATE valgtxt SET planid_id = :p, placering = :l, tekstnr = :n WHERE id = :i"),
             {{QStringLiteral("p"), plan},
              {QStringLiteral("l"), placering},
              {QStringLiteral("n"), tekstnr},
              {QStringLiteral("i"), copied.id}});
        if (copied.plan != plan || copied.placering != placering) renumber(ctx, copied.plan, copied.placering);
    } else {
        placed = copySection(ctx, copied.id, plan, placering, tekstnr);
    }
    renumber(ctx, plan, placering);
    return placed;
}

// Methods of this module.
constexpr kit::MethodsOf method{kit::Module::TrialPlan};

void registerMethods(Registry& r)
{
    // addValgtxtFromNorm11(var lsnnr, planid, var placering, var tekstnr): a section made from a standard
    // text at the placement and number (past the end: the last); answers the new section's id.
    method(
        r, QStringLiteral("addValgtxtFromNorm11"),
        [](MethodCall& c) {
            const QString lsnnr = c.args.value(0).toString().trimmed();
            const qint64 plan = c.args.value(1).toLongLong();
            AccessPolicy::requireWritablePlan(c.ctx, plan);
            const int placering = checkedPlacement(c.args.value(2));
            const QVariant norm = scalar(c.ctx, QStringLiteral("SELECT id FROM norm11_common WHERE lsnnr = :l"),
                                         {{QStringLiteral("l"), lsnnr}});
            if (!norm.isValid())
                throw ServerMethodError(kit::text(c.ctx, QStringLiteral("string.standardTextGone"),
                                                  QStringLiteral("Standardteksten %1 findes ikke."), {lsnnr}));
            qint64 id = 0;
            inTransaction(c.ctx, [&] {
                const int count = sectionCount(c.ctx, plan, placering);
                const int tekstnr = qBound(1, c.args.value(3).toInt(), count + 1);
                makeRoom(c.ctx, plan, placering, tekstnr, 0);
                const BoundValues v{{QStringLiteral("c"), norm},
                                    {QStringLiteral("l"), lsnnr},
                                    {QStringLiteral("p"), plan},
                                    {QStringLiteral("pl"), placering},
                                    {QStringLiteral("n"), tekstnr}};
                QSqlQuery q = Database::run(
                    c.ctx.db,
                    QStringLiteral("INSERT INTO valgtxt (LSNNR, planid_id, placering, tekstnr, afsnits_navn) SELECT "
                                   ":l, :p, :pl, :n, coalesce((SELECT afsnits_navn FROM norm11_language WHERE "
                                   "norm11_common_id = :c AND languageid = 'da'), '')"),
                    v, &c.ctx.session);
                id = q.lastInsertId().toLongLong();
                // A text in every language; a language the standard text lacks starts from the Danish one.
                exec(c.ctx,
                     QStringLiteral(
                         "INSERT INTO valgtxt_language (valgtxt_id, afsnits_navn, tekst, languageid) SELECT :i, "
                         "substr(coalesce(l.afsnits_navn, d.afsnits_navn, ''), 1, 50), substr(coalesce(l.tekst, "
                         "d.tekst, ''), 1, 1830), g.languageid FROM languages g LEFT JOIN norm11_language l ON "
                         "l.norm11_common_id = :c AND l.languageid = g.languageid LEFT JOIN norm11_language d ON "
                         "d.norm11_common_id = :c AND d.languageid = 'da' ORDER BY g.id"),
                     {{QStringLiteral("i"), id}, {QStringLiteral("c"), norm}});
                renumber(c.ctx, plan, placering);
            });
            if (c.args.size() > 2) c.args[2] = placering;
            if (c.args.size() > 3) c.args[3] = numberOf(c.ctx, id);
            return QVariant(id);
        },
        4, 4);

    // deleteValgtxt(var id): the section goes; the later ones of its placement move up.
    method(
        r, QStringLiteral("deleteValgtxt"),
        [](MethodCall& c) {
            const Section s = requireSection(c.ctx, c.args.value(0), true);
            inTransaction(c.ctx, [&] {
                exec(c.ctx, QStringLiteral("DELETE FROM valgtxt WHERE id = :i"), {{QStringLiteral("i"), s.id}});
                renumber(c.ctx, s.plan, s.placering);
            });
            return QVariant();
        },
        1, 1);

    // pasteBeforeValgtxt(var target, var copied, cut): the copied section (cut: itself) before the target.
    method(
        r, QStringLiteral("pasteBeforeValgtxt"),
        [](MethodCall& c) {
            const Section target = requireSection(c.ctx, c.args.value(0), true);
            if (c.args.value(1).toLongLong() <= 0)
                throw ServerMethodError(kit::text(c.ctx, QStringLiteral("string.noSectionCopied"),
                                                  QStringLiteral("Der er ikke kopieret noget tekstafsnit.")));
            const bool cut = c.args.value(2).toBool();
            const Section copied = requireSection(c.ctx, c.args.value(1), cut);
            if (cut && copied.id == target.id) return QVariant(copied.id); // before itself: it stays
            qint64 placed = 0;
            inTransaction(c.ctx, [&] {
                placed = placeSection(c.ctx, copied, cut, target.plan, target.placering, target.tekstnr);
            });
            return QVariant(placed);
        },
        3, 3);

    // pasteButtomValgtxt(planid, var placering, var copied, cut): the copied section (cut: itself) last.
    method(
        r, QStringLiteral("pasteButtomValgtxt"),
        [](MethodCall& c) {
            const qint64 plan = c.args.value(0).toLongLong();
            AccessPolicy::requireWritablePlan(c.ctx, plan);
            const int placering = checkedPlacement(c.args.value(1));
            if (c.args.value(2).toLongLong() <= 0)
                throw ServerMethodError(kit::text(c.ctx, QStringLiteral("string.noSectionCopied"),
                                                  QStringLiteral("Der er ikke kopieret noget tekstafsnit.")));
            const bool cut = c.args.value(3).toBool();
            const Section copied = requireSection(c.ctx, c.args.value(2), cut);
            qint64 placed = 0;
            inTransaction(c.ctx, [&] {
                const int last = sectionCount(c.ctx, plan, placering) + 1;
                placed = placeSection(c.ctx, copied, cut, plan, placering, last);
            });
            c.args[1] = placering;
            return QVariant(placed);
        },
        4, 4);

    // addSkitseFil(planid, file name, the picture's bytes as base64 text, the call's own mark or none): a
    // new sketch of the plan with its picture, both in one transaction, so no sketch is ever left
    // without its picture; answers the sketch's id. Sent again with its mark (its answer lost with the
    // connection), it answers the sketch it stored and stores no second one.
    method(
        r, QStringLiteral("addSkitseFil"),
        [](MethodCall& c) {
            const qint64 plan = c.args.value(0).toLongLong();
            AccessPolicy::requireWritablePlan(c.ctx, plan);
            const QString mark = c.args.value(3).toString().left(64);
            const QString kind = QStringLiteral("skitsefil");
            if (const QVariant stored = kit::markedRow(c.ctx, mark, kind); stored.isValid()) return stored;
            const QString name = c.args.value(1).toString();
            if (!remote::isPlainFileName(name, 50))
                throw ServerMethodError(kit::text(c.ctx, QStringLiteral("string.sketchFileName"),
                                                  QStringLiteral("En skitses filnavn må højst have 50 tegn og ingen "
                                                                 "mappe.")));
            const QVariant given = c.args.value(2);
            const QByteArray bytes =
                given.typeId() == QMetaType::QByteArray
                    ? given.toByteArray()
                    : QByteArray::fromBase64(given.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            // No bytes is no picture either.
            const QString refusal = sketchRefusal(c.ctx.session, bytes.isEmpty() ? QVariant(QByteArray("-")) : bytes);
            if (!refusal.isEmpty()) throw ServerMethodError(refusal);
            qint64 id = 0;
            inTransaction(c.ctx, [&] {
                QSqlQuery q =
                    Database::run(c.ctx.db, QStringLiteral("INSERT INTO skitse (planid_id, filnavn) VALUES (:p, :f)"),
                                  {{QStringLiteral("p"), plan}, {QStringLiteral("f"), name}}, &c.ctx.session);
                id = q.lastInsertId().toLongLong();
                // The content row comes with the sketch (sql 270); it takes the bytes here.
                exec(c.ctx, QStringLiteral("UPDATE skitseindhold SET filindhold = :b WHERE id = :i"),
                     {{QStringLiteral("b"), bytes}, {QStringLiteral("i"), id}});
                kit::recordMark(c.ctx, mark, kind, id);
            });
            return QVariant(id);
        },
        3, 4);
}

} // namespace trial_plan_texts_module
} // namespace

void registerTrialPlanTextsModule(Registry& registry)
{
    using namespace trial_plan_texts_module;
    registerProviders(registry);
    registerStatements(registry);
    registerMethods(registry);
}

} // namespace fennaro::appserver
