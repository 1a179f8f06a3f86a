/*
 * Shows a plan's measurement times as top-level tree nodes with their parameters as children, and
 * beside them a panel of the selected time's fields and a grid of that time's parameter rows.
 * Selecting a node locates the time and parameter rows by id, filters the grid to that time and
 * refreshes the linked panel controls. Leaving a node or the panel first saves both datasets
 * through validateFrame, and a failed save keeps the old node current. Commands arrive by action
 * name through runCommand, and the grid's dialog cells open text, exclusion and analysis dialogs
 * after checking that the row is still stored. m_changing silences the tree's current-item handler
 * while the page moves the cursor itself.
 */
#include "TpMeasurementPage.h"

#include "KeysToDialog.h"

#include "ClientDataSet.h"
#include "DlgEditLanguage.h"
#include "EditGrid.h"
#include "ExceptProcessor.h"
#include "Field.h"
#include "FieldLinks.h"
#include "Services.h"
#include "SharedConnection.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "TdtmTrialPlan.h"
#include "TpCellDelegate.h"
#include "TpGrid.h"
#include "TpMain.h"
#include "TpMeasurementKit.h"
#include "TpRowsModel.h"
#include "TranslateForm.h"
#include "ValueDelegate.h"
#include "WaitWindow.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace fennaro {

using dataset::ClientDataSet;
using namespace tpmeasure;

namespace {
// Serves both as the page's object name and as the module under which tpText looks up its texts.
const QString kMeasurementModule = QStringLiteral("frMaalparmP");

// The level column: a combo of the levels, showing their texts. A level refused keeps the list open.
class LevelDelegate : public TValueDelegate {
public:
    LevelDelegate(TdtmTrialPlan& dtm, QObject* parent) : TValueDelegate(parent), m_dtm(dtm) {}
    // The cell shows the level's text from the level norm, not the stored value.
    QString displayText(const QVariant& value, const QLocale&) const override { return text(value.toString()); }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* c = new QComboBox(parent);
        // Each item keeps the stored value as its data and the looked-up text as its label.
        for (const char* l : {"Forsøg", "Led", "Parcel"})
            c->addItem(text(QString::fromUtf8(l)), QString::fromUtf8(l));
        return c;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* c = static_cast<QComboBox*>(editor);
        // A stored value not among the three gives findData -1, and std::max turns that into the
        // first item.
        c->setCurrentIndex(std::max(0, c->findData(index.data(Qt::EditRole).toString())));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        // The write goes through writeToModel, so a refused level keeps the list open.
        writeToModel([&] { model->setData(index, static_cast<QComboBox*>(editor)->currentData(), Qt::EditRole); });
    }
    QString text(const QString& niveau) const
    {
        ClientDataSet* n = m_dtm.cdNormNiveau();
        const QVariant v =
            n->active() ? n->lookup(QStringLiteral("lsnnr"), niveau, QStringLiteral("lsnbet")) : QVariant();
        // With the norm closed, no row found, or an empty text, the stored value itself is shown;
        // for example "Led" with no norm row shows "Led".
        return v.isNull() || !v.isValid() || v.toString().isEmpty() ? niveau : v.toString();
    }

private:
    TdtmTrialPlan& m_dtm;
};
} // namespace

// --- the page --------------------------------------------------------------------------------

namespace {
// Grid columns: field, title key, Danish title, width in characters.
struct GridCol {
    const char* field;
    const char* key;
    const char* title;
    int width;
};
// The order fixes the column indexes used below: 0 is the level, 1 the code, 2 the description,
// and 3 to 5 the count marks.
const GridCol kCols[] = {{"NIVEAU", "niveau_navn", "Niveau", 15},
                         {"LSNNR", "lsnnavn", "Måleparameter", 46},
                         {"supmaal1", "supmaal1", "Supplerende beskrivelse", 50},
                         {"ledfraCount", "ledfra", "ledfra", 10},
                         {"gentagelsefraCount", "gentfra", "gentfra", 10},
                         {"analyserCount", "analyser", "analyser", 10}};
} // namespace

std::function<int(TfrmNorm07&, bool)>& TframeMaalparmP::showPicker()
{
    // Returned by reference, so an assignment to it changes how every page shows the picker.
    // Modal, it gives the dialog's result; non-modal, it gives Accepted at once.
    static std::function<int(TfrmNorm07&, bool)> fn = [](TfrmNorm07& p, bool modal) {
        if (modal) return p.exec();
        p.show();
        p.raise();
        return int(QDialog::Accepted);
    };
    return fn;
}

QString TframeMaalparmP::text(const QString& key, const QString& def) const
{
    return tpText(kMeasurementModule, key, def);
}

bool TframeMaalparmP::readOnly() const
{
    return m_dtm.readOnlyState();
}

