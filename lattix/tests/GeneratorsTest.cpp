// Every generator through the export: the record combinations the dispatch
// serves, each design checked by plain matrix arithmetic on what the caller
// received, and every efficiency against its bound.
#include "Generators.h"
#include "Clock.h"
#include "Resources.h"
#include "RunControl.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <sstream>

using namespace lattix;
using namespace lattix::test;

namespace {

using Mat = std::vector<std::vector<double>>;

// Holds what run() hands back: the return code and message, the results record, the decoded
// design, and the fake clock's count of readings and last second shown.
struct Outcome {
    int result = 0;
    std::string message;
    TDesignResults results{};
    // [rep][row or plot][column or block] treatment, -1 for an empty cell
    std::vector<std::vector<std::vector<int>>> design;
    // readings() and shown() are copied after the call, so they cover the whole run, listing
    // included.
    int64_t clockReadings = 0, secondsShown = 0;
};

// Turns one cell label into a 0-based treatment index, with an empty cell giving -1. A
// non-factorial label is a 1-based number. For a factorial label the first character is skipped
// and each level is read followed by one separator. The levels are combined mixed-radix with the
// first factor most significant. For example, levels 4 x 3 and label levels 2 and 3 give t = 1
// after the first factor and 1 * 3 + 2 = 5 after the second.
int parseLabel(const std::string& s, const TDesignStruct& p)
{
    if (s.empty()) return -1;
    if (!p.Factorial) return std::stoi(s) - 1;
    int t = 0;
    std::stringstream in(s.substr(1));
    for (int f = 0; f < p.NumberOfFactors; ++f) {
        int level = 0;
        char sep = 0;
        in >> level >> sep;
        t = t * p.FactorLevels[f] + level - 1;
    }
    return t;
}

// Sets the listing path and switches randomisation off with a single randomisation, so repeated
// runs of one record can be compared cell for cell. The design is decoded only when the call
// returns nonzero; otherwise design stays empty.
Outcome run(TDesignStruct p, const TempDir& dir, int readsPerSecond = 400, uint64_t memoryLimit = 0)
{
    setPath(p.DesignLogFile, dir.file("design.log"));
    p.RandomisedDesign = 0;
    p.NumberOfRandomisations = 1;
    const int reps = p.Resolvable ? p.Replicates : 1;
    // A resolvable record has ceil(v / k) blocks per replicate. For example, 10 treatments in
    // blocks of 4 give (10 + 3) / 4 = 3 blocks, so 12 cells of which 2 are empty. A non-resolvable
    // record takes BlocksPerReplicate as given, in one replicate.
    const int blocks = p.Resolvable ? (p.NumberTreatments + p.BlockSize - 1) / p.BlockSize : p.BlocksPerReplicate;
    DesignBuffer buf(1, reps, p.BlockSize, blocks, static_cast<size_t>(4 * p.NumberOfFactors + 2));
    FakeClock clock(readsPerSecond);
    RunContext ctx(clock, nullptr);
    ctx.memoryLimit = memoryLimit;
    Outcome o;
    char message[LattixDesignMessageSize];
    o.result = runDesign(ctx, p, buf.get(), &o.results, message);
    o.message = message;
    o.clockReadings = clock.readings();
    o.secondsShown = clock.shown();
    if (o.result) {
        // Every cell starts at -1 and is then overwritten from the buffer, so a cell with no label
        // stays empty.
        o.design.assign(reps, std::vector<std::vector<int>>(p.BlockSize, std::vector<int>(blocks, -1)));
        for (int i = 0; i < reps; ++i)
            for (int j = 0; j < p.BlockSize; ++j)
                for (int l = 0; l < blocks; ++l)
                    o.design[i][j][l] = parseLabel(buf.cell(0, i, j, l), p);
    }
    return o;
}

// (C + J)^-1 by plain Gauss-Jordan; empty when singular.
Mat inverse(Mat a)
{
    const int n = static_cast<int>(a.size());
    Mat inv(n, std::vector<double>(n, 0.0));
    for (int i = 0; i < n; ++i)
        inv[i][i] = 1;
    for (int c = 0; c < n; ++c) {
        // Partial pivoting takes the row at or below c with the largest magnitude in column c,
        // which keeps the divisions well conditioned.
        int piv = c;
        for (int i = c + 1; i < n; ++i)
            if (std::fabs(a[i][c]) > std::fabs(a[piv][c])) piv = i;
        // A pivot under 1e-10 in magnitude is treated as zero. Returning empty lets efficiencyOf
        // report 0 for a disconnected design.
        if (std::fabs(a[piv][c]) < 1e-10) return {};
        // Both matrices swap the same rows, so inv records every row operation done on a.
        std::swap(a[c], a[piv]);
        std::swap(inv[c], inv[piv]);
        const double d = a[c][c];
        for (int j = 0; j < n; ++j) {
            a[c][j] /= d;
            inv[c][j] /= d;
        }
        for (int i = 0; i < n; ++i)
            if (i != c && a[i][c] != 0) {
                const double f = a[i][c];
                for (int j = 0; j < n; ++j) {
                    a[i][j] -= f * a[c][j];
                    inv[i][j] -= f * inv[c][j];
                }
            }
    }
    return inv;
}

// Adds the all-ones matrix J so that C, whose rows sum to zero, becomes invertible. For a
// connected design, the trace of (C + J)^-1 is the trace of the generalised inverse of C plus 1/v,
// which is why tr starts at -1/v. The result is (v - 1) / (r * trace). For complete blocks, C =
// r(I - J/v), the trace is (v - 1) / r, and E = 1.
double efficiencyOf(const Mat& C, double r)
{
    const int v = static_cast<int>(C.size());
    Mat a = C;
    for (auto& row : a)
        for (double& x : row)
            x += 1;
    const Mat g = inverse(a);
    if (g.empty()) return 0;
    double tr = -1.0 / v;
    for (int i = 0; i < v; ++i)
        tr += g[i][i];
    return (v - 1) / (r * tr);
}

// C = rI - sum over lines of (weights) of the treatments in each line.
Mat information(int v, double r)
{
    // Only the diagonal rI is formed here; subtractLine takes each line off afterwards.
    Mat c(v, std::vector<double>(v, 0.0));
    for (int i = 0; i < v; ++i)
        c[i][i] = r;
    return c;
}

// Takes one line's projection off c. Unweighted, it subtracts 1/m for every ordered pair of the
// line's m real treatments. Weighted, it subtracts the weight at the two plot positions. Labels
// that are -1 or at least v are skipped, and `at` keeps each kept label's position so that the
// weights still index by plot. For example, the line {0, -1, 2} takes 0.5 off c[0][0], c[0][2],
// c[2][0] and c[2][2].
void subtractLine(Mat& c, const std::vector<int>& line, const Mat* w = nullptr)
{
    std::vector<int> real;
    std::vector<int> at;
    for (size_t p = 0; p < line.size(); ++p)
        if (line[p] >= 0 && line[p] < static_cast<int>(c.size())) {
            real.push_back(line[p]);
            at.push_back(static_cast<int>(p));
        }
    for (size_t x = 0; x < real.size(); ++x)
        for (size_t y = 0; y < real.size(); ++y)
            c[real[x]][real[y]] -= w ? (*w)[at[x]][at[y]] : 1.0 / real.size();
}

// Block (or column) and row efficiencies of the returned design.
struct Direct {
    // block and col are both the efficiency of the columns-as-blocks matrix, and rc is the
    // efficiency with rows and columns together.
    double block = 0, rc = 0, col = 0, row = 0;
    // crc is the matrix checkFactorial works on: the row-column one for row-column designs, and
    // the block one otherwise.
    Mat crc;
    double r = 0;
};

Direct direct(const TDesignStruct& p, const Outcome& o)
{
    const int v = p.NumberTreatments;
    const int reps = static_cast<int>(o.design.size());
    // The number of columns (blocks) per replicate is read from the width of the decoded design's
    // first row.
    const int k = p.BlockSize, s = static_cast<int>(o.design[0][0].size());
    // r is the number of times each treatment appears: the replicate count for resolvable records,
    // and Replications otherwise.
    const double r = p.Resolvable ? p.Replicates : p.Replications;
    Direct d;
    d.r = r;
    Mat cb = information(v, r), crow = information(v, r), crc = information(v, r);
    // Within each replicate, each column (position l, all rows j) is a block. Rows are taken off
    // separately for the row matrix, and both are taken off for the row-column matrix.
    for (int i = 0; i < reps; ++i) {
        for (int l = 0; l < s; ++l) {
            std::vector<int> col;
            for (int j = 0; j < k; ++j)
                col.push_back(o.design[i][j][l]);
            subtractLine(cb, col);
            subtractLine(crc, col);
        }
        for (int j = 0; j < k; ++j) {
            std::vector<int> row(o.design[i][j].begin(), o.design[i][j].end());
            subtractLine(crow, row);
            subtractLine(crc, row);
        }
    }
    // Each treatment's row of rI sums to r. Its r row lines and r column lines each take off r,
    // and adding r/v to all v entries gives r back. The rows therefore sum to zero again, as
    // efficiencyOf needs.
    for (auto& row : crc)
        for (double& x : row)
            x += r / v;
    d.block = d.col = efficiencyOf(cb, r);
    d.row = efficiencyOf(crow, r);
    d.rc = efficiencyOf(crc, r);
    // Block designs have no row term, so their factorial check uses the block matrix.
    d.crc = p.DesignType == LATTIX_ROWCOL ? crc : cb;
    return d;
}

// Projector on the space of a set of factors' effect (main effect or
// two-factor interaction), built from level classes, not from contrasts.
Mat effectProjector(const TDesignStruct& p, const std::vector<int>& factors)
{
    const int v = p.NumberTreatments, F = p.NumberOfFactors;
    // Gives the level of factor f in treatment t, first factor most significant, in the same order
    // parseLabel builds. For levels 4 x 3 and t = 5, factor 1 has stride 1 and gives 5 % 3 = 2,
    // and factor 0 has stride 3 and gives (5 / 3) % 4 = 1.
    auto level = [&](int t, int f) {
        int stride = 1;
        for (int g = F - 1; g > f; --g)
            stride *= p.FactorLevels[g];
        return (t / stride) % p.FactorLevels[f];
    };
    // Builds the averaging matrix over treatments that share the levels of the given factors. An
    // entry is cells / v, which is one over the class size, when t and u agree, and 0 otherwise.
    // The empty set gives J / v.
    auto average = [&](const std::vector<int>& set) {
        int cells = 1;
        for (int f : set)
            cells *= p.FactorLevels[f];
        Mat a(v, std::vector<double>(v, 0.0));
        for (int t = 0; t < v; ++t)
            for (int u = 0; u < v; ++u) {
                bool same = true;
                for (int f : set)
                    same = same && level(t, f) == level(u, f);
                a[t][u] = same ? double(cells) / v : 0.0;
            }
        return a;
    };
    Mat out = average(factors);
    const Mat J = average({});
    // A main effect is A_f - J/v, and a pair is A_fh - A_f - A_h + J/v. Any other set size takes
    // the pair branch and reads factors[0] and factors[1].
    if (factors.size() == 1) {
        for (int t = 0; t < v; ++t)
            for (int u = 0; u < v; ++u)
                out[t][u] -= J[t][u];
    } else {
        const Mat a = average({factors[0]}), b = average({factors[1]});
        for (int t = 0; t < v; ++t)
            for (int u = 0; u < v; ++u)
                out[t][u] += -a[t][u] - b[t][u] + J[t][u];
    }
    return out;
}

// Checks each reported effect efficiency against E = tr(P) / (r tr(P G)), with G = (C + J)^-1. P
// has no component along the all-ones vector, so the J part of G adds nothing to tr(P G). tr(P) is
// the effect's degrees of freedom: for levels 4 x 3 it is 3, 2 and 6. The effects are main effects
// in factor order, then pairs with f < h, matching the order of FactorialEffiency.
void checkFactorial(const TDesignStruct& p, const Outcome& o, const Mat& C, double r)
{
    const int v = p.NumberTreatments, F = p.NumberOfFactors;
    Mat a = C;
    for (auto& row : a)
        for (double& x : row)
            x += 1;
    const Mat g = inverse(a);
    // ASSERT_FALSE returns from this void helper on failure, so no effect is checked for a
    // singular matrix.
    ASSERT_FALSE(g.empty());
    std::vector<std::vector<int>> sets;
    for (int f = 0; f < F; ++f)
        sets.push_back({f});
    for (int f = 0; f < F; ++f)
        for (int h = f + 1; h < F; ++h)
            sets.push_back({f, h});
    for (size_t e = 0; e < sets.size(); ++e) {
        const Mat P = effectProjector(p, sets[e]);
        double tp = 0, tpg = 0;
        for (int i = 0; i < v; ++i) {
            tp += P[i][i];
            for (int j = 0; j < v; ++j)
                tpg += P[i][j] * g[j][i];
        }
        const double E = tp / (r * tpg);
        EXPECT_NEAR(o.results.FactorialEffiency[e], E, 1e-6) << "effect " << e;
        EXPECT_LE(o.results.FactorialEffiency[e], o.results.UpperBoundForFactorialEfficiency[e] + 1e-7)
            << "effect " << e;
    }
}

// Builds the weighted information matrix. In the block form, each column's k plots are weighted by
// the k x k matrix wr. In the row-column form, plots a and b of a replicate, indexed row * s +
// column, are weighted by wr over their rows times wc over their columns.
double spatialEfficiency(const TDesignStruct& p, const Outcome& o, bool rowColumn)
{
    const int v = static_cast<int>(p.NumberTreatments);
    const int reps = static_cast<int>(o.design.size()), k = p.BlockSize, s = static_cast<int>(o.design[0][0].size());
    const kernel::Matrix wr = spatialWeights(p.SpatialType, k, p.SpatialDecayFactor);
    const kernel::Matrix wc = spatialWeights(p.SpatialType, s, p.SpatialDecayFactor);
    // r is taken as the replicate count, so this counts each treatment once per replicate.
    Mat c = information(v, reps);
    for (int i = 0; i < reps; ++i) {
        if (!rowColumn) {
            for (int l = 0; l < s; ++l) {
                std::vector<int> col;
                for (int j = 0; j < k; ++j)
                    col.push_back(o.design[i][j][l]);
                subtractLine(c, col, &wr);
            }
        } else {
            for (int a = 0; a < k * s; ++a)
                for (int b = 0; b < k * s; ++b) {
                    const int ta = o.design[i][a / s][a % s], tb = o.design[i][b / s][b % s];
                    c[ta][tb] -= wr[a / s][b / s] * wc[a % s][b % s];
                }
        }
    }
    return efficiencyOf(c, reps);
}

TDesignStruct baseRecord()
{
    // The three time limits are in minutes, as the edge test's limit of Stage1Time * 60 seconds
    // shows.
    TDesignStruct p = alphaRecord(12, 4, 2);
    p.Stage1Time = 0.05;
    p.Stage2Time = 0.05;
    p.SpatialTime = 0.05;
    return p;
}

// Sizes for each kind: resolvable 12 = 4 x 3 in 2 replicates; non-resolvable
// 12 treatments twice in 6 blocks (columns) of 4; factors 4 x 3.
TDesignStruct combination(int type, int resolvable, int method, int two, int factorial, int spatial, int stype)
{
    // Non-resolvable records become one replicate with each treatment twice: 12 * 2 = 24 plots in
    // 6 blocks of 4. The factorial levels 4 x 3 give the same 12 treatments.
    TDesignStruct p = baseRecord();
    p.DesignType = type;
    p.Resolvable = resolvable;
    p.SolutionMethod = method;
    p.TwoStage = two;
    p.Factorial = factorial;
    p.Spatial = spatial;
    p.SpatialType = stype;
    if (!resolvable) {
        p.Replicates = 1;
        p.Replications = 2;
        p.BlocksPerReplicate = 6;
        p.LongColumnGroupSizes[0] = 1;
    }
    if (factorial) {
        p.NumberOfFactors = 2;
        p.FactorLevels[0] = 4;
        p.FactorLevels[1] = 3;
    }
    return p;
}

// Checks a made design against the plan. It requires every treatment to appear, then compares each
// reported efficiency with the direct one for the design kind, and checks each against its bound.
void checkOutcome(const TDesignStruct& p, const Outcome& o, const StagePlan& plan)
{
    ASSERT_EQ(o.result, 1) << o.message;
    const TDesignResults& res = o.results;
    // every treatment where it belongs
    std::map<int, int> seen;
    for (auto& rep : o.design)
        for (auto& row : rep)
            for (int t : row)
                if (t >= 0) ++seen[t];
    EXPECT_EQ(static_cast<int>(seen.size()), p.NumberTreatments);
    const Direct d = direct(p, o);
    const GeneratorKind last = plan.stages[plan.count - 1];
    const GeneratorKind main = (last == GeneratorKind::SpatialBlock || last == GeneratorKind::SpatialRowColumn)
                                   ? plan.stages[plan.count - 2]
                                   : last;
    // In a factorial, only the effect efficiencies are compared directly; the overall block or
    // row-column efficiencies are not checked in that branch.
    if (p.Factorial) {
        checkFactorial(p, o, d.crc, d.r);
    } else if (p.DesignType == LATTIX_ROWCOL) {
        // For row-column designs, slot 0 is rows and columns together, 1 is columns and 2 is rows.
        // A spatial row-column stage reports in slot 3, and a spatial block stage in slot 1.
        EXPECT_NEAR(res.Efficiency[0], d.rc, 1e-6);
        EXPECT_NEAR(res.Efficiency[1], d.col, 1e-6);
        EXPECT_NEAR(res.Efficiency[2], d.row, 1e-6);
        for (int i = 0; i < 3; ++i)
            EXPECT_LE(res.Efficiency[i], res.UpperBoundForEfficiency[i] + 1e-7) << i;
    } else {
        EXPECT_NEAR(res.Efficiency[0], d.block, 1e-6);
        EXPECT_LE(res.Efficiency[0], res.UpperBoundForEfficiency[0] + 1e-7);
    }
    (void)main;
    // Padding occurs only for resolvable records whose v is not a multiple of k, for example 10
    // treatments in blocks of 4.
    const bool padded = p.Resolvable && p.NumberTreatments % p.BlockSize != 0;
    if (last == GeneratorKind::SpatialBlock && padded) {
        // Padding labels count as treatments of the spatial stage.
        EXPECT_GT(res.Efficiency[1], 0);
        EXPECT_LE(res.Efficiency[1], res.UpperBoundForEfficiency[1] + 1e-7);
    } else if (last == GeneratorKind::SpatialBlock) {
        EXPECT_NEAR(res.Efficiency[1], spatialEfficiency(p, o, false), 1e-6);
        EXPECT_LE(res.Efficiency[1], res.UpperBoundForEfficiency[1] + 1e-7);
    }
    if (last == GeneratorKind::SpatialRowColumn) {
        EXPECT_NEAR(res.Efficiency[3], spatialEfficiency(p, o, true), 1e-6);
        EXPECT_LE(res.Efficiency[3], res.UpperBoundForEfficiency[3] + 1e-7);
    }
}

} // namespace

