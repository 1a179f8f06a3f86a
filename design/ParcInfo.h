#pragma once
// One plot of a trial's field design as the producers, the guard operations
// and the plot dataset see it.

#include "Parcel.h"

#include <QString>

#include <memory>
#include <vector>

namespace fennaro {

// The trial's plot dataset as the field design reads and writes it: a cursor
// over its records, the current one read and written through IDataRecord.
// The client dataset serves it through a thin adapter.
class IPlotDataSet : public IDataRecord {
public:
    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;
    virtual bool isEmpty() const = 0;
    virtual void append() = 0; // a new current record in insert mode
    virtual void post() = 0;
    virtual void deleteRecord() = 0; // the current one; the cursor moves to the next
};

namespace ParcType {
inline const QString Alm = QStringLiteral("ALM");       // ordinary plot
inline const QString Vaern = QStringLiteral("VÆRN");    // guard plot
inline const QString VaernA = QStringLiteral("VÆRN_A"); // empty alpha plot kept as a guard
inline const QString Fejl = QStringLiteral("FEJL");     // error plot, marked on the design tab
} // namespace ParcType

class TParcObj {
public:
    int IntNr() const { return m_intNr; }
    void setIntNr(int v) { m_intNr = v; }
    int RuteNr() const { return m_ruteNr; }
    void setRuteNr(int v) { m_ruteNr = v; }
    int RkNr() const { return m_rkNr; }
    void setRkNr(int v) { m_rkNr = v; }
    int ParcNr() const { return m_parcNr; }
    void setParcNr(int v); // 0 to 9999
    int GentNr() const { return m_gentNr; }
    void setGentNr(int v) { m_gentNr = v; }
    int LF1() const { return m_lf[0]; }
    int LF2() const { return m_lf[1]; }
    int LF3() const { return m_lf[2]; }
    int LF4() const { return m_lf[3]; }
    void setLF1(int v) { m_lf[0] = v; }
    void setLF2(int v) { m_lf[1] = v; }
    void setLF3(int v) { m_lf[2] = v; }
    void setLF4(int v) { m_lf[3] = v; }
    void setLevels(int lf1, int lf2, int lf3, int lf4);
    bool sameLevels(const TParcObj& other) const;
    int DelBlok() const { return m_delBlok; }
    void setDelBlok(int v) { m_delBlok = v; }
    bool DelBlokInverse() const { return m_delBlokInverse; }
    void setDelBlokInverse(bool v) { m_delBlokInverse = v; }

    const QString& ParcTypeString() const { return m_parcType; }
    void setParcTypeString(const QString& t) { m_parcType = t; }
    void SetAlmParcType() { m_parcType = ParcType::Alm; }
    void SetVaernParcType() { m_parcType = ParcType::Vaern; }
    void SetAlphaVaernParcType() { m_parcType = ParcType::VaernA; }
    bool isVaern() const { return m_parcType == ParcType::Vaern; }
    // Neither a guard plot nor an empty alpha plot.
    bool NotVaernOrAlphaVaern() const { return m_parcType != ParcType::Vaern && m_parcType != ParcType::VaernA; }

    bool UdenVaernNrDefined() const { return m_udenVaernNrDefined; }
    void setUdenVaernNrDefined(bool v);
    int UdenVaernNr() const;    // refused while undefined
    void setUdenVaernNr(int v); // at least 1
    QString UdenVaernNrString() const;

    // Appends one record for this plot to the trial's plot dataset and posts it.
    void AddToDataSet(IPlotDataSet& aDataSet, int aKardexId) const;
    void AssignFromDataSet(const IDataRecord& aDataSet, bool aSkipAssignRuteNr);

private:
    bool m_udenVaernNrDefined = false;
    int m_udenVaernNr = 0;
    QString m_parcType;
    int m_intNr = 0;
    int m_ruteNr = 0;
    int m_rkNr = 0;
    int m_parcNr = 0;
    int m_gentNr = 0;
    int m_lf[4] = {0, 0, 0, 0};
    int m_delBlok = 0;
    bool m_delBlokInverse = false;
};

// The plots of one design, in internal-number order; the list owns them.
using TParcObjList = std::vector<std::unique_ptr<TParcObj>>;

} // namespace fennaro
