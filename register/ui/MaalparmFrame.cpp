/*
 * The measurement-parameter page of the register window: a two-level tree of measurement times
 * with their parameters on the left, and on the right the selected parameter's header fields, its
 * calculation type and its value grids. The constructor builds the widgets and routes each
 * handler's exception to processCurrentException. initFrame runs on each activation, and after
 * DoOnScrolledToNewKardex_LetGo has raised FnewForsoeg it reopens the data sets, rebuilds the tree
 * and registers a fresh TNodeDataHandler with the data module. Tree items map to their TMp through
 * m_mps: a positive Maalparm_ID marks a parameter node and a negative one a time node. Page
 * changes and saves go through saveMaalparm, which sends grid values, refuses them if the
 * parameter has been approved in the meantime, and then writes the header's flags.
 */
#include "MaalparmFrame.h"

#include "ClientDataSetModel.h"
#include "DataGrid.h"
#include "ExceptProcessor.h"
#include "LookupHandler.h"
#include "MaalparmFrameParts.h"
#include "MainWindow.h"
#include "NodeDataHandler.h"
#include "NotatDialog.h"
#include "RegisterCommands.h"
#include "RegisterDialogs.h"
#include "Services.h"
#include "SettingsStore.h"
#include "SharedConnection.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "TdtmMain.h"
#include "TranslateForm.h"
#include "Translation.h"
#include "Utils.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScopeGuard>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace fennaro {

using namespace mpframe;

