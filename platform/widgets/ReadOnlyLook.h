#pragma once
// A field a person cannot change looks it: read-only line and text
// editors take the window's colour instead of the editable white, whoever
// made them read-only (a role that only reads, a closed host year, a
// calculated field), and so do disabled drop-down lists; each gets its own colour
// back when it opens again.

class QApplication;

namespace fennaro {

void installReadOnlyLook(QApplication& app);

} // namespace fennaro
