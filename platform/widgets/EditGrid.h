#pragma once
// The keyboard of every editable grid, one for the whole program: Tab and Shift+Tab move within
// the row; Tab at the row's last column ends the row (posts it) and moves the focus on to the next
// control of the window, Shift+Tab at its first column back to the previous one, so the cell just
// typed is never left current for the next key to overwrite; a grid with the focus always has a
// current cell, on the row its data stands on; a key typed into a cell that takes none is refused
// in words; and the data follows a moved cell before anyone else hears of the move.

#include <QTableView>
#include <functional>

namespace fennaro {

class TEditGridView : public QTableView {
    Q_OBJECT
public:
    explicit TEditGridView(QWidget* parent = nullptr);

    // Where Tab and Shift+Tab go. Row: within the row, out of the grid past its ends. Out: out of
    // the grid at once, the row ended. Cells: from cell to cell that takes typing, row after row,
    // each row ended as it is left, out of the grid past the first and the last.
    enum class TabWalk { Row, Out, Cells };
    void setTabWalk(TabWalk walk) { m_tabWalk = walk; }
    TabWalk tabWalk() const { return m_tabWalk; }

    // The view row the data stands on (a dataset's cursor; -1: none). Unset: the row of a client
    // dataset shown through the grid's model, else the current row.
    std::function<int()> shownRow;
    // Ends the row being edited, as Tab leaves it; false when the row stays in edit (a refused
    // post), and the grid with it. Unset: a client dataset's row in edit or insert is posted.
    std::function<bool()> endRow;
    // Whether the cell's editor may open (a row the page takes no values in, say). Unset: every
    // editable cell. Every way into a cell (a click, Tab from an open editor, F2, a key) asks it; a
    // cell that takes none is still reached, and a key typed there is refused where it arrives.
    std::function<bool(const QModelIndex& cell)> cellTakesEntry;
    // Moves the data to the new current cell; runs before the selection model's other listeners.
    std::function<void(const QModelIndex& now, const QModelIndex& before)> followCurrent;

    // The current cell put on the row the data stands on, its column kept (the first shown column
    // when there was none); the data is not moved.
    void showDataRow();

    // How a key typed into a cell that takes none (in a grid that takes typing elsewhere) is
    // refused: in words naming the cell's column and row. Unset: the key is dropped.
    using KeyRefusal = std::function<void(QTableView* grid, const QModelIndex& cell)>;
    static void setKeyRefusal(KeyRefusal refusal);
    // Refuses a typed key in the cell as the grids do.
    void refuseKey(const QModelIndex& cell);
    using QTableView::edit;

signals:
    // The current cell moved, and the data already stands on its row.
    void cellEntered(int row, int column);

protected:
    // Tab (+1) and Shift+Tab (-1) from the current cell, as the grid's walk has it. False: the
    // focus goes on out of the grid (the row left ended where the walk says so).
    virtual bool stepColumn(int dir, bool openEditor);
    // The row the data stands on, as shownRow answers (clamped to the rows; -1 without rows).
    int dataRow() const;

    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void focusInEvent(QFocusEvent* e) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    // A typed letter never moves an editable grid to another row (the view's search by first letters).
    void keyboardSearch(const QString& search) override;

private:
    int shownColumnOrFirst() const;
    bool cellTakesTyping(const QModelIndex& cell) const;
    bool rowTakesTyping(int row) const;
    bool gridTakesTyping(int nearRow) const;
    // Ends the row being edited; false when it stays in edit (a refused post).
    bool finishRow();
    // The next shown cell of the row after the one shown at fromVisual, in the direction (invalid:
    // past the row's end); the same among the cells that take typing.
    QModelIndex nextInRow(int row, int fromVisual, int dir) const;
    QModelIndex nextTypingCell(int row, int fromVisual, int dir) const;
    bool m_following = false;
    TabWalk m_tabWalk = TabWalk::Row;
};

} // namespace fennaro
