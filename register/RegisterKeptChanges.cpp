#include "RegisterKeptChanges.h"

#include "KardexData.h"
#include "KeptChanges.h"
#include "RecoveredChanges.h"
#include "SharedConnection.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "TdtmMain.h"

#include <QSet>

namespace fennaro {

void registerRegisterKeptChanges()
{
    KeptModule m;
    m.server = QStringLiteral("rdmMidasServer");
    m.tellWho = [](remote::SharedConnection& con) {
        TdtmMain::passLoginValues(con, TdtmMain::oprindForRole(dtmCommon->userrole()));
    };
    // The trials whose rows were stored get their change date, as the register's save gives it.
    m.afterStore = [](remote::SharedConnection& con, dataset::ClientDataSet& kept, const QList<qint64>& storedRows) {
        const QSet<qint64> trials = keptRowOwners(kept, storedRows, QStringLiteral("kardex_id"),
                                                  QStringLiteral("cdKardex"), kRecoveryTrialProperty);
        for (qint64 id : std::as_const(trials))
            con.call(QStringLiteral("updateGlobDato"), {id});
    };
    registerKeptModule(std::move(m));
    TKardexData::registerKeptCalls();
}

} // namespace fennaro
