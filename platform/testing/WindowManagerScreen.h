#pragma once
// A screen with a window manager, for the tests of where windows open and what their titles show:
// a virtual X screen (Xvfb) with openbox on it, as a person's desktop has one. A test program calls
// startWindowManagerScreen() before its QApplication is made (from a static object); the program then
// runs on that screen. Where Xvfb or openbox is not installed nothing starts, and the tests skip.

namespace fennaro::testing {

// Starts Xvfb and openbox (once) and points the program's Qt at them; false when they cannot run.
bool startWindowManagerScreen();
// Whether the program runs on such a screen.
bool onWindowManagerScreen();

} // namespace fennaro::testing
