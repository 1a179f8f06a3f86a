/*
 * Shared numeric and bookkeeping routines for the generators. They build concurrence matrices from
 * layouts, shuffle and fill designs at random, keep the count tables for Latinization together
 * with the exact change a swap makes, invert and sweep matrices, and score trace and effect
 * efficiencies. They also tally how often pairs meet into the run context, test connectedness, and
 * keep the annealing levels. Long loops report their work through pace, so the running stage's
 * clock is read even inside one call, and that call can end early with StageTimeUp when the
 * stage's time is over.
 */
#include "Kernel.h"

#include "Format.h"
#include "Generator.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace lattix::kernel {

// Row by row, so that a stage's clock is read while a large matrix is filled.
template <class T> std::vector<std::vector<T>> pacedMatrix(int rows, int cols)
{
    // Each row is allocated and charged on its own, so a large matrix never runs far past the
    // stage's time limit unnoticed. A negative count gives an empty matrix or empty rows.
    std::vector<std::vector<T>> m;
    m.reserve(static_cast<size_t>(std::max(rows, 0)));
    for (int i = 0; i < rows; ++i) {
        m.emplace_back(static_cast<size_t>(std::max(cols, 0)), T(0));
        // The +1 makes even a zero-column row count as some work.
        pace(4 * static_cast<uint64_t>(std::max(cols, 0)) + 1); // zeroing a new row costs more than a sum
    }
    return m;
}

IntMatrix intMatrix(int rows, int cols)
{
    return pacedMatrix<int>(rows, cols);
}

Matrix matrix(int rows, int cols)
{
    return pacedMatrix<double>(rows, cols);
}

static void clear(IntMatrix& m, int v)
{
    // A fresh paced v x v zero matrix replaces any earlier contents, whatever their size.
    m = intMatrix(v, v);
}

// design[b][p] is the treatment on plot p of block b. Because q starts at p, the diagonal gets
// each treatment's replication. For the block {0,1,2}, out[0][0], out[0][1] and out[1][0] each
// rise by 1.
void blockConcurrences(int v, int blocks, int k, const IntMatrix& design, IntMatrix& out)
{
    clear(out, v);
    for (int b = 0; b < blocks; ++b)
        for (int p = 0; p < k; ++p)
            for (int q = p; q < k; ++q) {
                const int x = design[b][p], y = design[b][q];
                ++out[x][y];
                if (p != q) ++out[y][x];
            }
}

// The same count as blockConcurrences, taken down the columns of a rows x cols layout, so
// design[i][c] with c fixed forms one line.
void columnConcurrences(int v, int rows, int cols, const IntMatrix& design, IntMatrix& out)
{
    clear(out, v);
    for (int c = 0; c < cols; ++c)
        for (int i = 0; i < rows; ++i)
            for (int l = i; l < rows; ++l) {
                const int x = design[i][c], y = design[l][c];
                ++out[x][y];
                if (i != l) ++out[y][x];
            }
}

// The same count along the rows: design[i][j] with i fixed forms one line.
void rowConcurrences(int v, int rows, int cols, const IntMatrix& design, IntMatrix& out)
{
    clear(out, v);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
            for (int l = j; l < cols; ++l) {
                const int x = design[i][j], y = design[i][l];
                ++out[x][y];
                if (j != l) ++out[y][x];
            }
}

// design.at(i, p, b) is replicate i, plot p, block b, so every block of every replicate adds its
// within-block pairs.
void replicateConcurrences(int v, int k, int s, int r, const DesignArray& design, IntMatrix& out)
{
    clear(out, v);
    for (int i = 0; i < r; ++i)
        for (int b = 0; b < s; ++b)
            for (int p = 0; p < k; ++p)
                for (int q = p; q < k; ++q) {
                    const int x = design.at(i, p, b), y = design.at(i, q, b);
                    ++out[x][y];
                    if (p != q) ++out[y][x];
                }
}

