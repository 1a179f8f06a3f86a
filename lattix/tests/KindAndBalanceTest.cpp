// What a call hands over is what it says it is: a Latinized design reaches its
// least sum over the long columns, a design called optimal has its nested groups
// spread, a record is checked for the fields its kind reads, and the stages keep
// their bounds, starts, orders and progress lines. Every design is checked by
// counting what the caller received, not by asking the library.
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

struct Result {
    int made = 0;
    std::string message, log, progress;
    TDesignResults results{};
    std::vector<std::vector<std::vector<int>>> design; // [rep][plot][block], -1 empty
};

Result call(TDesignStruct p, const Clock& clock)
{
    TempDir dir;
    setPath(p.DesignLogFile, dir.file("design.log"));
    p.RandomisedDesign = 0;
    p.NumberOfRandomisations = 1;
    const int reps = p.Resolvable ? p.Replicates : 1;
    const int blocks = p.Resolvable ? (p.NumberTreatments + p.BlockSize - 1) / p.BlockSize : p.BlocksPerReplicate;
    DesignBuffer buf(1, reps, p.BlockSize, blocks, static_cast<size_t>(4 * p.NumberOfFactors + 2));
    std::FILE* progress = std::tmpfile();
    RunContext ctx(clock, progress);
    Result o;
    char message[LattixDesignMessageSize];
    o.made = runDesign(ctx, p, buf.get(), &o.results, message);
    o.message = message;
    o.log = readFile(dir.file("design.log"));
    if (progress) {
        std::rewind(progress);
        char line[256];
        while (std::fgets(line, sizeof line, progress))
            o.progress += line;
        std::fclose(progress);
    }
    if (o.made && !p.Factorial) {
        o.design.assign(reps, std::vector<std::vector<int>>(p.BlockSize, std::vector<int>(blocks, -1)));
        for (int i = 0; i < reps; ++i)
            for (int j = 0; j < p.BlockSize; ++j)
                for (int l = 0; l < blocks; ++l) {
                    const std::string c = buf.cell(0, i, j, l);
                    o.design[i][j][l] = c.empty() ? -1 : std::atoi(c.c_str()) - 1;
                }
    }
    return o;
}

// Sum over the long columns (c = 1: one block position over the replicates of
// the group) of the squared treatment counts, and its least value: each
// treatment lies r times over s long columns, as evenly as it can.
long long latinMeasure(const Result& o)
{
    long long sum = 0;
    const int s = static_cast<int>(o.design[0][0].size());
    for (int j = 0; j < s; ++j) {
        std::map<int, long long> count;
        for (const auto& rep : o.design)
            for (const auto& row : rep)
                if (row[j] >= 0) ++count[row[j]];
        for (auto [t, n] : count)
            sum += n * n;
    }
    return sum;
}

long long spreadLeast(long long items, long long cells)
{
    const long long q = items / cells, e = items % cells;
    return e * (q + 1) * (q + 1) + (cells - e) * q * q;
}

// Sum over the blocks (columns of a row-column design) of n (n + 1) / 2, n the
// plots of one nested group in the block.
long long nestedMeasure(const Result& o, const std::vector<int>& groups)
{
    std::vector<int> groupOf;
    for (size_t g = 0; g < groups.size(); ++g)
        groupOf.insert(groupOf.end(), groups[g], static_cast<int>(g));
    long long sum = 0;
    for (const auto& rep : o.design)
        for (size_t j = 0; j < rep[0].size(); ++j) {
            std::vector<long long> n(groups.size(), 0);
            for (const auto& row : rep)
                ++n[groupOf[row[j]]];
            for (long long x : n)
                sum += x * (x + 1) / 2;
        }
    return sum;
}

TDesignStruct nestedBlockRecord(int v, int k, int b, int r, const std::vector<int>& groups, int seed)
{
    TDesignStruct p = alphaRecord(v, k, r);
    p.Resolvable = LATTIX_NO;
    p.BlocksPerReplicate = b;
    p.Replicates = 1;
    p.Replications = r;
    p.SolutionMethod = LATTIX_OTHER;
    p.Nested = 1;
    p.NumberOfNestedGroups = static_cast<int>(groups.size());
    for (size_t g = 0; g < groups.size(); ++g)
        p.NestedGroupSizes[g] = groups[g];
    p.SeedNumber = seed;
    p.Stage1Time = 0.05;
    return p;
}

