#pragma once
// The trial's plot dataset (cdDesign, provider prvDesign) as the plot list
// reads and writes it.

#include "ParcInfo.h"

namespace fennaro {

namespace dataset {
class ClientDataSet;
}

class TClientPlotDataSet : public IPlotDataSet {
public:
    explicit TClientPlotDataSet(dataset::ClientDataSet& ds) : m_ds(ds) {}

    QVariant fieldValue(const QString& name) const override;
    void setFieldValue(const QString& name, const QVariant& value) override;
    void first() override;
    void next() override;
    bool eof() const override;
    bool isEmpty() const override;
    void append() override;
    void post() override;
    void deleteRecord() override;

private:
    dataset::ClientDataSet& m_ds;
};

} // namespace fennaro
