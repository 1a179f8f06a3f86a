/*
 * Helpers that let the plan pages reach the open trial-plan window: its shared actions, its
 * translated texts and its picker slots, each with a fallback for when no window or no session
 * exists.
 */
#include "TpFrames.h"

#include "TdtmCommon.h"
#include "TpMain.h"

#include <QAction>
#include <QDialog>

namespace fennaro {

QAction* tpAction(const char* name)
{
    return frmTpMain ? frmTpMain->action(QLatin1String(name)) : nullptr;
}

void setTpAction(const char* name, bool on, const QString& caption)
{
    if (QAction* a = tpAction(name)) {
        frmTpMain->enableAction(QLatin1String(name), on);
        if (!caption.isEmpty()) {
            a->setText(caption);
            a->setToolTip(caption);
        }
    }
}

QString tpText(const QString& module, const QString& key, const QString& def)
{
    return dtmCommon ? dtmCommon->getTranslation(module, key, def) : def;
}

QString tpText(const char* module, const QString& key, const QString& def)
{
    return tpText(QLatin1String(module), key, def);
}

QPointer<QDialog>& tpPickerSlot(TpPicker which)
{
    if (frmTpMain) return frmTpMain->pickerSlot(which);
    // Without a window, each picker kind gets one process-wide slot, indexed by the enum's value,
    // 0 to 2.
    static QPointer<QDialog> own[3];
    return own[int(which)];
}

} // namespace fennaro

#include "moc_TpFrames.cpp"
