// Trial positions for the maps: the overview map's positions of every trial of
// the programme for this or last year, and the centre of the user's country.
#include "Database.h"
#include "ModuleKit.h"
#include "Modules.h"

namespace fennaro::appserver {

// The field list is shared by both position statements; each handler captures its own copy, so the
// lambdas still hold it after this function returns.
void registerMapsModule(Registry& r)
{
    const QList<FieldDesc> positionFields = {field(QStringLiteral("kardex_id"), FieldType::Integer),
                                             field(QStringLiteral("UTMZONE"), FieldType::Integer),
                                             field(QStringLiteral("EASTING"), FieldType::Integer),
                                             field(QStringLiteral("NORTHING"), FieldType::Integer),
                                             field(QStringLiteral("tvk_nr"), FieldType::Integer),
                                             field(QStringLiteral("MapMarkerColor"), FieldType::Integer)};
    // Positions only, of the whole programme: the overview shows where trials lie,
    // nothing of their content, and only to the administrator.
    const QString positions =
        QStringLiteral("SELECT kardex_id, UTMZONE, EASTING, NORTHING, tvk_nr, MapMarkerColor FROM KardexCoord_View ");
    // Builds one catalogue entry from the client's text and the shared SELECT plus the given WHERE
    // tail, then replaces its handler so the administration check comes before the select.
    auto addPositions = [&](const QString& clientText, const QString& where) {
        StatementEntry e = kit::statement(clientText, positions + where, positionFields);
        // sql and the fields are captured by value because the handler outlives this function's
        // locals.
        e.handler = [sql = e.sql, positionFields](StatementCall& c) {
            // The select runs only after this check returns; when it throws, no query is made.
            AccessPolicy::requireAdministration(c.ctx);
            return Database::select(c.ctx.db, sql, c.values, &c.ctx.session, positionFields);
        };
        r.addStatement(e);
    };
    addPositions(QStringLiteral("SELECT kardex_id, [UTMZONE], [EASTING], [NORTHING], [tvk_nr], MapMarkerColor FROM "
                                "KardexCoord_View where IndevaerendeAar = :indevaerende and ForrigeAar = :forrige"),
                 QStringLiteral("WHERE IndevaerendeAar = :indevaerende AND ForrigeAar = :forrige ORDER BY kardex_id"));
    // The same query with its two conditions in the other order, registered under its own client
    // text so that wording also has an entry.
    addPositions(QStringLiteral("SELECT kardex_id, [UTMZONE], [EASTING], [NORTHING], [tvk_nr], MapMarkerColor FROM "
                                "KardexCoord_View where ForrigeAar = :forrige and IndevaerendeAar = :indevaerende"),
                 QStringLiteral("WHERE ForrigeAar = :forrige AND IndevaerendeAar = :indevaerende ORDER BY kardex_id"));

    // The scalar subselect always yields one row, with a null Result when country_centres has no
    // row for the country, rather than no row at all.
    const FieldDesc result = field(QStringLiteral("Result"), FieldType::Float);
    r.addStatement(kit::statement(
        QStringLiteral("SELECT dbo.GetCountryCenterLatitude(:countryId)"),
        QStringLiteral("SELECT (SELECT latitude FROM country_centres WHERE country_id = :countryId) AS Result"),
        {result}));
    r.addStatement(kit::statement(
        QStringLiteral("SELECT dbo.GetCountryCenterLongitude(:countryId)"),
        QStringLiteral("SELECT (SELECT longitude FROM country_centres WHERE country_id = :countryId) AS Result"),
        {result}));
}

} // namespace fennaro::appserver
