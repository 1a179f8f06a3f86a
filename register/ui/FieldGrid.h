#pragma once
// A grid over some fields of a client dataset, for the register's pages: each
// column names its field, title and editor kind; the page decides per cell
// whether it may be edited and how it is painted. The grid and the dataset
// share one current row. Titles are the grouped grid's, so they translate with
// the page.

#include "DataGrid.h"
#include "ShownCaption.h"
#include "ValueDelegate.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QPointer>
#include <QStyledItemDelegate>
#include <functional>

namespace fennaro {

namespace dataset {
class ClientDataSet;
}

struct TFieldColumn {
    // Choice: free text, with a drop-down of ready-made texts (choices).
    enum Kind { Text, Number, Date, Lookup, Check, Button, Choice };
    QString field;
    QString title;
    int widthChars = 10;
    Kind kind = Text;
    QString group;
    // Lookup: the list, its key and shown field; the key is written into writeField (default: field).
    dataset::ClientDataSet* lookup = nullptr;
    QString lookupKey, lookupShow, writeField;
    // Lookup: the fields each entry of the drop-down shows, side by side (empty: lookupShow).
    QStringList listShows;
    // Lookup on the field itself: the cell shows the list's text for the stored key (a month as "09-efterår").
    bool showLookupText = false;
    bool readOnly = false;
    // Choice: the texts offered, asked each time the editor opens; maxLength of the typed text (0: none).
    std::function<QStringList()> choices;
    int maxLength = 0;
};

// A plain column, and a column that picks its value from a list.
TFieldColumn fieldCol(const QString& field, const QString& title, int widthChars,
                      TFieldColumn::Kind kind = TFieldColumn::Text, bool readOnly = false);
TFieldColumn lookupCol(const QString& field, const QString& title, int widthChars, dataset::ClientDataSet* list,
                       const QString& key, const QString& show, const QString& writeField = QString());
// A growth stage chosen from the stage list (norm 08): the cell shows the stage's show field, the list
// names each stage by its code and its text.
TFieldColumn stageCol(const QString& field, const QString& title, int widthChars, dataset::ClientDataSet* stages,
                      const QString& show = QStringLiteral("stadium"));

class TFieldGridModel : public QAbstractTableModel, public dataset::ShownFields {
    Q_OBJECT
public:
    TFieldGridModel(dataset::ClientDataSet* ds, const QList<TFieldColumn>& columns, QObject* parent = nullptr);
    dataset::ClientDataSet* dataSet() const { return m_ds; }
    const QList<TFieldColumn>& columns() const { return m_cols; }
    int columnOf(const QString& field) const;
    const dataset::ClientDataSet* shownDataSet() const override { return m_ds; }
    // The field the column writes (a list column's key field), else the one it shows.
    const dataset::Field* shownField(int column) const override;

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

// The header of a grid with grouped columns: each group's name spans its
// adjacent columns as one cell above their titles; a column without a group has
// its title over the whole height. Names are read from the grid at each paint,
// so a translated title or group shows at once.
class TGroupedHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit TGroupedHeader(ColumnGridView* grid);
    // Over any table: the group of a column (by its logical index) is what groupOf answers.
    TGroupedHeader(std::function<QString(int logicalIndex)> groupOf, QWidget* parent);
    QSize sizeHint() const override;
    bool hasGroups() const;
    // The height of the group row (0 without groups).
    int groupHeight() const;
    // The cell of the group of a column, across its adjacent columns of the same group (empty: none).
    QRect groupRect(int logicalIndex) const;
    // The group of a column (empty: none).
    QString groupOf(int logicalIndex) const;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    std::function<QString(int)> m_groupOf;
};

class TFieldGrid : public TwwDBGrid {
    Q_OBJECT
public:
    TFieldGrid(dataset::ClientDataSet* ds, const QList<TFieldColumn>& columns, QWidget* parent = nullptr);
    TFieldGridModel* fieldModel() const { return m_model; }
    // The column of the grid's current cell as the column list counts it (-1: none).
    int currentColumn() const { return currentIndex().column(); }
    QString currentField() const;
    // The columns' order and widths as a person left them, stored in the user's settings
    // under section; a layout of another column count is ignored.
    void saveLayout(const QString& section) const;
    void restoreLayout(const QString& section);
    // The column's button was pressed (a Button column, or F2 on it).
    std::function<void(const QString& field)> onButton;
    // The rows as text, titles first, tab-separated (for the clipboard).
    QString asText() const;
    TGroupedHeader* groupedHeader() const { return m_header; }

    // Arrow up and down in a column stop only on the rows this accepts, or at the first or last
    // row (unset: every row). The key is consumed either way.
    std::function<bool(int row, const TFieldColumn&)> rowStop;
    // A typed character starts an edit only where this accepts it; elsewhere it is discarded (unset: everywhere).
    std::function<bool(int row, const TFieldColumn&)> acceptsTyping;
    // Arrow up and down in a date editor end the edit as Enter does (the date goes to its row, the
    // cursor stays on it) instead of stepping the date.
    bool dateArrowsEndEdit = false;
    // Insert adds a row, Ctrl+Delete deletes the current one, where a grid takes rows by key (unset:
    // the keys do nothing here). The grid then shows the current row.
    std::function<void()> onInsertKey, onDeleteKey;
    // One step up (-1) or down (+1) in the current column, by rowStop.
    void moveRow(int dir);

    // Multi-selection by click: a left click with Ctrl or Shift turns it on (the current row
    // selected first); any other click turns it off and clears the selection, except a right
    // click on a selected row, so that a popup menu acts on the selection. While it is off the
    // grid selects its current row only.
    bool clickMultiSelect = false;
    bool multiSelect() const { return m_multiSelect; }
    void setMultiSelect(bool on);
    // The rows of the multi-selection, in the selection's order (empty while it is off).
    QList<int> selectedRowList() const;
    // A field that names each row: the multi-selection then outlives a re-read of the dataset
    // (a row whose key is gone drops out of it).
    QString selectionKey;

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void pressAfterCommit(QMouseEvent* e) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* e = nullptr) const override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    int shownColumn() const;
    void syncFromDataSet(int viewRow);
    // The view row of the dataset's current record: the row being added, while there is one.
    static int shownCurrentRow(const dataset::ClientDataSet& ds);
    void keepSelectionKeys();
    void restoreSelection();
    QVariantList m_selectedKeys;
    bool m_restoring = false;
    // Widens the columns to show their titles whole, and date columns to their editor's need.
    void fitTitles(int first, int last);
    TFieldGridModel* m_model;
    TGroupedHeader* m_header;
    bool m_syncing = false;
    int m_keptColumn = -1; // the current column across a re-read of the rows
    bool m_multiSelect = false;
    bool m_pressTaken = false; // the press was handled here: its move and release are not the view's
};

// Editors of the grid: date picker, lookup combo, text and number fields. A typed
// value the field refuses keeps its editor (the grids' editing rule, TValueDelegate).
class TFieldDelegate : public TValueDelegate {
    Q_OBJECT
public:
    explicit TFieldDelegate(TFieldGridModel* model, QObject* parent = nullptr);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

protected:
    dataset::Field* fieldAt(const QModelIndex& index, int* row) const override;

private:
    TFieldGridModel* m_model;
};

} // namespace fennaro