// Everything is built hidden: the left and right panels appear on the first translation in
// initFrame, and the header, the calculation-type panel and the grid panel stay hidden here.
TframeMaalparm::TframeMaalparm(TfrmMain* owner, int page, QWidget* parent) : TRegisterFrame(owner, page, parent)
{
    setObjectName(QStringLiteral("frameMp"));
    // The owner's data module; DoDestroy sets it to null, and the page's hooks in it are cleared
    // there too.
    m_dtm = owner->dtm();
    // The choosing of the treatments to measure is on or off, and its command shows which.
    if (QAction* a = owner->action(QStringLiteral("acEditLedfra"))) a->setCheckable(true);
    auto* top = new QHBoxLayout(this);
    top->setContentsMargins(2, 2, 2, 2);
    auto* split = new QSplitter(this);
    top->addWidget(split);

    auto* left = new QWidget(split);
    left->setObjectName(QStringLiteral("pnMaalingerLeft"));
    auto* lv = new QVBoxLayout(left);
    lv->setContentsMargins(0, 0, 0, 0);
    tvMaalparm = new QTreeWidget(left);
    tvMaalparm->setObjectName(QStringLiteral("tvMaalparm"));
    tvMaalparm->setHeaderHidden(true);
    tvMaalparm->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tvMaalparm->setContextMenuPolicy(Qt::CustomContextMenu);
    // Keys and other events on the tree go through this frame's eventFilter.
    tvMaalparm->installEventFilter(this);
    lv->addWidget(tvMaalparm, 1);
    chShowAllMaalparm = new QCheckBox(QStringLiteral("Vis alle måleparametre"), left);
    chShowAllMaalparm->setObjectName(QStringLiteral("chShowAllMaalparm"));
    chShowAllMaalparm->setEnabled(false);
    lv->addWidget(chShowAllMaalparm);

    auto* right = new QWidget(split);
    right->setObjectName(QStringLiteral("pnMaalingerRight"));
    auto* rv = new QVBoxLayout(right);
    rv->setContentsMargins(0, 0, 0, 0);
    lbMaalparmAddMessage = new QLabel(right);
    lbMaalparmAddMessage->setObjectName(QStringLiteral("lbMaalparmAddMessage"));
    lbMaalparmAddMessage->setWordWrap(true);
    rv->addWidget(lbMaalparmAddMessage);
    pnMaalparm = new QWidget(right);
    pnMaalparm->setObjectName(QStringLiteral("pnMaalparm"));
    auto* form = new QGridLayout(pnMaalparm);
    chIkkeUdfoert = new QCheckBox(QStringLiteral("Ikke udført"), pnMaalparm);
    chIkkeUdfoert->setObjectName(QStringLiteral("chIkkeUdfoert"));
    chGodkendt = new QCheckBox(QStringLiteral("Godkendt"), pnMaalparm);
    chGodkendt->setObjectName(QStringLiteral("chGodkendt"));
    edMpDate = new TClearableDateEdit(pnMaalparm);
    edMpDate->setObjectName(QStringLiteral("edMpDate"));
    luMpStadium = new QComboBox(pnMaalparm);
    luMpStadium->setObjectName(QStringLiteral("luMpStadium"));
    luMpStadium->installEventFilter(this);
    edMaalflad = new QLineEdit(pnMaalparm);
    edMaalflad->setObjectName(QStringLiteral("edMaalflad"));
    edIndDato = new TClearableDateEdit(pnMaalparm);
    edIndDato->setObjectName(QStringLiteral("edIndDato"));
    // Each label gets its object name and a buddy, so its mnemonic focuses the field beside it.
    auto label = [this](const char* name, const char* text, QWidget* buddy) {
        auto* l = new QLabel(QString::fromUtf8(text), pnMaalparm);
        l->setObjectName(QLatin1String(name));
        l->setBuddy(buddy);
        return l;
    };
    form->addWidget(chIkkeUdfoert, 0, 0);
    form->addWidget(chGodkendt, 0, 1);
    form->addWidget(label("lblMpDate", "Dato:", edMpDate), 1, 0);
    form->addWidget(edMpDate, 1, 1);
    form->addWidget(label("lblMpStadium", "Stadium:", luMpStadium), 1, 2);
    form->addWidget(luMpStadium, 1, 3);
    form->addWidget(label("lblMaalflad", "Måleflade (m²)", edMaalflad), 2, 0);
    form->addWidget(edMaalflad, 2, 1);
    auto* lblInd = label("lblIndDato", "Indsendelsesdato:", edIndDato);
    form->addWidget(lblInd, 2, 2);
    form->addWidget(edIndDato, 2, 3);
    // Internal ids and state, only with the "showid" switch.
    auto* dbg = new QHBoxLayout;
    // These labels are shown only when dtmCommon exists and its showid switch is on; they are kept
    // in m_debugLabels to be filled later.
    for (const char* n : {"debug_maalparmID", "debug_mpstatus", "debug_udfoert", "debug_maalparmDato"}) {
        auto* l = new QLabel(pnMaalparm);
        l->setObjectName(QLatin1String(n));
        l->setVisible(dtmCommon && dtmCommon->showid());
        dbg->addWidget(l);
        m_debugLabels << l;
    }
    dbg->addStretch(1);
    // The row spans five columns, and the stretch on column 4 keeps the fields packed to the left.
    form->addLayout(dbg, 3, 0, 1, 5);
    form->setColumnStretch(4, 1);
    // The calculation type of a plot-level parameter, for the statistics.
    pnBeregnType = new QWidget(right);
    pnBeregnType->setObjectName(QStringLiteral("pnBeregnType"));
    auto* bt = new QHBoxLayout(pnBeregnType);
    bt->setContentsMargins(9, 0, 9, 0);
    cbBeregnTypeId = new QComboBox(pnBeregnType);
    cbBeregnTypeId->setObjectName(QStringLiteral("cbBeregnTypeId"));
    cbBeregnTypeId->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto* lblBt = new QLabel(QStringLiteral("Beregningstype:"), pnBeregnType);
    lblBt->setObjectName(QStringLiteral("lblBeregnTypeId"));
    lblBt->setBuddy(cbBeregnTypeId);
    bt->addWidget(lblBt);
    bt->addWidget(cbBeregnTypeId);
    bt->addStretch(1);
    pnBeregnType->setVisible(false);
    rv->addWidget(pnBeregnType);
    rv->addWidget(pnMaalparm);
    rv->addWidget(buildGrids(right), 1);
    // Without a grid the header stays at the top rather than spreading over the page.
    rv->addStretch(0);
    split->setStretchFactor(1, 2);
    // Initial widths only; after this the splitter gives the right side twice the growth of the
    // tree.
    split->setSizes({360, 900}); // the tree's texts are long
    pnMaalparm->setVisible(false);
    pnMaalinger->setVisible(false);
    left->setVisible(false);
    right->setVisible(false);
    lblInd->setVisible(false);
    edIndDato->setVisible(false);

    // Every slot below catches all exceptions and passes them to processCurrentException, so none
    // escapes into Qt's event loop.
    connect(tvMaalparm, &QTreeWidget::itemSelectionChanged, this, [this] {
        try {
            onTreeSelection();
        } catch (...) {
            processCurrentException();
        }
    });
    connect(tvMaalparm, &QTreeWidget::itemDoubleClicked, this, [this] {
        try {
            doCreateMaaling();
        } catch (...) {
            processCurrentException();
        }
    });
    connect(tvMaalparm, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        // A right-click on an unselected item makes it current, so the menu acts on it; a
        // right-click on a selected item keeps a multiple selection as it is.
        if (QTreeWidgetItem* it = tvMaalparm->itemAt(p); it && !it->isSelected()) {
            tvMaalparm->setCurrentItem(it);
        }
        if (QMenu* m = host()->popupMenu(QStringLiteral("popMaalparm")))
            m->popup(tvMaalparm->viewport()->mapToGlobal(p));
    });
    // The parameter's header has the tree's menu too; a click on it says why an approved one is locked.
    for (QWidget* panel : {pnMaalparm, pnBeregnType}) {
        panel->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(panel, &QWidget::customContextMenuRequested, this, [this, panel](const QPoint& p) {
            if (QMenu* m = host()->popupMenu(QStringLiteral("popMaalparm"))) m->popup(panel->mapToGlobal(p));
        });
    }
    pnMaalparm->installEventFilter(this);
    // "Vis alle måleparametre" is remembered between sessions.
    chShowAllMaalparm->setChecked(
        SettingsStore::user().readBool(QStringLiteral("Maalparm"), QStringLiteral("ShowMp"), false));
    // Toggling expands or collapses every time node and stores the choice at once.
    connect(chShowAllMaalparm, &QCheckBox::toggled, this, [this](bool on) {
        on ? tvMaalparm->expandAll() : tvMaalparm->collapseAll();
        SettingsStore::user().writeBool(QStringLiteral("Maalparm"), QStringLiteral("ShowMp"), on);
    });
    // clicked rather than toggled: it fires only on the user's click, so the setChecked calls made
    // in code, as in saveMaalparm, do not run approve.
    connect(chGodkendt, &QCheckBox::clicked, this, [this](bool on) {
        try {
            approve(on);
        } catch (...) {
            processCurrentException();
        }
    });
    connect(chIkkeUdfoert, &QCheckBox::clicked, this, [this](bool on) {
        try {
            ikkeUdfoertClicked(on);
        } catch (...) {
            processCurrentException();
        }
    });
    // activated fires only on a user's choice, so the refill and setCurrentIndex in
    // fillBeregnTypes never call changeBeregnType.
    connect(cbBeregnTypeId, qOverload<int>(&QComboBox::activated), this, [this] {
        try {
            changeBeregnType();
        } catch (...) {
            processCurrentException();
        }
    });
    // Each header field writes its value through writeHeader: the edits when editing finishes, the
    // stage combo when an entry is chosen.
    connect(edMpDate, &QLineEdit::editingFinished, this, [this] { writeHeader(edMpDate); });
    connect(luMpStadium, qOverload<int>(&QComboBox::activated), this, [this] { writeHeader(luMpStadium); });
    connect(edMaalflad, &QLineEdit::editingFinished, this, [this] { writeHeader(edMaalflad); });
    connect(edIndDato, &QLineEdit::editingFinished, this, [this] { writeHeader(edIndDato); });

    // Filled from dtmCommon in initFrame; texts() reads origin and level texts from it.
    m_texts = std::make_unique<ClientDataSet>(QStringLiteral("cdMpTexts"));
    // Maps a grid's value field back to its parameter through the registry; while no registry
    // exists, between trials, it gives null.
    m_dtm->NodeDataHandler = [this](const Field& f) -> const TMp* {
        TNodeDataInfo* e = m_reg ? m_reg->ItemsByValueField(&f) : nullptr;
        return e ? e->Mp : nullptr;
    };
    // Every message of the page, for the harvest.
    if (dtmCommon && dtmCommon->addTranslateMode()) {
        msg(QStringLiteral("string.dblClickForRegistring"),
            QStringLiteral("Dobbeltklik på måleparametren eller tryk enter, for at registrere  målinger."));
    }
}

