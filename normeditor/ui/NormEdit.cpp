/*
 * The norm editor's main window: a table chooser, a list of the items of the chosen norm table,
 * and a generated panel on the right with the item's fields and a country panel for the user's own
 * country row. Choosing a table first saves and closes the previous one (cbNormSelectDropDown),
 * then openNormEdit prepares and opens the dataset, binds the list model and builds the panel.
 * Scroll hooks on the data module save pending changes before each move and resync the country
 * row, the "Aktiv i" box, the read-only fields and the list selection after it. m_wired is cleared
 * while the window changes that state itself, so the checkbox handler stays out. Column layouts
 * and sizes persist per table in the user settings under NormEditSetup.
 */
#include "NormEdit.h"

#include "BrowserWindow.h"
#include "Guard.h"

#include "ClientDataSet.h"
#include "DbControls.h"
#include "DlgAddNorm.h"
#include "DlgEditCountry.h"
#include "DlgEditLanguage.h"
#include "EditCommit.h"
#include "LookupCombo.h"
#include "NormKeptChanges.h"
#include "NormTables.h"
#include "Services.h"
#include "SettingsStore.h"
#include "SharedConnection.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "TdtmNormer.h"
#include "TranslateForm.h"
#include "Translation.h"
#include "WaitWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace fennaro::normeditor {

// Set by the constructor; the destructor clears it only while it still points at that instance.
TfrmNormEdit* frmNormEdit = nullptr;

using dataset::ClientDataSet;
using dataset::Field;
using dataset::FieldKind;
using dataset::FilterRow;

namespace {

// Settings section for sizes; per-table layouts use subsections "NormEditSetup\<table name>".
const QString kSetup = QStringLiteral("NormEditSetup");
// Translation module used by translation() and addEdit.
const QString kModule = QStringLiteral("frmNormEdit");

// Keeps the hourglass for a scope, also when an exception passes.
struct WaitScope {
    // Pairs stWait with endWait, so an exception leaving openNormEdit or acAddExecute still ends
    // the hourglass.
    WaitScope() { stWait(); }
    ~WaitScope() { endWait(); }
};
// The same pairing for the wait window that shows a message.
struct MsgWaitScope {
    explicit MsgWaitScope(const QString& m) { stMsgWait(m); }
    ~MsgWaitScope() { endMsgWait(); }
};

} // namespace

// True for the keys that make a writable panel lookup combo open its list, e.g. Key_Down or Key_7
// yes, Key_Left no, since its code lies far above 230.
bool lookupDropDownKey(int key)
{
    return key == Qt::Key_Up || key == Qt::Key_Down || (key >= Qt::Key_0 && key <= Qt::Key_9) ||
           (key >= Qt::Key_A && key <= 230);
}

// --- the item list ------------------------------------------------------------------

NormListModel::NormListModel(QObject* parent) : QAbstractTableModel(parent) {}

// Rebinding resets the model and drops the previous dataset's connections first, so that dataset's
// signals stop arriving here. A null dataset leaves an empty model. Only fields the dataset has
// are kept, under the dataset's own spelling, and m_index holds each one's field index for textAt.
void NormListModel::setDataSet(ClientDataSet* ds, const QStringList& fields)
{
    beginResetModel();
    for (const auto& c : std::as_const(m_links))
        disconnect(c);
    m_links.clear();
    m_ds = ds;
    m_fields.clear();
    m_index.clear();
    for (const QString& f : fields) {
        Field* field = ds ? ds->findField(f) : nullptr;
        if (!field) continue; // a saved layout may name a field the table does not have
        m_fields.append(field->fieldName());
        m_index.push_back(field->index());
    }
    if (ds) {
        // The dataset's structural signals become the model's begin/end pairs, so the view follows
        // inserts, removals and resets as they happen; a changed row repaints all of its columns.
        m_links << connect(ds, &ClientDataSet::aboutToReset, this, [this] { beginResetModel(); })
                << connect(ds, &ClientDataSet::reset, this, [this] { endResetModel(); })
                << connect(ds, &ClientDataSet::rowsAboutToBeInserted, this,
                           [this](int a, int b) { beginInsertRows({}, a, b); })
                << connect(ds, &ClientDataSet::rowsInserted, this, [this] { endInsertRows(); })
                << connect(ds, &ClientDataSet::rowsAboutToBeRemoved, this,
                           [this](int a, int b) { beginRemoveRows({}, a, b); })
                << connect(ds, &ClientDataSet::rowsRemoved, this, [this] { endRemoveRows(); })
                << connect(ds, &ClientDataSet::rowChanged, this, [this](int r) {
                       if (r >= 0) emit dataChanged(index(r, 0), index(r, columnCount() - 1));
                   });
    }
    endResetModel();
}

int NormListModel::rowCount(const QModelIndex& parent) const
{
    // Rows are the dataset's view rows, so a filter shrinks the list; with no dataset, or a closed
    // one, the list is empty.
    return parent.isValid() || !m_ds || !m_ds->active() ? 0 : m_ds->viewRowCount();
}

int NormListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant NormListModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !m_ds || !m_ds->active() || !index.isValid()) return {};
    // View row n is the dataset's view row n; the column goes through m_index to the field's own
    // index.
    return m_ds->textAt(index.row(), m_index.at(size_t(index.column())));
}

QVariant NormListModel::headerData(int section, Qt::Orientation o, int role) const
{
    // With a title hook the header shows the translated caption, otherwise the raw field name.
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_fields.size())
        return title ? title(m_fields.at(section)) : m_fields.at(section);
    return QAbstractTableModel::headerData(section, o, role);
}

// --- the window ---------------------------------------------------------------------------

