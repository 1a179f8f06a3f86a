// The register window's commands: the actions, menus and tool bars built from the command table,
// the one function that sets every command's state, and the routing of a command to its page.

#include "MainWindow.h"

#include "BrowserWindow.h"
#include "Config.h"
#include "DataGrid.h"
#include "DesignPageFrame.h"
#include "DomainClasses.h"
#include "ExceptProcessor.h"
#include "Exceptions.h"
#include "ForslistModel.h"
#include "Global.h"
#include "GridCopy.h"
#include "KardexData.h"
#include "MaalparmFrame.h"
#include "MainWindowParts.h"
#include "PageFrames.h"
#include "RadioGroup.h"
#include "RegisterCommands.h"
#include "RegisterDialogs.h"
#include "RegisterPageCommands.h"
#include "RemoteErrors.h"
#include "Roles.h"
#include "Services.h"
#include "SettingsStore.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "TdtmMain.h"
#include "TerminalHooks.h"
#include "TranslateForm.h"
#include "Translation.h"
#include "TreatmentPages.h"
#include "TrialList.h"
#include "WaitWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace fennaro {

// --- menus and tool bars -----------------------------------------------------------------------------

void TfrmMain::buildActions()
{
    // Each entry of the command table becomes one QAction, named and keyed in m_actions by the
    // command's name. Its trigger goes through executeAction, so every command is first saved and
    // checked the same way. Any exception is handed to processCurrentException inside the slot
    // rather than leaving it.
    for (const TCommandDef& c : TRegisterCommands::all()) {
        auto* a = new QAction(QString::fromUtf8(c.caption), this);
        const QString name = QLatin1String(c.name);
        a->setObjectName(name);
        // An empty string in the table means no hint, key or icon. The first character is tested,
        // so each of these fields must point at a string, even an empty one.
        if (*c.hint) a->setToolTip(QString::fromUtf8(c.hint));
        if (*c.shortcut) a->setShortcut(QKeySequence(QLatin1String(c.shortcut)));
        if (*c.icon) a->setIcon(QIcon::fromTheme(QLatin1String(c.icon)));
        a->setProperty("category", QLatin1String(c.category));
        // The table's caption is kept so that a caption a page gives the command can later be put
        // back by updateActions and pageChange.
        m_designCaptions.insert(name, a->text());
        connect(a, &QAction::triggered, this, [this, name] {
            try {
                executeAction(name);
            } catch (...) {
                processCurrentException();
            }
        });
        // A second entry with the same name takes over the key in m_actions, so lookups by name
        // find only the later action.
        m_actions.insert(name, a);
    }
    // The scoped keys belong to no command until a page gives them out.
    for (const QString& key : TRegisterCommands::scopedShortcuts())
        for (QAction* a : std::as_const(m_actions))
            if (a->shortcut() == QKeySequence(key)) a->setShortcut(QKeySequence());
    // Adding the actions to the window itself makes their keys work while the window has focus,
    // including commands that sit in no shown menu or tool bar.
    addActions(m_actions.values());
}

