#pragma once
// The keyboard of every editable grid, one for the whole program: Tab and Shift+Tab move within
// the row; Tab at the row's last column ends the row (posts it) and stays on it, so what is typed
// next lands in the row the person sees and never in another (Shift+Tab at its first column is the
// way out of the grid); a grid with the focus always has a current cell, on the row its data
// stands on; and the data follows a moved cell before anyone else hears of the move.

#include <QTableView>
#include <functional>

namespace fennaro {

class TEditGridView : public QTableView {
    Q_OBJECT
public:
    explicit TEditGridView(QWidget* parent = nullptr);

    // The view row the data stands on (a dataset's cursor; -1: none). Unset: the row of a client
    // dataset shown through the grid's model, else the current row.
    std::function<int()> shownRow;
    // Ends the row being edited, at Tab on its last column. Unset: a client dataset's row in edit
    // or insert is posted.
    std::function<void()> endRow;
    // Moves the data to the new current cell; runs before the selection model's other listeners.
    std::function<void(const QModelIndex& now, const QModelIndex& before)> followCurrent;

    // The current cell put on the row the data stands on, its column kept (the first shown column
    // when there was none); the data is not moved.
    void showDataRow();

    // How a key typed into a cell that takes none (in a row that takes typing elsewhere) is
    // refused: in words naming the cell's column and row. Unset: the key is dropped.
    using KeyRefusal = std::function<void(QTableView* grid, const QModelIndex& cell)>;
    static void setKeyRefusal(KeyRefusal refusal);
    // Refuses a typed key in the cell as the grids do.
    void refuseKey(const QModelIndex& cell);

signals:
    // The current cell moved, and the data already stands on its row.
    void cellEntered(int row, int column);

protected:
    // Tab (+1) and Shift+Tab (-1): the next shown column of the row the data stands on; at the
    // last column Tab ends the row and the cell stays. False: Shift+Tab at the row's first column
    // (the focus goes back out of the grid).
    virtual bool stepColumn(int dir, bool openEditor);
    // The row the data stands on, as shownRow answers (clamped to the rows; -1 without rows).
    int dataRow() const;

    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void focusInEvent(QFocusEvent* e) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    // A typed letter never moves an editable grid to another row (the view's search by first letters).
    void keyboardSearch(const QString& search) override;

private:
    int shownColumnOrFirst() const;
    bool rowTakesTyping(int row) const;
    bool m_following = false;
};

} // namespace fennaro
