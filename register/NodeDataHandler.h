#pragma once
// The measurement page's registry of shown parameters: for each parameter node
// with a value column, its edit copy of the level's value template (the source
// dataset), its value field in the grid dataset and its column. Grid rows and
// source rows are matched by their key (plot number, or the four level
// numbers), never by position, so a parameter whose rows come in another order
// or with rows missing still lands on the right plot.

#include "ClientDataSet.h"
#include "DomainClasses.h"
#include "MaalparmLogic.h"

#include <QHash>
#include <functional>
#include <memory>
#include <vector>

namespace fennaro {

class TNodeDataInfo {
public:
    const void* TreeNode = nullptr; // the page's tree item
    TMp* Mp = nullptr;              // the node's object (owned by the page)
    std::unique_ptr<ClientDataSet> NodeSourceDataDataSet;
    dataset::Field* ValueField = nullptr; // in the grid dataset
    int ValueColumn = -1;                 // the grid column showing ValueField (the page's)
    // Source row (record number) by the grid's key text; built when the column is filled.
    QHash<QString, int> sourceRowOfKey;
    // The source's "VAERDI" field, found once.
    dataset::Field* sourceValueField(ClientDataSet& source)
    {
        if (!m_sourceValue || m_sourceValue->dataSet() != &source)
            m_sourceValue = &source.fieldByName(QStringLiteral("vaerdi"));
        return m_sourceValue;
    }

    TRelatedType GetRelatedTypeEx(bool unknownIsOk) const;
    TRelatedType RelatedType() const { return GetRelatedTypeEx(false); }
    int MaalParmID() const { return Mp ? Mp->Maalparm_ID : 0; }

private:
    dataset::Field* m_sourceValue = nullptr;
};

class TNodeDataHandler {
public:
    TNodeDataHandler() { Init(); }
    ~TNodeDataHandler() { CleanUp(); }
    TNodeDataHandler(const TNodeDataHandler&) = delete;
    TNodeDataHandler& operator=(const TNodeDataHandler&) = delete;

    void Init() { FItems.clear(); }
    // Frees every entry's column (through onCleanUpItem), field and copy; Init must follow before reuse.
    void CleanUp();
    TNodeDataInfo& AddItemForTreeNode(const void* treeNode, TMp* mp, std::unique_ptr<ClientDataSet> source,
                                      dataset::Field* valueField, int valueColumn);
    int Count() const { return int(FItems.size()); }
    bool IsAny() const { return !FItems.empty(); }
    TNodeDataInfo& Items(int i) const { return *FItems.at(size_t(i)); }
    ClientDataSet* RealDataSet(int i) const { return Items(i).NodeSourceDataDataSet.get(); }
    int GetIndexOfValueField(const dataset::Field* f, bool notFoundOk) const;
    TNodeDataInfo* ItemsByValueField(const dataset::Field* f) const;
    TNodeDataInfo* ItemsByTreeNode(const void* node) const;
    ClientDataSet* GetNodeSourceDataDataSetForValueField(const dataset::Field* f, bool notFoundOk) const;
    bool IsValueField(const dataset::Field* f) const { return GetIndexOfValueField(f, true) >= 0; }

    // The page removes an entry's column and value field here (the grid dataset is closed then).
    std::function<void(TNodeDataInfo&)> onCleanUpItem;

private:
    std::vector<std::unique_ptr<TNodeDataInfo>> FItems;
};

namespace maalgrid {
// The key fields by which a grid's rows are matched: "INTNR" (plots), "LF1;LF2;LF3;LF4" (levels), empty (trial).
QString keyFieldsOf(const ClientDataSet& grid);
// The key text of the current row of ds for those fields (source datasets name them the same).
QString keyOf(const ClientDataSet& ds, const QString& keyFields);
} // namespace maalgrid

} // namespace fennaro
