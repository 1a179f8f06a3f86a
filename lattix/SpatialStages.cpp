/*
 * Spatial stages turn a block or row-column design into a plot layout whose information carries
 * neighbour weights, then search treatment exchanges for the largest efficiency. spatialWeights
 * builds the weight matrix for one line of plots. Each stage's run() lays out every plot with its
 * self weight and its links to earlier plots of the same block or replicate, sets the efficiency
 * bound and the search settings, and then either hands the design over unchanged, when the weights
 * make every order alike, or starts the search. The row-column stage replaces the single-pair move
 * with its own cycle: choose() picks whole rows or columns, propose() applies them at once,
 * reject() undoes them and accept() only marks the move as kept.
 */
#include "Generators.h"

#include <algorithm>
#include <cmath>

namespace lattix {

// Builds the symmetric n-by-n weights for one line of n plots. For fewer than two plots, or for a
// type that no case names, the matrix is returned as kernel::matrix made it.
kernel::Matrix spatialWeights(int type, int n, double decay)
{
    kernel::Matrix w = kernel::matrix(n, n);
    if (n < 2) return w;
    // T(m) is the m-th triangular number, e.g. T(2) = 3.
    auto T = [](double m) { return m * (m + 1) / 2; };
    switch (type) {
    case LATTIX_LV_WEIGHTS:
        // For n = 3 the divisor is 24 and the rows are 0.75 0.25 0 / 0.25 0.5 0.25 / 0 0.25 0.75,
        // so the trace is 2.
        for (int i = 0; i < n; ++i)
            for (int j = i; j < n; ++j)
                w[i][j] = w[j][i] = 6 * (T(i) + T(n - 1 - j)) / (n * (double(n) * n - 1));
        break;
    case LATTIX_INTEGER_WEIGHTS:
        // For n = 3 the divisor is 6: the diagonal is 0.5, 1/3, 0.5, plots one apart get 2/6 and
        // plots two apart get 1/6.
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                w[i][j] = i == j ? (i * (i + 1.0) + n * (n - 1.0) / 2 - double(n) * i) / (n * (n - 1.0))
                                 : (n - std::abs(i - j)) / (n * (n - 1.0));
        break;
    case LATTIX_MODIFIED_WEIGHTS:
        // End plots weigh 0.75 and inner plots 0.5, with 0.25 between neighbours only. For n = 2
        // both plots are ends and take 0.75.
        for (int i = 0; i < n; ++i) {
            w[i][i] = (i == 0 || i == n - 1) ? 0.75 : 0.5;
            if (i + 1 < n) w[i][i + 1] = w[i + 1][i] = 0.25;
        }
        break;
    case LATTIX_EV_WEIGHTS: {
        // c is the geometric sum 1 + decay + ... + decay^(n-1). Dividing by it makes row 0 sum to
        // 1.
        double c = 0, x = 1;
        for (int i = 0; i < n; ++i, x *= decay)
            c += x;
        // A zero sum, such as decay -1 with an even n, leaves the matrix as built because there is
        // nothing to divide by.
        if (c == 0) break;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                if (i != j) w[i][j] = std::pow(decay, std::abs(i - j)) / c;
        w[0][0] = 1 / c;
        // Each other diagonal entry takes what its row's off-diagonal entries leave of 1, so every
        // row sums to 1. For example, with n = 2 and decay 0.5: c = 1.5, the off-diagonal entries
        // are 1/3 and both diagonal entries are 2/3.
        for (int i = 1; i < n; ++i) {
            double s = 0;
            for (int j = 0; j < n; ++j)
                if (j != i) s += w[i][j];
            w[i][i] = 1 - s;
        }
        break;
    }
    default:
        break;
    }
    return w;
}

namespace {

// Weights that are the same on every diagonal entry and on every entry off it (two
// plots in a line always, an identity among them) give every order of the plots of a
// line the same information: no exchange of the stage can change its objective.
bool spatialOrderIndifferent(const kernel::Matrix& w, int n)
{
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            // The n > 1 test keeps w[0][1] in range when a line holds a single plot.
            const double same = i == j ? w[0][0] : w[0][n > 1 ? 1 : 0];
            if (std::abs(w[i][j] - same) > 1e-14) return false; // rounding only: near-alike weights still order
        }
    return true;
}

} // namespace

