#include "PickerActivation.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace fennaro {

bool TPickerActivation::activates(const QEvent* e, const QWidget* picker)
{
    if (e->type() == QEvent::WindowDeactivate) {
        // The window taking over is already the active one; none when another program took it.
        const QWidget* now = QApplication::activeWindow();
        m_leftForOwnWindow = now && now != picker->window();
        return false;
    }
    if (e->type() != QEvent::WindowActivate) return false;
    if (m_shown) {
        m_shown = false;
        return false;
    }
    const bool again = m_leftForOwnWindow;
    m_leftForOwnWindow = false;
    return again;
}

} // namespace fennaro
