#pragma once
// Steps of the norm editor a person takes, shared by its own tests and the season's walk.

#include "ClientDataSet.h"
#include "ReconcileRecorder.h"
#include "TdtmCommon.h"

#include <functional>

namespace fennaro::testing {

struct NormSave {
    bool saved = false;
    QStringList shown; // the field in the reconcile dialog: typed, read, stored
};

// The item lsnnr read, then changed by another person (otherSaves), then typed over here and saved:
// what the save answered and what the reconcile dialog showed of the field.
inline NormSave saveOverAnotherPersonsChange(dataset::ClientDataSet* ds, const QString& lsnnr, const QString& field,
                                             const QVariant& typed, const std::function<void()>& otherSaves,
                                             ReconcileRecorder& reconcile)
{
    ds->refresh();
    if (!ds->locate(QStringLiteral("lsnnr"), lsnnr)) {
        ADD_FAILURE() << "no item " << lsnnr.toStdString();
        return {};
    }
    reconcile.shown = 0;
    otherSaves();
    ds->edit();
    ds->fieldByName(field).setValue(typed);
    ds->post();
    NormSave out;
    out.saved = dtmCommon->updateDataset(ds);
    out.shown = reconcile.field(field);
    return out;
}

} // namespace fennaro::testing