TframeMaalparmP::TframeMaalparmP(TdtmTrialPlan& dtm, QWidget* parent) : TTpPageFrame(parent), m_dtm(dtm)
{
    setObjectName(kMeasurementModule);
    m_links = new TFieldLinks(this);
    auto* split = new QSplitter(Qt::Horizontal, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(split);

    tvMaalparm = new TpMpTree(split);
    tvMaalparm->setObjectName(QStringLiteral("tvMaalparm"));
    tvMaalparm->setHeaderHidden(true);
    tvMaalparm->setContextMenuPolicy(Qt::CustomContextMenu);
    tvMaalparm->setDragDropMode(QAbstractItemView::DragDrop);
    tvMaalparm->setDefaultDropAction(Qt::CopyAction);
    // The tree asks the page whether a drop may happen and hands the drop itself to dropNode.
    tvMaalparm->canDrop = [this](QTreeWidgetItem* d, QTreeWidgetItem* t) { return canDrop(d, t); };
    tvMaalparm->drop = [this](QTreeWidgetItem* d, QTreeWidgetItem* t) {
        // The nodes may have gone while the drag ran (a refresh): then nothing is dropped.
        if (!m_mp.contains(d) || (t && !m_mp.contains(t))) return;
        runGuarded([this, d, t] { dropNode(d, t); });
    };
    split->addWidget(tvMaalparm);

    auto* right = new QWidget(split);
    auto* rl = new QVBoxLayout(right);
    rl->setContentsMargins(0, 0, 0, 0);
    pnMaaltidp = new QWidget(right);
    pnMaaltidp->setObjectName(QStringLiteral("pnMaaltidp"));
    auto* form = new QFormLayout(pnMaaltidp);
    lblMaaltidP = new QLabel(pnMaaltidp);
    lblMaaltidP->setObjectName(QStringLiteral("lblMaaltidP"));
    QFont big = lblMaaltidP->font();
    big.setBold(true);
    // The time's code is shown bold at 1.4 times the normal size.
    big.setPointSizeF(big.pointSizeF() * 1.4);
    lblMaaltidP->setFont(big);
    lblMaaltidId = new QLabel(pnMaaltidp);
    lblMaaltidId->setObjectName(QStringLiteral("lblMaaltidId"));
    lblMaalparmId = new QLabel(pnMaaltidp);
    lblMaalparmId->setObjectName(QStringLiteral("lblMaalparmId"));
    auto* head = new QHBoxLayout;
    head->addWidget(lblMaaltidP);
    head->addStretch(1);
    head->addWidget(lblMaaltidId);
    head->addWidget(lblMaalparmId);
    form->addRow(head);
    // The label becomes the buddy of its control, so its mnemonic moves focus there.
    auto label = [this](const char* name, const char* caption, QWidget* buddy) {
        auto* l = new QLabel(QString::fromUtf8(caption), pnMaaltidp);
        l->setObjectName(QLatin1String(name));
        l->setBuddy(buddy);
        return l;
    };
    auto* stages = new QHBoxLayout;
    cbStadium1 = new QComboBox(pnMaaltidp);
    cbStadium1->setObjectName(QStringLiteral("cbStadium1"));
    cdStadium2 = new QComboBox(pnMaaltidp);
    cdStadium2->setObjectName(QStringLiteral("cdStadium2"));
    stages->addWidget(cbStadium1, 1);
    stages->addWidget(label("lblStadium2", "til", cdStadium2));
    stages->addWidget(cdStadium2, 1);
    form->addRow(label("lblStadium1", "Vækststadie fra", cbStadium1), stages);
    dtpDato1 = new TClearableDateEdit(pnMaaltidp);
    dtpDato1->setObjectName(QStringLiteral("dtpDato1"));
    form->addRow(label("lblDato1", "Planlagt dato", dtpDato1), dtpDato1);
    cbOpslagSuptxt = new QComboBox(pnMaaltidp);
    cbOpslagSuptxt->setObjectName(QStringLiteral("cbOpslagSuptxt"));
    form->addRow(label("lblOpslagSuptxt", "Beskrivende tidspunkt", cbOpslagSuptxt), cbOpslagSuptxt);
    auto* desc = new QHBoxLayout;
    edSuptxt1 = new QLineEdit(pnMaaltidp);
    edSuptxt1->setObjectName(QStringLiteral("edSuptxt1"));
    edSuptxt1->setReadOnly(true);
    // The read-only line is filtered, so a key typed there opens the text dialog (see
    // eventFilter).
    edSuptxt1->installEventFilter(this);
    spbEditSuptxt = new QToolButton(pnMaaltidp);
    spbEditSuptxt->setObjectName(QStringLiteral("spbEditSuptxt"));
    spbEditSuptxt->setText(QStringLiteral("..."));
    desc->addWidget(edSuptxt1, 1);
    desc->addWidget(spbEditSuptxt);
    form->addRow(label("lblSuptxt1", "Fri beskrivelse", edSuptxt1), desc);
    rl->addWidget(pnMaaltidp);
    // Every control of the time panel: leaving the panel from any of them saves the time.
    for (QWidget* w : std::initializer_list<QWidget*>{cbStadium1, cdStadium2, dtpDato1, cbOpslagSuptxt, spbEditSuptxt})
        w->installEventFilter(this);

    ClientDataSet* parms = dtm.cdMaalparmp();
    QList<TpRowsModel::Column> cols;
    for (const GridCol& c : kCols)
        cols.append({QLatin1String(c.field), QString::fromUtf8(c.title), {}});
    // The code column shows the parameter's name.
    cols[1].display = [this, parms](int row) { return parmName(at(parms, row, "LSNNR").toString()); };
    for (int i = 3; i < 6; ++i) {
        const char* f = kCols[i].field;
        // The three count columns show "*" when the count is above zero and nothing otherwise.
        cols[i].display = [parms, f](int row) {
            return at(parms, row, f).toInt() > 0 ? QStringLiteral("*") : QString();
        };
    }
    m_model = new TpRowsModel(parms, cols, this);
    // The level is edited in place. The code and description cells have dialog buttons, and the
    // exclusion and analysis cells have them only where the level or code allows. With the page
    // read-only no button is given, but the greying still shows which cells apply.
    m_model->cell = [this, parms](int row, const QString& field) {
        TpFbCell c;
        const bool ro = readOnly();
        const QString niveau = at(parms, row, "NIVEAU").toString();
        const QString code = at(parms, row, "LSNNR").toString();
        if (field == u"NIVEAU") {
            c.writable = !ro;
        } else if (field == u"LSNNR" || field == u"supmaal1") {
            c.button = !ro;
        } else if (field == u"ledfraCount" || field == u"gentagelsefraCount") {
            c.button = !ro && tpExcludable(niveau);
            c.greyed = !tpExcludable(niveau);
        } else if (field == u"analyserCount") {
            c.button = !ro && tpIsSample(code);
            c.greyed = !tpIsSample(code);
        }
        return c;
    };
    grMaalparmp = new TEditGridView(right);
    grMaalparmp->setObjectName(QStringLiteral("grMaalparmp"));
    grMaalparmp->setModel(m_model);
    grMaalparmp->setSelectionBehavior(QAbstractItemView::SelectRows);
    grMaalparmp->setSelectionMode(QAbstractItemView::SingleSelection);
    grMaalparmp->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    grMaalparmp->horizontalHeader()->setStretchLastSection(true);
    grMaalparmp->verticalHeader()->hide();
    // Column 0 gets the level combo; columns 1 to 5 get the dialog-cell delegate further down.
    grMaalparmp->setItemDelegateForColumn(0, new LevelDelegate(dtm, grMaalparmp));
    const int charW = grMaalparmp->fontMetrics().averageCharWidth();
    // Widths are given in average characters; for example, width 46 at 7 pixels per character
    // gives 322 pixels.
    for (int i = 0; i < 6; ++i)
        grMaalparmp->setColumnWidth(i, kCols[i].width * charW);
    grMaalparmp->installEventFilter(this);
    linkGridToDataSet(grMaalparmp, parms);
    rl->addWidget(grMaalparmp, 1);
    split->addWidget(right);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 3);
    split->setSizes({360, 900});

    // The panel controls are bound to fields of the times' current row, and m_links->refresh() in
    // nodeChanged reloads them.
    m_links->mapped(cbStadium1, dtm.cdMaaltidp(), QStringLiteral("STADIUM1"));
    m_links->mapped(cdStadium2, dtm.cdMaaltidp(), QStringLiteral("STADIUM2"));
    m_links->date(dtpDato1, dtm.cdMaaltidp(), QStringLiteral("DATO1"));
    m_links->mapped(cbOpslagSuptxt, dtm.cdMaaltidp(), QStringLiteral("mtbetnr"));
    m_links->text(edSuptxt1, dtm.cdMaaltidp(), QStringLiteral("suptxt1"), true);

    connect(tvMaalparm, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* now, QTreeWidgetItem* before) { onCurrentChanged(now, before); });
    connect(tvMaalparm, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        if (QTreeWidgetItem* it = tvMaalparm->itemAt(p)) {
            tvMaalparm->setFocus();
            selectNode(it);
        }
        // The menu opens even when there is no node under the pointer; the selection is then left
        // unchanged.
        m_popup->exec(tvMaalparm->viewport()->mapToGlobal(p));
    });
    // The node follows where the person goes in the grid: a key that moves the row, a click on a row (the
    // current one too), the grid entered. A re-read of the rows moves the cursor, not the person.
    connect(grMaalparmp->model(), &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_gridReset = true; });
    connect(grMaalparmp->model(), &QAbstractItemModel::modelReset, this, [this] { m_gridReset = false; });
    connect(grMaalparmp->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now) {
                // The row is followed only while the grid has focus and no reset is running.
                if (grMaalparmp->hasFocus() && !m_gridReset) followGridRow(now);
            });
    // pressed fires for a click on the current row too, which currentRowChanged would not report.
    connect(grMaalparmp, &QAbstractItemView::pressed, this, [this](const QModelIndex& i) { followGridRow(i); });
    connect(grMaalparmp, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& i) { gridCellActivated(i); });
    // The dialog cells show their "..." mark, and a click on it opens the dialog.
    auto* dialogCells = new TpCellDelegate(m_model, grMaalparmp);
    for (int i = 1; i < 6; ++i)
        grMaalparmp->setItemDelegateForColumn(i, dialogCells);
    connect(dialogCells, &TpCellDelegate::cellButtonClicked, this,
            [this](const QModelIndex& i) { gridCellActivated(i); });
    connect(spbEditSuptxt, &QToolButton::clicked, this, [this] { runGuarded([this] { editSuptxt1(); }); });

    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("popMaalparmP"));
    for (const char* a : std::initializer_list<const char*>{
             "acAddMaaltid", "acDeleteMaaltid", "acCopyMaaltid", "acCutMaaltid", "acPasteMaaltid",
             "acPasteButtomMaaltid", nullptr, "acAdd", "acDelete", "acCut", "acCopy", "acPaste", nullptr,
             "acCopyToClipboard", "acPrint", "acSkiftMellemTraeOgGrid"}) {
        // A null entry becomes a separator, and an action name that tpAction does not return is
        // left out.
        if (!a)
            m_popup->addSeparator();
        else if (QAction* x = tpAction(a))
            m_popup->addAction(x);
    }
    // The grid and the time panel open the page's menu as the tree does.
    tpPopupMenuOn(grMaalparmp, m_popup);
    tpPopupMenuOn(pnMaaltidp, m_popup);
    // Both id labels stay hidden until initFrame shows them, if showid is on.
    lblMaaltidId->hide();
    lblMaalparmId->hide();
}

