#include "Bounds.h"
#include "Generators.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lattix {

namespace {

// Retries the method repeats until they succeed get a bound, so a record the
// method cannot serve ends the stage instead of hanging the caller.
constexpr int kRowAttempts = 100000;       // shuffles of one Latinized row
constexpr int kPartnerAttempts = 1000;     // partner columns of one random exchange
constexpr long long kStartMoves = 100000;  // random moves towards a connected start
constexpr long long kLatinNodes = 1 << 22; // steps of the exhaustive search for one Latinized row
const char* const kNoLatinDesign = "No design balanced over the long columns was found in the time allowed\n";

// Working factor order: Latinized in groups of d > 1 blocks, the last factor
// must have a multiple of d levels; factors are exchanged with the last one,
// from the first, until it has.
std::vector<int> factorOrder(const TDesignStruct& p)
{
    const int F = p.NumberOfFactors, d = p.NumberOfContiguousColumns;
    std::vector<int> order(F);
    for (int f = 0; f < F; ++f)
        order[f] = f;
    if (p.Contiguous_by_columns && d > 1)
        for (int f = 0; f + 1 < F && p.FactorLevels[order[F - 1]] % d != 0; ++f)
            std::swap(order[f], order[F - 1]);
    return order;
}

// Splits every factor's levels L = g m into a block part g (their product is
// s) and a position part m (their product is k), factor by factor.
bool splitLevels(const std::vector<int>& L, int s, int k, std::vector<int>& g, std::vector<int>& m)
{
    const int F = static_cast<int>(L.size());
    g.assign(F, 1);
    m.assign(F, 1);
    int left = s;
    for (int f = 0; f < F; ++f) {
        int best = 1;
        for (int x = 1; x <= L[f]; ++x)
            if (L[f] % x == 0 && left % x == 0) best = x;
        g[f] = best;
        m[f] = L[f] / best;
        left /= best;
    }
    long long gp = 1, mp = 1;
    for (int f = 0; f < F; ++f) {
        gp *= g[f];
        mp *= m[f];
    }
    return gp == s && mp == k;
}

std::vector<int> workingLevels(const TDesignStruct& p, const std::vector<int>& order)
{
    std::vector<int> L;
    for (int f : order)
        L.push_back(p.FactorLevels[f]);
    return L;
}

// In-place inverse of a symmetric positive definite n x n matrix (row-major),
// pivot by pivot in order, with the running determinant: false (singular)
// when a pivot is below the tolerance or the determinant no longer above it.
bool sweepInverse(std::vector<double>& a, int n)
{
    double det = 1.0;
    for (int p = 0; p < n; ++p) {
        double* rowP = &a[static_cast<size_t>(p) * n];
        const double piv = rowP[p];
        if (piv < kTolerance) return false;
        det *= piv;
        if (det <= kTolerance) return false;
        rowP[p] = 1.0;
        for (int j = 0; j < n; ++j)
            rowP[j] /= piv;
        for (int i = 0; i < n; ++i) {
            if (i == p) continue;
            double* rowI = &a[static_cast<size_t>(i) * n];
            const double f = rowI[p];
            if (f == 0) continue;
            rowI[p] = 0;
            for (int j = 0; j < n; ++j)
                rowI[j] -= f * rowP[j];
        }
    }
    return true;
}

} // namespace

std::string AlphaFactorialGenerator::checkRecord(const TDesignStruct& p)
{
    if (p.NumberTreatments % p.BlockSize != 0)
        return "An alpha factorial design needs the treatments to fill the blocks\n";
    if (p.Contiguous_by_rows) return "An alpha factorial design cannot be Latinized by rows\n";
    const int s = p.NumberTreatments / p.BlockSize, d = p.NumberOfContiguousColumns;
    if (p.Contiguous_by_columns && d > 1) {
        if (s % d != 0) return "The blocks of a replicate cannot be grouped in the contiguous columns\n";
        bool fits = false;
        for (int f = 0; f < p.NumberOfFactors; ++f)
            fits = fits || p.FactorLevels[f] % d == 0;
        if (!fits) return "No factor has a multiple of the contiguous columns as its number of levels\n";
    }
    std::vector<int> g, m;
    if (!splitLevels(workingLevels(p, factorOrder(p)), s, p.BlockSize, g, m))
        return "The factor levels cannot be split over the blocks and plots of an alpha factorial design\n";
    return {};
}

