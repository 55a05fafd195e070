/*
 * Drives the scene router on a headless app through direct starts, arenas, lobbies and replays,
 * and checks which scene is current after each step. Relay answers and lost links are emitted by
 * hand on the app state, and the router's scene changes show after the tree has run another frame.
 * What follows an arena depends on the mode given to the router: Quit ends the program with an
 * exit code and a line on the error stream, while Lobby puts the reason into last_error for the
 * next lobby to show. Pointers to a scene must be fetched again after each change.
 */
#include "game/scene_router.h"

#include "engine/core/scene_tree.h"
#include "engine/platform/headless_app.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/scroll_list.h"
#include "game/arena/replay/replay_library.h"
#include "game/arena/replay/replay_writer.h"
#include "game/global/app_state.h"
#include "game/lobby/alert_panel.h"
#include "game/lobby/lobby.h"
#include "game/lobby/popup_manager.h"
#include "tests/game/offline_app_state.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

namespace kw {
namespace {

// Runs without waiting for real time. The frame limit ends the run even if the scene never asks to
// quit.
RunOptions frames(int64_t n) {
    RunOptions o;
    o.max_frames = n;
    o.timing = FrameTiming::AsFastAsPossible;
    return o;
}

ArenaOptions test_arena_options() {
    ArenaOptions o;
    // Built from the source directory, so the test does not depend on where it is started.
    o.teams_path = std::string(KW_SOURCE_DIR) + "/data/teams.json";
    return o;
}

// The router comes last because it is given the tree, the state and the error stream. It is
// therefore built after them and destroyed before them.
struct RouterFixture {
    explicit RouterFixture(SceneRouter::AfterArena after)
        : tree(app), router(tree, state, after, err) {
        // No relay hands out an id here. The same id is used as host_id below, which makes this
        // player the host.
        state.my_id = "me";
    }

