#include "MainWindow.h"

#include "Config.h"
#include "DataGrid.h"
#include "DesignPageFrame.h"
#include "DomainClasses.h"
#include "ExceptProcessor.h"
#include "Exceptions.h"
#include "ForslistModel.h"
#include "Global.h"
#include "KardexData.h"
#include "MaalparmFrame.h"
#include "PageFrames.h"
#include "RadioGroup.h"
#include "RegisterCommands.h"
#include "RegisterDialogs.h"
#include "RegisterPageCommands.h"
#include "RemoteErrors.h"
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
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

namespace fennaro {

TfrmMain* frmMain = nullptr;

namespace {
const QString kSetup = QStringLiteral("FormSetup");
const QString kMaalparm = QStringLiteral("Maalparm");
// The list grid's columns, as the data module declares them.
const QStringList kListFields{
    QStringLiteral("egetnr"),         QStringLiteral("PLANNR"),         QStringLiteral("LBNR"),
    QStringLiteral("TITEL"),          QStringLiteral("ForsVrt"),        QStringLiteral("FsGruppe"),
    QStringLiteral("AdrsNavn"),       QStringLiteral("GrundoplOKIcon"), QStringLiteral("MarkbehOKIcon"),
    QStringLiteral("fsDesignOKIcon"), QStringLiteral("ForsbehOKIcon"),  QStringLiteral("maaleparametreOK"),
    QStringLiteral("Tvk_Nr"),         QStringLiteral("Klassifikation")};

struct PageDef {
    const char* tab;
    const char* caption;
    const char* frame;
    const char* heading;
};
const PageDef kPages[kRegisterPageCount] = {
    {"tabForsoegsListe", "&Liste over forsøg", "", ""},
    {"tabGrundoplysninger", "&Grundoplysninger", "frameGrundopl", "Grundoplysninger"},
    {"tabGrundbehandlinger", "Grund&behandlinger", "frameGb", "Grundbehandlinger"},
    {"tabFsDesign", "Forsøgs&design", "frameDs", "Forsøgsdesign"},
    {"tabForsBeh", "&Forsøgsbehandlinger", "frameFb", "Forsøgsbehandlinger"},
    {"tabMaalparm", "&Måletider og målinger", "frameMp", "Måletider og målinger"},
    {"tabNotater", "&Notater", "frameNotater", "Notater"},
    {"tabUgeplan", "&Ugeplan", "frameUgeplan", "Ugeplan"},
    {"tabStatistiskeBeregninger", "Statistiske Beregninger", "frameStatistik", "Statistiske beregninger"},
};

// The approval field and hints of pages 1 to 5.
struct StatusDef {
    const char* field;
    const char* on;
    const char* off;
};
const StatusDef kStatus[6] = {
    {"", "", ""},
    {"grundoplOkIcon", "Grundoplysninger godkendt (tryk højre musetast, hvis du vil fjerne godkendelsen)",
     "Grundoplysninger ikke godkendt (tryk højre musetast, for at godkende)"},
    {"markbehOkIcon", "Grundbehandlinger godkendt (tryk højre musetast, hvis du vil fjerne godkendelsen)",
     "Grundbehandlinger ikke godkendt (tryk højre musetast, for at godkende)"},
    {"fsDesignOkIcon", "Forsøgsdesign godkendt", "Forsøgsdesign ikke godkendt"},
    {"forsbehOkIcon", "Forsøgsbehandlinger godkendt (tryk højre musetast, hvis du vil fjerne godkendelsen)",
     "Forsøgsbehandlinger ikke godkendt (tryk højre musetast, for at godkende)"},
    {"maaleparametreOK", "Alle måleparametre godkendt",
     "Måleparametre ikke godkendt (hver enkelt måleparameter godkendes i træet)"},
};

SettingsStore& reg()
{
    return SettingsStore::user();
}

// Ends the calling operation silently with a beep.
[[noreturn]] void smartAbort()
{
    Services::shell().beep();
    throw EAbort();
}

// Hourglass for the scope.
} // namespace

TRegisterFrame::TRegisterFrame(TfrmMain* host, int page, QWidget* parent) : TFrame(parent), m_host(host), m_page(page)
{
}

// --- creation ------------------------------------------------------------------------

TfrmMain::TfrmMain(QWidget* parent) : TModuleWindow(QStringLiteral("frmMain"), parent)
{
    frmMain = this;
    if (!dtmCommon) throw EAssertionFailed("The register needs the common data module");
    setWindowTitle(QStringLiteral("Forsøgsregister"));
    // Without a desktop session Qt finds no icon theme; the common one has every icon the commands use.
    if (!QIcon::hasThemeIcon(QStringLiteral("document-print"))) QIcon::setThemeName(QStringLiteral("Adwaita"));
    setWindowIcon(QIcon::fromTheme(QStringLiteral("x-office-spreadsheet")));
    Hourglass wait;

    // The data module first: the pages and the list bind to it.
    m_dtm = std::make_unique<TdtmMain>(this);
    m_dtm->Setuserrole(dtmCommon->userrole());
    m_list = std::make_unique<TTrialList>(*m_dtm);
    m_units = new QList<TTrialUnit>;
    m_dtm->OnKardexBeforeScroll = [this](TdtmMain*) { kardexBeforeScroll(); };
    m_dtm->OnKardexAfterScroll = [this](TdtmMain*) { kardexAfterScroll(); };
    m_dtm->onStartProgress = [this](int max, const QString& msg) { startProgress(max, msg); };
    m_dtm->onShowMessage = [this](const QString& msg) { setMessage(msg); };
    closeQuery = [this] { return canClose(); };

    buildActions();
    buildPages();
    buildMenus();

    // In harvest mode the design texts and message keys go to the server first.
    if (dtmCommon->addTranslateMode()) {
        for (const auto& [key, def] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"string.gemIndtastninger", "Gemmer indtastninger"},
                 {"string.Version", "Version"},
                 {"string.vaeglForstForsog", "Du skal først vælge et forsøg. Er listen tom skal du skifte til en "
                                             "anden forsøgsgruppe eller et andet høstår."},
                 {"string.desvaerreingenhjaelp", "Desværre findes der ingen hjælp til emnet"},
                 {"string.tabIngenOpdeling", "<Ingen>"},
                 {"string.onlyReadAccess", "Du har kun læseadgang"},
                 {"string.onlyHostaarLaast", "Høstår låst for ændringer"}})
            text(QLatin1String(key), QString::fromUtf8(def));
    }
    translateNewWindow(this);

    const QString country = dtmCommon->countryId().toUpper();
    pgcMain->setTabVisible(pgUgeplan, country == QLatin1String("DK") || country == QLatin1String("SE"));

    soegForsoegFieldName = reg().readString(kSetup, QStringLiteral("fslistorder"), QStringLiteral("Plannr"));
    resize(reg().readInteger(kSetup, QStringLiteral("width"), 800),
           reg().readInteger(kSetup, QStringLiteral("height"), 600));
    for (TRegisterFrame* f : std::as_const(m_frames))
        if (f) f->createframe();

    // The grid shows the list's own columns; the unit column only in series mode.
    dataset::ClientDataSet* k = m_dtm->cdKardex();
    for (int i = 0; i < k->fieldCount(); ++i)
        k->field(i).setVisible(kListFields.contains(k->field(i).fieldName()));
    k->fieldByName(QStringLiteral("Tvk_Nr")).setVisible(false);
    translateGridTitles();
    pgcMain->setCurrentIndex(0);

    // The window sees its controls' keys first (Enter as Tab).
    qApp->installEventFilter(this);
    tmStartup = new QTimer(this);
    tmStartup->setSingleShot(true);
    tmStartup->setInterval(10);
    connect(tmStartup, &QTimer::timeout, this, [this] {
        try {
            tmStartupTimer();
        } catch (...) {
            processCurrentException();
        }
    });
}

