/*
 * Searches for a cyclic block design by exchanging residues in its initial blocks. run sizes the
 * problem, working on the dual when r < k and there is more than one block per replicate, draws
 * random initial blocks and hands itself to the kernel's descent and annealing. Each move swaps
 * one base residue of a block with one of its spare residues. The objective is the squared
 * deviation of the summed difference counts lambda_ from target_. record scores lambda_ with
 * cyclicEfficiency and, on improvement, develops the initial blocks into the design array.
 */
#include "Bounds.h"
#include "Generators.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lattix {

// Harmonic mean of the cyclic design's eigenvalues: for each n up to v/2, (total − Σ
// mu·lambda[d]·cos(2πnd/v))/(r k), weighted 2, or 1 for n = v/2 when v is even; the weights add to
// v − 1 (v = 4: 2 + 1 = 3).
double CyclicGenerator::cyclicEfficiency(int v, int k, int r, const std::vector<int>& lambda)
{
    const int half = v / 2;
    double total = 0;
    for (int d = 1; d < v; ++d)
        total += lambda[d];
    double sum = 0;
    for (int n = 1; n <= half; ++n) {
        double c = 0;
        for (int d = 1; d <= half; ++d) {
            // lambda is symmetric, with lambda[d] = lambda[v − d], so d and v − d fold into one
            // term; for even v the middle difference v/2 counts once.
            const double mu = (v % 2 == 0 && d == half) ? 1 : 2;
            c += mu * lambda[d] * std::cos(2 * std::numbers::pi * n * d / v);
        }
        const double e = (total - c) / (static_cast<double>(r) * k);
        // A non-positive or NaN eigenvalue scores the design 0.
        if (!(e > kTolerance)) return 0.0;
        const double mu = (v % 2 == 0 && n == half) ? 1 : 2;
        sum += mu / e;
    }
    return sum > 0 ? (v - 1.0) / sum : 0.0;
}

// Recounts one initial block: each pair of base residues adds to lambda[e] and lambda[P − e],
// keeping the counts symmetric within the period.
void CyclicGenerator::differences(Initial& b) const
{
    std::fill(b.lambda.begin(), b.lambda.end(), 0);
    const int P = b.period, m = static_cast<int>(b.base.size());
    for (int x = 0; x < m; ++x)
        for (int y = x + 1; y < m; ++y) {
            const int e = std::abs(b.base[x] - b.base[y]);
            ++b.lambda[e];
            ++b.lambda[P - e];
        }
    // A partial block of period P stands for i = v_/P shifted copies; its counts repeat every P,
    // and each multiple of P gets k_/i, the block's size.
    const int i = v_ / P;
    for (int t = 1; t < i; ++t) {
        b.lambda[t * P] = k_ / i;
        for (int u = 1; u < P; ++u)
            b.lambda[t * P + u] = b.lambda[u];
    }
}

// Rebuilds lambda_ as the sum over all blocks; record and reject call it only to refresh lambda_.
double CyclicGenerator::deviation()
{
    std::fill(lambda_.begin(), lambda_.end(), 0);
    for (const Initial& b : blocks_)
        for (int d = 1; d < v_; ++d)
            lambda_[d] += b.lambda[d];
    double s = 0;
    for (int d = 1; d < v_; ++d)
        s += double(lambda_[d] - target_) * (lambda_[d] - target_);
    return s;
}