TEST(Generators, EveryRecordCombinationIsServedOrRefusedWithAMessage)
{
    TempDir dir;
    int served = 0, refused = 0;
    for (int type : {LATTIX_BLOCK, LATTIX_ROWCOL})
        for (int resolvable : {0, 1})
            for (int method : {LATTIX_CYCLIC, LATTIX_ALPHA, LATTIX_OTHER})
                for (int two : {0, 1})
                    for (int factorial : {0, 1})
                        for (int spatial : {0, 1})
                            for (int stype = 0; stype <= (spatial ? 3 : 0); ++stype) {
                                const TDesignStruct p =
                                    combination(type, resolvable, method, two, factorial, spatial, stype);
                                std::ostringstream name;
                                name << "type " << type << " resolvable " << resolvable << " method " << method
                                     << " two-stage " << two << " factorial " << factorial << " spatial " << spatial
                                     << " type " << stype;
                                SCOPED_TRACE(name.str());
                                const StagePlan plan = planStages(p);
                                const Outcome o = run(p, dir);
                                // A record the plan cannot serve must come back with result 0 and
                                // exactly kNoDesign.
                                if (plan.count == 0) {
                                    EXPECT_EQ(o.result, 0);
                                    EXPECT_EQ(o.message, kNoDesign);
                                    ++refused;
                                    continue;
                                }
                                checkOutcome(p, o, plan);
                                ++served;
                            }
    // Requires at least 40 served records and at least one refused, so neither path goes untested.
    EXPECT_GE(served, 40);
    EXPECT_GT(refused, 0);
}

