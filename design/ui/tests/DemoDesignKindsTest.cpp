// Every kind of design and guard the demo offers, met on its trial's page as a person meets it:
// the page makes the trial's design, and the stored plots follow the design rules, checked here
// on their own (each replicate holds every treatment once, guards where the guard kind puts
// them, route numbers by replicate); the level lock of fewer replicates than rows; a Latinized
// alpha design made by the wizard and the design library.

#include "DesignTabFixture.h"

namespace {

struct DemoPlot {
    int rk, parcnr, gent, rutenr, lf1, lf2;
    QString type;
};

class DemoDesignKinds : public DesignTab {
protected:
    std::vector<DemoPlot> storedPlots(int trial)
    {
        std::vector<DemoPlot> out;
        QSqlDatabase db = QSqlDatabase::contains(QStringLiteral("side"))
                              ? QSqlDatabase::database(QStringLiteral("side"))
                              : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("side"));
        db.setDatabaseName(m_server.dbPath());
        EXPECT_TRUE(db.isOpen() || db.open());
        QSqlQuery q(db);
        EXPECT_TRUE(
            q.exec(QStringLiteral("SELECT rk, parcnr, gent, coalesce(rutenr, 0), lf1, lf2, parctype FROM design "
                                  "WHERE kardex_id = %1 ORDER BY rk, parcnr")
                       .arg(trial)));
        while (q.next())
            out.push_back({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt(),
                           q.value(4).toInt(), q.value(5).toInt(), q.value(6).toString()});
        return out;
    }
    static bool guard(const DemoPlot& p) { return p.type.startsWith(QStringLiteral("VÆRN")); }
    // Each replicate holds every treatment (factor 1 x factor 2) exactly once.
    static void everyTreatmentOncePerReplicate(const std::vector<DemoPlot>& plots, int reps, int f1, int f2)
    {
        std::map<int, std::multiset<std::pair<int, int>>> byRep;
        for (const DemoPlot& p : plots)
            if (!guard(p)) byRep[p.gent].insert({p.lf1, std::max(p.lf2, 1)});
        ASSERT_EQ(int(byRep.size()), reps);
        std::multiset<std::pair<int, int>> all;
        for (int a = 1; a <= f1; ++a)
            for (int b = 1; b <= f2; ++b)
                all.insert({a, b});
        for (const auto& [rep, t] : byRep)
            EXPECT_EQ(t, all) << "replicate " << rep;
    }
    // Guard code 3: a guard first and last in every row; code 4: first only; none elsewhere.
    static void guardsByRow(const std::vector<DemoPlot>& plots, bool afterToo)
    {
        std::map<int, std::vector<DemoPlot>> rows;
        for (const DemoPlot& p : plots)
            rows[p.rk].push_back(p);
        ASSERT_FALSE(rows.empty());
        for (const auto& [rk, row] : rows) {
            ASSERT_GE(row.size(), 2u);
            EXPECT_TRUE(guard(row.front())) << "row " << rk;
            EXPECT_EQ(guard(row.back()), afterToo) << "row " << rk;
            for (size_t i = 1; i + 1 < row.size(); ++i)
                EXPECT_FALSE(guard(row[i])) << "row " << rk << " plot " << row[i].parcnr;
        }
    }
};

TEST_F(DemoDesignKinds, EachDemoTrialsPageMakesADesignThatFollowsItsRules)
{
    const struct {
        int trial;
        const char* what;
        int reps, f1, f2, rows;
        int guardCode;
    } cases[] = {
        {9701, "systematic, guards before and after each row", 4, 8, 1, 4, 3},
        {9704, "randomized blocks of more than 100 plots", 4, 30, 1, 4, 3},
        {9705, "jump (square)", 4, 4, 1, 4, 4},
        {9706, "strip plot, guards before each row", 2, 3, 2, 2, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_prompt.asked.clear();
        openTrial(c.trial);
        for (const ScriptedPrompt::Asked& a : m_prompt.asked)
            ADD_FAILURE() << a.text.toStdString();
        EXPECT_TRUE(m_tab->designOp());
        const std::vector<DemoPlot> plots = storedPlots(c.trial);
        ASSERT_FALSE(plots.empty());
        everyTreatmentOncePerReplicate(plots, c.reps, c.f1, c.f2);
        std::set<int> rows;
        for (const DemoPlot& p : plots)
            rows.insert(p.rk);
        EXPECT_EQ(int(rows.size()), c.rows);
        guardsByRow(plots, c.guardCode == 3);
        // Route numbers restart at base x replicate + 1; the base is 1000 above 100 plots.
        const int base = plots.size() > 100 ? 1000 : 100;
        std::map<int, int> firstOfRep;
        for (const DemoPlot& p : plots)
            if (!firstOfRep.count(p.gent) || p.rutenr < firstOfRep[p.gent]) firstOfRep[p.gent] = p.rutenr;
        for (const auto& [rep, first] : firstOfRep)
            EXPECT_EQ(first, base * rep + 1) << "replicate " << rep;
        EXPECT_EQ(int(m_tab->plan()->cells().size()), int(plots.size()));
    }
}

// Fewer replicates than rows: the wizard locks the levels, as the design rules say.
TEST_F(DemoDesignKinds, FewerReplicatesThanRowsLocksTheLevels)
{
    m_prompt.asked.clear();
    openTrial(9702);
    bool locked = false, seen = false;
    m_tab->runWizard = [&](TdlDesignGuide& wiz) {
        wiz.start();
        seen = true;
        locked = !wiz.spinF[0]->isEnabled();
        return int(QDialog::Rejected);
    };
    m_tab->OpenDesignWizard();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(locked);
}

// A Latinized alpha type: the wizard makes the design through the design library and saves it;
// every replicate holds every variety once.
TEST_F(DemoDesignKinds, ALatinizedAlphaDesignIsMadeByTheWizard)
{
    openTrial(9703);
    m_tab->runWizard = [&](TdlDesignGuide& wiz) {
        wiz.start();
        EXPECT_TRUE(wiz.isAlpha());
        m_prompt.answers.enqueue(PromptButton::Yes);
        return wiz.tryClose() ? wiz.result() : int(QDialog::Rejected);
    };
    m_tab->OpenDesignWizard();
    EXPECT_TRUE(m_tab->designOp());
    everyTreatmentOncePerReplicate(storedPlots(9703), 3, 18, 1);
}

} // namespace
