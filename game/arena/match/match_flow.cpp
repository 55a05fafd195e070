// Match: the state machine of a match (stopped, countdown, running, celebration, ended,
// paused), goals, and a client's taking of the host's full state.

#include "game/arena/match/match.h"

#include <limits>

namespace kw {

namespace {

// What starting and stopping both clear: the flags but `stopped`, the clock, the score and
// the celebration.
void clear_progress(MatchState& m) {
    m.flow.paused = false;
    m.flow.ended = false;
    m.flow.end_timer = 0.0;
    m.flow.time = 0.0;
    m.score = {};
    m.flow.scoring_team.clear();
    m.flow.celebration_active = false;
    m.flow.celebration_timer = 0.0;
}

// The stopped state: no progress and no countdown.
void enter_stopped(MatchState& m) {
    m.flow.stopped = true;
    clear_progress(m);
    m.flow.countdown_active = false;
    m.flow.countdown_time = 0.0;
    m.flow.countdown_type = CountdownType::NONE;
}

} // namespace

void Match::on_start_stop_requested() {
    if (!identity.is_host)
        return;
    if (flow.stopped)
        start_match();
    else
        stop_match();
}

void Match::start_match() {
    if (!identity.is_host)
        return;
    flow.stopped = false;
    clear_progress(*this);
    _notify().match_started();
    reset_ball_and_realign();
    start_countdown(CountdownType::KICKOFF, KICKOFF_DURATION);
    _notify().full_state_due();
}

void Match::stop_match() {
    if (!identity.is_host)
        return;
    enter_stopped(*this);
    for (auto& [id, p] : players) {
        p.input = {};
        p.vel = {};
        p.kick_armed = false;
        p.kick_pressed = false;
    }
    reset_ball_and_realign();
    stepping.sim_accum = 0.0;
    stepping.tick_alpha = 0.0;
    _notify().match_stopped();
    _notify().full_state_due();
}

void Match::on_pause_toggled(bool paused) {
    if (!identity.is_host || flow.stopped)
        return;
    flow.paused = paused;
    stepping.sim_accum = 0.0;
    _notify().pause_changed(paused);
    _notify().full_state_due();
}

void Match::check_goal() {
    if (flow.celebration_active || flow.countdown_active || flow.ended)
        return;
    // The whole ball past the outer edge of the goal line.
    const double margin = LINE_THICKNESS * 0.5 + BALL_RADIUS;
    std::string_view scorer;
    if (ball.pos.x < field.left - margin)
        scorer = AWAY_TEAM_ID;
    else if (ball.pos.x > field.right + margin)
        scorer = HOME_TEAM_ID;
    else
        return;

    int& goals = scorer == HOME_TEAM_ID ? score.home : score.away;
    ++goals;
    if (goals >= settings.goal_limit)
        end_match();
    else
        start_goal_celebration(scorer);
}

void Match::start_goal_celebration(std::string_view team_id) {
    flow.celebration_active = true;
    flow.celebration_timer = CELEBRATION_DURATION;
    flow.scoring_team = std::string(team_id);
    _notify().goal_scored(team_id);
}

void Match::update_celebration(double dt) {
    flow.celebration_timer -= dt;
    if (flow.celebration_timer > 0.0)
        return;
    flow.celebration_timer = 0.0;
    flow.celebration_active = false;
    _notify().celebration_ended();
    reset_ball_and_realign();
    if (identity.is_host)
        start_countdown(CountdownType::GOAL, GOAL_COUNTDOWN_DURATION);
}

void Match::start_countdown(CountdownType type, double duration) {
    flow.countdown_active = true;
    flow.countdown_time = duration;
    flow.countdown_type = type;
    _notify().countdown_changed(true);
}

void Match::update_countdown(double dt) {
    flow.countdown_time -= dt;
    if (flow.countdown_time > 0.0)
        return;
    flow.countdown_time = 0.0;
    flow.countdown_active = false;
    flow.countdown_type = CountdownType::NONE;
    _notify().countdown_changed(false);
}

void Match::reset_ball_and_realign() {
    ball.pos = field.center();
    ball.vel = {};
    stepping.prev_ball = ball.pos;
    realign_field();
    ball.hard_snap = true;
    _notify().ball_reset(ball.pos);
}

void Match::end_match() {
    if (flow.ended)
        return;
    flow.ended = true;
    flow.end_timer = MATCH_END_DISPLAY;
    _notify().match_ended();
}

MatchMessage Match::message() const {
    return match_message(*this, team_of(identity.my_id));
}

void Match::apply_host_settings(const FullStateSettings& host) {
    if (host.field_size && *host.field_size != settings.field_mode &&
        find_field_mode(*host.field_size)) {
        settings.field_mode = *host.field_size;
        setup_field();
        reset_ball_and_realign();
    }
    if (host.time_limit && *host.time_limit > 0.0)
        settings.time_limit = *host.time_limit;
    if (host.goal_limit && *host.goal_limit > 0 &&
        *host.goal_limit <= std::numeric_limits<int>::max()) {
        settings.goal_limit = static_cast<int>(*host.goal_limit);
    }
    if (host.self_assign && *host.self_assign != settings.self_assign) {
        settings.self_assign = *host.self_assign;
        _notify().self_assign_changed(settings.self_assign);
    }
}

void Match::apply_host_flow(const FullStateFlow& host) {
    const FlowState before = flow;
    if (host.score)
        score = *host.score;
    if (host.match_ended && !flow.ended)
        flow.end_timer = MATCH_END_DISPLAY; // as end_match, for a state without the timer
    flow.ended = host.match_ended;
    flow.end_timer = host.match_end_timer.value_or(flow.end_timer);
    flow.time = host.match_time.value_or(flow.time);
    flow.paused = host.match_paused.value_or(flow.paused);
    flow.stopped = host.match_stopped.value_or(flow.stopped);

    const bool stopped_now = flow.stopped && !before.stopped;
    const bool started_now = !flow.stopped && before.stopped;
    // The stop clears what the same message carried, as the host's stop did.
    if (stopped_now)
        enter_stopped(*this);
    const bool was_celebrating = flow.celebration_active;
    flow.celebration_active = host.celebration;
    flow.celebration_timer = host.celebration_t.value_or(flow.celebration_timer);
    if (host.scoring_team)
        flow.scoring_team = *host.scoring_team;
    const bool was_counting = flow.countdown_active;
    flow.countdown_active = host.countdown_active;
    flow.countdown_time = host.countdown_time;
    flow.countdown_type = host.countdown_type;

    // The news the host gave on its way to this state, in the host's order.
    if (stopped_now)
        _notify().match_stopped();
    else if (started_now)
        _notify().match_started();
    if (flow.ended && !before.ended)
        _notify().match_ended();
    if (!stopped_now && flow.paused != before.paused)
        _notify().pause_changed(flow.paused);
    if (flow.celebration_active && !was_celebrating)
        _notify().goal_scored(flow.scoring_team);
    else if (!flow.celebration_active && was_celebrating)
        _notify().celebration_ended();
    if (flow.countdown_active != was_counting)
        _notify().countdown_changed(flow.countdown_active);
}

} // namespace kw