TEST(Generators, LargerDesignsAgreeWithDirectComputation)
{
    TempDir dir;
    struct Case {
        const char* name;
        TDesignStruct p;
    };
    std::vector<Case> cases;
    // Case holds the record by value, so one record can be edited after add for the next case
    // without changing the earlier ones.
    auto add = [&](const char* name, TDesignStruct p) { cases.push_back({name, p}); };
    {
        TDesignStruct p = combination(LATTIX_BLOCK, 1, LATTIX_OTHER, 0, 0, 0, 0);
        // 6 blocks of 5 per replicate hold exactly 30 treatments, with no padding.
        p.NumberTreatments = 30, p.BlockSize = 5, p.BlocksPerReplicate = 6, p.Replicates = 3;
        p.LongColumnGroupSizes[0] = 3;
        add("resolvable search 30/5/3", p);
        p.Contiguous_by_columns = 1;
        add("resolvable search Latinized", p);
        p.Contiguous_by_columns = 0;
        // The three nested groups of 10 cover all 30 treatments.
        p.Nested = 1, p.NumberOfNestedGroups = 3;
        p.NestedGroupSizes[0] = 10, p.NestedGroupSizes[1] = 10, p.NestedGroupSizes[2] = 10;
        add("resolvable search nested", p);
    }
    {
        TDesignStruct p = combination(LATTIX_BLOCK, 1, LATTIX_OTHER, 0, 0, 0, 0);
        // With 3 blocks of 4, 10 treatments leave 2 cells empty in each replicate and 9 leave 3.
        p.NumberTreatments = 10, p.BlockSize = 4, p.BlocksPerReplicate = 3, p.Replicates = 3;
        p.LongColumnGroupSizes[0] = 3;
        add("padded 10/4/3", p);
        p.NumberTreatments = 9;
        add("padded 9/4/3", p);
    }
    {
        TDesignStruct p = combination(LATTIX_BLOCK, 0, LATTIX_CYCLIC, 0, 0, 0, 0);
        // 12 treatments, each 6 times, make 72 plots in 18 blocks of 4.
        p.NumberTreatments = 12, p.BlockSize = 4, p.Replications = 6, p.BlocksPerReplicate = 18;
        add("cyclic 12/4/6 with a partial block", p);
        // 13 * 4 = 52 plots in 13 blocks of 4; 15 * 2 = 30 plots in 6 blocks of 5.
        p.NumberTreatments = 13, p.BlockSize = 4, p.Replications = 4, p.BlocksPerReplicate = 13;
        add("cyclic 13/4/4", p);
        p.NumberTreatments = 15, p.BlockSize = 5, p.Replications = 2, p.BlocksPerReplicate = 6;
        add("cyclic dual 15/5/2", p);
    }
    {
        TDesignStruct p = combination(LATTIX_ROWCOL, 1, LATTIX_OTHER, 0, 0, 0, 0);
        p.NumberTreatments = 20, p.BlockSize = 4, p.BlocksPerReplicate = 5, p.Replicates = 3;
        p.LongColumnGroupSizes[0] = 3;
        add("resolvable row-column 20 = 4 x 5", p);
        p.Contiguous_by_columns = 1;
        add("resolvable row-column Latinized by columns", p);
    }
    {
        TDesignStruct p = combination(LATTIX_ROWCOL, 0, LATTIX_OTHER, 0, 0, 0, 0);
        // 8 treatments, each 3 times, make 24 plots in 4 rows by 6 columns.
        p.NumberTreatments = 8, p.BlockSize = 4, p.BlocksPerReplicate = 6, p.Replications = 3;
        add("row-column 8 in 4 x 6", p);
        p.Nested = 1, p.NumberOfNestedGroups = 2, p.NestedGroupSizes[0] = 4, p.NestedGroupSizes[1] = 4;
        add("row-column nested", p);
    }
    {
        TDesignStruct p = combination(LATTIX_BLOCK, 0, LATTIX_OTHER, 0, 1, 0, 0);
        p.NumberTreatments = 12, p.NumberOfFactors = 3;
        p.FactorLevels[0] = 2, p.FactorLevels[1] = 3, p.FactorLevels[2] = 2;
        add("block factorial 2 x 3 x 2", p);
    }
    {
        TDesignStruct p = combination(LATTIX_BLOCK, 1, LATTIX_ALPHA, 0, 0, 1, LATTIX_EV_WEIGHTS);
        p.NumberTreatments = 10, p.BlockSize = 4, p.BlocksPerReplicate = 3, p.Replicates = 3;
        p.LongColumnGroupSizes[0] = 3;
        add("padded alpha then spatial", p);
        // This case keeps the previous case's 3 replicates and 3 long columns and sets 24 = 6
        // blocks of 4, so it is unpadded and the block form of spatialEfficiency applies.
        p.NumberTreatments = 24, p.BlockSize = 4, p.BlocksPerReplicate = 6, p.SolutionMethod = LATTIX_OTHER;
        p.SpatialType = LATTIX_INTEGER_WEIGHTS;
        add("resolvable search then spatial", p);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StagePlan plan = planStages(c.p);
        ASSERT_GT(plan.count, 0);
        // These cases run with the fake clock at 2000 readings a second rather than run()'s
        // default of 400.
        const Outcome o = run(c.p, dir, 2000);
        checkOutcome(c.p, o, plan);
    }
}

