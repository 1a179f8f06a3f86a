/*
 * The trial-plan window: a tab control whose first page is the plan list, and whose other pages
 * are frames over the current plan, all working on one data module. On the list page the user
 * picks unit, harvest year and subject area, and can filter, sort and search the plans. Each move
 * in the list restarts a 100 ms single-shot timer; when it fires, the window shows the plan's name
 * and state icons and enters the page again. Every action, every page switch and closing first
 * save the current page through validatePageData, and a refused save keeps the user where they
 * were.
 */
#include "TpMain.h"
#include "BrowserWindow.h"
#include "PlainText.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "ClientDataSetModel.h"
#include "DataGrid.h"
#include "EditCommit.h"
#include "ExceptProcessor.h"
#include "Global.h"
#include "RemoteErrors.h"
#include "ReportsFacade.h"
#include "Services.h"
#include "SettingsStore.h"
#include "SharedConnection.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "TdtmTrialPlan.h"
#include "TpBasicTreatmentsPage.h"
#include "TpBasisPages.h"
#include "TpDialogs.h"
#include "TpFrames.h"
#include "TpGrid.h"
#include "TpMeasurementPage.h"
#include "TpMessageKeys.h"
#include "TpPlanOps.h"
#include "TpPlanret.h"
#include "TpTextPages.h"
#include "TpTrialTreatmentsPage.h"
#include "TranslateForm.h"
#include "TypedDate.h"
#include "WaitWindow.h"
#include "WindowPlacement.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWindow>

#include <utility>

namespace fennaro {

// The one open window, used by the page helpers. The destructor clears it only when it still
// points to this window.
TfrmTpMain* frmTpMain = nullptr;

namespace {
// A page scrolls where the window is smaller than its fields, so the window fits small screens.
QWidget* scrolled(QWidget* page)
{
    // With widgetResizable the page fills the area, and scroll bars show only when the area is
    // smaller than the page's minimum size.
    auto* area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(page);
    return area;
}

const QString kSetup = QStringLiteral("TpSetup");
constexpr int kMaxTitleWidth = 420; // the plan list's title column
const QString kModule = QStringLiteral("frmTpMain");
// The busy cursor while the page is saved or the list reopened.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::BusyCursor)); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};
// Actions whose category is in this list stay disabled while the data module is read-only,
// whatever state a page asks for (see enableAction and tvkNrLockActions). Navigator, Filer, View,
// Help and Skitse are not in it, so a reader can still move between plans and print.
const QStringList kLockedCategories = {
    QStringLiteral("Rediger"),  QStringLiteral("Edit"),      QStringLiteral("Liste"),  QStringLiteral("Maaltid"),
    QStringLiteral("Maalparm"), QStringLiteral("Maalinger"), QStringLiteral("Forsbeh")};
} // namespace

TfrmTpMain::TfrmTpMain(QWidget* parent) : TModuleWindow(kModule, parent)
{
    frmTpMain = this;
    // The window uses the shared data module when one exists, and otherwise makes its own.
    if (!dtmTrialPlan)
        m_dtm = new TdtmTrialPlan(nullptr);
    else
        m_dtm = dtmTrialPlan;
    m_dtm->connectTrialPlan();
    // TpPlanOps is given a reference to the data module, which must therefore outlive it. The
    // callbacks below are set before any list scroll can happen.
    m_ops = std::make_unique<TpPlanOps>(*m_dtm);
    // Leaving a plan stops the timer, so during a quick run of moves only the plan the cursor
    // stops on is shown and entered.
    m_dtm->OnTpListBeforeScroll = [this] {
        // A changed approved plan gets its change note before another plan becomes current.
        m_dtm->addDueChangeNote();
        tmNextTp->stop();
    };
    m_dtm->onAddPlanretGodkendt = [this] { addPlanret(true); };
    // Each scroll restarts the single-shot timer, so nextTpTimer runs 100 ms after the last move.
    m_dtm->OnTpListAfterScroll = [this] { tmNextTp->start(); };
    m_dtm->onShowMessage = [this](const QString& m) { setMessage(m); };
    // Before the module saves on its own, the text still in the focused editor is committed
    // without prompts. The module gets the result of that commit.
    m_dtm->beforeAutoSave = [this] { return commitFocusedEditorQuietly(this); };
    m_dtm->onReadOnlyChanged = [this](bool on) { onReadOnlyChanged(on); };

    // An application-wide filter lets eventFilter see the key and tab-bar events of every widget
    // before they arrive. It uses them to clear the status message and to commit typing before a
    // page switch.
    qApp->installEventFilter(this); // the window previews keys
    tmNextTp = new QTimer(this);
    tmNextTp->setObjectName(QStringLiteral("tmNextTp"));
    tmNextTp->setInterval(100);
    tmNextTp->setSingleShot(true);
    connect(tmNextTp, &QTimer::timeout, this, [this] { runGuarded([this] { nextTpTimer(); }); });
    // Each time the register's window becomes active, the pickers opened here go.
    m_registerActivated = connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focused) {
        // A focus change to no window, such as the application losing focus, is ignored. The
        // pickers go only when the newly focused window belongs to a top-level widget named
        // frmMain.
        if (!focused) return;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("frmMain") && w->windowHandle() == focused) releaseNormDialogs();
    });
    // The last focused widget inside the list page is remembered, so enterPage can give it the
    // focus back when the user returns from another page.
    m_listFocusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && m_page == TpPage::List && pgcMain && pgcMain->widget(int(TpPage::List))->isAncestorOf(now))
            m_listFocus = now;
    });

    buildActions();
    buildMenus();

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    auto* head = new QHBoxLayout;
    pnTpName = new QLabel(central);
    QFont bold = pnTpName->font();
    bold.setBold(true);
    pnTpName->setFont(bold);
    showPersonsText(pnTpName); // the plan's title as typed, never wider than the window
    head->addWidget(pnTpName, 1);
    // The plan's id, for support, only with the "showid" switch.
    dbtPlanid_id = new QLabel(central);
    dbtPlanid_id->setObjectName(QStringLiteral("dbtPlanid_id"));
    dbtPlanid_id->setVisible(dtmCommon && dtmCommon->showid());
    head->addWidget(dbtPlanid_id);
    // Each state icon also keeps its pixmap in the statePixmap property, so the picture can be set
    // again after translateNewWindow. Every icon starts hidden until nextTpTimer knows the plan's
    // state.
    auto icon = [central, head](const char* name, const char* theme, QStyle::StandardPixmap fallback) {
        auto* l = new QLabel(central);
        l->setObjectName(QLatin1String(name));
        const QIcon i = QIcon::fromTheme(QLatin1String(theme), central->style()->standardIcon(fallback));
        l->setPixmap(i.pixmap(20, 20));
        l->setProperty("statePixmap", i.pixmap(20, 20));
        l->hide();
        head->addWidget(l);
        return l;
    };
    imPlanGodkendt = icon("imPlanGodkendt", "emblem-default", QStyle::SP_DialogApplyButton);
    imFsExists = icon("imFsExists", "document-new", QStyle::SP_FileIcon);
    imFleraarigPlan = icon("imFleraarigPlan", "view-calendar", QStyle::SP_BrowserReload);
    // The name row is as high with a plan's icons as without: the pages stay put when they come and go.
    pnTpName->setMinimumHeight(std::max(imPlanGodkendt->sizeHint().height(), pnTpName->sizeHint().height()));
    lblReadOnly = new QLabel(central);
    lblReadOnly->setObjectName(QStringLiteral("lblReadOnly"));
    QPalette red = lblReadOnly->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    lblReadOnly->setPalette(red);
    lblReadOnly->hide();
    head->addWidget(lblReadOnly);
    layout->addLayout(head);

    pgcMain = new QTabWidget(central);
    pgcMain->setObjectName(QStringLiteral("pgcMain"));
    buildPages();
    layout->addWidget(pgcMain, 1);
    setCentralWidget(central);
    connect(pgcMain, &QTabWidget::currentChanged, this, [this](int i) { onPageChanged(i); });

    // Three status fields with minimum widths of 280, 110 and 50 pixels; only the first stretches.
    // Field 0 holds the messages of setMessage, and field 2 holds the window size when showid is
    // on.
    for (int w : {280, 110, 50}) {
        auto* l = new QLabel(this);
        l->setMinimumWidth(w);
        statusBar()->addWidget(l, w == 280 ? 1 : 0);
        m_status.append(l);
    }

    translateNewWindow(this, QString(), false);
    registerTpMessageKeys(); // the messages too, in the "translate" mode
    // The state icons are pictures with a hint, not captions.
    for (QLabel* l : {imPlanGodkendt, imFsExists, imFleraarigPlan}) {
        const QPixmap pm = l->property("statePixmap").value<QPixmap>();
        l->setPixmap(pm);
    }
    lblReadOnly->setText(text(QStringLiteral("string.onlyReadAccess"), QStringLiteral("Du har kun læseadgang")));
    pnTpName->clear();
    // This wait cursor stays until showEvent sets the arrow cursor back, after the first list has
    // been opened.
    setScreenCursor(Qt::WaitCursor);
    // Only the unit combo is filled here. The list itself opens in showEvent, through
    // setFagomraaderTabs and restoreSelection.
    runGuarded([this] { fillUnits(); });
    pgcMain->setCurrentIndex(int(TpPage::List));
    resize(800, 600);
}

TfrmTpMain::~TfrmTpMain()
{
    disconnect(m_registerActivated); // the window's own widgets go below and move the focus
    disconnect(m_listFocusWatch);
    qApp->removeEventFilter(this); // and may still see keys
    tmNextTp->stop();
    // The pages, their models and editors look at the data module's datasets: they go first.
    delete takeCentralWidget();
    // The list model shows a dataset of the data module, so it is deleted before the module.
    delete m_listModel;
    m_listModel = nullptr;
    if (m_dtm) {
        delete m_dtm;
    }
    if (frmTpMain == this) frmTpMain = nullptr;
}

