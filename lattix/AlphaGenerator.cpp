/*
 * Builds a resolvable incomplete block design from a table of block-group elements, one column per
 * position within the block and one row per replicate (plus spare rows when columns are
 * Latinized), then searches that table for the smallest weighted sum of inverse traces. Each
 * visited frequency keeps a Hermitian r×r matrix, its inverse and that inverse's trace. A move
 * first changes the table (makeMove), then evaluateMove scores it by a rank-two Woodbury update
 * and leaves per-frequency work that acceptUpdate applies; the move is otherwise reversed by
 * undoMove. Descent and the kernel's annealing both drive this cycle, and every improvement is
 * developed into blocks and recorded.
 */
#include "AlphaGenerator.h"

#include "Bounds.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lattix {

namespace {
// Retries that the method repeats until they succeed get a bound, so a record
// the method cannot serve ends the stage instead of hanging the caller.
constexpr int kStartAttempts = 1000;
// Used per column of each Latinized group in randomAlphaArray; kPartnerAttempts bounds the random
// value or partner draws in nextMove.
constexpr int kColumnAttempts = 100000;
constexpr int kPartnerAttempts = 1000;
constexpr int kRefreshEvery = 2000; // accepted moves between exact re-evaluations
} // namespace

// Returns an empty string when the record fits, otherwise the first message found. Blocks per
// replicate come from the working treatment count, so a padded count is checked here.
std::string AlphaGenerator::checkRecord(const TDesignStruct& p, int workingTreatments)
{
    const int k = p.BlockSize;
    const int s = workingTreatments / k;
    const int c = p.NumberOfContiguousColumns;
    // For example, 12 working treatments in blocks of 4 give s = 3, which passes with c = 1 or 3
    // but fails with c = 2; c = 0 fails before the modulus is taken.
    if (c < 1 || s % c != 0) return "Blocks per replicate must be a multiple of the contiguous columns\n";
    if (p.Contiguous_by_columns) {
        int sum = 0;
        for (int i = 0; i < p.NumberOfLongColumnGroups; ++i)
            sum += p.LongColumnGroupSizes[i];
        if (sum != p.Replicates) return "Long column group sizes must add up to the replicates\n";
    }
    return {};
}

// Copies sizes from Parameters into the generator's own fields, rounding up the treatment count
// when the record is padded, and then runs the search.
void AlphaGenerator::run()
{
    Parameters.DesignType = LATTIX_BLOCK;
    ctx_.concurrenceRows = concurrenceTableLength(Parameters);
    if (ctx_.padded) {
        ctx_.cutDesign = true;
        // Rounds up to whole blocks: 10 treatments in blocks of 4 give 4 * (2 + 1) = 12 working
        // treatments and s = 3.
        v_ = Parameters.BlockSize * (Parameters.NumberTreatments / Parameters.BlockSize + 1);
        ctx_.workingTreatments = v_;
        k_ = Parameters.BlockSize;
        s_ = v_ / k_;
        r_ = Parameters.Replicates;
        Parameters.BlocksPerReplicate = s_;
    } else {
        ctx_.cutDesign = false;
        v_ = Parameters.NumberTreatments;
        k_ = Parameters.BlockSize;
        s_ = Parameters.BlocksPerReplicate;
        r_ = Parameters.Replicates;
    }
    c_ = Parameters.NumberOfContiguousColumns;
    if (Parameters.Contiguous_by_columns) {
        m_ = Parameters.NumberOfLongColumnGroups;
    } else {
        // Without Latinized columns, all replicates form a single group, so the loops over groups
        // need no special case.
        Parameters.LongColumnGroupSizes[0] = r_;
        m_ = 1;
    }
    latin_ = Parameters.Contiguous_by_columns != 0;
    generate();
}

// With one block per replicate no frequency is visited and h stays zero, so the efficiency is
// fixed at 1. Otherwise a smaller h gives a larger efficiency.
double AlphaGenerator::efficiency(double h) const
{
    if (s_ == 1) return 1.0;
    return (v_ - 1.0) / ((v_ - 1.0) - r_ * (s_ - 1.0) + h);
}

