// The measurement page's commands on times and parameters, and their questions.

#include "MaalparmFrame.h"
#include "TypedDate.h"

#include "ClientDataSetModel.h"
#include "DataGrid.h"
#include "ExceptProcessor.h"
#include "GridCopy.h"
#include "LookupHandler.h"
#include "MaalparmFrameParts.h"
#include "MainWindow.h"
#include "NodeDataHandler.h"
#include "NotatDialog.h"
#include "RegisterCommands.h"
#include "RegisterDialogs.h"
#include "ReportsFacade.h"
#include "Services.h"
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

// --- routing -----------------------------------------------------------------------------------------

bool TframeMaalparm::runCommand(const QString& n)
{
    // Each known action name runs its handler and returns true, whether or not the handler changed
    // anything. An unknown name returns false, so the caller can route it elsewhere. The lambda
    // compares against Latin-1 literals, so no QString is built for each test.
    auto is = [&n](const char* c) { return n == QLatin1String(c); };
    if (is("acAddMaaltid"))
        addMaaltid();
    else if (is("acChangeMaaltid"))
        changeMaaltid();
    else if (is("acDeleteMaaltid"))
        deleteMaaltid();
    else if (is("acAdd"))
        addMaalparm();
    else if (is("acChangeMaalparm"))
        changeMaalparm();
    else if (is("acDelete"))
        deleteMaalparm();
    else if (is("acCopy"))
        copyMaalparm();
    else if (is("acPaste")) {
        // Paste only offers the popup of paste variants at the mouse position. The variants come
        // back as acPasteMpExlsMaalinger (false, false), acPasteMpInclMaalinger (true, false) and
        // acAddAsNewMp (true, true). If the host has no such popup, nothing happens.
        if (QMenu* m = host()->popupMenu(QStringLiteral("popPasteMp"))) m->popup(QCursor::pos());
    } else if (is("acPasteMpExlsMaalinger"))
        pasteMaalparm(false, false);
    else if (is("acPasteMpInclMaalinger"))
        pasteMaalparm(true, false);
    else if (is("acAddAsNewMp"))
        pasteMaalparm(true, true);
    else if (is("acAddMaalinger"))
        doCreateMaaling();
    else if (is("acAcceptMaalinger")) {
        // The box is checked with its signals live before approve(true) runs. approve then sets it
        // again under a signal blocker, and sets it back if saving the shown values fails.
        chGodkendt->setChecked(true);
        approve(true);
    } else if (is("acNulstilMaalinger"))
        NullstilMp(false);
    else if (is("acChangeNiveau"))
        changeNiveau();
    else if (is("acCopyAllMaalinger"))
        copyMaalingerInGrid(maalparm::TCopyType::All);
    else if (is("acCopyAllMaalingerEqualLed"))
        copyMaalingerInGrid(maalparm::TCopyType::Led);
    else if (is("acCopyAllMaalingerEqualGent"))
        copyMaalingerInGrid(maalparm::TCopyType::Gent);
    else if (is("acEditLedfra")) {
        // Only the flag and the action's check mark change. Both grids' viewports are repainted so
        // that every cell is drawn again under the new setting.
        EditLedfra = !EditLedfra;
        if (QAction* a = host()->action(QStringLiteral("acEditLedfra"))) a->setChecked(EditLedfra);
        for (TDBGrid* g : {grParcmaal, grLedmaal})
            g->viewport()->update();
    } else if (is("acPasteMaalingerFromClipboard"))
        pasteMaalingerToGrid();
    else if (is("acMarkOutlier"))
        markOutlier();
    else if (is("acSkiftMellemTraeOgGrid"))
        ToggleFocus();
    else if (is("acCopyClipboard"))
        QGuiApplication::clipboard()->setText(clipboardText());
    else if (is("acPrint"))
        ReportsFacade()->PrintMaaleparameter(kardexId(), getPrintParm());
    else
        return false;
    return true;
}

// Gives the visible current grid as text; with no grid, or a hidden one, the text is empty.
QString TframeMaalparm::clipboardText()
{
    TDBGrid* g = actualGrid();
    if (!g || !g->isVisible()) return QString();
    // The static_cast relies on the grid's source model being a ClientDataSetModel.
    auto* m = static_cast<dataset::ClientDataSetModel*>(g->sourceModel());
    // The columns as the grid shows them, with the stored values (a date parameter's day number).
    return gridCopyText(*g, m->rowCount(), [m](int r, int c) {
        // A column with no field behind it gives an empty cell rather than failing.
        const dataset::Field* f = m->fieldAt(c);
        return f ? storedText(*m->dataSet(), r, *f) : QString();
    });
}

