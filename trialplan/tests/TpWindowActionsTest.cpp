// The trial-plan window's pages by name and the enabled state of its own actions,
// worked out from the window's state alone: a table of states and what they enable.

#include "TpWindowActions.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace fennaro;

namespace {

// An action's expected state: set on or off by the window, or left to the page's frame.
enum Want { Off, On, Page };

// Renders an action's state for a failure message: a set value as "on" or "off", an empty one as
// "page", the same words as the Want names.
std::string show(const std::optional<bool>& v)
{
    return v.has_value() ? (*v ? "on" : "off") : "page";
}

bool is(const std::optional<bool>& v, Want w)
{
    // Page wants no value at all; On and Off want a value equal to (w == On). For example, an
    // empty value with Off gives false, and false with Off gives true.
    return w == Page ? !v.has_value() : v.has_value() && *v == (w == On);
}

// Every field but the page and hasPlan keeps TpWindowState's defaults; hasPlan defaults to true,
// so a case has a current plan unless it says otherwise.
TpWindowState state(TpPage page, bool hasPlan = true)
{
    TpWindowState s;
    s.page = page;
    s.hasPlan = hasPlan;
    return s;
}

} // namespace

TEST(TpWindowActions, EachStateEnablesWhatItShould)
{
    // Both helpers take the state by value and return the changed copy, so they nest, as in
    // readOnly(with(...)) or with(with(...)).
    const auto readOnly = [](TpWindowState s) {
        s.readOnly = true;
        return s;
    };
    // member is a pointer to a data member and value is assigned through it, so with(s,
    // &TpWindowState::copiedPlan, 7) returns s with copiedPlan set to 7.
    const auto with = [](TpWindowState s, auto member, auto value) {
        s.*member = value;
        return s;
    };
    const struct {
        const char* name;
        TpWindowState s;
        // The ten wants are set by aggregate order, so each row must list them in exactly this
        // order: print, add, delete, copy, paste, filter, remove filter, extend, approve, edit
        // note.
        Want print, add, del, copy, paste, filter, remFilter, forlaeng, accept, editPlanret;
    } cases[] = {
        {"list, a plan not approved", state(TpPage::List), On, On, On, On, Off, On, Off, Off, On, Page},
        {"list, no plan", state(TpPage::List, false), On, On, Off, Off, Off, Off, Off, Off, Off, Page},
        {"list, approved plan", with(state(TpPage::List), &TpWindowState::approved, true), On, On, On, On, Off, On, Off,
         Off, Off, Page},
        {"list, filtered", with(state(TpPage::List), &TpWindowState::listFiltered, true), On, On, On, On, Off, On, On,
         Off, On, Page},
        {"list, a plan copied", with(state(TpPage::List), &TpWindowState::copiedPlan, 7), On, On, On, On, On, On, Off,
         Off, On, Page},
        {"list, the plan's last year", with(state(TpPage::List), &TpWindowState::lastYear, true), On, On, On, On, Off,
         On, Off, On, On, Page},
        // A reader filters the list, and removes a filter brought from a unit of their own.
        {"list, read-only", readOnly(with(state(TpPage::List), &TpWindowState::copiedPlan, 7)), On, Off, Off, Off, Off,
         On, Off, Off, Off, Page},
        {"list, read-only, filtered", readOnly(with(state(TpPage::List), &TpWindowState::listFiltered, true)), On, Off,
         Off, Off, Off, On, On, Off, Off, Page},
        // Basis acts on plans too, but filters only on the list.
        {"basis, filtered with a copy",
         with(with(state(TpPage::Basis), &TpWindowState::listFiltered, true), &TpWindowState::copiedPlan, 7), On, On,
         On, On, On, Off, Off, Off, On, Page},
        {"basis, read-only", readOnly(state(TpPage::Basis)), On, Off, Off, Off, Off, Off, Off, Off, Off, Page},
        // The design page shows the plan but changes no plans from the edit menu.
        {"design", with(state(TpPage::Design), &TpWindowState::copiedPlan, 7), On, Off, Off, Off, Off, Off, Off, Off,
         Off, Page},
        {"notes, a note current", with(state(TpPage::Planret), &TpWindowState::planretRow, true), Page, On, On, Off,
         Off, Off, Off, Page, Page, On},
        {"notes, none yet", state(TpPage::Planret), Page, On, Off, Off, Off, Off, Off, Page, Page, Off},
        {"notes, no plan", state(TpPage::Planret, false), Page, Off, Off, Off, Off, Off, Off, Page, Page, Off},
        {"notes, read-only", readOnly(with(state(TpPage::Planret), &TpWindowState::planretRow, true)), Page, Off, Off,
         Off, Off, Off, Off, Page, Page, Off},
        {"basic treatments", state(TpPage::Grundbeh), Page, Page, Page, Page, Page, Page, Page, Page, Page, Page},
        {"trial treatments", state(TpPage::Forsbeh), Page, Page, Page, Page, Page, Page, Page, Page, Page, Page},
        {"measurements", readOnly(state(TpPage::Maalparm)), Page, Page, Page, Page, Page, Page, Page, Page, Page, Page},
        {"texts", state(TpPage::Valgtxt), Page, Page, Page, Page, Page, Page, Page, Page, Page, Page},
        {"sketches", state(TpPage::Skitse), Page, Page, Page, Page, Page, Page, Page, Page, Page, Page},
    };
    // Each state's actions are worked out once, then each field of the result is paired with its
    // want so that a failure names the case, the action and the value found.
    for (const auto& c : cases) {
        const TpWindowActions a = tpWindowActions(c.s);
        // The pointers point into a, which lives until the end of this iteration, past every check
        // that reads them.
        const std::pair<const char*, std::pair<const std::optional<bool>*, Want>> checks[] = {
            {"print", {&a.print, c.print}},
            {"add", {&a.add, c.add}},
            {"delete", {&a.del, c.del}},
            {"copy", {&a.copy, c.copy}},
            {"paste", {&a.paste, c.paste}},
            {"filter", {&a.filter, c.filter}},
            {"remove filter", {&a.remFilter, c.remFilter}},
            {"extend", {&a.forlaeng, c.forlaeng}},
            {"approve", {&a.accept, c.accept}},
            {"edit note", {&a.editPlanret, c.editPlanret}}};
        for (const auto& [what, check] : checks)
            EXPECT_TRUE(is(*check.first, check.second)) << c.name << ": " << what << " is " << show(*check.first);
    }
}