TframeMaalparmP::~TframeMaalparmP()
{
    // The post hooks on the data module are cleared, so the module holds no handler of the
    // destroyed page.
    m_dtm.OnMaaltidpAfterPost = nullptr;
    m_dtm.OnMaalparmpAfterPost = nullptr;
    // Only a picker owned by this page is deleted here.
    if (TfrmNorm07* p = picker()) delete p;
}

TfrmNorm07* TframeMaalparmP::picker() const
{
    // The picker slot is shared between pages, and this page's picker is only the one whose parent
    // is this page.
    auto* p = qobject_cast<TfrmNorm07*>(tpPickerSlot(TpPicker::Norm07).data());
    return p && p->parent() == this ? p : nullptr;
}

TfrmNorm07& TframeMaalparmP::makePicker()
{
    if (TfrmNorm07* p = picker()) return *p;
    // A picker left by another page is deleted before a new one is made. Deleting a null slot does
    // nothing.
    delete tpPickerSlot(TpPicker::Norm07).data(); // another page's
    auto* p = new TfrmNorm07(TNorm07Source{m_dtm.cdNorm07(), m_dtm.hostaar(), true}, this, this);
    // Closing the picker only hides it, so the same object can be shown again.
    p->setAttribute(Qt::WA_DeleteOnClose, false);
    tpPickerSlot(TpPicker::Norm07) = p;
    return *p;
}