// A parameter node prints by its parameter id, and a time node (Maalparm_ID 0 or less) by its time
// id. For example, Maalparm_ID 0 with Maaltid_ID 12 gives "maaltid_id=12". With no node selected
// the string is empty.
QString TframeMaalparm::getPrintParm()
{
    const TMp* mp = nodeMp(selectedNode());
    if (!mp) return QString();
    return mp->Maalparm_ID > 0 ? QStringLiteral("maalparm_id=%1").arg(mp->Maalparm_ID)
                               : QStringLiteral("maaltid_id=%1").arg(mp->Maaltid_ID);
}

// --- times -------------------------------------------------------------------------------------------

void TframeMaalparm::addMaaltid()
{
    ClientDataSet* t = m_dtm->cdMaaltid();
    // Pending changes to the times are saved first; if that fails, the dialog is not opened.
    if (!m_dtm->updateDataset(t)) return;
    TfrmMaaltidEdit dlg(m_dtm->cdNorm13(), m_dtm->cdNorm08(), this);
    if (runDialog(&dlg) != QDialog::Accepted) return;
    // The new time is a row of the dataset, so what the dialog took is kept at a lost connection; the
    // server gives it its code.
    t->append();
    t->fieldByName(QStringLiteral("kardex_id")).setValue(kardexId());
    t->fieldByName(QStringLiteral("stadium1")).setValue(dlg.stadium1());
    t->fieldByName(QStringLiteral("stadium2")).setValue(dlg.stadium2());
    const QDate d = dlg.dato1Date();
    t->fieldByName(QStringLiteral("dato1")).setValue(d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant());
    t->fieldByName(QStringLiteral("mtbetnr")).setValue(dlg.lsnnr().isEmpty() ? QVariant() : QVariant(dlg.lsnnr()));
    t->post();
    // Either a failed save or changes still pending after it count as refused. When the pending
    // change was given up (changeCount 0), refresh drops the row so the dataset shows only what is
    // stored.
    if (!m_dtm->updateDataset(t) || t->changeCount() > 0) {
        // Refused: the reconcile dialog said why; a new row given up there is gone.
        if (t->changeCount() == 0) t->refresh();
        return;
    }
    // The server's id is read before refresh, because the re-read rows are searched for it again
    // with locateTime.
    const int id = t->fieldByName(QStringLiteral("id")).asInteger();
    t->refresh();
    // An id of 0 or less, or an id not found after the re-read, means no time was made, and no
    // node is added.
    if (id <= 0 || !locateTime(id)) {
        Services::prompt().error(msg(QStringLiteral("string.fejlKvOpretMt"),
                                     QStringLiteral("Der opstod en fejl på KV, da du ville oprette en ny måletid.")));
        return;
    }
    // The new time becomes a top-level node. m_mps maps each node to its TMp, which is filled from
    // the dataset's current row.
    auto* root = new QTreeWidgetItem(tvMaalparm);
    auto mp = std::make_shared<TMp>();
    maalparm::fillMaaltid(*mp, *t);
    m_mps.insert(root, mp);
    fillNode(root);
    // With at least one time in the tree, the show-all box can be used.
    chShowAllMaalparm->setEnabled(true);
    enableMpActions();
}

void TframeMaalparm::changeMaaltid()
{
    QTreeWidgetItem* node = selectedNode();
    const TMp* mp = nodeMp(node);
    // Only a time node qualifies; a parameter node (Maalparm_ID > 0) and no selection both leave
    // at once.
    if (!mp || mp->Maalparm_ID > 0) return;
    ClientDataSet* t = m_dtm->cdMaaltid();
    if (!m_dtm->updateDataset(t) || !locateTime(mp->Maaltid_ID)) return;
    TfrmMaaltidEdit dlg(m_dtm->cdNorm13(), m_dtm->cdNorm08(), this);
    dlg.setStadium1(fstr(t, "stadium1"));
    dlg.setStadium2(fstr(t, "stadium2"));
    dlg.setLsnnr(fstr(t, "mtbetnr"));
    const Field& d1 = t->fieldByName(QStringLiteral("dato1"));
    // The stored date-time is shown as the dialog's typed date text; a null date shows as empty.
    dlg.setDato1(d1.isNull() ? QString() : dataset::typedDateText(d1.asDateTime().date()));
    if (runDialog(&dlg) != QDialog::Accepted) return;
    t->edit();
    t->fieldByName(QStringLiteral("stadium1")).setValue(dlg.stadium1());
    t->fieldByName(QStringLiteral("stadium2")).setValue(dlg.stadium2());
    t->fieldByName(QStringLiteral("mtbetnr")).setValue(dlg.lsnnr().isEmpty() ? QVariant() : QVariant(dlg.lsnnr()));
    const QDate d = dlg.dato1Date();
    t->fieldByName(QStringLiteral("dato1")).setValue(d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant());
    t->post();
    // Whatever the save returns, the rows are re-read and the node is drawn from what the dataset
    // then holds.
    m_dtm->updateDataset(t);
    t->refresh();
    fillNode(node);
}

