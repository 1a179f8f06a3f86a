/*
 * Builds the measurement page: a two-level tree with time nodes from cdMaaltidp and parameter
 * nodes from cdMaalparmp under them, a panel bound to the current time record, and a grid of the
 * current time's parameters. It also holds the checklist dialogs TdlLedfrap and TdlAnalyserp,
 * which save their ticks through sendRows. Every tree item maps to a TMpP in m_mp, and m_changing
 * mutes the selection handlers while the page moves the tree or the dataset cursors itself. Each
 * edit asks the server through the trial-plan connection, then refreshes the datasets under
 * ScrollPause and rebuilds only the affected nodes from the current records.
 */
#include "TpMeasurementPages.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "DlgEditLanguage.h"
#include "ExceptProcessor.h"
#include "Field.h"
#include "FieldLinks.h"
#include "Services.h"
#include "SharedConnection.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "TdtmTrialPlan.h"
#include "TpFrames.h"
#include "TpGrid.h"
#include "TpMain.h"
#include "TpRowsModel.h"
#include "TranslateForm.h"
#include "WaitWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace fennaro {

using dataset::ClientDataSet;

namespace {
const QString kModule = QStringLiteral("frMaalparmP");

// Reads the field from the current record. A missing field and a null value both give an empty
// string, so callers cannot tell the two apart.
QString str(ClientDataSet* ds, const char* f)
{
    const dataset::Field* fl = ds->findField(QLatin1String(f));
    return fl && !fl->isNull() ? fl->asString() : QString();
}

// Gives 0 for a missing or null field. A 0 id then reads as "no record" wherever callers compare
// ids with > 0.
int num(ClientDataSet* ds, const char* f)
{
    const dataset::Field* fl = ds->findField(QLatin1String(f));
    return fl && !fl->isNull() ? fl->asInteger() : 0;
}

// Reads by row index rather than from the current record, so the cursor does not move and no
// scroll handler fires. That is what the grid's display and cell callbacks need. A missing field
// gives an invalid QVariant, whose toString() is empty and toInt() is 0.
QVariant at(ClientDataSet* ds, int row, const char* f)
{
    const dataset::Field* fl = ds->findField(QLatin1String(f));
    return fl ? ds->valueAt(row, fl->index()) : QVariant();
}

// The times' and parameters' scroll handlers open a language dataset per row: off while the
// page walks them, the open language rows saved first. Restored in every case.
class ScrollPause {
public:
    explicit ScrollPause(TdtmTrialPlan& dtm) : m_dtm(dtm)
    {
        // Pending language edits are posted before the dataset is closed. A refusal throws EAbort
        // before any handler is swapped, and because the constructor throws, the destructor never
        // runs and there is nothing to restore.
        for (ClientDataSet* lang : {dtm.cdMaaltidp_language(), dtm.cdMaalparmp_language()}) {
            if (!lang->active()) continue;
            if (!dtmCommon->updateDataset(lang)) throw EAbort();
            lang->close();
        }
        // Index 0 is the times dataset and index 1 is the parameters dataset. The destructor uses
        // the same order, so each handler goes back to the dataset it came from.
        for (int i = 0; i < 2; ++i) {
            ClientDataSet* ds = i ? dtm.cdMaalparmp() : dtm.cdMaaltidp();
            // std::exchange keeps the old handler and leaves the dataset with no handler while the
            // pause lives.
            m_before[i] = std::exchange(ds->beforeScroll, nullptr);
            m_after[i] = std::exchange(ds->afterScroll, nullptr);
        }
    }
    // Instances live as scoped locals, so the handlers come back on normal exit and when an
    // exception unwinds the scope.
    ~ScrollPause()
    {
        for (int i = 0; i < 2; ++i) {
            ClientDataSet* ds = i ? m_dtm.cdMaalparmp() : m_dtm.cdMaaltidp();
            ds->beforeScroll = m_before[i];
            ds->afterScroll = m_after[i];
        }
    }

private:
    TdtmTrialPlan& m_dtm;
    ClientDataSet::Event m_before[2], m_after[2];
};

// The level column: a combo of the levels, showing their texts.
class LevelDelegate : public QStyledItemDelegate {
public:
    LevelDelegate(TdtmTrialPlan& dtm, QObject* parent) : QStyledItemDelegate(parent), m_dtm(dtm) {}
    QString displayText(const QVariant& value, const QLocale&) const override { return text(value.toString()); }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* c = new QComboBox(parent);
        // Each item shows the looked-up text and stores the raw level as its data. setModelData
        // writes that data, never the shown text.
        for (const char* l : {"Forsøg", "Led", "Parcel"})
            c->addItem(text(QString::fromUtf8(l)), QString::fromUtf8(l));
        return c;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* c = static_cast<QComboBox*>(editor);
        // findData gives -1 for a value not in the list, and std::max turns that into 0. A row
        // with an empty or unknown level therefore opens on the first entry, and accepting writes
        // "Forsøg".
        c->setCurrentIndex(std::max(0, c->findData(index.data(Qt::EditRole).toString())));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        model->setData(index, static_cast<QComboBox*>(editor)->currentData(), Qt::EditRole);
    }
    // Falls back to the raw level whenever cdNormNiveau is closed or has no non-empty lsnbet for
    // it. For example, "Parcel" with no matching row is shown as "Parcel".
    QString text(const QString& niveau) const
    {
        ClientDataSet* n = m_dtm.cdNormNiveau();
        const QVariant v =
            n->active() ? n->lookup(QStringLiteral("lsnnr"), niveau, QStringLiteral("lsnbet")) : QVariant();
        return v.isNull() || !v.isValid() || v.toString().isEmpty() ? niveau : v.toString();
    }

private:
    TdtmTrialPlan& m_dtm;
};

// Expects ticks to have at least as many entries as texts. Each item becomes user-checkable, and
// its start state comes from the tick with the same index.
void fillList(QListWidget* list, const QStringList& texts, const QList<bool>& ticks)
{
    list->clear();
    for (int i = 0; i < texts.size(); ++i) {
        auto* it = new QListWidgetItem(texts.at(i), list);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(ticks.at(i) ? Qt::Checked : Qt::Unchecked);
    }
}

// The OK button is the default, so Enter accepts. accepted goes to the dialog's accept(), which
// the dialogs in this file override to save before closing.
QDialogButtonBox* okCancel(QDialog* d)
{
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, d);
    box->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
    box->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&OK"));
    box->button(QDialogButtonBox::Ok)->setDefault(true);
    box->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    box->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Annuller"));
    QObject::connect(box, &QDialogButtonBox::accepted, d, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, d, &QDialog::reject);
    return box;
}

// Sends a dialog's rows. A refusal keeps the dialog open: the rows are dropped from the
// dataset (the ticks stay in the list), and the user is told why.
bool sendRows(QWidget* dialog, ClientDataSet* ds)
{
    // Keeps the exception text so the error message can show it under the general message.
    QString why;
    bool ok = false;
    // A false result and a thrown exception both count as a refusal and take the same path below.
    try {
        ok = dtmCommon->updateDataset(ds);
    } catch (const std::exception& e) {
        why = QString::fromUtf8(e.what());
    }
    if (!ok) {
        // Pending rows are dropped so the next open re-reads what the server holds. Only the list
        // widget keeps the user's choices for another try.
        ds->cancelUpdates();
        ds->close();
        // The message key is looked up under the dialog's object name, so each dialog can carry
        // its own translation.
        const QString msg = tpText(dialog->objectName(), QStringLiteral("string.notSaved"),
                                   QStringLiteral("Valgene kunne ikke gemmes. Vinduet forbliver åbent med dine valg, "
                                                  "så du kan prøve igen eller annullere."));
        Services::prompt().error(why.isEmpty() ? msg : msg + QStringLiteral("\n\n") + why);
        return false;
    }
    ds->close();
    return true;
}
} // namespace

// Runs a modal dialog and returns its result. It defaults to exec(), and callers can replace it by
// assigning through the returned reference. Every dialog the page opens goes through it.
std::function<int(QDialog&)>& tpMeasurementExec()
{
    static std::function<int(QDialog&)> fn = [](QDialog& d) { return d.exec(); };
    return fn;
}

// --- excluded treatments and replicates -----------------------------------------------------

TdlLedfrap::TdlLedfrap(TdtmTrialPlan& dtm, QWidget* parent) : QDialog(parent), m_dtm(dtm)
{
    setObjectName(QStringLiteral("dlLedfrap"));
    setWindowTitle(QStringLiteral("Angiv led der ikke skal måles i"));
    auto* l = new QVBoxLayout(this);
    lblMaalparmName = new QLabel(this);
    lblMaalparmName->setObjectName(QStringLiteral("lblMaalparmName"));
    QFont bold = lblMaalparmName->font();
    bold.setBold(true);
    lblMaalparmName->setFont(bold);
    l->addWidget(lblMaalparmName);
    clbListbox = new QListWidget(this);
    clbListbox->setObjectName(QStringLiteral("clbListbox"));
    l->addWidget(clbListbox, 1);
    auto* row = new QHBoxLayout;
    btnAlle = new QPushButton(QStringLiteral("Vælg alle"), this);
    btnAlle->setObjectName(QStringLiteral("btnAlle"));
    row->addWidget(btnAlle);
    row->addStretch(1);
    row->addWidget(okCancel(this));
    l->addLayout(row);
    // Only the list changes here. Nothing is written until OK runs save().
    connect(btnAlle, &QPushButton::clicked, this, [this] { selectAll(); });
    // Runs after all widgets exist, so their captions can be translated.
    translateNewWindow(this);
    resize(360, 420);
}

void TdlLedfrap::setLsnNavn(const QString& n)
{
    lblMaalparmName->setText(n);
}

