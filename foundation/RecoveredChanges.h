#pragma once
// What a restart after a lost connection kept: each folder under the recovery
// folder holds the unsent changes of one restart, one data packet with its
// change log per dataset. At the next start the person is offered them once,
// as a list to type in again.

#include <QString>
#include <QStringList>

namespace fennaro {

// Folders of kept changes not offered yet, oldest first.
QStringList recoveredChangeFolders();
// The changes of one folder as the person reads them: per dataset, each changed
// row with its key and each changed field's old and new value.
QString describeRecoveredChanges(const QString& folder);
// The folder is not offered again.
void markRecoveredChangesOffered(const QString& folder);

} // namespace fennaro
