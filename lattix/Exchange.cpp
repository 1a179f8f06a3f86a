/*
 * Scores swaps of two plots' treatments in a plot layout without refactoring any matrix.
 * exchangeVector turns a swap into a vector z, and the change of C is u z' + z u'. InverseTracker
 * turns z into a rank-two Woodbury update of (C + J)^-1 and its trace. ConcurrenceTracker turns it
 * into new sums of squares, and CountTable into a change of squared counts. Each tracker's
 * candidate for a pair must come before its accept. An accept or apply that reads the layout must
 * run before the treatments are swapped. descend and anneal drive any SearchProblem through
 * propose, accept or reject, and record.
 */
#include "Exchange.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lattix::kernel {

// Adds R on the diagonal, then subtracts, at each treated plot's treatment row, its self weights
// and neighbour weights of the masked parts. Finally it adds 1 + extra to every entry. Plots or
// neighbours with treatment -1 add nothing.
Matrix PlotLayout::informationPlusJ(int mask, double extra) const
{
    // A negative extra picks the default: extraJ only when both parts are in, so a single part's
    // matrix gets a plain J.
    if (extra < 0) extra = mask == 3 ? extraJ : 0.0;
    Matrix m = matrix(v, v);
    for (int t = 0; t < v; ++t)
        m[t][t] += R;
    for (int p = 0; p < plots(); ++p) {
        const int t = treat[p];
        pace(nbr[p].size() + 1);
        if (t < 0) continue;
        for (int part = 0; part < 2; ++part)
            if (mask & (1 << part)) m[t][t] -= self[p][part];
        for (const Neighbour& n : nbr[p])
            if ((mask & (1 << n.part)) && treat[n.plot] >= 0) m[t][treat[n.plot]] -= n.weight;
    }
    for (auto& row : m) {
        pace(row.size());
        for (double& x : row)
            x += 1.0 + extra;
    }
    return m;
}

// z0 and z1 are added into, never reset, so they must be zero on entry and the caller clears the
// touched entries after use. mark must be all zero on entry, which the final loop restores.
// touched lists a, b and each neighbour treatment once, even where its sum cancels to zero.
void PlotLayout::exchangeVector(int p1, int p2, std::vector<double>& z0, std::vector<double>& z1,
                                std::vector<int>& touched, std::vector<char>& mark) const
{
    touched.clear();
    auto touch = [&](int t) {
        if (!mark[t]) {
            mark[t] = 1;
            touched.push_back(t);
        }
    };
    const int a = treat[p1], b = treat[p2];
    touch(a);
    touch(b);
    // p1's other treated neighbours add their weight and p2's subtract it, by part. The p1–p2 link
    // is skipped because the swap leaves it between a and b. For example, both plots tied with
    // weight 0.5 in part 0 to a plot of treatment 5 leave z0[5] = 0.
    for (const Neighbour& n : nbr[p1]) {
        if (n.plot == p2 || treat[n.plot] < 0) continue;
        const int d = treat[n.plot];
        touch(d);
        (n.part ? z1 : z0)[d] += n.weight;
    }
    for (const Neighbour& n : nbr[p2]) {
        if (n.plot == p1 || treat[n.plot] < 0) continue;
        const int d = treat[n.plot];
        touch(d);
        (n.part ? z1 : z0)[d] -= n.weight;
    }
    // The self term adds 2h at [a][a] and -2h at [b][b]. At [a][b] it cancels: u_a z_b + z_a u_b =
    // h - h = 0.
    const double h0 = (self[p1][0] - self[p2][0]) / 2, h1 = (self[p1][1] - self[p2][1]) / 2;
    z0[a] += h0;
    z0[b] += h0;
    z1[a] += h1;
    z1[b] += h1;
    for (int t : touched)
        mark[t] = 0;
}

