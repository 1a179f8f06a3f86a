#pragma once
// The exchange search the general-search generators share: a plot layout
// whose information matrix is C = R I - sum of weighted plot pairs, the exact
// inverse carried through two-plot exchanges by a rank-two update, the
// concurrence sums of squares of the row-column searches, penalty count
// tables, and one descent and annealing driver for all of them.
#include "Generator.h"
#include "Kernel.h"

#include <array>
#include <vector>

namespace lattix::kernel {

struct Neighbour {
    int plot;
    double weight;
    int part; // 0 rows (or the only blocking), 1 columns
};

// Plots with their treatments and the weights that tie them. A plot with
// treatment -1 (a padding cell) takes part in nothing.
struct PlotLayout {
    int v = 0;
    double R = 0;      // diagonal of C
    double extraJ = 0; // C gains extraJ on every entry (row-column designs)
    std::vector<int> treat;
    std::vector<std::array<double, 2>> self; // weight of a plot with itself, by part
    std::vector<std::vector<Neighbour>> nbr;

    int plots() const { return static_cast<int>(treat.size()); }
    void resize(int n)
    {
        treat.assign(n, -1);
        self.assign(n, {0.0, 0.0});
        nbr.assign(n, {});
    }
    void link(int a, int b, double w, int part = 0)
    {
        pace(16); // two entries, with their share of the lists' growth
        nbr[a].push_back({b, w, part});
        nbr[b].push_back({a, w, part});
    }
    // C + J restricted to the parts in `mask` (bit 0 rows, bit 1 columns).
    Matrix informationPlusJ(int mask = 3, double extra = -1) const;
    // z of the exchange of the treatments of plots p1 and p2 (the change of C
    // is u0 z' + z u0', u0 = e_a - e_b), split by part; `touched` lists its
    // non-zero treatments.
    void exchangeVector(int p1, int p2, std::vector<double>& z0, std::vector<double>& z1, std::vector<int>& touched,
                        std::vector<char>& mark) const;
};

// Average efficiency factor (v-1) / (R (trace((C+J)^-1) - 1/v)); 0 when singular.
double layoutEfficiency(const PlotLayout& layout, int mask = 3, double extra = -1);

// The exact inverse G = (C + J)^-1 and, for factorial searches, the traces of
// the effect projectors with it.
class InverseTracker {
public:
    int v = 0;
    double R = 0;
    Matrix G;
    double trace = 0;
    std::vector<Matrix> proj;
    std::vector<double> projTrace, projG; // trace(P_e), trace(P_e G)
    std::vector<int> searched;            // effects whose projG the search follows

    // Forms and inverts C + J; false when singular.
    bool init(const PlotLayout& layout);
    // Candidate inverse of one exchange; false when refused (the change is
    // nil or the 2 x 2 core is within `guard` of singular).
    bool candidate(const PlotLayout& layout, int p1, int p2, double guard);
    void accept(); // G := candidate
    double newTrace = 0;
    std::vector<double> newProjG;
    double efficiencyOf(double tr) const { return (v - 1.0) / (R * (tr - 1.0 / v)); }
    double effectEfficiency(int e, double pg) const { return pg > 0 ? projTrace[e] / (R * pg) : 0.0; }
    void refreshProjections();

private:
    std::vector<double> z0_, z1_, gz_, gu_, y0_, y1_, tmp_;
    std::vector<int> touched_;
    std::vector<char> mark_;
    double sInv_[2][2] = {};
};

// Concurrence matrices of the two blocking parts (rows: weight 1/c, columns:
// weight 1/k as laid out) with their sums of squares.
class ConcurrenceTracker {
public:
    int v = 0;
    Matrix M[2];
    double S[2] = {0, 0}, Src = 0, Trc = 0;
    void init(const PlotLayout& layout);
    void candidate(const PlotLayout& layout, int p1, int p2);
    void accept(const PlotLayout& layout, int p1, int p2);
    double newS[2] = {0, 0}, newSrc = 0, newTrc = 0;

private:
    std::vector<double> z0_, z1_;
    std::vector<int> touched_;
    std::vector<char> mark_;
};

// Counts of treatment classes in cells (long columns, blocks, rows, ...):
// measure = weight-free sum of squared counts.
struct CountTable {
    double weight = 0;
    bool latin = false;  // must reach `minimum` for a design to be recorded
    bool nested = false; // a design is optimal only while `measure` is at `leastMeasure()`
    double minimum = 0;
    std::vector<int> cellOfPlot; // -1: not counted
    std::vector<int> classOfTreat;
    // Dual form (a layout of blocks over treatment cells): the plot fixes
    // the class and the value it holds fixes the cell.
    bool dual = false;
    std::vector<int> classOfPlot, cellOfValue;
    IntMatrix count; // [cell][class]
    double measure = 0;

