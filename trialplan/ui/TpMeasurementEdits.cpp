// The measurement page's commands on times and parameters: add, change, delete, copy, cut
// and paste, each sent to the server and mirrored in the tree.
#include "TpMeasurementPage.h"

#include "ClientDataSet.h"
#include "ExceptProcessor.h"
#include "Field.h"
#include "RemoteErrors.h"
#include "Services.h"
#include "SharedConnection.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "TdtmTrialPlan.h"
#include "TpMeasurementKit.h"
#include "WaitWindow.h"

#include <QPointer>
#include <QScopeGuard>

namespace fennaro {

using dataset::ClientDataSet;
using namespace tpmeasure;

// --- times ------------------------------------------------------------------------------------

namespace {
// Copies the dialog's choices into the current row of times, so the caller must have the row in
// edit or insert state first (addMaaltid calls edit(), keepNewTime calls append()). Each value
// that reads as an empty string is stored as null rather than as an empty text.
void editsNewTimeFields(ClientDataSet* times, const TfrmMaaltidEdit& dlg)
{
    auto set = [times](const char* f, const QVariant& v) {
        // For example, a stage left blank in the dialog gives toString() "" and so writes
        // QVariant(), a null field, not "".
        times->fieldByName(QLatin1String(f)).setValue(v.toString().isEmpty() ? QVariant() : v);
    };
    set("STADIUM1", dlg.stadium1());
    set("STADIUM2", dlg.stadium2());
    set("DATO1", dlg.dato1Date().isValid() ? QVariant(QDateTime(dlg.dato1Date(), QTime(0, 0))) : QVariant());
    set("mtbetnr", dlg.lsnnr());
}
} // namespace

// The server makes the row and returns its id. The page then finds that row, fills it from the
// dialog and appends its node. The filled row is written when the selection moves onto the new
// node, through validateFrame in onCurrentChanged.
void TframeMaalparmP::addMaaltid()
{
    TfrmMaaltidEdit dlg(m_dtm.cdNorm13(), m_dtm.cdNorm08(), this);
    // A cancelled dialog sends nothing and changes nothing.
    if (tpMeasurementExec()(dlg) != QDialog::Accepted) return;
    // The arguments are the plan id and two empty strings. The dialog's values are not sent here;
    // they reach the row only through editsNewTimeFields below.
    QVariantList a{m_dtm.planid_id(), QString(), QString()};
    Hourglass h;
    int id = 0;
    try {
        // Only a lost connection is caught. Any other failure leaves the method before the plan is
        // marked changed or the tree is touched.
        id = m_dtm.shConTrialPlan()->invoke(QStringLiteral("addMaaltidp"), a).toInt();
    } catch (const remote::SocketError&) {
        // The dialog's choices are stored locally before the exception goes on, so they survive
        // the restart.
        keepNewTime(dlg);
        throw; // the one door keeps the changes and restarts
    }
    // The plan is marked changed only after the server has answered with an id.
    m_dtm.tpChanged = true;
    ClientDataSet* times = m_dtm.cdMaaltidp();
    {
        // The handlers stay off while refresh and locate walk the rows, and they come back at the
        // end of this block, before the row is edited.
        ScrollPause pause(m_dtm);
        times->refresh();
        // If the new id is not among the refreshed rows, the last row is edited instead.
        if (!times->locate(QStringLiteral("id"), id)) times->last();
    }
    times->edit();
    editsNewTimeFields(times, dlg);
    // The argument -1 appends the node at the end. The node is built from the row the dataset now
    // stands on.
    QTreeWidgetItem* t = addTimeNode(-1);
    selectNode(t); // the selection change saves the new time
}

// The connection went before the server made the time: what the person chose waits as a new row of
// the plan's times, so it is kept with the other unsent changes, offered at the next sign-in, and the
// time is made (numbered last) when it is stored again.
void TframeMaalparmP::keepNewTime(const TfrmMaaltidEdit& dlg)
{
    ClientDataSet* times = m_dtm.cdMaaltidp();
    // With the times closed, nothing is kept and the exception goes on without a local row.
    if (!times->active()) return;
    // No scroll or post events: they would save the language rows on the connection that is gone.
    const auto before = std::exchange(times->beforeScroll, nullptr);
    const auto after = std::exchange(times->afterScroll, nullptr);
    const auto posted = std::exchange(times->afterPost, nullptr);
    const auto restore = qScopeGuard([&] {
        times->beforeScroll = before;
        times->afterScroll = after;
        times->afterPost = posted;
    });
    // A pending edit is posted first, so append() starts a new row rather than dropping that edit.
    if (times->state() != dataset::DataSetState::Browse) times->post();
    times->append();
    // append() gives an empty row, so the plan id is set here; the dialog's fields follow.
    times->fieldByName(QStringLiteral("planid_id")).setValue(m_dtm.planid_id());
    editsNewTimeFields(times, dlg);
    times->post();
}

// Acts only on a time node, because a node with a positive Maalparm_ID is a parameter. The
// confirmation names the first three characters of the node's text.
void TframeMaalparmP::deleteMaaltid()
{
    QTreeWidgetItem* sel = selectedNode();
    const TMpP* mp = node(sel);
    if (!mp || mp->Maalparm_ID > 0) return;
    if (!Services::prompt().confirm(
            text(QStringLiteral("string.askDeleteMaaltid"), QStringLiteral("Vil du slette måletiden")) +
            QStringLiteral(" ") + sel->text(0).left(3) + QStringLiteral("?")))
        return;
    // The position is read before the node goes, so refreshRootTexts can renumber the nodes from
    // that place on.
    const int index = tvMaalparm->indexOfTopLevelItem(sel);
    invoke(QStringLiteral("deleteMaaltidp"), {mp->Maaltid_ID});
    // A copied time that has just been deleted can no longer be pasted, so the copy is dropped.
    if (copyMaaltidp_id == mp->Maaltid_ID) copyMaaltidp_id = 0;
    {
        ScrollPause pause(m_dtm);
        // Both datasets are re-read, since the time's parameters went with it on the server.
        m_dtm.cdMaaltidp()->refresh();
        m_dtm.cdMaalparmp()->refresh();
    }
    deleteNode(sel);
    refreshRootTexts(index);
    // Deleting the node can move the tree's current item, so the panel and grid are brought to the
    // new current node.
    if (QTreeWidgetItem* c = tvMaalparm->currentItem()) nodeChanged(c);
    setActionEnabledDisabled();
}

void TframeMaalparmP::copyMaaltid()
{
    const TMpP* mp = node(selectedNode());
    if (!mp || mp->Maalparm_ID > 0) return;
    // Only the id is remembered. A null cutMaaltidNode marks this as a copy.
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
    // The node is remembered as well as the id. Paste treats a non-null node as a cut and removes
    // it once the server has placed the time.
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
        // While m_changing is set, onCurrentChanged ignores the tree's current-item signals that
        // deleteNode and the inserts raise. The guard clears it on every way out, the early return
        // included.
        m_changing = true;
        const auto done = qScopeGuard([this] { m_changing = false; });
        times->refresh();
        parms->refresh();
        // If the placed time is not among the refreshed rows, the tree is left as it was and
        // nothing is selected.
        if (!times->locate(QStringLiteral("id"), timeId)) return;
        if (removed) deleteNode(removed);
        // It is set again after deleteNode, so the inserts below run with it on whatever
        // deleteNode left.
        m_changing = true;
        // The index is read after the removal. For example, with the target at 3 and the cut node
        // at 1, the target stands at 2 once the cut node is deleted, and inserting at 2 puts the
        // time just before it.
        t = addTimeNode(before ? tvMaalparm->indexOfTopLevelItem(before) : -1);
        // The filter leaves only this time's parameters, and the loop adds one child node for each
        // of them.
        filterParms(timeId);
        for (parms->first(); !parms->eof(); parms->next())
            addParmNode(t);
        t->setExpanded(true);
    }
    // Renumbering starts from the first node, because both a copy and a move shift the codes of
    // the nodes around them.
    refreshRootTexts(0);
    // Selection and nodeChanged run after the pause has ended, so the scroll handlers are back on.
    selectNode(t);
    nodeChanged(t);
}