void AlphaGenerator::generate()
{
    bound_ = bounds::upperBound(v_, k_, r_, true, latin_, false, true, 1, m_, false);
    ctx_.results.UpperBoundForEfficiency[0] = bound_;
    n_ = s_ / c_;

    g_.assign(m_, 0);
    P_.assign(m_, 0);
    repStart_.assign(m_, 0);
    long long rows = 0;
    for (int i = 0, start = 0; i < m_; ++i) {
        g_[i] = Parameters.LongColumnGroupSizes[i];
        // Latinized groups are padded with spare rows up to a multiple of s, so each column can
        // hold every block element equally often: g = 3 with s = 4 gives P = 4, one spare row.
        P_[i] = latin_ ? s_ * ((g_[i] + s_ - 1) / s_) : g_[i];
        repStart_[i] = start;
        start += g_[i];
        rows += P_[i];
    }
    table_.assign(m_, {});
    for (int i = 0; i < m_; ++i)
        table_[i].assign(static_cast<size_t>(P_[i]) * k_, 0);
    if (latin_) {
        classCount_.assign(m_, std::vector<std::vector<int>>(k_, std::vector<int>(n_, 0)));
    }
    // N_ counts the moves of one systematic sweep; the pass length solves (1 - 1/N)^L = 0.3, so L
    // is near 1.2 N. For N = 100 it is trunc(-1.204 / -0.01005) = 119.
    N_ = latin_ ? static_cast<long long>(k_) * r_ * rows : static_cast<long long>(k_) * s_ * r_;
    L_ = N_ > 1 ? static_cast<long long>(std::trunc(std::log(1 - 0.7) / std::log((N_ - 1.0) / N_))) : 1;
    L_ = std::max<long long>(L_, 1);

    // The first start is drawn before the characters are set up, so that a stage
    // whose time ends in the set-up still has a design to hand over.
    randomAlphaArray();

    // With c = 1 the frequencies f and s - f give conjugate matrices.
    freqs_.clear();
    weight_.clear();
    // For s = 6 and c = 1 the loop visits f = 1, 2, 3 with weights 2, 2, 1, which covers all five
    // non-trivial frequencies. With c > 1 every f from 1 to s - 1 is visited with weight 1.
    const int F = c_ == 1 ? s_ / 2 + 1 : s_;
    for (int f = 1; f < F; ++f) {
        freqs_.push_back(f);
        weight_.push_back(c_ == 1 && !(s_ % 2 == 0 && f == s_ / 2) ? 2.0 : 1.0);
    }
    // Characters of the block group Z_(s/c) x Z_c, for the frequencies visited only.
    chi_.assign(s_, {});
    for (int f : freqs_) {
        chi_[f].resize(s_);
        pace(32 * static_cast<uint64_t>(s_));
        // The frequency and the element are both split into a quotient by c and a remainder,
        // matching how a = c * q + u is read in developDesign.
        const int fi = f / c_, fj = f % c_;
        for (int a = 0; a < s_; ++a) {
            const int q = a / c_, u = a % c_;
            const double angle = 2 * std::numbers::pi * (double(fj) * u / c_ + double(fi) * q / n_);
            chi_[f][a] = cd(std::cos(angle), std::sin(angle));
        }
    }
    inverse_.assign(freqs_.size(), std::vector<cd>(static_cast<size_t>(r_) * r_));
    trace_.assign(freqs_.size(), 0.0);
    work_.assign(freqs_.size(), FrequencyWork{});
    for (auto& w : work_) {
        w.y0.assign(r_, 0.0);
        w.y1.assign(r_, 0.0);
    }

    // Random start, redrawn while disconnected.
    double h = 0;
    bool connected = false;
    // A start is connected when every frequency matrix is non-singular; evaluateAll also fills the
    // inverses and traces that the later move updates start from.
    for (int attempt = 0; attempt < kStartAttempts && !connected; ++attempt) {
        if (attempt > 0) randomAlphaArray();
        connected = s_ == 1 || evaluateAll(h);
    }
    // After all start attempts fail, the table is left as drawn, drawn_ is true, and nothing is
    // recorded.
    if (!connected) return; // no design stored: the call reports it
    h_ = h;
    recordIfBetter(efficiency(h_));
    if (!Optimum) {
        h_ = descend(h_);
        if (Running && !Optimum) {
            kernel::SearchSettings settings;
            settings.passLength = L_;
            settings.systematic = N_;
            settings.probability = 1e-14;
            settings.inclusive = false;
            settings.readyPerPass = false;
            settings.failedMovesCount = true;
            // The anneal starts from ten times the largest gain seen in descent and uses the
            // smallest one, both given fallbacks at the end of descend.
            kernel::anneal(*this, ctx_, *this, h_, 10 * largestGain_, smallestGain_, settings);
        }
    }
}

