/*
 * Runs the alpha generator through runDesign on records built by alphaRecord and reads the
 * finished blocks back out of the design buffer. The blocks are then checked against an
 * independent inversion (directEfficiency) and against the reported upper bound. Further checks
 * cover that each replicate is complete, that Latinized long columns hold no repeats, and how
 * padded designs are cut. They also cover a zero stage time and the "Optimum found" stop, and
 * compare the search against an exhaustive walk of every two-replicate alpha design of a size.
 */
#include "AlphaGenerator.h"
#include "RunControl.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace lattix;
using namespace lattix::test;

namespace {

// What one run hands back: the return value, the results record, the message text and the design
// as lists of treatments per block.
struct Made {
    int result = 0;
    TDesignResults results{};
    std::string message;
    std::vector<std::vector<int>> blocks; // 0-based treatments per block, padded cells left out
};

// Each run gets its own temporary folder for the log, so runs never share a log file.
Made runAlpha(const TDesignStruct& p, const Clock& clock)
{
    TempDir dir;
    TDesignStruct rec = p;
    setPath(rec.DesignLogFile, dir.file("design.log"));
    // Only randomisation index 0 is read back below, so one randomisation with RandomisedDesign
    // off is all the buffer needs.
    rec.RandomisedDesign = 0;
    rec.NumberOfRandomisations = 1;
    // One randomisation, Replicates × BlockSize × BlocksPerReplicate cells, with the same last
    // argument 6 as every buffer in these tests.
    DesignBuffer buf(1, rec.Replicates, rec.BlockSize, rec.BlocksPerReplicate, 6);
    RunContext ctx(clock, nullptr);
    Made m;
    char msg[LattixDesignMessageSize];
    m.result = runDesign(ctx, rec, buf.get(), &m.results, msg);
    m.message = msg;
    // Blocks are appended replicate by replicate, so block k of replicate i sits at index i *
    // BlocksPerReplicate + k.
    for (int i = 0; i < rec.Replicates; ++i)
        for (int k = 0; k < rec.BlocksPerReplicate; ++k) {
            std::vector<int> b;
            for (int j = 0; j < rec.BlockSize; ++j) {
                const std::string c = buf.cell(0, i, j, k);
                // Cells hold 1-based treatment numbers; atoi minus one gives the 0-based index. An
                // empty cell is a padded plot and is skipped, so blocks of a padded design come
                // out shorter.
                if (!c.empty()) b.push_back(std::atoi(c.c_str()) - 1);
            }
            m.blocks.push_back(b);
        }
    return m;
}

// One design size: v treatments, block size k, r replicates, and whether the design is Latinized.
struct Size {
    int v, k, r;
    bool latin;
};

} // namespace

TEST(AlphaGenerator, EfficiencyAgreesWithDirectInversionAndStaysBelowBound)
{
    const Size sizes[] = {{9, 3, 2, false},  {24, 4, 2, false}, {24, 4, 3, false}, {30, 5, 3, true},
                          {20, 4, 4, false}, {36, 6, 3, true},  {35, 5, 2, true},  {48, 6, 3, false},
                          {10, 4, 2, false}, {22, 5, 3, false}, {12, 3, 4, true}};
    for (const Size& s : sizes) {
        SCOPED_TRACE(::testing::Message() << "v=" << s.v << " k=" << s.k << " r=" << s.r << " latin=" << s.latin);
        FakeClock clock(2000);
        // The last argument of alphaRecord is the stage time, 0.05 here.
        const Made m = runAlpha(alphaRecord(s.v, s.k, s.r, s.latin, 0.05), clock);
        ASSERT_EQ(m.result, 1) << m.message;
        // directEfficiency scores the blocks as read back, independently of the generator, so this
        // checks the generator's own efficiency arithmetic to 1e-7.
        const double direct = directEfficiency(s.v, s.r, m.blocks);
        EXPECT_NEAR(m.results.Efficiency[0], direct, 1e-7);
        EXPECT_LE(m.results.Efficiency[0], m.results.UpperBoundForEfficiency[0] + 1e-7);
        // Every replicate holds every real treatment once.
        for (int i = 0; i < s.r; ++i) {
            std::multiset<int> seen;
            // Blocks per replicate is v / k rounded up; for v = 10, k = 4 that is (10 + 3) / 4 =
            // 3, and two cells per replicate are padding.
            for (int b = 0; b < (s.v + s.k - 1) / s.k; ++b)
                for (int t : m.blocks[i * ((s.v + s.k - 1) / s.k) + b])
                    seen.insert(t);
            EXPECT_EQ(seen.size(), static_cast<size_t>(s.v));
            // The multiset size counts plots and the set size counts distinct treatments; both
            // equal v only when each treatment appears exactly once.
            EXPECT_EQ(std::set<int>(seen.begin(), seen.end()).size(), static_cast<size_t>(s.v));
        }
    }
}