TframeMaalparm::~TframeMaalparm()
{
    // Clears the data module's hooks that point at this frame before the frame goes.
    DoDestroy();
}

// The fixed columns' titles; the value columns carry their parameters' names.
void TframeMaalparm::translateGridTitles()
{
    // t.grid indexes the grids array below, so kGridP and kGridL must be 0 and 1 in that order.
    const struct {
        int grid;
        const char* field;
        const char* key;
        const char* def;
    } titles[] = {
        {kGridP, "Rk", "string.colRaekke", "Række"}, {kGridP, "ParcnrRuteNr", "string.colParcel", "Parcel"},
        {kGridP, "Gent", "string.colGent", "Gent"},  {kGridP, "UdenVaernNr", "string.colUdenVaernNr", "Uden værn nr"},
        {kGridP, "Lednavn", "string.colLed", "Led"}, {kGridL, "Lednavn", "string.colLed", "Led"}};
    ClientDataSet* grids[2] = {m_dtm->cdParcMaalGrid(), m_dtm->cdLedmaalGrid()};
    // A field a grid lacks is skipped; the models then refresh their columns so the headers show
    // the new titles.
    for (const auto& t : titles)
        if (dataset::Field* f = grids[t.grid]->findField(QLatin1String(t.field)))
            f->setDisplayLabel(msg(QLatin1String(t.key), QString::fromUtf8(t.def)));
    for (auto& m : m_models)
        m->refreshColumns();
}

QString TframeMaalparm::msg(const QString& key, const QString& def) const
{
    // An empty default becomes "_", so a key is never recorded or returned with an empty text.
    const QString d = def.isEmpty() ? QStringLiteral("_") : def;
    if (dtmCommon && dtmCommon->addTranslateMode()) addTransLation(objectName(), key, d);
    return getTranslation(objectName(), key, d);
}

int TframeMaalparm::kardexId() const
{
    return m_dtm->CurrentKardexId();
}

bool TframeMaalparm::readOnly() const
{
    return m_dtm->readOnlyState();
}

maalparm::TNodeTexts TframeMaalparm::texts() const
{
    maalparm::TNodeTexts t;
    ClientDataSet* d = m_texts.get();
    // Gives the text for a letter only when its row's text_group is "Maaltid oprindelse"; a letter
    // found under another group, or a closed data set, gives an empty string. The closures hold
    // m_texts' raw pointer, so the result must not outlive the frame.
    t.originText = [d](const QString& letter) {
        if (!d->active()) return QString();
        const QVariant g = d->lookup(QStringLiteral("lsnnr"), letter, QStringLiteral("text_group"));
        if (g.toString() != u"Maaltid oprindelse") return QString();
        return d->lookup(QStringLiteral("lsnnr"), letter, QStringLiteral("lsnbet")).toString();
    };
    // Same rule for level codes, which must be in the group "niveau".
    t.levelShortText = [d](const QString& niveau) {
        if (!d->active()) return QString();
        const QVariant g = d->lookup(QStringLiteral("lsnnr"), niveau, QStringLiteral("text_group"));
        if (g.toString() != u"niveau") return QString();
        return d->lookup(QStringLiteral("lsnnr"), niveau, QStringLiteral("lsnbet")).toString();
    };
    return t;
}

