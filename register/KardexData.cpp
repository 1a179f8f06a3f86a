#include "KardexData.h"

#include "KeptCalls.h"
#include "RecoveredChanges.h"
#include "RemoteErrors.h"
#include "SharedConnection.h"
#include "SocketConnection.h"
#include "TdtmCommon.h"
#include "TdtmMain.h"
#include "Translation.h"

namespace fennaro {

namespace {
TdtmCommon& common()
{
    if (!dtmCommon) throw EAssertionFailed("The common data module does not exist");
    return *dtmCommon;
}

QString kardexKeptText(const char* key, const char* def)
{
    return getTranslation(QStringLiteral("frmMain"), QLatin1String(key), QString::fromUtf8(def));
}

KeptCallSpec kardexDeleteCall()
{
    return {QStringLiteral("rdmMidasServer"), QStringLiteral("sletEnkeltforsog"), QStringLiteral("cdKardexSlet"),
            kardexKeptText("string.keptSletForsoeg", "Forsøg slettet")};
}

KeptCallSpec kardexMoveCall()
{
    return {QStringLiteral("rdmMidasServer"), QStringLiteral("flytKardexTilAndenTvk"), QStringLiteral("cdKardexFlyt"),
            kardexKeptText("string.keptFlytForsoeg", "Forsøg flyttet til anden forsøgsenhed")};
}

// The trial as the list shows it (010052601-001), else its id.
QString kardexTrialWords(qint64 id)
{
    const auto namer = recoveryTrialNamer();
    const QString name = namer ? namer(id) : QString();
    return name.isEmpty() ? QString::number(id) : name;
}

// A deletion or move is kept until the server answers it: a lost connection keeps it for its person,
// and sent again it is done once. A refusal comes back as the server's refusal of the trial.
void kardexSend(const KeptCallSpec& spec, const QVariantList& args, qint64 id, const QString& words)
{
    if (!dtmMain) throw EAssertionFailed("The register's data module does not exist");
    remote::SharedConnection* con = dtmMain->shConTovelund();
    // Opened inside the call, so a connection already lost keeps the call too.
    const KeptCallInvoke call = [con](const QString& method, QVariantList& a) {
        con->open();
        return con->invoke(method, a);
    };
    try {
        sendKeptCall(call, spec, args, id, words);
    } catch (const remote::ServerMethodError& e) {
        throw remote::DatabaseError(e.message(), e.code());
    }
}

QDateTime timeValue(const QString& function, int kardexId, bool& isNull)
{
    const QVariant v = common().GetDBFunctionValue(function, {kardexId});
    isNull = v.isNull();
    return isNull ? QDateTime() : v.toDateTime();
}
} // namespace

void TKardexData::Delete(int aKardexId)
{
    kardexSend(kardexDeleteCall(), {aKardexId}, aKardexId, kardexTrialWords(aKardexId));
}

void TKardexData::FlytTilAndenTvk(int aKardexId, int aTvk_nr)
{
    kardexSend(kardexMoveCall(), {aKardexId, aTvk_nr}, aKardexId,
               kardexKeptText("string.keptFlytForsoegWords", "%1 til forsøgsenhed %2")
                   .arg(kardexTrialWords(aKardexId), QString::number(aTvk_nr)));
}

void TKardexData::registerKeptCalls()
{
    registerKeptCall(kardexDeleteCall());
    registerKeptCall(kardexMoveCall());
}

bool TKardexData::GetKardexAnyMaalDataExist(int aKardexId)
{
    const QVariant v = common().GetDBScalarValue(
        QStringLiteral("select cast(1 as bit) as Result from kardex_MaalDataExist_View where kardex_id = :kardexId"),
        {aKardexId});
    return !v.isNull() && v.toBool();
}

int TKardexData::GetKardexPlanOwnerTvkNr(int aKardexId)
{
    return common().GetDBFunctionValue(QStringLiteral("dbo.GetKardexPlanOwnerTvkNr(:kardexId)"), {aKardexId}).toInt();
}

QDateTime TKardexData::GetKardexSidstBeregnetDateTime(int aKardexId, bool& isNull)
{
    return timeValue(QStringLiteral("dbo.fnGetKardexSidstBeregnetDateTime(:kardexId)"), aKardexId, isNull);
}

QDateTime TKardexData::GetKardexSidstUdskrevetDateTime(int aKardexId, bool& isNull)
{
    return timeValue(QStringLiteral("dbo.fnGetKardexSidstUdskrevetDateTime(:kardexId)"), aKardexId, isNull);
}

void TKardexData::UndoAcceptDesign(int aKardexId)
{
    common().ExecStoredProcedure(QStringLiteral("exec pcvl_kardex_UndoAcceptDesign_Proc :kardexId"), {aKardexId});
}

} // namespace fennaro