void AlphaFactorialGenerator::run()
{
    Parameters.DesignType = LATTIX_BLOCK;
    ctx_.concurrenceRows = concurrenceTableLength(Parameters);
    // Latinized, the contiguous blocks of a long column need not be a coset of H under
    // the method's own level split, and then no Latinized design of that split may be
    // connected: the other splits of the levels are searched on within the run's time.
    split_ = Split{};
    setUp();
    const std::vector<Split> splits = latin_ ? candidateSplits() : std::vector<Split>{Split{order_, g_}};
    bool connected = false;
    for (size_t x = 0; x < splits.size() && !connected; ++x) {
        const bool last = x + 1 == splits.size();
        if (x > 0) {
            split_ = splits[x];
            setUp();
        }
        ctx_.message.clear(); // an earlier split's failure is no failure of this one
        try {
            startArray();
        } catch (const Failure&) {
            if (last) throw;
            continue;
        }
        connected = connectStart(last ? kStartMoves : kStartMoves / 10);
        if (!connected && !Running) break;
    }
    if (!connected) {
        // Connected designs exist without the Latinization; with it, none was found.
        if (latin_) ctx_.message = kNoLatinDesign;
        return;
    }
    if (!Optimum) {
        kernel::SearchSettings settings;
        settings.systematic = N_;
        settings.passLength = L_moves_; // cycles of L + 1 moves, N + 1 in the sweep
        settings.descentCap = std::min<long long>(N_, 10000);
        settings.probability = 1e-9;
        settings.readyPerPass = false; // the level test as the alpha generator's
        settings.failedMovesCount = true;
        const double f = (v_ - 1.0) / weighted(currentE_);
        const kernel::DescentResult d = kernel::descend(*this, *this, f, settings);
        if (Running && !Optimum) kernel::anneal(*this, ctx_, *this, d.objective, 10 * d.largest, d.smallest, settings);
    }
    // Every move keeps the rows Latinized; a design that is not is never handed over as one.
    if (latin_ && DesignStored && !latinReached()) {
        DesignStored = 0;
        ctx_.message = kNoLatinDesign;
    }
}

