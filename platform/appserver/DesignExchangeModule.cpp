// Field design, further: a trial's design as CSV text and back (the server writes
// and checks the text; the client only moves it between a file and here), and the
// transformations of a stored plot layout (split rows, turn replicates, merge rows):
// the views that say whether one is possible, the sizes offered, and the
// procedures that carry them out. Every one asks the access policy first, and an
// import or a transformation also asks the plan-owner rule the client shows.

#include "AccessPolicy.h"
#include "Database.h"
#include "ModuleKit.h"
#include "Modules.h"
#include "RemoteErrors.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <tuple>

namespace fennaro::appserver {

namespace {
namespace design_exchange_module {

using remote::DatabaseError;
using remote::FieldType;
using remote::ServerMethodError;

// Module name under which the CSV export and import methods are registered.
const QString kRdmServer = kit::moduleName(kit::Module::Register);
// The application_module value under which serverText reads its texts.
const QString kTextModule = QStringLiteral("DesignServer");

// Bounds of an imported text: a field of a few thousand plots is far below them.
constexpr qsizetype kMaxCsvChars = 2 * 1024 * 1024;
// Counts data lines only; the header line is not included.
constexpr int kMaxCsvLines = 20000;
// Checked in splitCsvLine as fields are appended, so an overlong line stops early instead of being
// split in full.
constexpr int kMaxCsvFields = 40;
// Findings past this many are still counted, and the count is reported, but their text is not
// kept.
constexpr int kMaxListedErrors = 50;
// Upper bound for every integer value in an imported file and for the number that splitPortions
// accepts.
constexpr int kMaxPosition = 9999;

// A text of this module in the session's language; def (English) without one.
QString serverText(CallContext& ctx, const QString& key, const QString& def)
{
    // The language id is bound from the session through the ses_ prefix. No row, or an empty text,
    // gives def.
    QSqlQuery q = Database::run(ctx.db,
                                QStringLiteral("SELECT text FROM language_strings WHERE languageid = "
                                               ":ses_textLanguageId AND application_module = :m AND text_name = :k"),
                                {{QStringLiteral("m"), kTextModule}, {QStringLiteral("k"), key}}, &ctx.session);
    return q.next() && !q.value(0).toString().isEmpty() ? q.value(0).toString() : def;
}

bool isGuard(const QString& type)
{
    // The two guard plot types. Guards carry no treatment and are not counted in replicates.
    return type == QStringLiteral("VÆRN") || type == QStringLiteral("VÆRN_A");
}
// Plots that carry a treatment: ordinary, error-treated and measurement plots.
bool isTreatmentPlot(const QString& type)
{
    return type == QStringLiteral("ALM") || type == QStringLiteral("FEJL") || type == QStringLiteral("MÅLER");
}

// --- rights ---------------------------------------------------------------------------------

struct TrialFacts {
    // These defaults stand when the trial is not found: unit 0, not approved, no design rule, no
    // measurements and empty numbers.
    int planOwnerUnit = 0;
    bool approved = false;
    bool planOwnsDesign = false;
    bool measurementData = false;
    QString plannr, lbnr;
};

TrialFacts trialFacts(CallContext& ctx, qint64 id)
{
    TrialFacts f;
    // One query reads all the facts. The unit falls back from plan_owner_tvk to Tvk_Nr, and the
    // approval reads 'Nej' when unset. measurementData is true when any maalparm row of the trial
    // has a non-null VAERDI in parcmaal, ledmaal or forsmaal.
    QSqlQuery q = Database::run(
        ctx.db,
        QStringLiteral(
            "SELECT coalesce(plan_owner_tvk, Tvk_Nr), coalesce(DES_GODK, 'Nej'), coalesce(design_owner, ''), "
            "coalesce(PLANNR, ''), coalesce(LBNR, ''), EXISTS (SELECT 1 FROM maalparm m WHERE m.kardex_id "
            "= k.id AND (EXISTS (SELECT 1 FROM parcmaal p WHERE p.maalparm_id = m.id AND p.VAERDI IS NOT "
            "NULL) OR EXISTS (SELECT 1 FROM ledmaal l WHERE l.maalparm_id = m.id AND l.VAERDI IS NOT NULL) "
            "OR EXISTS (SELECT 1 FROM forsmaal s WHERE s.maalparm_id = m.id AND s.VAERDI IS NOT NULL))) "
            "FROM kardex k WHERE k.id = :id"),
        {{QStringLiteral("id"), id}}, &ctx.session);
    if (!q.next()) return f;
    f.planOwnerUnit = q.value(0).toInt();
    // Only the exact text Ja counts as approved.
    f.approved = q.value(1).toString() == QLatin1String("Ja");
    // The plan-owner rule applies only when design_owner equals this code; any other value, empty
    // included, leaves the rule off.
    f.planOwnsDesign = q.value(2).toString() == QLatin1String("100003");
    f.plannr = q.value(3).toString();
    f.lbnr = q.value(4).toString();
    f.measurementData = q.value(5).toBool();
    return f;
}

// The plan owner's unit, or a role that writes every unit.
bool isPlanOwnerOrMore(const SessionInfo& s, const TrialFacts& f)
{
    return AccessPolicy::rights(s.role).writesAllUnits || f.planOwnerUnit == s.tvkNr;
}

// Why the session may not reshape the trial's stored layout; empty when it may.
QString transformRefusal(CallContext& ctx, qint64 id)
{
    // Checks run in this order and the first refusal wins: visibility, then write rights and
    // read-only state, then the plan-owner rule, then approval and measurements. Approved and
    // measured together get their own message, placed before the two single cases so neither of
    // those hides it.
    const AccessPolicy::Trial t = AccessPolicy::trial(ctx, id);
    if (!t.found || !AccessPolicy::maySeeUnit(ctx.session, t.unit))
        return kit::text(ctx, QStringLiteral("string.trialNotFound"),
                         QStringLiteral("Forsøget findes ikke, eller du har ikke adgang til det."));
    if (!AccessPolicy::mayWriteUnit(ctx.session, t.unit) || AccessPolicy::readOnly(ctx, t.unit, t.year))
        return serverText(ctx, QStringLiteral("string.ikkeSkriveret"),
                          QStringLiteral("You may not change this trial's design."));
    const TrialFacts f = trialFacts(ctx, id);
    if (f.planOwnsDesign && !isPlanOwnerOrMore(ctx.session, f))
        return serverText(ctx, QStringLiteral("string.ikkePlanejer"),
                          QStringLiteral("Only the plan owner's trial unit may change this trial's design."));
    if (f.approved && f.measurementData)
        return kit::text(ctx, QStringLiteral("string.designApprovedMeasured"),
                         QStringLiteral("Designet er godkendt, og forsøget har målinger, så godkendelsen kan ikke "
                                        "fjernes. Skal designet ændres, må målingerne slettes først; fjern derefter "
                                        "godkendelsen."));
    if (f.approved)
        return serverText(ctx, QStringLiteral("string.designGodkendt"),
                          QStringLiteral("The design is approved; remove the approval first."));
    if (f.measurementData)
        return serverText(ctx, QStringLiteral("string.derErMaaledata"),
                          QStringLiteral("The trial has measurement data; its layout cannot be changed."));
    return {};
}

// --- the stored layout ------------------------------------------------------------------------

struct Plot {
    // A plot's id with its position (rk, parcnr) and replicate (gent). Transformations copy plots
    // and change only rk and parcnr.
    qint64 id = 0;
    int rk = 0, parcnr = 0, gent = 0;
};

// Field rows (rk) of the trial, each its plots in plot-number order.
std::map<int, std::vector<Plot>> layoutRows(CallContext& ctx, qint64 id)
{
    // A std::map keeps the rows in ascending rk, and the transformations rely on that order for
    // numbering the new rows. A null rk or parcnr reads as 0, so unplaced plots gather in a row 0
    // of their own.
    std::map<int, std::vector<Plot>> rows;
    QSqlQuery q = Database::run(ctx.db,
                                QStringLiteral("SELECT id, coalesce(rk, 0), coalesce(parcnr, 0), coalesce(gent, 0) "
                                               "FROM design WHERE kardex_id = :id ORDER BY rk, parcnr, intnr, id"),
                                {{QStringLiteral("id"), id}}, &ctx.session);
    while (q.next()) {
        Plot p{q.value(0).toLongLong(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt()};
        rows[p.rk].push_back(p);
    }
    return rows;
}

// Positions in a row where the replicate changes (a cut there keeps blocks whole).
std::set<int> blockBoundaries(const std::vector<Plot>& row)
{
    // A cut lies before each plot whose replicate differs from the one before it: replicates
    // 1,1,2,2,3 give cuts at 2 and 4.
    std::set<int> cuts;
    for (size_t i = 1; i < row.size(); ++i)
        if (row[i].gent != row[i - 1].gent) cuts.insert(int(i));
    return cuts;
}

int equalRowLength(const std::map<int, std::vector<Plot>>& rows)
{
    // Common length of all rows; -1 when two rows differ or when there are no rows.
    int n = -1;
    for (const auto& [rk, row] : rows) {
        if (n >= 0 && int(row.size()) != n) return -1;
        n = int(row.size());
    }
    return n;
}

// Cell counts that cut every row into pieces of whole blocks (largest first).
QList<int> splitCellCounts(const std::map<int, std::vector<Plot>>& rows)
{
    // Tries each size from one below the longest row down to 1. A size qualifies when it divides
    // every row's length and every multiple inside a row falls on a replicate boundary. Two rows
    // of six plots with replicates 1,1,2,2,3,3 give only 2: 5 and 4 do not divide 6, a cut at 3
    // splits a replicate, and 1 also cuts inside replicates.
    QList<int> out;
    if (rows.empty()) return out;
    int longest = 0;
    for (const auto& [rk, row] : rows)
        longest = std::max(longest, int(row.size()));
    for (int c = longest - 1; c >= 1; --c) {
        bool ok = true, cutsSomething = false;
        for (const auto& [rk, row] : rows) {
            const int n = int(row.size());
            if (n % c != 0) {
                ok = false;
                break;
            }
            const std::set<int> b = blockBoundaries(row);
            for (int cut = c; cut < n && ok; cut += c) {
                ok = b.count(cut) > 0;
                cutsSomething = true;
            }
            if (!ok) break;
        }
        if (ok && cutsSomething) out << c;
    }
    return out;
}

bool everyRowOneReplicate(const std::map<int, std::vector<Plot>>& rows)
{
    // True when no row contains a replicate change, including rows of a single plot.
    for (const auto& [rk, row] : rows)
        if (!blockBoundaries(row).empty()) return false;
    return true;
}

// The portions a number splits into: its divisors; 1 (full split) and n (no split) only when asked.
QList<int> splitPortions(int n, bool includeFullSplit, bool includeNoSplit)
{
    // Divisors of n in ascending order. With both flags off, 6 gives 2 and 3; includeFullSplit
    // adds 1 and includeNoSplit adds 6. For an n of 1, the single divisor counts as both and is
    // kept only when includeNoSplit is set. An n below 1 or above kMaxPosition gives none.
    QList<int> out;
    if (n < 1 || n > kMaxPosition) return out;
    for (int d = 1; d <= n; ++d) {
        if (n % d != 0) continue;
        if (d == 1 && n > 1 && !includeFullSplit) continue;
        if (d == n && !includeNoSplit) continue;
        out << d;
    }
    return out;
}

// The numbers match the kind argument of transformDesign, where 1 and 2 both lead to splitRows.
enum class Transform { SplitMultiBlock = 1, SplitUnsegmented = 2, TurnReplicates = 3, MergeRows = 4 };

// Refused rights or an empty layout rule out all four transformations. Splitting a multi-replicate
// layout needs some size to offer; splitting an unsegmented one needs equal rows of at least two
// plots; turning replicates needs at least two equal one-replicate rows; merging needs at least
// two rows.
bool transformPossible(CallContext& ctx, qint64 id, Transform t)
{
    if (!transformRefusal(ctx, id).isEmpty()) return false;
    const auto rows = layoutRows(ctx, id);
    if (rows.empty()) return false;
    switch (t) {
    case Transform::SplitMultiBlock:
        return !everyRowOneReplicate(rows) && !splitCellCounts(rows).isEmpty();
    case Transform::SplitUnsegmented:
        return everyRowOneReplicate(rows) && equalRowLength(rows) >= 2;
    case Transform::TurnReplicates:
        return everyRowOneReplicate(rows) && rows.size() >= 2 && equalRowLength(rows) >= 1;
    case Transform::MergeRows:
        return rows.size() >= 2;
    }
    return false;
}

// Writes new positions in one transaction and the trial's number of rows with them, while the
// stored layout is still the one the person chose the transformation on (seenLayout, its stamp):
// another person's change meanwhile is not reshaped in its place.
void storePositions(CallContext& ctx, qint64 id, const std::vector<Plot>& plots, const QVariant& seenLayout,
                    const QString& mark)
{
    // The trial's new number of rows is the highest new rk, written to fsdesign and kardex
    // alongside the plots.
    int rows = 0;
    for (const Plot& p : plots)
        rows = std::max(rows, p.rk);
    inTransaction(ctx, [&] {
        // A missing stamp is refused as well as a different one, so a transformation always runs
        // against a layout the person saw.
        if (seenLayout.isNull() || seenLayout.toString() != storedLayoutStamp(ctx, id))
            throw ServerMethodError(kit::text(ctx, QStringLiteral("string.transformLayoutChanged"),
                                              QStringLiteral("En anden bruger har ændret forsøgets parceller, efter "
                                                             "du åbnede designomformningen. Intet er ændret.")));
        // One UPDATE per plot by id, changing only its row and plot number.
        for (const Plot& p : plots)
            Database::run(ctx.db, QStringLiteral("UPDATE design SET rk = :rk, parcnr = :p WHERE id = :id"),
                          {{QStringLiteral("rk"), p.rk}, {QStringLiteral("p"), p.parcnr}, {QStringLiteral("id"), p.id}},
                          &ctx.session);
        const BoundValues v{{QStringLiteral("id"), id}, {QStringLiteral("r"), rows}};
        Database::run(ctx.db, QStringLiteral("UPDATE fsdesign SET raekker = :r WHERE kardex_id = :id"), v,
                      &ctx.session);
        Database::run(ctx.db, QStringLiteral("UPDATE kardex SET RAEKKER = :r WHERE id = :id"), v, &ctx.session);
        // The call's own mark, in the same transaction: sent again after a lost answer, it is not run twice.
        kit::recordMark(ctx, mark, QStringLiteral("designtransform"), id);
    });
}

void requireTransformable(CallContext& ctx, qint64 id, Transform t)
{
    // The refusal's own message comes first; only a trial the session may change but whose layout
    // does not fit gets the generic message. transformPossible runs the refusal checks a second
    // time.
    const QString why = transformRefusal(ctx, id);
    if (!why.isEmpty()) throw ServerMethodError(why);
    if (!transformPossible(ctx, id, t))
        throw ServerMethodError(serverText(ctx, QStringLiteral("string.ikkeMulig"),
                                           QStringLiteral("This transformation is not possible for the trial's "
                                                          "design.")));
}

void splitRows(CallContext& ctx, qint64 id, int cells, const QVariant& seenLayout, const QString& mark = {})
{
    // The kind the client names is not used to choose. A layout with any replicate change is split
    // as multi-replicate, otherwise as unsegmented, and only the sizes offered for that case are
    // accepted.
    const auto rows = layoutRows(ctx, id);
    const bool multi = !everyRowOneReplicate(rows);
    requireTransformable(ctx, id, multi ? Transform::SplitMultiBlock : Transform::SplitUnsegmented);
    // An unsegmented row may be split down to single plots (1 is offered) but not into a single
    // piece of its own length.
    const QList<int> offered = multi ? splitCellCounts(rows) : splitPortions(equalRowLength(rows), true, false);
    if (!offered.contains(cells))
        throw ServerMethodError(serverText(ctx, QStringLiteral("string.ugyldigStoerrelse"),
                                           QStringLiteral("The size %1 is not one of the sizes offered for this "
                                                          "trial."))
                                    .replace(QStringLiteral("%1"), QString::number(cells)));
    std::vector<Plot> out;
    int newRk = 0;
    // New rows are numbered on across all source rows, and each source row starts a new one. Two
    // rows of four with cells 2 become rows 1 to 4 of two plots each, numbered 1 and 2.
    for (const auto& [rk, row] : rows) {
        for (size_t i = 0; i < row.size(); ++i) {
            if (i % size_t(cells) == 0) ++newRk;
            Plot p = row[i];
            p.rk = newRk;
            p.parcnr = int(i % size_t(cells)) + 1;
            out.push_back(p);
        }
    }
    storePositions(ctx, id, out, seenLayout, mark);
}

// Transposes the layout: the plot at position i of the k-th source row (counting rows, not their
// rk) moves to row i+1, plot k. Three rows of four become four rows of three. Because the check
// requires equal one-replicate rows, no position is taken twice.
void turnReplicates(CallContext& ctx, qint64 id, const QVariant& seenLayout, const QString& mark = {})
{
    requireTransformable(ctx, id, Transform::TurnReplicates);
    std::vector<Plot> out;
    int col = 0;
    for (const auto& [rk, row] : layoutRows(ctx, id)) {
        ++col;
        for (size_t i = 0; i < row.size(); ++i) {
            Plot p = row[i];
            p.rk = int(i) + 1;
            p.parcnr = col;
            out.push_back(p);
        }
    }
    storePositions(ctx, id, out, seenLayout, mark);
}

// Joins each group of k consecutive rows into one row, left to right. k must divide the number of
// rows; 1 is left out and the whole count is allowed, so six rows accept 2, 3 and 6.
void mergeRows(CallContext& ctx, qint64 id, int k, const QVariant& seenLayout, const QString& mark = {})
{
    requireTransformable(ctx, id, Transform::MergeRows);
    const auto rows = layoutRows(ctx, id);
    if (!splitPortions(int(rows.size()), false, true).contains(k))
        throw ServerMethodError(serverText(ctx, QStringLiteral("string.ugyldigStoerrelse"),
                                           QStringLiteral("The size %1 is not one of the sizes offered for this "
                                                          "trial."))
                                    .replace(QStringLiteral("%1"), QString::number(k)));
    std::vector<Plot> out;
    int index = 0, offset = 0;
    for (const auto& [rk, row] : rows) {
        // The shift restarts at the first row of each group.
        if (index % k == 0) offset = 0;
        const int group = index / k + 1;
        for (const Plot& src : row) {
            Plot p = src;
            p.rk = group;
            p.parcnr = offset + src.parcnr;
            out.push_back(p);
        }
        // The shift grows by the row's highest plot number, not its plot count, so gaps are kept:
        // rows numbered 1 to 4 and 1 to 3 merge into 1 to 4 and 5 to 7.
        offset += row.empty() ? 0 : std::max_element(row.begin(), row.end(), [](const Plot& a, const Plot& b) {
                                        return a.parcnr < b.parcnr;
                                    })->parcnr;
        ++index;
    }
    storePositions(ctx, id, out, seenLayout, mark);
}

// --- statements of the transformation wizard -------------------------------------------------

qint64 trialArg(StatementCall& c, const char* name)
{
    // Parameters are looked up lower-cased, hence "kardexid" for :kardexId. The trial goes through
    // AccessPolicy's visibility requirement before any answer depends on it.
    const qint64 id = c.values.value(QLatin1String(name)).toLongLong();
    AccessPolicy::requireVisibleTrial(c.ctx, id);
    return id;
}

// One integer column of the given name with one row per value; an empty list gives the column with
// no rows.
ResultSet intColumn(const QString& name, const QList<int>& values)
{
    ResultSet r;
    r.fields = {field(name, FieldType::Integer)};
    for (int v : values)
        r.rows.append(QVariantList{v});
    return r;
}

// Registers the statement text together with a handler that builds its result.
void addText(Registry& r, const QString& text, std::function<ResultSet(StatementCall&)> handler)
{
    StatementEntry e = kit::statement(text, QString());
    e.handler = std::move(handler);
    r.addStatement(e);
}

// A procedure has no result set, so the body is wrapped to return an empty one.
void addProc(Registry& r, const QString& name, const QStringList& params, std::function<void(StatementCall&)> body)
{
    StatementEntry e = kit::procedure(name, params);
    e.handler = [body = std::move(body)](StatementCall& c) {
        body(c);
        return ResultSet();
    };
    r.addStatement(e);
}

void registerTransformations(Registry& r)
{
    // Each view name becomes part of the statement text the client sends to ask whether that
    // transformation is possible for a trial.
    const struct {
        const char* view;
        Transform t;
    } views[] = {{"Kardex_DelMultiBlokRaekkerUdIFlereRaekker_View", Transform::SplitMultiBlock},
                 {"Kardex_DelUsegmenteredeRaekkerUdIFlereRaekker_View", Transform::SplitUnsegmented},
                 {"Kardex_FraLodretTilVandret_View", Transform::TurnReplicates},
                 {"Kardex_SamlRaekkerSammenModVenstre_View", Transform::MergeRows}};
    for (const auto& v : views) {
        const Transform t = v.t;
        addText(r,
                QStringLiteral("select :one from %1 where kardex_id = :kardexId and TransformationPossible = :possible")
                    .arg(QLatin1String(v.view)),
                [t](StatementCall& c) {
                    const qint64 id = trialArg(c, "kardexid");
                    ResultSet rs;
                    rs.fields = {field(QStringLiteral("Possible"), FieldType::Integer)};
                    // Gives one row holding 1 when the client asks with possible = 1 and the
                    // transformation can run; otherwise the column comes back with no rows. The
                    // :one parameter is not read.
                    if (c.values.value(QStringLiteral("possible")).toInt() == 1 && transformPossible(c.ctx, id, t))
                        rs.rows.append(QVariantList{1});
                    return rs;
                });
    }
    addText(r,
            QStringLiteral("select KardexDesign_Raekke1_AntalCeller from "
                           "Kardex_DelUsegmenteredeRaekkerUdIFlereRaekker_View where kardex_id = :kardexId and "
                           "TransformationPossible = :possible"),
            [](StatementCall& c) {
                const qint64 id = trialArg(c, "kardexid");
                // Rows have equal length whenever this transformation is possible, so the first
                // row's length stands for all of them.
                if (!transformPossible(c.ctx, id, Transform::SplitUnsegmented))
                    return intColumn(QStringLiteral("KardexDesign_Raekke1_AntalCeller"), {});
                const auto rows = layoutRows(c.ctx, id);
                return intColumn(QStringLiteral("KardexDesign_Raekke1_AntalCeller"),
                                 {int(rows.begin()->second.size())});
            });
    addText(r,
            QStringLiteral("select AntalRaekker from Kardex_SamlRaekkerSammenModVenstre_View where kardex_id = "
                           ":kardexId and TransformationPossible = :possible"),
            [](StatementCall& c) {
                const qint64 id = trialArg(c, "kardexid");
                if (!transformPossible(c.ctx, id, Transform::MergeRows))
                    return intColumn(QStringLiteral("AntalRaekker"), {});
                // The number of rows the merge would work on.
                return intColumn(QStringLiteral("AntalRaekker"), {int(layoutRows(c.ctx, id).size())});
            });
    addText(r,
            QStringLiteral("select CellCount from dbo.fnProduceSplitCellCountTable(:kardexId) order by CellCount desc"),
            [](StatementCall& c) {
                const qint64 id = trialArg(c, "kardexid");
                if (!transformPossible(c.ctx, id, Transform::SplitMultiBlock))
                    return intColumn(QStringLiteral("CellCount"), {});
                // splitCellCounts already lists the sizes largest first, the order the statement
                // asks for.
                return intColumn(QStringLiteral("CellCount"), splitCellCounts(layoutRows(c.ctx, id)));
            });
    // The portions of a number: ordered largest first (splitting) or smallest first (merging).
    for (const bool descending : {true, false}) {
        addText(r,
                QStringLiteral("select Portion from dbo.fnProduceSplitTable(:n, :includeFullSplit, :includeNoSplit) "
                               "order by Portion %1")
                    .arg(descending ? QStringLiteral("desc") : QStringLiteral("asc")),
                [descending](StatementCall& c) {
                    QList<int> p = splitPortions(c.values.value(QStringLiteral("n")).toInt(),
                                                 c.values.value(QStringLiteral("includefullsplit")).toInt() == 1,
                                                 c.values.value(QStringLiteral("includenosplit")).toInt() == 1);
                    if (descending) std::reverse(p.begin(), p.end());
                    return intColumn(QStringLiteral("Portion"), p);
                });
    }
    // Each carries the stamp of the layout it was chosen on (DesignLayoutStamp) last.
    addProc(
        r, QStringLiteral("TransformKardexDesign_SplitUdIFlereRaekker_Proc"),
        {QStringLiteral("kardexId"), QStringLiteral("AntalParcellerISammenhaengendeBlok"), QStringLiteral("Layout")},
        [](StatementCall& c) {
            // The size is the number of plots per new row. None of these procedures passes a mark.
            splitRows(c.ctx, c.values.value(QStringLiteral("kardexid")).toLongLong(),
                      c.values.value(QStringLiteral("antalparcellerisammenhaengendeblok")).toInt(),
                      c.values.value(QStringLiteral("layout")));
        });
    addProc(r, QStringLiteral("TransformKardexDesign_VendGentagelse_Proc"),
            {QStringLiteral("kardexId"), QStringLiteral("Layout")}, [](StatementCall& c) {
                turnReplicates(c.ctx, c.values.value(QStringLiteral("kardexid")).toLongLong(),
                               c.values.value(QStringLiteral("layout")));
            });
    addProc(r, QStringLiteral("TransformKardexDesign_SamlRaekker_Proc"),
            {QStringLiteral("kardexId"), QStringLiteral("AntalRaekkerSomSamlesTilEn"), QStringLiteral("Layout")},
            [](StatementCall& c) {
                // The size is the number of rows joined into one.
                mergeRows(c.ctx, c.values.value(QStringLiteral("kardexid")).toLongLong(),
                          c.values.value(QStringLiteral("antalraekkersomsamlestilen")).toInt(),
                          c.values.value(QStringLiteral("layout")));
            });
}

// --- CSV ------------------------------------------------------------------------------------

// The columns of the file, in the order the export writes them.
const QStringList& csvColumns()
{
    // Thirteen columns. The import accepts them in any order and letter case but requires each
    // exactly once.
    static const QStringList c{QStringLiteral("Plannr"),     QStringLiteral("Lbnr"),    QStringLiteral("IntNr"),
                               QStringLiteral("RuteNr"),     QStringLiteral("Raekke"),  QStringLiteral("Parcel"),
                               QStringLiteral("Gentagelse"), QStringLiteral("Delblok"), QStringLiteral("Parceltype"),
                               QStringLiteral("LF1"),        QStringLiteral("LF2"),     QStringLiteral("LF3"),
                               QStringLiteral("LF4")};
    return c;
}

QString csvQuote(const QString& v, QChar sep)
{
    // Quotes only when needed: a value with the separator, a quote or a line break is wrapped in
    // quotes with inner quotes doubled, so a"b becomes "a""b".
    if (!v.contains(sep) && !v.contains(u'"') && !v.contains(u'\n') && !v.contains(u'\r')) return v;
    QString q = v;
    q.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

QString exportCsv(CallContext& ctx, qint64 id)
{
    const QChar sep = u';'; // the list separator of the spreadsheets these users open it in
    // The plan and serial numbers come from the trial and are repeated on every line.
    const TrialFacts f = trialFacts(ctx, id);
    QStringList lines;
    lines << csvColumns().join(sep);
    // Plots come in internal-number order, the order that the import requires to be increasing.
    QSqlQuery q = Database::run(
        ctx.db,
        QStringLiteral("SELECT intnr, rutenr, rk, parcnr, gent, delblok, parctype, lf1, lf2, lf3, lf4 FROM design "
                       "WHERE kardex_id = :id ORDER BY intnr, id"),
        {{QStringLiteral("id"), id}}, &ctx.session);
    while (q.next()) {
        QStringList v{csvQuote(f.plannr, sep), csvQuote(f.lbnr, sep)};
        // The eleven selected design columns, in csvColumns order after Plannr and Lbnr; a null
        // value is written as empty.
        for (int i = 0; i < 11; ++i)
            v << csvQuote(q.value(i).isNull() ? QString() : q.value(i).toString(), sep);
        lines << v.join(sep);
    }
    // CRLF line ends, with one after the last line too.
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// One line of CSV into its fields; false when a quote is not closed or there are too many.
bool splitCsvLine(const QString& line, QChar sep, QStringList* out)
{
    // A quote opens a quoted field only at the field's start (after blanks only) and only once.
    // Inside, a doubled quote gives one quote and a single quote closes the field; any text after
    // the close is added as it stands. The line "x;y";z gives the fields x;y and z.
    out->clear();
    QString cur;
    bool quoted = false, wasQuoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar ch = line.at(i);
        if (quoted) {
            if (ch == u'"') {
                if (i + 1 < line.size() && line.at(i + 1) == u'"') {
                    cur += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cur += ch;
            }
        } else if (ch == u'"' && cur.trimmed().isEmpty() && !wasQuoted) {
            quoted = wasQuoted = true;
            // Blanks before the opening quote are dropped.
            cur.clear();
        } else if (ch == sep) {
            out->append(cur);
            // Checked as each field is added, so a line with very many separators stops at the
            // first field over the limit.
            if (out->size() > kMaxCsvFields) return false;
            cur.clear();
            wasQuoted = false;
        } else {
            cur += ch;
        }
    }
    if (quoted) return false;
    out->append(cur);
    return out->size() <= kMaxCsvFields;
}

// A spreadsheet drops leading zeros and may write ="..." to keep them.
QString normaliseNumberText(QString v)
{
    // A spreadsheet's ="0042" becomes 42, as does 0042, while a lone 0 stays 0; the equality
    // checks on plan and serial numbers therefore ignore leading zeros.
    v = v.trimmed();
    if (v.startsWith(QStringLiteral("=\"")) && v.endsWith(u'"')) v = v.mid(2, v.size() - 3);
    while (v.size() > 1 && v.startsWith(u'0'))
        v.remove(0, 1);
    return v;
}

struct CsvPlot {
    // v is filled at the indexes of intCols, and the enum in checkAndImport names the positions
    // read from it.
    int line = 0;
    QString plannr, lbnr, type;
    int v[11] = {}; // IntNr RuteNr Raekke Parcel Gentagelse Delblok (type) LF1..LF4 by column below
};

struct ImportResult {
    // success means no findings; technical holds a one-line summary with counts, and errors holds
    // the findings' text.
    bool success = false;
    QString technical;
    QString errors;
};

// The findings of an import. The markers of each finding ("Error number", "Errorcode: N" and
// the heading of the further ones) are the ones the client translates; the detail of each is
// in the session's language.
class ImportChecker {
public:
    // Keeps a reference to the context, so it must not outlive the call it checks.
    explicit ImportChecker(const CallContext& ctx) : m_ctx(ctx) {}
    // A finding: the text under key (Danish default da), "%1", "%2", ... from args.
    void add(int code, const char* key, const char* da, const QStringList& args = {})
    {
        // Counted before the limit test, so the total includes findings whose text is dropped.
        ++m_count;
        if (m_count > kMaxListedErrors) return;
        QString e = QStringLiteral("Error number %1\r\n").arg(m_count);
        // A code of 0 or less writes no code line.
        if (code > 0) e += QStringLiteral("Errorcode: %1\r\n").arg(code);
        e += kit::text(m_ctx, QString::fromLatin1(key), QString::fromUtf8(da), args);
        m_errors << e;
    }
    int count() const { return m_count; }
    QString text() const
    {
        QString out;
        for (int i = 0; i < m_errors.size(); ++i) {
            // The heading goes before the second finding: the first is shown alone, and the rest
            // may follow from it.
            if (i == 1) out += QStringLiteral("Other errors (possible follow/consequential errors)\r\n\r\n");
            out += m_errors.at(i) + QStringLiteral("\r\n\r\n");
        }
        if (m_count > kMaxListedErrors)
            out += kit::text(m_ctx, QStringLiteral("string.csvMoreErrors"),
                             QStringLiteral("... og %1 fejl mere, som ikke er vist"),
                             {QString::number(m_count - kMaxListedErrors)}) +
                   QStringLiteral("\r\n");
        // Trimming removes the separators after the last finding.
        return out.trimmed();
    }

private:
    const CallContext& m_ctx;
    int m_count = 0;
    QStringList m_errors;
};

// A treatment as the file writes it: its levels of the four factors, "18.0.0.0".
QString treatment(const int* lf)
{
    return QStringLiteral("%1.%2.%3.%4").arg(lf[0]).arg(lf[1]).arg(lf[2]).arg(lf[3]);
}

// Checks in stages, and each stage returns its findings before the next begins, so later checks
// see only well-formed lines. The stages are size and line count, the header, each line's values,
// then the file as a whole (one trial, rising internal numbers), then places, plot types and
// treatments. Only a file with no finding at all reaches the transaction that replaces the trial's
// plots.
ImportResult checkAndImport(CallContext& ctx, qint64 id, const QString& text, const QVariant& seenLayout,
                            const QString& mark = {})
{
    ImportResult res;
    ImportChecker err(ctx);
    const TrialFacts facts = trialFacts(ctx, id);
    // Builds the summary with a line count that depends on the stage: 0 for a file refused whole,
    // the data lines for per-line findings, and the plots otherwise.
    auto finish = [&](int lines) {
        res.technical = QStringLiteral("ImportFromString: trial %1, %2 data lines read, %3 errors found")
                            .arg(id)
                            .arg(lines)
                            .arg(err.count());
        res.errors = err.text();
        res.success = err.count() == 0;
        return res;
    };
    // Measured in UTF-16 characters of the received string.
    if (text.size() > kMaxCsvChars) {
        err.add(2, "string.csvTooManyChars", "Teksten har %1 tegn; der læses højst %2.",
                {QString::number(text.size()), QString::number(kMaxCsvChars)});
        return finish(0);
    }
    // Any of CRLF, LF or CR ends a line. Blank lines at the end are dropped, so a final newline
    // adds no line.
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    if (lines.isEmpty()) {
        err.add(2, "string.csvEmpty", "Teksten er tom.");
        return finish(0);
    }
    if (lines.size() - 1 > kMaxCsvLines) {
        err.add(2, "string.csvTooManyLines", "Teksten har %1 linjer; der læses højst %2.",
                {QString::number(lines.size() - 1), QString::number(kMaxCsvLines)});
        return finish(0);
    }
    // The header names the columns (any order); its separator is the file's.
    QString head = lines.first();
    // A byte-order mark that a spreadsheet puts before the header would otherwise spoil the first
    // column name.
    if (head.startsWith(QChar(0xFEFF))) head.remove(0, 1);
    // The header decides the separator for every line: a semicolon anywhere wins, then a tab, and
    // otherwise a comma.
    const QChar sep = head.contains(u';') ? u';' : head.contains(u'\t') ? u'\t' : u',';
    QStringList names;
    if (!splitCsvLine(head, sep, &names)) {
        err.add(2, "string.csvBadHeader",
                "Linje 1: overskriften er ikke korrekt opbygget (et anførselstegn er ikke lukket, eller der er mere "
                "end %1 kolonner).",
                {QString::number(kMaxCsvFields)});
        return finish(0);
    }
    QHash<QString, int> colOf;
    QStringList unknown;
    // Names match case-insensitively and are stored under csvColumns' spelling. A second column of
    // the same name counts as unknown, and so does an empty name.
    for (int i = 0; i < names.size(); ++i) {
        const QString n = names.at(i).trimmed();
        const auto it = std::find_if(csvColumns().begin(), csvColumns().end(),
                                     [&n](const QString& c) { return c.compare(n, Qt::CaseInsensitive) == 0; });
        if (it == csvColumns().end() || colOf.contains(*it))
            unknown << (n.isEmpty() ? QStringLiteral("(empty)") : n);
        else
            colOf.insert(*it, i);
    }
    QStringList missing;
    for (const QString& c : csvColumns())
        if (!colOf.contains(c)) missing << c;
    if (!missing.isEmpty() || !unknown.isEmpty()) {
        const QString none = QStringLiteral("-");
        err.add(2, "string.csvColumns", "Linje 1: kolonnerne passer ikke. Forventet: %1. Mangler: %2. Ukendte: %3.",
                {csvColumns().join(sep), missing.isEmpty() ? none : missing.join(QStringLiteral(", ")),
                 unknown.isEmpty() ? none : unknown.join(QStringLiteral(", "))});
        return finish(0);
    }

    // Integer columns in CsvPlot::v order.
    const QStringList intCols{QStringLiteral("IntNr"),  QStringLiteral("RuteNr"),     QStringLiteral("Raekke"),
                              QStringLiteral("Parcel"), QStringLiteral("Gentagelse"), QStringLiteral("Delblok"),
                              QStringLiteral("LF1"),    QStringLiteral("LF2"),        QStringLiteral("LF3"),
                              QStringLiteral("LF4")};
    enum { cIntNr, cRuteNr, cRk, cParc, cGent, cDelblok, cLf1 };
    std::vector<CsvPlot> plots;
    for (int li = 1; li < lines.size(); ++li) {
        const int lineNo = li + 1;
        if (lines.at(li).trimmed().isEmpty()) continue;
        QStringList f;
        if (!splitCsvLine(lines.at(li), sep, &f)) {
            err.add(2, "string.csvBadLine",
                    "Linje %1: ikke korrekt opbygget (et anførselstegn er ikke lukket, eller der er mere end %2 "
                    "værdier).",
                    {QString::number(lineNo), QString::number(kMaxCsvFields)});
            continue;
        }
        // Every line must have as many values as the header has columns.
        if (f.size() != names.size()) {
            err.add(2, "string.csvValueCount", "Linje %1: %2 værdier; overskriften har %3 kolonner.",
                    {QString::number(lineNo), QString::number(f.size()), QString::number(names.size())});
            continue;
        }
        CsvPlot p;
        p.line = lineNo;
        bool good = true;
        p.plannr = f.at(colOf.value(QStringLiteral("Plannr"))).trimmed();
        p.lbnr = f.at(colOf.value(QStringLiteral("Lbnr"))).trimmed();
        // Plot types are compared upper-cased, so alm is read as ALM.
        p.type = f.at(colOf.value(QStringLiteral("Parceltype"))).trimmed().toUpper();
        for (const auto& [name, value] :
             {std::pair{QStringLiteral("Plannr"), p.plannr}, std::pair{QStringLiteral("Lbnr"), p.lbnr},
              std::pair{QStringLiteral("Parceltype"), p.type}})
            if (value.isEmpty()) {
                err.add(3, "string.csvNoValue", "Linje %1, kolonne %2: ingen værdi.", {QString::number(lineNo), name});
                good = false;
            }
        // Every integer column must hold a whole number from 0 to kMaxPosition. An empty value is
        // code 3, while 1.5, -1 or 10000 are code 1.
        for (int c = 0; c < intCols.size(); ++c) {
            const QString v = f.at(colOf.value(intCols.at(c))).trimmed();
            if (v.isEmpty()) {
                err.add(3, "string.csvNoValue", "Linje %1, kolonne %2: ingen værdi.",
                        {QString::number(lineNo), intCols.at(c)});
                good = false;
                continue;
            }
            bool ok = false;
            const int n = v.toInt(&ok);
            if (!ok || n < 0 || n > kMaxPosition) {
                err.add(1, "string.csvNotWhole", "Linje %1, kolonne %2: \"%3\" er ikke et helt tal fra 0 til %4.",
                        {QString::number(lineNo), intCols.at(c), v.left(40), QString::number(kMaxPosition)});
                good = false;
                continue;
            }
            p.v[c] = n;
        }
        // A line with any finding is left out, and any finding at all stops the import after the
        // loop.
        if (good) plots.push_back(p);
    }
    // The count reported here is the number of data lines in the file, blank ones included.
    if (err.count() > 0) return finish(int(lines.size() - 1));
    // Reached when every data line is blank.
    if (plots.empty()) {
        err.add(2, "string.csvNoPlots", "Teksten indeholder ingen parceller.");
        return finish(0);
    }

    // The whole file: one trial, internal numbers 1, 2, 3 ..., known plot types and treatments.
    for (const CsvPlot& p : plots) {
        if (normaliseNumberText(p.plannr) != normaliseNumberText(plots.front().plannr)) {
            err.add(7, "string.csvPlanDiffers", "Linje %1: plannummer %2; linje %3 har %4.",
                    {QString::number(p.line), p.plannr, QString::number(plots.front().line), plots.front().plannr});
            break;
        }
    }
    for (const CsvPlot& p : plots) {
        if (normaliseNumberText(p.lbnr) != normaliseNumberText(plots.front().lbnr)) {
            err.add(8, "string.csvSerialDiffers", "Linje %1: løbenummer %2; linje %3 har %4.",
                    {QString::number(p.line), p.lbnr, QString::number(plots.front().line), plots.front().lbnr});
            break;
        }
    }
    // Compared after normaliseNumberText, so 042 in the file matches 42 on the trial.
    if (normaliseNumberText(plots.front().plannr) != normaliseNumberText(facts.plannr) ||
        normaliseNumberText(plots.front().lbnr) != normaliseNumberText(facts.lbnr))
        err.add(13, "string.csvOtherTrial",
                "Filen indeholder plan %1 løbenummer %2; dette forsøg er plan %3 løbenummer %4.",
                {plots.front().plannr, plots.front().lbnr, facts.plannr, facts.lbnr});
    // Stored designs may have gaps in their internal numbers (measurements refer to
    // them), so an export imports again as it is: numbers from 1, each above the one before.
    if (plots.front().v[cIntNr] < 1)
        err.add(6, "string.csvFirstIntNr", "Linje %1: internt nummer %2; det første skal være mindst 1.",
                {QString::number(plots.front().line), QString::number(plots.front().v[cIntNr])});
    // Strictly rising, with gaps allowed: 1, 2, 5 passes, while 1, 3, 3 stops at the second 3.
    for (size_t i = 1; i < plots.size(); ++i)
        if (plots[i].v[cIntNr] <= plots[i - 1].v[cIntNr]) {
            err.add(5, "string.csvIntNrOrder", "Linje %1: internt nummer %2 kommer efter %3.",
                    {QString::number(plots[i].line), QString::number(plots[i].v[cIntNr]),
                     QString::number(plots[i - 1].v[cIntNr])});
            break;
        }

    // Levels of the trial's factors: the design being made, else the approved one.
    int levels[4] = {0, 0, 0, 0};
    {
        // For each factor, the fsdesign value wins over kardex; when there is no trial row, every
        // factor stays at 0.
        QSqlQuery q = Database::run(
            ctx.db,
            QStringLiteral("SELECT coalesce(d.faktor1, k.FAKTOR1, 0), coalesce(d.faktor2, k.FAKTOR2, 0), "
                           "coalesce(d.faktor3, k.FAKTOR3, 0), coalesce(d.faktor4, k.FAKTOR4, 0) FROM kardex k "
                           "LEFT JOIN fsdesign d ON d.kardex_id = k.id WHERE k.id = :id"),
            {{QStringLiteral("id"), id}}, &ctx.session);
        if (q.next())
            for (int i = 0; i < 4; ++i)
                levels[i] = q.value(i).toInt();
    }
    const QString trialName = AccessPolicy::trialNumber(ctx, id);
    // place finds two plots on one field position, inReplicate finds a treatment twice in one
    // replicate, and perReplicate counts treatment plots per replicate.
    std::map<std::pair<int, int>, int> place;
    std::map<std::tuple<int, int, int, int, int>, int> inReplicate;
    std::map<int, int> perReplicate;
    for (const CsvPlot& p : plots) {
        const int* lf = p.v + cLf1;
        // A guard plot not placed in the field (row and plot 0) is kept as stored.
        const bool unplacedGuard = isGuard(p.type) && p.v[cRk] == 0 && p.v[cParc] == 0;
        // Every other plot, guards included, needs both row and plot to be at least 1, so a guard
        // with only one of them 0 is refused here.
        if (!unplacedGuard && (p.v[cRk] < 1 || p.v[cParc] < 1)) {
            err.add(1, "string.csvPlace", "Linje %1: række %2 og parcel %3 skal begge være fra 1 til %4.",
                    {QString::number(p.line), QString::number(p.v[cRk]), QString::number(p.v[cParc]),
                     QString::number(kMaxPosition)});
            continue;
        }
        // An unplaced guard is treated as newly placed without touching the map. Otherwise emplace
        // keeps the first line for a position and hands it back on a repeat, so the finding can
        // name that line.
        const auto at =
            unplacedGuard ? std::pair{place.end(), true} : place.emplace(std::pair{p.v[cRk], p.v[cParc]}, p.line);
        if (!at.second)
            err.add(15, "string.csvPlaceTaken", "Linje %1: række %2, parcel %3 er også pladsen for linje %4.",
                    {QString::number(p.line), QString::number(p.v[cRk]), QString::number(p.v[cParc]),
                     QString::number(at.first->second)});
        if (isGuard(p.type)) {
            // A guard with any nonzero level is a finding. Guards end here either way, outside
            // every replicate count.
            if (lf[0] || lf[1] || lf[2] || lf[3])
                err.add(10, "string.csvGuardTreated", "Linje %1: værnparcel med forsøgsled %2.",
                        {QString::number(p.line), treatment(lf)});
            continue;
        }
        if (!isTreatmentPlot(p.type)) {
            err.add(14, "string.csvPlotType",
                    "Linje %1: parceltypen \"%2\" kendes ikke (ALM, FEJL, MÅLER, VÆRN, VÆRN_A).",
                    {QString::number(p.line), p.type.left(20)});
            continue;
        }
        // Factor 1 must name a level for every treatment plot.
        if (lf[0] == 0) {
            err.add(11, "string.csvLevelZero", "Linje %1: almindelig parcel med led 0 af faktor 1.",
                    {QString::number(p.line)});
            continue;
        }
        // Counted before the treatment check, so a plot with an unknown treatment still counts
        // toward its replicate's size.
        ++perReplicate[p.v[cGent]];
        bool known = true;
        for (int i = 0; i < 4; ++i)
            if (lf[i] > std::max(levels[i], i == 0 ? 0 : 1) || (levels[i] > 1 && lf[i] == 0)) known = false;
        if (!known) {
            err.add(12, "string.csvNotATreatment",
                    "Linje %1: forsøgsled %2 er ikke et forsøgsled i forsøg %3 (faktorernes antal led: %4).",
                    {QString::number(p.line), treatment(lf), trialName,
                     QStringLiteral("%1, %2, %3, %4").arg(levels[0]).arg(levels[1]).arg(levels[2]).arg(levels[3])});
            continue;
        }
        // Each treatment may appear once per replicate; the finding names the line that had it
        // first.
        const auto t = inReplicate.emplace(std::tuple{p.v[cGent], lf[0], lf[1], lf[2], lf[3]}, p.line);
        if (!t.second)
            err.add(9, "string.csvTwiceInReplicate",
                    "Linje %1: forsøgsled %2 findes allerede i gentagelse %3 (linje %4).",
                    {QString::number(p.line), treatment(lf), QString::number(p.v[cGent]),
                     QString::number(t.first->second)});
    }
    // Every replicate must hold as many treatment plots as the lowest-numbered one; only the first
    // that differs is reported.
    if (!perReplicate.empty()) {
        const int first = perReplicate.begin()->second;
        for (const auto& [gent, n] : perReplicate)
            if (n != first) {
                err.add(16, "string.csvReplicateSizes",
                        "Gentagelse %1 har %2 parceller med forsøgsled; gentagelse %3 har %4.",
                        {QString::number(gent), QString::number(n), QString::number(perReplicate.begin()->first),
                         QString::number(first)});
                break;
            }
    }
    if (err.count() > 0) return finish(int(plots.size()));

    // Good: the file's plots replace the trial's, every value bound.
    int rows = 0;
    // Highest row number in the file, stored as the trial's number of rows; an unplaced guard's
    // row 0 does not raise it.
    for (const CsvPlot& p : plots)
        rows = std::max(rows, p.v[cRk]);
    // Everything inside commits or fails together. A call without a stamp skips the layout check,
    // while one with a stamp must match the layout stored now.
    inTransaction(ctx, [&] {
        // Only over the design the person saw: another person's design stored meanwhile is not replaced unseen.
        if (!seenLayout.isNull() && seenLayout.toString() != storedLayoutStamp(ctx, id))
            throw ServerMethodError(kit::text(ctx, QStringLiteral("string.importLayoutChanged"),
                                              QStringLiteral("En anden bruger har ændret forsøgets design, efter du "
                                                             "åbnede det. Intet er importeret.")));
        const BoundValues idv{{QStringLiteral("id"), id}};
        // The trial's plots are deleted and the file's plots inserted, so any plot missing from
        // the file is gone.
        Database::run(ctx.db, QStringLiteral("DELETE FROM design WHERE kardex_id = :id"), idv, &ctx.session);
        for (const CsvPlot& p : plots) {
            const int* lf = p.v + cLf1;
            Database::run(ctx.db,
                          QStringLiteral("INSERT INTO design (kardex_id, rk, parcnr, gent, intnr, rutenr, lf1, lf2, "
                                         "lf3, lf4, parctype, delblok) VALUES (:id, :rk, :p, :g, :i, :r, :l1, :l2, "
                                         ":l3, :l4, :t, :d)"),
                          {{QStringLiteral("id"), id},
                           {QStringLiteral("rk"), p.v[cRk]},
                           {QStringLiteral("p"), p.v[cParc]},
                           {QStringLiteral("g"), p.v[cGent]},
                           {QStringLiteral("i"), p.v[cIntNr]},
                           {QStringLiteral("r"), p.v[cRuteNr]},
                           {QStringLiteral("l1"), lf[0]},
                           {QStringLiteral("l2"), lf[1]},
                           {QStringLiteral("l3"), lf[2]},
                           {QStringLiteral("l4"), lf[3]},
                           {QStringLiteral("t"), p.type},
                           {QStringLiteral("d"), p.v[cDelblok]}},
                          &ctx.session);
        }
        // Numbers each non-guard plot by its rank among the trial's non-guard plots in
        // internal-number order; guards get NULL. Internal numbers 1 (guard), 2 and 3 (ordinary)
        // give NULL, 1 and 2.
        Database::run(ctx.db,
                      QStringLiteral("UPDATE design SET udenvaernnr = CASE WHEN parctype IN ('VÆRN', 'VÆRN_A') THEN "
                                     "NULL ELSE (SELECT count(*) FROM design d2 WHERE d2.kardex_id = design.kardex_id "
                                     "AND d2.parctype NOT IN ('VÆRN', 'VÆRN_A') AND d2.intnr <= design.intnr) END "
                                     "WHERE kardex_id = :id"),
                      idv, &ctx.session);
        const BoundValues rv{{QStringLiteral("id"), id}, {QStringLiteral("r"), rows}};
        Database::run(ctx.db, QStringLiteral("UPDATE fsdesign SET raekker = :r WHERE kardex_id = :id"), rv,
                      &ctx.session);
        // The import also sets DESIGNOP to Ja on the trial.
        Database::run(ctx.db, QStringLiteral("UPDATE kardex SET RAEKKER = :r, DESIGNOP = 'Ja' WHERE id = :id"), rv,
                      &ctx.session);
        // The call's own mark, in the same transaction: sent again after a lost answer, it is not run twice.
        kit::recordMark(ctx, mark, QStringLiteral("designimport"), id);
    });
    return finish(int(plots.size()));
}

// The rights an import needs, checked before the text is read.
void requireImportable(CallContext& ctx, qint64 id)
{
    // Write rights and an open design come first, then the plan-owner rule, then measurements.
    // Unlike for transformations, the plan-owner rule here applies to every trial.
    AccessPolicy::requireWritableTrial(ctx, id);
    AccessPolicy::requireOpenDesign(ctx, id);
    const TrialFacts f = trialFacts(ctx, id);
    if (!isPlanOwnerOrMore(ctx.session, f))
        throw ServerMethodError(serverText(ctx, QStringLiteral("string.importIkkeRettighed"),
                                           QStringLiteral("Only the plan owner's trial unit may import a "
                                                          "design into this trial.")));
    if (f.measurementData)
        throw ServerMethodError(serverText(ctx, QStringLiteral("string.derErMaaledata"),
                                           QStringLiteral("The trial has measurement data; its layout cannot be "
                                                          "changed.")));
}

// An import sent as one call with its own mark (args: trial, the file's text, the stamp of the layout the
// person saw, the mark): a call whose answer was lost with the connection is answered as imported when it
// comes again. A file with findings is refused with them (their markers first, as the client translates
// them), so a call kept and sent again after a restart says why it was not imported. Answers 1 when done.
QVariant importDesign(MethodCall& c)
{
    // A repeat is recognised by its mark before any rights are checked, so a call that already
    // imported answers 1 even if rights have changed since. The mark is cut to 64 characters, the
    // same cut on every call.
    const qint64 id = c.args.value(0).toLongLong();
    const QString mark = c.args.value(3).toString().left(64);
    if (kit::markedRow(c.ctx, mark, QStringLiteral("designimport")).isValid()) return 1;
    requireImportable(c.ctx, id);
    // Argument 2 is the stamp, and the mark is recorded in the import's transaction.
    const ImportResult res = checkAndImport(c.ctx, id, c.args.value(1).toString(), c.args.value(2), mark);
    // The findings, then the technical summary under its heading, are thrown together as one
    // error.
    if (!res.success)
        throw ServerMethodError(
            res.errors + QStringLiteral("\r\n\r\n") +
            kit::text(c.ctx, QStringLiteral("string.importTekniskMeddelelse"), QStringLiteral("Teknisk meddelelse:")) +
            QStringLiteral("\r\n") + res.technical);
    return 1;
}

void registerCsvMethods(Registry& r)
{
    MethodEntry exp;
    exp.module = kRdmServer;
    exp.name = QStringLiteral("getExportToCsv");
    exp.minArgs = 2;
    exp.maxArgs = 2;
    // The CSV goes back in argument 1, which the call fills in place; the method itself returns
    // nothing.
    exp.call = [](MethodCall& c) {
        const qint64 id = c.args.value(0).toLongLong();
        AccessPolicy::requireVisibleTrial(c.ctx, id);
        c.args[1] = exportCsv(c.ctx, id);
        return QVariant();
    };
    r.addMethod(std::move(exp));

    // The client checks the rights before it asks; they are checked here again, since
    // the text replaces the trial's design.
    MethodEntry imp;
    imp.module = kRdmServer;
    imp.name = QStringLiteral("ImportFromString");
    imp.minArgs = 5;
    imp.maxArgs = 6; // the stamp of the layout the person saw, when the client sends it
    // Results go back in arguments 2 to 4: success, summary and findings. Unlike importDesign,
    // findings do not throw here, and the optional stamp is argument 5.
    imp.call = [](MethodCall& c) {
        const qint64 id = c.args.value(0).toLongLong();
        requireImportable(c.ctx, id);
        const ImportResult res = checkAndImport(c.ctx, id, c.args.value(1).toString(), c.args.value(5));
        c.args[2] = res.success;
        c.args[3] = res.technical;
        c.args[4] = res.errors;
        return QVariant();
    };
    r.addMethod(std::move(imp));
}

} // namespace design_exchange_module
} // namespace

namespace {
namespace design_exchange_module {

// A transformation sent as one call with its own mark (args: trial, kind 1..4, size, the stamp of the
// layout it was chosen on, the mark): a call whose answer was lost with the connection is sent again
// after the restart and answered as done, never run twice. Answers 1 when done.
QVariant transformDesign(MethodCall& c)
{
    // Arguments are read by position. Missing ones read as 0 or null, and storePositions refuses a
    // missing stamp.
    const qint64 id = c.args.value(0).toLongLong();
    const int kind = c.args.value(1).toInt();
    const int size = c.args.value(2).toInt();
    const QVariant layout = c.args.value(3);
    const QString mark = c.args.value(4).toString().left(64);
    // A mark already recorded answers 1 at once, before any check, so a repeated call never
    // reshapes the layout twice.
    if (kit::markedRow(c.ctx, mark, QStringLiteral("designtransform")).isValid()) return 1;
    switch (kind) {
    case 1:
    // Kinds 1 and 2 share splitRows, which picks the kind of split from the layout itself.
    case 2:
        splitRows(c.ctx, id, size, layout, mark);
        break;
    case 3:
        turnReplicates(c.ctx, id, layout, mark);
        break;
    case 4:
        mergeRows(c.ctx, id, size, layout, mark);
        break;
    default:
        throw ServerMethodError(serverText(c.ctx, QStringLiteral("string.ikkeMulig"),
                                           QStringLiteral("This transformation is not possible for the trial's "
                                                          "design.")));
    }
    return 1;
}

} // namespace design_exchange_module
} // namespace

void registerDesignExchangeModule(Registry& r)
{
    using namespace design_exchange_module;
    registerCsvMethods(r);
    registerTransformations(r);
    constexpr kit::MethodsOf method{kit::Module::Register};
    // Each takes exactly its argument count: five for a transformation, four for an import.
    method(r, QStringLiteral("transformDesign"), transformDesign, 5, 5);
    method(r, QStringLiteral("importDesign"), importDesign, 4, 4);
}

} // namespace fennaro::appserver
