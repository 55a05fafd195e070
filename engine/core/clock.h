#pragma once

// Injectable time. Production code asks a Clock; tests hand in a ManualClock and advance it.

#include <cstdint>
#include <ctime>

namespace kw {

struct WallTime {
    int year = 1970, month = 1, day = 1; // month 1..12
    int hour = 0, minute = 0, second = 0;
};

class Clock {
  public:
    virtual ~Clock() = default;
    // Monotonic milliseconds since an arbitrary start.
    virtual int64_t monotonic_ms() const = 0;
    // The local wall clock.
    virtual WallTime local_time() const = 0;
    // Seconds since the Unix epoch.
    virtual int64_t unix_seconds() const = 0;
};

class SystemClock final : public Clock {
  public:
    int64_t monotonic_ms() const override;
    WallTime local_time() const override;
    int64_t unix_seconds() const override;

    // The process-wide instance used when nothing else is injected.
    static SystemClock& instance();
};

class ManualClock final : public Clock {
  public:
    int64_t monotonic_ms() const override { return _ms; }
    WallTime local_time() const override { return _wall; }
    int64_t unix_seconds() const override { return _unix; }

    void advance_ms(int64_t ms) {
        _ms += ms;
        _unix += (ms + _sub_ms) / 1000;
        _sub_ms = (ms + _sub_ms) % 1000;
    }
    void set_ms(int64_t ms) { _ms = ms; }
    void set_local_time(WallTime t) { _wall = t; }
    void set_unix_seconds(int64_t s) { _unix = s; }

  private:
    int64_t _ms = 0;
    int64_t _sub_ms = 0;
    int64_t _unix = 1'700'000'000;
    WallTime _wall{};
};

} // namespace kw