// A failed inversion, or R (trace - 1/v) not above kTolerance, gives 0 instead of a division.
double layoutEfficiency(const PlotLayout& layout, int mask, double extra)
{
    Matrix m = layout.informationPlusJ(mask, extra);
    if (gaussJordanInverse(layout.v, m) != 0) return 0.0;
    double tr = 0;
    for (int i = 0; i < layout.v; ++i)
        tr += m[i][i];
    const double a = layout.R * (tr - 1.0 / layout.v);
    return a > kTolerance ? (layout.v - 1.0) / a : 0.0;
}

// Leaves the scratch vectors unsized when it returns false, so candidate must not follow then.
// Scratch starts at zero, as exchangeVector needs. Effects in proj are read by the closing
// refreshProjections, so changing proj later needs another call.
bool InverseTracker::init(const PlotLayout& layout)
{
    v = layout.v;
    R = layout.R;
    G = layout.informationPlusJ();
    if (gaussJordanInverse(v, G) != 0) return false;
    z0_.assign(v, 0.0);
    z1_.assign(v, 0.0);
    gz_.assign(v, 0.0);
    gu_.assign(v, 0.0);
    y0_.assign(v, 0.0);
    y1_.assign(v, 0.0);
    tmp_.assign(v, 0.0);
    mark_.assign(v, 0);
    trace = 0;
    for (int i = 0; i < v; ++i)
        trace += G[i][i];
    refreshProjections();
    return true;
}

// Sums trace(P_e G) as P[i][j]·G[j][i] over all i and j, v² terms per effect. newProjG is only
// sized here; candidate fills it for searched effects.
void InverseTracker::refreshProjections()
{
    projTrace.assign(proj.size(), 0.0);
    projG.assign(proj.size(), 0.0);
    newProjG.assign(proj.size(), 0.0);
    for (size_t e = 0; e < proj.size(); ++e)
        for (int i = 0; i < v; ++i) {
            pace(static_cast<uint64_t>(v));
            projTrace[e] += proj[e][i][i];
            for (int j = 0; j < v; ++j)
                projG[e] += proj[e][i][j] * G[j][i];
        }
}

