#pragma once
// Frame of the generators that search by exchanging the treatments of two
// plots: the layout, which plots may exchange, the objective (trace of the
// exact inverse, factorial effects, or concurrence sums of squares) with its
// penalty tables, and the start, record, descent and annealing order.
#include "Exchange.h"
#include "Generator.h"

#include <string>
#include <vector>

namespace lattix {

class SwapSearch : public Generator, public kernel::SearchProblem {
public:
    SwapSearch(RunContext& ctx, const TDesignStruct& record, double stageMinutes);

    // Candidate search interface (kernel::SearchProblem).
    void resetCursor(bool descent) override;
    bool propose(bool systematic, double& objective) override;
    void accept() override;
    bool recordable() const override;
    bool keepUnscored() override;

protected:
    enum class Objective { Trace, Factorial, Concurrence };

    // Sets the whole search going from the current layout: connects the
    // start, records it when it may, descends and anneals. False when the
    // start could not be connected (the message says so).
    bool search();
    double objective() const;
    // Random exchanges until the inverse exists, within the stage clock and
    // a cap; false (with a message) when it never does.
    bool connectStart(int perTry = 1);
    // No exchange the stage may make changes its objective: scores the layout in hand
    // once, when its information can be inverted, and hands it over as it is, saying why.
    void handOverAsItIs(const char* why);
    // One random change of a start that cannot be inverted yet.
    virtual void repairStart();
    // Writes the layout into the design array (while the stage runs).
    virtual void store() = 0;
    bool pickRandom(int& p1, int& p2);
    bool allowed(int p1, int p2) const;
    // The pair draws and the visiting order of a search. The generic ones
    // pick a move group and two plots of it (random) or walk the pairs of
    // every group in order (systematic); a generator whose method fixes its
    // own draws and order overrides them (and resetCursor). A pair with equal
    // treatments may be offered: it is scored as no change.
    virtual bool drawPair(int& p1, int& p2) { return pickRandom(p1, p2); }
    virtual bool nextPair(int& p1, int& p2);
    void swapPlots(int p1, int p2); // unconditional, keeps every table in step
    // Told of every exchange made, after the layout changed.
    virtual void exchanged(int, int) {}

    // Factorial effects: labels, weights, projectors and main-effect bounds.
    // `mainBound(levels, replication)` gives the bound of one main effect.
    template <class F> void setUpFactorial(F mainBound);
    // Exact effect efficiencies from the inverse, written to the results;
    // true when the main effects reach their bounds.
    bool recordFactorial(bool blockDesign, int count1, int count2, int k);
    // The layout holds the whole start (and its penalty tables): a stage whose
    // time ends in a long set-up from here on hands it over when it may be
    // recorded and its blocks join every treatment.
    void startLaidOut() { searching_ = true; }
    double factorialObjective(const std::vector<double>& projG) const;

    kernel::PlotLayout layout_;
    std::vector<std::vector<int>> moveGroups_;
    std::vector<int> blockOf_; // exchanges inside one block are refused; empty: none
    bool binary_ = false;      // refuse a treatment that already lies in the other block
    Objective objective_ = Objective::Trace;
    kernel::InverseTracker inv_;
    kernel::ConcurrenceTracker conc_;
    double concWeight_[4] = {0, 0, 1, 0}; // S rows, S columns, S row-column, trace
    std::vector<kernel::CountTable> counts_;
    double guard_ = 0.01;
    kernel::SearchSettings settings_;
    std::vector<double> effectWeight_;
    int factors_ = 0, effects_ = 0;
    double boundSum_ = 0;
    double bestObjective_ = 999999.0;

private:
    // The interaction bounds depend on the record and the main-effect bounds
    // only: formed at the first record of a stage, then reused (each costs a
    // small linear program, far more than a candidate).
    std::vector<double> interactionBound_;
    double interactionBoundSum_ = 0;

    int p1_ = -1, p2_ = -1;
    bool noop_ = false;      // the candidate exchanges equal treatments
    bool searching_ = false; // the layout is complete
    double candidateCounts_ = 0;
    size_t cg_ = 0;
    int ci_ = 0, cj_ = 0;
};

template <class F> void SwapSearch::setUpFactorial(F mainBound)
{
    const TDesignStruct& p = Parameters;
    factors_ = p.NumberOfFactors;
    const int interactions = factors_ * (factors_ - 1) / 2;
    effects_ = factors_ + interactions;
    ctx_.effectCount = effects_;
    std::vector<int> sizes;
    int e = 0;
    for (int f = 0; f < factors_; ++f, ++e) {
        ctx_.effectLabels[e] = "     E" + std::to_string(f + 1);
        sizes.push_back(p.FactorLevels[f]);
    }
    for (int f = 0; f < factors_; ++f)
        for (int g = f + 1; g < factors_; ++g, ++e) {
            ctx_.effectLabels[e] = "     E" + std::to_string(f + 1) + std::to_string(g + 1);
            sizes.push_back((p.FactorLevels[f] - 1) * (p.FactorLevels[g] - 1) + 1);
        }
    // Main effects share the weight, interactions get none; the normalised
    // weights stay in the tuning values for the listing of this call.
    ctx_.tuning.mainEffectWeight = 1.0 / factors_;
    if (factors_ >= 2) ctx_.tuning.interactionWeight = 0.0;
    effectWeight_.assign(effects_, 0.0);
    inv_.searched.clear();
    for (int f = 0; f < factors_; ++f) {
        effectWeight_[f] = 1.0 / factors_;
        inv_.searched.push_back(f);
    }
    for (int x = factors_; x < effects_; ++x)
        ctx_.results.UpperBoundForFactorialEfficiency[x] = 1.0;
    boundSum_ = 0;
    for (int f = 0; f < factors_; ++f) {
        const double ub = mainBound(p.FactorLevels[f]);
        ctx_.results.UpperBoundForFactorialEfficiency[f] = ub;
        boundSum_ += effectWeight_[f] / ub;
    }
    kernel::effectContrasts(interactions, p.NumberTreatments, factors_, sizes.data(), inv_.proj);
    objective_ = Objective::Factorial;
}

} // namespace lattix