QString TfrmTpMain::text(const QString& key, const QString& def) const
{
    return dtmCommon ? dtmCommon->getTranslation(kModule, key, def) : def;
}

QAction* TfrmTpMain::makeAction(const char* name, const QString& caption, const QString& category,
                                void (TfrmTpMain::*run)(), const QKeySequence& shortcut, const QString& hint)
{
    // Every action is owned by the window and added to it, so its shortcut works anywhere in the
    // window. It is listed by name for action() and in creation order for tvkNrLockActions. The
    // category property is what read-only locking checks.
    auto* a = new QAction(caption, this);
    a->setObjectName(QLatin1String(name));
    a->setProperty("category", category);
    if (!shortcut.isEmpty()) {
        a->setShortcut(shortcut);
        a->setShortcutContext(Qt::WindowShortcut);
    }
    if (!hint.isEmpty()) a->setToolTip(hint);
    addAction(a);
    m_actions.insert(a->objectName(), a);
    m_actionOrder.append(a);
    const QString n = a->objectName();
    // The name is captured by value, so an action without its own method can still be handed to
    // the page by name.
    connect(a, &QAction::triggered, this, [this, n, run] {
        runGuarded([this, n, run] {
            // Every action saves the page first; a page that cannot be saved drops the action.
            // Leaving the window asks about the changes itself.
            if (run != &TfrmTpMain::acExitExecute && !validatePageData()) return;
            // run is null for the page's own commands, such as acCut, acSelectAll and the
            // measurement-time and treatment commands. These go to runPageCommand under the
            // action's object name, and the frame decides whether it offers them.
            if (run)
                (this->*run)();
            else
                runPageCommand(n);
        });
    });
    return a;
}

void TfrmTpMain::buildActions()
{
    // Without a command of its own an action is the active page's, run by its name.
    using W = TfrmTpMain;
    // These category strings are compared with kLockedCategories: the Rediger, Maaltid and Forsbeh
    // commands go grey in read-only mode. An empty category (copy to clipboard, filter, remove
    // filter) is never locked.
    const QString red = QStringLiteral("Rediger"), mt = QStringLiteral("Maaltid"), fb = QStringLiteral("Forsbeh");
    auto* add =
        makeAction("acAdd", QStringLiteral("Tilføj"), red, &W::acAddExecute, QKeySequence(Qt::CTRL | Qt::Key_O));
    add->setIcon(QIcon::fromTheme(QStringLiteral("list-add")));
    auto* del =
        makeAction("acDelete", QStringLiteral("Slet"), red, &W::acDeleteExecute, QKeySequence(Qt::CTRL | Qt::Key_S));
    del->setIcon(QIcon::fromTheme(QStringLiteral("list-remove")));
    makeAction("acCut", QStringLiteral("Klip"), red, nullptr, QKeySequence(Qt::CTRL | Qt::Key_X));
    auto* copy =
        makeAction("acCopy", QStringLiteral("Kopier"), red, &W::acCopyExecute, QKeySequence(Qt::CTRL | Qt::Key_C));
    copy->setIcon(QIcon::fromTheme(QStringLiteral("edit-copy")));
    auto* paste =
        makeAction("acPaste", QStringLiteral("Indsæt"), red, &W::acPasteExecute, QKeySequence(Qt::CTRL | Qt::Key_V));
    paste->setIcon(QIcon::fromTheme(QStringLiteral("edit-paste")));
    makeAction("acPasteButtom", QStringLiteral("Indsæt nederst"), red);
    makeAction("acSelectAll", QStringLiteral("Vælg alle"), red, nullptr, QKeySequence(Qt::CTRL | Qt::Key_A));
    makeAction("acEditPlanret", QStringLiteral("Rediger ændringsnotat"), red);
    makeAction("acAddMaaltid", QStringLiteral("Opret måletid"), mt);
    makeAction("acDeleteMaaltid", QStringLiteral("Slet måletid"), mt);
    makeAction("acCutMaaltid", QStringLiteral("Klip måletid"), mt);
    makeAction("acCopyMaaltid", QStringLiteral("Kopier måletid"), mt);
    makeAction("acPasteMaaltid", QStringLiteral("Indsæt måletid"), mt);
    makeAction("acPasteButtomMaaltid", QStringLiteral("Indsæt måletid nederst"), mt);
    makeAction("acAddForsdos", QStringLiteral("Tilføj behandling"), fb, nullptr, QKeySequence(Qt::CTRL | Qt::Key_T));
    makeAction("acDeleteForsdos", QStringLiteral("Slet behandling"), fb, nullptr,
               QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T));
    makeAction("acAddSekmid", QStringLiteral("Tilføj specifikation af behandling"), fb, nullptr,
               QKeySequence(Qt::CTRL | Qt::Key_E));
    makeAction("acDeleteSekmid", QStringLiteral("Slet specifikation af behandling"), fb, nullptr,
               QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    makeAction("acEditFakbet", QStringLiteral("Rediger faktorbetegnelser"), fb);
    makeAction("acSortImport", QStringLiteral("Import af sorter (sortssamarbejde)"), fb);
    makeAction("acAcceptPlan", QStringLiteral("Godkend forsøgsplan"), QStringLiteral("Liste"), &W::acAcceptPlanExecute);
    makeAction("acForlaengPlan", QStringLiteral("Forlæng planen"), QStringLiteral("Liste"), &W::acForlaengPlanExecute);
    makeAction("acViewSkitse", QStringLiteral("Vis skitse"), QStringLiteral("Skitse"));
    makeAction("acSkiftMellemTraeOgGrid", QStringLiteral("Skift mellem trae og liste"), QStringLiteral("Maalparm"),
               nullptr, QKeySequence(Qt::Key_F6));
    // Copying the measurement grid changes nothing: readers may too.
    makeAction("acCopyToClipboard", QStringLiteral("Kopier til klippebord"), QString());
    makeAction("acFilter", QStringLiteral("Filtrér"), QString(), &W::acFilterExecute);
    makeAction("acRemFilter", QStringLiteral("Fjern filter"), QString(), &W::acRemFilterExecute);
    auto* print = makeAction("acPrint", QStringLiteral("Udskriv..."), QStringLiteral("Filer"), &W::acPrintExecute, {},
                             QStringLiteral("Udskriv aktuelt emne"));
    print->setIcon(QIcon::fromTheme(QStringLiteral("document-print")));
    auto* refresh = makeAction("acRefreshData", QStringLiteral("Opdater sidens data"), QStringLiteral("View"),
                               &W::acRefreshDataExecute, QKeySequence(Qt::Key_F5));
    refresh->setIcon(QIcon::fromTheme(QStringLiteral("view-refresh")));
    makeAction("acExit", QStringLiteral("Afslut"), QStringLiteral("Filer"), &W::acExitExecute);
    makeAction("acAbout", QStringLiteral("Programinformation..."), QStringLiteral("Help"), &W::acAboutExecute);
    // The four navigator actions move the list's cursor through moveInList. Their Navigator
    // category is not locked.
    const struct {
        const char* name;
        const char* caption;
        const char* icon;
        void (TfrmTpMain::*run)();
    } nav[] = {{"acFirst", "Første forsøg", "go-first", &W::acFirstExecute},
               {"acPrior", "Forrige forsøg", "go-previous", &W::acPriorExecute},
               {"acNext", "Næste forsøg", "go-next", &W::acNextExecute},
               {"acLast", "Sidste forsøg", "go-last", &W::acLastExecute}};
    for (const auto& n : nav)
        makeAction(n.name, QString::fromUtf8(n.caption), QStringLiteral("Navigator"), n.run)
            ->setIcon(QIcon::fromTheme(QLatin1String(n.icon)));
}

void TfrmTpMain::buildMenus()
{
    // Without a desktop icon theme the tool bar would show its captions and overflow: the style's pictures stand in.
    const std::pair<const char*, QStyle::StandardPixmap> fallbacks[] = {{"acAdd", QStyle::SP_FileIcon},
                                                                        {"acDelete", QStyle::SP_TrashIcon},
                                                                        {"acCopy", QStyle::SP_FileDialogContentsView},
                                                                        {"acPaste", QStyle::SP_DialogOpenButton},
                                                                        {"acPrint", QStyle::SP_FileDialogDetailedView},
                                                                        {"acRefreshData", QStyle::SP_BrowserReload},
                                                                        {"acFirst", QStyle::SP_MediaSkipBackward},
                                                                        {"acPrior", QStyle::SP_MediaSeekBackward},
                                                                        {"acNext", QStyle::SP_MediaSeekForward},
                                                                        {"acLast", QStyle::SP_MediaSkipForward}};
    // Only an action without a theme icon gets the style's picture; a theme icon set in
    // buildActions stays.
    for (const auto& [name, pixmap] : fallbacks)
        if (QAction* a = action(QLatin1String(name)); a && a->icon().isNull())
            a->setIcon(style()->standardIcon(pixmap));
    QMenu* filer = menuBar()->addMenu(QStringLiteral("Filer"));
    filer->setObjectName(QStringLiteral("mnuFiler"));
    filer->addAction(action(QStringLiteral("acPrint")));
    // The launcher's show action is in the file menu and the tool bar only when the start window
    // exists.
    if (frmStartMain) filer->addAction(frmStartMain->acShow);
    filer->addSeparator();
    filer->addAction(action(QStringLiteral("acExit")));
    mnuRediger = menuBar()->addMenu(QStringLiteral("Rediger"));
    mnuRediger->setObjectName(QStringLiteral("mnuRediger"));
    QMenu* settings = menuBar()->addMenu(QStringLiteral("Indstillinger"));
    settings->setObjectName(QStringLiteral("mnuIndstillinger"));
    mnuVaelgSprog = settings->addMenu(QStringLiteral("Vælg sprog"));
    mnuVaelgSprog->setObjectName(QStringLiteral("mnuVaelgSprog"));
    QMenu* help = menuBar()->addMenu(QStringLiteral("Hjælp"));
    help->setObjectName(QStringLiteral("mnuHjaelp"));
    // Help runs without saving the page, like the register's.
    auto* helpTopic =
        new QAction(QIcon::fromTheme(QStringLiteral("help-browser")), QStringLiteral("Hjælp til emne"), this);
    helpTopic->setObjectName(QStringLiteral("acHelpTopic"));
    helpTopic->setShortcut(QKeySequence::HelpContents);
    helpTopic->setShortcutContext(Qt::WindowShortcut);
    addAction(helpTopic);
    connect(helpTopic, &QAction::triggered, this, [] { showHelpTopic(QStringLiteral("tpmain")); });
    help->addAction(helpTopic);
    help->addAction(action(QStringLiteral("acAbout")));

    auto* tb = addToolBar(QStringLiteral("Værktøjslinje"));
    tb->setMovable(false);
    tb->setToolButtonStyle(Qt::ToolButtonIconOnly);
    if (frmStartMain) tb->addAction(frmStartMain->acShow);
    // A null entry in the list stands for a separator.
    for (const char* a :
         std::initializer_list<const char*>{"acPrint", "acRefreshData", nullptr, "acAdd", "acDelete", "acCopy",
                                            "acPaste", nullptr, "acFirst", "acPrior", "acNext", "acLast"})
        a ? (void)tb->addAction(action(QLatin1String(a))) : (void)tb->addSeparator();
}

