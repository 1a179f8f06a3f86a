/*
 * Turns a table into clipboard text. storedText formats a dataset value with its stored format,
 * not the display one. gridCopyText walks the header in visual order, skips hidden columns, and
 * takes each cell of the rows from the caller's function, keyed by model column.
 */
#include "GridCopy.h"

#include "ClientDataSet.h"
#include "Field.h"

#include <QHeaderView>
#include <QRegularExpression>
#include <QStringList>
#include <QTableView>

namespace fennaro {

QString storedText(const dataset::ClientDataSet& ds, int viewRow, const dataset::Field& field)
{
    return field.formatValue(ds.valueAt(viewRow, field.index()), false);
}

QString gridCopyText(const QTableView& grid, int rows, const std::function<QString(int row, int column)>& cell)
{
    const QHeaderView* header = grid.horizontalHeader();
    QList<int> shown;
    // Visual order, so moved columns copy where the grid shows them; a negative logical index is
    // skipped.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical >= 0 && !grid.isColumnHidden(logical)) shown << logical;
    }
    QStringList lines;
    QString line;
    for (int c : std::as_const(shown))
        line += oneLineTitle(grid.model()->headerData(c, Qt::Horizontal).toString()) + QLatin1Char('\t');
    lines << line;
    for (int r = 0; r < rows; ++r) {
        line.clear();
        for (int c : std::as_const(shown))
            line += cell(r, c).remove(u'\r').remove(u'\n') + QLatin1Char('\t');
        lines << line;
    }
    return lines.join(QStringLiteral("\r\n"));
}

} // namespace fennaro
