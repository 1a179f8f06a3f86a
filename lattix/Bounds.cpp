/*
 * Computes upper bounds on the average efficiency factor of block, resolvable, Latinized and
 * row-column designs. Every bound function gathers closed-form candidates in a Least, which keeps
 * the smallest positive finite one and caps the result at 1, so a candidate with a zero or
 * negative denominator drops out. upperBound picks the family from its flags and adds the other
 * candidates that apply. concurrenceBound feeds the minimum of a small linear program into its
 * formula. interactionBounds reads main-effect bounds already stored in the results and writes
 * two-factor interaction bounds after them.
 */
#include "Bounds.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lattix::bounds {

namespace {

// Keeps the smallest usable candidate.
class Least {
public:
    // Ignores NaN, infinite, zero and negative values, and any value not below the current best,
    // so the order of adding does not change the result.
    void add(double x)
    {
        if (std::isfinite(x) && x > 0 && x < best_) best_ = x;
    }
    // With nothing added best_ stays infinite and the result is 1; otherwise the best is capped at
    // 1, so a candidate above 1 never raises a bound.
    double value() const { return std::isfinite(best_) ? std::min(best_, 1.0) : 1.0; }

private:
    double best_ = std::numeric_limits<double>::infinity();
};

double sq(double x)
{
    return x * x;
}
double cube(double x)
{
    return x * x * x;
}

} // namespace

double momentBound(int v, int k, int r)
{
    // Fewer than two treatments or an empty block gives the trivial bound 1, before any division
    // by k or v − 1.
    if (v < 2 || k < 1) return 1.0;
    const int p = k % v;
    // p = k mod v, and every moment term below scales with p; with no remainder the function
    // returns 1.
    if (p == 0) return 1.0;
    // v·r/k is truncated before it is multiplied by p, and the products are formed in long long.
    const long long n = static_cast<long long>(p) * (static_cast<long long>(v) * r / k);
    const double a1 = sq(static_cast<double>(p)) / sq(static_cast<double>(k));
    const double a2 = static_cast<double>(n) / v;
    const long long q = static_cast<long long>(p - 1) * (n / v);
    const double f = static_cast<double>(q % (v - 1)) / (v - 1);
    const long long w = q / (v - 1);
    // Example v = 5, k = 3, r = 3: p = 3, n = 3·5 = 15, a1 = 1, a2 = 3, q = 2·3 = 6, f = (6 mod
    // 4)/4 = 0.5, w = 1, and e0 = 1 − (1 − 10/12) = 5/6.
    const double e0 = 1 - (1 - (p - 1.0) * v / ((v - 1.0) * p)) * a1;
    // When f is practically zero, e0 is returned alone, capped at 1 but not passed through Least.
    if (f <= 0.0001) return std::min(e0, 1.0);
    const double s2 = v * (v - 1.0) * f * (1 - f) * sq(a1) / (sq(static_cast<double>(p)) * sq(a2));
    const double t = (v + 1.0) * f;
    // The third-moment weight w3 takes one of two forms, chosen by whether 2(v − 1)f is below v.
    const double w3 = 2 * (v - 1.0) * f < v - 0.0001 ? f * (t - 3) : (f - 1) * (t - v);
    const double den = cube(static_cast<double>(p)) * cube(a2);
    const double s3 = v * (v - 1.0) * f * cube(a1) * w3 / den;
    // Q turns a third-moment term into a candidate; a non-positive denominator yields 1, which the
    // final cap leaves without effect.
    auto Q = [&](double s) {
        const double d = (v - 1.0) * (e0 * s2 + s);
        return d > 0 ? e0 - sq(s2) / d : 1.0;
    };
    Least m;
    m.add(e0);
    m.add(e0 - (1 - e0) * s2 / ((v - 1.0) * (1 - e0) - s2));
    m.add(Q(s3));
    // The fourth candidate is formed only when w = 0, that is when q < v − 1; in the example above
    // w = 1, so it is skipped.
    if (w == 0) m.add(Q(v * (v - 1.0) * f * cube(a1) * (t * f - 3 * f - p + 2) / den));
    return m.value();
}

