// The demo data a new user meets first agrees with itself, as a real stand-in server
// stores it: every trial's basic data and design parameters say what its plots are,
// every trial and plan lies within its design type's limits, every measurement parameter
// lies in the group its number says, and every norm text exists in every language.

#include "AppServerProcess.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

using fennaro::testing::AppServerProcess;

namespace {

using Row = std::map<QString, QVariant>;

// One server process and one read-only SQLite connection named "demo" serve every test in the
// suite. The connection is closed before removeDatabase, and the server is deleted only after
// that, so that no query still uses the file.
class DemoData : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server = new AppServerProcess;
        // On failure this returns before the connection is opened, so every test then fails in
        // rows() instead of reading a database that is not there.
        ASSERT_TRUE(server->start()) << server->errorString().toStdString();
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("demo"));
        db.setDatabaseName(server->dbPath());
        // Opened read-only, so no test can change the data the server stores.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
    }
    static void TearDownTestSuite()
    {
        QSqlDatabase::database(QStringLiteral("demo")).close();
        QSqlDatabase::removeDatabase(QStringLiteral("demo"));
        delete server;
        server = nullptr;
    }

    // Every row a query on the server's database answers, by lower-case column name.
    static std::vector<Row> rows(const QString& sql)
    {
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("demo")));
        std::vector<Row> out;
        // A failing query adds a non-fatal failure and returns no rows. Callers' loops then run
        // zero times, and their size checks fail rather than crash.
        if (!q.exec(sql)) {
            ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
            return out;
        }
        while (q.next()) {
            Row r;
            for (int c = 0; c < q.record().count(); ++c)
                r[q.record().fieldName(c).toLower()] = q.value(c);
            out.push_back(std::move(r));
        }
        return out;
    }
    // Language codes in id order. EveryNormTextExistsInEveryLanguage requires exactly da, en, no,
    // sv.
    static QStringList languages()
    {
        QStringList out;
        for (const Row& r : rows(QStringLiteral("SELECT languageid FROM languages ORDER BY id")))
            out << r.at(QStringLiteral("languageid")).toString();
        return out;
    }

    static AppServerProcess* server;
};

// The static member needs this one definition outside the class. It stays null until
// SetUpTestSuite runs.
AppServerProcess* DemoData::server = nullptr;

// What a design type allows (norm table 12).
struct TypeLimits {
    // code is parcford_kode, and 3 changes the replicate rule in outsideLimits. A maxF of 0 means
    // the factor is unused. minGent..maxGent is an inclusive replicate range. raekker fixes the
    // row count only when fastRk is set.
    int code = 0;
    int maxF[4] = {0, 0, 0, 0};
    int minGent = 0, maxGent = 0, raekker = 0;
    bool fastRk = false;
};

// Keyed by lsnnr as text, so it can be found by a trial's FORSNR. fastRk is true only for exactly
// "Ja". A null count reads as 0 through toInt, and a repeated lsnnr keeps the last row.
std::map<QString, TypeLimits> designTypes(const std::vector<Row>& types)
{
    std::map<QString, TypeLimits> out;
    for (const Row& r : types) {
        TypeLimits t;
        t.code = r.at(QStringLiteral("parcford_kode")).toInt();
        for (int n = 0; n < 4; ++n)
            t.maxF[n] = r.at(QStringLiteral("maxf%1").arg(n + 1)).toInt();
        t.minGent = r.at(QStringLiteral("mingent")).toInt();
        t.maxGent = r.at(QStringLiteral("maxgent")).toInt();
        t.raekker = r.at(QStringLiteral("raekker")).toInt();
        t.fastRk = r.at(QStringLiteral("fastrk")).toString() == QLatin1String("Ja");
        out[r.at(QStringLiteral("lsnnr")).toString()] = t;
    }
    return out;
}