// Menu items follow a small grammar: "-" is a separator, a plain name is that command, and
// "name[a;b;-;c]" is a submenu titled by command name with the listed entries. Names that match no
// action are skipped.
QMenu* TfrmMain::buildPopup(const QString& name)
{
    const TMenuDef* def = TRegisterMenus::find(name);
    auto* menu = new QMenu(this);
    menu->setObjectName(name);
    // An unknown menu name still yields an empty, named menu, so callers never get null.
    if (!def) return menu;
    for (const QString& item : def->items) {
        if (item == QLatin1String("-")) {
            menu->addSeparator();
            continue;
        }
        // For "acX[acA;-;acB]" the bracket sits at index 3: the holder command is "acX", and
        // mid(4) gives "acA;-;acB]".
        const int bracket = int(item.indexOf(u'['));
        if (bracket < 0) {
            if (QAction* a = action(item)) menu->addAction(a);
            continue;
        }
        // An item with a submenu: the item shows its command's caption and holds the sub-items.
        QAction* a = action(item.left(bracket));
        // Without a matching command the submenu falls back to the raw name as its title.
        auto* sub = new QMenu(a ? a->text() : item.left(bracket), menu);
        // The submenu is titled by its command, in the language and wording the command has now.
        // It opens only while its command may run.
        if (a) {
            sub->setEnabled(a->isEnabled());
            // The connection lives only as long as sub, because sub is its context object.
            connect(a, &QAction::changed, sub, [a, sub] {
                sub->setTitle(a->text());
                sub->setEnabled(a->isEnabled());
            });
        }
        // chopped(1) drops the closing bracket. "acA;-;acB]" thus splits into acA, a separator and
        // acB.
        for (const QString& s : item.mid(bracket + 1).chopped(1).split(u';')) {
            if (s == QLatin1String("-"))
                sub->addSeparator();
            else if (QAction* sa = action(s))
                sub->addAction(sa);
        }
        QAction* holder = menu->addMenu(sub);
        // The holder keeps the command's name, so SetEditMenu can find that command again when it
        // copies the submenu.
        holder->setData(item.left(bracket));
    }
    return menu;
}

