#pragma once
// The grids' editing rule: a typed value the field refuses (letters in a
// number, 31-02-2025 as a date, a value its check turns down) leaves the
// editor open with the text and the focus, after a message that says why;
// nothing of it reaches the row. Delegates of the grids derive from it.
//
// Fields of a client dataset are edited as text in the field's own form, so a
// number keeps all its decimals and a date its day.

#include <QPointer>
#include <QStyledItemDelegate>
#include <QVariant>
#include <exception>
#include <functional>

namespace fennaro {
namespace dataset {
class Field;
}

class TValueDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The property that marks the cell editors this delegate made.
    static constexpr const char* kEditorMark = "fennaroCellEditor";
    // The property of a grid that commits its open editor itself when the person clicks into it,
    // knowing which row was clicked before the commit re-sorts the rows.
    static constexpr const char* kCommitsOnPress = "fennaroCommitsOnPress";

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    // A check box in a cell writes as it is toggled: a refusal is told there and the box stays as it was.
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    // What a refused value shows: the program routes it through its exception
    // handling; true when the person was told and the editor stays. Without it,
    // a dataset's refusal is shown as a warning and anything else goes on up.
    using RefusalHandler = std::function<bool(std::exception_ptr)>;
    static void setRefusalHandler(RefusalHandler handler);
    // Tells the person about a refused value; false when the exception is not a refusal.
    static bool tellRefusal(std::exception_ptr e);

    // Commits the editor the way the grid would; false when the value was refused
    // (the editor keeps the text and the focus).
    bool commitEditor(QWidget* editor);
    // The editor holds the value last refused, unchanged since (the person was told already).
    bool holdsRefusedValue(QWidget* editor) const;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;
    // The field a cell edits and the cell's row in the field's dataset; nullptr: no field's
    // cell. A client dataset's model answers by itself; a delegate on another model says.
    virtual dataset::Field* fieldAt(const QModelIndex& index, int* row) const;
    // A delegate's own write of an editor's value to the model (from setModelData): what
    // it throws is the commit's refusal, told once the commit is over with the editor
    // kept, and never let out through the view.
    void writeToModel(const std::function<void()>& write) const;

private:
    bool tryCommit(QWidget* editor);
    void commitLeftEditor(QWidget* editor);
    bool m_committing = false;
    mutable std::exception_ptr m_refusal; // of the commit under way
    QPointer<QWidget> m_refusedEditor;    // and the value it was refused with
    QVariant m_refusedValue;
};

} // namespace fennaro