TfrmMain::~TfrmMain()
{
    for (TRegisterFrame* f : std::as_const(m_frames))
        if (f) f->DoDestroy();
    registerPagesDestroyed(this);
    // The grid lets go of the data module's list before it goes.
    if (grForslist) grForslist->setSourceModel(nullptr);
    delete m_model;
    m_model = nullptr;
    m_list.reset();
    m_dtm.reset();
    delete m_units;
    if (frmMain == this) frmMain = nullptr;
}

void TfrmMain::buildActions()
{
    for (const TCommandDef& c : TRegisterCommands::all()) {
        auto* a = new QAction(QString::fromUtf8(c.caption), this);
        const QString name = QLatin1String(c.name);
        a->setObjectName(name);
        if (*c.hint) a->setToolTip(QString::fromUtf8(c.hint));
        if (*c.shortcut) a->setShortcut(QKeySequence(QLatin1String(c.shortcut)));
        if (*c.icon) a->setIcon(QIcon::fromTheme(QLatin1String(c.icon)));
        a->setProperty("category", QLatin1String(c.category));
        m_designCaptions.insert(name, a->text());
        connect(a, &QAction::triggered, this, [this, name] {
            try {
                executeAction(name);
            } catch (...) {
                processCurrentException();
            }
        });
        m_actions.insert(name, a);
    }
    // The scoped keys belong to no command until a page gives them out.
    for (const QString& key : TRegisterCommands::scopedShortcuts())
        for (QAction* a : std::as_const(m_actions))
            if (a->shortcut() == QKeySequence(key)) a->setShortcut(QKeySequence());
    addActions(m_actions.values());
}

QMenu* TfrmMain::buildPopup(const QString& name)
{
    const TMenuDef* def = TRegisterMenus::find(name);
    auto* menu = new QMenu(this);
    menu->setObjectName(name);
    if (!def) return menu;
    for (const QString& item : def->items) {
        if (item == QLatin1String("-")) {
            menu->addSeparator();
            continue;
        }
        const int bracket = int(item.indexOf(u'['));
        if (bracket < 0) {
            if (QAction* a = action(item)) menu->addAction(a);
            continue;
        }
        // An item with a submenu: the item shows its command's caption and holds the sub-items.
        QAction* a = action(item.left(bracket));
        auto* sub = new QMenu(a ? a->text() : item.left(bracket), menu);
        for (const QString& s : item.mid(bracket + 1).chopped(1).split(u';')) {
            if (s == QLatin1String("-"))
                sub->addSeparator();
            else if (QAction* sa = action(s))
                sub->addAction(sa);
        }
        QAction* holder = menu->addMenu(sub);
        holder->setData(item.left(bracket));
    }
    return menu;
}

void TfrmMain::buildMenus()
{
    for (const TMenuDef& m : TRegisterMenus::popups())
        m_popups.insert(QLatin1String(m.name), buildPopup(QLatin1String(m.name)));

    QMenuBar* bar = menuBar();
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
    // The plug-in check of the original is not offered: no plug-in exists.

    // The tool bars: commands, then the trial navigator.
    QToolBar* tob = addToolBar(QStringLiteral("tobMain"));
    tob->setObjectName(QStringLiteral("tobMain"));
    tob->setToolButtonStyle(Qt::ToolButtonIconOnly);
    if (frmStartMain && frmStartMain->acShow) tob->addAction(frmStartMain->acShow);
    tob->addSeparator();
    tob->addAction(action(QStringLiteral("acForsVrt")));
    tob->addSeparator();
    QAction* print = action(QStringLiteral("acPrint"));
    print->setMenu(m_popups.value(QStringLiteral("popPrint")));
    tob->addAction(print);
    tob->addSeparator();
    for (const char* n :
         {"acAddNotat", "-", "acRefreshData", "-", "acAdd", "acDelete", "-", "acCopy", "acPaste", "-", "acHtAdmin"})
        *n == '-' ? (void)tob->addSeparator() : tob->addAction(action(QLatin1String(n)));

    QToolBar* nav = addToolBar(QStringLiteral("navKardex"));
    nav->setObjectName(QStringLiteral("navKardex"));
    const struct {
        const char* icon;
        const char* hint;
    } buttons[] = {{"go-first", "Første forsøg"},
                   {"go-previous", "Forrige forsøg"},
                   {"go-next", "Næste forsøg"},
                   {"go-last", "Sidste forsøg"}};
    for (int i = 0; i < 4; ++i) {
        QAction* a = nav->addAction(QIcon::fromTheme(QLatin1String(buttons[i].icon)), QString());
        a->setToolTip(QString::fromUtf8(buttons[i].hint));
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

void TfrmMain::buildListPage(QWidget* page)
{
    auto* v = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;

    gbPeriode = new QGroupBox(QStringLiteral("Trivelsksenhed og høstår"), page);
    gbPeriode->setObjectName(QStringLiteral("gbPeriode"));
    auto* pl = new QGridLayout(gbPeriode);
    auto* lblTvk = new QLabel(QStringLiteral("&Trivelsksenhed:"), gbPeriode);
    lblTvk->setObjectName(QStringLiteral("lblTvkNr"));
    cbTvkNr = new QComboBox(gbPeriode);
    cbTvkNr->setObjectName(QStringLiteral("cbTvkNr"));
    cbTvkNr->setMinimumContentsLength(24);
    cbTvkNr->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    lblTvk->setBuddy(cbTvkNr);
    auto* lblAar = new QLabel(QStringLiteral("&Høstår:"), gbPeriode);
    lblAar->setObjectName(QStringLiteral("lblHostaar"));
    cbHostaar = new QComboBox(gbPeriode);
    cbHostaar->setObjectName(QStringLiteral("cbHostaar"));
    lblAar->setBuddy(cbHostaar);
    pl->addWidget(lblTvk, 0, 0);
    pl->addWidget(cbTvkNr, 0, 1);
    pl->addWidget(lblAar, 1, 0);
    pl->addWidget(cbHostaar, 1, 1);
    top->addWidget(gbPeriode);

    rgGrupper = new RadioGroup(page);
    rgGrupper->setObjectName(QStringLiteral("rgGrupper"));
    rgGrupper->setTitle(QStringLiteral("Opdeling af forsøgsliste "));
    rgGrupper->setItems({QStringLiteral("Ingen opdeling"), QStringLiteral("Opdel efter forsøgsgrupper"),
                         QStringLiteral("Opdel efter forsøgsansvarlig")});
    top->addWidget(rgGrupper);

    gbSoeg = new QGroupBox(QStringLiteral("Søg efter"), page);
    gbSoeg->setObjectName(QStringLiteral("gbSoeg"));
    auto* sl = new QVBoxLayout(gbSoeg);
    lblSoegFelt = new QLabel(gbSoeg);
    lblSoegFelt->setObjectName(QStringLiteral("lblSoegFelt"));
    edtSoeg = new QLineEdit(gbSoeg);
    edtSoeg->setObjectName(QStringLiteral("edtSoeg"));
    edtSoeg->setClearButtonEnabled(true);
    lblSoegFelt->setBuddy(edtSoeg);
    sl->addWidget(lblSoegFelt);
    sl->addWidget(edtSoeg);
    top->addWidget(gbSoeg, 1);

    auto* serie = new QVBoxLayout;
    auto button = [this, page](const char* name, const char* actionName) {
        QAction* a = action(QLatin1String(actionName));
        auto* b = new QPushButton(a->text(), page);
        b->setObjectName(QLatin1String(name));
        b->setIcon(a->icon());
        connect(b, &QPushButton::clicked, a, &QAction::trigger);
        connect(a, &QAction::changed, b, [a, b] {
            b->setText(a->text());
            b->setVisible(a->isVisible());
            b->setEnabled(a->isEnabled());
        });
        return b;
    };
    btnSerieTilstand = button("btnSerieTilstand", "acSerieTilstand");
    btnLukSerieTilstand = button("btnLukSerieTilstand", "acTilbageTilNormalTilstand");
    serie->addWidget(btnSerieTilstand);
    serie->addWidget(btnLukSerieTilstand);
    serie->addStretch(1);
    top->addLayout(serie);
    v->addLayout(top);

    pgcForslist = new QTabBar(page);
    pgcForslist->setObjectName(QStringLiteral("pgcForslist"));
    pgcForslist->setVisible(false);
    pgcForslist->setExpanding(false);
    v->addWidget(pgcForslist);

    grForslist = new TwwDBGrid(page);
    grForslist->setObjectName(QStringLiteral("grForslist"));
    m_model = new TForslistModel(m_dtm->cdKardex(), nullptr);
    grForslist->setSourceModel(m_model);
    grForslist->setSelectionBehavior(QAbstractItemView::SelectRows);
    grForslist->setSelectionMode(QAbstractItemView::SingleSelection);
    grForslist->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                QAbstractItemView::AnyKeyPressed);
    grForslist->setItemDelegate(new TLookupDelegate(grForslist));
    grForslist->setContextMenuPolicy(Qt::CustomContextMenu);
    grForslist->horizontalHeader()->setSectionsClickable(true);
    grForslist->horizontalHeader()->setSortIndicatorShown(true);
    grForslist->horizontalHeader()->setHighlightSections(false);
    grForslist->verticalHeader()->setDefaultSectionSize(grForslist->fontMetrics().height() + 8);
    grForslist->setVisible(false); // until its titles are translated
    v->addWidget(grForslist, 1);

    // Tab order: unit, year, grouping, search, series, list.
    setTabOrder(cbTvkNr, cbHostaar);
    setTabOrder(cbHostaar, rgGrupper);
    setTabOrder(rgGrupper, edtSoeg);
    setTabOrder(edtSoeg, btnSerieTilstand);
    setTabOrder(btnSerieTilstand, btnLukSerieTilstand);
    setTabOrder(btnLukSerieTilstand, grForslist);

    connect(cbTvkNr, &QComboBox::activated, this, [this] {
        try {
            onUnitChosen();
        } catch (...) {
            processCurrentException();
        }
    });
    connect(cbHostaar, &QComboBox::activated, this, [this] {
        try {
            onYearChosen();
        } catch (...) {
            processCurrentException();
        }
    });
    connect(rgGrupper, &RadioGroup::itemIndexChanged, this, [this] {
        try {
            rgGrupperClick();
        } catch (...) {
            processCurrentException();
        }
    });
    connect(pgcForslist, &QTabBar::currentChanged, this, [this] {
        try {
            pgcForslistChange();
        } catch (...) {
            processCurrentException();
        }
    });
    connect(edtSoeg, &QLineEdit::textEdited, this, [this](const QString& t) {
        try {
            onSearchChanged(t);
        } catch (...) {
            processCurrentException();
        }
    });
    connect(grForslist->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) {
        try {
            onSortClicked(c);
        } catch (...) {
            processCurrentException();
        }
    });
    connect(grForslist, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        updateActions();
        m_popups.value(QStringLiteral("popForslist"))->popup(grForslist->viewport()->mapToGlobal(p));
    });
    // The grid's current row is the list's current trial, both ways.
    connect(grForslist->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& cur) {
                dataset::ClientDataSet* k = m_dtm->cdKardex();
                if (m_syncingGrid || !cur.isValid() || !k->active() || k->recNo() == cur.row() + 1) return;
                try {
                    k->setRecNo(cur.row() + 1);
                } catch (...) {
                    processCurrentException();
                }
                // A refused move leaves the grid on the list's row.
                const QModelIndex back = grForslist->model()->index(k->recNo() - 1, std::max(0, cur.column()));
                if (k->recNo() != cur.row() + 1)
                    QTimer::singleShot(0, grForslist, [this, back] { grForslist->setCurrentIndex(back); });
            });
    connect(m_dtm->cdKardex(), &dataset::ClientDataSet::currentChanged, this, [this](int row) {
        if (row < 0 || !grForslist->model()) return;
        const QModelIndex cur = grForslist->currentIndex();
        if (cur.isValid() && cur.row() == row) return;
        // The list moved by itself: the grid follows without moving the list again.
        m_syncingGrid = true;
        const auto done = qScopeGuard([this] { m_syncingGrid = false; });
        grForslist->setCurrentIndex(grForslist->model()->index(row, std::max(0, cur.column())));
    });
    cbTvkNr->installEventFilter(this);
    cbHostaar->installEventFilter(this);
}

