/*
 * Shows the plan's basic treatments, the rows of the data module's `cdGrundbehp`, in a grid
 * through a `TpRowsModel` with four columns: product, amount, extent and sample number. The
 * product and extent columns show and pick their values from norm lookup tables. Menu commands
 * reach the page through `runCommand`. Add opens the product picker, and each chosen product
 * arrives in `addToBehandling`. Copy keeps row ids in `copyGrundbehpIds`, which paste later hands
 * to the server. `validateFrame` saves the rows and, after the refresh, selects again the rows
 * that were selected before. The sample cell opens the samples dialog only for a product that
 * `isGproveLsnnr` accepts, and `cdGproverp` is open only while that dialog runs.
 */
#include "TpBasicTreatmentsPage.h"

#include "ClientDataSet.h"
#include "ExceptProcessor.h"
#include "Field.h"
#include "Services.h"
#include "SharedConnection.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "TdtmTrialPlan.h"
#include "TpCellDelegate.h"
#include "TpGrid.h"
#include "TpMain.h"
#include "TpRowsModel.h"
#include "TpSamplesDialog.h"
#include "TpTrialTreatmentsPage.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QVBoxLayout>

namespace fennaro {

using dataset::ClientDataSet;

// Returns a reference to one function-local static, so assigning to the result changes how every
// later `chooseSample` shows the dialog. The default shows it modally and returns its result code.
std::function<int(TfrmGproverp&)>& TframeGrundbehp::execDialog()
{
    static std::function<int(TfrmGproverp&)> fn = [](TfrmGproverp& d) { return d.exec(); };
    return fn;
}

QString TframeGrundbehp::text(const QString& key, const QString& def) const
{
    // Looks the key up among the translations of `frGrundbehp` and falls back to `def`.
    return tpText("frGrundbehp", key, def);
}

TframeGrundbehp::TframeGrundbehp(TdtmTrialPlan& dtm, QWidget* parent) : TTpPageFrame(parent), m_dtm(dtm), m_norms(dtm)
{
    setObjectName(QStringLiteral("frGrundbehp"));
    ClientDataSet* ds = dtm.cdGrundbehp();
    // Reads one field of any row by name; the field's index is looked up again on each call.
    auto value = [ds](int row, const char* f) { return ds->valueAt(row, ds->fieldByName(QLatin1String(f)).index()); };
    // The column order is relied on below: product 0, amount 1, extent 2, sample number 3
    // (`cols[0]`, `cols[2]`, `column() == 3`).
    QList<TpRowsModel::Column> cols{
        {QStringLiteral("LSNNR"), QString(),
         [this, value](int row) { return tpProductName(m_dtm, value(row, "LSNNR").toString()); }},
        {QStringLiteral("MGD"), QString(), {}},
        {QStringLiteral("OMFANG"), QString(),
         [this, value](int row) {
             // Shows the stored extent code as its `lsnbet` text from `cdNorm35`. An empty code, a
             // closed norm table or a code the table lacks is shown as stored.
             const QString o = value(row, "OMFANG").toString();
             ClientDataSet* n35 = m_dtm.cdNorm35();
             if (o.isEmpty() || !n35->active()) return o;
             const QVariant v = n35->lookup(QStringLiteral("lsnnr"), o, QStringLiteral("lsnbet"));
             return v.isNull() ? o : v.toString();
         }},
        {QStringLiteral("GPROVNR"), QString(), {}}};
    // The product list follows the row: the data module filters it to the row's norm group.
    cols[0].lookup = dtm.cdNorm03_06_grundbehp();
    cols[0].key = QStringLiteral("lsnnr");
    cols[0].show = QStringLiteral("lsnnavn");
    // Only the product cell may be emptied; the extent has a lookup but no clearing.
    cols[0].clearable = true;
    cols[2].lookup = dtm.cdNorm35();
    cols[2].key = QStringLiteral("lsnnr");
    cols[2].show = QStringLiteral("lsnbet");
    m_model = new TpRowsModel(ds, cols, this);
    // The sample number is chosen in the samples dialog, and only for an organic fertiliser.
    m_model->cell = [value, this](int row, const QString& field) {
        TpFbCell c;
        // A read-only plan makes every cell unwritable and hides the sample button, whatever the
        // product.
        const bool live = !m_dtm.readOnlyState();
        c.writable = live && field != u"GPROVNR";
        // The button appears only on the sample cell, and only when the row's product is one
        // `isGproveLsnnr` accepts.
        if (field == u"GPROVNR") c.button = live && TdtmTrialPlan::isGproveLsnnr(value(row, "LSNNR").toString());
        return c;
    };
    auto* l = new QVBoxLayout(this);
    m_header = new QLabel(this);
    m_header->setObjectName(QStringLiteral("lblHeader"));
    m_header->setWordWrap(true);
    l->addWidget(m_header);
    grGrundbehp = tpMakeGrid(this, "grGrundbehp", m_model);
    grGrundbehp->setSelectionMode(QAbstractItemView::ExtendedSelection);
    linkGridToDataSet(grGrundbehp, ds);
    // Shared by double-click and the delegate's cell button. It acts only on column 3 of a row
    // whose cell currently offers the button, so read-only or non-qualifying rows ignore it.
    auto sample = [this](const QModelIndex& i) {
        if (i.column() == 3 && m_model->cell(i.row(), QStringLiteral("GPROVNR")).button)
            runGuarded([this] { chooseSample(); });
    };
    connect(grGrundbehp, &QTableView::doubleClicked, this, sample);
    connect(static_cast<TpCellDelegate*>(grGrundbehp->itemDelegate()), &TpCellDelegate::cellButtonClicked, this,
            sample);
    // Enter in the focused grid opens the sample dialog on a sample cell with a button and
    // otherwise moves to the next column. Returning true consumes the key; false leaves other keys
    // and other widgets to normal handling.
    new TpKeyHook(grGrundbehp, [this](QKeyEvent* k) {
        if (QApplication::focusWidget() != grGrundbehp || !tpIsEnter(k)) return false;
        const QModelIndex cur = grGrundbehp->currentIndex();
        if (cur.column() == 3 && m_model->cell(cur.row(), QStringLiteral("GPROVNR")).button)
            runGuarded([this] { chooseSample(); });
        else
            tpNextColumn(grGrundbehp);
        return true;
    });
    l->addWidget(grGrundbehp, 1);
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("popGrundbehp"));
    // An action name for which `tpAction` returns null is left out of the popup.
    for (const char* a : {"acAdd", "acDelete", "acCopy", "acPaste", "acSelectAll"})
        if (QAction* x = tpAction(a)) m_popup->addAction(x);
    tpPopupMenuOn(grGrundbehp, m_popup);
}

