#pragma once

// An arena scene on a headless app over an offline app state: the test plays the relay by
// emitting the messages the app state would hand on, and reads what the arena queued.

#include "engine/core/scene_tree.h"
#include "engine/platform/headless_app.h"
#include "game/arena/arena.h"
#include "game/global/app_state.h"
#include "tests/game/offline_app_state.h"

#include <memory>
#include <string>
#include <vector>

namespace kw {

namespace test {

// The test's own player: "me", the host or a client of "hostpeer".
inline void play_as_me(AppState& state, bool is_host, std::string name, std::string label) {
    state.my_id = "me";
    state.is_host = is_host;
    state.host_id = is_host ? "me" : "hostpeer";
    state.player_name = std::move(name);
    state.player_label = std::move(label);
}

// An arena over `state` with the game's own teams.
inline std::unique_ptr<Arena> make_arena(AppState& state, ArenaOptions options = {}) {
    options.teams_path = std::string(KW_SOURCE_DIR) + "/data/teams.json";
    return std::make_unique<Arena>(state, std::move(options));
}

// What the app state hands on when `message` comes from the relay.
inline void relay_to(AppState& state, Json message) {
    state.message_received.emit(read_relay_message(std::move(message)));
}
inline void data_to(AppState& state, const std::string& sender, Json payload) {
    relay_to(state, {{"type", "data"}, {"sender", sender}, {"payload", std::move(payload)}});
}

} // namespace test

struct ArenaFixture {
    explicit ArenaFixture(bool is_host, Json metadata = Json::object(), ArenaOptions options = {})
        : tree(app) {
        test::play_as_me(state, is_host, "Me", "ME");
        state.room_metadata = std::move(metadata);
        auto scene = test::make_arena(state, std::move(options));
        arena = scene.get();
        left = arena->left.connect([this](const std::string& r) { reasons.push_back(r); });
        tree.set_scene(std::move(scene));
    }

    void relay(Json message) { test::relay_to(state, std::move(message)); }
    void data_from(const std::string& sender, Json payload) {
        test::data_to(state, sender, std::move(payload));
    }
    Match& match() { return arena->match(); }

    HeadlessApp app;
    test::OfflineAppState offline{"arena"};
    AppState& state = offline.app;
    SceneTree tree;
    Arena* arena = nullptr;
    std::vector<std::string> reasons;
    Connection left;
};

} // namespace kw