bool connected(const Result& o, int v)
{
    std::vector<int> parent(v);
    std::iota(parent.begin(), parent.end(), 0);
    auto root = [&](int t) {
        while (parent[t] != t)
            t = parent[t] = parent[parent[t]];
        return t;
    };
    for (const auto& rep : o.design)
        for (size_t j = 0; j < rep[0].size(); ++j)
            for (const auto& row : rep)
                parent[root(row[j])] = root(rep[0][j]);
    for (int t = 1; t < v; ++t)
        if (root(t) != root(0)) return false;
    return true;
}

} // namespace

// More replicates than blocks per replicate, blocks no larger than that: every
// design a call returns as Latinized holds each treatment as evenly over the long
// columns as r and s allow, whether the time ends early or the search runs long.
TEST(KindAndBalance, LatinizedAlphaDesignsReachTheirLatinMinimum)
{
    struct Size {
        int v, k, r;
    } sizes[] = {{9, 3, 4}, {25, 5, 6}, {18, 3, 7}};
    struct Time {
        double minutes;
        int readsPerSecond; // of the replaced clock
    } times[] = {{0.001, 1}, {0.001, 7}, {0.001, 200}, {0.5, 40}};
    for (const Size& z : sizes)
        for (const Time& t : times)
            for (int seed = 1; seed <= 5; ++seed) {
                SCOPED_TRACE(::testing::Message() << z.v << "/" << z.k << " r " << z.r << " minutes " << t.minutes
                                                  << " reads/s " << t.readsPerSecond << " seed " << seed);
                TDesignStruct p = alphaRecord(z.v, z.k, z.r, true, t.minutes);
                p.SeedNumber = seed;
                FakeClock clock(t.readsPerSecond);
                const Result o = call(p, clock);
                ASSERT_EQ(o.made, 1) << o.message;
                const int s = z.v / z.k;
                EXPECT_EQ(latinMeasure(o), z.v * spreadLeast(z.r, s));
                EXPECT_NE(o.log.find("\nLatinized\n"), std::string::npos);
            }
}

// Nested groups of two in 6/3/4 and of five in 10/4/5: a design is called optimal
// only when no block holds more plots of a group than it must; two-stage
// row-column designs take the block stage's blocks as their columns.
TEST(KindAndBalance, OptimalNestedDesignsSpreadTheirGroups)
{
    struct Case {
        int v, k, b, r;
        std::vector<int> groups;
        long long least;
    } cases[] = {{6, 3, 4, 2, {2, 2, 2}, 12}, {10, 4, 5, 2, {5, 5}, 30}};
    for (const Case& c : cases)
        for (bool rowColumn : {false, true})
            for (int seed = 1; seed <= 10; ++seed) {
                SCOPED_TRACE(::testing::Message() << c.v << "/" << c.k << "/" << c.b << " seed " << seed
                                                  << (rowColumn ? " row-column" : ""));
                TDesignStruct p = nestedBlockRecord(c.v, c.k, c.b, c.r, c.groups, seed);
                if (rowColumn) {
                    p.DesignType = LATTIX_ROWCOL;
                    p.TwoStage = 1;
                    p.Stage2Time = 0.01;
                }
                FakeClock clock(2000);
                const Result o = call(p, clock);
                ASSERT_EQ(o.made, 1) << o.message;
                if (!rowColumn && o.message.rfind("Optimum found", 0) == 0) {
                    EXPECT_NEAR(o.results.Efficiency[0], o.results.UpperBoundForEfficiency[0], 1e-7);
                }
                // The search reaches the spread layout at the bound in its time.
                EXPECT_EQ(nestedMeasure(o, c.groups), c.least) << o.message;
            }
}

