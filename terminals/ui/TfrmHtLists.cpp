/*
 * Builds the terminal-lists dialog and drives its moves and terminal operations. The constructor
 * creates the widgets and wires them, but data is loaded only on the first show, after the
 * opener's setters have run. showEvent then sets the year range and calls SaetTabs, which builds
 * one tab per terminal from m_lists, and tabTerminalsChange, which asks m_lists to fill both lists
 * for the chosen terminal, year, grouping and group tab. m_filling makes tabTerminalsChange a
 * no-op while tabs or the year range are rebuilt, because those steps emit change signals. Each
 * terminal operation reopens m_dm.cdTerminaler(), uses a scope guard to cancel what is pending and
 * close it, and first checks that the terminal still exists on the server.
 */
#include "TfrmHtLists.h"
#include "Guard.h"
#include "WindowPlacement.h"

#include "ClientDataSet.h"
#include "ClientDataSetModel.h"
#include "DataGrid.h"
#include "RadioGroup.h"
#include "RemoteErrors.h"
#include "Roles.h"
#include "Services.h"
#include "SettingsStore.h"
#include "TdtmCommon.h"
#include "TdtmMain.h"
#include "TerminalExchange.h"
#include "TfrmEditTerminals.h"
#include "TranslateForm.h"
#include "Translation.h"
#include "WaitWindow.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QShortcut>
#include <QSpinBox>
#include <QSplitter>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace fennaro::terminals {

using dataset::ClientDataSet;

namespace {

// Binds a dataset field to its grid caption; the title is converted from UTF-8, so any non-ASCII
// caption passed in keeps its letters.
GridColumn column(const char* field, const char* title)
{
    GridColumn c;
    c.fieldName = QLatin1String(field);
    c.title = QString::fromUtf8(title);
    return c;
}

// kListsWindow is both the dialog's object name and the translation scope for txt and
// addTransLation; kSection is the user-settings section that holds the window placement.
const QString kListsWindow = QStringLiteral("frmHtLists");
const QString kSection = QStringLiteral("Htlist");

// The year field: changed only by its arrows.
class TYearSpin final : public QSpinBox {
public:
    // With the line edit read-only no text can be typed in, so the value only moves by stepping
    // within the range that showEvent sets.
    explicit TYearSpin(QWidget* parent) : QSpinBox(parent) { lineEdit()->setReadOnly(true); }
};

// These are the default texts for the message keys. An unknown key gives "_". The "%s" marks are
// swapped by callers with QString::replace, not with printf-style formatting, and the "\r" breaks
// are turned into newlines by shown().
QString listsDefaultText(const QString& key)
{
    static const QHash<QString, QString> texts{
        {QStringLiteral("string.terminalSkalEksistere"),
         QStringLiteral("Du skal først oprette en terminal.\rTryk på højre mustast.")},
        {QStringLiteral("string.tabIngenOpdeling"), QStringLiteral("<Ingen>")},
        {QStringLiteral("string.aendreTerminalCaption"), QStringLiteral("Ændre terminalnummer og navn")},
        {QStringLiteral("string.askDeleteTerminal"), QStringLiteral("Vil du slette terminal nr: %s ?.")},
        {QStringLiteral("string.askTilslutTerminal"),
         QStringLiteral("Tilslut terminal nr: %s, vælg \"Opdater\" på terminalen - husk tryk Enter -, og vælg "
                        "derefter opdatering, ved at trykke på OK-knappen")},
        {QStringLiteral("string.terminalFindesIkke"),
         QStringLiteral("Håndterminalen \"%s\" findes ikke længere. Listen over håndterminaler er opdateret.")},
    };
    return texts.value(key, QStringLiteral("_"));
}

// Message texts keep the original's carriage returns as line breaks.
QString shown(QString text)
{
    // The text is taken by value, so the replace works on a copy and leaves the caller's string
    // unchanged.
    return text.replace(u'\r', u'\n');
}

} // namespace

