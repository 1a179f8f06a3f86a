// The time limit holds at every size the library accepts: each kind of search
// from a small design up to the largest that fits the call's memory allowance,
// run with a short limit per stage. The limit is checked on the library's own
// clock, replaced by one whose time passes with the run's readings of it: the
// call ends once that time has run out, whatever else the machine is doing
// (how long such calls take on the wall clock is lattix-bench's "limits" part).
// The listing's plan reads back as the design the caller received.
#include "Resources.h"
#include "RunControl.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace lattix;
using namespace lattix::test;

namespace {

// Memory the calls below may hold: the largest size of each kind is the
// largest the library accepts under it.
constexpr uint64_t kAllowance = 2'000'000'000;
constexpr double kStageSeconds = 0.3;
// The run's time passes by a step at each reading of its clock: a stage's limit
// is this many readings. The library reads its clock after a fixed amount of
// work, so more readings buy only more work, not other paths: with these the
// small sizes reach their search and the large ones are stopped in their set-up,
// each size ending as it does with three times as many.
constexpr int kReadingsPerStage = 30;
// The listing is given the time the stages left, at least this much.
constexpr double kListingGraceSeconds = 0.25;
// A stage or the listing reads its clock a few more times once its time is up
// (the loop that saw it ends, the design in hand is handed over).
constexpr int kReadingsAfterTheLimit = 8;

// Time that passes with the readings: one step a reading.
class TimeLimitStepClock final : public Clock {
public:
    explicit TimeLimitStepClock(double step) : step_(step) {}
    double seconds() const override { return step_ * static_cast<double>(++reads_); }
    std::time_t wallTime() const override { return std::time(nullptr); }
    int64_t readings() const { return reads_; }

private:
    double step_;
    mutable int64_t reads_ = 0;
};

struct SizedKind {
    const char* name;
    int step; // treatment counts of the kind are multiples of it
    std::function<TDesignStruct(int v)> record;
};

TDesignStruct limited(TDesignStruct p)
{
    p.Stage1Time = kStageSeconds / 60;
    p.Stage2Time = kStageSeconds / 60;
    p.SeedNumber = 1;
    return p;
}

std::vector<SizedKind> kinds()
{
    std::vector<SizedKind> out;
    out.push_back({"alpha k = 10, r = 2", 10, [](int v) { return limited(alphaRecord(v, 10, 2)); }});
    out.push_back({"Latinized alpha k = 10, r = 2", 10, [](int v) { return limited(alphaRecord(v, 10, 2, true)); }});
    out.push_back({"resolvable search Latinized k = 5, r = 3", 5, [](int v) {
                       TDesignStruct p = alphaRecord(v, 5, 3, true);
                       p.SolutionMethod = LATTIX_OTHER;
                       return limited(p);
                   }});
    out.push_back({"padded alpha k = 7, r = 2", 1, [](int v) { return limited(alphaRecord(v + (v % 7 == 0), 7, 2)); }});
    out.push_back({"padded resolvable search k = 7, r = 2", 1, [](int v) {
                       TDesignStruct p = alphaRecord(v + (v % 7 == 0), 7, 2);
                       p.SolutionMethod = LATTIX_OTHER;
                       return limited(p);
                   }});
    out.push_back({"alpha with spatial stage k = 5, r = 2", 5, [](int v) {
                       TDesignStruct p = alphaRecord(v, 5, 2);
                       p.Spatial = 1;
                       p.SpatialType = LATTIX_LV_WEIGHTS;
                       p = limited(p);
                       p.SpatialTime = p.Stage1Time;
                       return p;
                   }});
    out.push_back({"cyclic k = 4, r = 4", 1, [](int v) {
                       TDesignStruct p = alphaRecord(v, 4, 1);
                       p.Resolvable = LATTIX_NO;
                       p.SolutionMethod = LATTIX_CYCLIC;
                       p.Replications = 4;
                       p.BlocksPerReplicate = v;
                       return limited(p);
                   }});
    out.push_back({"general block k = 4, r = 2", 2, [](int v) {
                       TDesignStruct p = alphaRecord(v, 4, 1);
                       p.Resolvable = LATTIX_NO;
                       p.SolutionMethod = LATTIX_OTHER;
                       p.Replications = 2;
                       p.BlocksPerReplicate = v / 2;
                       return limited(p);
                   }});
    out.push_back({"row-column 4 rows, r = 2", 2, [](int v) {
                       TDesignStruct p = alphaRecord(v, 4, 1);
                       p.DesignType = LATTIX_ROWCOL;
                       p.Resolvable = LATTIX_NO;
                       p.SolutionMethod = LATTIX_OTHER;
                       p.Replications = 2;
                       p.BlocksPerReplicate = v / 2;
                       return limited(p);
                   }});
    out.push_back({"two-stage resolvable row-column 5 rows, r = 2", 5, [](int v) {
                       TDesignStruct p = alphaRecord(v, 5, 2);
                       p.DesignType = LATTIX_ROWCOL;
                       p.TwoStage = 1;
                       return limited(p);
                   }});
    return out;
}

// The largest treatment count of the kind the library takes under the allowance
// (a million at most: the cyclic search needs little memory).
int largestAccepted(const SizedKind& kind)
{
    auto fits = [&](int v) {
        const TDesignStruct p = kind.record(v);
        return checkRecord(p).empty() && checkMemory(planStages(p), p, kAllowance).empty();
    };
    int lo = kind.step * 10, hi = 1'000'000;
    if (!fits(lo)) return 0;
    while (hi - lo > kind.step) {
        const int mid = (lo + hi) / 2 / kind.step * kind.step;
        (fits(mid) ? lo : hi) = mid;
    }
    return lo;
}

// The plan of the listing's first randomization: [rep][row][column] labels, read
// by the width of the plan's columns (an empty cell of a padded design is blank).
std::vector<std::vector<std::vector<std::string>>> listedPlan(const std::string& log, int columns)
{
    std::vector<std::vector<std::vector<std::string>>> plan;
    std::istringstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(" rep ", 0) == 0) {
            plan.emplace_back();
            continue;
        }
        const size_t bar = line.find("   |");
        if (plan.empty() || bar == std::string::npos || line.find('|') != bar + 3) continue;
        const std::string cells = line.substr(bar + 4);
        const size_t width = cells.size() / static_cast<size_t>(columns);
        std::vector<std::string> row;
        for (size_t at = 0; width > 0 && at + width <= cells.size(); at += width) {
            std::istringstream cell(cells.substr(at, width));
            std::string label;
            cell >> label;
            row.push_back(label);
        }
        plan.back().push_back(row);
    }
    return plan;
}

