#pragma once
// What the plan module's files share: the access rule for one plan by id, as
// the methods of every plan file ask it.

#include "Modules.h"

#include <QString>

namespace fennaro::appserver::trialplan {

// A plan the session may see and change, by id; refused otherwise. Answers its unit.
int writablePlan(CallContext& ctx, qint64 planId);
// (The unit of a plan the session may see: trialPlanVisibleUnit, Modules.h.)
// Why the session may not change the plan; empty when it may.
QString planWriteRefusal(CallContext& ctx, qint64 planId);

// A plan is in the last year of its run when no plan was extended from it (bound :p).
inline QString lastYearSql()
{
    return QStringLiteral("SELECT NOT EXISTS (SELECT 1 FROM planid n WHERE n.forlaenget_fra = :p)");
}
bool planInLastYear(CallContext& ctx, qint64 id);

} // namespace fennaro::appserver::trialplan
