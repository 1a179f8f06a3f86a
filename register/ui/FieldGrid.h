#pragma once
// A grid over some fields of a client dataset, for the register's pages: each
// column names its field, title and editor kind; the page decides per cell
// whether it may be edited and how it is painted. The grid and the dataset
// share one current row. Titles are the grouped grid's, so they translate with
// the page.

#include "DataGrid.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QStyledItemDelegate>
#include <functional>

namespace fennaro {

namespace dataset {
class ClientDataSet;
}

struct TFieldColumn {
    enum Kind { Text, Number, Date, Lookup, Check, Button };
    QString field;
    QString title;
    int widthChars = 10;
    Kind kind = Text;
    QString group;
    // Lookup: the list, its key and shown field; the key is written into writeField (default: field).
    dataset::ClientDataSet* lookup = nullptr;
    QString lookupKey, lookupShow, writeField;
    bool readOnly = false;
};

// A plain column, and a column that picks its value from a list.
TFieldColumn fieldCol(const QString& field, const QString& title, int widthChars,
                      TFieldColumn::Kind kind = TFieldColumn::Text, bool readOnly = false);
TFieldColumn lookupCol(const QString& field, const QString& title, int widthChars, dataset::ClientDataSet* list,
                       const QString& key, const QString& show, const QString& writeField = QString());

class TFieldGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    TFieldGridModel(dataset::ClientDataSet* ds, const QList<TFieldColumn>& columns, QObject* parent = nullptr);
    dataset::ClientDataSet* dataSet() const { return m_ds; }
    const QList<TFieldColumn>& columns() const { return m_cols; }
    int columnOf(const QString& field) const;

    // Per cell: may it be edited (besides the column's and the dataset's read-only state)?
    std::function<bool(int row, const TFieldColumn&)> cellEditable;
    // Per cell: a value for the background, foreground, font, alignment or display role (invalid: default).
    std::function<QVariant(int row, const TFieldColumn&, int role)> cellStyle;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void refreshAll();

private:
    QPointer<dataset::ClientDataSet> m_ds;
    QList<TFieldColumn> m_cols;
};

class TFieldGrid : public TwwDBGrid {
    Q_OBJECT
public:
    TFieldGrid(dataset::ClientDataSet* ds, const QList<TFieldColumn>& columns, QWidget* parent = nullptr);
    TFieldGridModel* fieldModel() const { return m_model; }
    // The column of the grid's current cell as the column list counts it (-1: none).
    int currentColumn() const { return currentIndex().column(); }
    QString currentField() const;
    // The column's button was pressed (a Button column, or F2 on it).
    std::function<void(const QString& field)> onButton;
    // The rows as text, titles first, tab-separated (for the clipboard).
    QString asText() const;

signals:
    void cellEntered(int row, int column);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    void syncFromDataSet(int viewRow);
    TFieldGridModel* m_model;
    bool m_syncing = false;
};

// Editors of the grid: date picker, lookup combo, number field.
class TFieldDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TFieldDelegate(TFieldGridModel* model, QObject* parent = nullptr);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    TFieldGridModel* m_model;
};

} // namespace fennaro