void TfrmMain::buildPages()
{
    auto* central = new QWidget(this);
    auto* v = new QVBoxLayout(central);
    v->setContentsMargins(4, 4, 4, 0);
    auto* header = new QHBoxLayout;
    pnForsName = new QLabel(central);
    pnForsName->setObjectName(QStringLiteral("pnForsName"));
    QFont f = pnForsName->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.15);
    pnForsName->setFont(f);
    pnForsName->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblForsvrt = new QLabel(central);
    lblForsvrt->setObjectName(QStringLiteral("lblForsvrt"));
    imPageStatus = new QLabel(central);
    imPageStatus->setObjectName(QStringLiteral("imPageStatus"));
    imPageStatus->setFixedSize(20, 20);
    header->addWidget(pnForsName, 1);
    header->addWidget(lblForsvrt);
    header->addWidget(imPageStatus);
    v->addLayout(header);

    pgcMain = new QTabWidget(central);
    pgcMain->setObjectName(QStringLiteral("pgcMain"));
    for (int i = 0; i < kRegisterPageCount; ++i) {
        auto* tab = new QWidget;
        tab->setObjectName(QLatin1String(kPages[i].tab));
        if (i == 0) {
            buildListPage(tab);
            m_frames.append(nullptr);
        } else {
            auto* l = new QVBoxLayout(tab);
            l->setContentsMargins(0, 0, 0, 0);
            TRegisterFrame* fr = nullptr;
            if (i == 3)
                fr = new TDesignPageFrame(this, i, tab);
            else if (i == pgMaalparm)
                fr = new TframeMaalparm(this, i, tab);
            else
                fr = makeTreatmentPage(this, i, tab);
            if (!fr) fr = createRegisterPageFrame(this, i, tab);
            if (!fr)
                fr = new TPlaceholderFrame(this, i, QLatin1String(kPages[i].frame),
                                           QString::fromUtf8(kPages[i].heading), tab);
            l->addWidget(fr);
            m_frames.append(fr);
        }
        pgcMain->addTab(tab, QString::fromUtf8(kPages[i].caption));
    }
    v->addWidget(pgcMain, 1);
    setCentralWidget(central);
    m_shownPage = 0;
    connect(pgcMain, &QTabWidget::currentChanged, this, [this](int i) {
        try {
            onPageChanged(i);
        } catch (...) {
            processCurrentException();
        }
    });

    QStatusBar* sb = statusBar();
    sb->setObjectName(QStringLiteral("stbMain"));
    stbPanel0 = new QLabel(sb);
    stbPanel0->setMinimumWidth(280);
    stbPanel1 = new QLabel(sb);
    stbPanel1->setMinimumWidth(110);
    prgMain = new QProgressBar(sb);
    prgMain->setObjectName(QStringLiteral("prgMain"));
    prgMain->setVisible(false);
    prgMain->setMaximumHeight(16);
    sb->addWidget(stbPanel0);
    sb->addWidget(stbPanel1);
    sb->addWidget(prgMain, 1);
}

TRegisterFrame* TfrmMain::frame(int page) const
{
    return page >= 0 && page < m_frames.size() ? m_frames.at(page) : nullptr;
}

int TfrmMain::currentPage() const
{
    return pgcMain ? pgcMain->currentIndex() : -1;
}

QString TfrmMain::text(const QString& key, const QString& def) const
{
    if (!dtmCommon) return def;
    if (dtmCommon->addTranslateMode()) addTransLation(objectName(), key, def);
    return dtmCommon->getTranslation(objectName(), key, def);
}

// --- showing and start-up ----------------------------------------------------------------

