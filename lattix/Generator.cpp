#include "Generator.h"

#include "Kernel.h"

namespace lattix {

namespace {
// Work between two clock readings of a long loop: a few milliseconds, so that a
// stage of any size ends within a small margin of its limit, and more than a
// small design does between the search's own readings.
constexpr uint64_t kWorkPerReading = uint64_t(1) << 22;
thread_local Generator* pacedStage = nullptr;
} // namespace

Generator::Generator(RunContext& ctx, const TDesignStruct& record, double stageMinutes)
    : Parameters(record), StageMinutes(stageMinutes), ctx_(ctx)
{
}

void Generator::startStage()
{
    Running = 1;
    StartTime = ctx_.clock.seconds();
    Optimum = 0;
    DesignStored = 0;
    ctx_.message.clear();
}

int Generator::updateRunning()
{
    workSinceReading_ = 0;
    Running = (StageMinutes * 60 > elapsedSeconds()) && !Optimum ? 1 : 0;
    return Running;
}

double Generator::elapsedSeconds() const
{
    return ctx_.clock.seconds() - StartTime;
}

void Generator::pace(uint64_t work)
{
    workSinceReading_ += work;
    if (workSinceReading_ < kWorkPerReading) return;
    workSinceReading_ = 0;
    if (timeIsUp()) {
        Running = 0;
        throw StageTimeUp{};
    }
}

StagePacing::StagePacing(Generator& gen) : previous_(pacedStage)
{
    pacedStage = &gen;
}

StagePacing::~StagePacing()
{
    pacedStage = previous_;
}

void kernel::pace(uint64_t work)
{
    if (pacedStage) pacedStage->pace(work);
}

void Generator::printProgress(double a, double b) const
{
    kernel::progressLine(ctx_, Parameters, a, b, static_cast<long>(elapsedSeconds()));
}

void normaliseRecord(TDesignStruct& p)
{
    if (p.Resolvable)
        p.Replications = p.Replicates;
    else
        p.Replicates = 1;
    // Long column groups given in full make the long row groups (and keep the
    // replicates of a group together) even when the columns are not Latinized.
    if (p.Contiguous_by_columns == 0 && p.NumberOfLongColumnGroups < 2) {
        p.NumberOfLongColumnGroups = 1;
        p.LongColumnGroupSizes[0] = p.Replicates;
    }
    if (p.Factorial == 0) p.FactorLevels[0] = p.NumberTreatments;
    // Without nesting the treatments form one group, whatever groups the record names.
    if (p.Nested == 0) {
        p.NumberOfNestedGroups = 1;
        p.NestedGroupSizes[0] = p.NumberTreatments;
    }
}

void prepareDesignStore(RunContext& ctx, TDesignStruct& p)
{
    const int callerReps = p.Replicates;
    normaliseRecord(p);
    ctx.workingTreatments = p.NumberTreatments;
    int blocks = p.BlocksPerReplicate;
    if (p.NumberTreatments % p.BlockSize != 0 && p.Resolvable) {
        ctx.padded = true;
        ctx.workingTreatments = p.BlockSize * (p.NumberTreatments / p.BlockSize + 1);
        blocks = ctx.workingTreatments / p.BlockSize;
    } else {
        ctx.padded = false;
    }
    ctx.design = DesignArray(callerReps, p.BlockSize, blocks);
}

} // namespace lattix