bool InverseTracker::candidate(const PlotLayout& layout, int p1, int p2, double guard)
{
    const int a = layout.treat[p1], b = layout.treat[p2];
    // Padding plots and swaps of equal treatments are refused before any scratch is touched.
    if (a < 0 || b < 0 || a == b) return false;
    layout.exchangeVector(p1, p2, z0_, z1_, touched_, mark_);
    double zz = 0;
    // The parts are merged, since the inverse follows the full C + J. z1_ is zeroed here, leaving
    // z0_ as the only scratch to clear.
    for (int d : touched_) {
        z0_[d] += z1_[d];
        z1_[d] = 0;
        zz += z0_[d] * z0_[d];
    }
    // The change u z' + z u', with |u|² = 2, equals l (p p' - m m'), where p = z/l + u/2, m = z/l
    // - u/2 and l = sqrt(2 z'z). Check: p p' - m m' = (z u' + u z') / l.
    const double l = std::sqrt(2 * zz);
    auto clear = [&] {
        for (int d : touched_)
            z0_[d] = 0;
    };
    // A zero z means C is unchanged, so the swap is refused. z0_ is cleared on every exit so the
    // next exchangeVector starts from zero.
    if (l <= kTolerance) {
        clear();
        return false;
    }
    // gu_ = G u is row a minus row b. gz_ = G z sums only the touched rows. Both rely on G being
    // symmetric.
    for (int i = 0; i < v; ++i) {
        gu_[i] = G[a][i] - G[b][i];
        gz_[i] = 0;
    }
    for (int d : touched_) {
        const double zd = z0_[d];
        if (zd == 0) continue;
        const auto& row = G[d];
        for (int i = 0; i < v; ++i)
            gz_[i] += zd * row[i];
    }
    double zGz = 0, zgu = 0;
    for (int d : touched_) {
        zGz += z0_[d] * gz_[d];
        zgu += z0_[d] * gu_[d];
    }
    clear();
    // Woodbury needs Q = S^-1 + U'GU, with U = [p m] and S = diag(l, -l). These are U'GU's entries
    // expanded through z'Gz, z'Gu and u'Gu; uGu = G_aa - G_ba - G_ab + G_bb.
    const double uGu = gu_[a] - gu_[b];
    const double pGp = zGz / (l * l) + zgu / l + uGu / 4;
    const double pGm = zGz / (l * l) - uGu / 4;
    const double mGm = zGz / (l * l) - zgu / l + uGu / 4;
    const double q00 = pGp + 1 / l, q01 = pGm, q11 = mGm - 1 / l;
    const double det = q00 * q11 - q01 * q01;
    // The negated test also refuses a NaN determinant.
    if (!(std::fabs(det) > guard)) return false;
    const double i00 = q11 / det, i01 = -q01 / det, i11 = q00 / det;
    // sInv_ keeps -Q^-1, which accept passes to rankTwoInverseUpdate together with y0_ = G p and
    // y1_ = G m.
    sInv_[0][0] = -i00;
    sInv_[0][1] = sInv_[1][0] = -i01;
    sInv_[1][1] = -i11;
    // The trace falls by trace(Y Q^-1 Y'), which is the sum over i of y_i' Q^-1 y_i, with y_i =
    // (y0_[i], y1_[i]).
    double drop = 0;
    for (int i = 0; i < v; ++i) {
        y0_[i] = gz_[i] / l + gu_[i] / 2;
        y1_[i] = gz_[i] / l - gu_[i] / 2;
        drop += i00 * y0_[i] * y0_[i] + 2 * i01 * y0_[i] * y1_[i] + i11 * y1_[i] * y1_[i];
    }
    newTrace = trace - drop;
    // Each searched effect's trace(P G) falls by trace(P Y Q^-1 Y'), at v² per effect. t01 = y1' P
    // y0 stands for both cross terms, which requires P to be symmetric. Effects outside searched
    // keep old newProjG values.
    for (int e : searched) {
        const Matrix& P = proj[e];
        double t00 = 0, t01 = 0, t11 = 0;
        for (int i = 0; i < v; ++i) {
            double s0 = 0, s1 = 0;
            const auto& row = P[i];
            for (int j = 0; j < v; ++j) {
                s0 += row[j] * y0_[j];
                s1 += row[j] * y1_[j];
            }
            t00 += y0_[i] * s0;
            t01 += y1_[i] * s0;
            t11 += y1_[i] * s1;
        }
        newProjG[e] = projG[e] - (i00 * t00 + 2 * i01 * t01 + i11 * t11);
    }
    // G itself is untouched until accept.
    return std::isfinite(newTrace);
}

// Applies the update of the last candidate that returned true, so no other candidate may come
// between. The trace is summed afresh from the updated G rather than taken from newTrace.
void InverseTracker::accept()
{
    rankTwoInverseUpdate(v, y0_, y1_, sInv_, G);
    trace = 0;
    for (int i = 0; i < v; ++i)
        trace += G[i][i];
    for (int e : searched)
        projG[e] = newProjG[e];
}

// M[c][t][t'] sums part-c weights between plots of treatments t and t', with self weights on the
// diagonal. S[c] is the sum of squares of M[c], Src that of M[0] + M[1], and Trc the trace of M[0]
// + M[1].
void ConcurrenceTracker::init(const PlotLayout& layout)
{
    v = layout.v;
    for (auto& m : M)
        m = matrix(v, v);
    for (int p = 0; p < layout.plots(); ++p) {
        const int t = layout.treat[p];
        pace(layout.nbr[p].size() + 1);
        if (t < 0) continue;
        M[0][t][t] += layout.self[p][0];
        M[1][t][t] += layout.self[p][1];
        for (const Neighbour& n : layout.nbr[p])
            if (layout.treat[n.plot] >= 0) M[n.part][t][layout.treat[n.plot]] += n.weight;
    }
    S[0] = S[1] = Src = Trc = 0;
    for (int i = 0; i < v; ++i) {
        pace(static_cast<uint64_t>(v));
        Trc += M[0][i][i] + M[1][i][i];
        for (int j = 0; j < v; ++j) {
            S[0] += M[0][i][j] * M[0][i][j];
            S[1] += M[1][i][j] * M[1][i][j];
            const double x = M[0][i][j] + M[1][i][j];
            Src += x * x;
        }
    }
    z0_.assign(v, 0.0);
    z1_.assign(v, 0.0);
    mark_.assign(v, 0);
}

