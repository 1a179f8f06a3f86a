/*
 * Implements the registry's lookups and cleanup, and the key texts that match grid rows to source
 * rows. Each entry is owned by FItems through a unique_ptr, and lookups scan the entries in order
 * by value field or tree node. CleanUp passes each entry to onCleanUpItem before it drops the
 * entry's column, field and source copy.
 */
#include "NodeDataHandler.h"

#include "TdtmCommon.h"

namespace fennaro {

TRelatedType TNodeDataInfo::GetRelatedTypeEx(bool unknownIsOk) const
{
    return maalparm::relatedType(Mp ? Mp->Niveau : QChar(), unknownIsOk);
}

void TNodeDataHandler::CleanUp()
{
    // Column and field first (they show the copy's values), then the copy.
    for (auto& it : FItems) {
        // The hook runs while the entry still holds its column and field, so the page can still
        // find them to remove.
        if (onCleanUpItem) onCleanUpItem(*it);
        it->ValueColumn = -1;
        it->ValueField = nullptr;
        it->NodeSourceDataDataSet.reset();
    }
    FItems.clear();
}

TNodeDataInfo& TNodeDataHandler::AddItemForTreeNode(const void* treeNode, TMp* mp,
                                                    std::unique_ptr<ClientDataSet> source, dataset::Field* valueField,
                                                    int valueColumn)
{
    auto it = std::make_unique<TNodeDataInfo>();
    it->TreeNode = treeNode;
    it->Mp = mp;
    it->NodeSourceDataDataSet = std::move(source);
    it->ValueField = valueField;
    it->ValueColumn = valueColumn;
    FItems.push_back(std::move(it));
    // The reference stays valid when FItems grows, because the entry itself lives on the heap.
    return *FItems.back();
}

int TNodeDataHandler::GetIndexOfValueField(const dataset::Field* f, bool notFoundOk) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i]->ValueField == f) return int(i);
    // The first matching entry wins; without notFoundOk a missing field throws instead of
    // returning -1.
    if (!notFoundOk) throw EAssertionFailed("No registry entry for the value field");
    return -1;
}

TNodeDataInfo* TNodeDataHandler::ItemsByValueField(const dataset::Field* f) const
{
    const int i = GetIndexOfValueField(f, true);
    return i < 0 ? nullptr : FItems[size_t(i)].get();
}

TNodeDataInfo* TNodeDataHandler::ItemsByTreeNode(const void* node) const
{
    for (const auto& it : FItems)
        if (it->TreeNode == node) return it.get();
    return nullptr;
}

ClientDataSet* TNodeDataHandler::GetNodeSourceDataDataSetForValueField(const dataset::Field* f, bool notFoundOk) const
{
    const int i = GetIndexOfValueField(f, notFoundOk);
    return i < 0 ? nullptr : FItems[size_t(i)]->NodeSourceDataDataSet.get();
}

namespace maalgrid {

// Field names in lower case: a lookup then needs no case conversion (this runs once per pasted value).
QString keyFieldsOf(const ClientDataSet& grid)
{
    // A grid with both kinds of field is keyed by plot.
    if (grid.findField(QStringLiteral("intnr"))) return QStringLiteral("intnr");
    if (grid.findField(QStringLiteral("lf1"))) return QStringLiteral("lf1;lf2;lf3;lf4");
    return QString();
}

QString keyOf(const ClientDataSet& ds, const QString& keyFields)
{
    // With no key fields every row gets "*", so each grid row matches the same source row.
    if (keyFields.isEmpty()) return QStringLiteral("*");
    QString k;
    k.reserve(24);
    for (QStringView f : QStringView(keyFields).split(u';')) {
        const dataset::Field* fld = ds.findField(f.toString());
        const QVariant v = fld ? fld->value() : QVariant();
        // A null value leaves its part empty, yet each field still ends with ';': levels 1, 2,
        // null, null give "1;2;;;".
        if (!v.isNull()) k += QString::number(v.toLongLong());
        k += u';';
    }
    return k;
}

} // namespace maalgrid
} // namespace fennaro
