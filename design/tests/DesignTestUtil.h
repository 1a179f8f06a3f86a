/*
 * Turns a plot list into compact layout text, and supplies in-memory implementations of the record
 * and plot-dataset interfaces, so the plot tests can run without a server. Both classes lowercase
 * every field name on write and on read, so any spelling of a name finds the same value.
 * MemoryPlotDataSet keeps a cursor over its public rows and holds a separate pending row from
 * append until post, the order a client dataset uses.
 */
#pragma once
// Helpers of the field-design tests: a layout as text, and an in-memory plot
// dataset with field names matched without regard to case.

#include "FsDesign.h"

#include <QMap>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace fennaro::test {

// Rows separated by " / ", plots by blanks, each plot its levels of the first
// `fak` factors joined by ".".
inline QString layoutText(const TParcObjList& plots, int fak)
{
    QStringList rows, row;
    int current = -1;
    for (const auto& p : plots) {
        // A row ends when RkNr changes, so the plots of a row must be adjacent; current starts at
        // -1 so the first plot never flushes an empty row.
        if (current != -1 && p->RkNr() != current) {
            rows << row.join(QLatin1Char(' '));
            row.clear();
        }
        current = p->RkNr();
        QStringList levels;
        // Only the first fak levels are shown: with fak 2, LF1 3 and LF2 1 give "3.1".
        const int lf[4] = {p->LF1(), p->LF2(), p->LF3(), p->LF4()};
        for (int k = 0; k < fak; ++k)
            levels << QString::number(lf[k]);
        row << levels.join(QLatin1Char('.'));
    }
    // Flushes the last row; an empty list gives an empty string.
    rows << row.join(QLatin1Char(' '));
    return rows.join(QStringLiteral(" / "));
}

inline QString layoutText(const TParcList& list, int fak)
{
    // Copies each plot into owned pointers, the form the other overload takes; the given list is
    // left unchanged.
    TParcObjList copy;
    for (int i = 0; i < list.Count(); ++i)
        copy.push_back(std::make_unique<TParcObj>(list.ParcObj(i)));
    return layoutText(copy, fak);
}

// A field never set reads as an invalid QVariant.
class MemoryRecord : public IDataRecord {
public:
    QVariant fieldValue(const QString& name) const override { return values.value(name.toLower()); }
    void setFieldValue(const QString& name, const QVariant& value) override { values[name.toLower()] = value; }
    QMap<QString, QVariant> values;
};

class MemoryPlotDataSet : public IPlotDataSet {
public:
    QVariant fieldValue(const QString& name) const override
    {
        // While a record is being appended, reads and writes go to the pending row, not to the
        // cursor's row.
        if (m_inserting) return m_pending.value(name.toLower());
        // Past the last row a read gives an invalid QVariant instead of indexing out of range.
        if (eof()) return {};
        return rows[static_cast<size_t>(m_pos)].value(name.toLower());
    }
    void setFieldValue(const QString& name, const QVariant& value) override
    {
        // Outside append, a write needs the cursor on an existing row.
        if (m_inserting)
            m_pending[name.toLower()] = value;
        else
            rows[static_cast<size_t>(m_pos)][name.toLower()] = value;
    }
    void first() override { m_pos = 0; }
    void next() override { ++m_pos; }
    bool eof() const override { return m_pos >= static_cast<int>(rows.size()); }
    bool isEmpty() const override { return rows.empty(); }
    void append() override
    {
        m_inserting = true;
        m_pending.clear();
    }
    void post() override
    {
        // A post with no append before it does nothing.
        if (!m_inserting) return;
        rows.push_back(m_pending);
        m_inserting = false;
        // Leaves the cursor on the posted row, so later reads see what was just posted.
        m_pos = static_cast<int>(rows.size()) - 1;
    }
    // The cursor keeps its index, so it lands on the row after the deleted one.
    void deleteRecord() override { rows.erase(rows.begin() + m_pos); }

    std::vector<QMap<QString, QVariant>> rows;

private:
    int m_pos = 0;
    bool m_inserting = false;
    QMap<QString, QVariant> m_pending;
};

} // namespace fennaro::test
