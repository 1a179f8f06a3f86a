/*
 * Answers the pickers' requests for norm tables from the register's data module. Each method
 * forwards to the module's matching dataset accessor, and the host year comes from its GetHostAar.
 * Nothing is cached, so each call reads what the module holds at that moment.
 */
#include "RegisterPickerNorms.h"

#include "TdtmMain.h"

namespace fennaro {

dataset::ClientDataSet* TRegisterPickerNorms::cdNorm01() const
{
    return m_dtm->cdNorm01();
}
dataset::ClientDataSet* TRegisterPickerNorms::cdNorm02Afgr() const
{
    return m_dtm->cdNorm02Afgr();
}
dataset::ClientDataSet* TRegisterPickerNorms::cdNormsortsgrupper() const
{
    return m_dtm->cdNormsortsgrupper();
}
dataset::ClientDataSet* TRegisterPickerNorms::cdNorm05_groups() const
{
    return m_dtm->cdNorm05_groups();
}
dataset::ClientDataSet* TRegisterPickerNorms::cdNorm03_06() const
{
    return m_dtm->cdNorm03_06();
}
dataset::ClientDataSet* TRegisterPickerNorms::cdNorm13() const
{
    return m_dtm->cdNorm13();
}
QString TRegisterPickerNorms::hostaar() const
{
    return m_dtm->GetHostAar();
}

} // namespace fennaro
