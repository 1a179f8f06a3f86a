#pragma once
// The application object: every exception that leaves an event handler is
// caught here and handed to the exception processor, so none crosses the event
// loop unrouted.

#include <QApplication>

#include <functional>

class QDialog;

namespace fennaro {

class TFennaroApplication : public QApplication {
    Q_OBJECT
public:
    TFennaroApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Installs the real prompts, file dialogs and shell, our crash dialog behind the
// exception processor, and the form walker as the translator of platform
// windows. The program calls it once at start-up.
void installFoundationUi(bool development);

// A restart after a lost connection first commits the focused editor and keeps
// the unsent changes of every open window (part of installFoundationUi).
void installRecoveryCollector();
// A key typed into a grid cell that takes none is refused in words, naming the cell's column and
// row (part of installFoundationUi).
void installGridKeyRefusal();

// After sign-in: offers the person each folder of changes kept from their own session at a lost
// connection, in the window that stores them again; once seen (or declined) it is not offered
// again. Nobody else is asked about them. False when the connection was lost again meanwhile: the
// changes are kept again, a new program is started, and this one is to end (not to go on to its
// main loop).
bool offerRecoveredChanges();
// The window of one folder's kept changes.
void showRecoveredChanges(const QString& folder);
// Tests look at the window of kept changes themselves; empty: exec().
std::function<void(QDialog*)>& recoveredChangesShower();

// Our crash dialog (report file + message) behind the exception processor.
void installCrashDialog();

// The switch "showname": every hint names the control under the mouse and the
// window or frame it belongs to, "Module=<window or frame>\rName=<control>".
QString nameHint(const QWidget* control);
void installShowNameHints();

} // namespace fennaro
