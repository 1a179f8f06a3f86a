#include "Kernel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

using namespace lattix;
using namespace lattix::kernel;

TEST(Random, ShuffleDrawsOneNumberPerPositionAfterTheFirst)
{
    for (int n : {1, 2, 7}) {
        Random a, b;
        a.seed(99);
        b.seed(99);
        std::vector<int> values(n);
        for (int i = 0; i < n; ++i)
            values[i] = i;
        shuffle(a, n, values.data());
        for (int i = 0; i < n - 1; ++i)
            b.draw();
        EXPECT_EQ(a.state(), b.state()) << "n=" << n;
        std::sort(values.begin(), values.end());
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(values[i], i);
    }
}

TEST(Random, LongListsAreShuffledAsTheEntryByEntryMethodDoes)
{
    // The method: the x-th entry is taken out, the rest move down, it goes to the end.
    auto plain = [](Random& rng, std::vector<int> values) {
        for (int i = static_cast<int>(values.size()) - 1; i >= 1; --i) {
            const int x = rng.below(i + 1);
            const int taken = values[x];
            values.erase(values.begin() + x);
            values.insert(values.begin() + i, taken);
        }
        return values;
    };
    for (int n : {513, 1000, 4097}) {
        std::vector<int> values(n);
        for (int i = 0; i < n; ++i)
            values[i] = (i * 7919) % n;
        Random a, b;
        a.seed(n);
        b.seed(n);
        const std::vector<int> expected = plain(b, values);
        shuffle(a, n, values.data());
        EXPECT_EQ(values, expected) << "n=" << n;
        EXPECT_EQ(a.state(), b.state()) << "n=" << n;
    }
}

TEST(Random, DrawsStayInRangeAndRepeatForASeed)
{
    Random a, b;
    a.seed(-12345);
    b.seed(-12345);
    for (int i = 0; i < 1000; ++i) {
        const int x = a.draw();
        EXPECT_GE(x, 0);
        EXPECT_LE(x, 32767);
        EXPECT_EQ(x, b.draw());
    }
}

TEST(Kernel, RandomReplicateFillStartsFromTheShiftedSequence)
{
    // v = 4, k x b = 6: the list is 1, 2, 3, 0, 1, 2 before shuffling.
    Random rng;
    rng.seed(1);
    DesignArray d(2, 2, 3);
    randomReplicateFill(rng, 4, 2, 3, 2, d);
    for (int rep = 0; rep < 2; ++rep) {
        std::vector<int> seen;
        for (int j = 0; j < 2; ++j)
            for (int t = 0; t < 3; ++t)
                seen.push_back(d.at(rep, j, t));
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(seen, (std::vector<int>{0, 1, 1, 2, 2, 3}));
    }
}

TEST(Kernel, SwapGainsAreZeroForTheSameMemberAndMatchTheRecount)
{
    IntMatrix t = {{3, 1, 0}, {0, 2, 2}};
    EXPECT_EQ(swapGain2(0, 0, 0, 1, t), 0);
    EXPECT_EQ(swapGain2(0, 1, 1, 1, t), 0);
    auto sumSq = [](const IntMatrix& m) {
        double s = 0;
        for (auto& row : m)
            for (int c : row)
                s += c * c;
        return s;
    };
    const double before = sumSq(t);
    const double gain = swapGain2(0, 1, 0, 2, t);
    swapUpdate2(0, 1, 0, 2, t);
    EXPECT_DOUBLE_EQ(2 * gain, sumSq(t) - before);

    IntTable3 t3(2, IntMatrix{{1, 0}, {0, 1}});
    EXPECT_EQ(swapGain3(0, 1, 1, 1, 0, 1, t3), 0); // same member, other group
    double s0 = 0;
    for (auto& m : t3)
        s0 += sumSq(m);
    const double g3 = swapGain3(0, 0, 1, 1, 0, 1, t3);
    swapUpdate3(0, 0, 1, 1, 0, 1, t3);
    double s1 = 0;
    for (auto& m : t3)
        s1 += sumSq(m);
    EXPECT_DOUBLE_EQ(g3, s1 - s0);
}

