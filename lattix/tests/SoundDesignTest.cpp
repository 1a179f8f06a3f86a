// No design is handed over as something it is not: a record no design can
// meet is refused in words with nothing written, and a design the time limit
// hands over unscored is connected and Latinized as the record asks, or none
// is handed over. Every design is checked on what the caller received.
#include "Clock.h"
#include "RunControl.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <numeric>
#include <set>

using namespace lattix;
using namespace lattix::test;

namespace {

struct SoundCall {
    int result = 0;
    std::string message, log;
    TDesignResults results{};
    bool logWritten = false;
    // [rep][plot or row][block or column]: 0-based treatment, -1 for an empty cell
    std::vector<std::vector<std::vector<int>>> design;
    bool cellsUntouched = true;
};

// Runs the record under a fake clock, on a design array and results record
// filled beforehand, so that a refusal that writes nothing shows.
SoundCall call(TDesignStruct p, int readsPerSecond = 0, bool randomised = false)
{
    TempDir dir;
    setPath(p.DesignLogFile, dir.file("design.log"));
    p.RandomisedDesign = randomised ? 1 : 0;
    p.NumberOfRandomisations = 1;
    const int reps = p.Resolvable ? p.Replicates : 1;
    const int blocks = p.Resolvable ? (p.NumberTreatments + p.BlockSize - 1) / p.BlockSize : p.BlocksPerReplicate;
    DesignBuffer buf(1, reps, p.BlockSize, blocks, static_cast<size_t>(4 * p.NumberOfFactors + 2), '#');
    const std::vector<char> before = buf.raw();
    FakeClock clock(readsPerSecond);
    RunContext ctx(clock, nullptr);
    SoundCall c;
    std::memset(&c.results, 0x5a, sizeof c.results);
    TDesignResults untouched;
    std::memset(&untouched, 0x5a, sizeof untouched);
    char message[LattixDesignMessageSize];
    c.result = runDesign(ctx, p, buf.get(), &c.results, message);
    c.message = message;
    c.logWritten = std::filesystem::exists(dir.file("design.log"));
    c.log = c.logWritten ? readFile(dir.file("design.log")) : std::string();
    c.cellsUntouched = buf.raw() == before && std::memcmp(&c.results, &untouched, sizeof untouched) == 0;
    if (c.result) {
        c.design.assign(reps, std::vector<std::vector<int>>(p.BlockSize, std::vector<int>(blocks, -1)));
        for (int i = 0; i < reps; ++i)
            for (int j = 0; j < p.BlockSize; ++j)
                for (int l = 0; l < blocks; ++l) {
                    const std::string label = buf.cell(0, i, j, l);
                    c.design[i][j][l] = label.empty() || label[0] == '#' ? -1 : std::stoi(label) - 1;
                }
    }
    return c;
}

TDesignStruct resolvable(int v, int k, int r, int method)
{
    TDesignStruct p = alphaRecord(v, k, r);
    p.SolutionMethod = method;
    p.Stage1Time = 0;
    return p;
}

TDesignStruct latinized(TDesignStruct p, int tc, std::vector<int> groups)
{
    p.Contiguous_by_columns = 1;
    p.NumberOfContiguousColumns = tc;
    p.NumberOfLongColumnGroups = static_cast<int>(groups.size());
    for (size_t g = 0; g < groups.size(); ++g)
        p.LongColumnGroupSizes[g] = groups[g];
    return p;
}

// The blocks (columns) of every replicate.
std::vector<std::vector<int>> blocksOf(const SoundCall& c)
{
    std::vector<std::vector<int>> out;
    for (const auto& rep : c.design)
        for (size_t l = 0; l < rep[0].size(); ++l) {
            out.emplace_back();
            for (const auto& row : rep)
                if (row[l] >= 0) out.back().push_back(row[l]);
        }
    return out;
}

// The treatments joined through shared blocks, by a walk over them.
bool connected(int v, const std::vector<std::vector<int>>& lines)
{
    std::vector<std::vector<int>> linesOf(v);
    for (size_t l = 0; l < lines.size(); ++l)
        for (int t : lines[l])
            linesOf[t].push_back(static_cast<int>(l));
    std::vector<char> reached(v, 0), used(lines.size(), 0);
    std::vector<int> todo{0};
    reached[0] = 1;
    while (!todo.empty()) {
        const int t = todo.back();
        todo.pop_back();
        for (int l : linesOf[t]) {
            if (used[l]) continue;
            used[l] = 1;
            for (int u : lines[l])
                if (!reached[u]) {
                    reached[u] = 1;
                    todo.push_back(u);
                }
        }
    }
    return std::count(reached.begin(), reached.end(), 1) == v;
}

// Latinized by columns: within every long column group, each long column (a
// t-group of blocks across the group's replicates) holds every treatment as
// evenly as its plots allow: n / v or one more times, n its plots of real treatments.
bool latinizedByColumns(const TDesignStruct& p, const SoundCall& c)
{
    const int v = p.NumberTreatments, tc = p.NumberOfContiguousColumns;
    const int s = static_cast<int>(c.design[0][0].size());
    for (int g = 0, first = 0; g < p.NumberOfLongColumnGroups; first += p.LongColumnGroupSizes[g++])
        for (int from = 0; from < s; from += tc) {
            std::vector<int> count(v, 0);
            int n = 0;
            for (int i = first; i < first + p.LongColumnGroupSizes[g]; ++i)
                for (int l = from; l < std::min(s, from + tc); ++l)
                    for (const auto& row : c.design[i])
                        if (row[l] >= 0) {
                            ++count[row[l]];
                            ++n;
                        }
            for (int x : count)
                if (x != n / v && x != n / v + 1) return false;
        }
    return true;
}

// The same over the long rows: long row group j holds the j-th replicate of every
// long column group; a t-group of rows across them.
bool latinizedByRows(const TDesignStruct& p, const SoundCall& c)
{
    const int v = p.NumberTreatments, tr = p.NumberOfContiguousRows, k = p.BlockSize;
    std::map<int, std::vector<int>> longRows;
    for (int g = 0, first = 0; g < p.NumberOfLongColumnGroups; first += p.LongColumnGroupSizes[g++])
        for (int j = 0; j < p.LongColumnGroupSizes[g]; ++j)
            longRows[j].push_back(first + j);
    for (const auto& [j, reps] : longRows)
        for (int from = 0; from < k; from += tr) {
            std::vector<int> count(v, 0);
            int n = 0;
            for (int i : reps)
                for (int row = from; row < std::min(k, from + tr); ++row)
                    for (int t : c.design[i][row]) {
                        ++count[t];
                        ++n;
                    }
            for (int x : count)
                if (x != n / v && x != n / v + 1) return false;
        }
    return true;
}

} // namespace