// m_lists is built from the same data module. Nothing is read here, because the host-year and
// order setters are called between construction and show.
TfrmHtLists::TfrmHtLists(TdtmMain& dm, QWidget* parent) : QDialog(parent), m_dm(dm), m_lists(dm)
{
    setObjectName(kListsWindow);
    setWindowTitle(QStringLiteral("Håndterminallister"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);

    auto* root = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    m_lblHostAar = new QLabel(QStringLiteral("&Høstår:"), this);
    m_lblHostAar->setObjectName(QStringLiteral("lblHostAar"));
    m_edtHostAar = new TYearSpin(this);
    m_edtHostAar->setObjectName(QStringLiteral("edtHostAar"));
    m_edtHostAar->setMinimumWidth(90);
    m_lblHostAar->setBuddy(m_edtHostAar);
    top->addWidget(m_lblHostAar);
    top->addWidget(m_edtHostAar);
    top->addStretch(1);
    root->addLayout(top);

    // The terminals' strip keeps a tab's height without any terminal: it is where the right
    // mouse button opens the menu that creates the first one.
    m_tabStrip = new QWidget(this);
    m_tabStrip->setObjectName(QStringLiteral("tabStrip"));
    m_tabStrip->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* strip = new QHBoxLayout(m_tabStrip);
    strip->setContentsMargins(0, 0, 0, 0);
    m_tabTerminals = new QTabBar(m_tabStrip);
    m_tabTerminals->setObjectName(QStringLiteral("tabTerminals"));
    m_tabTerminals->setExpanding(false);
    m_tabTerminals->setContextMenuPolicy(Qt::CustomContextMenu);
    // A temporary tab is added so the bar reports one tab's height. It is then removed, so the
    // strip keeps that height even when the unit has no terminals at all.
    m_tabTerminals->addTab(QIcon::fromTheme(QStringLiteral("phone")), QStringLiteral("0: X"));
    m_tabStrip->setMinimumHeight(m_tabTerminals->sizeHint().height());
    m_tabTerminals->removeTab(0);
    strip->addWidget(m_tabTerminals);
    strip->addStretch(1);
    root->addWidget(m_tabStrip);

    // The terminals' popup menu; its shortcuts work in the whole window.
    m_pupHandTerm = new QMenu(this);
    m_pupHandTerm->setObjectName(QStringLiteral("pupHandTerm"));
    m_pupHandTerm->setTitle(QStringLiteral("Håndterminaler"));
    // Each action goes both into the menu and onto the dialog itself. With the window shortcut
    // context, Ctrl+O, Ctrl+R and Ctrl+S work while the menu is closed. An empty key sequence, as
    // for the update action, sets no shortcut.
    const auto addAction = [this](const char* name, const QString& text, const QKeySequence& key, const char* icon,
                                  void (TfrmHtLists::*slot)()) {
        auto* a = new QAction(QIcon::fromTheme(QLatin1String(icon)), text, this);
        a->setObjectName(QLatin1String(name));
        if (!key.isEmpty()) a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, slot);
        m_pupHandTerm->addAction(a);
        QWidget::addAction(a);
    };
    addAction("acOpretTerminal", QStringLiteral("&Opret terminal"), QKeySequence(Qt::CTRL | Qt::Key_O), "list-add",
              &TfrmHtLists::createTerminal);
    addAction("acRetTerminal", QStringLiteral("&Ret terminalnavn"), QKeySequence(Qt::CTRL | Qt::Key_R), "document-edit",
              &TfrmHtLists::renameTerminal);
    addAction("acSletTerminal", QStringLiteral("&Slet terminal"), QKeySequence(Qt::CTRL | Qt::Key_S), "list-remove",
              &TfrmHtLists::deleteTerminal);
    m_pupHandTerm->addSeparator();
    addAction("acOpdaterTerminal", QStringLiteral("Opdater &valgt terminal"), QKeySequence(), "view-refresh",
              &TfrmHtLists::updateTerminal);
    // The tab bar and the strip around it both open the same menu. Each maps the click point from
    // the widget that received it, so the menu appears where the person clicked.
    connect(m_tabTerminals, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { m_pupHandTerm->popup(m_tabTerminals->mapToGlobal(p)); });
    connect(m_tabStrip, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { m_pupHandTerm->popup(m_tabStrip->mapToGlobal(p)); });

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("splitter"));
    m_splitter->setChildrenCollapsible(false);

    // Left: the trials on the terminal.
    auto* left = new QWidget(m_splitter);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    m_lblInTerminal = new QLabel(QStringLiteral("Forsøg på terminalen"), left);
    m_lblInTerminal->setObjectName(QStringLiteral("lblInTerminal"));
    m_grdInTerminal = new TDBGrid(left);
    m_grdInTerminal->setObjectName(QStringLiteral("grdInTerminal"));
    // The selected terminal's trials are its area too: the terminals' menu opens there as well.
    m_grdInTerminal->setContextMenuPolicy(Qt::CustomContextMenu);
    // Grid context-menu positions are given in viewport coordinates, so they are mapped through
    // the viewport rather than through the grid.
    connect(m_grdInTerminal, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { m_pupHandTerm->popup(m_grdInTerminal->viewport()->mapToGlobal(p)); });
    m_lblInTerminal->setBuddy(m_grdInTerminal);
    leftLayout->addWidget(m_lblInTerminal);
    leftLayout->addWidget(m_grdInTerminal, 1);

    // Right: the move buttons beside the trials not on the chosen terminal.
    auto* right = new QWidget(m_splitter);
    auto* rightLayout = new QHBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    auto* moves = new QVBoxLayout;
    // The buttons use a text-only style, so the theme icon is stored on each button but not drawn.
    const auto speed = [right](const char* name, const QString& caption, const QString& hint, const char* icon) {
        auto* b = new QToolButton(right);
        b->setObjectName(QLatin1String(name));
        b->setText(caption);
        b->setToolTip(hint);
        b->setIcon(QIcon::fromTheme(QLatin1String(icon)));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setMinimumWidth(40);
        return b;
    };
    m_btnMoveInAll =
        speed("btnMoveInAll", QStringLiteral("<<"), QStringLiteral("Flyt alle forsøg til terminal"), "go-first");
    m_btnMoveIn =
        speed("btnMoveIn", QStringLiteral("<"), QStringLiteral("Flyt markerede forsøg til terminal"), "go-previous");
    m_btnMoveOutAll =
        speed("btnMoveOutAll", QStringLiteral(">>"), QStringLiteral("Fjern alle forsøg fra terminal"), "go-last");
    m_btnMoveOut =
        speed("btnMoveOut", QStringLiteral(">"), QStringLiteral("Fjern markerede forsøg fra terminal"), "go-next");
    // The outer stretches centre the two pairs vertically, and the 16-pixel spacing separates the
    // "to terminal" pair from the "from terminal" pair.
    moves->addStretch(1);
    for (QToolButton* b : {m_btnMoveInAll, m_btnMoveIn})
        moves->addWidget(b);
    moves->addSpacing(16);
    for (QToolButton* b : {m_btnMoveOutAll, m_btnMoveOut})
        moves->addWidget(b);
    moves->addStretch(1);
    rightLayout->addLayout(moves);

    auto* free = new QVBoxLayout;
    m_rgrInddeling = new RadioGroup(right);
    m_rgrInddeling->setObjectName(QStringLiteral("rgrInddeling"));
    m_rgrInddeling->setTitle(QStringLiteral("Gruppeopdeling"));
    m_rgrInddeling->setItems({QStringLiteral("Ingen opdeling"), QStringLiteral("Efter forsøgsgruppe"),
                              QStringLiteral("Efter forsøgsansvarlig")});
    // This is set before the itemIndexChanged connection is made, so it starts no grouping fill.
    // m_groupTabs stays empty until the person picks a grouping. The item index is cast straight
    // to THtGrouping, so the item order must follow that enum's order.
    m_rgrInddeling->setItemIndex(0);
    m_lblNotInTerminal = new QLabel(QStringLiteral("Forsøg som ikke er på denne terminal"), right);
    m_lblNotInTerminal->setObjectName(QStringLiteral("lblNotInTerminal"));
    m_tabInddeling = new QTabBar(right);
    m_tabInddeling->setObjectName(QStringLiteral("tabInddeling"));
    m_tabInddeling->setExpanding(false);
    m_tabInddeling->setUsesScrollButtons(true);
    m_grdNotInTerminal = new TDBGrid(right);
    m_grdNotInTerminal->setObjectName(QStringLiteral("grdNotInTerminal"));
    m_lblNotInTerminal->setBuddy(m_grdNotInTerminal);
    free->addWidget(m_rgrInddeling);
    free->addWidget(m_lblNotInTerminal);
    free->addWidget(m_tabInddeling);
    free->addWidget(m_grdNotInTerminal, 1);
    rightLayout->addLayout(free, 1);
    m_splitter->addWidget(left);
    m_splitter->addWidget(right);
    // Stretch factor 1 on the right pane gives it any extra width when the window is resized.
    m_splitter->setStretchFactor(1, 1);
    root->addWidget(m_splitter, 1);

    auto* buttons = new QHBoxLayout;
    m_btnOpdater = new QPushButton(QIcon::fromTheme(QStringLiteral("view-refresh")),
                                   QStringLiteral("&Opdater valgt terminal"), this);
    m_btnOpdater->setObjectName(QStringLiteral("btnOpdater"));
    m_btnHjaelp = new QPushButton(QIcon::fromTheme(QStringLiteral("help-browser")), QStringLiteral("Hjælp"), this);
    m_btnHjaelp->setObjectName(QStringLiteral("btnHjaelp"));
    m_btnLuk = new QPushButton(QIcon::fromTheme(QStringLiteral("window-close")), QStringLiteral("&Luk"), this);
    m_btnLuk->setObjectName(QStringLiteral("btnLuk"));
    // No default button: Enter in the lists starts no exchange; only the person's click or menu item does.
    for (QPushButton* b : {m_btnOpdater, m_btnHjaelp, m_btnLuk}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    buttons->addWidget(m_btnOpdater);
    buttons->addStretch(1);
    buttons->addWidget(m_btnHjaelp);
    buttons->addWidget(m_btnLuk);
    root->addLayout(buttons);

    // The grids show the register's two lists.
    m_modelIn = new dataset::ClientDataSetModel(m_lists.inTerminal(), this);
    m_modelNotIn = new dataset::ClientDataSetModel(m_lists.notInTerminal(), this);
    for (TDBGrid* g : {m_grdInTerminal, m_grdNotInTerminal}) {
        g->setSourceModel(g == m_grdInTerminal ? m_modelIn : m_modelNotIn);
        g->setSelectionBehavior(QAbstractItemView::SelectRows);
        g->setSelectionMode(QAbstractItemView::ExtendedSelection);
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        g->horizontalHeader()->setStretchLastSection(true);
        g->verticalHeader()->hide();
        g->setColumns(
            {column("egetnr", "Nr"), column("PLANNR", "Plannr"), column("LBNR", "Lbnr"), column("TITEL", "Titel")});
    }
    // After each model reset, for example when fill reopens a dataset, the grid is passed to
    // showListedFields again. tabTerminalsChange does the same after its fill.
    connect(m_modelIn, &QAbstractItemModel::modelReset, this, [this] { showListedFields(m_grdInTerminal, m_modelIn); });
    connect(m_modelNotIn, &QAbstractItemModel::modelReset, this,
            [this] { showListedFields(m_grdNotInTerminal, m_modelNotIn); });

    // A lost connection during a move reaches the one door, not Qt's frames.
    connect(m_btnMoveInAll, &QToolButton::clicked, this, guarded([this] { moveIn(true); }));
    connect(m_btnMoveIn, &QToolButton::clicked, this, guarded([this] { moveIn(false); }));
    connect(m_btnMoveOutAll, &QToolButton::clicked, this, guarded([this] { moveOut(true); }));
    connect(m_btnMoveOut, &QToolButton::clicked, this, guarded([this] { moveOut(false); }));
    connect(m_btnOpdater, &QPushButton::clicked, this, &TfrmHtLists::updateTerminal);
    // showHelp is a std::function that may be empty. Calling an empty one would throw
    // std::bad_function_call, so the check is needed.
    connect(m_btnHjaelp, &QPushButton::clicked, this, [this] {
        if (showHelp) showHelp(QStringLiteral("handterm"));
    });
    // F1 as the help button: a translated caption's mnemonic would replace a shortcut set on the button.
    connect(new QShortcut(QKeySequence::HelpContents, this), &QShortcut::activated, m_btnHjaelp, &QPushButton::click);

    // Reject still passes through done(), so closing with Luk also saves the placement.
    connect(m_btnLuk, &QPushButton::clicked, this, &QDialog::reject);
    // All three filters lead to tabTerminalsChange. It returns at once while m_filling is set,
    // because removeTab, addTab and setRange emit these signals during rebuilds.
    connect(m_tabTerminals, &QTabBar::currentChanged, this, [this] { tabTerminalsChange(); });
    connect(m_tabInddeling, &QTabBar::currentChanged, this, [this] { tabTerminalsChange(); });
    connect(m_edtHostAar, &QSpinBox::valueChanged, this, [this] { tabTerminalsChange(); });
    connect(m_rgrInddeling, &RadioGroup::itemIndexChanged, this, [this] { rgrInddelingClick(); });

    // The tab order follows the layout: year, terminals, left grid, move buttons, grouping, right
    // grid, then the bottom buttons.
    setTabOrder(m_edtHostAar, m_tabTerminals);
    setTabOrder(m_tabTerminals, m_grdInTerminal);
    setTabOrder(m_grdInTerminal, m_btnMoveInAll);
    setTabOrder(m_btnMoveInAll, m_btnMoveIn);
    setTabOrder(m_btnMoveIn, m_btnMoveOutAll);
    setTabOrder(m_btnMoveOutAll, m_btnMoveOut);
    setTabOrder(m_btnMoveOut, m_rgrInddeling);
    setTabOrder(m_rgrInddeling, m_tabInddeling);
    setTabOrder(m_tabInddeling, m_grdNotInTerminal);
    setTabOrder(m_grdNotInTerminal, m_btnOpdater);
    setTabOrder(m_btnOpdater, m_btnHjaelp);
    setTabOrder(m_btnHjaelp, m_btnLuk);

    // Harvest the design texts (and the messages), then translate.
    if (TTranslator::instance().addTranslateMode())
        for (const char* k : {"string.terminalSkalEksistere", "string.tabIngenOpdeling", "string.aendreTerminalCaption",
                              "string.askDeleteTerminal", "string.askTilslutTerminal", "string.terminalFindesIkke"})
            addTransLation(kListsWindow, QLatin1String(k), listsDefaultText(QLatin1String(k)));
    // Translation runs after the message keys are registered, so in translate mode they are listed
    // along with the widget texts.
    translateNewWindow(this);

    // The working directory is read once, here, and is returned unchanged by prgPath().
    m_prgPath = terminalWorkingDir();
    // Grouping by trial group only when the unit has groups.
    m_rgrInddeling->findChildren<QAbstractButton*>().value(1)->setEnabled(m_lists.hasGroups());
    // The default exchange opens the exchange window for the given terminal id and returns its
    // result. updateTerminal closes this dialog when that result is true.
    runExchange = [this](qint64 terminalId) { return openTerminalExchange(this, m_dm, terminalId); };
    // Who only reads the unit shown (a reader, or a national viewer in another unit) moves,
    // exchanges and changes nothing here: the buttons say so before the server would.
    if (dtmCommon && remote::readsOnlyShowing(dtmCommon->userrole(), dtmCommon->loginTvknr(), m_dm.tvknr())) {
        for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{m_btnMoveInAll, m_btnMoveIn, m_btnMoveOutAll,
                                                                          m_btnMoveOut, m_btnOpdater})
            b->setEnabled(false);
        // Disabling the actions also disables their window-wide shortcuts, because they are the
        // same QAction objects.
        for (const char* a : {"acOpretTerminal", "acRetTerminal", "acSletTerminal", "acOpdaterTerminal"})
            action(a)->setEnabled(false);
    }
}

