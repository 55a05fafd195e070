/*
 * Routes messages between the peers of a room and keeps the rooms themselves. A message passes
 * from receive_text through the rate limiter to _handle: a plain "data" goes straight to _forward
 * or _forward_to_many, the rest through the full parser to joins, leaves and lists. The registry's
 * mutex guards changes to rooms and ids, while forwarding takes no registry lock and reads an
 * immutable member table cached in the Peer. With a directory, a new room stays pending, its
 * members unanswered, until _claimed settles it or its host leaves.
 */
#include "relay/relay_hub.h"

#include "engine/core/log.h"
#include "engine/core/utf8.h"
#include "relay/message_scan.h"
#include "relay/password_hash.h"
#include "relay/peer_id.h"
#include "relay/prometheus_text.h"

#include <algorithm>
#include <array>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

namespace kw::relay {

// The sink is weak, so a member table cached by a forwarder does not keep a closed connection
// alive; whoever sends must lock it and cope with null.
struct Member {
    std::string id;
    std::weak_ptr<PeerSink> sink;
};

// Shared by the registry, by its members' Peers and by a claim on its way, so it can outlive its
// place in the registry; `ended` tells those holders that it is over. The names, host_id,
// metadata_text and password are set before the room is registered and then stay as they are,
// which is why they can be read without the lock.
struct Room {
    std::string project, instance, key;
    std::string host_id;
    std::string metadata_text; // as sent back: no "password", "locked" set by us
    std::optional<PasswordHash> password;
    std::atomic<std::shared_ptr<const MemberTable>> members;
    // Counts changes of `members`, so forwarders reload their copy only after a change
    // instead of contending for the shared pointer on every message.
    std::atomic<uint64_t> version{0};
    std::atomic<bool> ended{false};
    // On a cluster node, under the registry lock: a room is pending until the directory has
    // confirmed its claim, and nobody hears of it (or of its members, listed in `awaiting`)
    // before; once claimed it is listed and its end and counts go to the directory.
    bool pending = false;
    bool listed = false;
    std::vector<std::string> awaiting;

    // Callers hold the registry lock, so tables replace each other one at a time. The table is
    // stored before the version goes up: a reader that sees the new number then finds that table
    // or a later one, not an older one.
    void set_members(std::shared_ptr<const MemberTable> table) {
        members.store(std::move(table), std::memory_order_release);
        version.fetch_add(1, std::memory_order_release);
    }
    RoomAddress address() const { return RoomAddress{project, instance, key}; }
};

// The rooms by scope and key, and the ids in use, all under `mutex`. The methods here do not lock
// it, so the caller must. room_count is kept by hand, as the rooms are spread over the inner maps.
struct RelayHub::Registry {
    using Scope = std::pair<std::string, std::string>; // (project, instance)
    std::mutex mutex;
    std::map<Scope, std::map<std::string, std::shared_ptr<Room>, std::less<>>> rooms;
    int64_t room_count = 0;
    std::unordered_set<std::string> ids;

    std::shared_ptr<Room> find(const Scope& scope, const std::string& key) const {
        auto s = rooms.find(scope);
        if (s == rooms.end())
            return nullptr;
        auto r = s->second.find(key);
        return r == s->second.end() ? nullptr : r->second;
    }

