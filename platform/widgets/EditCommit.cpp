#include "EditCommit.h"

#include "ValueDelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QPointer>

namespace fennaro {
namespace {
int g_refusals = 0;

// The item view whose open editor holds w, and that editor.
QAbstractItemView* editingView(QWidget* w, QWidget** editor)
{
    for (QWidget* child = w; child && child->parentWidget(); child = child->parentWidget()) {
        auto* view = qobject_cast<QAbstractItemView*>(child->parentWidget()->parentWidget());
        // An open cell editor lives on the viewport; a widget set on an index is no editor.
        if (view && child->parentWidget() == view->viewport() && child->isVisible() &&
            view->indexWidget(view->currentIndex()) != child) {
            *editor = child;
            return view;
        }
    }
    return nullptr;
}
} // namespace

void noteEditRefused()
{
    ++g_refusals;
}

bool commitFocusedEditor(QWidget* window)
{
    if (!window) return true;
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !window->isAncestorOf(focus)) focus = window->focusWidget();
    if (!focus || (focus != window && !window->isAncestorOf(focus))) return true;
    const int before = g_refusals;
    QWidget* editor = nullptr;
    if (QAbstractItemView* view = editingView(focus, &editor)) {
        QPointer<QWidget> open(editor);
        auto* valueDelegate = qobject_cast<TValueDelegate*>(view->itemDelegateForIndex(view->currentIndex()));
        if (valueDelegate) {
            if (!valueDelegate->commitEditor(editor)) return false;
            if (open) emit valueDelegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
        } else {
            // Another delegate commits as on leaving the cell.
            try {
                QMetaObject::invokeMethod(view, "commitData", Qt::DirectConnection, Q_ARG(QWidget*, editor));
            } catch (...) {
                if (!TValueDelegate::tellRefusal(std::current_exception())) throw;
                noteEditRefused();
                if (open) open->setFocus();
                return false;
            }
            if (open)
                QMetaObject::invokeMethod(view, "closeEditor", Qt::DirectConnection, Q_ARG(QWidget*, editor),
                                          Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
        }
        return g_refusals == before;
    }
    // A field commits when it loses the focus: its own handling (and the field
    // links') runs as if the person had left it.
    if (QApplication::focusWidget() == focus) {
        focus->clearFocus();
    } else {
        QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(focus, &out);
    }
    return g_refusals == before;
}

} // namespace fennaro
