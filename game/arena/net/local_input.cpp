/*
 * Samples the local controls into a direction and a kick, and sends them to the host at a limited
 * rate. Each sampling overwrites the direction and held flag, while the press counter survives
 * releases and is cleared by reset_kick. Touch notifications may set the flag between samplings,
 * and the next sampling then carries on from it. Sampling has to come before sending, which reads
 * the stored values.
 */
#include "game/arena/net/local_input.h"

#include "engine/core/input_map.h"
#include "game/arena/net/peer_messages.h"
#include "game/arena/net/replication_hooks.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kw {

namespace {

constexpr double SEND_INTERVAL = 1.0 / NET_RATE;

Vec2 move_actions(const InputMap& map) {
    Vec2 d;
    if (map.is_action_pressed("move_up"))
        d.y -= 1.0;
    if (map.is_action_pressed("move_down"))
        d.y += 1.0;
    if (map.is_action_pressed("move_left"))
        d.x -= 1.0;
    if (map.is_action_pressed("move_right"))
        d.x += 1.0;
    return d;
}

bool is_zero(Vec2 v) {
    return v.x == 0.0 && v.y == 0.0;
}

} // namespace

// One step is 11.25 degrees: an angle of 20 degrees is 1.78 steps, rounds to 2 and becomes 22.5.
// Zero is returned early because it has no angle to snap.
Vec2 snap_direction(Vec2 direction) {
    if (is_zero(direction))
        return {};
    const double step = 2.0 * std::numbers::pi / INPUT_DIRECTIONS;
    return Vec2::from_angle(std::round(direction.angle() / step) * step);
}

Vec2 LocalInputSampler::read_joy_analog() const {
    for (int pad : _input_map.connected_pads()) {
        const Vec2 stick = _input_map.left_stick(pad);
        if (stick.length() > JOY_DEADZONE)
            return stick;
    }
    return {};
}

void LocalInputSampler::read_local_input(const Match& match, bool window_visible) {
    if (window_visible || match.flow.stopped) {
        _release_all();
        return;
    }

    const bool override = _override != nullptr;
    const bool held = override
                          ? _override->kick_held()
                          : _input_map.is_action_pressed("kick") || (_touch && _touch->kick_held());
    if (match.gameplay_frozen()) {
        // Presses still count during a countdown, but nobody moves.
        local_input = {};
        _sample_kick(held);
        return;
    }

    Vec2 direction;
    // A set override is final: its zero direction means standing still and does not fall through
    // to the devices.
    if (override) {
        direction = _override->direction();
    } else {
        if (_touch)
            direction = _touch->direction();
        if (is_zero(direction))
            direction = read_joy_analog();
        if (is_zero(direction))
            direction = move_actions(_input_map);
    }
    local_input = snap_direction(direction);
    _sample_kick(held);

    const PlayerRecord* own = match.players.find(match.identity.my_id);
    if (own && is_spectator(*own))
        _release_all();
}

// Counting here keeps a tap that starts and ends between two samplings. If it is still held at the
// next one, the flag is already set and it isn't counted twice.
void LocalInputSampler::on_kick_started(const Match& match) {
    if (match.flow.stopped)
        return;
    if (!_local_kick_pressed) {
        _local_kick_pressed = true;
        _count_new_press();
    }
}

void LocalInputSampler::on_kick_ended() {
    _local_kick_pressed = false;
}

void LocalInputSampler::send_client_input(double dt, Match& match, ReplicationHooks& hooks) {
    if (PlayerRecord* own = match.players.find(match.identity.my_id)) {
        own->kick_pressed = _local_kick_pressed;
        if (local_input.length() > FACING_MIN_INPUT)
            own->facing = local_input.normalized();
    }

    // A 50 ms frame from zero leaves 33.3 ms after one send, capped to 16.7 ms, so the next frame
    // sends again and the rest is forgotten.
    _net_accum += dt;
    if (_net_accum < SEND_INTERVAL)
        return;
    // One message per frame at most, and no backlog: slow frames never cause bursts.
    _net_accum = std::min(_net_accum - SEND_INTERVAL, SEND_INTERVAL);
    // Extra sends let a short tap reach the host after its release. The count also falls while the
    // button is held, so a press covers at least four sends unless released by _release_all or
    // reset_kick.
    const bool kick = _local_kick_pressed || _kick_send_frames > 0;
    if (_kick_send_frames > 0)
        --_kick_send_frames;
    ++_input_seq;
    hooks.send_to(hooks.host_id(),
                  encode(InputMessage{_input_seq, local_input, kick, _local_kick_seq}));
}

void LocalInputSampler::reset_kick() {
    _local_kick_pressed = false;
    _local_kick_seq = 0;
    _kick_send_frames = 0;
}

// The press counter is left alone, so the next press still gets a number different from the last
// one sent.
void LocalInputSampler::_release_all() {
    local_input = {};
    _local_kick_pressed = false;
    _kick_send_frames = 0;
}

void LocalInputSampler::_sample_kick(bool held) {
    if (held && !_local_kick_pressed)
        _count_new_press();
    _local_kick_pressed = held;
}

void LocalInputSampler::_count_new_press() {
    _local_kick_seq = (_local_kick_seq + 1) % 256;
    _kick_send_frames = KICK_EXTRA_SENDS;
}

} // namespace kw