namespace {

// The shuffle below for long lists: the x-th entry still in the list is found in
// a Fenwick tree of the entries left, in their order, instead of moving the rest.
void shuffleLong(Random& rng, int n, int* values)
{
    // The tree is built in linear time: each node starts at 1 and passes its sum to its parent i +
    // lowbit(i).
    std::vector<int> tree(static_cast<size_t>(n) + 1, 0), out(n);
    for (int i = 1; i <= n; ++i) {
        tree[i] += 1;
        if (const int up = i + (i & -i); up <= n) tree[up] += tree[i];
    }
    // top is the largest power of two not above n, the first step of the binary descent.
    int top = 1;
    while (top * 2 <= n)
        top *= 2;
    auto remove = [&](int i) {
        // Positions are 0-based outside the tree and 1-based inside it, hence ++i first.
        for (++i; i <= n; i += i & -i)
            --tree[i];
    };
    for (int i = n - 1; i >= 0; --i) {
        pace(64);
        // The x-th remaining entry is drawn exactly as the short shuffle draws it, and no draw is
        // made for the last one. For the same generator state, both branches therefore give the
        // same permutation.
        int x = i >= 1 ? rng.below(i + 1) : 0; // the x-th (from 0) entry left
        int at = 0;
        // The descent skips whole subtrees whose counts fit in x. With n=4, nothing removed and
        // x=2, it passes tree[2]=2, reaching at=2 with x=0, so values[2] is taken.
        for (int step = top; step > 0; step /= 2)
            if (at + step <= n && tree[at + step] <= x) {
                at += step;
                x -= tree[at];
            }
        out[i] = values[at];
        remove(at);
    }
    std::copy(out.begin(), out.end(), values);
}

} // namespace

void shuffle(Random& rng, int n, int* values)
{
    // Below this size, the quadratic shifting loop is used directly. Above it, the Fenwick version
    // keeps the cost near n log n.
    if (n > 512) {
        shuffleLong(rng, n, values);
        return;
    }
    // The entries still unplaced stay in their original relative order in values[0..i]. The drawn
    // one is pulled out and put at i. Lists of length 0 or 1 are left as they are.
    for (int i = n - 1; i >= 1; --i) {
        const int x = rng.below(i + 1);
        const int taken = values[x];
        for (int j = x; j < i; ++j)
            values[j] = values[j + 1];
        values[i] = taken;
    }
}

void randomColumnFill(Random& rng, int v, int rows, int cols, IntMatrix& design)
{
    // Only the first v entries are used. The list keeps its last permutation between rounds, and
    // each round shuffles it again.
    std::vector<int> list(static_cast<size_t>(std::max(rows * cols, v)));
    for (int i = 0; i < v; ++i)
        list[i] = i;
    // Whole copies of the v treatments fill cells column by column; cells beyond rounds * v are
    // not written. Example: rows=3, cols=4, v=6 gives 2 rounds, and cell 4 lands in row 1, column
    // 1.
    const int rounds = rows * cols / v;
    int cell = 0;
    for (int t = 0; t < rounds; ++t) {
        shuffle(rng, v, list.data());
        for (int i = 0; i < v; ++i, ++cell)
            design[cell % rows][cell / rows] = list[i];
    }
}

void randomReplicateFill(Random& rng, int v, int k, int b, int reps, DesignArray& design)
{
    std::vector<int> list(static_cast<size_t>(k) * b);
    // The treatments run 1..v-1 and then 0, repeating. With k*b = 6 and v=6, the list is
    // 1,2,3,4,5,0, one of each.
    for (int i = 0; i < k * b; ++i)
        list[i] = (i + 1) % v;
    for (int rep = 0; rep < reps; ++rep) {
        shuffle(rng, k * b, list.data());
        // j is the plot and t the block, so list[j*b + t] fills plot j of block t.
        for (int j = 0; j < k; ++j)
            for (int t = 0; t < b; ++t)
                design.at(rep, j, t) = list[j * b + t];
    }
}

