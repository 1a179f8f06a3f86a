#pragma once
// The page margins the program prints with, kept in the user's store so that the
// margins a person chose in the print dialog hold for the next print too; the
// settings dialog's "Gendan standardværdier" sets them back to the program's own.

#include <QMarginsF>

namespace fennaro {

class SettingsStore;

namespace printpagesetup {

// The program's own margins in millimetres: 15 left, 10 right, 10 top, 20 bottom.
QMarginsF defaultMargins();
// The margins in millimetres the next print uses: the stored ones, else the program's own.
QMarginsF margins(const SettingsStore& store);
void storeMargins(SettingsStore& store, const QMarginsF& millimetres);
// Back to the program's own margins; true when stored margins were set back.
bool reset(SettingsStore& store);

} // namespace printpagesetup
} // namespace fennaro
