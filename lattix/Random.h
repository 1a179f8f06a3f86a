#pragma once
#include <cstdint>

namespace lattix {

// The library's one random source: a linear congruential generator whose
// draws are 0..32767. Every random choice of a run comes from here, so a seed
// reproduces starts and randomizations exactly.
class Random {
public:
    static constexpr int kRange = 32768; // draws are below it
    void seed(int32_t s) { state_ = static_cast<uint32_t>(s); }
    int draw()
    {
        state_ = state_ * 214013u + 2531011u;
        return static_cast<int>((state_ >> 16) & 32767u);
    }
    // One draw reduced below n (n >= 1).
    int below(int n) { return draw() % n; }
    uint32_t state() const { return state_; }

private:
    uint32_t state_ = 0;
};

} // namespace lattix
