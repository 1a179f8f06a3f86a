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

// For a timed save, which the person did not ask for: commits the focused editor
// when its text is acceptable, leaving it open with its text, focus and cursor.
// When the text is not acceptable (half a date, letters in a number) or the
// commit would ask or tell anything, nothing is shown and the editor keeps its
// text and focus; false, and the timed save waits (the next save, or leaving
// the field, tells the person).
bool commitFocusedEditorQuietly(QWidget* window);

// Editors that refuse a typed value call this, so a commit knows it failed.
void noteEditRefused();

// True while a quiet commit runs: a refusing editor leaves the focus and the
// selection where they are.
bool editCommitIsQuiet();

} // namespace fennaro
