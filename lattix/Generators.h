#pragma once
// The generators besides the alpha generator. The exchange searches share
// the SwapSearch frame and the kernel's inverse update; the cyclic generator
// shares the descent and annealing driver.
#include "Exchange.h"
#include "SwapSearch.h"

#include <string>
#include <vector>

namespace lattix {

// Layout builders shared by the generators: plot index and the design
// array's [replicate][plot][block] cell of every plot.
struct LayoutCells {
    std::vector<int> rep, pos, block;
};

// Non-resolvable block designs by exchange search (nested groups optional).
class GeneralBlockGenerator : public SwapSearch {
public:
    using SwapSearch::SwapSearch;
    void run() override;
    void record(double objective) override;
    void resetCursor(bool descent) override;

protected:
    // Pair draws and orders of the block searches over plots (position p,
    // block j) in different blocks. Search: p1, j1, then p2 and j2 together
    // until the blocks and treatments differ; p2 walks fastest from p1, then
    // p1, j2 (from j1 + 1) and j1. Factorial: the same with j2 from j1.
    // ResolvableFactorial: one replicate, drawn replicate, p1, j1, p2, then
    // j2 until it differs; the walk as Factorial, then the replicate.
    // WithinBlock: two plots of one block, drawn replicate, p1, block, then
    // p2 until the treatments differ; p2 walks fastest from p1, then p1, the
    // block and the replicate.
    // Padded: blocks of their own sizes (`sizes`, per replicate and block),
    // drawn replicate, block 1, plot 1, then block 2 and plot 2 until the
    // exchange is allowed; plot 2 walks fastest, then plot 1, block 2 (from
    // block 1 + 1), block 1 and the replicate.
    // ResolvableSearch: drawn as ResolvableFactorial, walked as Search, then
    // the replicate.
    enum class BlockWalk { Generic, Search, Factorial, ResolvableFactorial, WithinBlock, Padded, ResolvableSearch };
    void useBlockPairs(BlockWalk walk, int reps, int k, int b, std::vector<int> sizes = {});
    bool drawPair(int& p1, int& p2) override;
    bool nextPair(int& p1, int& p2) override;
    void buildLayout(int v, int R, int k, int s, int reps, bool perReplicate);
    void store() override;
    virtual double currentEfficiency() const { return inv_.efficiencyOf(inv_.trace); }
    LayoutCells cells_;
    // Nested measure above its least value; 0 without nested groups.
    double crowding() const;
    double bound_ = 1.0, bestEfficiency_ = 0.0, bestCrowding_ = 0.0;
    const char* optimumText_ = kOptimumFound;
    // Layouts whose plots are not numbered by place (the dual): the plot at
    // (replicate, block, position), kept current by the generator.
    std::vector<int> cellAt_;

private:
    int blockPlot(int rep, int j, int p) const
    {
        const int x = (rep * wb_ + j) * wk_ + p;
        return cellAt_.empty() ? x : cellAt_[x];
    }
    void stepBlockCursor();
    int sizeOf(int rep, int j) const { return sizes_.empty() ? wk_ : sizes_[static_cast<size_t>(rep) * wb_ + j]; }
    BlockWalk walk_ = BlockWalk::Generic;
    int wr_ = 0, wk_ = 0, wb_ = 0;
    std::vector<int> sizes_;
    int crep_ = 0, cp1_ = 0, cj1_ = 0, cp2_ = 0, cj2_ = 0;
};

// Resolvable block designs by exchange search within replicates, Latinized
// by long columns and nested groups optional.
class ResolvableBlockGenerator : public GeneralBlockGenerator {
public:
    using GeneralBlockGenerator::GeneralBlockGenerator;
    void run() override;

protected:
    void addLatinColumns(int v, int k, int s, int r, double weight);
    // The search runs on the dual: blocks are the units of the information
    // matrix (order r s instead of v), a plot is a (treatment, replicate)
    // cell holding its block, and an exchange swaps the blocks of two
    // treatments of one replicate.
    void buildDual(const DesignArray& d);
    // Latinized: a stage whose time ends before its search found a Latinized
    // design hands over one Latinized by construction, when there is one.
    bool keepUnscored() override;
    // Exchanges between the blocks of one long column of a replicate (any blocks of a
    // replicate that is a long column group of its own) that join the parts of `d`.
    void joinWithinLongColumns(DesignArray& d, const kernel::ReplicateGroups& rg, int tc) const;
    void store() override;
    double currentEfficiency() const override;
    void exchanged(int p1, int p2) override;
    bool dual_ = false;
    int v_ = 0, s_ = 0, k_ = 0, r_ = 0;
    std::vector<int> place_; // plot position of each (treatment, replicate) cell
};

// Resolvable block designs whose treatments do not fill the blocks: blocks
// of two neighbouring sizes, the empty cells padded.
class PaddedResolvableBlockGenerator : public GeneralBlockGenerator {
public:
    using GeneralBlockGenerator::GeneralBlockGenerator;
    void run() override;
    void record(double objective) override;

protected:
    void store() override;

private:
    std::vector<int> padLabel_; // per cell of the design array, -1 for real plots
    int kFull_ = 0, b_ = 0;
};

// Factorial block designs: the weighted main-effect efficiencies steer.
class BlockFactorialGenerator : public GeneralBlockGenerator {
public:
    using GeneralBlockGenerator::GeneralBlockGenerator;
    void run() override;
    void record(double objective) override;
};

class ResolvableBlockFactorialGenerator : public ResolvableBlockGenerator {
public:
    using ResolvableBlockGenerator::ResolvableBlockGenerator;
    void run() override;
    void record(double objective) override;
};

// Row-column designs: non-resolvable, and resolvable (replicates of k rows
// by s columns), plain and factorial, one stage or after a block stage.
class RowColumnGenerator : public SwapSearch {
public:
    using SwapSearch::SwapSearch;
    void run() override;
    void record(double objective) override;
    void resetCursor(bool descent) override;
    bool keepUnscored() override;

protected:
    // Pair draws and orders of the row-column searches. Resolvable: plots of
    // one replicate, drawn replicate, row 1, column 1, then the partner, the
    // cursor walking (replicate, row 1, column 1, row 2, column 2); Plain:
    // row 1 and column 1, then the partner, column 2 walking fastest;
    // Factorial: as Plain, row 2 walking fastest. `designGiven`: both plots in
    // one column (second stage). `redrawColumn`: the partner's column is drawn
    // again with its row (Resolvable).
    enum class Walk { Generic, Resolvable, Plain, Factorial };
    void usePairs(Walk walk, int reps, int k, int s, bool designGiven, bool redrawColumn);
    bool drawPair(int& p1, int& p2) override;
    bool nextPair(int& p1, int& p2) override;
    void stepPairCursor();
    void buildLayout(int v, int R, int k, int s, int reps);
    void startFromStored();
    void columnMoves();
    // The long-column and long-row cells of every plot ((rep * k + row) * s + col) and
    // their least sums of squared counts, for the Latinization the record asks.
    struct LatinCells {
        std::vector<int> cellOfPlot;
        int cells = 0;
        double minimum = 0, weight = 0;
    };
    std::vector<LatinCells> latinCells(int v, int k, int s, int r) const;
    void addLatin(int v, int k, int s, int r);
    bool takesEarlierDesign() override;
    void store() override;
    LayoutCells cells_;
    kernel::IntMatrix start_;     // the one-stage search's drawn start
    DesignArray drawnReplicates_; // the one-stage resolvable search's drawn start
    double bounds_[3] = {1, 1, 1};
    double bestRc_ = 0, bestWeighted_ = 0;
    double weights_[3] = {0, 0, 1}; // rows, columns, row-column

private:
    int plotAt(int rep, int row, int col) const { return (rep * rows_ + row) * cols_ + col; }
    Walk walk_ = Walk::Generic;
    bool designGiven_ = false, redrawColumn_ = false;
    int reps_ = 0, rows_ = 0, cols_ = 0;
    int rep_ = 0, row1_ = 0, col1_ = 0, row2_ = 0, col2_ = 0;
};

class ResolvableRowColumnGenerator : public RowColumnGenerator {
public:
    using RowColumnGenerator::RowColumnGenerator;
    void run() override;
};

class RowColumnFactorialGenerator : public RowColumnGenerator {
public:
    using RowColumnGenerator::RowColumnGenerator;
    void run() override;
    void record(double objective) override;
};

class ResolvableRowColumnFactorialGenerator : public RowColumnFactorialGenerator {
public:
    using RowColumnFactorialGenerator::RowColumnFactorialGenerator;
    void run() override;
};

// Weight matrix of the neighbour model along n plots (0 LV, 1 integer,
// 2 second differences, 3 EV with the decay factor); zero for other types.
kernel::Matrix spatialWeights(int type, int n, double decay);

// Rearranges the plots within each block of the stored resolvable block
// design for the spatial neighbour model.
class SpatialBlockStage : public GeneralBlockGenerator {
public:
    using GeneralBlockGenerator::GeneralBlockGenerator;
    void run() override;
    void record(double objective) override;
};

// Permutes whole rows or columns of the stored resolvable row-column design
// for the two-dimensional neighbour model.
class SpatialRowColumnStage : public RowColumnGenerator {
public:
    using RowColumnGenerator::RowColumnGenerator;
    void run() override;
    void record(double objective) override;
    void resetCursor(bool descent) override;
    bool propose(bool systematic, double& objective) override;
    void accept() override;
    void reject() override;

protected:
    void repairStart() override;

private:
    bool choose(bool systematic);
    std::vector<std::pair<int, int>> pending_;
    kernel::Matrix saved_;
    double savedTrace_ = 0;
    bool applied_ = false;
    int dir_ = 0, unit_ = 0, q_ = 0, q2_ = 1;
    int k_ = 0, s_ = 0, r_ = 0;
    std::vector<std::vector<int>> rowUnits_, colUnits_; // replicates of each unit
    int trow_ = 1, tcol_ = 1;
    bool latRows_ = false, latCols_ = false;
};

// Non-resolvable cyclic block designs from initial blocks (or the dual's).
class CyclicGenerator : public Generator, public kernel::SearchProblem {
public:
    using Generator::Generator;
    void run() override;
    bool keepUnscored() override;
    void resetCursor(bool descent) override;
    bool propose(bool systematic, double& objective) override;
    void accept() override;
    void reject() override;
    void record(double objective) override;

