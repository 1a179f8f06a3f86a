#pragma once
// The plan of a field as a person reads it: one column per field row, one line
// per plot position, each plot a cell with its treatment label; replicates
// outlined with a heavy line, mini-blocks with a lighter one, guard plots
// hatched, error plots marked. The same drawing goes to the screen and to a
// printer. Plots can be dragged onto each other (the owner decides which drops
// count) and the current cell is kept for the owner's commands.

#include "ParcInfo.h"

#include <QColor>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <vector>

class QPrinter;

namespace fennaro {

struct TPlanCell {
    int col = 0; // field row, from 1
    int row = 0; // plot number, from 1
    TParcObj plot;
    QVariant id;    // the plot's record id, when stored
    QString label;  // treatment name or plot-type name
    QString number; // the chosen number, empty for none
    // The cell's text as the grid gives it out: "label (number)".
    QString text() const { return number.isEmpty() ? label : label + QStringLiteral(" (") + number + u')'; }
};

class TFieldPlanView : public QWidget {
    Q_OBJECT
public:
    explicit TFieldPlanView(QWidget* parent = nullptr);

    // The plan: cols field rows, rows plot positions, and the plots in them.
    void setPlan(int cols, int rows, std::vector<TPlanCell> cells);
    void clear() { setPlan(0, 0, {}); }
    int cols() const { return m_cols; }
    int rows() const { return m_rows; }
    const std::vector<TPlanCell>& cells() const { return m_cells; }
    std::vector<TPlanCell>& cells() { return m_cells; }
    // The index of the plot at a grid position; -1 for an empty position.
    int indexAt(int col, int row) const;
    const TPlanCell* cellAt(int col, int row) const;
    // Where the plot of a grid position is drawn, in the view's own coordinates.
    QRect cellRectAt(int col, int row) const { return cellRect(col, row, QPoint(0, 0)); }

    // The current cell (col, row from 1; 0 for none) and the swap partner (plot index or -1).
    int currentCol() const { return m_curCol; }
    int currentRow() const { return m_curRow; }
    void setCurrent(int col, int row);
    const TPlanCell* currentCell() const { return cellAt(m_curCol, m_curRow); }
    void setSwapPartner(int index);
    int swapPartner() const { return m_partner; }

    // How the current cell is marked: its colour, only while the grid has the focus or always,
    // framed in blue, and whether the whole grid row is marked with it.
    struct TCurrentMark {
        QColor color = QColor(0x00, 0xff, 0x00);
        bool onlyWithFocus = false;
        bool frame = true;
        bool wholeRow = false;
    };
    void setCurrentMark(const TCurrentMark& mark);

    // A stale plan (its parameters changed since it was made) is drawn in silver, its texts too.
    void setStale(bool stale);
    bool stale() const { return m_stale; }

    // Owner's rules: the background of a plot, whether a drag may start and whether a drop counts.
    std::function<QColor(const TPlanCell&)> cellColor;
    std::function<bool(const TPlanCell&)> canDrag;
    std::function<bool(const TPlanCell& from, const TPlanCell& to)> canDrop;
    // Mini-block borders are drawn (alpha designs).
    void setShowMiniBlocks(bool on);
    // The narrowest a plot column gets (wider when its texts need it).
    void setMinCellWidth(int w);
    // Every plot column exactly this wide (0: as the texts need); a name that does not fit is
    // shortened, and shown whole on hover as every plot's is.
    void setFixedCellWidth(int w);

    // Every row of the grid, headers included, as tab-separated text.
    QString gridText() const;
    // Draws the plan with its headers, top left at origin, at the natural cell size.
    void paintPlan(QPainter& p, const QPoint& origin) const;
    QSize planSize() const;
    // Prints the plan on one page, scaled down when it does not fit; title above it.
    void print(QPrinter* printer, const QString& title) const;
    QImage toImage() const;

    QSize sizeHint() const override { return planSize(); }
    QSize minimumSizeHint() const override { return QSize(120, 80); }

signals:
    void currentChanged(int col, int row);
    // A plot was dropped on another: indexes into cells().
    void dropped(int from, int to);
    void contextMenuAt(const QPoint& globalPos);
    // A left click on a plot (an index into cells()), with the keys held.
    void plotClicked(int index, Qt::KeyboardModifiers modifiers);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void updateMetrics();
    bool hit(const QPoint& pos, int* col, int* row) const;
    QRect cellRect(int col, int row, const QPoint& origin) const;

    int m_cols = 0, m_rows = 0;
    std::vector<TPlanCell> m_cells;
    std::vector<int> m_index; // (row - 1) * cols + col - 1 -> cell index or -1
    int m_minCellW = 66;
    int m_fixedCellW = 0; // every column this wide when set
    int m_cellW = 66, m_cellH = 18, m_headW = 40, m_headH = 20;
    int m_curCol = 0, m_curRow = 0;
    int m_partner = -1;
    bool m_stale = false;
    bool m_miniBlocks = false;
    TCurrentMark m_mark;
    // Dragging.
    int m_dragFrom = -1;
    int m_dragOver = -1;
    bool m_dragging = false;
    QPoint m_pressPos;
};

} // namespace fennaro
