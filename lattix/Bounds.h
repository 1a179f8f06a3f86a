#pragma once
// Upper bounds of the average efficiency factor. Each bound is the minimum of
// several candidates; a candidate that cannot be formed (a zero denominator,
// sizes outside its range) is left out, and with none left the bound is 1.
#include "Context.h"

namespace lattix::bounds {

double momentBound(int v, int k, int r);           // B0
double blockBound(int v, int k, int r);            // non-resolvable block design
double resolvableBound(int v, int k, int r);       // resolvable block design
double twoReplicateBound(int v, int k, int s);     // r = 2
double latinizedBound(int v, int k, int r, int d); // Latinized resolvable
double twoReplicateLatinizedBound(int v, int k, int s, int d);
double unequalReplicationBound(int v, int k, int r);
double rowColumnBound(int v, int k, int l, int r, int tc, int longGroups, bool resolvable, bool latCols, bool latRows);

struct LpResult {
    bool feasible = false;
    double value = 0;
};
// min sum (k i + l j)^2 x(i,j) over 0 <= i,j <= M with the three concurrence constraints.
LpResult concurrenceProgram(int v, int k, int l, int r, int M);
double concurrenceBound(int v, int k, int l, int r, int M);

// The entry every generator calls.
double upperBound(int v, int k, int r, bool resolvable, bool latCols, bool latRows, bool blockDesign, int tc,
                  int longGroups, bool unequal);
// Design cut down from padded treatments.
double cutDesignBound(int v, int k, int r);
// Two-factor interaction bounds into UpperBoundForFactorialEfficiency[F..].
void interactionBounds(RunContext& ctx, bool blockDesign, int count1, int count2, int k, int factors, const int* levels,
                       double& accumulator);

} // namespace lattix::bounds
