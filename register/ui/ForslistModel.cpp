/*
 * Controls how the trial list grid shows and edits its client dataset. Icon columns show an icon
 * instead of a number, and the unit column shows its text from unitTexts. Cells are tinted by
 * whether they can be edited and by one classification code, and lookup columns become editable
 * and write their chosen key into their key field. TLookupDelegate finds this model beneath an
 * identity proxy, fills a combo box from the lookup field's list, and passes the chosen key to
 * setData through writeToModel. setData consults flags, so a cell that flags does not mark
 * editable is never written.
 */
#include "ForslistModel.h"

#include "ClientDataSet.h"
#include "Field.h"

#include <QBrush>
#include <QColor>
#include <QComboBox>
#include <QIcon>
#include <QIdentityProxyModel>

namespace fennaro {

using dataset::ClientDataSet;
using dataset::Field;
using dataset::FieldKind;

namespace {
// Background of every cell that this model's flags do not mark editable.
const QColor kReadOnlyCell(0xF4, 0xF4, 0xF0);
// Background of a Klassifikation cell whose row holds the one klasnr code tested in data.
const QColor kWithdrawn(0xDC, 0x14, 0x3C);

// The model under the grid's title proxy.
TForslistModel* forslistModel(const QModelIndex& index, QModelIndex* source)
{
    // Unwraps a single identity-proxy layer only. The answer is null when the model beneath is not
    // a TForslistModel, but source is still set to the mapped index.
    const QAbstractItemModel* m = index.model();
    QModelIndex i = index;
    if (auto* proxy = qobject_cast<const QIdentityProxyModel*>(m)) {
        i = proxy->mapToSource(index);
        m = proxy->sourceModel();
    }
    *source = i;
    return qobject_cast<TForslistModel*>(const_cast<QAbstractItemModel*>(m));
}
} // namespace

// The comparison ignores case, so the dataset's field names match however they are spelled. These
// five columns show an icon in place of their value.
bool TForslistModel::isIconColumn(const QString& n)
{
    return n.compare(QLatin1String("GrundoplOKIcon"), Qt::CaseInsensitive) == 0 ||
           n.compare(QLatin1String("MarkbehOKIcon"), Qt::CaseInsensitive) == 0 ||
           n.compare(QLatin1String("fsDesignOKIcon"), Qt::CaseInsensitive) == 0 ||
           n.compare(QLatin1String("ForsbehOKIcon"), Qt::CaseInsensitive) == 0 ||
           n.compare(QLatin1String("maaleparametreOK"), Qt::CaseInsensitive) == 0;
}

QVariant TForslistModel::data(const QModelIndex& index, int role) const
{
    // Falls back to the base model when the column has no field, there is no dataset or the index
    // is invalid.
    const Field* f = fieldAt(index.column());
    ClientDataSet* ds = dataSet();
    if (!f || !ds || !index.isValid()) return ClientDataSetModel::data(index, role);
    const QString name = f->fieldName();
    // Icon columns show no text and are centred. They show an icon when the stored value is
    // non-zero as an int: 1 gives the icon, while 0 or an empty value gives none. Other roles
    // continue to the checks below.
    if (isIconColumn(name)) {
        if (role == Qt::DisplayRole) return QVariant();
        if (role == Qt::DecorationRole)
            return ds->valueAt(index.row(), f->index()).toInt() != 0
                       ? QIcon::fromTheme(QStringLiteral("emblem-default"),
                                          QIcon::fromTheme(QStringLiteral("dialog-ok")))
                       : QVariant();
        if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
    }
    // The unit number is shown as its text from unitTexts; a number with no entry shows as itself,
    // so 7 with no entry shows "7".
    if (role == Qt::DisplayRole && name.compare(QLatin1String("Tvk_Nr"), Qt::CaseInsensitive) == 0) {
        const int tvk = ds->valueAt(index.row(), f->index()).toInt();
        return unitTexts.value(tvk, QString::number(tvk));
    }
    // The withdrawn colour is checked before the read-only tint, so it wins on a non-editable
    // Klassifikation cell.
    if (role == Qt::BackgroundRole) {
        if (name.compare(QLatin1String("Klassifikation"), Qt::CaseInsensitive) == 0) {
            const Field* klas = ds->findField(QStringLiteral("klasnr"));
            if (klas && ds->valueAt(index.row(), klas->index()).toString() == QLatin1String("169001"))
                return QBrush(kWithdrawn);
        }
        // Editability is judged by this model's own flags, so lookup columns made editable there
        // are not tinted; editable cells keep the view's default background.
        if (!(flags(index) & Qt::ItemIsEditable)) return QBrush(kReadOnlyCell);
        return QVariant();
    }
    return ClientDataSetModel::data(index, role);
}

Qt::ItemFlags TForslistModel::flags(const QModelIndex& index) const
{
    // Flags are only ever added to. A lookup column becomes editable when the dataset can be
    // modified and its key field exists and is not read-only.
    Qt::ItemFlags fl = ClientDataSetModel::flags(index);
    const Field* f = fieldAt(index.column());
    ClientDataSet* ds = dataSet();
    if (f && ds && f->fieldKind() == FieldKind::Lookup && ds->canModify()) {
        const Field* key = ds->findField(f->keyFields());
        if (key && !key->readOnly()) fl |= Qt::ItemIsEditable;
    }
    return fl;
}

bool TForslistModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    Field* f = fieldAt(index.column());
    ClientDataSet* ds = dataSet();
    // Non-lookup columns go to the base model. A lookup column takes only EditRole, and only where
    // flags allows it, answering false otherwise.
    if (!f || !ds || f->fieldKind() != FieldKind::Lookup) return ClientDataSetModel::setData(index, value, role);
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
    // A lookup column stores the chosen row's key in its key field.
    if (ds->recNo() != index.row() + 1) ds->setRecNo(index.row() + 1);
    Field& key = ds->fieldByName(f->keyFields());
    ds->edit();
    // On any failure the edit is cancelled so the dataset does not stay in edit state, and the
    // exception goes on to the caller.
    try {
        key.setValue(value);
        ds->post();
    } catch (...) {
        ds->cancel();
        throw;
    }
    // The whole row is reported changed, because the key field written may be a different column
    // from the lookup column edited.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    return true;
}

