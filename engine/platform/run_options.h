#pragma once

// How an app runs its frame loop; shared by SdlApp and HeadlessApp.

#include <cstdint>
#include <string>

namespace kw {

enum class FrameTiming {
    RealTime,        // 60 Hz: sleep until the next frame (SDL: vsync), dt measured
    AsFastAsPossible // no waiting, dt fixed at 1/60 s (headless runs, tests)
};

struct RunOptions {
    int64_t max_frames = 0;   // stop after this many frames; 0: no limit
    double max_seconds = 0.0; // stop after this long on the monotonic clock; 0: no limit
    FrameTiming timing = FrameTiming::RealTime;
    std::string screenshot_path; // SDL: the last frame is saved here as PNG; empty: none
};

inline constexpr double FRAME_RATE = 60.0;           // frames per second of the fixed timer
inline constexpr double FRAME_DT = 1.0 / FRAME_RATE; // seconds

// True once a limit of `opts` is reached after `frames` frames and `seconds` of running.
inline bool run_limit_reached(const RunOptions& opts, int64_t frames, double seconds) {
    return (opts.max_frames > 0 && frames >= opts.max_frames) ||
           (opts.max_seconds > 0.0 && seconds >= opts.max_seconds);
}

} // namespace kw