// --- frame protocol --------------------------------------------------------------------------

bool TframeMaalparmP::newPlanid()
{
    const int plan = m_dtm.planid_id();
    // True only on the first call after the plan has changed; the stored plan id is updated each
    // time.
    const bool changed = plan != lastplanid_id;
    lastplanid_id = plan;
    return changed;
}

void TframeMaalparmP::fillPanelCombos()
{
    auto fill = [](QComboBox* c, ClientDataSet* ds, const char* textField, const char* valueField) {
        // Signals are blocked, so clearing and refilling do not write through the field links.
        const QSignalBlocker b(c);
        c->clear();
        // A first blank item with a null value lets the field be left unset.
        c->addItem(QString(), QVariant());
        if (!ds->active()) return;
        for (int r = 0; r < ds->recordCount(); ++r) {
            const QString v = at(ds, r, valueField).toString();
            const QString t = at(ds, r, textField).toString();
            if (v.isEmpty()) continue;
            // Rows with an empty value are skipped. For example, value "12" with text "abc" shows
            // "12 - abc", while a text equal to the value or empty shows just "12".
            c->addItem(t == v || t.isEmpty() ? v : v + QStringLiteral(" - ") + t, v);
        }
    };
    fill(cbStadium1, m_dtm.cdNorm08(), "lsnbet", "stadium");
    fill(cdStadium2, m_dtm.cdNorm08(), "lsnbet", "stadium");
    fill(cbOpslagSuptxt, m_dtm.cdNorm13(), "lsnbet", "lsnnr");
    // Only the labels are replaced with the description text; the item data stays the code.
    for (int i = 1; i < cbOpslagSuptxt->count(); ++i) // the description alone, as the node shows it
        cbOpslagSuptxt->setItemText(
            i, m_dtm.cdNorm13()
                   ->lookup(QStringLiteral("lsnnr"), cbOpslagSuptxt->itemData(i), QStringLiteral("lsnbet"))
                   .toString());
}

