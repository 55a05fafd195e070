#pragma once

// A real redis-server for the cluster tests: on a free loopback port, persisting nothing,
// started and stopped by the test (and restarted on the same port).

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

    uint16_t port() const { return _port; }
    std::string url() const { return "redis://127.0.0.1:" + std::to_string(_port); }

  private:
    TempDir _dir;
    uint16_t _port = 0;
    std::unique_ptr<ChildProcess> _process;
    int _runs = 0;
};

// A free TCP port on 127.0.0.1 (bound, read and released).
uint16_t free_loopback_port();

} // namespace kw::test
