#pragma once
// The message keys of the trial-plan window, registered with their Danish texts in the
// "translate" mode, so a harvest finds the messages as well as the captions.

#include <QList>
#include <QString>
#include <utility>

namespace fennaro {

// Registers every key of the window's messages; nothing outside the "translate" mode.
void registerTpMessageKeys();

// Every message key of the window, its pages and dialogs: the module that shows it and the key.
QList<std::pair<QString, QString>> tpMessageKeys();

} // namespace fennaro
