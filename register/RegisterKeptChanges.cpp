#include "RegisterKeptChanges.h"

#include "KeptChanges.h"
#include "ReconcileHandler.h"
#include "RecoveredChanges.h"
#include "SharedConnection.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "TdtmMain.h"

#include <QSet>

namespace fennaro {

namespace {

class RegisterKeptChangeSaver final : public IKeptChangeSaver {
public:
    RegisterKeptChangeSaver() : m_con(dtmCommon->makeSharedConnection(QStringLiteral("rdmMidasServer")))
    {
        m_con->afterConnect = [this] {
            TdtmMain::passLoginValues(*m_con, TdtmMain::oprindForRole(dtmCommon->userrole()));
        };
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
    // The trials whose rows were stored get their change date, as the register's save gives it.
    void afterStore(dataset::ClientDataSet& kept, const QList<qint64>& storedRows) override
    {
        const QSet<qint64> trials = keptRowOwners(kept, storedRows, QStringLiteral("kardex_id"),
                                                  QStringLiteral("cdKardex"), kRecoveryTrialProperty);
        for (qint64 id : std::as_const(trials))
            m_con->call(QStringLiteral("updateGlobDato"), {id});
    }

private:
    std::unique_ptr<remote::SharedConnection> m_con;
    bool m_opened = false;
};

} // namespace

void registerRegisterKeptChanges()
{
    registerKeptChangeSaver(QStringLiteral("rdmMidasServer"),
                            [] { return std::make_unique<RegisterKeptChangeSaver>(); });
}

} // namespace fennaro
