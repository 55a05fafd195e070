#pragma once

// RedisRoomDirectory: the room directory kept in Redis, shared by every node of a cluster.
//
// It runs on a thread and io_context of its own, so a slow or absent Redis never holds up
// forwarding. Each room this node registers is renewed every heartbeat with a short expiry:
// a node that dies takes its rooms out of the directory within the expiry. Changed peer
// counts go out in batches. While Redis is unreachable the node's rooms carry on (they live
// here), claims are answered Unavailable, and when Redis is back every room this node still
// hosts is registered again.

#include "relay/cluster/cluster_options.h"
#include "relay/room_directory.h"

#include <memory>
#include <string>

namespace kw::relay {

class RedisRoomDirectory final : public RoomDirectory {
  public:
    explicit RedisRoomDirectory(ClusterOptions options);
    ~RedisRoomDirectory() override; // stop()
    RedisRoomDirectory(const RedisRoomDirectory&) = delete;
    RedisRoomDirectory& operator=(const RedisRoomDirectory&) = delete;

    // Starts the directory's thread and connects. The public URL may be given now, once
    // the node's port is known; empty keeps the one in the options.
    void start(const std::string& public_url = {});
    // Takes this node's rooms out of the directory (waiting at most the Redis timeout),
    // then disconnects and joins the thread. Idempotent.
    void stop();

    const std::string& public_url() const;
    bool reachable() const;

    void claim(const RoomAddress& room, std::string metadata_text, int64_t peer_count,
               ClaimDone done) override;
    void set_peer_count(const RoomAddress& room, int64_t peer_count) override;
    void release(const RoomAddress& room) override;
    void list(const std::string& project, const std::string& instance, size_t limit,
              ListDone done) override;
    std::string metrics_text() const override;
    std::string health_text() const override;

  private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace kw::relay