// v r / k blocks is no whole number: no block design exists, and neither the
// cyclic generator nor the row-column search after it makes one.
TEST(SoundDesign, ImpossibleCyclicRecordsAreRefusedWithNothingWritten)
{
    struct Case {
        int v, k, r, b;
    };
    const Case cases[] = {
        {7, 3, 2, 4},  // dual (r < k): 14 / 3 blocks
        {7, 3, 2, 5},  //
        {7, 3, 4, 10}, // r mod k cannot be covered by partial blocks either
        {8, 3, 2, 5},  // dual, v even
        {10, 4, 3, 8}, // dual, 30 / 4
        {5, 2, 3, 8},  // full blocks, 15 / 2
        {11, 4, 6, 17},
    };
    for (const Case& x : cases)
        for (const bool rowColumn : {false, true}) {
            SCOPED_TRACE(std::to_string(x.v) + "/" + std::to_string(x.k) + " r " + std::to_string(x.r) + " b " +
                         std::to_string(x.b) + (rowColumn ? ", two-stage row-column" : ", block"));
            TDesignStruct p = alphaRecord(x.v, x.k, 1);
            p.Resolvable = LATTIX_NO;
            p.SolutionMethod = LATTIX_CYCLIC;
            p.Replications = x.r;
            p.BlocksPerReplicate = x.b;
            p.Stage1Time = p.Stage2Time = 0.01;
            if (rowColumn) {
                p.DesignType = LATTIX_ROWCOL;
                p.TwoStage = 1;
            }
            const SoundCall c = call(p, 100);
            EXPECT_EQ(c.result, 0);
            EXPECT_EQ(c.message.rfind("No cyclic design exists\n", 0), 0u) << c.message;
            EXPECT_TRUE(c.cellsUntouched) << "a refused call writes no cell and no result";
            EXPECT_FALSE(c.logWritten);
        }
}