void TdlLedfrap::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The list is built on the first show, not in the constructor. That way fraType and the counts
    // that openLedfra sets after construction are in place. Later shows keep the user's ticks.
    if (!m_built) runGuarded([this] { buildList(); });
}

void TdlLedfrap::buildList()
{
    // Set before the work, so a build that fails part way is not retried on the next show.
    m_built = true;
    const bool treatments = fraType == led;
    ClientDataSet* ds = treatments ? m_dtm.cdLedfrap() : m_dtm.cdGentagelsefrap();
    ds->close();
    // Close followed by open re-reads the stored rows from the server.
    ds->open();
    // The dataset is closed again when the function leaves, including on an exception. save()
    // reopens it later.
    const auto closeDs = qScopeGuard([ds] { ds->close(); });
    // Treatments come from the four factor counts, replicates from the replicate count.
    // tpMarkStored then ticks the items already stored in the dataset.
    m_items = treatments ? tpTreatments(antlf1, antlf2, antlf3, antlf4) : tpReplicates(antGent);
    tpMarkStored(m_items, *ds, treatments);
    QStringList texts;
    QList<bool> ticks;
    for (const TpExcludeItem& it : std::as_const(m_items)) {
        texts.append(it.text);
        ticks.append(it.ticked);
    }
    fillList(clbListbox, texts, ticks);
}

void TdlLedfrap::selectAll()
{
    for (int i = 0; i < clbListbox->count(); ++i)
        clbListbox->item(i)->setCheckState(Qt::Checked);
}

void TdlLedfrap::readTicks()
{
    // Copies the list state back by index. The loop stops at the shorter of the two, so a size
    // mismatch never reads past either one.
    for (int i = 0; i < clbListbox->count() && i < m_items.size(); ++i)
        m_items[i].ticked = clbListbox->item(i)->checkState() == Qt::Checked;
}

bool TdlLedfrap::save()
{
    // If the list was never built, the user saw nothing and there is nothing to write, so OK just
    // closes.
    if (!m_built) return true;
    readTicks();
    const bool treatments = fraType == led;
    ClientDataSet* ds = treatments ? m_dtm.cdLedfrap() : m_dtm.cdGentagelsefrap();
    // buildList closed the dataset, so it is reopened here to get current rows before
    // tpWriteExcluded writes the ticked items into it.
    ds->close();
    ds->open();
    tpWriteExcluded(m_items, *ds, treatments);
    return sendRows(this, ds);
}

void TdlLedfrap::accept()
{
    bool ok = false;
    // Errors caught by runGuarded leave ok false. Only a successful send closes the dialog.
    runGuarded([this, &ok] { ok = save(); });
    if (ok) QDialog::accept();
}

// --- analyses of a sample -----------------------------------------------------------------------

TdlAnalyserp::TdlAnalyserp(TdtmTrialPlan& dtm, QWidget* parent) : QDialog(parent), m_dtm(dtm)
{
    setObjectName(QStringLiteral("dlAnalyserp"));
    setWindowTitle(QStringLiteral("Valg analyser i prøven"));
    auto* l = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    lblMaalparmName = new QLabel(this);
    lblMaalparmName->setObjectName(QStringLiteral("lblMaalparmName"));
    QFont bold = lblMaalparmName->font();
    bold.setBold(true);
    lblMaalparmName->setFont(bold);
    head->addWidget(lblMaalparmName, 1);
    lblFraktion = new QLabel(this);
    lblFraktion->setObjectName(QStringLiteral("lblFraktion"));
    lblFraktion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Stays hidden unless showid is on when the list is built.
    lblFraktion->hide();
    head->addWidget(lblFraktion);
    l->addLayout(head);
    auto* search = new QHBoxLayout;
    auto* lblSoeg = new QLabel(QStringLiteral("Søg"), this);
    lblSoeg->setObjectName(QStringLiteral("lblSoeg"));
    edtSoeg = new QLineEdit(this);
    edtSoeg->setObjectName(QStringLiteral("edtSoeg"));
    lblSoeg->setBuddy(edtSoeg);
    search->addWidget(lblSoeg);
    search->addWidget(edtSoeg, 1);
    chbVisAlleFraktioner = new QCheckBox(QStringLiteral("Alle fraktioner"), this);
    chbVisAlleFraktioner->setObjectName(QStringLiteral("chbVisAlleFraktioner"));
    search->addWidget(chbVisAlleFraktioner);
    l->addLayout(search);
    clbAnalyserP = new QListWidget(this);
    clbAnalyserP->setObjectName(QStringLiteral("clbAnalyserP"));
    l->addWidget(clbAnalyserP, 1);
    l->addWidget(okCancel(this));
    // Lets Up and Down in the search box step through the list (see eventFilter).
    edtSoeg->installEventFilter(this);
    // Typing moves the current row to the match that tpFindAnalyse returns, and leaves the row
    // alone when it returns -1. Skipped while the list is being filled or the search box is
    // cleared by code.
    connect(edtSoeg, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (m_filling) return;
        const int i = tpFindAnalyse(m_items, t);
        if (i >= 0) clbAnalyserP->setCurrentRow(i);
    });
    // Ticking an item clears the search. The guard keeps the textChanged handler from treating
    // that cleared text as a new search.
    connect(clbAnalyserP, &QListWidget::itemChanged, this, [this](QListWidgetItem*) {
        if (m_filling) return;
        m_filling = true;
        edtSoeg->clear();
        m_filling = false;
    });
    // clicked fires only for the user, not for setChecked. toggleAllFractions can therefore reset
    // the box without calling itself again.
    connect(chbVisAlleFraktioner, &QCheckBox::clicked, this,
            [this](bool on) { runGuarded([this, on] { toggleAllFractions(on); }); });
    translateNewWindow(this);
    resize(460, 480);
}

void TdlAnalyserp::setLsnNavn(const QString& n)
{
    lblMaalparmName->setText(n);
}

void TdlAnalyserp::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!m_built) runGuarded([this] { buildList(); });
}

void TdlAnalyserp::buildList()
{
    m_built = true;
    ClientDataSet* ds = m_dtm.cdAnalyserP();
    ds->close();
    ds->open();
    const auto closeDs = qScopeGuard([ds] { ds->close(); });
    QSet<QString> chosen;
    // Collects the LSNNR of every stored analysis row, so the offered list can mark them as
    // ticked.
    for (int r = 0; r < ds->recordCount(); ++r)
        chosen.insert(at(ds, r, "LSNNR").toString());
    QString fraction;
    // Uses the current record of cdMaalparmp, so the page must have the dialog's parameter row
    // located before showing it. The fraction text comes back through the out parameter.
    m_items = tpOfferedAnalyses(*m_dtm.cdNorm07(), str(m_dtm.cdMaalparmp(), "LSNNR"), chosen,
                                chbVisAlleFraktioner->isChecked(), &fraction);
    if (dtmCommon && dtmCommon->showid()) {
        lblFraktion->setText(QStringLiteral("Fraktion=") + fraction);
        lblFraktion->show();
    }
    QStringList texts;
    QList<bool> ticks;
    for (const TpAnalyseItem& it : std::as_const(m_items)) {
        texts.append(it.text());
        ticks.append(it.ticked);
    }
    // setCheckState emits itemChanged for each item. Without this flag, filling the list would
    // clear the search box.
    m_filling = true;
    fillList(clbAnalyserP, texts, ticks);
    m_filling = false;
}

void TdlAnalyserp::readTicks()
{
    for (int i = 0; i < clbAnalyserP->count() && i < m_items.size(); ++i)
        m_items[i].ticked = clbAnalyserP->item(i)->checkState() == Qt::Checked;
}

