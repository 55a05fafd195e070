// Match: the state machine of a match (stopped, countdown, running, celebration, ended,
// paused), goals and the end message.

#include "game/arena/match/match.h"

namespace kw {

namespace {

// What starting and stopping both clear: the flags but `flow.stopped`, the clock, the score
// and the celebration.
void clear_match_progress(Match& m) {
    m.flow.paused = false;
    m.flow.ended = false;
    m.flow.end_timer = 0.0;
    m.flow.time = 0.0;
    m.score = {};
    m.flow.scoring_team.clear();
    m.flow.celebration_active = false;
    m.flow.celebration_timer = 0.0;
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
    _notify().leave_touch_edit_mode();
    flow.stopped = false;
    clear_match_progress(*this);
    _notify().hide_hud_message();
    _notify().sync_windows();
    _notify().hide_all_windows();
    reset_ball_and_realign();
    start_countdown(CountdownType::KICKOFF, KICKOFF_DURATION);
    _notify().refresh_ball_3d_visibility();
    _notify().refresh_hud();
    _notify().send_full_state();
}

void Match::stop_match() {
    if (!identity.is_host)
        return;
    flow.stopped = true;
    clear_match_progress(*this);
    flow.countdown_active = false;
    flow.countdown_time = 0.0;
    flow.countdown_type = CountdownType::NONE;
    _notify().hide_hud_message();
    for (auto& [id, p] : players) {
        p.input = {};
        p.vel = {};
        p.kick_armed = false;
        p.kick_pressed = false;
    }
    _notify().reset_local_kick();
    reset_ball_and_realign();
    stepping.sim_accum = 0.0;
    stepping.tick_alpha = 0.0;
    _notify().refresh_ball_3d_visibility();
    _notify().refresh_hud();
    _notify().sync_windows();
    _notify().close_windows_and_reopen_team();
    _notify().send_full_state();
}

void Match::on_pause_toggled(bool paused) {
    if (!identity.is_host || flow.stopped)
        return;
    flow.paused = paused;
    if (paused)
        _notify().show_hud_message(PAUSED_TEXT, Color::white());
    else
        _notify().hide_hud_message();
    stepping.sim_accum = 0.0;
    _notify().sync_windows();
    _notify().send_full_state();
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
    _notify().show_hud_message("GOAL", teams.get_team_primary_color(team_id));
    _notify().shake_camera();
}

void Match::update_celebration(double dt) {
    flow.celebration_timer -= dt;
    if (flow.celebration_timer > 0.0)
        return;
    flow.celebration_timer = 0.0;
    flow.celebration_active = false;
    _notify().hide_hud_message();
    reset_ball_and_realign();
    if (identity.is_host)
        start_countdown(CountdownType::GOAL, GOAL_COUNTDOWN_DURATION);
}

void Match::start_countdown(CountdownType type, double duration) {
    flow.countdown_active = true;
    flow.countdown_time = duration;
    flow.countdown_type = type;
    _notify().refresh_ball_3d_visibility();
}

void Match::update_countdown(double dt) {
    flow.countdown_time -= dt;
    if (flow.countdown_time > 0.0)
        return;
    flow.countdown_time = 0.0;
    flow.countdown_active = false;
    flow.countdown_type = CountdownType::NONE;
    _notify().refresh_ball_3d_visibility();
}

void Match::reset_ball_and_realign() {
    ball.pos = field.center();
    ball.vel = {};
    stepping.prev_ball = ball.pos;
    realign_field();
    ball.hard_snap = true;
    _notify().reset_interpolation(ball.pos);
}

void Match::end_match() {
    if (flow.ended)
        return;
    flow.ended = true;
    flow.end_timer = MATCH_END_DISPLAY;
    show_match_end_message();
}

void Match::show_match_end_message() {
    const EndMessage message = end_message_for(team_of(identity.my_id), score, teams);
    _notify().show_hud_message(message.text, message.color);
}

} // namespace kw
