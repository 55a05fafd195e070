#pragma once

// Plays a replay file against a sink that stands where a spectator's link would: the
// messages come out at the pace they were recorded, sped up or slowed down, held while
// paused. Seeking, either way, restarts the sink and hands it the last full state before the
// target (the keyframe) and everything from there up to the target, marked as catching up.

#include "engine/core/json_read.h"
#include "game/arena/replay/replay_file.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace kw {

class ReplaySink {
  public:
    virtual ~ReplaySink() = default;
    // Before a seek: forget the match, as a spectator who has just joined knows nothing.
    virtual void replay_restart() = 0;
    // One message from the host. `catching_up`: part of a seek, not to be heard or animated.
    virtual void replay_deliver(Json payload, bool catching_up) = 0;
};

class ReplayPlayback {
  public:
    static constexpr double MIN_SPEED = 0.25;
    static constexpr double MAX_SPEED = 4.0;

    explicit ReplayPlayback(std::shared_ptr<const ReplayFile> file);

    // `dt` seconds of real time: delivers every record up to the new replay time. Returns the
    // replay seconds that passed (dt x speed, 0 while paused or at the end).
    double advance(double dt, ReplaySink& sink);
    // To `time` seconds into the replay (limited to the replay), forward or back.
    void seek(double time, ReplaySink& sink);

    void set_paused(bool paused) { _paused = paused; }
    void toggle_pause() { _paused = !_paused; }
    // Limited to MIN_SPEED..MAX_SPEED.
    void set_speed(double speed);
    // The next step of 0.25, 0.5, 1, 2, 4 up or down.
    void faster();
    void slower();

    const ReplayHeader& header() const { return _file->header; }
    bool truncated() const { return _file->truncated; }
    double time() const { return _time; } // seconds into the replay
    double duration() const { return _file->duration(); }
    double speed() const { return _speed; }
    bool paused() const { return _paused; }
    bool at_end() const { return _next >= _file->records.size(); }
    // Host tick of the last record delivered; -1 before the first.
    int64_t tick() const { return _tick; }

  private:
    void _deliver(size_t index, ReplaySink& sink, bool catching_up);

    std::shared_ptr<const ReplayFile> _file;
    std::vector<size_t> _keyframes; // indices of full states, increasing
    size_t _next = 0;               // first record not yet delivered
    double _time = 0.0;
    double _speed = 1.0;
    bool _paused = false;
    int64_t _tick = -1;
};

} // namespace kw