void AlphaFactorialGenerator::setUp()
{
    const TDesignStruct& p = Parameters;
    F_ = p.NumberOfFactors;
    v_ = p.NumberTreatments;
    k_ = p.BlockSize;
    s_ = v_ / k_;
    r_ = p.Replicates;
    latin_ = p.Contiguous_by_columns != 0;
    d_ = latin_ ? std::max(1, p.NumberOfContiguousColumns) : 1;
    c_ = latin_ ? s_ * ((r_ + s_ - 1) / s_) : r_;
    J_ = s_ / d_;

    // Labels keep the caller's factor numbers.
    ctx_.effectCount = F_ + F_ * (F_ - 1) / 2;
    int e = 0;
    for (int f = 0; f < F_; ++f)
        ctx_.effectLabels[e++] = "     E" + std::to_string(f + 1);
    for (int f = 0; f < F_; ++f)
        for (int h = f + 1; h < F_; ++h)
            ctx_.effectLabels[e++] = "     E" + std::to_string(f + 1) + std::to_string(h + 1);

    N_ = static_cast<long long>(k_) * c_ * s_;
    L_moves_ = N_ > 1 ? static_cast<long long>(std::floor(std::log(0.1) / std::log((N_ - 1.0) / N_))) : 1;
    L_moves_ = std::max<long long>(L_moves_, 1);

    order_ = split_.order.empty() ? factorOrder(p) : split_.order;
    L_ = workingLevels(p, order_);
    splitLevels(L_, s_, k_, g_, m_);
    if (!split_.g.empty()) {
        g_ = split_.g;
        for (int f = 0; f < F_; ++f)
            m_[f] = L_[f] / g_[f];
    }

    ctx_.tuning.mainEffectWeight = 1.0 / F_;
    if (F_ >= 2) ctx_.tuning.interactionWeight = 0.0;
    boundSum_ = 0;
    for (int f = 0; f < F_; ++f) {
        const int L = p.FactorLevels[f];
        const double ub = bounds::upperBound(L, k_, static_cast<int>(static_cast<long long>(v_) * r_ / L), false, false,
                                             false, true, 1, 1, true);
        ctx_.results.UpperBoundForFactorialEfficiency[f] = ub;
        boundSum_ += ctx_.tuning.mainEffectWeight / ub;
    }
    for (int x = F_; x < ctx_.effectCount; ++x)
        ctx_.results.UpperBoundForFactorialEfficiency[x] = 1.0;

    // Group elements: components with the first factor slowest.
    comp_.assign(s_, std::vector<int>(F_));
    for (int a = 0; a < s_; ++a)
        for (int f = F_ - 1, x = a; f >= 0; --f) {
            comp_[a][f] = x % g_[f];
            x /= g_[f];
        }
    auto element = [&](const std::vector<int>& c) {
        int a = 0;
        for (int f = 0; f < F_; ++f)
            a = a * g_[f] + c[f];
        return a;
    };
    sub_ = kernel::intMatrix(s_, s_);
    add_ = kernel::intMatrix(s_, s_);
    cos_ = kernel::matrix(s_, s_);
    sin_ = kernel::matrix(s_, s_);
    std::vector<int> diff(F_);
    for (int a = 0; a < s_; ++a) {
        pace((4 * static_cast<uint64_t>(F_) + 8) * s_);
        for (int b = 0; b < s_; ++b) {
            double phase = 0;
            for (int f = 0; f < F_; ++f) {
                diff[f] = ((comp_[a][f] - comp_[b][f]) % g_[f] + g_[f]) % g_[f];
                phase += double(comp_[a][f]) * comp_[b][f] / g_[f];
            }
            sub_[a][b] = element(diff);
            for (int f = 0; f < F_; ++f)
                diff[f] = (comp_[a][f] + comp_[b][f]) % g_[f];
            add_[a][b] = element(diff);
            cos_[a][b] = std::cos(2 * std::numbers::pi * phase);
            sin_[a][b] = std::sin(2 * std::numbers::pi * phase);
        }
    }

    // Latinized: the long column groups of the replicates, and the least sum of
    // squared counts one row can have. The treatments of a row are the elements
    // b + G[j][i]; a long-column block (a group's replicates, d contiguous
    // blocks) takes size * d of them, spread as evenly as can be over the s.
    if (latin_) {
        const int groups = std::max(1, p.NumberOfLongColumnGroups);
        repGroup_ = kernel::replicateGroups(r_, p.LongColumnGroupSizes, groups).group;
        std::vector<int> size(groups, 0);
        for (int i = 0; i < r_; ++i)
            ++size[repGroup_[i]];
        rowLatinMinimum_ = 0;
        for (int g = 0; g < groups; ++g) {
            const long long n = static_cast<long long>(size[g]) * d_, q = n / s_, rem = n % s_;
            rowLatinMinimum_ += J_ * (rem * (q + 1) * (q + 1) + (s_ - rem) * q * q);
        }
        latinCount_.assign(static_cast<size_t>(groups) * J_ * s_, 0);
    }

    // Effects: the non-empty factor subsets, built by doubling.
    subsetMask_.clear();
    for (int f = 0; f < F_; ++f) {
        const size_t before = subsetMask_.size();
        subsetMask_.push_back(1 << f);
        for (size_t i = 0; i < before; ++i)
            subsetMask_.push_back(subsetMask_[i] | (1 << f));
    }
    const size_t S = subsetMask_.size();
    subsetSize_.assign(S, 0);
    df_.assign(S, 1.0);
    cS_.assign(S, 1.0);
    weight_.assign(S, 0.0);
    for (size_t x = 0; x < S; ++x) {
        for (int f = 0; f < F_; ++f)
            if (subsetMask_[x] & (1 << f)) {
                ++subsetSize_[x];
                df_[x] *= L_[f] - 1;
                cS_[x] *= m_[f] - 1;
            }
        weight_[x] = subsetSize_[x] == 1   ? ctx_.tuning.mainEffectWeight
                     : subsetSize_[x] == 2 ? ctx_.tuning.interactionWeight
                                           : 0.0;
    }
    // Reported effects in the caller's order: main effects, then pairs.
    std::vector<int> working(F_);
    for (int w = 0; w < F_; ++w)
        working[order_[w]] = w;
    auto subsetOf = [&](int mask) {
        return static_cast<int>(std::find(subsetMask_.begin(), subsetMask_.end(), mask) - subsetMask_.begin());
    };
    callerEffect_.clear();
    for (int f = 0; f < F_; ++f)
        callerEffect_.push_back(subsetOf(1 << working[f]));
    for (int f = 0; f < F_; ++f)
        for (int h = f + 1; h < F_; ++h)
            callerEffect_.push_back(subsetOf((1 << working[f]) | (1 << working[h])));

    // Effect matrices per non-trivial character: Kronecker products over the
    // factors, first factor outermost, of the position-part blocks.
    std::vector<std::vector<int>> ypart(k_, std::vector<int>(F_));
    for (int j = 0; j < k_; ++j)
        for (int f = F_ - 1, x = j; f >= 0; --f) {
            ypart[j][f] = x % m_[f];
            x /= m_[f];
        }
    Q_.assign(s_ > 0 ? s_ - 1 : 0, std::vector<std::vector<double>>(S, std::vector<double>(size_t(k_) * k_)));
    for (int chi = 1; chi < s_; ++chi)
        for (size_t x = 0; x < S; ++x) {
            pace(static_cast<uint64_t>(k_) * k_ * (F_ + 1));
            for (int a = 0; a < k_; ++a)
                for (int b = 0; b < k_; ++b) {
                    double q = 1;
                    for (int f = 0; f < F_ && q != 0; ++f) {
                        const bool in = subsetMask_[x] & (1 << f);
                        const bool same = ypart[a][f] == ypart[b][f];
                        const double mf = m_[f];
                        if (comp_[chi][f] != 0)
                            q *= in && same ? 1.0 : 0.0;
                        else
                            q *= in ? (same ? 1.0 : 0.0) - 1.0 / mf : 1.0 / mf;
                    }
                    Q_[chi - 1][x][static_cast<size_t>(a) * k_ + b] = q;
                }
        }
}