QWidget* TfrmTpMain::buildListPage()
{
    auto* w = new QWidget;
    auto* layout = new QVBoxLayout(w);
    auto* top = new QHBoxLayout;
    auto* grpTvk = new QGroupBox(QStringLiteral("Trivelsksenhed og høstår "), w);
    grpTvk->setObjectName(QStringLiteral("grpTvkHostaar"));
    auto* tl = new QHBoxLayout(grpTvk);
    auto* lblTvk = new QLabel(QStringLiteral("Trivelsksenhed:"), grpTvk);
    lblTvk->setObjectName(QStringLiteral("lblTvkNr"));
    cbTvkNr = new QComboBox(grpTvk);
    cbTvkNr->setObjectName(QStringLiteral("cbTvkNr"));
    cbTvkNr->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    lblTvk->setBuddy(cbTvkNr);
    auto* lblHost = new QLabel(QStringLiteral("Høstår:"), grpTvk);
    lblHost->setObjectName(QStringLiteral("lblHostaar"));
    cbHostaar = new QComboBox(grpTvk);
    cbHostaar->setObjectName(QStringLiteral("cbHostaar"));
    lblHost->setBuddy(cbHostaar);
    tl->addWidget(lblTvk);
    tl->addWidget(cbTvkNr, 1);
    tl->addWidget(lblHost);
    tl->addWidget(cbHostaar);
    top->addWidget(grpTvk, 2);
    auto* grpSoeg = new QGroupBox(QStringLiteral("Søg efter"), w);
    grpSoeg->setObjectName(QStringLiteral("grpSoeg"));
    auto* sl = new QHBoxLayout(grpSoeg);
    lblSoegFelt = new QLabel(QStringLiteral("Plannr"), grpSoeg);
    lblSoegFelt->setObjectName(QStringLiteral("lblSoegFelt"));
    edtSoeg = new QLineEdit(grpSoeg);
    edtSoeg->setObjectName(QStringLiteral("edtSoeg"));
    edtSoeg->setClearButtonEnabled(true);
    lblSoegFelt->setBuddy(edtSoeg);
    sl->addWidget(lblSoegFelt);
    sl->addWidget(edtSoeg, 1);
    top->addWidget(grpSoeg, 1);
    layout->addLayout(top);

    pgcFagomraade = new QTabBar(w);
    pgcFagomraade->setObjectName(QStringLiteral("pgcFagomraade"));
    pgcFagomraade->setExpanding(false);
    layout->addWidget(pgcFagomraade);

    grTpList = new TDBGrid(w);
    grTpList->setObjectName(QStringLiteral("grTpList"));
    grTpList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grTpList->setSelectionBehavior(QAbstractItemView::SelectRows);
    grTpList->setSelectionMode(QAbstractItemView::SingleSelection);
    grTpList->setContextMenuPolicy(Qt::CustomContextMenu);
    grTpList->horizontalHeader()->setSectionsClickable(true);
    // The list grid shows the plan list dataset of the data module through this model. The window
    // owns the model, but the destructor deletes it explicitly, before the module.
    m_listModel = new dataset::ClientDataSetModel(m_dtm->cdTplist(), this);
    grTpList->setSourceModel(m_listModel);
    grTpList->setColumns({{QStringLiteral("plannr"), QStringLiteral("Plan nummer"), {}, true},
                          {QStringLiteral("titel"), QStringLiteral("Titel"), {}, true},
                          {QStringLiteral("afgrbet"), QStringLiteral("Afgrøde"), {}, true},
                          {QStringLiteral("godkendt"), QStringLiteral("Godkendt"), {}, true},
                          {QStringLiteral("forddato"), QStringLiteral("Fordelt"), {}, true},
                          {QStringLiteral("globdato"), QStringLiteral("Ændret"), {}, true}});
    grTpList->horizontalHeader()->setStretchLastSection(false);
    // A value stays on one line (a new approval's date carries its time): its column widens to it.
    grTpList->setWordWrap(false);
    // The widening listens to the model the grid shows, not to m_listModel. Every reset, layout
    // change or data change can therefore widen a column for new contents.
    QAbstractItemModel* shown = grTpList->model();
    connect(shown, &QAbstractItemModel::modelReset, this, [this] { fitListColumns(); });
    connect(shown, &QAbstractItemModel::layoutChanged, this, [this] { fitListColumns(); });
    connect(shown, &QAbstractItemModel::dataChanged, this, [this] { fitListColumns(); });
    // A click in the list moves the plan list's cursor. A move the dataset refuses puts the grid
    // back on the current plan.
    linkGridToDataSet(grTpList, m_dtm->cdTplist());
    layout->addWidget(grTpList, 1);

    popTpList = new QMenu(w);
    popTpList->setObjectName(QStringLiteral("popTpList"));
    // The list's popup holds the filter, plan and approval commands and print. A null entry is a
    // separator. This is also the menu SetEditMenu mirrors on plan-command pages.
    for (const char* a :
         std::initializer_list<const char*>{"acFilter", "acRemFilter", nullptr, "acAdd", "acDelete", "acCopy",
                                            "acPaste", nullptr, "acAcceptPlan", "acForlaengPlan", nullptr, "acPrint"})
        a ? (void)popTpList->addAction(action(QLatin1String(a))) : (void)popTpList->addSeparator();
    connect(grTpList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { popTpList->popup(grTpList->viewport()->mapToGlobal(p)); });

    // activated fires only on the user's choice, not on setCurrentIndex, so restoreSelection does
    // not come here. The plan being left is stamped and gets its due change note first. Then the
    // years are reloaded for the new unit, with the year shown passed in for the choice.
    connect(cbTvkNr, &QComboBox::activated, this, [this](int) {
        runGuarded([this] {
            leavePlanList();
            ChangeTvknr(cbTvkNr->currentData().toInt(), cbHostaar->currentText());
        });
    });
    connect(cbHostaar, &QComboBox::activated, this, [this](int) {
        runGuarded([this] {
            leavePlanList();
            ChangeHostaar(cbHostaar->currentText());
        });
    });
    // Every way of changing the tab (a click, the arrow keys, the wheel) lists its area.
    connect(pgcFagomraade, &QTabBar::currentChanged, this, [this](int i) {
        // The index is -1 when no tab is left. setFagomraaderTabs blocks the signals while it
        // rebuilds the tabs, so a rebuild lists nothing.
        if (i >= 0) runGuarded([this, i] { fagomraadeTabChanged(i); });
    });
    // textEdited fires only on typing, not on setText. The search runs on the field the list was
    // last sorted by.
    connect(edtSoeg, &QLineEdit::textEdited, this,
            [this](const QString& t) { runGuarded([this, t] { m_dtm->searchList(t, m_sortField); }); });
    connect(grTpList->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { sortByColumn(c); });
    return w;
}