    // Removal goes by key, not by identity, so a room may be erased only while it is the one
    // registered. _leave and _claimed check `ended` first, so a later room with the same key is
    // left alone.
    void erase(const Room& room) {
        auto s = rooms.find(Scope{room.project, room.instance});
        if (s == rooms.end())
            return;
        if (s->second.erase(room.key) == 0)
            return;
        --room_count;
        if (s->second.empty())
            rooms.erase(s);
    }
};

namespace {

constexpr std::string_view MALFORMED = "Malformed message.";
constexpr std::string_view INVALID_JOIN = "Invalid join request.";
constexpr std::string_view ROOM_ELSEWHERE = "The room is on another relay.";
constexpr std::string_view DIRECTORY_UNAVAILABLE =
    "Rooms cannot be created right now: the room directory is unreachable.";
constexpr std::string_view ROOM_CLOSED = "The room closed before it opened.";

struct JoinRequest {
    std::string project, instance, key;
    Json metadata = Json::object();
    std::optional<std::string> password; // a string "password" in the metadata
};

// Turns a join message into a typed request, or nothing when a field is unusable. _join calls it
// before leaving the old room, so an invalid join leaves the peer where it was.
std::optional<JoinRequest> read_join(const Json& message, const RelayConfig& config) {
    auto payload = message.find("payload");
    if (payload == message.end() || !payload->is_object())
        return std::nullopt;
    JoinRequest req;
    auto project = optional_string_view(*payload, "project");
    auto instance = checked_string(*payload, "instance", "");
    auto key = optional_string_view(*payload, "key");
    if (!project || !instance || !key)
        return std::nullopt;
    if (key->empty() || utf8::length(*key) > static_cast<size_t>(config.max_key_chars))
        return std::nullopt;
    req.project = *project;
    req.instance = std::move(*instance);
    req.key = *key;
    auto metadata = payload->find("metadata");
    if (metadata != payload->end()) {
        if (!metadata->is_object())
            return std::nullopt;
        req.metadata = *metadata;
    }
    auto password = req.metadata.find("password");
    if (password != req.metadata.end()) {
        if (!password->is_string())
            return std::nullopt;
        req.password = password->get<std::string>();
    }
    // Only the relay says whether a room is locked, and the password never travels back.
    req.metadata.erase("password");
    req.metadata.erase("locked");
    if (dump_json(req.metadata).size() > config.max_metadata_bytes)
        return std::nullopt;
    return req;
}

// The pieces refer to `type` and `peer_id` rather than copying them, so both must outlive the
// result. The id goes in unescaped, which works because make_peer_id uses only digits and
// lowercase letters.
std::array<std::string_view, 5> peer_event(std::string_view type, const std::string& peer_id) {
    return {R"({"type":")", type, R"(","peerId":")", peer_id, R"("})"};
}

std::string error_text(std::string_view message, std::string_view code) {
    return dump_json(Json{{"type", "error"}, {"message", message}, {"code", code}});
}

// "room-created" for the host, "room-joined" for anyone else.
std::string room_answer(const Room& room, std::string_view peer_id) {
    const bool created = room.host_id == peer_id;
    std::string text = created
                           ? R"({"type":"room-created","key":)"
                           : R"({"type":"room-joined","hostId":")" + room.host_id + R"(","key":)";
    text.append(dump_json(Json(room.key)))
        .append(R"(,"metadata":)")
        .append(room.metadata_text)
        .push_back('}');
    return text;
}

// A "rooms-list" answer, bounded in entries and bytes so that it always fits a client's
// message limit; the rooms beyond are left out.
class RoomsList {
  public:
    // Two bytes are set aside for the closing "]}": a limit of 1000000 leaves 999998 for the
    // opening text and the entries.
    explicit RoomsList(const RelayConfig& config)
        : _max_entries(config.max_listed_rooms),
          _byte_budget(config.max_list_bytes - std::string_view("]}").size()) {}

    // False once the list is full.
    bool add(std::string_view key, int64_t peer_count, std::string_view metadata_text) {
        if (_entries == _max_entries)
            return false;
        // The entry is built apart from _text so that its size is known before it is added; when
        // it does not fit, _text is unchanged and finish() still gives complete JSON.
        _entry.assign(_entries > 0 ? "," : "");
        _entry.append(R"({"key":)").append(dump_json(Json(key)));
        _entry.append(R"(,"peerCount":)").append(std::to_string(peer_count));
        _entry.append(R"(,"metadata":)").append(metadata_text).push_back('}');
        if (_text.size() + _entry.size() > _byte_budget)
            return false;
        _text.append(_entry);
        ++_entries;
        return true;
    }

    std::string finish() { return std::move(_text.append("]}")); }

