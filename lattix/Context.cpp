/*
 * Sizes the concurrence table: the larger of r(b − 1) and r(k − 1), each divided by v − 1 (taken
 * as at least 1), plus 50, clamped to 0..100.
 */
#include "Context.h"

#include <algorithm>

namespace lattix {

int concurrenceTableLength(const TDesignStruct& p)
{
    const long long v1 = std::max(1, p.NumberTreatments - 1);
    const long long a = static_cast<long long>(p.Replications) * (p.BlocksPerReplicate - 1) / v1;
    const long long b = static_cast<long long>(p.Replications) * (p.BlockSize - 1) / v1;
    return static_cast<int>(std::clamp<long long>(std::max(a, b) + 50, 0, 100));
}

} // namespace lattix