// Sizes at the edge of what a generator makes: what the call returns, the
// message it leaves, and the efficiency of a design that was made.
TEST(Generators, EdgeSizesAnswerWithTheirGeneratorsOwnOutcome)
{
    struct Case {
        const char* name;
        TDesignStruct p;
        int result;
        std::string messageStart; // the message begins with it; "" for no message at all
        double efficiency;        // of a made design; < 0 when none is made
        // Sizes beyond a direct check: the bytes the call may hold (0: the machine's),
        // the fake clock's pace, and whether the made design is checked by plain arithmetic.
        uint64_t memoryLimit = 0;
        int readsPerSecond = 2000;
        // When direct is false, only the per-replicate treatment counts and the efficiency against
        // its bound are checked, because the sizes are too large for the plain matrix arithmetic.
        bool direct = true;
    };
    std::vector<Case> cases;
    {
        // One block per replicate holds every treatment: complete blocks.
        TDesignStruct p = combination(LATTIX_BLOCK, 1, LATTIX_ALPHA, 0, 0, 0, 0);
        // Each replicate is one complete block of all 12 treatments, so the expected efficiency is
        // exactly 1 and the message kOptimumFound.
        p.NumberTreatments = 12, p.BlockSize = 12, p.BlocksPerReplicate = 1, p.Replicates = 3;
        p.Replications = 3, p.LongColumnGroupSizes[0] = 3, p.FactorLevels[0] = 12, p.NestedGroupSizes[0] = 12;
        cases.push_back({"alpha, one block per replicate", p, 1, kOptimumFound, 1.0});
    }
    for (int seed : {1, 7, 99, 444}) {
        // Latinized over pairs of blocks: the first split of the levels may not connect,
        // a later one does; the design made carries no failure text.
        TDesignStruct p = combination(LATTIX_BLOCK, 1, LATTIX_ALPHA, 0, 1, 0, 0);
        p.NumberTreatments = 24, p.BlockSize = 4, p.BlocksPerReplicate = 6, p.Replicates = 3, p.Replications = 3;
        p.FactorLevels[0] = 6, p.FactorLevels[1] = 4;
        p.Contiguous_by_columns = 1, p.NumberOfContiguousColumns = 2;
        p.NumberOfLongColumnGroups = 1, p.LongColumnGroupSizes[0] = 3;
        p.SeedNumber = seed;
        cases.push_back({"Latinized alpha factorial 6 x 4, k = 4, r = 3, two columns", p, 1, "", -1});
    }
    {
        // 7 x 4 / 3 blocks is no whole number: no cyclic design, and the generator says so.
        TDesignStruct p = combination(LATTIX_BLOCK, 0, LATTIX_CYCLIC, 0, 0, 0, 0);
        // 7 treatments, each 4 times, make 28 plots, and 28 / 3 is not whole.
        p.NumberTreatments = 7, p.BlockSize = 3, p.Replications = 4, p.BlocksPerReplicate = 10;
        p.FactorLevels[0] = 7, p.NestedGroupSizes[0] = 7;
        cases.push_back({"cyclic v = 7, k = 3, r = 4", p, 0, "No cyclic design exists\n", -1});
    }
    constexpr uint64_t k4GB = 4'000'000'000;
    auto alpha = [](int v, int k, int r, double minutes) {
        TDesignStruct p = combination(LATTIX_BLOCK, 1, LATTIX_ALPHA, 0, 0, 0, 0);
        // There are v / k blocks per replicate. Stage1Time is in minutes, so 0.01 gives 0.6
        // seconds, which the time check rounds up to 1.
        p.NumberTreatments = v, p.BlockSize = k, p.BlocksPerReplicate = v / k, p.Replicates = r, p.Replications = r;
        p.LongColumnGroupSizes[0] = r, p.FactorLevels[0] = v, p.NestedGroupSizes[0] = v;
        p.Stage1Time = minutes;
        return p;
    };
    // What the search cannot hold is refused before anything is built or timed.
    cases.push_back({"alpha v = 100000 within 4 GB", alpha(100000, 5, 3, 0.01), 0, kOutOfMemory, -1, k4GB});
    {
        TDesignStruct p = alpha(100000, 5, 3, 0.01);
        p.SolutionMethod = LATTIX_OTHER;
        cases.push_back({"resolvable search v = 100000 within 4 GB", p, 0, kOutOfMemory, -1, k4GB});
        p = combination(LATTIX_ROWCOL, 0, LATTIX_OTHER, 0, 0, 0, 0);
        // 100000 treatments, each twice, fill 2 rows by 100000 columns.
        p.NumberTreatments = 100000, p.BlockSize = 2, p.BlocksPerReplicate = 100000, p.Replications = 2;
        p.FactorLevels[0] = 100000, p.NestedGroupSizes[0] = 100000;
        cases.push_back({"row-column v = 100000 within 4 GB", p, 0, kOutOfMemory, -1, k4GB});
    }
    // A size that fits ends within its time limit: the alpha search keeps its first
    // design when the limit falls in its first pass...
    cases.push_back({"alpha v = 20000 in 0.6 seconds", alpha(20000, 5, 3, 0.01), 1, "", -1, k4GB, 250, false});
    {
        // A cut design whose efficiency the listing cannot invert in the time given: the
        // design stands with the efficiency and bound of the search, and the caller is told.
        TDesignStruct p = alpha(3001, 5, 3, 0.01);
        // 601 blocks of 5 give 3005 plots, so 4 cells in each replicate are empty.
        p.BlocksPerReplicate = 601;
        cases.push_back({"alpha v = 3001 cut in 0.6 seconds", p, 1,
                         "The efficiency of the cut design was not computed in the time allowed", -1, k4GB, 5, false});
    }
    {
        // ... and a block search whose start is still being inverted hands the start
        // over, unscored: the time limit ends a search with a design, not an error.
        TDesignStruct p = combination(LATTIX_BLOCK, 0, LATTIX_OTHER, 0, 0, 0, 0);
        // 3000 treatments, each twice, make 6000 plots in 2000 blocks of 3.
        p.NumberTreatments = 3000, p.BlockSize = 3, p.BlocksPerReplicate = 2000, p.Replications = 2;
        p.FactorLevels[0] = 3000, p.NestedGroupSizes[0] = 3000;
        p.Stage1Time = 0.01;
        cases.push_back({"block search v = 3000 in 0.6 seconds", p, 1, kUnscored, -1, k4GB, 5, false});
    }
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " seed " + std::to_string(c.p.SeedNumber));
        // The listing is removed before each case, so the check that a refused call writes no
        // listing sees only this run.
        std::filesystem::remove(dir.file("design.log"));
        const Outcome o = run(c.p, dir, c.readsPerSecond, c.memoryLimit);
        EXPECT_EQ(o.result, c.result) << o.message;
        // rfind(x, 0) == 0 tests whether the message starts with x. An out-of-memory refusal must
        // not have read the clock at all.
        if (o.message.rfind(kOutOfMemory, 0) == 0) {
            EXPECT_EQ(o.clockReadings, 0) << "refused before any stage";
        }
        // Within the stage's limit in whole seconds as the clock showed it; a made design's
        // listing has as much again, from its own reading of the clock (which may show the next second).
        const int64_t limit = static_cast<int64_t>(std::ceil(c.p.Stage1Time * 60));
        EXPECT_LE(o.secondsShown, o.result ? 2 * limit + 1 : limit);
        // A made design expected with no message may still carry one that begins with
        // kOptimumFound.
        if (c.messageStart.empty() && c.result == 1)
            EXPECT_TRUE(o.message.empty() || o.message.rfind(kOptimumFound, 0) == 0) << o.message;
        else
            EXPECT_EQ(o.message.rfind(c.messageStart, 0), 0u) << o.message;
        if (c.result == 1 && !c.direct) {
            // Every replicate holds every treatment once (a non-resolvable design: r times).
            const int times = c.p.Resolvable ? 1 : c.p.Replications;
            for (const auto& rep : o.design) {
                std::vector<int> seen(c.p.NumberTreatments, 0);
                for (const auto& row : rep)
                    for (int t : row)
                        if (t >= 0 && t < c.p.NumberTreatments) ++seen[t];
                EXPECT_EQ(std::count(seen.begin(), seen.end(), times), c.p.NumberTreatments);
            }
            // An unscored design must report efficiency 0; any other made design must report an
            // efficiency above 0.
            if (o.message == kUnscored)
                EXPECT_EQ(o.results.Efficiency[0], 0.0);
            else
                EXPECT_GT(o.results.Efficiency[0], 0.0);
            EXPECT_LE(o.results.Efficiency[0], o.results.UpperBoundForEfficiency[0] + 1e-9);
        } else if (c.result == 1) {
            checkOutcome(c.p, o, planStages(c.p));
            if (c.efficiency >= 0) {
                EXPECT_NEAR(o.results.Efficiency[0], c.efficiency, 1e-9);
            }
        } else {
            EXPECT_FALSE(std::filesystem::exists(dir.file("design.log"))) << "no listing without a design";
        }
    }
}