  private:
    const int _max_entries;
    const size_t _byte_budget;
    int _entries = 0;
    std::string _text = R"({"type":"rooms-list","rooms":[)";
    std::string _entry;
};

bool is_known_type(std::string_view type) {
    return type == "join-room" || type == "leave-room" || type == "list-rooms" || type == "ping";
}

// The peer ids of a "targets" array, as the full parser read it; nothing when it is not an
// array of at most --max-members strings.
std::optional<std::vector<std::string_view>> read_target_list(const Json& targets,
                                                              const RelayConfig& config) {
    if (!targets.is_array() || targets.size() > static_cast<size_t>(config.max_members))
        return std::nullopt;
    std::vector<std::string_view> ids;
    for (const Json& id : targets) {
        if (!id.is_string())
            return std::nullopt;
        ids.push_back(id.get_ref<const std::string&>());
    }
    return ids;
}

// Zero for the first FREE_WRONG_PASSWORDS answers, then a delay that doubles: the first answer
// past them waits FIRST_WRONG_PASSWORD_DELAY_MS, the third past them four times as much, up to the
// maximum. The 30 keeps the shift bounded however high the count goes.
int64_t wrong_password_delay_ms(int wrong_answers) {
    if (wrong_answers <= FREE_WRONG_PASSWORDS)
        return 0;
    const int doublings = std::min(wrong_answers - FREE_WRONG_PASSWORDS - 1, 30);
    return std::min(FIRST_WRONG_PASSWORD_DELAY_MS << doublings, MAX_WRONG_PASSWORD_DELAY_MS);
}

} // namespace

RelayHub::RelayHub(const RelayConfig& config, const Clock& clock, RoomDirectory* directory)
    : _config(config), _clock(clock), _directory(directory),
      _registry(std::make_unique<Registry>()) {}

RelayHub::~RelayHub() = default;

// Registers a new peer and greets it. The id is drawn again until it is not in use, and stays
// reserved until disconnect. `self` is a bare pointer used for answers to the peer itself, so the
// sink must live as long as messages are handled for this Peer.
std::unique_ptr<Peer> RelayHub::connect(const std::shared_ptr<PeerSink>& sink) {
    auto peer = std::make_unique<Peer>(_config);
    {
        std::lock_guard lock(_registry->mutex);
        do {
            peer->id = make_peer_id();
        } while (!_registry->ids.insert(peer->id).second);
    }
    peer->self = sink.get();
    peer->sink = sink;
    _counters.connections.fetch_add(1);
    const std::string_view welcome[] = {R"({"type":"welcome","id":")", peer->id,
                                        _config.fan_out ? R"(","features":["multicast"]})"
                                                        : R"("})"};
    _send(*sink, welcome);
    return peer;
}

// A second call does nothing; without the connected flag it would take the connection off the
// count twice. The id is freed after _leave, so that a new peer cannot draw it while it is still
// in a member table.
void RelayHub::disconnect(Peer& peer) {
    if (!peer.connected)
        return;
    peer.connected = false;
    peer.held_answer.clear();
    _leave(peer);
    {
        std::lock_guard lock(_registry->mutex);
        _registry->ids.erase(peer.id);
    }
    _counters.connections.fetch_sub(1);
}

void RelayHub::release_held(Peer& peer) {
    if (peer.held_answer.empty())
        return;
    // The answer is taken out before sending, and for a disconnected peer it is discarded.
    // held_until_ms is not looked at here: the call itself is the release.
    const std::string answer = std::move(peer.held_answer);
    peer.held_answer.clear();
    if (peer.connected)
        _send(*peer.self, answer);
}

void RelayHub::receive_binary(Peer& peer, size_t bytes) {
    if (!peer.connected)
        return;
    release_held(peer);
    if (_admit(peer, bytes))
        _malformed(peer);
}

void RelayHub::receive_text(Peer& peer, std::string_view text) {
    if (!peer.connected)
        return;
    // An answer held back goes out before this message is handled, so answers keep the order of
    // the requests and a further wrong password cannot overwrite it.
    release_held(peer);
    if (!_admit(peer, text.size()))
        return;
    if (text.size() > _config.max_frame_bytes) {
        kw::log::warning("[Relay] Closing " + peer.id + ": frame too big");
        peer.self->close(CLOSE_TOO_BIG, "frame too big");
        return;
    }
    _handle(peer, text);
}

// Bytes are counted before the verdict, so dropped messages are in bytes_in too. The token taken
// here is the same for a message of any size.
bool RelayHub::_admit(Peer& peer, size_t bytes) {
    _counters.bytes_in.add(static_cast<int64_t>(bytes));
    return _admit_more(peer, 1);
}

bool RelayHub::_admit_more(Peer& peer, int tokens) {
    const auto verdict = peer.limiter.take(_clock.monotonic_ms(), tokens);
    if (verdict == RateLimiter::Verdict::Accept)
        return true;
    _counters.dropped.add(1);
    if (verdict == RateLimiter::Verdict::Close) {
        kw::log::warning("[Relay] Closing " + peer.id + ": message rate limit");
        peer.self->close(CLOSE_POLICY, "rate limit");
    }
    return false;
}

