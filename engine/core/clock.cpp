/*
 * Reads the operating system's clocks afresh on each call: intervals come from the steady clock,
 * which never runs backwards, while calendar time and epoch seconds follow the system time and can
 * jump.
 */
#include "engine/core/clock.h"

#include <chrono>

namespace kw {

int64_t SystemClock::monotonic_ms() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

WallTime SystemClock::local_time() const {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    // tm counts years from 1900 and months from 0, hence the two offsets.
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

int64_t SystemClock::unix_seconds() const {
    return static_cast<int64_t>(std::time(nullptr));
}

SystemClock& SystemClock::instance() {
    static SystemClock clock;
    return clock;
}

} // namespace kw