void groupOfTreatments(int rows, int cols, const IntMatrix& design, const int* sizes, int groups, IntMatrix& out)
{
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) {
            int t = design[i][j];
            int g = 0;
            // Consecutive treatment ranges of the given sizes map to groups, and the last group
            // takes everything beyond them. With sizes {3,2} and groups=3, treatment 4 goes to
            // group 1 and treatment 6 to group 2.
            while (g < groups - 1 && t >= sizes[g]) {
                t -= sizes[g];
                ++g;
            }
            out[i][j] = g;
        }
}

// table[column][category] counts each category per column. The result is the sum of c(c+1)/2 over
// cells; counts {2,1} give 3 + 1 = 4.
double columnCountTable(int categories, int rows, int cols, const IntMatrix& cat, IntMatrix& table)
{
    table = intMatrix(cols, categories);
    for (int j = 0; j < cols; ++j)
        for (int i = 0; i < rows; ++i)
            ++table[j][cat[i][j]];
    double sum = 0;
    for (auto& row : table)
        for (int c : row)
            sum += c * (c + 1.0);
    return sum / 2;
}

double rowCountTable(int categories, int rows, int cols, const IntMatrix& cat, IntMatrix& table)
{
    table = intMatrix(rows, categories);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
            ++table[i][cat[i][j]];
    double sum = 0;
    for (auto& row : table)
        for (int c : row)
            sum += c * (c + 1.0);
    return sum / 2;
}

// The sum of squared counts over a three-level table, the measure the three-level tables below are
// kept at.
static double sumOfSquares(const IntTable3& t)
{
    double sum = 0;
    for (auto& m : t)
        for (auto& row : m)
            for (int c : row)
                sum += static_cast<double>(c) * c;
    return sum;
}

static void clear3(IntTable3& t, int a, int b, int c)
{
    t.assign(static_cast<size_t>(a), intMatrix(b, c));
}

// Slot j of group g reads a * w[j] * u[g] entries of cells[g][.][j], so slots and groups may hold
// different numbers of entries.
double groupBlockCountTable(int groups, int slots, int categories, int a, const int* w, const int* u,
                            const IntTable3& cells, IntTable3& table)
{
    clear3(table, groups, slots, categories);
    for (int g = 0; g < groups; ++g)
        for (int j = 0; j < slots; ++j)
            for (int i = 0; i < a * w[j] * u[g]; ++i)
                ++table[g][j][cells[g][i][j]];
    return sumOfSquares(table);
}

// table[replicate][column][category], counted down the rows of each replicate.
double replicateColumnCountTable(int reps, int rows, int cols, int categories, const IntTable3& cells, IntTable3& table)
{
    clear3(table, reps, cols, categories);
    for (int i = 0; i < reps; ++i)
        for (int j = 0; j < cols; ++j)
            for (int row = 0; row < rows; ++row)
                ++table[i][j][cells[i][row][j]];
    return sumOfSquares(table);
}

// table[replicate][row][category], counted along the columns of each replicate.
double replicateRowCountTable(int reps, int rows, int cols, int categories, const IntTable3& cells, IntTable3& table)
{
    clear3(table, reps, rows, categories);
    for (int i = 0; i < reps; ++i)
        for (int j = 0; j < rows; ++j)
            for (int col = 0; col < cols; ++col)
                ++table[i][j][cells[i][j][col]];
    return sumOfSquares(table);
}

// This is the exact change in the triangular-number sum that swapUpdate2 makes. Row r1 moves one
// item from category c1 to c2, and row r2 moves one from c2 to c1. Each gain adds n+1 and each
// loss takes away n, which gives the +2.
double swapGain2(int r1, int r2, int c1, int c2, const IntMatrix& t)
{
    if (r1 == r2 || c1 == c2) return 0;
    return t[r1][c2] + t[r2][c1] - t[r1][c1] - t[r2][c2] + 2;
}

