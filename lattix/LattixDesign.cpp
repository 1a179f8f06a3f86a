// The C export: a thin shim over the run control. Each call gets its own
// context, so nothing carries over from one call to the next.
#include "lattix/LattixDesign.h"

#include "Clock.h"
#include "Context.h"
#include "RunControl.h"

#include <cstddef>

// These assertions fix the size and every listed field offset of the parameter record that crosses
// the C boundary. A caller built against the same header expects each field at exactly these
// bytes, so a change to a field's type or order stops the build here instead of shifting data
// under the caller.
static_assert(sizeof(TDesignStruct) == 1744);
static_assert(offsetof(TDesignStruct, DesignType) == 200);
static_assert(offsetof(TDesignStruct, NumberTreatments) == 208);
static_assert(offsetof(TDesignStruct, Contiguous_by_columns) == 228);
static_assert(offsetof(TDesignStruct, NumberOfLongColumnGroups) == 244);
static_assert(offsetof(TDesignStruct, LongColumnGroupSizes) == 248);
static_assert(offsetof(TDesignStruct, Nested) == 648);
static_assert(offsetof(TDesignStruct, NestedGroupSizes) == 656);
static_assert(offsetof(TDesignStruct, Factorial) == 1056);
static_assert(offsetof(TDesignStruct, FactorLevels) == 1064);
static_assert(offsetof(TDesignStruct, Spatial) == 1464);
static_assert(offsetof(TDesignStruct, SpatialDecayFactor) == 1472);
static_assert(offsetof(TDesignStruct, SpatSolMethod) == 1480);
static_assert(offsetof(TDesignStruct, SolutionMethod) == 1484);
static_assert(offsetof(TDesignStruct, SeedNumber) == 1492);
static_assert(offsetof(TDesignStruct, ShowProgress) == 1496);
static_assert(offsetof(TDesignStruct, Stage1Time) == 1504);
static_assert(offsetof(TDesignStruct, Stage2Time) == 1512);
static_assert(offsetof(TDesignStruct, SpatialTime) == 1520);
static_assert(offsetof(TDesignStruct, RandomisedDesign) == 1528);
static_assert(offsetof(TDesignStruct, NumberOfRandomisations) == 1532);
static_assert(offsetof(TDesignStruct, LevelsFileUsed) == 1536);
static_assert(offsetof(TDesignStruct, DesignLevelsInputFile) == 1540);
// The results record is pinned the same way, since the caller reads efficiencies, bounds and
// concurrence tables from these offsets.
static_assert(sizeof(TDesignResults) == 2496);
static_assert(offsetof(TDesignResults, UpperBoundForFactorialEfficiency) == 400);
static_assert(offsetof(TDesignResults, DesignConcurrencies) == 800);
static_assert(offsetof(TDesignResults, Efficiency) == 2400);
static_assert(offsetof(TDesignResults, UpperBoundForEfficiency) == 2432);
static_assert(offsetof(TDesignResults, InformationMatrixTraceSquare) == 2464);

// The parameter record comes by value, so nothing done to it during the run reaches the caller's
// copy.
extern "C" LATTIX_EXPORT int32_t LattixDesign(TDesignStruct DesignParameters, TDesign design,
                                              pTDesignResults DesignResults, char* LattixDesignMessage)
{
    try {
        // Each call builds its own system clock and a context that writes to standard output.
        lattix::SystemClock clock;
        lattix::RunContext ctx(clock, stdout);
        return lattix::runDesign(ctx, DesignParameters, design, DesignResults, LattixDesignMessage);
    } catch (...) {
        // Any exception escaping the run is turned into text in the caller's message buffer, and 0
        // is returned, so no C++ exception crosses the C boundary.
        lattix::describeCurrentException(LattixDesignMessage);
        return 0;
    }
}