void TframeMaalparm::deleteMaaltid()
{
    QTreeWidgetItem* node = selectedNode();
    const TMp* mp = nodeMp(node);
    // A time can be deleted only when no parameters hang under it.
    if (!mp || mp->Maalparm_ID > 0 || node->childCount() > 0) return;
    if (!Services::prompt().confirm(
            msg(QStringLiteral("string.askDeleteMt"), QStringLiteral("Vil du slette måletiden")) + u' ' +
            node->text(0) + QStringLiteral(" ?.")))
        return;
    // WaitCursor keeps the busy cursor for the rest of the method and restores it on every return.
    WaitCursor wait;
    ClientDataSet* t = m_dtm->cdMaaltid();
    // The row must be current before deleteRecord; if the time is not found, nothing is deleted.
    if (!locateTime(mp->Maaltid_ID)) return;
    t->deleteRecord();
    // The node goes only when the server agreed; a refused delete brings the row back.
    if (!m_dtm->updateDataset(t)) {
        t->cancelUpdates();
        return;
    }
    // The time before it, else the one after: a time, not the last parameter of the time above.
    const int at = tvMaalparm->indexOfTopLevelItem(node);
    // For example, with times at 0, 1 and 2, deleting 1 selects 0, and deleting 0 selects the old
    // 1. Deleting the only time gives null.
    QTreeWidgetItem* next = at > 0 ? tvMaalparm->topLevelItem(at - 1) : tvMaalparm->topLevelItem(at + 1);
    // The node leaves m_mps, the last-selected pointer and the saved selection before it is freed,
    // so none of them keeps a dangling pointer.
    m_mps.remove(node);
    if (m_lastSelected == node) m_lastSelected = nullptr;
    m_lastSelection.removeAll(node);
    // m_building stays true only while the item is destroyed, which can move the tree's current
    // item and fire selection signals.
    m_building = true;
    delete node;
    m_building = false;
    // Setting the current item drives the page through the tree's selection; with no node left,
    // selectionChange is called directly.
    if (next)
        tvMaalparm->setCurrentItem(next);
    else
        selectionChange();
}

// --- parameters --------------------------------------------------------------------------------------

void TframeMaalparm::addMaalparm()
{
    QTreeWidgetItem* node = selectedNode();
    // Any selected node will do; the picker is told the time that the node belongs to.
    if (!node) return;
    if (!m_dtm->updateDataset(m_dtm->cdMaalparm())) return;
    TNorm07Source src{m_dtm->cdNorm07(), m_dtm->hostaar(), false};
    TfrmNorm07 picker(src, this, this);
    picker.setMaaltid(timeItem(node)->text(0));
    // The dialog's result is not read here; the frame is given to the picker as well as being its
    // parent.
    runDialog(&picker);
}

QTreeWidgetItem* TframeMaalparm::addParmItem(int id, QTreeWidgetItem* selected)
{
    // The item always goes under the selection's time, whether the selection is the time itself or
    // a parameter in it.
    QTreeWidgetItem* time = timeItem(selected);
    auto* item = new QTreeWidgetItem(time);
    auto mp = std::make_shared<TMp>();
    mp->Maalparm_ID = id;
    // The TMp holds at least the id; it is filled from the row and drawn only when the row is
    // found.
    m_mps.insert(item, mp);
    if (locateParm(id)) {
        maalparm::fillMaalparm(*mp, *m_dtm->cdMaalparm());
        fillNode(item);
    }
    // The time is expanded only when the new item was added from the time node and all parameters
    // are shown.
    if (selected == time && chShowAllMaalparm->isChecked()) time->setExpanded(true);
    return item;
}

