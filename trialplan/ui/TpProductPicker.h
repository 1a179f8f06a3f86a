#pragma once
// The register's product picker as the plan's treatment pages open it: beside the page
// while products are added (each choice is handed to the page's IProductPickerOpener),
// modal while one product is changed.

#include "PickerOpener.h"

#include <QString>
#include <functional>

class QWidget;

namespace fennaro {

class TdtmTrialPlan;

// What a page asks of the product picker.
struct TpPickerRequest {
    QWidget* owner = nullptr;
    IProductPickerOpener* opener = nullptr;
    const IPickerNorms* norms = nullptr;
    TNormType normType = TNormType::no03_06;
    QString caption;
    QString sortsgruppe;
    bool editMode = false; // modal; the answer is the chosen code (empty: cancelled)
    QString lsnnr;         // edit mode: the code preselected
};
// Opens the product picker: modeless in add mode (empty answer), modal in edit mode (the chosen code,
// empty when cancelled). Tests answer it.
std::function<QString(const TpPickerRequest&)>& tpProductPicker();

// A product's name from the plan's norm copies (norm 02 or 03-06); the code while none is found.
QString tpProductName(TdtmTrialPlan& dtm, const QString& lsnnr);

} // namespace fennaro
