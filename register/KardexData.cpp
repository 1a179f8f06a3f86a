/*
 * Runs the single-trial server calls as static methods. Delete and FlytTilAndenTvk go through
 * sendRegisterCall with the trial id as argument. The other methods read database functions or a
 * view, or run a stored procedure, through the common data module, binding the trial id as
 * :kardexId.
 */
#include "KardexData.h"

#include "RegisterKeptChanges.h"

#include "TdtmCommon.h"
#include "Translation.h"

namespace fennaro {

namespace {
TdtmCommon& common()
{
    // Every server call starts here, so each method throws EAssertionFailed when the common data
    // module is absent.
    if (!dtmCommon) throw EAssertionFailed("The common data module does not exist");
    return *dtmCommon;
}

QDateTime timeValue(const QString& function, int kardexId, bool& isNull)
{
    const QVariant v = common().GetDBFunctionValue(function, {kardexId});
    // A null server value is reported through isNull and yields an invalid QDateTime instead of a
    // converted one.
    isNull = v.isNull();
    return isNull ? QDateTime() : v.toDateTime();
}
} // namespace

void TKardexData::Delete(int aKardexId)
{
    // Delete passes an empty text where the move passes the unit label.
    sendRegisterCall(TRegisterCall::DeleteTrial, {aKardexId}, aKardexId, QString());
}

void TKardexData::FlytTilAndenTvk(int aKardexId, int aTvk_nr)
{
    // The label is the translated "Forsøgsenhed %1" with the target unit number filled in.
    sendRegisterCall(TRegisterCall::MoveTrial, {aKardexId, aTvk_nr}, aKardexId,
                     getTranslation(QStringLiteral("frmMain"), QStringLiteral("string.keptTilForsoegsenhed"),
                                    QStringLiteral("Forsøgsenhed %1"))
                         .arg(aTvk_nr));
}

bool TKardexData::GetKardexAnyMaalDataExist(int aKardexId)
{
    const QVariant v = common().GetDBScalarValue(
        QStringLiteral("select cast(1 as bit) as Result from kardex_MaalDataExist_View where kardex_id = :kardexId"),
        {aKardexId});
    // With no matching view row the value is null, so both "no row" and a false value give false.
    return !v.isNull() && v.toBool();
}

int TKardexData::GetKardexPlanOwnerTvkNr(int aKardexId)
{
    // A null result converts to 0.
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
