#pragma once
// The one rule of who may see and change what on the stand-in server. Roles
// are named here and nowhere else: providers, statements and methods ask this
// class (or use the SQL it writes) instead of comparing role numbers.
//
// A row's trial unit and host year come from its table's RowScope (Registry.h).
// Reads add the read condition, UPDATE and DELETE add the write condition to
// their WHERE, inserted rows are checked against it, and every method or
// statement that names a trial checks it with requireVisibleTrial or
// requireWritableTrial, one that names a plan with requireVisiblePlan or
// requireWritablePlan. Trial plans have a unit rule of their own (the plan
// rights below); norm tables have no unit but an owner country.

#include "Registry.h"
#include "Roles.h"

namespace fennaro::appserver {

// The roles and their rights are one table shared with the client (platform/remote/Roles.h).
using remote::Role;
using remote::RoleRights;

class AccessPolicy {
public:
    static const RoleRights& rights(int role); // an unknown role has no rights

    static bool maySeeUnit(const SessionInfo& s, int unit);
    static bool mayWriteUnit(const SessionInfo& s, int unit);
    static bool mayWriteAny(const SessionInfo& s);
    static bool mayMoveTrialOf(const SessionInfo& s, int unit);
    // Empty when the role may write somewhere; otherwise why it may not.
    static QString writeRefusal(const SessionInfo& s);
    static QString measurementOrigin(const SessionInfo& s);

    // SQL conditions on the row `alias` of a table with the scope, for this session
    // (only the session's own unit number and country code are written into the text). No scope: "1 = 1".
    static QString readCondition(const RowScope& scope, const QString& alias, const SessionInfo& s);
    static QString writeCondition(const RowScope& scope, bool hostYearLock, const QString& alias, const SessionInfo& s);
    // Three columns for a row (1/0): visible, unit writable, host year open.
    static QString diagnosisColumns(const RowScope& scope, const QString& alias, const SessionInfo& s);
    // The refusal for a row a diagnosis found visible but not writable.
    static QString rowRefusal(const SessionInfo& s, bool unitWritable, bool yearOpen, bool hostYearLock);

    // The unit the register shows (register_unit_choice; the login unit until one is
    // chosen, or when the choice is no longer visible). SQL form for server statements:
    static QString shownUnitSql(); // uses :ses_userId, :ses_tvkNr, :ses_seesAllUnits
    static int shownUnit(const CallContext& ctx);
    static void setShownUnit(CallContext& ctx, int unit); // throws when the session may not see it

    static int editFromYear(const CallContext& ctx);

    struct Trial {
        bool found = false;
        int unit = 0;
        int year = 0;
    };
    static Trial trial(const CallContext& ctx, qint64 id);
    // The trial exists and lies in a unit the session may see; otherwise "not found".
    static Trial requireVisibleTrial(const CallContext& ctx, qint64 id);
    // ...and the session may write its unit and its host year is open.
    static Trial requireWritableTrial(const CallContext& ctx, qint64 id);
    // A trial the client names that may not exist (new rows): refused only when it exists out of sight.
    static void refuseHiddenTrial(const CallContext& ctx, qint64 id);
    // A trial as a person knows it in a message: its plan number and serial number.
    static QString trialNumber(const CallContext& ctx, qint64 id);
    static QString trialNumber(QSqlDatabase db, const SessionInfo& session, qint64 id);
    // Whether any measurement of the trial holds a value.
    static bool hasMeasurements(const CallContext& ctx, qint64 id);
    // The register's read-only state for the shown unit and a host year.
    static bool readOnly(const CallContext& ctx, int unit, int year);

    // The approved-design lock: a trial whose design is approved keeps its plots and
    // has no design-parameter row until the approval is undone. Empty when the
    // write may go (kind 'I', 'M' or 'D'; the names of the columns a modify changes).
    static QString designLockRefusal(const CallContext& ctx, DesignLock lock, qint64 trialId, char kind,
                                     const QStringList& changedColumns);
    // Methods that replace or make a trial's design refuse an approved one.
    static void requireOpenDesign(const CallContext& ctx, qint64 trialId);

    // The approved-measurement lock: the values of an approved parameter (MP_OK "Ja") are written
    // only after the approval is undone. Empty when the write may go.
    static QString approvedMeasurementRefusal(const CallContext& ctx, qint64 maalparmId);

    // Empty when the role may write rows of the scope's kind somewhere; otherwise why it may not.
    static QString writeRefusalFor(const RowScope& scope, const SessionInfo& s);
    // The refusal for a row of the scope a diagnosis found visible but not writable.
    static QString rowRefusalFor(const RowScope& scope, const SessionInfo& s, bool unitWritable, bool yearOpen,
                                 bool hostYearLock);
    // A select's "{scope}" (rows of alias t) replaced by the read condition; no scope: unchanged.
    static QString scopedSelect(QString sql, const RowScope* scope, const SessionInfo& s);

    // Trial plans (planid) and the units the plan window lists, by the plans' rule.
    struct Plan {
        bool found = false; // and visible
        int unit = 0;
    };
    static bool maySeePlanUnit(const CallContext& ctx, int unit);
    // The plan exists in a unit the session sees; otherwise "Trial plan N not found".
    static Plan requireVisiblePlan(const CallContext& ctx, qint64 id);
    // ...and the session may write it.
    static Plan requireWritablePlan(const CallContext& ctx, qint64 id);
    // A unit the session may add plans to.
    static void requireWritablePlanUnit(const CallContext& ctx, int unit);

    // Norm tables: every item is owned by a country. Empty allows; otherwise the refusal.
    static QString normEditRefusal(const SessionInfo& s);
    // Common fields belong to the owner country.
    static QString normCommonRefusal(const SessionInfo& s, const QString& owner);
    // The owner writes every language; other countries only their own country's language.
    static QString normTextRefusal(const SessionInfo& s, const QString& owner, const QString& language,
                                   const QString& ownLanguage);
    // The owner writes every country's row; other countries only their own.
    static QString normCountryRefusal(const SessionInfo& s, const QString& owner, const QString& country);
    // New items are owned by the user's own country.
    static QString normAddRefusal(const SessionInfo& s, const QString& ownerCountry);

    // The administrator's own views (the trial positions of every unit): refused for other roles.
    static void requireAdministration(const CallContext& ctx);
};

} // namespace fennaro::appserver
