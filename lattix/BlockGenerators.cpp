/*
 * Builds and searches block designs of several kinds: plain, resolvable (searched through its
 * dual, whose units are replicate-treatment pairs carrying block labels), padded resolvable with
 * uneven real block sizes, and factorial ones. Each run lays out plots by replicate, block and
 * position, giving each plot a self weight and links within its block in layout_. It fills a
 * random start, optionally adds count tables for long columns or nested groups, sets an efficiency
 * bound and search settings, and calls search(). Candidate exchanges of two plots come from
 * drawPair or nextPair, following the BlockWalk chosen by useBlockPairs. record keeps improved
 * designs, and store writes them to ctx_.design while the run is going.
 */
#include "Bounds.h"
#include "Generators.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace lattix {

using kernel::CountTable;

// Plot x = (i s + j) k + p is position p of block j in replicate i. For example, k = 3 and s = 2
// put block 1, position 2 of replicate 0 at x = 5, linked to plots 3 and 4. Each plot gets self
// weight 1/k and a link of 1/k to every earlier plot of its block, so each pair in a block is
// linked once. With perReplicate there is one move group per replicate, which keeps exchanges
// inside a replicate; otherwise one group holds all plots.
void GeneralBlockGenerator::buildLayout(int v, int R, int k, int s, int reps, bool perReplicate)
{
    const int n = reps * s * k;
    layout_.v = v;
    layout_.R = R;
    layout_.resize(n);
    cells_.rep.assign(n, 0);
    cells_.pos.assign(n, 0);
    cells_.block.assign(n, 0);
    blockOf_.assign(n, 0);
    moveGroups_.assign(perReplicate ? reps : 1, {});
    for (int i = 0; i < reps; ++i)
        for (int j = 0; j < s; ++j)
            for (int p = 0; p < k; ++p) {
                const int x = (i * s + j) * k + p;
                cells_.rep[x] = i;
                cells_.pos[x] = p;
                cells_.block[x] = j;
                blockOf_[x] = i * s + j;
                layout_.self[x] = {1.0 / k, 0.0};
                for (int q = 0; q < p; ++q)
                    layout_.link(x, x - p + q, 1.0 / k);
                moveGroups_[perReplicate ? i : 0].push_back(x);
            }
}

void GeneralBlockGenerator::store()
{
    // Nothing is written once the run has stopped. Otherwise a design is marked stored and every
    // plot's treatment is copied to its (replicate, position, block) cell.
    if (!Running) return;
    DesignStored = 1;
    for (int x = 0; x < layout_.plots(); ++x)
        ctx_.design.at(cells_.rep[x], cells_.pos[x], cells_.block[x]) = layout_.treat[x];
}

double GeneralBlockGenerator::crowding() const
{
    // Only the first nested count table is measured: its excess over the least value it can take,
    // clipped at zero so rounding cannot make it negative. Without a nested table crowding is
    // zero, so record compares efficiency alone.
    for (const auto& t : counts_)
        if (t.nested) return std::max(0.0, t.measure - t.leastMeasure());
    return 0;
}

void GeneralBlockGenerator::record(double)
{
    // Nested groups: a design as efficient as the best one whose groups crowd
    // less into the blocks is better, and only a design whose groups are spread
    // as far as they can be is optimal.
    const double e = currentEfficiency(), crowd = crowding();
    // Within the tolerance of the best efficiency, a design can win only by crowding less. The max
    // keeps the best efficiency from falling when a slightly lower tie is taken on crowding.
    const bool better =
        e > bestEfficiency_ + kTolerance || (e > bestEfficiency_ - kTolerance && crowd < bestCrowding_ - kTolerance);
    if (!better) return;
    bestEfficiency_ = std::max(e, bestEfficiency_);
    bestCrowding_ = crowd;
    ctx_.results.Efficiency[0] = e;
    printProgress(e, bound_);
    // An optimum needs both the bound reached and no crowding left. The improved design is stored
    // either way.
    if (bound_ - e < kTolerance && crowd < kTolerance) {
        Optimum = 1;
        ctx_.message = optimumText_;
    }
    store();
}

// Sets the walk used by drawPair, nextPair and stepBlockCursor: reps replicates of b blocks of k
// positions, plus, for the padded walk, the real size of each block.
void GeneralBlockGenerator::useBlockPairs(BlockWalk walk, int reps, int k, int b, std::vector<int> sizes)
{
    sizes_ = std::move(sizes);
    walk_ = walk;
    wr_ = reps;
    wk_ = k;
    wb_ = b;
}

