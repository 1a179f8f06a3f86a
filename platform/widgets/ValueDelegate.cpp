#include "ValueDelegate.h"
#include "PlainText.h"

#include "ClientDataSet.h"
#include "ClientDataSetModel.h"
#include "DataSetError.h"
#include "EditCommit.h"
#include "Guard.h"
#include "Services.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTimer>

namespace fennaro {
namespace {

TValueDelegate::RefusalHandler& refusalHandler()
{
    static TValueDelegate::RefusalHandler h;
    return h;
}

// The dataset field behind a (possibly proxied) index, with its source index.
dataset::Field* fieldOf(const QModelIndex& index, QModelIndex* source = nullptr)
{
    QModelIndex i = index;
    while (const auto* proxy = qobject_cast<const QAbstractProxyModel*>(i.model()))
        i = proxy->mapToSource(i);
    const auto* model = qobject_cast<const dataset::ClientDataSetModel*>(i.model());
    if (!model || !i.isValid()) return nullptr;
    if (source) *source = i;
    return model->fieldAt(i.column());
}

// What an editor holds as the person sees it (a spin box's text, which may be only part typed).
QVariant shownValue(QWidget* editor)
{
    if (auto* s = qobject_cast<QAbstractSpinBox*>(editor)) return s->text();
    const QMetaProperty p = editor->metaObject()->userProperty();
    return p.isValid() ? p.read(editor) : QVariant();
}

bool isCommitKey(const QKeyEvent* k)
{
    return k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab || k->key() == Qt::Key_Return ||
           k->key() == Qt::Key_Enter;
}

} // namespace

void TValueDelegate::setRefusalHandler(RefusalHandler handler)
{
    refusalHandler() = std::move(handler);
}

dataset::Field* TValueDelegate::fieldAt(const QModelIndex& index, int* row) const
{
    QModelIndex source;
    dataset::Field* f = fieldOf(index, &source);
    if (f && row) *row = source.row();
    return f;
}

void TValueDelegate::writeToModel(const std::function<void()>& write) const
{
    try {
        write();
    } catch (...) {
        m_refusal = std::current_exception();
    }
}

QWidget* TValueDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const
{
    const dataset::Field* f = fieldAt(index, nullptr);
    if (!f || f->dataType() == remote::FieldType::Boolean || f->dataType() == remote::FieldType::Blob) {
        QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
        if (w) w->setProperty(kEditorMark, true);
        return w;
    }
    auto* e = new QLineEdit(parent);
    e->setProperty(kEditorMark, true);
    e->setFrame(false);
    if ((f->dataType() == remote::FieldType::String) && f->size() > 0) e->setMaxLength(f->size());
    keepOneLine(e);
    return e;
}

void TValueDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // A timed save's commit leaves the text as the person typed it.
    if (m_committing && editCommitIsQuiet()) return;
    int row = -1;
    const dataset::Field* f = fieldAt(index, &row);
    auto* e = qobject_cast<QLineEdit*>(editor);
    if (!f || !e) return QStyledItemDelegate::setEditorData(editor, index);
    e->setText(f->dataSet()->textAt(row, f->index(), false));
}

void TValueDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    // A refusal must not leave through the view: it would skip the view's own
    // bookkeeping of the commit. It is told once the commit is over.
    writeToModel([&] {
        int row = -1;
        const dataset::Field* f = fieldAt(index, &row);
        auto* e = qobject_cast<QLineEdit*>(editor);
        if (!f || !e) return QStyledItemDelegate::setModelData(editor, model, index);
        // Unchanged text is no change: a stored value is not rewritten by looking at it.
        if (e->text() == f->dataSet()->textAt(row, f->index(), false)) return;
        try {
            model->setData(index, e->text(), Qt::EditRole);
        } catch (const dataset::FieldValueError& bad) {
            // The person knows the field by the title above its column, not by the field's name.
            throw bad.named(model->headerData(index.column(), Qt::Horizontal).toString().simplified());
        }
    });
}

