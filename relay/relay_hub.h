#pragma once

// The relay's rooms and message handling, free of any transport: a connection hands in the
// frames it reads and the hub answers through PeerSinks. The transport (RelayServer), the
// tests and the fuzzer drive the same code.
//
// Threading: calls for one Peer come from one strand at a time; calls for different peers
// may run in parallel. Joins and leaves take the registry lock; forwarding "data" reads the
// room's member table through an atomic snapshot and takes no hub lock.

#include "engine/core/clock.h"
#include "engine/core/json_read.h"
#include "relay/rate_limiter.h"
#include "relay/relay_config.h"
#include "relay/room_directory.h"
#include "relay/sharded_counter.h"
#include "relay/ws_frame.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kw::relay {

// Wrong-password back-off: a connection's first answers come at once, later ones wait a
// delay that doubles up to a ceiling.
inline constexpr int FREE_WRONG_PASSWORDS = 5;
inline constexpr int64_t FIRST_WRONG_PASSWORD_DELAY_MS = 250;
inline constexpr int64_t MAX_WRONG_PASSWORD_DELAY_MS = 4000;

// The outgoing side of one connection. Thread-safe: any thread may send to any peer.
class PeerSink {
  public:
    virtual ~PeerSink() = default;
    // Queues one text message made of `pieces` (copied before it returns); never blocks. A
    // receiver whose queue would pass the limit closes itself.
    virtual void send(MessagePieces pieces) = 0;
    // The same for a frame built once for several receivers; a sink that keeps whole frames
    // takes its bytes as they are.
    virtual void send_built(const BuiltFrame& frame) {
        const std::string_view message = frame.message();
        send(MessagePieces(&message, 1));
    }
    // Closes the connection with `code`; the transport later calls RelayHub::disconnect.
    virtual void close(uint16_t code, std::string_view reason) = 0;
};

struct Room;
struct Member;
struct MessageFields;
// A room's members, the host first. Replaced as a whole on every change, never edited in
// place, so a forwarder holding an old table reads it safely.
using MemberTable = std::vector<Member>;

// One connection's state in the hub. Owned by the transport's connection.
struct Peer {
    std::string id;
    PeerSink* self = nullptr;     // the connection itself, alive while it calls in
    std::weak_ptr<PeerSink> sink; // what room members send through
    std::shared_ptr<Room> room;   // the room joined, if any (may have ended meanwhile)
    std::shared_ptr<const MemberTable> members; // the room's table as last seen by forwarding
    uint64_t members_version = 0;
    RateLimiter limiter;
    int64_t last_malformed_answer_ms = INT64_MIN;
    int wrong_passwords = 0;
    std::string held_answer;   // a wrong-password answer waiting out its delay
    int64_t held_until_ms = 0; // when it is due; meaningful while held_answer is set
    bool connected = true;

    Peer(const RelayConfig& config)
        : limiter(config.rate_per_second, config.rate_burst, config.drop_seconds_before_close) {}
};

// The receivers a "data" with "targets" names: the listed peer ids, or every other member.
struct DataTargets {
    bool others = false;
    std::span<const std::string_view> ids;
};

struct RelayCounters {
    std::atomic<int64_t> connections{0};
    std::atomic<int64_t> rooms{0};
    ShardedCounter forwarded;          // "data" delivered to a target
    ShardedCounter fan_out_messages;   // "data" received with "targets"
    ShardedCounter fan_out_deliveries; // what those delivered
    ShardedCounter dropped;            // over the rate budget, or "data" with no such target
    ShardedCounter bytes_in;
    ShardedCounter bytes_out;
};

class RelayHub {
  public:
    // With a `directory` the hub is one node of a cluster: rooms are claimed there before
    // they open, and joins and lists reach every node's rooms. The directory must stop
    // calling back before the hub goes.
    RelayHub(const RelayConfig& config, const Clock& clock, RoomDirectory* directory = nullptr);
    ~RelayHub();
    RelayHub(const RelayHub&) = delete;
    RelayHub& operator=(const RelayHub&) = delete;

    // A new connection: gets a unique id and is sent "welcome".
    std::unique_ptr<Peer> connect(const std::shared_ptr<PeerSink>& sink);
    // One complete text frame from `peer`.
    void receive_text(Peer& peer, std::string_view text);
    // True while an answer to `peer` is held back (wrong-password back-off): the transport
    // reads nothing more from the peer until `held_until_ms`, then calls release_held. A
    // frame handed in meanwhile releases the answer first, so answers keep their order.
    bool holding(const Peer& peer) const { return !peer.held_answer.empty(); }
    void release_held(Peer& peer);
    // A binary frame: counted against the budget, answered as malformed.
    void receive_binary(Peer& peer, size_t bytes);
    // The connection is gone or going: leaves its room. Idempotent.
    void disconnect(Peer& peer);

    // Live connections, for the HTTP 503 gate.
    int64_t connection_count() const { return _counters.connections.load(); }
    // Prometheus text exposition of the counters.
    std::string metrics_text() const;
    // The /healthz body: "ok", plus the directory's reachability on a cluster node.
    std::string health_text() const;
    const RelayConfig& config() const { return _config; }

  private:
    struct Registry;

    const RelayConfig _config;
    const Clock& _clock;
    RoomDirectory* const _directory;
    std::unique_ptr<Registry> _registry;
    RelayCounters _counters;

    // Counts the frame and takes one token; false when it is over the budget (dropped, and
    // the sender closed once it keeps flooding).
    bool _admit(Peer& peer, size_t bytes);
    // Takes `tokens` more for one message that does the work of several.
    bool _admit_more(Peer& peer, int tokens);
    void _handle(Peer& peer, std::string_view text);
    void _handle_parsed(Peer& peer, std::string_view text);
    void _join(Peer& peer, const Json& message);
    void _list(Peer& peer, const Json& message);
    std::string _local_list(const std::string& project, const std::string& instance);
    void _claimed(const std::shared_ptr<Room>& room, const ClaimAnswer& answer);
    void _end_room(Room& room);
    void _leave_key(Peer& peer, const Json& message);
    void _forward(Peer& peer, std::string_view target, std::string_view payload);
    void _route_to_many(Peer& peer, const MessageFields& fields, std::string_view text);
    void _forward_to_many(Peer& peer, const DataTargets& targets, std::string_view payload);
    const MemberTable* _members_of(Peer& peer);
    void _leave(Peer& peer);
    void _malformed(Peer& peer);
    void _wrong_password(Peer& peer);
    void _error(Peer& peer, std::string_view message, std::string_view code);
    void _send(PeerSink& sink, MessagePieces pieces);
    void _send(PeerSink& sink, std::string_view text);
};

} // namespace kw::relay
