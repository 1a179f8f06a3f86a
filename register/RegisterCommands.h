#pragma once
// The commands of the register window as data: name, category, Danish caption
// and hint, shortcut, the pages a command acts on and its theme icon. The
// window makes one action of each; the read-only lock and the page routing
// read this table, so no handler needs to know another command.

#include <QList>
#include <QString>
#include <QStringList>

namespace fennaro {

// Page indexes of the register window.
enum TRegisterPage {
    pgList = 0,
    pgGrundopl = 1,
    pgGrundbeh = 2,
    pgDesign = 3,
    pgForsbeh = 4,
    pgMaalparm = 5,
    pgNotater = 6,
    pgUgeplan = 7,
    pgStatistik = 8,
    kRegisterPageCount = 9
};

struct TCommandDef {
    const char* name;
    const char* category; // "" when none
    const char* caption;
    const char* hint;     // "" when none
    const char* shortcut; // portable text ("Ctrl+O"), "" when none
    // Pages the command acts on; empty: any page. A command of a page does nothing on another.
    QList<int> pages;
    const char* icon; // theme icon name, "" when none
};

class TRegisterCommands {
public:
    TRegisterCommands() = delete;
    static const QList<TCommandDef>& all();
    static const TCommandDef* find(const QString& name);
    // Categories the read-only lock disables.
    static const QStringList& lockedCategories();
    // Commands of a locked category that only read (the design's export) stay for readers.
    static bool isLocked(const TCommandDef& c)
    {
        return lockedCategories().contains(QLatin1String(c.category)) && !readsOnly(c);
    }
    static bool readsOnly(const TCommandDef& c);
    // Acts on the page: its table row names the page, or it acts on any.
    static bool actsOn(const TCommandDef& c, int page) { return c.pages.isEmpty() || c.pages.contains(page); }
    // Keys two commands share: each page gives them to its own command only (name, or "" for none).
    static QString scopedShortcutOwner(const QString& key, int page);
    static QStringList scopedShortcuts();
    // Commands that run on the measurement page without saving it first.
    static bool runsWithoutSave(const QString& name, int page);
    // The help key of a page; empty for the statistics page.
    static QString helpKey(int page);
};

} // namespace fennaro

namespace fennaro {

// The page context menus (and the main menu's lists): item names in order, "-" a
// separator, "name[sub1,sub2]" an item with a submenu.
struct TMenuDef {
    const char* name;
    QStringList items;
};

class TRegisterMenus {
public:
    TRegisterMenus() = delete;
    static const QList<TMenuDef>& popups();
    static const TMenuDef* find(const QString& name);
    // The popup menu whose copy the edit menu shows while the page is entered; empty: none.
    static QString editMenuOfPage(int page);
};

} // namespace fennaro