bool GeneralBlockGenerator::drawPair(int& p1, int& p2)
{
    // Generic walks use the base draw. So do designs of fewer than two blocks, which have no
    // between-block pair, except the within-block walk, which needs only one block.
    if (walk_ == BlockWalk::Generic || (wb_ < 2 && walk_ != BlockWalk::WithinBlock))
        return SwapSearch::drawPair(p1, p2);
    Random& rng = ctx_.rng;
    constexpr int kPartnerDraws = 1000; // a layout of one treatment has no partner
    // Padded: a random real plot of a random replicate, then up to kPartnerDraws partners in any
    // block of the same replicate, taking the first that allowed() passes. Positions are drawn
    // below each block's real size, so padding cells are never picked.
    if (walk_ == BlockWalk::Padded) {
        const int rep = rng.below(wr_), j1 = rng.below(wb_), q1 = rng.below(sizeOf(rep, j1));
        p1 = blockPlot(rep, j1, q1);
        for (int tries = 0; tries < kPartnerDraws; ++tries) {
            const int j2 = rng.below(wb_);
            p2 = blockPlot(rep, j2, rng.below(sizeOf(rep, j2)));
            if (allowed(p1, p2)) return true;
        }
        return false;
    }
    // Within one block: partners are redrawn until their treatments differ, so a block holding one
    // treatment fails after kPartnerDraws draws.
    if (walk_ == BlockWalk::WithinBlock) {
        const int rep = rng.below(wr_), q1 = rng.below(wk_), j = rng.below(wb_);
        p1 = blockPlot(rep, j, q1);
        for (int tries = 0; tries < kPartnerDraws; ++tries) {
            p2 = blockPlot(rep, j, rng.below(wk_));
            if (layout_.treat[p2] != layout_.treat[p1]) return true;
        }
        return false;
    }
    // Resolvable walks fix the replicate and both positions once and redraw only the second block
    // until it differs from the first. Treatments are not compared here.
    if (walk_ == BlockWalk::ResolvableFactorial || walk_ == BlockWalk::ResolvableSearch) {
        const int rep = rng.below(wr_), q1 = rng.below(wk_), j1 = rng.below(wb_), q2 = rng.below(wk_);
        for (int tries = 0; tries < kPartnerDraws; ++tries) {
            const int j2 = rng.below(wb_);
            if (j2 == j1) continue;
            p1 = blockPlot(rep, j1, q1);
            p2 = blockPlot(rep, j2, q2);
            return true;
        }
        return false;
    }
    // The remaining walks work in replicate 0 only: both plots are redrawn until they lie in
    // different blocks and hold different treatments.
    const int q1 = rng.below(wk_), j1 = rng.below(wb_);
    p1 = blockPlot(0, j1, q1);
    for (int tries = 0; tries < kPartnerDraws; ++tries) {
        const int q2 = rng.below(wk_), j2 = rng.below(wb_);
        p2 = blockPlot(0, j2, q2);
        if (j2 != j1 && layout_.treat[p1] != layout_.treat[p2]) return true;
    }
    return false;
}

void GeneralBlockGenerator::resetCursor(bool descent)
{
    SwapSearch::resetCursor(descent);
    // The descent starts at (position 0, block 0) and (position 2, block 0),
    // the sweep with every position 0.
    crep_ = cp1_ = cj1_ = cj2_ = 0;
    cp2_ = descent ? 2 : 0;
}

// Advances the systematic cursor (replicate, first block and position, second block and position)
// one step like an odometer, with the second position as the fastest digit.
void GeneralBlockGenerator::stepBlockCursor()
{
    const int k = wk_, b = wb_;
    // Padded: every real position pair of every block pair j1 < j2 in one replicate, with position
    // ranges taken from each block's real size. After the last block pair (b-2, b-1) the replicate
    // advances cyclically.
    if (walk_ == BlockWalk::Padded) {
        if (++cp2_ >= sizeOf(crep_, cj2_)) {
            cp2_ = 0;
            if (++cp1_ >= sizeOf(crep_, cj1_)) {
                cp1_ = 0;
                if (++cj2_ > b - 1) {
                    ++cj1_;
                    cj2_ = cj1_ + 1;
                    if (cj1_ > b - 2) {
                        crep_ = (crep_ + 1) % wr_;
                        cj1_ = 0;
                        cj2_ = 1;
                    }
                }
            }
        }
        return;
    }
    // Within block: position pairs cp1 <= cp2 of one block, then the next block, then the next
    // replicate. nextPair skips the pairs with equal positions.
    if (walk_ == BlockWalk::WithinBlock) {
        if (++cp2_ > k - 1) {
            ++cp1_;
            cp2_ = cp1_;
            if (cp1_ > k - 1) {
                cp1_ = cp2_ = 0;
                if (++cj1_ > b - 1) {
                    cj1_ = 0;
                    crep_ = (crep_ + 1) % wr_;
                }
            }
        }
        return;
    }
    // Other walks: position pairs cp1 <= cp2, then block pairs cj1 <= cj2 for the factorial walks
    // and cj1 < cj2 otherwise. cj2 can reach b here (cj1 + 1 with cj1 = b - 1), which nextPair
    // filters out.
    if (++cp2_ > k - 1) {
        ++cp1_;
        cp2_ = cp1_;
        if (cp1_ > k - 1) {
            cp1_ = cp2_ = 0;
            if (++cj2_ > b - 1) {
                ++cj1_;
                cj2_ = walk_ == BlockWalk::Factorial || walk_ == BlockWalk::ResolvableFactorial ? cj1_ : cj1_ + 1;
                if (cj1_ > b - 1) {
                    cj1_ = cj2_ = cp1_ = 0;
                    // On wrapping, the second position restarts at 0 for the resolvable search and
                    // at 1 otherwise. Only the resolvable walks move to the next replicate; the
                    // rest stay in replicate 0.
                    cp2_ = walk_ == BlockWalk::ResolvableSearch ? 0 : 1;
                    if (walk_ == BlockWalk::ResolvableFactorial || walk_ == BlockWalk::ResolvableSearch)
                        crep_ = (crep_ + 1) % wr_;
                }
            }
        }
    }
}