TfrmNormEdit::TfrmNormEdit(QWidget* parent) : TModuleWindow(QStringLiteral("frmNormEdit"), parent)
{
    // Order matters: translation runs before the table names are added, and each name then gets
    // its own key by position, e.g. the third entry looks up "cbNormSelect.items[2]".
    frmNormEdit = this;
    buildUi();
    translateNewWindow(this);
    SettingsStore& store = SettingsStore::user();
    resize(store.readInteger(kSetup, QStringLiteral("width"), 800),
           store.readInteger(kSetup, QStringLiteral("height"), 600));
    // The left pane gets its saved width (default 400); the right pane takes the rest through its
    // stretch factor.
    m_splitter->setSizes({store.readInteger(kSetup, QStringLiteral("pnLeft.width"), 400), 400});
    // m_dm then takes whatever dtmNormer holds, and the destructor deletes it.
    if (!dtmNormer) new TdtmNormer(this);
    m_dm = dtmNormer;
    m_dm->connectNormer();
    // The box reads e.g. "Aktiv i DK" for the user's country.
    cbActiveCountry->setText(cbActiveCountry->text() + u' ' + dtmCommon->countryId());
    m_dm->openLanguageLookups();
    // The table names in the user's language (the list is filled after the window was translated).
    for (const NormTableDef& t : normTables())
        cbNormSelect->addItem(getTranslation(
            objectName(), QStringLiteral("cbNormSelect.items[%1]").arg(cbNormSelect->count()), t.listEntry));
    // No table is chosen yet; showEvent picks the first one.
    cbNormSelect->setCurrentIndex(-1);
    // The crop groups of the variety table.
    ClientDataSet* groups = m_dm->cdSortsgrupper();
    // Each crop group shows crop_name and carries its progrbet as item data, which chooseCropGroup
    // locates by.
    for (groups->first(); !groups->eof(); groups->next())
        cbSortsgrupper->addItem(groups->fieldByName(QStringLiteral("crop_name")).asString(),
                                groups->fieldByName(QStringLiteral("progrbet")).value());
    cbSortsgrupper->setCurrentIndex(-1);
    updateActions();
}

// The scroll hooks are cleared first so dataset activity during teardown cannot call back into
// this window; the title hook captures this and goes before the model is detached.
TfrmNormEdit::~TfrmNormEdit()
{
    if (m_dm) {
        m_dm->OnNormEditAfterScroll = nullptr;
        m_dm->OnNormEditBeforeScroll = nullptr;
    }
    // The list and the panel go before the datasets they show.
    m_model->title = nullptr;
    m_model->setDataSet(nullptr, {});
    freePanels();
    delete m_dm;
    m_dm = nullptr;
    if (frmNormEdit == this) frmNormEdit = nullptr;
}

QString TfrmNormEdit::translation(const QString& key, const QString& def) const
{
    return getTranslation(kModule, key, def);
}