void TfrmMain::showEvent(QShowEvent* event)
{
    TModuleWindow::showEvent(event);
    if (event->spontaneous() || m_initForslistDone || tmStartup->isActive()) return;
    lblForsvrt->clear();
    lblHostaarLocked->clear();
    // The launcher's languages, with its handler.
    mnVaelgSprog->clear();
    if (frmStartMain && frmStartMain->popLanguages) {
        for (QAction* a : frmStartMain->popLanguages->actions()) {
            QAction* item = mnVaelgSprog->addAction(a->icon(), a->text());
            const int image = a->data().toInt();
            // The switch closes this window: it runs after the menu's click has finished.
            connect(item, &QAction::triggered, this, [image] {
                QMetaObject::invokeMethod(
                    frmStartMain, [image] { frmStartMain->setLanguage(image); }, Qt::QueuedConnection);
            });
        }
    }
    mnVaelgSprog->menuAction()->setVisible(!mnVaelgSprog->isEmpty());
    setMessage(text(QStringLiteral("string.Version"), QStringLiteral("Version")) + QStringLiteral(": ") +
               QCoreApplication::applicationVersion());
    rememberRights();
    m_dtm->addStringsTranslation();
    updateActions();
    tmStartup->start();
}

void TfrmMain::rememberRights()
{
    // Each window asks for itself: a later window of another run state must not inherit them.
    m_statistikVisible = TTrialList::statistikTabVisible(TConfig::Instance().StatistiskBeregningerExtOn(), *dtmCommon);
    m_testMenuVisible = TConfig::Instance().TestMenuVisible();
    pgcMain->setTabVisible(pgStatistik, m_statistikVisible);
    TestMenu->menuAction()->setVisible(m_testMenuVisible);
}

void TfrmMain::tmStartupTimer()
{
    tmStartup->stop();
    if (m_initForslistDone) return;
    Hourglass wait;
    dataset::ClientDataSet* k = m_dtm->cdKardex();
    k->disableControls();
    const auto resume = qScopeGuard([k] { k->enableControls(); });

    const QString base = reg().readString(kSetup, QStringLiteral("base"));
    const QString hostaar = reg().readString(kSetup, QStringLiteral("hostaar"));
    const int gruppering = reg().readInteger(kSetup, QStringLiteral("gruppering"), 0);
    FgruppeTag = gruppering > 0 ? reg().readInteger(kSetup, QStringLiteral("gruppeTag"), 0) : 0;
    FautoMpOk = reg().readBool(kMaalparm, QStringLiteral("autoMpOk"), true);

    const int role = dtmCommon->userrole();
    m_dtm->Setoprind(TdtmMain::oprindForRole(role));
    action(QStringLiteral("acMarkOutlier"))->setProperty("roleVisible", role >= 3 && role <= 5);

    fillUnits();
    {
        const QSignalBlocker block(rgGrupper);
        rgGrupper->setItemIndex(std::clamp(gruppering, 0, 2));
    }
    int idx = cbTvkNr->findText(base);
    if (idx < 0) idx = 0;
    if (cbTvkNr->count() > 0) {
        cbTvkNr->setCurrentIndex(idx);
        m_lastUnitText = cbTvkNr->currentText();
        ChangeTvknr(unitOfCombo().toInt(), hostaar, QString(), QString());
    }
    if (grForslist->isVisibleTo(this)) grForslist->setFocus();
    SetKardexSortFieldName(soegForsoegFieldName);
    if (k->active()) k->first();
    pageChange();
    endMsgWait();
    m_initForslistDone = true;
    updateActions();
}

void TfrmMain::fillUnits()
{
    const QList<TTrialUnit> units = m_list->readUnits();
    *m_units = units;
    cbTvkNr->clear();
    auto* model = static_cast<TForslistModel*>(m_model);
    model->unitTexts.clear();
    // The units live with this window: a second window does not list them twice.
    for (const TTrialUnit& u : units) {
        cbTvkNr->addItem(u.text(), u.number);
        model->unitTexts.insert(u.number, u.text());
        // The process's list of the user's units, for the other modules: each unit once, in order.
        if (HasGlobalInstance()) {
            const auto available = Global().TrivelsksenhederAvailableToUserOrdered();
            bool known = false;
            for (int i = 0; i < available->Count() && !known; ++i)
                known = available->Items(i).Id == u.number;
            if (!known) available->Add(u.number, u.name);
        }
    }
}

QString TfrmMain::unitOfCombo() const
{
    return cbTvkNr->currentText().section(u',', 0, 0).trimmed();
}

// --- saving and pages ------------------------------------------------------------------

bool TfrmMain::validatePageData()
{
    if (!dtmCommon->checkshConTovelundOK()) return false;
    const int page = currentPage();
    if (page < 0) return true;
    Hourglass wait;
    setMessage(text(QStringLiteral("string.gemIndtastninger"), QStringLiteral("Gemmer indtastninger")));
    const auto clear = qScopeGuard([this] { setMessage(QString()); });
    bool ok = true;
    if (page == pgList)
        ok = m_dtm->updateDataset(m_dtm->cdKardex());
    else if (TRegisterFrame* f = frame(page))
        ok = f->validateFrame();
    // The list shows the basic data's approvals: re-read it, but only after a save that went through,
    // so the failed edits stay in the page's datasets.
    auto refreshList = [this] {
        // The page is being saved, not entered: the re-read list only marks the pages.
        const bool was = m_inRefresh;
        m_inRefresh = true;
        const auto restore = qScopeGuard([this, was] { m_inRefresh = was; });
        m_dtm->refreshKardex();
    };
    if (ok && page == pgGrundopl) refreshList();
    if (ok && page == pgMaalparm) {
        ok = m_dtm->updateDataset(m_dtm->cdMaaltid());
        if (ok && m_dtm->fsAendret) refreshList();
    }
    dataset::ClientDataSet* k = m_dtm->cdKardex();
    if (m_dtm->fsAendret && k->active() && !k->isEmpty() && k->canModify()) {
        // The trial is marked changed in the list and sent with it.
        k->edit();
        k->post();
    }
    return ok;
}

bool TfrmMain::pageChanging(int from)
{
    dataset::ClientDataSet* k = m_dtm->cdKardex();
    bool allowed = true;
    if (!k->active() || k->isEmpty()) {
        allowed = false;
    } else if (!validatePageData()) {
        allowed = false;
    }
    if (TRegisterFrame* f = frame(from)) f->DoOnChangeTabLeaving();
    if (from == pgList) {
        grForslist->closePersistentEditor(grForslist->currentIndex());
        SavedForsoegsListeActiveControl = QApplication::focusWidget();
    }
    if (allowed && (!k->active() || k->isEmpty())) {
        Services::prompt().inform(text(QStringLiteral("string.vaeglForstForsog"),
                                       QStringLiteral("Du skal først vælge et forsøg. Er listen tom skal du skifte til "
                                                      "en anden forsøgsgruppe eller et andet høstår.")));
        allowed = false;
    }
    return allowed;
}

void TfrmMain::onPageChanged(int index)
{
    if (m_pageGuard) return;
    const int from = m_shownPage;
    if (index == from) return;
    bool allowed = false;
    {
        // The old page is still the shown one while it saves.
        const QSignalBlocker block(pgcMain);
        pgcMain->setCurrentIndex(from);
        allowed = pageChanging(from);
        if (allowed) pgcMain->setCurrentIndex(index);
    }
    if (!allowed) return;
    m_shownPage = index;
    pageChange();
}

void TfrmMain::GenericGotoTab(int page)
{
    if (currentPage() == page) return;
    if (!pageChanging(currentPage())) throw EAbort();
    {
        const QSignalBlocker block(pgcMain);
        pgcMain->setCurrentIndex(page);
    }
    m_shownPage = page;
    pageChange();
}