bool GeneralBlockGenerator::nextPair(int& p1, int& p2)
{
    if (walk_ == BlockWalk::Generic) return SwapSearch::nextPair(p1, p2);
    // Pairs in one block or with equal treatments are passed over.
    const long long limit = 2LL * wr_ * wk_ * wk_ * wb_ * wb_ + 2;
    for (long long step = 0; step < limit; ++step) {
        stepBlockCursor();
        // In the within-block walk both plots share block cj1_, so the test compares positions
        // instead of blocks.
        const int j2 = walk_ == BlockWalk::WithinBlock ? cj1_ : cj2_;
        if (walk_ == BlockWalk::WithinBlock ? cp1_ == cp2_ : cj1_ == cj2_) continue;
        // Cursor values past the grid, such as cj2_ = b after a wrap, are skipped rather than used
        // as indices.
        if (j2 >= wb_ || cj1_ >= wb_ || cp2_ >= wk_) continue;
        p1 = blockPlot(crep_, cj1_, cp1_);
        p2 = blockPlot(crep_, j2, cp2_);
        // Padded pairs must pass allowed(); pairs of the other walks must hold different
        // treatments.
        if (walk_ == BlockWalk::Padded ? !allowed(p1, p2) : layout_.treat[p1] == layout_.treat[p2]) continue;
        return true;
    }
    return false;
}

namespace {

// systematic counts the unordered plot pairs inside each move group: groups * n(n-1)/2 with n =
// plots / groups. For example, 12 plots in 2 groups give 2 * 15 = 30. The descent is capped at
// 10000 of these.
kernel::SearchSettings pairSettings(long long plots, long long groups = 1)
{
    kernel::SearchSettings s;
    const long long perGroup = plots / std::max<long long>(groups, 1);
    s.systematic = groups * perGroup * (perGroup - 1) / 2;
    s.passLength = kernel::passLength(s.systematic, 0.2);
    s.descentCap = std::min<long long>(s.systematic, 10000);
    return s;
}

// Count table of nested groups. Cells are given per plot, and each treatment's class is its nested
// group; plots is not used.
CountTable nestedTable(const TDesignStruct& p, int plots, const std::vector<int>& cellOfPlot, double weight)
{
    CountTable t;
    t.weight = weight;
    t.cellOfPlot = cellOfPlot;
    t.classOfTreat = kernel::nestedGroupOfTreatments(p.NumberTreatments, p.NestedGroupSizes, p.NumberOfNestedGroups);
    (void)plots;
    return t;
}

} // namespace

void GeneralBlockGenerator::run()
{
    TDesignStruct& p = Parameters;
    ctx_.concurrenceRows = concurrenceTableLength(p);
    const int v = p.NumberTreatments, k = p.BlockSize, b = p.BlocksPerReplicate, r = p.Replications;
    // A single group of b blocks of k positions stands for the whole design, and all plots form
    // one move group.
    buildLayout(v, r, k, b, 1, false);
    kernel::IntMatrix d = kernel::intMatrix(k, b);
    // A random k x b start, copied into the plots by position and block.
    kernel::randomColumnFill(ctx_.rng, v, k, b, d);
    for (int x = 0; x < layout_.plots(); ++x)
        layout_.treat[x] = d[cells_.pos[x]][cells_.block[x]];
    // Search walk: pairs in different blocks of replicate 0 with different treatments.
    useBlockPairs(BlockWalk::Search, 1, k, b);
    if (p.Nested) {
        // n(n+1)/2 summed over blocks differs from half the squared counts
        // by a constant: half the nested weight on the squares.
        counts_.push_back(nestedTable(p, layout_.plots(), blockOf_, ctx_.tuning.nestedWeight / 2));
        counts_.back().nested = true;
        counts_.back().init(layout_, b, p.NumberOfNestedGroups);
    }
    settings_ = pairSettings(layout_.plots());
    bound_ = bounds::upperBound(v, k, r, false, false, false, true, 1, 1, false);
    ctx_.results.UpperBoundForEfficiency[0] = bound_;
    search();
}

// Adds a Latin count table over the long columns. blockDesignPlotMaps gives each plot its
// long-column cell and returns the number of cells. Every treatment is its own class, and the
// minimum is taken from the treatment count, block shape and long-column group sizes.
void ResolvableBlockGenerator::addLatinColumns(int v, int k, int s, int r, double weight)
{
    const TDesignStruct& p = Parameters;
    const int tc = p.NumberOfContiguousColumns;
    const kernel::ReplicateGroups rg = kernel::replicateGroups(r, p.LongColumnGroupSizes, p.NumberOfLongColumnGroups);
    std::vector<int> index(static_cast<size_t>(r) * s * k);
    for (size_t x = 0; x < index.size(); ++x)
        index[x] = static_cast<int>(x);
    CountTable t;
    t.weight = weight;
    t.latin = true;
    t.cellOfPlot.assign(layout_.plots(), -1);
    int cells = 0;
    kernel::blockDesignPlotMaps(k, s, r, tc, rg, index, t.cellOfPlot, cells);
    t.classOfTreat.resize(v);
    for (int i = 0; i < v; ++i)
        t.classOfTreat[i] = i;
    std::vector<int> sizes(p.LongColumnGroupSizes, p.LongColumnGroupSizes + p.NumberOfLongColumnGroups);
    t.minimum = kernel::latinMinimum(v, k, s, tc, sizes);
    counts_.push_back(std::move(t));
    counts_.back().init(layout_, cells, v);
}

