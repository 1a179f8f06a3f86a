#pragma once
// A text field a person cannot change looks it: read-only line and text
// editors take the window's colour instead of the editable white, whoever
// made them read-only (a role that only reads, a closed host year, a
// calculated field), and get their own colour back when they open again.

class QApplication;

namespace fennaro {

void installReadOnlyLook(QApplication& app);

} // namespace fennaro
