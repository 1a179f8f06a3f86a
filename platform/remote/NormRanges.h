#pragma once
// The values a norm field's meaning allows: percentages 0 to 100, years 1900 to 9999
// with the end year not before the start year, weights, amounts, prices and counts not
// negative. The norm editor refuses them as they are typed and the server on every
// save, so both refuse the same values.

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <optional>

namespace fennaro::remote {

struct NormRange {
    double min = 0;
    double max = 0;
    bool upperOpen = false; // only "not negative": max is the largest a field of the kind takes
};

// The range of field (any case) of norm table nr ("01" to "13"); none when the field has no range.
// The crop's weight "VAEGT" is text holding a number and has a range too.
std::optional<NormRange> normRange(const QString& nr, const QString& field);

// Pairs of fields (lower, upper) whose values keep that order when both are given.
QList<QPair<QString, QString>> normOrderedFields(const QString& nr);

// The number a value stands for: a number, or text with '.' or ',' as decimal mark.
// Null or empty text is no number and no refusal (ok true, nullopt).
std::optional<double> normNumber(const QVariant& value, bool* ok);

// Whether value breaks the range; null and empty values never do.
bool outsideNormRange(const NormRange& range, const QVariant& value);

} // namespace fennaro::remote