const TMp* TframeMaalparm::nodeMp(QTreeWidgetItem* item) const
{
    // Items that were not registered in m_mps, or no item at all, give null.
    const auto it = m_mps.constFind(item);
    return it == m_mps.constEnd() ? nullptr : it->get();
}

QTreeWidgetItem* TframeMaalparm::itemOfParm(int id) const
{
    // Only a positive id can match, so 0 or a negative id always gives null.
    for (auto it = m_mps.cbegin(); it != m_mps.cend(); ++it)
        if (it.value()->Maalparm_ID == id && id > 0) return it.key();
    return nullptr;
}

QTreeWidgetItem* TframeMaalparm::itemOfTime(int id) const
{
    // Time nodes are the entries with a negative Maalparm_ID; they are matched by Maaltid_ID.
    for (auto it = m_mps.cbegin(); it != m_mps.cend(); ++it)
        if (it.value()->Maalparm_ID < 0 && it.value()->Maaltid_ID == id) return it.key();
    return nullptr;
}

QTreeWidgetItem* TframeMaalparm::selectedNode() const
{
    // The current item counts only when it is selected; otherwise the last of the selected items
    // is taken, and null when nothing is selected.
    QTreeWidgetItem* c = tvMaalparm->currentItem();
    if (c && c->isSelected()) return c;
    const auto s = tvMaalparm->selectedItems();
    return s.isEmpty() ? nullptr : s.last();
}

QList<QTreeWidgetItem*> TframeMaalparm::selectedNodes() const
{
    return tvMaalparm->selectedItems();
}

QTreeWidgetItem* TframeMaalparm::timeItem(QTreeWidgetItem* item) const
{
    // The tree has two levels: a child's time is its parent, and a top-level item is its own time.
    return item && item->parent() ? item->parent() : item;
}

QStringList TframeMaalparm::codesInTime(QTreeWidgetItem* item) const
{
    QStringList out;
    if (QTreeWidgetItem* t = timeItem(item))
        for (int i = 0; i < t->childCount(); ++i)
            if (const TMp* mp = nodeMp(t->child(i))) out << mp->Lsnnr;
    return out;
}

// Adds the codes stored on the server for the same time to those in the tree, so a code in both
// appears twice; a node with no TMp for its time gives the tree's codes only.
QStringList TframeMaalparm::codesInTimeStored(QTreeWidgetItem* node) const
{
    QStringList out = codesInTime(node);
    const TMp* time = nodeMp(timeItem(node));
    if (!time) return out;
    const std::unique_ptr<ClientDataSet> now = storedMaalparm();
    const dataset::Field& t = now->fieldByName(QStringLiteral("maaltid_id"));
    const dataset::Field& code = now->fieldByName(QStringLiteral("LSNNR"));
    for (int r = 0; r < now->viewRowCount(); ++r)
        if (now->valueAt(r, t.index()).toInt() == time->Maaltid_ID) out << now->valueAt(r, code.index()).toString();
    return out;
}

TDBGrid* TframeMaalparm::actualGrid() const
{
    // Only a parameter node has a grid; its level picks the plot, treatment or trial grid.
    const TMp* mp = nodeMp(selectedNode());
    if (!mp || mp->Maalparm_ID <= 0) return nullptr;
    switch (gridIndex(mp->Niveau)) {
    case kGridP:
        return grParcmaal;
    case kGridL:
        return grLedmaal;
    case kGridF:
        return grForsmaal;
    default:
        return nullptr;
    }
}

QMenu* TframeMaalparm::editMenuSource()
{
    return host()->popupMenu(QStringLiteral("popMaalparm"));
}

// --- protocol ---------------------------------------------------------------------------------

