/*
 * Applies the host's messages to the local match and feeds positions to the snapshot buffer, which
 * is handed every decoded snap and each full state that has a ball. A snap updates facings and
 * kicks of records that already exist; a full state also creates records and removes those it does
 * not list. Existing records get no position here: theirs goes to the buffer in the position set.
 * The two send functions carry requests the other way, to the host id supplied by the hooks.
 */
#include "game/arena/net/client_replicator.h"

#include "game/arena/match/match.h"
#include "game/arena/net/peer_messages.h"
#include "game/arena/net/replication_hooks.h"
#include "game/arena/net/snapshot_buffer.h"

#include <set>
#include <vector>

namespace kw {

// The empty id is tested first, since an empty sender would otherwise equal an unknown host.
void ClientReplicator::handle_data(const RelayMessage& message) {
    const std::string host = _hooks.host_id();
    if (host.empty() || message.sender != host)
        return;
    const Json& payload = message.payload;
    const std::string& k = message.kind;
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
        _hooks.sound_cued(decode_sfx(payload).name);
    }
    // "pong" belongs to the HUD.
}

void ClientReplicator::apply_snap(const Json& payload) {
    const std::optional<SnapMessage> snap = decode_snap(payload);
    if (!snap)
        return;
    // Holds every decoded entry, the own player and ids without a record included; the skips below
    // affect just facing and kick.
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
    _match.apply_host_settings(st);
    const PositionSet positions = _apply_players(st.players);
    // A missing coordinate falls back to the match's current ball: with x 5 and no y, the snapshot
    // gets (5, current y). Without a ball nothing is pushed, though records were still updated.
    if (st.ball) {
        const Vec2 ball{st.ball->x.value_or(_match.ball.pos.x),
                        st.ball->y.value_or(_match.ball.pos.y)};
        _buffer.push_snapshot(_match, st.tick, ball, {st.ball->vx, st.ball->vy}, positions, false);
    }
    // Read before apply_host_flow, so that the test below catches the change to stopped and not
    // each later state of a stopped match.
    const bool was_stopped = _match.flow.stopped;
    _match.apply_host_flow(st);
    // A stopped match shows every player where its record stands.
    if (_match.flow.stopped && !was_stopped)
        _buffer.show_records(_match.players);
}

PositionSet ClientReplicator::_apply_players(const std::vector<StatePlayer>& players) {
    Match& m = _match;
    PositionSet positions;
    std::set<std::string, std::less<>> seen;
    for (const StatePlayer& p : players) {
        seen.insert(p.id);
        PlayerRecord* record = m.players.find(p.id);
        const bool fresh = record == nullptr;
        // A new player has no earlier position to start from, so its record and its drawn position
        // both begin at the state's.
        if (fresh) {
            record = &m.players.insert(p.id, {});
            record->pos = p.pos;
            _buffer.show_player(p.id, p.pos);
        }
        record->color = p.color;
        record->team = p.team;
        record->name = p.name;
        record->label = p.label;
        // Once the own record exists, its facing and kick follow the local input.
        if (fresh || p.id != m.identity.my_id) {
            record->kick_pressed = p.kick_pressed;
            record->facing = p.facing;
        }
        positions[p.id] = p.pos;
        m.player_team[p.id] = p.team;
    }
    // The state is the whole table.
    std::vector<std::string> gone;
    // The ids are gathered first because removing a player while iterating over the table could
    // invalidate the loop.
    for (const auto& [id, record] : m.players) {
        if (!seen.contains(id))
            gone.push_back(id);
    }
    for (const std::string& id : gone) {
        m.remove_player(id);
        _buffer.forget_player(id);
    }
    return positions;
}

void ClientReplicator::send_hello() {
    const std::string host = _hooks.host_id();
    if (host.empty())
        return;
    _hooks.send_to(host,
                   encode(HelloMessage{_match.identity.player_name, _match.identity.player_label}));
}

void ClientReplicator::send_team_request(std::string_view team_id) {
    const std::string host = _hooks.host_id();
    if (host.empty())
        return;
    _hooks.send_to(host, encode(TeamRequestMessage{std::string(team_id)}));
}

} // namespace kw
