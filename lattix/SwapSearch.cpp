/*
 * Runs the exchange search that stages build on. A stage fills layout_, moveGroups_ and the
 * objective settings, and search() then connects the start, records it and drives kernel descent
 * and annealing through propose(), accept() and the cursor methods. Candidates are plot pairs
 * inside one move group, drawn at random or stepped through in order, and filtered by allowed().
 * propose() scores a pair on the candidate state of the inverse or concurrence tracker plus
 * weighted count terms. Nothing changes until accept() commits that state and swaps the plots.
 * Factorial stages report per-effect efficiencies through recordFactorial().
 */
#include "SwapSearch.h"

#include "Bounds.h"

#include <algorithm>
#include <cmath>

namespace lattix {

namespace {
// This is the number of draws for a partner plot before pickRandom gives up.
constexpr int kPartnerDraws = 1000;
// A design with an inestimable effect gets this objective value, and any candidate reaching it is
// refused.
constexpr double kInfinite = 1e300;
} // namespace

SwapSearch::SwapSearch(RunContext& ctx, const TDesignStruct& record, double stageMinutes)
    : Generator(ctx, record, stageMinutes)
{
}

bool SwapSearch::allowed(int p1, int p2) const
{
    // A pair may be exchanged only if the plots differ and hold distinct non-negative treatments,
    // and, when blocks are set, only if the plots lie in different blocks.
    if (p1 == p2) return false;
    const int a = layout_.treat[p1], b = layout_.treat[p2];
    if (a < 0 || b < 0 || a == b) return false;
    if (!blockOf_.empty()) {
        if (blockOf_[p1] == blockOf_[p2]) return false;
        if (binary_) {
            // Neither treatment may already lie in the other's block.
            for (const kernel::Neighbour& n : layout_.nbr[p2])
                if (n.plot != p1 && layout_.treat[n.plot] == a) return false;
            for (const kernel::Neighbour& n : layout_.nbr[p1])
                if (n.plot != p2 && layout_.treat[n.plot] == b) return false;
        }
    }
    return true;
}

bool SwapSearch::pickRandom(int& p1, int& p2)
{
    Random& rng = ctx_.rng;
    if (moveGroups_.empty()) return false;
    // The group is drawn first and both plots come from it, so every group is equally likely
    // whatever its size.
    const auto& g = moveGroups_[rng.below(static_cast<int>(moveGroups_.size()))];
    const int n = static_cast<int>(g.size());
    if (n < 2) return false;
    p1 = g[rng.below(n)];
    // Bounded: a group with one treatment only has no partner to offer.
    for (int tries = 0; tries < kPartnerDraws; ++tries) {
        // p2 may equal p1 or hold the same treatment; allowed() refuses such a pair and another
        // partner is drawn.
        p2 = g[rng.below(n)];
        if (allowed(p1, p2)) return true;
    }
    return false;
}

void SwapSearch::resetCursor(bool descent)
{
    cg_ = 0;
    ci_ = 0;
    cj_ = descent ? 1 : 0;
}

bool SwapSearch::nextPair(int& p1, int& p2)
{
    if (moveGroups_.empty()) return false;
    // total bounds one full cycle through all groups (n·n/2 + 1 steps per group), so the loop ends
    // when no group holds an allowed pair. For example, groups of 4 and 3 give 9 + 5 = 14.
    long long total = 0;
    for (const auto& g : moveGroups_)
        total += static_cast<long long>(g.size()) * g.size() / 2 + 1;
    for (long long step = 0; step <= total; ++step) {
        const auto& g = moveGroups_[cg_];
        const int n = static_cast<int>(g.size());
        // The cursor (cg_, ci_, cj_) persists between calls. cj_ steps first, then ci_, then the
        // next group in cyclic order, so each call resumes after the last pair it gave.
        if (++cj_ >= n) {
            ++ci_;
            cj_ = ci_ + 1;
            if (cj_ >= n) {
                ci_ = 0;
                cj_ = 1;
                cg_ = (cg_ + 1) % moveGroups_.size();
                // Groups of fewer than two plots are passed over.
                if (static_cast<int>(moveGroups_[cg_].size()) < 2) continue;
            }
        }
        const auto& h = moveGroups_[cg_];
        if (cj_ < static_cast<int>(h.size()) && allowed(h[ci_], h[cj_])) {
            p1 = h[ci_];
            p2 = h[cj_];
            return true;
        }
    }
    return false;
}

bool SwapSearch::propose(bool systematic, double& value)
{
    int p1 = -1, p2 = -1;
    noop_ = false;
    // Random candidates come from drawPair and systematic ones from the nextPair cursor.
    if (!(systematic ? nextPair(p1, p2) : drawPair(p1, p2))) return false;
    if (layout_.treat[p1] == layout_.treat[p2]) {
        // Nothing changes: the candidate keeps the objective (and still
        // costs the annealing its draw).
        noop_ = true;
        value = objective();
        return true;
    }
    // The pair is kept for accept(); until then, the candidate state lives only in the trackers.
    p1_ = p1;
    p2_ = p2;
    candidateCounts_ = 0;
    // Each count term adds its weight × (its measure plus the change this exchange would make).
    for (const auto& t : counts_)
        candidateCounts_ += t.weight * (t.measure + t.gain(layout_, p1, p2));
    switch (objective_) {
    case Objective::Trace:
        if (!inv_.candidate(layout_, p1, p2, guard_)) return false;
        // The value is R(trace − 1/v) plus the count terms. For example, R = 3, v = 10 and trace
        // 0.5 give 1.2 before the count terms.
        value = inv_.R * (inv_.newTrace - 1.0 / inv_.v) + candidateCounts_;
        break;
    case Objective::Factorial: {
        if (!inv_.candidate(layout_, p1, p2, guard_)) return false;
        const double f = factorialObjective(inv_.newProjG);
        // An exchange that leaves an effect inestimable makes the pair unusable.
        if (f >= kInfinite) return false;
        value = f + candidateCounts_;
        break;
    }
    case Objective::Concurrence:
        conc_.candidate(layout_, p1, p2);
        value = concWeight_[0] * conc_.newS[0] + concWeight_[1] * conc_.newS[1] + concWeight_[2] * conc_.newSrc +
                concWeight_[3] * conc_.newTrc + candidateCounts_;
        break;
    }
    return std::isfinite(value);
}

void SwapSearch::accept()
{
    // A no-op pair leaves every tracker and the layout untouched.
    if (noop_) return;
    // The trackers and count terms are committed before the swap, matching propose(), which scored
    // them on the layout without it.
    if (objective_ == Objective::Concurrence)
        conc_.accept(layout_, p1_, p2_);
    else
        inv_.accept();
    for (auto& t : counts_)
        t.apply(layout_, p1_, p2_);
    std::swap(layout_.treat[p1_], layout_.treat[p2_]);
    exchanged(p1_, p2_);
}

void SwapSearch::swapPlots(int p1, int p2)
{
    // The swap bypasses the inverse and concurrence trackers, so the inverse must be rebuilt
    // before scoring; connectStart re-initialises it after each round of repairs.
    for (auto& t : counts_)
        t.apply(layout_, p1, p2);
    std::swap(layout_.treat[p1], layout_.treat[p2]);
    exchanged(p1, p2);
}

bool SwapSearch::recordable() const
{
    for (const auto& t : counts_)
        if (t.latin && !(t.measure < t.minimum + kTolerance)) return false;
    return true;
}

double SwapSearch::factorialObjective(const std::vector<double>& projG) const
{
    double s = 0;
    for (int e = 0; e < effects_; ++e) {
        if (effectWeight_[e] == 0) continue;
        const double E = inv_.effectEfficiency(e, projG[e]);
        // A non-positive or NaN efficiency makes the objective infinite, so such a design is never
        // preferred.
        if (!(E > kTolerance)) return kInfinite;
        s += effectWeight_[e] / E;
    }
    // The objective is (v − 1)·Σ w_e/E_e over the weighted effects. For example, v = 9 and two
    // unit-weight effects at 0.8 and 0.5 give 8·3.25 = 26.
    return (inv_.v - 1.0) * s;
}

double SwapSearch::objective() const
{
    // Scores the committed state with the formulas propose() uses for candidates, so a no-op
    // candidate scores exactly this.
    double c = 0;
    for (const auto& t : counts_)
        c += t.weight * t.measure;
    switch (objective_) {
    case Objective::Trace:
        return inv_.R * (inv_.trace - 1.0 / inv_.v) + c;
    case Objective::Factorial:
        return factorialObjective(inv_.projG) + c;
    case Objective::Concurrence:
        return concWeight_[0] * conc_.S[0] + concWeight_[1] * conc_.S[1] + concWeight_[2] * conc_.Src +
               concWeight_[3] * conc_.Trc + c;
    }
    return c;
}

bool SwapSearch::connectStart(int perTry)
{
    // The concurrence objective needs no inverse, so any start is accepted.
    if (objective_ == Objective::Concurrence) {
        conc_.init(layout_);
        return true;
    }
    // A disconnected start is repaired whatever the stage time: the time limit
    // ends a search, not its start. A start that stays disconnected ends the
    // stage after a number of tries (and a long inversion still ends by the clock).
    const long long cap = 200 + 20LL * layout_.v;
    // For example, v = 10 allows 401 inversions, with perTry random repairs between each two of
    // them.
    for (long long attempt = 0;; ++attempt) {
        if (inv_.init(layout_)) {
            // A factorial start must also leave every weighted effect estimable.
            if (objective_ == Objective::Factorial && factorialObjective(inv_.projG) >= kInfinite) {
                // connected, but an effect is not estimable yet
            } else {
                return true;
            }
        }
        if (attempt >= cap) {
            Running = 0;
            searching_ = false; // a start that is not connected is no design to hand over
            ctx_.message = "The start design could not be connected; no design made\n";
            return false;
        }
        for (int i = 0; i < perTry; ++i)
            repairStart();
    }
}

void SwapSearch::handOverAsItIs(const char* why)
{
    Running = 1;
    searching_ = true;
    // The design is recorded only when its inverse can be formed, and it is stored in either case;
    // the message then tells the caller why no search ran.
    if (inv_.init(layout_)) record(objective());
    store();
    Running = 0;
    ctx_.message = why;
}

void SwapSearch::repairStart()
{
    int p1 = 0, p2 = 0;
    if (drawPair(p1, p2) && layout_.treat[p1] != layout_.treat[p2]) swapPlots(p1, p2);
}

bool SwapSearch::keepUnscored()
{
    // A Latinized search hands over only a layout that is Latinized.
    if (!searching_ || !recordable()) return false;
    Running = 1;
    store();
    Running = 0;
    // Reports whether store() left a design stored.
    return DesignStored != 0;
}

bool SwapSearch::search()
{
    Running = 1;
    searching_ = true;
    if (!connectStart()) return false;
    const double f = objective();
    // The start is recorded only when its Latinized terms are at their minimum.
    if (recordable()) record(f);
    if (!Optimum) {
        const kernel::DescentResult d = kernel::descend(*this, *this, f, settings_);
        // Annealing runs only if descent left Running set and found no optimum. It starts from
        // descent's objective, using 10 times the largest value and the smallest value that
        // descent reports.
        if (Running && !Optimum) kernel::anneal(*this, ctx_, *this, d.objective, 10 * d.largest, d.smallest, settings_);
    }
    return true;
}

bool SwapSearch::recordFactorial(bool blockDesign, int count1, int count2, int k)
{
    // Projections are refreshed first so that each efficiency reflects the current inverse.
    inv_.refreshProjections();
    double weighted = 0, bsum = 0;
    bool optimum = true;
    for (int e = 0; e < effects_; ++e) {
        const double E = inv_.effectEfficiency(e, inv_.projG[e]);
        ctx_.results.FactorialEffiency[e] = E;
        if (effectWeight_[e] > 0) {
            // Efficiencies are floored at kTolerance, so a zero efficiency adds a large finite
            // term instead of dividing by zero.
            weighted += effectWeight_[e] / std::max(E, kTolerance);
            bsum += effectWeight_[e] / ctx_.results.UpperBoundForFactorialEfficiency[e];
            // The design is optimal only if every weighted effect is within kTolerance of its
            // bound.
            if (ctx_.results.UpperBoundForFactorialEfficiency[e] - E >= kTolerance) optimum = false;
        }
    }
    // Interaction bounds are computed on the first call and cached. Later calls copy the cache
    // back into the results for entries factors_ up to effects_ − 1.
    if (interactionBound_.empty()) {
        bounds::interactionBounds(ctx_, blockDesign, count1, count2, k, factors_, Parameters.FactorLevels,
                                  interactionBoundSum_);
        interactionBound_.assign(ctx_.results.UpperBoundForFactorialEfficiency + factors_,
                                 ctx_.results.UpperBoundForFactorialEfficiency + effects_);
    } else {
        std::copy(interactionBound_.begin(), interactionBound_.end(),
                  ctx_.results.UpperBoundForFactorialEfficiency + factors_);
    }
    // bsum adds the interaction bound sum to the weighted inverse bounds from the loop.
    bsum += interactionBoundSum_;
    // The efficiency against the bound sum B, as the alpha factorial member prints it.
    printProgress(weighted > 0 ? 1.0 / weighted : 0.0, bsum);
    return optimum;
}

} // namespace lattix