// Fills the table with a random start. Latinized columns are redrawn until their real rows spread
// over the classes as evenly as possible; a Failure is thrown after kColumnAttempts draws of one
// column.
void AlphaGenerator::randomAlphaArray()
{
    Random& rng = ctx_.rng;
    drawn_ = false; // until the whole table is drawn
    if (!latin_) {
        for (int row = 0; row < r_; ++row)
            for (int p = 0; p < k_; ++p)
                value(0, row, p) = rng.below(s_);
        drawn_ = true;
        return;
    }
    for (int i = 0; i < m_; ++i) {
        std::vector<int> seq(P_[i]);
        // Because P is a multiple of s = n * c, this sequence holds each element 0..s-1 exactly P
        // / s times before the shuffle.
        for (int t = 0; t < P_[i]; ++t)
            seq[t] = (t / n_) % c_ + c_ * (t % n_);
        const int d = (g_[i] + n_ - 1) / n_;
        const int e = g_[i] - (d - 1) * n_;
        // The target is the smallest possible sum of squared class counts for g real rows over n
        // classes, which only an even spread reaches: g = 5, n = 2 gives d = 3, e = 1 and target 9
        // + 4 = 13, the counts {3, 2}.
        const long long target = static_cast<long long>(e) * d * d + static_cast<long long>(n_ - e) * (d - 1) * (d - 1);
        for (int p = 0; p < k_; ++p) {
            auto& counts = classCount_[i][p];
            bool accepted = false;
            for (int attempt = 0; attempt < kColumnAttempts && !accepted; ++attempt) {
                pace(2 * static_cast<uint64_t>(P_[i]) + 16);
                kernel::shuffle(rng, P_[i], seq.data());
                std::fill(counts.begin(), counts.end(), 0);
                for (int t = 0; t < P_[i]; ++t)
                    value(i, t, p) = seq[t];
                for (int t = 0; t < g_[i]; ++t)
                    ++counts[classOf(seq[t])];
                long long sum = 0;
                for (int x : counts)
                    sum += static_cast<long long>(x) * x;
                accepted = sum == target;
            }
            if (!accepted) throw Failure("No Latinized start found for these sizes\n");
        }
    }
    drawn_ = true;
}

// Builds I - (1/(rk)) * sum over positions of z z^H for each frequency, inverts it, and stores the
// inverse and its trace. Returns false as soon as one matrix is singular, leaving the earlier
// frequencies already overwritten.
bool AlphaGenerator::evaluateAll(double& h)
{
    h = 0;
    const double scale = 1.0 / (double(r_) * k_);
    std::vector<cd> a(static_cast<size_t>(r_) * r_);
    std::vector<cd> z(r_);
    for (size_t fi = 0; fi < freqs_.size(); ++fi) {
        const int f = freqs_[fi];
        std::fill(a.begin(), a.end(), cd(0));
        for (int i = 0; i < r_; ++i)
            a[static_cast<size_t>(i) * r_ + i] = 1.0;
        for (int p = 0; p < k_; ++p) {
            for (int gi = 0; gi < m_; ++gi)
                for (int row = 0; row < g_[gi]; ++row)
                    z[globalRep(gi, row)] = chi_[f][value(gi, row, p)];
            for (int i = 0; i < r_; ++i)
                for (int j = 0; j < r_; ++j)
                    a[static_cast<size_t>(i) * r_ + j] -= scale * z[i] * std::conj(z[j]);
        }
        // Gauss-Jordan without pivoting: the matrix is Hermitian and
        // positive semi-definite, so its pivots are real and not negative.
        auto& inv = inverse_[fi];
        std::fill(inv.begin(), inv.end(), cd(0));
        for (int i = 0; i < r_; ++i)
            inv[static_cast<size_t>(i) * r_ + i] = 1.0;
        double product = 1.0;
        for (int col = 0; col < r_; ++col) {
            const double pivot = a[static_cast<size_t>(col) * r_ + col].real();
            if (pivot < kTolerance) {
                product = 0;
                break;
            }
            product *= pivot;
            // The running product is the determinant so far; a value at or below the tolerance
            // counts as disconnected, just like a vanishing pivot.
            if (product <= kTolerance) break;
            const cd pinv = 1.0 / a[static_cast<size_t>(col) * r_ + col];
            for (int j = 0; j < r_; ++j) {
                a[static_cast<size_t>(col) * r_ + j] *= pinv;
                inv[static_cast<size_t>(col) * r_ + j] *= pinv;
            }
            for (int i = 0; i < r_; ++i) {
                if (i == col) continue;
                const cd factor = a[static_cast<size_t>(i) * r_ + col];
                if (factor == cd(0)) continue;
                for (int j = 0; j < r_; ++j) {
                    a[static_cast<size_t>(i) * r_ + j] -= factor * a[static_cast<size_t>(col) * r_ + j];
                    inv[static_cast<size_t>(i) * r_ + j] -= factor * inv[static_cast<size_t>(col) * r_ + j];
                }
            }
        }
        if (product <= kTolerance) return false;
        double trace = 0;
        for (int i = 0; i < r_; ++i)
            trace += inv[static_cast<size_t>(i) * r_ + i].real();
        trace_[fi] = trace;
        h += weight_[fi] * trace;
    }
    // A successful full evaluation restarts the count toward the next refresh.
    acceptedSinceRefresh_ = 0;
    return true;
}

