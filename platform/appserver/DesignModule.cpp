// Field design on the register's module: the plots of a trial's design
// (provider prvDesign, parameter pKardexid), the design-parameter row of a new
// design, approving a design in one transaction, and renumbering the plots.

#include "AccessPolicy.h"
#include "Database.h"
#include "ModuleKit.h"
#include "Modules.h"
#include "RemoteErrors.h"

#include <QSqlError>
#include <QSqlQuery>

namespace fennaro::appserver {

namespace {
namespace design_module {

const QString kRdmServer = kit::moduleName(kit::Module::Register);
constexpr int kMaxLevels = 999; // of one factor; far above what a field holds

// The register's read-only roles may look at a design but not change it.
QString designWriteCheck(const SessionInfo& session)
{
    if (!AccessPolicy::mayWriteAny(session))
        return kit::text(session, QStringLiteral("string.designReadOnly"),
                         QStringLiteral("Du har kun læseadgang og kan ikke ændre forsøgets design."));
    return {};
}

using remote::DatabaseError;
using remote::ServerMethodError;

// Methods of this module.
constexpr kit::MethodsOf method{kit::Module::Register};

// Runs body in one transaction: everything or nothing is written.
// The design-parameter row of a trial without one: the trial's own design fields (an approval
// kept them there, the extra guard rows too), else the defaults of its design type (least replicates, one row, guards
// in the ends). The rows are ones the type's producer can lay out: a strip plot lies in as many rows as factor 2 has
// levels (replicates side by side) or that times the replicates.
void initFsDesign(CallContext& ctx, qint64 id)
{
    if (scalar(ctx, QStringLiteral("SELECT 1 FROM fsdesign WHERE kardex_id = :id"), {{QStringLiteral("id"), id}})
            .isValid())
        return;
    exec(ctx,
         QStringLiteral(
             "INSERT INTO fsdesign (kardex_id, raekker, antgent, forsnr, faktor1, faktor2, faktor3, faktor4, "
             "randomno, parclgd, parcbrd, ledprdelblok, vaerneraekker, tommealphaled, vaern) "
             "SELECT k.id, CASE WHEN n.parcford_kode = 6 AND coalesce(k.RAEKKER, 1) NOT IN "
             "(max(coalesce(k.FAKTOR2, 1), 1), max(coalesce(k.FAKTOR2, 1), 1) * coalesce(k.ANTGENT, d.MinGent, 4)) "
             "THEN max(coalesce(k.FAKTOR2, 1), 1) ELSE coalesce(k.RAEKKER, 1) END, "
             "coalesce(k.ANTGENT, d.MinGent, 4), k.FORSNR, "
             "coalesce(k.FAKTOR1, 0), coalesce(k.FAKTOR2, 0), coalesce(k.FAKTOR3, 0), coalesce(k.FAKTOR4, 0), "
             "coalesce(CAST(k.randomno AS INTEGER), 0), coalesce(k.parclgd, 10), coalesce(k.parcbrd, 1.5), "
             "coalesce(k.ledprdelblok, 0), coalesce(k.vaerneraekker, ''), coalesce(k.tommealphaled, 0), "
             "coalesce(k.VAERN, '340001') "
             "FROM kardex k LEFT JOIN reg_norm12_design d ON d.lsnnr = k.FORSNR "
             "LEFT JOIN reg_norm n ON n.norm = '12' AND n.lsnnr = k.FORSNR WHERE k.id = :id"),
         {{QStringLiteral("id"), id}});
}

// The trial's factor row and its trial treatments, one per level, for a factor with levels;
// rows already there are kept (the register's treatment pages count the treatments).
void addExtraFsLed(CallContext& ctx, qint64 id, int faknr, int levels)
{
    if (faknr < 1 || faknr > 4 || levels < 1) return;
    const BoundValues v{{QStringLiteral("id"), id}, {QStringLiteral("f"), faknr}};
    exec(ctx,
         QStringLiteral("INSERT INTO fakbet (kardex_id, FAKNR, FAKBET, STATUS) SELECT :id, :f, 'Faktor ' || :f, 'A' "
                        "WHERE NOT EXISTS (SELECT 1 FROM fakbet WHERE kardex_id = :id AND FAKNR = :f)"),
         v);
    // A further factor of one level is no factor: the trial's treatments are factor 1's.
    if (faknr > 1 && levels < 2) return;
    if (levels > kMaxLevels)
        throw ServerMethodError(kit::text(ctx, QStringLiteral("string.tooManyLevels"),
                                          QStringLiteral("Faktor %1 har for mange led: %2."),
                                          {QString::number(faknr), QString::number(levels)}));
    for (int led = 1; led <= levels; ++led)
        exec(ctx,
             QStringLiteral("INSERT INTO ledtxt (kardex_id, FAKNR, LEDNR) SELECT :id, :f, :l WHERE NOT EXISTS "
                            "(SELECT 1 FROM ledtxt WHERE kardex_id = :id AND FAKNR = :f AND LEDNR = :l)"),
             {{QStringLiteral("id"), id}, {QStringLiteral("f"), faknr}, {QStringLiteral("l"), led}});
}

// Numbers without guards: the plots that are not guards, in internal-number order.
void renumberUdenVaern(CallContext& ctx, qint64 id)
{
    exec(ctx,
         QStringLiteral("UPDATE design SET udenvaernnr = CASE WHEN parctype IN ('VÆRN', 'VÆRN_A') THEN NULL ELSE "
                        "(SELECT count(*) FROM design d2 WHERE d2.kardex_id = design.kardex_id AND d2.parctype NOT "
                        "IN ('VÆRN', 'VÆRN_A') AND (d2.intnr < design.intnr OR (d2.intnr = design.intnr AND d2.id "
                        "<= design.id))) END WHERE kardex_id = :id"),
         {{QStringLiteral("id"), id}});
}

void registerDesignMethods(Registry& r)
{
    method(
        r, QStringLiteral("initFsDesign"),
        [](MethodCall& c) {
            const qint64 id = c.args.value(0).toLongLong();
            AccessPolicy::requireWritableTrial(c.ctx, id);
            AccessPolicy::requireOpenDesign(c.ctx, id);
            initFsDesign(c.ctx, id);
            return QVariant();
        },
        1, 1);
    method(
        r, QStringLiteral("addExtraFsLed"),
        [](MethodCall& c) {
            const qint64 id = c.args.value(2).toLongLong();
            AccessPolicy::requireWritableTrial(c.ctx, id);
            addExtraFsLed(c.ctx, id, c.args.value(0).toInt(), c.args.value(1).toInt());
            return QVariant();
        },
        3, 3);
    // Approving: the design's parameters become the trial's, its treatments are
    // made and the parameter row goes, all in one transaction. A trial without
    // levels of factor 1 or without plots is refused; the answer is 1 when approved.
    // args: trial, the stamp of the layout the person approves (null: not checked), and
    // the kept call's mark: a layout another person stored since is never approved unseen,
    // and an approval sent again after a lost answer is answered as done.
    method(
        r, QStringLiteral("acceptDesign"),
        [](MethodCall& c) {
            const qint64 id = c.args.value(0).toLongLong();
            AccessPolicy::requireWritableTrial(c.ctx, id);
            const QString mark = c.args.value(2).toString().left(64);
            if (kit::markedRow(c.ctx, mark, QStringLiteral("designapproval")).isValid()) return QVariant(1);
            const BoundValues v{{QStringLiteral("id"), id}};
            if (scalar(c.ctx, QStringLiteral("SELECT DES_GODK FROM kardex WHERE id = :id"), v).toString() ==
                QLatin1String("Ja"))
                throw ServerMethodError(kit::text(c.ctx, QStringLiteral("string.designAlreadyApproved"),
                                                  QStringLiteral("Forsøgets design er allerede godkendt.")));
            QSqlQuery q = Database::run(
                c.ctx.db,
                QStringLiteral("SELECT faktor1, faktor2, faktor3, faktor4 FROM fsdesign WHERE kardex_id = :id"), v,
                &c.ctx.session);
            if (!q.next())
                throw ServerMethodError(kit::text(c.ctx, QStringLiteral("string.noDesignParameters"),
                                                  QStringLiteral("Forsøget har ingen designparametre.")));
            int levels[4];
            for (int i = 0; i < 4; ++i)
                levels[i] = q.value(i).toInt();
            q.finish();
            if (levels[0] < 1)
                throw ServerMethodError(kit::text(c.ctx, QStringLiteral("string.approveWithoutLevels"),
                                                  QStringLiteral("Du kan ikke godkende et forsøgsdesign uden "
                                                                 "forsøgsled.")));
            const int plots = scalar(c.ctx,
                                     QStringLiteral("SELECT count(*) FROM design WHERE kardex_id = :id AND "
                                                    "parctype NOT IN ('VÆRN', 'VÆRN_A')"),
                                     v)
                                  .toInt();
            if (plots < 1)
                throw ServerMethodError(kit::text(c.ctx, QStringLiteral("string.noPlotsToApprove"),
                                                  QStringLiteral("Forsøget har ingen parceller at godkende.")));
            const QVariant seenLayout = c.args.value(1);
            if (!seenLayout.isNull() && seenLayout.toString() != storedLayoutStamp(c.ctx, id))
                throw ServerMethodError(kit::text(c.ctx, QStringLiteral("string.approveLayoutChanged"),
                                                  QStringLiteral("En anden bruger har ændret forsøgets design, efter "
                                                                 "du åbnede det. Designet er ikke godkendt.")));
            inTransaction(c.ctx, [&] {
                kit::recordMark(c.ctx, mark, QStringLiteral("designapproval"), id);
                for (int f = 0; f < 4; ++f)
                    addExtraFsLed(c.ctx, id, f + 1, levels[f]);
                exec(c.ctx,
                     QStringLiteral(
                         "UPDATE kardex SET (RAEKKER, ANTGENT, FORSNR, FAKTOR1, FAKTOR2, FAKTOR3, FAKTOR4, randomno, "
                         "parclgd, parcbrd, ledprdelblok, tommealphaled, VAERN, vaerneraekker) = (SELECT raekker, "
                         "antgent, forsnr, faktor1, faktor2, faktor3, faktor4, randomno, parclgd, parcbrd, "
                         "ledprdelblok, tommealphaled, vaern, vaerneraekker FROM fsdesign WHERE kardex_id = :id), "
                         "DES_GODK = 'Ja', DATAREG = "
                         "'Ja', DESIGNOP = 'Ja' WHERE id = :id"),
                     v);
                exec(c.ctx, QStringLiteral("DELETE FROM fsdesign WHERE kardex_id = :id"), v);
                renumberUdenVaern(c.ctx, id);
            });
            return QVariant(1);
        },
        1, 3);

    StatementEntry renumber;
    renumber.kind = StatementEntry::Kind::Procedure;
    renumber.text = QStringLiteral("Design_OpdaterUdenVaernNr_Proc");
    renumber.procParams = {QStringLiteral("kardexId")};
    renumber.handler = [](StatementCall& c) {
        const qint64 id = c.values.value(QStringLiteral("kardexid")).toLongLong();
        AccessPolicy::requireWritableTrial(c.ctx, id);
        renumberUdenVaern(c.ctx, id);
        return ResultSet();
    };
    r.addStatement(renumber);
}

} // namespace design_module
} // namespace

// The design-parameter row of a trial whose design is not approved yet.
void registerDesignParameters(Registry& r)
{
    using namespace design_module;
    TableSpec t;
    t.name = QStringLiteral("register.prvfsdesign");
    t.table = QStringLiteral("fsdesign");
    const int normal = remote::FlagInWhere | remote::FlagInUpdate;
    auto column = [normal](const char* name, FieldType type, int size = 0) {
        return TableColumn{field(QString::fromLatin1(name), type, size, normal), {}};
    };
    t.columns = {
        {field(QStringLiteral("id"), FieldType::Integer, 0,
               remote::FlagKey | remote::FlagInWhere | remote::FlagAutoKey),
         {}},
        column("kardex_id", FieldType::Integer),
        column("raekker", FieldType::Integer),
        column("antgent", FieldType::Integer),
        column("forsnr", FieldType::String, 6),
        column("faktor1", FieldType::Integer),
        column("faktor2", FieldType::Integer),
        column("faktor3", FieldType::Integer),
        column("faktor4", FieldType::Integer),
        column("randomno", FieldType::Integer),
        column("parclgd", FieldType::Float),
        column("parcbrd", FieldType::Float),
        column("ledprdelblok", FieldType::Integer),
        column("vaerneraekker", FieldType::String, 500),
        column("tommealphaled", FieldType::Integer),
        column("vaern", FieldType::String, 6),
    };
    QStringList names;
    for (const TableColumn& c : t.columns)
        names.append(QStringLiteral("t.") + c.field.name);
    t.selectSql = QStringLiteral("SELECT %1 FROM fsdesign t WHERE t.kardex_id = :pkardexid AND {scope}")
                      .arg(names.join(QStringLiteral(", ")));
    t.writeCheck = AccessPolicy::writeRefusal;
    t.scope = RowScope::trial();
    t.hostYearLock = true;
    t.designLock = DesignLock::Parameters;
    r.addTable(t);
    r.addProvider({kRdmServer, QStringLiteral("prvfsDesign"), ProviderEntry::Kind::Table, t.name});
}

void registerDesignModule(Registry& r)
{
    using namespace design_module;
    registerDesignMethods(r);
    registerDesignParameters(r);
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
    t.designLock = DesignLock::Plots;
    r.addTable(t);
    r.addProvider({kRdmServer, QStringLiteral("prvDesign"), ProviderEntry::Kind::Table, t.name});
}

} // namespace fennaro::appserver