void TfrmMain::buildMenus()
{
    // Popups are built first because the print button of the tool bar below takes popPrint from
    // m_popups.
    for (const TMenuDef& m : TRegisterMenus::popups())
        m_popups.insert(QLatin1String(m.name), buildPopup(QLatin1String(m.name)));

    QMenuBar* bar = menuBar();
    // Passing the menu's own window flags to setParent keeps it a popup. A plain setParent would
    // reset the flags. The window then owns the menu.
    auto menu = [this, bar](const char* name, const char* title) {
        QMenu* m = bar->addMenu(QString::fromUtf8(title));
        m->setObjectName(QLatin1String(name));
        m->setParent(this, m->windowFlags());
        return m;
    };
    auto add = [this](QMenu* m, const char* name) { m->addAction(action(QLatin1String(name))); };

    QMenu* filer = menu("mniFiler", "&Filer");
    add(filer, "acForsVrt");
    add(filer, "acFsGruppe");
    // The address comes from the server; its item stays hidden as designed.
    QAction* sepInternet = filer->addSeparator();
    // The hidden separator stays in place for the internet item without showing a gap.
    sepInternet->setVisible(false);
    filer->addSeparator();
    add(filer, "acHtAdmin");
    add(filer, "acViewLog");
    filer->addSeparator();
    QMenu* udskriv = filer->addMenu(QStringLiteral("Udskriv"));
    udskriv->setObjectName(QStringLiteral("mniUdskriv"));
    udskriv->menuAction()->setToolTip(QStringLiteral("Udskriv aktuelt forsøg"));
    for (const char* n : {"acPrintRegistreringer", "acPrintRegistreringsskemaer", "-", "acPrintResultat",
                          "acPrintDocumentation", "acPrintLokalberetning", "-", "acRykkerliste"})
        *n == '-' ? (void)udskriv->addSeparator() : add(udskriv, n);
    add(filer, "acTrivelsksEnhederOnGoogleMapsIndevaerendeAar");
    add(filer, "acTrivelsksEnhederOnGoogleMapsForrigeAar");
    filer->addSeparator();
    for (const char* n :
         {"acRefreshData", "acManuelIgangsaetBeregning", "FlytKardexTilAndenTrivelsksenhedAction", "SletKardexAction"})
        add(filer, n);
    filer->addSeparator();
    // The start window's show command is added only when that window and its action both exist;
    // the tool bar below does the same.
    if (frmStartMain && frmStartMain->acShow) filer->addAction(frmStartMain->acShow);
    filer->addSeparator();
    add(filer, "acExit");

    mniEdit = menu("mniEdit", "&Rediger");
    // Opening the edit menu lets the shown page bring its commands up to date.
    connect(mniEdit, &QMenu::aboutToShow, this, [this] { updateActions(); });

    QMenu* settings = menu("mniIndstillinger", "&Indstillinger");
    add(settings, "acBasetidlighed");
    add(settings, "acSetup");
    settings->addSeparator();
    // The language submenu is left empty here.
    mnVaelgSprog = settings->addMenu(QStringLiteral("Vælg sprog"));
    mnVaelgSprog->setObjectName(QStringLiteral("mniVaelgSprog"));

    QMenu* help = menu("mniHjaelp", "&Hjælp");
    add(help, "acHelpTopic");
    add(help, "acHelpContent");
    help->addSeparator();
    add(help, "acKontakt");
    help->addSeparator();
    add(help, "acAbout");

    TestMenu = menu("TestMenu", "Test");
    add(TestMenu, "ShowWebBrowserNowAction");
    add(TestMenu, "TestPluginAction");
    // The plug-in check of the original is not offered: no plug-in exists.

    // The tool bars: commands, then the trial navigator.
    QToolBar* tob = addToolBar(QStringLiteral("tobMain"));
    tob->setObjectName(QStringLiteral("tobMain"));
    tob->setToolButtonStyle(Qt::ToolButtonIconOnly);
    if (frmStartMain && frmStartMain->acShow) tob->addAction(frmStartMain->acShow);
    tob->addSeparator();
    tob->addAction(action(QStringLiteral("acForsVrt")));
    tob->addSeparator();
    // The drop-down belongs to the print button, not to the command: a menu holding the command
    // shows it as a plain item that prints, and the drop-down does not hold itself.
    QAction* print = action(QStringLiteral("acPrint"));
    tob->addAction(print);
    // widgetForAction gives the button that shows acPrint. With MenuButtonPopup a click on the
    // button prints, and its arrow opens popPrint.
    if (auto* printButton = qobject_cast<QToolButton*>(tob->widgetForAction(print))) {
        QMenu* popPrint = m_popups.value(QStringLiteral("popPrint"));
        // The drop-down is named for what it holds (its title is what assistive tools read).
        popPrint->setTitle(QStringLiteral("Udskriv"));
        printButton->setMenu(popPrint);
        printButton->setPopupMode(QToolButton::MenuButtonPopup);
    }
    tob->addSeparator();
    for (const char* n :
         {"acAddNotat", "-", "acRefreshData", "-", "acAdd", "acDelete", "-", "acCopy", "acPaste", "-", "acHtAdmin"})
        *n == '-' ? (void)tob->addSeparator() : tob->addAction(action(QLatin1String(n)));

    QToolBar* nav = addToolBar(QStringLiteral("navKardex"));
    nav->setObjectName(QStringLiteral("navKardex"));
    const struct {
        const char* icon;
        const char* key;
        const char* hint;
    } buttons[] = {{"go-first", "string.navFirst", "Første forsøg"},
                   {"go-previous", "string.navPrior", "Forrige forsøg"},
                   {"go-next", "string.navNext", "Næste forsøg"},
                   {"go-last", "string.navLast", "Sidste forsøg"}};
    // The index i is what moveTrial receives: 0 first, 1 prior, 2 next, anything else last. The
    // order of buttons must match that switch.
    for (int i = 0; i < 4; ++i) {
        QAction* a = nav->addAction(QIcon::fromTheme(QLatin1String(buttons[i].icon)), QString());
        // text() takes a translation key and the built-in wording for it.
        a->setToolTip(text(QLatin1String(buttons[i].key), QString::fromUtf8(buttons[i].hint)));
        connect(a, &QAction::triggered, this, [this, i] {
            try {
                moveTrial(i);
            } catch (...) {
                processCurrentException();
            }
        });
        m_navActions.append(a);
    }
    nav->addSeparator();
    lblHostaarLocked = new QLabel(nav);
    lblHostaarLocked->setObjectName(QStringLiteral("lblHostaarLocked"));
    lblHostaarLocked->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold; padding-left: 8px;"));
    nav->addWidget(lblHostaarLocked);
}