// At stage time 0 a start whose blocks do not join every treatment is repaired
// before the time is read: seven treatments in seven blocks of two.
TEST(KindAndBalance, ADisconnectedStartIsRepairedAtStageTimeZero)
{
    for (int seed = 1; seed <= 10; ++seed) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        TDesignStruct p = nestedBlockRecord(7, 2, 7, 2, {7}, seed);
        p.Nested = 0;
        p.Stage1Time = 0;
        FakeClock clock(0);
        const Result o = call(p, clock);
        ASSERT_EQ(o.made, 1) << o.message;
        EXPECT_TRUE(connected(o, 7));
        std::vector<std::vector<int>> blocks;
        for (size_t j = 0; j < o.design[0][0].size(); ++j)
            blocks.push_back({o.design[0][0][j], o.design[0][1][j]});
        EXPECT_NEAR(o.results.Efficiency[0], directEfficiency(7, 2, blocks), 1e-7);
    }
}

// The spatial row-column bound depends on the weights only: it is stored before
// the stage builds anything, so a stage whose time ends in the build lists it.
TEST(KindAndBalance, SpatialRowColumnBoundIsStoredAtEveryStageTime)
{
    const int k = 30, s = 30, v = k * s;
    // EV weights with decay 0.5: W[i][j] = d^|i-j| / c off the diagonal, the
    // diagonal makes each row sum to 1 (W[0][0] = 1 / c).
    auto trace = [](int n) {
        double c = 0;
        for (int j = 0; j < n; ++j)
            c += std::pow(0.5, j);
        double tr = 1.0 / c;
        for (int i = 1; i < n; ++i) {
            double off = 0;
            for (int j = 0; j < n; ++j)
                if (j != i) off += std::pow(0.5, std::abs(i - j)) / c;
            tr += 1 - off;
        }
        return tr;
    };
    const double bound = std::min(1.0, v * (k * s - trace(k) * trace(s)) / (k * s * (v - 1.0)));
    for (int readsPerSecond : {0, 1, 2, 5}) {
        SCOPED_TRACE(::testing::Message() << "reads per second " << readsPerSecond);
        TDesignStruct p = alphaRecord(v, k, 2, false, 0.0);
        p.DesignType = LATTIX_ROWCOL;
        p.SolutionMethod = LATTIX_OTHER;
        p.Spatial = 1;
        p.SpatialType = LATTIX_EV_WEIGHTS;
        p.SpatialDecayFactor = 0.5;
        p.SpatialTime = readsPerSecond == 0 ? 0.0 : 0.001;
        FakeClock clock(readsPerSecond);
        const Result o = call(p, clock);
        ASSERT_EQ(o.made, 1) << o.message;
        EXPECT_NEAR(o.results.UpperBoundForEfficiency[3], bound, 1e-9);
        EXPECT_EQ(o.log.find("Spatial unscored (0.000000)"), std::string::npos) << o.log.substr(0, 2000);
    }
}

