/* LattixDesign: the one export of the design library (liblattix.so).
 *
 * Plain C so that any caller can bind it. The records are laid out byte for
 * byte as the calling program declares them: 32-bit little-endian integers,
 * IEEE doubles, natural alignment. The library checks the layout at compile
 * time. */
#ifndef LATTIX_LATTIXDESIGN_H
#define LATTIX_LATTIXDESIGN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#define LATTIX_EXPORT __declspec(dllexport)
#else
#define LATTIX_EXPORT __attribute__((visibility("default")))
#endif

enum {
    LATTIX_MAXF = 100,
    LATTIX_MAXG = 100,
    LATTIX_MAXL = 100,
    LATTIX_MAXFILE = 200,
    LATTIX_MAXCONCUR = 200,
    LATTIX_MAXEFF = 50,
    LATTIX_MAXS = 500,
    LATTIX_CYCLIC = 1,
    LATTIX_ALPHA = 2,
    LATTIX_OTHER = 3,
    LATTIX_BLOCK = 1,
    LATTIX_ROWCOL = 0,
    LATTIX_YES = 1,
    LATTIX_NO = 0,
    LATTIX_LV_WEIGHTS = 0,
    LATTIX_INTEGER_WEIGHTS = 1,
    LATTIX_MODIFIED_WEIGHTS = 2,
    LATTIX_EV_WEIGHTS = 3,
    LattixDesignMessageSize = 200
};

typedef struct TDesignStruct {
    char DesignLogFile[LATTIX_MAXFILE];
    int32_t DesignType;
    int32_t Resolvable;
    int32_t NumberTreatments;
    int32_t BlockSize;
    int32_t BlocksPerReplicate;
    int32_t Replicates;
    int32_t Replications;
    int32_t Contiguous_by_columns;
    int32_t Contiguous_by_rows;
    int32_t NumberOfContiguousColumns;
    int32_t NumberOfContiguousRows;
    int32_t NumberOfLongColumnGroups;
    int32_t LongColumnGroupSizes[LATTIX_MAXG];
    int32_t Nested;
    int32_t NumberOfNestedGroups;
    int32_t NestedGroupSizes[LATTIX_MAXG];
    int32_t Factorial;
    int32_t NumberOfFactors;
    int32_t FactorLevels[LATTIX_MAXF];
    int32_t Spatial;
    int32_t SpatialType;
    double SpatialDecayFactor;
    int32_t SpatSolMethod;
    int32_t SolutionMethod;
    int32_t TwoStage;
    int32_t SeedNumber;
    int32_t ShowProgress;
    int32_t Padding1; /* not read */
    double Stage1Time;
    double Stage2Time;
    double SpatialTime;
    int32_t RandomisedDesign;
    int32_t NumberOfRandomisations;
    int32_t LevelsFileUsed;
    char DesignLevelsInputFile[LATTIX_MAXFILE];
    int32_t Padding2; /* not read */
} TDesignStruct;

typedef struct TDesignResults {
    double FactorialEffiency[LATTIX_MAXEFF];
    double UpperBoundForFactorialEfficiency[LATTIX_MAXEFF];
    int32_t DesignConcurrencies[2][LATTIX_MAXCONCUR];
    double Efficiency[4];
    double UpperBoundForEfficiency[4];
    double InformationMatrixTraceSquare[4];
} TDesignResults;

typedef TDesignResults* pTDesignResults;

/* design[randomization][replicate][plot][block] points at a label buffer of at
 * least 4 * NumberOfFactors + 2 bytes, owned by the caller. */
typedef char***** TDesign;

/* Returns 1 when a design was made, 0 otherwise; the message buffer (200
 * bytes) always receives a NUL-terminated text. Never ends the process. */
LATTIX_EXPORT int32_t LattixDesign(TDesignStruct DesignParameters, TDesign design, pTDesignResults DesignResults,
                                   char* LattixDesignMessage);

typedef int32_t (*TLattixDesign)(TDesignStruct, TDesign, pTDesignResults, char*);

#ifdef __cplusplus
}
#endif

#endif