// --- command state -----------------------------------------------------------------------------------

void TfrmMain::setPageCommand(const QString& name, const QString& caption, bool enabled)
{
    // A page records the caption and state it wants for a command, and updateActions applies them.
    // An empty caption means the table's caption. A later call for the same name replaces the
    // earlier one.
    m_pageCommands.insert(name, {caption, enabled});
}

// The session's context is read once. Then each command's visibility and state are decided in a
// fixed order: the page default, the page's own setting, the named rules and the read-only lock
// last. Each later assignment overrides the earlier ones. Afterwards the scoped keys are handed
// out and the trial navigator follows haveTrial.
void TfrmMain::updateActions()
{
    // Nothing is decided before the data module exists.
    if (!m_dtm) return;
    const int page = currentPage();
    const int role = dtmCommon->userrole();
    const QString country = dtmCommon->countryId().toUpper();
    const bool series = seriesMode();
    const bool readOnly = m_dtm->readOnlyState();
    dataset::ClientDataSet* k = m_dtm->cdKardex();
    // A trial counts as present only when the list is open and holds at least one row.
    const bool haveTrial = k->active() && !k->isEmpty();
    const bool ownUnit = m_dtm->tvknr() == dtmCommon->loginTvknr();
    const bool localUser = remote::isLocalUser(role);

    for (const TCommandDef& c : TRegisterCommands::all()) {
        QAction* a = action(QLatin1String(c.name));
        const QString name = QLatin1String(c.name);
        bool visible = true;
        // A command of a page is offered only while its page is shown.
        bool enabled = TRegisterCommands::actsOn(c, page);
        const auto pc = m_pageCommands.constFind(name);
        if (pc != m_pageCommands.constEnd()) {
            enabled = pc->enabled;
            // Only commands the shown page named get their text set here. All other commands keep
            // their current text.
            a->setText(pc->caption.isEmpty() ? m_designCaptions.value(name) : pc->caption);
        }
        if (name == QLatin1String("acHtAdmin") || name == QLatin1String("acViewLog") ||
            name == QLatin1String("acForsVrt") || name == QLatin1String("acFsGruppe"))
            visible = !series;
        // This overrides whatever the page set. dispatch reads the first and last items of
        // cbHostaar, so the command needs the list page and at least one year.
        if (name == QLatin1String("acHtAdmin")) enabled = page == pgList && cbHostaar->count() > 0;
        if (name == QLatin1String("acBasetidlighed")) visible = !series && country == QLatin1String("DK");
        if (name == QLatin1String("acRykkerliste")) {
            visible = country == QLatin1String("DK");
            // A local user may run the reminder list only for their own unit. Other users keep the
            // state worked out above.
            if (localUser) enabled = ownUnit;
        }
        // Another series can be chosen from series mode itself.
        if (name == QLatin1String("acSerieTilstand")) visible = enabled = TTrialList::mayUseSeriesMode(role);
        if (name == QLatin1String("acTilbageTilNormalTilstand")) visible = series;
        if (name == QLatin1String("acMarkOutlier")) visible = remote::roleRights(role).nationalOrigin;
        if (name == QLatin1String("SletKardexAction"))
            visible = TTrialList::sletKardexVisible(m_dtm->tvknr(), dtmCommon->loginTvknr(), m_dtm->userrole());
        if (name == QLatin1String("acTrivelsksEnhederOnGoogleMapsIndevaerendeAar") ||
            name == QLatin1String("acTrivelsksEnhederOnGoogleMapsForrigeAar"))
            visible = registerOverviewMapsVisible(this);
        if (name == QLatin1String("acPreview") || name == QLatin1String("acSearch")) visible = false;
        if (name == QLatin1String("FlytKardexTilAndenTrivelsksenhedAction") ||
            name == QLatin1String("SletKardexAction") || name == QLatin1String("acManuelIgangsaetBeregning"))
            enabled = enabled && haveTrial;
        if (name.startsWith(QLatin1String("StatFane"))) enabled = registerStatistikCommandEnabled(this, name);
        // The read-only lock wins over what the page enabled.
        if (readOnly && TRegisterCommands::isLocked(c)) enabled = false;
        a->setVisible(visible);
        a->setEnabled(enabled);
    }
    // Keys two commands share go to the shown page's own command.
    for (const QString& key : TRegisterCommands::scopedShortcuts()) {
        for (QAction* a : std::as_const(m_actions))
            if (a->shortcut() == QKeySequence(key)) a->setShortcut(QKeySequence());
        const QString owner = TRegisterCommands::scopedShortcutOwner(key, page);
        if (QAction* a = action(owner)) a->setShortcut(QKeySequence(key));
    }
    // The navigator moves within the list, so its buttons need a trial.
    for (QAction* a : std::as_const(m_navActions))
        a->setEnabled(haveTrial);
}