void SpatialBlockStage::run()
{
    TDesignStruct& p = Parameters;
    ctx_.concurrenceRows = concurrenceTableLength(p);
    int v = p.NumberTreatments, b = p.BlocksPerReplicate;
    const int k = p.BlockSize;
    // The replicates the first stage used; the caller's record may leave
    // the replication count of a resolvable design unset.
    const int r = ctx_.design.reps();
    // A padded design whose method is not LATTIX_OTHER grows to the next multiple of k above v.
    // For example, v = 10 and k = 4 give v = 12 and b = 3. b is written back into Parameters so
    // that later reads see the padded block count.
    if (ctx_.padded && p.SolutionMethod != LATTIX_OTHER) {
        ctx_.cutDesign = true;
        v = k * (v / k + 1);
        ctx_.workingTreatments = v;
        b = v / k;
        p.BlocksPerReplicate = b;
    } else {
        ctx_.cutDesign = false;
    }
    const kernel::Matrix W = spatialWeights(p.SpatialType, k, p.SpatialDecayFactor);
    const int n = r * b * k;
    layout_.v = v;
    layout_.R = r;
    layout_.resize(n);
    cells_.rep.assign(n, 0);
    cells_.pos.assign(n, 0);
    cells_.block.assign(n, 0);
    blockOf_.clear();
    moveGroups_.assign(static_cast<size_t>(r) * b, {});
    for (int i = 0; i < r; ++i)
        for (int j = 0; j < b; ++j)
            for (int q = 0; q < k; ++q) {
                // Plot x = (rep*b + block)*k + position, so each block's k plots lie together. For
                // example, with r = 2, b = 3 and k = 4, rep 1, block 2, position 0 is plot 20.
                const int x = (i * b + j) * k + q;
                cells_.rep[x] = i;
                cells_.pos[x] = q;
                cells_.block[x] = j;
                layout_.treat[x] = ctx_.design.at(i, q, j);
                layout_.self[x] = {W[q][q], 0.0};
                // Each plot links only to the earlier plots of its own block, so every pair inside
                // a block is linked once, from the later plot.
                for (int u = 0; u < q; ++u)
                    layout_.link(x, x - q + u, W[q][u]);
                // Each block is its own move group, so exchanges only reorder plots inside one
                // block.
                moveGroups_[static_cast<size_t>(i) * b + j].push_back(x);
            }
    useBlockPairs(BlockWalk::WithinBlock, r, k, b);
    double tr = 0;
    for (int q = 0; q < k; ++q)
        tr += W[q][q];
    // The bound is v(k − trace)/(k(v − 1)), capped at 1. For example, LV weights with k = 3 (trace
    // 2) and v = 12 give 12/33 ≈ 0.364.
    bound_ = v * (k - tr) / (k * (v - 1.0));
    bound_ = std::min(bound_, 1.0);
    ctx_.results.UpperBoundForEfficiency[1] = bound_;
    guard_ = 0.01;
    // One systematic cycle has k·k·b·r steps, and descent is capped at that count or 10000,
    // whichever is smaller.
    settings_.systematic = static_cast<long long>(k) * k * b * r;
    settings_.passLength = kernel::passLength(settings_.systematic, 0.1 * 3);
    settings_.descentCap = std::min<long long>(settings_.systematic, 10000);
    settings_.largestDefault = 1.0;
    settings_.smallestDefault = 999999.0;
    if (spatialOrderIndifferent(W, k)) {
        // An identity leaves no spatial information at all (its bound is 0): nothing is scored.
        ctx_.results.Efficiency[1] = 0;
        handOverAsItIs(kNothingToImprove);
        return;
    }
    search();
}