double blockBound(int v, int k, int r)
{
    if (k < 1) return 1.0;
    // b, the number of blocks, is v·r/k truncated; it becomes the treatment count of the dual
    // design below.
    const int b = static_cast<int>(static_cast<long long>(v) * r / k);
    Least m;
    m.add(momentBound(v, k, r));
    // The dual swaps roles: b treatments in blocks of size r, each replicated k times; momentBound
    // returns 1 when b < 2.
    const double y = momentBound(b, r, k);
    // Carries the dual's bound y back to v treatments.
    if (b >= 1) m.add((v - 1.0) / ((b - 1.0) / y + (v - b)));
    return m.value();
}

double twoReplicateBound(int v, int k, int s)
{
    if (s < 1) return 1.0;
    // x is 1 when s divides k, otherwise the block bound of s treatments in blocks of k replicated
    // k times.
    const double x = k % s == 0 ? 1.0 : blockBound(s, k, k);
    // The result is not capped here; resolvableBound passes it through its own Least.
    return (v - 1.0) / ((v - 1.0) - 2.0 * (s - 1) + 4.0 * (s - 1) / x);
}

double resolvableBound(int v, int k, int r)
{
    if (k < 1 || v < 2) return 1.0;
    // s = v / k is the whole number of blocks per replicate.
    const int s = v / k;
    Least m;
    m.add(blockBound(v, k, r));
    m.add((r - 1.0) * (v - 1) / ((r - 1.0) * (v - 1) + r * (s - 1.0)));
    if (s >= 1) {
        // e is the fractional part of k/s, and f = (r − 1)/r.
        const double e = static_cast<double>(k % s) / s;
        const double f = (r - 1.0) / r;
        const double g = e * r * sq(s) * (r - 1.0) * (1 - e) / sq(static_cast<double>(k) * r);
        // C and D are two bounds on one efficiency term; ep keeps the smaller and falls back to 1
        // when neither is usable, as with the NaN C becomes when s = 1.
        const double C = f - g * (1 - f) / (r * (1 - f) * (s - 1.0) - g);
        const double h = e > 0.5 ? s * sq(1 - e) : s * sq(e) - (k < s ? 1.0 : 0.0);
        // D differs from f only when e is not practically zero.
        const double D =
            e > 0.0001
                ? f - sq(g) / (r * (s - 1.0) *
                               (g * f + e * h * sq(s) * r * (r - 1.0) * (r - 2.0) / cube(static_cast<double>(k) * r)))
                : f;
        Least ep;
        ep.add(C);
        ep.add(D);
        const double E = ep.value();
        // The harmonic mean over v − 1 terms, r(s − 1) of them at E and the rest at 1.
        m.add((v - 1.0) / ((v - 1.0) - r * (s - 1.0) + r * (s - 1.0) / E));
    }
    if (r == 2) m.add(twoReplicateBound(v, k, s));
    return m.value();
}

double twoReplicateLatinizedBound(int v, int k, int s, int d)
{
    // Needs d ≥ 1, n = s − d ≥ 1 and k ≥ 1; otherwise the trivial bound 1.
    if (d < 1 || s - d < 1 || k < 1) return 1.0;
    const int e = s / d;
    const int n = s - d;
    // f and g are the quotient and remainder of k by n.
    const int f = k / n;
    const int g = k % n;
    const double k2 = sq(static_cast<double>(k));
    // extra is nonzero only when the remainder g is more than half of n.
    const double extra = 2 * g > n ? 2.0 * g - n : 0.0;
    const double o = (k2 - g + extra) / k2;
    const double rho = f * (static_cast<double>(n) * f + 2.0 * g) + extra;
    const double gp = g * (2.0 * f + 1);
    const double t = d - 1.0;
    const double vv = rho * t;
    // w is truncated toward zero; below it is split into the whole quotient H by n and the
    // leftover J.
    const double w = std::trunc(k2 - n * sq(static_cast<double>(f)) - gp - vv);
    const double x1 = (e - 1.0) / (s * (w / n) / k2) + e * t / o;
    // Every candidate has the form (v − 1)/(B + C/x), each with a different x.
    const double B = v - 2.0 * s + 1;
    const double C = 4.0 * s - 4;
    Least m;
    m.add((v - 1.0) / (B + C / ((s - 1.0) / x1)));
    const long long H = static_cast<long long>(w) / n;
    const double I = n * sq(static_cast<double>(f)) + gp;
    const double J = k2 - I - vv - static_cast<double>(n) * H;
    const double K = H + 1.0;
    double O = s * (k2 - I) / ((s - 1.0) * k2);
    const double F = s * (sq(static_cast<double>(H)) * (n - J) + J * sq(K) + rho * vv + sq(I)) / sq(k2) + s -
                     2 * s * I / k2 - (s - 1.0) * sq(O);
    const double P = O - F * (1 - O) / ((s - 1.0) * (1 - O) - F);
    // Adjusts O with a square-root term only when F is clearly positive and s > 2, since s − 2
    // divides F; P has already been formed from the unadjusted O.
    if (F > 0.0001 && s > 2) {
        const double Fp = F / ((s - 1.0) * (s - 2.0));
        O = O - (s - 2.0) * Fp / (O + std::sqrt(Fp) * (s - 3.0));
    }
    m.add((v - 1.0) / (B + C / O));
    m.add((v - 1.0) / (B + C / P));
    return m.value();
}