void TfrmMain::clearEditMenu()
{
    mniEdit->clear();
}

// The page's popup entries are placed into the edit menu as the same QAction objects, not copies.
// A command's state and text therefore show alike in both menus. Hidden items and the print
// command are left out.
void TfrmMain::SetEditMenu(QMenu* popMen)
{
    clearEditMenu();
    if (!popMen) return;
    for (QAction* item : popMen->actions()) {
        if (item->isSeparator()) {
            mniEdit->addSeparator();
            continue;
        }
        // Print is recognised either by its caption or by its command name.
        if (!item->isVisible() || item->text() == QLatin1String("Udskriv...") ||
            item->objectName() == QLatin1String("acPrint"))
            continue;
        if (QMenu* sub = item->menu()) {
            // A submenu is rebuilt as a new menu in mniEdit that holds the same sub-actions.
            QMenu* copy = mniEdit->addMenu(item->text());
            for (QAction* s : sub->actions())
                s->isSeparator() ? (void)copy->addSeparator() : copy->addAction(s);
            // The copy opens only while its command may run, as the page's own menu does.
            QAction* held = action(item->data().toString());
            // The holder's data, set by buildPopup, names the command. Items without such data
            // fall back to the holder's own enabled state.
            copy->setEnabled(held ? held->isEnabled() : item->isEnabled());
            if (held)
                connect(held, &QAction::changed, copy, [held, copy] {
                    copy->setTitle(held->text());
                    copy->setEnabled(held->isEnabled());
                });
            continue;
        }
        mniEdit->addAction(item);
    }
}

// --- running a command -------------------------------------------------------------------------------

TTypingPlace::TTypingPlace() : m_widget(QApplication::focusWidget())
{
    // The focused widget is recorded at construction. For a line edit the cursor position is
    // recorded as well.
    if (auto* e = qobject_cast<QLineEdit*>(m_widget.data())) m_cursor = e->cursorPosition();
}

void TTypingPlace::giveBack(const QWidget* window) const
{
    // Focus is given back only when nothing has focus now and the recorded widget still exists in
    // this window, shown and enabled.
    if (!m_widget || QApplication::focusWidget() || m_widget->window() != window || !m_widget->isVisible() ||
        !m_widget->isEnabled())
        return;
    m_widget->setFocus(Qt::OtherFocusReason);
    if (auto* e = qobject_cast<QLineEdit*>(m_widget.data()); e && m_cursor >= 0)
        e->setCursorPosition(std::min(m_cursor, int(e->text().size())));
}

