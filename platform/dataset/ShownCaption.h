#pragma once
// What the open windows show a field as (a grid's column title, the label beside its editor),
// else its caption(): what a dialog about the field's value names it by. The program installs
// the source that asks its windows.

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace fennaro::dataset {

class ClientDataSet;
class Field;

QString shownCaption(const Field& f);
// The caption a window shows the field under; empty when no window shows it.
QString windowCaption(const Field& f);

// A grid's model that shows a dataset's fields in its columns says which field each column
// shows or writes, so that the field is named by the column's title.
class ShownFields {
public:
    virtual ~ShownFields() = default;
    virtual const ClientDataSet* shownDataSet() const = 0;
    virtual const Field* shownField(int column) const = 0;
    // A value as the column shows it, where that is a text of the column's own (a number shown as a
    // word); null where the column shows the value itself.
    virtual std::optional<QString> shownValueText(int column, const QVariant& value) const
    {
        (void)column;
        (void)value;
        return std::nullopt;
    }
};
using ShownCaptionSource = std::function<QString(const Field& field)>;
void setShownCaptionSource(ShownCaptionSource source);

} // namespace fennaro::dataset