    int cellOf(const PlotLayout& layout, int p) const { return dual ? cellOfValue[layout.treat[p]] : cellOfPlot[p]; }
    int classOf(const PlotLayout& layout, int p) const { return dual ? classOfPlot[p] : classOfTreat[layout.treat[p]]; }

    void init(const PlotLayout& layout, int cells, int classes);
    // The smallest measure the counts could have: every class spread as evenly as
    // it can over the cells (an exchange keeps each class's total).
    double leastMeasure() const;
    double gain(const PlotLayout& layout, int p1, int p2) const;
    void apply(const PlotLayout& layout, int p1, int p2);
};

// Smallest sum of squared counts of v treatments over the long blocks of
// `lines` lines of `perLine` plots, t-groups of `tg` lines, in groups of
// replicates with the given sizes (every treatment once per replicate).
double latinMinimum(int v, int perLine, int lines, int tg, const std::vector<int>& groupSizes);

// Nested group of every treatment; groups are consecutive runs of numbers.
std::vector<int> nestedGroupOfTreatments(int v, const int* sizes, int groups);

// Per replicate: its long column group and its place in that group;
// replicates are numbered consecutively through the groups.
struct ReplicateGroups {
    std::vector<int> group, place;
};
ReplicateGroups replicateGroups(int reps, const int* sizes, int groups);

// Long-column cell of every plot of a [rep][pos][block] layout: (long column
// group) x (t-group of `tc` contiguous blocks), numbered group * tgroups + t.
void blockDesignPlotMaps(int k, int s, int reps, int tc, const ReplicateGroups& rg, const std::vector<int>& plotIndex,
                         std::vector<int>& cellOfPlot, int& cells);

struct SearchSettings {
    long long systematic = 1;      // candidates of one systematic pass
    long long passLength = 1;      // random candidates of one annealing pass
    bool inclusive = true;         // a pass makes passLength + 1 candidates (systematic + 1 in the sweep)
    bool readyPerPass = true;      // the level-ready mark is cleared by every pass, not only by a new round
    bool failedMovesCount = false; // a refused candidate counts towards the level-ready mark
    long long descentCap = 10000;
    double probability = 1e-7; // of giving back the smallest improvement
    double largestDefault = 10.0;
    double smallestDefault = 1e-4;
    int recordEvery = 1; // descent improvements between recordings
};

// Number of random draws after which a given one of n candidates has come
// up with probability 1 - q.
long long passLength(long long n, double q);

class SearchProblem {
public:
    virtual ~SearchProblem() = default;
    virtual void resetCursor(bool descent) = 0;
    // Chooses and evaluates the next candidate (random or systematic); false
    // when there is none or it is refused. The candidate is not yet made.
    virtual bool propose(bool systematic, double& objective) = 0;
    virtual void accept() = 0;
    // The objective after accept(), which may have re-evaluated it exactly.
    virtual double acceptedObjective(double proposed) const { return proposed; }
    virtual void reject() {}
    virtual bool recordable() const { return true; }
    // Records the current design when better; `objective` is the current one.
    virtual void record(double objective) = 0;
};

struct DescentResult {
    double objective = 0, largest = 0, smallest = 999999.0;
};
// Systematic descent: ends after `descentCap` candidates in a row without
// improvement or when the stage ends.
DescentResult descend(Generator& gen, SearchProblem& problem, double f, const SearchSettings& s);
// Seven-level annealing until the stage ends, the one schedule every search
// uses with its own constants (`probability`, `passLength` random moves a
// cycle, `systematic` moves a sweep). Ends the stage with a message when the
// levels run out; the best design stays stored.
void anneal(Generator& gen, RunContext& ctx, SearchProblem& problem, double f, double t0, double smallest,
            const SearchSettings& s);

} // namespace lattix::kernel