void SpatialBlockStage::record(double)
{
    const double e = inv_.efficiencyOf(inv_.trace);
    // Only a gain above kTolerance is kept; a NaN fails the comparison and is never recorded.
    if (!(e > bestEfficiency_ + kTolerance)) return;
    bestEfficiency_ = e;
    ctx_.results.Efficiency[1] = e;
    printProgress(e, bound_);
    // Within kTolerance of the bound the design counts as optimal, and search() then skips descent
    // and annealing.
    if (bound_ - e < kTolerance) {
        Optimum = 1;
        ctx_.message = kOptimumFound;
    }
    store();
}

void SpatialRowColumnStage::run()
{
    TDesignStruct& p = Parameters;
    // The method is set to LATTIX_OTHER in Parameters before concurrenceTableLength reads it.
    p.SolutionMethod = LATTIX_OTHER;
    ctx_.concurrenceRows = concurrenceTableLength(p);
    const int v = p.NumberTreatments, k = p.BlockSize, s = p.BlocksPerReplicate;
    const int r = ctx_.design.reps();
    k_ = k;
    s_ = s;
    r_ = r;
    // Rows run over the k positions of a block and columns over the s blocks of a replicate, and
    // each direction has its own weights.
    const kernel::Matrix Wr = spatialWeights(p.SpatialType, k, p.SpatialDecayFactor);
    const kernel::Matrix Wc = spatialWeights(p.SpatialType, s, p.SpatialDecayFactor);
    // The bound first: it stands even when the time ends while the layout is built.
    double trR = 0, trC = 0;
    for (int q = 0; q < k; ++q)
        trR += Wr[q][q];
    for (int q = 0; q < s; ++q)
        trC += Wc[q][q];
    // The bound is v(ks − trR·trC)/(ks(v − 1)), capped at 1. For example, modified weights with k
    // = s = 3 give both traces as 2, so v = 9 yields 45/72 = 0.625.
    bounds_[0] = std::min(1.0, v * (k * s - trR * trC) / (k * s * (v - 1.0)));
    ctx_.results.UpperBoundForEfficiency[3] = bounds_[0];
    const int n = r * k * s;
    layout_.v = v;
    layout_.R = r;
    layout_.extraJ = 0;
    layout_.resize(n);
    cells_.rep.assign(n, 0);
    cells_.pos.assign(n, 0);
    cells_.block.assign(n, 0);
    for (int i = 0; i < r; ++i)
        for (int row = 0; row < k; ++row)
            for (int col = 0; col < s; ++col) {
                // Plot x = (rep*k + row)*s + col, so each replicate is a k-by-s grid stored row by
                // row.
                const int x = (i * k + row) * s + col;
                cells_.rep[x] = i;
                cells_.pos[x] = row;
                cells_.block[x] = col;
                layout_.treat[x] = ctx_.design.at(i, row, col);
                // Weights are products of row and column weights. Each plot links to every earlier
                // plot of its own replicate, so plots of different replicates are never linked.
                layout_.self[x] = {Wr[row][row] * Wc[col][col], 0.0};
                for (int y = (i * k) * s; y < x; ++y)
                    layout_.link(x, y, Wr[row][cells_.pos[y]] * Wc[col][cells_.block[y]]);
            }
    // Units: replicates, or long groups when the direction is Latinized.
    latRows_ = p.Contiguous_by_rows != 0;
    latCols_ = p.Contiguous_by_columns != 0;
    trow_ = p.NumberOfContiguousRows;
    tcol_ = p.NumberOfContiguousColumns;
    const kernel::ReplicateGroups rg = kernel::replicateGroups(r, p.LongColumnGroupSizes, p.NumberOfLongColumnGroups);
    rowUnits_.clear();
    colUnits_.clear();
    // With Latinized columns, the replicates of one long column group move together as one unit;
    // otherwise each replicate is its own unit.
    if (latCols_) {
        colUnits_.assign(p.NumberOfLongColumnGroups, {});
        for (int i = 0; i < r; ++i)
            colUnits_[rg.group[i]].push_back(i);
    } else {
        for (int i = 0; i < r; ++i)
            colUnits_.push_back({i});
    }
    if (latRows_) {
        // Latinized rows group replicates by rg.place into ctx_.longRowGroupCount units when there
        // are at least two long column groups; otherwise there is one unit per replicate.
        const bool grouped = p.NumberOfLongColumnGroups >= 2;
        rowUnits_.assign(grouped ? ctx_.longRowGroupCount : r, {});
        for (int i = 0; i < r; ++i)
            rowUnits_[grouped ? rg.place[i] : i].push_back(i);
    } else {
        for (int i = 0; i < r; ++i)
            rowUnits_.push_back({i});
    }
    objective_ = Objective::Trace;
    guard_ = 0.01;
    // One cycle covers every row pair and every column pair of each replicate, r(k(k−1) +
    // s(s−1))/2 steps. For example, r = 2, k = 3 and s = 4 give 2·(6 + 12)/2 = 18.
    settings_.systematic = static_cast<long long>(r) * (static_cast<long long>(k) * (k - 1) + s * (s - 1)) / 2;
    settings_.passLength = kernel::passLength(settings_.systematic, 1 - 0.8);
    settings_.descentCap = std::min<long long>(settings_.systematic, 10000);
    moveGroups_.clear(); // candidates are whole rows or columns, never single plots
    // Order matters as soon as either direction's weights differ between entries, and only then
    // does a search run.
    if (spatialOrderIndifferent(Wr, k) && spatialOrderIndifferent(Wc, s)) {
        ctx_.results.Efficiency[3] = 0;
        handOverAsItIs(kNothingToImprove);
        return;
    }
    search();
}