void TfrmMain::pageChange()
{
    const int page = currentPage();
    m_shownPage = page;
    m_pageCommands.clear();
    if (page == pgList) {
        // The list page: the shared commands are not its own.
        setPageCommand(QStringLiteral("acPrint"), QString(), true);
        for (const char* n : {"acAdd", "acDelete", "acCopy", "acPaste"})
            setPageCommand(QLatin1String(n), QString(), false);
        SetEditMenu(m_popups.value(QStringLiteral("popForslist")));
        if (!m_grForslistTranslated) {
            m_grForslistTranslated = true;
            grForslist->setVisible(true);
        }
        if (SavedForsoegsListeActiveControl) {
            if (SavedForsoegsListeActiveControl->isVisible()) SavedForsoegsListeActiveControl->setFocus();
            SavedForsoegsListeActiveControl.clear();
        }
    } else if (TRegisterFrame* f = frame(page)) {
        f->initFrame();
    }
    updatePageStatus();
    updateActions();
}

void TfrmMain::updatePageStatus()
{
    const int page = currentPage();
    dataset::ClientDataSet* k = m_dtm->cdKardex();
    imPageStatus->clear();
    imPageStatus->setToolTip(QString());
    if (page < 1 || page > 5 || !k->active() || k->isEmpty()) return;
    const dataset::Field* f = k->findField(QLatin1String(kStatus[page].field));
    const bool on = f && f->asInteger() != 0;
    if (on) imPageStatus->setPixmap(QIcon::fromTheme(QStringLiteral("emblem-default")).pixmap(16, 16));
    imPageStatus->setToolTip(QString::fromUtf8(on ? kStatus[page].on : kStatus[page].off));
}

void TfrmMain::SetnewForsoeg(bool v)
{
    FnewForsoeg = v;
    for (TRegisterFrame* f : std::as_const(m_frames))
        if (f) f->SetnewForsoeg(v);
}

void TfrmMain::acRefreshDataExecute()
{
    if (!validatePageData()) return;
    const int page = currentPage();
    // The re-read list scrolls; the page is entered once, below.
    m_inRefresh = true;
    const auto done = qScopeGuard([this] { m_inRefresh = false; });
    if (page == pgList && rgGrupper->itemIndex() > 0) rgGrupperClick();
    if (!m_dtm->refreshKardex()) return;
    m_inRefresh = false;
    if (page == pgStatistik && m_dtm->cdKardex()->isEmpty()) {
        GotoListTab();
        return;
    }
    if (TRegisterFrame* f = frame(page)) f->SetnewForsoeg(true);
    pageChange();
}

// --- the current trial -------------------------------------------------------------------

void TfrmMain::moveTrial(int how)
{
    dataset::ClientDataSet* k = m_dtm->cdKardex();
    if (!k->active()) return;
    if (!validatePageData()) throw EAbort();
    switch (how) {
    case 0:
        k->first();
        break;
    case 1:
        k->prior();
        break;
    case 2:
        k->next();
        break;
    default:
        k->last();
        break;
    }
}

void TfrmMain::kardexBeforeScroll()
{
    if (TRegisterFrame* f = frame(pgMaalparm)) f->DoOnScrolledToNewKardex_LetGo();
    if (TRegisterFrame* f = frame(pgStatistik); f && currentPage() == pgStatistik) f->DoOnScrolledToNewKardex_LetGo();
}

void TfrmMain::kardexAfterScroll()
{
    SetnewForsoeg(true);
    dataset::ClientDataSet* k = m_dtm->cdKardex();
    pnForsName->setText(TTrialList::headerText(*k));
    lblForsvrt->setText(k->active() && !k->isEmpty() ? k->fieldByName(QStringLiteral("ForsVrt")).asString()
                                                     : QString());
    m_dtm->clearFilterAfgrSort();
    m_dtm->clearFilterEAfgrSort();
    if (m_initForslistDone && !m_inRefresh) pageChange();
}

int TfrmMain::CurrentKardexIdWithSmartAbort()
{
    const int id = m_dtm->cdKardex()->active() ? m_dtm->CurrentKardexId() : -1;
    if (id == -1) smartAbort();
    return id;
}

bool TfrmMain::GetIsAktuelleBrugerErPlanEjerPaaKardexEllerMereElevated(int aKardexId)
{
    const int role = m_dtm->userrole();
    return role == 4 || role == 5 || dtmCommon->loginTvknr() == TKardexData::GetKardexPlanOwnerTvkNr(aKardexId);
}

// --- status and progress -------------------------------------------------------------------

