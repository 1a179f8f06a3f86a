// The measurement page's tree: a node per time and parameter built from the datasets, and
// what a drag may drop where.
#include "Guard.h"
#include "TpMeasurementPage.h"
#include "TypedDate.h"

#include "ClientDataSet.h"
#include "ExceptProcessor.h"
#include "Field.h"
#include "Services.h"
#include "SharedConnection.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "TdtmTrialPlan.h"
#include "TpMeasurementKit.h"
#include "TpRowsModel.h"
#include "Utils.h"
#include "WaitWindow.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QTimer>

namespace fennaro {

using dataset::ClientDataSet;
using namespace tpmeasure;

// --- the tree --------------------------------------------------------------------------------

void TpMpTree::dragEnterEvent(QDragEnterEvent* e)
{
    // Only drags that start in this same view are accepted; drags from anywhere else are ignored.
    if (e->source() == this)
        e->acceptProposedAction();
    else
        e->ignore();
}

void TpMpTree::dragMoveEvent(QDragMoveEvent* e)
{
    // The item under the cursor may be null over empty space, and canDrop then decides whether
    // that is allowed; with no canDrop callback set, every drag is refused.
    QTreeWidgetItem* target = itemAt(e->position().toPoint());
    if (e->source() == this && canDrop && canDrop(currentItem(), target))
        e->acceptProposedAction();
    else
        e->ignore();
}

void TpMpTree::dropEvent(QDropEvent* e)
{
    // The dragged node is taken to be the view's current item, not read from the drag's data.
    QTreeWidgetItem* dragged = currentItem();
    QTreeWidgetItem* target = itemAt(e->position().toPoint());
    // The drop is checked again with the same callback, because the target at release can differ
    // from the last drag move.
    if (e->source() != this || !canDrop || !canDrop(dragged, target)) {
        e->ignore();
        return;
    }
    // The view itself moves nothing: the page changes the plan and its nodes once the drag is over.
    e->setDropAction(Qt::CopyAction);
    e->accept();
    // The drop callback is deferred to the event loop so that it runs after this drop event has
    // returned, since it may delete or rebuild the dragged and target items.
    QTimer::singleShot(0, this, guarded([this, dragged, target] {
                           if (drop) drop(dragged, target);
                       }));
}

// --- nodes ------------------------------------------------------------------------------------

const TMpP* TframeMaalparmP::node(QTreeWidgetItem* item) const
{
    // Returns a pointer into m_mp, or null for an item with no entry; the pointer is only good
    // until the map is changed.
    auto it = m_mp.constFind(item);
    return it == m_mp.constEnd() ? nullptr : &it.value();
}

QTreeWidgetItem* TframeMaalparmP::selectedNode() const
{
    QTreeWidgetItem* c = tvMaalparm->currentItem();
    // Null when nothing is current or when the current item has no entry in m_mp.
    return c && m_mp.contains(c) ? c : nullptr;
}

QTreeWidgetItem* TframeMaalparmP::timeOf(QTreeWidgetItem* item) const
{
    if (!item) return nullptr;
    // The tree has two levels: a top-level item is its own time, and a child resolves to its
    // parent time.
    return item->parent() ? item->parent() : item;
}

QTreeWidgetItem* TframeMaalparmP::timeNodeOf(int id) const
{
    for (int i = 0; i < tvMaalparm->topLevelItemCount(); ++i)
        if (node(tvMaalparm->topLevelItem(i))->Maaltid_ID == id) return tvMaalparm->topLevelItem(i);
    return nullptr;
}

QTreeWidgetItem* TframeMaalparmP::parmNodeOf(int id) const
{
    // Scans every child of every time, so the first parameter node carrying this id is returned.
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
    // True when any parameter under this time has the same code, which is how duplicates within
    // one time are found.
    for (int j = 0; j < time->childCount(); ++j)
        if (node(time->child(j))->Lsnnr == lsnnr) return true;
    return false;
}

QString TframeMaalparmP::levelText(const QString& niveau) const
{
    ClientDataSet* n = m_dtm.cdNormNiveau();
    // Looks up the level code's text in the level norm; an inactive dataset or an empty result
    // falls back to the raw code.
    const QVariant v = n->active() ? n->lookup(QStringLiteral("lsnnr"), niveau, QStringLiteral("lsnbet")) : QVariant();
    return v.isNull() || !v.isValid() || v.toString().isEmpty() ? niveau : v.toString();
}

QString TframeMaalparmP::parmName(const QString& lsnnr) const
{
    ClientDataSet* n = m_dtm.cdNorm07();
    if (lsnnr.isEmpty() || !n->active()) return lsnnr;
    // Tries lsnnavn before lsnbet and skips fields the dataset lacks; the first non-empty text
    // wins, otherwise the code itself is shown.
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
    ClientDataSet* ds = m_dtm.cdMaaltidp();
    // Reads the time dataset's current record, so the caller must position it first; operator[]
    // creates the map entry if it is missing.
    TMpP& mp = m_mp[item];
    mp.Maaltid_ID = num(ds, "id");
    mp.Maaltid = str(ds, "MAALTID");
    // A parameter id of -1 marks a time node, which canDrop and dropNode rely on.
    mp.Maalparm_ID = -1;
    mp.Maal_opr = mp.Maaltid.left(1);
    TpMaaltidText t;
    t.maaltid = mp.Maaltid;
    t.stadium1 = str(ds, "STADIUM1");
    t.stadium2 = str(ds, "STADIUM2");
    // DATO1 is optional; a missing field or a null value leaves the date empty.
    if (const dataset::Field* d = ds->findField(QStringLiteral("DATO1")); d && !d->isNull())
        t.dato1 = d->asDateTime().date();
    const QString mtbetnr = str(ds, "mtbetnr");
    // The description comes from norm 13 only when a code is present and that dataset is open.
    if (!mtbetnr.isEmpty() && m_dtm.cdNorm13()->active())
        t.mtbet = m_dtm.cdNorm13()->lookup(QStringLiteral("lsnnr"), mtbetnr, QStringLiteral("lsnbet")).toString();
    t.suptxt1 = str(ds, "suptxt1");
    TpNodeTexts texts;
    texts.originText = [](const QString& l) { return dtmCommon ? dtmCommon->DiverseTeksterByLSNNR(l) : QString(); };
    texts.stadiumPrefix = text(QStringLiteral("string.stadiumPrefix"), QStringLiteral("St"));
    texts.datoPrefix = text(QStringLiteral("string.datoPrefix"), QStringLiteral("Dato"));
    texts.dateText = [](const QDate& d) { return dataset::typedDateText(d); };
    item->setText(0, tpMaaltidNodeText(t, texts));
    item->setIcon(0, QIcon::fromTheme(QStringLiteral("x-office-calendar")));
}

// A parameter node from the current parameter record.
void TframeMaalparmP::fillParmNode(QTreeWidgetItem* item)
{
    ClientDataSet* ds = m_dtm.cdMaalparmp();
    // Uses the parameter dataset's current record, and its maaltidp_id ties the node to its time.
    TMpP& mp = m_mp[item];
    mp.Maalparm_ID = num(ds, "id");
    mp.Maaltid_ID = num(ds, "maaltidp_id");
    const QString niveau = str(ds, "NIVEAU");
    // Only the first character of NIVEAU is kept, or a null QChar when it is empty.
    mp.Niveau = niveau.isEmpty() ? QChar() : niveau.at(0);
    mp.Lsnnr = str(ds, "LSNNR");
    item->setText(0, tpMaalparmNodeText(levelText(niveau), parmName(mp.Lsnnr)));
}

QTreeWidgetItem* TframeMaalparmP::addTimeNode(int index)
{
    auto* item = new QTreeWidgetItem;
    // An index of -1, or any other out-of-range index, appends the node at the end.
    if (index < 0 || index >= tvMaalparm->topLevelItemCount())
        tvMaalparm->addTopLevelItem(item);
    else
        tvMaalparm->insertTopLevelItem(index, item);
    fillTimeNode(item);
    return item;
}

QTreeWidgetItem* TframeMaalparmP::addParmNode(QTreeWidgetItem* time)
{
    // Constructing the item with a parent appends it as that time's last child.
    auto* item = new QTreeWidgetItem(time);
    fillParmNode(item);
    time->setExpanded(true);
    return item;
}

void TframeMaalparmP::filterParms(int maaltidId)
{
    ClientDataSet* ds = m_dtm.cdMaalparmp();
    // Refiltering to the same time is skipped so that the grid's rows are not refreshed
    // needlessly.
    if (ds->filtered() && m_filterTime == maaltidId) return; // the grid keeps its rows (and a click in progress)
    m_filterTime = maaltidId;
    // Limits the parameter dataset to rows of one time, then the rows model is refreshed to match.
    ds->setFilterPredicate([maaltidId](const dataset::FilterRow& r) {
        return r.value(QStringLiteral("maaltidp_id")).toInt() == maaltidId;
    });
    ds->setFiltered(true);
    m_model->refreshAll();
}

void TframeMaalparmP::deleteNode(QTreeWidgetItem* item)
{
    if (!item) return;
    m_changing = true;
    const auto done = qScopeGuard([this] { m_changing = false; });
    // The item and its direct children are collected because deleting a QTreeWidgetItem also
    // deletes its children; this keeps map entries and the cut and last-node pointers from
    // dangling.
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
    m_changing = true;
    const auto done = qScopeGuard([this] { m_changing = false; });
    // The map and pointers are reset before the view is cleared, so nothing refers to items that
    // are about to be deleted.
    m_mp.clear();
    cutMaaltidNode = nullptr;
    cutMaalparmNode = nullptr;
    m_lastNode = nullptr;
    tvMaalparm->clear();
}

// Every time of the plan with its parameters, in the datasets' order.
void TframeMaalparmP::buildMpTree()
{
    Hourglass h;
    ScrollPause pause(m_dtm);
    clearTree();
    // clearTree's guard has already reset m_changing, so it is set again for the rebuild.
    m_changing = true;
    const auto done = qScopeGuard([this] { m_changing = false; });
    ClientDataSet* times = m_dtm.cdMaaltidp();
    ClientDataSet* parms = m_dtm.cdMaalparmp();
    // For each time record, a node is added, the parameters are filtered to that time's id, and
    // one child is added per filtered row.
    for (times->first(); !times->eof(); times->next()) {
        QTreeWidgetItem* t = addTimeNode(-1);
        filterParms(m_mp[t].Maaltid_ID);
        for (parms->first(); !parms->eof(); parms->next())
            addParmNode(t);
    }
    // Cleared explicitly before expanding and selecting; the guard would otherwise clear it only
    // at return.
    m_changing = false;
    tvMaalparm->expandAll();
    if (tvMaalparm->topLevelItemCount() > 0) {
        // The time cursor returns to the first record, matching the node that is selected.
        times->first();
        selectNode(tvMaalparm->topLevelItem(0));
    }
}

void TframeMaalparmP::refreshRootTexts(int from)
{
    ClientDataSet* times = m_dtm.cdMaaltidp();
    ScrollPause pause(m_dtm);
    // Starts at the index from, and each matching record is located by id; a node whose record is
    // not found keeps its old text.
    for (int i = from; i < tvMaalparm->topLevelItemCount(); ++i) {
        QTreeWidgetItem* t = tvMaalparm->topLevelItem(i);
        if (times->locate(QStringLiteral("id"), m_mp[t].Maaltid_ID)) fillTimeNode(t);
    }
}

void TframeMaalparmP::hookPosts()
{
    // After a post, only the node whose id matches the posted record is refilled; if no node
    // matches, nothing happens.
    m_dtm.OnMaaltidpAfterPost = [this] {
        if (QTreeWidgetItem* t = timeNodeOf(num(m_dtm.cdMaaltidp(), "id"))) fillTimeNode(t);
    };
    m_dtm.OnMaalparmpAfterPost = [this] {
        if (QTreeWidgetItem* p = parmNodeOf(num(m_dtm.cdMaalparmp(), "id"))) fillParmNode(p);
    };
}

// --- drag and drop --------------------------------------------------------------------------

bool TframeMaalparmP::canDrop(QTreeWidgetItem* dragged, QTreeWidgetItem* target) const
{
    const TMpP* d = node(dragged);
    // For example, a time can be dropped on another time or on empty space, and a parameter can be
    // dropped on a node under a different time; read-only mode refuses every drop.
    if (!d || readOnly()) return false;
    if (dragged == target) return false; // onto itself: nothing to move
    const bool draggedTime = d->Maalparm_ID < 0;
    // Dropping on empty space, where the target is null, is allowed only for a time.
    if (!target) return draggedTime;
    const TMpP* t = node(target);
    if (!t) return false;
    if (draggedTime) return t->Maalparm_ID < 0;
    // A parameter goes to another time; its own time (or a sibling) already has it.
    return timeOf(target) != dragged->parent();
}

void TframeMaalparmP::dropNode(QTreeWidgetItem* dragged, QTreeWidgetItem* target)
{
    // Checked again because the call is deferred and the tree may have changed in the meantime.
    if (!canDrop(dragged, target)) return;
    // Copied by value so the data survives later changes to m_mp.
    const TMpP d = m_mp.value(dragged);
    if (d.Maalparm_ID > 0) {
        QTreeWidgetItem* time = timeOf(target);
        // Moving a parameter into a time that already has its code is refused with a warning.
        if (timeHasCode(time, d.Lsnnr)) {
            Services::prompt().warn(
                text(QStringLiteral("string.kanIkkeSammeMpToGange"),
                     QStringLiteral("Du kan ikke oprette samme måleparameter to gange i samme måletid.")));
            return;
        }
        if (!validateFrame()) return;
        // The server moves the parameter to the end of the target time; the int it returns is
        // handed to addParmAfterPaste with the dragged node.
        const int moved =
            invoke(QStringLiteral("pasteButtomMaalparmp"), {m_mp[time].Maaltid_ID, d.Maalparm_ID, true}).toInt();
        // A pending copy of the moved parameter is cleared.
        if (copyMaalparmp_id == d.Maalparm_ID) {
            copyMaalparmp_id = 0;
            copyLsnnr.clear();
        }
        addParmAfterPaste(time, dragged, moved);
        return;
    }
    if (!validateFrame()) return;
    // With a target, the time is placed before it; with no target, it is appended to the plan by
    // plan id.
    QVariantList a = target ? QVariantList{m_mp[target].Maaltid_ID, d.Maaltid_ID, true}
                            : QVariantList{m_dtm.planid_id(), d.Maaltid_ID, true};
    Hourglass h;
    const int placed =
        m_dtm.shConTrialPlan()
            ->invoke(target ? QStringLiteral("pasteBeforeMaaltidp") : QStringLiteral("pasteButtomMaaltidp"), a)
            .toInt();
    // The plan is flagged as changed before the nodes are reordered and the actions are updated.
    m_dtm.tpChanged = true;
    afterTimeMoved(placed, target, dragged);
    setActionEnabledDisabled();
}

} // namespace fennaro