void TframeMaalparm::initFrame()
{
    // Cleared again in DoOnChangeTabLeaving.
    m_dtm->InMaalParmTab = true;
    TfrmMain* h = host();
    fillBeregnTypes();
    m_outlierWord = msg(QStringLiteral("string.Outlayer"), QStringLiteral("Outlayer"));
    h->setPageCommand(QStringLiteral("acPrint"), QString(), true);
    h->setPageCommand(QStringLiteral("acDelete"),
                      msg(QStringLiteral("string.editDelete"), QStringLiteral("Slet måleparameter")), false);
    h->setPageCommand(QStringLiteral("acAdd"),
                      msg(QStringLiteral("string.editAdd"), QStringLiteral("Opret måleparameter")), true);
    h->setPageCommand(QStringLiteral("acCopy"),
                      msg(QStringLiteral("string.editCopy"), QStringLiteral("Kopier måleparameter")), false);
    h->setPageCommand(QStringLiteral("acPaste"),
                      msg(QStringLiteral("string.editPaste"), QStringLiteral("Indsæt/tilføj måleparameter")), false);
    // The reload runs only on the first activation after a trial change, as
    // DoOnScrolledToNewKardex_LetGo raises the flag.
    if (FnewForsoeg) {
        WaitCursor wait;
        FnewForsoeg = false;
        if (dtmCommon) dtmCommon->AssignDiverseTeksterDataTo(m_texts.get());
        ClientDataSet* k = m_dtm->cdKardex();
        // The stage filter follows the trial's AFGRNR and must be set before the sets below open;
        // with no trial row the sets stay closed.
        if (k->active() && !k->isEmpty()) m_dtm->setFilterStadium(fstr(k, "AFGRNR"));
        for (ClientDataSet* d : {m_dtm->cdMaaltid(), m_dtm->cdMaalparm(), m_dtm->cdDesign()}) {
            d->close();
            if (k->active() && !k->isEmpty()) d->open();
        }
        // All parameter rows are fetched before the tree is built from them.
        if (m_dtm->cdMaalparm()->active()) m_dtm->cdMaalparm()->fetchAll();
        h->endProgress();
        luMpStadium->clear();
        // The empty first entry lets a parameter have no stage; each entry shows the stage code,
        // two spaces and its description, with the code as data.
        luMpStadium->addItem(QString(), QString());
        ClientDataSet* n8 = m_dtm->cdNorm08();
        if (n8->active())
            for (int r = 0; r < n8->viewRowCount(); ++r)
                luMpStadium->addItem(n8->textAt(r, n8->fieldByName(QStringLiteral("stadium")).index(), false) +
                                         QStringLiteral("  ") +
                                         n8->textAt(r, n8->fieldByName(QStringLiteral("lsnbet")).index(), false),
                                     n8->textAt(r, n8->fieldByName(QStringLiteral("stadium")).index(), false));
        // The old registry is dropped and the data module's pointer cleared before the tree is
        // rebuilt, so nothing refers to the old nodes during the build.
        m_reg.reset();
        m_dtm->nodeDataHandler = nullptr;
        buildMpTree();
        m_reg = std::make_unique<TNodeDataHandler>();
        // When an entry is cleaned up, the value field it added to a grid data set is removed,
        // with the set closed first.
        m_reg->onCleanUpItem = [this](TNodeDataInfo& e) {
            if (e.ValueField) {
                ClientDataSet* g = e.ValueField->dataSet();
                g->close();
                g->removeField(e.ValueField->fieldName());
            }
        };
        m_dtm->nodeDataHandler = m_reg.get();
        m_useDefaultRegDato = false;
        selectionChange();
    }
    h->SetEditMenu(editMenuSource());
    // Translation and showing the panels happen once in the frame's life; the calculation-type
    // rule and the actions are set on every activation.
    if (!Ftranslated) {
        translateNewWindow(this, QString(), false); // the combos list data, not texts
        translateGridTitles();
        lbMaalparmAddMessage->setText(
            msg(QStringLiteral("string.dblClickForRegistring"),
                QStringLiteral("Dobbeltklik på måleparametren eller tryk enter, for at registrere  målinger.")));
        findChild<QWidget*>(QStringLiteral("pnMaalingerLeft"))->setVisible(true);
        findChild<QWidget*>(QStringLiteral("pnMaalingerRight"))->setVisible(true);
        Ftranslated = true;
    }
    applyBeregnTypeRule();
    enableMpActions();
}

void TframeMaalparm::fillBeregnTypes()
{
    // The current choice is kept across the refill, with signals blocked; findData gives -1 when
    // the value is gone, which leaves no entry selected.
    const QVariant keep = cbBeregnTypeId->currentData();
    const QSignalBlocker b(cbBeregnTypeId);
    cbBeregnTypeId->clear();
    QString key, display, search;
    ClientDataSet* types = nullptr;
    try {
        types = TLookupHandler::Instance().GetBeregnTypeLookupDataSet(key, display, search);
    } catch (const std::exception&) {
        types = nullptr; // no lookup: the combo stays empty and the page works on
    }
    if (types && types->active()) {
        // The key and display field names are the ones GetBeregnTypeLookupDataSet returned.
        const int k = types->fieldByName(key).index(), d = types->fieldByName(display).index();
        for (int r = 0; r < types->viewRowCount(); ++r)
            cbBeregnTypeId->addItem(types->textAt(r, d, false), types->valueAt(r, k));
    }
    cbBeregnTypeId->setCurrentIndex(cbBeregnTypeId->findData(keep));
}

// The panel shows only when the statistics tab is visible and exactly one parameter node is
// selected (no selection gives no TMp); it is editable only for a plot-level parameter on a page
// that is not read-only. Two selected parameters give n = 2 and hide it.
void TframeMaalparm::applyBeregnTypeRule()
{
    const TMp* mp = nodeMp(selectedNode());
    const bool parm = mp && mp->Maalparm_ID > 0;
    const qsizetype n = selectedNodes().size();
    const bool statistik = host()->pgcMain && host()->pgcMain->isTabVisible(pgStatistik);
    pnBeregnType->setVisible(statistik && parm && n <= 1);
    cbBeregnTypeId->setEnabled(n == 1 && parm && mp->Niveau == u'P' && !readOnly());
}