void TfrmNormEdit::buildUi()
{
    // Menus and actions.
    auto action = [this](const char* name, const QString& text, const QKeySequence& key = {}) {
        auto* a = new QAction(text, this);
        a->setObjectName(QLatin1String(name));
        if (!key.isEmpty()) a->setShortcut(key);
        addAction(a);
        return a;
    };
    acClose = action("acClose", QStringLiteral("Afslut"), QKeySequence(Qt::CTRL | Qt::Key_Q));
    acClose->setIcon(QIcon::fromTheme(QStringLiteral("application-exit")));
    acFilter = action("acFilter", QStringLiteral("Filtrér"), QKeySequence(Qt::CTRL | Qt::Key_F));
    acFilter->setIcon(QIcon::fromTheme(QStringLiteral("view-filter")));
    acRemFilter = action("acRemFilter", QStringLiteral("Fjern filter"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    acAdd = action("acAdd", QStringLiteral("Opret"), QKeySequence(Qt::CTRL | Qt::Key_N));
    acAdd->setIcon(QIcon::fromTheme(QStringLiteral("document-new")));
    acSyncroniseNorm05 = action("acSyncroniseNorm05", QStringLiteral("Synkroniser norm05"));
    acSyncroniseNorm05->setIcon(QIcon::fromTheme(QStringLiteral("view-refresh")));
    acSyncroniseNorm05->setEnabled(false);
    // The close is queued so the action's trigger returns before the window closes and may be
    // destroyed.
    connect(acClose, &QAction::triggered, this, [this] { QTimer::singleShot(0, this, &QWidget::close); });
    connect(acFilter, &QAction::triggered, this, &TfrmNormEdit::acFilterExecute);
    connect(acRemFilter, &QAction::triggered, this, &TfrmNormEdit::acRemFilterExecute);
    connect(acAdd, &QAction::triggered, this, guarded(this, &TfrmNormEdit::acAddExecute));
    connect(acSyncroniseNorm05, &QAction::triggered, this, &TfrmNormEdit::acSyncroniseNorm05Execute);

    QMenu* filer = menuBar()->addMenu(QStringLiteral("Filer"));
    filer->setObjectName(QStringLiteral("Filer1"));
    if (frmStartMain) {
        filer->addAction(frmStartMain->acShow);
        QMenu* languages = filer->addMenu(frmStartMain->AcSelectLanguage->text());
        languages->setObjectName(QStringLiteral("mnuLanguage"));
        languages->setIcon(QIcon::fromTheme(QStringLiteral("preferences-desktop-locale")));
        // The launcher's language items. A switch closes the module windows, this one too, so it
        // runs once this menu's click has finished.
        for (QAction* a : frmStartMain->popLanguages->actions()) {
            QAction* item = languages->addAction(a->icon(), a->text());
            // If the launcher's action is gone by the time the item is clicked, the click does
            // nothing.
            QPointer<QAction> target = a;
            connect(item, &QAction::triggered, this, [target] {
                if (target) QMetaObject::invokeMethod(target.data(), &QAction::trigger, Qt::QueuedConnection);
            });
        }
    }
    filer->addSeparator();
    filer->addAction(acClose);
    QMenu* rediger = menuBar()->addMenu(QStringLiteral("Rediger"));
    rediger->setObjectName(QStringLiteral("Rediger1"));
    rediger->addAction(acFilter);
    rediger->addAction(acRemFilter);
    rediger->addSeparator();
    rediger->addAction(acAdd);
    QMenu* funktioner = menuBar()->addMenu(QStringLiteral("Funktioner"));
    funktioner->setObjectName(QStringLiteral("Funktioner1"));
    funktioner->addAction(acSyncroniseNorm05);
    // Help runs whatever state the table is in.
    QAction* help = action("acHelpTopic", QStringLiteral("Hjælp til emne"), QKeySequence::HelpContents);
    help->setIcon(QIcon::fromTheme(QStringLiteral("help-browser")));
    connect(help, &QAction::triggered, this, [] { showHelpTopic(QStringLiteral("normedit")); });
    QMenu* hjaelp = menuBar()->addMenu(QStringLiteral("Hjælp"));
    hjaelp->setObjectName(QStringLiteral("mnuHjaelp"));
    hjaelp->addAction(help);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);

    // Table choice.
    m_top = new QWidget(central);
    m_top->setObjectName(QStringLiteral("pnTop"));
    auto* top = new QGridLayout(m_top);
    top->setContentsMargins(0, 0, 0, 0);
    auto* lblNormSelect = new QLabel(QStringLiteral("Vælg normtabel"), m_top);
    lblNormSelect->setObjectName(QStringLiteral("lblNormSelect"));
    cbNormSelect = new QComboBox(m_top);
    cbNormSelect->setObjectName(QStringLiteral("cbNormSelect"));
    cbNormSelect->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    lblNormSelect->setBuddy(cbNormSelect);
    cbSortsgrupper = new QComboBox(m_top);
    cbSortsgrupper->setObjectName(QStringLiteral("cbSortsgrupper"));
    cbSortsgrupper->setMinimumContentsLength(24);
    cbSortsgrupper->hide();
    cbAllCrops = new QCheckBox(QStringLiteral("Alle afgrøder"), m_top);
    cbAllCrops->setObjectName(QStringLiteral("cbAllCrops"));
    cbAllCrops->hide();
    top->addWidget(lblNormSelect, 0, 0);
    top->addWidget(cbNormSelect, 0, 1);
    top->addWidget(cbSortsgrupper, 1, 1);
    top->addWidget(cbAllCrops, 1, 2);
    top->setColumnStretch(3, 1);
    layout->addWidget(m_top);
    // Combo index i is table entry i+1, since entries count from 1.
    connect(cbNormSelect, &QComboBox::activated, this, guarded([this](int i) { selectTable(i + 1); }));
    connect(cbSortsgrupper, &QComboBox::activated, this, &TfrmNormEdit::chooseCropGroup);
    connect(cbAllCrops, &QCheckBox::clicked, this, &TfrmNormEdit::allCropsClicked);

    m_splitter = new QSplitter(Qt::Horizontal, central);
    m_splitter->setObjectName(QStringLiteral("Splitter1"));
    layout->addWidget(m_splitter, 1);

    pnLeft = new QWidget(m_splitter);
    pnLeft->setObjectName(QStringLiteral("pnLeft"));
    auto* left = new QVBoxLayout(pnLeft);
    left->setContentsMargins(0, 0, 0, 0);
    auto* find = new QHBoxLayout;
    auto* lblFind = new QLabel(QStringLiteral("Søg:"), pnLeft);
    lblFind->setObjectName(QStringLiteral("lblFind"));
    edtFind = new QLineEdit(pnLeft);
    edtFind->setObjectName(QStringLiteral("edtFind"));
    edtFind->setClearButtonEnabled(true);
    edtFind->installEventFilter(this);
    lblFind->setBuddy(edtFind);
    lblOrderField = new QLabel(pnLeft);
    lblOrderField->setObjectName(QStringLiteral("lblOrderField"));
    find->addWidget(lblFind);
    find->addWidget(edtFind, 1);
    find->addWidget(lblOrderField);
    left->addLayout(find);
    grNormList = new QTableView(pnLeft);
    grNormList->setObjectName(QStringLiteral("grNormList"));
    grNormList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grNormList->setSelectionBehavior(QAbstractItemView::SelectRows);
    grNormList->setSelectionMode(QAbstractItemView::SingleSelection);
    grNormList->verticalHeader()->hide();
    grNormList->verticalHeader()->setDefaultSectionSize(grNormList->fontMetrics().height() + 6);
    grNormList->horizontalHeader()->setSectionsClickable(true);
    grNormList->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* sep = new QAction(this);
    sep->setSeparator(true);
    grNormList->addActions({acFilter, acRemFilter, sep, acAdd});
    m_model = new NormListModel(this);
    // Header titles come from "<dataset objectName>.<field>" with "_" as the default; an answer
    // equal to the key or to "_" means no translation, and the field name shows.
    m_model->title = [this](const QString& field) {
        ClientDataSet* ds = editDataSet();
        const QString key = (ds ? ds->objectName() : QString()) + u'.' + field;
        const QString t = translation(key, QStringLiteral("_"));
        return t == key || t == u"_" ? field : t;
    };
    grNormList->setModel(m_model);
    left->addWidget(grNormList, 1);
    connect(grNormList->horizontalHeader(), &QHeaderView::sectionClicked, this, &TfrmNormEdit::grNormListTitleClick);
    connect(edtFind, &QLineEdit::textEdited, this, &TfrmNormEdit::edtFindChange);
    // The selection moves the dataset; recNo counts from 1 and rows from 0. The equality check
    // stops a loop, since normEditAfterScroll sets the current index back.
    connect(grNormList->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                ClientDataSet* ds = editDataSet();
                if (!ds || !ds->active() || !current.isValid() || ds->recNo() == current.row() + 1) return;
                ds->setRecNo(current.row() + 1);
            });

    pnRight = new QWidget(m_splitter);
    pnRight->setObjectName(QStringLiteral("pnRight"));
    auto* right = new QVBoxLayout(pnRight);
    right->setContentsMargins(0, 0, 0, 0);
    pnRigthTop = new QWidget(pnRight);
    pnRigthTop->setObjectName(QStringLiteral("pnRigthTop"));
    auto* rt = new QHBoxLayout(pnRigthTop);
    rt->setContentsMargins(0, 0, 0, 0);
    cbActiveCountry = new QCheckBox(QStringLiteral("Aktiv i"), pnRigthTop);
    cbActiveCountry->setObjectName(QStringLiteral("cbActiveCountry"));
    rt->addWidget(cbActiveCountry);
    rt->addStretch();
    right->addWidget(pnRigthTop);
    right->addStretch();
    // clicked comes from the person only; while m_wired is false (a table opening, or the window
    // syncing itself) the click is ignored.
    connect(cbActiveCountry, &QCheckBox::clicked, this, [this] {
        if (m_wired) cbActiveCountryClick();
    });
    m_splitter->setStretchFactor(1, 1);
    setCentralWidget(central);
    setWindowIcon(QIcon::fromTheme(QStringLiteral("accessories-dictionary")));
}

ClientDataSet* TfrmNormEdit::editDataSet() const
{
    // Null when no table is open, e.g. varieties before a crop group or "all crops" is chosen.
    return m_activeNr > 0 && m_dm ? m_dm->cdNormEdit(m_activeNr) : nullptr;
}

void TfrmNormEdit::updateActions()
{
    ClientDataSet* ds = editDataSet();
    const bool open = ds && ds->active();
    // Creation depends on the table's own rule; synchronising only on entry 5.
    acAdd->setEnabled(m_activeNr > 0 && normTable(m_activeNr).canAdd());
    acFilter->setEnabled(open);
    acRemFilter->setEnabled(open && ds->filtered());
    acSyncroniseNorm05->setEnabled(m_entry == 5);
}

void TfrmNormEdit::showEvent(QShowEvent* e)
{
    TModuleWindow::showEvent(e);
    // Only the first show opens a table, entry 1, through the same path as a choice in the combo.
    if (m_shown) return;
    m_shown = true;
    cbNormSelect->setCurrentIndex(0);
    selectTable(1);
}

int TfrmNormEdit::runDialog(QDialog* d)
{
    // The hook lets a caller see each modal dialog before it runs.
    if (beforeDialog) beforeDialog(d);
    return d->exec();
}

