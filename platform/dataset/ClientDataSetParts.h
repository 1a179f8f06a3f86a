#pragma once
// What the parts of ClientDataSet (fields and packets, cursor, change log and
// reconcile, filters and views) share inside the library; not a public header.

#include <QString>
#include <QStringList>

namespace fennaro::dataset::detail {
inline QStringList splitNames(const QString& names)
{
    QStringList out;
    for (const QString& part : names.split(u';', Qt::SkipEmptyParts)) {
        const QString t = part.trimmed();
        if (!t.isEmpty()) out.append(t);
    }
    return out;
}

inline bool containsName(const QStringList& list, const QString& name)
{
    for (const QString& s : list)
        if (s.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Restores the row the active record reads from.
class OverrideScope {
public:
    OverrideScope(int& slot, int row) : m_slot(slot), m_old(slot) { slot = row; }
    ~OverrideScope() { m_slot = m_old; }

private:
    int& m_slot;
    int m_old;
};

} // namespace fennaro::dataset::detail