double latinizedBound(int v, int k, int r, int d)
{
    if (k < 1) return 1.0;
    // s = v / k blocks per replicate; n = s − d must be at least 1.
    const int s = v / k;
    const int n = s - d;
    if (n < 1) return 1.0;
    // t is the fractional part of k/n.
    const double t = static_cast<double>(k % n) / n;
    const double kr3 = cube(static_cast<double>(k) * r);
    const double R2 = r * (r - 1.0) * (sq(static_cast<double>(k)) * d + t * (1 - t) * sq(static_cast<double>(n)) * s) /
                      (n * sq(static_cast<double>(k) * r));
    double M3 = 3.0 * s * k * d * t +
                cube(static_cast<double>(k)) * sq(static_cast<double>(d)) / sq(static_cast<double>(n)) +
                (s + d) * static_cast<double>(n) * s * cube(t) - 3.0 * (n + k) * s * d * sq(t);
    // M3 takes one correction when t exceeds s/(2n), another only when k < n, and none otherwise.
    if (t > s / (2.0 * n))
        M3 -= t * n * s * (2.0 * s * t - 2.0 * d * t - s);
    else if (k < n)
        M3 -= t * n * s;
    // A = r(s − 1) terms take the adjusted efficiency and B = v − A − 1 take 1; since A + B = W,
    // each W/(A/x + B) is their harmonic mean.
    const double A = r * (s - 1.0);
    const double B = v - A - 1;
    const double G = (r - 1.0) / r;
    const double W = v - 1.0;
    Least m;
    // The first candidate uses G = (r − 1)/r as it is; the next three subtract corrections built
    // from R2 and M3.
    m.add(W / (A / G + B));
    m.add(W / (A / (G - G * R2 / (A * G + R2)) + B));
    m.add(W / (A / (G - (1 - G) * R2 / ((1 - G) * A - R2)) + B));
    m.add(W / (A / (G - sq(R2) / (A * ((r - 2.0) * (r - 1.0) * r * M3 / kr3 + G * R2))) + B));
    // Latinized designs with two replicates also take the two-replicate bound.
    if (r == 2 && d != 0) m.add(twoReplicateLatinizedBound(v, k, s, d));
    return m.value();
}

double unequalReplicationBound(int v, int k, int r)
{
    // v == r is set apart because v − r divides below; it gives (v − 1)/(r − 1), which is 1.
    const double d =
        v == r ? 1.0 : 1 - (v - (k % v)) * static_cast<double>(k % v) / ((v - r) * sq(static_cast<double>(k)));
    Least m;
    m.add((v - 1.0) / ((r - 1.0) + (v - r) / d));
    return m.value();
}