// The reasons a design (type, levels of factors 1 to 4, replicates, rows) is outside its type's
// limits; a count that is null is not yet chosen.
QStringList outsideLimits(const std::map<QString, TypeLimits>& types, const QString& type, const QVariant f[4],
                          const QVariant& gent, const QVariant& raek)
{
    const auto it = types.find(type);
    // An unknown type gives one reason rather than being skipped, so it fails the caller's check.
    if (it == types.end()) return {QStringLiteral("type %1 missing").arg(type)};
    const TypeLimits& t = it->second;
    QStringList why;
    for (int n = 0; n < 4; ++n) {
        // A factor the type does not use has at most one level (no factor).
        const int most = t.maxF[n] > 0 ? t.maxF[n] : 1;
        // Example: with maxF {4, 0, 0, 0}, a factor 2 with 2 levels gives "factor 2 has 2 levels,
        // at most 1". A null level is not checked.
        if (!f[n].isNull() && f[n].toInt() > most)
            why << QStringLiteral("factor %1 has %2 levels, at most %3").arg(n + 1).arg(f[n].toInt()).arg(most);
    }
    if (!gent.isNull()) {
        // For code 3 only equality with maxF[0] counts: maxF[0] = 5 needs exactly 5 replicates
        // whatever minGent and maxGent say. Otherwise g must lie in minGent..maxGent inclusive.
        const int g = gent.toInt();
        // A square (jump) design has as many replicates as levels.
        if (t.code == 3 ? g != t.maxF[0] : (g < t.minGent || g > t.maxGent))
            why << QStringLiteral("%1 replicates, the type offers %2 to %3").arg(g).arg(t.minGent).arg(t.maxGent);
    }
    // Checked only for a fastRk type with a positive raekker. For example, raekker 3 with 4 rows
    // gives "4 rows, the type fixes 3".
    if (!raek.isNull() && t.fastRk && t.raekker > 0 && raek.toInt() != t.raekker)
        why << QStringLiteral("%1 rows, the type fixes %2").arg(raek.toInt()).arg(t.raekker);
    return why;
}

// Only trials that have design rows are read. The LEFT JOIN keeps trials that have no fsdesign
// row, and their fs_ columns are null.
TEST_F(DemoData, EveryTrialsBasicDataAndParametersAgreeWithItsPlots)
{
    const std::vector<Row> trials = rows(QStringLiteral(
        "SELECT k.id, k.PLANNR || '-' || k.LBNR AS nr, k.FAKTOR1, k.FAKTOR2, k.FAKTOR3, k.FAKTOR4, k.ANTGENT, "
        "k.RAEKKER, f.antgent AS fs_antgent, f.raekker AS fs_raekker, f.faktor1 AS fs_faktor1, "
        "f.faktor2 AS fs_faktor2 FROM kardex k LEFT JOIN fsdesign f ON f.kardex_id = k.id "
        "WHERE EXISTS (SELECT 1 FROM design d WHERE d.kardex_id = k.id) ORDER BY k.id"));
    ASSERT_GE(trials.size(), 10u);
    for (const Row& k : trials) {
        const int id = k.at(QStringLiteral("id")).toInt();
        SCOPED_TRACE(k.at(QStringLiteral("nr")).toString().toStdString());
        // A null count reads as 0, which makes the wanted set empty, so any plot then fails the
        // set comparison.
        const int raek = k.at(QStringLiteral("raekker")).toInt(), gent = k.at(QStringLiteral("antgent")).toInt();
        int levels[4];
        for (int n = 0; n < 4; ++n)
            levels[n] = std::max(k.at(QStringLiteral("faktor%1").arg(n + 1)).toInt(), 1);
        std::set<int> rowsUsed, replicates;
        // Per replicate: how often each treatment (levels of factors 1 to 4) lies in it.
        std::map<int, std::map<std::vector<int>, int>> perReplicate;
        for (const Row& p : rows(QStringLiteral("SELECT RK, PARCNR, GENT, LF1, LF2, LF3, LF4, PARCTYPE FROM design "
                                                "WHERE kardex_id = %1")
                                     .arg(id))) {
            const int rk = p.at(QStringLiteral("rk")).toInt();
            rowsUsed.insert(rk);
            EXPECT_GE(p.at(QStringLiteral("parcnr")).toInt(), 1) << "a plot before the first of its row";
            const QString type = p.at(QStringLiteral("parctype")).toString();
            // Plots of type VÆRN or VÆRN_A count toward the rows used, but not toward replicates
            // or treatments.
            if (type == QStringLiteral("VÆRN") || type == QStringLiteral("VÆRN_A")) continue;
            const int g = p.at(QStringLiteral("gent")).toInt();
            replicates.insert(g);
            std::vector<int> treatment;
            for (int n = 0; n < 4; ++n) {
                const int lf = p.at(QStringLiteral("lf%1").arg(n + 1)).toInt();
                EXPECT_LE(lf, levels[n]) << "factor " << n + 1 << " in row " << rk;
                // Only factor 1 must have a level of at least 1. Factors 2 to 4 may be 0.
                if (n == 0) {
                    EXPECT_GE(lf, 1) << "a treatment plot without a level in row " << rk;
                }
                treatment.push_back(lf);
            }
            ++perReplicate[g][treatment];
        }
        std::set<int> wantRows, wantReplicates;
        for (int r = 1; r <= raek; ++r)
            wantRows.insert(r);
        for (int g = 1; g <= gent; ++g)
            wantReplicates.insert(g);
        EXPECT_EQ(rowsUsed, wantRows) << "rows of the plots against the basic data's " << raek;
        EXPECT_EQ(replicates, wantReplicates) << "replicates of the plots against the basic data's " << gent;
        // Example: levels 3, 2, 1, 1 give 6 treatments. Each replicate must then hold all 6, each
        // as often as the first treatment in map order, so every treatment appears equally often.
        const int treatments = levels[0] * levels[1] * levels[2] * levels[3];
        for (const auto& [g, seen] : perReplicate) {
            EXPECT_EQ(int(seen.size()), treatments) << "treatments in replicate " << g;
            for (const auto& [t, n] : seen)
                EXPECT_EQ(n, seen.begin()->second) << "replicate " << g << " holds a treatment more often";
        }
        // The wizard opens on the design parameters: they describe the same plots.
        if (!k.at(QStringLiteral("fs_antgent")).isNull()) {
            EXPECT_EQ(k.at(QStringLiteral("fs_antgent")).toInt(), gent);
            EXPECT_EQ(k.at(QStringLiteral("fs_raekker")).toInt(), raek);
            EXPECT_EQ(k.at(QStringLiteral("fs_faktor1")).toInt(), levels[0]);
            // Factor 2 is raised to 1 like levels[1]. Factor 1 is compared as stored, so a
            // design-parameter value of 0 does not agree with a trial whose factor 1 is 0 or null,
            // because levels[0] is 1.
            EXPECT_EQ(std::max(k.at(QStringLiteral("fs_faktor2")).toInt(), 1), levels[1]);
        }
    }
}