    // Canonical-efficiency form of the average efficiency factor of a cyclic
    // design with concurrences lambda(d); 0 when disconnected.
    static double cyclicEfficiency(int v, int k, int r, const std::vector<int>& lambda);

private:
    struct Initial {
        int size = 0, period = 0;
        std::vector<int> base, spare;
        std::vector<int> lambda;
    };
    void differences(Initial& b) const;
    double deviation();
    void develop();
    bool nextMove(bool systematic);
    void exchange();

    int v_ = 0, k_ = 0, r_ = 0, v0_ = 0;
    bool dual_ = false;
    int target_ = 0;
    std::vector<Initial> blocks_;
    std::vector<int> movable_, lambda_;
    double bound_ = 1, bestEfficiency_ = 0, S_ = 0;
    int mb_ = 0, mx_ = 0, my_ = 0;
    bool moved_ = false;
};

// Resolvable factorial block designs by the alpha method: the levels of
// every factor are split into a between-block part (the group H of s
// elements) and a within-block part (k positions); each replicate develops
// one column of a generating array over H. The information matrix is
// H-invariant, so every effect efficiency comes from one small k x k
// Hermitian matrix per character of H; no v x v matrix is formed.
class AlphaFactorialGenerator final : public Generator, private kernel::SearchProblem {
public:
    using Generator::Generator;
    void run() override;