TEST(AlphaGenerator, LatinizedDesignsRepeatNoTreatmentInALongColumn)
{
    for (const Size& s : {Size{30, 5, 3, true}, Size{48, 6, 2, true}, Size{36, 4, 4, true}}) {
        SCOPED_TRACE(::testing::Message() << "v=" << s.v << " k=" << s.k << " r=" << s.r);
        FakeClock clock(500);
        const Made m = runAlpha(alphaRecord(s.v, s.k, s.r, true, 0.05), clock);
        ASSERT_EQ(m.result, 1) << m.message;
        // Every size here divides exactly, so b = v / k blocks per replicate and column col is
        // block col of each replicate.
        const int b = s.v / s.k;
        for (int col = 0; col < b; ++col) {
            std::set<int> seen;
            for (int i = 0; i < s.r; ++i)
                for (int t : m.blocks[i * b + col])
                    EXPECT_TRUE(seen.insert(t).second) << "treatment " << t + 1 << " twice in column " << col + 1;
        }
    }
}

TEST(AlphaGenerator, PaddedDesignIsCutAndScoredOnItsRealTreatments)
{
    FakeClock clock(500);
    // 10 treatments in blocks of 4: 3 blocks of 4 cells per replicate, 12 cells each, of which 10
    // hold treatments.
    const Made m = runAlpha(alphaRecord(10, 4, 2, false, 0.05), clock);
    ASSERT_EQ(m.result, 1) << m.message;
    // Two replicates of three blocks give 6 blocks.
    ASSERT_EQ(m.blocks.size(), 6u);
    int plots = 0;
    for (auto& b : m.blocks)
        plots += static_cast<int>(b.size());
    EXPECT_EQ(plots, 20); // two empty cells per replicate
    // The efficiency reported for a padded design must match an inversion of the cut design with
    // its 10 real treatments.
    EXPECT_NEAR(m.results.Efficiency[0], directEfficiency(10, 2, m.blocks), 1e-7);
    EXPECT_LE(m.results.Efficiency[0], m.results.UpperBoundForEfficiency[0] + 1e-7);
}

TEST(AlphaGenerator, ZeroStageTimeStillStoresTheStart)
{
    FakeClock clock(0);
    // With no stage time and a clock set to 0 the run must still succeed and hand over its start,
    // which is expected to score above 0.5.
    const Made m = runAlpha(alphaRecord(48, 6, 3, false, 0.0), clock);
    ASSERT_EQ(m.result, 1) << m.message;
    EXPECT_GT(m.results.Efficiency[0], 0.5);
}

TEST(AlphaGenerator, OptimumStopsTheSearchWithItsMessage)
{
    FakeClock clock(20000); // the optimum ends the run long before its minute
    const Made m = runAlpha(alphaRecord(25, 5, 2, false, 1.0), clock);
    ASSERT_EQ(m.result, 1);
    EXPECT_EQ(m.message, "Optimum found\n");
    // 25 treatments in blocks of 5 with 2 replicates is a square lattice, whose bound BoundsTest
    // gives as 3/4; reaching it ends the search.
    EXPECT_NEAR(m.results.Efficiency[0], 0.75, 1e-9);
}

TEST(AlphaGenerator, LongColumnGroupsAndContiguousColumnsAreLatinizedPerGroup)
{
    struct Case {
        // c is the number of contiguous columns and groups lists the replicates in each
        // long-column group; r is their sum.
        int v, k, c;
        std::vector<int> groups;
    } cases[] = {{24, 4, 1, {2, 2}}, {24, 4, 1, {3, 1}}, {24, 4, 2, {3}}, {48, 6, 2, {2, 3}}, {20, 4, 1, {4, 3}},
                 {20, 4, 1, {7}},    {12, 4, 1, {4}},    {30, 5, 1, {9}}, {24, 4, 2, {5, 2}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "v=" << c.v << " k=" << c.k << " c=" << c.c << " groups=" << c.groups.size());
        int r = 0;
        for (int g : c.groups)
            r += g;
        TDesignStruct p = alphaRecord(c.v, c.k, r, true, 0.05);
        p.NumberOfContiguousColumns = c.c;
        p.NumberOfLongColumnGroups = static_cast<int>(c.groups.size());
        for (size_t i = 0; i < c.groups.size(); ++i)
            p.LongColumnGroupSizes[i] = c.groups[i];
        FakeClock clock(500);
        const Made m = runAlpha(p, clock);
        ASSERT_EQ(m.result, 1) << m.message;
        EXPECT_NEAR(m.results.Efficiency[0], directEfficiency(c.v, r, m.blocks), 1e-7);
        EXPECT_LE(m.results.Efficiency[0], m.results.UpperBoundForEfficiency[0] + 1e-7);
        // s blocks per replicate split into s / c t-groups of c adjacent blocks each.
        const int s = c.v / c.k;
        int first = 0;
        for (int g : c.groups) {
            // The ceiling of g over the s / c t-groups. For v = 24, k = 4, c = 2: s = 6 and 3
            // t-groups, so a group of 5 replicates allows (5 + 2) / 3 = 2 and a group of 2 allows
            // (2 + 2) / 3 = 1.
            const int most = (g + s / c.c - 1) / (s / c.c); // each class at most this often per position
            for (int q = 0; q < s / c.c; ++q) {
                std::map<int, int> count;
                // Counts every treatment across the c blocks at t-group q in each replicate of the
                // current group.
                for (int i = first; i < first + g; ++i)
                    for (int u = 0; u < c.c; ++u)
                        for (int t : m.blocks[i * s + q * c.c + u])
                            ++count[t];
                for (auto [t, n] : count)
                    EXPECT_LE(n, most) << "treatment " << t + 1 << " in t-group " << q + 1;
            }
            first += g;
        }
    }
}