// On the three plan pages, both read-only and not, the window's five plan-changing actions must
// equal the list rule's. copiedPlan and lastYear are set so that paste and extend are not simply
// off. EXPECT_EQ on std::optional compares both whether a value is present and the value itself.
TEST(TpWindowActions, ThePlanListRuleIsTheWindowsOnThePlanPages)
{
    for (TpPage page : {TpPage::List, TpPage::Basis, TpPage::Design}) {
        for (bool readOnly : {false, true}) {
            TpWindowState s = state(page);
            s.readOnly = readOnly;
            s.copiedPlan = 3;
            s.lastYear = true;
            const TpListActions l = tpListActions(s);
            const TpWindowActions w = tpWindowActions(s);
            EXPECT_EQ(w.add, l.add);
            EXPECT_EQ(w.del, l.del);
            EXPECT_EQ(w.paste, l.paste);
            EXPECT_EQ(w.forlaeng, l.forlaeng);
            EXPECT_EQ(w.accept, l.accept);
        }
    }
}

// Each page belongs to one kind: plan commands, the plan record, or the frames' own action sets.
// The notes page belongs to none of the three.
TEST(TpWindowActions, EveryPageIsOfOneKind)
{
    // Plan commands on the list and Basis; the plan's menu on those and the design; the frames' own
    // actions on the five row pages; the notes page is the window's.
    const struct {
        TpPage page;
        bool planCommands, planRecord, frameSets;
    } pages[] = {{TpPage::List, true, true, false},     {TpPage::Basis, true, true, false},
                 {TpPage::Design, false, true, false},  {TpPage::Grundbeh, false, false, true},
                 {TpPage::Forsbeh, false, false, true}, {TpPage::Maalparm, false, false, true},
                 {TpPage::Valgtxt, false, false, true}, {TpPage::Skitse, false, false, true},
                 {TpPage::Planret, false, false, false}};
    // Stopping here when the table and kTpPageCount differ keeps the loop from reading past the
    // end of pages.
    ASSERT_EQ(int(std::size(pages)), kTpPageCount);
    for (int i = 0; i < kTpPageCount; ++i) {
        const auto& p = pages[i];
        // The enumerators must run from 0 up to kTpPageCount - 1 in the table's order, so a page's
        // value is its position in that order.
        EXPECT_EQ(int(p.page), i) << "the pages are in the order of their tabs";
        // The index streamed after each check names the failing page, since a failed boolean
        // comparison alone does not.
        EXPECT_EQ(tpPlanCommandsPage(p.page), p.planCommands) << i;
        EXPECT_EQ(tpPlanRecordPage(p.page), p.planRecord) << i;
        EXPECT_EQ(tpFrameSetsActions(p.page), p.frameSets) << i;
    }
}
