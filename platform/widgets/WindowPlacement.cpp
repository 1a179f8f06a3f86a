#include "WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace fennaro {

QMargins windowFrameOf(const QWidget* w)
{
    if (w->isVisible()) {
        const QRect f = w->frameGeometry();
        const QRect g = w->geometry();
        const QMargins m(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
        if (!m.isNull()) return m;
    }
    // A platform that draws no frames (offscreen, minimal) needs no room for one.
    const QString platform = QGuiApplication::platformName();
    if (platform == u"offscreen" || platform == u"minimal") return QMargins();
    // A window without a title bar (its flags leave the title out) gets no frame from the manager.
    const Qt::WindowFlags flags = w->windowFlags();
    if ((flags & Qt::FramelessWindowHint) || ((flags & Qt::CustomizeWindowHint) && !(flags & Qt::WindowTitleHint)))
        return QMargins();
    // Not drawn yet: room for a title bar and thin borders.
    const int border = 4;
    return QMargins(border, w->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, w) + border, border, border);
}

QRect fittedInside(const QRect& client, const QRect& available, const QMargins& frame)
{
    const QRect room = available.marginsRemoved(frame);
    if (room.isEmpty()) return client;
    QRect r(client.topLeft(), client.size().boundedTo(room.size()));
    r.moveLeft(std::clamp(r.left(), room.left(), room.right() + 1 - r.width()));
    r.moveTop(std::clamp(r.top(), room.top(), room.bottom() + 1 - r.height()));
    return r;
}

namespace {
const QScreen* screenFor(const QWidget* w, const QRect& client)
{
    if (const QScreen* s = QGuiApplication::screenAt(client.center())) return s;
    if (const QScreen* s = w->screen()) return s;
    return QGuiApplication::primaryScreen();
}
} // namespace

void placeWindow(QWidget* w, const QRect& client)
{
    const QScreen* s = screenFor(w, client);
    const QRect target = s ? fittedInside(client, s->availableGeometry(), windowFrameOf(w)) : client;
    if (target != w->geometry()) w->setGeometry(target);
}

namespace {
void placeFrameCentredIn(QWidget* w, const QRect& around, const QScreen* s)
{
    const QMargins frame = windowFrameOf(w);
    const QSize outer = w->size().grownBy(frame);
    const QPoint frameTopLeft(around.left() + (around.width() - outer.width()) / 2,
                              around.top() + (around.height() - outer.height()) / 2);
    QRect client(frameTopLeft + QPoint(frame.left(), frame.top()), w->size());
    if (s) client = fittedInside(client, s->availableGeometry(), frame);
    w->setGeometry(client);
}
} // namespace

void centreOnScreen(QWidget* w, const QWidget* owner)
{
    const QScreen* s = owner && owner->screen() ? owner->screen() : w->screen();
    if (!s) s = QGuiApplication::primaryScreen();
    if (s) placeFrameCentredIn(w, s->availableGeometry(), s);
}

void centreOnOwner(QWidget* w, const QWidget* owner)
{
    if (!owner || !owner->isVisible()) {
        centreOnScreen(w, owner);
        return;
    }
    const QRect around = owner->frameGeometry();
    const QScreen* s = QGuiApplication::screenAt(around.center());
    if (!s) s = owner->screen();
    placeFrameCentredIn(w, around, s);
}

void fitWindowToScreen(QWidget* w)
{
    placeWindow(w, w->geometry());
}

void holdWindowSize(QWidget* w, const QSize& size)
{
    // First the least size grows to at least the new size (the range stays empty), then the largest
    // size comes to the new size, then the least size does.
    w->setMinimumSize(w->minimumSize().expandedTo(size));
    w->setMaximumSize(size);
    w->setMinimumSize(size);
    w->resize(size);
}

void releaseWindowSize(QWidget* w)
{
    w->setMinimumSize(0, 0);
    w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

} // namespace fennaro
