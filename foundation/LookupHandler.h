#pragma once
// The process-wide cache of read-only lookup tables, each built on first use
// through the common data module's statement dataset. Language-dependent
// lookups are kept per language and country, so after a language switch a
// lookup answers in the new language.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>
#include <memory>

namespace fennaro {

namespace dataset {
class ClientDataSet;
}
class TdtmCommon;

class TLookupHandler {
public:
    static TLookupHandler& Instance();
    static void FreeInstance(); // program end; tests

    // Each returns the cached dataset and names its key, display and search fields.
    dataset::ClientDataSet* GetBeregningsModelLookupDataSet(QString& KeyFieldname, QString& DisplayFieldName,
                                                            QString& SearchFieldName, const QVariant& DesignTypeId);
    dataset::ClientDataSet* GetBeregnTypeLookupDataSet(QString& KeyFieldname, QString& DisplayFieldName,
                                                       QString& SearchFieldName);
    dataset::ClientDataSet* GetAfgroedeNorm01WithFeedCodeDefinedLookupDataSet(QString& KeyFieldname,
                                                                              QString& DisplayFieldName,
                                                                              QString& SearchFieldName);
    dataset::ClientDataSet* GetOmraadeLookupDataSet(int aCountry_Id, QString& Out_KeyFieldname,
                                                    QString& Out_DisplayFieldName);
    dataset::ClientDataSet* GetPlanAnsvarligKonsNrLookupDataSet(const QString& aKonsNr, QString& outKeyFieldname,
                                                                QString& outDisplayFieldName);
    dataset::ClientDataSet* GetForsoegsTypeLookupDataSet(QString& KeyFieldname, QString& DisplayFieldName,
                                                         QString& SearchFieldName);
    dataset::ClientDataSet* GetGrundBehGroupLookupDataSet(int aLanguage_Id, QString& Out_KeyFieldname,
                                                          QString& Out_DisplayFieldName);

    // Behind every named lookup: the dataset cached under LookupName (and the
    // user's language and country), built once from the command text.
    dataset::ClientDataSet* GenericGetLookupDataSet(const QString& LookupName, const QString& CommandText,
                                                    const QStringList& ParamNames, const QVariantList& ParamValues);

    int count() const { return int(LookUpDataSets.size()); }
    // The cache key of a lookup for the current language and country.
    static QString cacheKey(const QString& LookupName);

private:
    TLookupHandler() = default;
    std::map<QString, std::unique_ptr<dataset::ClientDataSet>> LookUpDataSets;
};

} // namespace fennaro
