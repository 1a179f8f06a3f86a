/*
 * Keeps the master and detail log lines and a progress position, and calls the object's onChanged
 * hook, when one is set, after every change so a view can follow.
 */
#include "HtLogs.h"

namespace fennaro::terminals {

void HtMemos::Master(const QString& line)
{
    m_master.append(line);
    if (onChanged) onChanged();
}
void HtMemos::Detail(const QString& line)
{
    m_detail.append(line);
    if (onChanged) onChanged();
}
void HtMemos::MasterClear()
{
    m_master.clear();
    if (onChanged) onChanged();
}
void HtMemos::DetailClear()
{
    m_detail.clear();
    if (onChanged) onChanged();
}

void HtProgress::setMaximum(int max)
{
    m_max = max;
    m_pos = 0;
    if (onChanged) onChanged(m_pos, m_max);
}
void HtProgress::setPosition(int pos)
{
    // A negative maximum counts as 0. For example, position 5 with maximum 3 becomes 3.
    m_pos = qBound(0, pos, qMax(m_max, 0));
    if (onChanged) onChanged(m_pos, m_max);
}

} // namespace fennaro::terminals
