#pragma once
// The trial list grid's view of cdKardex: approval columns as icons, the
// colours of read-only and withdrawn cells, the trial unit as "number, name",
// and the host, group and responsible person chosen from their lists.

#include "ClientDataSet.h"
#include "ClientDataSetModel.h"

#include "ValueDelegate.h"
#include <QHash>

namespace fennaro {

class TForslistModel : public dataset::ClientDataSetModel {
    Q_OBJECT
public:
    using ClientDataSetModel::ClientDataSetModel;
    // Unit number -> "number, name" for the unit column of series mode.
    QHash<int, QString> unitTexts;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    static bool isIconColumn(const QString& fieldName);
};

// Edits a lookup column with a drop-down of the lookup list (active hosts only), the
// other columns by the grids' editing rule (TValueDelegate).
class TLookupDelegate : public TValueDelegate {
    Q_OBJECT
public:
    using TValueDelegate::TValueDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};

} // namespace fennaro
