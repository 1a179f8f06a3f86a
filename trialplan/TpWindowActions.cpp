#include "TpWindowActions.h"

namespace fennaro {

TpListActions tpListActions(const TpWindowState& s)
{
    TpListActions a;
    const bool list = s.page == TpPage::List;
    // Filtering changes no plan: readers filter the list too, and remove a filter they brought along.
    a.filter = s.hasPlan && list;
    a.remFilter = s.listFiltered && list;
    if (s.readOnly) return a;
    const bool plans = tpPlanCommandsPage(s.page);
    a.add = plans;
    a.del = s.hasPlan && plans;
    a.copy = s.hasPlan && plans;
    a.paste = s.copiedPlan > 0 && plans;
    a.forlaeng = s.lastYear && plans;
    a.accept = s.hasPlan && plans && !s.approved;
    return a;
}

TpWindowActions tpWindowActions(const TpWindowState& s)
{
    TpWindowActions w;
    if (tpPlanRecordPage(s.page)) {
        const TpListActions l = tpListActions(s);
        w.print = true;
        w.add = l.add;
        w.del = l.del;
        w.copy = l.copy;
        w.paste = l.paste;
        w.filter = l.filter;
        w.remFilter = l.remFilter;
        w.forlaeng = l.forlaeng;
        w.accept = l.accept;
    } else if (s.page == TpPage::Planret) {
        // Notes are added to the current plan and changed one at a time.
        const bool editable = !s.readOnly;
        w.add = editable && s.hasPlan;
        w.del = editable && s.planretRow;
        w.editPlanret = editable && s.planretRow;
        w.copy = w.paste = w.filter = w.remFilter = false;
    }
    return w;
}

} // namespace fennaro