// The move has been made in the table. For every visited frequency the change
// of M_f is rank two: U C U^H with U = [g, d]; the trace of the new inverse
// follows from the stored inverse by the Woodbury identity.
bool AlphaGenerator::evaluateMove(const Move& m, double& h)
{
    // Returns false when the updated matrix would be singular, and leaves it to the caller to undo
    // the move; work_ may then be partly rewritten.
    const double rk = double(r_) * k_;
    h = 0;
    int i1 = 0, i2 = -1;
    if (m.kind == Move::Swap) {
        i1 = globalRep(m.group, m.row);
        i2 = globalRep(m.group, m.partner);
    } else {
        i1 = globalRep(m.group, m.row);
    }
    const int newA = value(m.group, m.row, m.pos);
    // For a swap the partner now holds the row's old element; for a change or spare exchange the
    // old element comes from the move itself.
    const int oldA = m.kind == Move::Swap ? value(m.group, m.partner, m.pos) : m.oldValue;
    std::vector<cd>&z = zbuf_, &d = dbuf_;
    z.resize(r_);
    d.resize(r_);
    for (size_t fi = 0; fi < freqs_.size(); ++fi) {
        const int f = freqs_[fi];
        FrequencyWork& w = work_[fi];
        const auto& G = inverse_[fi];
        // Column of the old table at this position.
        for (int gi = 0; gi < m_; ++gi)
            for (int row = 0; row < g_[gi]; ++row)
                z[globalRep(gi, row)] = chi_[f][value(gi, row, m.pos)];
        // The table already holds the new elements, so the moved entries are reset to their old
        // values to recover the matrix the stored inverse belongs to.
        z[i1] = chi_[f][oldA];
        if (i2 >= 0) z[i2] = chi_[f][newA];
        const cd delta = chi_[f][newA] - chi_[f][oldA];
        double norm = 0;
        for (int j = 0; j < r_; ++j) {
            // The diagonal entries of the moved replicates stay zero because characters have unit
            // modulus, so their own diagonal products do not change.
            d[j] = (j == i1 || j == i2) ? cd(0) : std::conj(delta) * z[j];
            norm += std::norm(d[j]);
        }
        if (i2 >= 0) {
            const double beta = -std::imag(z[i2] * std::conj(z[i1]));
            d[i1] = cd(0, beta);
            d[i2] = cd(0, beta);
            norm += 2 * beta * beta;
        }
        const double trace = trace_[fi];
        // When the character difference is zero at this frequency, the matrix and its trace are
        // unchanged, and acceptUpdate skips it.
        if (norm <= kTolerance * kTolerance) {
            w.changed = false;
            h += weight_[fi] * trace;
            continue;
        }
        w.changed = true;
        // y0 = G g, y1 = G d.
        for (int j = 0; j < r_; ++j) {
            const cd* row = &G[static_cast<size_t>(j) * r_];
            // Row j of G gives (G g)_j, with g = e_i1 for a change and e_i1 - e_i2 for a swap.
            w.y0[j] = i2 >= 0 ? row[i1] - row[i2] : row[i1];
            cd acc = 0;
            for (int l = 0; l < r_; ++l)
                acc += row[l] * d[l];
            w.y1[j] = acc;
        }
        auto gH = [&](const std::vector<cd>& x) { return i2 >= 0 ? x[i1] - x[i2] : x[i1]; };
        cd dy0 = 0, dy1 = 0;
        for (int j = 0; j < r_; ++j) {
            dy0 += std::conj(d[j]) * w.y0[j];
            dy1 += std::conj(d[j]) * w.y1[j];
        }
        // K = C^-1 + U^H G U with C^-1 = -rk [[0,1],[1,0]].
        const cd k00 = gH(w.y0), k01 = gH(w.y1) - rk, k10 = dy0 - rk, k11 = dy1;
        const cd det = k00 * k11 - k01 * k10;
        const double detNorm = std::norm(det);
        // A near-zero determinant of K means the updated matrix is singular, so the move is
        // refused.
        if (detNorm <= kTolerance * kTolerance) return false;
        const cd invDet = std::conj(det) / detNorm;
        w.kinv[0][0] = k11 * invDet;
        w.kinv[0][1] = -k01 * invDet;
        w.kinv[1][0] = -k10 * invDet;
        w.kinv[1][1] = k00 * invDet;
        // trace(K^-1 Y^H Y).
        cd yy[2][2] = {{0, 0}, {0, 0}};
        for (int j = 0; j < r_; ++j) {
            yy[0][0] += std::conj(w.y0[j]) * w.y0[j];
            yy[0][1] += std::conj(w.y0[j]) * w.y1[j];
            yy[1][0] += std::conj(w.y1[j]) * w.y0[j];
            yy[1][1] += std::conj(w.y1[j]) * w.y1[j];
        }
        // Sums kinv[a][b] * yy[b][a], the trace of K^-1 Y^H Y, which is how much the inverse's
        // trace drops.
        const cd t =
            w.kinv[0][0] * yy[0][0] + w.kinv[0][1] * yy[1][0] + w.kinv[1][0] * yy[0][1] + w.kinv[1][1] * yy[1][1];
        h += weight_[fi] * (trace - t.real());
    }
    return true;
}

