/*
 * The row-column searches: each lays its plots out as replicates of k rows by s columns, ties
 * every plot to the plots sharing its row or its column, and swaps treatments between plots until
 * the efficiencies stop improving. A run() draws a random start, or takes the stored design of an
 * earlier stage and limits moves to within columns. It then builds the layout, chooses the pair
 * walk, adds any Latinized or nested count tables, sets the bounds and calls search(). The search
 * draws pairs through drawPair and nextPair and reports through record, which writes the best
 * layout back to ctx_.design with store().
 */
#include "Bounds.h"
#include "Generators.h"

#include <algorithm>
#include <cmath>

namespace lattix {

using kernel::CountTable;

namespace {
// After this many draws that all hold the first plot's treatment, drawPair gives up and returns
// false.
constexpr int kPartnerDraws = 1000; // redraws of a partner plot with another treatment
// Names only the Latinizations the record asks for.
const char* unbalancedRowColumn(const TDesignStruct& p)
{
    // Called only when rows, columns or both are Latinized: no row Latinization leaves columns, no
    // column Latinization leaves rows, else both.
    if (!p.Contiguous_by_rows) return "No design balanced over the long columns was found in the time allowed\n";
    if (!p.Contiguous_by_columns) return "No design balanced over the long rows was found in the time allowed\n";
    return "No design balanced over the long columns and rows was found in the time allowed\n";
}
} // namespace

// Plot x = (i * k + row) * s + col, so a row's plots are consecutive. Each pair is linked once,
// from the later plot to the earlier: k=2, s=3, plot 5 (row 1, col 2) links to plots 3 and 4 of
// its row with weight 1/s and tag 0, and to plot 2 of its column with weight 1/k and tag 1.
void RowColumnGenerator::buildLayout(int v, int R, int k, int s, int reps)
{
    const int n = reps * k * s;
    layout_.v = v;
    layout_.R = R;
    layout_.extraJ = static_cast<double>(R) / v;
    layout_.resize(n);
    cells_.rep.assign(n, 0);
    cells_.pos.assign(n, 0);
    cells_.block.assign(n, 0);
    moveGroups_.assign(reps, {});
    blockOf_.clear();
    for (int i = 0; i < reps; ++i)
        for (int row = 0; row < k; ++row)
            for (int col = 0; col < s; ++col) {
                const int x = (i * k + row) * s + col;
                cells_.rep[x] = i;
                cells_.pos[x] = row;
                cells_.block[x] = col;
                layout_.self[x] = {1.0 / s, 1.0 / k};
                for (int c = 0; c < col; ++c)
                    layout_.link(x, x - col + c, 1.0 / s, 0);
                for (int q = 0; q < row; ++q)
                    layout_.link(x, (i * k + q) * s + col, 1.0 / k, 1);
                // One move group per replicate: a swap may join any two plots of one replicate
                // until columnMoves narrows the groups to columns.
                moveGroups_[i].push_back(x);
            }
}

// Only stores the walk and the grid shape; drawPair, resetCursor, stepPairCursor and nextPair read
// them, so it must come after buildLayout and before search().
void RowColumnGenerator::usePairs(Walk walk, int reps, int k, int s, bool designGiven, bool redrawColumn)
{
    walk_ = walk;
    designGiven_ = designGiven;
    redrawColumn_ = redrawColumn;
    reps_ = reps;
    rows_ = k;
    cols_ = s;
}

bool RowColumnGenerator::drawPair(int& p1, int& p2)
{
    if (walk_ == Walk::Generic) return SwapSearch::drawPair(p1, p2);
    Random& rng = ctx_.rng;
    const bool resolvable = walk_ == Walk::Resolvable;
    // Only the resolvable walk spreads over replicates; the others have one replicate, index 0.
    const int rep = resolvable ? rng.below(reps_) : 0;
    const int row1 = rng.below(rows_), col1 = rng.below(cols_);
    int col2 = col1;
    // With a design given, the partner stays in the first plot's column; a resolvable walk without
    // redrawColumn draws its column once and keeps it over every redraw.
    if (resolvable && !designGiven_ && !redrawColumn_) col2 = rng.below(cols_);
    const bool columnWithRow = !designGiven_ && (!resolvable || redrawColumn_);
    p1 = plotAt(rep, row1, col1);
    const int a = layout_.treat[p1];
    // Redrawn until the partner holds another treatment; bounded, as a column
    // of one treatment has none to offer.
    for (int tries = 0; tries < kPartnerDraws; ++tries) {
        const int row2 = rng.below(rows_);
        if (columnWithRow) col2 = rng.below(cols_);
        p2 = plotAt(rep, row2, col2);
        // The partner is never the first plot itself, since that would hold the same treatment and
        // be redrawn.
        if (layout_.treat[p2] != a) return true;
    }
    return false;
}

// Without descent every cursor is zero. The plain walk starts its descent at random cells, with
// both columns equal when the design is given, since that walk stays in one column; the other
// walks start with row 2 at 2.
void RowColumnGenerator::resetCursor(bool descent)
{
    SwapSearch::resetCursor(descent);
    rep_ = row1_ = col1_ = row2_ = col2_ = 0;
    if (!descent) return;
    if (walk_ == Walk::Plain) {
        // The descent starts from random positions.
        Random& rng = ctx_.rng;
        row1_ = rng.below(rows_);
        col1_ = rng.below(cols_);
        row2_ = rng.below(rows_);
        col2_ = rng.below(cols_);
        if (designGiven_) col2_ = col1_;
    } else {
        row2_ = 2;
    }
}

void RowColumnGenerator::stepPairCursor()
{
    const int k = rows_, s = cols_;
    // Rows stay ordered row 1 < row 2. For k=3 from (0,1) the steps are (0,2), (1,2), then (0,1)
    // in the next column, and after the last column the next replicate.
    if (designGiven_) {
        // Pairs of rows within one column: (replicate,) column, row 1, row 2.
        if (++row2_ > k - 1) {
            ++row1_;
            row2_ = row1_ + 1;
            if (row1_ > k - 2) {
                row1_ = 0;
                row2_ = 1;
                if (++col1_ > s - 1) {
                    col1_ = 0;
                    rep_ = (rep_ + 1) % reps_;
                }
            }
        }
        col2_ = col1_;
        return;
    }
    switch (walk_) {
    case Walk::Resolvable:
        // Row 2 fastest (from row 1), then row 1, column 2 (from column 1),
        // column 1 and the replicate: a plot in a later column is visited
        // only when it does not lie in an earlier row.
        if (++row2_ > k - 1) {
            ++row1_;
            row2_ = row1_;
            if (row1_ > k - 1) {
                row1_ = row2_ = 0;
                if (++col2_ > s - 1) {
                    ++col1_;
                    col2_ = col1_;
                    row1_ = 0;
                    row2_ = 1;
                    if (col1_ > s - 1) {
                        rep_ = (rep_ + 1) % reps_;
                        col1_ = col2_ = row1_ = 0;
                        row2_ = 1;
                    }
                }
            }
        }
        break;
    case Walk::Plain:
        // Column 2 fastest, then column 1, row 2 (from row 1) and row 1.
        if (++col2_ > s - 1) {
            col2_ = 0;
            if (++col1_ > s - 1) {
                col1_ = 0;
                if (++row2_ > k - 1) {
                    ++row1_;
                    row2_ = row1_;
                    if (row1_ > k - 1) row1_ = row2_ = 0;
                }
            }
        }
        break;
    case Walk::Factorial:
        // Row 2 fastest (from row 1), then row 1, column 2 (from column 1)
        // and column 1.
        if (++row2_ > k - 1) {
            ++row1_;
            row2_ = row1_;
            if (row1_ > k - 1) {
                row1_ = row2_ = 0;
                if (++col2_ > s - 1) {
                    ++col1_;
                    col2_ = col1_;
                    if (col1_ > s - 1) col1_ = col2_ = 0;
                }
            }
        }
        break;
    case Walk::Generic:
        break;
    }
}

// Advances the cursor until it names two distinct plots inside the grid, and, outside the
// resolvable walk, plots with different treatments.
bool RowColumnGenerator::nextPair(int& p1, int& p2)
{
    if (walk_ == Walk::Generic) return SwapSearch::nextPair(p1, p2);
    // A given design keeps pairs within one column, which with fewer than two rows has none.
    if (designGiven_ && rows_ < 2) return false;
    // The resolvable walk offers every pair of distinct plots, equal
    // treatments included; the others pass over equal treatments.
    const bool passEqual = walk_ != Walk::Resolvable;
    // Twice the plot pairs of the grid plus two steps, more than any cursor needs for a full
    // cycle: reps=1, k=2, s=3 gives 2*1*4*9+2 = 74. Without an acceptable pair in that many steps
    // the call returns false.
    const long long limit = 2LL * reps_ * rows_ * rows_ * cols_ * cols_ + 2;
    for (long long step = 0; step < limit; ++step) {
        stepPairCursor();
        if (row1_ == row2_ && col1_ == col2_) continue;
        // A cursor can point past the grid, as row 2 at 2 after resetCursor when k=2.
        if (row1_ >= rows_ || row2_ >= rows_ || col1_ >= cols_ || col2_ >= cols_) continue;
        p1 = plotAt(rep_, row1_, col1_);
        p2 = plotAt(rep_, row2_, col2_);
        if (passEqual && layout_.treat[p1] == layout_.treat[p2]) continue;
        return true;
    }
    return false;
}

// Reads the earlier stage's design through the cell maps, so buildLayout must come first.
void RowColumnGenerator::startFromStored()
{
    for (int x = 0; x < layout_.plots(); ++x)
        layout_.treat[x] = ctx_.design.at(cells_.rep[x], cells_.pos[x], cells_.block[x]);
}

// The number of replicates and columns is taken from the cell maps as the largest index plus one.
void RowColumnGenerator::columnMoves()
{
    // Second stage: plots change places only within their column, so the
    // first stage's blocks stay the columns.
    int reps = 0, s = 0;
    for (int x = 0; x < layout_.plots(); ++x) {
        reps = std::max(reps, cells_.rep[x] + 1);
        s = std::max(s, cells_.block[x] + 1);
    }
    // One group per column of each replicate, at rep * s + column: with s=3 a plot of replicate 1,
    // column 2 falls in group 5.
    moveGroups_.assign(static_cast<size_t>(reps) * s, {});
    for (int x = 0; x < layout_.plots(); ++x)
        moveGroups_[static_cast<size_t>(cells_.rep[x]) * s + cells_.block[x]].push_back(x);
}

// Builds one cell map for the columns and one for the rows, each only when asked. A column cell is
// a long column group, taken from the replicate's group, times tg plus the band of tc adjacent
// columns: s=7, tc=3 gives tg=3 with bands 0-2, 3-5 and 6.
std::vector<RowColumnGenerator::LatinCells> RowColumnGenerator::latinCells(int v, int k, int s, int r) const
{
    const TDesignStruct& p = Parameters;
    const kernel::ReplicateGroups rg = kernel::replicateGroups(r, p.LongColumnGroupSizes, p.NumberOfLongColumnGroups);
    const int tc = p.NumberOfContiguousColumns, tr = p.NumberOfContiguousRows;
    const int plots = r * k * s; // plot (rep * k + row) * s + col
    std::vector<LatinCells> out;
    if (p.Contiguous_by_columns) {
        const int tg = (s - 1) / tc + 1;
        LatinCells c;
        c.weight = ctx_.tuning.latinColumnWeight;
        c.cellOfPlot.assign(plots, -1);
        for (int x = 0; x < plots; ++x)
            c.cellOfPlot[x] = rg.group[x / (k * s)] * tg + (x % s) / tc;
        std::vector<int> sizes(p.LongColumnGroupSizes, p.LongColumnGroupSizes + p.NumberOfLongColumnGroups);
        c.minimum = kernel::latinMinimum(v, k, s, tc, sizes);
        c.cells = p.NumberOfLongColumnGroups * tg;
        out.push_back(std::move(c));
    }
    if (p.Contiguous_by_rows) {
        // Rows are cut into bands of tr adjacent rows, tg of them, rounding up as for columns.
        const int tg = (k - 1) / tr + 1;
        // Long row group j: the j-th replicate of every long column group.
        const bool grouped = p.NumberOfLongColumnGroups >= 2;
        const int groups = grouped ? ctx_.longRowGroupCount : r;
        LatinCells c;
        c.weight = ctx_.tuning.latinRowWeight;
        c.cellOfPlot.assign(plots, -1);
        for (int x = 0; x < plots; ++x) {
            const int rep = x / (k * s), row = (x / s) % k;
            // With fewer than two long column groups each replicate is its own long row group.
            const int lrg = grouped ? rg.place[rep] : rep;
            c.cellOfPlot[x] = lrg * tg + row / tr;
        }
        std::vector<int> sizes;
        for (int j = 0; j < groups; ++j)
            sizes.push_back(grouped ? ctx_.longRowGroupSizes[j] : 1);
        // Rows hold s plots each, so the roles of k and s are swapped against the column call.
        c.minimum = kernel::latinMinimum(v, s, k, tr, sizes);
        c.cells = groups * tg;
        out.push_back(std::move(c));
    }
    return out;
}

// Classes here are the treatments themselves, so a Latin table counts each treatment in each cell.
void RowColumnGenerator::addLatin(int v, int k, int s, int r)
{
    std::vector<int> identity(v);
    for (int i = 0; i < v; ++i)
        identity[i] = i;
    for (LatinCells& c : latinCells(v, k, s, r)) {
        CountTable t;
        t.weight = c.weight;
        t.latin = true;
        t.classOfTreat = identity;
        t.cellOfPlot = std::move(c.cellOfPlot);
        t.minimum = c.minimum;
        counts_.push_back(std::move(t));
        counts_.back().init(layout_, c.cells, v);
    }
}

// The grid shape comes from the stored design, not from the record.
bool RowColumnGenerator::takesEarlierDesign()
{
    // A block stage before this one made the columns; the rows it left are in no
    // order, so the design stands only when it is already Latinized as asked.
    const TDesignStruct& p = Parameters;
    if (!p.Resolvable || (!p.Contiguous_by_columns && !p.Contiguous_by_rows)) return true;
    const DesignArray& d = ctx_.design;
    const int v = p.NumberTreatments, k = d.plots(), s = d.blocks(), r = d.reps();
    std::vector<std::pair<int, int>> held;
    for (const LatinCells& c : latinCells(v, k, s, r)) {
        held.clear();
        for (int x = 0; x < r * k * s; ++x)
            held.emplace_back(c.cellOfPlot[x], d.at(x / (k * s), (x / s) % k, x % s));
        // A cell map whose squared counts do not come within kTolerance of its minimum fails the
        // whole design and sets the message.
        if (!(kernel::squaredCounts(held) < c.minimum + kTolerance)) {
            ctx_.message = unbalancedRowColumn(p);
            return false;
        }
    }
    return true;
}

// Writes only while the call is still running, and marks a design as stored for the caller.
void RowColumnGenerator::store()
{
    if (!Running) return;
    DesignStored = 1;
    for (int x = 0; x < layout_.plots(); ++x)
        ctx_.design.at(cells_.rep[x], cells_.pos[x], cells_.block[x]) = layout_.treat[x];
}

bool RowColumnGenerator::keepUnscored()
{
    if (SwapSearch::keepUnscored()) return true;
    // Every replicate of the drawn resolvable start holds every treatment once: a
    // design as it stands, unless its rows or columns are to be Latinized.
    if (!drawnReplicates_.empty()) {
        // A Latinization still has to be searched for, so the drawn start is not kept.
        if (Parameters.Contiguous_by_columns || Parameters.Contiguous_by_rows) return false;
        const DesignArray& d = drawnReplicates_;
        DesignStored = 1;
        for (int i = 0; i < d.reps(); ++i)
            for (int row = 0; row < d.plots(); ++row)
                for (int col = 0; col < d.blocks(); ++col)
                    ctx_.design.at(i, row, col) = d.at(i, row, col);
        return true;
    }
    // Every treatment of the drawn start has its replications: a design as it stands.
    if (start_.empty() || !counts_.empty()) return false;
    DesignStored = 1;
    for (size_t row = 0; row < start_.size(); ++row)
        for (size_t col = 0; col < start_[row].size(); ++col)
            ctx_.design.at(0, static_cast<int>(row), static_cast<int>(col)) = start_[row][col];
    return true;
}

// The objective passed in is ignored; layouts are compared by efficiency. The row-column
// efficiency must not fall below its best by more than kTolerance; a layout is then kept when its
// weighted sum or its row-column efficiency rises beyond the tolerance.
void RowColumnGenerator::record(double)
{
    const double erc = kernel::layoutEfficiency(layout_, 3);
    if (!(erc > bestRc_ - kTolerance)) return;
    const double ecol = kernel::layoutEfficiency(layout_, 2);
    const double erow = kernel::layoutEfficiency(layout_, 1);
    const double w = weights_[0] * erow + weights_[1] * ecol + weights_[2] * erc;
    if (!(w > bestWeighted_ + kTolerance || erc > bestRc_ + kTolerance)) return;
    bestWeighted_ = w;
    bestRc_ = erc;
    TDesignResults& res = ctx_.results;
    // Results and bounds share one order: 0 row-column, 1 columns, 2 rows; weights_ runs the other
    // way, 0 rows to 2 row-column.
    res.Efficiency[0] = erc;
    res.Efficiency[1] = ecol;
    res.Efficiency[2] = erow;
    res.InformationMatrixTraceSquare[0] = conc_.Src;
    res.InformationMatrixTraceSquare[1] = conc_.S[1];
    res.InformationMatrixTraceSquare[2] = conc_.S[0];
    printProgress(erc, bounds_[0]);
    const double wb = weights_[0] * bounds_[2] + weights_[1] * bounds_[1] + weights_[2] * bounds_[0];
    // Optimal once the weighted efficiency reaches the weighted bounds and the row-column
    // efficiency its own bound, each within kTolerance.
    if (wb - w < kTolerance && bounds_[0] - erc < kTolerance) {
        Optimum = 1;
        ctx_.message = kOptimumFound;
    }
    store();
}

namespace {

// Two tables over the nested groups of the treatments: part 0 counts them in each column of each
// replicate, part 1 in each row.
void nestedRowColumn(const TDesignStruct& p, const LayoutCells& cells, int k, int s, double weight,
                     std::vector<CountTable>& out, const kernel::PlotLayout& layout)
{
    const std::vector<int> group =
        kernel::nestedGroupOfTreatments(p.NumberTreatments, p.NestedGroupSizes, p.NumberOfNestedGroups);
    int reps = 0;
    for (int r : cells.rep)
        reps = std::max(reps, r + 1);
    for (int part = 0; part < 2; ++part) {
        CountTable t;
        t.weight = weight;
        t.classOfTreat = group;
        t.cellOfPlot.resize(cells.rep.size());
        for (size_t x = 0; x < cells.rep.size(); ++x)
            t.cellOfPlot[x] = part == 0 ? cells.rep[x] * s + cells.block[x] : cells.rep[x] * k + cells.pos[x];
        out.push_back(std::move(t));
        out.back().init(layout, reps * (part == 0 ? s : k), p.NumberOfNestedGroups);
    }
}

} // namespace

void RowColumnGenerator::run()
{
    TDesignStruct& p = Parameters;
    // Here the grid is one replicate of k rows by c columns; r is the replication of each
    // treatment, passed to buildLayout as R and to the bounds.
    p.SolutionMethod = LATTIX_OTHER;
    ctx_.concurrenceRows = concurrenceTableLength(p);
    const int v = p.NumberTreatments, k = p.BlockSize, c = p.BlocksPerReplicate, r = p.Replications;
    // The start is drawn before the layout, whose links grow with the square of
    // the columns: a stage whose time ends while they are built hands it over.
    if (!p.TwoStage) {
        start_ = kernel::intMatrix(k, c);
        kernel::randomColumnFill(ctx_.rng, v, k, c, start_);
    }
    buildLayout(v, r, k, c, 1);
    if (p.TwoStage) {
        startFromStored();
        // In a second stage the stored columns are kept and only their rows are rearranged.
        columnMoves();
    } else {
        for (int x = 0; x < layout_.plots(); ++x)
            layout_.treat[x] = start_[cells_.pos[x]][cells_.block[x]];
    }
    usePairs(Walk::Plain, 1, k, c, p.TwoStage != 0, false);
    if (p.Nested) nestedRowColumn(p, cells_, k, c, ctx_.tuning.nestedWeight / 2, counts_, layout_);
    objective_ = Objective::Concurrence;
    concWeight_[0] = concWeight_[1] = 0;
    // Only the row-column concurrences are weighted, by 1/r, along with the fourth term at 1.
    concWeight_[2] = 1.0 / r;
    concWeight_[3] = 1.0;
    const long long n = static_cast<long long>(k) * c;
    // Every pair of the n plots: k=4, c=6 gives n=24 and 276 pairs, which the descent cap of 10000
    // leaves whole.
    settings_.systematic = n * (n - 1) / 2;
    settings_.passLength = kernel::passLength(settings_.systematic, 0.2);
    settings_.descentCap = std::min<long long>(settings_.systematic, 10000);
    settings_.recordEvery = 50;
    // The column bound uses columns of k plots and the row bound rows of c plots; the row-column
    // bound is never above either.
    bounds_[1] = bounds::upperBound(v, k, r, false, false, false, true, 1, 1, false);
    bounds_[2] = bounds::upperBound(v, c, r, false, false, false, true, 1, 1, false);
    bounds_[0] =
        std::min({bounds::upperBound(v, k, r, false, false, false, false, 1, 1, false), bounds_[1], bounds_[2]});
    for (int i = 0; i < 3; ++i)
        ctx_.results.UpperBoundForEfficiency[i] = bounds_[i];
    search();
}

void ResolvableRowColumnGenerator::run()
{
    TDesignStruct& p = Parameters;
    ctx_.concurrenceRows = concurrenceTableLength(p);
    const int v = p.NumberTreatments, k = p.BlockSize, s = p.BlocksPerReplicate, r = p.Replicates;
    const int tc = p.NumberOfContiguousColumns, m = p.NumberOfLongColumnGroups;
    const bool latC = p.Contiguous_by_columns != 0, latR = p.Contiguous_by_rows != 0;
    // The start is drawn before the layout, as the row-column search's: a stage
    // whose time ends while the links are built hands it over.
    if (!p.TwoStage) {
        drawnReplicates_ = DesignArray(r, k, s);
        kernel::randomReplicateFill(ctx_.rng, v, k, s, r, drawnReplicates_);
    }
    buildLayout(v, r, k, s, r);
    if (p.TwoStage) {
        startFromStored();
        // Shuffles plots within each column with r * s * k random swaps, so the set of treatments
        // in each column is unchanged.
        if (p.SolutionMethod == LATTIX_ALPHA) {
            // The alpha stage lays treatments out in a fixed order within
            // blocks: mix the plots of every column before arranging rows.
            Random& rng = ctx_.rng;
            for (long long n = 0; n < static_cast<long long>(r) * s * k; ++n) {
                const int i = rng.below(r), col = rng.below(s), a = rng.below(k), b = rng.below(k);
                std::swap(layout_.treat[(i * k + a) * s + col], layout_.treat[(i * k + b) * s + col]);
            }
        }
        columnMoves();
    } else {
        for (int x = 0; x < layout_.plots(); ++x)
            layout_.treat[x] = drawnReplicates_.at(cells_.rep[x], cells_.pos[x], cells_.block[x]);
    }
    usePairs(Walk::Resolvable, r, k, s, p.TwoStage != 0, false);
    addLatin(v, k, s, r);
    if (p.Nested) nestedRowColumn(p, cells_, k, s, ctx_.tuning.nestedWeight, counts_, layout_);
    objective_ = Objective::Concurrence;
    weights_[0] = ctx_.tuning.rowWeight;
    weights_[1] = ctx_.tuning.columnWeight;
    weights_[2] = ctx_.tuning.rowColumnWeight;
    concWeight_[0] = weights_[0];
    concWeight_[1] = weights_[1];
    concWeight_[2] = weights_[2];
    concWeight_[3] = 0;
    // Every treatment pair in every replicate: v=12, r=3 gives 198.
    settings_.systematic = static_cast<long long>(v) * (v - 1) * r / 2;
    settings_.passLength = kernel::passLength(settings_.systematic, 1 - 0.8);
    settings_.descentCap = std::min<long long>(settings_.systematic, 10000);
    settings_.recordEvery = 50;
    settings_.largestDefault = 2.0;
    bounds_[1] = bounds::upperBound(v, k, r, true, latC, latR, true, tc, m, false);
    bounds_[2] = bounds::upperBound(v, s, r, true, false, latR, true, tc, m, false);
    bounds_[0] = std::min({bounds::upperBound(v, k, r, true, latC, latR, false, tc, m, false), bounds_[1], bounds_[2]});
    for (int i = 0; i < 3; ++i)
        ctx_.results.UpperBoundForEfficiency[i] = bounds_[i];
    search();
    // Reports missing balance only when no design was stored and no other message was set.
    if (!DesignStored && ctx_.message.empty() && (latC || latR)) ctx_.message = unbalancedRowColumn(p);
}

void RowColumnFactorialGenerator::run()
{
    TDesignStruct& p = Parameters;
    p.SolutionMethod = LATTIX_OTHER;
    ctx_.concurrenceRows = concurrenceTableLength(p);
    const int v = p.NumberTreatments, k = p.BlockSize, c = p.BlocksPerReplicate, r = p.Replications;
    // The start is drawn before the layout, whose links grow with the square of
    // the columns: a stage whose time ends while they are built hands it over.
    if (!p.TwoStage) {
        start_ = kernel::intMatrix(k, c);
        kernel::randomColumnFill(ctx_.rng, v, k, c, start_);
    }
    buildLayout(v, r, k, c, 1);
    if (p.TwoStage) {
        startFromStored();
        columnMoves();
    } else {
        for (int x = 0; x < layout_.plots(); ++x)
            layout_.treat[x] = start_[cells_.pos[x]][cells_.block[x]];
    }
    usePairs(Walk::Factorial, 1, k, c, p.TwoStage != 0, false);
    // Before setUpFactorial, which is handed the bound of a factor with L levels.
    guard_ = 0.01;
    setUpFactorial([&](int L) {
        // Each level is replicated v * r / L times, rounded down: v=12, r=2, L=3 gives 8.
        return bounds::upperBound(L, k, static_cast<int>(static_cast<long long>(v) * r / L), false, false, false, false,
                                  1, 1, true);
    });
    const long long n = static_cast<long long>(k) * c;
    settings_.systematic = n * (n - 1) / 2;
    settings_.passLength = kernel::passLength(settings_.systematic, 0.2);
    settings_.descentCap = std::min<long long>(settings_.systematic, 10000);
    search();
}

void RowColumnFactorialGenerator::record(double objective)
{
    // A lower objective is better; one not lower than the best by more than kTolerance is ignored.
    if (!(objective < bestObjective_ - kTolerance)) return;
    bestObjective_ = objective;
    if (recordFactorial(false, Parameters.NumberTreatments, static_cast<int>(layout_.R), Parameters.BlockSize)) {
        Optimum = 1;
        ctx_.message = kOptimumFound;
    }
    store();
}

void ResolvableRowColumnFactorialGenerator::run()
{
    TDesignStruct& p = Parameters;
    p.SolutionMethod = LATTIX_OTHER;
    ctx_.concurrenceRows = concurrenceTableLength(p);
    const int v = p.NumberTreatments, k = p.BlockSize, s = p.BlocksPerReplicate, r = p.Replicates;
    if (!p.TwoStage) {
        drawnReplicates_ = DesignArray(r, k, s);
        kernel::randomReplicateFill(ctx_.rng, v, k, s, r, drawnReplicates_);
    }
    buildLayout(v, r, k, s, r);
    if (p.TwoStage) {
        startFromStored();
        columnMoves();
    } else {
        for (int x = 0; x < layout_.plots(); ++x)
            layout_.treat[x] = drawnReplicates_.at(cells_.rep[x], cells_.pos[x], cells_.block[x]);
    }
    // Unlike the plain resolvable search, the partner's column is redrawn with each row.
    usePairs(Walk::Resolvable, r, k, s, p.TwoStage != 0, true);
    addLatin(v, k, s, r);
    guard_ = 0.01;
    setUpFactorial([&](int L) {
        return bounds::upperBound(L, k, static_cast<int>(static_cast<long long>(v) * r / L), false, false, false, false,
                                  1, 1, true);
    });
    const long long n = static_cast<long long>(k) * s;
    // Every pair of plots within each replicate: k=3, s=4, r=2 gives n=12, 66 pairs each, 132 in
    // all.
    settings_.systematic = n * (n - 1) * r / 2;
    settings_.passLength = kernel::passLength(settings_.systematic, 1 - 0.8);
    settings_.descentCap = std::min<long long>(settings_.systematic, 10000);
    search();
    if (!DesignStored && ctx_.message.empty() && (p.Contiguous_by_columns || p.Contiguous_by_rows))
        ctx_.message = unbalancedRowColumn(p);
}

} // namespace lattix
