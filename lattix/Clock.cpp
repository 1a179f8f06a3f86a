#include "Clock.h"

#include <chrono>

namespace lattix {

int64_t SystemClock::seconds() const
{
    using namespace std::chrono;
    return duration_cast<std::chrono::seconds>(steady_clock::now().time_since_epoch()).count();
}

std::time_t SystemClock::wallTime() const
{
    return std::time(nullptr);
}

} // namespace lattix