bool TframeMaalparm::addMaalparmNode(const QString& lsnnr, const QString& niveau)
{
    QTreeWidgetItem* node = selectedNode();
    const TMp* mp = nodeMp(node);
    if (!mp) return false;
    // The code is checked against what is stored for the time, not only against the tree.
    if (codesInTimeStored(node).contains(lsnnr)) {
        Services::prompt().inform(
            msg(QStringLiteral("string.kanIkkeSammeMpToGange"),
                QStringLiteral("Du kan ikke oprette samme måleparameter to gange i samme måletid.")));
        return false;
    }
    ClientDataSet* p = m_dtm->cdMaalparm();
    // The parameter dataset is brought to browse mode and saved before the server call adds a row
    // behind it.
    p->checkBrowseMode();
    m_dtm->updateDataset(p);
    // The last slot of args is written by the server call: it brings back the new parameter's id,
    // or a negative value on failure.
    QVariantList args{mp->Maaltid_ID, lsnnr, niveau, 0};
    m_dtm->shConTovelund()->invoke(QStringLiteral("AddMaalparm"), args);
    const int id = args.value(3).toInt();
    p->refresh();
    if (id < 0) {
        Services::prompt().error(
            msg(QStringLiteral("string.fejlKvOpretMp"),
                QStringLiteral("Der opstod en fejl på KV, da du ville oprette en ny måleparameter.")));
        return false;
    }
    addParmItem(id, node);
    enableMpActions();
    return true;
}

void TframeMaalparm::changeMaalparm()
{
    QTreeWidgetItem* node = selectedNode();
    const TMp* mp = nodeMp(node);
    // Only parameter nodes can be changed; time nodes and no selection leave at once.
    if (!mp || mp->Maalparm_ID <= 0) return;
    if (!m_dtm->updateDataset(m_dtm->cdMaalparm())) return;
    TNorm07Source src{m_dtm->cdNorm07(), m_dtm->hostaar(), false};
    TfrmNorm07 picker(src, this, this);
    picker.editmp = true;
    // The picker opens on the current level and code, in edit mode.
    picker.selectedniveau = QString(mp->Niveau);
    picker.selectedlsnnr = mp->Lsnnr;
    picker.setMaaltid(timeItem(node)->text(0));
    if (runDialog(&picker) != QDialog::Accepted) return;
    if (codesInTimeStored(node).contains(picker.selectedlsnnr)) {
        Services::prompt().inform(getTranslation(QStringLiteral("frmNorm07"),
                                                 QStringLiteral("string.kanIkkeAndreSammeMpToGange"),
                                                 QStringLiteral("Du kan ikke ændre til en måleparameter, som findes i "
                                                                "forvejen i samme måletid.")));
        return;
    }
    if (!locateParm(mp->Maalparm_ID)) return;
    ClientDataSet* p = m_dtm->cdMaalparm();
    p->edit();
    // Only the code is written here; a level change goes through changeNiveau.
    p->fieldByName(QStringLiteral("LSNNR")).setValue(picker.selectedlsnnr);
    p->post();
    fillNode(node);
    selectionChange();
}

void TframeMaalparm::deleteMaalparm()
{
    QTreeWidgetItem* node = selectedNode();
    const TMp* mp = nodeMp(node);
    if (!mp || mp->Maalparm_ID <= 0) return;
    if (!Services::prompt().confirm(
            msg(QStringLiteral("string.askDeleteMp"), QStringLiteral("Vil du slette måleparametren")) + u' ' +
            node->text(0) + QStringLiteral(" ?.")))
        return;
    // The registry is cleared before the row goes.
    clearRegistry();
    ClientDataSet* p = m_dtm->cdMaalparm();
    if (!locateParm(mp->Maalparm_ID)) return;
    const auto bp = p->beforePost, ap = p->afterPost;
    p->deleteRecord();
    // When the server refuses, cancelUpdates brings the row back, and selectionChange rebuilds the
    // page that clearRegistry emptied.
    if (!m_dtm->updateDataset(p)) {
        p->cancelUpdates();
        selectionChange();
        return;
    }
    // removeNode takes the node out and gives the node to select next, or null.
    QTreeWidgetItem* next = removeNode(node);
    if (next)
        tvMaalparm->setCurrentItem(next);
    else
        selectionChange();
    enableMpActions();
}

void TframeMaalparm::changeNiveau()
{
    QTreeWidgetItem* node = selectedNode();
    auto mp = m_mps.value(node);
    if (!mp || mp->Maalparm_ID <= 0) return;
    TdlChangeNiveau dlg(this);
    dlg.setNiveau(mp->Niveau);
    // A cancelled dialog, or the same level as before, changes nothing.
    if (runDialog(&dlg) != QDialog::Accepted || dlg.niveau() == mp->Niveau) return;
    if (!locateParm(mp->Maalparm_ID)) return;
    ClientDataSet* p = m_dtm->cdMaalparm();
    // MAALFLAD is made optional so that the post is not refused for an empty MAALFLAD while only
    // the level changes.
    p->fieldByName(QStringLiteral("MAALFLAD")).setRequired(false);
    p->edit();
    p->fieldByName(QStringLiteral("NIVEAU")).setValue(maalparm::levelText(dlg.niveau()));
    p->post();
    mp->Niveau = dlg.niveau();
    fillNode(node);
    selectionChange();
}