void TdlAnalyserp::setTicked(int index, bool on)
{
    // An out-of-range index gives a null item and changes nothing.
    if (QListWidgetItem* it = clbAnalyserP->item(index)) it->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

bool TdlAnalyserp::save()
{
    // Same rule as the treatment dialog: an unbuilt list means nothing to save.
    if (!m_built) return true;
    readTicks();
    ClientDataSet* ds = m_dtm.cdAnalyserP();
    ds->close();
    ds->open();
    tpWriteAnalyses(m_items, *ds);
    return sendRows(this, ds);
}

void TdlAnalyserp::toggleAllFractions(bool on)
{
    // Saves the current ticks first, so switching the offered set never loses choices. Example:
    // the user checks the box (on is true) and the send is refused, so the box is unchecked again
    // and the old list stays.
    if (!save()) {
        chbVisAlleFraktioner->setChecked(!on); // the list still shows what it did
        return;
    }
    // After a successful save the box is set to match, and the list is rebuilt with the new
    // fraction setting.
    chbVisAlleFraktioner->setChecked(on);
    buildList();
}

void TdlAnalyserp::accept()
{
    bool ok = false;
    runGuarded([this, &ok] { ok = save(); });
    if (ok) QDialog::accept();
}

bool TdlAnalyserp::eventFilter(QObject* o, QEvent* e)
{
    // Up and Down in the search box move focus to the list and step its current row.
    if (o == edtSoeg && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            clbAnalyserP->setFocus();
            const int n = clbAnalyserP->count();
            int row = clbAnalyserP->currentRow();
            if (n > 0) {
                // Up with no current row (-1) leaves it at -1. Up from row 0 stays at 0 because of
                // max.
                if (key == Qt::Key_Up)
                    row = row < 0 ? row : std::max(0, row - 1);
                else
                    row = row < 0 ? 0 : std::min(n - 1, row + 1);
                if (row >= 0) clbAnalyserP->setCurrentRow(row);
            }
            // The key is eaten even when the list is empty, so the line edit never gets the arrow.
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// --- the tree --------------------------------------------------------------------------------

void TpMpTree::dragEnterEvent(QDragEnterEvent* e)
{
    // Only drags that started in this tree are accepted. Drops from other widgets or applications
    // are refused.
    if (e->source() == this)
        e->acceptProposedAction();
    else
        e->ignore();
}

void TpMpTree::dragMoveEvent(QDragMoveEvent* e)
{
    // The page decides each position. A null target means the empty space below the last item. An
    // unset canDrop callback refuses every drop.
    QTreeWidgetItem* target = itemAt(e->position().toPoint());
    if (e->source() == this && canDrop && canDrop(currentItem(), target))
        e->acceptProposedAction();
    else
        e->ignore();
}

void TpMpTree::dropEvent(QDropEvent* e)
{
    // The dragged node is taken to be the current item, which is the item the drag started from.
    QTreeWidgetItem* dragged = currentItem();
    QTreeWidgetItem* target = itemAt(e->position().toPoint());
    if (e->source() != this || !canDrop || !canDrop(dragged, target)) {
        e->ignore();
        return;
    }
    // The view itself moves nothing: the page changes the plan and its nodes once the drag is over.
    e->setDropAction(Qt::CopyAction);
    e->accept();
    // Deferring with a zero-delay timer lets the change run after the drag's event loop ends. The
    // raw item pointers are checked against m_mp by the page's drop callback.
    QTimer::singleShot(0, this, [this, dragged, target] {
        if (drop) drop(dragged, target);
    });
}

// --- the page --------------------------------------------------------------------------------

namespace {
// Grid columns: field, title key, Danish title, width in characters.
struct GridCol {
    const char* field;
    const char* key;
    const char* title;
    int width;
};
// The order is fixed by the code that uses it: column 0 gets the level delegate, column 1 shows
// the parameter name, and columns 3 to 5 are the mark columns that show "*".
const GridCol kCols[] = {{"NIVEAU", "niveau_navn", "Niveau", 15},
                         {"LSNNR", "lsnnavn", "Måleparameter", 46},
                         {"supmaal1", "supmaal1", "Supplerende beskrivelse", 50},
                         {"ledfraCount", "ledfra", "ledfra", 10},
                         {"gentagelsefraCount", "gentfra", "gentfra", 10},
                         {"analyserCount", "analyser", "analyser", 10}};
} // namespace

std::function<int(TfrmNorm07&, bool)>& TframeMaalparmP::showPicker()
{
    // Modal mode returns exec()'s result. Modeless mode shows and raises the picker and reports
    // Accepted at once, so the add path never waits for it.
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
    // Every page text is keyed under the page's module name, with the Danish default passed
    // alongside.
    return tpText(kModule, key, def);
}

bool TframeMaalparmP::readOnly() const
{
    return m_dtm.readOnlyState();
}

TframeMaalparmP::TframeMaalparmP(TdtmTrialPlan& dtm, QWidget* parent) : TTpPageFrame(parent), m_dtm(dtm)
{
    setObjectName(kModule);
    // Created before the panel editors because the links bind them to the times dataset further
    // down.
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
    // Matches the CopyAction that TpMpTree::dropEvent sets, so the view never removes the dragged
    // item itself.
    tvMaalparm->setDefaultDropAction(Qt::CopyAction);
    // The tree asks the page at each drag position. Both callbacks capture this, and the tree is a
    // child of the page.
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
    // The time label is shown bold at 1.4 times the normal point size.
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
    // Makes a named label for a row and sets its buddy, so the label's mnemonic focuses that
    // editor.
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
    // Read-only: the text is changed only through the language dialog that eventFilter opens on a
    // key press.
    edSuptxt1->setReadOnly(true);
    edSuptxt1->installEventFilter(this);
    spbEditSuptxt = new QToolButton(pnMaaltidp);
    spbEditSuptxt->setObjectName(QStringLiteral("spbEditSuptxt"));
    spbEditSuptxt->setText(QStringLiteral("..."));
    desc->addWidget(edSuptxt1, 1);
    desc->addWidget(spbEditSuptxt);
    form->addRow(label("lblSuptxt1", "Fri beskrivelse", edSuptxt1), desc);
    rl->addWidget(pnMaaltidp);
    // Their FocusOut events let eventFilter save the time once focus leaves the panel.
    for (QWidget* w : std::initializer_list<QWidget*>{cbStadium1, cdStadium2, dtpDato1, cbOpslagSuptxt})
        w->installEventFilter(this);

    ClientDataSet* parms = dtm.cdMaalparmp();
    QList<TpRowsModel::Column> cols;
    for (const GridCol& c : kCols)
        cols.append({QLatin1String(c.field), QString::fromUtf8(c.title), {}});
    // Shows the looked-up parameter name instead of the code. The row index reads the value
    // without moving the cursor.
    cols[1].display = [this, parms](int row) { return parmName(at(parms, row, "LSNNR").toString()); };
    for (int i = 3; i < 6; ++i) {
        const char* f = kCols[i].field;
        // Shows "*" when the count is above zero. Example: analyserCount 2 gives "*", while 0 or
        // null gives an empty cell.
        cols[i].display = [parms, f](int row) {
            return at(parms, row, f).toInt() > 0 ? QStringLiteral("*") : QString();
        };
    }
    m_model = new TpRowsModel(parms, cols, this);
    // Decides per cell whether it can be edited in place, whether it opens a dialog (button), and
    // whether it is greyed. gridCellActivated and eventFilter both rely on this.
    m_model->cell = [this, parms](int row, const QString& field) {
        TpFbCell c;
        const bool ro = readOnly();
        const QString niveau = at(parms, row, "NIVEAU").toString();
        const QString code = at(parms, row, "LSNNR").toString();
        if (field == u"NIVEAU") {
            // The level is edited in place through LevelDelegate unless the plan is read-only.
            c.writable = !ro;
        } else if (field == u"LSNNR" || field == u"supmaal1") {
            c.button = !ro;
        } else if (field == u"ledfraCount" || field == u"gentagelsefraCount") {
            // Exclusion cells work only for levels that tpExcludable accepts. Other levels are
            // greyed and never open the dialog, even when the plan can be edited.
            c.button = !ro && tpExcludable(niveau);
            c.greyed = !tpExcludable(niveau);
        } else if (field == u"analyserCount") {
            // The analyses cell works only when tpIsSample accepts the parameter code.
            c.button = !ro && tpIsSample(code);
            c.greyed = !tpIsSample(code);
        }
        return c;
    };
    grMaalparmp = new QTableView(right);
    grMaalparmp->setObjectName(QStringLiteral("grMaalparmp"));
    grMaalparmp->setModel(m_model);
    grMaalparmp->setSelectionBehavior(QAbstractItemView::SelectRows);
    grMaalparmp->setSelectionMode(QAbstractItemView::SingleSelection);
    grMaalparmp->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    grMaalparmp->horizontalHeader()->setStretchLastSection(true);
    grMaalparmp->verticalHeader()->hide();
    grMaalparmp->setItemDelegateForColumn(0, new LevelDelegate(dtm, grMaalparmp));
    // Widths in kCols are in characters. Example: 46 characters at an average width of 7 pixels
    // gives 322 pixels.
    const int charW = grMaalparmp->fontMetrics().averageCharWidth();
    for (int i = 0; i < 6; ++i)
        grMaalparmp->setColumnWidth(i, kCols[i].width * charW);
    grMaalparmp->installEventFilter(this);
    linkGridToDataSet(grMaalparmp, parms);
    rl->addWidget(grMaalparmp, 1);
    split->addWidget(right);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 3);
    split->setSizes({360, 900});

    // The panel editors follow the current record of cdMaaltidp, so which time they show depends
    // on where nodeChanged has located that dataset.
    m_links->mapped(cbStadium1, dtm.cdMaaltidp(), QStringLiteral("STADIUM1"));
    m_links->mapped(cdStadium2, dtm.cdMaaltidp(), QStringLiteral("STADIUM2"));
    m_links->date(dtpDato1, dtm.cdMaaltidp(), QStringLiteral("DATO1"));
    m_links->mapped(cbOpslagSuptxt, dtm.cdMaaltidp(), QStringLiteral("mtbetnr"));
    m_links->text(edSuptxt1, dtm.cdMaaltidp(), QStringLiteral("suptxt1"), true);

    connect(tvMaalparm, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* now, QTreeWidgetItem* before) { onCurrentChanged(now, before); });
    // A right-click on a node selects it first, so the menu actions apply to that node. On empty
    // space the menu opens for the current selection.
    connect(tvMaalparm, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        if (QTreeWidgetItem* it = tvMaalparm->itemAt(p)) {
            tvMaalparm->setFocus();
            selectNode(it);
        }
        m_popup->exec(tvMaalparm->viewport()->mapToGlobal(p));
    });
    connect(grMaalparmp->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now) {
                // Ignored while the page moves the grid itself and when no node is selected.
                // Otherwise the row's id leads to its parameter node, which becomes the tree's
                // selection.
                if (m_changing || !now.isValid() || !selectedNode()) return;
                const int id = at(m_dtm.cdMaalparmp(), now.row(), "id").toInt();
                if (QTreeWidgetItem* n = parmNodeOf(id); n && n != selectedNode()) selectNode(n);
            });
    connect(grMaalparmp, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& i) { gridCellActivated(i); });
    connect(spbEditSuptxt, &QToolButton::clicked, this, [this] { runGuarded([this] { editSuptxt1(); }); });

    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("popMaalparmP"));
    // Each null entry becomes a separator. Names that tpAction does not know are skipped.
    for (const char* a : std::initializer_list<const char*>{
             "acAddMaaltid", "acDeleteMaaltid", "acCopyMaaltid", "acCutMaaltid", "acPasteMaaltid",
             "acPasteButtomMaaltid", nullptr, "acAdd", "acDelete", "acCut", "acCopy", "acPaste", nullptr,
             "acCopyToClipboard", "acPrint", "acSkiftMellemTraeOgGrid"}) {
        if (!a)
            m_popup->addSeparator();
        else if (QAction* x = tpAction(a))
            m_popup->addAction(x);
    }
    // Shown only when showid is on, which initFrame checks.
    lblMaaltidId->hide();
    lblMaalparmId->hide();
}