// A swap changes M[c] by -(u z' + z u'). The new sum of squares is therefore S - 4 u'Mz +
// 2(|u|²|z|² + (u'z)²) = S - 4 u'Mz + 4 z'z + 2 du², with du = z_a - z_b. Trc changes by -2 du.
// Only touched entries of z are non-zero.
void ConcurrenceTracker::candidate(const PlotLayout& layout, int p1, int p2)
{
    const int a = layout.treat[p1], b = layout.treat[p2];
    layout.exchangeVector(p1, p2, z0_, z1_, touched_, mark_);
    double uMz[2] = {0, 0}, zz[2] = {0, 0}, zzc = 0, uMzc = 0;
    for (int d : touched_) {
        for (int c = 0; c < 2; ++c) {
            const std::vector<double>& z = c ? z1_ : z0_;
            uMz[c] += z[d] * (M[c][a][d] - M[c][b][d]);
            zz[c] += z[d] * z[d];
        }
        // M[0] + M[1] is handled the same way, with zc = z0 + z1.
        const double zc = z0_[d] + z1_[d];
        zzc += zc * zc;
        uMzc += zc * (M[0][a][d] + M[1][a][d] - M[0][b][d] - M[1][b][d]);
    }
    for (int c = 0; c < 2; ++c) {
        const std::vector<double>& z = c ? z1_ : z0_;
        const double du = z[a] - z[b];
        newS[c] = S[c] - 4 * uMz[c] + 4 * zz[c] + 2 * du * du;
    }
    const double du = z0_[a] + z1_[a] - z0_[b] - z1_[b];
    newSrc = Src - 4 * uMzc + 4 * zzc + 2 * du * du;
    newTrc = Trc - 2 * du;
    for (int d : touched_)
        z0_[d] = z1_[d] = 0;
}

void ConcurrenceTracker::accept(const PlotLayout& layout, int p1, int p2)
{
    // Called before the layout's treatments are exchanged.
    const int a = layout.treat[p1], b = layout.treat[p2];
    // z is recomputed from the current layout. The new sums are copied from the last candidate, so
    // that candidate must have been for the same p1 and p2.
    layout.exchangeVector(p1, p2, z0_, z1_, touched_, mark_);
    for (int c = 0; c < 2; ++c) {
        std::vector<double>& z = c ? z1_ : z0_;
        Matrix& m = M[c];
        // Subtracting z at row and column a and adding it at row and column b gives -(u z' + z
        // u'); [a][a] loses 2 z_a.
        for (int d : touched_) {
            const double zd = z[d];
            m[a][d] -= zd;
            m[d][a] -= zd;
            m[b][d] += zd;
            m[d][b] += zd;
        }
    }
    for (int d : touched_)
        z0_[d] = z1_[d] = 0;
    S[0] = newS[0];
    S[1] = newS[1];
    Src = newSrc;
    Trc = newTrc;
}

