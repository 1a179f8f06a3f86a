#pragma once
#include <cstdint>
#include <ctime>

namespace lattix {

// Time source of a run. Stage limits use seconds of a monotonic clock, to the
// fraction (a limit of a few tenths of a second holds); the listing's date line
// uses the wall clock. Tests replace both.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double seconds() const = 0; // monotonic
    virtual std::time_t wallTime() const = 0;
};

class SystemClock final : public Clock {
public:
    double seconds() const override;
    std::time_t wallTime() const override;
};

// A clock for tests: one whole second passes every `readsPerSecond` readings
// (never when 0), so a run that ends by time reproduces exactly.
class FakeClock final : public Clock {
public:
    explicit FakeClock(int64_t readsPerSecond = 0, std::time_t wall = 0) : readsPerSecond_(readsPerSecond), wall_(wall)
    {
    }
    double seconds() const override
    {
        if (readsPerSecond_ > 0 && ++reads_ % readsPerSecond_ == 0) ++now_;
        return static_cast<double>(now_);
    }
    std::time_t wallTime() const override { return wall_; }
    void advance(int64_t s) { now_ += s; }
    // Without reading: how often the clock was read, and the time it shows.
    int64_t readings() const { return reads_; }
    int64_t shown() const { return now_; }

private:
    int64_t readsPerSecond_;
    std::time_t wall_;
    mutable int64_t reads_ = 0;
    mutable int64_t now_ = 0;
};

} // namespace lattix
