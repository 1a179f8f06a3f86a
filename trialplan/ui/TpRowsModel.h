#pragma once
// The rows of a plan page's dataset as a grid shows them: the page's own columns,
// which cells may be written or open a dialog, and greyed cells.

#include "ShownCaption.h"
#include "TpTreatments.h"

#include <QAbstractTableModel>
#include <functional>

namespace fennaro {
namespace dataset {
class ClientDataSet;
class Field;
} // namespace dataset

// A dataset's rows with the page's own columns, cell rules and painting.
class TpRowsModel : public QAbstractTableModel, public dataset::ShownFields {
    Q_OBJECT
public:
    struct Column {
        Column(QString f, QString t, std::function<QString(int row)> d = {})
            : field(std::move(f)), title(std::move(t)), display(std::move(d))
        {
        }
        QString field; // the dataset's field, or a name the display function answers
        QString title;
        std::function<QString(int row)> display; // empty: the field's text
        // Edited by choosing a row of `lookup`: its `key` is written into writeField (empty: field).
        dataset::ClientDataSet* lookup = nullptr;
        QString key, show, writeField;
        bool clearable = false; // the list offers an empty choice
        bool date = false;      // edited with a date picker
    };
    TpRowsModel(dataset::ClientDataSet* ds, QList<Column> columns, QObject* parent = nullptr);
    std::function<TpFbCell(int row, const QString& field)> cell; // empty: every data field writable
    void setTitle(int column, const QString& title);
    const QList<Column>& columns() const { return m_columns; }
    int columnOf(const QString& field) const;
    // The field a cell writes (its list's key field for a list column); nullptr: none.
    dataset::Field* fieldAt(const QModelIndex& index) const;
    dataset::ClientDataSet* dataSet() const { return m_ds; }
    const dataset::ClientDataSet* shownDataSet() const override { return m_ds; }
    const dataset::Field* shownField(int column) const override;
    int rowCount(const QModelIndex& = {}) const override;
    int columnCount(const QModelIndex& = {}) const override { return int(m_columns.size()); }
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    void refreshAll();

private:
    dataset::ClientDataSet* m_ds;
    QList<Column> m_columns;
};

} // namespace fennaro