TfrmHtLists::~TfrmHtLists()
{
    // Closes the lists' datasets when the window goes away.
    m_lists.closeLists();
}

QString TfrmHtLists::txt(const char* key) const
{
    // Falls back to the built-in default when no translation exists for the key.
    return getTranslation(kListsWindow, QLatin1String(key), listsDefaultText(QLatin1String(key)));
}

QAction* TfrmHtLists::action(const char* name) const
{
    // Finds an action by the object name given to it in the constructor, such as
    // "acOpretTerminal".
    return findChild<QAction*>(QLatin1String(name));
}

qint64 TfrmHtLists::selectedTerminal() const
{
    const int i = m_tabTerminals->currentIndex();
    // Returns 0 when no tab is current (index -1) or the index falls outside m_terminalTabs.
    // Callers treat an id of 0 or less as "no terminal".
    return i >= 0 && i < m_terminalTabs.size() ? m_terminalTabs.at(i).id : 0;
}

void TfrmHtLists::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Only the first show sets things up. Later show events only reach the base class. m_shown
    // also lets writePlacement know that a placement was read.
    if (m_shown) return;
    m_shown = true;
    readPlacement();
    // Empty or non-numeric strings give 0. Example: from "2018", to "2023", year "2021" gives a
    // range of 2018–2023. With from "2020" and to "2015" the upper bound is raised to 2020. If
    // either bound is missing, the register year is used for it.
    const int from = m_hostaarfra.toInt(), to = m_hostaartil.toInt();
    const int year = m_registerHostAar.toInt();
    // Setting the range and value emits valueChanged. m_filling stops that from filling the lists
    // before the terminal tabs exist; the single fill happens two lines below.
    m_filling = true;
    m_edtHostAar->setRange(from > 0 ? from : year, to > 0 ? qMax(to, from) : year);
    m_edtHostAar->setValue(year);
    m_filling = false;
    SaetTabs();
    tabTerminalsChange();
    setScreenCursor(Qt::ArrowCursor);
}

