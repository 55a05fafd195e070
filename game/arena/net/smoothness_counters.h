#pragma once

// What a client's picture went through since the counters were last taken: how the snapshots
// arrived and how often the picture had to make do without them. The state dump reports them
// once a second.

#include <cstdint>

namespace kw {

// A drawn ball that moves more than this in one frame, and this much further than its shown
// velocity carries it, has visibly jumped (world pixels).
inline constexpr double DRAWN_BALL_JUMP = 8.0;
// A gap between snapshots of at least this many ticks counts as a stall.
inline constexpr double STALL_GAP_TICKS = 8.0;

struct SmoothnessCounters {
    int64_t frames = 0;         // client updates with snapshots in the buffer
    int64_t play_frames = 0;    // of those, frames while the host was ticking
    int64_t dry_frames = 0;     // the render tick was past the newest snapshot
    int64_t held_frames = 0;    // dry, and the picture stood still (nothing left to guess)
    int64_t idle_holds = 0;     // times the stream went silent longer than SNAP_IDLE_TIME
    int64_t resync_jumps = 0;   // the render tick jumped to its target (the first one not counted)
    int64_t ball_jumps = 0;     // frames whose drawn ball jumped, bounces and kicks aside
    int64_t stalls = 0;         // gaps of STALL_GAP_TICKS or more between new ticks
    double longest_gap_s = 0.0; // longest time between two snapshots with new ticks
    double max_lateness_ticks = 0.0; // latest arrival against the quickest recent one
};

} // namespace kw