TEST(Generators, CyclicEfficiencyMatchesTheInverse)
{
    // Blocks {0,1,3} mod 7: a balanced design with E = 7/9.
    std::vector<int> lambda(7, 1);
    // {0, 1, 3} mod 7 has every nonzero difference exactly once, so every pair meets λ = 1 time.
    // The efficiency is λv / (rk) = 7 / 9.
    EXPECT_NEAR(CyclicGenerator::cyclicEfficiency(7, 3, 3, lambda), 7.0 / 9.0, 1e-12);
    std::vector<std::vector<int>> blocks;
    for (int t = 0; t < 7; ++t)
        blocks.push_back({t, (t + 1) % 7, (t + 3) % 7});
    // The seven developed blocks {t, t+1, t+3} must give the same value through directEfficiency.
    EXPECT_NEAR(directEfficiency(7, 3, blocks), 7.0 / 9.0, 1e-12);
}

TEST(Generators, SpatialWeightsRowsSumToOne)
{
    // Fixed values for sizes 3 and 4 are checked for each weight type, then every row of a size-5
    // matrix must sum to 1 for all four types.
    const kernel::Matrix m = spatialWeights(LATTIX_MODIFIED_WEIGHTS, 4, 0);
    EXPECT_DOUBLE_EQ(m[0][0], 0.75);
    EXPECT_DOUBLE_EQ(m[1][1], 0.5);
    EXPECT_DOUBLE_EQ(m[1][2], 0.25);
    const kernel::Matrix lv = spatialWeights(LATTIX_LV_WEIGHTS, 3, 0);
    EXPECT_NEAR(lv[0][0], 0.75, 1e-12);
    EXPECT_NEAR(lv[1][1], 0.5, 1e-12);
    const kernel::Matrix in = spatialWeights(LATTIX_INTEGER_WEIGHTS, 3, 0);
    // For integer weights the first row of size 3 is 1/2, 1/3 and 1/6, which sums to 1.
    EXPECT_NEAR(in[0][0], 0.5, 1e-12);
    EXPECT_NEAR(in[0][1], 1.0 / 3, 1e-12);
    EXPECT_NEAR(in[0][2], 1.0 / 6, 1e-12);
    const kernel::Matrix ev = spatialWeights(LATTIX_EV_WEIGHTS, 3, 0.5);
    EXPECT_NEAR(ev[0][0], 4.0 / 7, 1e-12);
    EXPECT_NEAR(ev[0][1], 2.0 / 7, 1e-12);
    EXPECT_NEAR(ev[1][1], 3.0 / 7, 1e-12);
    for (int type = 0; type <= 3; ++type) {
        const kernel::Matrix w = spatialWeights(type, 5, 0.4);
        for (const auto& row : w) {
            double s = 0;
            for (double x : row)
                s += x;
            EXPECT_NEAR(s, 1.0, 1e-12) << type;
        }
    }
}

TEST(Generators, SecondStageKeepsTheFirstStageBlocksAsColumns)
{
    TempDir dir;
    for (int method : {LATTIX_OTHER, LATTIX_CYCLIC}) {
        SCOPED_TRACE(method);
        TDesignStruct block = combination(LATTIX_BLOCK, 0, method, 0, 0, 0, 0);
        // 9 blocks of 4 hold 36 plots, which is 12 treatments 3 times. The row-column record
        // differs only in its type and its second stage.
        block.NumberTreatments = 12, block.BlockSize = 4, block.BlocksPerReplicate = 9, block.Replications = 3;
        TDesignStruct rc = block;
        rc.DesignType = LATTIX_ROWCOL;
        rc.TwoStage = 1;
        // The same seed and clock replay the first stage exactly.
        const Outcome first = run(block, dir), second = run(rc, dir);
        ASSERT_EQ(first.result, 1) << first.message;
        ASSERT_EQ(second.result, 1) << second.message;
        // The columns of the two-stage design must hold the same multiset of treatments as the
        // first run's blocks. Only the order within a column may differ.
        for (int col = 0; col < 9; ++col) {
            std::multiset<int> a, b;
            for (int row = 0; row < 4; ++row) {
                a.insert(first.design[0][row][col]);
                b.insert(second.design[0][row][col]);
            }
            EXPECT_EQ(a, b) << "column " << col;
        }
        // The two-stage design's column efficiency must equal the first run's block efficiency.
        EXPECT_NEAR(second.results.Efficiency[1], first.results.Efficiency[0], 1e-9);
    }
}

TEST(Generators, PaddedBlocksHoldTwoNeighbouringSizesAndEmptyCells)
{
    TempDir dir;
    TDesignStruct p = combination(LATTIX_BLOCK, 1, LATTIX_OTHER, 0, 0, 0, 0);
    p.NumberTreatments = 10, p.BlockSize = 4, p.BlocksPerReplicate = 3, p.Replicates = 3;
    p.LongColumnGroupSizes[0] = 3;
    const Outcome o = run(p, dir);
    ASSERT_EQ(o.result, 1) << o.message;
    // Each replicate's 3 blocks of 4 hold 10 treatments, so two blocks have 3 plots and one has 4.
    // The full block is in a different place in each replicate, as this table requires.
    const int expected[3][3] = {{3, 3, 4}, {4, 3, 3}, {3, 4, 3}};
    for (int i = 0; i < 3; ++i) {
        std::set<int> seen;
        for (int j = 0; j < 3; ++j) {
            int filled = 0;
            for (int q = 0; q < 4; ++q)
                if (o.design[i][q][j] >= 0) {
                    ++filled;
                    seen.insert(o.design[i][q][j]);
                }
            EXPECT_EQ(filled, expected[i][j]) << "replicate " << i << " block " << j;
        }
        EXPECT_EQ(seen.size(), 10u) << "every treatment once in replicate " << i;
    }
}

TEST(Generators, LatinizedSearchesStoreOnlyBalancedLongColumns)
{
    TempDir dir;
    // kind 0 is a resolvable block search, kind 1 a resolvable row-column search, and kind 2 a
    // factorial alpha design with levels 4 x 5.
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind);
        TDesignStruct p = combination(kind == 1 ? LATTIX_ROWCOL : LATTIX_BLOCK, 1,
                                      kind == 2 ? LATTIX_ALPHA : LATTIX_OTHER, 0, kind == 2, 0, 0);
        p.NumberTreatments = 20, p.BlockSize = 4, p.BlocksPerReplicate = 5, p.Replicates = 3;
        p.LongColumnGroupSizes[0] = 3;
        p.Contiguous_by_columns = 1;
        if (kind == 2) p.FactorLevels[0] = 4, p.FactorLevels[1] = 5;
        const Outcome o = run(p, dir, 2000);
        ASSERT_EQ(o.result, 1) << o.message;
        // A long column is the same block index across the 3 replicates, which is 12 plots. All of
        // them must hold different treatments.
        for (int col = 0; col < 5; ++col) {
            std::set<int> seen;
            int plots = 0;
            for (int i = 0; i < 3; ++i)
                for (int q = 0; q < 4; ++q, ++plots)
                    seen.insert(o.design[i][q][col]);
            EXPECT_EQ(static_cast<int>(seen.size()), plots) << "long column " << col;
        }
    }
}

