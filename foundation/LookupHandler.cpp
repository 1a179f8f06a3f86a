/*
 * Builds lookup tables by running a query on the common data module's shared temporary dataset and
 * keeping a read-only copy of the result. Each copy is cached under its lookup name plus the
 * session's language and country. Each Get method fills its out-parameters with the key and
 * display field names of its columns, builds a lookup name that includes its varying argument, and
 * hands the query to GenericGetLookupDataSet. The handler owns every copy: the pointers it returns
 * stay valid until FreeInstance destroys it. Every call that reaches common() needs dtmCommon to
 * be set.
 */
#include "LookupHandler.h"

#include "ClientDataSet.h"
#include "Params.h"
#include "TdtmCommon.h"

#include <QScopeGuard>

#include <stdexcept>

namespace fennaro {

using dataset::ClientDataSet;

namespace {
std::unique_ptr<TLookupHandler>& instanceSlot()
{
    // A function-local static holds the single handler; it stays empty until Instance() first
    // fills it.
    static std::unique_ptr<TLookupHandler> slot;
    return slot;
}

TdtmCommon& common()
{
    // Without the common data module there is no language, country or temporary dataset, so the
    // call throws std::logic_error instead.
    if (!dtmCommon) throw std::logic_error("No common data module for the lookups");
    return *dtmCommon;
}
} // namespace

TLookupHandler& TLookupHandler::Instance()
{
    if (!instanceSlot()) instanceSlot().reset(new TLookupHandler());
    return *instanceSlot();
}

void TLookupHandler::FreeInstance()
{
    // Resetting destroys the handler and its cache, and the next Instance() starts with an empty
    // one.
    instanceSlot().reset();
}

QString TLookupHandler::cacheKey(const QString& LookupName)
{
    TdtmCommon& dm = common();
    // For example, "BeregnType" with language id "1" and country id "45" gives the key
    // "BeregnType|1|45", so switching either one fetches a fresh copy.
    return LookupName + QLatin1Char('|') + dm.languageId() + QLatin1Char('|') + dm.countryId();
}

ClientDataSet* TLookupHandler::GenericGetLookupDataSet(const QString& LookupName, const QString& CommandText,
                                                       const QStringList& ParamNames, const QVariantList& ParamValues)
{
    const QString key = cacheKey(LookupName);
    // A cache hit returns before the parameter count is checked and before any query runs.
    if (auto it = LookUpDataSets.find(key); it != LookUpDataSets.end()) return it->second.get();

    if (ParamNames.size() != ParamValues.size())
        throw std::logic_error("Lookup " + LookupName.toStdString() + ": parameter names and values differ in number");
    // The temporary dataset is shared, so it is closed before use and closed again by the guard on
    // every exit, including a throw from open().
    ClientDataSet& tmp = *common().cdTmpProc();
    tmp.close();
    const auto closer = qScopeGuard([&tmp] { tmp.close(); });
    tmp.setCommandText(CommandText);
    for (int i = 0; i < ParamNames.size(); ++i) {
        dataset::Param& p = tmp.paramByName(ParamNames.at(i));
        // A Null id still needs a type to be sent.
        if (ParamValues.at(i).isNull() && !p.declaredType()) {
            p.setDataType(remote::FieldType::Integer);
            p.setDirection(remote::ParamDirection::In);
        }
        p.setValue(ParamValues.at(i));
    }
    tmp.open();
    // Copying all rows lets the shared temporary dataset be closed while the caller keeps the
    // copy.
    auto copy = std::make_unique<ClientDataSet>();
    copy->setObjectName(QStringLiteral("lookup_") + LookupName);
    copy->copyDataFrom(tmp, ClientDataSet::CopyRows::All);
    copy->setReadOnly(true);
    ClientDataSet* result = copy.get();
    LookUpDataSets.emplace(key, std::move(copy));
    return result;
}

ClientDataSet* TLookupHandler::GetBeregningsModelLookupDataSet(QString& KeyFieldname, QString& DisplayFieldName,
                                                               QString& SearchFieldName, const QVariant& DesignTypeId)
{
    KeyFieldname = QStringLiteral("BeregningsModelId");
    DisplayFieldName = QStringLiteral("BeregningsModelDisplayText");
    SearchFieldName.clear();
    TdtmCommon& dm = common();
    // For example, DesignTypeId 7 gives "BeregningsModel_WhenDesignType7" and a null id gives
    // "BeregningsModel_WhenDesignTypenull", so each design type is cached on its own.
    const QString name = QStringLiteral("BeregningsModel_WhenDesignType") +
                         (DesignTypeId.isNull() ? QStringLiteral("null") : DesignTypeId.toString());
    return GenericGetLookupDataSet(
        name,
        QStringLiteral("SELECT BeregningsModelId, BeregningsModelDisplayText FROM BeregningsModelLookup_View where   "
                       "DesignTypeId = :DesignTypeId   and Language_Id = :LanguageId   and Country_Id = :CountryId"),
        {QStringLiteral("DesignTypeId"), QStringLiteral("LanguageId"), QStringLiteral("CountryId")},
        {DesignTypeId, dm.RealLanguageId(), dm.RealCountryId()});
}

ClientDataSet* TLookupHandler::GetBeregnTypeLookupDataSet(QString& KeyFieldname, QString& DisplayFieldName,
                                                          QString& SearchFieldName)
{
    KeyFieldname = QStringLiteral("BeregnTypeId");
    DisplayFieldName = QStringLiteral("BeregnTypeDisplayText");
    SearchFieldName.clear();
    TdtmCommon& dm = common();
    return GenericGetLookupDataSet(
        QStringLiteral("BeregnType"),
        QStringLiteral("SELECT BeregnTypeId, BeregnTypeDisplayText FROM norm38_BeregnTypeLookup_View where "
                       "Language_Id = :LanguageId   and Country_Id = :CountryId"),
        {QStringLiteral("LanguageId"), QStringLiteral("CountryId")}, {dm.RealLanguageId(), dm.RealCountryId()});
}

ClientDataSet* TLookupHandler::GetAfgroedeNorm01WithFeedCodeDefinedLookupDataSet(QString& KeyFieldname,
                                                                                 QString& DisplayFieldName,
                                                                                 QString& SearchFieldName)
{
    KeyFieldname = QStringLiteral("LSNNR");
    DisplayFieldName = QStringLiteral("LSNBET");
    SearchFieldName.clear();
    TdtmCommon& dm = common();
    return GenericGetLookupDataSet(
        QStringLiteral("AfgroedeNorm01WithFeedCodeDefined"),
        QStringLiteral("EXEC Pcvl_GetAfgroedeNorm01Lookup_WithFeedCodeDefined   :LanguageId,   :CountryId"),
        {QStringLiteral("LanguageId"), QStringLiteral("CountryId")}, {dm.languageId(), dm.countryId()});
}

ClientDataSet* TLookupHandler::GetOmraadeLookupDataSet(int aCountry_Id, QString& Out_KeyFieldname,
                                                       QString& Out_DisplayFieldName)
{
    Out_KeyFieldname = QStringLiteral("OmraadeId");
    Out_DisplayFieldName = QStringLiteral("DisplayText");
    return GenericGetLookupDataSet(
        QStringLiteral("Omraade_ForLandId") + QString::number(aCountry_Id),
        QStringLiteral("SELECT OmraadeId, DisplayText, '' as SearchFieldName, UnSelectable FROM Omraade_Lookup_View "
                       "where   Country_Id = :Country_Id  order by DisplayText, OmraadeId"),
        {QStringLiteral("Country_Id")}, {aCountry_Id});
}

ClientDataSet* TLookupHandler::GetPlanAnsvarligKonsNrLookupDataSet(const QString& aKonsNr, QString& outKeyFieldname,
                                                                   QString& outDisplayFieldName)
{
    outKeyFieldname = QStringLiteral("konsnr");
    outDisplayFieldName = QStringLiteral("DisplayText");
    // An empty aKonsNr gives the name "PlanAnsvarligKonsNr_ForKonsId" and is still sent as a
    // string parameter.
    return GenericGetLookupDataSet(QStringLiteral("PlanAnsvarligKonsNr_ForKonsId") + aKonsNr,
                                   QStringLiteral("exec dbo.PlanAnsvarlig_Lookup_Proc :ValgbareForKonsNr"),
                                   {QStringLiteral("ValgbareForKonsNr")}, {aKonsNr});
}

ClientDataSet* TLookupHandler::GetForsoegsTypeLookupDataSet(QString& KeyFieldname, QString& DisplayFieldName,
                                                            QString& SearchFieldName)
{
    KeyFieldname = QStringLiteral("ForsoegsTypeId");
    DisplayFieldName = QStringLiteral("ForsoegsTypeDisplayText");
    SearchFieldName.clear();
    TdtmCommon& dm = common();
    return GenericGetLookupDataSet(
        QStringLiteral("ForsoegsType"),
        QStringLiteral("SELECT ForsoegsTypeId, ForsoegsTypeDisplayText FROM ForsoegsTypeLookup_View where "
                       "Language_Id = :LanguageId   and Country_Id = :CountryId"),
        {QStringLiteral("LanguageId"), QStringLiteral("CountryId")}, {dm.RealLanguageId(), dm.RealCountryId()});
}

ClientDataSet* TLookupHandler::GetGrundBehGroupLookupDataSet(int aLanguage_Id, QString& Out_KeyFieldname,
                                                             QString& Out_DisplayFieldName)
{
    Out_KeyFieldname = QStringLiteral("LSNNR");
    Out_DisplayFieldName = QStringLiteral("GroupDisplayText");
    return GenericGetLookupDataSet(
        QStringLiteral("GrundBehGroup_ForLanguageId") + QString::number(aLanguage_Id),
        QStringLiteral("SELECT LSNNR, GroupDisplayText, '' as SearchFieldName FROM Norm_LsnNrMidlerGroup_Lookup_View "
                       "where   Language_Id = :LanguageId   order by LSNNR"),
        {QStringLiteral("LanguageId")}, {aLanguage_Id});
}

} // namespace fennaro