// Settles from the quick scan what needs no tree. Malformed text is answered at once, a plain
// "data" is routed from its slices, and a known control type, or text the scan could not decide
// on, falls through to _handle_parsed.
void RelayHub::_handle(Peer& peer, std::string_view text) {
    MessageFields fields;
    switch (scan_message(text, _config.max_json_depth, fields)) {
    case ScanResult::Malformed:
        return _malformed(peer);
    case ScanResult::Routable:
        if (fields.type == "data") {
            // An empty slice can only mean that "payload" is absent, as the shortest JSON value is
            // one character.
            if (fields.payload.empty())
                return _malformed(peer);
            if (_config.fan_out && fields.targets_form != TargetsForm::Absent)
                return _route_to_many(peer, fields, text);
            if (!fields.has_target)
                return _malformed(peer);
            return _forward(peer, fields.target, fields.payload);
        }
        if (!is_known_type(fields.type))
            return _malformed(peer);
        break;
    case ScanResult::NeedsFullParse:
        break;
    }
    _handle_parsed(peer, text);
}

// Everything but the common "data" goes through the full parser: joins, lists and leaves
// are rare, and their fields are read into typed requests.
void RelayHub::_handle_parsed(Peer& peer, std::string_view text) {
    auto message = parse_json_object(text, _config.max_json_depth);
    if (!message)
        return _malformed(peer);
    auto type = optional_string_view(*message, "type");
    if (!type)
        return _malformed(peer);
    // Reached when the scan gave up on a "data", for example because of an escaped target. The
    // payload is serialised anew on this path, so its spacing and escapes may differ from what was
    // sent.
    if (*type == "data") {
        auto payload = message->find("payload");
        if (payload == message->end())
            return _malformed(peer);
        auto targets = message->find("targets");
        if (_config.fan_out && targets != message->end()) {
            std::optional<std::vector<std::string_view>> ids;
            const bool others =
                targets->is_string() && targets->get_ref<const std::string&>() == "others";
            if (!others && !(ids = read_target_list(*targets, _config)))
                return _malformed(peer);
            if (message->contains("target"))
                return _malformed(peer);
            DataTargets to{others, ids ? std::span<const std::string_view>(*ids)
                                       : std::span<const std::string_view>()};
            return _forward_to_many(peer, to, dump_json(*payload));
        }
        auto target = optional_string_view(*message, "target");
        if (!target)
            return _malformed(peer);
        return _forward(peer, *target, dump_json(*payload));
    }
    if (*type == "join-room")
        return _join(peer, *message);
    if (*type == "leave-room")
        return _leave_key(peer, *message);
    if (*type == "list-rooms")
        return _list(peer, *message);
    if (*type == "ping")
        return _send(*peer.self, R"({"type":"pong"})");
    _malformed(peer);
}

// Gives the current member table, or null when the peer has no room or the room has ended. The
// version is read before the table: if a change slips in between, the peer holds a newer table
// under an older number and just reloads once more, whereas the other order could leave a stale
// table marked as current. The pointer is good until the next call for this peer or until it
// leaves, as peer.members keeps the table alive.
const MemberTable* RelayHub::_members_of(Peer& peer) {
    const auto& room = peer.room;
    if (!room || room->ended.load(std::memory_order_acquire))
        return nullptr;
    const uint64_t version = room->version.load(std::memory_order_acquire);
    if (!peer.members || version != peer.members_version) {
        peer.members = room->members.load(std::memory_order_acquire);
        peer.members_version = version;
    }
    return peer.members.get();
}

// Delivers to one member of the sender's room. An unknown target, one whose connection is gone, or
// no room at all ends at the bottom: the message counts as dropped and the sender is not told.
void RelayHub::_forward(Peer& peer, std::string_view target, std::string_view payload) {
    if (const MemberTable* members = _members_of(peer)) {
        for (const Member& member : *members) {
            if (member.id != target)
                continue;
            auto sink = member.sink.lock();
            if (!sink)
                break;
            // The payload goes on as the sender wrote it, framed around its own bytes.
            const std::string_view pieces[] = {R"({"type":"data","sender":")", peer.id,
                                               R"(","payload":)", payload, "}"};
            _counters.forwarded.add(1);
            _send(*sink, pieces);
            return;
        }
    }
    _counters.dropped.add(1);
}

