/*
 * Gives the allowed value ranges and ordered field pairs of each norm table, and turns a value
 * into the number checked against them. normRange picks a range by table number and lowercased
 * field name, normNumber reads the value, and outsideNormRange combines the two, so a value that
 * cannot be read counts as out of range.
 */
#include "NormRanges.h"

#include <cmath>

namespace fennaro::remote {

namespace {

constexpr double kNotNegativeMax = 999999999;

bool endsWith(const QString& f, const char* tail)
{
    return f.endsWith(QLatin1String(tail));
}

} // namespace

std::optional<NormRange> normRange(const QString& nr, const QString& field)
{
    // Only the field is lowercased; nr is compared as given, so "1" matches no table.
    const QString f = field.toLower();
    // The year fields have this range whichever table is named.
    if (f == u"startaar" || f == u"slutaar") return NormRange{1900, 9999};
    const NormRange notNegative{0, kNotNegativeMax, true};
    const NormRange percent{0, 100};
    if (nr == u"01") {
        if (f == u"normpct") return percent;
        if (f == u"vaegt") return NormRange{0, 9999999999999999.0, true}; // as many digits as the field holds
    } else if (nr == u"03") {
        if (endsWith(f, "pct") || endsWith(f, "pctv") || endsWith(f, "pcttot") || f == u"caco3") return percent;
    } else if (nr == u"04") {
        if (endsWith(f, "kgt") || endsWith(f, "gt")) return notNegative;
    } else if (nr == u"05") {
        if (f == u"pris") return notNegative;
    } else if (nr == u"07") {
        if (f == u"dec") return NormRange{0, 10};
        if (f == u"stdflad" || f == u"steins" || f == u"vbredde" || f == u"sort") return notNegative;
    } else if (nr == u"12") {
        if (f == u"antgent" || f == u"raekker" || f == u"antfak" || f == u"mingent" || f == u"maxgent" ||
            f.startsWith(u"maxf"))
            return notNegative;
    }
    return std::nullopt;
}

QList<QPair<QString, QString>> normOrderedFields(const QString& nr)
{
    // The start and end years come first for every table.
    QList<QPair<QString, QString>> out{{QStringLiteral("startaar"), QStringLiteral("slutaar")}};
    if (nr == u"07") out.append({QStringLiteral("min"), QStringLiteral("max")});
    if (nr == u"12") out.append({QStringLiteral("mingent"), QStringLiteral("maxgent")});
    return out;
}

std::optional<double> normNumber(const QVariant& value, bool* ok)
{
    *ok = true;
    if (!value.isValid() || value.isNull()) return std::nullopt;
    if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray) {
        QString text = value.toString().trimmed();
        if (text.isEmpty()) return std::nullopt;
        // A comma is taken as the decimal mark: " 12,5 " reads as 12.5, while "1,234.5" becomes
        // "1.234.5" and is refused.
        text.replace(u',', u'.');
        const double d = text.toDouble(ok);
        // Text that is no number, or that gives a non-finite result, refuses the value (ok false).
        if (!*ok || !std::isfinite(d)) {
            *ok = false;
            return std::nullopt;
        }
        return d;
    }
    const double d = value.toDouble(ok);
    if (!*ok || !std::isfinite(d)) {
        *ok = false;
        return std::nullopt;
    }
    return d;
}

bool outsideNormRange(const NormRange& range, const QVariant& value)
{
    bool ok = false;
    const std::optional<double> d = normNumber(value, &ok);
    if (!ok) return true;
    // The bounds are inclusive: 100 is inside a percent range, 100.5 is outside.
    return d && (*d < range.min || *d > range.max);
}

} // namespace fennaro::remote
