#pragma once

// FramePacer: the timing of the frame loop, apart from the clock so that it can be driven
// with made-up instants.
//
// Real time keeps 60 Hz: each frame's step is the time since the previous frame's start, at
// most MAX_FRAME_STEP, and the next frame is due one period after this one; after a stall
// it is due one period after the late frame, so the loop does not race to catch up. When
// presenting already waits for the display (vsync) nothing is due: the display paces the
// loop. As fast as possible: fixed steps of 1/60 s and never a wait.

#include "engine/platform/run_options.h"

#include <chrono>
#include <cstdint>
#include <optional>

namespace kw {

class FramePacer {
  public:
    using Instant = std::chrono::steady_clock::time_point;

    // The most one frame's step counts for, seconds: a stall (a window being dragged, a
    // debugger, a loaded machine) becomes one long step instead of a jump.
    static constexpr double MAX_FRAME_STEP = 0.25;

    FramePacer(FrameTiming timing, bool display_paced);

    // When the next frame should start; nothing when it may start at once.
    std::optional<Instant> next_due() const;
    // Starts a frame at `now`; its step in seconds.
    double start_frame(Instant now);

  private:
    FrameTiming _timing;
    bool _display_paced;
    int64_t _frames = 0;
    Instant _last_start{};
    Instant _next_due{};
};

} // namespace kw
