// The design library caller against the real liblattix.so, bound at run time:
// alpha designs per level of factor 2, the checks of the call, the seed kept
// in its stored range, and the listing file.

#include "LattixCaller.h"
#include "DesignErrors.h"
#include "DesignRandom.h"
#include "FsDesign.h"

#include "lattix/LattixDesign.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>

using namespace fennaro;

namespace {

class LattixCaller : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString why;
        ASSERT_TRUE(TLattixCaller::instance().load(&why)) << why.toStdString();
        TLattixCaller::install();
    }
    void TearDown() override
    {
        TDesignProducer::setLibraryProducer(nullptr);
        TDesignRandom::setClock({});
    }
    std::unique_ptr<TParcList> alphaList(int fak, int gent, int f1, int f2, int f3, int k, int rows = 1)
    {
        auto list = std::make_unique<TParcList>();
        TParcList& l = *list;
        l.setParcford(TParcford::alphafak1);
        l.setAntFak(fak);
        l.setAntGent(gent);
        l.setAntLedF1(f1);
        l.setAntLedF2(f2);
        l.setAntLedF3(f3);
        l.setAntRaek(rows);
        l.setAntLedDelblok(k);
        l.setLogfil(m_dir.filePath(QStringLiteral("lattixDesign.log")));
        return list;
    }
    QTemporaryDir m_dir;
};

// Every group of plots (replicate and levels of factors 2 and 3) holds each
// treatment of factor 1 once; extra treatments are left 0.
void expectCompleteGroups(const TParcList& l, int f1, int extra)
{
    std::map<std::tuple<int, int, int, int>, std::multiset<int>> groups;
    for (int i = 0; i < l.Count(); ++i) {
        const TParcObj& p = l.ParcObj(i);
        groups[{p.GentNr(), p.LF2(), p.LF3(), p.LF4()}].insert(p.LF1());
    }
    for (const auto& [key, lf1] : groups) {
        for (int t = 1; t <= f1; ++t)
            EXPECT_EQ(lf1.count(t), 1u) << "treatment " << t << " in replicate " << std::get<0>(key) << " level "
                                        << std::get<1>(key) << "/" << std::get<2>(key);
        EXPECT_EQ(lf1.count(0), size_t(extra));
    }
}

TEST_F(LattixCaller, AlphaDesignFillsWholeMiniBlocks)
{
    // 10 treatments in mini-blocks of 4: 3 mini-blocks (12 plots) per replicate, 2 extra plots.
    auto pl = alphaList(1, 2, 10, 0, 0, 4);
    TParcList& l = *pl;
    l.makeDesign();
    EXPECT_EQ(l.antParc(), 24);
    expectCompleteGroups(l, 10, 2);
    std::set<int> blocks;
    for (int i = 0; i < l.Count(); ++i)
        blocks.insert(l.ParcObj(i).DelBlok());
    EXPECT_EQ(blocks, (std::set<int>{1, 2, 3}));
    EXPECT_GE(l.randomStart(), 1);
    QFile log(l.logfil());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_GT(log.size(), 0);
}

TEST_F(LattixCaller, OneCallPerLevelOfFactor2AndEveryFactorMatched)
{
    auto ptwo = alphaList(2, 2, 6, 3, 0, 3);
    TParcList& two = *ptwo;
    two.makeDesign();
    EXPECT_EQ(TLattixCaller::instance().lastSeedNumbers().size(), 3);
    EXPECT_EQ(TLattixCaller::instance().callsDone.load(), 3);
    EXPECT_EQ(TLattixCaller::callCount(two.antFak(), two.antLedF2(), two.antLedF3(), two.antLedF4()), 3);
    expectCompleteGroups(two, 6, 0);

    // Three factors: no plot of another level of factor 3 is left empty.
    auto pthree = alphaList(3, 2, 6, 2, 2, 3);
    TParcList& three = *pthree;
    three.makeDesign();
    EXPECT_EQ(three.antParc(), 6 * 2 * 2 * 2);
    // One call per combination of the levels of factors 2 and 3: the wait the wizard announces.
    EXPECT_EQ(TLattixCaller::instance().callsDone.load(), 4);
    EXPECT_EQ(TLattixCaller::callCount(three.antFak(), three.antLedF2(), three.antLedF3(), three.antLedF4()), 4);
    expectCompleteGroups(three, 6, 0);
}