// The order is save, give back focus, then check and dispatch. The page and lock rules of
// updateActions are checked again after the save, so a command is never dispatched on a page it
// does not act on or while locked.
void TfrmMain::executeAction(const QString& name)
{
    const int page = currentPage();
    // The field the command was given from keeps the focus over the save, and so over the command's dialog.
    const TTypingPlace typedIn;
    // Every command saves the shown page first, but three on the measurement page.
    const bool saved = TRegisterCommands::runsWithoutSave(name, page) || validatePageData();
    // Focus is given back before the result is checked, so a failed save also leaves the user in
    // their field.
    typedIn.giveBack(this);
    if (!saved) {
        // A print is made from what is saved: one that cannot be is not left without a word.
        if (name.startsWith(QLatin1String("acPrint")))
            Services::prompt().inform(text(QStringLiteral("string.udskriftIkkeGemt"),
                                           QStringLiteral("Der er ikke udskrevet, fordi ændringerne på siden ikke "
                                                          "er gemt.")));
        return;
    }
    const TCommandDef* def = TRegisterCommands::find(name);
    if (!def || !TRegisterCommands::actsOn(*def, page)) return;
    if (m_dtm->readOnlyState() && TRegisterCommands::isLocked(*def)) return;
    dispatch(name);
}

// Branches are tried in order, and the first match ends the chain. A name that
// runRegisterPageCommand handles never reaches the branches after it. The shown page's frame is
// asked last.
void TfrmMain::dispatch(const QString& name)
{
    const int page = currentPage();
    auto is = [&name](const char* n) { return name == QLatin1String(n); };
    if (is("acExit")) {
        // The close is queued with a zero timer, so the triggered slot returns before the window
        // starts closing.
        QTimer::singleShot(0, this, &QWidget::close);
    } else if (runRegisterPageCommand(this, name)) {
        // A page of the window's own, its small windows and reports.
    } else if (is("acRefreshData")) {
        acRefreshDataExecute();
    } else if (is("acSerieTilstand")) {
        // The search form is created on first use and reused afterwards.
        if (!AvanceretSoegningForm) AvanceretSoegningForm = new TAvanceretSoegningForm(this);
        if (AvanceretSoegningForm->Execute()) SetAvanceretSoegningOn();
    } else if (is("acTilbageTilNormalTilstand")) {
        SetAvanceretSoegningOff();
    } else if (is("FlytKardexTilAndenTrivelsksenhedAction")) {
        flytKardex();
    } else if (is("SletKardexAction")) {
        sletKardex();
    } else if (is("acFsInternet")) {
        openFsInternet();
    } else if (is("acHelpContent")) {
        showHelp(QStringLiteral("index"));
    } else if (is("acHelpTopic")) {
        const QString key = TRegisterCommands::helpKey(page);
        if (!key.isEmpty()) showHelp(key);
    } else if (is("acAbout")) {
        TfrmAbout about(dtmCommon, this);
        runDialog(&about);
    } else if (is("acHtAdmin")) {
        THtListsRequest r;
        // The range runs from the first to the last listed year. updateActions enables this
        // command only when the list holds at least one year.
        r.hostaarfra = cbHostaar->itemText(0);
        r.hostaartil = cbHostaar->itemText(cbHostaar->count() - 1);
        r.HostAar = m_dtm->hostaar();
        r.forsorder = soegForsoegFieldName;
        terminalWindowHooks().showHtLists(this, r);
        if (r.termupdated) SetnewForsoeg(true);
        // The group dataset is closed and reopened so it is read again after the lists were
        // edited.
        m_dtm->cdFsGrupper()->close();
        m_dtm->cdFsGrupper()->open();
    } else if (is("acViewLog")) {
        m_dtm->cdMasterlog()->open();
        // The scope guard closes the log dataset however showLog ends, including by an exception.
        const auto closer = qScopeGuard([this] { m_dtm->cdMasterlog()->close(); });
        terminalWindowHooks().showLog(this);
    } else if (is("acSetup")) {
        const TSettingsResult r =
            terminalWindowHooks().showSettings(this, action(QStringLiteral("acSerieTilstand"))->isEnabled());
        // Only an accepted dialog changes FautoMpOk.
        if (r.ok) FautoMpOk = r.autoMpOk;
    } else if (is("acCopyClipboard") && page == pgList) {
        // The list as text: its titles, then one line per trial with the stored values.
        dataset::ClientDataSet* k = m_dtm->cdKardex();
        // Rows come from the dataset's row count, and each cell comes from the model's field for
        // that column. A column without a field gives empty text.
        QGuiApplication::clipboard()->setText(gridCopyText(*grForslist, k->viewRowCount(), [this, k](int r, int c) {
            const dataset::Field* f = m_model->fieldAt(c);
            return f ? storedText(*k, r, *f) : QString();
        }));
    } else if (is("acManuelIgangsaetBeregning")) {
        // CurrentKardexIdWithSmartAbort beeps and throws EAbort when there is no current trial.
        // The procedure therefore runs only with a real id.
        const int id = CurrentKardexIdWithSmartAbort();
        dtmCommon->ExecStoredProcedure(QStringLiteral("exec pcvl_ManuelBeregnKardex :kardexId"), {id});
    } else if (is("acCut")) {
        // Saving the page was all.
    } else if (is("TestPluginAction")) {
        // This build carries no test plug-in: say so rather than failing quietly.
        Services::prompt().inform(msg(QStringLiteral("string.ingenTestPlugin")));
    } else if (is("ShowWebBrowserNowAction")) {
        IPrintBrowser* browser = Global().KeepPrintBrowserForm();
        // Without a kept browser form the user is told instead.
        if (browser)
            browser->Show();
        else
            Services::prompt().inform(msg(QStringLiteral("string.ingenWebbrowser")));
    } else if (TRegisterFrame* f = frame(page); f && f->runCommand(name)) {
        // The page ran its own command.
    }
    // A command no page runs is disabled where it does not belong: nothing more to do.
}

