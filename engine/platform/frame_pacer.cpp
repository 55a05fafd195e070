/*
 * Works out each frame's time step and the instant the next frame is due, from the start times the
 * caller passes in.
 */
#include "engine/platform/frame_pacer.h"

#include <algorithm>

namespace kw {

namespace {

using std::chrono::duration;
using std::chrono::steady_clock;

const auto FRAME_PERIOD =
    std::chrono::duration_cast<steady_clock::duration>(duration<double>(FRAME_DT));

} // namespace

FramePacer::FramePacer(FrameTiming timing, bool display_paced)
    : _timing(timing), _display_paced(display_paced) {}

std::optional<FramePacer::Instant> FramePacer::next_due() const {
    if (_timing != FrameTiming::RealTime || _display_paced || _frames == 0)
        return std::nullopt;
    return _next_due;
}

double FramePacer::start_frame(Instant now) {
    double step = FRAME_DT;
    if (_timing == FrameTiming::RealTime) {
        if (_frames > 0)
            step = std::min(duration<double>(now - _last_start).count(), MAX_FRAME_STEP);
        // Counting from the previous due time, not from now, keeps small delays from adding up: a
        // frame due at 100 ms that starts at 103 still sets the next for about 116.7.
        _next_due = _frames == 0 ? now + FRAME_PERIOD : _next_due + FRAME_PERIOD;
        if (_next_due < now)
            _next_due = now + FRAME_PERIOD;
    }
    _last_start = now;
    ++_frames;
    return step;
}

} // namespace kw