void TframeGrundbehp::initFrame(bool forceRefresh)
{
    // `m_lastPlanid` starts at -1, so the first call counts as a plan change unless `planid_id` is
    // -1 too.
    const bool planChanged = m_lastPlanid != m_dtm.planid_id();
    m_lastPlanid = m_dtm.planid_id();
    ClientDataSet* ds = m_dtm.cdGrundbehp();
    // Closing before opening makes the rows those of the current plan. Without a current plan the
    // dataset stays closed, and `enableDisableActions` then disables every row command, Add
    // included.
    if (planChanged || (frmTpMain && frmTpMain->planidChanged) || !ds->active() || forceRefresh) {
        ds->close();
        if (m_dtm.hasCurrentPlan()) ds->open();
    }
    m_header->setText(text(QStringLiteral("lblHeader.caption"),
                           QStringLiteral("Angiv de grundbehandlinger som ønskes udført i alle enkeltforsøg")));
    const char* titles[][2] = {{"grGrundbehp.Middel", "Middel"},
                               {"grGrundbehp.MGD", "Mængde/ha"},
                               {"grGrundbehp.Omfang", "Omfang"},
                               {"grGrundbehp.GPROVNR", "Gødningsprøve"}};
    // Titles are set on each init from the translations, with the Danish texts as defaults; the
    // sample column keeps its default width.
    for (int i = 0; i < 4; ++i)
        m_model->setTitle(i, text(QLatin1String(titles[i][0]), QString::fromUtf8(titles[i][1])));
    grGrundbehp->setColumnWidth(0, 320);
    grGrundbehp->setColumnWidth(1, 110);
    grGrundbehp->setColumnWidth(2, 200);
    enableDisableActions();
    if (frmTpMain) frmTpMain->SetEditMenu(m_popup);
}

void TframeGrundbehp::enableDisableActions()
{
    ClientDataSet* ds = m_dtm.cdGrundbehp();
    // Delete, copy and select-all need at least one row; add needs only an open dataset; paste
    // depends on the copied ids alone.
    const bool rows = ds->active() && !ds->isEmpty();
    setTpAction("acAdd", ds->active(),
                text(QStringLiteral("string.editAdd"), QStringLiteral("Tilføj grundbehandling")));
    setTpAction("acDelete", rows, text(QStringLiteral("string.editDelete"), QStringLiteral("Slet grundbehandlinger")));
    setTpAction("acCopy", rows, text(QStringLiteral("string.editCopy"), QStringLiteral("Kopier grundbehandlinger")));
    setTpAction("acPaste", !copyGrundbehpIds.isEmpty(),
                text(QStringLiteral("string.editPaste"), QStringLiteral("Indsæt grundbehandlinger")));
    setTpAction("acSelectAll", rows);
    // Main-window actions this page has no use for are switched off while it is shown.
    for (const char* a : {"acCut", "acPasteButtom", "acFilter", "acRemFilter", "acAcceptPlan", "acForlaengPlan"})
        setTpAction(a, false);
    // Runs last, so in read-only state the main window's lock has the final word over the settings
    // above.
    if (m_dtm.readOnlyState() && frmTpMain) frmTpMain->tvkNrLockActions();
}