// The numbers listed under a heading, up to the next empty line.
std::vector<long> listedNumbers(const std::string& log, const std::string& heading)
{
    std::vector<long> out;
    const size_t at = log.find(heading);
    if (at == std::string::npos) return out;
    std::istringstream in(log.substr(at + heading.size()));
    std::string line;
    while (std::getline(in, line) && !line.empty()) {
        if (line.rfind("Group", 0) == 0) continue;
        std::istringstream nums(line);
        for (long x; nums >> x;)
            out.push_back(x);
    }
    return out;
}

// One kind, from a small design up to the largest size accepted.
void timeLimitHoldsUpToTheLargestSize(const SizedKind& kind)
{
    SCOPED_TRACE(kind.name);
    TempDir dir;
    const int largest = largestAccepted(kind);
    ASSERT_GT(largest, 1000);
    std::set<int> sizes{kind.step * 30, 2000 / kind.step * kind.step, 20000 / kind.step * kind.step, largest};
    for (int v : sizes) {
        if (v > largest) continue;
        TDesignStruct p = kind.record(v);
        SCOPED_TRACE("v = " + std::to_string(v));
        setPath(p.DesignLogFile, dir.file("design.log"));
        std::filesystem::remove(dir.file("design.log"));
        const StagePlan plan = planStages(p);
        ASSERT_GT(plan.count, 0);
        const double limit = kStageSeconds * plan.count;
        const int reps = p.Resolvable ? p.Replicates : 1;
        DesignBuffer buf(1, reps, p.BlockSize, p.BlocksPerReplicate, 6);
        TimeLimitStepClock clock(kStageSeconds / kReadingsPerStage);
        RunContext ctx(clock, nullptr);
        ctx.memoryLimit = kAllowance;
        TDesignResults results{};
        char message[LattixDesignMessageSize] = {};
        const int made = runDesign(ctx, p, buf.get(), &results, message);
        const double step = kStageSeconds / kReadingsPerStage;
        EXPECT_LE(clock.readings() * step, limit + kListingGraceSeconds + kReadingsAfterTheLimit * step)
            << "a limit of " << limit << " s ran to " << clock.readings() * step << " s";
        // The time limit is an outcome: every kind has a design in hand from its
        // start (drawn before its layout, or Latinized by construction) and hands
        // over the best it has, scored or not.
        ASSERT_EQ(made, 1) << message;
        const std::string said = message;
        EXPECT_TRUE(said.empty() || said.rfind(kOptimumFound, 0) == 0 || said == kUnscored ||
                    said == "The efficiency of the cut design was not computed in the time allowed\n")
            << said;
        const std::string log = readFile(dir.file("design.log"));
        const auto listed = listedPlan(log, p.BlocksPerReplicate);
        ASSERT_EQ(listed.size(), static_cast<size_t>(reps));
        for (int i = 0; i < reps; ++i) {
            ASSERT_EQ(listed[i].size(), static_cast<size_t>(p.BlockSize)) << "rep " << i + 1;
            for (int j = 0; j < p.BlockSize; ++j) {
                ASSERT_EQ(listed[i][j].size(), static_cast<size_t>(p.BlocksPerReplicate))
                    << "rep " << i + 1 << " row " << j + 1;
                for (int k = 0; k < p.BlocksPerReplicate; ++k)
                    ASSERT_EQ(listed[i][j][k], buf.cell(0, i, j, k)) << "rep " << i + 1 << " row " << j + 1;
            }
        }
        // A Latinized design, scored or not, holds a treatment at most once in
        // each long column (a block's place across the replicates). The caller's
        // cells hold five characters of a label (one factor), so only numbers
        // below 100000 tell every treatment apart.
        if (p.Contiguous_by_columns && v < 100000)
            for (int k = 0; k < p.BlocksPerReplicate; ++k) {
                std::set<std::string> held;
                for (int i = 0; i < reps; ++i)
                    for (int j = 0; j < p.BlockSize; ++j)
                        ASSERT_TRUE(held.insert(buf.cell(0, i, j, k)).second) << "long column " << k + 1;
            }
        // Every treatment number of the randomization stands apart.
        std::vector<long> treatments = listedNumbers(log, "\nTreatment randomization:\n");
        std::sort(treatments.begin(), treatments.end());
        ASSERT_EQ(treatments.size(), static_cast<size_t>(v));
        for (int t = 0; t < v; ++t)
            ASSERT_EQ(treatments[t], t + 1);
    }
}