TframeMaalparmP::~TframeMaalparmP()
{
    // The dataset hooks capture this, so they are cleared before the page goes away.
    m_dtm.OnMaaltidpAfterPost = nullptr;
    m_dtm.OnMaalparmpAfterPost = nullptr;
    // Deletes only a picker this page created. picker() returns null for another page's picker.
    if (TfrmNorm07* p = picker()) delete p;
}

TfrmNorm07* TframeMaalparmP::picker() const
{
    // The picker slot is shared. The picker counts as this page's only while the page is its
    // parent.
    auto* p = qobject_cast<TfrmNorm07*>(tpPickerSlot(TpPicker::Norm07).data());
    return p && p->parent() == this ? p : nullptr;
}

TfrmNorm07& TframeMaalparmP::makePicker()
{
    // Reuses this page's picker, so its state persists between opens.
    if (TfrmNorm07* p = picker()) return *p;
    // A picker left by another page is deleted before this page's picker replaces it in the slot.
    // Deleting a null pointer does nothing.
    delete tpPickerSlot(TpPicker::Norm07).data(); // another page's
    auto* p = new TfrmNorm07(TNorm07Source{m_dtm.cdNorm07(), m_dtm.hostaar(), true}, this, this);
    // Closing the picker only hides it, which lets changeMaalparm close the modeless picker and
    // reuse it modally.
    p->setAttribute(Qt::WA_DeleteOnClose, false);
    tpPickerSlot(TpPicker::Norm07) = p;
    return *p;
}

// --- nodes ------------------------------------------------------------------------------------

const TMpP* TframeMaalparmP::node(QTreeWidgetItem* item) const
{
    // The returned pointer points into m_mp and stays valid only until the hash is next changed.
    // Null means the item is not a known node.
    auto it = m_mp.constFind(item);
    return it == m_mp.constEnd() ? nullptr : &it.value();
}

QTreeWidgetItem* TframeMaalparmP::selectedNode() const
{
    QTreeWidgetItem* c = tvMaalparm->currentItem();
    // Items missing from m_mp, such as ones already deleted, do not count as selected.
    return c && m_mp.contains(c) ? c : nullptr;
}

QTreeWidgetItem* TframeMaalparmP::timeOf(QTreeWidgetItem* item) const
{
    if (!item) return nullptr;
    // The tree has two levels: a parameter gives its parent time, and a time gives itself.
    return item->parent() ? item->parent() : item;
}

QTreeWidgetItem* TframeMaalparmP::timeNodeOf(int id) const
{
    // Linear scan over the top-level items, matching by time id.
    for (int i = 0; i < tvMaalparm->topLevelItemCount(); ++i)
        if (node(tvMaalparm->topLevelItem(i))->Maaltid_ID == id) return tvMaalparm->topLevelItem(i);
    return nullptr;
}

QTreeWidgetItem* TframeMaalparmP::parmNodeOf(int id) const
{
    // Scans every time's children. The first match by parameter id is returned.
    for (int i = 0; i < tvMaalparm->topLevelItemCount(); ++i) {
        QTreeWidgetItem* t = tvMaalparm->topLevelItem(i);
        for (int j = 0; j < t->childCount(); ++j)
            if (node(t->child(j))->Maalparm_ID == id) return t->child(j);
    }
    return nullptr;
}

void TframeMaalparmP::selectNode(QTreeWidgetItem* item)
{
    tvMaalparm->setCurrentItem(item);
}

bool TframeMaalparmP::timeHasCode(QTreeWidgetItem* time, const QString& lsnnr) const
{
    if (!time) return false;
    // The duplicate check looks at the time's nodes in the tree, not at the dataset.
    for (int j = 0; j < time->childCount(); ++j)
        if (node(time->child(j))->Lsnnr == lsnnr) return true;
    return false;
}

QString TframeMaalparmP::levelText(const QString& niveau) const
{
    ClientDataSet* n = m_dtm.cdNormNiveau();
    // Same lookup and fallback as LevelDelegate::text, so the tree and the grid show the same
    // level text.
    const QVariant v = n->active() ? n->lookup(QStringLiteral("lsnnr"), niveau, QStringLiteral("lsnbet")) : QVariant();
    return v.isNull() || !v.isValid() || v.toString().isEmpty() ? niveau : v.toString();
}

QString TframeMaalparmP::parmName(const QString& lsnnr) const
{
    ClientDataSet* n = m_dtm.cdNorm07();
    if (lsnnr.isEmpty() || !n->active()) return lsnnr;
    // Tries lsnnavn and then lsnbet, skipping a field that cdNorm07 lacks. Example: an empty
    // lsnnavn and lsnbet "X" give "X". No text at all gives the code itself.
    for (const char* f : {"lsnnavn", "lsnbet"}) {
        if (!n->findField(QLatin1String(f))) continue;
        const QVariant v = n->lookup(QStringLiteral("lsnnr"), lsnnr, QLatin1String(f));
        if (v.isValid() && !v.isNull() && !v.toString().isEmpty()) return v.toString();
    }
    return lsnnr;
}

// A time node from the current time record.
void TframeMaalparmP::fillTimeNode(QTreeWidgetItem* item)
{
    // Reads the current times record, so callers locate the time first.
    ClientDataSet* ds = m_dtm.cdMaaltidp();
    // operator[] creates the entry when it is missing, so filling a new item also registers it as
    // a node.
    TMpP& mp = m_mp[item];
    mp.Maaltid_ID = num(ds, "id");
    mp.Maaltid = str(ds, "MAALTID");
    // -1 marks a time node. The page treats Maalparm_ID < 0 as a time and > 0 as a parameter.
    mp.Maalparm_ID = -1;
    mp.Maal_opr = mp.Maaltid.left(1);
    TpMaaltidText t;
    t.maaltid = mp.Maaltid;
    t.stadium1 = str(ds, "STADIUM1");
    t.stadium2 = str(ds, "STADIUM2");
    if (const dataset::Field* d = ds->findField(QStringLiteral("DATO1")); d && !d->isNull())
        t.dato1 = d->asDateTime().date();
    const QString mtbetnr = str(ds, "mtbetnr");
    // The descriptive-time text is looked up only when mtbetnr is set and cdNorm13 is open.
    // Otherwise it stays empty.
    if (!mtbetnr.isEmpty() && m_dtm.cdNorm13()->active())
        t.mtbet = m_dtm.cdNorm13()->lookup(QStringLiteral("lsnnr"), mtbetnr, QStringLiteral("lsnbet")).toString();
    t.suptxt1 = str(ds, "suptxt1");
    TpNodeTexts texts;
    // The origin text needs dtmCommon and is empty without it.
    texts.originText = [](const QString& l) { return dtmCommon ? dtmCommon->DiverseTeksterByLSNNR(l) : QString(); };
    texts.stadiumPrefix = text(QStringLiteral("string.stadiumPrefix"), QStringLiteral("St"));
    texts.datoPrefix = text(QStringLiteral("string.datoPrefix"), QStringLiteral("Dato"));
    texts.dateText = [](const QDate& d) { return QLocale().toString(d, QLocale::ShortFormat); };
    item->setText(0, tpMaaltidNodeText(t, texts));
    item->setIcon(0, QIcon::fromTheme(QStringLiteral("x-office-calendar")));
}

// A parameter node from the current parameter record.
void TframeMaalparmP::fillParmNode(QTreeWidgetItem* item)
{
    // Reads the current record of cdMaalparmp, so the caller must position that dataset first.
    ClientDataSet* ds = m_dtm.cdMaalparmp();
    TMpP& mp = m_mp[item];
    mp.Maalparm_ID = num(ds, "id");
    mp.Maaltid_ID = num(ds, "maaltidp_id");
    const QString niveau = str(ds, "NIVEAU");
    // Only the first character of the level is kept. An empty level gives a null QChar.
    mp.Niveau = niveau.isEmpty() ? QChar() : niveau.at(0);
    mp.Lsnnr = str(ds, "LSNNR");
    item->setText(0, tpMaalparmNodeText(levelText(niveau), parmName(mp.Lsnnr)));
}

QTreeWidgetItem* TframeMaalparmP::addTimeNode(int index)
{
    auto* item = new QTreeWidgetItem;
    // A negative or out-of-range index appends the time at the end.
    if (index < 0 || index >= tvMaalparm->topLevelItemCount())
        tvMaalparm->addTopLevelItem(item);
    else
        tvMaalparm->insertTopLevelItem(index, item);
    fillTimeNode(item);
    return item;
}

QTreeWidgetItem* TframeMaalparmP::addParmNode(QTreeWidgetItem* time)
{
    auto* item = new QTreeWidgetItem(time);
    fillParmNode(item);
    // Expanding keeps a new parameter visible under its time.
    time->setExpanded(true);
    return item;
}

void TframeMaalparmP::filterParms(int maaltidId)
{
    ClientDataSet* ds = m_dtm.cdMaalparmp();
    // Filtering on the same time again would reload the grid and lose its cursor, so the existing
    // filter is kept. m_filterTime starts at -1, so the first call always applies a filter.
    if (ds->filtered() && m_filterTime == maaltidId) return; // the grid keeps its rows (and a click in progress)
    m_filterTime = maaltidId;
    ds->setFilterPredicate([maaltidId](const dataset::FilterRow& r) {
        return r.value(QStringLiteral("maaltidp_id")).toInt() == maaltidId;
    });
    ds->setFiltered(true);
    // The model reloads its rows from the newly filtered dataset.
    m_model->refreshAll();
}

