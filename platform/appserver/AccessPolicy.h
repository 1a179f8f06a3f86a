#pragma once
// The one rule of who may see and change what on the stand-in server. Roles
// are named here and nowhere else: providers, statements and methods ask this
// class (or use the SQL it writes) instead of comparing role numbers.
//
// A row's trial unit and host year come from its table's RowScope (Registry.h).
// Reads add the read condition, UPDATE and DELETE add the write condition to
// their WHERE, inserted rows are checked against it, and every method or
// statement that names a trial checks it with requireVisibleTrial or
// requireWritableTrial.

#include "Registry.h"

namespace fennaro::appserver {

// The login roles (users.user_role).
enum class Role {
    LocalReader = 1,      // reads its own unit
    LocalEditor = 2,      // reads and writes its own unit
    NationalReader = 3,   // reads its own unit; edits norms
    NationalEditor = 4,   // reads and writes every unit; edits norms
    Administrator = 5,    // as national editor
    LocalWithNational = 6 // reads every unit, writes its own
};

struct RoleRights {
    const char* name = "";
    bool seesAllUnits = false;
    bool writesOwnUnit = false;
    bool writesAllUnits = false;
    bool movesOwnUnitTrials = false;
    bool movesAllTrials = false;
    bool editsNorms = false;
    bool nationalOrigin = false;    // measurements stamped "E" (national) instead of "C"
    bool seriesMode = false;        // may list one plan's trials of every unit it sees (shown unit -1)
    bool choosesAnyCountry = false; // its unit list holds every country's units, not its own country's
};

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
    // (only the session's own numbers are written into the text). No scope: "1 = 1".
    static QString readCondition(const RowScope& scope, const QString& alias, const SessionInfo& s);
    static QString writeCondition(const RowScope& scope, bool hostYearLock, const QString& alias, const SessionInfo& s);
    // Three columns for a row (1/0): visible, unit writable, host year open.
    static QString diagnosisColumns(const RowScope& scope, const QString& alias, const SessionInfo& s);
    // The refusal for a row a diagnosis found visible but not writable.
    static QString rowRefusal(bool unitWritable, bool yearOpen, bool hostYearLock);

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
    // The register's read-only state for the shown unit and a host year.
    static bool readOnly(const CallContext& ctx, int unit, int year);
};

} // namespace fennaro::appserver
