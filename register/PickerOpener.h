#pragma once
// The picker opener protocol. A picker dialog serves one page at a time, its
// opener: in add mode each press of the picker's add button hands the choice to
// the opener's add operation at once and the picker stays open; in edit mode the
// add button closes the picker with OK and the opener reads the choice. The
// picker takes its norm tables and host year from the opener's data module
// through IPickerNorms, so the register and the trial-plan module open the same
// pickers with their own data.

#include <QString>

namespace fennaro {

namespace dataset {
class ClientDataSet;
}

// Which tabs the product picker offers.
enum class TNormType {
    no03 = 0,    // commercial fertilisers only
    no03_06 = 1, // commercial and organic fertilisers, pesticides, other
    no01_06 = 2  // crops and varieties too
};

// The add operation of a page that opens the product picker.
class IProductPickerOpener {
public:
    virtual ~IProductPickerOpener() = default;
    // One product (crop, variety) code chosen in the picker; called once per add, synchronously.
    virtual void addToBehandling(const QString& lsnnr) = 0;
};

// What a picker takes from its opener's data module.
class IPickerNorms {
public:
    virtual ~IPickerNorms() = default;
    virtual dataset::ClientDataSet* cdNorm01() const = 0;           // crops
    virtual dataset::ClientDataSet* cdNorm02Afgr() const = 0;       // varieties (the picker filters it)
    virtual dataset::ClientDataSet* cdNormsortsgrupper() const = 0; // crop groups, field progrbet
    virtual dataset::ClientDataSet* cdNorm05_groups() const = 0;    // pesticide groups, fields grp, lsnbet
    virtual dataset::ClientDataSet* cdNorm03_06() const = 0;        // products of norms 03 to 06 (copied)
    virtual dataset::ClientDataSet* cdNorm13() const = 0;           // descriptive times
    virtual QString hostaar() const = 0;
    // The register sets the picker's titles itself; the trial-plan module sets its own.
    virtual bool isRegister() const = 0;
};

} // namespace fennaro
