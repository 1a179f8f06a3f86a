/*
 * Draws a field plan as a grid of plots, with numbered headers, a bold label and a small number in
 * each cell, fill colours from the cellColor callback, and outlines between replicates and
 * mini-blocks. setPlan takes the cells and builds a row-major index from (column, row) to a
 * position in the cell vector. Painting, hit-testing, tooltips and gridText all look cells up
 * through that index, and one paintPlan serves the screen, images and printing. A press sets the
 * current cell and may start a drag that canDrag allows; moving marks a target that canDrop
 * accepts, and the release emits dropped with both indices. Sizes are measured again whenever the
 * cells, the cell widths or the font change.
 */
#include "FieldPlanView.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QToolTip>

#include <algorithm>

namespace fennaro {

namespace {
// Cyan fills the current cell and its swap partner while a partner is set, and fills the target of
// a drag; grey fills every cell and colours every label while the plan is stale.
const QColor kPartner(0x00, 0xff, 0xff);
const QColor kStale(0xc0, 0xc0, 0xc0);

// A plot is a guard when NotVaernOrAlphaVaern is false; guards get the plain font, are shortened
// to fit their cell, and never widen the columns.
bool isGuard(const TParcObj& p)
{
    return !p.NotVaernOrAlphaVaern();
}
} // namespace

TFieldPlanView::TFieldPlanView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("stgDesign"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(false);
    updateMetrics();
}

void TFieldPlanView::updateMetrics()
{
    const QFontMetrics fm(font());
    // Treatment labels are drawn bold and measured so, none is clipped. A guard's label is its
    // plot type's name ("Alpha-værn"), the same in every column: it never widens the columns
    // and is shortened to the cell when it must be.
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics bm(bold);
    // The width of "XXX99" is a floor for the label room. A cell is the widest bold label plus the
    // widest small number plus 16; for example, 40 + 12 + 16 = 68, raised to m_minCellW if that is
    // larger. A fixed width, when set, replaces the measured width.
    int textW = bm.horizontalAdvance(QStringLiteral("XXX99"));
    for (const TPlanCell& c : m_cells)
        if (!isGuard(c.plot)) textW = std::max(textW, bm.horizontalAdvance(c.label));
    QFont small = font();
    // The number font is 80% of the point size but never under 6 points; paintPlan builds it the
    // same way, so the numbers are drawn at the size they were measured at.
    small.setPointSizeF(std::max(6.0, font().pointSizeF() * 0.8));
    const QFontMetrics sm(small);
    int numW = 0;
    for (const TPlanCell& c : m_cells)
        numW = std::max(numW, sm.horizontalAdvance(c.number));
    m_cellW = m_fixedCellW > 0 ? m_fixedCellW : std::max(m_minCellW, textW + numW + 16);
    m_cellH = std::max(18, fm.height() + 4);
    // The row header is at least 40 pixels wide and wide enough for the largest row number plus
    // 16.
    m_headW = std::max(40, fm.horizontalAdvance(QString::number(std::max(m_rows, 1))) + 16);
    m_headH = fm.height() + 8;
    updateGeometry();
    // The widget takes the full size of the plan, so its size follows every change in the metrics.
    resize(planSize());
}

void TFieldPlanView::setMinCellWidth(int w)
{
    // The minimum cell width is never below 20.
    m_minCellW = std::max(20, w);
    updateMetrics();
    update();
}

void TFieldPlanView::setFixedCellWidth(int w)
{
    // A width of 0 or less turns the fixed width off, and cells go back to their measured width.
    m_fixedCellW = std::max(0, w);
    updateMetrics();
    update();
}

bool TFieldPlanView::event(QEvent* event)
{
    // A name shortened to fit its cell (a guard's, an error plot's) is read whole on hover.
    if (event->type() == QEvent::ToolTip) {
        // The tooltip shows the whole label, with the number in parentheses when there is one. An
        // empty cell or a header hides the tooltip, and the event counts as handled in both cases.
        const auto* help = static_cast<QHelpEvent*>(event);
        int col = 0, row = 0;
        const TPlanCell* c = hit(help->pos(), &col, &row) ? cellAt(col, row) : nullptr;
        if (c && !c->label.isEmpty())
            QToolTip::showText(help->globalPos(),
                               c->number.isEmpty() ? c->label : c->label + QStringLiteral(" (") + c->number + u')',
                               this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void TFieldPlanView::setPlan(int cols, int rows, std::vector<TPlanCell> cells)
{
    m_cols = std::max(cols, 0);
    m_rows = std::max(rows, 0);
    m_cells = std::move(cells);
    // Slot (row - 1) * cols + col - 1 holds the cell's position in m_cells, and -1 marks an empty
    // place; with 5 columns, column 2 row 3 is slot 11. A cell outside the grid is kept but never
    // drawn or hit, and of two cells on one place the later one wins.
    m_index.assign(static_cast<size_t>(m_cols) * m_rows, -1);
    for (size_t i = 0; i < m_cells.size(); ++i) {
        const TPlanCell& c = m_cells[i];
        if (c.col >= 1 && c.col <= m_cols && c.row >= 1 && c.row <= m_rows)
            m_index[static_cast<size_t>(c.row - 1) * m_cols + c.col - 1] = static_cast<int>(i);
    }
    // The partner and drag indices point into the old cell vector, so they are cleared.
    m_partner = -1;
    m_dragFrom = m_dragOver = -1;
    m_dragging = false;
    // A current cell outside the new grid resets both coordinates to 0, meaning no current cell;
    // no currentChanged is emitted here.
    if (m_curCol > m_cols || m_curRow > m_rows) m_curCol = m_curRow = 0;
    updateMetrics();
    update();
}

int TFieldPlanView::indexAt(int col, int row) const
{
    // Coordinates outside the grid give -1, so callers may ask for column 0 or row rows + 1, as
    // the outline loop does.
    if (col < 1 || col > m_cols || row < 1 || row > m_rows) return -1;
    return m_index[static_cast<size_t>(row - 1) * m_cols + col - 1];
}

const TPlanCell* TFieldPlanView::cellAt(int col, int row) const
{
    const int i = indexAt(col, row);
    return i < 0 ? nullptr : &m_cells[static_cast<size_t>(i)];
}

void TFieldPlanView::setCurrent(int col, int row)
{
    // The comparison uses the values before clamping; 0 means no current column or row, and
    // currentChanged fires only after a real change.
    if (col == m_curCol && row == m_curRow) return;
    m_curCol = std::clamp(col, 0, m_cols);
    m_curRow = std::clamp(row, 0, m_rows);
    update();
    emit currentChanged(m_curCol, m_curRow);
}

void TFieldPlanView::setSwapPartner(int index)
{
    m_partner = index;
    update();
}

void TFieldPlanView::setCurrentMark(const TCurrentMark& mark)
{
    m_mark = mark;
    update();
}

void TFieldPlanView::setStale(bool stale)
{
    m_stale = stale;
    update();
}

void TFieldPlanView::setShowMiniBlocks(bool on)
{
    m_miniBlocks = on;
    update();
}

QSize TFieldPlanView::planSize() const
{
    // For example, a 40-pixel header, 5 columns of 70, a 22-pixel header row and 10 rows of 20
    // give 392 × 224.
    return QSize(m_headW + m_cols * m_cellW + 2, m_headH + m_rows * m_cellH + 2);
}

QRect TFieldPlanView::cellRect(int col, int row, const QPoint& origin) const
{
    return QRect(origin.x() + m_headW + (col - 1) * m_cellW, origin.y() + m_headH + (row - 1) * m_cellH, m_cellW,
                 m_cellH);
}

QString TFieldPlanView::gridText() const
{
    // The text is tab-separated with CRLF line ends: a header line that begins with a tab, then
    // one line per row that begins with its row number. An empty cell gives an empty field, and
    // each line ends with a tab.
    QStringList lines;
    QString head = QStringLiteral("\t");
    for (int c = 1; c <= m_cols; ++c)
        head += QString::number(c) + u'\t';
    lines << head;
    for (int r = 1; r <= m_rows; ++r) {
        QString line = QString::number(r) + u'\t';
        for (int c = 1; c <= m_cols; ++c) {
            const TPlanCell* cell = cellAt(c, r);
            line += (cell ? cell->text() : QString()) + u'\t';
        }
        lines << line;
    }
    return lines.join(QStringLiteral("\r\n"));
}

void TFieldPlanView::paintPlan(QPainter& p, const QPoint& origin) const
{
    const QPalette pal = palette();
    QFont bold = font();
    bold.setBold(true);
    QFont small = font();
    small.setPointSizeF(std::max(6.0, font().pointSizeF() * 0.8));

    // Headers: field rows across, plot positions down.
    p.setPen(pal.color(QPalette::WindowText));
    for (int c = 1; c <= m_cols; ++c) {
        const QRect r(origin.x() + m_headW + (c - 1) * m_cellW, origin.y(), m_cellW, m_headH);
        p.fillRect(r, pal.color(QPalette::Button));
        p.drawText(r, Qt::AlignCenter, QString::number(c));
    }
    for (int rr = 1; rr <= m_rows; ++rr) {
        const QRect r(origin.x(), origin.y() + m_headH + (rr - 1) * m_cellH, m_headW, m_cellH);
        p.fillRect(r, pal.color(QPalette::Button));
        p.drawText(r, Qt::AlignCenter, QString::number(rr));
    }

    // Cells.
    for (int rr = 1; rr <= m_rows; ++rr)
        for (int c = 1; c <= m_cols; ++c) {
            const QRect r = cellRect(c, rr, origin);
            const int i = indexAt(c, rr);
            if (i < 0) {
                p.fillRect(r, pal.color(QPalette::Base));
                continue;
            }
            const TPlanCell& cell = m_cells[static_cast<size_t>(i)];
            // Guards and error plots take their plot's colour too: their names tell them apart.
            QColor bg = cellColor ? cellColor(cell) : pal.color(QPalette::Base);
            const bool guard = isGuard(cell.plot);
            // With wholeRow, every cell in the current row is current once a column is chosen. The
            // fills are tried in this order: stale, swap partner, mark, drag target.
            const bool current = rr == m_curRow && (c == m_curCol || (m_mark.wholeRow && m_curCol > 0));
            const bool marked = current && (!m_mark.onlyWithFocus || hasFocus());
            if (m_stale)
                bg = kStale;
            else if (m_partner >= 0 && (current || i == m_partner))
                bg = kPartner;
            else if (marked)
                bg = m_mark.color;
            else if (i == m_dragOver && m_dragging)
                bg = kPartner;
            p.fillRect(r, bg);
            p.setPen(QPen(QColor(0xb0, 0xb0, 0xb0), 0));
            p.drawRect(r.adjusted(0, 0, -1, -1));
            const bool partner = m_partner >= 0 && (current || i == m_partner);
            if ((marked || partner) && m_mark.frame && !m_stale) {
                p.setPen(QPen(Qt::blue, 2));
                p.drawRect(r.adjusted(2, 2, -2, -2));
            }
            // The label in the middle; the number small in the lower right corner.
            p.setPen(m_stale ? kStale : QColor(Qt::black));
            p.setFont(guard ? font() : bold);
            QRect textRect = r.adjusted(4, 1, -4, -1);
            QString label = cell.label;
            // Only guards, or every label when the width is fixed, are shortened, leaving room for
            // the number plus 2 pixels.
            if (guard || m_fixedCellW > 0) {
                const int room = textRect.width() -
                                 (cell.number.isEmpty() ? 0 : QFontMetrics(small).horizontalAdvance(cell.number) + 2);
                label = QFontMetrics(font()).elidedText(label, Qt::ElideRight, std::max(room, 0));
            }
            if (!cell.number.isEmpty()) {
                p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, label);
                p.setFont(small);
                p.drawText(textRect, Qt::AlignRight | Qt::AlignBottom, cell.number);
            } else {
                p.drawText(textRect, Qt::AlignCenter, label);
            }
            p.setFont(font());
        }

    // Outlines: replicates heavy, mini-blocks lighter.
    auto border = [&](const TPlanCell* a, const TPlanCell* b) -> int {
        if (!a && !b) return 0;
        if (!a || !b) return 2;
        if (a->plot.GentNr() != b->plot.GentNr()) return 2;
        if (m_miniBlocks && a->plot.DelBlok() != b->plot.DelBlok()) return 1;
        return 0;
    };
    const QPen heavy(QColor(0x20, 0x20, 0x20), 3, Qt::SolidLine, Qt::SquareCap);
    const QPen light(QColor(0x30, 0x50, 0x90), 2, Qt::DashLine, Qt::FlatCap);
    // The loops run one past the last row and column so the bottom and right edges get their
    // lines. In the extra column only the left line is drawn, and in the extra row only the top
    // line.
    for (int rr = 1; rr <= m_rows + 1; ++rr)
        for (int c = 1; c <= m_cols + 1; ++c) {
            const TPlanCell* here = cellAt(c, rr);
            // Line above (between rr - 1 and rr) and line left (between c - 1 and c).
            if (c <= m_cols) {
                const int b = border(cellAt(c, rr - 1), here);
                if (b) {
                    p.setPen(b == 2 ? heavy : light);
                    const QRect r = cellRect(c, rr, origin);
                    p.drawLine(r.left(), r.top(), r.right(), r.top());
                }
            }
            if (rr <= m_rows) {
                const int b = border(cellAt(c - 1, rr), here);
                if (b) {
                    p.setPen(b == 2 ? heavy : light);
                    const QRect r = cellRect(c, rr, origin);
                    p.drawLine(r.left(), r.top(), r.left(), r.bottom());
                }
            }
        }
}

void TFieldPlanView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    paintPlan(p, QPoint(0, 0));
}

QImage TFieldPlanView::toImage() const
{
    // The image is filled white rather than with the window colour, so it does not follow the
    // palette.
    QImage img(planSize(), QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    paintPlan(p, QPoint(0, 0));
    return img;
}

void TFieldPlanView::print(QPrinter* printer, const QString& title) const
{
    QPainter p(printer);
    const QRect page = p.viewport();
    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    const int titleH = QFontMetrics(f).height() * 2;
    p.drawText(QRect(0, 0, page.width(), titleH), Qt::AlignLeft | Qt::AlignTop, title);
    p.setFont(font());
    const QSize s = planSize();
    // The scale fits the plan to the page width and to the height below the title, but never
    // exceeds the printer's dpi / 96. For example, a page 4800 wide, a plan 1000 wide and 600 dpi
    // give min(4.8, 6.25) = 4.8 if the height allows it.
    const double scale =
        std::min({1.0 * page.width() / std::max(s.width(), 1), 1.0 * (page.height() - titleH) / std::max(s.height(), 1),
                  printer->resolution() / 96.0});
    p.translate(0, titleH);
    p.scale(scale, scale);
    paintPlan(p, QPoint(0, 0));
}

bool TFieldPlanView::hit(const QPoint& pos, int* col, int* row) const
{
    // col and row are written whenever the point lies past the headers, even when it falls beyond
    // the grid and false is returned.
    const int x = pos.x() - m_headW, y = pos.y() - m_headH;
    if (x < 0 || y < 0) return false;
    *col = x / m_cellW + 1;
    *row = y / m_cellH + 1;
    return *col <= m_cols && *row <= m_rows;
}

void TFieldPlanView::mousePressEvent(QMouseEvent* event)
{
    int c = 0, r = 0;
    // Presses outside the grid are ignored. A right press makes the cell current and asks for a
    // context menu, without starting a drag.
    if (!hit(event->position().toPoint(), &c, &r)) return;
    setCurrent(c, r);
    if (event->button() == Qt::RightButton) {
        emit contextMenuAt(event->globalPosition().toPoint());
        return;
    }
    if (event->button() == Qt::LeftButton) {
        const int i = indexAt(c, r);
        // A drag may start only from a filled cell that canDrag accepts, or from any filled cell
        // when no canDrag is set. plotClicked is emitted for every filled cell, drag or not.
        m_dragFrom = i >= 0 && (!canDrag || canDrag(m_cells[static_cast<size_t>(i)])) ? i : -1;
        m_pressPos = event->position().toPoint();
        m_dragging = false;
        if (i >= 0) emit plotClicked(i, event->modifiers());
    }
}

void TFieldPlanView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragFrom < 0) return;
    // No drag begins until the pointer has moved the platform's drag distance, measured as a
    // Manhattan length.
    if (!m_dragging && (event->position().toPoint() - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    m_dragging = true;
    int c = 0, r = 0;
    int over = -1;
    if (hit(event->position().toPoint(), &c, &r)) {
        const int i = indexAt(c, r);
        // The target must be another filled cell that canDrop accepts for this source.
        if (i >= 0 && i != m_dragFrom &&
            (!canDrop || canDrop(m_cells[static_cast<size_t>(m_dragFrom)], m_cells[static_cast<size_t>(i)])))
            over = i;
    }
    setCursor(over >= 0 ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
    if (over != m_dragOver) {
        m_dragOver = over;
        update();
    }
}

void TFieldPlanView::mouseReleaseEvent(QMouseEvent*)
{
    // The drag state is reset before dropped is emitted, so a slot that replaces the plan finds
    // nothing left over. A release without a real drag, or without a target, emits nothing.
    const int from = m_dragFrom, to = m_dragOver;
    const bool dragging = m_dragging;
    m_dragFrom = m_dragOver = -1;
    m_dragging = false;
    unsetCursor();
    update();
    if (dragging && from >= 0 && to >= 0) emit dropped(from, to);
}

void TFieldPlanView::keyPressEvent(QKeyEvent* event)
{
    // Arrow keys move from the current cell, or from 1,1 when there is none; a step off the grid
    // is ignored, and other keys go to QWidget.
    int c = std::max(m_curCol, 1), r = std::max(m_curRow, 1);
    switch (event->key()) {
    case Qt::Key_Left:
        --c;
        break;
    case Qt::Key_Right:
        ++c;
        break;
    case Qt::Key_Up:
        --r;
        break;
    case Qt::Key_Down:
        ++r;
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    if (c >= 1 && c <= m_cols && r >= 1 && r <= m_rows) setCurrent(c, r);
}

void TFieldPlanView::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // A mark set to show only with the focus must be repainted when the focus comes or goes.
    update(); // a mark shown only with the focus
}

void TFieldPlanView::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

void TFieldPlanView::changeEvent(QEvent* event)
{
    // Cell and header sizes come from the font, so a font change measures them again.
    if (event->type() == QEvent::FontChange) updateMetrics();
    QWidget::changeEvent(event);
}

} // namespace fennaro

#include "moc_FieldPlanView.cpp"
