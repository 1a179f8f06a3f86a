#pragma once
// One call of the export: checks the record, runs the stages the record
// selects under their time limits, and hands the design over.
#include "Context.h"

#include <string>

namespace lattix {

enum class GeneratorKind {
    None,
    Alpha,
    AlphaFactorial,
    ResolvableBlock,
    ResolvableBlockFactorial,
    PaddedResolvableBlock,
    GeneralBlock,
    BlockFactorial,
    Cyclic,
    RowColumn,
    RowColumnFactorial,
    ResolvableRowColumn,
    ResolvableRowColumnFactorial,
    SpatialBlock,
    SpatialRowColumn,
};

const char* generatorName(GeneratorKind kind);

// The stages a record selects, in order (empty: no generator for it).
struct StagePlan {
    GeneratorKind stages[3] = {GeneratorKind::None, GeneratorKind::None, GeneratorKind::None};
    int count = 0;
};
StagePlan planStages(const TDesignStruct& p);

// Empty when the record can be run, else the message for the caller.
std::string checkRecord(const TDesignStruct& p);

// Runs one call; returns 1 when a design was made. Never throws.
int runDesign(RunContext& ctx, const TDesignStruct& record, TDesign design, TDesignResults* results, char* message);

// Writes what an exception escaping a call means into the caller's message
// buffer (when there is one), without allocating. Call from a catch block.
void describeCurrentException(char* message) noexcept;

} // namespace lattix
