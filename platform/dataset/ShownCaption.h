#pragma once
// What the open windows show a field as (a grid's column title, the label beside its editor),
// else its caption(): what a dialog about the field's value names it by. The program installs
// the source that asks its windows.

#include <QString>

#include <functional>

namespace fennaro::dataset {

class Field;

QString shownCaption(const Field& f);
using ShownCaptionSource = std::function<QString(const Field& field)>;
void setShownCaptionSource(ShownCaptionSource source);

} // namespace fennaro::dataset