void TframeMaalparmP::deleteNode(QTreeWidgetItem* item)
{
    if (!item) return;
    // Deleting the current item changes the tree's current item. With m_changing set,
    // onCurrentChanged ignores that change, so the deleted node is never saved or shown.
    m_changing = true;
    const auto done = qScopeGuard([this] { m_changing = false; });
    // The node and all its children leave m_mp, and no cut or last-node pointer is left pointing
    // at a deleted item.
    QList<QTreeWidgetItem*> gone{item};
    for (int j = 0; j < item->childCount(); ++j)
        gone.append(item->child(j));
    for (QTreeWidgetItem* g : gone) {
        m_mp.remove(g);
        if (g == cutMaaltidNode) cutMaaltidNode = nullptr;
        if (g == cutMaalparmNode) cutMaalparmNode = nullptr;
        if (g == m_lastNode) m_lastNode = nullptr;
    }
    delete item;
}

void TframeMaalparmP::clearTree()
{
    // Same clean-up as deleteNode, for the whole tree.
    m_changing = true;
    const auto done = qScopeGuard([this] { m_changing = false; });
    m_mp.clear();
    cutMaaltidNode = nullptr;
    cutMaalparmNode = nullptr;
    m_lastNode = nullptr;
    tvMaalparm->clear();
}

// Every time of the plan with its parameters, in the datasets' order.
void TframeMaalparmP::buildMpTree()
{
    // Shows a wait cursor for the length of the build.
    Hourglass h;
    // Walking both datasets below would otherwise fire the per-row scroll handlers.
    ScrollPause pause(m_dtm);
    clearTree();
    m_changing = true;
    const auto done = qScopeGuard([this] { m_changing = false; });
    ClientDataSet* times = m_dtm.cdMaaltidp();
    ClientDataSet* parms = m_dtm.cdMaalparmp();
    for (times->first(); !times->eof(); times->next()) {
        QTreeWidgetItem* t = addTimeNode(-1);
        // Each time's parameters are walked through the filter, so cdMaalparmp ends up filtered to
        // the last time until a node is selected.
        filterParms(m_mp[t].Maaltid_ID);
        for (parms->first(); !parms->eof(); parms->next())
            addParmNode(t);
    }
    // Reset here, before the guard would do it, so that selectNode below passes through
    // onCurrentChanged. With the tree just cleared there is no previous node to save.
    m_changing = false;
    tvMaalparm->expandAll();
    if (tvMaalparm->topLevelItemCount() > 0) {
        // Moves the times cursor to the first record, to match the first node that is about to be
        // selected.
        times->first();
        selectNode(tvMaalparm->topLevelItem(0));
    }
}

void TframeMaalparmP::refreshRootTexts(int from)
{
    ClientDataSet* times = m_dtm.cdMaaltidp();
    ScrollPause pause(m_dtm);
    // The server renumbers the times after a delete or move, so the node texts from `from` onward
    // are re-read. Times that are no longer found keep their text.
    for (int i = from; i < tvMaalparm->topLevelItemCount(); ++i) {
        QTreeWidgetItem* t = tvMaalparm->topLevelItem(i);
        if (times->locate(QStringLiteral("id"), m_mp[t].Maaltid_ID)) fillTimeNode(t);
    }
}

void TframeMaalparmP::hookPosts()
{
    // After a time record is posted, its node's text is rebuilt from that record. A record with no
    // node changes nothing.
    m_dtm.OnMaaltidpAfterPost = [this] {
        if (QTreeWidgetItem* t = timeNodeOf(num(m_dtm.cdMaaltidp(), "id"))) fillTimeNode(t);
    };
    // Same for a posted parameter record and its node.
    m_dtm.OnMaalparmpAfterPost = [this] {
        if (QTreeWidgetItem* p = parmNodeOf(num(m_dtm.cdMaalparmp(), "id"))) fillParmNode(p);
    };
}

// --- frame protocol --------------------------------------------------------------------------

bool TframeMaalparmP::newPlanid()
{
    // Returns true once for each change of plan. lastplanid_id starts at -1, so the first call
    // returns true for any other plan id.
    const int plan = m_dtm.planid_id();
    const bool changed = plan != lastplanid_id;
    lastplanid_id = plan;
    return changed;
}

void TframeMaalparmP::fillPanelCombos()
{
    // Signals are blocked while each combo is refilled, so clearing it does not write to the
    // linked field.
    auto fill = [](QComboBox* c, ClientDataSet* ds, const char* textField, const char* valueField) {
        const QSignalBlocker b(c);
        c->clear();
        // The first item has null data and stands for "no value".
        c->addItem(QString(), QVariant());
        if (!ds->active()) return;
        for (int r = 0; r < ds->recordCount(); ++r) {
            const QString v = at(ds, r, valueField).toString();
            const QString t = at(ds, r, textField).toString();
            if (v.isEmpty()) continue;
            // Rows with an empty value are skipped. Example: value "A" with text "B" is shown as
            // "A - B". A text that is empty or equal to the value shows the value alone.
            c->addItem(t == v || t.isEmpty() ? v : v + QStringLiteral(" - ") + t, v);
        }
    };
    fill(cbStadium1, m_dtm.cdNorm08(), "lsnbet", "stadium");
    fill(cdStadium2, m_dtm.cdNorm08(), "lsnbet", "stadium");
    fill(cbOpslagSuptxt, m_dtm.cdNorm13(), "lsnbet", "lsnnr");
    // Item 0 is the empty entry. The rest lose the value prefix and keep only lsnbet.
    for (int i = 1; i < cbOpslagSuptxt->count(); ++i) // the description alone, as the node shows it
        cbOpslagSuptxt->setItemText(
            i, m_dtm.cdNorm13()
                   ->lookup(QStringLiteral("lsnnr"), cbOpslagSuptxt->itemData(i), QStringLiteral("lsnbet"))
                   .toString());
}

