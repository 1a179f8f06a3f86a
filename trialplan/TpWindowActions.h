#pragma once
// The trial-plan window's pages by name and the enabled state of the window's own
// actions, worked out from the window's state alone (no widgets, no server): the
// window asks once per change and applies the answer in one place.

#include <optional>

namespace fennaro {

// The window's pages, in the order of their tabs.
enum class TpPage { List, Basis, Design, Grundbeh, Forsbeh, Maalparm, Valgtxt, Skitse, Planret };
inline constexpr int kTpPageCount = 9;

// The pages whose shared edit commands (add, delete, copy, paste) act on whole plans.
constexpr bool tpPlanCommandsPage(TpPage p)
{
    return p == TpPage::List || p == TpPage::Basis;
}
// The pages that show the plan record: they keep the plan list's menu in "Rediger".
constexpr bool tpPlanRecordPage(TpPage p)
{
    return p == TpPage::List || p == TpPage::Basis || p == TpPage::Design;
}
// The pages whose frame enables the shared edit actions itself, row by row.
constexpr bool tpFrameSetsActions(TpPage p)
{
    return p == TpPage::Grundbeh || p == TpPage::Forsbeh || p == TpPage::Maalparm || p == TpPage::Valgtxt ||
           p == TpPage::Skitse;
}

// What the window's own actions depend on.
struct TpWindowState {
    TpPage page = TpPage::List;
    bool readOnly = false;     // the person may not change the unit's plans of this year
    bool hasPlan = false;      // the list has a current plan
    bool approved = false;     // the current plan is approved
    bool listFiltered = false; // the list shows a filter's rows only
    bool lastYear = false;     // the current plan runs out this year: it may be extended
    int copiedPlan = 0;        // the plan copied for pasting (0: none)
    bool planretRow = false;   // the change-notes page has a current note
};

// Which plan-list actions are enabled (the list, Basis and design pages).
struct TpListActions {
    bool add = false, del = false, copy = false, paste = false, filter = false, remFilter = false, forlaeng = false,
         accept = false;
};
TpListActions tpListActions(const TpWindowState& s);

// The window's decision for each of its own actions; empty: the page's frame decides.
struct TpWindowActions {
    std::optional<bool> print, add, del, copy, paste, filter, remFilter, forlaeng, accept, editPlanret;
};
TpWindowActions tpWindowActions(const TpWindowState& s);

} // namespace fennaro