// A "data" with "targets" as the quick look found it.
void RelayHub::_route_to_many(Peer& peer, const MessageFields& fields, std::string_view text) {
    if (fields.seen_target || fields.targets_form == TargetsForm::Invalid)
        return _malformed(peer);
    if (fields.targets_form == TargetsForm::Others)
        return _forward_to_many(peer, DataTargets{true, {}}, fields.payload);
    thread_local std::vector<std::string_view> ids;
    switch (split_targets(fields.targets, static_cast<size_t>(_config.max_members), ids)) {
    case SplitResult::Ok:
        return _forward_to_many(peer, DataTargets{false, ids}, fields.payload);
    case SplitResult::Malformed:
        return _malformed(peer);
    case SplitResult::Escaped:
        // split_targets may have stopped halfway, so the whole message is read again; it has
        // already paid its token and is not charged twice.
        return _handle_parsed(peer, text);
    }
}

// Every receiver named gets the one message a "target" would have brought it. The frame is
// built once. Besides the token the frame took, each receiver beyond the first costs one
// (all of them, or the message is dropped), so naming many receivers lets a sender make the
// relay do no more than sending each its own message would.
void RelayHub::_forward_to_many(Peer& peer, const DataTargets& targets, std::string_view payload) {
    _counters.fan_out_messages.add(1);
    const MemberTable* members = _members_of(peer);
    thread_local std::vector<std::shared_ptr<PeerSink>> receivers;
    receivers.clear();
    if (members) {
        // Walking the members rather than the ids means that a repeated id brings one copy, an id
        // not in the room is passed over, and the sender gets none even if it names itself.
        for (const Member& member : *members) {
            if (member.id == peer.id)
                continue;
            if (!targets.others && std::find(targets.ids.begin(), targets.ids.end(),
                                             std::string_view(member.id)) == targets.ids.end())
                continue;
            if (auto sink = member.sink.lock())
                receivers.push_back(std::move(sink));
        }
    }
    if (receivers.empty()) {
        _counters.dropped.add(1);
        return;
    }
    // Four receivers cost 3 tokens here and 1 on arrival, 4 in all; a single receiver costs
    // nothing more.
    const int extra = static_cast<int>(receivers.size()) - 1;
    if (extra > 0 && !_admit_more(peer, extra)) {
        // The vector outlives the call, so it is emptied on the way out; otherwise it would keep
        // the sinks of closed connections alive.
        receivers.clear();
        return;
    }
    thread_local BuiltFrame frame;
    const std::string_view pieces[] = {R"({"type":"data","sender":")", peer.id, R"(","payload":)",
                                       payload, "}"};
    frame.build(pieces);
    const auto count = static_cast<int64_t>(receivers.size());
    _counters.forwarded.add(count);
    _counters.fan_out_deliveries.add(count);
    _counters.bytes_out.add(count * static_cast<int64_t>(frame.message().size()));
    for (const auto& sink : receivers)
        sink->send_built(frame);
    receivers.clear();
}

