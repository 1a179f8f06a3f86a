/*
 * Keeps the checks on one plot's stored values and converts a plot to and from a record of the
 * plot dataset. The "uden værn" number has a separate defined flag: it is undefined until it is
 * set, reading it while undefined throws, and it maps to a null field value in the dataset.
 * Reading a record goes through the same setters, so an out-of-range plot number or a stored 0
 * there throws as well.
 */
#include "ParcInfo.h"

#include "DesignErrors.h"

#include <QVariant>

namespace fennaro {

void TParcObj::setParcNr(int v)
{
    if (v < 0) throw EFsDesignAssertion(QStringLiteral("SetParcNr, value < 0"));
    // Accepts 0 to 9999.
    if (v >= 10000) throw EFsDesignAssertion(QStringLiteral("SetParcNr, value > 10000"));
    m_parcNr = v;
}

void TParcObj::setLevels(int lf1, int lf2, int lf3, int lf4)
{
    m_lf[0] = lf1;
    m_lf[1] = lf2;
    m_lf[2] = lf3;
    m_lf[3] = lf4;
}

bool TParcObj::sameLevels(const TParcObj& other) const
{
    return m_lf[0] == other.m_lf[0] && m_lf[1] == other.m_lf[1] && m_lf[2] == other.m_lf[2] && m_lf[3] == other.m_lf[3];
}

void TParcObj::setUdenVaernNrDefined(bool v)
{
    // Either way the stored number resets to 0, so marking it defined this way leaves it at 0.
    m_udenVaernNrDefined = v;
    m_udenVaernNr = 0;
}

int TParcObj::UdenVaernNr() const
{
    if (!m_udenVaernNrDefined) throw EFsDesignAssertion(QStringLiteral("UdenVaernNr læst, men den er ikke sat"));
    return m_udenVaernNr;
}

void TParcObj::setUdenVaernNr(int v)
{
    // Zero is refused here; an undefined number is set with setUdenVaernNrDefined(false).
    if (v == 0)
        throw EFsDesignAssertion(QStringLiteral("Forsøger at sætte \"uden værn nummer\" til 0 hvilket ikke er en "
                                                "gyldig værdi. Skal være mindst 1 eller blank."));
    m_udenVaernNr = v;
    m_udenVaernNrDefined = true;
}

QString TParcObj::UdenVaernNrString() const
{
    return m_udenVaernNrDefined ? QString::number(m_udenVaernNr) : QString();
}

void TParcObj::AddToDataSet(IPlotDataSet& aDataSet, int aKardexId) const
{
    aDataSet.append();
    IDataRecord& r = aDataSet;
    // The id field gets the internal number too, so the internal number must be unique within a
    // design.
    r.setFieldValue(QStringLiteral("id"), m_intNr);
    r.setFieldValue(QStringLiteral("kardex_id"), aKardexId);
    r.setFieldValue(QStringLiteral("intnr"), m_intNr);
    r.setFieldValue(QStringLiteral("rutenr"), m_ruteNr);
    r.setFieldValue(QStringLiteral("rk"), m_rkNr);
    r.setFieldValue(QStringLiteral("parcnr"), m_parcNr);
    r.setFieldValue(QStringLiteral("gent"), m_gentNr);
    r.setFieldValue(QStringLiteral("delblok"), m_delBlok);
    r.setFieldValue(QStringLiteral("lf1"), m_lf[0]);
    r.setFieldValue(QStringLiteral("lf2"), m_lf[1]);
    r.setFieldValue(QStringLiteral("lf3"), m_lf[2]);
    r.setFieldValue(QStringLiteral("lf4"), m_lf[3]);
    r.setFieldValue(QStringLiteral("parctype"), m_parcType);
    // An undefined number is written as a null value.
    r.setFieldValue(QStringLiteral("UdenVaernNr"), m_udenVaernNrDefined ? QVariant(m_udenVaernNr) : QVariant());
    aDataSet.post();
}

void TParcObj::AssignFromDataSet(const IDataRecord& aDataSet, bool aSkipAssignRuteNr)
{
    // A missing or non-numeric field reads as 0.
    auto intOf = [&aDataSet](const QString& name) { return aDataSet.fieldValue(name).toInt(); };
    m_intNr = intOf(QStringLiteral("intnr"));
    // When skipped, the plot keeps its current route number.
    if (!aSkipAssignRuteNr) m_ruteNr = intOf(QStringLiteral("RuteNr"));
    m_rkNr = intOf(QStringLiteral("rk"));
    // Goes through the setter, so a stored value outside 0 to 9999 throws.
    setParcNr(intOf(QStringLiteral("parcnr")));
    m_gentNr = intOf(QStringLiteral("Gent"));
    m_lf[0] = intOf(QStringLiteral("Lf1"));
    m_lf[1] = intOf(QStringLiteral("Lf2"));
    m_lf[2] = intOf(QStringLiteral("Lf3"));
    m_lf[3] = intOf(QStringLiteral("Lf4"));
    m_delBlok = intOf(QStringLiteral("Delblok"));
    m_parcType = aDataSet.fieldValue(QStringLiteral("parctype")).toString();
    const QVariant uvn = aDataSet.fieldValue(QStringLiteral("UdenVaernNr"));
    // A null or invalid value means undefined; any other value goes through setUdenVaernNr, so a
    // stored 0 throws.
    if (uvn.isNull() || !uvn.isValid())
        setUdenVaernNrDefined(false);
    else
        setUdenVaernNr(uvn.toInt());
}

} // namespace fennaro
