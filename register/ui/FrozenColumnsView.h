#pragma once
// A table whose leading columns stay in place while the others scroll sideways:
// a second view of the same model, laid over the left edge, shows them with the
// same widths, row heights, selection and vertical position.

#include <QTableView>

namespace fennaro {

class TFrozenColumnsView : public QTableView {
    Q_OBJECT
public:
    explicit TFrozenColumnsView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;
    // The leading columns (by model index) that stay in place; hidden ones take no room.
    void setFrozenColumns(int count);
    int frozenColumns() const { return m_count; }
    QTableView* frozenView() const { return m_frozen; }
    // Room the fixed columns take at the left of the viewport.
    int frozenWidth() const;
    // Call after columns were hidden or shown.
    void syncFrozen();
    // The sort mark on the title of a column, whichever of the two views shows it.
    void setSortColumn(int column);
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

signals:
    // A click on a column title, in either view.
    void titleClicked(int column);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;

private:
    void placeFrozen();
    void copyRowHeights();
    QTableView* m_frozen = nullptr;
    int m_count = 0;
    bool m_syncing = false;
};

} // namespace fennaro