void swapUpdate2(int r1, int r2, int c1, int c2, IntMatrix& t)
{
    // With c1 == c2 the four steps cancel, so only equal rows need the early return.
    if (r1 == r2) return;
    --t[r1][c1];
    --t[r2][c2];
    ++t[r1][c2];
    ++t[r2][c1];
}

// With squared counts, a gain adds 2n+1 and a loss takes away 2n-1. The sum is twice the bracket,
// matching swapUpdate3 when the slots and categories differ.
double swapGain3(int g1, int m1, int g2, int m2, int c1, int c2, const IntTable3& t)
{
    if (m1 == m2 || c1 == c2) return 0;
    return 2.0 * (t[g2][m2][c1] + t[g1][m1][c2] - t[g2][m2][c2] - t[g1][m1][c1] + 2);
}

void swapUpdate3(int g1, int m1, int g2, int m2, int c1, int c2, IntTable3& t)
{
    if (m1 == m2) return;
    --t[g1][m1][c1];
    --t[g2][m2][c2];
    ++t[g1][m1][c2];
    ++t[g2][m2][c1];
}

// Only the upper triangle (j >= i) is read and written. A lower entry is read through its mirror,
// times the signs of both indices, and sign[k] flips once k is swept. A pivot below kTolerance,
// which includes any negative pivot, sets singular and leaves a unchanged.
void sweep(int n, Matrix& a, std::vector<double>& sign, int k, int& singular)
{
    const double d = a[k][k];
    if (d < kTolerance) {
        singular = 1;
        return;
    }
    for (int i = 0; i < n; ++i) {
        pace(static_cast<uint64_t>(n - i));
        if (i == k) continue;
        // b is entry (i, k), and c below is entry (k, j), each taken from the stored triangle.
        const double b = i < k ? a[i][k] : a[k][i] * sign[i] * sign[k];
        for (int j = i; j < n; ++j) {
            if (j == k) continue;
            const double c = k < j ? a[k][j] : a[j][k] * sign[j] * sign[k];
            a[i][j] -= c * b / d;
        }
    }
    for (int i = 0; i < k; ++i)
        a[i][k] = -a[i][k] / d;
    for (int j = k + 1; j < n; ++j)
        a[k][j] = -a[k][j] / d;
    // The pivot row and column have already been scaled by -1/d, so the pivot becomes 1/d.
    a[k][k] = 1 / d;
    sign[k] = -sign[k];
}

int gaussJordanInverse(int n, Matrix& a)
{
    // This is Gauss-Jordan elimination with full pivoting, done in place. It returns 1 when no
    // pivot is left, a column is pivoted twice, or the pivot is within kTolerance of zero;
    // otherwise it returns 0 with a holding the inverse.
    std::vector<int> indxc(n), indxr(n), ipiv(n, 0);
    for (int step = 0; step < n; ++step) {
        double big = 0.0;
        int irow = -1, icol = -1;
        for (int j = 0; j < n; ++j) {
            pace(static_cast<uint64_t>(n));
            if (ipiv[j] == 1) continue;
            for (int k = 0; k < n; ++k) {
                if (ipiv[k] == 0) {
                    if (std::fabs(a[j][k]) >= big) {
                        big = std::fabs(a[j][k]);
                        irow = j;
                        icol = k;
                    }
                } else if (ipiv[k] > 1) {
                    return 1;
                }
            }
        }
        if (icol < 0) return 1;
        ++ipiv[icol];
        // The pivot is moved onto the diagonal by a row swap, which is recorded in indxr and
        // indxc.
        if (irow != icol) std::swap(a[irow], a[icol]);
        indxr[step] = irow;
        indxc[step] = icol;
        if (std::fabs(a[icol][icol]) <= kTolerance) return 1;
        const double pivinv = 1.0 / a[icol][icol];
        a[icol][icol] = 1.0;
        for (int l = 0; l < n; ++l)
            a[icol][l] *= pivinv;
        for (int ll = 0; ll < n; ++ll) {
            pace(static_cast<uint64_t>(n));
            if (ll == icol) continue;
            const double dum = a[ll][icol];
            a[ll][icol] = 0.0;
            for (int l = 0; l < n; ++l)
                a[ll][l] -= a[icol][l] * dum;
        }
    }
    // The recorded swaps are undone as column swaps, in reverse order, so the inverse comes back
    // in the caller's order.
    for (int l = n - 1; l >= 0; --l)
        if (indxr[l] != indxc[l])
            for (int k = 0; k < n; ++k)
                std::swap(a[k][indxr[l]], a[k][indxc[l]]);
    return 0;
}

