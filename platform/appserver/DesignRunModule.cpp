// A design wizard's result stored in one call: the design parameters the person changed, every
// plot of the new layout and the library's listing, in one transaction, and only while the
// trial's parameters and plots are still what the person saw (a stamp of the layout). A second
// person's save meanwhile, an import or a transformation is refused in words, and nothing of the
// run is written.

#include "AccessPolicy.h"
#include "Database.h"
#include "DesignLayoutStamp.h"
#include "ModuleKit.h"
#include "Modules.h"
#include "RemoteErrors.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QSqlQuery>

#include <cmath>
#include <limits>

namespace fennaro::appserver {

namespace {
namespace design_run_module {

using remote::ServerMethodError;

constexpr int kRunMaxPlots = 20000;
constexpr int kRunMaxNumber = 99999;
constexpr qsizetype kRunMaxText = 8 * 1024 * 1024;

struct RunColumn {
    const char* name;
    char type; // I integer, F float, S text
    int size;
};
// The design parameters a wizard run sets, as the parameter row declares them.
const RunColumn kRunColumns[] = {
    {"raekker", 'I', 0},       {"antgent", 'I', 0}, {"forsnr", 'S', 6},       {"faktor1", 'I', 0},
    {"faktor2", 'I', 0},       {"faktor3", 'I', 0}, {"faktor4", 'I', 0},      {"randomno", 'I', 0},
    {"parclgd", 'F', 0},       {"parcbrd", 'F', 0}, {"ledprdelblok", 'I', 0}, {"vaerneraekker", 'S', 500},
    {"tommealphaled", 'I', 0}, {"vaern", 'S', 6},
};

const QStringList& runPlotTypes()
{
    static const QStringList t{QStringLiteral("ALM"), QStringLiteral("VÆRN"), QStringLiteral("VÆRN_A"),
                               QStringLiteral("FEJL"), QStringLiteral("MÅLER")};
    return t;
}

QVariant runValue(const QVariantMap& m, const QString& name)
{
    for (auto it = m.constBegin(); it != m.constEnd(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0) return it.value();
    return {};
}

bool runSameValue(char type, const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull()) {
        const bool emptyA = a.isNull() || (type == 'S' && a.toString().isEmpty());
        const bool emptyB = b.isNull() || (type == 'S' && b.toString().isEmpty());
        return emptyA && emptyB;
    }
    if (type == 'F') return std::abs(a.toDouble() - b.toDouble()) < 1e-9;
    if (type == 'I') return a.toLongLong() == b.toLongLong();
    return a.toString() == b.toString();
}

QString runRefusedValue(CallContext& ctx, const QString& column)
{
    return kit::text(ctx, QStringLiteral("string.designRunBadValue"),
                     QStringLiteral("Designet fra wizarden har en ugyldig værdi i %1."),
                     {kit::fieldName(ctx.session, column)});
}

// A value the column may hold, or a refusal naming it.
QVariant runChecked(CallContext& ctx, const RunColumn& c, const QVariant& v)
{
    const QString name = QString::fromLatin1(c.name);
    if (v.isNull()) return v;
    if (c.type == 'S') {
        const QString s = v.toString();
        if (s.size() > c.size) throw ServerMethodError(runRefusedValue(ctx, name));
        return s;
    }
    bool ok = false;
    if (c.type == 'F') {
        const double d = v.toDouble(&ok);
        if (!ok || !std::isfinite(d) || d < 0) throw ServerMethodError(runRefusedValue(ctx, name));
        return d;
    }
    const qlonglong n = v.toLongLong(&ok);
    if (!ok || n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        throw ServerMethodError(runRefusedValue(ctx, name));
    return int(n);
}

QString runConflict(CallContext& ctx)
{
    return kit::text(ctx, QStringLiteral("string.designRunConflict"),
                     QStringLiteral("En anden bruger har ændret forsøgets design, efter du åbnede wizarden."));
}

} // namespace design_run_module
} // namespace

QString storedLayoutStamp(CallContext& ctx, qint64 trialId)
{
    using namespace design_run_module;
    QList<remote::LayoutPlot> plots;
    QSqlQuery q = Database::run(ctx.db,
                                QStringLiteral("SELECT id, coalesce(rk, 0), coalesce(parcnr, 0), coalesce(gent, 0), "
                                               "coalesce(lf1, 0), coalesce(lf2, 0), coalesce(lf3, 0), coalesce(lf4, "
                                               "0), coalesce(parctype, '') FROM design WHERE kardex_id = :id"),
                                {{QStringLiteral("id"), trialId}}, &ctx.session);
    while (q.next()) {
        remote::LayoutPlot p;
        p.id = q.value(0).toLongLong();
        p.rk = q.value(1).toInt();
        p.parcnr = q.value(2).toInt();
        p.gent = q.value(3).toInt();
        for (int i = 0; i < 4; ++i)
            p.lf[i] = q.value(4 + i).toInt();
        p.type = q.value(8).toString();
        plots << p;
    }
    return remote::designLayoutStamp(plots);
}

namespace {
namespace design_run_module {

// args: trial, the parameters as the wizard left them, the parameters as the person saw them, the
// stamp of the layout the person saw, the plots (null: the layout is left as it is) and the listing
// (null: left as it is; empty: removed), and the call's own mark (optional). Answers 1 when stored.
QVariant saveDesignRun(MethodCall& c)
{
    CallContext& ctx = c.ctx;
    const qint64 id = c.args.value(0).toLongLong();
    AccessPolicy::requireWritableTrial(ctx, id);
    AccessPolicy::requireOpenDesign(ctx, id);
    if (!AccessPolicy::mayWriteAny(ctx.session))
        throw ServerMethodError(kit::text(ctx, QStringLiteral("string.designReadOnly"),
                                          QStringLiteral("Du har kun læseadgang og kan ikke ændre forsøgets design.")));
    const QVariant logArg = c.args.value(5);
    for (int i : {1, 2, 4})
        if (c.args.value(i).toString().size() > kRunMaxText)
            throw ServerMethodError(runRefusedValue(ctx, QStringLiteral("design")));
    if (!logArg.isNull() && logArg.toString().size() > kRunMaxText)
        throw ServerMethodError(runRefusedValue(ctx, QStringLiteral("designLog")));
    // The parameters and the plots come as JSON text (calls carry plain values only).
    auto parsed = [&ctx](const QVariant& v, bool object) {
        if (v.isNull()) return QVariant();
        QJsonParseError err;
        const QJsonDocument d = QJsonDocument::fromJson(v.toString().toUtf8(), &err);
        if (err.error != QJsonParseError::NoError || (object ? !d.isObject() : !d.isArray()))
            throw ServerMethodError(runRefusedValue(ctx, QStringLiteral("design")));
        return d.toVariant();
    };
    const QVariantMap settings = parsed(c.args.value(1), true).toMap();
    const QVariantMap seen = parsed(c.args.value(2), true).toMap();
    const QString seenLayout = c.args.value(3).toString();
    const QVariant plotsArg = parsed(c.args.value(4), false);

    // Everything is checked before anything is written.
    QVariantMap newValues;
    for (const RunColumn& col : kRunColumns) {
        const QString name = QString::fromLatin1(col.name);
        newValues.insert(name, runChecked(ctx, col, runValue(settings, name)));
    }
    struct NewPlot {
        QVariantList values;
    };
    std::vector<NewPlot> plots;
    const bool newLayout = !plotsArg.isNull();
    if (newLayout) {
        const QVariantList list = plotsArg.toList();
        if (list.size() > kRunMaxPlots) throw ServerMethodError(runRefusedValue(ctx, QStringLiteral("design")));
        static const char* const ints[] = {"intnr", "rutenr", "rk",  "parcnr", "gent",       "delblok",
                                           "lf1",   "lf2",    "lf3", "lf4",    "udenvaernnr"};
        for (const QVariant& v : list) {
            const QVariantMap m = v.toMap();
            NewPlot p;
            for (const char* n : ints) {
                const QVariant x = runValue(m, QLatin1String(n));
                bool ok = true;
                const qlonglong k = x.isNull() ? 0 : x.toLongLong(&ok);
                if (!ok || k < 0 || k > kRunMaxNumber)
                    throw ServerMethodError(runRefusedValue(ctx, QString::fromLatin1(n)));
                p.values << (x.isNull() ? QVariant() : QVariant(k));
            }
            const QString type = runValue(m, QStringLiteral("parctype")).toString();
            if (!runPlotTypes().contains(type))
                throw ServerMethodError(runRefusedValue(ctx, QStringLiteral("parctype")));
            p.values << type;
            plots.push_back(std::move(p));
        }
    }

    const BoundValues trial{{QStringLiteral("id"), id}};
    // The client's own mark of the call: a call whose answer was lost with the connection and that is
    // sent again after the restart is answered as stored, never stored twice.
    const QString mark = c.args.value(6).toString().left(64);
    if (kit::markedRow(ctx, mark, QStringLiteral("designrun")).isValid()) return 1;
    inTransaction(ctx, [&] {
        // What the person saw: the parameter row and the stored layout.
        QStringList cols;
        for (const RunColumn& col : kRunColumns)
            cols << QString::fromLatin1(col.name);
        QSqlQuery q =
            Database::run(ctx.db, QStringLiteral("SELECT %1 FROM fsdesign WHERE kardex_id = :id").arg(cols.join(u',')),
                          trial, &ctx.session);
        if (!q.next()) throw ServerMethodError(runConflict(ctx));
        QStringList changed;
        BoundValues write = trial;
        for (int i = 0; i < int(std::size(kRunColumns)); ++i) {
            const RunColumn& col = kRunColumns[i];
            const QString name = QString::fromLatin1(col.name);
            if (!runSameValue(col.type, q.value(i), runValue(seen, name))) throw ServerMethodError(runConflict(ctx));
            // Only what the person changed is written.
            if (!runSameValue(col.type, q.value(i), newValues.value(name))) {
                changed << QStringLiteral("%1 = :%1").arg(name);
                write.insert(name, newValues.value(name));
            }
        }
        q.finish();
        if (storedLayoutStamp(ctx, id) != seenLayout) throw ServerMethodError(runConflict(ctx));

        if (!changed.isEmpty())
            exec(ctx, QStringLiteral("UPDATE fsdesign SET %1 WHERE kardex_id = :id").arg(changed.join(u',')), write);
        if (newLayout) {
            exec(ctx, QStringLiteral("DELETE FROM design WHERE kardex_id = :id"), trial);
            for (const NewPlot& p : plots) {
                BoundValues v = trial;
                const char* const names[] = {"intnr", "rutenr", "rk",  "parcnr", "gent",        "delblok",
                                             "lf1",   "lf2",    "lf3", "lf4",    "udenvaernnr", "parctype"};
                for (int i = 0; i < 12; ++i)
                    v.insert(QString::fromLatin1(names[i]), p.values.at(i));
                exec(ctx,
                     QStringLiteral("INSERT INTO design (kardex_id, intnr, rutenr, rk, parcnr, gent, delblok, lf1, "
                                    "lf2, lf3, lf4, udenvaernnr, parctype) VALUES (:id, :intnr, :rutenr, :rk, "
                                    ":parcnr, :gent, :delblok, :lf1, :lf2, :lf3, :lf4, :udenvaernnr, :parctype)"),
                     v);
            }
            exec(ctx, QStringLiteral("UPDATE kardex SET DESIGNOP = :op WHERE id = :id"),
                 {{QStringLiteral("id"), id},
                  {QStringLiteral("op"), plots.empty() ? QStringLiteral("Nej") : QStringLiteral("Ja")}});
        }
        if (!logArg.isNull()) {
            exec(ctx, QStringLiteral("DELETE FROM designlog WHERE kardex_id = :id"), trial);
            if (!logArg.toString().isEmpty())
                exec(ctx, QStringLiteral("INSERT INTO designlog (kardex_id, designLog) VALUES (:id, :log)"),
                     {{QStringLiteral("id"), id}, {QStringLiteral("log"), logArg.toString()}});
        }
        // In the same transaction: a refused call leaves no mark.
        kit::recordMark(ctx, mark, QStringLiteral("designrun"), id);
    });
    return 1;
}

} // namespace design_run_module
} // namespace

void registerDesignRunModule(Registry& r)
{
    using namespace design_run_module;
    constexpr kit::MethodsOf method{kit::Module::Register};
    method(r, QStringLiteral("saveDesignRun"), saveDesignRun, 6, 7);
}

} // namespace fennaro::appserver