// --- tables -------------------------------------------------------------------------------

bool TfrmNormEdit::cbNormSelectDropDown()
{
    // Leaves the current table: saves its list layout, sends the item changes and then the country
    // changes, and closes both. False keeps them open after a refused save; true without saving
    // when no table is open.
    ClientDataSet* ds = editDataSet();
    if (!ds) return true;
    // The layout is saved under the name of the table being left.
    if (ds->active()) setNormScreen(m_activeNormName);
    ClientDataSet* country = m_dm->cdNorm_country();
    // A refused save keeps this table open with its changes, to be corrected or cancelled.
    if (!dtmCommon->updateDataset(ds) || !dtmCommon->updateDataset(country)) {
        Services::prompt().error(translation(QStringLiteral("string.saveFailed"),
                                             QStringLiteral("Ændringerne kunne ikke gemmes. Ret eller fortryd dem, "
                                                            "før du skifter tabel eller lukker.")));
        return false;
    }
    country->close();
    ds->close();
    return true;
}

bool TfrmNormEdit::selectTable(int entry)
{
    // Entries count from 1 to the number of tables; anything else is refused without touching the
    // open table.
    if (entry < 1 || entry > normTables().size()) return false;
    if (!cbNormSelectDropDown()) {
        // A refused save puts the combo back on the table still open, e.g. entry 3 open and entry
        // 1 chosen: the combo returns to index 2.
        cbNormSelect->setCurrentIndex(m_entry - 1);
        return false;
    }
    m_entry = entry;
    cbNormSelect->setCurrentIndex(entry - 1);
    cbSortsgrupper->hide();
    cbAllCrops->hide();
    // Varieties: the list and panel are emptied and m_activeNr set to 0, so editDataSet is null
    // until a group is chosen, unless "all crops" is already on.
    if (entry == 2) {
        // The varieties open once a crop group is chosen or all crops are asked for.
        cbSortsgrupper->setCurrentIndex(-1);
        cbSortsgrupper->show();
        cbAllCrops->show();
        cbSortsgrupper->setEnabled(!cbAllCrops->isChecked());
        m_model->setDataSet(nullptr, {});
        freePanels();
        m_activeNr = 0;
        showNoItem();
        if (cbAllCrops->isChecked()) openNormEdit(2);
        updateActions();
        return true;
    }
    openNormEdit(entry);
    return true;
}

void TfrmNormEdit::chooseCropGroup(int index)
{
    // -1 means no group and does nothing.
    if (index < 0) return;
    if (!cbNormSelectDropDown()) return;
    // The crop group dataset is placed on the chosen group before the variety table opens.
    m_dm->cdSortsgrupper()->locate(QStringLiteral("progrbet"), cbSortsgrupper->itemData(index));
    openNormEdit(2);
}

void TfrmNormEdit::allCropsClicked(bool on)
{
    if (!cbNormSelectDropDown()) {
        // A refused save puts the box back as it was.
        cbAllCrops->setChecked(!on);
        return;
    }
    cbSortsgrupper->setEnabled(!on);
    // The data module's flag is set before the table opens; unchecking with no group chosen
    // empties the window.
    m_dm->allSortsGrupper = on;
    if (on || cbSortsgrupper->currentIndex() >= 0)
        openNormEdit(2);
    else {
        m_model->setDataSet(nullptr, {});
        freePanels();
        m_activeNr = 0;
        showNoItem();
    }
}

void TfrmNormEdit::openNormEdit(int normNr)
{
    // While the table opens, the hooks are detached and m_wired is false, so scrolling during open
    // and panel building reaches no half-built panel. On an exception the hooks are attached again
    // before it passes on, leaving the window wired.
    const NormTableDef& t = normTable(normNr);
    {
        WaitScope wait;
        m_wired = false;
        m_dm->OnNormEditAfterScroll = nullptr;
        m_dm->OnNormEditBeforeScroll = nullptr;
        m_activeNr = normNr;
        m_activeNormName = t.activeNormName();
        try {
            freePanels();
            FlanguageEditFields = t.languageFields;
            m_dm->prepareTable(normNr);
            m_dm->cdNorm_country()->open();
            ClientDataSet* ds = editDataSet();
            // Filter, predicate and index are cleared before open, so the table opens unfiltered
            // in its natural order whatever the last session left.
            ds->setFiltered(false);
            ds->setFilterPredicate({});
            ds->setIndexFieldNames(QString());
            ds->open();
            saetListeGridFields(t.listColumns);
            setEditDataset();
        } catch (...) {
            m_dm->OnNormEditAfterScroll = [this](ClientDataSet&) { normEditAfterScroll(); };
            m_dm->OnNormEditBeforeScroll = [this](ClientDataSet&) { normEditBeforeScroll(); };
            m_wired = true;
            updateActions();
            throw;
        }
        m_dm->OnNormEditAfterScroll = [this](ClientDataSet&) { normEditAfterScroll(); };
        m_dm->OnNormEditBeforeScroll = [this](ClientDataSet&) { normEditBeforeScroll(); };
        m_wired = true;
    }
    edtFind->clear();
    ClientDataSet* ds = editDataSet();
    if (ds->active()) {
        // Sorted by LSNNR on the first item; the after-scroll work runs once explicitly, and the
        // saved layout is applied to the list the default columns built.
        setOrderField(QStringLiteral("LSNNR"));
        ds->setIndexFieldNames(FOrderField);
        ds->first();
        normEditAfterScroll();
        getNormScreen(m_activeNormName);
    }
    updateActions();
}

void TfrmNormEdit::setOrderField(const QString& field, const QString& shownAs)
{
    // The label uses shownAs, else the header of the list column with that field (ignoring case),
    // else the field's caption, else the raw name, always in parentheses.
    FOrderField = field;
    // The person reads the order by the list's column title (or the field's caption), not by the
    // field's name.
    QString caption = shownAs;
    for (int i = 0; caption.isEmpty() && i < m_model->fields().size(); ++i)
        if (m_model->fields().at(i).compare(field, Qt::CaseInsensitive) == 0)
            caption = m_model->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
    if (caption.isEmpty()) {
        const ClientDataSet* ds = editDataSet();
        const Field* f = ds ? ds->findField(field) : nullptr;
        caption = f ? f->caption() : field;
    }
    lblOrderField->setText(QStringLiteral("(") + caption + QStringLiteral(")"));
}

void TfrmNormEdit::saetListeGridFields(const QString& columns)
{
    // Empty parts are skipped, so "lsnnr,,owner" gives two columns.
    m_model->setDataSet(editDataSet(), columns.split(u',', Qt::SkipEmptyParts));
    grNormList->horizontalHeader()->resizeSections(QHeaderView::ResizeToContents);
}