// A Latinized search whose time ends before it recorded a design hands over one
// Latinized by construction only when it is connected and Latinized; two
// replicates over two long columns have no connected Latinized design at all and
// are refused in words.
TEST(SoundDesign, LatinizedRecordsEndedAtOnceHandOverSoundDesignsOrNone)
{
    struct Case {
        const char* name;
        TDesignStruct p;
        bool refused; // no such design exists
    };
    const int other = LATTIX_OTHER, alpha = LATTIX_ALPHA;
    const Case cases[] = {
        {"12/3/4 r 3 by 1", latinized(resolvable(12, 3, 3, other), 1, {3}), false},
        {"8/2/4 r 2 by 2", latinized(resolvable(8, 2, 2, other), 2, {2}), true},
        {"8/2/4 r 2 by 2, alpha", latinized(resolvable(8, 2, 2, alpha), 2, {2}), true},
        {"8/4/2 r 2 by 1", latinized(resolvable(8, 4, 2, other), 1, {2}), true},
        {"7 in blocks of 4 (3 + 4), r 2 by 1, padded", latinized(resolvable(7, 4, 2, other), 1, {2}), true},
        {"10 in blocks of 4 (3 + 3 + 4), r 2 by 1, padded", latinized(resolvable(10, 4, 2, other), 1, {2}), false},
        {"40/5/8 r 4 by 2", latinized(resolvable(40, 5, 4, other), 2, {4}), false},
        {"20/4/5 r 3 by 1", latinized(resolvable(20, 4, 3, other), 1, {3}), false},
        {"24/4/6 r 4 by 1", latinized(resolvable(24, 4, 4, other), 1, {4}), false},
        {"24/4/6 r 3 by 2", latinized(resolvable(24, 4, 3, other), 2, {3}), false},
        {"30/5/6 r 4 by 2, groups 2 + 2", latinized(resolvable(30, 5, 4, other), 2, {2, 2}), false},
        {"36/6/6 r 3 by 3, groups 2 + 1", latinized(resolvable(36, 6, 3, other), 3, {2, 1}), false},
        {"16/4/4 r 4 by 1", latinized(resolvable(16, 4, 4, other), 1, {4}), false},
        {"12/3/4 r 3 by 1, alpha", latinized(resolvable(12, 3, 3, alpha), 1, {3}), false},
    };
    for (const Case& x : cases)
        for (const int readsPerSecond : {0, 1, 3}) {
            SCOPED_TRACE(std::string(x.name) + ", clock " + std::to_string(readsPerSecond));
            const SoundCall c = call(x.p, readsPerSecond);
            if (x.refused) {
                EXPECT_EQ(c.result, 0);
                EXPECT_EQ(c.message.rfind("No connected design is Latinized by columns", 0), 0u) << c.message;
                EXPECT_TRUE(c.cellsUntouched);
                continue;
            }
            if (c.result == 0) {
                EXPECT_NE(c.message.find("time"), std::string::npos) << c.message;
                EXPECT_FALSE(c.logWritten);
                continue;
            }
            EXPECT_TRUE(connected(x.p.NumberTreatments, blocksOf(c))) << c.message;
            EXPECT_TRUE(latinizedByColumns(x.p, c)) << c.message;
            EXPECT_GT(directEfficiency(x.p.NumberTreatments, x.p.Replicates, blocksOf(c)), 0.0);
        }
}

