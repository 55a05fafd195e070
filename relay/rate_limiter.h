#pragma once

// Per-connection message budget: a token bucket, plus the count of consecutive seconds in
// which messages were dropped (a client that keeps flooding is closed).

#include <cstdint>

namespace kw::relay {

class RateLimiter {
  public:
    enum class Verdict { Accept, Drop, Close };

    RateLimiter(int rate_per_second, int burst, int drop_seconds_before_close);

    // One message arriving at `now_ms` (monotonic), worth `tokens`: all of them are taken,
    // or none.
    Verdict take(int64_t now_ms, int tokens = 1);

  private:
    double _rate_per_ms;
    double _burst;
    int _drop_seconds_before_close;
    double _tokens;
    int64_t _last_ms = INT64_MIN;
    int64_t _last_drop_second = INT64_MIN;
    int _drop_streak = 0; // consecutive seconds with at least one drop
};

} // namespace kw::relay
