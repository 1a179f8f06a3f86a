#pragma once
// A grid as text for the clipboard, in the one form every grid of the register copies: a title
// line, then one line per row; every cell is followed by a TAB, and the lines are joined by CR LF.
// The columns come in the order the grid shows them; hidden columns are left out.

#include "PlainText.h"

#include <QString>

#include <functional>

class QTableView;

namespace fennaro {

namespace dataset {
class ClientDataSet;
class Field;
} // namespace dataset

// The stored value of the field in a row of the dataset's view, as text: no display format and
// no shown text of the page.
QString storedText(const dataset::ClientDataSet& ds, int viewRow, const dataset::Field& field);

// The grid's rows as text; cell(row, column) gives a cell by the column of the grid's model, and
// line breaks inside a cell are removed. The titles are those the grid's header shows.
QString gridCopyText(const QTableView& grid, int rows, const std::function<QString(int row, int column)>& cell);

} // namespace fennaro
