/*
 * Checks the efficiency bounds against values known in closed form. The cases are square lattices,
 * whole-replicate blocks, the row-column degrees-of-freedom ceiling and a small concurrence linear
 * program. The bounds must also stay finite and within (0, 1] on degenerate sizes, and the
 * Latinized bound must never exceed the plain resolvable one.
 */
#include "Bounds.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace lattix::bounds;

TEST(Bounds, SquareLatticesWithTwoReplicates)
{
    // For v = s² in blocks of s with two replicates the expected bound is (s + 1) / (s + 3): 4/6,
    // 6/8 and 8/10 for s = 3, 5, 7.
    EXPECT_NEAR(upperBound(9, 3, 2, true, false, false, true, 1, 1, false), 2.0 / 3, 1e-12);
    EXPECT_NEAR(upperBound(25, 5, 2, true, false, false, true, 1, 1, false), 3.0 / 4, 1e-12);
    EXPECT_NEAR(upperBound(49, 7, 2, true, false, false, true, 1, 1, false), 4.0 / 5, 1e-12);
    EXPECT_NEAR(twoReplicateBound(9, 3, 3), 2.0 / 3, 1e-12);
}

TEST(Bounds, MomentBoundIsOneWhenBlocksHoldWholeReplicates)
{
    EXPECT_EQ(momentBound(6, 12, 2), 1.0);
    EXPECT_EQ(momentBound(6, 6, 3), 1.0);
}

TEST(Bounds, RowColumnBoundOfResolvableDesignRespectsTheDegreesOfFreedom)
{
    struct Size {
        int v, k, l, r;
    } sizes[] = {{12, 3, 4, 2}, {20, 4, 5, 3}, {30, 5, 6, 2}, {16, 4, 4, 3}};
    for (const Size& s : sizes) {
        const double b = rowColumnBound(s.v, s.k, s.l, s.r, 1, 1, true, false, false);
        // No design can beat (v - k - l + 1) / (v - 1); for v = 12, k = 3, l = 4 that is 6/11.
        EXPECT_LE(b, (s.v - s.k - s.l + 1.0) / (s.v - 1) + 1e-12) << s.v;
        EXPECT_GT(b, 0.0);
    }
}

TEST(Bounds, ConcurrenceProgramOptimumAndInfeasibility)
{
    // v = 3, k = l = 2, r = 1, M = 1: x10 = x01 = 3, x00 = 0, x11 = 0, cost 24.
    const LpResult lp = concurrenceProgram(3, 2, 2, 1, 1);
    ASSERT_TRUE(lp.feasible);
    EXPECT_NEAR(lp.value, 24.0, 1e-9);
    // With M = 0 no pair can share a row: infeasible, and the bound falls back to e0.
    EXPECT_FALSE(concurrenceProgram(4, 2, 2, 1, 0).feasible);
}

TEST(Bounds, DegenerateSizesGiveFiniteBoundsWithoutDividingByZero)
{
    struct Size {
        int v, k, r;
        bool resolvable, block;
    } sizes[] = {{2, 2, 1, true, true},  {4, 4, 2, true, true},  {5, 5, 1, true, true},   {3, 5, 2, false, true},
                 {2, 1, 2, false, true}, {6, 2, 1, false, true}, {4, 2, 2, true, false},  {9, 3, 1, true, false},
                 {10, 1, 1, true, true}, {1, 1, 1, false, true}, {7, 3, 100, true, true}, {200, 12, 4, true, true}};
    for (const Size& s : sizes) {
        // Every size is tried both plain and Latinized; the last argument follows the Latinized
        // flag too.
        for (bool latin : {false, true}) {
            const double b = upperBound(s.v, s.k, s.r, s.resolvable, latin, false, s.block, 1, 1, latin);
            EXPECT_TRUE(std::isfinite(b)) << s.v << " " << s.k << " " << s.r;
            EXPECT_GT(b, 0.0);
            EXPECT_LE(b, 1.0);
        }
        // The cut-design bound is only required to be finite and at most 1, not positive.
        const double c = cutDesignBound(s.v, s.k, s.r);
        EXPECT_TRUE(std::isfinite(c));
        EXPECT_LE(c, 1.0);
    }
}

TEST(Bounds, LatinizedBoundNeverLoosensTheResolvableBound)
{
    for (int k : {4, 5, 6})
        for (int r : {2, 3}) {
            // v = 8k gives 8 blocks per replicate.
            const int v = k * 8;
            const double plain = upperBound(v, k, r, true, false, false, true, 1, 1, false);
            const double latin = upperBound(v, k, r, true, true, false, true, 1, 1, false);
            EXPECT_LE(latin, plain + 1e-15);
        }
}