TEST(Generators, ASeedReproducesEveryGenerator)
{
    TempDir dir;
    const TDesignStruct records[] = {
        combination(LATTIX_BLOCK, 1, LATTIX_OTHER, 0, 0, 0, 0),
        combination(LATTIX_BLOCK, 0, LATTIX_OTHER, 0, 0, 0, 0),
        combination(LATTIX_BLOCK, 0, LATTIX_CYCLIC, 0, 0, 0, 0),
        combination(LATTIX_ROWCOL, 1, LATTIX_OTHER, 0, 0, 1, 2),
        combination(LATTIX_ROWCOL, 0, LATTIX_OTHER, 1, 1, 0, 0),
        combination(LATTIX_BLOCK, 1, LATTIX_ALPHA, 0, 1, 0, 0),
        combination(LATTIX_ROWCOL, 0, LATTIX_OTHER, 0, 0, 0, 0),
        combination(LATTIX_ROWCOL, 1, LATTIX_ALPHA, 1, 0, 0, 0),
        combination(LATTIX_BLOCK, 0, LATTIX_OTHER, 0, 1, 0, 0),
        combination(LATTIX_BLOCK, 1, LATTIX_OTHER, 0, 1, 0, 0),
        combination(LATTIX_BLOCK, 1, LATTIX_ALPHA, 0, 0, 1, LATTIX_LV_WEIGHTS),
    };
    // Two runs of each record share the seed, so the decoded designs must be equal and the results
    // records byte for byte the same.
    for (const TDesignStruct& p : records) {
        const Outcome a = run(p, dir), b = run(p, dir);
        ASSERT_EQ(a.result, 1) << a.message;
        EXPECT_EQ(a.design, b.design);
        EXPECT_EQ(std::memcmp(&a.results, &b.results, sizeof a.results), 0);
    }
}

TEST(Generators, CyclicDesignsDevelopTheirInitialBlocks)
{
    TempDir dir;
    TDesignStruct p = combination(LATTIX_BLOCK, 0, LATTIX_CYCLIC, 0, 0, 0, 0);
    p.NumberTreatments = 13, p.BlockSize = 4, p.Replications = 4, p.BlocksPerReplicate = 13;
    const Outcome o = run(p, dir);
    ASSERT_EQ(o.result, 1) << o.message;
    std::set<std::set<int>> blocks;
    // The 13 blocks are collected as sets. Adding 1 mod 13 to every member of any block must give
    // another block.
    for (int j = 0; j < 13; ++j) {
        std::set<int> b;
        for (int q = 0; q < 4; ++q)
            b.insert(o.design[0][q][j]);
        blocks.insert(b);
    }
    for (const auto& b : blocks) {
        std::set<int> next;
        for (int t : b)
            next.insert((t + 1) % 13);
        EXPECT_TRUE(blocks.count(next)) << "a block developed by one is a block";
    }
    // (13, 4, 1) is a difference set: the design is balanced and optimal.
    EXPECT_NEAR(o.results.Efficiency[0], 13.0 * 3 / (4 * 12), 1e-9);
    EXPECT_EQ(o.message, kOptimumFound);
}

TEST(Generators, LatinizedNestedAndGroupedVariantsAgreeOrSayWhy)
{
    TempDir dir;
    std::vector<std::pair<std::string, TDesignStruct>> cases;
    {
        TDesignStruct p = combination(LATTIX_ROWCOL, 1, LATTIX_OTHER, 0, 0, 0, 0);
        p.NumberTreatments = 20, p.BlockSize = 4, p.BlocksPerReplicate = 5, p.Replicates = 3;
        p.Contiguous_by_rows = 1, p.Contiguous_by_columns = 1;
        // The two long column groups cover 2 + 1 = 3 replicates.
        p.NumberOfLongColumnGroups = 2, p.LongColumnGroupSizes[0] = 2, p.LongColumnGroupSizes[1] = 1;
        cases.push_back({"row-column Latinized both ways, two long column groups", p});
        p.Contiguous_by_rows = 0;
        p.Contiguous_by_columns = 1, p.NumberOfContiguousColumns = 2;
        cases.push_back({"row-column Latinized by column pairs", p});
        p.Spatial = 1, p.SpatialType = LATTIX_LV_WEIGHTS;
        cases.push_back({"row-column Latinized then spatial", p});
        p.Spatial = 0;
        // The nested groups of 8 and 12 cover all 20 treatments.
        p.Nested = 1, p.NumberOfNestedGroups = 2, p.NestedGroupSizes[0] = 8, p.NestedGroupSizes[1] = 12;
        cases.push_back({"row-column Latinized and nested", p});
    }
    {
        TDesignStruct p = combination(LATTIX_BLOCK, 1, LATTIX_OTHER, 0, 0, 0, 0);
        p.NumberTreatments = 24, p.BlockSize = 4, p.BlocksPerReplicate = 6, p.Replicates = 4;
        p.Contiguous_by_columns = 1, p.NumberOfContiguousColumns = 2;
        p.NumberOfLongColumnGroups = 2, p.LongColumnGroupSizes[0] = 2, p.LongColumnGroupSizes[1] = 2;
        cases.push_back({"resolvable search, column pairs, two groups", p});
        // 22 treatments in 6 blocks of 4 leave 2 cells empty per replicate. The nested groups of
        // 11 and 11 cover the real treatments.
        p.NumberTreatments = 22;
        p.Nested = 1, p.NumberOfNestedGroups = 2, p.NestedGroupSizes[0] = 11, p.NestedGroupSizes[1] = 11;
        cases.push_back({"padded, Latinized and nested", p});
    }
    {
        TDesignStruct p = combination(LATTIX_BLOCK, 1, LATTIX_OTHER, 0, 1, 0, 0);
        p.Replicates = 3, p.LongColumnGroupSizes[0] = 3;
        p.Contiguous_by_columns = 1;
        cases.push_back({"resolvable factorial Latinized", p});
        p.SolutionMethod = LATTIX_ALPHA;
        cases.push_back({"alpha factorial Latinized", p});
        p.SolutionMethod = LATTIX_OTHER;
        // This case switches to a two-stage row-column design from a factorial alpha first stage,
        // with Latinizing turned off.
        p.DesignType = LATTIX_ROWCOL, p.SolutionMethod = LATTIX_ALPHA, p.TwoStage = 1, p.Contiguous_by_columns = 0;
        cases.push_back({"alpha factorial then row-column factorial", p});
        p.SolutionMethod = LATTIX_OTHER;
        cases.push_back({"resolvable factorial then row-column factorial", p});
    }
    int made = 0;
    for (const auto& [name, p] : cases) {
        SCOPED_TRACE(name);
        const StagePlan plan = planStages(p);
        ASSERT_GT(plan.count, 0);
        const Outcome o = run(p, dir, 2000);
        made += o.result;
        // A design that is not made must name long columns in its message. The final count still
        // requires every case to be made.
        if (o.result == 0) {
            // Only a Latinization that was never reached may leave no design.
            EXPECT_NE(o.message.find("long columns"), std::string::npos) << "[" << o.message << "]";
            continue;
        }
        checkOutcome(p, o, plan);
    }
    EXPECT_EQ(made, static_cast<int>(cases.size()));
}

