/*
 * Measures how many ticks late each arrival is against the lowest offset seen, and keeps a peak
 * that holds for a while and then decays.
 */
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
    if (lateness >= LATENESS_PEAK_RENEW * _peak) {
        // The maximum stops a value below the peak from lowering it while it restarts the hold.
        _peak = std::max(_peak, lateness);
        _peak_age = 0.0;
    }
    return lateness;
}

void ArrivalLateness::advance(double dt) {
    // The creep lets the baseline follow a lasting rise in delay, which a plain minimum would
    // never do.
    if (_has_baseline)
        _baseline += LATENESS_BASELINE_CREEP * dt;
    _peak_age += dt;
    if (_peak_age > LATENESS_PEAK_HOLD)
        _peak = std::max(0.0, _peak - LATENESS_PEAK_DECAY * dt);
}

void ArrivalLateness::reset() {
    _has_baseline = false;
    _baseline = 0.0;
    _peak = 0.0;
    _peak_age = 0.0;
}

} // namespace kw