TEST(Kernel, SweepPivotToleranceAndInverseDiagonal)
{
    struct Case {
        double pivot;
        int singular;
    } cases[] = {{1e-7, 0}, {9.99e-8, 1}, {-1.0, 1}, {0.0, 1}};
    for (const Case& c : cases) {
        Matrix a = {{c.pivot, 0.0}, {0.0, 1.0}};
        std::vector<double> sign(2, 1.0);
        int singular = 0;
        sweep(2, a, sign, 0, singular);
        EXPECT_EQ(singular, c.singular) << c.pivot;
    }
    Matrix a = {{4, 1, 0.5}, {1, 3, 0.2}, {0.5, 0.2, 2}};
    Matrix inv = a;
    ASSERT_EQ(gaussJordanInverse(3, inv), 0);
    std::vector<double> sign(3, 1.0);
    int singular = 0;
    for (int k = 0; k < 3; ++k)
        sweep(3, a, sign, k, singular);
    ASSERT_EQ(singular, 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(a[i][i], inv[i][i], 1e-12);
}

TEST(Kernel, GaussJordanInvertsAndReportsSingularMatrices)
{
    Matrix a = {{2, 1, 0}, {1, 3, 1}, {0, 1, 4}};
    Matrix inv = a;
    ASSERT_EQ(gaussJordanInverse(3, inv), 0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double s = 0;
            for (int k = 0; k < 3; ++k)
                s += a[i][k] * inv[k][j];
            EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-12);
        }
    Matrix zeroRow = {{1, 2}, {0, 0}};
    EXPECT_EQ(gaussJordanInverse(2, zeroRow), 1);
}

TEST(Kernel, EffectContrastsOfAThreeLevelFactor)
{
    // One factor of three levels: the two contrasts span everything but the
    // mean, so the projection is I - J/3.
    std::vector<Matrix> proj;
    const int sizes[] = {3};
    effectContrasts(0, 3, 1, sizes, proj);
    ASSERT_EQ(proj.size(), 1u);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(proj[0][i][j], (i == j ? 1.0 : 0.0) - 1.0 / 3, 1e-12);
    // Two factors of two levels: main effects and the interaction are each one
    // contrast; the three projections add up to I - J/4.
    const int two[] = {2, 2, 2};
    effectContrasts(1, 4, 2, two, proj);
    ASSERT_EQ(proj.size(), 3u);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(proj[0][i][j] + proj[1][i][j] + proj[2][i][j], (i == j ? 1.0 : 0.0) - 0.25, 1e-12);
}

// Every pair is counted once, also when the same design is counted again (the
// listing recounts what a generator counted) and past the table's length; a pair
// meeting 199 times or more lies in the record's last entry, and the call's
// own counts keep those of 200 and more apart.
TEST(Kernel, ConcurrenceHistogramCountsEveryPairOnce)
{
    FakeClock clock;
    RunContext ctx(clock, nullptr);
    ctx.concurrenceRows = 100;
    IntMatrix k = {{0, 1, 250, 100}, {1, 0, 1, 199}, {250, 1, 0, 100}, {100, 199, 100, 0}};
    for (int again = 0; again < 2; ++again) {
        concurrenceHistogram(ctx, 4, nullptr, k, true);
        const auto& row = ctx.results.DesignConcurrencies[1];
        EXPECT_EQ(row[1], 2);
        EXPECT_EQ(row[100], 2);
        EXPECT_EQ(row[LATTIX_MAXCONCUR - 1], 2);
        EXPECT_EQ(std::accumulate(std::begin(row), std::end(row), 0), 6);
        EXPECT_EQ(ctx.pairs[1].beyond, 1);
        EXPECT_EQ(ctx.pairs[1].largest, 250);
        for (int l = 0; l < LATTIX_MAXCONCUR; ++l)
            EXPECT_EQ(ctx.results.DesignConcurrencies[0][l], 0) << l;
    }
}