// Dual layout: unit x = i v + t is treatment t in replicate i, and its label is the global block i
// s + j that holds it, giving r s labels. Each treatment's r units are linked with weight 1/r and
// form the dual's blocks. Exchanges within one replicate's move group swap the blocks of two
// treatments. place_ keeps each unit's position in its block, and cellAt_ maps (global block,
// position) back to the unit.
void ResolvableBlockGenerator::buildDual(const DesignArray& d)
{
    const int v = v_, r = r_, s = s_, k = k_;
    const int n = v * r;
    cellAt_.assign(static_cast<size_t>(r) * s * k, 0);
    layout_.v = r * s;
    layout_.R = k;
    layout_.extraJ = 0;
    layout_.resize(n);
    place_.assign(n, 0);
    moveGroups_.assign(r, {});
    blockOf_.clear();
    for (int i = 0; i < r; ++i)
        for (int j = 0; j < s; ++j)
            for (int p = 0; p < k; ++p) {
                const int t = d.at(i, p, j);
                layout_.treat[i * v + t] = i * s + j;
                place_[i * v + t] = p;
                cellAt_[(static_cast<size_t>(i) * s + j) * k + p] = i * v + t;
            }
    for (int t = 0; t < v; ++t)
        for (int i = 0; i < r; ++i) {
            const int x = i * v + t;
            layout_.self[x] = {1.0 / r, 0.0};
            for (int u = 0; u < i; ++u)
                layout_.link(x, u * v + t, 1.0 / r);
            moveGroups_[i].push_back(x);
        }
}

void ResolvableBlockGenerator::exchanged(int p1, int p2)
{
    // Only the dual layout keeps cellAt_ and place_. p2 takes the slot that p1 left, p1 takes the
    // slot of p2, and then their positions swap.
    if (!dual_) return;
    // The blocks have been exchanged already: p1 now lies in the block p2 left.
    cellAt_[static_cast<size_t>(layout_.treat[p2]) * k_ + place_[p1]] = p2;
    cellAt_[static_cast<size_t>(layout_.treat[p1]) * k_ + place_[p2]] = p1;
    std::swap(place_[p1], place_[p2]);
}

double ResolvableBlockGenerator::currentEfficiency() const
{
    // Non-dual designs use the layout's own efficiency. For the dual, b = r s labels and a = k
    // (trace - 1/b) turn the dual's inverse trace into the denominator (v - b) + a of the design's
    // efficiency (v - 1)/den. A denominator at or below the tolerance gives 0.
    if (!dual_) return inv_.efficiencyOf(inv_.trace);
    const double b = layout_.v;
    const double a = k_ * (inv_.trace - 1.0 / b);
    const double den = (v_ - b) + a;
    return den > kTolerance ? (v_ - 1.0) / den : 0.0;
}

void ResolvableBlockGenerator::store()
{
    if (!dual_) {
        GeneralBlockGenerator::store();
        return;
    }
    if (!Running) return;
    DesignStored = 1;
    for (int x = 0; x < layout_.plots(); ++x) {
        // x = i v + t gives the replicate and the treatment; the block within the replicate is the
        // global label less i s.
        const int i = x / v_, t = x % v_;
        ctx_.design.at(i, place_[x], layout_.treat[x] - i * s_) = t;
    }
}

