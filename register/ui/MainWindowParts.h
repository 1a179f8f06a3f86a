#pragma once
// What the register window's files share among themselves.

#include <QStringList>

namespace fennaro {

// The list grid's columns, as the data module declares them.
const QStringList& registerListFields();

} // namespace fennaro