void TframeMaalparmP::initFrame(bool forceRefresh)
{
    const bool changed = newPlanid();
    // A move in the plan list closes the plan's datasets, also when it comes back to this plan.
    const bool closed = !m_dtm.cdMaaltidp()->active() || !m_dtm.cdMaalparmp()->active();
    // The tree is rebuilt only when refreshing is forced, the plan has changed, or the datasets
    // were closed.
    if (forceRefresh || changed || closed) {
        ClientDataSet* p = m_dtm.cdPlanId();
        if (!p->active()) m_dtm.openPlanRecord();
        if (p->active() && !p->isEmpty()) m_dtm.setFilterStadium(str(p, "AFGRNR"));
        fillPanelCombos();
        // The rebuild makes new nodes, so the remembered cut nodes are dropped. The copied ids
        // stay and can still be pasted.
        cutMaaltidNode = nullptr;
        cutMaalparmNode = nullptr;
        hookPosts();
        {
            // The datasets are reopened with their scroll handlers off.
            ScrollPause pause(m_dtm);
            m_dtm.cdMaalparmp()->close();
            m_dtm.cdMaaltidp()->close();
            m_dtm.cdMaaltidp()->open();
            m_dtm.cdMaalparmp()->open();
        }
        buildMpTree();
    }
    // Each time the page is entered, the shared actions get this page's parameter captions and
    // tooltips.
    const std::pair<const char*, std::pair<const char*, const char*>> captions[] = {
        {"acAdd", {"string.addMaalparmP", "Tilføj måleparameter"}},
        {"acDelete", {"string.deleteMaalparmP", "Slet måleparameter"}},
        {"acCut", {"string.cutMaalparmP", "Klip måleparameter"}},
        {"acCopy", {"string.copyMaalparmP", "Kopier måleparameter"}},
        {"acPaste", {"string.pasteMaalparmP", "Indsæt måleparameter"}}};
    for (const auto& [a, t] : captions)
        if (QAction* x = tpAction(a)) {
            x->setText(text(QLatin1String(t.first), QString::fromUtf8(t.second)));
            x->setToolTip(x->text());
        }
    setActionEnabledDisabled();
    if (frmTpMain) frmTpMain->SetEditMenu(m_popup);
    if (!m_translated) {
        // Translation runs once per page, and the grid titles are set from the column keys.
        translateForm(this, QString(), false); // the combos hold norm items, not captions
        for (int i = 0; i < 6; ++i)
            m_model->setTitle(i, text(QStringLiteral("grMaalparmp.") + QLatin1String(kCols[i].key),
                                      QString::fromUtf8(kCols[i].title)));
        m_translated = true;
        // The marks' columns are narrow: their titles decide their width.
        for (int i = 3; i < 6; ++i)
            grMaalparmp->setColumnWidth(
                i, std::max(grMaalparmp->columnWidth(i), grMaalparmp->horizontalHeader()->sectionSizeHint(i)));
    }
    // Without dtmCommon the id labels stay hidden.
    const bool showId = dtmCommon && dtmCommon->showid();
    lblMaaltidId->setVisible(showId);
    lblMaalparmId->setVisible(showId);
    if (QTreeWidgetItem* n = selectedNode()) {
        nodeChanged(n);
    } else {
        // No time: the labels of the time and its ids show nothing (not their keys).
        for (QLabel* l : {lblMaaltidP, lblMaaltidId, lblMaalparmId})
            l->clear();
    }
    // The grid is repainted in each case.
    m_model->refreshAll();
}

bool TframeMaalparmP::validateFrame()
{
    try {
        // Both datasets are saved in turn, and the first one that fails stops the loop and returns
        // false.
        for (ClientDataSet* ds : {m_dtm.cdMaaltidp(), m_dtm.cdMaalparmp()})
            if (ds->active() && !dtmCommon->updateDataset(ds)) return false;
        return true;
    } catch (...) {
        // A refusal in its words, a lost connection kept and restarted: the one door knows each.
        processCurrentException();
        return false;
    }
}

void TframeMaalparmP::setActionEnabledDisabled()
{
    QTreeWidgetItem* sel = selectedNode();
    const TMpP* mp = node(sel);
    // A node with a negative Maalparm_ID is a time and a positive one is a parameter.
    const bool isTime = mp && mp->Maalparm_ID < 0;
    const bool isParm = mp && mp->Maalparm_ID > 0;
    pnMaaltidp->setEnabled(tvMaalparm->topLevelItemCount() > 0);
    // The grid, and with it copying to the clipboard, is off while the time has no parameters.
    grMaalparmp->setEnabled(m_dtm.cdMaalparmp()->active() && !m_dtm.cdMaalparmp()->isEmpty());
    setTpAction("acAddMaaltid", true);
    setTpAction("acDeleteMaaltid", isTime);
    setTpAction("acCutMaaltid", isTime);
    setTpAction("acCopyMaaltid", isTime);
    // Pasting before a time needs a selected node; pasting at the end does not.
    setTpAction("acPasteMaaltid", copyMaaltidp_id > 0 && sel);
    setTpAction("acPasteButtomMaaltid", copyMaaltidp_id > 0);
    setTpAction("acAdd", sel);
    setTpAction("acDelete", isParm);
    setTpAction("acCopy", isParm);
    setTpAction("acCut", isParm);
    setTpAction("acPaste", copyMaalparmp_id > 0 && sel);
    setTpAction("acSkiftMellemTraeOgGrid", true);
    setTpAction("acCopyToClipboard", grMaalparmp->isEnabled());
    const bool ro = readOnly();
    spbEditSuptxt->setEnabled(!ro);
    // Read only, the time's fields look it: nothing typed or chosen there could be kept.
    for (QWidget* w : std::initializer_list<QWidget*>{cbStadium1, cdStadium2, dtpDato1, cbOpslagSuptxt})
        w->setEnabled(!ro);
    tvMaalparm->setDragEnabled(!ro);
    tvMaalparm->setAcceptDrops(!ro);
    tvMaalparm->viewport()->setAcceptDrops(!ro);
    // In read-only mode the main window locks its own actions as well.
    if (ro && frmTpMain) frmTpMain->tvkNrLockActions();
}