// This gives a times (trace plus 1/a) when flag is set, else a times (trace minus 1/n). With n=3,
// a=2, trace 1.5 and flag false: 2 * (1.5 - 1/3) = 2.333.
double traceEfficiency(bool flag, int n, double a, const Matrix& m)
{
    double s = flag ? 1.0 / a : -1.0 / n;
    for (int i = 0; i < n; ++i)
        s += m[i][i];
    return a * s;
}

// g gains Y S Y', where Y has columns y0 and y1 and S is sInv. Each upper entry is written and
// then mirrored, so g stays symmetric.
void rankTwoInverseUpdate(int v, const std::vector<double>& y0, const std::vector<double>& y1, const double sInv[2][2],
                          Matrix& g)
{
    for (int i = 0; i < v; ++i) {
        const double a0 = y0[i] * sInv[0][0] + y1[i] * sInv[1][0];
        const double a1 = y0[i] * sInv[0][1] + y1[i] * sInv[1][1];
        for (int j = i; j < v; ++j) {
            g[i][j] += a0 * y0[j] + a1 * y1[j];
            g[j][i] = g[i][j];
        }
    }
}

// out = p' q, for p of n x a and q of n x b.
void transposeProduct(int n, int a, int b, const IntMatrix& p, const IntMatrix& q, IntMatrix& out)
{
    out = intMatrix(a, b);
    for (int i = 0; i < a; ++i)
        for (int j = 0; j < b; ++j) {
            int s = 0;
            for (int k = 0; k < n; ++k)
                s += p[k][i] * q[k][j];
            out[i][j] = s;
        }
}

void effectContrasts(int interactions, int v, int factors, const int* sizes, std::vector<Matrix>& out)
{
    // Contrasts per factor: orthogonal polynomials on the centred levels.
    std::vector<std::vector<std::vector<double>>> contrasts(static_cast<size_t>(factors));
    // run shrinks by each factor's level count, so the first factor changes slowest across the
    // treatments. With v=6 and sizes {2,3}, factor 0 has level t/3 % 2 and factor 1 has level t %
    // 3.
    long long run = v;
    for (int f = 0; f < factors; ++f) {
        const int L = sizes[f];
        run /= std::max(L, 1);
        std::vector<std::vector<double>> poly(static_cast<size_t>(std::max(L, 1)), std::vector<double>(v, 0.0));
        for (int t = 0; t < v; ++t) {
            const int level = static_cast<int>((t / std::max<long long>(run, 1)) % L);
            const double x = level + 1 - (L + 1) / 2.0;
            std::vector<double> p(static_cast<size_t>(L), 0.0);
            p[0] = 1;
            if (L > 1) p[1] = x;
            for (int j = 1; j <= L - 2; ++j)
                p[j + 1] = x * p[j] - j * j * (L * L - j * j) / (4.0 * (2 * j - 1) * (2 * j + 1)) * p[j - 1];
            for (int j = 0; j < L; ++j)
                poly[j][t] = p[j];
        }
        for (int j = 1; j < L; ++j)
            contrasts[f].push_back(poly[j]);
    }
    std::vector<std::vector<std::vector<double>>> effects(contrasts.begin(), contrasts.end());
    int made = 0;
    // Interactions are products of the contrasts of factor pairs taken in order (0,1), (0,2), and
    // so on, and stop after the first `interactions` pairs.
    for (int f = 0; f < factors && made < interactions; ++f)
        for (int g = f + 1; g < factors && made < interactions; ++g, ++made) {
            std::vector<std::vector<double>> e;
            for (auto& a : contrasts[f])
                for (auto& b : contrasts[g]) {
                    std::vector<double> c(v);
                    for (int t = 0; t < v; ++t)
                        c[t] = a[t] * b[t];
                    e.push_back(std::move(c));
                }
            effects.push_back(std::move(e));
        }
    // out holds one v x v matrix per effect: main effects first, then the interactions. Each is a
    // sum of c c' / |c|^2 over the effect's contrasts, and zero-norm contrasts are skipped.
    out.clear();
    for (size_t e = 0; e < effects.size(); ++e)
        out.push_back(matrix(v, v));
    for (size_t e = 0; e < effects.size(); ++e)
        for (auto& c : effects[e]) {
            double norm = 0;
            for (double x : c)
                norm += x * x;
            norm = std::sqrt(norm);
            if (norm <= 0) continue;
            for (int i = 0; i < v; ++i) {
                pace(static_cast<uint64_t>(v));
                for (int j = 0; j < v; ++j)
                    out[e][i][j] += c[i] * c[j] / (norm * norm);
            }
        }
}

