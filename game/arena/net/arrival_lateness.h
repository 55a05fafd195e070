#pragma once

// How late snapshots arrive, measured on the receiver's own clock: each snapshot's offset is
// its arrival time less its tick's time; the earliest offset seen lately is the baseline (the
// quickest a snapshot has come through), and a snapshot's lateness is its offset above that.
// TCP delivers late and in bursts rather than skipping, so lateness, not missing ticks, is
// what the interpolation delay has to cover.
//
// The baseline creeps upwards slowly, so that a stream that is late for good (the host
// dropped ticks, or the route changed) stops counting as late after a while. The peak
// lateness jumps up at once, holds while late arrivals of about its size keep coming, and
// sinks slowly once they stop.

#include <cstdint>

namespace kw {

inline constexpr double LATENESS_BASELINE_CREEP = 0.01; // seconds per second
inline constexpr double LATENESS_PEAK_HOLD = 4.0;       // seconds the peak holds
inline constexpr double LATENESS_PEAK_DECAY = 1.5;      // ticks per second, after the hold
// A late arrival of at least this share of the peak renews its hold.
inline constexpr double LATENESS_PEAK_RENEW = 0.75;

class ArrivalLateness {
  public:
    // A snapshot with a new `tick` arrived at `now` seconds; returns its lateness in ticks.
    double arrived(double now, int64_t tick);
    // `dt` seconds pass: the baseline creeps, the peak sinks.
    void advance(double dt);
    // The largest recent lateness, ticks.
    double peak_ticks() const { return _peak; }
    // Forget everything: the stream starts over (a reset).
    void reset();
    // The host held its tick for a while (a pause, a countdown): the ticks' times have moved
    // on against the clock, so the baseline starts over; what the link did stays known.
    void rebase() { _has_baseline = false; }

  private:
    bool _has_baseline = false;
    double _baseline = 0.0; // seconds
    double _peak = 0.0;     // ticks
    double _peak_age = 0.0; // seconds since the peak was last renewed
};

} // namespace kw
