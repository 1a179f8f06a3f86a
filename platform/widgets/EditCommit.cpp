#include "EditCommit.h"

#include "DateEdit.h"
#include "TypedDate.h"
#include "ValueDelegate.h"

#include "Services.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QScopedValueRollback>

namespace fennaro {
namespace {
int g_refusals = 0;
bool g_quiet = false;

// Stands in for the prompts while a quiet commit runs: it shows nothing, answers
// every question the way that does the least, and remembers that it was asked.
class HushedPrompt final : public IPromptService {
public:
    bool asked = false;
    PromptButton ask(PromptKind, const QString&, const QString&, const QList<PromptButton>& buttons,
                     PromptButton defaultButton) override
    {
        asked = true;
        for (PromptButton b : {PromptButton::Cancel, PromptButton::No, PromptButton::Abort})
            if (buttons.contains(b)) return b;
        return buttons.contains(PromptButton::Ok) ? PromptButton::Ok : defaultButton;
    }
    bool inputText(const QString&, const QString&, QString*) override
    {
        asked = true;
        return false;
    }
};

// Text an editor's own validator or mask would not let go (a spin box's or a date's half-typed text).
bool acceptableText(QWidget* w)
{
    // A date field's text is whole once it reads as the field shows dates: "20.1" may still become
    // "20.12.2026" under the person's fingers, and taken now it would be rewritten as "20.01.2026".
    if (auto* d = qobject_cast<TDateEdit*>(w)) {
        const dataset::TypedDate typed = dataset::parseTypedDate(d->text());
        return typed.ok && dataset::typedDateText(typed.date) == d->text();
    }
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        if (!e->hasAcceptableInput()) return false;
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(e->parentWidget())) return spin->hasAcceptableInput();
        return true;
    }
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) return spin->hasAcceptableInput();
    return true;
}

// The item view whose open editor holds w, and that editor.
QAbstractItemView* editingView(QWidget* w, QWidget** editor)
{
    for (QWidget* child = w; child && child->parentWidget(); child = child->parentWidget()) {
        auto* view = qobject_cast<QAbstractItemView*>(child->parentWidget()->parentWidget());
        // An open cell editor lives on the viewport; a widget set on an index is no editor.
        // (indexWidget() answers an open editor too: the value delegate marks its own.)
        if (view && child->parentWidget() == view->viewport() && child->isVisible() &&
            (child->property(TValueDelegate::kEditorMark).toBool() ||
             view->indexWidget(view->currentIndex()) != child)) {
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

bool editCommitIsQuiet()
{
    return g_quiet;
}

bool commitFocusedEditorQuietly(QWidget* window)
{
    if (!window) return true;
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !window->isAncestorOf(focus)) focus = window->focusWidget();
    if (!focus || (focus != window && !window->isAncestorOf(focus))) return true;
    QWidget* editor = nullptr;
    QAbstractItemView* view = editingView(focus, &editor);
    if (!acceptableText(focus)) return false;

    const QScopedValueRollback quiet(g_quiet, true);
    HushedPrompt hushed;
    IPromptService& shown = Services::prompt();
    Services::setPrompt(&hushed);
    const auto restore = qScopeGuard([&shown] { Services::setPrompt(&shown); });
    const int before = g_refusals;
    try {
        if (view) {
            // The value goes to the row; the editor stays open under the person's fingers.
            if (auto* valueDelegate = qobject_cast<TValueDelegate*>(view->itemDelegateForIndex(view->currentIndex()))) {
                if (!valueDelegate->commitEditor(editor)) return false;
            } else {
                QMetaObject::invokeMethod(view, "commitData", Qt::DirectConnection, Q_ARG(QWidget*, editor));
            }
        } else if (QApplication::focusWidget() == focus) {
            // A field commits as on leaving it; the focus never moves, so it is told it left and came back.
            // (A field of a window that has lost the focus was committed when it did.)
            QPointer<QWidget> field(focus);
            QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
            QCoreApplication::sendEvent(field, &out);
            if (field && QApplication::focusWidget() == field) {
                QFocusEvent in(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
                QCoreApplication::sendEvent(field, &in);
            }
        }
    } catch (...) {
        return false; // told by the next save that is not timed
    }
    return g_refusals == before && !hushed.asked;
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
    // A list, a tree or a grid without an open editor holds no typed value: the focus stays
    // where the person is, so the command's keys and the next ones land there.
    if (qobject_cast<QAbstractItemView*>(focus)) return g_refusals == before;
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