void effectEfficiencies(int effects, const std::vector<Matrix>& proj, int v, double a, const Matrix& inverse,
                        double* out)
{
    for (int e = 0; e < effects; ++e) {
        double tp = 0, tqp = 0;
        for (int i = 0; i < v; ++i) {
            pace(static_cast<uint64_t>(v));
            tp += proj[e][i][i];
            for (int j = 0; j < v; ++j)
                tqp += inverse[i][j] * proj[e][j][i];
        }
        // This is trace(P) over a times trace(inverse P), with 0 when that product is zero.
        out[e] = a * tqp != 0 ? tp / (a * tqp) : 0.0;
    }
}

namespace {

// Pairs of one blocking by how often they meet, every pair once and in full.
struct PairTally {
    // count[n] holds the pairs that meet n times, and the last slot also gathers every larger
    // value. beyond counts only those past the table, and largest keeps the true maximum.
    long long count[LATTIX_MAXCONCUR] = {};
    long long beyond = 0;
    int largest = -1;
    void add(int value, long long n = 1)
    {
        // Negative values and zero multiplicities leave the tally unchanged.
        if (value < 0 || n == 0) return;
        largest = std::max(largest, value);
        if (value >= LATTIX_MAXCONCUR - 1) {
            count[LATTIX_MAXCONCUR - 1] += n;
            if (value >= LATTIX_MAXCONCUR) beyond += n;
        } else {
            count[value] += n;
        }
    }
};

// The tallies become the call's pair counts and the results record's tables; a
// blocking not counted has an empty table. Entries are set, never added to, so a
// design counted again (the listing recounts what a generator counted) is counted once.
void publishTallies(RunContext& ctx, const PairTally* rows, const PairTally& blocks)
{
    const PairTally none;
    // Index 0 is the row blocking and 1 the block blocking. Without rows, the empty tally is
    // published.
    const PairTally* tallies[2] = {rows ? rows : &none, &blocks};
    for (int t = 0; t < 2; ++t) {
        PairCounts& out = ctx.pairs[t];
        for (int l = 0; l < LATTIX_MAXCONCUR; ++l) {
            out.count[l] = tallies[t]->count[l];
            // The results record holds 32-bit counts, so larger tallies are clamped to INT32_MAX.
            ctx.results.DesignConcurrencies[t][l] = static_cast<int32_t>(std::min<long long>(out.count[l], INT32_MAX));
        }
        out.beyond = tallies[t]->beyond;
        out.largest = tallies[t]->largest;
    }
}

} // namespace