bool TframeGrundbehp::validateFrame()
{
    ClientDataSet* ds = m_dtm.cdGrundbehp();
    // A closed dataset has nothing to save, so the page passes.
    if (!ds->active()) return true;
    bool ok = false;
    try {
        // Every command saves the page first: the rows the person selected are the rows it acts on,
        // so the selection outlives the save and the refresh that follows it.
        const QModelIndexList selected = grGrundbehp->selectionModel()->selectedRows();
        ds->checkBrowseMode();
        ok = dtmCommon->updateDataset(ds);
        if (ok) {
            // Read after the save: a new row has its server id by now.
            QList<QVariant> ids;
            const int idField = ds->fieldByName(QStringLiteral("id")).index();
            for (const QModelIndex& i : selected)
                if (i.row() < ds->recordCount()) ids.append(ds->valueAt(i.row(), idField));
            ds->refresh();
            reselect(ids);
        } else if (ds->state() == dataset::DataSetState::Browse && ds->changeCount() == 0) {
            // Refused, and the person gave the refused rows up in the reconcile: the grid shows
            // what is stored, so a row another person deleted goes. Rows kept for another try stay.
            ds->refresh();
        }
    } catch (...) {
        // A refusal in its words, a lost connection kept and restarted: the one door knows each.
        processCurrentException();
        // Any exception counts as a failed save, so leaving the page is refused.
        return false;
    }
    return ok;
}