void RelayHub::_join(Peer& peer, const Json& message) {
    auto req = read_join(message, _config);
    if (!req)
        return _error(peer, INVALID_JOIN, "bad_request");
    // A peer is in one room at most, so a valid join gives up the old room even if the new one
    // then refuses it. This also empties peer.room, which the loop below uses to tell that it has
    // joined.
    _leave(peer);

    const Registry::Scope scope{req->project, req->instance};
    std::shared_ptr<Room> checked;            // a locked room whose password this join matched
    std::optional<PasswordHash> new_password; // hashed before locking, for a room we create
    // Hashing is slow on purpose, so it happens outside the registry lock; the room is then
    // looked up again, since it may have ended or been replaced meanwhile.
    for (;;) {
        // Each round either settles the join under the lock or does one hash without it and goes
        // round again. Creating a locked room takes two rounds: the first finds no room and
        // hashes, the second creates it. Joining one takes two as well: the first checks the
        // password, the second finds the same room and adds the member. If the room was replaced
        // meanwhile, `room == checked` fails and the new room's password is checked in turn.
        std::shared_ptr<Room> room;
        {
            std::lock_guard lock(_registry->mutex);
            room = _registry->find(scope, req->key);
            if (!room && (new_password || !req->password || req->password->empty())) {
                if (_registry->room_count >= _config.max_rooms)
                    break;
                room = std::make_shared<Room>();
                room->project = req->project;
                room->instance = req->instance;
                room->key = req->key;
                room->host_id = peer.id;
                if (new_password) {
                    room->password = std::move(new_password);
                    req->metadata["locked"] = true;
                }
                room->metadata_text = dump_json(req->metadata);
                room->pending = _directory != nullptr;
                room->set_members(
                    std::make_shared<const MemberTable>(MemberTable{Member{peer.id, peer.sink}}));
                _registry->rooms[scope][req->key] = room;
                ++_registry->room_count;
                _counters.rooms.store(_registry->room_count);
                peer.room = room;
            } else if (room && (!room->password || room == checked)) {
                auto members = room->members.load();
                if (members->size() >= static_cast<size_t>(_config.max_members))
                    return _error(peer, "Room is full.", "room_full");
                // A copy with the new member replaces the table; the old one is not altered, as
                // forwarders may be reading it without the lock. Adding at the back keeps the host
                // first, which `members->front()` relies on here and in _claimed.
                auto grown = std::make_shared<MemberTable>(*members);
                grown->push_back(Member{peer.id, peer.sink});
                const auto count = static_cast<int64_t>(grown->size());
                room->set_members(std::move(grown));
                peer.room = room;
                // A room still being claimed answers once the claim is settled.
                if (room->pending) {
                    room->awaiting.push_back(peer.id);
                    return;
                }
                // The host hears of the member before the member can send it anything.
                if (auto host = members->front().sink.lock())
                    _send(*host, peer_event("peer-joined", peer.id));
                if (room->listed)
                    _directory->set_peer_count(room->address(), count);
            }
        }
        if (peer.room) {
            if (peer.room->host_id == peer.id && _directory) {
                // Outside the lock: the answer may come on the directory's thread at once.
                const auto created = peer.room;
                // The host gets no answer yet: _claimed sends it. The callback holds the room, so
                // the room is there to look at even if its host has left by then.
                return _directory->claim(
                    created->address(), created->metadata_text, 1,
                    [this, created](const ClaimAnswer& answer) { _claimed(created, answer); });
            }
            return _send(*peer.self, room_answer(*peer.room, peer.id));
        }
        if (!room) {
            new_password = PasswordHash::of(*req->password);
            continue;
        }
        if (!req->password || !room->password->matches(*req->password))
            return _wrong_password(peer);
        checked = room;
    }
    _error(peer, "Server is full.", "server_full");
}

// A key that is not that of the peer's present room is ignored without an answer, so a late leave
// for an earlier room does not throw it out of this one.
void RelayHub::_leave_key(Peer& peer, const Json& message) {
    auto payload = message.find("payload");
    if (payload == message.end() || !payload->is_object())
        return _malformed(peer);
    auto key = optional_string_view(*payload, "key");
    if (!key)
        return _malformed(peer);
    if (peer.room && peer.room->key == *key)
        _leave(peer);
}

void RelayHub::_leave(Peer& peer) {
    const auto room = std::move(peer.room);
    peer.room.reset();
    peer.members.reset();
    if (!room)
        return;
    std::shared_ptr<const MemberTable> notify;
    bool host_left = false;
    {
        std::lock_guard lock(_registry->mutex);
        // Whoever ended the room also sees to telling its members, and its registry entry is
        // already gone.
        if (room->ended.load())
            return;
        auto members = room->members.load();
        auto rest = std::make_shared<MemberTable>();
        rest->reserve(members->size());
        for (const Member& m : *members)
            if (m.id != peer.id)
                rest->push_back(m);
        host_left = room->host_id == peer.id;
        if (host_left || rest->empty()) {
            _end_room(*room);
        } else {
            room->set_members(rest);
            if (room->listed)
                _directory->set_peer_count(room->address(), static_cast<int64_t>(rest->size()));
        }
        // _end_room leaves `pending` as it was, so this branch also catches a room that its host
        // has just ended.
        if (room->pending) {
            // Nobody has heard of this room yet: those waiting to join it learn it closed.
            std::erase(room->awaiting, peer.id);
            if (host_left)
                for (const Member& m : *rest)
                    if (auto sink = m.sink.lock())
                        _send(*sink, error_text(ROOM_CLOSED, "room_closed"));
            return;
        }
        // Only the table is carried out of the lock; the sending is done without it, so a full
        // room does not hold up the registry.
        notify = std::move(rest);
    }
    if (notify->empty())
        return;
    const auto left = peer_event("peer-left", peer.id);
    const std::string_view host_gone = R"({"type":"host-disconnected"})";
    const MessagePieces pieces = host_left ? MessagePieces(&host_gone, 1) : MessagePieces(left);
    for (const Member& m : *notify)
        if (auto sink = m.sink.lock())
            _send(*sink, pieces);
}

