#pragma once
// Resolvable block designs of the alpha type, Latinized or not. The search
// runs over a small table of alpha values whose rows develop cyclically into
// the replicates; a table is scored exactly through the Fourier split of the
// block concurrences into one small Hermitian matrix per character.
#include "Exchange.h"
#include "Generator.h"
#include "Kernel.h"

#include <complex>
#include <vector>

namespace lattix {

class AlphaGenerator final : public Generator, private kernel::SearchProblem {
public:
    using Generator::Generator;
    void run() override;

    // Raised by the run: sizes the alpha method cannot work with, or an empty
    // text when the record fits.
    static std::string checkRecord(const TDesignStruct& p, int workingTreatments);
    bool keepUnscored() override;

private:
    using cd = std::complex<double>;

    struct Move {
        enum Kind { None, Change, Swap, Spare } kind = None;
        int group = 0, row = 0, partner = 0, pos = 0;
        int oldValue = 0, newValue = 0; // Change only
    };
    struct FrequencyWork {
        bool changed = false;
        std::vector<cd> y0, y1; // G g and G d
        cd kinv[2][2];
    };

    void generate();
    void randomAlphaArray();
    bool evaluateAll(double& h);
    bool evaluateMove(const Move& m, double& h);
    // Takes the move's stored-inverse updates and its objective h.
    void acceptUpdate(double h);
    double descend(double h);
    // The annealing's candidates (kernel::SearchProblem).
    void resetCursor(bool descent) override;
    bool propose(bool systematic, double& objective) override;
    void accept() override;
    double acceptedObjective(double) const override { return h_; }
    void reject() override;
    void record(double h) override { recordIfBetter(efficiency(h)); }
    Move nextMove(bool sweep);
    void startSweep();
    void makeMove(const Move& m);
    void undoMove(const Move& m);
    void afterAccept(const Move& m);
    void recordIfBetter(double e);
    void developDesign();
    double efficiency(double h) const;
    bool spareAllowedInDescent(int group, int pos, int a, int b) const;
    bool spareAllowedInAnneal(int group, int pos, int a, int b) const;

    int& value(int group, int row, int pos) { return table_[group][static_cast<size_t>(row) * k_ + pos]; }
    int value(int group, int row, int pos) const { return table_[group][static_cast<size_t>(row) * k_ + pos]; }
    int classOf(int a) const { return a / c_; }
    int globalRep(int group, int row) const { return repStart_[group] + row; }

    int v_ = 0, k_ = 0, s_ = 0, r_ = 0, c_ = 1, m_ = 1, n_ = 1;
    bool latin_ = false;
    bool drawn_ = false; // the table holds a whole start
    std::vector<int> g_, P_, repStart_;
    std::vector<std::vector<int>> table_;
    std::vector<std::vector<std::vector<int>>> classCount_; // [group][pos][class]
    std::vector<std::vector<cd>> chi_;                      // [frequency][value], visited frequencies only
    std::vector<int> freqs_;
    std::vector<double> weight_;
    std::vector<std::vector<cd>> inverse_; // per visited frequency, r x r
    std::vector<double> trace_;            // trace of each stored inverse
    std::vector<cd> zbuf_, dbuf_;
    std::vector<FrequencyWork> work_;
    double bound_ = 1.0;
    double bestEfficiency_ = 0.0;
    double largestGain_ = 0.0, smallestGain_ = 999999.0;
    long long N_ = 0, L_ = 0;
    int acceptedSinceRefresh_ = 0;
    double h_ = 0; // objective of the current table
    // Systematic move order of the annealing.
    int sweepGroup_ = 0, sweepRow_ = 0, sweepPartner_ = 0, sweepPos_ = 0, sweepValue_ = 0;
    Move pending_; // made in the table, not yet accepted
    double pendingH_ = 0;
};

} // namespace lattix