LpResult concurrenceProgram(int v, int k, int l, int r, int M)
{
    // Three equality constraints: an optimum lies at a basic solution of at
    // most three columns, so the bases are enumerated exactly.
    struct Col {
        double i, j, cost;
    };
    // (M + 1)² columns, one per pair (i, j), each costing (k i + l j)².
    std::vector<Col> cols;
    for (int i = 0; i <= M; ++i)
        for (int j = 0; j <= M; ++j)
            cols.push_back({double(i), double(j), sq(double(k) * i + double(l) * j)});
    // Right-hand sides of the three rows: the i-weighted sum, the j-weighted sum, and the plain
    // count of weights.
    const double b1 = double(v) * r * (l - 1), b2 = double(v) * r * (k - 1), b3 = double(v) * (v - 1);
    // The tolerance grows with b3, so that rounding in large designs does not make the row checks
    // reject them.
    const double tol = 1e-7 * std::max(1.0, b3);
    LpResult best;
    // Keeps the least objective seen; with no feasible basis best.feasible stays false and value
    // 0.
    auto consider = [&](double value) {
        if (!best.feasible || value < best.value) {
            best.feasible = true;
            best.value = value;
        }
    };
    const size_t n = cols.size();
    for (size_t a = 0; a < n; ++a) {
        // One column: x = b3.
        if (std::fabs(cols[a].i * b3 - b1) <= tol && std::fabs(cols[a].j * b3 - b2) <= tol) consider(cols[a].cost * b3);
        for (size_t b = a + 1; b < n; ++b) {
            // Two columns: solve the count and one other row, check the third.
            const double det = cols[b].i - cols[a].i;
            const double detj = cols[b].j - cols[a].j;
            double xa, xb;
            // i and j are whole numbers, so a difference above 0.5 is nonzero; the pair is skipped
            // when both differences are zero.
            if (std::fabs(det) > 0.5) {
                xb = (b1 - cols[a].i * b3) / det;
                xa = b3 - xb;
            } else if (std::fabs(detj) > 0.5) {
                xb = (b2 - cols[a].j * b3) / detj;
                xa = b3 - xb;
            } else {
                continue;
            }
            // Both weights must be non-negative, and both rows must hold, including the one not
            // used in solving.
            if (xa >= -tol && xb >= -tol && std::fabs(cols[a].i * xa + cols[b].i * xb - b1) <= tol &&
                std::fabs(cols[a].j * xa + cols[b].j * xb - b2) <= tol)
                consider(cols[a].cost * xa + cols[b].cost * xb);
            // Called from rowColumnBound, M is at most 14, so there are at most 225 columns and
            // about 1.87 million triples.
            for (size_t c = b + 1; c < n; ++c) {
                const Col &A = cols[a], &B = cols[b], &C = cols[c];
                auto det3 = [](double a1, double a2, double a3, double b1_, double b2_, double b3_, double c1,
                               double c2, double c3) {
                    return a1 * (b2_ * c3 - b3_ * c2) - b1_ * (a2 * c3 - a3 * c2) + c1 * (a2 * b3_ - a3 * b2_);
                };
                // Columns (i, j, 1); Cramer's rule.
                const double D = det3(A.i, A.j, 1, B.i, B.j, 1, C.i, C.j, 1);
                // D is an integer combination of whole numbers, so |D| < 0.5 means the three
                // columns are dependent.
                if (std::fabs(D) < 0.5) continue;
                const double x1 = det3(b1, b2, b3, B.i, B.j, 1, C.i, C.j, 1) / D;
                const double x2 = det3(A.i, A.j, 1, b1, b2, b3, C.i, C.j, 1) / D;
                const double x3 = det3(A.i, A.j, 1, B.i, B.j, 1, b1, b2, b3) / D;
                // A weight negative beyond tolerance makes the basis infeasible.
                if (x1 < -tol || x2 < -tol || x3 < -tol) continue;
                consider(A.cost * x1 + B.cost * x2 + C.cost * x3);
            }
        }
    }
    return best;
}

double concurrenceBound(int v, int k, int l, int r, int M)
{
    // e0 is a closed-form bound from v, k and l; it is returned as it is, uncapped, when the
    // program has no feasible point.
    const double e0 = (double(k) * l * v - double(k) * v - double(l) * v + double(k) * l) / ((v - 1.0) * k * l);
    const LpResult lp = concurrenceProgram(v, k, l, r, M);
    if (!lp.feasible) return e0;
    // V, built from the program's minimum, drives both candidates below.
    const double V =
        (sq(double(r)) * sq(double(l + k)) * v - lp.value) / (sq(double(r)) * sq(double(k)) * sq(double(l))) +
        (v - 1.0) - 2.0 * (l + k) * v / (double(k) * l) - (v - 1.0) * sq(e0);
    const double u = V / ((v - 1.0) * (v - 2.0));
    // The square-root correction applies only when u is positive; otherwise C is e0.
    const double C = u > 0 ? e0 * (1 - (v - 2.0) * u / (e0 * (e0 + std::sqrt(u) * (v - 3.0)))) : e0;
    Least m;
    m.add(C);
    m.add(e0 - V * (1 - e0) / ((1 - e0) * (v - 1.0) - V));
    return m.value();
}

