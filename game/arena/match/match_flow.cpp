// Match: the state machine of a match (stopped, countdown, running, celebration, ended,
// paused), goals and the end message.

#include "game/arena/match/match.h"

namespace kw {

namespace {

// What starting and stopping both clear: the flags but `match_stopped`, the clock, the score
// and the celebration.
void clear_match_progress(Match& m) {
    m.match_paused = false;
    m.match_ended = false;
    m.match_end_timer = 0.0;
    m.match_time = 0.0;
    m.score = {};
    m._scoring_team.clear();
    m._celebration_active = false;
    m._celebration_timer = 0.0;
}

} // namespace

void Match::_on_start_stop_requested() {
    if (!identity.is_host)
        return;
    if (match_stopped)
        _start_match();
    else
        _stop_match();
}

void Match::_start_match() {
    if (!identity.is_host)
        return;
    _notify().leave_touch_edit_mode();
    match_stopped = false;
    clear_match_progress(*this);
    _notify().hide_hud_message();
    _notify().sync_windows();
    _notify().hide_all_windows();
    _reset_ball_and_realign();
    _start_countdown(CountdownType::KICKOFF, KICKOFF_DURATION);
    _notify().refresh_ball_3d_visibility();
    _notify().refresh_hud();
    _notify().send_full_state();
}

void Match::_stop_match() {
    if (!identity.is_host)
        return;
    match_stopped = true;
    clear_match_progress(*this);
    _countdown_active = false;
    _countdown_time = 0.0;
    _countdown_type = CountdownType::NONE;
    _notify().hide_hud_message();
    for (auto& [id, p] : players) {
        p.input = {};
        p.vel = {};
        p.kick_armed = false;
        p.kick_pressed = false;
    }
    _notify().reset_local_kick();
    _reset_ball_and_realign();
    _host_sim_accum = 0.0;
    _tick_alpha = 0.0;
    _notify().refresh_ball_3d_visibility();
    _notify().refresh_hud();
    _notify().sync_windows();
    _notify().close_windows_and_reopen_team();
    _notify().send_full_state();
}

void Match::_on_pause_toggled(bool paused) {
    if (!identity.is_host || match_stopped)
        return;
    match_paused = paused;
    if (paused)
        _notify().show_hud_message(PAUSED_TEXT, Color::white());
    else
        _notify().hide_hud_message();
    _host_sim_accum = 0.0;
    _notify().sync_windows();
    _notify().send_full_state();
}

void Match::_check_goal() {
    if (_celebration_active || _countdown_active || match_ended)
        return;
    // The whole ball past the outer edge of the goal line.
    const double margin = LINE_THICKNESS * 0.5 + BALL_RADIUS;
    std::string_view scorer;
    if (ball_pos.x < field.left - margin)
        scorer = AWAY_TEAM_ID;
    else if (ball_pos.x > field.right + margin)
        scorer = HOME_TEAM_ID;
    else
        return;

    int& goals = scorer == HOME_TEAM_ID ? score.home : score.away;
    ++goals;
    if (goals >= _match_goal_limit)
        _end_match();
    else
        _start_goal_celebration(scorer);
}

void Match::_start_goal_celebration(std::string_view team_id) {
    _celebration_active = true;
    _celebration_timer = CELEBRATION_DURATION;
    _scoring_team = std::string(team_id);
    _notify().show_hud_message("GOAL", _get_team_primary_color(team_id));
    _notify().shake_camera();
}

void Match::_update_celebration(double dt) {
    _celebration_timer -= dt;
    if (_celebration_timer > 0.0)
        return;
    _celebration_timer = 0.0;
    _celebration_active = false;
    _notify().hide_hud_message();
    _reset_ball_and_realign();
    if (identity.is_host)
        _start_countdown(CountdownType::GOAL, GOAL_COUNTDOWN_DURATION);
}

void Match::_start_countdown(CountdownType type, double duration) {
    _countdown_active = true;
    _countdown_time = duration;
    _countdown_type = type;
    _notify().refresh_ball_3d_visibility();
}

void Match::_update_countdown(double dt) {
    _countdown_time -= dt;
    if (_countdown_time > 0.0)
        return;
    _countdown_time = 0.0;
    _countdown_active = false;
    _countdown_type = CountdownType::NONE;
    _notify().refresh_ball_3d_visibility();
}

void Match::_reset_ball_and_realign() {
    ball_pos = field.center();
    ball_vel = {};
    _prev_ball = ball_pos;
    _notify().reset_interpolation(ball_pos);
    _realign_field();
    _ball_hard_snap = true;
}

void Match::_end_match() {
    if (match_ended)
        return;
    match_ended = true;
    match_end_timer = MATCH_END_DISPLAY;
    _show_match_end_message();
}

void Match::_show_match_end_message() {
    const EndMessage message = end_message_for(team_of(identity.my_id), score, teams_db);
    _notify().show_hud_message(message.text, message.color);
}

} // namespace kw
