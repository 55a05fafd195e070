/*
 * Refills a token bucket by the time passed at each call, judges the message against it, and
 * tracks runs of seconds with drops.
 */
#include "relay/rate_limiter.h"

#include <algorithm>

namespace kw::relay {

RateLimiter::RateLimiter(int rate_per_second, int burst, int drop_seconds_before_close)
    : _rate_per_ms(rate_per_second / 1000.0), _burst(burst),
      _drop_seconds_before_close(drop_seconds_before_close), _tokens(burst) {}

RateLimiter::Verdict RateLimiter::take(int64_t now_ms, int tokens) {
    if (_last_ms != INT64_MIN && now_ms > _last_ms)
        _tokens = std::min(_burst, _tokens + (now_ms - _last_ms) * _rate_per_ms);
    _last_ms = std::max(_last_ms, now_ms);
    if (_tokens >= tokens) {
        _tokens -= tokens;
        return Verdict::Accept;
    }
    const int64_t second = now_ms / 1000;
    if (second != _last_drop_second) {
        // With a limit of 5, drops in seconds 10 to 14 only drop; one more in second 15 makes the
        // streak 6 and closes. After a second without drops it starts over at 1.
        _drop_streak = (second == _last_drop_second + 1) ? _drop_streak + 1 : 1;
        _last_drop_second = second;
    }
    return _drop_streak > _drop_seconds_before_close ? Verdict::Close : Verdict::Drop;
}

} // namespace kw::relay