void TframeMaalparmP::pasteMaaltid()
{
    QTreeWidgetItem* target = selectedNode();
    const TMpP* mp = node(target);
    // A paste needs a time as its target and a time copied or cut before.
    if (!mp || mp->Maalparm_ID > 0 || copyMaaltidp_id <= 0) return;
    const bool cut = cutMaaltidNode != nullptr;
    // A time cut and pasted before itself returns here without calling the server.
    if (cut && cutMaaltidNode == target) return; // before itself: nothing moves
    // The arguments are the target time, the source time and whether it is a move. The server
    // answers with the id of the time it placed.
    QVariantList a{mp->Maaltid_ID, copyMaaltidp_id, cut};
    Hourglass h;
    const int placed = m_dtm.shConTrialPlan()->invoke(QStringLiteral("pasteBeforeMaaltidp"), a).toInt();
    m_dtm.tpChanged = true;
    // The cut node is taken before afterTimeMoved deletes it. The clipboard is emptied only after
    // a cut, so a copied time can be pasted again.
    QTreeWidgetItem* removed = cut ? cutMaaltidNode : nullptr;
    if (cut) copyMaaltidp_id = 0;
    afterTimeMoved(placed, target, removed);
    cutMaaltidNode = nullptr;
    setActionEnabledDisabled();
}