void TfrmHtLists::done(int r)
{
    // The placement is saved before the base class hides the window. Accept, reject and the Luk
    // button all pass through here.
    writePlacement();
    QDialog::done(r);
}

void TfrmHtLists::readPlacement()
{
    const SettingsStore& s = SettingsStore::user();
    // The stored size is never below 640×400, and it defaults to 800×600 when nothing is saved.
    const int width = qMax(640, s.readInteger(kSection, QStringLiteral("width"), 800));
    const int height = qMax(400, s.readInteger(kSection, QStringLiteral("height"), 600));
    // The client area is kept and put back, so a window manager's frame does not move the window a
    // title bar higher at each opening; it comes back inside the screen it opens on.
    if (s.valueExists(kSection, QStringLiteral("left")))
        placeWindow(this, QRect(s.readInteger(kSection, QStringLiteral("left"), 1),
                                s.readInteger(kSection, QStringLiteral("top"), 1), width, height));
    else
        placeWindow(this, QRect(geometry().topLeft(), QSize(width, height)));
    // Example: width 800 and grwidth 340 give sizes 340 and 460. Width 640 and a stored grwidth of
    // 500 give 500 and 200, because the right pane's floor is 200.
    const int grwidth = qMax(150, s.readInteger(kSection, QStringLiteral("grwidth"), 340));
    m_splitter->setSizes({grwidth, qMax(200, width - grwidth)});
}

