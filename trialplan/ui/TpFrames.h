#pragma once
// The contract between the trial-plan window and its page frames (the names the
// register's pages use): the window enters a page, asks it to save, hands it the
// commands of its page and mirrors its popup in the edit menu.

#include "Frame.h"

#include <QPointer>
#include <QString>

class QAction;
class QDialog;
class QMenu;

namespace fennaro {

// The trial-plan window's shared action by name (none while no window is open).
QAction* tpAction(const char* name);
// Enables the window's action; a caption given also becomes its hint.
void setTpAction(const char* name, bool on, const QString& caption = QString());
// A text of a translation module, or def while no session is open.
QString tpText(const QString& module, const QString& key, const QString& def);
QString tpText(const char* module, const QString& key, const QString& def);

// The norm pickers the pages keep open while items are added.
enum class TpPicker { Norm07, Norm11, Norm03_06 };
// Where a page keeps its picker: in the window, which releases it when a page is left and when the
// register's window becomes active (a page shown without the window keeps its own).
QPointer<QDialog>& tpPickerSlot(TpPicker which);

class TTpPageFrame : public TFrame {
    Q_OBJECT
public:
    using TFrame::TFrame;
    // Makes the page ready for the current plan; reloads when forced or the plan changed.
    virtual void initFrame(bool forceRefresh) = 0;
    // Posts and applies the page's edits; true when the page may be left.
    virtual bool validateFrame() = 0;
    // A command of this page (by the shared action's name, "acAdd", "acDelete", ...); false: not offered.
    virtual bool runCommand(const QString& actionName) = 0;
    // The context menu that the edit menu mirrors; nullptr leaves the edit menu empty.
    virtual QMenu* editMenuSource() const = 0;
};

} // namespace fennaro
