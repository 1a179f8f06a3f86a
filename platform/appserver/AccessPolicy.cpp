/*
 * Decides what a session may see and change, both as yes/no checks on a unit number and as SQL
 * condition text that callers put into WHERE clauses or select columns. RowScope values describe
 * how a table's row reaches a unit and a host year: directly through its own columns, through
 * EXISTS joins to a parent table, or through two scopes that must both hold. The condition
 * builders walk that chain recursively and write only the session's unit number and country code
 * into the text. The require methods query kardex and planid and throw the localized refusal. The
 * refusal methods return an empty string to allow and the message otherwise.
 */
#include "AccessPolicy.h"

#include "Database.h"
#include "ModuleKit.h"
#include "RemoteErrors.h"

#include <QSqlQuery>

#include <algorithm>

namespace fennaro::appserver {
namespace {

using remote::DatabaseError;

// Sentinel texts. condition() and ownCondition() recognise an always-true part only by exact
// comparison with kTrue, so the simplifications depend on this spelling. kFalse is never removed
// and stays in the joined text.
const QString kTrue = QStringLiteral("1 = 1");
const QString kFalse = QStringLiteral("0 = 1");

// Bit flags combined into the mask passed to condition(). Each set bit adds its own part, and all
// parts are joined with AND.
enum Check { Visible = 1, UnitWritable = 2, YearOpen = 4 };

// Subquery that yields the editFromyear setting as an integer. It is embedded into year conditions
// so the limit is read at query time; editFromYear() runs the same text.
QString editFromYearSql()
{
    return QStringLiteral("(SELECT CAST(value AS INTEGER) FROM server_settings WHERE name = 'editFromyear')");
}

// all gives the true sentinel and a false own gives the false sentinel. Otherwise the unit
// expression must equal the session's tvkNr, written as a number, e.g. "t.Tvk_Nr = 7".
QString unitCondition(const QString& unitExpr, bool all, bool own, const SessionInfo& s)
{
    if (all) return kTrue;
    if (!own) return kFalse;
    return QStringLiteral("%1 = %2").arg(unitExpr).arg(s.tvkNr);
}

// A session value as an SQL string literal (apply statements bind only their row's values).
QString sqlText(const QString& value)
{
    QString v = value;
    // Doubling each single quote keeps the value inside one literal: O'Neil becomes 'O''Neil'.
    v.replace(u'\'', QStringLiteral("''"));
    return u'\'' + v + u'\'';
}

// The units whose plans the session sees.
QString planUnitVisible(const QString& unitExpr, const RoleRights& r, const SessionInfo& s)
{
    // seesAllPlans gives the true sentinel, and without seesCountrysPlans only the own unit
    // passes. Otherwise the own unit passes, or any unit whose trivelsksenheder row carries the
    // session's countryId as a quoted literal.
    if (r.seesAllPlans) return kTrue;
    if (!r.seesCountrysPlans) return QStringLiteral("%1 = %2").arg(unitExpr).arg(s.tvkNr);
    return QStringLiteral("(%1 = %2 OR %1 IN (SELECT pu.tvk_nr FROM trivelsksenheder pu WHERE pu.countryId = %3))")
        .arg(unitExpr)
        .arg(s.tvkNr)
        .arg(sqlText(s.countryId));
}

// Forward declaration, needed because ownCondition and condition call each other for parent scopes
// and second scopes.
QString condition(const RowScope& scope, const QString& alias, int mask, const SessionInfo& s, int depth);

// The condition of one scope, without its second one.
QString ownCondition(const RowScope& scope, const QString& alias, int mask, const SessionInfo& s, int depth)
{
    // A scope of kind None restricts nothing.
    if (scope.kind == RowScope::Kind::None) return kTrue;
    if (scope.kind == RowScope::Kind::Parent) {
        // Each nesting level gets its own alias (scope1, scope2, ...) so the inner EXISTS refers
        // to its own parent row. Example: trial("kardex_id") on alias t gives "EXISTS (SELECT 1
        // FROM kardex scope1 WHERE scope1.id = t.kardex_id AND <trialRow condition on scope1>)".
        // The EXISTS text never equals the true sentinel, so a parent part is kept even when its
        // inner condition is "1 = 1".
        const QString p = QStringLiteral("scope%1").arg(depth);
        return QStringLiteral("EXISTS (SELECT 1 FROM %1 %2 WHERE %2.%3 = %4.%5 AND %6)")
            .arg(scope.parentTable, p, scope.parentKey, alias, scope.column,
                 condition(*scope.parent, p, mask, s, depth + 1));
    }
    // Unit kind: the rights come from the session's role, and plan scopes read different rights
    // fields than other scopes.
    const RoleRights& r = AccessPolicy::rights(s.role);
    const QString unit = alias + u'.' + scope.column;
    QStringList parts;
    if (scope.rights == RowScope::Rights::Plans) {
        if (mask & Visible) parts.append(planUnitVisible(unit, r, s));
        // Plan writing: writesSeenPlans lets the role write every plan it sees. Otherwise
        // writesOwnUnitPlans allows only the own unit, and neither right gives the false sentinel.
        if (mask & UnitWritable)
            parts.append(r.writesSeenPlans ? planUnitVisible(unit, r, s)
                                           : unitCondition(unit, false, r.writesOwnUnitPlans, s));
    } else {
        // Other rows: seesAllUnits opens every unit for reading, otherwise only the own one. For
        // writing, writesAllUnits opens every unit and writesOwnUnit only the own one; neither
        // gives "0 = 1".
        if (mask & Visible) parts.append(unitCondition(unit, r.seesAllUnits, true, s));
        if (mask & UnitWritable)
            parts.append(unitCondition(unit, r.writesAllUnits, r.writesOwnUnit || r.writesAllUnits, s));
    }
    // The year part is added only when requested and when the scope names a year column. The
    // column's value is cast to INTEGER and compared with the setting at query time.
    if ((mask & YearOpen) && !scope.yearColumn.isEmpty())
        parts.append(QStringLiteral("CAST(%1.%2 AS INTEGER) >= %3").arg(alias, scope.yearColumn, editFromYearSql()));
    // Dropping true parts means a role that sees and writes all units, with no year check, yields
    // just "1 = 1" instead of a conjunction.
    parts.removeAll(kTrue);
    if (parts.isEmpty()) return kTrue;
    return u'(' + parts.join(QStringLiteral(" AND ")) + u')';
}

// The condition on `alias` for the checks in `mask` (all must hold, in both scopes of a row with two).
QString condition(const RowScope& scope, const QString& alias, int mask, const SessionInfo& s, int depth)
{
    // The second scope starts its aliases at depth + 10, so its parent aliases differ from those
    // of the first scope's chain on the same row.
    const QString own = ownCondition(scope, alias, mask, s, depth);
    if (!scope.also) return own;
    const QString second = condition(*scope.also, alias, mask, s, depth + 10);
    // When one side is the true sentinel, the other is returned alone.
    if (own == kTrue) return second;
    if (second == kTrue) return own;
    return QStringLiteral("(%1 AND %2)").arg(own, second);
}

// Returns the first column of the first row, or an invalid QVariant when no row comes back.
// Several callers use isValid() as an existence test. toInt() and toString() of the invalid value
// give 0 and an empty string.
QVariant scalar(const CallContext& ctx, const QString& sql, const BoundValues& values)
{
    QSqlQuery q = Database::run(ctx.db, sql, values, &ctx.session);
    return q.next() ? q.value(0) : QVariant();
}

} // namespace

// A scope that reads unit and host year straight from two columns of the row itself. An empty
// yearColumn means the YearOpen check never applies.
RowScope RowScope::unit(const QString& unitColumn, const QString& yearColumn)
{
    RowScope r;
    r.kind = Kind::Unit;
    r.column = unitColumn;
    r.yearColumn = yearColumn;
    return r;
}

// Scope of a kardex row itself: the unit is in Tvk_Nr and the host year in HOSTAAR.
RowScope RowScope::trialRow()
{
    return unit(QStringLiteral("Tvk_Nr"), QStringLiteral("HOSTAAR"));
}

// A row that points at a trial: its trialColumn must match kardex.id, and that kardex row is
// checked with trialRow().
RowScope RowScope::trial(const QString& trialColumn)
{
    return via(trialColumn, QStringLiteral("kardex"), QStringLiteral("id"), trialRow());
}

// The parent scope is copied into a shared const object, so RowScope values are cheap to copy and
// the chain cannot change after construction.
RowScope RowScope::via(const QString& column, const QString& parentTable, const QString& parentKey,
                       const RowScope& parentScope)
{
    RowScope r;
    r.kind = Kind::Parent;
    r.column = column;
    r.parentTable = parentTable;
    r.parentKey = parentKey;
    r.parent = std::make_shared<const RowScope>(parentScope);
    return r;
}

// The result is a copy of first whose also points to second, replacing any second scope that first
// already had. condition() requires both to hold.
RowScope RowScope::both(const RowScope& first, const RowScope& second)
{
    RowScope r = first;
    r.also = std::make_shared<const RowScope>(second);
    return r;
}

// Same unit column as a unit scope, but the Plans rights select the plan rules in ownCondition and
// the plan refusals in writeRefusalFor and rowRefusalFor.
RowScope RowScope::planUnit(const QString& unitColumn)
{
    RowScope r = unit(unitColumn);
    r.rights = Rights::Plans;
    return r;
}

// A row pointing at a plan through planColumn = planid.id, with the plan's unit checked by
// planUnit().
RowScope RowScope::plan(const QString& planColumn)
{
    return via(planColumn, QStringLiteral("planid"), QStringLiteral("id"), planUnit());
}

const RoleRights& AccessPolicy::rights(int role)
{
    // Delegates to the role table shared with the client.
    return remote::roleRights(role);
}

bool AccessPolicy::maySeeUnit(const SessionInfo& s, int unit)
{
    // A logged-out session fails this and the other unit checks below regardless of its role.
    return s.loggedIn && (rights(s.role).seesAllUnits || unit == s.tvkNr);
}

bool AccessPolicy::mayWriteUnit(const SessionInfo& s, int unit)
{
    const RoleRights& r = rights(s.role);
    // writesOwnUnit covers only the session's tvkNr; writesAllUnits covers any unit number.
    return s.loggedIn && (r.writesAllUnits || (r.writesOwnUnit && unit == s.tvkNr));
}

bool AccessPolicy::mayWriteAny(const SessionInfo& s)
{
    const RoleRights& r = rights(s.role);
    // True when the role can write at least one unit, without saying which.
    return s.loggedIn && (r.writesAllUnits || r.writesOwnUnit);
}

bool AccessPolicy::mayMoveTrialOf(const SessionInfo& s, int unit)
{
    const RoleRights& r = rights(s.role);
    // Same shape as mayWriteUnit, but using the trial-moving rights.
    return s.loggedIn && (r.movesAllTrials || (r.movesOwnUnitTrials && unit == s.tvkNr));
}

QString AccessPolicy::writeRefusal(const SessionInfo& s)
{
    // The login check comes first, so a logged-out session gets that message even when its role
    // has no write rights.
    if (!s.loggedIn) return kit::text(s, QStringLiteral("string.notLoggedIn"), QStringLiteral("Du er ikke logget på."));
    if (!mayWriteAny(s))
        return kit::text(s, QStringLiteral("string.roleReadsTrials"),
                         QStringLiteral("Din rolle giver ikke lov til at ændre forsøgsdata."));
    return QString();
}

QString AccessPolicy::measurementOrigin(const SessionInfo& s)
{
    // "E" for roles with nationalOrigin, "C" for all others.
    return rights(s.role).nationalOrigin ? QStringLiteral("E") : QStringLiteral("C");
}

QString AccessPolicy::readCondition(const RowScope& scope, const QString& alias, const SessionInfo& s)
{
    // Depth 1 makes the first parent alias scope1.
    return condition(scope, alias, Visible, s, 1);
}

QString AccessPolicy::writeCondition(const RowScope& scope, bool hostYearLock, const QString& alias,
                                     const SessionInfo& s)
{
    // hostYearLock adds the YearOpen bit. Without it, writes are limited by unit only, even when
    // the scope has a year column.
    return condition(scope, alias, UnitWritable | (hostYearLock ? YearOpen : 0), s, 1);
}

QString AccessPolicy::diagnosisColumns(const RowScope& scope, const QString& alias, const SessionInfo& s)
{
    // Each check is built separately, so a caller can select all three and tell which one refused
    // a row. rowRefusal turns those results into a message.
    return QStringLiteral("%1, %2, %3")
        .arg(condition(scope, alias, Visible, s, 1), condition(scope, alias, UnitWritable, s, 1),
             condition(scope, alias, YearOpen, s, 1));
}

QString AccessPolicy::rowRefusal(const SessionInfo& s, bool unitWritable, bool yearOpen, bool hostYearLock)
{
    // The unit check is reported first, and the year message applies only when the table has the
    // host-year lock. The last message covers a row refused even though both checks passed.
    if (!unitWritable)
        return kit::text(s, QStringLiteral("string.otherUnitsData"),
                         QStringLiteral("Du må ikke ændre data i denne forsøgsenhed."));
    if (hostYearLock && !yearOpen)
        return kit::text(s, QStringLiteral("string.hostYearClosed"),
                         QStringLiteral("Postens høstår er afsluttet og kan ikke længere ændres."));
    return kit::text(s, QStringLiteral("string.rowNotWritable"), QStringLiteral("Du må ikke ændre denne post."));
}

QString AccessPolicy::shownUnitSql()
{
    // The stored choice counts only while the session may show it: any unit when :ses_seesAllUnits
    // is 1, the login unit itself, or -1 when :ses_seriesMode is 1. Otherwise, or when no row is
    // stored, coalesce falls back to :ses_tvkNr. The outer parentheses let the text be used as a
    // scalar subquery.
    return QStringLiteral("(SELECT coalesce((SELECT c.tvk_nr FROM register_unit_choice c WHERE c.user_id = "
                          ":ses_userId AND (:ses_seesAllUnits = 1 OR c.tvk_nr = :ses_tvkNr OR (c.tvk_nr = -1 AND "
                          ":ses_seriesMode = 1))), :ses_tvkNr))");
}

int AccessPolicy::shownUnit(const CallContext& ctx)
{
    // Binds no values of its own; every parameter in the text starts with :ses_.
    return scalar(ctx, QStringLiteral("SELECT ") + shownUnitSql(), {}).toInt();
}

void AccessPolicy::setShownUnit(CallContext& ctx, int unit)
{
    // -1 is series mode: one plan's trials of every unit the user sees.
    if (unit == -1 && !rights(ctx.session.role).nationalView)
        throw remote::ServerMethodError(kit::text(ctx, QStringLiteral("string.noSeriesMode"),
                                                  QStringLiteral("Din rolle giver ikke adgang til serievisning.")));
    // Any other unit must pass maySeeUnit. Both refusals throw before anything is stored.
    if (unit != -1 && !maySeeUnit(ctx.session, unit))
        throw remote::ServerMethodError(kit::text(ctx, QStringLiteral("string.unitHidden"),
                                                  QStringLiteral("Du har ikke adgang til forsøgsenhed %1."),
                                                  {QString::number(unit)}));
    // INSERT OR REPLACE replaces a row that conflicts on a unique key instead of failing.
    // :ses_userId is the only session value the statement names.
    Database::run(
        ctx.db,
        QStringLiteral("INSERT OR REPLACE INTO register_unit_choice (user_id, tvk_nr) VALUES (:ses_userId, :t)"),
        {{QStringLiteral("t"), unit}}, &ctx.session);
}

int AccessPolicy::editFromYear(const CallContext& ctx)
{
    // With no editFromyear row, the invalid QVariant gives 0, so every year counts as open here.
    return scalar(ctx, QStringLiteral("SELECT ") + editFromYearSql(), {}).toInt();
}

AccessPolicy::Trial AccessPolicy::trial(const CallContext& ctx, qint64 id)
{
    QSqlQuery q = Database::run(ctx.db, QStringLiteral("SELECT Tvk_Nr, HOSTAAR FROM kardex WHERE id = :id"),
                                {{QStringLiteral("id"), id}}, &ctx.session);
    // Returned unfound, with unit and year 0, when kardex has no such id.
    Trial t;
    if (q.next()) {
        t.found = true;
        t.unit = q.value(0).toInt();
        t.year = q.value(1).toInt();
    }
    return t;
}

AccessPolicy::Trial AccessPolicy::requireVisibleTrial(const CallContext& ctx, qint64 id)
{
    const Trial t = trial(ctx, id);
    // A missing trial and a hidden one get the same message, so the caller cannot tell them apart.
    if (!t.found || !maySeeUnit(ctx.session, t.unit))
        throw DatabaseError(kit::text(ctx, QStringLiteral("string.trialNotFound"),
                                      QStringLiteral("Forsøget findes ikke, eller du har ikke adgang til det.")));
    return t;
}

AccessPolicy::Trial AccessPolicy::requireWritableTrial(const CallContext& ctx, qint64 id)
{
    const Trial t = requireVisibleTrial(ctx, id);
    // Checks run in order: visible, unit writable, then host year not before editFromYear(). The
    // first failure throws. trialNumber is queried only to build the message.
    if (!mayWriteUnit(ctx.session, t.unit))
        throw DatabaseError(kit::text(ctx, QStringLiteral("string.trialNotWritable"),
                                      QStringLiteral("Du må ikke ændre forsøg %1."), {trialNumber(ctx, id)}));
    if (t.year < editFromYear(ctx))
        throw DatabaseError(kit::text(ctx, QStringLiteral("string.yearClosed"),
                                      QStringLiteral("Høståret %1 er afsluttet og kan ikke længere ændres."),
                                      {QString::number(t.year)}));
    return t;
}

QString AccessPolicy::trialNumber(const CallContext& ctx, qint64 id)
{
    return trialNumber(ctx.db, ctx.session, id);
}

QString AccessPolicy::trialNumber(QSqlDatabase db, const SessionInfo& session, qint64 id)
{
    QSqlQuery q = Database::run(db,
                                QStringLiteral("SELECT coalesce(PLANNR, ''), coalesce(LBNR, ''), egetnr FROM kardex "
                                               "WHERE id = :id"),
                                {{QStringLiteral("id"), id}}, &session);
    if (!q.next()) return QString();
    // Without PLANNR the egetnr value is shown, and without LBNR the plan number alone. Otherwise
    // both go through the translated pattern. No kardex row gives an empty string.
    if (q.value(0).toString().isEmpty()) return q.value(2).toString();
    if (q.value(1).toString().isEmpty()) return q.value(0).toString();
    return kit::text(session, QStringLiteral("string.trialNumber"), QStringLiteral("%1 løbenr. %2"),
                     {q.value(0).toString(), q.value(1).toString()});
}

bool AccessPolicy::hasMeasurements(const CallContext& ctx, qint64 id)
{
    // A row comes back when a non-NULL value exists in parcmaal, ledmaal or forsmaal under any
    // maalparm of the trial. LIMIT 1 stops at the first, and isValid() turns row or no row into
    // true or false.
    return scalar(ctx,
                  QStringLiteral("SELECT 1 FROM maalparm m WHERE m.kardex_id = :id AND (EXISTS (SELECT 1 FROM "
                                 "parcmaal p WHERE p.maalparm_id = m.id AND p.VAERDI IS NOT NULL) OR EXISTS (SELECT 1 "
                                 "FROM ledmaal l WHERE l.maalparm_id = m.id AND l.VAERDI IS NOT NULL) OR EXISTS "
                                 "(SELECT 1 FROM forsmaal s WHERE s.maalparm_id = m.id AND s.VAERDI IS NOT NULL)) "
                                 "LIMIT 1"),
                  {{QStringLiteral("id"), id}})
        .isValid();
}

void AccessPolicy::refuseHiddenTrial(const CallContext& ctx, qint64 id)
{
    const Trial t = trial(ctx, id);
    // A missing trial passes, since the id may belong to a row still to be created. Only an
    // existing trial in a hidden unit throws.
    if (t.found && !maySeeUnit(ctx.session, t.unit))
        throw DatabaseError(kit::text(ctx, QStringLiteral("string.trialNotFound"),
                                      QStringLiteral("Forsøget findes ikke, eller du har ikke adgang til det.")));
}

bool AccessPolicy::readOnly(const CallContext& ctx, int unit, int year)
{
    // Read-only when the unit cannot be written or the year is before the editFromyear setting;
    // either condition alone suffices.
    return !mayWriteUnit(ctx.session, unit) || year < editFromYear(ctx);
}

namespace {

bool designApproved(const CallContext& ctx, qint64 trialId)
{
    // DES_GODK must equal "Ja" exactly, case-sensitively. A missing trial or a NULL gives an empty
    // string and counts as not approved.
    return scalar(ctx, QStringLiteral("SELECT DES_GODK FROM kardex WHERE id = :id"), {{QStringLiteral("id"), trialId}})
               .toString() == QLatin1String("Ja");
}

// The refusal in the session's language. An approval is removed only while the trial has no
// measurements; with them the refusal says what is left to do.
QString designApprovedText(const CallContext& ctx, qint64 trialId)
{
    // The measurement query runs only after a refusal is certain, to choose between the two
    // messages.
    if (AccessPolicy::hasMeasurements(ctx, trialId))
        return kit::text(ctx, QStringLiteral("string.designApprovedMeasured"),
                         QStringLiteral("Designet er godkendt, og forsøget har målinger, så godkendelsen kan ikke "
                                        "fjernes. Skal designet ændres, må målingerne slettes først; fjern derefter "
                                        "godkendelsen."));
    return kit::text(ctx, QStringLiteral("string.designApproved"),
                     QStringLiteral("Designet er godkendt; fjern godkendelsen først."));
}

// What a swap and an error mark change on a plot of an approved design.
bool swapColumn(const QString& column)
{
    static const QStringList kColumns = {
        QStringLiteral("GENT"),     QStringLiteral("DELBLOK"), QStringLiteral("LF1"),
        QStringLiteral("LF2"),      QStringLiteral("LF3"),     QStringLiteral("LF4"),
        QStringLiteral("PARCTYPE"), QStringLiteral("RUTENR"),  QStringLiteral("UdenVaernNr")};
    // Compared case-insensitively, so "gent" matches GENT.
    return kColumns.contains(column, Qt::CaseInsensitive);
}

} // namespace

QString AccessPolicy::designLockRefusal(const CallContext& ctx, DesignLock lock, qint64 trialId, char kind,
                                        const QStringList& changedColumns)
{
    // No lock, or no approval, allows the write without further checks.
    if (lock == DesignLock::None || !designApproved(ctx, trialId)) return {};
    // Under the plots lock, only a modify whose every changed column is in the swap list passes;
    // inserts and deletes are refused. std::all_of is true for an empty list, so a modify naming
    // no columns passes too. Any other lock refuses every kind.
    if (lock == DesignLock::Plots && kind == 'M' &&
        std::all_of(changedColumns.begin(), changedColumns.end(), swapColumn))
        return {};
    return designApprovedText(ctx, trialId);
}

void AccessPolicy::requireOpenDesign(const CallContext& ctx, qint64 trialId)
{
    // Unlike designLockRefusal, this throws the refusal instead of returning it.
    if (designApproved(ctx, trialId)) throw remote::ServerMethodError(designApprovedText(ctx, trialId));
}

QString AccessPolicy::approvedMeasurementRefusal(const CallContext& ctx, qint64 maalparmId)
{
    // Only the exact text "Ja" in MP_OK refuses; a missing maalparm row allows the write.
    const QVariant ok =
        scalar(ctx, QStringLiteral("SELECT MP_OK FROM maalparm WHERE id = :id"), {{QStringLiteral("id"), maalparmId}});
    if (ok.toString() != QLatin1String("Ja")) return {};
    return kit::text(ctx, QStringLiteral("string.maalparmGodkendt"),
                     QStringLiteral("Du kan ikke rette i måleparametrens data, for denne er godkendt."));
}

QString AccessPolicy::writeRefusalFor(const RowScope& scope, const SessionInfo& s)
{
    // The scope's root() decides the rule. A root with Plans rights follows the plan rights; every
    // other scope follows the unit rights of writeRefusal.
    if (scope.root().rights != RowScope::Rights::Plans) return writeRefusal(s);
    const RoleRights& r = rights(s.role);
    if (!s.loggedIn) return kit::text(s, QStringLiteral("string.notLoggedIn"), QStringLiteral("Du er ikke logget på."));
    // Either plan right allows writing somewhere; which units is left to writeCondition.
    if (!r.writesOwnUnitPlans && !r.writesSeenPlans)
        return kit::text(s, QStringLiteral("string.roleReadsPlans"),
                         QStringLiteral("Din rolle giver ikke lov til at ændre forsøgsplaner."));
    return QString();
}

QString AccessPolicy::rowRefusalFor(const RowScope& scope, const SessionInfo& s, bool unitWritable, bool yearOpen,
                                    bool hostYearLock)
{
    // Only plan rows get their own message for a refused unit. A plan row refused for another
    // reason, and every other row, gets rowRefusal's messages.
    if (scope.root().rights == RowScope::Rights::Plans && !unitWritable)
        return kit::text(s, QStringLiteral("string.otherUnitsPlans"),
                         QStringLiteral("Du må ikke ændre forsøgsplaner i en anden forsøgsenhed."));
    return rowRefusal(s, unitWritable, yearOpen, hostYearLock);
}

QString AccessPolicy::scopedSelect(QString sql, const RowScope* scope, const SessionInfo& s)
{
    // Every "{scope}" occurrence is replaced by the read condition on alias t in parentheses, so
    // surrounding AND and OR cannot regroup it. A null or unset scope leaves the text unchanged.
    if (scope && scope->isSet())
        sql.replace(QStringLiteral("{scope}"), u'(' + readCondition(*scope, QStringLiteral("t"), s) + u')');
    return sql;
}

bool AccessPolicy::maySeePlanUnit(const CallContext& ctx, int unit)
{
    // The unit number is bound as :u; only the condition text carries session values.
    return scalar(ctx,
                  QStringLiteral("SELECT 1 FROM trivelsksenheder t WHERE t.tvk_nr = :u AND ") +
                      readCondition(RowScope::planUnit(), QStringLiteral("t"), ctx.session),
                  {{QStringLiteral("u"), unit}})
        .isValid();
}

AccessPolicy::Plan AccessPolicy::requireVisiblePlan(const CallContext& ctx, qint64 id)
{
    // The visibility condition runs in SQL, so a plan that does not exist and a plan in an unseen
    // unit both return no row and the same error.
    QSqlQuery q = Database::run(ctx.db,
                                QStringLiteral("SELECT t.tvk_nr FROM planid t WHERE t.id = :id AND ") +
                                    readCondition(RowScope::planUnit(), QStringLiteral("t"), ctx.session),
                                {{QStringLiteral("id"), id}}, &ctx.session);
    if (!q.next())
        throw remote::ServerMethodError(kit::text(ctx, QStringLiteral("string.planNotFound"),
                                                  QStringLiteral("Forsøgsplanen findes ikke, eller du har ikke "
                                                                 "adgang til den.")));
    Plan p;
    p.found = true;
    p.unit = q.value(0).toInt();
    return p;
}

AccessPolicy::Plan AccessPolicy::requireWritablePlan(const CallContext& ctx, qint64 id)
{
    const Plan p = requireVisiblePlan(ctx, id);
    requireWritablePlanUnit(ctx, p.unit);
    return p;
}

void AccessPolicy::requireWritablePlanUnit(const CallContext& ctx, int unit)
{
    // Visibility is checked before write rights, so a hidden unit is reported as inaccessible
    // rather than as not writable.
    if (!maySeePlanUnit(ctx, unit))
        throw remote::ServerMethodError(kit::text(ctx, QStringLiteral("string.unitHidden"),
                                                  QStringLiteral("Du har ikke adgang til forsøgsenhed %1."),
                                                  {QString::number(unit)}));
    const RowScope scope = RowScope::planUnit();
    // The role-level refusal comes before the per-unit SQL check, giving the role message when the
    // role may write plans nowhere.
    const QString refusal = writeRefusalFor(scope, ctx.session);
    if (!refusal.isEmpty()) throw remote::ServerMethodError(refusal);
    // hostYearLock is false, so only the unit part of the write condition applies to the
    // trivelsksenheder row.
    const bool writable = scalar(ctx,
                                 QStringLiteral("SELECT 1 FROM trivelsksenheder t WHERE t.tvk_nr = :u AND ") +
                                     writeCondition(scope, false, QStringLiteral("t"), ctx.session),
                                 {{QStringLiteral("u"), unit}})
                              .isValid();
    // Passing unitWritable as false selects the plan message of rowRefusalFor.
    if (!writable) throw remote::ServerMethodError(rowRefusalFor(scope, ctx.session, false, true, false));
}

QString AccessPolicy::normEditRefusal(const SessionInfo& s)
{
    // Login first, then the editsNorms right. Every other norm check starts with this one.
    if (!s.loggedIn) return kit::text(s, QStringLiteral("string.notLoggedIn"), QStringLiteral("Du er ikke logget på."));
    if (!rights(s.role).editsNorms)
        return kit::text(s, QStringLiteral("string.roleReadsNorms"),
                         QStringLiteral("Din rolle giver ikke lov til at ændre normtabeller."));
    return {};
}

QString AccessPolicy::normCommonRefusal(const SessionInfo& s, const QString& owner)
{
    if (QString r = normEditRefusal(s); !r.isEmpty()) return r;
    // Country codes compare case-insensitively, so dk and DK name the same owner.
    if (owner.compare(s.countryId, Qt::CaseInsensitive) != 0)
        return kit::text(s, QStringLiteral("string.normOwnedCommon"),
                         QStringLiteral("Posten ejes af %1; kun ejeren kan ændre dens fælles felter."), {owner});
    return {};
}

QString AccessPolicy::normTextRefusal(const SessionInfo& s, const QString& owner, const QString& language,
                                      const QString& ownLanguage)
{
    if (QString r = normEditRefusal(s); !r.isEmpty()) return r;
    // The owner may change every language. Other countries may change only the text whose language
    // equals ownLanguage, also compared case-insensitively.
    if (owner.compare(s.countryId, Qt::CaseInsensitive) == 0) return {};
    if (language.compare(ownLanguage, Qt::CaseInsensitive) == 0) return {};
    return kit::text(s, QStringLiteral("string.normOwnedText"),
                     QStringLiteral("Posten ejes af %1; her kan kun teksten på sproget %2 ændres."),
                     {owner, ownLanguage});
}

QString AccessPolicy::normCountryRefusal(const SessionInfo& s, const QString& owner, const QString& country)
{
    if (QString r = normEditRefusal(s); !r.isEmpty()) return r;
    // The owner may change every country's values. Other countries may change only the values
    // whose country equals their own countryId.
    if (owner.compare(s.countryId, Qt::CaseInsensitive) == 0) return {};
    if (country.compare(s.countryId, Qt::CaseInsensitive) == 0) return {};
    return kit::text(s, QStringLiteral("string.normOwnedCountry"),
                     QStringLiteral("Posten ejes af %1; her kan kun værdierne for %2 ændres."), {owner, s.countryId});
}

QString AccessPolicy::normAddRefusal(const SessionInfo& s, const QString& ownerCountry)
{
    if (QString r = normEditRefusal(s); !r.isEmpty()) return r;
    // A new item must name the session's own country as its owner.
    if (ownerCountry.compare(s.countryId, Qt::CaseInsensitive) != 0)
        return kit::text(s, QStringLiteral("string.normNewOwned"),
                         QStringLiteral("Nye poster ejes af dit eget land, %1."), {s.countryId});
    return {};
}

void AccessPolicy::requireAdministration(const CallContext& ctx)
{
    // Throws for any role without the administers right.
    if (!rights(ctx.session.role).administers)
        throw remote::ServerMethodError(kit::text(ctx, QStringLiteral("string.kunAdministrator"),
                                                  QStringLiteral("Kun administratorer har adgang til dette.")));
}

} // namespace fennaro::appserver