// The two-stage resolvable row-column design Latinized by rows: a second stage
// ended at once stands on the first stage's design only when that is balanced
// over the long rows too.
TEST(SoundDesign, TwoStageRowColumnLatinizedByRowsIsBalancedOrNotMade)
{
    struct Case {
        int v, k, s, r;
        double minutes1, minutes2;
        int readsPerSecond;
    };
    const Case cases[] = {
        {12, 3, 4, 4, 1.0 / 60, 0, 50},
        {12, 3, 4, 4, 1.0 / 60, 0, 0},
        {400, 20, 20, 4, 2.0 / 60, 0.01 / 60, 20},
    };
    for (const Case& x : cases) {
        SCOPED_TRACE(std::to_string(x.v) + " in " + std::to_string(x.k) + " x " + std::to_string(x.s) + " r " +
                     std::to_string(x.r));
        TDesignStruct p = latinized(alphaRecord(x.v, x.k, x.r), 1, {2, 2});
        p.DesignType = LATTIX_ROWCOL;
        p.SolutionMethod = LATTIX_OTHER;
        p.Contiguous_by_rows = 1;
        p.TwoStage = 1;
        p.Stage1Time = x.minutes1;
        p.Stage2Time = x.minutes2;
        const SoundCall c = call(p, x.readsPerSecond);
        if (c.result == 0) {
            EXPECT_EQ(
                c.message.rfind("No design balanced over the long columns and rows was found in the time allowed\n", 0),
                0u)
                << c.message;
            EXPECT_FALSE(c.logWritten);
            continue;
        }
        EXPECT_TRUE(latinizedByColumns(p, c));
        EXPECT_TRUE(latinizedByRows(p, c));
    }
}

// Rows Latinized over the long row groups that long column groups make, the
// columns not Latinized: the groups are taken as given (not folded into one), the
// design is balanced over the long rows, and a randomized copy stays so (equal
// groups, so the long rows are the same places whatever order the groups take).
TEST(SoundDesign, RowsLatinizedOverLongColumnGroupsAloneStayBalanced)
{
    for (const int twoStage : {0, 1})
        for (const bool randomised : {false, true})
            for (const int seed : {3, 444}) {
                SCOPED_TRACE(std::string(twoStage ? "two" : "one") + " stage" + (randomised ? ", randomised" : "") +
                             ", seed " + std::to_string(seed));
                TDesignStruct p = alphaRecord(12, 3, 4);
                p.DesignType = LATTIX_ROWCOL;
                p.SolutionMethod = LATTIX_OTHER;
                p.TwoStage = twoStage;
                p.Contiguous_by_rows = 1;
                p.NumberOfLongColumnGroups = 2;
                p.LongColumnGroupSizes[0] = 2;
                p.LongColumnGroupSizes[1] = 2;
                p.SeedNumber = seed;
                p.Stage1Time = p.Stage2Time = 1.0 / 60;
                const SoundCall c = call(p, 2000, randomised);
                ASSERT_EQ(c.result, 1) << c.message;
                EXPECT_TRUE(latinizedByRows(p, c));
                EXPECT_NE(c.log.find("Number of long row groups = 2"), std::string::npos);
            }
    // Refused at once, the message names the rows alone.
    TDesignStruct p = alphaRecord(12, 3, 4);
    p.DesignType = LATTIX_ROWCOL;
    p.SolutionMethod = LATTIX_OTHER;
    p.Contiguous_by_rows = 1;
    p.NumberOfLongColumnGroups = 2;
    p.LongColumnGroupSizes[0] = 2;
    p.LongColumnGroupSizes[1] = 2;
    p.Stage1Time = 0;
    const SoundCall c = call(p, 0);
    if (c.result == 0)
        EXPECT_EQ(c.message.rfind("No design balanced over the long rows was found in the time allowed\n", 0), 0u)
            << c.message;
    else
        EXPECT_TRUE(latinizedByRows(p, c));
}