// Applies G -= Y K^-1 Y^H using the work left by the last evaluateMove, so no other move may be
// evaluated between that call and this one.
void AlphaGenerator::acceptUpdate(double h)
{
    h_ = h;
    for (size_t fi = 0; fi < freqs_.size(); ++fi) {
        const FrequencyWork& w = work_[fi];
        if (!w.changed) continue;
        auto& G = inverse_[fi];
        // Upper triangle from the update, lower mirrored: G stays Hermitian,
        // which the next updates rely on.
        for (int i = 0; i < r_; ++i) {
            const cd p0 = w.y0[i] * w.kinv[0][0] + w.y1[i] * w.kinv[1][0];
            const cd p1 = w.y0[i] * w.kinv[0][1] + w.y1[i] * w.kinv[1][1];
            for (int j = i; j < r_; ++j) {
                cd& x = G[static_cast<size_t>(i) * r_ + j];
                x -= p0 * std::conj(w.y0[j]) + p1 * std::conj(w.y1[j]);
                if (j == i)
                    x = cd(x.real(), 0.0);
                else
                    G[static_cast<size_t>(j) * r_ + i] = std::conj(x);
            }
        }
        double trace = 0;
        for (int i = 0; i < r_; ++i)
            trace += G[static_cast<size_t>(i) * r_ + i].real();
        trace_[fi] = trace;
    }
    // When the exact evaluation succeeds it replaces h_ and resets the count. A singular result
    // restores the updated inverses and traces, keeps the updated h_, and waits another full
    // interval before trying again.
    if (++acceptedSinceRefresh_ >= kRefreshEvery) {
        // Keep rounding from piling up over long searches.
        auto kept = inverse_;
        auto keptTraces = trace_;
        double exact = 0;
        if (evaluateAll(exact)) {
            h_ = exact;
        } else {
            inverse_ = std::move(kept);
            trace_ = std::move(keptTraces);
            acceptedSinceRefresh_ = 0;
        }
    }
}

