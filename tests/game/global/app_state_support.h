#pragma once

// Helpers for driving AppStates frame by frame in tests.

#include "engine/core/log.h"
#include "game/global/app_state.h"
#include "tests/engine/net/test_server.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace kw::test {

// A fresh settings file path in a directory of its own.
std::string temp_settings_path();
// No location lookup, a private settings file, the test CA trusted.
AppStateConfig test_config(std::string server_url);

// An AppState with every notification recorded in order.
struct Peer {
    explicit Peer(AppStateConfig config);
    AppState app;
    std::vector<std::string> events; // "connected", "message:TYPE", "connect_failed:WHY", ...
    std::vector<Json> messages;

    const Json* last(std::string_view type) const;
    int count(std::string_view type) const;

  private:
    ConnectionBag _bag;
};

// Records the log lines of one level while it lives.
struct LogCapture {
    explicit LogCapture(log::Level level);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    log::Level level;
    std::vector<std::string> lines;
};

// Runs update() on every peer, frame after frame, until `done` holds or time runs out.
bool run_frames(std::initializer_list<Peer*> peers, const std::function<bool()>& done,
                double seconds = 5.0);

} // namespace kw::test
