/*
 * Adapts the register's data module to the pickers' norm-source interface, so a picker can be
 * opened from the register without depending on the module's own type.
 */
#pragma once
// The register data module as the pickers' source of norm tables.

#include "PickerOpener.h"

namespace fennaro {

class TdtmMain;

class TRegisterPickerNorms final : public IPickerNorms {
public:
    explicit TRegisterPickerNorms(TdtmMain* dtm) : m_dtm(dtm) {}
    dataset::ClientDataSet* cdNorm01() const override;
    dataset::ClientDataSet* cdNorm02Afgr() const override;
    dataset::ClientDataSet* cdNormsortsgrupper() const override;
    dataset::ClientDataSet* cdNorm05_groups() const override;
    dataset::ClientDataSet* cdNorm03_06() const override;
    dataset::ClientDataSet* cdNorm13() const override;
    QString hostaar() const override;
    bool isRegister() const override { return true; }

private:
    // Not owned, and never checked for null: the data module must outlive this object, since every
    // method dereferences it.
    TdtmMain* m_dtm;
};

} // namespace fennaro