void TframeMaalparmP::pasteButtomMaaltid()
{
    QTreeWidgetItem* sel = selectedNode();
    const TMpP* mp = node(sel);
    // Unlike pasteMaaltid this also works with nothing selected; only a selected parameter stops
    // it. The server gets the plan id rather than a target time.
    if ((mp && mp->Maalparm_ID > 0) || copyMaaltidp_id <= 0) return;
    const bool cut = cutMaaltidNode != nullptr;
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
    // makePicker reuses this page's picker when one is open. editmp false puts it in adding mode.
    TfrmNorm07& p = makePicker();
    p.editmp = false;
    p.setWindowTitle(text(QStringLiteral("string.addMaalparmCaption"), QStringLiteral("Tilføje måleparametre")));
    p.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // Shown non-modal, so this returns at once while the picker stays open.
    showPicker()(p, false);
}

bool TframeMaalparmP::addMaalparmFromNorm07(const QString& lsnnr, const QString& niveau)
{
    // Only into a time of the plan the page shows now: a picker left open over a change of plan
    // must not add to the plan that was left.
    QTreeWidgetItem* time = timeOf(selectedNode());
    // The time's id is read from the node, and the dataset must still hold that id under the shown
    // plan.
    const int timeId = time ? m_mp[time].Maaltid_ID : 0;
    ClientDataSet* times = m_dtm.cdMaaltidp();
    const QVariant timesPlan =
        time && times->active() ? times->lookup(QStringLiteral("id"), timeId, QStringLiteral("planid_id")) : QVariant();
    // The paste is refused when there is no time, when the page was built for another plan than
    // the one loaded, or when the time's row is missing or belongs to another plan.
    if (!time || lastplanid_id != m_dtm.planid_id() || timesPlan.isNull() || timesPlan.toInt() != m_dtm.planid_id()) {
        Services::prompt().warn(text(QStringLiteral("string.vaelgMaaltid"),
                                     QStringLiteral("Vælg den måletid i den aktuelle plan, som måleparameteren skal "
                                                    "tilføjes.")));
        return false;
    }
    // A code already present under this time is refused before the server is asked.
    if (timeHasCode(time, lsnnr)) {
        Services::prompt().warn(
            text(QStringLiteral("string.kanIkkeSammeMpToGange"),
                 QStringLiteral("Du kan ikke oprette samme måleparameter to gange i samme måletid.")));
        return false;
    }
    QVariantList a{timeId, niveau, lsnnr};
    Hourglass h;
    // The server returns the new parameter's id, which addParmAfterPaste uses to find the row.
    const int id = m_dtm.shConTrialPlan()->invoke(QStringLiteral("addMaalparmP"), a).toInt();
    m_dtm.tpChanged = true;
    addParmAfterPaste(time, nullptr, id);
    if (QTreeWidgetItem* p = parmNodeOf(id)) selectNode(p);
    return true;
}

// The parameter the server made under the time, as a node under it: found by the id the server gave,
// never as the time's last row, which may be another person's parameter made at the same moment.
void TframeMaalparmP::addParmAfterPaste(QTreeWidgetItem* time, QTreeWidgetItem* removed, int parmId)
{
    ClientDataSet* parms = m_dtm.cdMaalparmp();
    const int timeId = m_mp[time].Maaltid_ID;
    QTreeWidgetItem* p = nullptr;
    {
        ScrollPause pause(m_dtm);
        m_changing = true;
        const auto done = qScopeGuard([this] { m_changing = false; });
        parms->refresh();
        filterParms(timeId);
        // The row is located before the cut node is removed. An id of zero or below, or one not
        // found, adds no node.
        const bool found = parmId > 0 && parms->locate(QStringLiteral("id"), parmId);
        if (removed) deleteNode(removed);
        // It is set again after deleteNode, as in afterTimeMoved.
        m_changing = true;
        if (found) p = addParmNode(time);
        time->setExpanded(true);
    }
    // Selection and nodeChanged run only when a node was made, and only after the pause has ended.
    if (p) {
        selectNode(p);
        nodeChanged(p);
    }
}

