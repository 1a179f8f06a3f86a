#include "ReadOnlyLook.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

#include <functional>
#include <iterator>

namespace fennaro {

namespace {

// The colours a field had before it was made read-only, one per colour group, kept on the field
// itself: a field made read-only while disabled gets back the colours it has when enabled.
constexpr char kEditableBase[] = "fennaroEditableBase";
constexpr char kEnabledButton[] = "fennaroEnabledButton";
constexpr QPalette::ColorGroup kGroups[] = {QPalette::Active, QPalette::Inactive, QPalette::Disabled};

bool isReadOnly(QObject* o)
{
    if (auto* e = qobject_cast<QLineEdit*>(o)) return e->isReadOnly();
    if (auto* e = qobject_cast<QPlainTextEdit*>(o)) return e->isReadOnly();
    if (auto* e = qobject_cast<QTextEdit*>(o)) return e->isReadOnly();
    return false;
}

bool isTextField(QObject* o)
{
    return qobject_cast<QLineEdit*>(o) || qobject_cast<QPlainTextEdit*>(o) || qobject_cast<QTextEdit*>(o);
}

// Sets role to `to(group)` in every group, keeping what it was under key; or gives it back.
void swapRole(QWidget* w, const char* key, QPalette::ColorRole role, bool on,
              const std::function<QColor(const QPalette&, QPalette::ColorGroup)>& to)
{
    const QVariant kept = w->property(key);
    QPalette p = w->palette();
    if (on && !kept.isValid()) {
        QVariantList before;
        for (QPalette::ColorGroup g : kGroups) {
            before << p.color(g, role);
            p.setColor(g, role, to(p, g));
        }
        w->setProperty(key, before);
        w->setPalette(p);
    } else if (!on && kept.isValid()) {
        const QVariantList before = kept.toList();
        for (int i = 0; i < before.size() && i < int(std::size(kGroups)); ++i)
            p.setColor(kGroups[i], role, before.at(i).value<QColor>());
        w->setProperty(key, QVariant());
        w->setPalette(p);
    }
}

void showState(QWidget* w)
{
    swapRole(w, kEditableBase, QPalette::Base, isReadOnly(w),
             [](const QPalette& p, QPalette::ColorGroup g) { return p.color(g, QPalette::Window); });
}

// A disabled drop-down list cannot be changed either: it takes the read-only fields' grey. The
// style shades a list's face lighter than its colour, so the colour is a little darker than the
// window's; a list with an edit field shows the window's colour there.
void showComboState(QComboBox* c)
{
    const bool off = !c->isEnabled();
    swapRole(c, kEnabledButton, QPalette::Button, off,
             [](const QPalette& p, QPalette::ColorGroup g) { return p.color(g, QPalette::Window).darker(104); });
    swapRole(c, kEditableBase, QPalette::Base, off,
             [](const QPalette& p, QPalette::ColorGroup g) { return p.color(g, QPalette::Window); });
}

class ReadOnlyLook : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if ((event->type() == QEvent::ReadOnlyChange || event->type() == QEvent::Polish) && isTextField(watched))
            showState(static_cast<QWidget*>(watched));
        else if ((event->type() == QEvent::EnabledChange || event->type() == QEvent::Polish))
            if (auto* c = qobject_cast<QComboBox*>(watched)) showComboState(c);
        return false;
    }
};

} // namespace

void installReadOnlyLook(QApplication& app)
{
    static QPointer<ReadOnlyLook> look;
    if (look) return;
    look = new ReadOnlyLook(&app);
    app.installEventFilter(look);
}

} // namespace fennaro