bool TframeMaalparmP::runCommand(const QString& a)
{
    using Fn = void (TframeMaalparmP::*)();
    // The table is built on the first call and maps each action name to a member.
    static const QHash<QString, Fn> ops{{QStringLiteral("acAddMaaltid"), &TframeMaalparmP::addMaaltid},
                                        {QStringLiteral("acDeleteMaaltid"), &TframeMaalparmP::deleteMaaltid},
                                        {QStringLiteral("acCopyMaaltid"), &TframeMaalparmP::copyMaaltid},
                                        {QStringLiteral("acCutMaaltid"), &TframeMaalparmP::cutMaaltid},
                                        {QStringLiteral("acPasteMaaltid"), &TframeMaalparmP::pasteMaaltid},
                                        {QStringLiteral("acPasteButtomMaaltid"), &TframeMaalparmP::pasteButtomMaaltid},
                                        {QStringLiteral("acAdd"), &TframeMaalparmP::addMaalparm},
                                        {QStringLiteral("acDelete"), &TframeMaalparmP::deleteMaalparm},
                                        {QStringLiteral("acCut"), &TframeMaalparmP::cutMaalparm},
                                        {QStringLiteral("acCopy"), &TframeMaalparmP::copyMaalparm},
                                        {QStringLiteral("acPaste"), &TframeMaalparmP::pasteMaalparm},
                                        {QStringLiteral("acSkiftMellemTraeOgGrid"), &TframeMaalparmP::ToggleFocus}};
    // Copying to the clipboard is handled before the table, and it copies the grid's text.
    if (a == u"acCopyToClipboard") {
        QGuiApplication::clipboard()->setText(tpGridText(grMaalparmp));
        return true;
    }
    const auto it = ops.constFind(a);
    // An unknown name returns false, so the caller can handle the command elsewhere.
    if (it == ops.constEnd()) return false;
    (this->*it.value())();
    return true;
}

// --- selection -------------------------------------------------------------------------------

void TframeMaalparmP::onCurrentChanged(QTreeWidgetItem* now, QTreeWidgetItem* before)
{
    // Ignored while the page moves the current item itself.
    if (m_changing) return;
    // A node no longer in m_mp has been deleted, so its data is not saved.
    if (before && before != now && m_mp.contains(before)) {
        bool ok = false;
        // ok stays false if runGuarded caught an exception.
        runGuarded([this, &ok] { ok = validateFrame(); });
        if (!ok) {
            // The page keeps the node whose data could not be saved.
            m_changing = true;
            tvMaalparm->setCurrentItem(before);
            m_changing = false;
            return;
        }
        // After the save, the node just left has its texts refilled from its stored row.
        runGuarded([this, before] {
            ScrollPause pause(m_dtm);
            m_changing = true; // the grid follows the cursor here, not the tree
            const auto done = qScopeGuard([this] { m_changing = false; });
            const TMpP& mp = m_mp[before];
            if (mp.Maalparm_ID > 0) {
                if (m_dtm.cdMaalparmp()->locate(QStringLiteral("id"), mp.Maalparm_ID)) fillParmNode(before);
            } else if (m_dtm.cdMaaltidp()->locate(QStringLiteral("id"), mp.Maaltid_ID)) {
                fillTimeNode(before);
            }
        });
    }
    if (now && m_mp.contains(now)) runGuarded([this, now] { nodeChanged(now); });
}

void TframeMaalparmP::nodeChanged(QTreeWidgetItem* item)
{
    m_changing = true;
    const auto done = qScopeGuard([this] { m_changing = false; });
    // A copy is taken, because filling nodes can change m_mp.
    const TMpP mp = m_mp.value(item);
    ClientDataSet* times = m_dtm.cdMaaltidp();
    ClientDataSet* parms = m_dtm.cdMaalparmp();
    times->locate(QStringLiteral("id"), mp.Maaltid_ID);
    filterParms(mp.Maaltid_ID);
    // recNo() counts from 1 while model rows count from 0, and the column the grid stands on is
    // kept. For example, recNo 3 in column 2 gives index(2, 2).
    if (mp.Maalparm_ID > 0 && parms->locate(QStringLiteral("id"), mp.Maalparm_ID))
        grMaalparmp->setCurrentIndex(m_model->index(
            parms->recNo() - 1, grMaalparmp->currentIndex().isValid() ? grMaalparmp->currentIndex().column() : 0));
    QTreeWidgetItem* time = timeOf(item);
    // The heading shows the first three characters of the time node's text.
    lblMaaltidP->setText(time->text(0).left(3));
    lblMaaltidId->setText(QStringLiteral("id=%1").arg(mp.Maaltid_ID));
    lblMaalparmId->setText(mp.Maalparm_ID > 0 ? QStringLiteral("id=%1").arg(mp.Maalparm_ID) : QString());
    m_links->refresh();
    // The node is remembered as the page's last shown node.
    m_lastNode = item;
    setActionEnabledDisabled();
}

void TframeMaalparmP::ToggleFocus()
{
    if (tvMaalparm->hasFocus())
        grMaalparmp->setFocus();
    else
        tvMaalparm->setFocus();
}

QVariant TframeMaalparmP::invoke(const QString& method, const QVariantList& args)
{
    Hourglass h;
    // The connection gets a local copy of the arguments.
    QVariantList a = args;
    const QVariant result = m_dtm.shConTrialPlan()->invoke(method, a);
    // The plan is marked changed only if the call returned without throwing.
    m_dtm.tpChanged = true;
    return result;
}

// --- texts and dialogs ------------------------------------------------------------------------

