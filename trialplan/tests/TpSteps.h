#pragma once
// Steps of the trial plan's grids a person takes, shared by its own tests and the season's
// walk: a grid cell's editor opened as the grid opens it, a value committed as Enter does,
// a date typed as a person types it.

#include "DateEdit.h"
#include "PersonTyping.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QKeyEvent>
#include <QTableView>
#include <QTest>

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

// A date typed into the cell's date editor over what it holds, as a person does it: the cell brought
// into sight and clicked in the person's window, F2, the date as the field shows dates at a person's
// speed, then Enter. False when the click gives the cell no focus, F2 opens no date editor or the
// keys do not all reach it.
inline bool typeCellDate(QTableView* grid, const QModelIndex& i, const QString& text)
{
    grid->scrollTo(i);
    QApplication::setActiveWindow(grid->window()); // the person's window is the one in front
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->visualRect(i).center());
    if (grid->currentIndex() != i || QApplication::focusWidget() != grid) return false;
    if (!typeAsPerson({press(Qt::Key_F2), typed(text)})) return false;
    auto* date = grid->viewport()->findChild<TDateEdit*>();
    if (!date || date->text() != text) return false;
    return typeAsPerson({press(Qt::Key_Return)});
}

} // namespace fennaro::testing
