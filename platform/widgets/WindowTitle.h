#pragma once
// A dialog's title is read whole in the window manager's title bar, in every language: the dialog
// is at least as wide as the title as the window system shows it (with the program's name it
// appends, " — Fennaro"), drawn in the bold font title bars use, beside the frame's icon and
// buttons; never wider than the screen it opens on.

#include <QString>

class QWidget;

namespace fennaro {

// The title as the window system shows it: the window's own with the program's display name
// appended (as Qt appends it) unless it already ends with it.
QString shownWindowTitle(const QWidget* window);
// The width the window needs for its whole title (capped by its screen's available width).
int wholeTitleWidth(const QWidget* window);
// Keeps the window that wide: when it is shown (at once when it stands already), and whenever its
// title changes.
void keepWholeTitle(QWidget* window);

} // namespace fennaro