void SpatialRowColumnStage::record(double)
{
    const double e = inv_.efficiencyOf(inv_.trace);
    // A NaN fails the comparison here too, so it never replaces the best row-column efficiency.
    if (!(e > bestRc_ + kTolerance)) return;
    bestRc_ = e;
    ctx_.results.Efficiency[3] = e;
    printProgress(e, bounds_[0]);
    if (bounds_[0] - e < kTolerance) {
        Optimum = 1;
        ctx_.message = kOptimumFound;
    }
    store();
}

void SpatialRowColumnStage::resetCursor(bool)
{
    dir_ = 0;
    unit_ = 0;
    q_ = 0;
    q2_ = 0; // stepped before the first candidate
}

bool SpatialRowColumnStage::choose(bool systematic)
{
    const int positions[2] = {k_, s_};
    const int units[2] = {static_cast<int>(rowUnits_.size()), static_cast<int>(colUnits_.size())};
    if (!systematic) {
        Random& rng = ctx_.rng;
        // A random move picks a direction, a unit and two distinct lines. When the direction has a
        // single line, no second line exists and the draw gives up after about 1000 tries.
        dir_ = rng.below(2);
        unit_ = rng.below(units[dir_]);
        q_ = rng.below(positions[dir_]);
        for (int tries = 0;; ++tries) {
            q2_ = rng.below(positions[dir_]);
            if (q2_ != q_) break;
            if (tries > 1000) return false;
        }
    } else {
        // Systematic order steps through pairs q < q2, for 3 lines (0,1), (0,2), (1,2). It then
        // moves to the next unit, and after the last unit it switches to the other direction.
        if (++q2_ >= positions[dir_]) {
            ++q_;
            q2_ = q_ + 1;
            if (q2_ >= positions[dir_]) {
                q_ = 0;
                q2_ = 1;
                if (++unit_ >= units[dir_]) {
                    unit_ = 0;
                    dir_ = 1 - dir_;
                }
            }
        }
        // A direction with a single line leaves q2 at 1 here and yields no candidate.
        if (q2_ >= positions[dir_]) return false;
    }
    // The cells that change places.
    pending_.clear();
    const bool latin = dir_ == 0 ? latRows_ : latCols_;
    const int tg = dir_ == 0 ? trow_ : tcol_;
    const int npos = positions[dir_];
    std::vector<std::pair<int, int>> lines; // pairs of rows or columns
    // Without Latinizing, or when both lines sit in one t-group, only the two lines trade places.
    if (!latin || q_ / tg == q2_ / tg) {
        lines.push_back({q_, q2_});
    } else {
        const int g1 = q_ / tg, g2 = q2_ / tg;
        const int w1 = std::min(tg, npos - g1 * tg), w2 = std::min(tg, npos - g2 * tg);
        if (w1 != w2) return false; // t-groups of unequal size are not exchanged
        for (int u = 0; u < w1; ++u)
            lines.push_back({g1 * tg + u, g2 * tg + u});
    }
    // The same exchange is made in each replicate of the unit, with one plot pair for every
    // position along the other direction.
    const auto& reps = dir_ == 0 ? rowUnits_[unit_] : colUnits_[unit_];
    for (int i : reps)
        for (auto [a, b] : lines) {
            const int other = dir_ == 0 ? s_ : k_;
            for (int o = 0; o < other; ++o) {
                // For rows (dir 0), a pair holds the two plots of one column; for columns, it
                // holds the two plots of one row.
                const int x1 = dir_ == 0 ? (i * k_ + a) * s_ + o : (i * k_ + o) * s_ + a;
                const int x2 = dir_ == 0 ? (i * k_ + b) * s_ + o : (i * k_ + o) * s_ + b;
                pending_.push_back({x1, x2});
            }
        }
    return !pending_.empty();
}

