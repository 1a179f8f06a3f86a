#pragma once
// One plot of a field design as the design tab shows it, and the small record
// seam it is loaded from and stored into.

#include <QString>
#include <QVariant>

#include <functional>

namespace fennaro {

// The current record of a dataset, addressed by field name without regard to
// case. The client datasets implement it through a thin adapter, tests with a
// map; a null value reads as an invalid QVariant.
class IDataRecord {
public:
    virtual ~IDataRecord() = default;
    virtual QVariant fieldValue(const QString& name) const = 0;
    virtual void setFieldValue(const QString& name, const QVariant& value) = 0;
};

class TParcel {
public:
    bool Selected = false;
    QString Text;
    int Rk = 0;
    int Parc = 0;
    int Id = 0;
    int Gent = 0;
    int Delblok = 0;
    int Lf1 = 0;
    int Lf2 = 0;
    int Lf3 = 0;
    int Lf4 = 0;
    int RuteNr = 0;
    int IntNr = 0;
    int UdenVaernNr = 0;
    QString ParcelType;
    bool delblokInverse = false;

    // "Rk=1,Parc=7,Gent=2,Delblok=0,LF1=3,LF2=1,LF3=0,LF4=0,Id=55"
    QString ToString() const;

    // True when the label holds the display name of the plot type "FEJL" / "VÆRN".
    bool IsFejl() const;
    bool IsVaern() const;

    // Loads from the current row of the trial's plot dataset; nulls read as 0.
    // Selected and delblokInverse are left alone.
    void AssignFromDataSet(const IDataRecord& aDataSet);
    // Writes into the current row, which the caller has put in edit mode.
    void AssignToDataSet(IDataRecord& aDataSet, bool aAssignIkkeDelblok) const;
    // As AssignToDataSet, and the plot type as well.
    void AssignToDataSet2(IDataRecord& aDataSet, bool aAssignIkkeDelblok) const;

    // The display name of a plot-type code: the misc-texts norm of the common data
    // module, or a missing text while there is none. Tests install their own
    // lookup; an empty function restores the common one.
    using PartypeNameFunc = std::function<QString(const QString& parctype)>;
    static void setPartypeNameProvider(PartypeNameFunc provider);
    static QString partypeName(const QString& parctype);
};

} // namespace fennaro
