#pragma once

// For the cluster tests: a real redis-server on a loopback port reserved for it, persisting
// nothing, started and stopped by the test (and restarted on the same port); and a real
// kickwire-relay process that is a node of the cluster.

#include "tests/engine/net/reserved_port.h"
#include "tests/integration/process_support.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kw::test {

class RedisServer {
  public:
    // The redis-server executable, or "" when it is not installed.
    static std::string binary();

    RedisServer();
    ~RedisServer();

    // Starts it (again) and waits until it answers PING; false when it does not.
    bool start();
    // SIGKILL: gone at once, its data with it.
    void stop();

    uint16_t port() const { return _port.port(); }
    std::string url() const { return "redis://127.0.0.1:" + std::to_string(port()); }

  private:
    TempDir _dir;
    // Held for the server's lifetime, so that its restarts find the port still free.
    ReservedPort _port;
    std::unique_ptr<ChildProcess> _process;
    int _runs = 0;
};

// kickwire-relay on 127.0.0.1 with a port of its own choosing, joined to the cluster of
// `redis_url` with a short expiry; ready once it listens and has reached Redis.
class RelayNode {
  public:
    static constexpr const char* TTL_MS = "3000";
    static constexpr const char* HEARTBEAT_MS = "300";

    RelayNode(const TempDir& dir, const std::string& name, const std::string& redis_url);
    bool ready() const { return port != 0; }
    void kill();
    std::string url() const { return "ws://127.0.0.1:" + std::to_string(port); }
    std::string log() const { return _process->err(); }

    uint16_t port = 0;

  private:
    std::unique_ptr<ChildProcess> _process;
};

} // namespace kw::test
