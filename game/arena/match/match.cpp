#include "game/arena/match/match.h"

#include <algorithm>
#include <cmath>

namespace kw {

Match::Match(LocalIdentity identity_, MatchEvents* events)
    : identity(std::move(identity_)), _events(events) {
    _setup_field();
    ball_pos = field.center();
    _prev_ball = ball_pos;
}

MatchEvents& Match::_notify() const {
    // Stateless: every method is a no-op, so one shared instance serves every match.
    static MatchEvents silent;
    return _events ? *_events : silent;
}

void Match::_load_teams_data(const std::string& path) {
    teams_db.load_file(path);
}

void Match::apply_room_settings(const RoomSettings& settings) {
    _field_mode = settings.field_mode;
    _match_time_limit = settings.time_limit;
    _match_goal_limit = settings.goal_limit;
    _setup_field();
    ball_pos = field.center();
    _prev_ball = ball_pos;
}

void Match::_setup_field() {
    const FieldMode* mode = find_field_mode(_field_mode);
    field = make_field_geometry(mode ? *mode : *find_field_mode(DEFAULT_FIELD_MODE));
}

void Match::_host_frame(double dt, const LocalInput& input) {
    if (_celebration_active)
        _update_celebration(dt);
    // A goal countdown started by the celebration above runs in this same frame.
    if (_countdown_active)
        _update_countdown(dt);

    if (!match_ended && !match_paused && !match_stopped && !_countdown_active &&
        !_celebration_active) {
        match_time += dt;
        // Ending before the ticks keeps a goal in this frame's ticks from counting.
        if (match_time >= _match_time_limit)
            _end_match();
    }

    PlayerRecord* own = players.find(identity.my_id);
    const bool live = !match_paused && !match_stopped;
    if (live && !_gameplay_frozen()) {
        _apply_player_input(identity.my_id, input.direction);
        if (own) {
            own->kick_pressed = input.kick_pressed;
            _host_update_kick_state(*own, input.kick_pressed, input.kick_seq);
        }
        _host_sim_accum += dt;
        int steps = 0;
        while (_host_sim_accum >= TICK_DT && steps < MAX_SIM_STEPS_PER_FRAME) {
            _capture_prev();
            _simulate(TICK_DT);
            ++_sim_tick;
            _notify().send_snapshot();
            _host_sim_accum -= TICK_DT;
            ++steps;
        }
        // Below 12 frames per second the match slows down instead of catching up.
        if (steps == MAX_SIM_STEPS_PER_FRAME)
            _host_sim_accum = 0.0;
        _tick_alpha = std::clamp(_host_sim_accum / TICK_DT, 0.0, 1.0);
    } else if (live) {
        // Countdown: kick presses still count, nothing moves.
        if (own) {
            own->kick_pressed = input.kick_pressed;
            own->vel = {};
            own->input = {};
            _host_update_kick_state(*own, input.kick_pressed, input.kick_seq);
        }
        ball_vel = {};
        _host_sim_accum = 0.0;
        _capture_prev();
        _tick_alpha = 1.0;
    } else {
        _host_sim_accum = 0.0;
        _capture_prev();
        _tick_alpha = 1.0;
    }

    _full_state_accum += dt;
    if (_full_state_accum >= FULL_STATE_INTERVAL) {
        _full_state_accum = std::fmod(_full_state_accum, FULL_STATE_INTERVAL);
        _notify().send_full_state();
    }
}

void Match::_update_match_end_timer(double dt) {
    if (!match_ended || match_paused || match_stopped)
        return;
    match_end_timer -= dt;
    if (match_end_timer <= 0.0 && identity.is_host)
        _stop_match();
}

void Match::update(double dt, const LocalInput& input) {
    if (identity.is_host)
        _host_frame(dt, input);
    _update_match_end_timer(dt);
}

} // namespace kw