void TfrmHtLists::writePlacement()
{
    // Without a first show, readPlacement never ran, and writing would store a geometry that was
    // never placed.
    if (!m_shown) return;
    SettingsStore& s = SettingsStore::user();
    const QRect client = geometry();
    s.writeInteger(kSection, QStringLiteral("top"), client.top());
    s.writeInteger(kSection, QStringLiteral("left"), client.left());
    s.writeInteger(kSection, QStringLiteral("width"), client.width());
    s.writeInteger(kSection, QStringLiteral("height"), client.height());
    // If the splitter reports no sizes, the default left width of 340 is stored.
    s.writeInteger(kSection, QStringLiteral("grwidth"), m_splitter->sizes().value(0, 340));
}

// A non-zero select picks that terminal, such as a newly created one. Otherwise the current
// terminal stays selected across the rebuild. If it is gone, index 0 is chosen. Example: tabs for
// ids 5 and 9 with 9 selected; after 9 is deleted only 5 remains, so tab 0 is selected. The caller
// must call tabTerminalsChange afterwards, because the fill is suppressed here.
void TfrmHtLists::SaetTabs(qint64 select)
{
    m_filling = true;
    const auto done = qScopeGuard([this] { m_filling = false; });
    // keep is read before m_terminalTabs is replaced, because selectedTerminal looks up the id by
    // the current tab index in that list.
    const qint64 keep = select ? select : selectedTerminal();
    m_terminalTabs = m_lists.terminalTabs();
    while (m_tabTerminals->count() > 0)
        m_tabTerminals->removeTab(0);
    int current = 0;
    for (int i = 0; i < m_terminalTabs.size(); ++i) {
        m_tabTerminals->addTab(QIcon::fromTheme(QStringLiteral("phone")), m_terminalTabs.at(i).caption);
        if (m_terminalTabs.at(i).id == keep) current = i;
    }
    if (!m_terminalTabs.isEmpty()) m_tabTerminals->setCurrentIndex(current);
}