void TfrmNormEdit::setNormScreen(const QString& name)
{
    SettingsStore& store = SettingsStore::user();
    // Keys per column position: Col_0.width and Col_0.field, and so on.
    const QString section = kSetup + u'\\' + name;
    for (int i = 0; i < m_model->columnCount(); ++i) {
        store.writeInteger(section, QStringLiteral("Col_%1.width").arg(i), grNormList->columnWidth(i));
        store.writeString(section, QStringLiteral("Col_%1.field").arg(i), m_model->fields().at(i));
    }
    // The left width is also stored per table, so each table restores its own split.
    store.writeInteger(section, QStringLiteral("pnLeft.width"), pnLeft->width());
}

void TfrmNormEdit::getNormScreen(const QString& name)
{
    SettingsStore& store = SettingsStore::user();
    const QString section = kSetup + u'\\' + name;
    ClientDataSet* ds = editDataSet();
    QStringList fields = m_model->fields();
    QList<int> widths;
    for (int i = 0; i < fields.size(); ++i) {
        // A saved field replaces the default at its position only if the dataset has it; only as
        // many columns as the list already has are read.
        const QString f = store.readString(section, QStringLiteral("Col_%1.field").arg(i), fields.at(i));
        // A saved field the table does not have keeps the column as it is.
        if (ds && ds->findField(f)) fields[i] = f;
        widths.append(store.readInteger(section, QStringLiteral("Col_%1.width").arg(i), grNormList->columnWidth(i)));
    }
    // The model is rebuilt only when the field list changed, which keeps the current selection
    // otherwise.
    if (fields != m_model->fields()) m_model->setDataSet(ds, fields);
    for (int i = 0; i < widths.size(); ++i)
        grNormList->setColumnWidth(i, qBound(20, widths.at(i), 2000));
    const int left = store.readInteger(section, QStringLiteral("pnLeft.width"), pnLeft->width());
    QList<int> sizes = m_splitter->sizes();
    // A saved width of 50 or less is ignored; otherwise the right pane keeps at least 100, e.g.
    // total 800 and saved 750 give {700, 100}, saved 300 gives {300, 500}.
    if (sizes.size() == 2 && left > 50) {
        const int total = sizes.at(0) + sizes.at(1);
        m_splitter->setSizes({qMin(left, total - 100), qMax(100, total - left)});
    }
}

// --- the generated panel ------------------------------------------------------------------

void TfrmNormEdit::freePanels()
{
    if (pnRigthTop && pnRight) {
        // setEditDataset moves the "Aktiv i" bar into the panel content; it comes back to the top
        // of pnRight first, or deleting the scroll box would delete it too.
        pnRigthTop->setParent(pnRight);
        static_cast<QVBoxLayout*>(pnRight->layout())->insertWidget(0, pnRigthTop);
        pnRigthTop->show();
    }
    delete FScrollBox;
    FScrollBox = nullptr;
    // The country panel is a child of the content, so it went with the scroll box; only the
    // pointer remains to clear.
    FCountryPanel = nullptr;
    m_editRows.clear();
    m_countryRows.clear();
}

QWidget* TfrmNormEdit::addEdit(QWidget* parent, const PanelRow& row, ClientDataSet* ds, int gridRow, bool country)
{
    // The parent must carry a QGridLayout: column 0 takes labels, column 1 controls.
    auto* grid = static_cast<QGridLayout*>(parent->layout());
    const QString key = row.labelKey;
    if (TTranslator::instance().addTranslateMode()) addTransLation(kModule, key, row.fieldName);
    // Untranslated, the label shows its key (so a translator sees what is missing);
    // translated as "_", the field's display label.
    QString caption = translation(key, QStringLiteral("_"));
    // "_" means use the dataset's display label for the field.
    if (caption == u"_") caption = ds->fieldByName(row.fieldName).displayLabel();
    auto* label = new QLabel(caption, parent);
    // Labels are named "lbl_<field>" or "lbl_country_<field>"; langButtonClick finds its caption
    // by "lbl_<field>", so country labels never match it.
    label->setObjectName(QStringLiteral("lbl_") + (country ? QStringLiteral("country_") : QString()) + row.fieldName);
    grid->addWidget(label, gridRow, 0);

    const int charW = fontMetrics().averageCharWidth();
    auto width = [&](QWidget* w) {
        // Width is capped at 36 characters plus 12 pixels, e.g. 50 characters at 7 pixels each
        // give 264; a width of 0 keeps the default size.
        if (row.widthChars > 0) w->setMinimumWidth(qMin(row.widthChars, 36) * charW + 12);
    };
    Field& f = ds->fieldByName(row.fieldName);
    QWidget* control = nullptr;
    switch (row.control) {
    case PanelControl::Edit: {
        auto* e = new TDBEdit(parent);
        // A read-only lookup shows its text; others edit the field itself.
        e->link()->bind(ds, row.fieldName);
        e->setDataReadOnly(row.readOnly);
        // Only string fields with a positive size get a limit; longer input is refused with the
        // caption in the message.
        if (f.size() > 0 && f.dataType() == remote::FieldType::String) e->setTextLimit(f.size(), caption);
        width(e);
        control = e;
        break;
    }
    case PanelControl::LookupCombo: {
        auto* c = new TwwDBLookupCombo(parent);
        c->setLookupTable(f.lookupDataSet());
        c->setLookupField(f.lookupKeyFields());
        c->setSelected({f.lookupResultField() + QStringLiteral("\t") + QString::number(row.widthChars)});
        c->setDataSource(ds);
        c->setDataField(f.keyFields());
        c->setReadOnly(row.readOnly);
        setReadOnlyLook(c, row.readOnly);
        // The window's eventFilter opens these combos' lists on the drop-down keys.
        c->installEventFilter(this);
        width(c);
        control = c;
        break;
    }
    case PanelControl::GanaCombo: {
        auto* c = new TDBComboBox({QStringLiteral("J"), QStringLiteral("N")}, parent);
        c->link()->bind(ds, row.fieldName);
        c->setDataReadOnly(row.readOnly);
        c->setFixedWidth(qMax(60, c->sizeHint().width()));
        control = c;
        break;
    }
    case PanelControl::CheckBox: {
        auto* c = new TDBCheckBox(parent);
        c->link()->bind(ds, row.fieldName);
        c->setDataReadOnly(row.readOnly);
        label->setBuddy(c);
        control = c;
        break;
    }
    case PanelControl::DateTime: {
        auto* c = new TDBDateTimeEdit(parent);
        c->link()->bind(ds, row.fieldName);
        c->setDataReadOnly(row.readOnly);
        control = c;
        break;
    }
    case PanelControl::None:
        break;
    }
    if (control) {
        // A control name containing "_RW" is what saetReadOnlyFields looks for to apply the owner
        // rule.
        control->setObjectName(row.controlName.isEmpty() ? QString() : row.controlName);
        label->setBuddy(control);
        auto* cell = new QHBoxLayout;
        cell->addWidget(control);
        if (!row.buttonName.isEmpty()) {
            auto* b = new QToolButton(parent);
            b->setObjectName(row.buttonName);
            b->setText(QStringLiteral("..."));
            b->setToolTip(country
                              ? translation(QStringLiteral("string.editPerCountry"), QStringLiteral("Ret pr. land"))
                              : translation(QStringLiteral("string.editPerLanguage"), QStringLiteral("Ret pr. sprog")));
            const QString field = row.fieldName;
            // The field name is captured by value; a country panel button opens the per-country
            // dialog, any other the per-language one.
            if (country)
                connect(b, &QToolButton::clicked, this, [this, field] { countryButtonClick(field); });
            else
                connect(b, &QToolButton::clicked, this, [this, field] { langButtonClick(field); });
            cell->addWidget(b);
        }
        cell->addStretch();
        grid->addLayout(cell, gridRow, 1);
    }
    return control;
}

