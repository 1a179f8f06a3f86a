#pragma once
// The cell editors of the plan pages' grids.

#include "ValueDelegate.h"

namespace fennaro {

class TpRowsModel;

// The grid editors of the plan pages: lookup lists, the date picker, the field's own text
// for the other cells, and a "..." mark on cells that open a dialog. A value the field
// refuses keeps the editor open with a message and reaches nothing.
class TpCellDelegate : public TValueDelegate {
    Q_OBJECT
public:
    explicit TpCellDelegate(TpRowsModel* model, QObject* parent = nullptr);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // A click on a cell's "..." mark is the click on its dialog button.
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

signals:
    // The "..." mark of a cell that opens a dialog was clicked.
    void cellButtonClicked(const QModelIndex& index);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    dataset::Field* fieldAt(const QModelIndex& index, int* row) const override;

private:
    bool hasButton(const QModelIndex& index) const;
    static QRect markRect(const QStyleOptionViewItem& option);
    TpRowsModel* m_model;
};

} // namespace fennaro