// Ten treatments in blocks of four pad to twelve, but only the ten are counted:
// the long columns hold ten real plots each, so a design Latinized by columns
// holds every treatment once in each (a sum of squares of 30), and the listing
// calls a design Latinized only when it is.
TEST(SoundDesign, PaddedDesignLatinizedByColumnsSpreadsItsRealTreatments)
{
    for (const int seed : {1, 5, 11})
        for (const double seconds : {1.0, 4.0}) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(seconds) + " s");
            TDesignStruct p = latinized(resolvable(10, 4, 3, LATTIX_OTHER), 1, {3});
            p.SeedNumber = seed;
            p.Stage1Time = seconds / 60;
            const SoundCall c = call(p, 2000);
            if (c.result == 0) {
                EXPECT_EQ(c.message.rfind("No design balanced over the long columns", 0), 0u) << c.message;
                continue;
            }
            EXPECT_TRUE(latinizedByColumns(p, c));
            int squares = 0;
            for (int l = 0; l < 3; ++l) {
                std::vector<int> count(10, 0);
                for (const auto& rep : c.design)
                    for (const auto& row : rep)
                        if (row[l] >= 0) ++count[row[l]];
                for (int x : count)
                    squares += x * x;
            }
            EXPECT_EQ(squares, 30);
            EXPECT_NE(c.log.find("\nLatinized\n"), std::string::npos);
        }
}

// The spatial stages: an EV decay factor that is no decay (weights that change
// sign or grow with the distance, whose efficiencies pass 1) is refused in words
// before anything runs; a spatial stage that ends before it has a design of its
// own leaves the earlier stages' efficiencies as they were and says its own is
// not known.
TEST(SoundDesign, SpatialStagesRefuseABadDecayAndKeepTheEarlierEfficiencies)
{
    TDesignStruct block = alphaRecord(12, 4, 2);
    block.Spatial = 1;
    block.SpatialType = LATTIX_EV_WEIGHTS;
    TDesignStruct rowColumn = alphaRecord(12, 3, 2);
    rowColumn.DesignType = LATTIX_ROWCOL;
    rowColumn.SolutionMethod = LATTIX_OTHER;
    rowColumn.Spatial = 1;
    rowColumn.SpatialType = LATTIX_EV_WEIGHTS;
    for (TDesignStruct p : {block, rowColumn})
        for (const double decay : {-0.5, 0.0, -2.0, 1.5, std::nan("")}) {
            SCOPED_TRACE(std::string(p.DesignType == LATTIX_ROWCOL ? "row-column" : "block") + ", decay " +
                         std::to_string(decay));
            p.SpatialDecayFactor = decay;
            const SoundCall c = call(p, 100);
            EXPECT_EQ(c.result, 0);
            EXPECT_EQ(c.message, "The decay factor of the EV weights must be above 0 and at most 1\n");
            EXPECT_TRUE(c.cellsUntouched);
        }

    // A decay so small that the weights leave nothing to estimate: the spatial
    // stage never starts, and its time ends with the row-column design standing.
    TDesignStruct p = rowColumn;
    p.Stage1Time = 2.0 / 60;
    p.SpatialTime = 1.0 / 60;
    p.SpatialDecayFactor = 1e-12;
    TDesignStruct plain = p;
    plain.Spatial = 0;
    const SoundCall spatial = call(p, 50), alone = call(plain, 50);
    ASSERT_EQ(alone.result, 1) << alone.message;
    ASSERT_EQ(spatial.result, 1) << spatial.message;
    EXPECT_EQ(spatial.message, kUnscored);
    for (int i = 0; i < 3; ++i) {
        EXPECT_GT(spatial.results.Efficiency[i], 0.0) << i;
        EXPECT_EQ(spatial.results.Efficiency[i], alone.results.Efficiency[i]) << i;
    }
    EXPECT_EQ(spatial.results.Efficiency[3], 0.0);
    EXPECT_NE(spatial.log.find("\n    Spatial      unscored  ("), std::string::npos) << spatial.log;
    EXPECT_EQ(spatial.log.find("\n    Row-Column   unscored"), std::string::npos);
}
