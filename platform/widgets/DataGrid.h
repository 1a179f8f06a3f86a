#pragma once
// Grids with a column list: each column names the field it shows, a title and,
// in the grouped kind, a group name. The titles are what the header shows,
// whatever the model answers, so translating a column is setting its title.

#include "EditGrid.h"
#include <QList>
#include <QString>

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

protected:
    // A click elsewhere commits the open editor first: a refused value keeps its editor, and the click is dropped.
    void mousePressEvent(QMouseEvent* e) override;
    // Commits the open cell editor before the grid moves on (the view would close it whatever the
    // commit said); false when it keeps a refused value.
    bool commitOpenEditor();

private:
    void refreshHeader();
    QList<GridColumn> m_columns;
    QIdentityProxyModel* m_proxy;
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