QWidget* TLookupDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const
{
    QModelIndex src;
    // The column is resolved through the proxy; anything that is not a lookup field with a list
    // keeps the base editor.
    TForslistModel* m = forslistModel(index, &src);
    const Field* f = m ? m->fieldAt(src.column()) : nullptr;
    if (!f || f->fieldKind() != FieldKind::Lookup || !f->lookupDataSet())
        return TValueDelegate::createEditor(parent, option, index);
    ClientDataSet* lu = f->lookupDataSet();
    auto* cb = new QComboBox(parent);
    // A leading empty entry with a null key, so choosing it writes a null key.
    cb->addItem(QString(), QVariant());
    if (!lu->active()) lu->open();
    // Only the list with the object name cdForsvrt is filtered, by its aktiv field being "Ja"; if
    // that list has no such field, nothing is skipped.
    const bool hosts = lu->objectName() == QLatin1String("cdForsvrt");
    for (int r = 0; r < lu->viewRowCount(); ++r) {
        // The host list offers only active hosts.
        if (hosts) {
            const Field* aktiv = lu->findField(QStringLiteral("aktiv"));
            if (aktiv && lu->valueAt(r, aktiv->index()).toString() != QLatin1String("Ja")) continue;
        }
        // Each entry shows the lookup result field and carries the key as its data, which
        // setModelData writes.
        const Field& key = lu->fieldByName(f->lookupKeyFields());
        const Field& res = lu->fieldByName(f->lookupResultField());
        cb->addItem(lu->valueAt(r, res.index()).toString(), lu->valueAt(r, key.index()));
    }
    return cb;
}

void TLookupDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* cb = qobject_cast<QComboBox*>(editor);
    if (!cb) return TValueDelegate::setEditorData(editor, index);
    // Matching is by shown text, not by key: a text that is not found, or an empty cell, selects
    // the empty first entry.
    cb->setCurrentIndex(std::max(0, cb->findText(index.data(Qt::DisplayRole).toString())));
}

void TLookupDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* cb = qobject_cast<QComboBox*>(editor);
    if (!cb) return TValueDelegate::setModelData(editor, model, index);
    // Writes the selected key, or null for the empty entry, under the grids' editing rule in
    // writeToModel.
    writeToModel([&] { model->setData(index, cb->currentData(), Qt::EditRole); });
}

} // namespace fennaro

#include "moc_ForslistModel.cpp"