TEST(Generators, FactorialEffectsAreListedMainEffectsFirstThenPairs)
{
    TempDir dir;
    TDesignStruct p = combination(LATTIX_BLOCK, 0, LATTIX_OTHER, 0, 1, 0, 0);
    p.NumberOfFactors = 3;
    p.FactorLevels[0] = 2, p.FactorLevels[1] = 3, p.FactorLevels[2] = 2;
    const Outcome o = run(p, dir);
    ASSERT_EQ(o.result, 1) << o.message;
    const std::string log = readFile(dir.file("design.log"));
    size_t at = 0;
    // Each label is searched for from where the previous one was found, so the six must appear in
    // the listing in this order, each preceded by five spaces.
    for (const char* label : {"E1 ", "E2 ", "E3 ", "E12", "E13", "E23"}) {
        const size_t found = log.find(std::string("     ") + label, at);
        ASSERT_NE(found, std::string::npos) << label;
        at = found;
    }
    // Interactions carry no weight but still get efficiencies and bounds.
    for (int e = 3; e < 6; ++e) {
        EXPECT_GT(o.results.FactorialEffiency[e], 0) << e;
        EXPECT_LE(o.results.FactorialEffiency[e], o.results.UpperBoundForFactorialEfficiency[e] + 1e-7) << e;
    }
}

TEST(Generators, AlphaFactorialLatinizedByColumnPairsGivesADesignWithExactEfficiencies)
{
    TempDir dir;
    for (const auto& levels : {std::pair{6, 4}, std::pair{4, 6}}) {
        SCOPED_TRACE(std::to_string(levels.first) + "x" + std::to_string(levels.second));
        TDesignStruct p = combination(LATTIX_BLOCK, 1, LATTIX_ALPHA, 0, 1, 0, 0);
        p.NumberTreatments = 24, p.BlockSize = 4, p.BlocksPerReplicate = 6;
        p.Replicates = 3, p.Replications = 3;
        p.FactorLevels[0] = levels.first, p.FactorLevels[1] = levels.second;
        p.Contiguous_by_columns = 1, p.NumberOfContiguousColumns = 2;
        p.NumberOfLongColumnGroups = 1, p.LongColumnGroupSizes[0] = 3;
        const StagePlan plan = planStages(p);
        // The plan must start with the factorial alpha generator for both level orders.
        ASSERT_EQ(plan.stages[0], GeneratorKind::AlphaFactorial);
        const Outcome o = run(p, dir, 2000);
        ASSERT_EQ(o.result, 1) << o.message;
        // Every replicate holds every treatment once; the effect efficiencies
        // match those of the v x v information matrix.
        for (const auto& rep : o.design) {
            std::set<int> seen;
            for (const auto& row : rep)
                seen.insert(row.begin(), row.end());
            EXPECT_EQ(seen.size(), 24u);
        }
        checkOutcome(p, o, plan);
        // With two factors, indices 0 to 2 are E1, E2 and E12, and each must exceed 0.5.
        for (int e = 0; e < 3; ++e)
            EXPECT_GT(o.results.FactorialEffiency[e], 0.5) << e;
    }
}

// The memory a call needs grows with the square of what its search inverts and
// never wraps: a factorial search over 8^8 x 15 treatments needs more than any machine.
TEST(Generators, MemoryNeedGrowsWithTheSearchAndSaturates)
{
    TDesignStruct p = combination(LATTIX_BLOCK, 0, LATTIX_OTHER, 0, 0, 0, 0);
    auto blockSearch = [&](int v) {
        p.NumberTreatments = v, p.BlockSize = 2, p.BlocksPerReplicate = v, p.Replications = 2;
        p.FactorLevels[0] = v, p.NestedGroupSizes[0] = v;
        return memoryNeed(planStages(p), p);
    };
    const uint64_t n1 = blockSearch(2000), n2 = blockSearch(4000);
    // For v = 2000 the need must exceed two 2000 x 2000 matrices of 8-byte values, which is
    // 64,000,000 bytes. Doubling v must multiply it by about 4.
    EXPECT_GT(n1, uint64_t(2) * 2000 * 2000 * 8);
    EXPECT_NEAR(static_cast<double>(n2) / n1, 4.0, 0.1);

    // 8^8 * 15 = 251,658,240 treatments, which still fits in an int, and the record must pass
    // checkRecord.
    p.Factorial = 1, p.NumberOfFactors = 9;
    int v = 1;
    for (int f = 0; f < 9; ++f) {
        p.FactorLevels[f] = f < 8 ? 8 : 15;
        v *= p.FactorLevels[f];
    }
    p.NumberTreatments = v, p.BlocksPerReplicate = v, p.NestedGroupSizes[0] = v;
    ASSERT_TRUE(checkRecord(p).empty()) << checkRecord(p);
    // The need is capped at UINT64_MAX instead of wrapping. The refusal starts with kOutOfMemory
    // under the machine's budget, and still names "more than any machine has" even against a
    // budget of UINT64_MAX - 1.
    EXPECT_EQ(memoryNeed(planStages(p), p), UINT64_MAX);
    EXPECT_EQ(checkMemory(planStages(p), p, memoryBudget()).rfind(kOutOfMemory, 0), 0u);
    EXPECT_NE(checkMemory(planStages(p), p, UINT64_MAX - 1).find("more than any machine has"), std::string::npos);
}

// Latinized by groups of d contiguous blocks: every long column (one group of
// replicates, d contiguous blocks) holds each treatment at most once. The
// balance over the groups alone does not give it (6 x 4 in blocks of 4 with
// d = 2 came back unbalanced while called Latinized).
TEST(Generators, AlphaFactorialLatinizedLongColumnsHoldEachTreatmentOnce)
{
    struct Case {
        std::vector<int> levels;
        int k, r, d;
        std::vector<int> groupSizes;
        // false: no connected design is Latinized this way (two replicates in two long columns
        // split the treatments into two halves that never meet), and none may be claimed
        bool made;
    };
    // For example, {6, 4} with k = 4, r = 3 and d = 2 gives v = 24 and 6 blocks per replicate.
    // That is 3 long columns of 2 blocks in one group of 3 replicates, each with 3 * 4 * 2 = 24
    // plots that must all differ.
    const Case cases[] = {
        {{6, 4}, 4, 3, 2, {3}, true},    {{4, 6}, 4, 3, 2, {3}, true},  {{6, 2}, 2, 3, 2, {3}, true},
        {{2, 3, 4}, 4, 3, 2, {3}, true}, {{6, 4}, 4, 3, 1, {3}, true},  {{6, 4}, 4, 4, 2, {2, 2}, true},
        {{3, 4}, 3, 2, 2, {2}, false},   {{4, 4}, 4, 2, 2, {2}, false},
    };
    TempDir dir;
    for (const Case& c : cases) {
        for (int seed : {1, 7, 99, 444}) {
            TDesignStruct p = combination(LATTIX_BLOCK, 1, LATTIX_ALPHA, 0, 1, 0, 0);
            p.NumberOfFactors = static_cast<int>(c.levels.size());
            int v = 1;
            for (size_t f = 0; f < c.levels.size(); ++f) {
                p.FactorLevels[f] = c.levels[f];
                v *= c.levels[f];
            }
            p.NumberTreatments = v, p.BlockSize = c.k, p.BlocksPerReplicate = v / c.k;
            p.Replicates = c.r, p.Replications = c.r;
            p.Contiguous_by_columns = 1, p.NumberOfContiguousColumns = c.d;
            p.NumberOfLongColumnGroups = static_cast<int>(c.groupSizes.size());
            for (size_t g = 0; g < c.groupSizes.size(); ++g)
                p.LongColumnGroupSizes[g] = c.groupSizes[g];
            p.SeedNumber = seed;
            std::string name;
            for (int l : c.levels)
                name += std::to_string(l) + " ";
            SCOPED_TRACE(name + "k=" + std::to_string(c.k) + " r=" + std::to_string(c.r) + " d=" + std::to_string(c.d) +
                         " seed=" + std::to_string(seed));
            const Outcome o = run(p, dir, 2000);
            // A case marked as not made must return 0 with a message naming long columns, for
            // every seed.
            if (!c.made) {
                EXPECT_EQ(o.result, 0);
                EXPECT_NE(o.message.find("long columns"), std::string::npos) << o.message;
                continue;
            }
            ASSERT_EQ(o.result, 1) << o.message;
            int rep0 = 0;
            for (int size : c.groupSizes) {
                // Each group of replicates has v / k / d long columns. Long column u spans blocks
                // u*d up to (u+1)*d - 1 in every replicate of the group.
                for (int u = 0; u < v / c.k / c.d; ++u) {
                    std::set<int> seen;
                    int plots = 0;
                    for (int i = rep0; i < rep0 + size; ++i)
                        for (int j = 0; j < c.k; ++j)
                            for (int b = u * c.d; b < (u + 1) * c.d; ++b) {
                                seen.insert(o.design[i][j][b]);
                                ++plots;
                            }
                    EXPECT_EQ(static_cast<int>(seen.size()), plots) << "long column " << u;
                }
                rep0 += size;
            }
            checkOutcome(p, o, planStages(p));
        }
    }
}

