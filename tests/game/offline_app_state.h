#pragma once

// An app state for scene tests: its link never opens (nothing listens on the port), so every
// message a scene sends waits in the outbox, and its settings file is private to the test
// process. The directory is removed when the object goes.

#include "game/global/app_state.h"

#include <filesystem>
#include <string>
#include <unistd.h>

namespace kw::test {

struct OfflineAppState {
    explicit OfflineAppState(const std::string& tag) : app(config(tag)) {}
    ~OfflineAppState() { std::filesystem::remove_all(app.SETTINGS_PATH.parent_path()); }
    OfflineAppState(const OfflineAppState&) = delete;
    OfflineAppState& operator=(const OfflineAppState&) = delete;

    AppState app;

  private:
    static AppStateConfig config(const std::string& tag) {
        AppStateConfig c;
        c.server_url = "ws://127.0.0.1:9";
        c.settings_path = std::filesystem::temp_directory_path() /
                          ("kw-" + tag + "-test-" + std::to_string(getpid())) / "settings.cfg";
        return c;
    }
};

} // namespace kw::test