// The time (and the parameter) a node shows, read again before its texts are edited: another person
// may have deleted it since the tree was read. Gone, the person is told so and the tree shows what is
// stored; nothing is written to another time's row.
bool TframeMaalparmP::stillStored(int timeId, int parmId)
{
    ClientDataSet* times = m_dtm.cdMaaltidp();
    ClientDataSet* parms = m_dtm.cdMaalparmp();
    // A check of a time alone (parmId zero or below) counts the parameter as present.
    bool time = false, parm = parmId <= 0;
    {
        ScrollPause pause(m_dtm);
        times->refresh();
        // A time id of zero or below is never found.
        time = timeId > 0 && times->locate(QStringLiteral("id"), timeId);
        if (time && parmId > 0) {
            // The parameters are re-read only when their time still exists.
            parms->refresh();
            parm = parms->locate(QStringLiteral("id"), parmId);
        }
    }
    if (time && parm) return true;
    // The code is read from the tree before the rebuild replaces its nodes.
    const QString code = [&] {
        QTreeWidgetItem* t = timeNodeOf(timeId);
        return t ? t->text(0).left(3) : QString();
    }();
    Services::prompt().warn(
        !time ? text(QStringLiteral("string.maaltidSlettet"),
                     QStringLiteral("Måletiden %1 findes ikke længere: en anden bruger har slettet den. Træet viser "
                                    "nu de måletider, der er gemt."))
                    .arg(code)
              : text(QStringLiteral("string.maalparmSlettet"),
                     QStringLiteral("Måleparameteren findes ikke længere i måletiden %1: en anden bruger har slettet "
                                    "den. Træet viser nu de måleparametre, der er gemt."))
                    .arg(code));
    // After the warning, the tree is rebuilt from the stored rows and the panel follows the new
    // selection.
    buildMpTree();
    if (QTreeWidgetItem* n = selectedNode()) nodeChanged(n);
    setActionEnabledDisabled();
    return false;
}

void TframeMaalparmP::editSupmaal1()
{
    // Pending edits are saved first, so the dialog works on the stored row.
    if (!validateFrame()) return;
    ClientDataSet* parms = m_dtm.cdMaalparmp();
    if (!parms->active() || parms->isEmpty()) return;
    const int id = num(parms, "id");
    const int time = num(parms, "maaltidp_id");
    if (!stillStored(time, id)) return;
    // The dialog belongs to the main window when there is one, otherwise to the page.
    TdlgEditLanguage dlg(frmTpMain ? static_cast<QWidget*>(frmTpMain) : this);
    dlg.cdLanguage = m_dtm.cdMaalparmp_language();
    dlg.languageFieldName = QStringLiteral("supmaal1");
    // The dialog's result is not checked; the row is checked again in each case.
    tpMeasurementExec()(dlg);
    if (!stillStored(time, id)) return; // deleted while the dialog was open
    // The grid, the parameter's node and the panel are refreshed to show the new text.
    m_model->refreshAll();
    if (QTreeWidgetItem* p = parmNodeOf(id)) fillParmNode(p);
    m_links->refresh();
}

void TframeMaalparmP::editSuptxt1()
{
    // Read-only mode or an empty or closed times dataset opens nothing.
    if (readOnly() || !m_dtm.cdMaaltidp()->active() || m_dtm.cdMaaltidp()->isEmpty()) return;
    if (!validateFrame()) return;
    const int id = num(m_dtm.cdMaaltidp(), "id");
    if (!stillStored(id, 0)) return;
    TdlgEditLanguage dlg(frmTpMain ? static_cast<QWidget*>(frmTpMain) : this);
    dlg.cdLanguage = m_dtm.cdMaaltidp_language();
    dlg.languageFieldName = QStringLiteral("suptxt1");
    tpMeasurementExec()(dlg);
    if (!stillStored(id, 0)) return; // deleted while the dialog was open
    if (QTreeWidgetItem* t = timeNodeOf(id)) fillTimeNode(t);
    m_links->refresh();
}

void TframeMaalparmP::openLedfra(TdlLedfrap::TFratype type)
{
    ClientDataSet* parms = m_dtm.cdMaalparmp();
    // Nothing opens unless the row's level allows exclusions and the page is writable.
    if (!parms->active() || parms->isEmpty() || !tpExcludable(str(parms, "NIVEAU")) || readOnly()) return;
    if (!validateFrame()) return;
    // Ticks on a parameter another person deleted could not be stored: say so before they are made.
    if (!stillStored(num(parms, "maaltidp_id"), num(parms, "id"))) return;
    TdlLedfrap dlg(m_dtm, this);
    dlg.fraType = type;
    dlg.setLsnNavn(parmName(str(parms, "LSNNR")));
    ClientDataSet* plan = m_dtm.cdPlanId();
    const bool wasOpen = plan->active();
    // The plan record is opened if needed, because the dialog needs the plan's counts.
    if (!wasOpen) m_dtm.openPlanRecord();
    // The counts come from the plan row, and a missing or null field gives 0.
    dlg.antlf1 = num(plan, "F1");
    dlg.antlf2 = num(plan, "F2");
    dlg.antlf3 = num(plan, "F3");
    dlg.antlf4 = num(plan, "F4");
    dlg.antGent = num(plan, "ANTGENT");
    dlg.setWinCaption(
        type == TdlLedfrap::led
            ? text(QStringLiteral("string.ledfraCaption"), QStringLiteral("Afkryds de led, som der ikke skal måles i"))
            : text(QStringLiteral("string.gentagelsefraCaption"),
                   QStringLiteral("Afkryds de gentagelser, som der ikke skal måles i")));
    if (tpMeasurementExec()(dlg) != QDialog::Accepted) return;
    // The id is read after the dialog. The refresh and locate bring the new count into the mark
    // while the cursor stays on the row.
    const int id = num(parms, "id");
    {
        ScrollPause pause(m_dtm);
        parms->refresh();
        parms->locate(QStringLiteral("id"), id);
    }
    m_model->refreshAll();
}