void TframeMaalparmP::changeMaalparm()
{
    QTreeWidgetItem* sel = selectedNode();
    const TMpP* mp = node(sel);
    if (!mp || mp->Maalparm_ID <= 0) return;
    // An open non-modal picker is closed. makePicker then hands back that same object to be run
    // modally.
    if (TfrmNorm07* open = picker()) open->close();
    // The QPointer turns null if the picker is deleted while exec() runs, and that is checked
    // before its choice is read.
    QPointer<TfrmNorm07> p = &makePicker();
    p->editmp = true;
    // The level comes from the dataset's current row, which nodeChanged placed on the selected
    // parameter.
    p->selectedniveau = str(m_dtm.cdMaalparmp(), "NIVEAU");
    p->selectedlsnnr = mp->Lsnnr;
    p->setWindowTitle(text(QStringLiteral("string.editMaalparmCaption"), QStringLiteral("Ret måleparameter")));
    if (showPicker()(*p, true) != QDialog::Accepted || !p) return;
    const QString chosen = p->selectedlsnnr;
    // An empty choice or the code already held is not written.
    if (chosen.isEmpty() || chosen == mp->Lsnnr) return;
    if (timeHasCode(timeOf(sel), chosen)) {
        Services::prompt().warn(tpText(p->objectName(), QStringLiteral("string.kanIkkeAndreSammeMpToGange"),
                                       text(QStringLiteral("string.kanIkkeAndreSammeMpToGange"),
                                            QStringLiteral("Du kan ikke ændre til en måleparameter, som findes i "
                                                           "forvejen i samme måletid."))));
        return;
    }
    ClientDataSet* parms = m_dtm.cdMaalparmp();
    // The row is located by id before it is edited. If it is gone, nothing is written.
    if (!parms->locate(QStringLiteral("id"), mp->Maalparm_ID)) return;
    parms->edit();
    parms->fieldByName(QStringLiteral("LSNNR")).setValue(chosen);
    // The node's texts are refilled only if the server stored the change.
    if (dtmCommon->updateDataset(parms)) fillParmNode(sel);
}

void TframeMaalparmP::deleteMaalparm()
{
    QTreeWidgetItem* sel = selectedNode();
    const TMpP* mp = node(sel);
    if (!mp || mp->Maalparm_ID <= 0) return;
    if (!Services::prompt().confirm(
            text(QStringLiteral("string.askDeleteMaalparm"), QStringLiteral("Vil du slette måleparameteren")) +
            QStringLiteral(" ") + sel->text(0) + QStringLiteral("?")))
        return;
    const int id = mp->Maalparm_ID;
    invoke(QStringLiteral("deleteMaalparmP"), {id});
    // A copied parameter that has just been deleted can no longer be pasted, so the copy and its
    // code are dropped.
    if (copyMaalparmp_id == id) {
        copyMaalparmp_id = 0;
        copyLsnnr.clear();
    }
    // The parent time is taken before the node goes, so it can be selected afterwards.
    QTreeWidgetItem* time = timeOf(sel);
    deleteNode(sel);
    {
        ScrollPause pause(m_dtm);
        m_dtm.cdMaalparmp()->refresh();
    }
    selectNode(time);
    nodeChanged(time);
}

void TframeMaalparmP::copyMaalparm()
{
    const TMpP* mp = node(selectedNode());
    if (!mp || mp->Maalparm_ID <= 0) return;
    copyMaalparmp_id = mp->Maalparm_ID;
    // The code is kept so a paste can check for a duplicate without reading the source row.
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
    // With a parameter selected, the paste goes into that parameter's time.
    QTreeWidgetItem* time = timeOf(selectedNode());
    if (!time || copyMaalparmp_id <= 0) return;
    if (timeHasCode(time, copyLsnnr)) {
        Services::prompt().warn(
            text(QStringLiteral("string.kanIkkeSammeMpToGange"),
                 QStringLiteral("Du kan ikke oprette samme måleparameter to gange i samme måletid.")));
        return;
    }
    const bool cut = cutMaalparmNode != nullptr;
    // The server appends the parameter at the end of the target time and returns its new id.
    const int pasted =
        invoke(QStringLiteral("pasteButtomMaalparmp"), {m_mp[time].Maaltid_ID, copyMaalparmp_id, cut}).toInt();
    QTreeWidgetItem* removed = cut ? cutMaalparmNode : nullptr;
    // After a cut the clipboard is emptied. A copy stays and can be pasted into other times.
    if (cut) {
        copyMaalparmp_id = 0;
        copyLsnnr.clear();
        cutMaalparmNode = nullptr;
    }
    addParmAfterPaste(time, removed, pasted);
    setActionEnabledDisabled();
}

} // namespace fennaro