void TframeMaalparm::copyMaalparm()
{
    const TMp* mp = nodeMp(selectedNode());
    if (!mp || mp->Maalparm_ID <= 0) return;
    // By id: the copy does not follow a node that is deleted later.
    m_copyMpId = mp->Maalparm_ID;
    // m_copyMp is a value copy: it keeps the code and level even after the source node is freed.
    m_copyMp = *mp;
    enableMpActions();
}

void TframeMaalparm::pasteMaalparm(bool inclMaalinger, bool asNew)
{
    QTreeWidgetItem* node = selectedNode();
    const TMp* mp = nodeMp(node);
    // The source must still be in the tree; after it is deleted, paste does nothing.
    if (!mp || m_copyMpId <= 0 || !itemOfParm(m_copyMpId)) return;
    // Only a new parameter can collide with a code already in the time; pasting into an existing
    // parameter keeps that parameter's code.
    if (asNew && codesInTimeStored(node).contains(m_copyMp.Lsnnr)) {
        // Another person added the code to this time since the tree was read.
        Services::prompt().inform(
            msg(QStringLiteral("string.kanIkkeSammeMpToGange"),
                QStringLiteral("Du kan ikke oprette samme måleparameter to gange i samme måletid.")));
        return;
    }
    WaitCursor wait;
    QTreeWidgetItem* target = node;
    int targetId = mp->Maalparm_ID;
    clearRegistry();
    if (asNew) {
        // The new parameter takes the copied code and level in the selected node's time. As in
        // addMaalparmNode, the fourth slot brings back its id.
        QVariantList args{mp->Maaltid_ID, m_copyMp.Lsnnr, maalparm::levelText(m_copyMp.Niveau), 0};
        m_dtm->shConTovelund()->invoke(QStringLiteral("AddMaalparm"), args);
        targetId = args.value(3).toInt();
        if (targetId < 0) {
            Services::prompt().error(msg(QStringLiteral("string.fejlKvOpretMp"),
                                         QStringLiteral("Der opstod en fejl på KV, da du ville oprette en ny "
                                                        "måleparameter.")));
            return;
        }
        m_dtm->shConTovelund()->call(QStringLiteral("copyMaalparm"), {m_copyMpId, targetId, inclMaalinger});
        m_dtm->cdMaalparm()->refresh();
        target = addParmItem(targetId, node);
    } else {
        // A time node as target (id 0 or less), or pasting a parameter onto itself, does nothing.
        if (targetId <= 0 || targetId == m_copyMpId) return;
        m_dtm->shConTovelund()->call(QStringLiteral("copyMaalparm"), {m_copyMpId, targetId, inclMaalinger});
        m_dtm->cdMaalparm()->refresh();
    }
    fillNode(target);
    selectItems({target});
}

// --- measuring ---------------------------------------------------------------------------------------

