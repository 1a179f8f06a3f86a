/*
 * Builds a stamp of a plot layout. Plots are ordered by id so the input order does not matter,
 * each plot becomes a ':'-separated record ending in ';', and the UTF-8 of all records is hashed;
 * the stamp reads as the count, '-', then 16 zero-padded hex digits.
 */
#include "DesignLayoutStamp.h"

#include <algorithm>

namespace fennaro::remote {

QString designLayoutStamp(QList<LayoutPlot> plots)
{
    std::sort(plots.begin(), plots.end(), [](const LayoutPlot& a, const LayoutPlot& b) { return a.id < b.id; });
    QString text;
    for (const LayoutPlot& p : plots)
        text += QStringLiteral("%1:%2:%3:%4:%5:%6:%7:%8:%9;")
                    .arg(p.id)
                    .arg(p.rk)
                    .arg(p.parcnr)
                    .arg(p.gent)
                    .arg(p.lf[0])
                    .arg(p.lf[1])
                    .arg(p.lf[2])
                    .arg(p.lf[3])
                    .arg(p.type);
    // FNV-1a: short, the same on every machine, and a change of one character changes it.
    quint64 h = 14695981039346656037ull;
    for (const char c : text.toUtf8()) {
        h ^= quint8(c);
        h *= 1099511628211ull;
    }
    return QStringLiteral("%1-%2").arg(plots.size()).arg(h, 16, 16, QLatin1Char('0'));
}

} // namespace fennaro::remote