// Swaps and spare exchanges trade two entries of one column, so applying them again reverses them.
void AlphaGenerator::makeMove(const Move& m)
{
    switch (m.kind) {
    case Move::Change:
        value(m.group, m.row, m.pos) = m.newValue;
        break;
    case Move::Swap:
    case Move::Spare:
        std::swap(value(m.group, m.row, m.pos), value(m.group, m.partner, m.pos));
        break;
    case Move::None:
        break;
    }
}

// A change needs its stored old value because it is not its own inverse.
void AlphaGenerator::undoMove(const Move& m)
{
    if (m.kind == Move::Change)
        value(m.group, m.row, m.pos) = m.oldValue;
    else
        makeMove(m);
}

// Only spare exchanges change which elements the real rows hold in a column; swaps between real
// rows leave the class counts alone.
void AlphaGenerator::afterAccept(const Move& m)
{
    if (m.kind == Move::Spare && latin_) {
        // The real row now holds the spare row's old value.
        const int b = value(m.group, m.row, m.pos);
        const int a = value(m.group, m.partner, m.pos);
        --classCount_[m.group][m.pos][classOf(a)];
        ++classCount_[m.group][m.pos][classOf(b)];
    }
}

// An exchange with a spare row moves one count from A's class to B's class at the
// position: it keeps the group balanced over its long columns only when B's class
// is one short of A's (or the classes are equal). Whatever the block size, a move
// that breaks the balance is never made.
bool AlphaGenerator::spareAllowedInDescent(int group, int pos, int a, int b) const
{
    // With c > 1, descent only makes spare exchanges within one class; with c = 1 it uses the
    // anneal rule.
    const bool classRule = c_ == 1 || classOf(a) == classOf(b);
    return classRule && spareAllowedInAnneal(group, pos, a, b);
}

bool AlphaGenerator::spareAllowedInAnneal(int group, int pos, int a, int b) const
{
    if (classOf(a) == classOf(b)) return true;
    const auto& counts = classCount_[group][pos];
    // Moving one count from A's class to B's swaps the two counts, so {3, 2} becomes {2, 3} and
    // the spread stays even.
    return counts[classOf(b)] == counts[classOf(a)] - 1;
}

// Sweeps every move in a fixed order, keeping each one that lowers h by more than the tolerance,
// until a whole sweep keeps nothing or the time ends. Returns the final h and sets the gain range
// the anneal starts from.
double AlphaGenerator::descend(double h)
{
    // Estimated cost of one evaluation, charged to the time budget before each try.
    const uint64_t moveWork = (freqs_.size() + 1) * static_cast<uint64_t>(r_) * (r_ + k_);
    bool kept = true;
    while (kept && Running) {
        kept = false;
        auto tryMove = [&](const Move& mv) {
            pace(moveWork);
            makeMove(mv);
            double hn = 0;
            const bool ok = evaluateMove(mv, hn);
            if (ok && h - hn > kTolerance) {
                const double gain = h - hn;
                largestGain_ = std::max(largestGain_, gain);
                smallestGain_ = std::min(smallestGain_, gain);
                acceptUpdate(hn);
                // Taken from h_ rather than hn, because acceptUpdate may have replaced it with an
                // exact refresh.
                h = h_;
                afterAccept(mv);
                recordIfBetter(efficiency(h));
                kept = true;
            } else {
                undoMove(mv);
            }
        };
        if (!latin_) {
            for (int row = 0; row < r_; ++row)
                for (int p = 0; p < k_; ++p)
                    for (int z = 0; z < s_; ++z) {
                        // Read inside the loop because a move accepted just before may have
                        // changed this entry.
                        const int cur = value(0, row, p);
                        if (z == cur) continue;
                        Move mv;
                        mv.kind = Move::Change;
                        mv.group = 0;
                        mv.row = row;
                        mv.pos = p;
                        mv.oldValue = cur;
                        mv.newValue = z;
                        tryMove(mv);
                    }
        } else {
            for (int gi = 0; gi < m_; ++gi)
                for (int row = 0; row < g_[gi]; ++row)
                    for (int p = 0; p < k_; ++p)
                        for (int R = 0; R < P_[gi]; ++R) {
                            const int a = value(gi, row, p), b = value(gi, R, p);
                            if (a == b) continue;
                            Move mv;
                            mv.group = gi;
                            mv.row = row;
                            mv.partner = R;
                            mv.pos = p;
                            if (R >= g_[gi]) {
                                if (!spareAllowedInDescent(gi, p, a, b)) continue;
                                mv.kind = Move::Spare;
                                mv.oldValue = a;
                                mv.newValue = b;
                            } else {
                                mv.kind = Move::Swap;
                            }
                            tryMove(mv);
                        }
        }
        // Checked once per sweep, so a sweep runs to its end before the time is seen to be up.
        updateRunning();
    }
    // When no gain set either end of the range, these fallbacks give the anneal a usable start.
    if (smallestGain_ >= 999999.0) smallestGain_ = 0.0001;
    if (largestGain_ <= 0) largestGain_ = 10.0;
    return h;
}