void RelayHub::_list(Peer& peer, const Json& message) {
    auto payload = message.find("payload");
    if (payload == message.end() || !payload->is_object())
        return _malformed(peer);
    auto project = optional_string_view(*payload, "project");
    auto instance = checked_string(*payload, "instance", "");
    if (!project || !instance)
        return _malformed(peer);
    if (!_directory)
        return _send(*peer.self, _local_list(std::string(*project), *instance));
    // Every node's rooms, from the directory; this node's own when it cannot be reached.
    _directory->list(std::string(*project), *instance,
                     static_cast<size_t>(_config.max_listed_rooms),
                     [this, sink = peer.sink, project = std::string(*project),
                      instance = *instance](std::optional<std::vector<ListedRoom>> rooms) {
                         // The answer may come after _list has returned and the peer is gone, so
                         // the callback keeps copies of the names and a weak sink instead of
                         // touching `peer`.
                         auto receiver = sink.lock();
                         if (!receiver)
                             return;
                         if (!rooms)
                             return _send(*receiver, _local_list(project, instance));
                         RoomsList list(_config);
                         for (const ListedRoom& room : *rooms)
                             if (!list.add(room.key, room.peer_count, room.metadata_text))
                                 break;
                         _send(*receiver, list.finish());
                     });
}

// Takes the registry lock itself, so it must not be called with the lock held. Rooms come in key
// order, and pending ones are left out because their claim may still be refused.
std::string RelayHub::_local_list(const std::string& project, const std::string& instance) {
    RoomsList list(_config);
    std::lock_guard lock(_registry->mutex);
    auto scope = _registry->rooms.find(Registry::Scope{project, instance});
    if (scope != _registry->rooms.end()) {
        for (const auto& [key, room] : scope->second) {
            if (room->pending)
                continue;
            if (!list.add(key, static_cast<int64_t>(room->members.load()->size()),
                          room->metadata_text))
                break;
        }
    }
    return list.finish();
}

// Under the registry lock.
void RelayHub::_end_room(Room& room) {
    // Both callers check `ended` under the lock first, so a room ends once. The flag stops its
    // members from forwarding, and the empty table lets go of them.
    room.ended.store(true, std::memory_order_release);
    room.set_members(std::make_shared<const MemberTable>());
    _registry->erase(room);
    _counters.rooms.store(_registry->room_count);
    // A claim still on its way is undone too: the directory handles both in order.
    if (room.listed || room.pending)
        _directory->release(room.address());
}