int AlphaFactorialGenerator::treatment(int block, int pos, int g) const
{
    // Level of working factor f: ((b_f + G_f) mod g_f) + g_f * y_f; numbered
    // in the caller's factor order, first factor slowest.
    std::vector<int> level(F_);
    for (int f = F_ - 1, y = pos; f >= 0; --f) {
        level[order_[f]] = (comp_[block][f] + comp_[g][f]) % g_[f] + g_[f] * (y % m_[f]);
        y /= m_[f];
    }
    int t = 0;
    for (int f = 0; f < F_; ++f)
        t = t * Parameters.FactorLevels[f] + level[f];
    return t;
}

void AlphaFactorialGenerator::startArray()
{
    Random& rng = ctx_.rng;
    G_.assign(k_, std::vector<int>(c_, 0));
    groupCount_.assign(k_, std::vector<int>(J_, 0));
    if (!latin_) {
        for (int j = 0; j < k_; ++j)
            for (int i = 0; i < r_; ++i)
                G_[j][i] = rng.below(s_);
    } else {
        // Every row an arrangement of the sequence (i div J) mod d + d (i mod J)
        // whose first r entries are as evenly spread over the J groups of d
        // consecutive elements as they can be.
        const int q = (r_ + J_ - 1) / J_;
        const int Jq = r_ - J_ * (q - 1);
        const long long target =
            static_cast<long long>(Jq) * q * q + static_cast<long long>(J_ - Jq) * (q - 1) * (q - 1);
        std::vector<int> seq(c_);
        for (int i = 0; i < c_; ++i)
            seq[i] = (i / J_) % d_ + d_ * (i % J_);
        // The spread over the groups alone does not make the long columns Latin
        // (the d contiguous elements need not be a coset of H), so a row is kept
        // only when its long columns are Latin as well.
        for (int j = 0; j < k_; ++j)
            if (!latinStartRow(j, seq, target)) throw Failure(kNoLatinDesign);
    }
    T_.assign(k_, std::vector<int>(static_cast<size_t>(k_) * s_, 0));
    for (int j = 0; j < k_; ++j)
        for (int j2 = 0; j2 < k_; ++j2)
            for (int i = 0; i < r_; ++i)
                ++T_[j][static_cast<size_t>(j2) * s_ + sub_[G_[j2][i]][G_[j][i]]];
}