// The kinds in three groups, one test each, so that the three shards of the test
// program take about equal time (each shard's other tests counted).
const std::vector<std::vector<std::string>>& timeLimitGroups()
{
    static const std::vector<std::vector<std::string>> groups = {
        {"two-stage resolvable row-column 5 rows, r = 2", "cyclic k = 4, r = 4"},
        {"alpha k = 10, r = 2", "Latinized alpha k = 10, r = 2", "alpha with spatial stage k = 5, r = 2",
         "resolvable search Latinized k = 5, r = 3"},
        {"row-column 4 rows, r = 2", "padded alpha k = 7, r = 2", "padded resolvable search k = 7, r = 2",
         "general block k = 4, r = 2"},
    };
    return groups;
}

void timeLimitHoldsForGroup(size_t group)
{
    const std::vector<std::string>& names = timeLimitGroups().at(group);
    size_t found = 0;
    for (const SizedKind& kind : kinds())
        if (std::find(names.begin(), names.end(), kind.name) != names.end()) {
            ++found;
            timeLimitHoldsUpToTheLargestSize(kind);
        }
    EXPECT_EQ(found, names.size());
}

} // namespace

TEST(TimeLimit, EveryKindIsInOneGroupOfTheLimitTests)
{
    std::multiset<std::string> grouped;
    for (const auto& g : timeLimitGroups())
        grouped.insert(g.begin(), g.end());
    std::multiset<std::string> all;
    for (const SizedKind& kind : kinds())
        all.insert(kind.name);
    EXPECT_EQ(grouped, all);
}

TEST(TimeLimit, TwoStageRowColumnAndCyclicSearchesEndWithinTheirLimitUpToTheLargestSize)
{
    timeLimitHoldsForGroup(0);
}

TEST(TimeLimit, AlphaSpatialAndResolvableSearchesEndWithinTheirLimitUpToTheLargestSize)
{
    timeLimitHoldsForGroup(1);
}

TEST(TimeLimit, RowColumnPaddedAndBlockSearchesEndWithinTheirLimitUpToTheLargestSize)
{
    timeLimitHoldsForGroup(2);
}

