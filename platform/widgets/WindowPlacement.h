#pragma once
// Where a top-level window stands: its client area (what geometry() gives and setGeometry()
// takes), which a window manager's frame does not shift, kept inside the available area of the
// screen it opens on, title bar and borders included.

#include <QMargins>
#include <QRect>

class QWidget;

namespace fennaro {

// The frame around a window: as the window manager drew it once shown, else a usual title bar
// and border.
QMargins windowFrameOf(const QWidget* w);
// The client area moved and shrunk so that it and its frame lie inside available.
QRect fittedInside(const QRect& client, const QRect& available, const QMargins& frame);
// Puts the window's client area at client, inside the screen that holds client's centre (else
// the window's own screen).
void placeWindow(QWidget* w, const QRect& client);
// Puts the hidden window, frame included, in the middle of the available area of its owner's screen
// (the window's own when it has none), before it is shown, so a window manager leaves it there.
void centreOnScreen(QWidget* w, const QWidget* owner = nullptr);
// Likewise in the middle of the owner's frame, kept inside the owner's screen.
void centreOnOwner(QWidget* w, const QWidget* owner);
// The window as it stands, inside its screen: a remembered size larger than the screen shrinks.
void fitWindowToScreen(QWidget* w);
// Gives the window one size that cannot be changed by dragging its border. The way there never
// passes a size range, so a window manager that reads the hints between two steps never takes the
// window for a resizable one (a handle and a working maximise button).
void holdWindowSize(QWidget* w, const QSize& size);
// Lets a window held at one size be resized again.
void releaseWindowSize(QWidget* w);

} // namespace fennaro
