#pragma once

// An arena scene on a headless app over an offline app state: the test plays the relay by
// emitting the messages the app state would hand on, and reads what the arena queued.

#include "engine/core/scene_tree.h"
#include "engine/platform/headless_app.h"
#include "game/arena/arena.h"
#include "game/global/app_state.h"
#include "tests/game/offline_app_state.h"

#include <string>
#include <vector>

namespace kw {

struct ArenaFixture {
    explicit ArenaFixture(bool is_host, Json metadata = Json::object(), ArenaOptions options = {})
        : tree(app) {
        state.my_id = "me";
        state.is_host = is_host;
        state.host_id = is_host ? "me" : "hostpeer";
        state.player_name = "Me";
        state.player_label = "ME";
        state.room_metadata = std::move(metadata);
        options.teams_path = std::string(KW_SOURCE_DIR) + "/data/teams.json";
        auto scene = std::make_unique<Arena>(state, std::move(options));
        arena = scene.get();
        left = arena->left.connect([this](const std::string& r) { reasons.push_back(r); });
        tree.set_scene(std::move(scene));
    }

    void relay(Json message) {
        state.message_received.emit(read_relay_message(std::move(message)));
    }
    void data_from(const std::string& sender, Json payload) {
        relay({{"type", "data"}, {"sender", sender}, {"payload", std::move(payload)}});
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