void TframeMaalparmP::initFrame(bool forceRefresh)
{
    const bool changed = newPlanid();
    // The tree and datasets are rebuilt only when the plan changed or a refresh is forced.
    // Otherwise only captions, actions and the selection are updated.
    if (forceRefresh || changed) {
        ClientDataSet* p = m_dtm.cdPlanId();
        if (!p->active()) m_dtm.openPlanRecord();
        // The plan's AFGRNR goes to setFilterStadium before the stage combos are filled from
        // cdNorm08.
        if (p->active() && !p->isEmpty()) m_dtm.setFilterStadium(str(p, "AFGRNR"));
        fillPanelCombos();
        // Cut marks point at nodes that the rebuild is about to delete.
        cutMaaltidNode = nullptr;
        cutMaalparmNode = nullptr;
        hookPosts();
        {
            // The datasets are reopened without their scroll handlers.
            ScrollPause pause(m_dtm);
            m_dtm.cdMaalparmp()->close();
            m_dtm.cdMaaltidp()->close();
            m_dtm.cdMaaltidp()->open();
            m_dtm.cdMaalparmp()->open();
        }
        buildMpTree();
    }
    // Captions are set on every call because the actions belong to the main window and other pages
    // may change their texts.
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
    // The form and grid titles are translated once per page.
    if (!m_translated) {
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
    const bool showId = dtmCommon && dtmCommon->showid();
    lblMaaltidId->setVisible(showId);
    lblMaalparmId->setVisible(showId);
    // The panel, grid and labels follow the selected node, which may have changed while another
    // page was shown.
    if (QTreeWidgetItem* n = selectedNode())
        nodeChanged(n);
    else
        lblMaaltidP->clear();
    m_model->refreshAll();
}

bool TframeMaalparmP::validateFrame()
{
    try {
        // Posts pending edits of both datasets. A refusal returns false without a message here,
        // while an exception is reported and also returns false.
        for (ClientDataSet* ds : {m_dtm.cdMaaltidp(), m_dtm.cdMaalparmp()})
            if (ds->active() && !dtmCommon->updateDataset(ds)) return false;
        return true;
    } catch (const std::exception& e) {
        Services::prompt().error(QString::fromUtf8(e.what()), QApplication::applicationName());
        return false;
    }
}

void TframeMaalparmP::setActionEnabledDisabled()
{
    QTreeWidgetItem* sel = selectedNode();
    const TMpP* mp = node(sel);
    // Time nodes have Maalparm_ID -1 and parameter nodes a positive id, so a node is never both.
    const bool isTime = mp && mp->Maalparm_ID < 0;
    const bool isParm = mp && mp->Maalparm_ID > 0;
    pnMaaltidp->setEnabled(tvMaalparm->topLevelItemCount() > 0);
    grMaalparmp->setEnabled(m_dtm.cdMaalparmp()->active() && !m_dtm.cdMaalparmp()->isEmpty());
    setTpAction("acAddMaaltid", true);
    setTpAction("acDeleteMaaltid", isTime);
    setTpAction("acCutMaaltid", isTime);
    setTpAction("acCopyMaaltid", isTime);
    // Pasting before a time needs a selected target. Pasting at the bottom needs only a copied
    // time.
    setTpAction("acPasteMaaltid", copyMaaltidp_id > 0 && sel);
    setTpAction("acPasteButtomMaaltid", copyMaaltidp_id > 0);
    // Adding a parameter needs some selection, because it goes into the time of the selected node.
    setTpAction("acAdd", sel);
    setTpAction("acDelete", isParm);
    setTpAction("acCopy", isParm);
    setTpAction("acCut", isParm);
    setTpAction("acPaste", copyMaalparmp_id > 0 && sel);
    setTpAction("acSkiftMellemTraeOgGrid", true);
    const bool ro = readOnly();
    spbEditSuptxt->setEnabled(!ro);
    // A read-only plan disables dragging and dropping on both the tree and its viewport, since the
    // viewport receives the drop events.
    tvMaalparm->setDragEnabled(!ro);
    tvMaalparm->setAcceptDrops(!ro);
    tvMaalparm->viewport()->setAcceptDrops(!ro);
    if (ro && frmTpMain) frmTpMain->tvkNrLockActions();
}

bool TframeMaalparmP::runCommand(const QString& a)
{
    using Fn = void (TframeMaalparmP::*)();
    // Built once. Each action name maps to the page method that runs it.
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
    const auto it = ops.constFind(a);
    // Returns false for names this page does not handle, so the caller can try elsewhere.
    if (it == ops.constEnd()) return false;
    (this->*it.value())();
    return true;
}

// --- selection -------------------------------------------------------------------------------

void TframeMaalparmP::onCurrentChanged(QTreeWidgetItem* now, QTreeWidgetItem* before)
{
    // Selection changes caused by the page itself are not handled here.
    if (m_changing) return;
    if (before && before != now && m_mp.contains(before)) {
        bool ok = false;
        // Leaving a node saves its pending edits first.
        runGuarded([this, &ok] { ok = validateFrame(); });
        if (!ok) {
            // The page keeps the node whose data could not be saved.
            m_changing = true;
            tvMaalparm->setCurrentItem(before);
            m_changing = false;
            return;
        }
        // Refreshes the node that was left from its saved record, so its text shows what was
        // stored. m_changing stops the grid from following the cursor move that locate causes.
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
    // Nodes unknown to m_mp, such as deleted ones, are not shown.
    if (now && m_mp.contains(now)) runGuarded([this, now] { nodeChanged(now); });
}

void TframeMaalparmP::nodeChanged(QTreeWidgetItem* item)
{
    m_changing = true;
    const auto done = qScopeGuard([this] { m_changing = false; });
    // A copy, not a reference, so later changes to m_mp cannot move it.
    const TMpP mp = m_mp.value(item);
    ClientDataSet* times = m_dtm.cdMaaltidp();
    ClientDataSet* parms = m_dtm.cdMaalparmp();
    times->locate(QStringLiteral("id"), mp.Maaltid_ID);
    filterParms(mp.Maaltid_ID);
    // Only parameter nodes move the grid. recNo() counts from 1 in the filtered rows, so the third
    // row gives row 2. The current column is kept, or column 0 when there is none.
    if (mp.Maalparm_ID > 0 && parms->locate(QStringLiteral("id"), mp.Maalparm_ID))
        grMaalparmp->setCurrentIndex(m_model->index(
            parms->recNo() - 1, grMaalparmp->currentIndex().isValid() ? grMaalparmp->currentIndex().column() : 0));
    QTreeWidgetItem* time = timeOf(item);
    // The big label shows the first three characters of the time node's text.
    lblMaaltidP->setText(time->text(0).left(3));
    lblMaaltidId->setText(QStringLiteral("id=%1").arg(mp.Maaltid_ID));
    lblMaalparmId->setText(mp.Maalparm_ID > 0 ? QStringLiteral("id=%1").arg(mp.Maalparm_ID) : QString());
    // The panel editors are re-read from the time record located above.
    m_links->refresh();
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

void TframeMaalparmP::invoke(const QString& method, const QVariantList& args)
{
    Hourglass h;
    // The server call takes a non-const list, so the arguments are copied. Every call marks the
    // plan as changed.
    QVariantList a = args;
    m_dtm.shConTrialPlan()->invoke(method, a);
    m_dtm.tpChanged = true;
}

// --- times ------------------------------------------------------------------------------------

void TframeMaalparmP::addMaaltid()
{
    TfrmMaaltidEdit dlg(m_dtm.cdNorm13(), m_dtm.cdNorm08(), this);
    // A cancelled dialog leaves the plan untouched. The server creates the time only after OK.
    if (tpMeasurementExec()(dlg) != QDialog::Accepted) return;
    QVariantList a{m_dtm.planid_id(), QString(), QString()};
    Hourglass h;
    // The server creates an empty time in the plan and returns its id.
    const int id = m_dtm.shConTrialPlan()->invoke(QStringLiteral("addMaaltidp"), a).toInt();
    m_dtm.tpChanged = true;
    ClientDataSet* times = m_dtm.cdMaaltidp();
    {
        ScrollPause pause(m_dtm);
        times->refresh();
        // Falls back to the last record when the new id is not found after the refresh.
        if (!times->locate(QStringLiteral("id"), id)) times->last();
    }
    times->edit();
    // An empty value becomes null. Example: an invalid date gives a null DATO1 rather than a zero
    // date.
    auto set = [times](const char* f, const QVariant& v) {
        times->fieldByName(QLatin1String(f)).setValue(v.toString().isEmpty() ? QVariant() : v);
    };
    set("STADIUM1", dlg.stadium1());
    set("STADIUM2", dlg.stadium2());
    set("DATO1", dlg.dato1Date().isValid() ? QVariant(QDateTime(dlg.dato1Date(), QTime(0, 0))) : QVariant());
    set("mtbetnr", dlg.lsnnr());
    // The record is still in edit, so the new node shows the dialog's values before they are
    // posted.
    QTreeWidgetItem* t = addTimeNode(-1);
    selectNode(t); // the selection change saves the new time
}

void TframeMaalparmP::deleteMaaltid()
{
    QTreeWidgetItem* sel = selectedNode();
    const TMpP* mp = node(sel);
    // Works only on time nodes.
    if (!mp || mp->Maalparm_ID > 0) return;
    if (!Services::prompt().confirm(
            text(QStringLiteral("string.askDeleteMaaltid"), QStringLiteral("Vil du slette måletiden")) +
            QStringLiteral(" ") + sel->text(0).left(3) + QStringLiteral("?")))
        return;
    // Taken before the node goes, so the texts from that position onward can be refreshed.
    const int index = tvMaalparm->indexOfTopLevelItem(sel);
    invoke(QStringLiteral("deleteMaaltidp"), {mp->Maaltid_ID});
    // A copied time that no longer exists would otherwise stay pasteable.
    if (copyMaaltidp_id == mp->Maaltid_ID) copyMaaltidp_id = 0;
    {
        ScrollPause pause(m_dtm);
        // Both datasets are re-read because the time's parameters go with it.
        m_dtm.cdMaaltidp()->refresh();
        m_dtm.cdMaalparmp()->refresh();
    }
    // Deleting the time node removes its parameter nodes from m_mp as well.
    deleteNode(sel);
    refreshRootTexts(index);
    // The tree's new current item was set under m_changing, so it is shown explicitly here.
    if (QTreeWidgetItem* c = tvMaalparm->currentItem()) nodeChanged(c);
    setActionEnabledDisabled();
}

void TframeMaalparmP::copyMaaltid()
{
    const TMpP* mp = node(selectedNode());
    if (!mp || mp->Maalparm_ID > 0) return;
    // A copy clears any earlier cut mark, so the next paste copies rather than moves.
    copyMaaltidp_id = mp->Maaltid_ID;
    cutMaaltidNode = nullptr;
    setActionEnabledDisabled();
}

void TframeMaalparmP::cutMaaltid()
{
    QTreeWidgetItem* sel = selectedNode();
    const TMpP* mp = node(sel);
    if (!mp || mp->Maalparm_ID > 0) return;
    copyMaaltidp_id = mp->Maaltid_ID;
    // The node is kept so the paste can remove it once the server has moved the time.
    cutMaaltidNode = sel;
    setActionEnabledDisabled();
}

// After the server placed a time (a copy, or the moved one): its node with its parameters before
// `before` (at the end when none), the moved node gone, and the renumbered codes on every node.
void TframeMaalparmP::afterTimeMoved(int timeId, QTreeWidgetItem* before, QTreeWidgetItem* removed)
{
    ClientDataSet* times = m_dtm.cdMaaltidp();
    ClientDataSet* parms = m_dtm.cdMaalparmp();
    QTreeWidgetItem* t = nullptr;
    {
        ScrollPause pause(m_dtm);
        m_changing = true;
        const auto done = qScopeGuard([this] { m_changing = false; });
        times->refresh();
        parms->refresh();
        // If the placed time is not found, the tree is left as it was, including the node that was
        // cut.
        if (!times->locate(QStringLiteral("id"), timeId)) return;
        // The cut node is removed before the index of `before` is taken. Example: times A, B, C
        // with C cut and pasted before A: C's node goes, A is at index 0, and the new node is
        // inserted at 0.
        if (removed) deleteNode(removed);
        // deleteNode's guard reset the flag to false, so it is set again for the node building
        // below.
        m_changing = true;
        t = addTimeNode(before ? tvMaalparm->indexOfTopLevelItem(before) : -1);
        filterParms(timeId);
        for (parms->first(); !parms->eof(); parms->next())
            addParmNode(t);
        t->setExpanded(true);
    }
    // The server renumbers the times, so every time's text is re-read.
    refreshRootTexts(0);
    // Both are called because the selection change ran under m_changing and may not fire at all
    // when t is already current.
    selectNode(t);
    nodeChanged(t);
}

void TframeMaalparmP::pasteMaaltid()
{
    QTreeWidgetItem* target = selectedNode();
    const TMpP* mp = node(target);
    if (!mp || mp->Maalparm_ID > 0 || copyMaaltidp_id <= 0) return;
    const bool cut = cutMaaltidNode != nullptr;
    // Pasting a cut time before itself changes nothing, so the server is not called.
    if (cut && cutMaaltidNode == target) return; // before itself: nothing moves
    // The server gets the target time, the copied time and the cut flag, and returns the id of the
    // time it placed.
    QVariantList a{mp->Maaltid_ID, copyMaaltidp_id, cut};
    Hourglass h;
    const int placed = m_dtm.shConTrialPlan()->invoke(QStringLiteral("pasteBeforeMaaltidp"), a).toInt();
    m_dtm.tpChanged = true;
    QTreeWidgetItem* removed = cut ? cutMaaltidNode : nullptr;
    // A cut is used once. A copy stays on the clipboard for further pastes.
    if (cut) copyMaaltidp_id = 0;
    afterTimeMoved(placed, target, removed);
    cutMaaltidNode = nullptr;
    setActionEnabledDisabled();
}

void TframeMaalparmP::pasteButtomMaaltid()
{
    QTreeWidgetItem* sel = selectedNode();
    const TMpP* mp = node(sel);
    // Needs no selection, but refuses when a parameter node is selected.
    if ((mp && mp->Maalparm_ID > 0) || copyMaaltidp_id <= 0) return;
    const bool cut = cutMaaltidNode != nullptr;
    // Placing at the bottom is keyed by the plan instead of a target time.
    QVariantList a{m_dtm.planid_id(), copyMaaltidp_id, cut};
    Hourglass h;
    const int placed = m_dtm.shConTrialPlan()->invoke(QStringLiteral("pasteButtomMaaltidp"), a).toInt();
    m_dtm.tpChanged = true;
    QTreeWidgetItem* removed = cut ? cutMaaltidNode : nullptr;
    if (cut) copyMaaltidp_id = 0;
    afterTimeMoved(placed, nullptr, removed);
    cutMaaltidNode = nullptr;
    setActionEnabledDisabled();
}

// --- parameters ---------------------------------------------------------------------------------

void TframeMaalparmP::addMaalparm()
{
    if (!selectedNode()) return;
    TfrmNorm07& p = makePicker();
    // editmp false puts the picker in add mode. Each choice comes back through addMaalparmNode.
    p.editmp = false;
    p.setWindowTitle(text(QStringLiteral("string.addMaalparmCaption"), QStringLiteral("Tilføje måleparametre")));
    // The modeless picker stays on top of the main window while the user goes on choosing.
    p.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    showPicker()(p, false);
}

bool TframeMaalparmP::addMaalparmFromNorm07(const QString& lsnnr, const QString& niveau)
{
    // Only into a time of the plan the page shows now: a picker left open over a change of plan
    // must not add to the plan that was left.
    QTreeWidgetItem* time = timeOf(selectedNode());
    // With no time selected, timeId stays 0 and the check below refuses the add.
    const int timeId = time ? m_mp[time].Maaltid_ID : 0;
    ClientDataSet* times = m_dtm.cdMaaltidp();
    const QVariant timesPlan =
        time && times->active() ? times->lookup(QStringLiteral("id"), timeId, QStringLiteral("planid_id")) : QVariant();
    // Refuses when nothing is selected, when the page's plan differs from the data module's plan,
    // or when the selected time does not belong to the current plan. The user is warned and the
    // picker gets false.
    if (!time || lastplanid_id != m_dtm.planid_id() || timesPlan.isNull() || timesPlan.toInt() != m_dtm.planid_id()) {
        Services::prompt().warn(text(QStringLiteral("string.vaelgMaaltid"),
                                     QStringLiteral("Vælg den måletid i den aktuelle plan, som måleparameteren skal "
                                                    "tilføjes.")));
        return false;
    }
    // A time holds each parameter code at most once.
    if (timeHasCode(time, lsnnr)) {
        Services::prompt().warn(
            text(QStringLiteral("string.kanIkkeSammeMpToGange"),
                 QStringLiteral("Du kan ikke oprette samme måleparameter to gange i samme måletid.")));
        return false;
    }
    QVariantList a{timeId, niveau, lsnnr};
    Hourglass h;
    const int id = m_dtm.shConTrialPlan()->invoke(QStringLiteral("addMaalparmP"), a).toInt();
    m_dtm.tpChanged = true;
    // The new row is added as a node, then selected by the id the server returned.
    addParmAfterPaste(time, nullptr);
    if (QTreeWidgetItem* p = parmNodeOf(id)) selectNode(p);
    return true;
}

// The time's newest parameter (last in the refreshed dataset) as a node under it.
void TframeMaalparmP::addParmAfterPaste(QTreeWidgetItem* time, QTreeWidgetItem* removed)
{
    // The new parameter is taken to be the last row of the time's filtered parameters after the
    // refresh.
    ClientDataSet* parms = m_dtm.cdMaalparmp();
    const int timeId = m_mp[time].Maaltid_ID;
    QTreeWidgetItem* p = nullptr;
    {
        ScrollPause pause(m_dtm);
        m_changing = true;
        const auto done = qScopeGuard([this] { m_changing = false; });
        parms->refresh();
        filterParms(timeId);
        // Positions the cursor so that addParmNode's fillParmNode reads the new row.
        parms->last();
        // In a move, the source node is removed in the same pass.
        if (removed) deleteNode(removed);
        // deleteNode cleared the flag, so it is set again before the new node is added.
        m_changing = true;
        // An empty filtered set adds no node, and nothing is selected afterwards.
        if (!parms->isEmpty()) p = addParmNode(time);
        time->setExpanded(true);
    }
    if (p) {
        selectNode(p);
        nodeChanged(p);
    }
}

void TframeMaalparmP::changeMaalparm()
{
    QTreeWidgetItem* sel = selectedNode();
    const TMpP* mp = node(sel);
    // Works only on parameter nodes.
    if (!mp || mp->Maalparm_ID <= 0) return;
    // An open modeless add picker is closed so the same picker can run modally in change mode.
    if (TfrmNorm07* open = picker()) open->close();
    // The guarded pointer turns null if the picker is deleted while its modal loop runs, and the
    // check after the dialog then returns.
    QPointer<TfrmNorm07> p = &makePicker();
    p->editmp = true;
    // Reads the current parameter record, which nodeChanged located when this node was selected.
    p->selectedniveau = str(m_dtm.cdMaalparmp(), "NIVEAU");
    p->selectedlsnnr = mp->Lsnnr;
    p->setWindowTitle(text(QStringLiteral("string.editMaalparmCaption"), QStringLiteral("Ret måleparameter")));
    if (showPicker()(*p, true) != QDialog::Accepted || !p) return;
    const QString chosen = p->selectedlsnnr;
    // No choice, or the same code, changes nothing.
    if (chosen.isEmpty() || chosen == mp->Lsnnr) return;
    if (timeHasCode(timeOf(sel), chosen)) {
        // The message is looked up under the picker's object name first, with the page's text as
        // the default.
        Services::prompt().warn(tpText(p->objectName(), QStringLiteral("string.kanIkkeAndreSammeMpToGange"),
                                       text(QStringLiteral("string.kanIkkeAndreSammeMpToGange"),
                                            QStringLiteral("Du kan ikke ændre til en måleparameter, som findes i "
                                                           "forvejen i samme måletid."))));
        return;
    }
    ClientDataSet* parms = m_dtm.cdMaalparmp();
    if (!parms->locate(QStringLiteral("id"), mp->Maalparm_ID)) return;
    parms->edit();
    parms->fieldByName(QStringLiteral("LSNNR")).setValue(chosen);
    // The node is rewritten only when the server takes the change. On a refusal the node keeps its
    // old text.
    if (dtmCommon->updateDataset(parms)) fillParmNode(sel);
}

void TframeMaalparmP::deleteMaalparm()
{
    QTreeWidgetItem* sel = selectedNode();
    const TMpP* mp = node(sel);
    // Works only on parameter nodes.
    if (!mp || mp->Maalparm_ID <= 0) return;
    if (!Services::prompt().confirm(
            text(QStringLiteral("string.askDeleteMaalparm"), QStringLiteral("Vil du slette måleparameteren")) +
            QStringLiteral(" ") + sel->text(0) + QStringLiteral("?")))
        return;
    const int id = mp->Maalparm_ID;
    invoke(QStringLiteral("deleteMaalparmP"), {id});
    // A deleted parameter cannot be pasted, so the clipboard is emptied if it held this one.
    if (copyMaalparmp_id == id) {
        copyMaalparmp_id = 0;
        copyLsnnr.clear();
    }
    QTreeWidgetItem* time = timeOf(sel);
    deleteNode(sel);
    {
        ScrollPause pause(m_dtm);
        m_dtm.cdMaalparmp()->refresh();
    }
    // nodeChanged is called directly as well, because selecting a time that is already current
    // emits no change.
    selectNode(time);
    nodeChanged(time);
}

void TframeMaalparmP::copyMaalparm()
{
    const TMpP* mp = node(selectedNode());
    if (!mp || mp->Maalparm_ID <= 0) return;
    copyMaalparmp_id = mp->Maalparm_ID;
    // The code is kept for the duplicate check when pasting.
    copyLsnnr = mp->Lsnnr;
    cutMaalparmNode = nullptr;
    setActionEnabledDisabled();
}

void TframeMaalparmP::cutMaalparm()
{
    QTreeWidgetItem* sel = selectedNode();
    const TMpP* mp = node(sel);
    if (!mp || mp->Maalparm_ID <= 0) return;
    copyMaalparmp_id = mp->Maalparm_ID;
    copyLsnnr = mp->Lsnnr;
    cutMaalparmNode = sel;
    setActionEnabledDisabled();
}

void TframeMaalparmP::pasteMaalparm()
{
    QTreeWidgetItem* time = timeOf(selectedNode());
    // Pastes into the time of the selected node, whether a time or a parameter is selected.
    if (!time || copyMaalparmp_id <= 0) return;
    // Example: a time that already has the copied code refuses the paste before the server is
    // asked.
    if (timeHasCode(time, copyLsnnr)) {
        Services::prompt().warn(
            text(QStringLiteral("string.kanIkkeSammeMpToGange"),
                 QStringLiteral("Du kan ikke oprette samme måleparameter to gange i samme måletid.")));
        return;
    }
    const bool cut = cutMaalparmNode != nullptr;
    // The server appends the copied or moved parameter at the bottom of the target time.
    invoke(QStringLiteral("pasteButtomMaalparmp"), {m_mp[time].Maaltid_ID, copyMaalparmp_id, cut});
    QTreeWidgetItem* removed = cut ? cutMaalparmNode : nullptr;
    if (cut) {
        copyMaalparmp_id = 0;
        copyLsnnr.clear();
        cutMaalparmNode = nullptr;
    }
    // The new row becomes a node. For a cut, the source node under the old time is removed.
    addParmAfterPaste(time, removed);
    setActionEnabledDisabled();
}

// --- drag and drop --------------------------------------------------------------------------

bool TframeMaalparmP::canDrop(QTreeWidgetItem* dragged, QTreeWidgetItem* target) const
{
    const TMpP* d = node(dragged);
    if (!d || readOnly()) return false;
    // Dropping a node onto itself would move nothing.
    if (dragged == target) return false; // onto itself: nothing to move
    const bool draggedTime = d->Maalparm_ID < 0;
    // The empty space below the times takes only times, which go to the end.
    if (!target) return draggedTime;
    const TMpP* t = node(target);
    if (!t) return false;
    // A time may be dropped on another time, and goes before it. It may never be dropped on a
    // parameter.
    if (draggedTime) return t->Maalparm_ID < 0;
    // A parameter goes to another time; its own time (or a sibling) already has it.
    return timeOf(target) != dragged->parent();
}

// Checks again, because the plan or the tree may have changed between the drag and the deferred
// drop.
void TframeMaalparmP::dropNode(QTreeWidgetItem* dragged, QTreeWidgetItem* target)
{
    if (!canDrop(dragged, target)) return;
    const TMpP d = m_mp.value(dragged);
    if (d.Maalparm_ID > 0) {
        QTreeWidgetItem* time = timeOf(target);
        // The drop is refused when the target time already has the dragged parameter's code.
        if (timeHasCode(time, d.Lsnnr)) {
            Services::prompt().warn(
                text(QStringLiteral("string.kanIkkeSammeMpToGange"),
                     QStringLiteral("Du kan ikke oprette samme måleparameter to gange i samme måletid.")));
            return;
        }
        // Pending edits are saved before the server moves anything, and a refusal cancels the
        // drop.
        if (!validateFrame()) return;
        // A drop is always a move: the cut flag is true.
        invoke(QStringLiteral("pasteButtomMaalparmp"), {m_mp[time].Maaltid_ID, d.Maalparm_ID, true});
        if (copyMaalparmp_id == d.Maalparm_ID) {
            copyMaalparmp_id = 0;
            copyLsnnr.clear();
        }
        // The dragged node is removed, and the moved row appears under its new time.
        addParmAfterPaste(time, dragged);
        return;
    }
    if (!validateFrame()) return;
    // A target time places the dragged time before it. No target places it at the bottom of the
    // plan.
    QVariantList a = target ? QVariantList{m_mp[target].Maaltid_ID, d.Maaltid_ID, true}
                            : QVariantList{m_dtm.planid_id(), d.Maaltid_ID, true};
    Hourglass h;
    const int placed =
        m_dtm.shConTrialPlan()
            ->invoke(target ? QStringLiteral("pasteBeforeMaaltidp") : QStringLiteral("pasteButtomMaaltidp"), a)
            .toInt();
    m_dtm.tpChanged = true;
    // The dragged node is deleted, and a new node is built at the target's position.
    afterTimeMoved(placed, target, dragged);
    setActionEnabledDisabled();
}

// --- texts and dialogs ------------------------------------------------------------------------

void TframeMaalparmP::editSupmaal1()
{
    // The language dialog works on its own dataset, so pending edits are saved first.
    if (!validateFrame()) return;
    TdlgEditLanguage dlg(frmTpMain ? static_cast<QWidget*>(frmTpMain) : this);
    dlg.cdLanguage = m_dtm.cdMaalparmp_language();
    dlg.languageFieldName = QStringLiteral("supmaal1");
    tpMeasurementExec()(dlg);
    // The id is read before the refresh, and the row is located again afterwards to keep the
    // cursor on the edited parameter.
    const int id = num(m_dtm.cdMaalparmp(), "id");
    {
        ScrollPause pause(m_dtm);
        m_dtm.cdMaalparmp()->refresh();
        m_dtm.cdMaalparmp()->locate(QStringLiteral("id"), id);
    }
    // The grid is reloaded to show the new description.
    m_model->refreshAll();
}

void TframeMaalparmP::editSuptxt1()
{
    // Does nothing in a read-only plan or when there is no time record.
    if (readOnly() || !m_dtm.cdMaaltidp()->active() || m_dtm.cdMaaltidp()->isEmpty()) return;
    if (!validateFrame()) return;
    TdlgEditLanguage dlg(frmTpMain ? static_cast<QWidget*>(frmTpMain) : this);
    dlg.cdLanguage = m_dtm.cdMaaltidp_language();
    dlg.languageFieldName = QStringLiteral("suptxt1");
    tpMeasurementExec()(dlg);
    const int id = num(m_dtm.cdMaaltidp(), "id");
    {
        ScrollPause pause(m_dtm);
        m_dtm.cdMaaltidp()->refresh();
        m_dtm.cdMaaltidp()->locate(QStringLiteral("id"), id);
    }
    // The node text and the panel both show the description, so both are refreshed.
    if (QTreeWidgetItem* t = timeNodeOf(id)) fillTimeNode(t);
    m_links->refresh();
}

void TframeMaalparmP::openLedfra(TdlLedfrap::TFratype type)
{
    ClientDataSet* parms = m_dtm.cdMaalparmp();
    // Needs a parameter row whose level tpExcludable accepts, in a plan that can be edited.
    if (!parms->active() || parms->isEmpty() || !tpExcludable(str(parms, "NIVEAU")) || readOnly()) return;
    if (!validateFrame()) return;
    TdlLedfrap dlg(m_dtm, this);
    dlg.fraType = type;
    dlg.setLsnNavn(parmName(str(parms, "LSNNR")));
    ClientDataSet* plan = m_dtm.cdPlanId();
    const bool wasOpen = plan->active();
    // The plan record supplies the counts that the dialog's list is built from.
    if (!wasOpen) m_dtm.openPlanRecord();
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
    // A cancelled dialog has saved nothing, so nothing is re-read.
    if (tpMeasurementExec()(dlg) != QDialog::Accepted) return;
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
    TdlAnalyserp dlg(m_dtm, this);
    dlg.setLsnNavn(parmName(str(parms, "LSNNR")));
    // Its result is ignored: switching fractions in the dialog saves ticks even when the user
    // later cancels, so the rows are always re-read.
    tpMeasurementExec()(dlg);
    // The mark follows too, though the original waited for the next refresh.
    const int id = num(parms, "id");
    {
        ScrollPause pause(m_dtm);
        parms->refresh();
        parms->locate(QStringLiteral("id"), id);
    }
    // The grid is reloaded so the analyses mark follows the new count.
    m_model->refreshAll();
}

void TframeMaalparmP::gridCellActivated(const QModelIndex& index)
{
    if (!index.isValid()) return;
    const QString f = m_model->columns().at(index.column()).field;
    const TpFbCell c = m_model->cell(index.row(), f);
    // Only cells that the model marks as buttons open a dialog. The level and greyed cells are
    // skipped.
    if (!c.button) return;
    // The field decides which dialog opens. Errors are caught by runGuarded.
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

bool TframeMaalparmP::eventFilter(QObject* o, QEvent* e)
{
    if (o == grMaalparmp && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const QModelIndex cur = grMaalparmp->currentIndex();
        // A printable key without Ctrl or Alt in any column but the level opens that cell's
        // dialog. Column 0 keeps normal in-place editing.
        if (cur.isValid() && cur.column() > 0 && !k->text().isEmpty() && k->text().at(0).isPrint() &&
            !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // A key typed in a dialog cell opens its dialog; the text dialog gets the key as its start.
            const QString f = m_model->columns().at(cur.column()).field;
            // For the description, the typed key is handed on as the first key of the language
            // dialog. Space only opens the dialog.
            if (f == u"supmaal1" && m_model->cell(cur.row(), f).button && dtmCommon && k->key() != Qt::Key_Space)
                dtmCommon->setFirstLanguageKey(k->text().at(0));
            gridCellActivated(cur);
            // The key is eaten even when the cell has no button.
            return true;
        }
        // Return or Enter opens the cell's dialog in the same columns.
        if (cur.isValid() && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && cur.column() > 0) {
            gridCellActivated(cur);
            return true;
        }
    }
    if (o == edSuptxt1 && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // Any key but Tab or Backtab opens the description editor, so Tab still moves focus
        // through the panel.
        if (key != Qt::Key_Tab && key != Qt::Key_Backtab) {
            runGuarded([this] { editSuptxt1(); });
            return true;
        }
    }
    if (e->type() == QEvent::FocusOut && (o == cbStadium1 || o == cdStadium2 || o == dtpDato1 || o == cbOpslagSuptxt)) {
        // Leaving the time panel saves the time (its node shows the change).
        QWidget* next = QApplication::focusWidget();
        // Moving between panel editors does not save. Only leaving the panel saves, for example
        // tabbing from the date into the grid.
        if (!next || !pnMaaltidp->isAncestorOf(next)) runGuarded([this] { validateFrame(); });
    }
    return TTpPageFrame::eventFilter(o, e);
}

} // namespace fennaro