// A run that ends by its time, inside the search or before its start was scored,
// repeats exactly under a fake clock: the clock readings of the long loops are
// part of the run like its random draws.
TEST(TimeLimit, ARunEndedByTimeRepeatsUnderAFakeClock)
{
    TempDir dir;
    TDesignStruct block = alphaRecord(3000, 3, 1);
    block.Resolvable = LATTIX_NO;
    block.SolutionMethod = LATTIX_OTHER;
    block.Replications = 2;
    block.BlocksPerReplicate = 2000;
    const struct {
        const char* name;
        TDesignStruct p;
        int readsPerSecond;
        const char* message;
    } cases[] = {
        {"alpha v = 5000, ended in the search", limited(alphaRecord(5000, 10, 2)), 100, ""},
        {"block search v = 3000, ended before its start was scored", limited(block), 5, kUnscored},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string first;
        for (int run = 0; run < 2; ++run) {
            TDesignStruct p = c.p;
            setPath(p.DesignLogFile, dir.file("design.log"));
            std::filesystem::remove(dir.file("design.log"));
            const int reps = p.Resolvable ? p.Replicates : 1;
            DesignBuffer buf(1, reps, p.BlockSize, p.BlocksPerReplicate, 6);
            FakeClock clock(c.readsPerSecond, 1700000000);
            RunContext ctx(clock, nullptr);
            ctx.memoryLimit = kAllowance;
            char message[LattixDesignMessageSize] = {};
            ASSERT_EQ(runDesign(ctx, p, buf.get(), nullptr, message), 1) << message;
            EXPECT_STREQ(message, c.message);
            const std::string outcome =
                std::string(buf.raw().begin(), buf.raw().end()) + readFile(dir.file("design.log"));
            if (run == 0)
                first = outcome;
            else
                EXPECT_TRUE(outcome == first) << "the second run differs";
        }
    }
}