// A record is checked for what its kind reads: a one-stage record's second-stage
// and spatial times, a record that is not Latinized its long column groups, a
// record that is not nested its nested groups.
TEST(KindAndBalance, RecordsAreCheckedForTheFieldsTheirKindReads)
{
    struct Case {
        const char* name;
        void (*change)(TDesignStruct&);
        bool made;
        const char* message;
    } cases[] = {
        {"one stage, second-stage time negative", [](TDesignStruct& p) { p.Stage2Time = -1; }, true, ""},
        {"one stage, second-stage time not finite", [](TDesignStruct& p) { p.Stage2Time = std::nan(""); }, true, ""},
        {"no spatial stage, spatial time negative", [](TDesignStruct& p) { p.SpatialTime = -0.5; }, true, ""},
        {"no spatial stage, spatial time infinite", [](TDesignStruct& p) { p.SpatialTime = INFINITY; }, true, ""},
        {"not Latinized, no long column groups", [](TDesignStruct& p) { p.NumberOfLongColumnGroups = 0; }, true, ""},
        {"not nested, groups 6 and 6",
         [](TDesignStruct& p) {
             p.NumberOfNestedGroups = 2;
             p.NestedGroupSizes[0] = 6;
             p.NestedGroupSizes[1] = 6;
         },
         true, ""},
        {"first-stage time negative", [](TDesignStruct& p) { p.Stage1Time = -1; }, false,
         "Stage times must be finite and not negative"},
        {"spatial stage, spatial time negative",
         [](TDesignStruct& p) {
             p.Spatial = 1;
             p.SpatialTime = -1;
         },
         false, "Stage times must be finite and not negative"},
        {"two stages, second-stage time negative",
         [](TDesignStruct& p) {
             p.DesignType = LATTIX_ROWCOL;
             p.TwoStage = 1;
             p.Stage2Time = -1;
         },
         false, "Stage times must be finite and not negative"},
        {"Latinized, no long column groups",
         [](TDesignStruct& p) {
             p.Contiguous_by_columns = 1;
             p.NumberOfLongColumnGroups = 0;
         },
         false, "Number of long column groups must be between 1 and 100"},
        {"nested, groups 6 and 5",
         [](TDesignStruct& p) {
             p.Nested = 1;
             p.NumberOfNestedGroups = 2;
             p.NestedGroupSizes[0] = 6;
             p.NestedGroupSizes[1] = 5;
         },
         false, "Nested group sizes must add up to the number of treatments"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDesignStruct p = alphaRecord(12, 3, 2, false, 0.01);
        c.change(p);
        FakeClock clock(400);
        const Result o = call(p, clock);
        EXPECT_EQ(o.made, c.made ? 1 : 0) << o.message;
        if (!c.made) {
            EXPECT_EQ(o.message.rfind(c.message, 0), 0u) << o.message;
        } else {
            EXPECT_EQ(o.log.find("Number of nested groups"), std::string::npos);
        }
    }
}

// The padded general search has no spatial stage: a record that asks for one is
// refused in words, not listed with a spatial efficiency no stage computed.
TEST(KindAndBalance, PaddedGeneralSearchWithASpatialStageIsRefused)
{
    TDesignStruct p = alphaRecord(10, 4, 2, false, 0.01);
    p.SolutionMethod = LATTIX_OTHER;
    p.Spatial = 1;
    p.SpatialType = LATTIX_EV_WEIGHTS;
    FakeClock clock(400);
    const Result o = call(p, clock);
    EXPECT_EQ(o.made, 0);
    EXPECT_EQ(o.message.rfind("The spatial stage does not take padded designs of the general search", 0), 0u)
        << o.message;
    p.Spatial = 0;
    FakeClock again(400);
    EXPECT_EQ(call(p, again).made, 1);
}

// Twelve treatments in blocks of four, six replications: one partial initial
// block (two base elements, period 6: {x, y, x + 6, y + 6}) and one full block.
// The partial block is kept, drawn and developed first.
TEST(KindAndBalance, CyclicDesignsDevelopThePartialInitialBlocksFirst)
{
    for (int seed = 1; seed <= 5; ++seed) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        TDesignStruct p = nestedBlockRecord(12, 4, 18, 6, {12}, seed);
        p.Nested = 0;
        p.SolutionMethod = LATTIX_CYCLIC;
        FakeClock clock(400);
        const Result o = call(p, clock);
        ASSERT_EQ(o.made, 1) << o.message;
        auto block = [&](int j) {
            std::set<int> b;
            for (int pos = 0; pos < 4; ++pos)
                b.insert(o.design[0][pos][j]);
            return b;
        };
        auto shifted = [](const std::set<int>& b, int by) {
            std::set<int> out;
            for (int t : b)
                out.insert((t + by) % 12);
            return out;
        };
        for (int j = 0; j < 6; ++j) {
            EXPECT_EQ(block(j), shifted(block(j), 6)) << "block " << j + 1;
            EXPECT_EQ(block(j), shifted(block(0), j)) << "block " << j + 1;
        }
        for (int j = 6; j < 18; ++j)
            EXPECT_EQ(block(j), shifted(block(6), j - 6)) << "block " << j + 1;
    }
}

// A padded alpha design that reaches the bound of its padded size ends its search
// as every alpha design does: the message says the optimum was found, and the
// listing still reports the cut.
TEST(KindAndBalance, CutAlphaDesignsAtTheirBoundSayOptimumFound)
{
    for (int seed = 1; seed <= 5; ++seed) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        TDesignStruct p = alphaRecord(13, 3, 2, false, 0.05);
        p.SeedNumber = seed;
        FakeClock clock(2000);
        const Result o = call(p, clock);
        ASSERT_EQ(o.made, 1) << o.message;
        EXPECT_EQ(o.message, "Optimum found\n");
        EXPECT_NE(o.log.find("then cut"), std::string::npos);
    }
}

