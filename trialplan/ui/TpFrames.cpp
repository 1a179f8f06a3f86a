#include "TpFrames.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "ClientDataSetModel.h"
#include "DataGrid.h"
#include "ExceptProcessor.h"
#include "TdtmCommon.h"
#include "TdtmTrialPlan.h"
#include "TpGridLink.h"
#include "TpMain.h"
#include "TranslateForm.h"

#include <QAction>

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

namespace fennaro {

QAction* tpAction(const char* name)
{
    return frmTpMain ? frmTpMain->action(QLatin1String(name)) : nullptr;
}

void setTpAction(const char* name, bool on, const QString& caption)
{
    if (QAction* a = tpAction(name)) {
        a->setEnabled(on);
        if (!caption.isEmpty()) {
            a->setText(caption);
            a->setToolTip(caption);
        }
    }
}

QString tpText(const QString& module, const QString& key, const QString& def)
{
    return dtmCommon ? dtmCommon->getTranslation(module, key, def) : def;
}

QString tpText(const char* module, const QString& key, const QString& def)
{
    return tpText(QLatin1String(module), key, def);
}

void linkGridToDataSet(QTableView* grid, dataset::ClientDataSet* ds)
{
    // The grid's current row follows the dataset's cursor, and a click moves the cursor;
    // a move the dataset refuses (a save that failed) puts the grid back.
    QObject::connect(ds, &dataset::ClientDataSet::currentChanged, grid, [grid](int row) {
        if (!grid->selectionModel() || row < 0) return;
        const QModelIndex cur = grid->selectionModel()->currentIndex();
        if (cur.row() == row) return;
        const int col = cur.isValid() ? cur.column() : 0;
        grid->selectionModel()->setCurrentIndex(grid->model()->index(row, col),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    });
    QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, grid,
                     [grid, ds](const QModelIndex& now, const QModelIndex&) {
                         if (!now.isValid() || !ds->active() || now.row() == ds->recNo() - 1) return;
                         if (now.row() >= ds->recordCount()) return; // the row of a record in insert
                         runGuarded([&] {
                             try {
                                 ds->setRecNo(now.row() + 1);
                             } catch (const EAbort&) {
                             }
                         });
                         if (ds->recNo() - 1 != now.row() && ds->recNo() >= 1)
                             grid->selectionModel()->setCurrentIndex(
                                 grid->model()->index(ds->recNo() - 1, now.column()),
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                     });
}

TTpDataSetFrame::TTpDataSetFrame(const QString& name, dataset::ClientDataSet* ds, QWidget* parent)
    : TTpPageFrame(parent), m_ds(ds)
{
    setObjectName(name);
    auto* layout = new QVBoxLayout(this);
    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("lblPlaceholder"));
    m_note->setWordWrap(true);
    layout->addWidget(m_note);
    m_grid = new TDBGrid(this);
    m_grid->setObjectName(QStringLiteral("grData"));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_model = new dataset::ClientDataSetModel(ds, this);
    m_grid->setSourceModel(m_model);
    layout->addWidget(m_grid, 1);
    linkGridToDataSet(m_grid, ds);
    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("pop") + name.mid(2));
    translateNewWindow(this);
}

bool TTpDataSetFrame::newPlanid()
{
    const int id = dtmTrialPlan ? dtmTrialPlan->planid_id() : 0;
    const bool changed = id != m_lastPlanid;
    m_lastPlanid = id;
    return changed;
}

void TTpDataSetFrame::initFrame(bool forceRefresh)
{
    const bool planChanged = newPlanid();
    if (!dtmTrialPlan || !dtmTrialPlan->hasCurrentPlan()) return;
    if (forceRefresh || planChanged || !m_ds->active()) {
        if (m_ds->active() && !validateframe()) return;
        m_ds->close();
        m_ds->open();
    }
}

bool TTpDataSetFrame::validateframe()
{
    if (!m_ds->active()) return true;
    return dtmCommon->updateDataset(m_ds);
}

bool TTpDataSetFrame::runAction(const QString& actionName)
{
    if (!m_ds->active() || !m_ds->canModify()) return false;
    if (actionName == QLatin1String("acAdd")) {
        m_ds->append();
        return true;
    }
    if (actionName == QLatin1String("acDelete") && !m_ds->isEmpty()) {
        m_ds->deleteRecord();
        return true;
    }
    return false;
}

} // namespace fennaro
