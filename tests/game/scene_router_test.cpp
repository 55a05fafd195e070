#include "game/scene_router.h"

#include "engine/core/scene_tree.h"
#include "engine/platform/headless_app.h"
#include "game/global/app_state.h"
#include "game/lobby/alert_panel.h"
#include "game/lobby/lobby.h"
#include "game/lobby/popup_manager.h"
#include "tests/game/offline_app_state.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

namespace kw {
namespace {

RunOptions frames(int64_t n) {
    RunOptions o;
    o.max_frames = n;
    o.timing = FrameTiming::AsFastAsPossible;
    return o;
}

ArenaOptions test_arena_options() {
    ArenaOptions o;
    o.teams_path = std::string(KW_SOURCE_DIR) + "/data/teams.json";
    return o;
}

struct RouterFixture {
    explicit RouterFixture(SceneRouter::AfterArena after)
        : tree(app), router(tree, state, after, err) {
        state.my_id = "me";
    }

    // Runs a direct start as host for `n` frames; `at_frame` acts before each frame.
    int run_direct_start(int64_t n, const std::function<void(uint64_t frame)>& at_frame) {
        Connection c = app.before_frame.connect([&] { at_frame(tree.frame_count()); });
        DirectStartRequest host;
        host.host = true;
        return app.run(tree, router.direct_start(host, test_arena_options(), out), frames(n));
    }
    void confirm_room() {
        state.is_host = true;
        state.host_id = "me";
        state.message_received.emit(
            read_relay_message({{"type", "room-created"}, {"key", "abc123"}}));
    }
    Arena* arena() { return dynamic_cast<Arena*>(tree.current_scene()); }

    HeadlessApp app;
    test::OfflineAppState offline{"router"};
    AppState& state = offline.app;
    SceneTree tree;
    std::ostringstream out, err;
    SceneRouter router;
};

TEST(SceneRouter, ADirectStartOpensTheArenaAndItsLeaveEndsTheProgram) {
    struct Case {
        const char* what;
        std::function<void(RouterFixture&)> leave;
        int exit_code;
        std::string err;
    };
    const Case cases[] = {
        {"the player left", [](RouterFixture& f) { f.arena()->on_leave_requested(); }, 0, ""},
        {"the host vanished", [](RouterFixture& f) { f.state.host_disconnected.emit(); }, 1,
         "Host closed the room.\n"},
        {"the link was lost", [](RouterFixture& f) { f.state.disconnected.emit(); }, 1,
         "Connection lost.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RouterFixture f(SceneRouter::AfterArena::Quit);
        bool arena_seen = false;
        const int code = f.run_direct_start(100, [&](uint64_t frame) {
            if (frame == 1)
                f.confirm_room();
            if (frame == 3) {
                arena_seen = f.arena() != nullptr;
                if (arena_seen)
                    c.leave(f);
            }
        });
        EXPECT_TRUE(arena_seen) << "the arena follows the confirmation";
        EXPECT_EQ(code, c.exit_code);
        EXPECT_EQ(f.app.frames_run(), 4) << "the program ends after the frame of the leave";
        EXPECT_EQ(f.out.str(), "room-created abc123\n");
        EXPECT_EQ(f.err.str(), c.err);
        EXPECT_EQ(f.state.last_error, c.err.empty() ? "" : c.err.substr(0, c.err.size() - 1));
    }
}

TEST(SceneRouter, WithALobbyTheArenaIsFollowedByItWithTheReason) {
    RouterFixture f(SceneRouter::AfterArena::Lobby);
    f.state.is_host = true;
    f.state.host_id = "me";
    f.router.open_arena(test_arena_options());
    f.tree.frame(FRAME_DT);
    ASSERT_NE(f.arena(), nullptr);
    f.state.host_disconnected.emit();
    f.tree.frame(FRAME_DT);
    auto* lobby = dynamic_cast<Lobby*>(f.tree.current_scene());
    ASSERT_NE(lobby, nullptr);
    // The fresh lobby shows the reason once and clears it.
    EXPECT_EQ(lobby->popups().get_current_popup(), "AlertPanel");
    auto* alert = dynamic_cast<AlertPanel*>(lobby->popups().window("AlertPanel"));
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(), "Host closed the room.");
    EXPECT_EQ(f.state.last_error, "");
    EXPECT_EQ(f.err.str(), "");
}

} // namespace
} // namespace kw
