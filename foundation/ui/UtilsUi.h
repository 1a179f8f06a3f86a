#pragma once
// Helpers of TUtils that work on widgets.

class QWidget;

namespace fennaro {

class TUtilsUi {
public:
    // Sets the enabled state of every child control, recursively; the control
    // itself keeps its state. Other windows it owns are left alone.
    static void EnableControlWithChildren(QWidget* Param_Control, bool Param_Enabled);
};

} // namespace fennaro
