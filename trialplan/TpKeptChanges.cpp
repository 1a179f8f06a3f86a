#include "TpKeptChanges.h"

#include "KeptCalls.h"
#include "KeptChanges.h"
#include "RecoveredChanges.h"
#include "SettingsStore.h"
#include "SharedConnection.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "TdtmTrialPlan.h"
#include "TpPlanOps.h"
#include "TpTexts.h"

#include <QSet>

namespace fennaro {

namespace {
const QString kDueNotes = QStringLiteral("KeptChangeNotes");

QString keptNoteKey(int planid)
{
    const QString who =
        dtmCommon ? (dtmCommon->theKey().isEmpty() ? dtmCommon->ZQAUserName() : dtmCommon->theKey()) : QString();
    return who.toLower() + u'/' + QString::number(planid);
}
} // namespace

void markKeptChangeNoteDue(int planid)
{
    SettingsStore& s = SettingsStore::user();
    s.writeBool(kDueNotes, keptNoteKey(planid), true);
    s.sync();
}

bool takeKeptChangeNoteDue(int planid)
{
    SettingsStore& s = SettingsStore::user();
    const QString key = keptNoteKey(planid);
    if (!s.valueExists(kDueNotes, key)) return false;
    s.deleteKey(kDueNotes, key);
    s.sync();
    return true;
}

void registerTrialPlanKeptChanges()
{
    // A design type changed with its factors is sent again through its own method, once.
    registerKeptCall(tpDesignTypeCall());
    KeptModule m;
    m.server = QStringLiteral("rdmMidasTrialPlan");
    m.tellWho = [](remote::SharedConnection& con) { TdtmTrialPlan::passLoginValues(con); };
    // The plans whose rows were stored get their change date, as the plan's save gives it; a change
    // note documents a change and is none itself, and an approval stamps its own moment.
    m.afterStore = [](remote::SharedConnection& con, dataset::ClientDataSet& kept, const QList<qint64>& storedRows) {
        if (kept.objectName().startsWith(QStringLiteral("cdPlanret"), Qt::CaseInsensitive) ||
            kept.objectName().compare(tpApprovalCall().name, Qt::CaseInsensitive) == 0)
            return;
        const QSet<qint64> plans = keptRowOwners(kept, storedRows, QStringLiteral("planid_id"),
                                                 QStringLiteral("cdPlanId"), kRecoveryPlanProperty);
        for (qint64 id : std::as_const(plans)) {
            con.call(QStringLiteral("updateGlobDato"), {id});
            // A change of an approved plan is followed by its change note: asked for when the person
            // next leaves the plan, as after a change typed in it (the plan's window is not open here).
            if (con.call(QStringLiteral("planGodkendt"), {id}).toBool()) markKeptChangeNoteDue(int(id));
        }
    };
    registerKeptModule(std::move(m));
    // An approval kept at a lost connection is sent again through its own method, once.
    registerKeptCall(tpApprovalCall());
    // So is a sketch with its picture; its plan then gets its change date (and its note when approved).
    registerKeptCall(tpSketchCall());
}

} // namespace fennaro