// Padding plots are skipped before cellOf or classOf, which in dual form would index with -1.
// Plots in cell -1 are not counted. Every index cellOf and classOf return must fit cells ×
// classes.
void CountTable::init(const PlotLayout& layout, int cells, int classes)
{
    count = intMatrix(cells, classes);
    for (int p = 0; p < layout.plots(); ++p) {
        if (layout.treat[p] < 0) continue;
        const int c = cellOf(layout, p);
        if (c >= 0) ++count[c][classOf(layout, p)];
    }
    measure = 0;
    for (auto& row : count)
        for (int n : row)
            measure += static_cast<double>(n) * n;
}

// Spreads each class's total over the cells as evenly as integers allow: e cells take q + 1 and
// the rest take q. For example, a total of 7 over 3 cells gives q = 2, e = 1, and 2·4 + 9 = 17. An
// empty table gives 0.
double CountTable::leastMeasure() const
{
    if (count.empty()) return 0;
    const long long cells = static_cast<long long>(count.size());
    double least = 0;
    for (size_t c = 0; c < count[0].size(); ++c) {
        long long total = 0;
        for (const auto& row : count)
            total += row[c];
        const long long q = total / cells, e = total % cells;
        least += double(cells - e) * double(q) * double(q) + double(e) * double(q + 1) * double(q + 1);
    }
    return least;
}

// Two counts fall by one and two rise by one, and (n ± 1)² - n² = ±2n + 1. For example, counts
// [c1][x1] = 3, [c2][x2] = 2, [c1][x2] = 0 and [c2][x1] = 1 give 2(1 + 0 - 2 - 3 + 2) = -4, taking
// 14 to 10.
double CountTable::gain(const PlotLayout& layout, int p1, int p2) const
{
    const int c1 = cellOf(layout, p1), c2 = cellOf(layout, p2);
    if (c1 < 0 || c2 < 0 || c1 == c2) return 0;
    const int x1 = classOf(layout, p1), x2 = classOf(layout, p2);
    if (x1 == x2) return 0;
    return 2.0 * (count[c2][x1] + count[c1][x2] - count[c2][x2] - count[c1][x1] + 2);
}

void CountTable::apply(const PlotLayout& layout, int p1, int p2)
{
    // Called before the layout's values are exchanged.
    const double g = gain(layout, p1, p2);
    const int c1 = cellOf(layout, p1), c2 = cellOf(layout, p2);
    if (c1 < 0 || c2 < 0 || c1 == c2) return;
    const int x1 = classOf(layout, p1), x2 = classOf(layout, p2);
    if (x1 == x2) return;
    --count[c1][x1];
    --count[c2][x2];
    ++count[c1][x2];
    ++count[c2][x1];
    measure += g;
}

double latinMinimum(int v, int perLine, int lines, int tg, const std::vector<int>& groupSizes)
{
    const long long f = lines / tg, p0 = lines - f * tg;
    double total = 0;
    for (int W : groupSizes) {
        const long long m = p0 * W * perLine;
        const long long X = m / v, e = m % v;
        const long long Y = static_cast<long long>(W) * perLine * tg / v;
        const long long Wp = W - f * Y - X;
        const double y1 = double(Y + 1) * (Y + 1), y0 = double(Y) * Y;
        total += double(v - e) * (Wp * y1 + (f - Wp) * y0 + double(X) * X) +
                 double(e) * ((Wp - 1) * y1 + (f - Wp + 1) * y0 + double(X + 1) * (X + 1));
    }
    return total;
}

// Hands treatments out to groups in consecutive runs of sizes[g]. Treatments past the sizes' total
// fall into the last group. For example, v = 6 with sizes {2, 3} gives 0 0 1 1 1 1.
std::vector<int> nestedGroupOfTreatments(int v, const int* sizes, int groups)
{
    std::vector<int> out(v, std::max(groups - 1, 0));
    int t = 0;
    for (int g = 0; g < groups && t < v; ++g)
        for (int i = 0; i < sizes[g] && t < v; ++i)
            out[t++] = g;
    return out;
}