void TfrmHtLists::tabTerminalsChange()
{
    if (m_filling) return;
    const int g = m_tabInddeling->currentIndex();
    // With no grouping tabs, or an out-of-range index, an empty TID is passed to fill.
    const TID tab = g >= 0 && g < m_groupTabs.size() ? m_groupTabs.at(g) : TID{};
    stWait();
    const auto restore = qScopeGuard([] { endWait(); });
    // The terminal id is 0 when none is selected. The year is passed as text, and a grouping index
    // of -1 is clamped to 0.
    m_lists.fill(selectedTerminal(), QString::number(m_edtHostAar->value()),
                 THtGrouping(qMax(0, m_rgrInddeling->itemIndex())), tab, m_forsorder);
    showListedFields(m_grdInTerminal, m_modelIn);
    showListedFields(m_grdNotInTerminal, m_modelNotIn);
}

void TfrmHtLists::rgrInddelingClick()
{
    const THtGrouping grouping = THtGrouping(qMax(0, m_rgrInddeling->itemIndex()));
    {
        // The rebuild runs in its own scope, so m_filling is false again before tabTerminalsChange
        // below. Otherwise the final fill would be skipped.
        m_filling = true;
        const auto done = qScopeGuard([this] { m_filling = false; });
        stWait();
        const auto restore = qScopeGuard([] { endWait(); });
        // The grouping tabs are built for the register's host year, not for the year currently
        // shown in the spin box.
        m_groupTabs = m_lists.groupingTabs(grouping, m_registerHostAar, txt("string.tabIngenOpdeling"));
        while (m_tabInddeling->count() > 0)
            m_tabInddeling->removeTab(0);
        for (const TID& t : std::as_const(m_groupTabs))
            m_tabInddeling->addTab(t.caption);
        // The group tab bar is hidden when the grouping yields no tabs.
        m_tabInddeling->setVisible(!m_groupTabs.isEmpty());
    }
    tabTerminalsChange();
}