void TfrmMain::setMessage(const QString& msg)
{
    stbPanel0->setText(msg.isEmpty() ? QString() : QStringLiteral(" ") + msg);
    // Only paint events: a queued click must not run in the middle of a save.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfrmMain::startProgress(int pMax, const QString& msg)
{
    ++BusyCount;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    prgMain->setMaximum(std::max(1, pMax));
    prgMain->setValue(0);
    prgMain->setVisible(true);
    setMessage(msg);
}

void TfrmMain::stepProgress()
{
    prgMain->setValue(std::min(prgMain->maximum(), prgMain->value() + 1));
}

void TfrmMain::endProgress()
{
    if (BusyCount <= 0) return;
    prgMain->setValue(prgMain->maximum());
    prgMain->setVisible(false);
    QApplication::restoreOverrideCursor();
    setMessage(QString());
    --BusyCount;
}

// --- commands -------------------------------------------------------------------------------

void TfrmMain::setPageCommand(const QString& name, const QString& caption, bool enabled)
{
    m_pageCommands.insert(name, {caption, enabled});
}

void TfrmMain::updateActions()
{
    if (!m_dtm) return;
    const int page = currentPage();
    const int role = dtmCommon->userrole();
    const QString country = dtmCommon->countryId().toUpper();
    const bool series = seriesMode();
    const bool readOnly = m_dtm->readOnlyState();
    dataset::ClientDataSet* k = m_dtm->cdKardex();
    const bool haveTrial = k->active() && !k->isEmpty();
    const bool ownUnit = m_dtm->tvknr() == dtmCommon->loginTvknr();
    const bool localUser = !dtmCommon->nationalUser() || role == 6;

    for (const TCommandDef& c : TRegisterCommands::all()) {
        QAction* a = action(QLatin1String(c.name));
        const QString name = QLatin1String(c.name);
        bool visible = true;
        // A command of a page is offered only while its page is shown.
        bool enabled = TRegisterCommands::actsOn(c, page);
        const auto pc = m_pageCommands.constFind(name);
        if (pc != m_pageCommands.constEnd()) {
            enabled = pc->enabled;
            a->setText(pc->caption.isEmpty() ? m_designCaptions.value(name) : pc->caption);
        }
        if (name == QLatin1String("acHtAdmin") || name == QLatin1String("acViewLog") ||
            name == QLatin1String("acForsVrt") || name == QLatin1String("acFsGruppe"))
            visible = !series;
        if (name == QLatin1String("acHtAdmin")) enabled = page == pgList && cbHostaar->count() > 0;
        if (name == QLatin1String("acBasetidlighed")) visible = !series && country == QLatin1String("DK");
        if (name == QLatin1String("acRykkerliste")) {
            visible = country == QLatin1String("DK");
            if (localUser) enabled = ownUnit;
        }
        if (name == QLatin1String("acSerieTilstand")) visible = enabled = TTrialList::mayUseSeriesMode(role) && !series;
        if (name == QLatin1String("acTilbageTilNormalTilstand")) visible = series;
        if (name == QLatin1String("acMarkOutlier")) visible = role >= 3 && role <= 5;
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
    for (QAction* a : std::as_const(m_navActions))
        a->setEnabled(haveTrial);
}

void TfrmMain::clearEditMenu()
{
    mniEdit->clear();
}

void TfrmMain::SetEditMenu(QMenu* popMen)
{
    clearEditMenu();
    if (!popMen) return;
    for (QAction* item : popMen->actions()) {
        if (item->isSeparator()) {
            mniEdit->addSeparator();
            continue;
        }
        if (!item->isVisible() || item->text() == QLatin1String("Udskriv...") ||
            item->objectName() == QLatin1String("acPrint"))
            continue;
        if (QMenu* sub = item->menu()) {
            QMenu* copy = mniEdit->addMenu(item->text());
            for (QAction* s : sub->actions())
                s->isSeparator() ? (void)copy->addSeparator() : copy->addAction(s);
            continue;
        }
        mniEdit->addAction(item);
    }
}

void TfrmMain::executeAction(const QString& name)
{
    const int page = currentPage();
    // Every command saves the shown page first, but three on the measurement page.
    if (!TRegisterCommands::runsWithoutSave(name, page) && !validatePageData()) return;
    const TCommandDef* def = TRegisterCommands::find(name);
    if (!def || !TRegisterCommands::actsOn(*def, page)) return;
    if (m_dtm->readOnlyState() && TRegisterCommands::isLocked(*def)) return;
    dispatch(name);
}

void TfrmMain::dispatch(const QString& name)
{
    const int page = currentPage();
    auto is = [&name](const char* n) { return name == QLatin1String(n); };
    auto notYet = [this] {
        Services::prompt().inform(text(QStringLiteral("string.ikkeIDenneVersion"),
                                       QStringLiteral("Funktionen kommer i en senere version af forsøgsregistret.")));
    };
    if (is("acExit")) {
        QTimer::singleShot(0, this, &QWidget::close);
    } else if (runRegisterPageCommand(this, name)) {
        // A page of the window's own, its small windows and reports.
    } else if (is("acRefreshData")) {
        acRefreshDataExecute();
    } else if (is("acSerieTilstand")) {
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
        r.hostaarfra = cbHostaar->itemText(0);
        r.hostaartil = cbHostaar->itemText(cbHostaar->count() - 1);
        r.HostAar = m_dtm->hostaar();
        r.forsorder = soegForsoegFieldName;
        terminalWindowHooks().showHtLists(this, r);
        if (r.termupdated) SetnewForsoeg(true);
        m_dtm->cdFsGrupper()->close();
        m_dtm->cdFsGrupper()->open();
    } else if (is("acViewLog")) {
        m_dtm->cdMasterlog()->open();
        const auto closer = qScopeGuard([this] { m_dtm->cdMasterlog()->close(); });
        terminalWindowHooks().showLog(this);
    } else if (is("acSetup")) {
        const TSettingsResult r =
            terminalWindowHooks().showSettings(this, action(QStringLiteral("acSerieTilstand"))->isEnabled());
        if (r.ok) FautoMpOk = r.autoMpOk;
    } else if (is("acCopyClipboard") && page == pgList) {
        // The list as text: titles, then one line per trial; line breaks inside a value are dropped.
        dataset::ClientDataSet* k = m_dtm->cdKardex();
        QStringList lines;
        QString head;
        for (int c = 0; c < grForslist->columnCount(); ++c)
            if (!grForslist->isColumnHidden(c)) head += grForslist->column(c).title + QLatin1Char('\t');
        lines << head;
        for (int r = 0; r < k->viewRowCount(); ++r) {
            QString line;
            for (int c = 0; c < m_model->columnCount(); ++c) {
                if (grForslist->isColumnHidden(c)) continue;
                QString v = k->textAt(r, m_model->fieldAt(c)->index(), false);
                v.remove(u'\r').remove(u'\n');
                line += v + QLatin1Char('\t');
            }
            lines << line;
        }
        QGuiApplication::clipboard()->setText(lines.join(QStringLiteral("\r\n")));
    } else if (is("acManuelIgangsaetBeregning")) {
        const int id = CurrentKardexIdWithSmartAbort();
        dtmCommon->ExecStoredProcedure(QStringLiteral("exec pcvl_ManuelBeregnKardex :kardexId"), {id});
    } else if (is("acCut")) {
        // Saving the page was all.
    } else if (TRegisterFrame* f = frame(page); f && f->runCommand(name)) {
        // The page ran its own command.
    } else {
        notYet();
    }
}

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
    if (url.isEmpty() || (u.scheme() != QLatin1String("http") && u.scheme() != QLatin1String("https"))) {
        Services::prompt().inform(text(QStringLiteral("string.desvaerreingenhjaelp"),
                                       QStringLiteral("Desværre findes der ingen hjælp til emnet")));
        return;
    }
    Services::shell().openUrl(u);
}

void TfrmMain::openFsInternet()
{
    const QString link = dtmCommon->scCommon()->call(QStringLiteral("trivelskLink")).toString();
    const QUrl u(link);
    // Only web addresses are opened, whatever the server sends.
    if (!u.isValid() || (u.scheme() != QLatin1String("http") && u.scheme() != QLatin1String("https")) ||
        !Services::shell().openUrl(u))
        Services::prompt().error(text(QStringLiteral("string.cannotstartie"),
                                      QStringLiteral("Fejl: Kunne ikke starte din internet browser")));
}

// --- trial list ---------------------------------------------------------------------------

bool TfrmMain::seriesMode() const
{
    return m_dtm && m_dtm->tvknr() == -1;
}

void TfrmMain::ChangeTvknr(int tvknr, const QString& hostaar, const QString& FagOmr, const QString& PlanNr)
{
    Hourglass wait;
    m_dtm->cdKardex()->close();
    m_list->setServerUnit(tvknr, dtmCommon->nationalUser(), dtmCommon->loginTvknr());
    const int role = dtmCommon->userrole();
    const QString country = dtmCommon->countryId().toUpper();
    if ((!dtmCommon->nationalUser() || role == 6) && (country == QLatin1String("DK") || country == QLatin1String("SE")))
        pgcMain->setTabVisible(pgUgeplan, tvknr != -1 && tvknr == dtmCommon->loginTvknr());
    for (dataset::ClientDataSet* ds : {m_dtm->cdForsvrt(), m_dtm->cdFsGrupper(), m_dtm->cdAdrNumre()}) {
        ds->close();
        ds->open();
    }
    m_dtm->aktivitetTeksterNeedUpdate = true;
    m_dtm->aktivitetNeedUpdate = true;
    if (tvknr == -1) {
        ChangeHostaar(hostaar, FagOmr, PlanNr);
        return;
    }
    const QStringList years = m_list->hostYears(tvknr);
    cbHostaar->clear();
    cbHostaar->addItems(years);
    const QString year = TTrialList::chooseYear(years, hostaar, Services::clock().now().date().year());
    cbHostaar->setCurrentIndex(int(years.indexOf(year)));
    m_lastYearText = cbHostaar->currentText();
    ChangeHostaar(year, QString(), QString());
    rgGrupperClick();
}

void TfrmMain::ChangeHostaar(const QString& hostaar, const QString& FagOmr, const QString& PlanNr)
{
    m_dtm->SetHostAar(hostaar);
    m_dtm->cdTotalAktivitet()->close();
    try {
        m_list->openList(hostaar, FagOmr, PlanNr);
    } catch (...) {
        // The bar the list's opening started goes with the failure.
        while (IsProgressStarted())
            endProgress();
        throw;
    }
    Hourglass wait;
    if (!IsProgressStarted()) startProgress(2, QString());
    prgMain->setMaximum(prgMain->maximum() + 2);
    stepProgress();
    m_dtm->setHostaarLock();
    const int role = dtmCommon->userrole();
    if (role == 1 || role == 3 || (role == 6 && m_dtm->tvknr() != dtmCommon->loginTvknr()))
        lblHostaarLocked->setText(
            text(QStringLiteral("string.onlyReadAccess"), QStringLiteral("Du har kun læseadgang")));
    else if (m_dtm->hostaarLock())
        lblHostaarLocked->setText(
            text(QStringLiteral("string.onlyHostaarLaast"), QStringLiteral("Høstår låst for ændringer")));
    else {
        lblHostaarLocked->clear();
        m_dtm->aktivitetNeedUpdate = true;
    }
    stepProgress();
    m_dtm->setNormVersion();
    stbPanel1->setText(seriesMode() ? QStringLiteral("År ") + hostaar
                                    : QStringLiteral(" Tvknr: %1, År %2").arg(m_dtm->tvknr()).arg(hostaar));
    endProgress();
    grForslist->setEditTriggers(m_dtm->cdKardex()->isEmpty()
                                    ? QAbstractItemView::NoEditTriggers
                                    : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                          QAbstractItemView::AnyKeyPressed);
    kardexAfterScroll();
    updateActions();
}

void TfrmMain::onUnitChosen()
{
    // Unsaved list edits are saved before another unit is shown; a failed save keeps the unit.
    if (!validatePageData() || !m_dtm->updateDataset(m_dtm->cdKardex())) {
        const QSignalBlocker block(cbTvkNr);
        cbTvkNr->setCurrentIndex(cbTvkNr->findText(m_lastUnitText));
        Services::prompt().warn(text(QStringLiteral("string.skiftIkkeGemt"),
                                     QStringLiteral("Ændringerne i forsøgslisten kunne ikke gemmes. Ret eller fortryd "
                                                    "dem, før du skifter trivelsksenhed eller høstår.")));
        return;
    }
    if (m_dtm->fsAendret) {
        const int id = m_dtm->cdKardex()->active() && !m_dtm->cdKardex()->isEmpty() ? m_dtm->CurrentKardexId() : -1;
        if (id != -1) m_dtm->updateGlobDato(id);
        m_dtm->fsAendret = false;
    }
    m_lastUnitText = cbTvkNr->currentText();
    ChangeTvknr(unitOfCombo().toInt(), cbHostaar->currentText(), QString(), QString());
    m_dtm->cdKardex()->first();
}

void TfrmMain::onYearChosen()
{
    if (!validatePageData() || !m_dtm->updateDataset(m_dtm->cdKardex())) {
        const QSignalBlocker block(cbHostaar);
        cbHostaar->setCurrentIndex(cbHostaar->findText(m_lastYearText));
        Services::prompt().warn(text(QStringLiteral("string.skiftIkkeGemt"),
                                     QStringLiteral("Ændringerne i forsøgslisten kunne ikke gemmes. Ret eller fortryd "
                                                    "dem, før du skifter trivelsksenhed eller høstår.")));
        return;
    }
    if (m_dtm->fsAendret) {
        const int id = m_dtm->cdKardex()->active() && !m_dtm->cdKardex()->isEmpty() ? m_dtm->CurrentKardexId() : -1;
        if (id != -1) m_dtm->updateGlobDato(id);
        m_dtm->fsAendret = false;
    }
    m_lastYearText = cbHostaar->currentText();
    dataset::ClientDataSet* k = m_dtm->cdKardex();
    k->disableControls();
    const auto resume = qScopeGuard([k] { k->enableControls(); });
    ChangeHostaar(cbHostaar->currentText(), QString(), QString());
    k->first();
    if (rgGrupper->itemIndex() > 0) rgGrupperClick();
}

void TfrmMain::rgGrupperClick()
{
    const TGrouping g = TGrouping(std::clamp(rgGrupper->itemIndex(), 0, 2));
    dataset::ClientDataSet* k = m_dtm->cdKardex();
    const QSignalBlocker block(pgcForslist);
    while (pgcForslist->count() > 0)
        pgcForslist->removeTab(0);
    if (g == TGrouping::None || seriesMode()) {
        pgcForslist->setVisible(false);
        if (k->active()) {
            k->setFiltered(false);
            k->setFilter(QString());
        }
    } else {
        const QList<TGroupTab> tabs = m_list->groupTabs(
            g, m_dtm->hostaar(), text(QStringLiteral("string.tabIngenOpdeling"), QStringLiteral("<Ingen>")));
        for (const TGroupTab& t : tabs) {
            const int i = pgcForslist->addTab(t.caption);
            pgcForslist->setTabData(i, t.tag);
        }
        pgcForslist->setVisible(true);
        int shown = 0;
        if (FgruppeTag != 0) {
            for (int i = 0; i < pgcForslist->count(); ++i)
                if (pgcForslist->tabData(i).toInt() == FgruppeTag) {
                    shown = i;
                    FgruppeTag = 0;
                    break;
                }
        }
        pgcForslist->setCurrentIndex(shown);
        pgcForslistChange();
    }
    kardexAfterScroll();
}

void TfrmMain::pgcForslistChange()
{
    dataset::ClientDataSet* k = m_dtm->cdKardex();
    const TGrouping g = TGrouping(rgGrupper->itemIndex());
    if (!k->active() || g == TGrouping::None || pgcForslist->count() == 0) return;
    // The list is saved before another tab filters it; a failed save keeps the tab.
    static int previous = 0;
    if (!m_dtm->updateDataset(k)) {
        const QSignalBlocker block(pgcForslist);
        pgcForslist->setCurrentIndex(previous);
        return;
    }
    previous = pgcForslist->currentIndex();
    k->setFilter(TTrialList::groupFilter(g, pgcForslist->tabData(pgcForslist->currentIndex()).toInt()));
    k->setFiltered(true);
    k->first();
    kardexAfterScroll();
}

void TfrmMain::SetKardexSortFieldName(const QString& FieldName)
{
    dataset::ClientDataSet* k = m_dtm->cdKardex();
    dataset::Field* f = k->findField(FieldName);
    if (!f) return;
    soegForsoegFieldName = f->fieldName();
    if (k->active()) k->setIndexFieldNames(TTrialList::sortIndex(f->fieldName()));
    lblSoegFelt->setText(QString(m_titles.value(f->fieldName(), f->displayLabel())).replace(u'\n', u' ') +
                         QLatin1Char(':'));
    const int col = m_model->columnOf(f->fieldName());
    grForslist->horizontalHeader()->setSortIndicator(col, Qt::AscendingOrder);
}

void TfrmMain::onSortClicked(int column)
{
    dataset::Field* f = m_model->fieldAt(column);
    if (!f || f->fieldKind() != dataset::FieldKind::Data) {
        Services::shell().beep();
        SetKardexSortFieldName(soegForsoegFieldName);
        return;
    }
    dataset::ClientDataSet* k = m_dtm->cdKardex();
    const int id = k->active() && !k->isEmpty() ? m_dtm->CurrentKardexId() : -1;
    SetKardexSortFieldName(f->fieldName());
    edtSoeg->clear();
    if (id != -1) k->locate(QStringLiteral("id"), id);
}

void TfrmMain::onSearchChanged(const QString& t)
{
    dataset::ClientDataSet* k = m_dtm->cdKardex();
    if (!k->active() || k->isEmpty()) return;
    if (!TTrialList::quickSearch(*k, t)) Services::shell().beep();
}

void TfrmMain::SetAvanceretSoegningOn()
{
    if (!seriesMode()) {
        AvanceretSoegningForm->SavedgbSoegXPos = 0;
        SetAvanceretSoegningVisibleElements(true);
    }
    ChangeTvknr(-1, AvanceretSoegningForm->selectedYear(), QString::number(AvanceretSoegningForm->selectedArea()),
                AvanceretSoegningForm->selectedPlanNr());
    SetAvanceretSoegningVisibleElements(true);
}

void TfrmMain::SetAvanceretSoegningOff()
{
    SetAvanceretSoegningVisibleElements(false);
    ChangeTvknr(unitOfCombo().toInt(), cbHostaar->currentText(), QString(), QString());
    SetAvanceretSoegningVisibleElements(false);
}

void TfrmMain::SetAvanceretSoegningVisibleElements(bool value)
{
    dataset::ClientDataSet* k = m_dtm->cdKardex();
    for (const char* n : {"ForsVrt", "FsGruppe", "AdrsNavn"})
        k->fieldByName(QLatin1String(n)).setVisible(!value);
    k->fieldByName(QStringLiteral("Tvk_Nr")).setVisible(value);
    applyGridColumns();
    rgGrupper->setVisible(!value);
    gbPeriode->setVisible(!value);
    const QString country = dtmCommon->countryId().toUpper();
    if (value)
        pgcMain->setTabVisible(pgUgeplan, false);
    else
        pgcMain->setTabVisible(pgUgeplan,
                               (country == QLatin1String("DK") || country == QLatin1String("SE")) &&
                                   (dtmCommon->nationalUser() && dtmCommon->userrole() != 6
                                        ? true
                                        : m_dtm->tvknr() == dtmCommon->loginTvknr() || m_dtm->tvknr() == -1));
    updateActions();
}

void TfrmMain::translateGridTitles()
{
    // Titles are translated once over the full column list, so series mode keeps them by field.
    dataset::ClientDataSet* k = m_dtm->cdKardex();
    QList<GridColumn> all;
    for (const QString& name : kListFields)
        all.append({name, k->fieldByName(name).displayLabel(), QString(), true});
    grForslist->setColumns(all);
    if (dtmCommon->addTranslateMode()) getTranslationWWGrid(objectName(), grForslist);
    translateWWGrid(objectName(), grForslist);
    for (int i = 0; i < grForslist->columnCount(); ++i)
        m_titles.insert(grForslist->column(i).fieldName, QString(grForslist->column(i).title).replace(u'~', u'\n'));
    applyGridColumns();
}

void TfrmMain::applyGridColumns()
{
    static const QHash<QString, int> chars{
        {QStringLiteral("egetnr"), 5},    {QStringLiteral("PLANNR"), 13},  {QStringLiteral("LBNR"), 7},
        {QStringLiteral("TITEL"), 34},    {QStringLiteral("ForsVrt"), 18}, {QStringLiteral("FsGruppe"), 16},
        {QStringLiteral("AdrsNavn"), 17}, {QStringLiteral("Tvk_Nr"), 28},  {QStringLiteral("Klassifikation"), 16}};
    m_model->refreshColumns();
    QList<GridColumn> cols;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const dataset::Field* f = m_model->fieldAt(c);
        cols.append({f->fieldName(), m_titles.value(f->fieldName(), f->displayLabel()), QString(), true});
    }
    grForslist->setColumns(cols);
    const int cw = grForslist->fontMetrics().averageCharWidth();
    for (int c = 0; c < cols.size(); ++c)
        grForslist->setColumnWidth(c, cw * chars.value(cols.at(c).fieldName, 11) + 12);
    grForslist->horizontalHeader()->setMinimumHeight(grForslist->fontMetrics().height() * 2 + 10);
}