    // Empty when the factor levels can be split over s blocks and k plots
    // (and, Latinized by column groups, the groups fit).
    static std::string checkRecord(const TDesignStruct& p);

private:
    struct Move {
        int j = -1, i = 0, i2 = -1; // i2 >= 0: exchange with column i2 of row j
        int oldValue = 0, newValue = 0;
    };

    void setUp();
    void startArray();
    void applyMove(const Move& m, bool forward);
    void updateDifferences(int j, int i, int oldValue, int newValue);
    bool evaluate(std::vector<double>& E) const; // by subset
    double weighted(const std::vector<double>& E) const;
    bool nextMove(bool systematic, Move& m);
    bool spareAllowed(int j, int a, int b) const;
    void recordDesign(double f, const std::vector<double>& E);
    void writeDesign();
    bool latinReached() const;
    bool rowLatin(int j) const; // row j spreads its treatments over the long columns as evenly as can be
    bool latinStartRow(int j, const std::vector<int>& seq, long long evenTarget);
    int treatment(int block, int pos, int element) const;
    bool connectStart(long long moves);
    // The factor orders and level splits to try, Latinized: the method's own first,
    // then those whose contiguous blocks form a coset of H, then the others.
    struct Split {
        std::vector<int> order, g;
    };
    std::vector<Split> candidateSplits() const;

    // kernel::SearchProblem
    void resetCursor(bool descent) override;
    bool propose(bool systematic, double& objective) override;
    void accept() override;
    void reject() override;
    void record(double objective) override { recordDesign(objective, pendingE_); }

    int v_ = 0, k_ = 0, s_ = 0, r_ = 0, d_ = 1, c_ = 0, F_ = 0, J_ = 1;
    bool latin_ = false;
    std::vector<int> order_;                   // working factor f is the caller's factor order_[f]
    Split split_;                              // the order and block parts to use (empty: the method's own)
    std::vector<int> L_, g_, m_;               // working order
    std::vector<std::vector<int>> G_;          // [position][column]
    std::vector<std::vector<int>> T_;          // [j][j' * s + x]
    std::vector<std::vector<int>> groupCount_; // [row][group of d elements]
    std::vector<std::vector<int>> comp_;       // [element][factor] group component
    std::vector<std::vector<int>> sub_;        // [a][b]: element a - b
    std::vector<std::vector<int>> add_;        // [a][b]: element a + b
    std::vector<int> repGroup_;                // long column group of every replicate
    long long rowLatinMinimum_ = 0;            // least sum of squared long-column counts of one row
    mutable std::vector<int> latinCount_;      // [group][t-group][element], scratch of rowLatin
    std::vector<std::vector<double>> cos_, sin_;
    std::vector<int> subsetMask_, subsetSize_;
    std::vector<double> df_, cS_, weight_;
    std::vector<std::vector<std::vector<double>>> Q_; // [character - 1][subset] k x k, row-major
    std::vector<int> callerEffect_;                   // subset of every reported effect
    long long N_ = 0, L_moves_ = 0;
    double boundSum_ = 0, best_ = 999999.0;
    Move pending_;
    std::vector<double> pendingE_, currentE_;
    int cj_ = 0, ci_ = 0, cx_ = 0; // systematic cursor: position, column, value or partner
};

} // namespace lattix
