#pragma once
// The register window's pages of its own (basic data, notes, statistics), the
// commands that open its small windows and reports, and note making from the
// window: what the window routes here, so its own file stays a router.

#include <QString>

class QWidget;

namespace fennaro {

class TfrmMain;
class TRegisterFrame;

// The frame of a page this file builds (basic data, notes, statistics); nullptr for the others.
TRegisterFrame* createRegisterPageFrame(TfrmMain* host, int page, QWidget* parent);
// Runs a command of the window that belongs here; false when it is not one of them.
bool runRegisterPageCommand(TfrmMain* host, const QString& name);
// Whether the overview-map commands are shown now.
bool registerOverviewMapsVisible(const TfrmMain* host);
// Whether a command of the statistics page may run now.
bool registerStatistikCommandEnabled(const TfrmMain* host, const QString& name);
// Notes from the main window: page 0 (list), 1 (basic data), 6 (notes) or 8/12 (statistics).
bool registerAddNotat(TfrmMain* host, int emne);
// The window is going: the map lets go of its page.
void registerPagesDestroyed(TfrmMain* host);

} // namespace fennaro
