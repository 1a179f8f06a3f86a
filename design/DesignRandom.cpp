#include "DesignRandom.h"

#include <chrono>
#include <random>

namespace fennaro {

namespace {

TDesignRandom::ClockFunc& clockOverride()
{
    static TDesignRandom::ClockFunc clock;
    return clock;
}

std::uint32_t readClock()
{
    if (clockOverride()) return clockOverride()();
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ticks));
}

} // namespace

int TDesignRandom::Random(int n)
{
    m_state = m_state * 134775813u + 1u;
    const std::uint64_t product = static_cast<std::uint64_t>(m_state) * static_cast<std::uint32_t>(n);
    return static_cast<int>(static_cast<std::uint32_t>(product >> 32));
}

std::int32_t TDesignRandom::Randomize()
{
    std::uint32_t state = 0;
    // A running counter is never 0 twice in a row; the bound only keeps a stuck
    // clock from hanging the program.
    for (int tries = 0; tries < 1000 && state == 0; ++tries)
        state = readClock();
    while (state == 0)
        state = std::random_device{}();
    m_state = state;
    return seed();
}

void TDesignRandom::setClock(ClockFunc clock)
{
    clockOverride() = std::move(clock);
}

} // namespace fennaro