bool ResolvableBlockGenerator::keepUnscored()
{
    // Offers a ready cyclic design before any search, and only for the dual with long-column
    // balance. Returning true means that design has been written.
    if (SwapSearch::keepUnscored()) return true;
    const TDesignStruct& p = Parameters;
    if (!dual_ || !p.Contiguous_by_columns) return false;
    // Treatment p s + q of replicate i lies at position p of block q + i m_p + c_p
    // (mod s; c_p only for i > 0): every block holds one treatment of each
    // position. Two replicates of a long column group put a treatment d blocks
    // apart, in another t-group of tc blocks when tc <= d <= s - tc.
    // Replicate 0 puts the treatments p s + q of every position together in
    // block q; replicate i joins block q to the block of q plus the difference
    // of the shifts of two positions, so the design is connected when those
    // differences generate Z_s.
    const int s = s_, tc = std::max(1, p.NumberOfContiguousColumns);
    const kernel::ReplicateGroups rg = kernel::replicateGroups(r_, p.LongColumnGroupSizes, p.NumberOfLongColumnGroups);
    // A shift taken mod s must be at least tc blocks away in both directions. For example, s = 5
    // and tc = 2 accept only 2 and 3.
    auto apart = [&](long long shift) {
        shift %= s;
        return shift >= tc && shift <= s - tc;
    };
    // Shifts i m + c of a position keep the replicates of every long column group apart.
    auto keepsApart = [&](long long m, long long c) {
        // Every pair of replicates in one contiguous group is compared, the inner loop stopping at
        // the group's end. For i = 0 only the later replicate carries c; for i > 0 both do, so c
        // cancels.
        for (int i = 0; i < r_; ++i)
            for (int j = i + 1; j < r_ && rg.group[j] == rg.group[i]; ++j)
                if (!apart((j - i) * m + (i == 0 ? c : 0))) return false;
        return true;
    };
    std::vector<long long> steps;
    // Takes steps m from tc to s - 1 that keep every group apart, at most one per position. For
    // example, s = 5, tc = 1 and one group of two replicates accept every nonzero shift, so k = 3
    // takes steps 1, 2 and 3.
    for (long long m = tc; m < s && static_cast<int>(steps.size()) < k_; ++m)
        if (keepsApart(m, 0)) steps.push_back(m);
    if (steps.empty()) return false;
    // The steps in turn over the positions; failing that, two steps whose
    // difference is prime to s, alternately; or one step, alternately shifted
    // by a c prime to s.
    using Shift = std::pair<long long, long long>; // m, c
    std::vector<std::vector<Shift>> choices(1);
    for (long long m : steps)
        choices[0].push_back({m, 0});
    // Only the first two-step or shifted alternative found is added after the plain choice; each
    // return leaves both searches.
    [&] {
        for (size_t a = 0; a < steps.size(); ++a)
            for (size_t b = a + 1; b < steps.size(); ++b)
                if (std::gcd(steps[b] - steps[a], static_cast<long long>(s)) == 1) {
                    choices.push_back({{steps[a], 0}, {steps[b], 0}});
                    return;
                }
        for (long long m : steps)
            for (long long c = 1; c < s; ++c)
                if (std::gcd(c, static_cast<long long>(s)) == 1 && keepsApart(m, c)) {
                    choices.push_back({{m, 0}, {m, c}});
                    return;
                }
    }();
    // tg counts the t-groups of tc blocks in a replicate, the last possibly short: s = 5, tc = 2
    // gives 3.
    const int tg = (s - 1) / tc + 1;
    std::vector<int> sizes(p.LongColumnGroupSizes, p.LongColumnGroupSizes + p.NumberOfLongColumnGroups);
    const double minimum = kernel::latinMinimum(v_, k_, s, tc, sizes);
    DesignArray d(r_, k_, s);
    std::vector<std::pair<int, int>> held;
    for (const std::vector<Shift>& use : choices) {
        for (int i = 0; i < r_; ++i)
            for (int pos = 0; pos < k_; ++pos) {
                // Position pos uses the shift pair at pos mod the choice's length, so the plain
                // choice cycles through the steps and the two-element ones alternate.
                const auto [m, c] = use[pos % use.size()];
                for (int q = 0; q < s; ++q)
                    d.at(i, pos, static_cast<int>((q + i * m + (i > 0 ? c : 0)) % s)) = pos * s + q;
            }
        joinWithinLongColumns(d, rg, tc);
        held.clear();
        // Each plot is counted as (long-column cell, treatment), where the cell is the long column
        // group times tg plus the t-group.
        for (int i = 0; i < r_; ++i)
            for (int pos = 0; pos < k_; ++pos)
                for (int j = 0; j < s; ++j)
                    held.emplace_back(rg.group[i] * tg + j / tc, d.at(i, pos, j));
        // Handed over only when it reaches the Latinized minimum and is connected.
        if (!(kernel::squaredCounts(held) < minimum + kTolerance) || !kernel::linesConnect(d, v_, false)) continue;
        // The design is written straight to ctx_.design, not through store().
        DesignStored = 1;
        for (int i = 0; i < r_; ++i)
            for (int pos = 0; pos < k_; ++pos)
                for (int j = 0; j < s; ++j)
                    ctx_.design.at(i, pos, j) = d.at(i, pos, j);
        return true;
    }
    return false;
}

void ResolvableBlockGenerator::joinWithinLongColumns(DesignArray& d, const kernel::ReplicateGroups& rg, int tc) const
{
    // Two treatments of one replicate that change blocks within one t-group leave
    // every long column as it was; in a long column group of one replicate any two
    // may. Such an exchange between blocks of two parts of the design joins them.
    const int v = v_, s = s_, k = k_;
    // Union-find over treatments. Each block's treatments are first joined to its position-0
    // treatment, and root halves the path as it climbs.
    std::vector<int> parent(static_cast<size_t>(v));
    std::iota(parent.begin(), parent.end(), 0);
    auto root = [&](int t) {
        while (parent[t] != t)
            t = parent[t] = parent[parent[t]];
        return t;
    };
    auto join = [&](int a, int b) { parent[root(a)] = root(b); };
    for (int i = 0; i < d.reps(); ++i)
        for (int j = 0; j < s; ++j)
            for (int pos = 1; pos < k; ++pos)
                join(d.at(i, 0, j), d.at(i, pos, j));
    std::vector<int> sizeOfGroup(static_cast<size_t>(d.reps()), 0);
    for (int i = 0; i < d.reps(); ++i)
        ++sizeOfGroup[rg.group[i]];
    // Adjacent blocks of a replicate are tried in order. Blocks in different t-groups are passed
    // over unless the replicate is alone in its long column group, and blocks already joined are
    // left alone. Swapping their position-0 treatments puts a treatment of each part into the
    // other block, so the two parts merge.
    for (int i = 0; i < d.reps(); ++i)
        for (int j = 0; j + 1 < s; ++j) {
            const int j2 = j + 1;
            if (j / tc != j2 / tc && sizeOfGroup[rg.group[i]] > 1) continue;
            if (root(d.at(i, 0, j)) == root(d.at(i, 0, j2))) continue;
            std::swap(d.at(i, 0, j), d.at(i, 0, j2));
            join(d.at(i, 0, j), d.at(i, 0, j2));
        }
}

