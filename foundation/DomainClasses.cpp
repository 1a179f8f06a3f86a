/*
 * Copies a plan measurement node, and keeps the ordered trial-unit list, which appends units in
 * call order and checks each index before reading.
 */
#include "DomainClasses.h"

#include <stdexcept>

namespace fennaro {

// Copies all seven fields of the node.
void TMpP::copy(const TMpP& mpp)
{
    Maaltid_ID = mpp.Maaltid_ID;
    Maaltid = mpp.Maaltid;
    Maalparm_ID = mpp.Maalparm_ID;
    Maal_opr = mpp.Maal_opr;
    MP_Status = mpp.MP_Status;
    Niveau = mpp.Niveau;
    Lsnnr = mpp.Lsnnr;
}

TTrivelsksenhedItem TTrivelsksenhederAvailableToUserOrdered::GetItem(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw std::out_of_range("Trial unit index " + std::to_string(Index) + " out of range");
    return FTrivelsksenhederList.at(Index);
}

// Duplicates are kept: adding the same Id twice gives two entries.
void TTrivelsksenhederAvailableToUserOrdered::Add(int Id, const QString& Name)
{
    FTrivelsksenhederList.append({Id, Name});
}

} // namespace fennaro
