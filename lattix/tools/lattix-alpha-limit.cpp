// lattix-alpha-limit: the best two-replicate alpha design of a size, found by
// exhaustive search, beside the efficiency bound. It tells a search that
// stops short of the bound from a bound no alpha design can reach.
//
// With two replicates the alpha table is two rows a(0), a(1) of k values in
// the block group Z_(s/c) x Z_c. Adding one value to both rows at a position
// shifts that position's run of treatments cyclically, and permuting the
// positions permutes the runs: both only relabel treatments. So the design is
// fixed, up to labels, by the multiset of differences d_p = a_p(1) - a_p(0),
// and enumerating the multisets (row 0 all zero) covers every alpha table.
// Latinized by columns (one group, c = 1), the two replicates carry distinct
// values at every position: d_p != 0.
//
// For a character chi_f of the group, M_f = [[1/2, -S/(2k)], [-conj(S)/(2k),
// 1/2]] with S = sum_p chi_f(d_p), so trace(M_f^-1) = 4 / (1 - |S/k|^2) and
// E = (v-1) / ((v-1) - 2(s-1) + sum over f != 0 of that trace).
#include "Bounds.h"

#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

struct Size {
    int v, k;
    bool latinized;
    int c;
};

// The two-replicate designs of the benchmark table.
const Size kTable[] = {{24, 4, false, 1},   {30, 5, false, 1},   {36, 6, false, 1},  {48, 6, false, 1},
                       {50, 5, false, 1},   {64, 8, false, 1},   {80, 8, false, 1},  {100, 10, false, 1},
                       {144, 12, false, 1}, {150, 10, false, 1}, {200, 8, false, 1}, {30, 5, true, 1},
                       {48, 6, true, 1},    {100, 10, true, 1},  {40, 4, false, 1},  {60, 10, false, 1},
                       {72, 8, false, 1},   {96, 12, false, 1},  {64, 8, true, 1}};

struct Limit {
    bool connected = false;
    double efficiency = 0, bound = 0;
    long long multisets = 0;
    std::vector<int> differences;
};

Limit bestAlpha(const Size& z)
{
    using cd = std::complex<double>;
    const int k = z.k, s = z.v / z.k, c = z.c, n = s / c;
    Limit out;
    out.bound = lattix::bounds::upperBound(z.v, k, 2, true, z.latinized, false, true, 1, 1, false);
    // Characters of Z_(s/c) x Z_c, value a read as (a div c, a mod c).
    std::vector<std::vector<cd>> chi(s, std::vector<cd>(s));
    for (int f = 0; f < s; ++f)
        for (int a = 0; a < s; ++a) {
            const double angle = 2 * std::numbers::pi * (double(f % c) * (a % c) / c + double(f / c) * (a / c) / n);
            chi[f][a] = cd(std::cos(angle), std::sin(angle));
        }
    const int lowest = z.latinized ? 1 : 0;
    std::vector<int> d(k, lowest); // non-decreasing: one entry per multiset
    double bestH = 0;
    for (;;) {
        ++out.multisets;
        double h = 0;
        bool connected = true;
        for (int f = 1; f < s && connected; ++f) {
            cd sum = 0;
            for (int p = 0; p < k; ++p)
                sum += chi[f][d[p]];
            const double x = 1 - std::norm(sum) / (double(k) * k);
            if (x <= 1e-9)
                connected = false;
            else
                h += 4 / x;
        }
        if (connected && (!out.connected || h < bestH)) {
            out.connected = true;
            bestH = h;
            out.differences = d;
        }
        int i = k - 1;
        while (i >= 0 && d[i] == s - 1)
            --i;
        if (i < 0) break;
        const int next = d[i] + 1;
        for (int j = i; j < k; ++j)
            d[j] = next;
    }
    if (out.connected) out.efficiency = (z.v - 1.0) / ((z.v - 1.0) - 2.0 * (s - 1) + bestH);
    return out;
}

void usage()
{
    std::fputs("usage: lattix-alpha-limit [--treatments V --block-size K [--latinized 0|1] [--contiguous C]]\n"
               "  two replicates; without a size, the two-replicate designs of the benchmark table\n",
               stderr);
}

} // namespace

int main(int argc, char** argv)
{
    Size one{0, 0, false, 1};
    for (int i = 1; i < argc; ++i) {
        auto next = [&](int& out) {
            if (i + 1 >= argc) return false;
            out = std::atoi(argv[++i]);
            return true;
        };
        int latin = 0;
        bool ok = false;
        if (std::strcmp(argv[i], "--treatments") == 0)
            ok = next(one.v);
        else if (std::strcmp(argv[i], "--block-size") == 0)
            ok = next(one.k);
        else if (std::strcmp(argv[i], "--contiguous") == 0)
            ok = next(one.c);
        else if (std::strcmp(argv[i], "--latinized") == 0 && next(latin)) {
            one.latinized = latin != 0;
            ok = true;
        }
        if (!ok) {
            usage();
            return 2;
        }
    }
    std::vector<Size> sizes;
    if (one.v == 0 && one.k == 0) {
        sizes.assign(std::begin(kTable), std::end(kTable));
    } else {
        if (one.k < 2 || one.v < 2 * one.k || one.v % one.k != 0 || one.c < 1 || (one.v / one.k) % one.c != 0 ||
            (one.latinized && one.c != 1)) {
            std::fputs("lattix-alpha-limit: V must be a multiple of K with at least two blocks, blocks a multiple of"
                       " C, and Latinized sizes need C = 1\n",
                       stderr);
            return 2;
        }
        // The walk covers C(s + k - 1, k) multisets: refuse sizes it would not finish.
        const int s = one.v / one.k;
        double multisets = 1;
        for (int i = 1; i <= one.k; ++i)
            multisets = multisets * (s - 1 + i) / i;
        if (multisets > 1e9) {
            std::fprintf(stderr, "lattix-alpha-limit: %.3g difference multisets are too many to walk\n", multisets);
            return 2;
        }
        sizes.push_back(one);
    }
    std::printf("# v k latinized c best-alpha-E bound gap multisets differences\n");
    for (const Size& z : sizes) {
        const Limit l = bestAlpha(z);
        if (!l.connected) {
            std::printf("%d %d %d %d no connected alpha design\n", z.v, z.k, z.latinized ? 1 : 0, z.c);
            continue;
        }
        std::printf("%d %d %d %d %.9f %.9f %.2e %lld", z.v, z.k, z.latinized ? 1 : 0, z.c, l.efficiency, l.bound,
                    l.bound - l.efficiency, l.multisets);
        for (size_t p = 0; p < l.differences.size(); ++p)
            std::printf("%s%d", p ? "," : " ", l.differences[p]);
        std::printf("\n");
    }
    return 0;
}
