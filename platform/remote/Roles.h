#pragma once
// The login roles and what each may do: one table, read by the server's access
// policy (which decides) and by the client (which shows the same rights). No
// other code compares role numbers.

namespace fennaro::remote {

// The login roles (users.user_role).
enum class Role {
    LocalReader = 1,      // reads its own unit
    LocalEditor = 2,      // reads and writes its own unit
    NationalReader = 3,   // reads every unit of its country; edits norms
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
    bool nationalOrigin = false; // measurements stamped "E" (national) instead of "C"; marks outliers
    // Works beyond its own unit: chooses the unit it shows from a list and may list one plan's trials
    // of every unit it sees (series mode, shown unit -1); the client's "national user".
    bool nationalView = false;
    bool choosesAnyCountry = false; // its unit list holds every country's units, not its own country's
    bool administers = false;       // the administrator's own views (the register's overview maps)
    // Trial plans: units whose plans it sees, plans it writes.
    bool seesCountrysPlans = false;  // the plans of every unit of its own country
    bool seesAllPlans = false;       // the plans of every unit
    bool writesOwnUnitPlans = false; // writes the plans of its own unit
    bool writesSeenPlans = false;    // writes every plan it sees
};

// The rights of a role; an unknown role has none.
const RoleRights& roleRights(int role);
// Whether the number is one of the roles (a user with none gets no module).
bool isRole(int role);

// Whether a user of the role reads the unit shown only: a reading role, or a unit not its own
// that it sees but may not write. An unknown role (no login) is left to the server.
bool readsOnlyShowing(int role, int loginUnit, int shownUnit);

// A user who works in its own unit (even when it sees others), as the client's menus tell them apart.
bool isLocalUser(int role);

} // namespace fennaro::remote