// On the directory's thread: the claim of a room this node is creating is settled.
void RelayHub::_claimed(const std::shared_ptr<Room>& room, const ClaimAnswer& answer) {
    std::lock_guard lock(_registry->mutex);
    if (room->ended.load())
        return; // its host left meanwhile
    // Taken before _end_room swaps in an empty table, so a refusal still has its receivers. It is
    // not empty: a room that loses its host has ended and was turned away above.
    const auto members = room->members.load();
    auto host = members->front().sink.lock();
    if (answer.outcome == ClaimAnswer::Outcome::Claimed) {
        room->pending = false;
        room->listed = true;
        if (host)
            _send(*host, room_answer(*room, room->host_id));
        // With a host and waiting members a and b, the host has its "room-created" first, then
        // hears of a before a gets "room-joined", and the same for b; so the host knows a member
        // before that member learns it is in.
        for (const Member& m : *members) {
            if (std::find(room->awaiting.begin(), room->awaiting.end(), m.id) ==
                room->awaiting.end())
                continue;
            if (host)
                _send(*host, peer_event("peer-joined", m.id));
            if (auto sink = m.sink.lock())
                _send(*sink, room_answer(*room, m.id));
        }
        room->awaiting.clear();
        // The claim was made with a count of 1, so joins during the wait are reported now: a host
        // and two others make 3.
        if (members->size() > 1)
            _directory->set_peer_count(room->address(), static_cast<int64_t>(members->size()));
        return;
    }
    // The room does not open here: another node has the key, or the directory is away.
    room->pending = false;
    // `pending` is cleared before this call, so _end_room sends the directory no release for a key
    // this node did not get.
    _end_room(*room);
    const std::string refusal = answer.outcome == ClaimAnswer::Outcome::Elsewhere
                                    ? dump_json(Json{{"type", "error"},
                                                     {"message", ROOM_ELSEWHERE},
                                                     {"code", "room_elsewhere"},
                                                     {"url", answer.url}})
                                    : error_text(DIRECTORY_UNAVAILABLE, "directory_unavailable");
    for (const Member& m : *members)
        if (auto sink = m.sink.lock())
            _send(*sink, refusal);
}

void RelayHub::_malformed(Peer& peer) {
    // At most one answer a second per peer: after one at 5000 ms, malformed messages up to 5999 go
    // unanswered. INT64_MIN means none was sent yet, and is tested first since subtracting it
    // could overflow.
    const int64_t now = _clock.monotonic_ms();
    if (peer.last_malformed_answer_ms != INT64_MIN && now - peer.last_malformed_answer_ms < 1000)
        return;
    peer.last_malformed_answer_ms = now;
    _error(peer, MALFORMED, "bad_request");
}

// Past the free answers, a wrong password is answered only after a growing delay, so that
// guessing a room's password online is slow.
void RelayHub::_wrong_password(Peer& peer) {
    ++peer.wrong_passwords;
    const int64_t delay = wrong_password_delay_ms(peer.wrong_passwords);
    if (delay == 0)
        return _error(peer, "Wrong password.", "wrong_password");
    peer.held_answer = error_text("Wrong password.", "wrong_password");
    peer.held_until_ms = _clock.monotonic_ms() + delay;
}

void RelayHub::_error(Peer& peer, std::string_view message, std::string_view code) {
    _send(*peer.self, error_text(message, code));
}

void RelayHub::_send(PeerSink& sink, MessagePieces pieces) {
    _counters.bytes_out.add(static_cast<int64_t>(pieces_size(pieces)));
    sink.send(pieces);
}

void RelayHub::_send(PeerSink& sink, std::string_view text) {
    _send(sink, MessagePieces(&text, 1));
}

std::string RelayHub::health_text() const {
    return _directory ? "ok\n" + _directory->health_text() : "ok";
}

// Reads the counters without the registry lock, which is why the room count is mirrored in
// _counters.rooms at each change. The values are read one after another, so they need not belong
// to the same instant.
std::string RelayHub::metrics_text() const {
    std::string out;
    auto metric = [&out](const char* name, const char* type, const char* help, int64_t value) {
        append_metric(out, name, type, help, value);
    };
    metric("kickwire_relay_connections", "gauge", "Open WebSocket connections.",
           _counters.connections.load());
    metric("kickwire_relay_rooms", "gauge", "Rooms that exist.", _counters.rooms.load());
    metric("kickwire_relay_messages_forwarded_total", "counter", "Data messages delivered.",
           _counters.forwarded.total());
    metric("kickwire_relay_fanout_messages_total", "counter",
           "Data messages received with a list of targets.", _counters.fan_out_messages.total());
    metric("kickwire_relay_fanout_deliveries_total", "counter",
           "Data messages delivered from those with a list of targets.",
           _counters.fan_out_deliveries.total());
    metric("kickwire_relay_messages_dropped_total", "counter",
           "Messages dropped: over the rate budget or without a target in the room.",
           _counters.dropped.total());
    metric("kickwire_relay_bytes_in_total", "counter", "Bytes of frames received.",
           _counters.bytes_in.total());
    metric("kickwire_relay_bytes_out_total", "counter", "Bytes of frames queued for sending.",
           _counters.bytes_out.total());
    if (_directory)
        out.append(_directory->metrics_text());
    return out;
}

} // namespace kw::relay