bool TValueDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                 const QModelIndex& index)
{
    try {
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    } catch (...) {
        // Out of the view's event handling no exception may go: told here, the event taken.
        if (!tellRefusal(std::current_exception())) throw;
        noteEditRefused();
        return true;
    }
}

bool TValueDelegate::tellRefusal(std::exception_ptr e)
{
    if (refusalHandler()) return refusalHandler()(e);
    try {
        std::rethrow_exception(e);
    } catch (const dataset::DataSetError& refused) {
        Services::prompt().warn(refused.message());
        return true;
    } catch (...) {
        return false;
    }
}

bool TValueDelegate::tryCommit(QWidget* editor)
{
    const QScopedValueRollback busy(m_committing, true);
    m_refusal = nullptr;
    std::exception_ptr e;
    try {
        emit commitData(editor);
        e = m_refusal;
    } catch (...) {
        e = std::current_exception();
    }
    m_refusal = nullptr;
    if (!e) return true;
    // A timed save's commit tells nothing: the value waits in the editor.
    if (!editCommitIsQuiet() && !tellRefusal(e)) std::rethrow_exception(e);
    noteEditRefused();
    return false;
}

bool TValueDelegate::commitEditor(QWidget* editor)
{
    QPointer<QWidget> guard(editor);
    m_refusedEditor = nullptr;
    if (tryCommit(editor)) return true;
    // A quiet commit says nothing: its refusal is no refusal the person was told of.
    if (guard && !editCommitIsQuiet()) {
        m_refusedEditor = guard;
        m_refusedValue = shownValue(guard);
        guard->setFocus();
    }
    return false;
}

void TValueDelegate::commitLeftEditor(QWidget* editor)
{
    // Still open and left: what a click that reached no cell of the grid leaves behind.
    auto* grid =
        editor->parentWidget() ? qobject_cast<QAbstractItemView*>(editor->parentWidget()->parentWidget()) : nullptr;
    if (!grid || grid->indexWidget(grid->currentIndex()) != editor) return;
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (w == editor) return;
    try {
        if (commitEditor(editor)) emit closeEditor(editor, QAbstractItemDelegate::NoHint);
    } catch (...) {
        routeCurrentException();
    }
}

bool TValueDelegate::holdsRefusedValue(QWidget* editor) const
{
    return editor && editor == m_refusedEditor && shownValue(editor) == m_refusedValue;
}

bool TValueDelegate::eventFilter(QObject* object, QEvent* event)
{
    auto* editor = qobject_cast<QWidget*>(object);
    if (!editor) return QStyledItemDelegate::eventFilter(object, event);
    if (event->type() == QEvent::KeyPress && isCommitKey(static_cast<QKeyEvent*>(event))) {
        if (!commitEditor(editor)) return true;
        const int key = static_cast<QKeyEvent*>(event)->key();
        emit closeEditor(editor, key == Qt::Key_Tab       ? QAbstractItemDelegate::EditNextItem
                                 : key == Qt::Key_Backtab ? QAbstractItemDelegate::EditPreviousItem
                                                          : QAbstractItemDelegate::SubmitModelCache);
        return true;
    }
    if (event->type() == QEvent::FocusOut) {
        // The refusal's own message, and a menu or drop-down over the grid, take the
        // focus for a while only: the editor stays open with its text.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (m_committing || reason == Qt::PopupFocusReason) return false;
        for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
            if (w == editor) return false;
        // A click into the editor's own grid: the grid's press commits it (a click elsewhere in the
        // grid, on its header or scroll bar, right after).
        QWidget* grid = editor->parentWidget() ? editor->parentWidget()->parentWidget() : nullptr;
        if (reason == Qt::MouseFocusReason && grid && QApplication::focusWidget() == grid &&
            grid->property(kCommitsOnPress).toBool()) {
            QTimer::singleShot(0, editor, [this, editor] { commitLeftEditor(editor); });
            return false;
        }
        if (!commitEditor(editor)) return true;
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
        return true;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

} // namespace fennaro

#include "moc_ValueDelegate.cpp"
