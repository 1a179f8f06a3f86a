#pragma once
// A typed value is never lost: before a window closes, saves, changes page or
// trial, or the program gives up its connection, the editor that holds the
// focus in it (a field, a grid cell) is committed the way leaving it would.

class QWidget;

namespace fennaro {

// Commits the focused editor of the window (the application's focus widget when
// it lies in the window, else the window's own focus child). False when the typed
// value was refused: the person was told, the editor keeps the text and the
// focus, and the caller stops what it was doing.
bool commitFocusedEditor(QWidget* window);

// Editors that refuse a typed value call this, so a commit knows it failed.
void noteEditRefused();

} // namespace fennaro
