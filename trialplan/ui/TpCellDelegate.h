#pragma once
// The cell editors of the plan pages' grids.

#include <QStyledItemDelegate>

namespace fennaro {

class TpRowsModel;

// The grid editors of the plan pages: lookup lists, the date picker, and a "..." mark on
// cells that open a dialog.
class TpCellDelegate : public QStyledItemDelegate {
public:
    explicit TpCellDelegate(TpRowsModel* model, QObject* parent = nullptr);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    TpRowsModel* m_model;
};

} // namespace fennaro
