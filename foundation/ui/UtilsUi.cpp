#include "UtilsUi.h"

#include <QWidget>

namespace fennaro {

void TUtilsUi::EnableControlWithChildren(QWidget* Param_Control, bool Param_Enabled)
{
    if (!Param_Control) return;
    for (QWidget* child : Param_Control->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow()) continue;
        child->setEnabled(Param_Enabled);
        EnableControlWithChildren(child, Param_Enabled);
    }
}

} // namespace fennaro
