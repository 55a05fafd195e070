#include "relay/relay_hub.h"

#include "engine/core/log.h"
#include "engine/core/utf8.h"
#include "relay/password_hash.h"
#include "relay/peer_id.h"

#include <map>
#include <mutex>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

namespace kw::relay {

struct Member {
    std::string id;
    std::weak_ptr<PeerSink> sink;
};
// The host is always first. Replaced as a whole on every change, never edited in place, so
// a forwarder holding an old table reads it safely.
using MemberTable = std::vector<Member>;

struct Room {
    std::string project, instance, key;
    std::string host_id;
    std::string metadata_text; // as sent back: no "password", "locked" set by us
    std::optional<PasswordHash> password;
    std::atomic<std::shared_ptr<const MemberTable>> members;
    std::atomic<bool> ended{false};
};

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

Frame make_frame(std::string text) {
    return std::make_shared<const std::string>(std::move(text));
}

Frame make_frame(const Json& message) {
    return make_frame(dump_json(message));
}

struct JoinRequest {
    std::string project, instance, key;
    Json metadata = Json::object();
    std::optional<std::string> password; // a string "password" in the metadata
};

std::optional<JoinRequest> read_join(const Json& message, int max_key_chars) {
    auto payload = message.find("payload");
    if (payload == message.end() || !payload->is_object())
        return std::nullopt;
    JoinRequest req;
    auto project = optional_string_view(*payload, "project");
    auto instance = checked_string(*payload, "instance", "");
    auto key = optional_string_view(*payload, "key");
    if (!project || !instance || !key)
        return std::nullopt;
    if (key->empty() || utf8::length(*key) > static_cast<size_t>(max_key_chars))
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
    return req;
}

std::string peer_event(std::string_view type, std::string_view peer_id) {
    std::string text;
    text.reserve(48);
    text.append(R"({"type":")")
        .append(type)
        .append(R"(","peerId":")")
        .append(peer_id)
        .append(R"("})");
    return text;
}

} // namespace

RelayHub::RelayHub(const RelayConfig& config, const Clock& clock)
    : _config(config), _clock(clock), _registry(std::make_unique<Registry>()) {}

RelayHub::~RelayHub() = default;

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
    _send(*sink, make_frame(R"({"type":"welcome","id":")" + peer->id + R"("})"));
    return peer;
}

void RelayHub::disconnect(Peer& peer) {
    if (!peer.connected)
        return;
    peer.connected = false;
    _leave(peer);
    {
        std::lock_guard lock(_registry->mutex);
        _registry->ids.erase(peer.id);
    }
    _counters.connections.fetch_sub(1);
}

void RelayHub::receive_binary(Peer& peer, size_t bytes) {
    if (!peer.connected)
        return;
    if (_admit(peer, bytes))
        _malformed(peer);
}

void RelayHub::receive_text(Peer& peer, std::string_view text) {
    if (!peer.connected)
        return;
    if (!_admit(peer, text.size()))
        return;
    if (text.size() > _config.max_frame_bytes) {
        kw::log::warning("[Relay] Closing " + peer.id + ": frame too big");
        peer.self->close(CLOSE_TOO_BIG, "frame too big");
        return;
    }
    _handle(peer, text);
}

bool RelayHub::_admit(Peer& peer, size_t bytes) {
    _counters.bytes_in.add(static_cast<int64_t>(bytes));
    const auto verdict = peer.limiter.take(_clock.monotonic_ms());
    if (verdict == RateLimiter::Verdict::Accept)
        return true;
    _counters.dropped.add(1);
    if (verdict == RateLimiter::Verdict::Close) {
        kw::log::warning("[Relay] Closing " + peer.id + ": message rate limit");
        peer.self->close(CLOSE_POLICY, "rate limit");
    }
    return false;
}

void RelayHub::_handle(Peer& peer, std::string_view text) {
    auto message = parse_json_object(text, _config.max_json_depth);
    if (!message)
        return _malformed(peer);
    auto type = optional_string_view(*message, "type");
    if (!type)
        return _malformed(peer);
    if (*type == "data")
        return _forward(peer, *message);
    if (*type == "join-room")
        return _join(peer, *message);
    if (*type == "leave-room")
        return _leave_key(peer, *message);
    if (*type == "list-rooms")
        return _list(peer, *message);
    if (*type == "ping")
        return _send(*peer.self, make_frame(std::string(R"({"type":"pong"})")));
    _malformed(peer);
}

void RelayHub::_forward(Peer& peer, const Json& message) {
    auto target = optional_string_view(message, "target");
    auto payload = message.find("payload");
    if (!target || payload == message.end())
        return _malformed(peer);
    const auto room = peer.room;
    if (room && !room->ended.load(std::memory_order_acquire)) {
        const auto members = room->members.load(std::memory_order_acquire);
        for (const Member& member : *members) {
            if (member.id != *target)
                continue;
            auto sink = member.sink.lock();
            if (!sink)
                break;
            std::string text;
            text.reserve(64);
            text.append(R"({"type":"data","sender":")").append(peer.id).append(R"(","payload":)");
            text.append(dump_json(*payload)).push_back('}');
            _counters.forwarded.add(1);
            _send(*sink, make_frame(std::move(text)));
            return;
        }
    }
    _counters.dropped.add(1);
}