double rowColumnBound(int v, int k, int l, int r, int tc, int longGroups, bool resolvable, bool latCols, bool latRows)
{
    // The program is solved only when M² < 200, i.e. M ≤ 14. Example v = 10, k = 4, l = 5, r = 3:
    // max(9/9, 12/9) + 9 = 10, so it runs with 121 columns.
    const int M = std::max(r * (k - 1) / (v - 1), r * (l - 1) / (v - 1)) + 9;
    Least m;
    if (M * M < 200) m.add(concurrenceBound(v, k, l, r, M));
    if (resolvable) {
        double X = resolvableBound(v, k, r);
        const double Y = resolvableBound(v, l, r);
        // With Latinized columns but not rows, one long group, tc dividing l and r·longGroups ≤ l,
        // X may be lowered by the Latinized bound with d = 1.
        if (latCols && !latRows && r * longGroups <= l && tc >= 1 && l % tc == 0 && longGroups == 1)
            X = std::min(X, latinizedBound(v, k, r, 1));
        // Combines the two blockings' bounds as 1/(1/Y + 1/X − 1).
        m.add(1 / (1 / Y + 1 / X - 1));
        m.add((v - k - l + 1.0) / (v - 1));
    } else {
        const double X = blockBound(v, k, r), Y = blockBound(v, l, r);
        // p and q are the remainders of k and l by v, used in one closed-form candidate.
        const int p = k % v, q = l % v;
        m.add(1 / (1 / Y + 1 / X - 1));
        m.add(1 - p * double(v - p) / ((v - 1.0) * sq(double(k))) - q * double(v - q) / ((v - 1.0) * sq(double(l))));
    }
    return m.value();
}

double upperBound(int v, int k, int r, bool resolvable, bool latCols, bool latRows, bool blockDesign, int tc,
                  int longGroups, bool unequal)
{
    // Degenerate sizes return 1 before any division by k or v − 1.
    if (v < 2 || k < 1 || r < 1) return 1.0;
    // l is v / k when resolvable and v·r/k otherwise; for row-column designs it is passed on as
    // the other blocking's size.
    const int l = resolvable ? v / k : static_cast<int>(static_cast<long long>(v) * r / k);
    Least m;
    // Row-column designs: the combined bound, plus, with unequal replication, the same 1/(1/Y +
    // 1/X − 1) combination of the two unequal-replication bounds.
    if (!blockDesign) {
        if (l < 1) return 1.0;
        m.add(rowColumnBound(v, k, l, r, tc, longGroups, resolvable, latCols, latRows));
        if (unequal) m.add(1 / (1 / unequalReplicationBound(v, l, r) + 1 / unequalReplicationBound(v, k, r) - 1));
    } else if (resolvable) {
        m.add(resolvableBound(v, k, r));
        // Latinized columns in a resolvable block design add the d = 1 Latinized bound when l ≥
        // r·tc, tc divides l and there is one long group.
        if (latCols && !latRows && tc >= 1 && l >= r * tc && l % tc == 0 && longGroups == 1)
            m.add(latinizedBound(v, k, r, 1));
    } else {
        m.add(blockBound(v, k, r));
        if (unequal) m.add(unequalReplicationBound(v, k, r));
    }
    return m.value();
}