bool TframeMaalparm::doCreateMaaling()
{
    // The flag is reset on each call, so ikkeUdfoertClicked reads only this call's outcome.
    m_activationRefused = false;
    QTreeWidgetItem* node = selectedNode();
    const TMp* mp = nodeMp(node);
    if (readOnly() || !mp) return false;
    // Asked before the dialog: while it is up, and until the window is active again, nothing has the focus.
    const bool fromTree = tvMaalparm->hasFocus();
    // The trial's design must be approved ("Ja") before any parameter is activated.
    if (fstr(m_dtm->cdKardex(), "DES_GODK") != u"Ja") {
        Services::prompt().inform(msg(QStringLiteral("string.designSkalVaereGodkendt"),
                                      QStringLiteral("Du kan ikke begynde registrering på måleparametre for forsøgets "
                                                     "design er godkendt.")));
        return false;
    }
    // Time nodes are skipped, and so are parameters already carried out with a non-zero status.
    if (mp->Maalparm_ID <= 0 || (mp->MP_Status != 0 && mp->Udfoert)) return false;
    // Values typed into the grid are saved before the registry is rebuilt below.
    if (!validatePageData()) return false;
    const QList<QTreeWidgetItem*> sel = selectedNodes();
    // With several nodes selected, all of them must agree with what the current parameter shows.
    // If they do not, EAbortWithUserMessage ends the command with the message.
    if (sel.size() > 1 && locateParm(mp->Maalparm_ID)) {
        ClientDataSet* d = m_dtm->cdMaalparm();
        maalparm::TShownParm shown;
        shown.mpStatus = mp->MP_Status;
        shown.maalFlad = d->fieldByName(QStringLiteral("MAALFLAD")).value();
        shown.udfoert = mp->Udfoert;
        shown.mpOk = mp->MpOK;
        shown.indsendtDato = d->fieldByName(QStringLiteral("IndsendtDato")).value();
        shown.stdFlad = mp->StdFlad;
        QList<const TMp*> s;
        for (QTreeWidgetItem* it : sel)
            s << nodeMp(it);
        if (!maalparm::multiSelectionKeeps(s, m_valgtNiveau, shown, true))
            throw EAbortWithUserMessage(msg(QStringLiteral("string.informKanIkkeUdfoereMultiSelect"),
                                            QStringLiteral("De udvalgte måletider og -parametre skal angives "
                                                           "forskelligt, kan derfor ikke udføre operationen")));
    }
    // The current parameter's row is made current again, because the dialog below reads its stored
    // fields.
    locateParm(mp->Maalparm_ID);
    TfrmMpData dlg(m_dtm->cdNorm08(), this);
    dlg.setIndsendtDatoVisible(m_dtm->cdMaalparm()->fieldByName(QStringLiteral("IndsendtDatoOn")).asBoolean());
    dlg.mpname = node->text(0) +
                 (sel.size() > 1 ? u' ' + msg(QStringLiteral("string.MedFlere"), QStringLiteral("m.fl.")) : QString());
    // The MAALFLAD input is offered only when the parameter has a StdFlad of 0 or more.
    dlg.getmaalflad = mp->StdFlad >= 0;
    // A date and stage the parameter already holds are shown and kept; otherwise the date last confirmed here.
    ClientDataSet* cur = m_dtm->cdMaalparm();
    const QDate stored = cur->fieldByName(QStringLiteral("DATO")).isNull()
                             ? QDate()
                             : cur->fieldByName(QStringLiteral("DATO")).asDateTime().date();
    // For example, a null DATO after an earlier confirmed activation uses that date. On the first
    // activation since the frame was made, the date is today's, from Services::clock.
    dlg.regdato = stored.isValid() ? stored : m_useDefaultRegDato ? m_defaultRegDato : Services::clock().now().date();
    dlg.regstadiumShown = cur->fieldByName(QStringLiteral("STADIUM")).asString();
    dlg.maalfladShown = cur->fieldByName(QStringLiteral("MAALFLAD")).value();
    if (runDialog(&dlg) != QDialog::Accepted) return false;
    WaitCursor wait;
    clearRegistry();
    bool notDone = false;
    bool allStored = true;
    // Each selected parameter is stored in turn. At the first one not stored as the dialog said,
    // the loop stops: rows already handled keep their stored state and their value rows.
    for (QTreeWidgetItem* it : sel) {
        auto m = m_mps.value(it);
        if (!m || m->Maalparm_ID <= 0) continue;
        ClientDataSet* p = m_dtm->cdMaalparm();
        // The row as the person saw it, not re-read: what another person stored meanwhile (an
        // activation, a date) meets the reconcile dialog when the row is saved.
        if (!locateParm(m->Maalparm_ID)) continue;
        p->edit();
        if (dlg.IndDatoDefined())
            p->fieldByName(QStringLiteral("IndsendtDato")).setValue(QDateTime(dlg.IndDato(), QTime(0, 0)));
        // "Not carried out" approves the row without values and makes MAALFLAD optional, since
        // none is given.
        if (dlg.udfoert() == u"Nej") {
            notDone = true;
            p->fieldByName(QStringLiteral("UDFOERT")).setValue(QStringLiteral("Nej"));
            p->fieldByName(QStringLiteral("MAALFLAD")).setRequired(false);
            p->fieldByName(QStringLiteral("MP_OK")).setValue(QStringLiteral("Ja"));
        } else {
            p->fieldByName(QStringLiteral("DATO")).setValue(QDateTime(dlg.regdato, QTime(0, 0)));
            p->fieldByName(QStringLiteral("STADIUM")).setValue(dlg.regstadium());
            if (dlg.getmaalflad) p->fieldByName(QStringLiteral("MAALFLAD")).setValue(dlg.maalflad());
            p->fieldByName(QStringLiteral("UDFOERT")).setValue(QStringLiteral("Ja"));
        }
        // A submission date counts as approval only when the row has IndsendtDatoOn set.
        if (!p->fieldByName(QStringLiteral("IndsendtDato")).isNull() &&
            p->fieldByName(QStringLiteral("IndsendtDatoOn")).asBoolean())
            p->fieldByName(QStringLiteral("MP_OK")).setValue(QStringLiteral("Ja"));
        p->post(); // saved at once (the dataset saves itself after each post)
        // Stored as the dialog said, or left in the reconcile dialog (kept, given up for what the other
        // person stored): value rows only for a row stored as this person activated it.
        const bool asSaid =
            locateParm(m->Maalparm_ID) && p->fieldByName(QStringLiteral("UDFOERT")).asString() == dlg.udfoert() &&
            (dlg.udfoert() == u"Nej" || (!p->fieldByName(QStringLiteral("DATO")).isNull() &&
                                         p->fieldByName(QStringLiteral("DATO")).asDateTime().date() == dlg.regdato));
        // Changes still pending after the post mean that the save was held back for reconciling.
        if (p->changeCount() > 0 || !asSaid) {
            allStored = false;
            break;
        }
        // Value rows are created on the server only for rows marked as carried out, at the
        // parameter's level number.
        if (dlg.udfoert() != u"Nej")
            m_dtm->shConTovelund()->call(QStringLiteral("CreateMaalinger"),
                                         {kardexId(), m->Maalparm_ID, maalparm::levelNumber(m->Niveau)});
    }
    ClientDataSet* p = m_dtm->cdMaalparm();
    // The rows are re-read only when nothing is pending, so changes kept for reconciling are not
    // thrown away.
    if (p->changeCount() == 0) p->refresh();
    for (QTreeWidgetItem* it : sel)
        fillNode(it);
    if (!allStored) {
        // The nodes show what is stored (or kept); nothing more comes of this activation.
        m_activationRefused = true;
        selectionChange();
        return false;
    }
    // The confirmed date becomes the default for the next activation whose parameter has no date
    // of its own.
    m_defaultRegDato = dlg.regdato;
    m_useDefaultRegDato = true;
    selectionChange();
    if (notDone) {
        // The box is set with its signals blocked, so checking it does not run its click handling
        // again.
        const QSignalBlocker b(chIkkeUdfoert);
        chIkkeUdfoert->setChecked(true);
    }
    if (fromTree) {
        // The rows are there before the focus, so the first keys typed find a cell to land in.
        flushGridLoad();
        // Focus moves to the grid only when the command came from the tree and the grid can be
        // seen.
        if (TDBGrid* g = actualGrid(); g && g->isVisibleTo(this)) g->setFocus();
    }
    return true;
}