int TfrmMain::SelectTvkNr()
{
    TdlgSelectTvk dlg(this, unitOfCombo().toInt(), *m_units);
    if (runDialog(&dlg) != QDialog::Accepted || !dlg.AnySelected()) throw EAbort();
    return dlg.SelectedTvk_Nr();
}

void TfrmMain::flytKardex()
{
    const QString caption = action(QStringLiteral("FlytKardexTilAndenTrivelsksenhedAction"))->text().remove(u'&');
    const int id = CurrentKardexIdWithSmartAbort();
    if (!GetIsAktuelleBrugerErPlanEjerPaaKardexEllerMereElevated(id)) {
        Services::prompt().inform(text(QStringLiteral("string.MsgAboutIkkeRettighedTilAtFlytteForsoegTilAndenTvk"),
                                       QStringLiteral("Du har ikke rettighed til at flytte forsøget til en anden "
                                                      "trivelsksenhed. Kun planens ejer kan flytte forsøget.")));
        return;
    }
    const int target = SelectTvkNr();
    QString q = text(QStringLiteral("string.FlytForsoegErDuSikker"),
                     QStringLiteral("%FunktionsNavn%: Er du sikker på, at du vil flytte forsøget?"));
    if (!Services::prompt().confirm(q.replace(QStringLiteral("%FunktionsNavn%"), caption))) return;
    Hourglass wait;
    try {
        TKardexData::FlytTilAndenTvk(id, target);
    } catch (const remote::SocketError&) {
        throw;
    } catch (const remote::RemoteError& e) {
        throw EAbortWithUserMessage(text(QStringLiteral("string.FlytForsoegGeneriskFejlBesked"),
                                         QStringLiteral("Forsøget kunne ikke flyttes.")) +
                                    QStringLiteral(" (") + e.message() + QStringLiteral(")"));
    }
    acRefreshDataExecute();
}