TEST_F(DemoData, EveryTrialAndPlanLiesWithinItsDesignTypesLimits)
{
    // One ASSERT guards the whole test, since every row would otherwise fail with "type missing".
    const auto types = designTypes(rows(QStringLiteral("SELECT lsnnr, parcford_kode, maxf1, maxf2, maxf3, maxf4, "
                                                       "mingent, maxgent, raekker, fastrk FROM norm12_common")));
    ASSERT_FALSE(types.empty());
    struct Source {
        const char* what;
        const char* sql;
    };
    // All three queries select into the same aliases (nr, type, f1 to f4, gent, raek), so one loop
    // checks them. Trials and plans with an empty or null FORSNR are left out. The design
    // parameters take their type from fsdesign.
    const Source sources[] = {
        {"trial", "SELECT PLANNR || '-' || LBNR AS nr, FORSNR AS type, FAKTOR1 AS f1, FAKTOR2 AS f2, FAKTOR3 AS f3, "
                  "FAKTOR4 AS f4, ANTGENT AS gent, RAEKKER AS raek FROM kardex WHERE coalesce(FORSNR, '') <> ''"},
        {"design parameters",
         "SELECT k.PLANNR || '-' || k.LBNR AS nr, f.forsnr AS type, f.faktor1 AS f1, f.faktor2 AS f2, f.faktor3 AS f3, "
         "f.faktor4 AS f4, f.antgent AS gent, f.raekker AS raek FROM fsdesign f JOIN kardex k ON k.id = f.kardex_id"},
        {"plan", "SELECT PLANNR || ' ' || HOSTAAR AS nr, FORSNR AS type, F1 AS f1, F2 AS f2, F3 AS f3, F4 AS f4, "
                 "ANTGENT AS gent, RAEKKER AS raek FROM planid WHERE coalesce(FORSNR, '') <> ''"}};
    int checked = 0;
    for (const Source& s : sources)
        for (const Row& r : rows(QLatin1String(s.sql))) {
            const QVariant f[4] = {r.at(QStringLiteral("f1")), r.at(QStringLiteral("f2")), r.at(QStringLiteral("f3")),
                                   r.at(QStringLiteral("f4"))};
            const QStringList why = outsideLimits(types, r.at(QStringLiteral("type")).toString(), f,
                                                  r.at(QStringLiteral("gent")), r.at(QStringLiteral("raek")));
            EXPECT_TRUE(why.isEmpty()) << s.what << " " << r.at(QStringLiteral("nr")).toString().toStdString() << " ("
                                       << r.at(QStringLiteral("type")).toString().toStdString()
                                       << "): " << why.join(QStringLiteral("; ")).toStdString();
            ++checked;
        }
    // Counts rows across all three sources, so empty tables cannot pass quietly.
    EXPECT_GE(checked, 40);
}

