#include "game/arena/net/arrival_lateness.h"

#include "game/arena/match/match_constants.h"

#include <algorithm>

namespace kw {

double ArrivalLateness::arrived(double now, int64_t tick) {
    const double offset = now - static_cast<double>(tick) / TICK_RATE;
    if (!_has_baseline || offset < _baseline) {
        _baseline = offset;
        _has_baseline = true;
    }
    const double lateness = (offset - _baseline) * TICK_RATE;
    _peak = std::max(_peak, lateness);
    return lateness;
}

void ArrivalLateness::advance(double dt) {
    if (_has_baseline)
        _baseline += LATENESS_BASELINE_CREEP * dt;
    _peak = std::max(0.0, _peak - LATENESS_PEAK_DECAY * dt);
}

void ArrivalLateness::reset() {
    _has_baseline = false;
    _baseline = 0.0;
    _peak = 0.0;
}

} // namespace kw
