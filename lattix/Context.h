#pragma once
// State of one call of the export. Everything a run shares between its
// stages, the listing and the hand-over lives here, so calls never see each
// other's leftovers.
#include "Clock.h"
#include "Random.h"
#include "lattix/LattixDesign.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace lattix {

// A run that cannot go on: the call returns 0 with this message.
class Failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr double kTolerance = 1e-7;
inline constexpr char kOutOfMemory[] = "Not enough memory to run this design";
inline constexpr char kNoDesign[] = "No design generated...Check design parameters\n";
inline constexpr char kOptimumFound[] = "Optimum found";
inline constexpr char kAnnealingExceeded[] = "Simulated annealing level exceeded. Contact supplier\n";
inline constexpr char kTimeUp[] = "The time limit ran out before a design was found\n";
inline constexpr char kNothingToImprove[] =
    "The spatial stage has nothing to improve: under its weights every order of the plots is equally good\n";
inline constexpr char kUnscored[] =
    "The time limit ran out before the design was scored: its efficiency is not known\n";

// Integers [replicate][plot][block], zero-filled.
class DesignArray {
public:
    DesignArray() = default;
    DesignArray(int reps, int plots, int blocks)
        : reps_(reps), plots_(plots), blocks_(blocks), data_(static_cast<size_t>(reps) * plots * blocks, 0)
    {
    }
    int& at(int rep, int plot, int block)
    {
        return data_[(static_cast<size_t>(rep) * plots_ + plot) * blocks_ + block];
    }
    int at(int rep, int plot, int block) const
    {
        return data_[(static_cast<size_t>(rep) * plots_ + plot) * blocks_ + block];
    }
    int reps() const { return reps_; }
    int plots() const { return plots_; }
    int blocks() const { return blocks_; }
    bool empty() const { return data_.empty(); }

private:
    int reps_ = 0, plots_ = 0, blocks_ = 0;
    std::vector<int> data_;
};

struct Tuning {
    double rowWeight = 0.1;
    double columnWeight = 0.1;
    double rowColumnWeight = 1.0;
    double nestedWeight = 10.0;
    double latinColumnWeight = 0.5;
    double latinRowWeight = 0.5;
    double mainEffectWeight = 1.0;
    double interactionWeight = 0.25;
};

// Treatment pairs by how often they meet in the lines of one blocking (table 0 rows,
// table 1 blocks or columns), counted in full: the results record holds 32-bit counts
// of the values 0 to 199, its last entry gathering 199 and more.
struct PairCounts {
    std::array<long long, LATTIX_MAXCONCUR> count{}; // count[199] holds 199 and more
    long long beyond = 0;                            // of count[199]: pairs meeting 200 times or more
    int largest = -1;                                // the largest concurrence met
};

// Bits of the efficiency entries the time left unscored (Efficiency index i: bit i).
inline constexpr unsigned kUnscoredFactorial = 1u << 4;

struct RunContext {
    explicit RunContext(const Clock& c, std::FILE* progressOut = stdout) : clock(c), progress(progressOut) {}

    const Clock& clock;
    std::FILE* progress;      // progress lines (ShowProgress); may be null
    uint64_t memoryLimit = 0; // bytes a call may hold; 0: what the machine and the process allow
    Random rng;

    std::string message; // the library message
    TDesignResults results{};
    DesignArray design;
    int workingTreatments = 0;
    bool padded = false;
    bool cutDesign = false;
    int concurrenceRows = 0;
    PairCounts pairs[2];
    unsigned unscored = 0; // efficiency entries of the handed-over design that are not known
    int longRowGroupCount = 0;
    std::array<int, LATTIX_MAXG> longRowGroupSizes{};
    Tuning tuning;
    std::array<std::string, LATTIX_MAXEFF> effectLabels{};
    int effectCount = 0;
    bool cyclicListing = false;            // set only by the cyclic generator of this call
    long long interactionBoundsFormed = 0; // each a small linear program for row-column designs
};

// min(100, max(r(b-1) div (v-1), r(k-1) div (v-1)) + 50); v >= 2 is checked up front.
int concurrenceTableLength(const TDesignStruct& p);

} // namespace lattix