void TframeGrundbehp::reselect(const QList<QVariant>& ids)
{
    if (ids.size() < 2) return; // one row is the current row, which the grid keeps itself
    ClientDataSet* ds = m_dtm.cdGrundbehp();
    const int idField = ds->fieldByName(QStringLiteral("id")).index();
    QItemSelection rows;
    // Each row is compared by its id value; a matching row is selected across all columns,
    // replacing the previous selection.
    for (int r = 0; r < ds->recordCount(); ++r)
        if (ids.contains(ds->valueAt(r, idField)))
            rows.select(m_model->index(r, 0), m_model->index(r, m_model->columnCount() - 1));
    grGrundbehp->selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

bool TframeGrundbehp::runCommand(const QString& a)
{
    // Returns false for an action this page does not know, so the caller can handle it elsewhere;
    // true means the page acted.
    if (a == u"acAdd")
        addFrame();
    else if (a == u"acDelete")
        deleteFrame();
    else if (a == u"acCopy")
        copyFrame();
    else if (a == u"acPaste")
        pasteFrame();
    else if (a == u"acSelectAll")
        grGrundbehp->selectAll();
    else
        return false;
    return true;
}

void TframeGrundbehp::addFrame()
{
    TpPickerRequest r;
    r.owner = this;
    r.opener = this;
    r.norms = &m_norms;
    // The picker offers only norm type `no03_06`, with this page's norm cache.
    r.normType = TNormType::no03_06;
    r.caption = text(QStringLiteral("string.addGrundbehCaption"), QStringLiteral("Tilføj grundbehandlinger"));
    tpProductPicker()(r);
}

void TframeGrundbehp::addToBehandling(const QString& lsnnr)
{
    ClientDataSet* ds = m_dtm.cdGrundbehp();
    // In a grid that had no cell yet the product just chosen leaves the amount to type: the new row
    // stands in that column, so the keys typed next go there and not into a search of the products.
    const bool hadCell = grGrundbehp->currentIndex().isValid();
    // The dataset's scroll hook is taken out while the row is appended and posted, so it does not
    // run mid-insert. It is restored on both the failing and the normal path, then called once for
    // the finished row.
    auto scroll = std::move(ds->afterScroll);
    ds->afterScroll = nullptr;
    try {
        ds->append();
        ds->fieldByName(QStringLiteral("LSNNR")).setAsString(lsnnr);
        ds->post();
    } catch (...) {
        ds->afterScroll = std::move(scroll);
        throw;
    }
    ds->afterScroll = std::move(scroll);
    // The product list follows the new row's norm group, as after a scroll.
    if (ds->afterScroll) ds->afterScroll(*ds);
    // `recNo` is 1-based, so record 3 is model row 2. Only a grid without a current cell moves to
    // the new row's amount column.
    if (!hadCell && ds->recNo() >= 1)
        grGrundbehp->selectionModel()->setCurrentIndex(
            m_model->index(ds->recNo() - 1, m_model->columnOf(QStringLiteral("MGD"))),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    enableDisableActions();
}

void TframeGrundbehp::copyFrame()
{
    ClientDataSet* ds = m_dtm.cdGrundbehp();
    // Cleared first, so nothing from an earlier copy survives this one.
    copyGrundbehpIds.clear();
    QList<int> ids;
    const QModelIndexList rows = grGrundbehp->selectionModel()->selectedRows();
    // With several selected rows their ids are copied and the selection is cleared. With one or
    // none, the current record's id is taken, provided there is any row.
    if (rows.size() > 1) {
        for (const QModelIndex& i : rows)
            ids.append(ds->valueAt(i.row(), ds->fieldByName(QStringLiteral("id")).index()).toInt());
        grGrundbehp->clearSelection();
    } else if (ds->active() && !ds->isEmpty()) {
        ids.append(ds->fieldByName(QStringLiteral("id")).asInteger());
    }
    copyGrundbehpIds = tpCopyList(ids);
    enableDisableActions();
}

void TframeGrundbehp::pasteFrame()
{
    // Without copied ids paste does nothing.
    if (copyGrundbehpIds.isEmpty()) return;
    ClientDataSet* ds = m_dtm.cdGrundbehp();
    // Pending rows are saved first; if the save is refused, nothing is pasted.
    if (!dtmCommon->updateDataset(ds)) return;
    // The server gets the current list id and the copied id text; the rows it creates appear only
    // through the refresh.
    QVariantList args{m_dtm.currentListId(), copyGrundbehpIds};
    m_dtm.shConTrialPlan()->invoke(QStringLiteral("pasteGrundbehp"), args);
    ds->refresh();
    enableDisableActions();
}

void TframeGrundbehp::deleteFrame()
{
    ClientDataSet* ds = m_dtm.cdGrundbehp();
    // Asks only when there are rows, through the prompt shared with `TframeForsbehp`.
    if (ds->active() && !ds->isEmpty() &&
        TframeForsbehp::confirm()(
            text(QStringLiteral("string.askDelete"), QStringLiteral("Slet grundbehandling(er) ?.")))) {
        QList<int> rows;
        for (const QModelIndex& i : grGrundbehp->selectionModel()->selectedRows())
            rows.append(i.row());
        // Without a selection the current record goes; `recNo` is 1-based, so record 1 is row 0.
        if (rows.isEmpty()) rows.append(ds->recNo() - 1);
        // Rows are deleted from the highest down so each deletion leaves the indexes still to do
        // unchanged: rows 1 and 4 go as 4, then 1.
        std::sort(rows.begin(), rows.end(), std::greater<>());
        for (int r : rows) {
            ds->setRecNo(r + 1);
            ds->deleteRecord();
        }
        grGrundbehp->clearSelection();
        // Refused and given up, the grid too shows what is stored (a row another person deleted goes).
        if (dtmCommon->updateDataset(ds) || ds->changeCount() == 0) ds->refresh();
    }
    enableDisableActions();
}

void TframeGrundbehp::chooseSample()
{
    ClientDataSet* ds = m_dtm.cdGrundbehp();
    // A read-only plan or an empty dataset opens no dialog; the product is checked again because
    // keys and clicks reach this method too.
    if (ds->isEmpty() || m_dtm.readOnlyState()) return;
    const QString lsnnr = ds->fieldByName(QStringLiteral("LSNNR")).asString();
    if (!TdtmTrialPlan::isGproveLsnnr(lsnnr)) return;
    // The sample table is open only for the dialog; the catch closes it too and rethrows.
    m_dtm.cdGproverp()->open();
    try {
        TfrmGproverp dlg(m_dtm, this);
        dlg.orglsnnr = lsnnr;
        // Only an accepted dialog writes, and it writes to the current row.
        if (execDialog()(dlg) == QDialog::Accepted) {
            ds->edit();
            ds->fieldByName(QStringLiteral("GPROVNR")).setValue(dlg.gprovnr); // "Ingen prøve" stores 0 here
            ds->post();
        }
    } catch (...) {
        m_dtm.cdGproverp()->close();
        throw;
    }
    m_dtm.cdGproverp()->close();
}

} // namespace fennaro

#include "moc_TpBasicTreatmentsPage.cpp"
