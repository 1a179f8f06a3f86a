#pragma once
// What the measurement page's and dialogs' files share: a field of the current or a given
// row read without throwing, and the pause of the times' and parameters' scroll handlers.

#include "Abort.h"
#include "ClientDataSet.h"
#include "Field.h"
#include "TdtmCommon.h"
#include "TdtmTrialPlan.h"

#include <utility>

namespace fennaro {

namespace tpmeasure {

using dataset::ClientDataSet;

inline QString str(ClientDataSet* ds, const char* f)
{
    const dataset::Field* fl = ds->findField(QLatin1String(f));
    return fl && !fl->isNull() ? fl->asString() : QString();
}

inline int num(ClientDataSet* ds, const char* f)
{
    const dataset::Field* fl = ds->findField(QLatin1String(f));
    return fl && !fl->isNull() ? fl->asInteger() : 0;
}

inline QVariant at(ClientDataSet* ds, int row, const char* f)
{
    const dataset::Field* fl = ds->findField(QLatin1String(f));
    return fl ? ds->valueAt(row, fl->index()) : QVariant();
}

// The times' and parameters' scroll handlers open a language dataset per row: off while the
// page walks them, the open language rows saved first. Restored in every case.
class ScrollPause {
public:
    explicit ScrollPause(TdtmTrialPlan& dtm) : m_dtm(dtm)
    {
        for (ClientDataSet* lang : {dtm.cdMaaltidp_language(), dtm.cdMaalparmp_language()}) {
            if (!lang->active()) continue;
            if (!dtmCommon->updateDataset(lang)) throw EAbort();
            lang->close();
        }
        for (int i = 0; i < 2; ++i) {
            ClientDataSet* ds = i ? dtm.cdMaalparmp() : dtm.cdMaaltidp();
            m_before[i] = std::exchange(ds->beforeScroll, nullptr);
            m_after[i] = std::exchange(ds->afterScroll, nullptr);
        }
    }
    ~ScrollPause()
    {
        for (int i = 0; i < 2; ++i) {
            ClientDataSet* ds = i ? m_dtm.cdMaalparmp() : m_dtm.cdMaaltidp();
            ds->beforeScroll = m_before[i];
            ds->afterScroll = m_after[i];
        }
    }

private:
    TdtmTrialPlan& m_dtm;
    ClientDataSet::Event m_before[2], m_after[2];
};

} // namespace tpmeasure
} // namespace fennaro