bool TfrmHtLists::needTerminal()
{
    if (selectedTerminal() > 0) return true;
    Services::prompt().inform(shown(txt("string.terminalSkalEksistere")), windowTitle());
    return false;
}

void TfrmHtLists::moveIn(bool all)
{
    // needTerminal runs first, so a missing terminal is reported before any server check is made.
    if (!needTerminal() || !terminalStillThereForMove(selectedTerminal())) return;
    QList<qint64> ids;
    if (all) {
        ids = m_lists.allNotInTerminal();
    } else {
        // The selected rows' numbers are passed to the lists, which turn them into trial ids.
        const QModelIndexList rows = m_grdNotInTerminal->selectionModel()->selectedRows();
        for (const QModelIndex& r : rows)
            ids.append(m_lists.notInTerminalId(r.row()));
    }
    // An empty selection sends nothing and shows no wait cursor.
    if (ids.isEmpty()) return;
    QStringList refused;
    {
        stWait();
        // The guard ends the wait cursor and clears the selection even if the move throws, for
        // example when a SocketError goes on to the guarded wrapper.
        const auto restore = qScopeGuard([this] {
            endWait();
            m_grdNotInTerminal->clearSelection();
        });
        refused = m_lists.moveIn(ids, selectedTerminal(), m_tabTerminals->tabText(m_tabTerminals->currentIndex()));
    }
    // Refusals are shown in one message, after the wait cursor has ended.
    if (!refused.isEmpty()) Services::prompt().error(refused.join(u'\n'), windowTitle());
}

void TfrmHtLists::moveOut(bool all)
{
    if (!needTerminal() || !terminalStillThereForMove(selectedTerminal())) return;
    // A trial on a terminal is identified by a pair of ids, so the keys are pairs rather than
    // single ids.
    QList<QPair<qint64, qint64>> keys;
    if (all) {
        keys = m_lists.allInTerminal();
    } else {
        const QModelIndexList rows = m_grdInTerminal->selectionModel()->selectedRows();
        for (const QModelIndex& r : rows)
            keys.append(m_lists.inTerminalKey(r.row()));
    }
    if (keys.isEmpty()) return;
    QStringList refused;
    {
        stWait();
        const auto restore = qScopeGuard([this] {
            endWait();
            m_grdInTerminal->clearSelection();
        });
        refused = m_lists.moveOut(keys, m_tabTerminals->tabText(m_tabTerminals->currentIndex()));
    }
    if (!refused.isEmpty()) Services::prompt().error(refused.join(u'\n'), windowTitle());
}

void TfrmHtLists::createTerminal()
{
    bool ok = false;
    qint64 created = 0;
    {
        // The dataset is reopened to get fresh rows. The closer cancels an unsaved insert and
        // discards cached updates even after a save, so cdTerminaler holds nothing pending once
        // the scope ends and the tabs are rebuilt.
        ClientDataSet* t = m_dm.cdTerminaler();
        t->close();
        t->open();
        const auto closer = qScopeGuard([t] {
            if (t->state() == dataset::DataSetState::Insert || t->state() == dataset::DataSetState::Edit) t->cancel();
            t->cancelUpdates();
            t->close();
        });
        t->append();
        TfrmEditTerminals dlg(m_dm, m_lists, this);
        ok = dlg.exec() == QDialog::Accepted;
        created = dlg.savedId();
    }
    // After a save the new terminal's tab is selected. The lists are refilled whether or not the
    // dialog was accepted.
    if (ok) SaetTabs(created);
    tabTerminalsChange();
}

