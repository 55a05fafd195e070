#include "game/arena/match/match.h"

#include <algorithm>
#include <cmath>

namespace kw {

Match::Match(LocalIdentity identity_, MatchEvents* events)
    : identity(std::move(identity_)), _events(events) {
    setup_field();
    ball.pos = field.center();
    stepping.prev_ball = ball.pos;
}

MatchEvents& Match::_notify() const {
    // Stateless: every method is a no-op, so one shared instance serves every match.
    static MatchEvents silent;
    return _events ? *_events : silent;
}

void Match::load_teams_data(const std::string& path) {
    teams.load_file(path);
}

void Match::apply_room_settings(const RoomSettings& room) {
    settings.field_mode = room.field_mode;
    settings.time_limit = room.time_limit;
    settings.goal_limit = room.goal_limit;
    setup_field();
    ball.pos = field.center();
    stepping.prev_ball = ball.pos;
}

void Match::setup_field() {
    const FieldMode* mode = find_field_mode(settings.field_mode);
    field = make_field_geometry(mode ? *mode : *find_field_mode(DEFAULT_FIELD_MODE));
}

void Match::host_frame(double dt, const LocalInput& input) {
    if (flow.celebration_active)
        update_celebration(dt);
    // A goal countdown started by the celebration above runs in this same frame.
    if (flow.countdown_active)
        update_countdown(dt);

    if (!flow.ended && !flow.paused && !flow.stopped && !flow.countdown_active &&
        !flow.celebration_active) {
        flow.time += dt;
        // Ending before the ticks keeps a goal in this frame's ticks from counting.
        if (flow.time >= settings.time_limit)
            end_match();
    }

    PlayerRecord* own = players.find(identity.my_id);
    const bool live = !flow.paused && !flow.stopped;
    if (live && !gameplay_frozen()) {
        apply_player_input(identity.my_id, input.direction);
        if (own) {
            own->kick_pressed = input.kick_pressed;
            host_update_kick_state(*own, input.kick_pressed, input.kick_seq);
        }
        stepping.sim_accum += dt;
        int steps = 0;
        while (stepping.sim_accum >= TICK_DT && steps < MAX_SIM_STEPS_PER_FRAME) {
            capture_prev();
            simulate(TICK_DT);
            ++sim_tick;
            _notify().tick_simulated();
            stepping.sim_accum -= TICK_DT;
            ++steps;
        }
        // Below 12 frames per second the match slows down instead of catching up.
        if (steps == MAX_SIM_STEPS_PER_FRAME)
            stepping.sim_accum = 0.0;
        stepping.tick_alpha = std::clamp(stepping.sim_accum / TICK_DT, 0.0, 1.0);
    } else if (live) {
        // Countdown: kick presses still count, nothing moves.
        if (own) {
            own->kick_pressed = input.kick_pressed;
            own->vel = {};
            own->input = {};
            host_update_kick_state(*own, input.kick_pressed, input.kick_seq);
        }
        ball.vel = {};
        stepping.sim_accum = 0.0;
        capture_prev();
        stepping.tick_alpha = 1.0;
    } else {
        stepping.sim_accum = 0.0;
        capture_prev();
        stepping.tick_alpha = 1.0;
    }

    stepping.full_state_accum += dt;
    if (stepping.full_state_accum >= FULL_STATE_INTERVAL) {
        stepping.full_state_accum = std::fmod(stepping.full_state_accum, FULL_STATE_INTERVAL);
        _notify().full_state_due();
    }
}

void Match::update_match_end_timer(double dt) {
    if (!flow.ended || flow.paused || flow.stopped)
        return;
    flow.end_timer -= dt;
    if (flow.end_timer <= 0.0 && identity.is_host)
        stop_match();
}

void Match::update(double dt, const LocalInput& input) {
    if (identity.is_host)
        host_frame(dt, input);
    update_match_end_timer(dt);
}

} // namespace kw