void TfrmTpMain::buildPages()
{
    // Pages are added in the order of TpPage, so a tab's index equals its enum value. The assert
    // checks this, and onPageChanged, enterPage and the failed-switch rollback rely on it.
    const auto add = [this](TpPage page, QWidget* w, const char* tab, const char* caption) {
        w->setObjectName(QLatin1String(tab));
        pgcMain->addTab(w, QString::fromUtf8(caption));
        Q_ASSERT(pgcMain->count() == int(page) + 1);
    };
    add(TpPage::List, buildListPage(), "tabFtPlanList", "Forsøgsplaner");
    // Each frame sits without margins in a sheet that scrolls where the window is smaller than its fields.
    const auto framePage = [this, add](TpPage page, const char* tab, const char* caption,
                                       const std::function<TTpPageFrame*(QWidget*)>& make) {
        auto* holder = new QWidget;
        auto* l = new QVBoxLayout(holder);
        l->setContentsMargins(0, 0, 0, 0);
        TTpPageFrame* f = make(holder);
        l->addWidget(f);
        // frame() looks up the frame itself, kept by page; the tab holds only the scroll area
        // around it.
        m_frames.insert(page, f);
        add(page, scrolled(holder), tab, caption);
    };
    framePage(TpPage::Basis, "tabTpBases", "Basis oplysninger", [this](QWidget* holder) {
        auto* basis = new TframeBasis(*m_ops, holder);
        // The basis page saves through the window, and a changed title updates the plan name shown
        // above the pages.
        basis->validatePageData = [this] { return validatePageData(); };
        basis->afterTitleChanged = [this] { showPlanName(); };
        return basis;
    });
    framePage(TpPage::Design, "tabDesign", "Forsøgsdesign", [this](QWidget* holder) {
        frDesign = new TframeTpDesign(*m_ops, holder);
        frDesign->validatePageData = [this] { return validatePageData(); };
        // A change on the design page marks the plan record as changed. validatePageData also sets
        // this flag.
        frDesign->planidChanged = [this] { planidChanged = true; };
        // After the design changes, the basis page rebuilds its calculation-model combo. findChild
        // searches all descendants, so it finds the basis frame in its own tab.
        frDesign->reInitBeregningsModel = [this] {
            if (auto* b = findChild<TframeBasis*>()) b->ReInitBeregningsModelComboBox();
        };
        return frDesign;
    });
    framePage(TpPage::Grundbeh, "tabGrundbeh", "Grundbeh",
              [this](QWidget* holder) { return new TframeGrundbehp(*m_dtm, holder); });
    framePage(TpPage::Forsbeh, "tabTreatements", "Forsøgsbehandlinger",
              [this](QWidget* holder) { return new TframeForsbehp(*m_dtm, holder); });
    framePage(TpPage::Maalparm, "tabObservations", "Måleparametre",
              [this](QWidget* holder) { return new TframeMaalparmP(*m_dtm, holder); });
    framePage(TpPage::Valgtxt, "tabTexts", "Tekstafsnit",
              [this](QWidget* holder) { return new TframeValgtxt(*m_dtm, holder); });
    framePage(TpPage::Skitse, "tabSkitse", "Skitser",
              [this](QWidget* holder) { return new TframeSkitser(*m_dtm, holder); });
    framePage(TpPage::Planret, "tabPlanret", "Rettelser", [this](QWidget* holder) {
        frPlanret = new TframePlanret(*m_ops, holder);
        // The change-note page's popup gets the window's shared add and delete actions and the
        // edit-note action. enterPage mirrors this popup in the edit menu.
        for (const char* a : std::initializer_list<const char*>{"acAdd", "acDelete", nullptr, "acEditPlanret"})
            a ? (void)frPlanret->m_popup->addAction(action(QLatin1String(a)))
              : (void)frPlanret->m_popup->addSeparator();
        frPlanret->setActionEnabledDisabled = [this] { setPlanretActions(); };
        return frPlanret;
    });
}

// --- unit, year and subject area ------------------------------------------------------------

void TfrmTpMain::leavePlanList()
{
    // Only a changed plan that is still current gets its date stamp. Clearing the flag makes sure
    // the stamp is written once.
    if (m_dtm->tpChanged && m_dtm->hasCurrentPlan()) {
        m_dtm->updateGlobDato(m_dtm->currentListId());
        m_dtm->tpChanged = false;
    }
    // A changed approved plan gets its note before the unit or year changes.
    m_dtm->addDueChangeNote();
}

void TfrmTpMain::fagomraadeTabChanged(int index)
{
    const int area = pgcFagomraade->tabData(index).toInt();
    // Choosing the area already listed does nothing while the list is open; a closed list is
    // opened even for the same area.
    if (area == m_dtm->fagomr() && m_dtm->cdTplist()->active()) return;
    // As every command: the page is saved first, then the plan left gets its stamp and a due change
    // note while it is still current. A save that fails keeps the area shown.
    bool ok = false;
    try {
        ok = validatePageData();
        if (ok) leavePlanList();
    } catch (...) {
        ok = false;
        processCurrentException();
    }
    // After a failed save, the tab of the listed area is shown again with its signals blocked, so
    // no listing runs.
    if (!ok) {
        showFagomraadeTab(m_dtm->fagomr());
        return;
    }
    WaitCursor wait;
    ChangeFagomraade(area);
}

void TfrmTpMain::showFagomraadeTab(int area)
{
    const QSignalBlocker quiet(pgcFagomraade); // shows the area, lists nothing
    // If two tabs carry the same area, the last match wins. No match leaves the current tab as it
    // is.
    for (int i = 0; i < pgcFagomraade->count(); ++i)
        if (pgcFagomraade->tabData(i).toInt() == area) pgcFagomraade->setCurrentIndex(i);
}

void TfrmTpMain::fillUnits()
{
    cbTvkNr->clear();
    // Each item shows "number, text" and keeps the number as its data. trimmed drops the space
    // left when the text is empty: number 12 with empty text shows "12,".
    for (const TpChoice& c : m_dtm->trivelsksEnheder())
        cbTvkNr->addItem(QStringLiteral("%1, %2").arg(c.number).arg(c.text).trimmed(), c.number);
}

void TfrmTpMain::setFagomraaderTabs()
{
    const QSignalBlocker quiet(pgcFagomraade); // the tabs are made, the list is opened by the choice
    while (pgcFagomraade->count() > 0)
        pgcFagomraade->removeTab(0);
    for (const TpChoice& c : m_dtm->fagomraader()) {
        const int i = pgcFagomraade->addTab(c.text);
        // The tab's data is the area number; fagomraadeTabChanged, ChangeHostaar and
        // showFagomraadeTab read it.
        pgcFagomraade->setTabData(i, c.number);
    }
}

void TfrmTpMain::ChangeTvknr(int tvknr, const QString& hostaar)
{
    WaitCursor wait;
    // The module switches to the unit and returns its harvest years, which replace the combo's
    // items.
    const QStringList years = m_dtm->ChangeTvknr(tvknr);
    cbHostaar->clear();
    cbHostaar->addItems(years);
    const QString current = QString::number(QDate::currentDate().year());
    // chooseYear picks among the unit's years, given the year asked for and this calendar year.
    // findText gives -1 when the chosen text is not an item, which leaves the combo without a
    // current item.
    const QString chosen = TdtmTrialPlan::chooseYear(years, hostaar, current);
    cbHostaar->setCurrentIndex(cbHostaar->findText(chosen));
    // With nothing chosen, the calendar year is used, so the list always opens for some year.
    ChangeHostaar(cbHostaar->currentText().isEmpty() ? current : cbHostaar->currentText());
}

void TfrmTpMain::ChangeHostaar(const QString& hostaar)
{
    m_dtm->ChangeHostaar(hostaar);
    // The area of the current tab stays. With no tabs, area 0 is used.
    const int i = pgcFagomraade->currentIndex();
    ChangeFagomraade(i >= 0 ? pgcFagomraade->tabData(i).toInt() : 0);
}

void TfrmTpMain::ChangeFagomraade(int value)
{
    m_dtm->ChangeFagomraade(value);
    // The list's own columns only, also when it opens empty (no row ever redraws its header).
    m_listModel->refreshColumns();
    // After the new listing, the columns fit their contents once, and then the title column is
    // capped at 420 pixels.
    grTpList->resizeColumnsToContents();
    if (grTpList->columnWidth(1) > kMaxTitleWidth) grTpList->setColumnWidth(1, kMaxTitleWidth);
    initTpListmenu();
    // A listing with no current plan clears the plan name shown above the pages.
    if (!m_dtm->hasCurrentPlan()) pnTpName->clear();
}

void TfrmTpMain::fitListColumns()
{
    // Only wider, never narrower: a column the person widened stays so.
    for (int c = 0; c < grTpList->model()->columnCount(); ++c) {
        if (grTpList->isColumnHidden(c)) continue;
        const int was = grTpList->columnWidth(c);
        grTpList->resizeColumnToContents(c);
        // For example, a column the user widened to 200 whose contents need 120 stays at 200. A
        // title that needs 600 gets 420, unless the user had made it wider.
        int want = grTpList->columnWidth(c);
        if (c == 1) want = std::min(want, kMaxTitleWidth); // a long title is cut, not the other columns
        grTpList->setColumnWidth(c, std::max(was, want));
    }
}

void TfrmTpMain::restoreSelection()
{
    SettingsStore& s = SettingsStore::user();
    const QString hostaar = s.readString(kSetup, QStringLiteral("hostaar"));
    bool tvkOk = false, fagOk = false;
    const int tvk = s.readString(kSetup, QStringLiteral("tvknr")).toInt(&tvkOk);
    const int fag = s.readString(kSetup, QStringLiteral("fagomr"), QStringLiteral("0")).toInt(&fagOk);
    int unitIndex = -1;
    // The saved unit is used only when a saved year exists and the saved unit and area both read
    // as numbers. An unknown unit (findData gives -1) falls back to the first unit of the combo.
    if (!hostaar.isEmpty() && tvkOk && fagOk) {
        showFagomraadeTab(fag);
        unitIndex = cbTvkNr->findData(tvk);
    }
    // Without a saved year, the calendar year is asked for.
    const QString year = hostaar.isEmpty() ? QString::number(QDate::currentDate().year()) : hostaar;
    // With no units at all, nothing is listed.
    if (unitIndex >= 0) {
        cbTvkNr->setCurrentIndex(unitIndex);
        ChangeTvknr(tvk, year);
    } else if (cbTvkNr->count() > 0) {
        cbTvkNr->setCurrentIndex(0);
        ChangeTvknr(cbTvkNr->currentData().toInt(), year);
    }
}

