/*
 * Keeps one process-wide translator that maps a case-folded module and name to a row of the loaded
 * language strings, and collects texts for keys that table lacks in a harvest. setLanguageStrings
 * copies the rows and builds m_index from folded key to row position. getTranslation and
 * getAnyTranslation read through that index only while m_loaded is set. addTransLation writes to
 * m_harvest and to m_harvestIndex, whose positions must match the list, so a removal rebuilds the
 * index. The free functions forward to the single instance.
 */
#include "Translation.h"

namespace fennaro {

TTranslator& TTranslator::instance()
{
    // A function-local static is built on the first call, exactly once, and lives until the
    // process ends.
    static TTranslator t;
    return t;
}

QString TTranslator::foldedKey(const QString& module, const QString& name)
{
    // The fixed character between the parts keeps ("ab", "c") and ("a", "bc") apart as keys.
    return module.toCaseFolded() + QChar(0x1F) + name.toCaseFolded();
}

void TTranslator::setLanguageStrings(const QList<TLanguageString>& rows)
{
    m_rows = rows;
    // Cleared before refilling so no key of the previous table points into the new list.
    m_index.clear();
    m_index.reserve(rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        // The first row of a key wins, as a lookup on the table's index finds it.
        const QString key = foldedKey(rows.at(i).module, rows.at(i).name);
        if (!m_index.contains(key)) m_index.insert(key, i);
    }
    // Set even for an empty list: lookups then fall back to the defaults, but harvesting is
    // allowed.
    m_loaded = true;
}

void TTranslator::closeLanguageStrings()
{
    m_rows.clear();
    m_index.clear();
    m_loaded = false;
}

QString TTranslator::getTranslation(const QString& module, const QString& name, const QString& defName) const
{
    if (m_loaded) {
        const auto it = m_index.constFind(foldedKey(module, name));
        // A found key returns its text even when that text is empty; the default applies only to a
        // missing key.
        if (it != m_index.constEnd()) return m_rows.at(*it).text;
    }
    return defName == QLatin1String("_") ? name : defName;
}

bool TTranslator::getAnyTranslation(const QString& module, const QString& name) const
{
    return m_loaded && m_index.contains(foldedKey(module, name));
}

void TTranslator::openHarvest()
{
    m_harvestOpen = true;
}

void TTranslator::closeHarvest()
{
    m_harvestOpen = false;
}

void TTranslator::clearHarvest()
{
    m_harvest.clear();
    m_harvestIndex.clear();
}

void TTranslator::addTransLation(const QString& module, const QString& name, const QString& text)
{
    if (!m_addTranslate || !m_harvestOpen || !m_loaded) return;
    const QString key = foldedKey(module, name);
    // A key the loaded table already translates is never harvested.
    if (m_index.contains(key)) return;
    const auto it = m_harvestIndex.constFind(key);
    if (it != m_harvestIndex.constEnd()) {
        if (text.isEmpty()) {
            m_harvest.removeAt(*it);
            // removeAt shifts every later row down one place, so the stored positions would be
            // stale. For example, from [A, B, C] removing A leaves B at 0 and C at 1.
            reindexHarvest();
        } else {
            m_harvest[*it].text = text;
        }
        return;
    }
    // An empty text for a key not yet harvested records nothing.
    if (text.isEmpty()) return;
    m_harvest.append({QStringLiteral("fnr_client"), module, name, text});
    // The new row is last, so its position is the size minus one.
    m_harvestIndex.insert(key, int(m_harvest.size()) - 1);
}

void TTranslator::reindexHarvest()
{
    m_harvestIndex.clear();
    for (int i = 0; i < m_harvest.size(); ++i)
        m_harvestIndex.insert(foldedKey(m_harvest[i].module, m_harvest[i].name), i);
}

QString getTranslation(const QString& module, const QString& name, const QString& defName)
{
    return TTranslator::instance().getTranslation(module, name, defName);
}

bool getAnyTranslation(const QString& module, const QString& name)
{
    return TTranslator::instance().getAnyTranslation(module, name);
}

void addTransLation(const QString& module, const QString& name, const QString& text)
{
    TTranslator::instance().addTransLation(module, name, text);
}

} // namespace fennaro