bool AlphaFactorialGenerator::latinStartRow(int j, const std::vector<int>& seq0, long long evenTarget)
{
    Random& rng = ctx_.rng;
    std::vector<int> seq = seq0;
    auto spread = [&](const std::vector<int>& row) {
        std::fill(groupCount_[j].begin(), groupCount_[j].end(), 0);
        for (int i = 0; i < r_; ++i)
            ++groupCount_[j][row[i] / d_];
        long long sum = 0;
        for (int x : groupCount_[j])
            sum += static_cast<long long>(x) * x;
        return sum == evenTarget;
    };
    for (int attempt = 0; attempt < kRowAttempts; ++attempt) {
        kernel::shuffle(rng, c_, seq.data());
        if (!spread(seq)) continue;
        G_[j] = seq;
        if (rowLatin(j)) return true;
    }
    // Shuffles rarely find it: search the arrangements of the sequence in
    // order, the first r columns one by one, each Latin so far, within the
    // run's time.
    std::vector<int> left(s_, 0);
    for (int x : seq0)
        ++left[x];
    std::vector<int> row(c_, -1), tried(r_, -1);
    std::vector<int> count(latinCount_.size(), 0);
    const int groups = static_cast<int>(latinCount_.size()) / (J_ * s_);
    std::vector<int> cap(groups, 0);
    {
        std::vector<int> size(groups, 0);
        for (int i = 0; i < r_; ++i)
            ++size[repGroup_[i]];
        for (int g = 0; g < groups; ++g)
            cap[g] = (size[g] * d_ + s_ - 1) / s_;
    }
    auto place = [&](int i, int x, int delta) {
        const size_t base = static_cast<size_t>(repGroup_[i]) * J_ * s_;
        bool fits = true;
        for (int b = 0; b < s_; ++b) {
            int& c = count[base + static_cast<size_t>(b / d_) * s_ + add_[b][x]];
            c += delta;
            if (c > cap[repGroup_[i]]) fits = false;
        }
        return fits;
    };
    long long nodes = 0;
    int i = 0;
    while (i >= 0) {
        if (++nodes > kLatinNodes || ((nodes & 4095) == 0 && !updateRunning())) break;
        if (i == r_) {
            // The spare columns take what is left, in order.
            int at = r_;
            std::vector<int> rest = left;
            for (int x = 0; x < s_; ++x)
                while (rest[x]-- > 0)
                    row[at++] = x;
            if (spread(row)) {
                G_[j] = row;
                if (rowLatin(j)) return true;
            }
            --i;
            continue;
        }
        // Undo this column's last value and take the next one that fits.
        if (tried[i] >= 0) {
            place(i, tried[i], -1);
            ++left[tried[i]];
        }
        int x = tried[i] + 1;
        for (; x < s_; ++x) {
            if (left[x] == 0) continue;
            if (place(i, x, 1)) break;
            place(i, x, -1);
        }
        if (x >= s_) {
            tried[i] = -1;
            --i;
            continue;
        }
        --left[x];
        tried[i] = x;
        row[i] = x;
        ++i;
        if (i < r_) tried[i] = -1;
    }
    return false;
}

bool AlphaFactorialGenerator::rowLatin(int j) const
{
    std::fill(latinCount_.begin(), latinCount_.end(), 0);
    long long sum = 0;
    for (int i = 0; i < r_; ++i) {
        const size_t base = static_cast<size_t>(repGroup_[i]) * J_ * s_;
        const int e = G_[j][i];
        for (int b = 0; b < s_; ++b) {
            int& c = latinCount_[base + static_cast<size_t>(b / d_) * s_ + add_[b][e]];
            sum += 2LL * c + 1; // (c + 1)^2 - c^2
            ++c;
        }
    }
    return sum <= rowLatinMinimum_;
}

