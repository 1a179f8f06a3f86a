#pragma once
// The program's pseudo-random source. A stored seed must give the same layout
// draw for draw, so this is exactly the platform generator the layouts were
// first made with: state := state * 134775813 + 1 (mod 2^32); a draw below n is
// the high 32 bits of state * n.

#include <cstdint>
#include <functional>

namespace fennaro {

class TDesignRandom {
public:
    // Sets the state; the seed as stored with a design (a signed 32-bit value).
    void setSeed(std::int32_t seed) { m_state = static_cast<std::uint32_t>(seed); }
    std::int32_t seed() const { return static_cast<std::int32_t>(m_state); }

    // A whole number from 0 to n - 1 (0 when n is 0).
    int Random(int n);

    // Seeds from the high-resolution clock and returns the seed. A clock value
    // of 0 would be stored as "draw a fresh seed", so the clock is read again.
    std::int32_t Randomize();

    // Tests replace the clock (the low 32 bits of a high-resolution counter);
    // an empty function restores the real one.
    using ClockFunc = std::function<std::uint32_t()>;
    static void setClock(ClockFunc clock);

private:
    std::uint32_t m_state = 0;
};

} // namespace fennaro
