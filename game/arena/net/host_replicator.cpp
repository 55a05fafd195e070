/*
 * Handles what peers send to the host and sends the match's state back out. Ping is answered
 * before the sender's record is looked up; the other kinds go to private handlers that rely on
 * that record existing. Input and team requests change the match, hello updates the record and
 * announces it, and chat is handed to the hooks for routing. Outgoing snaps, states, sounds and
 * log lines pass through broadcast, which serves the spectator stream first and then the other
 * players.
 */
#include "game/arena/net/host_replicator.h"

#include "engine/core/text.h"
#include "engine/core/utf8.h"
#include "game/arena/match/match.h"
#include "game/arena/net/peer_messages.h"
#include "game/arena/net/replication_hooks.h"
#include "game/global/player_limits.h"

#include <algorithm>

namespace kw {

namespace {

// Seqs restart when a client comes back into the arena; far below the last one is a restart.
constexpr int64_t INPUT_SEQ_RESTART_GAP = 1000;

// With last at 5000, seqs 4001 to 5000 are stale, while 4000 lies 1000 back and is taken as a
// restart. A negative seq, which is what a message without one decodes to, is not stale.
bool is_stale(int64_t seq, int64_t last) {
    return seq >= 0 && seq <= last && last - seq < INPUT_SEQ_RESTART_GAP;
}

// Sanitizing comes before counting, so the limit applies to the text that is kept. The limit is in
// characters, and offset_of turns it into the position substr needs.
std::string capped_line(std::string_view text, size_t chars) {
    const std::string line = utf8::sanitize_line(text);
    return line.substr(0, utf8::offset_of(line, chars));
}

} // namespace

void HostReplicator::handle_data(const RelayMessage& message) {
    const std::string& sender = message.sender;
    const Json& payload = message.payload;
    const std::string& k = message.kind;
    if (k == kind::PING) {
        _hooks.send_to(sender, encode(PongMessage{decode_ping(payload).seq}));
        return;
    }
    if (!_match.players.contains(sender))
        return;
    if (k == kind::HELLO)
        _on_hello(sender, payload);
    else if (k == kind::INPUT)
        _on_input(sender, payload);
    else if (k == kind::TEAM_REQUEST)
        _on_team_request(sender, payload);
    else if (k == kind::CHAT)
        _on_chat(sender, payload);
}

// The lookup is dereferenced unchecked because handle_data has already found the sender in the
// table. The same holds for the input and chat handlers.
void HostReplicator::_on_hello(const std::string& sender, const Json& payload) {
    PlayerRecord& record = *_match.players.find(sender);
    HelloMessage hello = decode_hello(payload);
    // Names and labels are drawn on one line and go out in every full state: they are made
    // one line and cut as the lobby's profile cuts its own.
    if (hello.name)
        record.name = capped_line(*hello.name, PLAYER_NAME_MAX_CHARS);
    if (hello.label)
        record.label = capped_line(*hello.label, PLAYER_LABEL_MAX_CHARS);
    // An empty name is announced as the rest of the room shows it.
    const std::string name = record.name.empty() ? "Player" : record.name;
    // Sent ahead of the join line, so the table with the new name precedes the announcement.
    broadcast_state();
    _hooks.log_line("join", name);
    broadcast_chat_log("join", name);
}

void HostReplicator::_on_input(const std::string& sender, const Json& payload) {
    const std::optional<InputMessage> input = decode_input(payload);
    if (!input)
        return;
    PlayerRecord* record = _match.players.find(sender);
    // A repeated or older input must not bring back an earlier direction or kick, so it is dropped
    // before anything is written.
    if (is_stale(input->seq, record->last_input_seq))
        return;
    record->last_input_seq = input->seq;
    _match.apply_player_input(sender, input->dir);
    record->kick_pressed = input->kick;
    _match.host_update_kick_state(*record, input->kick, input->kick_seq);
}

void HostReplicator::_on_team_request(const std::string& sender, const Json& payload) {
    if (!_match.settings.self_assign)
        return;
    // A client may pick a side or the grandstand, nothing else: any other id would put it on
    // the pitch with no side.
    const std::string team_id = decode_team_request(payload).team_id;
    if (team_id != HOME_TEAM_ID && team_id != AWAY_TEAM_ID && !team_id.empty())
        return;
    _match.host_apply_team_assign(sender, team_id);
}

// The name comes from the host's own record, not from the message, so a sender can't speak under
// another name.
void HostReplicator::_on_chat(const std::string& sender, const Json& payload) {
    const PlayerRecord& record = *_match.players.find(sender);
    ClientChatMessage chat = decode_client_chat(payload);
    const std::string_view text = trim_ascii_space(chat.text);
    // Length is measured after trimming, and a line over the limit is dropped whole, not cut.
    if (text.empty() || utf8::length(text) > MAX_CHAT_CHARS)
        return;
    HostChatLine line;
    line.sender = sender;
    line.name = record.name.empty() ? "Player" : record.name;
    line.text = std::string(text);
    line.team_only = chat.team_only;
    line.text_color = chat.text_color;
    _hooks.route_host_chat(line);
}

// The full state is what introduces a player to the clients: they don't create records from snaps.
void HostReplicator::on_peer_joined(const std::string& peer_id) {
    if (!_match.add_player(peer_id))
        return;
    broadcast_state();
}

bool HostReplicator::_has_others() const {
    return std::any_of(_match.players.begin(), _match.players.end(),
                       [&](const auto& e) { return e.id != _match.identity.my_id; });
}

// Spares encoding the snap or state when nobody would receive it.
bool HostReplicator::_has_audience() const {
    return _has_others() || _hooks.spectator_stream_wanted();
}

void HostReplicator::broadcast_snap() {
    if (_has_audience())
        broadcast(encode(make_snap_message(_match)));
}

void HostReplicator::broadcast_state() {
    if (_has_audience())
        broadcast(encode(make_state_message(_match)));
}

// Unlike snap and state, sounds and log lines are encoded without an audience test, so the
// recipient list may be empty.
void HostReplicator::broadcast_sfx(std::string_view name) {
    broadcast(encode(SfxMessage{std::string(name)}));
}

void HostReplicator::broadcast_chat_log(std::string_view event, std::string_view name) {
    broadcast(encode(ChatLogMessage{std::string(event), std::string(name)}));
}

void HostReplicator::broadcast(const Json& payload) {
    if (_hooks.spectator_stream_wanted())
        _hooks.spectator_message(payload);
    send_to_others(payload);
}

void HostReplicator::send_to_others(const Json& payload) {
    std::vector<std::string> others;
    others.reserve(_match.players.size());
    for (const auto& [id, record] : _match.players) {
        if (id != _match.identity.my_id)
            others.push_back(id);
    }
    _hooks.send_to_each(others, payload);
}

} // namespace kw