void TfrmMain::sletKardex()
{
    const QString caption = action(QStringLiteral("SletKardexAction"))->text().remove(u'&');
    dataset::ClientDataSet* k = m_dtm->cdKardex();
    const QString msgFejl =
        text(QStringLiteral("string.SletForsoegGeneriskFejlBesked"),
             QStringLiteral("Forsøget kan ikke slettes. Et forsøg med godkendte grundbehandlinger, design, "
                            "forsøgsbehandlinger eller måleparametre kan ikke slettes."));
    if (k->active() && !k->isEmpty()) {
        for (const char* f : {"MarkbehOKIcon", "ForsbehOKIcon", "fsDesignOKIcon", "maaleparametreOK"})
            if (k->fieldByName(QLatin1String(f)).asInteger() != 0) throw EAbortWithUserMessage(msgFejl);
    }
    QString q = text(QStringLiteral("string.SletForsoegErDuSikker"),
                     QStringLiteral("%FunktionsNavn%: Er du sikker på, at du vil slette forsøget med alle dets data?"));
    if (!Services::prompt().confirm(q.replace(QStringLiteral("%FunktionsNavn%"), caption))) return;
    Hourglass wait;
    const int id = CurrentKardexIdWithSmartAbort();
    try {
        TKardexData::Delete(id);
    } catch (const remote::SocketError&) {
        throw;
    } catch (const remote::RemoteError&) {
        throw EAbortWithUserMessage(msgFejl);
    }
    acRefreshDataExecute();
}

// --- keyboard, activation, closing ------------------------------------------------------------

bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->window() == this) {
            auto* ke = static_cast<QKeyEvent*>(event);
            stbPanel0->clear(); // any key clears the message
            // Enter moves on like Tab, except where it has a meaning of its own.
            const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
            bool ownMeaning = qobject_cast<QAbstractButton*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
                              qobject_cast<QTextEdit*>(w) || qobject_cast<QComboBox*>(w);
            for (QWidget* p = w; p && !ownMeaning; p = p->parentWidget())
                ownMeaning = qobject_cast<QAbstractItemView*>(p) != nullptr;
            if (enter && !ownMeaning && ke->modifiers() == Qt::NoModifier) {
                focusNextChild();
                return true;
            }
        }
    }
    // A key in a unit or year combo opens its list, so the choice is made there.
    if (event->type() == QEvent::KeyPress && (watched == cbTvkNr || watched == cbHostaar)) {
        auto* ke = static_cast<QKeyEvent*>(event);
        if (ke->key() != Qt::Key_Tab && ke->key() != Qt::Key_Backtab && ke->key() != Qt::Key_Escape) {
            static_cast<QComboBox*>(watched)->showPopup();
            return true;
        }
    }
    return TModuleWindow::eventFilter(watched, event);
}

void TfrmMain::changeEvent(QEvent* event)
{
    TModuleWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) updateActions();
}

bool TfrmMain::canClose()
{
    try {
        if (!validatePageData() || !m_dtm->updateAndCloseAllDataset()) return false;
    } catch (...) {
        processCurrentException();
        return false;
    }
    writeSettings();
    return true;
}

void TfrmMain::writeSettings()
{
    SettingsStore& s = reg();
    s.writeInteger(kSetup, QStringLiteral("width"), width());
    s.writeInteger(kSetup, QStringLiteral("height"), height());
    s.writeInteger(kSetup, QStringLiteral("gruppering"), rgGrupper->itemIndex());
    if (rgGrupper->itemIndex() > 0 && pgcForslist->count() > 0)
        s.writeInteger(kSetup, QStringLiteral("gruppeTag"), pgcForslist->tabData(pgcForslist->currentIndex()).toInt());
    if (!seriesMode()) {
        s.writeString(kSetup, QStringLiteral("hostaar"), cbHostaar->currentText());
        s.writeString(kSetup, QStringLiteral("base"), cbTvkNr->currentText());
    }
    s.writeString(kSetup, QStringLiteral("fslistorder"), soegForsoegFieldName);
    s.sync();
}

} // namespace fennaro