// With two replicates an alpha design is fixed, up to treatment labels, by the
// multiset of differences between its two rows (a common shift at a position
// and a permutation of positions only relabel treatments). Walking every
// multiset and scoring each developed design by a plain inversion gives the
// best alpha design of a size; the search must find it, and where it stays
// short of the bound the gap is the alpha family's, not the search's.
TEST(AlphaGenerator, TwoReplicateSearchFindsTheBestAlphaDesign)
{
    // boundReachable marks the sizes where some alpha design meets the bound; for the others the
    // best alpha design must stay more than 1e-6 below it.
    struct Case {
        int v, k;
        bool latin;
        bool boundReachable; // by some alpha design
    } cases[] = {{24, 4, false, false}, {40, 4, false, false}, {50, 5, false, false}, {30, 5, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "v=" << c.v << " k=" << c.k << " latin=" << c.latin);
        const int s = c.v / c.k;
        double best = 0;
        // d[p] is the cyclic shift of position p in the second replicate. Starting every shift at
        // 1 for Latinized designs keeps the second replicate from repeating the first at any
        // position.
        std::vector<int> d(c.k, c.latin ? 1 : 0); // Latinized: the replicates differ at every position
        for (;;) {
            std::vector<std::vector<int>> blocks;
            for (int rep = 0; rep < 2; ++rep)
                for (int q = 0; q < s; ++q) {
                    std::vector<int> b;
                    for (int p = 0; p < c.k; ++p)
                        b.push_back(p * s + ((rep ? d[p] : 0) + q) % s);
                    blocks.push_back(b);
                }
            best = std::max(best, directEfficiency(c.v, 2, blocks));
            // Steps d through the non-decreasing sequences in order: find the last entry still
            // below s - 1, raise it and set every later entry to the same value. For k = 2, s = 3
            // this visits 00, 01, 02, 11, 12, 22, each multiset once.
            int i = c.k - 1;
            while (i >= 0 && d[i] == s - 1)
                --i;
            if (i < 0) break;
            const int next = d[i] + 1;
            std::fill(d.begin() + i, d.end(), next);
        }
        FakeClock clock(2000);
        const Made m = runAlpha(alphaRecord(c.v, c.k, 2, c.latin, 0.05), clock);
        ASSERT_EQ(m.result, 1) << m.message;
        const double bound = m.results.UpperBoundForEfficiency[0];
        // The search must find the exhaustive best to 1e-7.
        EXPECT_NEAR(m.results.Efficiency[0], best, 1e-7);
        EXPECT_LE(best, bound + 1e-9);
        if (c.boundReachable)
            EXPECT_LT(bound - best, 1e-7);
        else
            EXPECT_GT(bound - best, 1e-6);
    }
}

// 40 treatments in blocks of 4: no alpha design comes within 1e-5 of the
// bound (best 0.602418163 against 0.602471679), yet a resolvable design
// reaches it, so the bound is sharp and the gap is the alpha family's.
TEST(AlphaGenerator, FortyInBlocksOfFourIsBeyondAlphaDesignsButNotResolvableOnes)
{
    FakeClock alphaClock(2000);
    const Made alpha = runAlpha(alphaRecord(40, 4, 2, false, 0.05), alphaClock);
    ASSERT_EQ(alpha.result, 1) << alpha.message;
    EXPECT_NEAR(alpha.results.Efficiency[0], 0.602418163, 1e-8);
    EXPECT_NEAR(alpha.results.UpperBoundForEfficiency[0], 0.602471679, 1e-8);

    TDesignStruct p = alphaRecord(40, 4, 2, false, 0.05);
    // LATTIX_OTHER sends the same record to the resolvable block search (as the dispatch test in
    // ExportTest shows), which is not limited to alpha designs.
    p.SolutionMethod = LATTIX_OTHER;
    FakeClock otherClock(2000);
    const Made other = runAlpha(p, otherClock);
    ASSERT_EQ(other.result, 1) << other.message;
    EXPECT_NEAR(other.results.Efficiency[0], other.results.UpperBoundForEfficiency[0], 1e-7);
    EXPECT_NEAR(other.results.Efficiency[0], directEfficiency(40, 2, other.blocks), 1e-7);
}