TEST_F(DemoData, EveryMeasurementParameterLiesInTheGroupItsNumberSays)
{
    std::set<int> groups;
    for (const Row& g : rows(QStringLiteral("SELECT DISTINCT grp FROM norm07_groups")))
        groups.insert(g.at(QStringLiteral("grp")).toInt());
    // The pickers' tabs: crop assessment, weeds, pests, diseases, yield, crop and soil
    // analyses, other, samples.
    EXPECT_EQ(groups, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // Each item number must be six characters long, and its third character must be its group. For
    // example, 123456 gives mid(2, 1) = "3", so group 3. The loop that follows requires every code
    // named in maalparm, maalparmp and ht_tillad to match exactly one of these rows.
    const std::vector<Row> items = rows(QStringLiteral("SELECT lsnnr, grp FROM norm07_common ORDER BY lsnnr"));
    ASSERT_GE(items.size(), 10u);
    for (const Row& i : items) {
        const QString nr = i.at(QStringLiteral("lsnnr")).toString();
        // ASSERT stops the test at the first number of the wrong length, before mid(2, 1) reads a
        // character that may not exist.
        ASSERT_EQ(nr.size(), 6) << nr.toStdString();
        EXPECT_EQ(i.at(QStringLiteral("grp")).toInt(), nr.mid(2, 1).toInt()) << nr.toStdString();
    }
    // Every parameter a trial, a plan or a terminal list names is one of them.
    for (const char* sql :
         {"SELECT DISTINCT LSNNR AS code FROM maalparm", "SELECT DISTINCT LSNNR AS code FROM maalparmp",
          "SELECT DISTINCT lsnnr AS code FROM ht_tillad"})
        for (const Row& r : rows(QLatin1String(sql)))
            EXPECT_EQ(rows(QStringLiteral("SELECT 1 FROM norm07_common WHERE lsnnr = '%1'")
                               .arg(r.at(QStringLiteral("code")).toString()))
                          .size(),
                      1u)
                << sql << ": " << r.at(QStringLiteral("code")).toString().toStdString();
}

TEST_F(DemoData, EveryNormTextExistsInEveryLanguage)
{
    const QStringList langs = languages();
    ASSERT_EQ(langs,
              (QStringList{QStringLiteral("da"), QStringLiteral("en"), QStringLiteral("no"), QStringLiteral("sv")}));
    // Each norm table's texts: a row per language, holding a text wherever the Danish one does.
    const std::vector<Row> tables = rows(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name GLOB 'norm[0-9][0-9]_language' ORDER BY name"));
    // The GLOB admits norm, exactly two digits, then _language. mid(4, 2) recovers the digits:
    // norm07_language gives "07", which names norm07_common and the norm07_common_id column.
    ASSERT_GE(tables.size(), 10u);
    int texts = 0;
    for (const Row& t : tables) {
        const QString table = t.at(QStringLiteral("name")).toString();
        const QString nn = table.mid(4, 2);
        QStringList columns;
        for (const Row& c : rows(QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(table))) {
            const QString name = c.at(QStringLiteral("name")).toString();
            // The text columns are all the others: everything except id, languageid and any column
            // ending in _id.
            if (name != QLatin1String("id") && name != QLatin1String("languageid") && !name.endsWith(u"_id"))
                columns << name;
        }
        for (const Row& item : rows(QStringLiteral("SELECT id, lsnnr FROM norm%1_common").arg(nn))) {
            const QString id = item.at(QStringLiteral("id")).toString();
            const QString lsnnr = item.at(QStringLiteral("lsnnr")).toString();
            std::map<QString, Row> byLanguage;
            // Rows are keyed by languageid, so a duplicate language row keeps the last one.
            for (const Row& l : rows(QStringLiteral("SELECT * FROM %1 WHERE norm%2_common_id = %3").arg(table, nn, id)))
                byLanguage[l.at(QStringLiteral("languageid")).toString()] = l;
            // ASSERT ends the whole test at the first item without a Danish row, because da is
            // needed below.
            ASSERT_TRUE(byLanguage.count(QStringLiteral("da"))) << table.toStdString() << " " << lsnnr.toStdString();
            const Row& da = byLanguage.at(QStringLiteral("da"));
            for (const QString& lang : langs) {
                ASSERT_TRUE(byLanguage.count(lang))
                    << table.toStdString() << " " << lsnnr.toStdString() << " has no " << lang.toStdString();
                for (const QString& col : columns) {
                    const QString daText = da.at(col.toLower()).toString().trimmed();
                    // A column is required only where the Danish text is non-blank after trimming.
                    // texts counts each column and language pair checked, Danish included.
                    if (daText.isEmpty()) continue;
                    EXPECT_FALSE(byLanguage.at(lang).at(col.toLower()).toString().trimmed().isEmpty())
                        << table.toStdString() << " " << lsnnr.toStdString() << " " << col.toStdString() << " in "
                        << lang.toStdString() << " (Danish: " << daText.toStdString() << ")";
                    ++texts;
                }
            }
        }
    }
    // The group, level and scale names, the register's own lists and the misc texts.
    struct Names {
        const char* what;
        const char* keys;  // the rows to name
        const char* named; // the languages naming a key (bound as %1)
    };
    // keys selects the rows to check, and the columns it returns fill the placeholders in named.
    // Every language must appear among the rows that named returns. For register lists, Danish is
    // always present through the UNION, so only the other languages need rows.
    const Names names[] = {
        {"groups",
         "SELECT DISTINCT 'norm' || n || ' ' || grp AS k, n, grp FROM (SELECT '03' AS n, grp FROM norm03_groups "
         "UNION SELECT '05', grp FROM norm05_groups UNION SELECT '06', grp FROM norm06_groups UNION SELECT "
         "'07', grp FROM norm07_groups UNION SELECT '01', grp FROM norm01_groups)",
         "SELECT languageid FROM norm%n_groups WHERE grp = %grp AND coalesce(group_name, '') <> ''"},
        {"levels", "SELECT DISTINCT niveau AS k FROM norm07_levels",
         "SELECT languageid FROM norm07_levels WHERE niveau = '%k' AND coalesce(level_name, '') <> ''"},
        {"scales", "SELECT DISTINCT scale_id AS k FROM norm08_scale",
         "SELECT languageid FROM norm08_scale WHERE scale_id = %k AND coalesce(skala, '') <> ''"},
        {"crop groups", "SELECT DISTINCT progrbet AS k FROM norm01_crops",
         "SELECT languageid FROM norm01_crops WHERE progrbet = '%k' AND coalesce(crop_name, '') <> ''"},
        {"misc texts", "SELECT lsnnr AS k FROM norm_diverse_tekster",
         "SELECT languageid FROM norm_diverse_tekster_text WHERE lsnnr = '%k' AND coalesce(lsnbet, '') <> ''"},
        {"register lists", "SELECT norm || ' ' || lsnnr AS k, norm, lsnnr FROM reg_norm_other WHERE lsnbet <> ''",
         "SELECT 'da' AS languageid UNION SELECT languageid FROM reg_norm_text WHERE norm = '%norm' AND lsnnr = "
         "'%lsnnr' AND lsnbet <> ''"}};
    for (const Names& n : names)
        for (const Row& key : rows(QLatin1String(n.keys))) {
            // Plain text substitution: each key column's value replaces %column. Example: the key
            // {grp 3, k "norm07 3", n "07"} turns "norm%n_groups WHERE grp = %grp" into
            // "norm07_groups WHERE grp = 3".
            QString sql = QLatin1String(n.named);
            for (const auto& [col, v] : key)
                sql.replace(u'%' + col, v.toString());
            QStringList have;
            for (const Row& l : rows(sql))
                have << l.at(QStringLiteral("languageid")).toString();
            for (const QString& lang : langs)
                EXPECT_TRUE(have.contains(lang))
                    << n.what << " " << key.at(QStringLiteral("k")).toString().toStdString() << " has no text in "
                    << lang.toStdString();
            // Counts keys, not key and language pairs.
            ++texts;
        }
    // The total covers both halves of the test, so the norm-table pairs and the named keys
    // together must reach 300.
    EXPECT_GE(texts, 300);
}

// Each country's demo unit has a trial of the current year with a design, measurements and a
// terminal; the trials of that year name plans that exist.
TEST_F(DemoData, EveryCountrysUnitHasATrialWithADesignMeasurementsAndATerminal)
{
    // There must be exactly three countries. Each needs, in its own unit, a trial of the year the
    // query names, with DES_GODK 'Ja', design rows, measurement parameters and a terminal of that
    // same unit.
    const std::vector<Row> countries = rows(QStringLiteral("SELECT countryid FROM countries ORDER BY id"));
    ASSERT_EQ(countries.size(), 3u);
    for (const Row& c : countries) {
        const QString country = c.at(QStringLiteral("countryid")).toString();
        SCOPED_TRACE(country.toStdString());
        const auto found = rows(
            QStringLiteral("SELECT k.id FROM kardex k JOIN trivelsksenheder u ON u.tvk_nr = k.Tvk_Nr "
                           "WHERE u.countryId = '%1' AND k.HOSTAAR = '2026' AND k.DES_GODK = 'Ja' "
                           "AND EXISTS (SELECT 1 FROM design d WHERE d.kardex_id = k.id) "
                           "AND EXISTS (SELECT 1 FROM maalparm m WHERE m.kardex_id = k.id) "
                           "AND EXISTS (SELECT 1 FROM forsoeg_terminal f JOIN terminaler t ON t.id = f.terminal_id "
                           "            WHERE f.kardex_id = k.id AND t.tvk_nr = k.Tvk_Nr)")
                .arg(country));
        EXPECT_FALSE(found.empty());
    }
    // Every trial of that year that has a PlanID must name exactly one plan with the same id, plan
    // number and year.
    for (const Row& k : rows(QStringLiteral("SELECT PLANNR || '-' || LBNR AS nr, PLANNR, PlanID FROM kardex "
                                            "WHERE HOSTAAR = '2026' AND PlanID IS NOT NULL")))
        EXPECT_EQ(rows(QStringLiteral("SELECT 1 FROM planid WHERE id = %1 AND PLANNR = '%2' AND HOSTAAR = '2026'")
                           .arg(k.at(QStringLiteral("planid")).toInt())
                           .arg(k.at(QStringLiteral("plannr")).toString()))
                      .size(),
                  1u)
            << k.at(QStringLiteral("nr")).toString().toStdString() << " names plan "
            << k.at(QStringLiteral("planid")).toInt();
}

// Every parameter's status says what it is: 0 created (nothing marked, no values), 1 activated and
// carried out, 4 not carried out (and then no values).
TEST_F(DemoData, EveryParametersStatusSaysWhatItIs)
{
    // A null MP_STATUS reads as 0. valuerows adds up the rows tied to the parameter in parcmaal,
    // ledmaal and forsmaal.
    const std::vector<Row> parms = rows(QStringLiteral(
        "SELECT id, coalesce(MP_STATUS, 0) AS status, UDFOERT AS udfoert, (SELECT count(*) FROM parcmaal v WHERE "
        "v.maalparm_id = m.id) + (SELECT count(*) FROM ledmaal v WHERE v.maalparm_id = m.id) + (SELECT count(*) "
        "FROM forsmaal v WHERE v.maalparm_id = m.id) AS valuerows FROM maalparm m"));
    ASSERT_GE(parms.size(), 10u);
    std::set<int> seen;
    for (const Row& p : parms) {
        const int status = p.at(QStringLiteral("status")).toInt();
        const QString udfoert = p.at(QStringLiteral("udfoert")).toString();
        const int values = p.at(QStringLiteral("valuerows")).toInt();
        seen.insert(status);
        SCOPED_TRACE(p.at(QStringLiteral("id")).toInt());
        EXPECT_TRUE(status == 0 || status == 1 || status == 4) << status;
        // UDFOERT is exactly "Nej" when, and only when, the status is 4.
        EXPECT_EQ(udfoert == u"Nej", status == 4) << udfoert.toStdString();
        // Statuses 0 and 4 must have no value rows. Status 1 may have any number.
        if (status != 1) {
            EXPECT_EQ(values, 0);
        }
    }
    // All three statuses must occur, so the demo shows each of them.
    EXPECT_EQ(seen, (std::set<int>{0, 1, 4}));
}

// Every plant-protection product the register offers has its group, as the basic treatments show it.
TEST_F(DemoData, EveryProductHasItsGroupInEveryLanguage)
{
    // Each product must show exactly four distinct languages in the lookup view. That is as many
    // as EveryNormTextExistsInEveryLanguage requires in languages.
    for (const Row& p : rows(QStringLiteral("SELECT lsnnr FROM norm05_common")))
        EXPECT_EQ(rows(QStringLiteral("SELECT DISTINCT Language_Id FROM Norm_LsnNrMidlerGroup_Lookup_View WHERE "
                                      "LSNNR = '%1'")
                           .arg(p.at(QStringLiteral("lsnnr")).toString()))
                      .size(),
                  4u)
            << p.at(QStringLiteral("lsnnr")).toString().toStdString();
}

} // namespace
