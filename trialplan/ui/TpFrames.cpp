#include "TpFrames.h"

#include "Abort.h"
#include "ClientDataSet.h"
#include "ExceptProcessor.h"
#include "TdtmCommon.h"
#include "TpGridLink.h"
#include "TpMain.h"

#include <QAction>
#include <QDialog>

#include <QItemSelectionModel>
#include <QTableView>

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

QPointer<QDialog>& tpPickerSlot(TpPicker which)
{
    if (frmTpMain) return frmTpMain->pickerSlot(which);
    static QPointer<QDialog> own[3];
    return own[int(which)];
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

} // namespace fennaro
