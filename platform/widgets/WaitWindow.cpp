/*
 * Two cursor mechanisms and one wait window work side by side. setScreenCursor records the
 * program-wide shape and keeps at most one entry of its own on Qt's override-cursor stack, tracked
 * by g_pushed. stWait and endWait save and restore that shape around it. stMsgWait and endMsgWait
 * add one shared, self-deleting wait dialog held by a QPointer. Hourglass instead pushes and pops
 * its own entry per scope.
 */
#include "WaitWindow.h"

#include "WindowTranslation.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QPointer>

namespace fennaro {
namespace {

constexpr int kMargin = 25; // each side of the label: 50 pixels in all

Qt::CursorShape g_screen = Qt::ArrowCursor;
Qt::CursorShape g_remembered = Qt::ArrowCursor;
bool g_pushed = false; // whether our entry is on Qt's override-cursor stack
QPointer<TfrmWait> g_waitWindow;

} // namespace

TfrmWait::TfrmWait(QWidget* parent) : QDialog(parent), m_lblMessage(new QLabel(this))
{
    setObjectName(QStringLiteral("frmWait"));
    setWindowTitle(QStringLiteral("Vent"));
    m_lblMessage->setObjectName(QStringLiteral("lblMessage"));
    m_lblMessage->move(kMargin, 20);
    setModal(false);
    setMessageText(QStringLiteral("Vent - opretter alpha design"));
    translateWindow(this);
}

QString TfrmWait::messageText() const
{
    return m_lblMessage->text();
}

void TfrmWait::setMessageText(const QString& text)
{
    m_lblMessage->setText(text);
    m_lblMessage->adjustSize();
    // A label 200 by 16 gives a 250 by 56 window, with 25 pixels at each side and 20 above and
    // below.
    setFixedSize(m_lblMessage->width() + 2 * kMargin, m_lblMessage->height() + 40);
}

Qt::CursorShape screenCursor()
{
    return g_screen;
}

// The first non-arrow shape pushes an entry, later ones change it in place, and the arrow pops it;
// setting the arrow twice pops only once.
void setScreenCursor(Qt::CursorShape shape)
{
    g_screen = shape;
    if (shape == Qt::ArrowCursor) {
        if (g_pushed) QApplication::restoreOverrideCursor();
        g_pushed = false;
    } else if (g_pushed) {
        QApplication::changeOverrideCursor(QCursor(shape));
    } else {
        QApplication::setOverrideCursor(QCursor(shape));
        g_pushed = true;
    }
}

void stWait()
{
    g_remembered = g_screen;
    setScreenCursor(Qt::WaitCursor);
}

void endWait()
{
    setScreenCursor(g_remembered);
}

void stMsgWait(const QString& msg)
{
    if (!g_waitWindow) {
        g_waitWindow = new TfrmWait(nullptr);
        g_waitWindow->setAttribute(Qt::WA_DeleteOnClose);
    }
    g_waitWindow->setMessageText(msg);
    g_waitWindow->show();
    // Paint it now: the caller is about to block the event loop. User input
    // stays queued so no other command starts underneath the wait window.
    g_waitWindow->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    setScreenCursor(Qt::WaitCursor);
}

void endMsgWait()
{
    if (g_waitWindow) {
        // The pointer is cleared before close deletes the window, so currentWaitWindow and a later
        // stMsgWait never see it.
        TfrmWait* w = g_waitWindow;
        g_waitWindow = nullptr;
        w->close(); // deletes it
    }
    setScreenCursor(Qt::ArrowCursor);
}

TfrmWait* currentWaitWindow()
{
    return g_waitWindow;
}

Hourglass::Hourglass()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

Hourglass::~Hourglass()
{
    QApplication::restoreOverrideCursor();
}

} // namespace fennaro

#include "moc_WaitWindow.cpp"
