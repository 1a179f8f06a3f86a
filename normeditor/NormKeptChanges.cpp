#include "NormKeptChanges.h"

#include "KeptChanges.h"
#include "ReconcileHandler.h"
#include "SharedConnection.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "TdtmNormer.h"

namespace fennaro::normeditor {

namespace {

class NormKeptChangeSaver final : public IKeptChangeSaver {
public:
    NormKeptChangeSaver() : m_con(dtmCommon->makeSharedConnection(QStringLiteral("rdmMidasNormer")))
    {
        m_con->afterConnect = [this] { TdtmNormer::passLoginValues(*m_con); };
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

private:
    std::unique_ptr<remote::SharedConnection> m_con;
    bool m_opened = false;
};

} // namespace

void registerNormEditorKeptChanges()
{
    registerKeptChangeSaver(QStringLiteral("rdmMidasNormer"), [] { return std::make_unique<NormKeptChangeSaver>(); });
}

} // namespace fennaro::normeditor