void TframeMaalparmP::openAnalyser()
{
    ClientDataSet* parms = m_dtm.cdMaalparmp();
    if (!parms->active() || parms->isEmpty() || !tpIsSample(str(parms, "LSNNR")) || readOnly()) return;
    if (!validateFrame()) return;
    if (!stillStored(num(parms, "maaltidp_id"), num(parms, "id"))) return; // as the exclusions
    TdlAnalyserp dlg(m_dtm, this);
    dlg.setLsnNavn(parmName(str(parms, "LSNNR")));
    // The dialog's result is ignored. The row is always re-read so the mark follows.
    tpMeasurementExec()(dlg);
    // The mark follows too, though the original waited for the next refresh.
    const int id = num(parms, "id");
    {
        ScrollPause pause(m_dtm);
        parms->refresh();
        parms->locate(QStringLiteral("id"), id);
    }
    m_model->refreshAll();
}

void TframeMaalparmP::gridCellActivated(const QModelIndex& index)
{
    if (!index.isValid()) return;
    const QString f = m_model->columns().at(index.column()).field;
    const TpFbCell c = m_model->cell(index.row(), f);
    // Only cells that offer a button open anything, so read-only mode and greyed cells do nothing.
    if (!c.button) return;
    runGuarded([this, f] {
        if (f == u"LSNNR")
            changeMaalparm();
        else if (f == u"supmaal1")
            editSupmaal1();
        else if (f == u"ledfraCount")
            openLedfra(TdlLedfrap::led);
        else if (f == u"gentagelsefraCount")
            openLedfra(TdlLedfrap::gent);
        else if (f == u"analyserCount")
            openAnalyser();
    });
}

void TframeMaalparmP::followGridRow(const QModelIndex& row)
{
    // Ignored while the page moves the cursor itself, or when no node is selected.
    if (m_changing || !row.isValid() || !selectedNode()) return;
    const int id = at(m_dtm.cdMaalparmp(), row.row(), "id").toInt();
    // The grid row's id gives the parameter's node, and it is selected only if it is not already
    // selected.
    if (QTreeWidgetItem* n = parmNodeOf(id); n && n != selectedNode()) selectNode(n);
}

bool TframeMaalparmP::eventFilter(QObject* o, QEvent* e)
{
    if (o == grMaalparmp && e->type() == QEvent::FocusIn) {
        const Qt::FocusReason why = static_cast<QFocusEvent*>(e)->reason();
        // Entered by the keyboard or a command (F6): the tree follows the grid's row. A click moves the
        // row itself; the window coming back or a popup closing is no entering.
        if (why != Qt::MouseFocusReason && why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason) {
            // Before the grid places its cell: the row the data stands on.
            ClientDataSet* parms = m_dtm.cdMaalparmp();
            const QModelIndex cur = grMaalparmp->currentIndex();
            followGridRow(
                cur.isValid() || !parms->active() || parms->isEmpty() ? cur : m_model->index(parms->recNo() - 1, 0));
        }
    }
    if (o == grMaalparmp && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const QModelIndex cur = grMaalparmp->currentIndex();
        // The check applies to printable keys without Ctrl or Alt typed in a column after the
        // level. Column 0 keeps its own combo editor.
        if (cur.isValid() && cur.column() > 0 && !k->text().isEmpty() && k->text().at(0).isPrint() &&
            !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // A key typed in a dialog cell opens its dialog; the text dialog gets the key as its start.
            // A cell without one (a greyed "analyser") refuses the key in words.
            const QString f = m_model->columns().at(cur.column()).field;
            if (!m_model->cell(cur.row(), f).button) {
                // In a cell without a dialog a Space is swallowed without a word, and other keys
                // are refused unless the page is read-only.
                if (k->key() != Qt::Key_Space && !readOnly()) static_cast<TEditGridView*>(grMaalparmp)->refuseKey(cur);
                return true;
            }
            if (f == u"supmaal1" && k->key() != Qt::Key_Space) {
                // The key and every one typed while the text's dialog opens go on in its text.
                const TKeysToDialog keys(k);
                gridCellActivated(cur);
                return true;
            }
            // In the other dialog cells, and on Space in the text cell, the key only opens the
            // dialog.
            gridCellActivated(cur);
            return true;
        }
        // Enter or Return opens the dialog of the cell it is pressed in.
        if (cur.isValid() && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && cur.column() > 0) {
            gridCellActivated(cur);
            return true;
        }
    }
    if (o == edSuptxt1 && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // Tab and Backtab still move focus; any other key opens the text dialog and is passed on
        // to it.
        if (key != Qt::Key_Tab && key != Qt::Key_Backtab) {
            const TKeysToDialog keys(static_cast<QKeyEvent*>(e));
            runGuarded([this] { editSuptxt1(); });
            return true;
        }
    }
    if (e->type() == QEvent::FocusOut && o->isWidgetType() && pnMaaltidp->isAncestorOf(static_cast<QWidget*>(o))) {
        // Leaving the time panel saves the time (its node shows the change).
        QWidget* next = QApplication::focusWidget();
        // The time is saved only when focus leaves the panel altogether, not when it moves between
        // its controls.
        if (!next || !pnMaaltidp->isAncestorOf(next)) runGuarded([this] { validateFrame(); });
    }
    return TTpPageFrame::eventFilter(o, e);
}

} // namespace fennaro

#include "moc_TpMeasurementPage.cpp"