double cutDesignBound(int v, int k, int r)
{
    if (k < 2 || v < 2 || r < 1) return 1.0;
    // m0 is v / k + 1, with integer division.
    const int m0 = v / k + 1;
    int c = k, d = 0;
    // Searches down from k for the largest c ≥ 2 with m = v/c + 1, d = v − (c − 1)m ≥ 0 and m·c ≥
    // v. Example v = 10, k = 4: c = 4 gives m = 3, d = 1 and 12 ≥ 10, so c = 4, d = 1, m0 = 3.
    for (; c >= 2; --c) {
        const int m = v / c + 1;
        d = v - (c - 1) * m;
        if (d >= 0 && m * c >= v) break;
    }
    if (c < 2) return 1.0;
    const double e = d, u = m0 - d;
    const double E1 = (r - 1.0) / r;
    const int h = c % m0, g1 = (c - 1) % m0;
    // c / m0 and (c − 1) / m0 are integer quotients, unlike the divisions by v.
    const double a = (c - 1.0) * c / v - c / m0;
    const double ap = double(c) * c / v - c / m0;
    const double t = (c - 1.0) * c / v - (c - 1) / m0;
    const double tp = (c - 1.0) * (c - 1) / v - (c - 1) / m0;
    const double cc1 = (c - 1.0) * c, c1sq = sq(c - 1.0), csq = double(c) * c;
    // P1 and P2 each take one of two forms, chosen by comparing a remainder (g1, h) with d.
    const double P1 = g1 < e ? (g1 * sq(1 - t) + (e - g1) * sq(t)) * u / cc1 + sq(u) * sq(tp) / c1sq
                             : u * e * sq(1 - t) / cc1 + u * ((m0 - g1) * sq(tp) + (g1 - e) * sq(1 - tp)) / c1sq;
    const double P2 = h < e ? u * e * sq(a) / cc1 + (h * sq(1 - ap) + (e - h) * sq(ap)) * e / csq
                            : sq(e) * sq(1 - ap) / csq + ((m0 - h) * sq(a) + (h - e) * sq(1 - a)) * e / cc1;
    const double V1 = (P1 + P2) * (r - 1.0) / r;
    // R1 is r times the whole number v / k.
    const double R1 = double(r) * (v / k);
    const double den = R1 * (1 - E1) - V1;
    // When m0 = 2 or den is zero, F stays at E1.
    const double F = (m0 == 2 || den == 0) ? E1 : E1 - (1 - E1) * V1 / den;
    Least m;
    m.add((v - 1.0) / (R1 / F + (v - R1 - 1)));
    double G = E1;
    // G gets a square-root correction only for positive V1.
    if (V1 > 0) {
        const double z = V1 / (R1 * (R1 - 1));
        G = E1 - (R1 - 1) * z / (E1 + std::sqrt(z) * (R1 - 2));
    }
    m.add((v - 1.0) / (R1 / G + (v - R1 - 1)));
    return m.value();
}

void interactionBounds(RunContext& ctx, bool blockDesign, int count1, int count2, int k, int factors, const int* levels,
                       double& accumulator)
{
    // Interaction entries start at index factors, after the main-effect entries.
    if (factors < 2) return;
    int e = factors;
    for (int f = 0; f < factors; ++f)
        for (int g = f + 1; g < factors && e < LATTIX_MAXEFF; ++g, ++e) {
            const int c = levels[f] * levels[g];
            if (c < 2) continue;
            // p is the replication of each of the c combined levels: count1·count2/c, truncated.
            const int p = static_cast<int>(static_cast<long long>(count1) * count2 / c);
            ++ctx.interactionBoundsFormed;
            // Bound for c treatments in blocks of k replicated p times; blockDesign chooses the
            // block path or the row-column path of upperBound.
            const double Ec = upperBound(c, k, p, false, false, false, blockDesign, 1, 1, false);
            // The main-effect bounds of factors f and g must already be stored.
            const double Ef = ctx.results.UpperBoundForFactorialEfficiency[f];
            const double Eg = ctx.results.UpperBoundForFactorialEfficiency[g];
            const double o = (c - 1.0) / Ec - (levels[f] - 1.0) / Ef - (levels[g] - 1.0) / Eg;
            // When o is practically zero, the interaction bound is set to 1.
            const double bound = std::fabs(o) >= kTolerance ? (levels[f] - 1.0) * (levels[g] - 1.0) / o : 1.0;
            ctx.results.UpperBoundForFactorialEfficiency[e] = bound;
            // Each formed bound adds interactionWeight/bound to the caller's accumulator.
            accumulator += ctx.tuning.interactionWeight / bound;
        }
}

} // namespace lattix::bounds