void TfrmTpMain::sortByColumn(int column)
{
    const GridColumn c = grTpList->column(column);
    // A column with no field behind it cannot be sorted, and the search field stays as it was.
    if (c.fieldName.isEmpty()) return;
    // A failed sort is reported by runGuarded, but the search field still switches to this column.
    runGuarded([&] { m_dtm->sortList(c.fieldName); });
    m_sortField = c.fieldName;
    // A date field cannot be searched by typing, so the search box loses its label and is
    // disabled. For any other field, the label names the sorted column.
    const bool date = m_dtm->isDateTimeField(c.fieldName);
    lblSoegFelt->setText(date ? QString() : c.title);
    edtSoeg->setEnabled(!date);
}

// --- pages ------------------------------------------------------------------------------------

bool TfrmTpMain::validatePageData()
{
    // The value still in a field or cell belongs to this save: the tool bar's and the navigator's
    // buttons, the menus and the keys take no focus from it. (The list page edits no plan data.)
    if (m_page != TpPage::List && !commitTyping()) return false;
    // Without a working connection nothing is saved, and the caller's command is dropped.
    if (!dtmCommon->checkshConTovelundOK()) return false;
    WaitCursor wait;
    // The status message is cleared on every return from here on, including exceptions.
    const auto clear = qScopeGuard([this] { setMessage(QString()); });
    if (m_page == TpPage::List) return true;
    TTpPageFrame* f = frame(m_page);
    if (!f) return true;
    // planidChanged records whether the plan record has unsaved changes. The basis page sets it to
    // the current answer each time, possibly false. The design page only ever sets it to true, so
    // a design change stays marked.
    if (m_page == TpPage::Basis || m_page == TpPage::Design) {
        ClientDataSet* p = m_dtm->cdPlanId();
        const bool changed = p->active() && (p->changeCount() > 0 || p->state() != dataset::DataSetState::Browse);
        if (m_page == TpPage::Basis) planidChanged = changed;
        if (m_page == TpPage::Design && changed) planidChanged = true;
    }
    // The frame posts and applies its edits. False keeps the user on the page and drops the
    // command.
    if (!f->validateFrame()) return false;
    // The server keeps the level counts with the levels: the plan record shows them again.
    ClientDataSet* plan = m_dtm->cdPlanId();
    if (m_page == TpPage::Forsbeh && m_dtm->tpChanged && plan->active() &&
        plan->state() == dataset::DataSetState::Browse && plan->changeCount() == 0)
        plan->refresh();
    return true;
}

bool TfrmTpMain::commitTyping()
{
    // A guarded pointer, because committing can delete or hide the editor that had the focus.
    const QPointer<QWidget> typing = QApplication::focusWidget();
    // False when the focused editor's value is refused; the caller then does nothing.
    if (!commitFocusedEditor(this)) return false;
    // A field commits by losing the focus: it gets it back, so the keys after the command land
    // where the person left them (a grid keeps its current cell).
    if (typing && !QApplication::focusWidget() && isAncestorOf(typing) && typing->isVisible() && typing->isEnabled())
        typing->setFocus(Qt::OtherFocusReason);
    return true;
}

bool TfrmTpMain::asksForAnotherPage(QObject* watched, QEvent* event) const
{
    QTabBar* bar = pgcMain ? pgcMain->tabBar() : nullptr;
    if (!bar) return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto* m = static_cast<QMouseEvent*>(event);
        // A press counts only when it is on the bar and on a tab other than the current one. A
        // press elsewhere, or on the current tab, does not change the page.
        const int tab = watched == bar ? bar->tabAt(m->position().toPoint()) : -1;
        return m->button() == Qt::LeftButton && tab >= 0 && tab != bar->currentIndex();
    }
    case QEvent::Wheel:
    // Any wheel turn or shortcut on the bar may change the tab, so each one counts.
    case QEvent::Shortcut:
        return watched == bar;
    case QEvent::KeyPress: {
        // Ctrl+Tab and Ctrl+Page Up/Down reach the page control from the field that has the focus.
        const auto* k = static_cast<QKeyEvent*>(event);
        const int key = k->key();
        return watched == pgcMain && (k->modifiers() & Qt::ControlModifier) &&
               (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_PageUp || key == Qt::Key_PageDown);
    }
    default:
        return false;
    }
}

void TfrmTpMain::onPageChanged(int index)
{
    // Indexes outside the pages, such as -1 while tabs are added, are ignored.
    if (index < 0 || index >= kTpPageCount) return;
    const auto page = TpPage(index);
    // m_switching marks the setCurrentIndex below that puts a refused page back, so its own
    // currentChanged is ignored. Choosing the page already current does nothing.
    if (m_switching || page == m_page) return;
    releaseNormDialogs(); // a page's pickers go with the page
    // Without a current plan, only the list can be entered; any other page is refused without a
    // save.
    bool allowed = m_dtm->hasCurrentPlan() || page == TpPage::List;
    if (allowed) {
        try {
            allowed = validatePageData();
        } catch (...) {
            allowed = false;
            processCurrentException();
        }
    }
    if (!allowed) {
        m_switching = true;
        // The tab control has already switched, so the tab of m_page is made current again.
        pgcMain->setCurrentIndex(int(m_page));
        m_switching = false;
        return;
    }
    const bool leftList = m_page == TpPage::List;
    // The list's last focused control is kept for enterPage to restore.
    if (leftList) SavedPlanListeActiveControl = m_listFocus;
    m_page = page;
    // The lock warning comes once per plan, on the first page other than the list. lastPlanid_id
    // keeps nextTpTimer from showing it again for the same plan.
    if (leftList && page != TpPage::List && m_dtm->planid_id() != lastPlanid_id) {
        lastPlanid_id = m_dtm->planid_id();
        runGuarded([this] { testFleraarigOrFsoprettet(); });
    }
    runGuarded([this, page] { enterPage(page); });
}

void TfrmTpMain::enterPage(TpPage page)
{
    switch (page) {
    case TpPage::List:
        initTpListmenu();
        // A list with pending changes is not re-read, so those changes are not lost.
        if (!m_dtm->hasPendingChanges()) m_dtm->refreshList();
        // Back on the list, the control left gets the focus again, once: a plan change while the
        // person types in the search box leaves the focus where it is.
        if (QPointer<QWidget> c = std::exchange(SavedPlanListeActiveControl, nullptr);
            c && c->isEnabled() && c->isVisible() && c->focusPolicy() != Qt::NoFocus)
            c->setFocus(Qt::OtherFocusReason);
        return;
    case TpPage::Basis:
    case TpPage::Design:
        // Every page except List has a frame from buildPages, so frame(page) is set here. Basis
        // and Design also set the plan captions and the list popup as the edit menu.
        frame(page)->initFrame(false);
        initTpListmenu();
        return;
    case TpPage::Planret:
        frPlanret->initFrame(false);
        SetEditMenu(frPlanret->editMenuSource());
        // In read-only mode, the categories the frame may have enabled are locked again.
        if (m_dtm->readOnlyState()) tvkNrLockActions();
        return;
    case TpPage::Grundbeh:
    case TpPage::Forsbeh:
    case TpPage::Maalparm:
    case TpPage::Valgtxt:
    case TpPage::Skitse:
        frame(page)->initFrame(false); // the page sets its actions and the edit menu
        return;
    }
}

// --- commands ---------------------------------------------------------------------------------

void TfrmTpMain::acExitExecute()
{
    QTimer::singleShot(0, this, &QWidget::close); // not from inside the menu's own handler
}

void TfrmTpMain::acAboutExecute()
{
    TfrmAbout about(dtmCommon, this);
    about.exec();
}

void TfrmTpMain::acPrintExecute()
{
    // Prints only with a current plan and a global instance. The plan's list id is passed as text.
    if (m_dtm->hasCurrentPlan() && HasGlobalInstance())
        Global().ReportsFacadeSingleton()->PrintPlan_Protected(QString::number(m_dtm->currentListId()));
}

void TfrmTpMain::acRefreshDataExecute()
{
    // The field typed in gets its caret back where the person left it, when the re-read leaves its
    // text as it was.
    const QPointer<QLineEdit> field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    const QString text = field ? field->text() : QString();
    const int caret = field ? field->cursorPosition() : 0;
    // enterPage sets up menus and frames without forcing. After it, the list is re-read, or the
    // page's frame reloads with forceRefresh.
    enterPage(m_page);
    if (m_page == TpPage::List && m_dtm->cdTplist()->active())
        m_dtm->refreshList();
    else if (TTpPageFrame* f = frame(m_page))
        f->initFrame(true);
    // For example, a caret at 5 in a text of eight digits goes back to 5 if the text still reads
    // the same. If the text changed, the caret stays where the re-read put it.
    if (field && field->hasFocus() && field->text() == text) field->setCursorPosition(caret);
}

void TfrmTpMain::moveInList(void (ClientDataSet::*move)())
{
    ClientDataSet* list = m_dtm->cdTplist();
    // A closed list is not moved.
    if (!list->active()) return;
    try {
        (list->*move)();
    } catch (const EAbort&) {
        // The save of the plan being left was refused: the plan stays current.
    }
}

void TfrmTpMain::acFirstExecute()
{
    moveInList(&ClientDataSet::first);
}

void TfrmTpMain::acPriorExecute()
{
    moveInList(&ClientDataSet::prior);
}

void TfrmTpMain::acNextExecute()
{
    moveInList(&ClientDataSet::next);
}

void TfrmTpMain::acLastExecute()
{
    moveInList(&ClientDataSet::last);
}

void TfrmTpMain::acFilterExecute()
{
    // Filters on the field of the grid's current column, or on plannr when there is no current
    // cell or no field.
    const QModelIndex cur = grTpList->currentIndex();
    const GridColumn c = grTpList->column(cur.isValid() ? cur.column() : 0);
    m_dtm->filterListOnCurrent(c.fieldName.isEmpty() ? QStringLiteral("plannr") : c.fieldName);
    initTpListmenu();
}

void TfrmTpMain::acRemFilterExecute()
{
    m_dtm->removeListFilter();
    initTpListmenu();
}

