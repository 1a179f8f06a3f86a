#include "WindowTitle.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace fennaro {

namespace {

// The frame's icon, its minimise, maximise and close buttons and the title's margins.
constexpr int kTitleBarFrame = 160;
// What Qt puts between a title and the program's name on X11.
const QString kNameSeparator = QStringLiteral(" \u2014 ");

void fitTitle(QWidget* w)
{
    const int need = wholeTitleWidth(w);
    const int least = std::max(need, w->layout() ? w->layout()->minimumSize().width() : 0);
    if (w->minimumWidth() < least) w->setMinimumWidth(least);
    if (w->width() < least) w->resize(least, w->height());
}

class WholeTitleKeeper final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(watched);
        // Measured once the window stands (its controls laid out), and again when its title changes.
        if (event->type() == QEvent::Show || (event->type() == QEvent::WindowTitleChange && w->isVisible()))
            fitTitle(w);
        return false;
    }
};

} // namespace

QString shownWindowTitle(const QWidget* window)
{
    QString title = window->windowTitle();
    title.remove(QStringLiteral("[*]"));
    const QString name = QGuiApplication::applicationDisplayName();
    if (name.isEmpty() || title.endsWith(name)) return title.isEmpty() ? name : title;
    return title.isEmpty() ? name : title + kNameSeparator + name;
}

int wholeTitleWidth(const QWidget* window)
{
    // Title bars draw their text bold.
    QFont bold = QApplication::font();
    bold.setBold(true);
    const int need = QFontMetrics(bold).horizontalAdvance(shownWindowTitle(window)) + kTitleBarFrame;
    const QScreen* s = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return s ? std::min(need, s->availableGeometry().width()) : need;
}

void keepWholeTitle(QWidget* window)
{
    if (!window) return;
    static const char* const kKept = "fennaroWholeTitle";
    if (!window->property(kKept).toBool()) {
        window->setProperty(kKept, true);
        window->installEventFilter(new WholeTitleKeeper(window));
    }
    if (window->isVisible()) fitTitle(window);
}

} // namespace fennaro
