// Display lookups of the common server object: trial types, calculation types,
// crops with a feed code, areas of a country, consultants who may be made
// responsible for a plan, and the groups of basic-treatment agents. The client
// builds each once and keeps it for the run (per language and country).
//
// These are display texts, so the language and country come from the call's
// values: the client asks for the language it shows, which the language switch
// changes. Nothing here decides what a user may see or change.

#include "ModuleKit.h"
#include "Modules.h"

namespace fennaro::appserver {

using kit::procedure;

void registerLookupsModule(Registry& r)
{
    r.addStatement(kit::statement(
        QStringLiteral("SELECT ForsoegsTypeId, ForsoegsTypeDisplayText FROM ForsoegsTypeLookup_View where "
                       "Language_Id = :LanguageId and Country_Id = :CountryId"),
        QStringLiteral("SELECT ForsoegsTypeId, ForsoegsTypeDisplayText FROM ForsoegsTypeLookup_View "
                       "WHERE Language_Id = :LanguageId AND Country_Id = :CountryId ORDER BY ForsoegsTypeId"),
        {field(QStringLiteral("ForsoegsTypeId"), FieldType::Integer),
         field(QStringLiteral("ForsoegsTypeDisplayText"), FieldType::String, 100)}));

    r.addStatement(kit::statement(
        QStringLiteral("SELECT BeregnTypeId, BeregnTypeDisplayText FROM norm38_BeregnTypeLookup_View where "
                       "Language_Id = :LanguageId and Country_Id = :CountryId"),
        QStringLiteral("SELECT BeregnTypeId, BeregnTypeDisplayText FROM norm38_BeregnTypeLookup_View "
                       "WHERE Language_Id = :LanguageId AND Country_Id = :CountryId ORDER BY BeregnTypeId"),
        {field(QStringLiteral("BeregnTypeId"), FieldType::Integer),
         field(QStringLiteral("BeregnTypeDisplayText"), FieldType::String, 100)}));

    // Crops that have a feed code in the country; a crop without a text in the
    // language shows its Danish text, or its code.
    r.addStatement(procedure(
        QStringLiteral("Pcvl_GetAfgroedeNorm01Lookup_WithFeedCodeDefined"),
        {QStringLiteral("LanguageId"), QStringLiteral("CountryId")},
        QStringLiteral("SELECT n.lsnnr AS LSNNR, coalesce(t.lsnbet, da.lsnbet, n.lsnnr) AS LSNBET FROM norm01 n "
                       "JOIN norm01_feedcode f ON f.lsnnr = n.lsnnr AND f.countryid = trim(:CountryId) "
                       "LEFT JOIN norm01_text t ON t.lsnnr = n.lsnnr AND t.languageid = trim(:LanguageId) "
                       "LEFT JOIN norm01_text da ON da.lsnnr = n.lsnnr AND da.languageid = 'da' "
                       "ORDER BY LSNBET, n.lsnnr"),
        {field(QStringLiteral("LSNNR"), FieldType::String, 6),
         field(QStringLiteral("LSNBET"), FieldType::String, 50)}));

    // The client's empty search column is a literal; the catalogue marks it as a
    // value, and the server's own SQL answers the empty text.
    r.addStatement(kit::statement(
        QStringLiteral("SELECT OmraadeId, DisplayText, :SearchText as SearchFieldName, UnSelectable FROM "
                       "Omraade_Lookup_View where Country_Id = :Country_Id order by DisplayText, OmraadeId"),
        QStringLiteral("SELECT OmraadeId, DisplayText, '' AS SearchFieldName, UnSelectable FROM Omraade_Lookup_View "
                       "WHERE Country_Id = :Country_Id ORDER BY DisplayText, OmraadeId"),
        {field(QStringLiteral("OmraadeId"), FieldType::Integer),
         field(QStringLiteral("DisplayText"), FieldType::String, 50),
         field(QStringLiteral("SearchFieldName"), FieldType::String, 1),
         field(QStringLiteral("UnSelectable"), FieldType::Boolean)}));

    // Consultants of the trial unit of the given consultant, that one included.
    r.addStatement(
        procedure(QStringLiteral("PlanAnsvarlig_Lookup_Proc"), {QStringLiteral("ValgbareForKonsNr")},
                  QStringLiteral(
                      "SELECT u.kons_nr AS konsnr, u.full_name || ' (' || u.kons_nr || ')' AS DisplayText FROM users u "
                      "WHERE coalesce(u.kons_nr, '') <> '' AND u.tvk_nr IN "
                      "(SELECT o.tvk_nr FROM users o WHERE o.kons_nr = trim(:ValgbareForKonsNr)) "
                      "ORDER BY u.full_name, u.kons_nr"),
                  {field(QStringLiteral("konsnr"), FieldType::String, 10),
                   field(QStringLiteral("DisplayText"), FieldType::String, 100)}));

    r.addStatement(kit::statement(
        QStringLiteral("SELECT LSNNR, GroupDisplayText, :SearchText as SearchFieldName FROM "
                       "Norm_LsnNrMidlerGroup_Lookup_View where Language_Id = :LanguageId order by LSNNR"),
        QStringLiteral("SELECT LSNNR, GroupDisplayText, '' AS SearchFieldName FROM Norm_LsnNrMidlerGroup_Lookup_View "
                       "WHERE Language_Id = :LanguageId ORDER BY LSNNR"),
        {field(QStringLiteral("LSNNR"), FieldType::String, 6),
         field(QStringLiteral("GroupDisplayText"), FieldType::String, 50),
         field(QStringLiteral("SearchFieldName"), FieldType::String, 1)}));
}

} // namespace fennaro::appserver