void ResolvableBlockGenerator::run()
{
    TDesignStruct& p = Parameters;
    p.DesignType = LATTIX_BLOCK;
    optimumText_ = "Optimum found\n";
    ctx_.concurrenceRows = concurrenceTableLength(p);
    const int v = p.NumberTreatments, k = p.BlockSize, s = p.BlocksPerReplicate, r = p.Replicates;
    v_ = v;
    k_ = k;
    s_ = s;
    r_ = r;
    // The search runs on the dual: the random resolvable start becomes replicate-treatment units
    // carrying block labels.
    dual_ = true;
    DesignArray d(r, k, s);
    kernel::randomReplicateFill(ctx_.rng, v, k, s, r, d);
    buildDual(d);
    if (p.Contiguous_by_columns) {
        // Latin table in dual form: a unit's class is its treatment x mod v. Each block label's
        // cell is its long column group times tg plus its t-group, giving NumberOfLongColumnGroups
        // * tg cells.
        const int tc = p.NumberOfContiguousColumns, tg = (s - 1) / tc + 1;
        const kernel::ReplicateGroups rg =
            kernel::replicateGroups(r, p.LongColumnGroupSizes, p.NumberOfLongColumnGroups);
        CountTable t;
        t.weight = ctx_.tuning.latinColumnWeight;
        t.latin = true;
        t.dual = true;
        t.classOfPlot.resize(layout_.plots());
        for (int x = 0; x < layout_.plots(); ++x)
            t.classOfPlot[x] = x % v;
        t.cellOfValue.resize(static_cast<size_t>(r) * s);
        for (int i = 0; i < r; ++i)
            for (int j = 0; j < s; ++j)
                t.cellOfValue[i * s + j] = rg.group[i] * tg + j / tc;
        std::vector<int> sizes(p.LongColumnGroupSizes, p.LongColumnGroupSizes + p.NumberOfLongColumnGroups);
        t.minimum = kernel::latinMinimum(v, k, s, tc, sizes);
        counts_.push_back(std::move(t));
        counts_.back().init(layout_, p.NumberOfLongColumnGroups * tg, v);
    }
    if (p.Nested) {
        // Nested table in dual form: a unit's class is its treatment's nested group, and each
        // block label is its own cell.
        const std::vector<int> group = kernel::nestedGroupOfTreatments(v, p.NestedGroupSizes, p.NumberOfNestedGroups);
        CountTable t;
        t.weight = ctx_.tuning.nestedWeight;
        t.nested = true;
        t.dual = true;
        t.classOfPlot.resize(layout_.plots());
        for (int x = 0; x < layout_.plots(); ++x)
            t.classOfPlot[x] = group[x % v];
        t.cellOfValue.resize(static_cast<size_t>(r) * s);
        for (int x = 0; x < r * s; ++x)
            t.cellOfValue[x] = x;
        counts_.push_back(std::move(t));
        counts_.back().init(layout_, r * s, p.NumberOfNestedGroups);
    }
    useBlockPairs(BlockWalk::ResolvableSearch, r, k, s);
    // Pairs of plots in different blocks of one replicate.
    settings_.systematic = static_cast<long long>(r) * (k * s) * (k * s - 1) / 2;
    settings_.passLength = kernel::passLength(settings_.systematic, 0.2);
    settings_.descentCap = std::min<long long>(settings_.systematic, 10000);
    bound_ = bounds::upperBound(v, k, r, true, p.Contiguous_by_columns != 0, p.Contiguous_by_rows != 0, true,
                                p.NumberOfContiguousColumns, p.NumberOfLongColumnGroups, false);
    ctx_.results.UpperBoundForEfficiency[0] = bound_;
    search();
    // The message is set only when nothing was stored and no other message was left.
    if (!DesignStored && ctx_.message.empty() && p.Contiguous_by_columns)
        ctx_.message = "No design balanced over the long columns was found in the time allowed\n";
}

