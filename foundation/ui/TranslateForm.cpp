/*
 * Walks a window's named descendants, gives each one a single kind, and either replaces its texts
 * from the translator or, in harvest mode, records its current design texts. Keys are built from
 * object names, with per-item and per-column suffixes for combos, radio groups and grids. Grouped
 * grids are skipped by translateForm and handled by translateWWGrid(s). translateNewWindow fixes
 * the order: it harvests first, while the design texts are still in place, then translates, then
 * does the grouped grids.
 */
#include "TranslateForm.h"

#include "DataGrid.h"
#include "Frame.h"
#include "LookupCombo.h"
#include "RadioGroup.h"
#include "Translation.h"
#include "WindowTitle.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

namespace fennaro {
namespace {

// A translated caption brings its own Alt letter; a shortcut the control has of its own (Ctrl+O on
// "Tilføj") stays with it in every language, and the caption's Alt letter works beside it.
void setCaption(QAbstractButton* b, const QString& text)
{
    // A shortcut counts as the button's own only when it differs from the mnemonic of its current
    // text. A button whose shortcut is just its Alt letter takes the new caption's letter from
    // setText alone.
    const QKeySequence own = b->shortcut();
    const bool ownShortcut = !own.isEmpty() && own != QKeySequence::mnemonic(b->text());
    b->setText(text);
    if (!ownShortcut) return;
    // setText replaces the button's shortcut with the new caption's mnemonic, so the button's own
    // shortcut is put back here. For example, "Tilføj" keeps Ctrl+O when its caption becomes
    // "&Add".
    b->setShortcut(own);
    static const QString kAltLetter = QStringLiteral("altLetter");
    // The extra Alt-letter shortcut is looked up by name, so repeated language switches reuse one
    // shortcut instead of adding another each time.
    auto* letter = b->findChild<QShortcut*>(kAltLetter, Qt::FindDirectChildrenOnly);
    if (!letter) {
        letter = new QShortcut(b);
        letter->setObjectName(kAltLetter);
        QObject::connect(letter, &QShortcut::activated, b, [b] {
            // A hidden or disabled button ignores its Alt letter, as a real button shortcut would.
            if (b->isEnabled() && b->isVisible()) b->click();
        });
    }
    // In the example above, Alt+A now clicks the button beside Ctrl+O. A caption without & gives
    // an empty key.
    letter->setKey(QKeySequence::mnemonic(text));
}

enum class Kind {
    None,
    Label,
    Memo,
    Captioned, // group box, radio button, check box
    TabSheet,
    MenuItem,
    RadioGroupKind,
    Combo,
    ToolButton,
    DBGrid,
    WWGrid,
    Button,
    SpeedButton,
    Action,
};

QTabWidget* tabWidgetOfPage(QObject* o)
{
    auto* w = qobject_cast<QWidget*>(o);
    if (!w) return nullptr;
    auto* stack = qobject_cast<QStackedWidget*>(w->parent());
    if (!stack) return nullptr;
    // A tab page's parent is the tab widget's internal stacked widget, whose parent is the tab
    // widget itself. Any other widget gives null.
    return qobject_cast<QTabWidget*>(stack->parent());
}

// One kind for every object, so each is handled once.
Kind kindOf(QObject* o)
{
    // The tests run in order and the first match wins. That is why data labels, lookup combos and
    // grouped grids are caught before the broader classes they could also match.
    if (qobject_cast<QLabel*>(o)) return o->property(kDataLabel).toBool() ? Kind::None : Kind::Label;
    if (qobject_cast<QPlainTextEdit*>(o)) return Kind::Memo;
    if (qobject_cast<RadioGroup*>(o)) return Kind::RadioGroupKind;
    if (qobject_cast<QGroupBox*>(o) || qobject_cast<QRadioButton*>(o) || qobject_cast<QCheckBox*>(o))
        return Kind::Captioned;
    if (tabWidgetOfPage(o)) return Kind::TabSheet;
    if (qobject_cast<QMenu*>(o)) return Kind::MenuItem;
    // A lookup combo lists data rows, which come in the user's language already.
    if (qobject_cast<TwwDBLookupCombo*>(o)) return Kind::None;
    if (qobject_cast<QComboBox*>(o)) return Kind::Combo;
    if (auto* tb = qobject_cast<QToolButton*>(o))
        return qobject_cast<QToolBar*>(tb->parent()) ? Kind::ToolButton : Kind::SpeedButton;
    if (qobject_cast<TwwDBGrid*>(o)) return Kind::WWGrid;
    if (qobject_cast<TDBGrid*>(o)) return Kind::DBGrid;
    if (qobject_cast<QPushButton*>(o)) return Kind::Button;
    if (auto* a = qobject_cast<QAction*>(o)) {
        if (a->isSeparator()) return Kind::None;
        // A menu's own action is left out, because the menu's title and hint are handled under its
        // MenuItem kind.
        if (auto* m = qobject_cast<QMenu*>(a->parent()); m && m->menuAction() == a) return Kind::None;
        return Kind::Action;
    }
    return Kind::None;
}

bool named(QObject* o)
{
    const QString n = o->objectName();
    // Qt's own parts ("qt_...", "_q_..." such as a field's clear button) are not ours to name.
    return !n.isEmpty() && !n.startsWith(QLatin1String("qt_")) && !n.startsWith(QLatin1String("_q_"));
}

// Every component the window owns: its descendants, except what a frame or
// another window holds and the radio buttons a radio group makes.
void collect(QObject* parent, QWidget* root, QList<QObject*>& out)
{
    // The root itself is not appended, only its descendants. Its window title is handled apart by
    // the callers.
    for (QObject* c : parent->children()) {
        auto* w = qobject_cast<QWidget*>(c);
        // Menus carry window flags as popups but belong to the window, so only other real windows
        // are skipped.
        const bool otherWindow = w && w->isWindow() && !qobject_cast<QMenu*>(w);
        if (otherWindow) continue;
        if (named(c)) out.append(c);
        // A nested frame is collected under its own name but not entered. Its children are left to
        // the frame.
        if (qobject_cast<TFrame*>(c) && c != root) continue;
        // Children of a radio group or column grid view are not collected separately, so the radio
        // buttons a radio group makes get no keys of their own. Its items are handled through
        // itemKey.
        if (qobject_cast<RadioGroup*>(c) || qobject_cast<ColumnGridView*>(c)) continue;
        collect(c, root, out);
    }
}

QList<QObject*> components(QWidget* f)
{
    QList<QObject*> out;
    collect(f, f, out);
    return out;
}

QString moduleOf(QWidget* f, const QString& alternativeName)
{
    return alternativeName.isEmpty() ? f->objectName() : alternativeName;
}

// Qt makes a tool tip from the text when none was set; that one is no hint.
QString explicitHint(QAction* a)
{
    const QString tip = a->toolTip();
    QString auto_ = a->text();
    auto_.remove(QLatin1Char('&'));
    // Worked example: the text "&Gem..." gives "Gem". A tool tip equal to "Gem" is treated as none
    // and gives an empty string.
    if (auto_.endsWith(QLatin1String("..."))) auto_.chop(3);
    return tip == auto_ ? QString() : tip;
}

QString k(QObject* o, const char* suffix)
{
    return o->objectName() + QLatin1String(suffix);
}
QString itemKey(QObject* o, int i)
{
    // For an object named cbType the key of item 2 is "cbType.items[2]".
    return QStringLiteral("%1.items[%2]").arg(o->objectName()).arg(i);
}
QString gridKey(QObject* g, int i, const char* part)
{
    return QStringLiteral("%1.Columns[%2].%3").arg(g->objectName()).arg(i).arg(QLatin1String(part));
}

bool speedCaptionShown(const QString& caption)
{
    // True only for captions that sort after a single space. An empty caption or " " is treated as
    // not shown, while "Ok" or " x" counts as shown.
    return QString::compare(caption, QStringLiteral(" ")) > 0;
}

void setActionHint(QAction* a, const QString& hint)
{
    // When the looked-up hint equals the existing explicit hint, the action is not touched. For
    // example, with no hint an empty result equals the empty explicit hint, so Qt keeps deriving
    // the tip from the (translated) text.
    if (hint != explicitHint(a)) a->setToolTip(hint);
}

} // namespace

void translateForm(QWidget* f, const QString& alternativeName, bool translateCombo)
{
    TTranslator& t = TTranslator::instance();
    // In no-translation mode the window keeps its design texts.
    if (!f || t.noTransMode()) return;
    const QString m = moduleOf(f, alternativeName);
    auto tr = [&](const QString& key, const QString& def) { return t.getTranslation(m, key, def); };
    // Default for most lookups. Tab hints, speed-button hints, action and menu hints and the
    // window title default instead to what the control already shows.
    const QString blank = QStringLiteral("_");

    if (f->isWindow()) f->setWindowTitle(tr(QStringLiteral("caption"), f->windowTitle()));

    for (QObject* o : components(f)) {
        switch (kindOf(o)) {
        case Kind::Label: {
            auto* l = static_cast<QLabel*>(o);
            l->setText(tr(k(o, ".caption"), blank));
            break;
        }
        case Kind::Memo: {
            // A memo holds what is typed or stored in it: only a text the tables give replaces
            // it, never its key.
            auto* e = static_cast<QPlainTextEdit*>(o);
            if (t.getAnyTranslation(m, k(o, ".text"))) e->setPlainText(tr(k(o, ".text"), blank));
            break;
        }
        case Kind::Captioned:
            if (auto* g = qobject_cast<QGroupBox*>(o))
                g->setTitle(tr(k(o, ".caption"), blank));
            else
                setCaption(static_cast<QAbstractButton*>(o), tr(k(o, ".caption"), blank));
            break;
        case Kind::TabSheet: {
            QTabWidget* tw = tabWidgetOfPage(o);
            const int i = tw->indexOf(static_cast<QWidget*>(o));
            tw->setTabText(i, tr(k(o, ".caption"), blank));
            // The tab's current tool tip is the default, so a tab without a hint entry keeps its
            // tip.
            tw->setTabToolTip(i, tr(k(o, ".hint"), tw->tabToolTip(i)));
            break;
        }
        case Kind::MenuItem: {
            auto* menu = static_cast<QMenu*>(o);
            menu->setTitle(tr(k(o, ".caption"), blank));
            setActionHint(menu->menuAction(), tr(k(o, ".hint"), explicitHint(menu->menuAction())));
            break;
        }
        case Kind::RadioGroupKind: {
            auto* rg = static_cast<RadioGroup*>(o);
            rg->setTitle(tr(k(o, ".caption"), blank));
            for (int i = 0; i < rg->count(); ++i)
                rg->setItem(i, tr(itemKey(o, i), blank));
            break;
        }
        case Kind::Combo:
            // Callers pass false for combos whose items are filled with data, which would
            // otherwise be overwritten by item keys.
            if (translateCombo) {
                auto* cb = static_cast<QComboBox*>(o);
                for (int i = 0; i < cb->count(); ++i)
                    cb->setItemText(i, tr(itemKey(o, i), blank));
            }
            break;
        case Kind::ToolButton:
            setCaption(static_cast<QToolButton*>(o), tr(k(o, ".caption"), blank));
            break;
        case Kind::DBGrid: {
            auto* g = static_cast<TDBGrid*>(o);
            for (int i = 0; i < g->columnCount(); ++i)
                g->setColumnTitle(i, tr(gridKey(o, i, "Title.Caption"), blank));
            break;
        }
        case Kind::Button:
            // Only a real translation replaces a button's caption: without one it
            // keeps its design caption (or its action's), never its key.
            if (t.getAnyTranslation(m, k(o, ".caption")))
                setCaption(static_cast<QPushButton*>(o), tr(k(o, ".caption"), blank));
            break;
        case Kind::SpeedButton: {
            auto* b = static_cast<QToolButton*>(o);
            // A speed button with an empty or one-space caption is icon-only and keeps it. Its
            // hint is looked up either way.
            if (speedCaptionShown(b->text())) setCaption(b, tr(k(o, ".caption"), blank));
            b->setToolTip(tr(k(o, ".hint"), b->toolTip()));
            break;
        }
        case Kind::Action: {
            auto* a = static_cast<QAction*>(o);
            // The hint is read before the caption changes, so explicitHint compares the tool tip
            // with the text it may have been derived from.
            const QString hint = explicitHint(a);
            a->setText(tr(k(o, ".caption"), blank));
            setActionHint(a, tr(k(o, ".hint"), hint));
            break;
        }
        case Kind::WWGrid: // translated by translateWWGrids
        case Kind::None:
            break;
        }
    }
}

void translateWWGrid(const QString& formname, TwwDBGrid* gr)
{
    TTranslator& t = TTranslator::instance();
    if (!gr || t.noTransMode()) return;
    for (int i = 0; i < gr->columnCount(); ++i) {
        const GridColumn c = gr->column(i);
        // The current title is the default, so a column without an entry keeps its title. Grouped
        // grids use DisplayLabel and GroupName keys, while standard grids use Title.Caption.
        gr->setColumnTitle(i, t.getTranslation(formname, gridKey(gr, i, "DisplayLabel"), c.title));
        // Group names are looked up only for columns that have one.
        if (!c.groupName.isEmpty())
            gr->setColumnGroupName(i, t.getTranslation(formname, gridKey(gr, i, "GroupName"), c.groupName));
    }
}

void translateWWGrids(QWidget* f, const QString& alternativeName)
{
    // The translator's mode is checked per grid inside translateWWGrid.
    if (!f) return;
    const QString m = moduleOf(f, alternativeName);
    for (QObject* o : components(f))
        if (kindOf(o) == Kind::WWGrid) translateWWGrid(m, static_cast<TwwDBGrid*>(o));
}

void getTranslationWWGrid(const QString& formname, TwwDBGrid* gr)
{
    if (!gr) return;
    for (int i = 0; i < gr->columnCount(); ++i) {
        const GridColumn c = gr->column(i);
        addTransLation(formname, gridKey(gr, i, "DisplayLabel"), c.title);
        if (!c.groupName.isEmpty()) addTransLation(formname, gridKey(gr, i, "GroupName"), c.groupName);
    }
}

void getTranslationForm(QWidget* f, const QString& alternativeName)
{
    TTranslator& t = TTranslator::instance();
    // Runs only in harvest mode. Elsewhere it records nothing.
    if (!f || !t.addTranslateMode()) return;
    const QString m = moduleOf(f, alternativeName);
    auto rec = [&](const QString& key, const QString& text) { t.addTransLation(m, key, text); };

    if (f->isWindow()) rec(QStringLiteral("caption"), f->windowTitle());
    for (QObject* o : components(f)) {
        switch (kindOf(o)) {
        case Kind::Label:
            // Labels named "...Label..." hold texts set at run time.
            if (!o->objectName().toUpper().contains(QLatin1String("LABEL")))
                rec(k(o, ".caption"), static_cast<QLabel*>(o)->text());
            break;
        case Kind::Memo:
            rec(k(o, ".text"), static_cast<QPlainTextEdit*>(o)->toPlainText());
            break;
        case Kind::Captioned:
            if (auto* g = qobject_cast<QGroupBox*>(o))
                rec(k(o, ".caption"), g->title());
            else
                rec(k(o, ".caption"), static_cast<QAbstractButton*>(o)->text());
            break;
        case Kind::TabSheet: {
            QTabWidget* tw = tabWidgetOfPage(o);
            const int i = tw->indexOf(static_cast<QWidget*>(o));
            rec(k(o, ".caption"), tw->tabText(i));
            rec(k(o, ".hint"), tw->tabToolTip(i));
            break;
        }
        case Kind::MenuItem: {
            auto* menu = static_cast<QMenu*>(o);
            rec(k(o, ".caption"), menu->title());
            // An empty hint is recorded when the menu's tip is only Qt's derived one.
            rec(k(o, ".hint"), explicitHint(menu->menuAction()));
            break;
        }
        case Kind::RadioGroupKind: {
            auto* rg = static_cast<RadioGroup*>(o);
            rec(k(o, ".caption"), rg->title());
            for (int i = 0; i < rg->count(); ++i)
                rec(itemKey(o, i), rg->item(i));
            break;
        }
        case Kind::Combo: {
            auto* cb = static_cast<QComboBox*>(o);
            for (int i = 0; i < cb->count(); ++i)
                rec(itemKey(o, i), cb->itemText(i));
            break;
        }
        case Kind::WWGrid:
            getTranslationWWGrid(m, static_cast<TwwDBGrid*>(o));
            break;
        case Kind::DBGrid: {
            auto* g = static_cast<TDBGrid*>(o);
            for (int i = 0; i < g->columnCount(); ++i)
                rec(gridKey(o, i, "Title.Caption"), g->column(i).title);
            break;
        }
        case Kind::ToolButton:
            rec(k(o, ".caption"), static_cast<QToolButton*>(o)->text());
            break;
        case Kind::Button:
            rec(k(o, ".caption"), static_cast<QPushButton*>(o)->text());
            break;
        case Kind::SpeedButton: {
            auto* b = static_cast<QToolButton*>(o);
            // Matches translateForm: icon-only speed buttons record no caption, but always record
            // a hint, possibly empty.
            if (speedCaptionShown(b->text())) rec(k(o, ".caption"), b->text());
            rec(k(o, ".hint"), b->toolTip());
            break;
        }
        case Kind::Action: {
            auto* a = static_cast<QAction*>(o);
            rec(k(o, ".caption"), a->text());
            rec(k(o, ".hint"), explicitHint(a));
            break;
        }
        case Kind::None:
            break;
        }
    }
}

void translateNewWindow(QWidget* f, const QString& alternativeName, bool translateCombo)
{
    // Harvest comes before translation because translateForm overwrites the design texts that
    // getTranslationForm records.
    if (TTranslator::instance().addTranslateMode()) getTranslationForm(f, alternativeName);
    translateForm(f, alternativeName, translateCombo);
    // Grouped grids are done after the form, as translateForm skips them.
    translateWWGrids(f, alternativeName);
    // Every dialog's title is read whole in the window manager's title bar, in every language.
    if (qobject_cast<QDialog*>(f)) keepWholeTitle(f);
}

} // namespace fennaro