void TframeMaalparm::NullstilMp(bool notDone)
{
    // Only on this page's current trial: the tree is the current trial's.
    QTreeWidgetItem* node = selectedNode();
    auto mp = m_mps.value(node);
    // Only a stored parameter with values (status above 0) on a writable page is emptied.
    if (!mp || mp->Maalparm_ID <= 0 || mp->MP_Status <= 0 || readOnly()) return;
    // With notDone the caller has already asked, so no second question is put.
    if (!notDone && !Services::prompt().confirm(msg(QStringLiteral("string.askNulstilMp"),
                                                    QStringLiteral("Vil du tømme måleparametren for data ?."))))
        return;
    clearRegistry();
    // The server deletes the value rows first; the parameter row is then re-read so the edit below
    // starts from the stored state.
    m_dtm->shConTovelund()->call(QStringLiteral("DeleteMaalinger"),
                                 {mp->Maalparm_ID, maalparm::levelNumber(mp->Niveau)});
    ClientDataSet* p = m_dtm->cdMaalparm();
    p->refresh();
    if (!locateParm(mp->Maalparm_ID)) return;
    p->fieldByName(QStringLiteral("MAALFLAD")).setRequired(false);
    p->edit();
    // The date, stage, MAALFLAD and HT_STATUS are cleared. UDFOERT follows notDone, and MP_OK is
    // always set to "Nej".
    for (const char* f : {"DATO", "STADIUM", "MAALFLAD", "HT_STATUS"})
        p->fieldByName(QLatin1String(f)).clear();
    p->fieldByName(QStringLiteral("UDFOERT")).setValue(notDone ? QStringLiteral("Nej") : QStringLiteral("Ja"));
    p->fieldByName(QStringLiteral("MP_OK")).setValue(QStringLiteral("Nej"));
    p->post();
    p->refresh();
    fillNode(node);
    selectionChange();
    const QSignalBlocker b(chIkkeUdfoert);
    // The box is set to match notDone with its signals blocked, so it does not call back into
    // ikkeUdfoertClicked.
    chIkkeUdfoert->setChecked(notDone);
}