ReplicateGroups replicateGroups(int reps, const int* sizes, int groups)
{
    ReplicateGroups rg;
    rg.group.assign(reps, 0);
    rg.place.assign(reps, 0);
    int rep = 0;
    for (int g = 0; g < groups && rep < reps; ++g)
        for (int i = 0; i < sizes[g] && rep < reps; ++i, ++rep) {
            rg.group[rep] = g;
            rg.place[rep] = i;
        }
    // Replicates past the sizes' total go to the last group, with place equal to their replicate
    // number.
    for (; rep < reps; ++rep) {
        rg.group[rep] = std::max(groups - 1, 0);
        rg.place[rep] = rep;
    }
    return rg;
}

void blockDesignPlotMaps(int k, int s, int reps, int tc, const ReplicateGroups& rg, const std::vector<int>& plotIndex,
                         std::vector<int>& cellOfPlot, int& cells)
{
    // tgroups = ceil(s / tc); for example, s = 5 and tc = 2 give 3, and j = 4 in group 1 gives
    // cell 1·3 + 2 = 5. cellOfPlot must already be sized. Negative plotIndex entries set nothing.
    const int tgroups = (s - 1) / tc + 1;
    int groups = 0;
    for (int g : rg.group)
        groups = std::max(groups, g + 1);
    cells = groups * tgroups;
    for (int i = 0; i < reps; ++i)
        for (int j = 0; j < s; ++j)
            for (int p = 0; p < k; ++p) {
                const int plot = plotIndex[(static_cast<size_t>(i) * s + j) * k + p];
                if (plot >= 0) cellOfPlot[plot] = rg.group[i] * tgroups + j / tc;
            }
}

// Solves (1 - 1/n)^L = q for L, the number of uniform draws that miss one candidate with chance q,
// truncated and at least 1. For example, n = 100 and q = 0.01 give ln 0.01 / ln 0.99 ≈ 458.2, so
// 458.
long long passLength(long long n, double q)
{
    if (n <= 1) return 1;
    const double l = std::log(q) / std::log((n - 1.0) / n);
    return std::max<long long>(1, static_cast<long long>(l));
}

// Takes each systematic candidate that lowers f by more than kTolerance and resets the count of
// misses. A stop mid-descent returns r without the defaults below. The final record catches
// improvements not yet recorded.
DescentResult descend(Generator& gen, SearchProblem& problem, double f, const SearchSettings& s)
{
    DescentResult r;
    r.objective = f;
    problem.resetCursor(true);
    long long without = 0;
    int improvements = 0;
    while (without < s.descentCap) {
        if (!gen.Running) return r;
        double fn = 0;
        const bool ok = problem.propose(true, fn);
        if (ok && f - fn > kTolerance) {
            const double gain = f - fn;
            r.largest = std::max(r.largest, gain);
            r.smallest = std::min(r.smallest, gain);
            problem.accept();
            f = fn;
            r.objective = f;
            without = 0;
            if (++improvements >= s.recordEvery && problem.recordable()) {
                problem.record(f);
                improvements = 0;
            }
        } else {
            problem.reject();
            ++without;
        }
        gen.updateRunning();
    }
    if (gen.Running && s.recordEvery > 1 && problem.recordable()) problem.record(f);
    if (r.smallest >= 999999.0) r.smallest = s.smallestDefault;
    if (r.largest <= 0) r.largest = s.largestDefault;
    return r;
}