// Each cursor is advanced before it is used, so the first systematic move looks at element or
// partner 1.
void AlphaGenerator::startSweep()
{
    sweepGroup_ = sweepRow_ = sweepPos_ = sweepValue_ = 0;
    sweepPartner_ = 0;
}

// Returns a move that is not yet made, or a None move when no candidate turns up. Random draws
// give up after kPartnerAttempts. Systematic sweeps resume from the cursor and give up after one
// full cycle.
AlphaGenerator::Move AlphaGenerator::nextMove(bool sweep)
{
    Random& rng = ctx_.rng;
    Move mv;
    if (!latin_) {
        mv.kind = Move::Change;
        mv.group = 0;
        if (!sweep) {
            mv.row = rng.below(r_);
            mv.pos = rng.below(k_);
            const int cur = value(0, mv.row, mv.pos);
            int z = rng.below(s_);
            for (int tries = 0; z == cur && tries < kPartnerAttempts; ++tries)
                z = rng.below(s_);
            // With s = 1 every draw equals the current element, so this path always ends in a None
            // move.
            if (z == cur) return Move{};
            mv.oldValue = cur;
            mv.newValue = z;
            return mv;
        }
        // Systematic: value, then replicate, then position.
        const long long total = static_cast<long long>(r_) * k_ * s_;
        // Element advances fastest, then replicate, then position, wrapping round; entries equal
        // to the current element are skipped.
        for (long long step = 0; step < total; ++step) {
            if (++sweepValue_ >= s_) {
                sweepValue_ = 0;
                if (++sweepRow_ >= r_) {
                    sweepRow_ = 0;
                    if (++sweepPos_ >= k_) sweepPos_ = 0;
                }
            }
            const int cur = value(0, sweepRow_, sweepPos_);
            if (sweepValue_ == cur) continue;
            mv.row = sweepRow_;
            mv.pos = sweepPos_;
            mv.oldValue = cur;
            mv.newValue = sweepValue_;
            return mv;
        }
        return Move{};
    }
    // A partner at or beyond the group's real row count is a spare row, so the pair becomes a
    // spare exchange that records the real row's old and new elements.
    auto fill = [&](int gi, int row, int partner, int pos) {
        Move m;
        m.group = gi;
        m.row = row;
        m.partner = partner;
        m.pos = pos;
        const int a = value(gi, row, pos), b = value(gi, partner, pos);
        if (partner >= g_[gi]) {
            m.kind = Move::Spare;
            m.oldValue = a;
            m.newValue = b;
        } else {
            m.kind = Move::Swap;
        }
        return m;
    };
    if (!sweep) {
        const int gi = rng.below(m_);
        const int row = rng.below(g_[gi]);
        const int pos = rng.below(k_);
        const int a = value(gi, row, pos);
        // Random draws apply only the anneal rule to spare exchanges, never the stricter descent
        // rule.
        for (int tries = 0; tries < kPartnerAttempts; ++tries) {
            const int R = rng.below(P_[gi]);
            const int b = value(gi, R, pos);
            if (b == a) continue;
            if (R >= g_[gi] && !spareAllowedInAnneal(gi, pos, a, b)) continue;
            return fill(gi, row, R, pos);
        }
        return Move{};
    }
    long long total = 0;
    for (int gi = 0; gi < m_; ++gi)
        total += static_cast<long long>(g_[gi]) * P_[gi] * k_;
    for (long long step = 0; step <= total; ++step) {
        int& gi = sweepGroup_;
        if (++sweepPartner_ >= P_[gi]) {
            ++sweepRow_;
            // Partners start after the row, so each pair of real rows is visited once per
            // position, along with every spare row.
            sweepPartner_ = sweepRow_ + 1;
            if (sweepRow_ >= g_[gi] || sweepPartner_ >= P_[gi]) {
                sweepRow_ = 0;
                sweepPartner_ = 1;
                if (++sweepPos_ >= k_) {
                    sweepPos_ = 0;
                    gi = (gi + 1) % m_;
                }
            }
        }
        // Catches groups too small to reach a valid partner after the reset, such as a group with
        // a single row and no spare.
        if (sweepPartner_ >= P_[gi]) continue;
        const int a = value(gi, sweepRow_, sweepPos_), b = value(gi, sweepPartner_, sweepPos_);
        if (a == b) continue;
        if (sweepPartner_ >= g_[gi] && !spareAllowedInAnneal(gi, sweepPos_, a, b)) continue;
        return fill(gi, sweepRow_, sweepPartner_, sweepPos_);
    }
    return Move{};
}