void concurrenceHistogram(RunContext& ctx, int v, const IntMatrix* rows, const IntMatrix& blocks, bool blockDesign)
{
    PairTally r, b;
    // Rows are tallied only for a design that is not a block design and has a row matrix.
    const bool withRows = !blockDesign && rows;
    for (int i = 0; i < v; ++i)
        for (int j = i + 1; j < v; ++j) {
            if (withRows) r.add((*rows)[i][j]);
            b.add(blocks[i][j]);
        }
    publishTallies(ctx, withRows ? &r : nullptr, b);
}

namespace {

// Adds to `out` how many pairs i < j meet in the lines how often: each
// treatment's partners above it counted with a scratch vector of v.
void pairConcurrences(int v, const Lines& lines, PairTally& out)
{
    // A counting sort builds, for each treatment t, the list of lines containing it. That list is
    // lineOf[first[t] .. first[t+1]]. Out-of-range items are left out.
    std::vector<size_t> first(static_cast<size_t>(v) + 1, 0);
    for (int t : lines.items)
        if (t >= 0 && t < v) ++first[static_cast<size_t>(t) + 1];
    for (int t = 0; t < v; ++t)
        first[t + 1] += first[t];
    std::vector<size_t> lineOf(first[v]);
    std::vector<size_t> fill(first.begin(), first.end() - 1);
    for (size_t l = 0; l + 1 < lines.start.size(); ++l)
        for (size_t x = lines.start[l]; x < lines.start[l + 1]; ++x) {
            const int t = lines.items[x];
            if (t >= 0 && t < v) lineOf[fill[t]++] = l;
        }
    std::vector<int> count(static_cast<size_t>(v), 0);
    std::vector<int> touched;
    for (int i = 0; i < v; ++i) {
        touched.clear();
        for (size_t o = first[i]; o < first[i + 1]; ++o) {
            const size_t l = lineOf[o];
            for (size_t x = lines.start[l]; x < lines.start[l + 1]; ++x) {
                const int j = lines.items[x];
                if (j <= i || j >= v) continue;
                // Only partners above i are counted, so each pair is tallied once. touched lets
                // the reset cost follow i's lines rather than v.
                if (count[j]++ == 0) touched.push_back(j);
            }
        }
        for (int j : touched) {
            out.add(count[j]);
            count[j] = 0;
        }
        // The partners above i that never met it are added as pairs meeting zero times.
        out.add(0, static_cast<long long>(v - 1 - i) - static_cast<long long>(touched.size()));
    }
}

} // namespace

void lineConcurrenceHistogram(RunContext& ctx, int v, const Lines* rows, const Lines& blocks, bool blockDesign)
{
    PairTally r, b;
    const bool withRows = !blockDesign && rows;
    if (withRows) pairConcurrences(v, *rows, r);
    pairConcurrences(v, blocks, b);
    publishTallies(ctx, withRows ? &r : nullptr, b);
}

bool linesConnect(const DesignArray& design, int v, bool rows)
{
    if (v < 1) return false;
    std::vector<int> parent(static_cast<size_t>(v));
    for (int t = 0; t < v; ++t)
        parent[t] = t;
    // A union-find with path halving over the treatments. parts falls by one on each merge.
    auto root = [&](int t) {
        while (parent[t] != t)
            t = parent[t] = parent[parent[t]];
        return t;
    };
    std::vector<char> seen(static_cast<size_t>(v), 0);
    int parts = v;
    auto line = [&](int rep, int fixed, bool alongRow) {
        int first = -1;
        // A column line runs over the plots of one block. A row line runs across the blocks at one
        // plot position. Entries outside 0..v-1 are skipped.
        const int n = alongRow ? design.blocks() : design.plots();
        for (int x = 0; x < n; ++x) {
            const int t = alongRow ? design.at(rep, fixed, x) : design.at(rep, x, fixed);
            if (t < 0 || t >= v) continue;
            seen[t] = 1;
            if (first < 0) {
                first = t;
                continue;
            }
            const int a = root(first), b = root(t);
            if (a != b) {
                parent[a] = b;
                --parts;
            }
        }
    };
    for (int i = 0; i < design.reps(); ++i) {
        for (int j = 0; j < design.blocks(); ++j)
            line(i, j, false);
        if (rows)
            for (int p = 0; p < design.plots(); ++p)
                line(i, p, true);
    }
    // Connected only when one part remains and every treatment appeared at least once, so a
    // treatment absent from the design means false.
    return parts == 1 && std::find(seen.begin(), seen.end(), 0) == seen.end();
}

