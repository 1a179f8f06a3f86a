#pragma once
// Grids with a column list: each column names the field it shows, a title and,
// in the grouped kind, a group name. The titles are what the header shows,
// whatever the model answers, so translating a column is setting its title.

#include "EditGrid.h"
#include <QList>
#include <QMouseEvent>
#include <QString>
#include <QVariantList>
#include <memory>

#include <QTableView>

class QIdentityProxyModel;

namespace fennaro {
namespace dataset {
class ClientDataSetModel;
}

struct GridColumn {
    QString fieldName;
    QString title;
    QString groupName;
    bool visible = true;
};

// What the translation walker needs of a grid.
class IGridColumnList {
public:
    virtual ~IGridColumnList() = default;
    virtual int columnCount() const = 0;
    virtual GridColumn column(int i) const = 0;
    virtual void setColumnTitle(int i, const QString& title) = 0;
    virtual void setColumnGroupName(int i, const QString& groupName) = 0;
};

class ColumnGridView : public TEditGridView, public IGridColumnList {
    Q_OBJECT
public:
    explicit ColumnGridView(QWidget* parent = nullptr);

    // The grid shows the source through a proxy that answers the column titles.
    void setSourceModel(QAbstractItemModel* model);
    QAbstractItemModel* sourceModel() const;

    void setColumns(const QList<GridColumn>& columns);
    QList<GridColumn> columns() const { return m_columns; }
    void addColumn(const GridColumn& c);
    void removeColumn(int i);
    // The column list's entry of a column: field name, tab, title.
    QString columnEntry(int i) const;

    int columnCount() const override { return int(m_columns.size()); }
    GridColumn column(int i) const override { return m_columns.value(i); }
    void setColumnTitle(int i, const QString& title) override;
    void setColumnGroupName(int i, const QString& groupName) override;

    // Commits the open cell editor before the grid moves on (the view would close it whatever the
    // commit said); false when it keeps a refused value.
    bool commitOpenEditor();

protected:
    // A click elsewhere commits the open editor first: a refused value keeps its editor, and the click
    // (its move and release too) is dropped. When the commit re-sorted the rows, the click lands on
    // the row it was made on, found again by its key, never on the row that moved under the mouse.
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    // A press on a title or a scroll bar commits the open editor first, before the rows are sorted or
    // scrolled (a refused value keeps its editor, and the press is dropped).
    bool event(QEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    // A key typed right after a click on the selected row opens the cell's editor with that key at
    // once: the view would otherwise wait a double click's time to open it and drop the keys meanwhile.
    void keyPressEvent(QKeyEvent* e) override;
    // What a grid does with a press, once the open editor is committed; the press already stands on
    // the row it was made on.
    virtual void pressAfterCommit(QMouseEvent* e);
    // How far the row of the last press moved while its click committed the editor.
    QPoint pressShift() const { return m_pressShift; }
    // The key of a view row (the shown dataset's key fields; empty when it has none) and the row
    // that holds a key now (-1: none).
    QVariantList rowKey(int row) const;
    int rowOfKey(const QVariantList& key) const;

private:
    void refreshHeader();
    // The grid's title rows and scroll bars, where a press goes beside the cells.
    QList<QWidget*> pressedBesideCells() const;
    // The open editor committed for a press at the point; m_pressShift then moves the press onto
    // its row. False when the editor keeps a refused value.
    bool commitForPress(const QPoint& at);
    std::unique_ptr<QMouseEvent> onPressedRow(const QMouseEvent& e) const;
    QList<GridColumn> m_columns;
    QIdentityProxyModel* m_proxy;
    QPoint m_pressShift;         // how far the last press's row moved while its click committed the editor
    bool m_pressDropped = false; // the last press met a refused value: its move and release are dropped
};

// The standard data grid: its column titles are translated with the window.
class TDBGrid : public ColumnGridView {
    Q_OBJECT
public:
    using ColumnGridView::ColumnGridView;
};

// The grouped data grid: display labels and group names, translated on their own.
class TwwDBGrid : public ColumnGridView {
    Q_OBJECT
public:
    using ColumnGridView::ColumnGridView;
};

// Shows the fields the grid's column list names and hides the others (the grid takes the
// list's columns by position), then sizes the columns to their contents.
void showListedFields(ColumnGridView* grid, dataset::ClientDataSetModel* model);

} // namespace fennaro