// The flag is ignored; both kinds of reset restart the same cursor.
void AlphaGenerator::resetCursor(bool)
{
    startSweep();
}

// On success the move stays in the table and its score is held until accept or reject; a move that
// fails evaluation is undone at once.
bool AlphaGenerator::propose(bool systematic, double& objective)
{
    pending_ = nextMove(systematic);
    if (pending_.kind == Move::None) return false;
    makeMove(pending_);
    if (!evaluateMove(pending_, pendingH_)) {
        undoMove(pending_);
        pending_ = Move{};
        return false;
    }
    objective = pendingH_;
    return true;
}

// Order matters: the inverses are updated from this move's work before the class counts follow it.
void AlphaGenerator::accept()
{
    acceptUpdate(pendingH_);
    afterAccept(pending_);
    pending_ = Move{};
}

// Only a pending move that was made is undone; failed proposals were already reversed.
void AlphaGenerator::reject()
{
    if (pending_.kind != Move::None) undoMove(pending_);
    pending_ = Move{};
}

// Records an efficiency only when it beats the best by more than the tolerance, then develops the
// design into the results and builds its concurrence histogram.
void AlphaGenerator::recordIfBetter(double e)
{
    if (!(e > bestEfficiency_ + kTolerance)) return;
    // Developing and counting the design is work of its own; the time may end it before anything is written.
    pace(static_cast<uint64_t>(r_) * k_ * s_ * (k_ + 2) + v_);
    bestEfficiency_ = e;
    printProgress(e, bound_);
    // Reaching the upper bound within the tolerance sets Optimum, which the search loops check to
    // stop.
    if (bound_ - e < kTolerance) {
        // No better table exists, padded or not: the search ends and says so. The
        // listing reports a cut design's own efficiency beside it.
        Optimum = 1;
        ctx_.message = std::string(kOptimumFound) + "\n";
    }
    ctx_.results.Efficiency[0] = e;
    developDesign();
    kernel::Lines blocks;
    // Blocks are listed replicate by replicate, each as k treatments in position order.
    blocks.items.reserve(static_cast<size_t>(r_) * k_ * s_);
    for (int i = 0; i < r_; ++i)
        for (int b = 0; b < s_; ++b) {
            for (int p = 0; p < k_; ++p)
                blocks.add(ctx_.design.at(i, p, b));
            blocks.close();
        }
    kernel::lineConcurrenceHistogram(ctx_, v_, nullptr, blocks, true);
}

// Gives a drawn table to the caller without scoring it; a table that is still being drawn is
// refused.
bool AlphaGenerator::keepUnscored()
{
    if (!drawn_) return false;
    developDesign();
    return true;
}

// Develops each row cyclically over Z_n x Z_c: the element at position p is shifted by each
// block's index, and the result falls among treatments p*s to p*s + s - 1.
void AlphaGenerator::developDesign()
{
    DesignStored = 1;
    for (int gi = 0; gi < m_; ++gi)
        for (int row = 0; row < g_[gi]; ++row) {
            const int rep = globalRep(gi, row);
            for (int p = 0; p < k_; ++p) {
                const int a = value(gi, row, p);
                const int x = a / c_, y = a % c_;
                for (int q = 0; q < n_; ++q)
                    for (int u = 0; u < c_; ++u)
                        ctx_.design.at(rep, p, c_ * q + u) = p * s_ + c_ * ((x + q) % n_) + (y + u) % c_;
            }
        }
}

} // namespace lattix
