#include "TpKeptChanges.h"

#include "KeptChanges.h"
#include "ReconcileHandler.h"
#include "RecoveredChanges.h"
#include "SharedConnection.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "TdtmTrialPlan.h"

#include <QSet>

namespace fennaro {

namespace {

class TrialPlanKeptChangeSaver final : public IKeptChangeSaver {
public:
    TrialPlanKeptChangeSaver() : m_con(dtmCommon->makeSharedConnection(QStringLiteral("rdmMidasTrialPlan")))
    {
        m_con->afterConnect = [this] { TdtmTrialPlan::passLoginValues(*m_con); };
    }
    remote::IAppServer& connection() override
    {
        // Told who the person is once, as the data module's connect step does.
        if (!m_opened) {
            m_con->open();
            m_opened = true;
        }
        return *m_con;
    }
    dataset::ReconcileAction reconcile(dataset::ClientDataSet& ds, const dataset::ReconcileError& e,
                                       dataset::ReconcileRow& row) override
    {
        return standardReconcile(ds, e, &row);
    }
    // The plans whose rows were stored get their change date, as the plan's save gives it; a change
    // note documents a change and is none itself.
    void afterStore(dataset::ClientDataSet& kept, const QList<qint64>& storedRows) override
    {
        const QString name = kept.objectName();
        if (name.startsWith(QStringLiteral("cdPlanret"), Qt::CaseInsensitive)) return;
        const QSet<qint64> plans = keptRowOwners(kept, storedRows, QStringLiteral("planid_id"),
                                                 QStringLiteral("cdPlanId"), kRecoveryPlanProperty);
        for (qint64 id : std::as_const(plans))
            m_con->call(QStringLiteral("updateGlobDato"), {id});
    }

private:
    std::unique_ptr<remote::SharedConnection> m_con;
    bool m_opened = false;
};

} // namespace

void registerTrialPlanKeptChanges()
{
    registerKeptChangeSaver(QStringLiteral("rdmMidasTrialPlan"),
                            [] { return std::make_unique<TrialPlanKeptChangeSaver>(); });
}

} // namespace fennaro