std::vector<AlphaFactorialGenerator::Split> AlphaFactorialGenerator::candidateSplits() const
{
    // Every factor order and every g with g_f dividing L_f, product s, and the position
    // parts multiplying to k. Where the last block parts multiply to d, the d contiguous
    // blocks of a long column are a coset of H, and the spread over the groups makes the
    // long columns Latin: those first.
    constexpr size_t kMaxCandidates = 64;
    std::vector<Split> out{Split{order_, g_}};
    if (F_ < 1 || F_ > 6) return out;
    std::vector<Split> coset, other;
    std::vector<int> order(static_cast<size_t>(F_));
    for (int f = 0; f < F_; ++f)
        order[f] = f;
    do {
        const std::vector<int> L = workingLevels(Parameters, order);
        std::vector<int> g(static_cast<size_t>(F_), 1);
        auto walk = [&](auto&& self, int f, long long gp, long long mp) -> void {
            if (f == F_) {
                if (gp != s_ || mp != k_ || (order == order_ && g == g_)) return;
                long long tail = 1;
                bool isCoset = d_ == 1;
                for (int t = F_ - 1; t >= 0 && tail < d_; --t)
                    isCoset = (tail *= g[t]) == d_;
                (isCoset ? coset : other).push_back(Split{order, g});
                return;
            }
            for (int x = 1; x <= L[f]; ++x)
                if (L[f] % x == 0 && s_ % (gp * x) == 0) {
                    g[f] = x;
                    self(self, f + 1, gp * x, mp * (L[f] / x));
                }
        };
        walk(walk, 0, 1, 1);
    } while (std::next_permutation(order.begin(), order.end()));
    for (auto* list : {&coset, &other})
        for (const Split& c : *list)
            if (out.size() < kMaxCandidates) out.push_back(c);
    return out;
}

bool AlphaFactorialGenerator::connectStart(long long moves)
{
    // Random moves until every character matrix is regular.
    for (long long n = 0; n < moves; ++n) {
        Move m;
        if (nextMove(false, m)) {
            applyMove(m, true);
            if (m.i2 >= r_) {
                --groupCount_[m.j][m.oldValue / d_];
                ++groupCount_[m.j][m.newValue / d_];
            }
        }
        if (evaluate(currentE_) && weighted(currentE_) >= kTolerance) {
            pendingE_ = currentE_;
            recordDesign((v_ - 1.0) / weighted(currentE_), currentE_);
            return true;
        }
        if ((n & 255) == 0 && !updateRunning()) break;
    }
    ctx_.message = "No connected alpha factorial start was found for these sizes\n";
    return false;
}

void AlphaFactorialGenerator::updateDifferences(int j, int i, int oldValue, int newValue)
{
    if (i >= r_) return; // spare columns make no replicate
    for (int j2 = 0; j2 < k_; ++j2) {
        if (j2 == j) continue;
        const int other = G_[j2][i];
        --T_[j][static_cast<size_t>(j2) * s_ + sub_[other][oldValue]];
        --T_[j2][static_cast<size_t>(j) * s_ + sub_[oldValue][other]];
        ++T_[j][static_cast<size_t>(j2) * s_ + sub_[other][newValue]];
        ++T_[j2][static_cast<size_t>(j) * s_ + sub_[newValue][other]];
    }
}

void AlphaFactorialGenerator::applyMove(const Move& m, bool forward)
{
    if (m.i2 < 0) {
        const int to = forward ? m.newValue : m.oldValue;
        updateDifferences(m.j, m.i, G_[m.j][m.i], to);
        G_[m.j][m.i] = to;
        return;
    }
    // An exchange within a row is its own inverse.
    const int a = G_[m.j][m.i], b = G_[m.j][m.i2];
    updateDifferences(m.j, m.i, a, b);
    updateDifferences(m.j, m.i2, b, a);
    std::swap(G_[m.j][m.i], G_[m.j][m.i2]);
}

