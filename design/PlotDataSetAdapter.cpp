#include "PlotDataSetAdapter.h"

#include "ClientDataSet.h"
#include "Field.h"

namespace fennaro {

QVariant TClientPlotDataSet::fieldValue(const QString& name) const
{
    const dataset::Field& f = m_ds.fieldByName(name);
    if (f.isNull()) return QVariant();
    // What the server holds is shown, never refused on load: a stored 0 (older data of
    // guards) is no number without guards, so it reads as blank.
    if (name.compare(QLatin1String("UdenVaernNr"), Qt::CaseInsensitive) == 0 && f.value().toInt() == 0)
        return QVariant();
    return f.value();
}

void TClientPlotDataSet::setFieldValue(const QString& name, const QVariant& value)
{
    m_ds.fieldByName(name).setValue(value);
}

void TClientPlotDataSet::first()
{
    m_ds.first();
}

void TClientPlotDataSet::next()
{
    m_ds.next();
}

bool TClientPlotDataSet::eof() const
{
    return m_ds.eof();
}

bool TClientPlotDataSet::isEmpty() const
{
    return m_ds.isEmpty();
}

void TClientPlotDataSet::append()
{
    m_ds.append();
}

void TClientPlotDataSet::post()
{
    m_ds.post();
}

void TClientPlotDataSet::deleteRecord()
{
    m_ds.deleteRecord();
}

} // namespace fennaro