void PaddedResolvableBlockGenerator::run()
{
    TDesignStruct& p = Parameters;
    p.DesignType = LATTIX_BLOCK;
    const int v = p.NumberTreatments, k = p.BlockSize, r = p.Replicates;
    // b = v/k + 1 blocks of k cells and vp = k b treatments with padding. For example, v = 10 and
    // k = 4 give b = 3 and vp = 12.
    const int b = v / k + 1, vp = k * b;
    kFull_ = k;
    b_ = b;
    p.BlocksPerReplicate = b;
    ctx_.workingTreatments = vp;
    ctx_.concurrenceRows = concurrenceTableLength(p);
    // a = v/b is the short block size, and c2 = b(a+1) - v is the number of short blocks, at least
    // one since b(a+1) > v; the other blocks hold a + 1. For v = 10, b = 3 this gives a = 3, c2 =
    // 2 and pattern {3, 3, 4}.
    const int a = v / b, n = v % b, c2 = b * (a + 1) - v;
    std::vector<int> pattern(b);
    for (int j = 0; j < b; ++j)
        pattern[j] = j < c2 ? a : a + 1;
    // The pattern rotates by c2 per replicate, so replicate 1 of the example gets sizes 4, 3, 3.
    // realK is the largest real block size.
    auto sizeOf = [&](int i, int j) { return pattern[(static_cast<long long>(i) * c2 + j) % b]; };
    const int realK = n > 0 ? a + 1 : a;

    // Every plot of the k x b array of each replicate; padding cells stay out.
    const int plots = r * b * k;
    layout_.v = v;
    layout_.R = r;
    layout_.resize(plots);
    cells_.rep.assign(plots, 0);
    cells_.pos.assign(plots, 0);
    cells_.block.assign(plots, 0);
    blockOf_.assign(plots, 0);
    moveGroups_.assign(r, {});
    padLabel_.assign(plots, -1);
    std::vector<int> list(v);
    for (int t = 0; t < v; ++t)
        list[t] = t;
    kernel::shuffle(ctx_.rng, v, list.data());
    for (int i = 0; i < r; ++i) {
        int next = 0, padCount = 0;
        for (int j = 0; j < b; ++j) {
            const int size = sizeOf(i, j);
            for (int q = 0; q < k; ++q) {
                const int x = (i * b + j) * k + q;
                cells_.rep[x] = i;
                cells_.pos[x] = q;
                cells_.block[x] = j;
                blockOf_[x] = i * b + j;
                // Real cells take the next treatment of the shuffled list and get a self weight
                // and links of 1/size over the block's real cells. They also join the replicate's
                // move group. Padding cells join no move group and are told apart later by a
                // negative treatment.
                if (q < size) {
                    layout_.treat[x] = list[next++];
                    layout_.self[x] = {1.0 / size, 0.0};
                    for (int u = 0; u < q; ++u)
                        layout_.link(x, x - q + u, 1.0 / size);
                    moveGroups_[i].push_back(x);
                } else {
                    // Padding labels run from v to v + c2 - 1, cycled and starting one further on
                    // in each replicate. In the example each short block has one padding cell,
                    // labelled 10 and 11 in replicate 0 and 11 and 10 in replicate 1.
                    padLabel_[x] = v + (i + padCount++) % c2;
                }
            }
        }
    }
    binary_ = true;
    guard_ = 0.01;
    if (p.Contiguous_by_columns) {
        const kernel::ReplicateGroups rg =
            kernel::replicateGroups(r, p.LongColumnGroupSizes, p.NumberOfLongColumnGroups);
        std::vector<int> index(static_cast<size_t>(plots));
        for (int x = 0; x < plots; ++x)
            index[x] = layout_.treat[x] >= 0 ? x : -1;
        CountTable t;
        t.weight = ctx_.tuning.latinColumnWeight;
        t.latin = true;
        t.cellOfPlot.assign(plots, -1);
        int cells = 0;
        kernel::blockDesignPlotMaps(k, b, r, p.NumberOfContiguousColumns, rg, index, t.cellOfPlot, cells);
        for (int x = 0; x < plots; ++x)
            if (layout_.treat[x] < 0) t.cellOfPlot[x] = -1;
        t.classOfTreat.resize(v);
        for (int i = 0; i < v; ++i)
            t.classOfTreat[i] = i;
        // Only the real treatments are counted, so the least sum of squares is theirs:
        // each long column's real plots spread as evenly as they can over the v
        // treatments (the padded count's bound would pass designs that repeat a
        // treatment in a long column another one misses).
        std::vector<long long> realPlots(static_cast<size_t>(cells), 0);
        for (int x = 0; x < plots; ++x)
            if (t.cellOfPlot[x] >= 0) ++realPlots[t.cellOfPlot[x]];
        t.minimum = kernel::spreadMinimum(v, realPlots);
        counts_.push_back(std::move(t));
        counts_.back().init(layout_, cells, v);
    }
    if (p.Nested) {
        // Nested cells are the blocks of real plots only. Unlike the general design, the full
        // nested weight is used.
        std::vector<int> cell(plots, -1);
        for (int x = 0; x < plots; ++x)
            if (layout_.treat[x] >= 0) cell[x] = blockOf_[x];
        counts_.push_back(nestedTable(p, plots, cell, ctx_.tuning.nestedWeight));
        counts_.back().init(layout_, r * b, p.NumberOfNestedGroups);
    }
    // The bound of the cut design, tightened by the resolvable bound for block size realK when
    // realK divides v.
    bound_ = bounds::cutDesignBound(v, k, r);
    if (v % realK == 0)
        bound_ = std::min(bound_, bounds::upperBound(v, realK, r, true, p.Contiguous_by_columns != 0, false, true,
                                                     p.NumberOfContiguousColumns, p.NumberOfLongColumnGroups, false));
    ctx_.results.UpperBoundForEfficiency[0] = bound_;
    {
        kernel::SearchSettings s;
        // Pairs among the vp plots of one replicate, over r replicates.
        s.systematic = static_cast<long long>(vp) * (vp - 1) * r / 2;
        s.passLength = kernel::passLength(s.systematic, 1 - 0.8);
        s.descentCap = std::min<long long>(s.systematic, 10000);
        settings_ = s;
    }
    std::vector<int> sizes(static_cast<size_t>(r) * b);
    for (int i = 0; i < r; ++i)
        for (int j = 0; j < b; ++j)
            sizes[static_cast<size_t>(i) * b + j] = sizeOf(i, j);
    useBlockPairs(BlockWalk::Padded, r, k, b, std::move(sizes));
    // The shuffled list lies alike in every replicate: mix before searching.
    for (int t = 0; t < v; ++t) {
        // v random draws, each swapped only when drawPair found a partner.
        int p1 = 0, p2 = 0;
        if (drawPair(p1, p2)) swapPlots(p1, p2);
    }
    search();
    if (!DesignStored && ctx_.message.empty() && p.Contiguous_by_columns)
        ctx_.message = "No design balanced over the long columns was found in the time allowed\n";
}