void TframeMaalparm::changeBeregnType()
{
    QTreeWidgetItem* node = selectedNode();
    const TMp* mp = nodeMp(node);
    // Returns unless a single parameter is selected, the combo is enabled and the parameter's row
    // can be found in cdMaalparm.
    if (!mp || mp->Maalparm_ID <= 0 || !cbBeregnTypeId->isEnabled() || !locateParm(mp->Maalparm_ID)) return;
    ClientDataSet* p = m_dtm->cdMaalparm();
    const QVariant chosen = cbBeregnTypeId->currentData();
    Field& f = p->fieldByName(QStringLiteral("BeregnTypeId"));
    // No choice, or the same value already stored, writes nothing.
    if (chosen.isNull() || (!f.isNull() && f.asInteger() == chosen.toInt())) return;
    p->edit();
    f.setValue(chosen);
    // Saved with the node's values when they are shown; a refused save keeps both.
    if (TNodeDataInfo* e = m_reg ? m_reg->ItemsByTreeNode(node) : nullptr) {
        if (!saveMaalparm(*e)) return;
    } else {
        // Without registered values the row is only posted; changes still pending afterwards end
        // the method before the refresh.
        p->post();
        if (p->changeCount() > 0) return;
    }
    // The type's text is the server's: read again before the node and the grid's column are titled with it.
    if (p->changeCount() == 0) p->refresh();
    locateParm(mp->Maalparm_ID);
    fillNode(node);
    selectionChange();
}

bool TframeMaalparm::addNotat()
{
    // The note tells which measurement time it is about.
    QTreeWidgetItem* node = selectedNode();
    // The note's time holds 60 characters; a long descriptive time is cut rather than refused.
    const QString tid = node ? timeItem(node)->text(0).trimmed().left(60) : QString();
    return TNotatCreator::addNotatWithCode(host(), QStringLiteral("320011"), tid);
}

void TframeMaalparm::DoOnChangeTabLeaving()
{
    // Any edit in progress in an open grid is finished before the page is left.
    for (ClientDataSet* g : {m_dtm->cdParcMaalGrid(), m_dtm->cdLedmaalGrid(), m_dtm->cdForsmaalGrid()})
        if (g->active()) g->checkBrowseMode();
    m_dtm->InMaalParmTab = false;
}

void TframeMaalparm::DoOnScrolledToNewKardex_LetGo()
{
    // The wait timers stop first so they do not fire on the sets closed below, and the data
    // module's hooks are cleared before the registry goes.
    m_dtm->tmWaitParcmaal()->stop();
    m_dtm->tmWaitLedmaal()->stop();
    m_dtm->nodeDataHandler = nullptr;
    m_dtm->GridDataSet = nullptr;
    m_reg.reset();
    // Clearing the tree can emit selection signals; m_building is raised while it happens.
    m_building = true;
    tvMaalparm->clear();
    m_mps.clear();
    m_building = false;
    m_copyMpId = 0; // a copy belongs to its trial
    for (ClientDataSet* d : {m_dtm->cdDesign(), m_dtm->cdMaalparm(), m_dtm->cdMaaltid(), m_dtm->cdParcMaalGrid(),
                             m_dtm->cdLedmaalGrid(), m_dtm->cdForsmaalGrid()})
        d->close();
    // The next initFrame reloads everything for the new trial.
    FnewForsoeg = true;
}

void TframeMaalparm::DoDestroy()
{
    // A second call finds m_dtm null and does nothing.
    if (!m_dtm) return;
    m_dtm->nodeDataHandler = nullptr;
    m_dtm->NodeDataHandler = nullptr;
    m_dtm->GridDataSet = nullptr;
    m_reg.reset();
    m_dtm = nullptr;
}

bool TframeMaalparm::validatePageData()
{
    // With no registered values, only a header edit in progress is posted, and the result is
    // whether the parameter set could be sent.
    if (!m_reg || !m_reg->IsAny()) {
        // Header edits of a parameter without values.
        ClientDataSet* mp = m_dtm->cdMaalparm();
        if (mp->active() &&
            (mp->state() == dataset::DataSetState::Edit || mp->state() == dataset::DataSetState::Insert))
            mp->post();
        return m_dtm->updateDataset(mp);
    }
    // For each registered node, grid edits and a header edit are finished; changes is true when
    // the grid has unsent rows or a header edit was posted.
    for (int i = 0; i < m_reg->Count(); ++i) {
        TNodeDataInfo& e = m_reg->Items(i);
        bool changes = false;
        try {
            ClientDataSet* src = e.NodeSourceDataDataSet.get();
            if (src->active()) {
                src->checkBrowseMode();
                changes = src->changeCount() > 0;
            }
            ClientDataSet* mp = m_dtm->cdMaalparm();
            if (mp->active() &&
                (mp->state() == dataset::DataSetState::Edit || mp->state() == dataset::DataSetState::Insert)) {
                mp->post();
                changes = true;
            }
        } catch (...) {
            // On a failure the plot grid takes the focus, if shown, and the exception goes on to
            // the caller.
            if (grParcmaal->isVisible()) grParcmaal->setFocus();
            throw;
        }
        m_dtm->tmWaitParcmaal()->stop();
        m_dtm->tmWaitLedmaal()->stop();
        // A save the server refused refuses the page change: the typed values stay.
        if (e.MaalParmID() > 0 && changes && !saveMaalparm(e)) return false;
    }
    return true;
}

