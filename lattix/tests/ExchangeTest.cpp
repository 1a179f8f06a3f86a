// The exchange search's arithmetic against plain recomputation.
#include "Exchange.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace lattix;
using namespace lattix::kernel;

namespace {

// Two replicates of 3 blocks of 4 (block design) or 3 rows by 4 columns
// (row-column design), v = 12.
PlotLayout layout(bool rowColumn, bool spatial = false)
{
    // Replicate i, block or row b, place q maps to plot index (i * 3 + b) * 4 + q, 24 plots in
    // all.
    PlotLayout l;
    const int reps = 2, k = 3, s = 4;
    l.v = 12;
    l.R = reps;
    l.resize(reps * k * s);
    // Neighbour weights of the four places of a block, used only in the spatial layout; row q
    // gives the weight of place q with each place.
    const double w[4][4] = {{0.75, 0.25, 0, 0}, {0.25, 0.5, 0.25, 0}, {0, 0.25, 0.5, 0.25}, {0, 0, 0.25, 0.75}};
    // every replicate holds every treatment once
    const int second[12] = {0, 5, 10, 3, 7, 8, 1, 6, 11, 2, 9, 4};
    for (int x = 0; x < 12; ++x) {
        l.treat[x] = x;
        l.treat[12 + x] = second[x];
    }
    // Row-column layout: each plot carries its own row and column weights and is linked to the
    // earlier plots of its row (part 0) and of its column (part 1), so each pair is linked once.
    if (rowColumn) {
        l.extraJ = l.R / l.v;
        for (int i = 0; i < reps; ++i)
            for (int row = 0; row < k; ++row)
                for (int col = 0; col < s; ++col) {
                    const int p = (i * k + row) * s + col;
                    l.self[p] = {1.0 / s, 1.0 / k};
                    for (int c = 0; c < col; ++c)
                        l.link(p, p - col + c, 1.0 / s, 0);
                    for (int q = 0; q < row; ++q)
                        l.link(p, (i * k + q) * s + col, 1.0 / k, 1);
                }
    } else {
        // Block layout: each plot is linked to the earlier plots of its block, with weight 1/s, or
        // with the spatial weights when asked.
        for (int b = 0; b < reps * k; ++b)
            for (int q = 0; q < s; ++q) {
                const int p = b * s + q;
                l.self[p] = {spatial ? w[q][q] : 1.0 / s, 0.0};
                for (int u = 0; u < q; ++u)
                    l.link(p, b * s + u, spatial ? w[q][u] : 1.0 / s);
            }
    }
    return l;
}

// Trace of the inverse of the information matrix plus J, formed from scratch; gaussJordanInverse
// returns 0 when the inversion succeeds and leaves the inverse in m.
double freshTrace(const PlotLayout& l)
{
    Matrix m = l.informationPlusJ();
    EXPECT_EQ(gaussJordanInverse(l.v, m), 0);
    double t = 0;
    for (int i = 0; i < l.v; ++i)
        t += m[i][i];
    return t;
}

} // namespace

TEST(Exchange, RankTwoUpdateMatchesAFreshInverse)
{
    // Kind 0 is the plain block layout, 1 the row-column layout and 2 the spatial block layout.
    for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind);
        PlotLayout l = layout(kind == 1, kind == 2);
        InverseTracker inv;
        ASSERT_TRUE(inv.init(l));
        int accepted = 0;
        for (int step = 0; step < 40; ++step) {
            // Two strided walks over the 24 plots; step 0 pairs plot 0 with plot 5.
            const int p1 = (step * 7) % l.plots(), p2 = (step * 11 + 5) % l.plots();
            // A candidate the tracker refuses is skipped without changing the layout.
            if (!inv.candidate(l, p1, p2, 0.01)) continue;
            // The tracker scores the pair before the swap; the layout is swapped here only to form
            // the fresh inverse it is compared with.
            std::swap(l.treat[p1], l.treat[p2]);
            const double expected = freshTrace(l);
            EXPECT_NEAR(inv.newTrace, expected, 1e-9);
            inv.accept();
            ++accepted;
            Matrix m = l.informationPlusJ();
            ASSERT_EQ(gaussJordanInverse(l.v, m), 0);
            // After accept, the kept inverse G must match a fresh inversion entry by entry, not
            // only in its trace.
            for (int i = 0; i < l.v; ++i)
                for (int j = 0; j < l.v; ++j)
                    ASSERT_NEAR(inv.G[i][j], m[i][j], 1e-9);
        }
        // More than 10 of the 40 pairs must be accepted, so the checks above are not passing
        // vacuously.
        EXPECT_GT(accepted, 10);
    }
}

