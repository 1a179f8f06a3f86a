#pragma once
// Steps of the trial plan's grids a person takes, shared by its own tests and the season's
// walk: a grid cell's editor opened as the grid opens it, a value committed as Enter does,
// a date typed as the field shows dates.

#include "DateEdit.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QKeyEvent>
#include <QTableView>

namespace fennaro::testing {

// The editor a real grid opens on a cell.
template <class W> W* openCellEditor(QTableView* grid, const QModelIndex& i)
{
    grid->setCurrentIndex(i);
    grid->edit(i);
    return grid->viewport()->findChild<W*>();
}

// As Enter in the editor does: the value goes to the row, the editor goes away.
inline void commitCellEditor(QTableView* grid, QWidget* editor, const QModelIndex& i)
{
    QAbstractItemDelegate* d = grid->itemDelegate();
    emit d->commitData(editor);
    emit d->closeEditor(editor, QAbstractItemDelegate::NoHint);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    grid->setCurrentIndex(grid->model()->index(i.row(), 0));
}

// A date typed into the cell's date editor over what it holds, as the field shows dates, and
// committed; false when the cell opens no date editor.
inline bool typeCellDate(QTableView* grid, const QModelIndex& i, const QString& typed)
{
    auto* date = openCellEditor<TDateEdit>(grid, i);
    if (!date) return false;
    date->selectAll();
    for (QChar ch : typed) {
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(date, &key);
    }
    commitCellEditor(grid, date, i);
    return true;
}

} // namespace fennaro::testing
