#include "game/arena/net/client_replicator.h"

#include "game/arena/match/match.h"
#include "game/arena/net/peer_messages.h"
#include "game/arena/net/replication_hooks.h"
#include "game/arena/net/snapshot_buffer.h"

#include <limits>
#include <set>
#include <vector>

namespace kw {

void ClientReplicator::handle_data(const std::string& sender, const Json& payload) {
    const std::string host = _hooks.host_id();
    if (host.empty() || sender != host)
        return;
    const std::string k = peer_kind(payload);
    if (k == kind::SNAP) {
        apply_snap(payload);
    } else if (k == kind::STATE) {
        apply_state(payload);
    } else if (k == kind::CHAT) {
        HostChatMessage chat = decode_host_chat(payload);
        _hooks.chat_line(
            {std::move(chat.name), std::move(chat.text), chat.nick_color, chat.text_color});
    } else if (k == kind::CHAT_LOG) {
        const ChatLogMessage log = decode_chat_log(payload);
        _hooks.log_line(log.event, log.name);
    } else if (k == kind::SFX) {
        _hooks.play_sfx(decode_sfx(payload).name);
    }
    // "pong" belongs to the HUD.
}

void ClientReplicator::apply_snap(const Json& payload) {
    const std::optional<SnapMessage> snap = decode_snap(payload);
    if (!snap)
        return;
    PositionSet positions;
    for (const SnapPlayer& p : snap->players) {
        positions[p.id] = p.pos;
        if (p.id == _match.identity.my_id)
            continue; // the own facing and kick follow the local input
        if (PlayerRecord* record = _match.players.find(p.id)) {
            record->facing = p.facing;
            record->kick_pressed = p.kick;
        }
    }
    _buffer.push_snapshot(_match, snap->tick, snap->ball, snap->ball_vel, positions, snap->hard);
}

void ClientReplicator::apply_state(const Json& payload) {
    const StateMessage st = decode_state(payload);
    Match& m = _match;

    // 1. Field size.
    if (st.field_size && *st.field_size != m.settings.field_mode &&
        find_field_mode(*st.field_size)) {
        m.settings.field_mode = *st.field_size;
        m.setup_field();
        m.reset_ball_and_realign();
    }

    // 2.-3. Limits and self-assignment.
    if (st.time_limit && *st.time_limit > 0.0 && *st.time_limit != m.settings.time_limit)
        m.settings.time_limit = *st.time_limit;
    if (st.goal_limit && *st.goal_limit > 0 && *st.goal_limit <= std::numeric_limits<int>::max() &&
        *st.goal_limit != m.settings.goal_limit)
        m.settings.goal_limit = static_cast<int>(*st.goal_limit);
    if (st.self_assign && *st.self_assign != m.settings.self_assign) {
        m.settings.self_assign = *st.self_assign;
        _hooks.set_self_assign(m.settings.self_assign);
    }

    // 4.-5. Players: the state is the whole table.
    PositionSet positions;
    std::set<std::string, std::less<>> seen;
    for (const StatePlayer& p : st.players) {
        seen.insert(p.id);
        const bool own = p.id == m.identity.my_id;
        if (PlayerRecord* record = m.players.find(p.id)) {
            record->color = p.color;
            record->team = p.team;
            record->name = p.name;
            record->label = p.label;
            if (!own) {
                record->kick_pressed = p.kick_pressed;
                record->facing = p.facing;
            }
        } else {
            PlayerRecord fresh;
            fresh.pos = p.pos;
            fresh.color = p.color;
            fresh.team = p.team;
            fresh.kick_pressed = p.kick_pressed;
            fresh.name = p.name;
            fresh.label = p.label;
            fresh.facing = p.facing;
            m.players.insert(p.id, std::move(fresh));
            _buffer.show_player(p.id, p.pos);
        }
        positions[p.id] = p.pos;
        m.player_team[p.id] = p.team;
    }
    std::vector<std::string> gone;
    for (const auto& [id, record] : m.players) {
        if (!seen.contains(id))
            gone.push_back(id);
    }
    for (const std::string& id : gone) {
        m.remove_player(id);
        _buffer.forget_player(id);
    }

    // 6. Ball, through the snapshot buffer.
    if (st.ball) {
        const Vec2 ball{st.ball->x.value_or(m.ball.pos.x), st.ball->y.value_or(m.ball.pos.y)};
        _buffer.push_snapshot(m, st.tick, ball, {st.ball->vx, st.ball->vy}, positions, false);
    }

    // 7. Score.
    if (st.score)
        m.score = *st.score;

    // 8. End of the match.
    if (st.match_ended && !m.flow.ended)
        m.end_match();
    m.flow.ended = st.match_ended;
    m.flow.end_timer = st.match_end_timer.value_or(m.flow.end_timer);
    m.flow.time = st.match_time.value_or(m.flow.time);
    m.flow.paused = st.match_paused.value_or(m.flow.paused);

    // 9. Stopped and started.
    const bool was_stopped = m.flow.stopped;
    m.flow.stopped = st.match_stopped.value_or(m.flow.stopped);
    if (m.flow.stopped && !was_stopped) {
        m.flow.paused = false;
        m.flow.ended = false;
        m.flow.end_timer = 0.0;
        m.flow.time = 0.0;
        m.flow.celebration_timer = 0.0;
        m.score = {};
        m.flow.scoring_team.clear();
        m.flow.celebration_active = false;
        m.flow.countdown_active = false;
        m.flow.countdown_time = 0.0;
        m.flow.countdown_type = CountdownType::NONE;
        _buffer.show_records(m.players);
        _hooks.hide_hud_message();
        _hooks.refresh_hud();
        _hooks.sync_windows();
        _hooks.close_windows_and_reopen_team();
    } else if (!m.flow.stopped && was_stopped) {
        _hooks.refresh_hud();
        _hooks.sync_windows();
        _hooks.hide_all_windows();
    }

    // 10. Celebration.
    const bool was_celebrating = m.flow.celebration_active;
    m.flow.celebration_active = st.celebration;
    m.flow.celebration_timer = st.celebration_t.value_or(m.flow.celebration_timer);
    if (st.scoring_team)
        m.flow.scoring_team = *st.scoring_team;
    if (m.flow.celebration_active && !was_celebrating)
        _hooks.shake_camera();

    // 11. Countdown.
    const bool was_counting = m.flow.countdown_active;
    m.flow.countdown_active = st.countdown_active;
    m.flow.countdown_time = st.countdown_time;
    m.flow.countdown_type = st.countdown_type;
    if (was_counting != m.flow.countdown_active || was_stopped != m.flow.stopped)
        _hooks.refresh_ball_3d_visibility();

    // 12. HUD message.
    if (m.flow.stopped)
        _hooks.hide_hud_message();
    else if (m.flow.ended)
        m.show_match_end_message();
    else if (m.flow.paused)
        _hooks.show_hud_message(PAUSED_TEXT, Color::white());
    else if (m.flow.celebration_active)
        _hooks.show_hud_message("GOAL", m.teams.get_team_primary_color(
                                            st.scoring_team.value_or(std::string(HOME_TEAM_ID))));
    else
        _hooks.hide_hud_message();

    // 13.
    _hooks.sync_windows();
}

void ClientReplicator::send_hello() {
    const std::string host = _hooks.host_id();
    if (host.empty())
        return;
    _hooks.send_to(host,
                   encode(HelloMessage{_match.identity.player_name, _match.identity.player_label}));
}

} // namespace kw