void RelayHub::_join(Peer& peer, const Json& message) {
    auto req = read_join(message, _config.max_key_chars);
    if (!req)
        return _error(peer, INVALID_JOIN, "bad_request");
    _leave(peer);

    const Registry::Scope scope{req->project, req->instance};
    std::shared_ptr<Room> checked;            // a locked room whose password this join matched
    std::optional<PasswordHash> new_password; // hashed before locking, for a room we create
    // Hashing is slow on purpose, so it happens outside the registry lock; the room is then
    // looked up again, since it may have ended or been replaced meanwhile.
    for (;;) {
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
                room->members.store(
                    std::make_shared<const MemberTable>(MemberTable{Member{peer.id, peer.sink}}));
                _registry->rooms[scope][req->key] = room;
                ++_registry->room_count;
                _counters.rooms.store(_registry->room_count);
                peer.room = room;
            } else if (room && (!room->password || room == checked)) {
                auto members = room->members.load();
                if (members->size() >= static_cast<size_t>(_config.max_members))
                    return _error(peer, "Room is full.", "room_full");
                auto grown = std::make_shared<MemberTable>(*members);
                grown->push_back(Member{peer.id, peer.sink});
                room->members.store(std::move(grown), std::memory_order_release);
                peer.room = room;
                // The host hears of the member before the member can send it anything.
                if (auto host = members->front().sink.lock())
                    _send(*host, make_frame(peer_event("peer-joined", peer.id)));
            }
        }
        if (peer.room) {
            const bool created = peer.room->host_id == peer.id;
            std::string text = created ? R"({"type":"room-created","key":)"
                                       : R"({"type":"room-joined","hostId":")" +
                                             peer.room->host_id + R"(","key":)";
            text.append(dump_json(Json(peer.room->key)))
                .append(R"(,"metadata":)")
                .append(peer.room->metadata_text)
                .push_back('}');
            return _send(*peer.self, make_frame(std::move(text)));
        }
        if (!room) {
            new_password = PasswordHash::of(*req->password);
            continue;
        }
        if (!req->password || !room->password->matches(*req->password))
            return _error(peer, "Wrong password.", "wrong_password");
        checked = room;
    }
    _error(peer, "Server is full.", "server_full");
}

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
    if (!room)
        return;
    std::shared_ptr<const MemberTable> notify;
    bool host_left = false;
    {
        std::lock_guard lock(_registry->mutex);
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
            room->ended.store(true, std::memory_order_release);
            room->members.store(std::make_shared<const MemberTable>());
            _registry->erase(*room);
            _counters.rooms.store(_registry->room_count);
        } else {
            room->members.store(rest, std::memory_order_release);
        }
        notify = std::move(rest);
    }
    if (notify->empty())
        return;
    const Frame frame = host_left ? make_frame(std::string(R"({"type":"host-disconnected"})"))
                                  : make_frame(peer_event("peer-left", peer.id));
    for (const Member& m : *notify)
        if (auto sink = m.sink.lock())
            _send(*sink, frame);
}

void RelayHub::_list(Peer& peer, const Json& message) {
    auto payload = message.find("payload");
    if (payload == message.end() || !payload->is_object())
        return _malformed(peer);
    auto project = optional_string_view(*payload, "project");
    auto instance = checked_string(*payload, "instance", "");
    if (!project || !instance)
        return _malformed(peer);
    std::string text = R"({"type":"rooms-list","rooms":[)";
    {
        std::lock_guard lock(_registry->mutex);
        auto scope = _registry->rooms.find(Registry::Scope{std::string(*project), *instance});
        if (scope != _registry->rooms.end()) {
            bool first = true;
            for (const auto& [key, room] : scope->second) {
                if (!first)
                    text.push_back(',');
                first = false;
                text.append(R"({"key":)").append(dump_json(Json(key)));
                text.append(R"(,"peerCount":)")
                    .append(std::to_string(room->members.load()->size()));
                text.append(R"(,"metadata":)").append(room->metadata_text).push_back('}');
            }
        }
    }
    text.append("]}");
    _send(*peer.self, make_frame(std::move(text)));
}

void RelayHub::_malformed(Peer& peer) {
    const int64_t now = _clock.monotonic_ms();
    if (peer.last_malformed_answer_ms != INT64_MIN && now - peer.last_malformed_answer_ms < 1000)
        return;
    peer.last_malformed_answer_ms = now;
    _error(peer, MALFORMED, "bad_request");
}

void RelayHub::_error(Peer& peer, std::string_view message, std::string_view code) {
    Json error = {{"type", "error"}, {"message", message}, {"code", code}};
    _send(*peer.self, make_frame(error));
}

void RelayHub::_send(PeerSink& sink, Frame frame) {
    _counters.bytes_out.add(static_cast<int64_t>(frame->size()));
    sink.send(std::move(frame));
}

std::string RelayHub::metrics_text() const {
    std::string out;
    auto metric = [&out](const char* name, const char* type, const char* help, int64_t value) {
        out.append("# HELP ").append(name).append(" ").append(help).append("\n");
        out.append("# TYPE ").append(name).append(" ").append(type).append("\n");
        out.append(name).append(" ").append(std::to_string(value)).append("\n");
    };
    metric("kickwire_relay_connections", "gauge", "Open WebSocket connections.",
           _counters.connections.load());
    metric("kickwire_relay_rooms", "gauge", "Rooms that exist.", _counters.rooms.load());
    metric("kickwire_relay_messages_forwarded_total", "counter", "Data messages delivered.",
           _counters.forwarded.total());
    metric("kickwire_relay_messages_dropped_total", "counter",
           "Messages dropped: over the rate budget or without a target in the room.",
           _counters.dropped.total());
    metric("kickwire_relay_bytes_in_total", "counter", "Bytes of frames received.",
           _counters.bytes_in.total());
    metric("kickwire_relay_bytes_out_total", "counter", "Bytes of frames queued for sending.",
           _counters.bytes_out.total());
    return out;
}

} // namespace kw::relay