double squaredCounts(std::vector<std::pair<int, int>>& held)
{
    // Sorting changes the caller's vector. Equal pairs become neighbours, and each run of m equal
    // pairs adds m squared. {(0,1),(0,1),(2,3)} gives 4 + 1 = 5.
    std::sort(held.begin(), held.end());
    double measure = 0;
    for (size_t a = 0, b = 0; a < held.size(); a = b) {
        while (b < held.size() && held[b] == held[a])
            ++b;
        measure += static_cast<double>(b - a) * static_cast<double>(b - a);
    }
    return measure;
}

double spreadMinimum(int v, const std::vector<long long>& cellSizes)
{
    double total = 0;
    for (long long n : cellSizes) {
        // This is the least sum of squares for n items over v categories: e categories hold q+1
        // and the rest hold q. With n=7 and v=3, q=2 and e=1, giving 2*4 + 9 = 17.
        const long long q = n / v, e = n % v;
        total += double(v - e) * double(q) * double(q) + double(e) * double(q + 1) * double(q + 1);
    }
    return total;
}

double coolingRatio(int levels, double a, double b, double x)
{
    // init divides by this ratio once per level, so the last level's temperature is t0 * b /
    // (-ln(x) * a).
    return std::pow(-std::log(x) * a / b, 1.0 / (levels - 1));
}

void Annealing::init(double t0, double ratio)
{
    levelTemperature[0] = t0;
    for (int i = 1; i < kLevels; ++i)
        levelTemperature[i] = levelTemperature[i - 1] / ratio;
    resetBest();
    level = 0;
    temperatureInForce = t0;
}

void Annealing::resetBest()
{
    // Every level's best goes back to 999999.0, the same value lower puts on the levels above it.
    for (double& b : levelBest)
        b = 999999.0;
}

bool Annealing::raise(double objective, int& count, double& temperature, double& factor, double g, double ratio,
                      int& passCounter, int passBound)
{
    // At the top level it returns false and changes nothing. Otherwise it saves this level's
    // objective, count and temperature for lower to restore.
    if (level + 1 >= kLevels) return false;
    levelBest[level] = objective;
    savedCount[level] = count;
    savedTemperature[level] = temperature;
    count = 1;
    temperature /= ratio;
    factor *= g;
    ++level;
    temperatureInForce = levelTemperature[level];
    // The caller's pass counter restarts at passBound on each new level.
    passCounter = passBound;
    return true;
}

void Annealing::lower(double& temperature, double& factor, double g, int& count)
{
    // This returns to the level below with the temperature raise saved there and the next count.
    // The bests of all higher levels are cleared, so a later climb starts them fresh.
    --level;
    factor /= g;
    temperature = savedTemperature[level];
    count = savedCount[level] + 1;
    temperatureInForce = levelTemperature[level];
    for (int i = level + 1; i < kLevels; ++i)
        levelBest[i] = 999999.0;
}

void progressLine(const RunContext& ctx, const TDesignStruct& p, double a, double b, long seconds)
{
    // Nothing is written unless the record asks for progress and the context has a stream. The
    // line is flushed so that it shows at once.
    if (!p.ShowProgress || !ctx.progress) return;
    const std::string line = fmt::fixed(a, 8, 6) + " " + fmt::fixed(b, 8, 6) + " " + fmt::integer(seconds, 6) + "\n";
    std::fputs(line.c_str(), ctx.progress);
    std::fflush(ctx.progress);
}

} // namespace lattix::kernel