TEST(Generators, AlphaFactorialPutsTheWithinBlockLevelsInPlace)
{
    // 4 x 3 levels in blocks of 3: the second factor is split whole over the
    // plots, so position j of every block holds its level j + 1.
    TempDir dir;
    TDesignStruct p = combination(LATTIX_BLOCK, 1, LATTIX_ALPHA, 0, 1, 0, 0);
    // 4 blocks of 3 per replicate hold the 4 x 3 = 12 treatments.
    p.BlockSize = 3, p.BlocksPerReplicate = 4;
    const Outcome o = run(p, dir, 2000);
    ASSERT_EQ(o.result, 1) << o.message;
    // Under parseLabel's order, t % 3 is the 0-based level of the second factor, so row j must
    // hold level j in every block.
    for (const auto& rep : o.design)
        for (int j = 0; j < 3; ++j)
            for (int t : rep[j])
                EXPECT_EQ(t % 3, j);
}

TEST(Generators, AlphaFactorialRunIsReproducedBySeed)
{
    TempDir dir;
    TDesignStruct p = combination(LATTIX_BLOCK, 1, LATTIX_ALPHA, 0, 1, 0, 0);
    p.NumberTreatments = 24, p.BlockSize = 4, p.BlocksPerReplicate = 6, p.Replicates = 3;
    p.FactorLevels[0] = 4, p.FactorLevels[1] = 6;
    p.LongColumnGroupSizes[0] = 3;
    const Outcome a = run(p, dir, 2000), b = run(p, dir, 2000);
    ASSERT_EQ(a.result, 1) << a.message;
    EXPECT_EQ(a.design, b.design);
    EXPECT_EQ(a.results.FactorialEffiency[0], b.results.FactorialEffiency[0]);
}

namespace {

// Exposes the resolvable row-column pair order of the generator.
class PairWalk : public ResolvableRowColumnGenerator {
public:
    // Sets up one replicate of 6 plots through usePairs and places treatment x on plot x. The
    // using declarations below make the walk's protected draw and step callable from the test.
    PairWalk(RunContext& ctx, const TDesignStruct& p, bool given) : ResolvableRowColumnGenerator(ctx, p, 0)
    {
        usePairs(Walk::Resolvable, 1, 3, 2, given, false);
        layout_.resize(6);
        for (int x = 0; x < 6; ++x)
            layout_.treat[x] = x;
    }
    using RowColumnGenerator::drawPair;
    using RowColumnGenerator::nextPair;
};

} // namespace

TEST(Generators, ResolvableRowColumnPairsFollowTheirWalk)
{
    FakeClock clock(100);
    RunContext ctx(clock, nullptr);
    const TDesignStruct p = alphaRecord(6, 3, 1);
    // Plots (row, column) of one replicate of 3 rows and 2 columns: x = row * 2 + column.
    {
        PairWalk w(ctx, p, false);
        w.resetCursor(false);
        std::set<std::pair<int, int>> seen;
        for (int n = 0; n < 12; ++n) {
            int a = -1, b = -1;
            ASSERT_TRUE(w.nextPair(a, b));
            EXPECT_NE(a, b);
            seen.insert({a, b});
            // A plot in a later column never lies in an earlier row.
            if (b % 2 > a % 2) {
                EXPECT_GE(b / 2, a / 2);
            }
        }
        // Twelve different pairs, then the walk starts again; the three
        // cross-column pairs with the later plot higher up are never visited.
        EXPECT_EQ(seen.size(), 12u);
        int a = -1, b = -1;
        ASSERT_TRUE(w.nextPair(a, b));
        EXPECT_TRUE(seen.count({a, b}));
        // The three excluded pairs each have their later-column plot in a higher row; for example,
        // plot 2 is row 1, column 0, and plot 1 is row 0, column 1.
        for (auto never : {std::pair{2, 1}, std::pair{4, 1}, std::pair{4, 3}})
            EXPECT_FALSE(seen.count(never) || seen.count({never.second, never.first}));
    }
    {
        // Second stage: only pairs of rows within one column.
        PairWalk w(ctx, p, true);
        w.resetCursor(true);
        std::set<std::pair<int, int>> seen;
        // Two columns of 3 rows give 3 within-column pairs each, so 6 in all, each with a < b.
        for (int n = 0; n < 6; ++n) {
            int a = -1, b = -1;
            ASSERT_TRUE(w.nextPair(a, b));
            EXPECT_EQ(a % 2, b % 2);
            EXPECT_LT(a, b);
            seen.insert({a, b});
        }
        EXPECT_EQ(seen.size(), 6u);
        // Random draws stay in one column too, and cost four draws here.
        ctx.rng.seed(7);
        int a = -1, b = -1;
        ASSERT_TRUE(w.drawPair(a, b));
        EXPECT_EQ(a % 2, b % 2);
    }
}

namespace {

class BlockWalkProbe : public GeneralBlockGenerator {
public:
    // Sets up two blocks of three plots through useBlockPairs and places treatment x on plot x, so
    // a plot and its treatment share a number.
    BlockWalkProbe(RunContext& ctx, const TDesignStruct& p) : GeneralBlockGenerator(ctx, p, 0)
    {
        // Two blocks of three plots, six different treatments.
        useBlockPairs(BlockWalk::Factorial, 1, 3, 2);
        layout_.resize(6);
        for (int x = 0; x < 6; ++x)
            layout_.treat[x] = x;
    }
    using GeneralBlockGenerator::nextPair;
};

} // namespace

TEST(Generators, BlockPairWalkVisitsOnlyLaterPositionsOfTheOtherBlock)
{
    FakeClock clock(100);
    RunContext ctx(clock, nullptr);
    BlockWalkProbe w(ctx, alphaRecord(6, 3, 2));
    w.resetCursor(false);
    // Plot x = block * 3 + position. With two blocks only pairs with
    // position 2 >= position 1 are visited: 6 of the 9 cross-block pairs.
    std::set<std::pair<int, int>> seen;
    // Each pair must join the two blocks with b's position at least a's. That gives 3 + 2 + 1 = 6
    // of the 9 cross-block pairs.
    for (int n = 0; n < 6; ++n) {
        int a = -1, b = -1;
        ASSERT_TRUE(w.nextPair(a, b));
        EXPECT_NE(a / 3, b / 3);
        EXPECT_GE(b % 3, a % 3);
        seen.insert({a, b});
    }
    EXPECT_EQ(seen.size(), 6u);
}

// A cut design the time left unscored says so once: "unscored" already tells that its
// efficiency is not known, whether or not the cut's own scoring also ran out of time.
TEST(Generators, AnUnscoredCutDesignIsReportedOnce)
{
    TempDir dir;
    bool sawUnscored = false;
    // Several clock paces are tried, since whether the cut design is left unscored depends on how
    // far the search gets in its time.
    for (int readsPerSecond : {1, 2, 3, 5, 8}) {
        TDesignStruct p = combination(LATTIX_BLOCK, 1, LATTIX_ALPHA, 0, 0, 0, 0);
        p.NumberTreatments = 3001, p.BlockSize = 5, p.BlocksPerReplicate = 601, p.Replicates = 3, p.Replications = 3;
        p.LongColumnGroupSizes[0] = 3, p.FactorLevels[0] = 3001, p.NestedGroupSizes[0] = 3001;
        p.Stage1Time = 0.01;
        SCOPED_TRACE(readsPerSecond);
        std::filesystem::remove(dir.file("design.log"));
        // The run is limited to 4 GB, as in the edge-size cases.
        const Outcome o = run(p, dir, readsPerSecond, 4'000'000'000);
        ASSERT_EQ(o.result, 1) << o.message;
        if (o.message.rfind(kUnscored, 0) == 0) {
            sawUnscored = true;
            // When the message starts with kUnscored, it must be exactly kUnscored, with nothing
            // appended.
            EXPECT_EQ(o.message, kUnscored);
        }
    }
    // At least one pace must leave the design unscored, so the exact-message check runs at least
    // once.
    EXPECT_TRUE(sawUnscored) << "no clock speed left the cut design unscored";
}
