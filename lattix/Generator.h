#pragma once
// The frame every generator shares: a copy of the caller's record and the
// run state of one stage. Generators are classes on the shared kernel; the
// dispatch makes one object per stage.
#include "Context.h"

#include <cstdint>

namespace lattix {

class Generator {
public:
    Generator(RunContext& ctx, const TDesignStruct& record, double stageMinutes);
    virtual ~Generator() = default;
    Generator(const Generator&) = delete;
    Generator& operator=(const Generator&) = delete;

    // Searches until the time limit or the optimum; stores designs into the
    // context's design array as it finds better ones.
    virtual void run() = 0;

    TDesignStruct Parameters;
    int Optimum = 0;
    int DesignStored = 0;
    double StartTime = 0;
    double StageMinutes = 0;
    int Running = 0;

    void startStage();
    // Recomputes Running: seconds elapsed below the limit, no optimum.
    int updateRunning();
    double elapsedSeconds() const;
    bool timeIsUp() const { return !(StageMinutes * 60 > elapsedSeconds()); }
    void printProgress(double a, double b) const;
    // The stage's time ran out before any design was scored: stores the design
    // in hand, if there is one, so that the time limit ends the stage with a
    // design rather than none. True when it stored one.
    virtual bool keepUnscored() { return false; }
    // The stage's time ran out before it stored a design, and an earlier stage left
    // one: true when that design is what this stage makes (Latinized as asked), so
    // that it can stand unscored; else false, with the reason in the message.
    virtual bool takesEarlierDesign() { return true; }
    // Counts work done in a long loop; reads the clock once enough has piled up
    // since the last reading, and throws StageTimeUp when the stage's time is over.
    void pace(uint64_t work);

protected:
    RunContext& ctx_;

private:
    uint64_t workSinceReading_ = 0;
};

// The stage's time ran out inside a long loop (set-up, inversion, a pass):
// the stage ends with the design it stored, if any.
struct StageTimeUp {};

// Makes `gen` the stage that kernel::pace charges while it lives.
class StagePacing {
public:
    explicit StagePacing(Generator& gen);
    ~StagePacing();
    StagePacing(const StagePacing&) = delete;
    StagePacing& operator=(const StagePacing&) = delete;

private:
    Generator* previous_;
};

namespace kernel {
// Work units (about one arithmetic operation each) done by a long loop of the
// running stage; nothing outside a stage.
void pace(uint64_t work);
} // namespace kernel

// The record as the generators, checks and listing read it: the replicate
// and replication counts reconciled, and the default first entries of the
// long column groups, factor levels and nested groups filled in.
void normaliseRecord(TDesignStruct& p);

// Normalises the record copy of a call's first stage and allocates the design array.
void prepareDesignStore(RunContext& ctx, TDesignStruct& p);

} // namespace lattix