// A search whose time ends before it has a design of its own hands over one that
// is sound by construction, unscored: the row-column search its drawn start, the
// Latinized resolvable search a design Latinized over the t-groups of every long
// column group, connected.
TEST(TimeLimit, ASearchEndedBeforeItsStartHandsOverASoundDesign)
{
    TempDir dir;
    struct Case {
        const char* name;
        int tc;        // t-group width of the Latinized search, 0: row-column search
        int groups[2]; // long column group sizes (second 0: one group)
        int readsPerSecond;
    };
    const Case cases[] = {
        {"row-column, time ends building the layout", 0, {1, 0}, 1},
        {"Latinized, ends at once", 1, {3, 0}, 1},
        {"Latinized, ends in the start", 1, {3, 0}, 3},
        {"t-Latinized by 2", 2, {3, 0}, 1},
        {"t-Latinized by 3, long column groups 2 + 1", 3, {2, 1}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The row-column layout of 750 columns takes a few clock readings to build.
        const int v = c.tc == 0 ? 1500 : 150;
        TDesignStruct p = alphaRecord(v, 5, 3, c.tc > 0);
        p.Stage1Time = 1.0 / 60;
        p.RandomisedDesign = 0;
        int reps = 3, rows = 5, cols = 30, replications = 3;
        if (c.tc == 0) {
            p.DesignType = LATTIX_ROWCOL;
            p.Resolvable = LATTIX_NO;
            p.Replications = replications = 2;
            p.BlockSize = rows = 4;
            p.BlocksPerReplicate = cols = 750;
            reps = 1;
        } else {
            p.NumberOfContiguousColumns = c.tc;
            p.NumberOfLongColumnGroups = c.groups[1] ? 2 : 1;
            p.LongColumnGroupSizes[0] = c.groups[0];
            p.LongColumnGroupSizes[1] = c.groups[1];
        }
        p.SolutionMethod = LATTIX_OTHER;
        setPath(p.DesignLogFile, dir.file("design.log"));
        DesignBuffer buf(1, reps, rows, cols, 6);
        FakeClock clock(c.readsPerSecond, 1700000000);
        RunContext ctx(clock, nullptr);
        char message[LattixDesignMessageSize] = {};
        ASSERT_EQ(runDesign(ctx, p, buf.get(), nullptr, message), 1) << message;
        EXPECT_STREQ(message, kUnscored);
        std::vector<int> replication(v, 0);
        std::vector<std::vector<int>> blocks;
        for (int i = 0; i < reps; ++i)
            for (int k = 0; k < cols; ++k) {
                blocks.emplace_back();
                for (int j = 0; j < rows; ++j) {
                    const int t = std::atoi(buf.cell(0, i, j, k).c_str());
                    ASSERT_TRUE(t >= 1 && t <= v) << buf.cell(0, i, j, k);
                    ++replication[t - 1];
                    blocks.back().push_back(t - 1);
                }
            }
        for (int n : replication)
            ASSERT_EQ(n, replications);
        if (c.tc == 0) continue;
        EXPECT_GT(directEfficiency(v, 3, blocks), 0.5);
        // Each t-group of blocks of a long column group holds a treatment once.
        for (int g = 0, first = 0; g < p.NumberOfLongColumnGroups; first += p.LongColumnGroupSizes[g++])
            for (int from = 0; from < cols; from += c.tc) {
                std::set<std::string> held;
                for (int i = first; i < first + p.LongColumnGroupSizes[g]; ++i)
                    for (int k = from; k < std::min(cols, from + c.tc); ++k)
                        for (int j = 0; j < rows; ++j)
                            ASSERT_TRUE(held.insert(buf.cell(0, i, j, k)).second)
                                << "group " << g + 1 << ", blocks from " << from + 1;
            }
    }
}

// A search whose time ends while its layout or its factorial set-up (the effect
// projectors of a large design) is built hands over the start it drew first: in a
// resolvable design every replicate holds every treatment once, in another every
// treatment has its replications. A start is no Latinized design, so a Latinized
// search of these kinds makes none.
TEST(TimeLimit, ASearchEndedInItsSetUpHandsOverItsStart)
{
    TempDir dir;
    struct Case {
        const char* name;
        int design, resolvable;
        int factors[2]; // levels of a factorial record, {0, 0}: not factorial
        bool latinized;
        int made;
    };
    const Case cases[] = {
        {"resolvable row-column", LATTIX_ROWCOL, 1, {0, 0}, false, 1},
        {"resolvable row-column factorial 30 x 50", LATTIX_ROWCOL, 1, {30, 50}, false, 1},
        {"resolvable row-column Latinized by columns", LATTIX_ROWCOL, 1, {0, 0}, true, 0},
        {"resolvable block factorial 30 x 50", LATTIX_BLOCK, 1, {30, 50}, false, 1},
        {"resolvable block factorial Latinized by columns", LATTIX_BLOCK, 1, {30, 50}, true, 0},
        {"block factorial 30 x 50", LATTIX_BLOCK, 0, {30, 50}, false, 1},
    };
    // 1500 treatments in 5 rows (plots) of 300 columns (blocks), two replicates: the
    // layout and the projectors take a few clock readings to build.
    const int v = 1500, rows = 5, replications = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDesignStruct p = alphaRecord(v, rows, replications, c.latinized);
        p.DesignType = c.design;
        p.SolutionMethod = LATTIX_OTHER;
        p.Stage1Time = 1.0 / 60;
        p.RandomisedDesign = 0;
        int reps = replications, cols = v / rows;
        if (!c.resolvable) {
            p.Resolvable = LATTIX_NO;
            p.Replications = replications;
            p.BlocksPerReplicate = cols = v * replications / rows;
            reps = 1;
        }
        if (c.factors[0]) {
            p.Factorial = 1;
            p.NumberOfFactors = 2;
            p.FactorLevels[0] = c.factors[0];
            p.FactorLevels[1] = c.factors[1];
        }
        setPath(p.DesignLogFile, dir.file("design.log"));
        std::filesystem::remove(dir.file("design.log"));
        const size_t cell = static_cast<size_t>(4 * p.NumberOfFactors + 2);
        DesignBuffer buf(1, reps, rows, cols, cell);
        FakeClock clock(1, 1700000000);
        RunContext ctx(clock, nullptr);
        char message[LattixDesignMessageSize] = {};
        ASSERT_EQ(runDesign(ctx, p, buf.get(), nullptr, message), c.made) << message;
        if (!c.made) {
            EXPECT_EQ(std::string(message).rfind(kTimeUp, 0), 0u) << message;
            continue;
        }
        EXPECT_STREQ(message, kUnscored);
        std::map<std::string, int> held;
        for (int i = 0; i < reps; ++i)
            for (int j = 0; j < rows; ++j)
                for (int k = 0; k < cols; ++k)
                    ++held[buf.cell(0, i, j, k) + (c.resolvable ? "/" + std::to_string(i) : std::string())];
        EXPECT_EQ(held.size(), static_cast<size_t>(c.resolvable ? v * reps : v));
        for (const auto& [label, n] : held)
            ASSERT_EQ(n, c.resolvable ? 1 : replications) << label;
        EXPECT_NE(readFile(dir.file("design.log")).find("unscored"), std::string::npos);
    }
}