bool AlphaFactorialGenerator::evaluate(std::vector<double>& E) const
{
    const size_t S = subsetMask_.size();
    std::vector<double> sigma(S, 0.0);
    const size_t kk = static_cast<size_t>(k_) * k_;
    std::vector<double> re(kk), im(kk), tmp(kk), m(kk);
    const double diag = r_ * (1.0 - 1.0 / k_);
    for (int chi = 1; chi < s_; ++chi) {
        const auto& cs = cos_[chi];
        const auto& sn = sin_[chi];
        for (int a = 0; a < k_; ++a)
            for (int b = 0; b < k_; ++b) {
                const size_t ab = static_cast<size_t>(a) * k_ + b;
                if (a == b) {
                    re[ab] = diag;
                    im[ab] = 0;
                    continue;
                }
                double x = 0, y = 0;
                const int* t = &T_[a][static_cast<size_t>(b) * s_];
                for (int e = 0; e < s_; ++e)
                    if (t[e]) {
                        x += t[e] * cs[e];
                        y += t[e] * sn[e];
                    }
                re[ab] = -x / k_;
                im[ab] = -y / k_;
            }
        // Real part of the inverse of Re + i Im: (Re + Im Re^-1 Im)^-1.
        m = re;
        if (!sweepInverse(m, k_)) return false;
        for (int a = 0; a < k_; ++a)
            for (int b = 0; b < k_; ++b) {
                double acc = 0;
                for (int l = 0; l < k_; ++l)
                    acc += m[static_cast<size_t>(a) * k_ + l] * im[static_cast<size_t>(l) * k_ + b];
                tmp[static_cast<size_t>(a) * k_ + b] = acc;
            }
        for (int a = 0; a < k_; ++a)
            for (int b = 0; b < k_; ++b) {
                double acc = 0;
                for (int l = 0; l < k_; ++l)
                    acc += im[static_cast<size_t>(a) * k_ + l] * tmp[static_cast<size_t>(l) * k_ + b];
                m[static_cast<size_t>(a) * k_ + b] = re[static_cast<size_t>(a) * k_ + b] + acc;
            }
        if (!sweepInverse(m, k_)) return false;
        for (size_t x = 0; x < S; ++x) {
            const auto& q = Q_[chi - 1][x];
            double tr = 0;
            for (size_t ab = 0; ab < kk; ++ab)
                tr += q[ab] * m[ab]; // m is symmetric
            sigma[x] += tr;
        }
    }
    E.assign(S, 0.0);
    for (size_t x = 0; x < S; ++x) {
        const double den = cS_[x] + r_ * sigma[x];
        E[x] = den > 0 ? df_[x] / den : 0.0;
    }
    return true;
}

double AlphaFactorialGenerator::weighted(const std::vector<double>& E) const
{
    double W = 0;
    for (size_t x = 0; x < E.size(); ++x)
        if (subsetSize_[x] <= 2) W += weight_[x] * E[x];
    return W;
}

bool AlphaFactorialGenerator::spareAllowed(int j, int a, int b) const
{
    // a leaves the used columns, b enters them: the spread over the groups
    // must stay as even as it was.
    const int ga = a / d_, gb = b / d_;
    return ga == gb || groupCount_[j][ga] == groupCount_[j][gb] + 1;
}

bool AlphaFactorialGenerator::nextMove(bool systematic, Move& m)
{
    Random& rng = ctx_.rng;
    m = Move{};
    if (!latin_) {
        if (!systematic) {
            m.j = rng.below(k_);
            m.i = rng.below(r_);
            m.newValue = rng.below(s_);
        } else {
            if (++cx_ >= s_) {
                cx_ = 0;
                if (++cj_ >= k_) {
                    cj_ = 0;
                    ci_ = (ci_ + 1) % r_;
                }
            }
            m.j = cj_;
            m.i = ci_;
            m.newValue = cx_;
        }
        m.oldValue = G_[m.j][m.i];
        return m.newValue != m.oldValue; // a move that changes nothing is not evaluated
    }
    // A move keeps the row's long columns Latin: an exchange within one long
    // column group only reorders its replicates, any other is tried.
    auto allowed = [&](int j, int i, int i2) {
        const int a = G_[j][i], b = G_[j][i2];
        if (a == b || (i2 >= r_ && !spareAllowed(j, a, b))) return false;
        if (i2 < r_ && repGroup_[i] == repGroup_[i2]) return true;
        std::swap(G_[j][i], G_[j][i2]);
        const bool latin = rowLatin(j);
        std::swap(G_[j][i], G_[j][i2]);
        return latin;
    };
    if (!systematic) {
        m.j = rng.below(k_);
        m.i = rng.below(r_);
        for (int tries = 0; tries < kPartnerAttempts; ++tries) {
            const int i2 = rng.below(c_);
            if (!allowed(m.j, m.i, i2)) continue;
            m.i2 = i2;
            m.oldValue = G_[m.j][m.i];
            m.newValue = G_[m.j][i2];
            return true;
        }
        return false;
    }
    // Partner column fastest, then position, then column; moves that are not
    // allowed are passed over.
    const long long total = static_cast<long long>(c_) * k_ * r_;
    for (long long step = 0; step < total; ++step) {
        if (++cx_ >= c_) {
            cx_ = 0;
            if (++cj_ >= k_) {
                cj_ = 0;
                ci_ = (ci_ + 1) % r_;
            }
        }
        if (!allowed(cj_, ci_, cx_)) continue;
        m.j = cj_;
        m.i = ci_;
        m.i2 = cx_;
        m.oldValue = G_[cj_][ci_];
        m.newValue = G_[cj_][cx_];
        return true;
    }
    return false;
}