// A count past 32 bits is kept whole: 100,000 treatments in 20,000 blocks of
// five, each treatment once, leave all but 200,000 of the 4,999,950,000 pairs apart.
TEST(Kernel, LineConcurrencesCountPastThirtyTwoBits)
{
    FakeClock clock;
    RunContext ctx(clock, nullptr);
    const int v = 100000;
    Lines blocks;
    for (int t = 0; t < v; ++t) {
        blocks.add(t);
        if (t % 5 == 4) blocks.close();
    }
    lineConcurrenceHistogram(ctx, v, nullptr, blocks, true);
    EXPECT_EQ(ctx.pairs[1].count[0], 4'999'750'000LL);
    EXPECT_EQ(ctx.pairs[1].count[1], 200'000LL);
    EXPECT_EQ(ctx.results.DesignConcurrencies[1][0], INT32_MAX); // what 32 bits can hold
    EXPECT_EQ(ctx.results.DesignConcurrencies[1][1], 200'000);
}

// The tables counted line by line are those of the v x v concurrence matrices, for
// block and row-column designs, with treatments repeated in a line and padding cells.
TEST(Kernel, LineConcurrencesCountWhatTheConcurrenceMatricesCount)
{
    FakeClock clock;
    Random rng;
    rng.seed(7);
    for (int trial = 0; trial < 20; ++trial) {
        SCOPED_TRACE(trial);
        const int v = 3 + rng.below(9), rows = 2 + rng.below(3), cols = 2 + rng.below(5);
        const bool block = trial % 2 == 0;
        // design[row][col]: treatments 0..v-1, now and then a padding number v or v + 1.
        std::vector<std::vector<int>> d(rows, std::vector<int>(cols));
        for (auto& row : d)
            for (int& t : row)
                t = rng.below(v + 2);
        IntMatrix byCol = intMatrix(v, v), byRow = intMatrix(v, v);
        Lines colLines, rowLines;
        for (int c = 0; c < cols; ++c) {
            for (int i = 0; i < rows; ++i) {
                colLines.add(d[i][c]);
                for (int l = i; l < rows; ++l)
                    if (d[i][c] < v && d[l][c] < v) {
                        ++byCol[d[i][c]][d[l][c]];
                        if (i != l) ++byCol[d[l][c]][d[i][c]];
                    }
            }
            colLines.close();
        }
        for (int i = 0; i < rows; ++i) {
            for (int c = 0; c < cols; ++c) {
                rowLines.add(d[i][c]);
                for (int l = c; l < cols; ++l)
                    if (d[i][c] < v && d[i][l] < v) {
                        ++byRow[d[i][c]][d[i][l]];
                        if (c != l) ++byRow[d[i][l]][d[i][c]];
                    }
            }
            rowLines.close();
        }
        RunContext a(clock, nullptr), b(clock, nullptr);
        a.concurrenceRows = b.concurrenceRows = 60;
        concurrenceHistogram(a, v, block ? nullptr : &byRow, byCol, block);
        lineConcurrenceHistogram(b, v, block ? nullptr : &rowLines, colLines, block);
        for (int t = 0; t < 2; ++t)
            for (int l = 0; l < LATTIX_MAXCONCUR; ++l)
                EXPECT_EQ(b.results.DesignConcurrencies[t][l], a.results.DesignConcurrencies[t][l]) << t << " " << l;
    }
}

TEST(Kernel, CoolingRatioReachesTheTargetTemperature)
{
    const double a = 5.0, b = 0.01, x = 1e-7;
    const double q = coolingRatio(7, a, b, x);
    EXPECT_NEAR(a / std::pow(q, 6), b / -std::log(x), 1e-12);
}

TEST(Kernel, AnnealingRefusesToPassItsLastLevel)
{
    Annealing s;
    s.init(10.0, 2.0);
    int count = 3, pass = 0;
    double t = 10.0, factor = 1.0;
    for (int level = 1; level < Annealing::kLevels; ++level) {
        ASSERT_TRUE(s.raise(1.0, count, t, factor, 1.0, 2.0, pass, 42));
        EXPECT_EQ(pass, 42);
        EXPECT_EQ(s.level, level);
    }
    EXPECT_FALSE(s.raise(1.0, count, t, factor, 1.0, 2.0, pass, 42));
    EXPECT_EQ(s.level, Annealing::kLevels - 1);
    s.lower(t, factor, 1.0, count);
    EXPECT_EQ(s.level, Annealing::kLevels - 2);
    EXPECT_EQ(s.levelBest[Annealing::kLevels - 1], 999999.0);
}

TEST(Kernel, RankTwoInverseUpdateFollowsTheWoodburyIdentity)
{
    // A' = A + U C U' with U = [p m]; G' = G - G U (C^-1 + U' G U)^-1 U' G,
    // i.e. the update with y = G U and S = -(C^-1 + U' G U).
    Matrix a = {{4, 1, 0.5}, {1, 3, 0.2}, {0.5, 0.2, 2}};
    const std::vector<double> p = {1, 0, -1}, m = {0, 1, 1};
    const double c[2][2] = {{0.3, 0.1}, {0.1, -0.2}};
    Matrix g = a;
    ASSERT_EQ(gaussJordanInverse(3, g), 0);
    std::vector<double> y0(3, 0.0), y1(3, 0.0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            y0[i] += g[i][j] * p[j];
            y1[i] += g[i][j] * m[j];
        }
    const double det = c[0][0] * c[1][1] - c[0][1] * c[1][0];
    double core[2][2] = {{c[1][1] / det, -c[0][1] / det}, {-c[1][0] / det, c[0][0] / det}};
    core[0][0] += p[0] * y0[0] + p[1] * y0[1] + p[2] * y0[2];
    core[0][1] += p[0] * y1[0] + p[1] * y1[1] + p[2] * y1[2];
    core[1][0] += m[0] * y0[0] + m[1] * y0[1] + m[2] * y0[2];
    core[1][1] += m[0] * y1[0] + m[1] * y1[1] + m[2] * y1[2];
    const double cd = core[0][0] * core[1][1] - core[0][1] * core[1][0];
    const double sInv[2][2] = {{-core[1][1] / cd, core[0][1] / cd}, {core[1][0] / cd, -core[0][0] / cd}};
    rankTwoInverseUpdate(3, y0, y1, sInv, g);
    Matrix updated = a;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            updated[i][j] += p[i] * (c[0][0] * p[j] + c[0][1] * m[j]) + m[i] * (c[1][0] * p[j] + c[1][1] * m[j]);
    ASSERT_EQ(gaussJordanInverse(3, updated), 0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(g[i][j], updated[i][j], 1e-12);
}