void TfrmNormEdit::setEditDataset()
{
    ClientDataSet* ds = editDataSet();
    const NormTableDef& t = normTable(m_activeNr);
    FScrollBox = new QScrollArea(pnRight);
    FScrollBox->setObjectName(QStringLiteral("FScrollBox"));
    FScrollBox->setWidgetResizable(true);
    auto* content = new QWidget(FScrollBox);
    content->setObjectName(QStringLiteral("pnEdit"));
    auto* grid = new QGridLayout(content);
    grid->setColumnStretch(1, 1);
    grid->setVerticalSpacing(3);
    // Each row goes to grid row number-1, as rows are numbered from 1.
    m_editRows = editPanelRows(*ds, t);
    for (const PanelRow& r : std::as_const(m_editRows))
        addEdit(content, r, ds, r.number - 1, false);
    // The "Aktiv i" bar and the country panel follow in the rows after the field count.
    int next = int(m_editRows.size());
    // "Aktiv i" below the last field, then the country panel.
    pnRigthTop->setParent(content);
    grid->addWidget(pnRigthTop, next++, 0, 1, 2);
    pnRigthTop->show();
    FCountryPanel = new QGroupBox(
        translation(QStringLiteral("string.countryProperties"), QStringLiteral("Country properties")), content);
    FCountryPanel->setObjectName(QStringLiteral("FCountryPanel"));
    auto* cgrid = new QGridLayout(FCountryPanel);
    cgrid->setColumnStretch(1, 1);
    // The country rows are chosen by the item dataset's object name.
    m_countryRows = countryPanelRows(*m_dm->cdNorm_country(), ds->objectName());
    for (const PanelRow& r : std::as_const(m_countryRows))
        addEdit(FCountryPanel, r, m_dm->cdNorm_country(), r.number - 1, true);
    if (m_countryRows.isEmpty()) {
        auto* none =
            new QLabel(translation(QStringLiteral("string.noCountryFields"), QStringLiteral("Ingen felter pr. land")),
                       FCountryPanel);
        none->setObjectName(QStringLiteral("lblNoCountryFields"));
        cgrid->addWidget(none, 0, 0);
    }
    grid->addWidget(FCountryPanel, next++, 0, 1, 2);
    // An empty stretching row below keeps the fields at the top.
    grid->setRowStretch(next, 1);
    FScrollBox->setWidget(content);
    // Inserted at the top of pnRight with stretch 1, above the layout's trailing stretch.
    static_cast<QVBoxLayout*>(pnRight->layout())->insertWidget(0, FScrollBox, 1);
    FScrollBox->show();
}

QWidget* TfrmNormEdit::panelControl(const QString& name) const
{
    // Panel controls are found by object name; null before a panel is built.
    return FScrollBox ? FScrollBox->findChild<QWidget*>(name) : nullptr;
}

void TfrmNormEdit::showCountryPanel(bool on)
{
    if (FCountryPanel) FCountryPanel->setVisible(on);
}

// After each move: the data module gets the item's id and lsnnr (0 and empty on an empty table),
// the user's country row is located, and the box and country panel show whether it exists. m_wired
// is saved and restored rather than set, so a caller that had it off keeps it off.
void TfrmNormEdit::normEditAfterScroll()
{
    ClientDataSet* ds = editDataSet();
    if (!ds || !ds->active()) return;
    const bool wired = m_wired;
    m_wired = false;
    const bool any = !ds->isEmpty();
    m_dm->normEditId = any ? ds->fieldByName(QStringLiteral("id")).asInteger() : 0;
    m_dm->normEditLsnnr = any ? ds->fieldByName(QStringLiteral("lsnnr")).asString() : QString();
    // The country panel shows the user's country's row of this item, found explicitly.
    const bool active = any && m_dm->locateCountryRow(m_dm->normEditLsnnr);
    cbActiveCountry->setChecked(active);
    cbActiveCountry->setEnabled(any);
    showCountryPanel(active);
    m_wired = wired;
    saetReadOnlyFields();
    if (any) {
        // recNo counts from 1; the list is moved only when it shows another row.
        const QModelIndex i = m_model->index(ds->recNo() - 1, 0);
        if (grNormList->currentIndex().row() != i.row()) grNormList->setCurrentIndex(i);
    }
    updateActions();
}

void TfrmNormEdit::showNoItem()
{
    // No item: nothing to make active in the country, nor to show as active.
    const QSignalBlocker block(cbActiveCountry);
    cbActiveCountry->setChecked(false);
    cbActiveCountry->setEnabled(false);
}

// Runs before each move of the item dataset.
void TfrmNormEdit::normEditBeforeScroll()
{
    // The scroll goes on whatever the result; a refusal has been shown.
    dtmCommon->updateDataset(editDataSet());
}

void TfrmNormEdit::saetReadOnlyFields()
{
    ClientDataSet* ds = editDataSet();
    if (!FScrollBox || !ds || !ds->active()) return;
    // An empty table counts as not owned, so every "_RW" field is then read-only.
    const bool own =
        !ds->isEmpty() && ownerMayWrite(ds->fieldByName(QStringLiteral("owner")).asString(), dtmCommon->countryId());
    for (QWidget* w : FScrollBox->widget()->findChildren<QWidget*>()) {
        if (!w->objectName().contains(QStringLiteral("_RW"))) continue;
        // Controls in the country panel are not touched by the owner rule.
        if (FCountryPanel && FCountryPanel->isAncestorOf(w)) continue;
        if (auto* e = qobject_cast<TDBEdit*>(w)) {
            e->setDataReadOnly(!own);
        } else if (auto* c = qobject_cast<TwwDBLookupCombo*>(w)) {
            // Read-only, not disabled: its list can still be opened and read.
            c->setReadOnly(!own);
            setReadOnlyLook(c, !own);
        }
    }
}