void PaddedResolvableBlockGenerator::record(double)
{
    // Improvement is judged by efficiency alone; padded designs keep no crowding measure.
    const double e = inv_.efficiencyOf(inv_.trace);
    if (!(e > bestEfficiency_ + kTolerance)) return;
    bestEfficiency_ = e;
    ctx_.results.Efficiency[0] = e;
    printProgress(e, bound_);
    if (bound_ - e < kTolerance) {
        Optimum = 1;
        ctx_.message = kOptimumFound;
    }
    store();
}

void PaddedResolvableBlockGenerator::store()
{
    // Empty cells get their padding labels, which the hand-over leaves out.
    if (!Running) return;
    DesignStored = 1;
    for (int x = 0; x < layout_.plots(); ++x)
        ctx_.design.at(cells_.rep[x], cells_.pos[x], cells_.block[x]) =
            layout_.treat[x] >= 0 ? layout_.treat[x] : padLabel_[x];
}

void BlockFactorialGenerator::run()
{
    TDesignStruct& p = Parameters;
    p.DesignType = LATTIX_BLOCK;
    ctx_.concurrenceRows = concurrenceTableLength(p);
    const int v = p.NumberTreatments, k = p.BlockSize, b = p.BlocksPerReplicate, r = p.Replications;
    buildLayout(v, r, k, b, 1, false);
    kernel::IntMatrix d = kernel::intMatrix(k, b);
    kernel::randomColumnFill(ctx_.rng, v, k, b, d);
    for (int x = 0; x < layout_.plots(); ++x)
        layout_.treat[x] = d[cells_.pos[x]][cells_.block[x]];
    useBlockPairs(BlockWalk::Factorial, 1, k, b);
    startLaidOut(); // the projectors of a large design take long to build
    // The bound for each L is the general block bound with L treatments each replicated v r / L
    // times. The product is formed in long long before the integer division; for example, v = 8, r
    // = 2, L = 4 give 4.
    setUpFactorial([&](int L) {
        return bounds::upperBound(L, k, static_cast<int>(static_cast<long long>(v) * r / L), false, false, false, true,
                                  1, 1, true);
    });
    settings_ = pairSettings(layout_.plots());
    search();
}

void BlockFactorialGenerator::record(double objective)
{
    // A lower objective is better here. recordFactorial reports whether the optimum was reached,
    // and the design is stored after each improvement either way.
    if (!(objective < bestObjective_ - kTolerance)) return;
    bestObjective_ = objective;
    if (recordFactorial(true, Parameters.NumberTreatments, Parameters.Replications, Parameters.BlockSize)) {
        Optimum = 1;
        ctx_.message = kOptimumFound;
    }
    store();
}

void ResolvableBlockFactorialGenerator::run()
{
    TDesignStruct& p = Parameters;
    p.DesignType = LATTIX_BLOCK;
    ctx_.concurrenceRows = concurrenceTableLength(p);
    const int v = p.NumberTreatments, k = p.BlockSize, s = p.BlocksPerReplicate, r = p.Replicates;
    // One move group per replicate, so exchanges stay inside a replicate; pairSettings is then
    // given r groups.
    buildLayout(v, r, k, s, r, true);
    DesignArray d(r, k, s);
    kernel::randomReplicateFill(ctx_.rng, v, k, s, r, d);
    for (int x = 0; x < layout_.plots(); ++x)
        layout_.treat[x] = d.at(cells_.rep[x], cells_.pos[x], cells_.block[x]);
    useBlockPairs(BlockWalk::ResolvableFactorial, r, k, s);
    // Long-column balance is scored through the Latin count table built by addLatinColumns.
    if (p.Contiguous_by_columns) addLatinColumns(v, k, s, r, ctx_.tuning.latinColumnWeight);
    startLaidOut();
    guard_ = 1e-7;
    setUpFactorial([&](int L) {
        return bounds::upperBound(L, k, static_cast<int>(static_cast<long long>(v) * r / L), false, false, false, true,
                                  1, 1, true);
    });
    settings_ = pairSettings(layout_.plots(), r);
    search();
    if (!DesignStored && ctx_.message.empty() && p.Contiguous_by_columns)
        ctx_.message = "No design balanced over the long columns was found in the time allowed\n";
}

void ResolvableBlockFactorialGenerator::record(double objective)
{
    if (!(objective < bestObjective_ - kTolerance)) return;
    bestObjective_ = objective;
    // The same steps as the unresolved factorial record, reading Replicates instead of
    // Replications.
    if (recordFactorial(true, Parameters.NumberTreatments, Parameters.Replicates, Parameters.BlockSize)) {
        Optimum = 1;
        ctx_.message = kOptimumFound;
    }
    store();
}

} // namespace lattix
