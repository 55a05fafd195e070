#pragma once

// The local player's controls, sampled once per frame into a direction (zero or a unit vector
// on one of 32 fixed directions) and a kick tracked as a held flag plus an 8-bit press
// counter, so that the host tells a new press from a held button. On the host the sample
// drives the own player (Match::update); a client sends it to the host at up to NET_RATE
// messages per second.
//
// Sources, in order: a steering override (a bot) replaces every device when set; otherwise
// the touch controls, the first gamepad stick past the dead zone, then the move actions.

#include "engine/core/vec2.h"
#include "game/arena/match/match.h"

namespace kw {

class InputMap;
class ReplicationHooks;

inline constexpr double JOY_DEADZONE = 0.18;
inline constexpr double NET_RATE = 60.0; // input messages per second at most
inline constexpr int INPUT_DIRECTIONS = 32;
inline constexpr int KICK_EXTRA_SENDS = 4;

// A direction and a kick from something other than the input map: the touch controls (zero
// and released while their edit mode is on), or a bot steering the local player.
class InputSource {
  public:
    virtual ~InputSource() = default;
    virtual Vec2 direction() const = 0; // zero or a unit vector
    virtual bool kick_held() const = 0;
};

// The angle of `direction` snapped to the nearest of the 32 directions, as a unit vector;
// zero stays zero.
Vec2 snap_direction(Vec2 direction);

class LocalInputSampler {
  public:
    explicit LocalInputSampler(const InputMap& input_map) : _input_map(input_map) {}

    // May be nullptr (absent). Not owned.
    void set_touch(const InputSource* touch) { _touch = touch; }
    void set_override(const InputSource* source) { _override = source; }

    // First in every arena update while not leaving. `window_visible`: an in-match window is
    // shown or still closing.
    void read_local_input(const Match& match, bool window_visible);
    // The left stick of the first connected gamepad longer than JOY_DEADZONE; else zero.
    Vec2 read_joy_analog() const;

    // The touch controls' notifications; they act between two samplings.
    void on_kick_started(const Match& match);
    void on_kick_ended();

    // Client branch of the arena update, after sampling: own facing and kick flag, then at
    // most one "input" to the host.
    void send_client_input(double dt, Match& match, ReplicationHooks& hooks);

    // The host's stop of the match: released, counter 0, no extra sends.
    void reset_kick();

    // The sample as the host's frame step takes it.
    LocalInput sample() const { return {local_input, _local_kick_pressed, _local_kick_seq}; }

    Vec2 local_input;
    bool local_kick_pressed() const { return _local_kick_pressed; }
    int local_kick_seq() const { return _local_kick_seq; }
    int kick_send_frames() const { return _kick_send_frames; }
    double net_accum() const { return _net_accum; }
    int64_t input_seq() const { return _input_seq; }

  private:
    void _release_all();
    void _sample_kick(bool held);
    void _count_new_press();

    const InputMap& _input_map;
    const InputSource* _touch = nullptr;
    const InputSource* _override = nullptr;
    bool _local_kick_pressed = false;
    int _local_kick_seq = 0;   // 0..255
    int _kick_send_frames = 0; // further sends that carry the kick
    double _net_accum = 0.0;   // seconds
    int64_t _input_seq = 0;    // last "seq" sent
};

} // namespace kw
