#pragma once
// The answer to a save over a row another user changed, for a module that writes
// its rows itself: the stored values of the fields that no longer hold what the
// client read, so the reconcile shows both and nothing is dropped.

#include "ModuleKit.h"

#include <QVariantMap>

namespace fennaro::appserver::kit {

// A field of a row a save found changed: the client's field name, the column that stores it,
// its type and the value the client read.
struct ReadField {
    QString field;
    QString column;
    FieldType type;
    QVariant read;
};

// The stored values, under the client's field names, of those fields of the row of table with
// the id that no longer hold what the client read. Empty when the row is gone.
QVariantMap storedConflicts(CallContext& ctx, const QString& table, const QVariant& id, const QList<ReadField>& fields);

} // namespace fennaro::appserver::kit
