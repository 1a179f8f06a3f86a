#pragma once
// Operations the generators share: concurrence counts, random starts, count
// tables and their swap gains, the inversions behind the efficiency factors,
// factorial contrasts and the annealing bookkeeping. Free functions on arrays
// the caller owns; nothing here keeps state.
#include "Context.h"

#include <vector>

namespace lattix::kernel {

using IntMatrix = std::vector<std::vector<int>>;
using Matrix = std::vector<std::vector<double>>;
using IntTable3 = std::vector<IntMatrix>;

IntMatrix intMatrix(int rows, int cols);
Matrix matrix(int rows, int cols);

// Concurrences within the blocks of design[block][position].
void blockConcurrences(int v, int blocks, int k, const IntMatrix& design, IntMatrix& out);
// Concurrences within the columns of design[row][column].
void columnConcurrences(int v, int rows, int cols, const IntMatrix& design, IntMatrix& out);
// Concurrences within the rows of design[row][column].
void rowConcurrences(int v, int rows, int cols, const IntMatrix& design, IntMatrix& out);
// Concurrences within the blocks of every replicate of a [rep][plot][block] array.
void replicateConcurrences(int v, int k, int s, int r, const DesignArray& design, IntMatrix& out);

void shuffle(Random& rng, int n, int* values);
void randomColumnFill(Random& rng, int v, int rows, int cols, IntMatrix& design);
void randomReplicateFill(Random& rng, int v, int k, int b, int reps, DesignArray& design);

// Group number of every cell; groups hold consecutive treatment numbers.
void groupOfTreatments(int rows, int cols, const IntMatrix& design, const int* sizes, int groups, IntMatrix& out);
double columnCountTable(int categories, int rows, int cols, const IntMatrix& cat, IntMatrix& table);
double rowCountTable(int categories, int rows, int cols, const IntMatrix& cat, IntMatrix& table);
// table[g][j][category] over the first a*w[j]*u[g] cells of cells[g][.][j].
double groupBlockCountTable(int groups, int slots, int categories, int a, const int* w, const int* u,
                            const IntTable3& cells, IntTable3& table);
double replicateColumnCountTable(int reps, int rows, int cols, int categories, const IntTable3& cells,
                                 IntTable3& table);
double replicateRowCountTable(int reps, int rows, int cols, int categories, const IntTable3& cells, IntTable3& table);

double swapGain2(int r1, int r2, int c1, int c2, const IntMatrix& t);
void swapUpdate2(int r1, int r2, int c1, int c2, IntMatrix& t);
double swapGain3(int g1, int m1, int g2, int m2, int c1, int c2, const IntTable3& t);
void swapUpdate3(int g1, int m1, int g2, int m2, int c1, int c2, IntTable3& t);

// One symmetric sweep step on the upper triangle of a.
void sweep(int n, Matrix& a, std::vector<double>& sign, int k, int& singular);
// Gauss-Jordan inverse with full pivoting, in place; 1 when singular.
int gaussJordanInverse(int n, Matrix& a);
double traceEfficiency(bool flag, int n, double a, const Matrix& m);
// G += [y0 y1] S^-1 [y0 y1]' on the upper triangle, mirrored: the inverse
// after a two-plot exchange (S^-1 the inverted 2 x 2 core of the exchange).
void rankTwoInverseUpdate(int v, const std::vector<double>& y0, const std::vector<double>& y1, const double sInv[2][2],
                          Matrix& g);
// out = P'Q, P[n][a], Q[n][b].
void transposeProduct(int n, int a, int b, const IntMatrix& p, const IntMatrix& q, IntMatrix& out);

// One projection matrix per effect: main effects, then two-factor interactions.
void effectContrasts(int interactions, int v, int factors, const int* sizes, std::vector<Matrix>& out);
void effectEfficiencies(int effects, const std::vector<Matrix>& proj, int v, double a, const Matrix& inverse,
                        double* out);

// Fills the concurrence tables of the results store and the call's pair counts,
// every pair of distinct treatments once: a pair meeting 199 times or more is
// counted in the record's last entry (the pair counts keep those of 200 and more apart).
void concurrenceHistogram(RunContext& ctx, int v, const IntMatrix* rows, const IntMatrix& blocks, bool blockDesign);

// Lines of a design (blocks, columns or rows) as one list of treatments and the
// start of each line; numbers outside 0..v-1 (padding) take part in nothing.
struct Lines {
    std::vector<int> items;
    std::vector<size_t> start{0};
    void add(int t) { items.push_back(t); }
    void close() { start.push_back(items.size()); }
};
// The same tables as concurrenceHistogram of the concurrence matrices of the
// lines, counted treatment by treatment in memory of the design's size.
void lineConcurrenceHistogram(RunContext& ctx, int v, const Lines* rows, const Lines& blocks, bool blockDesign);

// Whether the treatments 0..v-1 of a [rep][plot][block] design all reach one another
// through the blocks they share (and, with `rows`, the rows of each replicate):
// exact for a block design; for a row-column design a condition of its connectedness.
// Numbers outside 0..v-1 (padding) take part in nothing; a missing treatment fails.
bool linesConnect(const DesignArray& design, int v, bool rows);

// Sum of the squared multiplicities of the (cell, class) pairs of `held` (sorted in place).
double squaredCounts(std::vector<std::pair<int, int>>& held);

// Least sum of squared counts of v classes, each as often in every group of cells,
// over cells holding the given numbers of items (counted by group: cells of one
// group together hold every class equally often): each cell's items spread as
// evenly as they can, which whole classes can always follow.
double spreadMinimum(int v, const std::vector<long long>& cellSizes);

double coolingRatio(int levels, double a, double b, double x);

// The seven-level annealing schedule of a generator.
struct Annealing {
    static constexpr int kLevels = 7;
    double levelTemperature[kLevels] = {};
    double levelBest[kLevels] = {};
    double savedTemperature[kLevels] = {};
    int savedCount[kLevels] = {};
    int level = 0;
    double temperatureInForce = 0;

    void init(double t0, double ratio);
    void resetBest();
    // Moves up a level; false (nothing changed) when no level is left.
    bool raise(double objective, int& count, double& temperature, double& factor, double g, double ratio,
               int& passCounter, int passBound);
    void lower(double& temperature, double& factor, double g, int& count);
};

void progressLine(const RunContext& ctx, const TDesignStruct& p, double a, double b, long seconds);

} // namespace lattix::kernel