    // Runs a direct start as host for `n` frames; `at_frame` acts before each frame.
    int run_direct_start(int64_t n, const std::function<void(uint64_t frame)>& at_frame) {
        // The callback gets the number of frames already run, so its first call sees 0.
        Connection c = app.before_frame.connect([&] { at_frame(tree.frame_count()); });
        DirectStartRequest host;
        host.host = true;
        return app.run(tree, router.direct_start(host, test_arena_options(), out), frames(n));
    }
    void confirm_room() {
        // Set by hand before the message, because emitting the signal does not go through the app
        // state's own handling.
        state.is_host = true;
        state.host_id = "me";
        state.message_received.emit(
            read_relay_message({{"type", "room-created"}, {"key", "abc123"}}));
    }
    // Null while any other scene is current, which the tests use to tell whether the arena is
    // open.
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
        // Each case needs its own fixture, since a run ends with the program quitting.
        RouterFixture f(SceneRouter::AfterArena::Quit);
        bool arena_seen = false;
        const int code = f.run_direct_start(100, [&](uint64_t frame) {
            if (frame == 1)
                f.confirm_room();
            // The room is confirmed at count 1. Two frames later the arena must be the current
            // scene, and only then can the case leave it.
            if (frame == 3) {
                arena_seen = f.arena() != nullptr;
                if (arena_seen)
                    c.leave(f);
            }
        });
        EXPECT_TRUE(arena_seen) << "the arena follows the confirmation";
        EXPECT_EQ(code, c.exit_code);
        // The callback runs at counts 0, 1, 2 and 3. The leave happens before the fourth frame,
        // which still runs to its end.
        EXPECT_EQ(f.app.frames_run(), 4) << "the program ends after the frame of the leave";
        EXPECT_EQ(f.out.str(), "room-created abc123\n");
        EXPECT_EQ(f.err.str(), c.err);
        // The same reason as on the error stream, without the line break at its end. It stays
        // empty when the player chose to leave.
        EXPECT_EQ(f.state.last_error, c.err.empty() ? "" : c.err.substr(0, c.err.size() - 1));
    }
}

TEST(SceneRouter, WithALobbyTheArenaIsFollowedByItWithTheReason) {
    RouterFixture f(SceneRouter::AfterArena::Lobby);
    f.state.is_host = true;
    f.state.host_id = "me";
    // Opened directly, without a relay confirmation, so the host fields had to be set above.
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
    // With a lobby to return to, the reason is shown there and nothing is written to the error
    // stream.
    EXPECT_EQ(f.err.str(), "");
}

// A replay in `dir` of one second: the host alone, a full state and snapshots.
std::filesystem::path write_replay(const std::filesystem::path& dir, const std::string& room) {
    ReplayHeader header;
    header.room_name = room;
    header.host_id = "hostpeer";
    header.date = "2026-12-30T12:03:02Z";
    header.players = {{"hostpeer", "Hosty", "", std::string(HOME_TEAM_ID)}};
    std::string error;
    // The same moment as header.date, in Unix seconds.
    const std::filesystem::path path = new_replay_path(dir, 1798632182);
    auto writer = ReplayWriter::create(path, header, error);
    const Json player = {{"id", "hostpeer"}, {"x", 100},   {"y", 100},
                         {"c", {1, 1, 1}},   {"team", ""}, {"name", "Hosty"}};
    writer->append(0.0, 0, {{"kind", "state"}, {"tick", 0}, {"players", {player}}});
    // Sixty snapshots, one per tick and 1/60 s apart, so the last one lies at 1.0 s.
    for (int t = 1; t <= 60; ++t)
        writer->append(t / 60.0, t,
                       {{"kind", "snap"}, {"t", t}, {"b", {t, 0, 0, 0}}, {"p", Json::object()}});
    return path;
}

TEST(SceneRouter, TheLobbysReplaysPlayAndComeBackToItAndOneThatCannotShowsWhy) {
    RouterFixture f(SceneRouter::AfterArena::Lobby);
    const std::filesystem::path dir = replays_dir(f.state.SETTINGS_PATH);
    std::filesystem::create_directories(dir);
    const std::filesystem::path good = write_replay(dir, "Friday Futsal");
    ReplayHeader future;
    future.format_version = 2;
    const std::filesystem::path later = dir / "later.kwreplay";
    // Only the preamble is written, with the newer version number. That is enough for the file to
    // be recognised and refused.
    std::ofstream(later, std::ios::binary) << encode_replay_preamble(future);

    f.tree.set_scene(f.router.lobby());
    f.tree.frame(FRAME_DT);
    auto* lobby = dynamic_cast<Lobby*>(f.tree.current_scene());
    ASSERT_NE(lobby, nullptr);
    lobby->_on_open_replays();
    auto* list = lobby->popups().window("ReplaysPanel")->find_child_as<ScrollList>("ReplayList");
    // Two files are in the directory but only one gets a row.
    ASSERT_EQ(list->children().size(), 1u) << "a replay of another format is not listed";
    auto* row = list->find_child_as<Button>("ReplayRow0");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->find_child_as<Label>("Title")->text(), "Friday Futsal");
    // The 36 bytes end just after the second separator, each dot taking two bytes in UTF-8. The
    // rest of the line is left unchecked.
    EXPECT_EQ(row->find_child_as<Label>("Detail")->text().substr(0, 36),
              "2026-12-30 12:03 UTC \xC2\xB7 1 player \xC2\xB7 ");

    // The row plays the replay; leaving it comes back to a lobby.
    row->press();
    f.tree.frame(FRAME_DT);
    ASSERT_NE(f.arena(), nullptr);
    ASSERT_NE(f.arena()->playback(), nullptr);
    for (int i = 0; i < 30; ++i)
        f.tree.frame(FRAME_DT);
    EXPECT_TRUE(f.arena()->match().players.contains("hostpeer"));
    // After thirty more frames playback must be past tick 20 of the 60 recorded. The gap leaves
    // room for a slow start.
    EXPECT_GT(f.arena()->protocol().snapshots().newest_tick(), 20);
    f.arena()->on_leave_requested();
    f.tree.frame(FRAME_DT);
    // The arena replaced the first lobby, so the old pointer must not be used again.
    lobby = dynamic_cast<Lobby*>(f.tree.current_scene());
    ASSERT_NE(lobby, nullptr);
    // Leaving a replay by choice is no error, so the lobby opens without an alert.
    EXPECT_EQ(lobby->popups().get_current_popup(), "");

    // A file that cannot be played: a fresh lobby says why.
    lobby->replay_requested.emit(later.string());
    f.tree.frame(FRAME_DT);
    lobby = dynamic_cast<Lobby*>(f.tree.current_scene());
    ASSERT_NE(lobby, nullptr);
    auto* alert = dynamic_cast<AlertPanel*>(lobby->popups().window("AlertPanel"));
    EXPECT_EQ(alert->message(),
              "This replay was recorded in format version 2; this game plays format version 1 "
              "only.");
}

} // namespace
} // namespace kw