void TframeMaalparm::approve(bool on)
{
    const TMp* mp = nodeMp(selectedNode());
    if (!mp || mp->Maalparm_ID <= 0 || readOnly()) return;
    {
        // The box shows the wanted state at once; its signals are blocked so it does not re-enter
        // approval handling.
        const QSignalBlocker b(chGodkendt);
        chGodkendt->setChecked(on);
    }
    // With no registry, or an empty one, only the parameter row carries the approval. UDFOERT is
    // written from the box, so a "not carried out" parameter stays so.
    if (!m_reg || !m_reg->IsAny()) {
        // No values shown: the parameter row alone.
        if (!locateParm(mp->Maalparm_ID)) return;
        ClientDataSet* p = m_dtm->cdMaalparm();
        p->edit();
        p->fieldByName(QStringLiteral("MP_OK")).setValue(on ? QStringLiteral("Ja") : QStringLiteral("Nej"));
        p->fieldByName(QStringLiteral("UDFOERT"))
            .setValue(chIkkeUdfoert->isChecked() ? QStringLiteral("Nej") : QStringLiteral("Ja"));
        p->post();
        fillNode(selectedNode());
    } else if (!saveAllMaalparm()) {
        const QSignalBlocker b(chGodkendt);
        chGodkendt->setChecked(!on);
    }
    // Every selected node is redrawn, along with the edit state and the command states, whichever
    // path was taken.
    for (QTreeWidgetItem* it : selectedNodes())
        fillNode(it);
    enableDisableEdit();
    enableMpActions();
}

void TframeMaalparm::ToggleFocus()
{
    // From the tree, focus goes to the current grid if it is visible, else it stays in the tree;
    // from anywhere else it goes to the tree.
    if (tvMaalparm->hasFocus()) {
        TDBGrid* g = actualGrid();
        if (g && g->isVisible())
            g->setFocus();
        else
            tvMaalparm->setFocus();
    } else {
        tvMaalparm->setFocus();
    }
}
// "Ikke udført" clicked: empties the parameter after a question, or opens it for entry again.
void TframeMaalparm::ikkeUdfoertClicked(bool on)
{
    // Several selected nodes are refused, and the box is set back without signals.
    if (selectedNodes().size() > 1) {
        Services::prompt().inform(msg(QStringLiteral("string.informKanIkkeKlikkeIkkeUdfoert"),
                                      QStringLiteral("Kan ikke fjerne \"Ikke udført\" når der er flere måle "
                                                     "parametre valgt på samtidig")));
        const QSignalBlocker b(chIkkeUdfoert);
        chIkkeUdfoert->setChecked(!on);
        return;
    }
    const TMp* mp = nodeMp(selectedNode());
    // Time nodes, no selection, or a parameter that canEditMp(false) refuses also set the box
    // back.
    if (!mp || mp->Maalparm_ID <= 0 || !canEditMp(false)) {
        const QSignalBlocker b(chIkkeUdfoert);
        chIkkeUdfoert->setChecked(!on);
        return;
    }
    if (on) {
        // The question is asked only when the parameter holds a non-zero status; otherwise it is
        // emptied without asking.
        if (mp->MP_Status != 0 &&
            Services::prompt().ask(PromptKind::Warning, QString(),
                                   msg(QStringLiteral("string.askIkkeUdfoert"),
                                       QStringLiteral("Når du markerer måleparametren som ikke udført slettes "
                                                      "alle data.\r Fortsæt ?.")),
                                   {PromptButton::Yes, PromptButton::No}, PromptButton::No) != PromptButton::Yes) {
            const QSignalBlocker b(chIkkeUdfoert);
            chIkkeUdfoert->setChecked(false);
            return;
        }
        NullstilMp(true);
    } else {
        // Reopening asks first; a refusal leaves the box checked.
        if (!Services::prompt().confirm(msg(QStringLiteral("string.askAabneIndtastning"),
                                            QStringLiteral("Vil du åbne måleparametren for indtastning af "
                                                           "data?.\r Fortsæt ?.")))) {
            const QSignalBlocker b(chIkkeUdfoert);
            chIkkeUdfoert->setChecked(true);
            return;
        }
        // Cancelled: not carried out after all. Refused over another person's change: left as stored.
        if (!doCreateMaaling() && !m_activationRefused) NullstilMp(true);
    }
}

} // namespace fennaro