namespace {

// One cycle of the annealing: at most `cycle` moves at temperature T; a new
// level best ends it on the next level. `stop`: no level was left.
struct CycleResult {
    bool changed = false, stop = false;
};

// ready = min(500, passLength - 1) is the candidate count after which an evaluated candidate, or
// any candidate with failedMovesCount, arms levelReady. Once armed, a non-sweep f below the
// level's best by more than kTolerance raises the level.
CycleResult annealCycle(Generator& gen, RunContext& ctx, SearchProblem& problem, Annealing& sched, double& f,
                        double& fBest, double& T, bool sweep, long long cycle, int& j, double& factor, double rho,
                        bool& levelReady, const SearchSettings& s)
{
    CycleResult r;
    if (s.readyPerPass) levelReady = false;
    const long long ready = std::min<long long>(500, s.passLength - 1);
    for (long long h = 0; s.inclusive ? h <= cycle : h < cycle; ++h) {
        if (!gen.Running) return r;
        double fn = 0;
        const bool evaluated = problem.propose(sweep, fn);
        if (evaluated) {
            const double d = fn - f;
            bool take = d < 0;
            // A worsening costs one draw, in sweep mode too.
            if (!take) take = std::exp(-d / T) > ctx.rng.draw() / 32767.0 && !sweep;
            if (take) {
                problem.accept();
                f = problem.acceptedObjective(fn);
                r.changed = true;
                // Offered at the best objective too: a recorder whose measure is
                // not the objective (cyclic, concurrence searches) decides itself.
                if (f < fBest + kTolerance && problem.recordable()) {
                    fBest = std::min(fBest, f);
                    problem.record(f);
                }
                // A sweep improvement restarts the count: a full pass more
                // (passLength + 1 candidates when inclusive) must bring nothing.
                if (sweep && std::fabs(d) > kTolerance) h = s.inclusive ? -1 : 0;
            } else {
                problem.reject();
            }
        }
        if (h >= ready && (evaluated || s.failedMovesCount)) levelReady = true;
        if (evaluated && levelReady && !sweep && sched.levelBest[sched.level] - kTolerance > f) {
            int pass = 0;
            if (!sched.raise(f, j, T, factor, 1.0, rho, pass, 0)) {
                // No level left: end the stage with the best design kept.
                ctx.message = kAnnealingExceeded;
                gen.Running = 0;
                r.stop = true;
                return r;
            }
            r.changed = true;
            levelReady = false;
            gen.updateRunning();
            return r; // the cycle ends on a new level
        }
        gen.updateRunning();
    }
    return r;
}

} // namespace

void anneal(Generator& gen, RunContext& ctx, SearchProblem& problem, double f, double t0, double smallest,
            const SearchSettings& s)
{
    const double rho = coolingRatio(Annealing::kLevels, t0, smallest, s.probability);
    Annealing sched;
    sched.init(t0, rho);
    int j = 0;
    // The bar a design must pass to be offered to the recorder: the objective the
    // annealing starts from, when that layout could be recorded; a layout a Latinized
    // search could not record (not yet Latinized) sets no bar.
    double T = t0, factor = 1.0, fBest = problem.recordable() ? f : std::numeric_limits<double>::infinity();
    while (gen.Running) {
        bool sweep = false, changed = true, levelReady = false;
        // changed starts true, so each round runs at least one cycle. A cycle that changes
        // nothing, or a sweep, ends the round.
        while (changed && !sweep && gen.Running) {
            long long cycle = s.passLength;
            if (std::exp(-smallest * rho / T) < s.probability) {
                // The next cooler level would hardly accept the smallest worsening:
                // one systematic pass instead.
                sweep = true;
                problem.resetCursor(false);
                cycle = s.systematic;
            }
            ++j;
            // The temperature in force is divided by 1 + 0.3 j: j = 1 gives T/1.3 and j = 2 gives
            // T/1.6.
            T = sched.temperatureInForce / (1 + 0.3 * j);
            const CycleResult c =
                annealCycle(gen, ctx, problem, sched, f, fBest, T, sweep, cycle, j, factor, rho, levelReady, s);
            if (c.stop) return;
            changed = c.changed;
        }
        // Drops one level, or at level 0 starts over from t0 with j reset.
        if (sched.level > 0) {
            sched.lower(T, factor, 1.0, j);
            T = sched.temperatureInForce / (1 + 0.3 * j);
        } else {
            sched.init(t0, rho);
            T = t0;
            j = 0;
        }
    }
}

} // namespace lattix::kernel