// On the list and Basis pages the shared edit commands act on plans; elsewhere on the page's rows.
void TfrmTpMain::acAddExecute()
{
    // tpPlanCommandsPage decides whether the shared edit commands act on whole plans; on other
    // pages the frame gets acAdd by name.
    tpPlanCommandsPage(m_page) ? addPlanid() : runPageCommand(QStringLiteral("acAdd"));
}

void TfrmTpMain::acDeleteExecute()
{
    tpPlanCommandsPage(m_page) ? deletePlanid() : runPageCommand(QStringLiteral("acDelete"));
}

void TfrmTpMain::acCopyExecute()
{
    tpPlanCommandsPage(m_page) ? copyPlanid() : runPageCommand(QStringLiteral("acCopy"));
}

void TfrmTpMain::acPasteExecute()
{
    tpPlanCommandsPage(m_page) ? pastePlanid() : runPageCommand(QStringLiteral("acPaste"));
}

void TfrmTpMain::runPageCommand(const QString& actionName)
{
    // A page without a frame, such as the list, ignores the command.
    if (TTpPageFrame* f = frame(m_page)) f->runCommand(actionName);
}

// --- action states ------------------------------------------------------------------------------

void TfrmTpMain::enableAction(const QString& name, bool on)
{
    QAction* a = action(name);
    if (!a) return;
    // The lock check reads the category set in makeAction. A locked action stays disabled even
    // when on is true.
    const bool locked = m_dtm->readOnlyState() && kLockedCategories.contains(a->property("category").toString());
    a->setEnabled(on && !locked);
}

void TfrmTpMain::updateActions()
{
    // The module computes each action's state from the page and the copied plan's id (0 when
    // nothing is copied). tpWindowActions turns this into optional states.
    const TpWindowActions w = tpWindowActions(m_dtm->actionState(m_page, copyPlanid_id));
    const std::pair<const char*, const std::optional<bool>*> states[] = {
        {"acPrint", &w.print},         {"acAdd", &w.add},
        {"acDelete", &w.del},          {"acCopy", &w.copy},
        {"acPaste", &w.paste},         {"acFilter", &w.filter},
        {"acRemFilter", &w.remFilter}, {"acForlaengPlan", &w.forlaeng},
        {"acAcceptPlan", &w.accept},   {"acEditPlanret", &w.editPlanret}};
    // An empty optional leaves the action as it is, so the states pages set for themselves are
    // kept.
    for (const auto& [name, on] : states)
        if (on->has_value()) enableAction(QLatin1String(name), **on);
}

void TfrmTpMain::initTpListmenu()
{
    const std::pair<const char*, std::pair<const char*, const char*>> captions[] = {
        {"acAdd", {"string.addPlanid", "Opret forsøgsplan"}},
        {"acDelete", {"string.deletePlanid", "Slet forsøgsplan"}},
        {"acCopy", {"string.copyPlanid", "Kopier forsøgsplan"}},
        {"acPaste", {"string.pastePlanid", "Indsæt forsøgsplan"}}};
    // The plan captions are set only on plan-command pages. Other pages set their own captions, as
    // setPlanretActions does for change notes.
    if (tpPlanCommandsPage(m_page)) {
        for (const auto& [a, t] : captions) {
            // The translated caption, with the built-in Danish text as default, becomes both the
            // text and the hint.
            const QString s = text(QLatin1String(t.first), QString::fromUtf8(t.second));
            action(QLatin1String(a))->setText(s);
            action(QLatin1String(a))->setToolTip(s);
        }
    }
    // The plan record is opened for the current plan before the action states are computed from
    // it.
    m_dtm->openPlanRecord();
    // The edit menu mirrors the list's popup, also when entered from Basis or Design.
    SetEditMenu(popTpList);
    updateActions();
    if (m_dtm->readOnlyState()) tvkNrLockActions();
}

void TfrmTpMain::nextTpTimer()
{
    // Stops the timer, since the method also runs when it is called directly and not from the
    // timer.
    tmNextTp->stop();
    // With no current plan, only the name is cleared; icons and page stay as they were.
    if (!m_dtm->hasCurrentPlan()) {
        pnTpName->clear();
        return;
    }
    showPlanName();
    enterPage(m_page);
    const int id = m_dtm->planid_id();
    // Each server method gets the plan id and a false out argument, and the answer is read back
    // from the second element of args. If the call leaves args shorter, value(1) gives an empty
    // variant, which reads as false.
    auto state = [this, id](const char* method) {
        QVariantList args{id, false};
        m_dtm->shConTrialPlan()->invoke(QLatin1String(method), args);
        return args.value(1).toBool();
    };
    m_dtm->fsExists = state("forsoegExists");
    m_dtm->fleraarigPlan = state("fleraarigPlan");
    m_dtm->sidsteUdfAar = state("sidsteUdfAar");
    m_dtm->openPlanRecord();
    // A plan counts as approved when its record is open, not empty, and has a non-null GODKENDT
    // field.
    m_dtm->tpGodkendt = m_dtm->cdPlanId()->active() && !m_dtm->cdPlanId()->isEmpty() &&
                        !m_dtm->cdPlanId()->fieldByName(QStringLiteral("GODKENDT")).isNull();
    imFleraarigPlan->setVisible(m_dtm->fleraarigPlan);
    imFsExists->setVisible(m_dtm->fsExists);
    imPlanGodkendt->setVisible(m_dtm->tpGodkendt);
    if (m_page == TpPage::Design) frDesign->initFrame(false); // the design choices of this plan, shown without writing
    // Once per plan change: not again for the same plan after a save, a refresh or an approval.
    if (m_page != TpPage::List && id != lastPlanid_id) {
        lastPlanid_id = id;
        testFleraarigOrFsoprettet();
    }
    // Pages that show the plan record get their captions, edit menu and action states again for
    // the new plan.
    if (tpPlanRecordPage(m_page)) initTpListmenu();
}

// --- plan operations -------------------------------------------------------------------------------

std::function<int(QDialog&)>& TfrmTpMain::execDialog()
{
    // Every plan dialog runs through this one function object. Assigning to the returned reference
    // changes how they are run; by default each is shown modally with exec.
    static std::function<int(QDialog&)> run = [](QDialog& d) { return d.exec(); };
    return run;
}

void TfrmTpMain::showPlanName()
{
    ClientDataSet* list = m_dtm->cdTplist();
    if (!m_dtm->hasCurrentPlan()) {
        pnTpName->clear();
        dbtPlanid_id->clear();
        return;
    }
    dbtPlanid_id->setText(QString::number(m_dtm->currentListId()));
    // The name reads as plan number, a dash, then the title, e.g. "A12-Title".
    pnTpName->setText(list->fieldByName(QStringLiteral("plannr")).asString() + QStringLiteral("-") +
                      list->fieldByName(QStringLiteral("titel")).asString());
}

void TfrmTpMain::gotoNewPlan(const QString& plannr)
{
    ClientDataSet* list = m_dtm->cdTplist();
    // The list is re-read so it contains the new plan. When the number is not found, the first row
    // becomes current.
    m_dtm->refreshList();
    if (!list->locate(QStringLiteral("plannr"), plannr)) list->first();
    // The timer shows the new plan and enters the page again.
    tmNextTp->start();
}

void TfrmTpMain::addPlanid()
{
    TdlAddPlanid dlg(*m_ops, this);
    const int area = m_dtm->fagomr(); // the area listed, which its tab shows
    dlg.fagomraade = QString::number(area);
    dlg.hostaar = m_dtm->hostaar();
    if (execDialog()(dlg) != QDialog::Accepted) return;
    WaitCursor wait;
    // The plan record datasets are closed before the add, so the new plan's record is read fresh.
    m_dtm->cdPlanId()->close();
    m_dtm->cdPlanId_ForholdstalsLed()->close();
    // In the area the number was offered for.
    m_ops->addPlanId(dlg.plannr(), dlg.hostaar, area);
    gotoNewPlan(dlg.plannr());
}

void TfrmTpMain::copyPlanid()
{
    if (!m_dtm->hasCurrentPlan()) return;
    ClientDataSet* list = m_dtm->cdTplist();
    // The copy buffer keeps the plan's list id and a caption of number and title. updateActions
    // gets the id, so paste can be enabled.
    copyPlanid_id = m_dtm->currentListId();
    copyPlanid_string = list->fieldByName(QStringLiteral("plannr")).asString() + QStringLiteral(" ") +
                        list->fieldByName(QStringLiteral("titel")).asString();
    setMessage(text(QStringLiteral("string.planCopied"), QStringLiteral("Kopieret: %1")).arg(copyPlanid_string));
    initTpListmenu();
}

void TfrmTpMain::pastePlanid()
{
    // Nothing copied (id 0): no dialog, no paste.
    if (copyPlanid_id <= 0) return;
    TdlAddPlanid dlg(*m_ops, this);
    const int area = m_dtm->fagomr(); // the area listed, which its tab shows
    dlg.fagomraade = QString::number(area);
    dlg.hostaar = m_dtm->hostaar();
    // Init shows the copied plan's caption, and CopyFromPlanid_Id gives the dialog the plan being
    // copied.
    dlg.Init(copyPlanid_string);
    dlg.CopyFromPlanid_Id = copyPlanid_id;
    if (execDialog()(dlg) != QDialog::Accepted) return;
    stMsgWait(text(QStringLiteral("string.messageCopyingPlanid"), QStringLiteral("Indsætter/kopierer forsøgsplan")));
    // The guard ends the wait message however the copy ends, including on an exception.
    const auto done = qScopeGuard([] { endMsgWait(); });
    // The server gets a copy of the id: the copy buffer keeps naming the plan the user copied.
    m_ops->copyPlanId(copyPlanid_id, dlg.plannr(), dlg.hostaar, area);
    gotoNewPlan(dlg.plannr());
}