bool SpatialRowColumnStage::propose(bool systematic, double& value)
{
    // applied_ tells reject() whether the layout and the inverse currently hold this move.
    applied_ = false;
    if (!choose(systematic)) return false;
    // G and trace are saved whole so that reject() can restore them after several incremental
    // updates.
    saved_ = inv_.G;
    savedTrace_ = inv_.trace;
    bool failed = false;
    for (auto [x1, x2] : pending_) {
        // Each pair is scored on the layout before its own swap. Once one incremental update
        // fails, the remaining pairs are only swapped and the inverse is rebuilt below.
        if (!failed && layout_.treat[x1] != layout_.treat[x2]) {
            if (inv_.candidate(layout_, x1, x2, guard_))
                inv_.accept();
            else
                failed = true;
        }
        std::swap(layout_.treat[x1], layout_.treat[x2]);
    }
    applied_ = true;
    // A failed rebuild returns false with applied_ still set, so a later reject() still undoes the
    // swaps.
    if (failed && !inv_.init(layout_)) return false;
    // This is the same trace objective SwapSearch uses, without count terms.
    value = inv_.R * (inv_.trace - 1.0 / inv_.v);
    return std::isfinite(value);
}

void SpatialRowColumnStage::accept()
{
    // The layout and the inverse already hold the move, so only the undo flag is cleared.
    applied_ = false;
}

void SpatialRowColumnStage::repairStart()
{
    // While a start is being connected, a random move is swapped in without updating the inverse,
    // because connectStart re-initialises the inverse afterwards.
    if (choose(false))
        for (auto [x1, x2] : pending_)
            std::swap(layout_.treat[x1], layout_.treat[x2]);
}

void SpatialRowColumnStage::reject()
{
    if (!applied_) return;
    // The swaps are undone in reverse order, which returns the layout exactly to its state before
    // propose().
    for (auto it = pending_.rbegin(); it != pending_.rend(); ++it)
        std::swap(layout_.treat[it->first], layout_.treat[it->second]);
    inv_.G = saved_;
    inv_.trace = savedTrace_;
    applied_ = false;
}

} // namespace lattix