TEST_F(LattixCaller, AStoredSeedGivesTheSameDesignAndAClockSeedIsKeptPositive)
{
    // A clock value with the sign bit set would be a negative seed, never reused.
    TDesignRandom::setClock([] { return 0x80000005u; });
    auto pa = alphaList(1, 2, 6, 0, 0, 3);
    TParcList& a = *pa;
    a.makeDesign();
    EXPECT_EQ(a.randomStart(), 5);
    auto pb = alphaList(1, 2, 6, 0, 0, 3);
    TParcList& b = *pb;
    b.setRandomStart(a.randomStart());
    b.makeDesign();
    ASSERT_EQ(a.Count(), b.Count());
    for (int i = 0; i < a.Count(); ++i)
        EXPECT_TRUE(a.ParcObj(i).sameLevels(b.ParcObj(i)) && a.ParcObj(i).DelBlok() == b.ParcObj(i).DelBlok()) << i;
}

TEST_F(LattixCaller, RefusesMiniBlocksOf0Or1AndALongLogPath)
{
    for (int k : {0, 1}) {
        auto pl = alphaList(1, 2, 10, 0, 0, k);
        TParcList& l = *pl;
        EXPECT_THROW(l.makeDesign(), EFsDesignError) << k;
        EXPECT_EQ(l.Count(), 0);
    }
    auto pl = alphaList(1, 2, 10, 0, 0, 4);
    TParcList& l = *pl;
    l.setLogfil(QStringLiteral("/tmp/") + QString(200, u'x'));
    try {
        l.makeDesign();
        FAIL() << "a 205-character path was taken";
    } catch (const EFsDesignError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Path for design log file too long!"));
    }
}

TEST_F(LattixCaller, AFailedLibraryCallIsReportedWithItsMessage)
{
    // A single replicate: the library makes no design and says why.
    auto pl = alphaList(1, 1, 6, 0, 0, 3);
    TParcList& l = *pl;
    try {
        l.makeDesign();
        FAIL() << "a design was made";
    } catch (const EFsDesignError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Designbiblioteket kunne ikke danne et design")))
            << e.message().toStdString();
    }
    EXPECT_EQ(l.Count(), 0);
}

const char* g_libraryWord = "";

// The library as it answers when its search ends by time: a sound design, and its word.
int32_t libraryWithAWord(TDesignStruct d, TDesign design, pTDesignResults, char* message)
{
    for (int g = 0; g < d.Replicates; ++g)
        for (int b = 0; b < d.BlocksPerReplicate; ++b)
            for (int k = 0; k < d.BlockSize; ++k) {
                const std::string label = std::to_string(b * d.BlockSize + k + 1); // fits the cell
                std::memcpy(design[0][g][k][b], label.c_str(), label.size() + 1);
            }
    std::snprintf(message, LattixDesignMessageSize, "%s", g_libraryWord);
    return 1;
}

// What the library says of a design it made all the same is kept, once however many
// calls said it, for the person to read; "Optimum found" and silence are kept as nothing.
TEST_F(LattixCaller, TheLibrarysWordOnADesignItMadeIsKept)
{
    const char* unscored = "The time limit ran out before the design was scored: its efficiency is not known\n";
    const struct {
        const char* said;
        QStringList kept;
    } cases[] = {
        {unscored,
         {QStringLiteral("The time limit ran out before the design was scored: its efficiency is not known")}},
        {"Optimum found\n", {}},
        {"", {}},
        {"Optimum found\nThe efficiency of the cut design was not computed in the time allowed\n",
         {QStringLiteral("The efficiency of the cut design was not computed in the time allowed")}},
    };
    TLattixCaller::setExportForTests(&libraryWithAWord);
    const auto restore = qScopeGuard([] { TLattixCaller::setExportForTests(nullptr); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        g_libraryWord = c.said;
        auto pl = alphaList(2, 2, 6, 3, 0, 3); // three calls, one per level of factor 2
        pl->makeDesign();
        EXPECT_EQ(TLattixCaller::instance().callsDone.load(), 3);
        EXPECT_EQ(TLattixCaller::instance().lastNotices(), c.kept);
        expectCompleteGroups(*pl, 6, 0);
    }
}

} // namespace