void AlphaFactorialGenerator::resetCursor(bool descent)
{
    cj_ = ci_ = 0;
    cx_ = descent || latin_ ? 0 : s_ - 1;
}

bool AlphaFactorialGenerator::propose(bool systematic, double& objective)
{
    pending_ = Move{};
    Move m;
    if (!nextMove(systematic, m)) return false;
    applyMove(m, true);
    if (!evaluate(pendingE_) || weighted(pendingE_) < kTolerance) {
        applyMove(m, false);
        return false; // singular: never accepted
    }
    pending_ = m;
    objective = (v_ - 1.0) / weighted(pendingE_);
    return true;
}

void AlphaFactorialGenerator::accept()
{
    if (pending_.j < 0) return;
    if (pending_.i2 >= r_) {
        --groupCount_[pending_.j][pending_.oldValue / d_];
        ++groupCount_[pending_.j][pending_.newValue / d_];
    }
    currentE_ = pendingE_;
    pending_ = Move{};
}

void AlphaFactorialGenerator::reject()
{
    if (pending_.j >= 0) applyMove(pending_, false);
    pending_ = Move{};
}

void AlphaFactorialGenerator::recordDesign(double f, const std::vector<double>& E)
{
    if (!(f < best_ - kTolerance)) return;
    best_ = f;
    for (int e = 0; e < ctx_.effectCount; ++e)
        ctx_.results.FactorialEffiency[e] = E[callerEffect_[e]];
    double bsum = boundSum_;
    bounds::interactionBounds(ctx_, true, v_, r_, k_, F_, Parameters.FactorLevels, bsum);
    printProgress(weighted(E), bsum);
    // The optimum: every weighted effect at its bound.
    bool optimum = true;
    for (int e = 0; e < F_; ++e)
        if (ctx_.results.UpperBoundForFactorialEfficiency[e] - ctx_.results.FactorialEffiency[e] >= kTolerance)
            optimum = false;
    if (optimum) {
        Optimum = 1;
        ctx_.message = kOptimumFound;
    }
    if (Running) writeDesign();
}

void AlphaFactorialGenerator::writeDesign()
{
    DesignStored = 1;
    for (int i = 0; i < r_; ++i)
        for (int j = 0; j < k_; ++j)
            for (int b = 0; b < s_; ++b)
                ctx_.design.at(i, j, b) = treatment(b, j, G_[j][i]);
}

bool AlphaFactorialGenerator::latinReached() const
{
    const TDesignStruct& p = Parameters;
    const int groups = std::max(1, p.NumberOfLongColumnGroups);
    const kernel::ReplicateGroups rg = kernel::replicateGroups(r_, p.LongColumnGroupSizes, groups);
    std::vector<int> sizes(p.LongColumnGroupSizes, p.LongColumnGroupSizes + groups);
    const int tgroups = s_ / d_;
    std::vector<std::vector<int>> count(static_cast<size_t>(groups) * tgroups, std::vector<int>(v_, 0));
    double sum = 0;
    for (int i = 0; i < r_; ++i)
        for (int j = 0; j < k_; ++j)
            for (int b = 0; b < s_; ++b) {
                int& c = count[static_cast<size_t>(rg.group[i]) * tgroups + b / d_][ctx_.design.at(i, j, b)];
                sum += 2.0 * c + 1; // (c + 1)^2 - c^2
                ++c;
            }
    return sum <= kernel::latinMinimum(v_, k_, s_, d_, sizes) + kTolerance;
}

} // namespace lattix
