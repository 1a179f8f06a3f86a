/*
 * Loads and stores one plot through the IDataRecord seam, and decides its plot type by searching
 * its label for that type's display name. Display names come from an installed provider, else from
 * the common data module, else a placeholder text.
 */
#include "Parcel.h"

#include "TdtmCommon.h"

namespace fennaro {

namespace {

TParcel::PartypeNameFunc& partypeProvider()
{
    // A function-local static, created on first use and shared by every TParcel; it stays empty
    // until setPartypeNameProvider installs a function.
    static TParcel::PartypeNameFunc provider;
    return provider;
}

int intOf(const IDataRecord& ds, const char* name)
{
    // A null or non-numeric value reads as 0 through toInt.
    return ds.fieldValue(QString::fromLatin1(name)).toInt();
}

// An empty name is contained nowhere, as the text search of the original
// platform had it; otherwise a missing misc text would mark every plot.
bool labelContains(const QString& label, const QString& name)
{
    return !name.isEmpty() && label.contains(name);
}

} // namespace

QString TParcel::ToString() const
{
    return QStringLiteral("Rk=%1,Parc=%2,Gent=%3,Delblok=%4,LF1=%5,LF2=%6,LF3=%7,LF4=%8,Id=%9")
        .arg(Rk)
        .arg(Parc)
        .arg(Gent)
        .arg(Delblok)
        .arg(Lf1)
        .arg(Lf2)
        .arg(Lf3)
        .arg(Lf4)
        .arg(Id);
}

bool TParcel::IsFejl() const
{
    // The label searched is Text, loaded from "lednavn"; "FEJL" is the code whose display name is
    // looked up.
    return labelContains(Text, partypeName(QStringLiteral("FEJL")));
}

bool TParcel::IsVaern() const
{
    return labelContains(Text, partypeName(QStringLiteral("VÆRN")));
}

void TParcel::AssignFromDataSet(const IDataRecord& aDataSet)
{
    Rk = intOf(aDataSet, "rk");
    Parc = intOf(aDataSet, "parcnr");
    Text = aDataSet.fieldValue(QStringLiteral("lednavn")).toString();
    Id = intOf(aDataSet, "Id");
    Gent = intOf(aDataSet, "Gent");
    Delblok = intOf(aDataSet, "Delblok");
    Lf1 = intOf(aDataSet, "Lf1");
    Lf2 = intOf(aDataSet, "Lf2");
    Lf3 = intOf(aDataSet, "Lf3");
    Lf4 = intOf(aDataSet, "Lf4");
    RuteNr = intOf(aDataSet, "RuteNr");
    IntNr = intOf(aDataSet, "IntNr");
    UdenVaernNr = intOf(aDataSet, "UdenVaernNr");
    ParcelType = aDataSet.fieldValue(QStringLiteral("parctype")).toString();
}

void TParcel::AssignToDataSet(IDataRecord& aDataSet, bool aAssignIkkeDelblok) const
{
    // Only these fields are written back; Rk, Parc, Id, IntNr and Text are loaded but not stored,
    // and ParcelType is stored only by AssignToDataSet2.
    aDataSet.setFieldValue(QStringLiteral("gent"), Gent);
    // When aAssignIkkeDelblok is true, the row keeps its own Delblok value.
    if (!aAssignIkkeDelblok) aDataSet.setFieldValue(QStringLiteral("Delblok"), Delblok);
    aDataSet.setFieldValue(QStringLiteral("lf1"), Lf1);
    aDataSet.setFieldValue(QStringLiteral("lf2"), Lf2);
    aDataSet.setFieldValue(QStringLiteral("lf3"), Lf3);
    aDataSet.setFieldValue(QStringLiteral("lf4"), Lf4);
    aDataSet.setFieldValue(QStringLiteral("ruteNr"), RuteNr);
    aDataSet.setFieldValue(QStringLiteral("UdenVaernNr"), UdenVaernNr);
}

void TParcel::AssignToDataSet2(IDataRecord& aDataSet, bool aAssignIkkeDelblok) const
{
    AssignToDataSet(aDataSet, aAssignIkkeDelblok);
    aDataSet.setFieldValue(QStringLiteral("parctype"), ParcelType);
}

void TParcel::setPartypeNameProvider(PartypeNameFunc provider)
{
    partypeProvider() = std::move(provider);
}

QString TParcel::partypeName(const QString& parctype)
{
    const PartypeNameFunc& provider = partypeProvider();
    // The lookup order is the installed provider, then dtmCommon when it is non-null, then the
    // placeholder text.
    if (provider) return provider(parctype);
    if (dtmCommon) return dtmCommon->getPartypeName(parctype);
    return QStringLiteral("<TEXT NOT FOUND>");
}

} // namespace fennaro