// --- item rules -----------------------------------------------------------------------------

void TfrmNormEdit::cbActiveCountryClick()
{
    // Only the person's checking of the box acts; unchecking is refused with a message and the box
    // is checked again.
    ClientDataSet* ds = editDataSet();
    if (!ds || !ds->active() || ds->isEmpty()) return;
    if (!cbActiveCountry->isChecked()) {
        // A country row is never removed here.
        Services::prompt().inform(
            translation(QStringLiteral("normstring.KanIkkeSletteCountryNiveauLaengere"), QStringLiteral("_")));
        m_wired = false;
        cbActiveCountry->setChecked(true);
        m_wired = true;
        return;
    }
    // What is typed in the focused field belongs to the save before the row is added.
    if (!commitFocusedEditor(this)) {
        m_wired = false;
        cbActiveCountry->setChecked(false);
        m_wired = true;
        return;
    }
    WaitScope wait;
    // The item's own changes go first; their result is not checked here.
    dtmCommon->updateDataset(ds);
    const QString lsnnr = ds->fieldByName(QStringLiteral("lsnnr")).asString();
    ClientDataSet* country = m_dm->cdNorm_country();
    // Values typed in the country panel go first, so a refused new row takes nothing else with it.
    if (!dtmCommon->updateDataset(country)) {
        m_wired = false;
        cbActiveCountry->setChecked(false);
        m_wired = true;
        return;
    }
    // Adds the row that makes the item active in the user's country.
    m_dm->ensureCountryRow(lsnnr, dtmCommon->countryId());
    const bool stored = dtmCommon->updateDataset(country);
    // Refused (another person may have made it active meanwhile): the new row goes, and the box
    // shows what the server holds.
    if (!stored) country->cancelUpdates();
    m_wired = false;
    country->refresh();
    // The item is located again only after a reread; with kept changes the dataset stays where it
    // is.
    if (rereadUnlessKept(ds)) ds->locate(QStringLiteral("lsnnr"), lsnnr);
    m_wired = true;
    // The box then shows whether the row exists on the server.
    normEditAfterScroll();
}

// The list is read again to show what was stored; a change kept after the reconcile dialog stays
// in the change log instead, to be saved at the next save point.
bool TfrmNormEdit::rereadUnlessKept(ClientDataSet* ds)
{
    // Ends an edit in progress first, so a record still in edit counts as a change.
    ds->checkBrowseMode();
    if (ds->changeCount() > 0) return false;
    ds->refresh();
    return true;
}

void TfrmNormEdit::langButtonClick(const QString& fieldName)
{
    ClientDataSet* ds = editDataSet();
    if (!ds || !ds->active() || ds->isEmpty()) return;
    // What is typed in the focused field is saved before the dialog opens.
    if (!commitFocusedEditor(this)) return;
    dtmCommon->updateDataset(ds);
    // The dialog reads the item's id from the data module.
    m_dm->normEditId = ds->fieldByName(QStringLiteral("id")).asInteger();
    TdlgEditLanguage dlg(this);
    dlg.cdLanguage = m_dm->cdNorm_language();
    dlg.languageFieldName = fieldName;
    // The dialog shows the same caption as the panel's label for the field.
    for (QLabel* label : findChildren<QLabel*>())
        if (label->objectName().compare(QStringLiteral("lbl_") + fieldName, Qt::CaseInsensitive) == 0)
            dlg.fieldCaption = label->text();
    // Without the owner's right, only the own language may be edited.
    dlg.editOnlyOwnLanguage =
        !ownerMayWrite(ds->fieldByName(QStringLiteral("owner")).asString(), dtmCommon->countryId());
    runDialog(&dlg);
    rereadUnlessKept(ds);
}

void TfrmNormEdit::countryButtonClick(const QString& fieldName)
{
    ClientDataSet* ds = editDataSet();
    if (!ds || !ds->active() || ds->isEmpty()) return;
    TdlgEditCountry dlg(m_dm, this);
    dlg.lsnnr = ds->fieldByName(QStringLiteral("lsnnr")).asString();
    dlg.owner = ds->fieldByName(QStringLiteral("owner")).asString();
    dlg.cdCountry = m_dm->cdNorm_country();
    dlg.countryFieldName = fieldName;
    // Without the owner's right, only the own country's value may be edited.
    dlg.editOnlyOwnCountry = !ownerMayWrite(dlg.owner, dtmCommon->countryId());
    runDialog(&dlg);
    // The dialog filters and moves the country dataset, so the panel is resynced to the item's own
    // country row.
    normEditAfterScroll();
}

void TfrmNormEdit::acAddExecute()
{
    ClientDataSet* ds = editDataSet();
    // Order: the focused field is committed, the item sent, the country changes sent, then the
    // dialog runs; a failure at any step stops before the dialog.
    if (!ds || !ds->active() || !normTable(m_activeNr).canAdd()) return;
    // What is typed in the focused field belongs to the item it was typed on: written and sent
    // before the new item is made (a shortcut leaves the field before it wrote).
    if (!commitFocusedEditor(this)) return;
    if (!dtmCommon->updateDataset(ds)) return;
    // The country rows are read again once the item is made: what was typed in the country
    // panel is sent first, or the re-reading would have to drop it.
    ClientDataSet* countries = m_dm->cdNorm_country();
    if (countries->active() && !dtmCommon->updateDataset(countries)) return;
    TdlgAddNorm dlg(this);
    dlg.setNormTableName(m_activeNormName);
    const QString groupName = normTable(m_activeNr).groupDataSet();
    ClientDataSet* groups = groupName.isEmpty() ? nullptr : m_dm->lookupByName(groupName);
    if (groups) {
        if (!groups->active()) groups->open();
        // Non-variety tables propose the current item's group; the variety table's groups are
        // keyed by progrbet and are not moved.
        if (m_activeNr != 2 && !ds->isEmpty())
            groups->locate(QStringLiteral("grp"), ds->fieldByName(QStringLiteral("grp")).value());
    }
    dlg.setGroupTable(groups);
    if (runDialog(&dlg) != QDialog::Accepted) return;
    // The server call gets the table name in lower case, the user's country, the chosen group
    // (empty without a group table) and an empty fourth value.
    QVariantList args{m_activeNormName.toLower(), dtmCommon->countryId(), groups ? dlg.groupNo() : QString(),
                      QString()};
    // The table and group as the window names them: the kept line of a call a lost connection cuts off.
    QString words = cbNormSelect->currentText();
    // E.g. "<table title>, <group name>".
    if (groups && !dlg.cbGroup()->currentText().trimmed().isEmpty())
        words += QStringLiteral(", ") + dlg.cbGroup()->currentText();
    {
        WaitScope wait;
        remote::SharedConnection* con = m_dm->shConNormer();
        // The call's result, as a string, is the new item's lsnnr, which is located after the
        // reread.
        const QString lsnnr =
            sendKeptCall([con](const QString& method, QVariantList& a) { return con->invoke(method, a); },
                         normAddCall(), args, 0, words)
                .toString();
        // Whatever the re-reading throws, the window stays wired to its data.
        m_wired = false;
        // m_wired returns to true when the scope ends, also if a refresh throws.
        const auto rewire = qScopeGuard([this] { m_wired = true; });
        m_dm->cdNorm_country()->refresh();
        ds->refresh();
        ds->locate(QStringLiteral("lsnnr"), lsnnr);
    }
    normEditAfterScroll();
}

