#pragma once
// Keeps a grid's current row and a dataset's cursor together.

class QTableView;

namespace fennaro {
namespace dataset {
class ClientDataSet;
}
void linkGridToDataSet(QTableView* grid, dataset::ClientDataSet* ds);
} // namespace fennaro