// Stops at the first save refused and returns false; with no registry there is nothing to save and
// it returns true.
bool TframeMaalparm::saveAllMaalparm()
{
    if (!m_reg) return true;
    for (int i = 0; i < m_reg->Count(); ++i)
        if (!saveMaalparm(m_reg->Items(i))) return false;
    return true;
}

// A separate data set on the same server, provider and parameters, so it reads the rows as stored
// now; the caller owns it.
std::unique_ptr<ClientDataSet> TframeMaalparm::storedMaalparm() const
{
    // Read beside the page's rows, so that its cursor, grids and changes stay as they are.
    ClientDataSet* mp = m_dtm->cdMaalparm();
    auto now = std::make_unique<ClientDataSet>();
    now->setRemoteServer(mp->remoteServer());
    now->setProviderName(mp->providerName());
    now->params() = mp->params();
    now->open();
    return now;
}

// The values are stored only while the parameter is not approved, as stored now: another person
// may have approved it since this page read it. Then the person is told, as a key in an approved
// parameter is, and the grid and header show what is stored.
bool TframeMaalparm::approvedMeanwhile(TNodeDataInfo& e)
{
    // A parameter this page already has as approved gives false here.
    if (e.Mp->MpOK) return false; // the grid took no key for it
    ClientDataSet* mp = m_dtm->cdMaalparm();
    const std::unique_ptr<ClientDataSet> now = storedMaalparm();
    // A parameter not found among the stored rows, or stored with MP_OK other than "Ja", gives
    // false and the values may be saved.
    if (!now->locate(QStringLiteral("id"), e.MaalParmID()) ||
        now->fieldByName(QStringLiteral("MP_OK")).asString() != u"Ja")
        return false;
    Services::prompt().inform(msg(QStringLiteral("string.kanIkkeRetteGodkendte"),
                                  QStringLiteral("Du kan ikke rette i måleparametrens data, for denne er godkendt.")));
    // The grid's unsent changes are dropped and its rows read again; the parameter set is re-read
    // only when it holds no pending changes.
    ClientDataSet* src = e.NodeSourceDataDataSet.get();
    src->cancelUpdates();
    src->refresh();
    if (mp->changeCount() == 0) {
        // The scroll handlers are detached during the refresh and put back by the guard, even if
        // the refresh throws.
        const auto before = mp->beforeScroll, after = mp->afterScroll;
        mp->beforeScroll = nullptr;
        mp->afterScroll = nullptr;
        const auto restore = qScopeGuard([&] {
            mp->beforeScroll = before;
            mp->afterScroll = after;
        });
        mp->refresh();
    }
    // The registry keeps the node as a const pointer; the cast lets fillNode refill it.
    auto* node = const_cast<QTreeWidgetItem*>(static_cast<const QTreeWidgetItem*>(e.TreeNode));
    if (node) fillNode(node);
    if (ClientDataSet* g = m_dtm->GridDataSet; g && g->active()) {
        // The grid row is kept by record number and put back only if still in range: row 5 after a
        // reload to 3 rows stays where the reload left it.
        const int at = g->recNo();
        m_dtm->LoadRealDataIntoGridDataSet();
        if (at > 0 && at <= g->recordCount()) g->setRecNo(at);
    }
    // The header shows the approval once the parameter is the one selected again (a click on another
    // node is refused and puts the selection back).
    if (node && selectedNode() != node)
        m_headerAfterRefusal = true;
    else
        showStoredHeader();
    return true;
}

void TframeMaalparm::showStoredHeader()
{
    const TMp* mp = nodeMp(selectedNode());
    ClientDataSet* d = m_dtm->cdMaalparm();
    if (mp && mp->Maalparm_ID > 0) {
        const auto before = d->beforeScroll, after = d->afterScroll;
        d->beforeScroll = nullptr;
        d->afterScroll = nullptr;
        const auto restore = qScopeGuard([&] {
            d->beforeScroll = before;
            d->afterScroll = after;
        });
        if (locateParm(mp->Maalparm_ID)) showParmHeader();
    }
    enableDisableEdit();
    enableMpActions();
}