void TfrmNormEdit::acSyncroniseNorm05Execute()
{
    // Asks first, with OK as the default.
    if (Services::prompt().ask(PromptKind::Confirmation, windowTitle(), QStringLiteral("Syncronise norm05 DK?"),
                               {PromptButton::Ok, PromptButton::Cancel}, PromptButton::Ok) != PromptButton::Ok)
        return;
    MsgWaitScope wait(QStringLiteral("Syncronising norm05 DK"));
    // The open table is saved and closed before the server call; a refused save stops the run.
    if (!cbNormSelectDropDown()) return;
    m_dm->shConNormer()->call(QStringLiteral("syncroniseNorm05"));
    // With m_activeNr 0, selectTable's save step finds no dataset and passes, then reopens the
    // same table.
    m_activeNr = 0;
    selectTable(m_entry);
}

// --- the list ---------------------------------------------------------------------------------

void TfrmNormEdit::grNormListTitleClick(int column)
{
    ClientDataSet* ds = editDataSet();
    if (!ds || !ds->active() || column < 0 || column >= m_model->columnCount()) return;
    // The current item is kept across the sort, and the find box is cleared because it searches
    // the new order field.
    const bool wired = m_wired;
    m_wired = false;
    const QString lsnnr = ds->isEmpty() ? QString() : ds->fieldByName(QStringLiteral("lsnnr")).asString();
    Field& f = ds->fieldByName(m_model->fields().at(column));
    // A looked-up column sorts by its key (the group number, not the group name).
    setOrderField(f.fieldKind() == FieldKind::Lookup ? f.keyFields() : f.fieldName(),
                  m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
    ds->setIndexFieldNames(FOrderField);
    if (!lsnnr.isEmpty()) ds->locate(QStringLiteral("lsnnr"), lsnnr);
    edtFind->clear();
    m_wired = wired;
    normEditAfterScroll();
}

void TfrmNormEdit::edtFindChange(const QString& text)
{
    ClientDataSet* ds = editDataSet();
    // Incremental search on the order field, ignoring case and matching a prefix, e.g. sorted by
    // LSNNR, typing "12" jumps to the first lsnnr starting with 12.
    if (!ds || !ds->active() || text.isEmpty() || FOrderField.isEmpty()) return;
    // No match keeps the current item.
    ds->locate(FOrderField, text, dataset::LocateCaseInsensitive | dataset::LocatePartialKey);
}

void TfrmNormEdit::acFilterExecute()
{
    ClientDataSet* ds = editDataSet();
    const QModelIndex cell = grNormList->currentIndex();
    if (!ds || !ds->active() || !cell.isValid() || cell.column() >= m_model->columnCount()) return;
    // Filters on the current cell's column; a looked-up column filters on its key field.
    Field& f = ds->fieldByName(m_model->fields().at(cell.column()));
    const bool lookup = f.fieldKind() == FieldKind::Lookup;
    const QString name = lookup ? f.keyFields() : f.fieldName();
    // By predicate: the row's own value, never text that a quote could end.
    const QVariant value = ds->fieldByName(name).value();
    const QString text = ds->fieldByName(name).asString();
    ds->setFilter(QString());
    ds->setFilterPredicate([name, value, text](const FilterRow& row) {
        const QVariant v = row.value(name);
        // A null value matches only null; otherwise the rows' text must equal the current text, so
        // 0 and null stay distinct.
        if (value.isNull()) return v.isNull();
        return !v.isNull() && v.toString() == text;
    });
    ds->setFiltered(true);
    updateActions();
    normEditAfterScroll();
}

void TfrmNormEdit::acRemFilterExecute()
{
    ClientDataSet* ds = editDataSet();
    if (!ds || !ds->active()) return;
    ds->setFiltered(false);
    ds->setFilterPredicate({});
    updateActions();
    normEditAfterScroll();
}

bool TfrmNormEdit::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        ClientDataSet* ds = editDataSet();
        // Arrows in the find box move the item and focus the list; the key is consumed.
        if (o == edtFind && ds && ds->active() && (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down)) {
            grNormList->setFocus();
            if (k->key() == Qt::Key_Up)
                ds->prior();
            else
                ds->next();
            return true;
        }
        // A writable lookup combo of the panel opens its list on the arrows, the digits and
        // every character code from A up to 230, the Danish letters Æ, Ø and Å included.
        if (auto* c = qobject_cast<TwwDBLookupCombo*>(o); c && c->isEnabled() && !c->isReadOnly()) {
            if (lookupDropDownKey(k->key())) {
                c->showPopup();
                // Only the arrows are consumed; any other key goes on into the combo after its
                // list opens.
                return k->key() == Qt::Key_Up || k->key() == Qt::Key_Down;
            }
        }
    }
    return TModuleWindow::eventFilter(o, e);
}

bool TfrmNormEdit::canClose()
{
    // The base class decides first; without a data module nothing is saved.
    if (!TModuleWindow::canClose()) return false;
    if (!m_dm) return true;
    // A refused save keeps the window open with the changes.
    if (!cbNormSelectDropDown()) return false;
    SettingsStore& store = SettingsStore::user();
    store.writeInteger(kSetup, QStringLiteral("width"), width());
    store.writeInteger(kSetup, QStringLiteral("height"), height());
    store.writeInteger(kSetup, QStringLiteral("pnLeft.width"), pnLeft->width());
    m_dm->disconnectNormer();
    return true;
}

} // namespace fennaro::normeditor

#include "moc_NormEdit.cpp"