void TfrmTpMain::deletePlanid()
{
    if (!m_dtm->hasCurrentPlan()) return;
    // An empty key allows the delete. The key "string.cannotDeletePlanId" gets the text about
    // single trials made after the plan; any other key gets the multi-year text as default.
    const QString refusal = m_ops->deleteRefusalKey();
    if (refusal == QLatin1String("string.cannotDeletePlanId")) {
        Services::prompt().warn(text(refusal, QStringLiteral("Du kan ikke slette forsøgsplanen, fordi der er oprettet "
                                                             "enkeltforsøg efter planen")));
        return;
    }
    if (!refusal.isEmpty()) {
        Services::prompt().warn(text(refusal, QStringLiteral("Du kan ikke slette forsøgsplanen, fordi det er en "
                                                             "flerårig plan, og der findes forsøgsplaner i årene "
                                                             "efter det aktuelle år")));
        return;
    }
    // Two confirmations, the first naming the plan number. No at either one stops the delete.
    if (!Services::prompt().confirm(
            text(QStringLiteral("string.askDeletePlanid"), QStringLiteral("Vil du slette forsøgsplanen")) +
            QStringLiteral(" ") + m_dtm->cdTplist()->fieldByName(QStringLiteral("plannr")).asString() +
            QStringLiteral("?")))
        return;
    if (!Services::prompt().confirm(text(QStringLiteral("string.askSureDeletePlanid"),
                                         QStringLiteral("Er du nu helt sikker på du vil slette forsøgsplanen"))))
        return;
    const int id = m_dtm->currentListId();
    stMsgWait(text(QStringLiteral("string.messageDeltetingPlanid"), QStringLiteral("Sletter forsøgsplan")));
    const auto done = qScopeGuard([] { endMsgWait(); });
    // The plan's record datasets are closed before the delete.
    m_dtm->cdPlanId()->close();
    m_dtm->cdPlanId_language()->close();
    m_dtm->cdPlanId_ForholdstalsLed()->close();
    m_dtm->tpChanged = false; // nothing left to stamp
    m_dtm->godkPlanUpdated = false;
    try {
        m_ops->deletePlanid(id);
    } catch (const remote::ServerMethodError&) {
        // Refused: a plan another person deleted meanwhile is said so and leaves the list.
        m_dtm->openPlanRecord();
        // Any other server refusal is rethrown to runGuarded, after the plan record has been
        // reopened.
        if (!m_ops->planGone()) throw;
        // The wait message ends before the warning so it is not left over the prompt; the guard's
        // later call comes on top of this one.
        endMsgWait();
        Services::prompt().warn(
            TpPlanOps::planGoneText([this](const QString& k, const QString& d) { return text(k, d); }));
    }
    // The copy buffer is cleared when it named the deleted plan, so paste cannot copy from it.
    if (copyPlanid_id == id) copyPlanid_id = 0;
    // After a delete or a plan found gone, the list is re-read and the timer shows whichever plan
    // is current.
    m_dtm->refreshList();
    tmNextTp->start();
}

void TfrmTpMain::acAcceptPlanExecute()
{
    if (!m_dtm->hasCurrentPlan() || m_dtm->readOnlyState()) return;
    const QString refusal = m_ops->acceptRefusal([this](const QString& k, const QString& d) { return text(k, d); });
    if (!refusal.isEmpty()) {
        Services::prompt().warn(refusal);
        // The list shows what is stored: a deleted plan leaves it, an approval made meanwhile shows.
        if (m_ops->planGone() || m_ops->planApproved()) {
            m_dtm->refreshList();
            tmNextTp->start();
        }
        return;
    }
    if (!validatePageData()) return; // the approval goes with what the user sees
    TdlgAcceptPlan dlg(this);
    // The default deadline is five days after the clock's today; day 28 of a 30-day month gives
    // day 3 of the next.
    dlg.setAcceptDate(Services::clock().now().date().addDays(5));
    if (execDialog()(dlg) == QDialog::Accepted) {
        WaitCursor wait;
        // How a kept line names the approval: the plan by its number, and the deadline.
        const QString plannr = m_dtm->cdTplist()->fieldByName(QStringLiteral("plannr")).asString().trimmed();
        const QDate deadline = dlg.acceptDate();
        // A cleared date gives an invalid QDate, and then the words name only the plan.
        const QString words =
            deadline.isValid()
                ? text(QStringLiteral("string.keptApprovalWords"), QStringLiteral("Forsøgsplan %1, deadline %2"))
                      .arg(plannr, dataset::typedDateText(deadline))
                : text(QStringLiteral("string.keptApprovalWordsNoDeadline"), QStringLiteral("Forsøgsplan %1"))
                      .arg(plannr);
        try {
            // The server stamps the approval with its own clock.
            m_ops->acceptPlan(m_dtm->planid_id(), deadline,
                              text(QStringLiteral("string.keptApproval"), QStringLiteral("Godkendelse af forsøgsplan")),
                              words);
        } catch (const remote::ServerMethodError& e) {
            // Approved (or deleted) by another person while the dialog was open: said so, and the list
            // and the plan then show what is stored.
            Services::prompt().warn(e.message());
        } catch (const remote::SocketError&) {
            // The approval is kept for this person and sent again after the next sign-in; said so before
            // the program's own message about the lost connection.
            Services::prompt().warn(text(QStringLiteral("string.approvalKept"),
                                         QStringLiteral("Forbindelsen til serveren blev afbrudt, mens godkendelsen af "
                                                        "forsøgsplanen blev sendt. Godkendelsen er bevaret og tilbydes "
                                                        "dig igen, når du logger på; den gemmes kun én gang.")));
            // Rethrown so the lost connection still reaches the program's handler; the record is
            // not re-read and the list not refreshed.
            throw;
        }
        // Runs after a success or a server refusal, so the plan record shows what is stored.
        m_dtm->rereadPlanRecord();
    }
    // The list is refreshed and the timer restarted also when the dialog was cancelled.
    m_dtm->refreshList();
    tmNextTp->start();
}

void TfrmTpMain::acForlaengPlanExecute()
{
    if (!m_dtm->hasCurrentPlan() || m_dtm->readOnlyState()) return;
    m_dtm->openPlanRecord();
    m_dtm->rereadPlanRecord(); // the level counts as the server keeps them
    const QString refusal = m_ops->extendRefusal([this](const QString& k, const QString& d) { return text(k, d); });
    if (!refusal.isEmpty()) {
        Services::prompt().warn(refusal);
        if (m_ops->planGone()) {
            m_dtm->refreshList(); // the plan another person deleted leaves the list
            tmNextTp->start();
        }
        return;
    }
    if (!validatePageData()) return;
    TdlgForlaengPlan dlg(*m_ops, m_dtm->planid_id(), this);
    // The harvest year plus one. A year that does not read as a number counts as 0 and gives 1.
    const QString nextYear = QString::number(m_dtm->hostaar().toInt() + 1);
    // A number the user may not change and that is taken would ask for another number that cannot be typed.
    if (dlg.numberFixed() && m_ops->plannrExists(dlg.proposedPlannr())) {
        Services::prompt().inform(text(QStringLiteral("string.msgNextYearPlanExists"),
                                       QStringLiteral("Næste års forsøgsplan %1 findes allerede. Vælg høstår %2 i "
                                                      "listen over forsøgsplaner for at se den."))
                                      .arg(dlg.proposedPlannr(), nextYear),
                                  dlg.windowTitle());
        return;
    }
    if (execDialog()(dlg) != QDialog::Accepted) return;
    {
        // The wait message covers the extension and the list refresh; the guard ends it before the
        // final message is shown.
        stMsgWait(text(QStringLiteral("string.messageForlaengerPlanid"), QStringLiteral("Forlænger forsøgsplan")));
        const auto done = qScopeGuard([] { endMsgWait(); });
        m_ops->forlaengPlan(m_dtm->planid_id(), dlg.newPlannr);
        m_dtm->refreshList();
        tmNextTp->start();
    }
    Services::prompt().inform(text(QStringLiteral("string.msgPlanForlaenget"),
                                   QStringLiteral("Forsøgsplanen er forlænget. Næste års plan er %1 (høstår %2)."))
                                  .arg(dlg.newPlannr, nextYear),
                              dlg.windowTitle());
}

void TfrmTpMain::testFleraarigOrFsoprettet()
{
    // Once the user has ticked "don't show again", the warning no longer comes for this window.
    if (!FshowAdvarPlanlaast) return;
    const QString msg = m_ops->lockWarning([this](const QString& k, const QString& d) { return text(k, d); });
    // An empty message means there is nothing to warn about for this plan.
    if (msg.isEmpty()) return;
    TdlgAdvarPlanlaast dlg(this);
    dlg.setWindowTitle(text(QStringLiteral("string.messageWarning"), QStringLiteral("Advarsel")));
    dlg.setMsgShowAgain(
        text(QStringLiteral("string.messageShowAgain"), QStringLiteral("Vis ikke denne meddelelse igen")));
    dlg.setMsg(msg);
    const bool before = FshowAdvarPlanlaast;
    dlg.showAgain = before; // closed another way than OK: the warning stays as it was
    execDialog()(dlg);
    // OK with the box ticked stores false, and the warning stops for the rest of this window's
    // life.
    FshowAdvarPlanlaast = dlg.showAgain;
}

bool TfrmTpMain::addPlanret(bool godkendtPlan)
{
    // Returns true without adding a note when there is no change-note page, the module is
    // read-only, or no plan is loaded, so the caller goes on.
    if (!frPlanret || m_dtm->readOnlyState() || m_dtm->planid_id() <= 0) return true;
    return frPlanret->addPlanret(godkendtPlan);
}