// The help table is opened on demand and scanned fully without stopping. If several rows match,
// the last one wins. The match ignores case, so "Index" finds a row stored as "index".
void TfrmMain::showHelp(const QString& hlpItem)
{
    dataset::ClientDataSet* h = m_dtm->cdHlpUrls();
    if (!h->active()) h->open();
    QString url;
    for (int r = 0; r < h->viewRowCount(); ++r)
        if (h->textAt(r, h->fieldByName(QStringLiteral("hlpItem")).index(), false)
                .compare(hlpItem, Qt::CaseInsensitive) == 0)
            url = h->textAt(r, h->fieldByName(QStringLiteral("hlpUrl")).index(), false);
    const QUrl u(url);
    std::shared_ptr<IAbstractFactory> factory = Global().AbstractFactory();
    std::shared_ptr<IHelpViewer> viewer = factory ? factory->ProduceHelpViewer() : nullptr;
    // Only web addresses go to the help window, whatever the table holds.
    if (url.isEmpty() || (u.scheme() != QLatin1String("http") && u.scheme() != QLatin1String("https")) || !viewer) {
        Services::prompt().inform(text(QStringLiteral("string.desvaerreingenhjaelp"),
                                       QStringLiteral("Desværre findes der ingen hjælp til emnet")));
        return;
    }
    viewer->ShowHelpUrl(url);
}

void TfrmMain::openFsInternet()
{
    // The link is taken from the server on each call. The checks short-circuit in order, so
    // openUrl is tried only on a valid web address, and its failure shows the same error as a bad
    // address.
    const QString link = dtmCommon->scCommon()->call(QStringLiteral("trivelskLink")).toString();
    const QUrl u(link);
    // Only web addresses are opened, whatever the server sends.
    if (!u.isValid() || (u.scheme() != QLatin1String("http") && u.scheme() != QLatin1String("https")) ||
        !Services::shell().openUrl(u))
        Services::prompt().error(text(QStringLiteral("string.cannotstartie"),
                                      QStringLiteral("Fejl: Kunne ikke starte din internet browser")));
}
} // namespace fennaro
