// Field design on the register's module: the plots of a trial's design
// (provider prvDesign, parameter pKardexid).

#include "AccessPolicy.h"
#include "Modules.h"

namespace fennaro::appserver {

namespace {

const QString kRdmServer = QStringLiteral("rdmMidasServer");

// The register's read-only roles may look at a design but not change it.
QString designWriteCheck(const SessionInfo& session)
{
    if (!AccessPolicy::mayWriteAny(session))
        return QStringLiteral("Brugeren har kun læseadgang og kan ikke ændre forsøgets design");
    return {};
}

} // namespace

void registerDesignModule(Registry& r)
{
    TableSpec t;
    t.name = QStringLiteral("design");
    t.table = QStringLiteral("design");
    const int normal = remote::FlagInWhere | remote::FlagInUpdate;
    auto integer = [normal](const char* name) {
        return TableColumn{field(QString::fromLatin1(name), FieldType::Integer, 0, normal), {}};
    };
    t.columns = {
        {field(QStringLiteral("id"), FieldType::Integer, 0,
               remote::FlagKey | remote::FlagInWhere | remote::FlagAutoKey),
         {}},
        {field(QStringLiteral("kardex_id"), FieldType::Integer, 0, normal | remote::FlagRequired), {}},
        integer("RK"),
        integer("PARCNR"),
        integer("GENT"),
        integer("INTNR"),
        integer("RUTENR"),
        integer("LF1"),
        integer("LF2"),
        integer("LF3"),
        integer("LF4"),
        {field(QStringLiteral("PARCTYPE"), FieldType::String, 6, normal), {}},
        integer("DELBLOK"),
        integer("UdenVaernNr"),
    };
    t.selectSql = QStringLiteral("SELECT id, kardex_id, rk AS RK, parcnr AS PARCNR, gent AS GENT, intnr AS INTNR, "
                                 "rutenr AS RUTENR, lf1 AS LF1, lf2 AS LF2, lf3 AS LF3, lf4 AS LF4, "
                                 "parctype AS PARCTYPE, delblok AS DELBLOK, udenvaernnr AS UdenVaernNr "
                                 "FROM design t WHERE kardex_id = :pkardexid AND {scope} ORDER BY intnr, id");
    t.writeCheck = designWriteCheck;
    // Plots belong to their trial: its unit and host year.
    t.scope = RowScope::trial();
    t.hostYearLock = true;
    r.addTable(t);
    r.addProvider({kRdmServer, QStringLiteral("prvDesign"), ProviderEntry::Kind::Table, t.name});
}

} // namespace fennaro::appserver
