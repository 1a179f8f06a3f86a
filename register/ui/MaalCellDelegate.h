#pragma once
// The measurement page's plot and treatment grids draw their cells here.

#include "MaalparmLogic.h"
#include "ValueDelegate.h"

#include <functional>

namespace fennaro {

namespace dataset {
class ClientDataSetModel;
class Field;
} // namespace dataset

// The plot and treatment grids: a value cell that takes no measurement is drawn closed (button face, blue
// text), the fixed columns in light grey; open value cells as usual. A typed value the field refuses keeps
// its editor (the grids' editing rule, TValueDelegate).
class TMaalCellDelegate : public TValueDelegate {
public:
    TMaalCellDelegate(dataset::ClientDataSetModel* model, QObject* parent) : TValueDelegate(parent), m_model(model) {}
    std::function<const TMp*(const dataset::Field*)> valueMp; // nullptr: not a value column
    std::function<bool()> editLedfra;
    std::function<QString()> outlierWord;
    // Enter in an open editor: the value is handed over first, then the grid moves on.
    std::function<void()> afterEnter;

    void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* editor, QEvent* event) override;

private:
    dataset::ClientDataSetModel* m_model;
};

} // namespace fennaro
