// Every demo trial's stored plots are what its producer makes from the design parameters and
// the seed stored with it, as the design tab and the wizard make them: the wizard, opened on
// the stored seed, shows the layout the trial has.

#include "AppServerProcess.h"
#include "FsDesign.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextStream>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <tuple>

using namespace fennaro;

namespace {

// One plot as the plots table holds it.
using DemoPlot = std::tuple<int, int, int, int, int, int, int, int, int, QString, int, QVariant>;

QString demoPlotText(const DemoPlot& p)
{
    const auto& [rk, parcnr, gent, intnr, rutenr, lf1, lf2, lf3, lf4, type, delblok, uden] = p;
    return QStringLiteral("rk %1 parc %2 gent %3 int %4 rute %5 lf %6/%7/%8/%9 %10 delblok %11 uden %12")
        .arg(rk)
        .arg(parcnr)
        .arg(gent)
        .arg(intnr)
        .arg(rutenr)
        .arg(lf1)
        .arg(lf2)
        .arg(lf3)
        .arg(lf4)
        .arg(type)
        .arg(delblok)
        .arg(uden.isNull() ? QStringLiteral("-") : uden.toString());
}

// The plots as statements of the demo script, for a demo design made anew.
QString demoPlotsSql(int kardexId, const std::map<int, DemoPlot>& plots)
{
    QString out;
    QTextStream s(&out);
    s << "INSERT INTO design (kardex_id, RK, PARCNR, GENT, INTNR, RUTENR, LF1, LF2, LF3, LF4, PARCTYPE, DELBLOK, "
         "UdenVaernNr) VALUES\n";
    bool first = true;
    for (const auto& [intnr, p] : plots) {
        const auto& [rk, parcnr, gent, in, rutenr, lf1, lf2, lf3, lf4, type, delblok, uden] = p;
        if (!first) s << ",\n";
        first = false;
        s << "    (" << kardexId << ", " << rk << ", " << parcnr << ", " << gent << ", " << in << ", " << rutenr << ", "
          << lf1 << ", " << lf2 << ", " << lf3 << ", " << lf4 << ", '" << type << "', " << delblok << ", "
          << (uden.isNull() ? QStringLiteral("NULL") : uden.toString()) << ")";
    }
    s << ";\n";
    return out;
}

TEST(DemoDesigns, EveryStoredDesignIsWhatItsProducerMakesFromItsSettingsAndSeed)
{
    fennaro::testing::AppServerProcess server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    std::vector<std::pair<int, QString>> checked;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("demoDesigns"));
        db.setDatabaseName(server.dbPath());
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        // The settings as the design tab reads them: the design parameters, the type's row of the
        // design norm, the guard code of the guard kind.
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral(
            "SELECT k.id, k.PLANNR || '-' || k.LBNR AS nr, f.antgent, f.faktor1, f.faktor2, f.faktor3, f.faktor4, "
            "f.raekker, f.randomno, n.antfak, n.parcford_kode, d.SplitPlot, d.latinized, v.vaernnr "
            "FROM kardex k JOIN fsdesign f ON f.kardex_id = k.id JOIN reg_norm n ON n.norm = '12' AND "
            "n.lsnnr = f.forsnr LEFT JOIN reg_norm12_design d ON d.lsnnr = n.lsnnr LEFT JOIN reg_norm v ON "
            "v.norm = '34' AND v.lsnnr = f.vaern WHERE EXISTS (SELECT 1 FROM design p WHERE p.kardex_id = k.id) "
            "ORDER BY k.id")))
            << q.lastError().text().toStdString();
        while (q.next()) {
            const int id = q.value(0).toInt();
            const QString nr = q.value(1).toString();
            SCOPED_TRACE(nr.toStdString());
            TStoredDesign s;
            s.antGent = q.value(2).toInt();
            for (int i = 0; i < 4; ++i)
                s.antLedF[i] = q.value(3 + i).toInt();
            s.antRaek = q.value(7).toInt();
            s.randomStart = q.value(8).toInt();
            s.antFak = q.value(9).toInt();
            s.parcfordKode = q.value(10).toInt();
            s.splitPlot = q.value(11).toString();
            s.latinized = q.value(12).toString();
            s.vaernKode = q.value(13).toInt();
            // A seed of 0 asks for a fresh one: a stored design always has its seed.
            EXPECT_NE(s.randomStart, 0) << "no seed stored";
            if (s.randomStart == 0) continue;
            TParcList list;
            makeStoredDesign(list, s);
            std::map<int, DemoPlot> made, stored;
            for (int i = 0; i < list.Count(); ++i) {
                const TParcObj& p = list.ParcObj(i);
                made[p.IntNr()] =
                    DemoPlot{p.RkNr(),    p.ParcNr(),
                             p.GentNr(),  p.IntNr(),
                             p.RuteNr(),  p.LF1(),
                             p.LF2(),     p.LF3(),
                             p.LF4(),     p.ParcTypeString(),
                             p.DelBlok(), p.UdenVaernNrDefined() ? QVariant(p.UdenVaernNr()) : QVariant()};
            }
            QSqlQuery plots(db);
            ASSERT_TRUE(plots.exec(QStringLiteral("SELECT RK, PARCNR, GENT, INTNR, RUTENR, LF1, LF2, LF3, LF4, "
                                                  "PARCTYPE, DELBLOK, UdenVaernNr FROM design WHERE kardex_id = %1")
                                       .arg(id)));
            while (plots.next())
                stored[plots.value(3).toInt()] = DemoPlot{
                    plots.value(0).toInt(),  plots.value(1).toInt(),
                    plots.value(2).toInt(),  plots.value(3).toInt(),
                    plots.value(4).toInt(),  plots.value(5).toInt(),
                    plots.value(6).toInt(),  plots.value(7).toInt(),
                    plots.value(8).toInt(),  plots.value(9).toString(),
                    plots.value(10).toInt(), plots.value(11).isNull() ? QVariant() : QVariant(plots.value(11).toInt())};
            QStringList differ;
            for (const auto& [intnr, p] : made)
                if (!stored.count(intnr) || stored.at(intnr) != p)
                    differ << QStringLiteral("made %1, stored %2")
                                  .arg(demoPlotText(p), stored.count(intnr) ? demoPlotText(stored.at(intnr))
                                                                            : QStringLiteral("nothing"));
            for (const auto& [intnr, p] : stored)
                if (!made.count(intnr)) differ << QStringLiteral("stored %1, made nothing").arg(demoPlotText(p));
            EXPECT_TRUE(differ.isEmpty()) << differ.mid(0, 12).join(u'\n').toStdString();
            // The statements of a design made anew, for the demo script.
            if (!differ.isEmpty() && qEnvironmentVariableIsSet("FENNARO_PRINT_DEMO_DESIGNS"))
                std::fputs(demoPlotsSql(id, made).toUtf8().constData(), stdout);
            checked.emplace_back(id, nr);
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("demoDesigns"));
    // The two trials whose guards and layout once contradicted their settings are among them.
    std::vector<QString> names;
    for (const auto& c : checked)
        names.push_back(c.second);
    for (const char* nr : {"010012601-001", "010022501-002"})
        EXPECT_NE(std::find(names.begin(), names.end(), QLatin1String(nr)), names.end()) << nr;
}

} // namespace