bool TframeMaalparm::saveMaalparm(TNodeDataInfo& e)
{
    // The order matters: finish the grid edit, refuse if approved in the meantime, send the
    // values, judge completeness, and only then write the header's flags.
    ClientDataSet* src = e.NodeSourceDataDataSet.get();
    bool editedNow = false;
    if (src && src->active()) {
        try {
            src->checkBrowseMode();
        } catch (...) {
            // An edit that cannot be finished refuses the save, with nothing written.
            return false;
        }
        if (src->changeCount() > 0 && approvedMeanwhile(e)) return false;
        if (src->changeCount() > 0) {
            bool ok = false;
            try {
                // A false result and an exception both count as not saved.
                ok = m_dtm->updateDataset(src);
            } catch (const std::exception& ex) {
                // A lost connection is the one handler's: it keeps the values and restarts.
                if (!routeLostConnection()) Services::prompt().error(QString::fromUtf8(ex.what()));
                ok = false;
            }
            if (!ok) {
                // Kept in the reconcile dialog (skipped, stopped): the typed values stay, unsaved.
                if (src->changeCount() > 0) return false;
                // Given up there (undone, re-read): the grid shows what is stored now, and what the
                // save was for goes on from it.
                src->refresh();
                if (ClientDataSet* g = m_dtm->GridDataSet; g && g->active()) {
                    const int at = g->recNo();
                    m_dtm->LoadRealDataIntoGridDataSet();
                    if (at > 0 && at <= g->recordCount()) g->setRecNo(at); // on the row the person was on
                }
            } else {
                editedNow = true;
            }
        }
    }
    bool complete = false;
    // Completeness: a trial-level parameter needs a value in its row; at other levels every row
    // without a value must be excluded. A plot row with no value whose INTNR is in the plot
    // exclusion table leaves it complete, while one absent there with PARCTYPE "ALM" makes it
    // incomplete and ends the loop.
    if (src && src->active() && !src->isEmpty()) {
        const int keep = src->recNo();
        if (e.Mp->Niveau == u'F') {
            complete = !src->fieldByName(QStringLiteral("VAERDI")).isNull();
        } else {
            complete = true;
            // Plot rows are matched on intnr in the plot table, treatment rows on LF1 to LF4 in
            // the treatment table.
            ClientDataSet* ledfra = e.Mp->Niveau == u'P' ? m_dtm->cdLedfraParcmaal() : m_dtm->cdLedfraLedmaal();
            // Controls are disabled so the bound grid does not follow the walk, and the row the
            // person was on is restored afterwards.
            src->disableControls();
            for (src->first(); !src->eof() && complete; src->next()) {
                if (!src->fieldByName(QStringLiteral("VAERDI")).isNull()) continue;
                bool excluded = false;
                if (ledfra->active()) {
                    if (e.Mp->Niveau == u'P')
                        excluded =
                            !ledfra
                                 ->lookup(QStringLiteral("intnr"), src->fieldByName(QStringLiteral("INTNR")).value(),
                                          QStringLiteral("intnr"))
                                 .isNull();
                    else
                        excluded = !ledfra
                                        ->lookup(QStringLiteral("lf1;lf2;lf3;lf4"),
                                                 QVariantList{src->fieldByName(QStringLiteral("LF1")).value(),
                                                              src->fieldByName(QStringLiteral("LF2")).value(),
                                                              src->fieldByName(QStringLiteral("LF3")).value(),
                                                              src->fieldByName(QStringLiteral("LF4")).value()},
                                                 QStringLiteral("lf1"))
                                        .isNull();
                }
                // A plot that is not an ordinary one (measuring, error plot) never takes a value.
                if (!excluded && e.Mp->Niveau == u'P' && m_dtm->cdDesign()->active()) {
                    const QVariant type = m_dtm->cdDesign()->lookup(QStringLiteral("INTNR"),
                                                                    src->fieldByName(QStringLiteral("INTNR")).value(),
                                                                    QStringLiteral("PARCTYPE"));
                    excluded = !type.isNull() && type.toString() != u"ALM";
                }
                if (!excluded) complete = false;
            }
            src->setRecNo(keep);
            src->enableControls();
        }
    }
    ClientDataSet* mp = m_dtm->cdMaalparm();
    const auto after = mp->afterScroll;
    // afterScroll is detached while the parameter is located, so the move does not run the page's
    // scroll handler; the guard restores it on every return.
    mp->afterScroll = nullptr;
    const auto restore = qScopeGuard([&] { mp->afterScroll = after; });
    // A parameter not found returns false with no flags written.
    if (!locateParm(e.MaalParmID())) return false;
    mp->edit();
    // Both flags are written from the checkboxes on every save.
    mp->fieldByName(QStringLiteral("UDFOERT"))
        .setValue(chIkkeUdfoert->isChecked() ? QStringLiteral("Nej") : QStringLiteral("Ja"));
    mp->fieldByName(QStringLiteral("MP_OK"))
        .setValue(chGodkendt->isChecked() ? QStringLiteral("Ja") : QStringLiteral("Nej"));
    // Automatic approval happens only when values were sent now and are complete; the checkbox is
    // ticked with its signals blocked.
    if (host()->autoMpOk() && editedNow && complete) {
        mp->fieldByName(QStringLiteral("MP_OK")).setValue(QStringLiteral("Ja"));
        const QSignalBlocker b(chGodkendt);
        chGodkendt->setChecked(true);
    }
    mp->post();
    // Sending plot-level values asks the server for calcResult with the parameter's id.
    if (editedNow && e.Mp->Niveau == u'P') m_dtm->shConTovelund()->call(QStringLiteral("calcResult"), {e.MaalParmID()});
    // The node is refilled so its text shows the new state.
    if (QTreeWidgetItem* it = const_cast<QTreeWidgetItem*>(static_cast<const QTreeWidgetItem*>(e.TreeNode)))
        fillNode(it);
    return true;
}
} // namespace fennaro

#include "moc_MaalparmFrame.cpp"