void TfrmHtLists::renameTerminal()
{
    const qint64 id = selectedTerminal();
    // If the terminal has gone, terminalStillThere has already told the person and rebuilt the
    // tabs.
    if (id <= 0 || !terminalStillThere(id)) return;
    ClientDataSet* t = m_dm.cdTerminaler();
    t->close();
    t->open();
    const auto closer = qScopeGuard([t] {
        if (t->state() == dataset::DataSetState::Insert || t->state() == dataset::DataSetState::Edit) t->cancel();
        t->cancelUpdates();
        t->close();
    });
    // If the row is not found the method returns quietly; the closer still closes the dataset.
    if (!t->locate(QStringLiteral("id"), id)) return;
    t->edit();
    TfrmEditTerminals dlg(m_dm, m_lists, this);
    dlg.setWindowTitle(txt("string.aendreTerminalCaption"));
    if (dlg.exec() == QDialog::Accepted) {
        const int i = m_tabTerminals->currentIndex();
        // The tab caption is rebuilt locally in the "nr: navn" form, the same form as the
        // measuring tab's "0: X", without reading the terminals again.
        m_terminalTabs[i].caption = dlg.nr() + QStringLiteral(": ") + dlg.navn();
        m_tabTerminals->setTabText(i, m_terminalTabs.at(i).caption);
    }
}

void TfrmHtLists::deleteTerminal()
{
    const qint64 id = selectedTerminal();
    if (id <= 0 || !terminalStillThere(id)) return;
    const int nr = m_lists.terminalNr(id);
    if (!Services::prompt().confirm(
            shown(txt("string.askDeleteTerminal")).replace(QStringLiteral("%s"), QString::number(nr)), windowTitle()))
        return;
    ClientDataSet* t = m_dm.cdTerminaler();
    t->close();
    t->open();
    {
        // Discarding cached updates drops the pending delete when updateDataset fails.
        const auto closer = qScopeGuard([t] {
            t->cancelUpdates();
            t->close();
        });
        if (t->locate(QStringLiteral("id"), id)) {
            t->deleteRecord();
            // When the update fails, the tabs are not rebuilt and the terminal stays shown; the
            // closer still runs.
            if (!m_dm.updateDataset(t)) return;
        }
    }
    // The deleted id is no longer in the list, so SaetTabs falls back to the first tab.
    SaetTabs();
    tabTerminalsChange();
}

bool TfrmHtLists::terminalStillThere(qint64 id)
{
    // A terminal number above 0 means the server still has the terminal.
    if (m_lists.terminalNr(id) > 0) return true;
    // Another person deleted it: say so, and show the terminals as they are.
    const int i = m_tabTerminals->currentIndex();
    // The caption is taken from the current tab before SaetTabs replaces it, so the message names
    // the terminal that vanished.
    const QString caption = i >= 0 && i < m_terminalTabs.size() ? m_terminalTabs.at(i).caption : QString();
    Services::prompt().inform(shown(txt("string.terminalFindesIkke")).replace(QStringLiteral("%s"), caption),
                              windowTitle());
    SaetTabs();
    tabTerminalsChange();
    return false;
}

bool TfrmHtLists::terminalStillThereForMove(qint64 id)
{
    // With the connection gone the moves are still sent: each is kept for its person, and the server checks
    // the terminal when they are stored.
    try {
        // Only SocketError is treated as "still there"; any other exception goes on to the caller.
        return terminalStillThere(id);
    } catch (const remote::SocketError&) {
        return true;
    }
}

void TfrmHtLists::updateTerminal()
{
    if (!needTerminal()) return;
    const qint64 id = selectedTerminal();
    if (!terminalStillThere(id)) return;
    // This is set before the question, so termupdated() also reports true when the person cancels
    // or the exchange fails.
    m_termupdated = true;
    const int nr = m_lists.terminalNr(id);
    const PromptButton answer = Services::prompt().ask(
        PromptKind::Confirmation, windowTitle(),
        shown(txt("string.askTilslutTerminal")).replace(QStringLiteral("%s"), QString::number(nr)),
        {PromptButton::Ok, PromptButton::Cancel}, PromptButton::Ok);
    // Any answer other than OK, including closing the question box, leaves the lists as they are.
    if (answer != PromptButton::Ok) return;
    // Deleted while the question was open.
    if (!terminalStillThere(id)) return;
    // The exchange window reads the connection settings ("HTSetup") and works in prgPath.
    const bool ok = runExchange && runExchange(id);
    // On success the dialog closes with Accepted. On failure it stays open and the lists are
    // filled again.
    if (ok) {
        // Closed after the click has been handled.
        QTimer::singleShot(0, this, guarded([this] { accept(); }));
    } else {
        tabTerminalsChange();
    }
}

} // namespace fennaro::terminals

#include "moc_TfrmHtLists.cpp"
