#pragma once
// The plan pages' grids: a rows grid with the cell editors, its current row kept with
// the dataset's cursor, and the keys the grids share.

#include <QObject>
#include <QString>
#include <functional>

class QKeyEvent;
class QMenu;
class QTableView;
class QWidget;

namespace fennaro {
namespace dataset {
class ClientDataSet;
}
class TpRowsModel;

// A grid of the model's rows, edited with the plan pages' cell editors.
QTableView* tpMakeGrid(QWidget* parent, const char* name, TpRowsModel* model);

// Keeps a grid's current row and a dataset's cursor together.
void linkGridToDataSet(QTableView* grid, dataset::ClientDataSet* ds);

// The page's popup menu at the right button (or the menu key) on a grid or panel. On a grid the
// press has made the row under it current first; when that row is one of the selected rows the
// selection stays, so the menu's commands act on the rows the person selected.
void tpPopupMenuOn(QWidget* w, QMenu* menu);

// A grid as text for the clipboard: the shown columns' titles, then one line per row, each value
// followed by a tab; line breaks inside a value are dropped, lines end with CR LF.
QString tpGridText(const QTableView* grid);

// Hands a widget's key presses to a function first; true: the key was taken.
class TpKeyHook : public QObject {
public:
    TpKeyHook(QObject* target, std::function<bool(QKeyEvent*)> fn);
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    std::function<bool(QKeyEvent*)> m_fn;
};

// Enter or Return without Alt.
bool tpIsEnter(const QKeyEvent* k);
// Enter moves to the next column, as the grids of the plan pages do.
void tpNextColumn(QTableView* g);

} // namespace fennaro
