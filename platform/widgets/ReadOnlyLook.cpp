#include "ReadOnlyLook.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

namespace fennaro {

namespace {

// The colour a field had before it was made read-only, kept on the field itself.
constexpr char kEditableBase[] = "fennaroEditableBase";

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

void showState(QWidget* w)
{
    const bool ro = isReadOnly(w);
    const QVariant kept = w->property(kEditableBase);
    QPalette p = w->palette();
    if (ro && !kept.isValid()) {
        w->setProperty(kEditableBase, p.color(QPalette::Base));
        p.setColor(QPalette::Base, p.color(QPalette::Window));
        w->setPalette(p);
    } else if (!ro && kept.isValid()) {
        p.setColor(QPalette::Base, kept.value<QColor>());
        w->setProperty(kEditableBase, QVariant());
        w->setPalette(p);
    }
}

class ReadOnlyLook : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if ((event->type() == QEvent::ReadOnlyChange || event->type() == QEvent::Polish) && isTextField(watched))
            showState(static_cast<QWidget*>(watched));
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