void CyclicGenerator::run()
{
    const TDesignStruct& p = Parameters;
    const int v0 = p.NumberTreatments, k0 = p.BlockSize, r0 = p.Replications, b0 = p.BlocksPerReplicate;
    ctx_.cyclicListing = false; // the listing recounts the design it lists
    {
        long long x = 0;
        // The dual case sizes the concurrence table as k(r − 1)/(v r/k − 1) + 50; otherwise the
        // shared rule applies; either way it is at most 100.
        const long long den = static_cast<long long>(r0) * v0 / k0 - 1;
        if (r0 < k0 && b0 > 1 && den > 0)
            x = static_cast<long long>(k0) * (r0 - 1) / den + 50;
        else
            x = concurrenceTableLength(p);
        ctx_.concurrenceRows = static_cast<int>(std::min<long long>(100, x));
    }
    // A block design of v r / k blocks needs that to be a whole number; the dual is
    // built on it.
    if ((static_cast<long long>(v0) * r0) % k0 != 0) {
        ctx_.message = "No cyclic design exists\n";
        return;
    }
    v_ = v0;
    k_ = k0;
    r_ = r0;
    v0_ = v0;
    // The dual has v r/k treatments, block size r and replication k.
    dual_ = r0 < k0 && b0 > 1;
    if (dual_) {
        v_ = static_cast<int>(static_cast<long long>(v0) * r0 / k0);
        std::swap(k_, r_);
    }
    if (k_ > v_ || v_ < 2) {
        ctx_.message = "No cyclic design exists\n";
        return;
    }
    // Full initial blocks, then partial ones for the rest of the replication.
    std::vector<std::pair<int, int>> shape; // size, period
    // Example v_ = 6, k_ = 4, r_ = 6: one full block (size 4, period 6) and rest = 2; i = 2
    // divides both, giving one partial block of size 2, period 3. Developed, these give 6 + 3 = 9
    // = 6·6/4 blocks.
    for (int j = 0; j < r_ / k_; ++j)
        shape.push_back({k_, v_});
    // A partial block of size k_/i adds k_/i to the replication; divisors i are tried from 2
    // upward until rest is covered.
    int rest = r_ % k_;
    for (int i = 2; i <= k_ && rest > 0; ++i)
        if (v_ % i == 0 && k_ % i == 0) {
            const int each = k_ / i;
            for (int n = rest / each; n > 0; --n)
                shape.push_back({k_ / i, v_ / i});
            rest %= each;
        }
    // A remainder that no divisor covers leaves no cyclic design of this shape.
    if (rest > 0 || shape.empty()) {
        ctx_.message = "No cyclic design exists\n";
        return;
    }
    // Kept from the last entry backwards: the partial blocks come first (the
    // smallest first), the full blocks last; drawn and developed in that order.
    std::reverse(shape.begin(), shape.end());
    // target_ is the whole part of (k − 1) r/(v − 1); 3 in the example above.
    target_ = static_cast<int>(static_cast<long long>(k_ - 1) * r_ / (v_ - 1));
    blocks_.clear();
    movable_.clear();
    long long N = 0;
    for (auto [size, period] : shape) {
        Initial b;
        b.size = size;
        b.period = period;
        std::vector<int> list(period);
        for (int t = 0; t < period; ++t)
            list[t] = t;
        // The base is drawn uniformly without replacement from 0..period − 1; the residues left
        // over become the spares.
        for (int t = 0; t < size; ++t) {
            const int at = ctx_.rng.below(static_cast<int>(list.size()));
            b.base.push_back(list[at]);
            list.erase(list.begin() + at);
        }
        b.spare = list;
        b.lambda.assign(v_, 0);
        differences(b);
        if (!b.spare.empty()) movable_.push_back(static_cast<int>(blocks_.size()));
        // N counts every possible swap, the length of one systematic scan.
        N += static_cast<long long>(b.spare.size()) * size;
        blocks_.push_back(std::move(b));
    }
    if (movable_.empty()) {
        // Nothing to exchange (every residue is in use): a single design.
        ctx_.message = "No cyclic design exists: the initial blocks leave no residue to exchange\n";
        return;
    }
    lambda_.assign(v_, 0);
    S_ = deviation();

    bound_ = bounds::upperBound(v_, k_, r_, false, false, false, true, 1, 1, false);
    // The working bound is carried to the v0 requested treatments by the same conversion record
    // applies to efficiencies, then capped by the requested design's own bound.
    if (dual_) bound_ = (v0_ - 1.0) / ((v_ - 1.0) / bound_ + (v0_ - v_));
    bound_ = std::min(bound_, bounds::upperBound(v0, k0, r0, false, false, false, true, 1, 1, false));
    ctx_.results.UpperBoundForEfficiency[0] = bound_;

    kernel::SearchSettings s;
    s.systematic = std::max<long long>(N, 1);
    s.passLength = kernel::passLength(N, 1 - 0.7);
    s.descentCap = std::max<long long>(N, 1);
    s.probability = 1e-9;
    s.recordEvery = 1 << 30; // the descent steers by balance only; its end is recorded
    Running = 1;
    kernel::DescentResult d = kernel::descend(*this, *this, S_, s);
    if (!Running) return;
    // The descent's smallest and largest changes set the annealing range: smallest at least 0.01
    // and reset to 0.01 if it exceeds largest; start temperature at least 200.
    double smallest = d.smallest < 0.01 ? 0.01 : d.smallest;
    if (smallest > d.largest) smallest = 0.01;
    const double t0 = std::max(200.0, 10 * d.largest);
    // Annealing is skipped once the bound has been reached.
    if (!Optimum) kernel::anneal(*this, ctx_, *this, d.objective, t0, smallest, s);
}