void TfrmTpMain::setPlanretActions()
{
    const QString add = text(QStringLiteral("string.addPlanret"), QStringLiteral("Opret ændringsnotat"));
    const QString del = text(QStringLiteral("string.deletePlanret"), QStringLiteral("Slet ændringsnotat"));
    // The shared add and delete actions get change-note captions; updateActions then sets their
    // states for this page.
    action(QStringLiteral("acAdd"))->setText(add);
    action(QStringLiteral("acAdd"))->setToolTip(add);
    action(QStringLiteral("acDelete"))->setText(del);
    action(QStringLiteral("acDelete"))->setToolTip(del);
    updateActions();
}

// --- pickers -----------------------------------------------------------------------------------

QPointer<QDialog>& TfrmTpMain::pickerSlot(TpPicker which)
{
    switch (which) {
    case TpPicker::Norm07:
        return tpFrmNorm07;
    case TpPicker::Norm11:
        return tpFrmNorm11;
    case TpPicker::Norm03_06:
        break;
    }
    // Norm03_06 ends here, and so would any value outside the switch.
    return tpFrmNorm03_06;
}

void TfrmTpMain::releaseNormDialogs()
{
    for (QPointer<QDialog>* slot : {&tpFrmNorm07, &tpFrmNorm11, &tpFrmNorm03_06}) {
        QDialog* d = slot->data();
        *slot = nullptr; // the page that wants a picker again makes a new one
        if (!d) continue;
        d->hide();
        d->deleteLater(); // not inside a handler of its own
    }
}

// --- menus and lock -----------------------------------------------------------------------------

void TfrmTpMain::clearEditMenu()
{
    mnuRediger->clear();
}

void TfrmTpMain::SetEditMenu(QMenu* popup)
{
    clearEditMenu();
    if (!popup) return;
    // Print is left out both as the action and by caption, so a popup item of its own with the
    // same text stays out too.
    const QString print = action(QStringLiteral("acPrint"))->text();
    bool separate = false; // a separator only between commands, not after the last (print is left out)
    for (QAction* a : popup->actions()) {
        if (!a->isVisible() || a == action(QStringLiteral("acPrint")) || a->text() == print) continue;
        if (a->isSeparator()) {
            // A separator is added only before the next command and only when the menu already has
            // items. Runs of separators collapse into one, and none leads or trails.
            separate = !mnuRediger->isEmpty();
            continue;
        }
        if (separate) mnuRediger->addSeparator();
        separate = false;
        mnuRediger->addAction(a);
    }
}

void TfrmTpMain::tvkNrLockActions()
{
    // Disables every action of a locked category, in creation order, whatever state was set
    // before.
    for (QAction* a : std::as_const(m_actionOrder))
        if (kLockedCategories.contains(a->property("category").toString())) enableAction(a->objectName(), false);
}

void TfrmTpMain::onReadOnlyChanged(bool on)
{
    lblReadOnly->setVisible(on);
}

void TfrmTpMain::setMessage(const QString& msg)
{
    // A leading space keeps the message off the field's edge; statusMessage trims it off again.
    m_status.at(0)->setText(QStringLiteral(" ") + msg);
}

QString TfrmTpMain::statusMessage() const
{
    return m_status.at(0)->text().trimmed();
}

void TfrmTpMain::setSelectLanguageMenu()
{
    mnuVaelgSprog->clear();
    if (!frmStartMain || !frmStartMain->popLanguages) return;
    // The switch closes this window: it runs after the menu's click is over, not inside it.
    for (QAction* a : frmStartMain->popLanguages->actions()) {
        QAction* item = mnuVaelgSprog->addAction(a->icon(), a->text());
        QPointer<QAction> launcherItem(a);
        // A guarded pointer: if the launcher's item is gone by the time of the click, nothing
        // happens.
        connect(item, &QAction::triggered, this, [launcherItem] {
            if (launcherItem) QTimer::singleShot(0, launcherItem.data(), &QAction::trigger);
        });
    }
}

// --- show and close ----------------------------------------------------------------------------

void TfrmTpMain::showEvent(QShowEvent* event)
{
    TModuleWindow::showEvent(event);
    // Only the first show loads the settings and opens the list. Later shows, such as after a
    // minimise, keep the window as it is.
    if (m_shown) return;
    m_shown = true;
    runGuarded([this] {
        SettingsStore& s = SettingsStore::user();
        QSize size(s.readInteger(kSetup, QStringLiteral("width"), 800),
                   s.readInteger(kSetup, QStringLiteral("height"), 600));
        // The saved size, 800 by 600 by default, is capped by the available area of the window's
        // screen.
        if (const QScreen* sc = screen()) size = size.boundedTo(sc->availableGeometry().size());
        resize(size);
        // Inside the screen it opens on, and maximised again when it was closed so (a language
        // switch closes and reopens it).
        fitWindowToScreen(this);
        if (s.readBool(kSetup, QStringLiteral("maximized"), false)) setWindowState(windowState() | Qt::WindowMaximized);
        imFleraarigPlan->setToolTip(text(QStringLiteral("string.fleraarigPlan"), QStringLiteral("Flerårig plan")));
        imFsExists->setToolTip(text(QStringLiteral("string.forsogExists"), QStringLiteral("Enkeltforsøg oprettet")));
        imPlanGodkendt->setToolTip(text(QStringLiteral("string.godkendtPlan"), QStringLiteral("Forsøgsplan godkendt")));
        setFagomraaderTabs();
        setSelectLanguageMenu();
        // The saved sort field, Plannr by default, is matched to the grid's field names without
        // regard to case.
        const QString order = s.readString(kSetup, QStringLiteral("fplistorder"), QStringLiteral("Plannr"));
        // restoreSelection lists the plans first; only then are the sort and the saved plan
        // applied.
        restoreSelection();
        for (int i = 0; i < grTpList->columnCount(); ++i)
            if (grTpList->column(i).fieldName.compare(order, Qt::CaseInsensitive) == 0) sortByColumn(i);
        // The plan current at the last close is current again (the sort above starts at the top).
        if (const int planid = s.readInteger(kSetup, QStringLiteral("planid"), 0); planid > 0) m_dtm->gotoPlan(planid);
    });
    setScreenCursor(Qt::ArrowCursor);
    if (m_page == TpPage::List) grTpList->setFocus();
}

void TfrmTpMain::writeSetup()
{
    SettingsStore& s = SettingsStore::user();
    s.writeString(kSetup, QStringLiteral("fplistorder"), m_sortField);
    // A maximised window keeps the size it had before, for when it is restored.
    const QSize normal = isMaximized() || isFullScreen() ? normalGeometry().size() : size();
    s.writeInteger(kSetup, QStringLiteral("width"), normal.isValid() ? normal.width() : width());
    s.writeInteger(kSetup, QStringLiteral("height"), normal.isValid() ? normal.height() : height());
    s.writeBool(kSetup, QStringLiteral("maximized"), isMaximized());
    s.writeString(kSetup, QStringLiteral("hostaar"), m_dtm->hostaar());
    s.writeString(kSetup, QStringLiteral("tvknr"), QString::number(m_dtm->tvknr()));
    s.writeString(kSetup, QStringLiteral("fagomr"), QString::number(m_dtm->fagomr()));
    s.sync();
}

bool TfrmTpMain::canClose()
{
    // Once closing has been accepted, later close requests pass straight through.
    if (m_closing) return true;
    if (!TModuleWindow::canClose()) return false;
    // The plan id is read before the datasets close, so it can be saved for the next opening.
    const int planid = m_dtm->currentListId();
    bool saved = false;
    try {
        // The page is saved, then every dataset is written and closed. An exception is reported
        // and counts as a failed save.
        saved = validatePageData() && m_dtm->updateAndCloseAllDataset();
    } catch (...) {
        processCurrentException();
    }
    if (!saved) {
        // The edits are not lost without the user's word.
        const PromptButton b = Services::prompt().ask(
            PromptKind::Confirmation, windowTitle(),
            text(QStringLiteral("string.closeUnsaved"),
                 QStringLiteral("Ændringerne kunne ikke gemmes. Vil du lukke alligevel og kassere dem?")),
            {PromptButton::Yes, PromptButton::No}, PromptButton::No);
        if (b != PromptButton::Yes) return false;
        m_dtm->discardAndCloseAllDataset();
    }
    writeSetup();
    // The plan is remembered only when there is one; showEvent goes back to it at the next
    // opening.
    if (planid > 0) SettingsStore::user().writeInteger(kSetup, QStringLiteral("planid"), planid);
    SettingsStore::user().sync();
    m_closing = true;
    return true;
}

void TfrmTpMain::keyPressEvent(QKeyEvent* event)
{
    setMessage(QString());
    TModuleWindow::keyPressEvent(event);
}

bool TfrmTpMain::eventFilter(QObject* watched, QEvent* event)
{
    // Any key pressed anywhere in this window clears the status message, also a key the focused
    // widget will consume.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this)
        setMessage(QString());
    // The page control hides the page before it tells of the change: the value being typed is
    // committed first, so a refused one keeps its page and its text.
    if (m_page != TpPage::List && !m_switching && asksForAnotherPage(watched, event) && !commitTyping()) {
        event->accept(); // taken here: a key goes no further up
        return true;
    }
    return TModuleWindow::eventFilter(watched, event);
}

void TfrmTpMain::resizeEvent(QResizeEvent* event)
{
    TModuleWindow::resizeEvent(event);
    // With showid on, the third status field shows the size, e.g. "800x600".
    if (dtmCommon && dtmCommon->showid()) m_status.at(2)->setText(QStringLiteral("%1x%2").arg(width()).arg(height()));
}

} // namespace fennaro

#include "moc_TpMain.cpp"
