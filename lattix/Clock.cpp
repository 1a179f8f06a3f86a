/*
 * Reads the monotonic steady clock as fractional seconds, and the wall clock through std::time.
 */
#include "Clock.h"

#include <chrono>

namespace lattix {

double SystemClock::seconds() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::time_t SystemClock::wallTime() const
{
    return std::time(nullptr);
}

} // namespace lattix
