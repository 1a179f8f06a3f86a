/*
 * Keeps the rights of every login role in one table indexed by role number. Entry 0, "none", has
 * every right false and stands for any number that is not a role. The two rules below are derived
 * from the rights alone.
 */
#include "Roles.h"

namespace fennaro::remote {
namespace {

// The order must follow Role's values, because the role number is the index. Rights left unnamed
// stay false.
const RoleRights kRoles[] = {
    {.name = "none"},
    {.name = "local reader"},
    {.name = "local editor", .writesOwnUnit = true, .movesOwnUnitTrials = true, .writesOwnUnitPlans = true},
    {.name = "national reader",
     .seesAllUnits = true,
     .editsNorms = true,
     .nationalOrigin = true,
     .nationalView = true,
     .seesCountrysPlans = true},
    {.name = "national editor",
     .seesAllUnits = true,
     .writesOwnUnit = true,
     .writesAllUnits = true,
     .movesOwnUnitTrials = true,
     .movesAllTrials = true,
     .editsNorms = true,
     .nationalOrigin = true,
     .nationalView = true,
     .seesCountrysPlans = true,
     .writesOwnUnitPlans = true,
     .writesSeenPlans = true},
    {.name = "administrator",
     .seesAllUnits = true,
     .writesOwnUnit = true,
     .writesAllUnits = true,
     .movesOwnUnitTrials = true,
     .movesAllTrials = true,
     .editsNorms = true,
     .nationalOrigin = true,
     .nationalView = true,
     .choosesAnyCountry = true,
     .administers = true,
     .seesAllPlans = true,
     .writesOwnUnitPlans = true,
     .writesSeenPlans = true},
    {.name = "local editor with national view",
     .seesAllUnits = true,
     .writesOwnUnit = true,
     .movesOwnUnitTrials = true,
     .nationalView = true,
     .seesCountrysPlans = true,
     .writesOwnUnitPlans = true},
};

} // namespace

bool isRole(int role)
{
    return role >= int(Role::LocalReader) && role <= int(Role::LocalWithNational);
}

const RoleRights& roleRights(int role)
{
    return isRole(role) ? kRoles[role] : kRoles[0];
}

bool readsOnlyShowing(int role, int loginUnit, int shownUnit)
{
    if (!isRole(role)) return false;
    const RoleRights& r = roleRights(role);
    if (!r.writesOwnUnit && !r.writesAllUnits) return true;
    // Role 6 with login unit 3 reads only when unit 7 is shown, and writes when unit 3 is shown.
    return r.seesAllUnits && !r.writesAllUnits && loginUnit != shownUnit;
}

bool isLocalUser(int role)
{
    const RoleRights& r = roleRights(role);
    // An unknown role gets entry 0 and counts as local. Role 6 counts as local; roles 3, 4 and 5
    // do not.
    return !r.nationalView || (r.writesOwnUnit && !r.writesAllUnits);
}

} // namespace fennaro::remote