TEST(Exchange, ConcurrenceSumsFollowExchanges)
{
    PlotLayout l = layout(true);
    ConcurrenceTracker c;
    c.init(l);
    for (int step = 0; step < 30; ++step) {
        const int p1 = (step * 5) % l.plots(), p2 = (step * 13 + 3) % l.plots();
        // Pairs holding the same treatment are skipped.
        if (l.treat[p1] == l.treat[p2]) continue;
        c.candidate(l, p1, p2);
        const double s0 = c.newS[0], s1 = c.newS[1], src = c.newSrc, trc = c.newTrc;
        // The tracker is told of the exchange while the layout still holds the old treatments; the
        // layout swap follows.
        c.accept(l, p1, p2);
        std::swap(l.treat[p1], l.treat[p2]);
        // A tracker built from the swapped layout gives the sums to compare with.
        ConcurrenceTracker fresh;
        fresh.init(l);
        EXPECT_NEAR(s0, fresh.S[0], 1e-9);
        EXPECT_NEAR(s1, fresh.S[1], 1e-9);
        EXPECT_NEAR(src, fresh.Src, 1e-9);
        EXPECT_NEAR(trc, fresh.Trc, 1e-9);
        for (int part = 0; part < 2; ++part)
            for (int i = 0; i < l.v; ++i)
                for (int j = 0; j < l.v; ++j)
                    ASSERT_NEAR(c.M[part][i][j], fresh.M[part][i][j], 1e-12);
    }
}

TEST(Exchange, CountGainsMatchARecount)
{
    PlotLayout l = layout(false);
    CountTable t;
    t.cellOfPlot.resize(l.plots());
    for (int p = 0; p < l.plots(); ++p)
        t.cellOfPlot[p] = (p / 4) % 3; // the block's place: a long column over both replicates
    t.classOfTreat.resize(12);
    for (int i = 0; i < 12; ++i)
        t.classOfTreat[i] = i % 5;
    // 3 cells and 5 treatment classes.
    t.init(l, 3, 5);
    for (int step = 0; step < 30; ++step) {
        const int p1 = (step * 5) % l.plots(), p2 = (step * 13 + 3) % l.plots();
        // The gain is read before apply, against the layout before the swap.
        const double expected = t.measure + t.gain(l, p1, p2);
        t.apply(l, p1, p2);
        std::swap(l.treat[p1], l.treat[p2]);
        // A copy reinitialised from the swapped layout recounts from scratch; both the predicted
        // and the kept measure must equal it.
        CountTable fresh = t;
        fresh.init(l, 3, 5);
        EXPECT_DOUBLE_EQ(expected, fresh.measure);
        EXPECT_DOUBLE_EQ(t.measure, fresh.measure);
    }
}

TEST(Exchange, LatinMinimumOfLongColumns)
{
    // Long columns of one block over two replicates: every treatment once in two columns.
    EXPECT_DOUBLE_EQ(latinMinimum(12, 4, 3, 1, {2}), 24);
    // Blocks 0-1 and block 2 over two replicates: 8 treatments split, 4 twice in the wide one.
    EXPECT_DOUBLE_EQ(latinMinimum(12, 4, 3, 2, {2}), 32);
    EXPECT_EQ(passLength(72, 1 - 0.8), 115);
    EXPECT_EQ(passLength(96, 0.1 * 3), 114);
}