// The progress line of the exchange factorial searches shows the efficiency and
// the bound sum B = sum of w / UB over the main effects, as the alpha member does.
TEST(KindAndBalance, FactorialProgressLinesShowTheBoundSum)
{
    TDesignStruct p = nestedBlockRecord(6, 2, 6, 2, {6}, 7);
    p.Nested = 0;
    p.Factorial = 1;
    p.NumberOfFactors = 2;
    p.FactorLevels[0] = 3;
    p.FactorLevels[1] = 2;
    p.ShowProgress = 1;
    p.Stage1Time = 0.01;
    FakeClock clock(400);
    const Result o = call(p, clock);
    ASSERT_EQ(o.made, 1) << o.message;
    const double B =
        0.5 / o.results.UpperBoundForFactorialEfficiency[0] + 0.5 / o.results.UpperBoundForFactorialEfficiency[1];
    ASSERT_GT(std::fabs(B - 1.0 / B), 1e-3); // the two readings differ here
    ASSERT_FALSE(o.progress.empty());
    std::istringstream lines(o.progress);
    double e = 0, shown = 0;
    long seconds = 0;
    int count = 0;
    while (lines >> e >> shown >> seconds) {
        ++count;
        EXPECT_NEAR(shown, B, 1e-6);
    }
    EXPECT_GT(count, 0);
}

// Weights that are alike on and alike off their diagonal (two plots in a line; the LV
// weights of two plots are an identity) make every order of a line's plots equally good:
// the spatial stage says at once that it has nothing to improve and hands over the
// design of the stage before it, scored where the weights leave any information.
TEST(KindAndBalance, ASpatialStageWithNothingToImproveSaysSoAtOnce)
{
    struct Case {
        const char* name;
        bool rowColumn;
        int v, k, r, type;
        double share; // 1 - W[0][0] + W[0][1]: the spatial information is this share of the block's
    } cases[] = {
        {"blocks of two, LV weights", false, 8, 2, 2, LATTIX_LV_WEIGHTS, 0.0},
        {"blocks of two, integer weights", false, 8, 2, 3, LATTIX_INTEGER_WEIGHTS, 1.0},
        {"blocks of two, EV weights", false, 10, 2, 2, LATTIX_EV_WEIGHTS, 2.0 / 3}, // decay 0.5
        {"two rows of two columns, LV weights", true, 4, 2, 2, LATTIX_LV_WEIGHTS, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDesignStruct p = alphaRecord(c.v, c.k, c.r, false, 0.01);
        if (c.rowColumn) {
            p.DesignType = LATTIX_ROWCOL;
            p.SolutionMethod = LATTIX_OTHER;
        }
        p.SpatialType = c.type;
        p.SpatialTime = 0.5;
        FakeClock plainClock(50);
        const Result plain = call(p, plainClock);
        ASSERT_EQ(plain.made, 1) << plain.message;
        p.Spatial = 1;
        FakeClock clock(50);
        const Result o = call(p, clock);
        ASSERT_EQ(o.made, 1) << o.message;
        EXPECT_EQ(o.message, "The spatial stage has nothing to improve: under its weights every order of the plots "
                             "is equally good\n");
        EXPECT_LT(clock.shown() - plainClock.shown(), 5) << "seconds the spatial stage took of its 30";
        EXPECT_EQ(o.design, plain.design);
        const int own = c.rowColumn ? 3 : 1;
        if (c.type == LATTIX_LV_WEIGHTS) {
            // No spatial information at all: a bound of 0, which the design meets.
            EXPECT_NEAR(o.results.UpperBoundForEfficiency[own], 0.0, 1e-12);
            EXPECT_EQ(o.results.Efficiency[own], 0.0);
        } else {
            // Alike weights of two plots weigh a block as the block design does, scaled.
            std::vector<std::vector<int>> blocks;
            for (const auto& rep : o.design)
                for (size_t j = 0; j < rep[0].size(); ++j)
                    blocks.push_back({rep[0][j], rep[1][j]});
            EXPECT_NEAR(o.results.Efficiency[own], c.share * directEfficiency(c.v, c.r, blocks), 1e-7);
            EXPECT_LE(o.results.Efficiency[own], o.results.UpperBoundForEfficiency[own] + 1e-7);
        }
    }
}
