#pragma once

// RoomDirectory: what a relay that is one node of a cluster tells the other nodes about its
// rooms, and asks of theirs. Each room lives on exactly one node; the directory knows which,
// so a join that reaches the wrong node can be sent to the right one, and a list answered
// on any node shows every node's rooms. Forwarding inside a room never involves it.
//
// The hub calls it when a room is created, changes its peer count or ends, and for lists.
// Every call returns at once; answers come later through the callback, on a thread of the
// directory (never inside the call), exactly once.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kw::relay {

struct RoomAddress {
    std::string project, instance, key;
};

struct ClaimAnswer {
    enum class Outcome {
        Claimed,    // the key is this node's now; the room is listed
        Elsewhere,  // another node hosts the key; `url` is where to find it
        Unavailable // the directory cannot be reached: the room cannot be registered
    };
    Outcome outcome = Outcome::Unavailable;
    std::string url;
};

// One room as every node lists it.
struct ListedRoom {
    std::string key;
    int64_t peer_count = 0;
    std::string metadata_text; // JSON object text, never with a password
};

class RoomDirectory {
  public:
    using ClaimDone = std::function<void(ClaimAnswer)>;
    // Nothing when the directory cannot be reached.
    using ListDone = std::function<void(std::optional<std::vector<ListedRoom>>)>;

    virtual ~RoomDirectory() = default;

    // Registers a room this node is creating, unless another node holds its key: an atomic
    // claim, so two nodes can never both create the same key.
    virtual void claim(const RoomAddress& room, std::string metadata_text, int64_t peer_count,
                       ClaimDone done) = 0;
    // The room's peer count changed; counts are written in batches, not one by one.
    virtual void set_peer_count(const RoomAddress& room, int64_t peer_count) = 0;
    // The room ended on this node.
    virtual void release(const RoomAddress& room) = 0;
    // Up to `limit` rooms of (project, instance) across the cluster.
    virtual void list(const std::string& project, const std::string& instance, size_t limit,
                      ListDone done) = 0;

    // Lines appended to /metrics (Prometheus text) and to the /healthz body.
    virtual std::string metrics_text() const = 0;
    virtual std::string health_text() const = 0;
};

} // namespace kw::relay
