#include "Bounds.h"
#include "Generators.h"

#include <algorithm>
#include <numeric>

namespace lattix {

namespace {

// Splits every factor's levels into a block part g (their product is s) and
// a position part m (their product is k), factor by factor.
bool splitLevels(const TDesignStruct& p, std::vector<int>& g, std::vector<int>& m)
{
    const int F = p.NumberOfFactors, s = p.BlocksPerReplicate;
    g.assign(F, 1);
    m.assign(F, 1);
    int left = s;
    for (int f = 0; f < F; ++f) {
        const int L = p.FactorLevels[f];
        int best = 1;
        for (int x = 1; x <= L; ++x)
            if (L % x == 0 && left % x == 0) best = x;
        g[f] = best;
        m[f] = L / best;
        left /= best;
    }
    long long gp = 1, mp = 1;
    for (int f = 0; f < F; ++f) {
        gp *= g[f];
        mp *= m[f];
    }
    return gp == s && mp == p.BlockSize;
}

} // namespace

std::string AlphaFactorialGenerator::checkRecord(const TDesignStruct& p)
{
    if (p.NumberTreatments % p.BlockSize != 0)
        return "An alpha factorial design needs the treatments to fill the blocks\n";
    if (p.Contiguous_by_rows) return "An alpha factorial design cannot be Latinized by rows\n";
    std::vector<int> g, m;
    if (!splitLevels(p, g, m))
        return "The factor levels cannot be split over the blocks and plots of an alpha factorial design\n";
    return {};
}

void AlphaFactorialGenerator::place(int rep, int pos)
{
    // Treatment of every block at this position: level_f = (b_f + G_f) mod g_f + g_f * j_f.
    std::vector<int> jpart(F_), gpart(F_), bpart(F_);
    int x = pos;
    for (int f = F_ - 1; f >= 0; --f) {
        jpart[f] = x % m_[f];
        x /= m_[f];
    }
    x = array_[pos][rep];
    for (int f = F_ - 1; f >= 0; --f) {
        gpart[f] = x % g_[f];
        x /= g_[f];
    }
    for (int b = 0; b < s_; ++b) {
        x = b;
        for (int f = F_ - 1; f >= 0; --f) {
            bpart[f] = x % g_[f];
            x /= g_[f];
        }
        int t = 0;
        for (int f = 0; f < F_; ++f)
            t = t * L_[f] + (bpart[f] + gpart[f]) % g_[f] + g_[f] * jpart[f];
        layout_.treat[(rep * s_ + b) * k_ + pos] = t;
    }
}

void AlphaFactorialGenerator::run()
{
    TDesignStruct& p = Parameters;
    p.DesignType = LATTIX_BLOCK;
    ctx_.concurrenceRows = concurrenceTableLength(p);
    v_ = p.NumberTreatments;
    k_ = p.BlockSize;
    s_ = p.BlocksPerReplicate;
    r_ = p.Replicates;
    F_ = p.NumberOfFactors;
    L_.assign(p.FactorLevels, p.FactorLevels + F_);
    if (!splitLevels(p, g_, m_)) {
        ctx_.message = "The factor levels cannot be split over the blocks and plots of an alpha factorial design\n";
        return;
    }
    buildLayout(v_, r_, k_, s_, r_, true);
    moveGroups_.clear(); // moves change the generating array, not single plots
    array_.assign(k_, std::vector<int>(r_, 0));
    for (int j = 0; j < k_; ++j)
        for (int i = 0; i < r_; ++i)
            array_[j][i] = ctx_.rng.below(s_);
    for (int i = 0; i < r_; ++i)
        for (int j = 0; j < k_; ++j)
            place(i, j);
    if (p.Contiguous_by_columns) {
        // Latinized by long columns: the balance is a penalty of the search
        // and a condition for recording, so a recorded design is balanced
        // whatever the factor order.
        addLatinColumns(v_, k_, s_, r_, ctx_.tuning.latinColumnWeight);
        cellCount_.push_back(static_cast<int>(counts_.back().count.size()));
        classCount_.push_back(v_);
    }
    setUpFactorial([&](int L) {
        return bounds::upperBound(L, k_, static_cast<int>(static_cast<long long>(v_) * r_ / L), false, false, false,
                                  true, 1, 1, true);
    });
    const long long N = static_cast<long long>(k_) * r_ * s_;
    settings_.systematic = N;
    settings_.passLength = kernel::passLength(N, 0.1);
    settings_.descentCap = std::min<long long>(N, 10000);
    settings_.probability = 1e-9;
    Running = 1;
    search();
}

void AlphaFactorialGenerator::repairStart()
{
    const int j = ctx_.rng.below(k_), i = ctx_.rng.below(r_);
    array_[j][i] = ctx_.rng.below(s_);
    place(i, j);
    recount();
}

void AlphaFactorialGenerator::recount()
{
    for (size_t c = 0; c < counts_.size(); ++c)
        counts_[c].init(layout_, cellCount_[c], classCount_[c]);
}

double AlphaFactorialGenerator::penalties() const
{
    double c = 0;
    for (const auto& t : counts_)
        c += t.weight * t.measure;
    return c;
}

void AlphaFactorialGenerator::resetCursor(bool)
{
    cj_ = 0;
    ci_ = 0;
    cv_ = -1;
}

bool AlphaFactorialGenerator::propose(bool systematic, double& value)
{
    moved_ = false;
    int newValue = 0;
    if (!systematic) {
        mj_ = ctx_.rng.below(k_);
        mi_ = ctx_.rng.below(r_);
        newValue = ctx_.rng.below(s_);
    } else {
        if (++cv_ >= s_) {
            cv_ = 0;
            if (++cj_ >= k_) {
                cj_ = 0;
                ci_ = (ci_ + 1) % r_;
            }
        }
        mj_ = cj_;
        mi_ = ci_;
        newValue = cv_;
    }
    old_ = array_[mj_][mi_];
    if (newValue == old_) return false;
    savedG_ = inv_.G;
    savedProjG_ = inv_.projG;
    savedTrace_ = inv_.trace;
    array_[mj_][mi_] = newValue;
    place(mi_, mj_);
    moved_ = true;
    recount();
    if (!inv_.init(layout_)) return false;
    value = factorialObjective(inv_.projG);
    if (!(value < 1e300)) return false;
    value += penalties();
    return true;
}

void AlphaFactorialGenerator::accept()
{
    moved_ = false;
}

void AlphaFactorialGenerator::reject()
{
    if (!moved_) return;
    array_[mj_][mi_] = old_;
    place(mi_, mj_);
    recount();
    inv_.G = savedG_;
    inv_.projG = savedProjG_;
    inv_.trace = savedTrace_;
    moved_ = false;
}

void AlphaFactorialGenerator::record(double objective)
{
    if (!(objective < bestObjective_ - kTolerance)) return;
    bestObjective_ = objective;
    if (recordFactorial(true, v_, r_, k_)) {
        Optimum = 1;
        ctx_.message = kOptimumFound;
    }
    store();
}

} // namespace lattix
