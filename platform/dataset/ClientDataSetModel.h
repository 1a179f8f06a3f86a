#pragma once
// The grids' view of a client dataset: one row per row the cursor walks, one
// column per visible field, headers from the display labels. Edits go through
// the dataset's edit and post, so its events, validation and change log apply.

#include "ShownCaption.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <vector>

namespace fennaro::dataset {

class ClientDataSet;
class Field;

class ClientDataSetModel : public QAbstractTableModel, public ShownFields {
    Q_OBJECT
public:
    explicit ClientDataSetModel(ClientDataSet* dataSet, QObject* parent = nullptr);

    ClientDataSet* dataSet() const { return m_ds; }
    const ClientDataSet* shownDataSet() const override { return m_ds; }
    const Field* shownField(int column) const override { return fieldAt(column); }
    // The field shown in a column; null outside.
    Field* fieldAt(int column) const;
    int columnOf(const QString& fieldName) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Re-reads the visible fields (after a field's visibility or label changed).
    void refreshColumns();

private:
    void rebuildColumns();
    void rowDataChanged(int row);

    QPointer<ClientDataSet> m_ds;
    std::vector<int> m_columns; // field index per column
    bool m_settingData = false;
    bool m_movePending = false; // a row's move is being told: its removal and insertion are that move
    bool m_moving = false;      // the move was begun for the views
};

} // namespace fennaro::dataset