// my_ = −1 so the first systematic step lands on spare 0 of base 0 of the first movable block.
void CyclicGenerator::resetCursor(bool)
{
    mb_ = 0;
    mx_ = 0;
    my_ = -1;
}

bool CyclicGenerator::nextMove(bool systematic)
{
    if (!systematic) {
        Random& rng = ctx_.rng;
        mb_ = rng.below(static_cast<int>(movable_.size()));
        const Initial& b = blocks_[movable_[mb_]];
        mx_ = rng.below(static_cast<int>(b.base.size()));
        my_ = rng.below(static_cast<int>(b.spare.size()));
        return true;
    }
    // Systematic moves advance like an odometer: spare fastest, then base, then movable block,
    // wrapping round.
    const Initial* b = &blocks_[movable_[mb_]];
    if (++my_ >= static_cast<int>(b->spare.size())) {
        my_ = 0;
        if (++mx_ >= static_cast<int>(b->base.size())) {
            mx_ = 0;
            mb_ = (mb_ + 1) % static_cast<int>(movable_.size());
        }
    }
    return true;
}

// The same swap applied twice restores the block, which reject relies on; only this block's counts
// are recounted.
void CyclicGenerator::exchange()
{
    Initial& b = blocks_[movable_[mb_]];
    std::swap(b.base[mx_], b.spare[my_]);
    differences(b);
}

bool CyclicGenerator::propose(bool systematic, double& objective)
{
    // moved_ marks a pending swap, so that reject undoes only a real move.
    moved_ = false;
    if (!nextMove(systematic)) return false;
    exchange();
    moved_ = true;
    objective = deviation();
    return true;
}

void CyclicGenerator::accept()
{
    moved_ = false;
    // S_ takes the deviation of the accepted state.
    S_ = deviation();
}

void CyclicGenerator::reject()
{
    if (!moved_) return;
    exchange();
    // Brings lambda_ back to the state before the swap.
    deviation();
    moved_ = false;
}

void CyclicGenerator::record(double)
{
    // Refreshes lambda_ before scoring it.
    deviation();
    const double e = cyclicEfficiency(v_, k_, r_, lambda_);
    // Only a gain above tolerance is stored, printed and developed.
    if (!(e > bestEfficiency_ + kTolerance)) return;
    // In the dual the efficiency is carried back to v0_ treatments before it is compared with
    // bound_.
    const double shown = dual_ ? (v0_ - 1.0) / ((v_ - 1.0) / e + (v0_ - v_)) : e;
    ctx_.results.Efficiency[0] = shown;
    printProgress(shown, bound_);
    bestEfficiency_ = e;
    develop();
    if (bound_ - shown < kTolerance) {
        Optimum = 1;
        ctx_.message = kOptimumFound;
    }
}

bool CyclicGenerator::keepUnscored()
{
    // The initial blocks in hand develop into a cyclic design at any point.
    if (movable_.empty()) return false;
    // develop writes nothing unless Running is set, hence the brief toggle.
    Running = 1;
    develop();
    Running = 0;
    return DesignStored != 0;
}

void CyclicGenerator::develop()
{
    if (!Running) return;
    DesignStored = 1;
    const int blocksOfDesign = static_cast<int>(static_cast<long long>(v_) * r_ / k_);
    // filled counts, in the dual, the plots already written to each requested block; sized for
    // both the block count and the treatment count.
    std::vector<int> filled(static_cast<size_t>(std::max(blocksOfDesign, v0_)), 0);
    int number = 0;
    for (const Initial& b : blocks_) {
        std::vector<int> full;
        // A block's full residue set is its base plus the shifts t·period for t < v_/period, k_
        // residues in all.
        const int i = v_ / b.period;
        for (int t = 0; t < i; ++t)
            for (int x : b.base)
                full.push_back(x + t * b.period);
        // Each initial block develops period times by adding dev mod v_; number counts the
        // resulting blocks across all initial blocks.
        for (int dev = 0; dev < b.period; ++dev, ++number)
            for (int pos = 0; pos < k_; ++pos) {
                const int x = (full[pos] + dev) % v_;
                if (!dual_) {
                    // Treatment x goes to plot pos of block number, in the single replicate 0.
                    ctx_.design.at(0, pos, number) = x;
                } else if (x < static_cast<int>(filled.size()) && filled[x] < ctx_.design.plots() &&
                           x < ctx_.design.blocks()) {
                    // Dual block `number` is requested treatment `number`;
                    // its elements are the requested blocks holding it.
                    ctx_.design.at(0, filled[x]++, x) = number;
                }
            }
    }
}

} // namespace lattix
