// A scripted host match recorded and played back: the replay, played headless through the
// client's own path, draws what a live spectator in the room drew, frame by frame.

#include "engine/core/scene_tree.h"
#include "engine/platform/headless_app.h"
#include "game/arena/arena.h"
#include "game/arena/replay/replay_file.h"
#include "game/global/app_state.h"
#include "tests/game/arena/arena_fixture.h"
#include "tests/game/offline_app_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace kw {
namespace {

namespace fs = std::filesystem;

// Hosts, the live client and the replay viewers all step by this same fixed time, so frame i of
// one run can be set against frame i of another.
constexpr double FRAME = 1.0 / 60.0;
// That makes 660 frames. Frames 0 to 299 fall in the countdown and the remaining 360 are play; the
// frame numbers used by the tests, such as 60, 320 and 420, are chosen against that border.
constexpr int MATCH_FRAMES = 60 * 11; // the 5 s kickoff countdown and 6 s of play
const std::string HOST = "hostpeer";

// One program: its app state, tree and arena.
struct Program {
    // The id decides the role: only a program whose id equals HOST is the host, so "spec" is a
    // client, and the empty id that the replay viewers pass is no host either. The tree takes the
    // scene over; `arena` is a plain pointer into it and stays good for as long as the tree keeps
    // that scene.
    Program(const std::string& tag, const std::string& my_id, ArenaOptions options)
        : offline(tag), tree(app) {
        state.my_id = my_id;
        state.is_host = my_id == HOST;
        state.host_id = HOST;
        state.player_name = my_id;
        auto scene = test::make_arena(state, std::move(options));
        arena = scene.get();
        tree.set_scene(std::move(scene));
    }
    void relay(Json message) { test::relay_to(state, std::move(message)); }

    // The order of these members matters. They are built from top to bottom: the tree needs `app`,
    // and `state` refers into `offline`. They are destroyed from bottom to top, so the tree goes,
    // and the arena with it, before the app state that the arena uses.
    HeadlessApp app;
    test::OfflineAppState offline;
    AppState& state = offline.app;
    SceneTree tree;
    Arena* arena = nullptr;
};

// What one frame drew: the ball and every player, and the client's newest snapshot tick.
struct Drawn {
    Vec2 ball;
    std::map<std::string, Vec2> players;
    int64_t newest_tick = -1;
    Score score;
    // Two frames are equal only when the ball, the players, the newest tick and the score all
    // match.
    bool operator==(const Drawn&) const = default;
};

// Takes the positions as rendered, not those in the match records, because the tests compare what
// a viewer sees. Spectators are left out, so the live client's own record does not turn up in
// `players`.
Drawn drawn_by(Arena& arena) {
    Drawn d;
    const RenderPositions& positions = arena.protocol().render_positions();
    d.ball = positions.ball_pos();
    for (const auto& [id, record] : arena.match().players) {
        if (!is_spectator(record))
            d.players[id] = positions.player_pos(id);
    }
    d.newest_tick = arena.protocol().snapshots().newest_tick();
    d.score = arena.match().score;
    return d;
}

// The host records the whole visit; two players join on the sides and a spectator, the live
// client, in the stands. The players run and kick by script; after every host frame the
// messages for the spectator go to the live client, which then draws its frame.
class ArenaReplay : public ::testing::Test {
  protected:
    // Runs once for the suite: the match is played a single time, and the tests then only read its
    // file, `live_frames` and `score`. The order within a frame is fixed: inputs to the host, host
    // frame, new messages to the live client, live frame. Drawing the live frame before the
    // forwarding would show the host's states one frame late.
    static void SetUpTestSuite() {
        // The process id keeps test runs that go on at the same time out of each other's
        // directory.
        dir = fs::temp_directory_path() / ("kw-arena-replay-" + std::to_string(getpid()));
        fs::create_directories(dir);
        ArenaOptions host_options;
        host_options.record_path = (dir / "visit.kwreplay").string();
        Program host("replay-host", HOST, host_options);
        Program live("replay-live", "spec", {});

        // Auto-assign is on only while p1 and p2 join, which puts them on the sides. It is off
        // again before "spec" joins, so that the live client stays a spectator.
        host.arena->on_chat_message_submitted("/auto_assign true");
        host.relay({{"type", "peer-joined"}, {"peerId", "p1"}});
        host.relay({{"type", "peer-joined"}, {"peerId", "p2"}});
        host.arena->on_chat_message_submitted("/auto_assign false");
        host.relay({{"type", "peer-joined"}, {"peerId", "spec"}});
        host.arena->on_start_stop_requested();

        // Index of the first outbox message not yet looked at. It starts at 0, so the messages
        // queued by the joins and the start reach the live client in the first frame; after that
        // each frame looks only at what was added since.
        size_t forwarded = 0;
        for (int frame = 0; frame < MATCH_FRAMES; ++frame) {
            // p1 runs right and kicks every half second; p2 runs up and left.
            const Json inputs[] = {
                {{"kind", "input"},
                 {"seq", frame + 1},
                 {"dir", {1, 0}},
                 {"kick", frame % 30 < 5},
                 {"kick_seq", (frame / 30) % 256}},
                {{"kind", "input"}, {"seq", frame + 1}, {"dir", {-0.6, -0.8}}},
            };
            // Both inputs go in before the host's frame, so that frame already plays them. p1
            // holds the kick for 5 frames out of 30, and its kick_seq goes up with each new kick:
            // 0 for frames 0 to 29, 1 from frame 30, 21 at the end.
            host.relay({{"type", "data"}, {"sender", "p1"}, {"payload", inputs[0]}});
            host.relay({{"type", "data"}, {"sender", "p2"}, {"payload", inputs[1]}});
            host.tree.frame(FRAME);

            // The outbox also holds messages for other peers. Only those addressed to "spec" pass,
            // and their payload is wrapped again as data sent by the host, the form in which a
            // client receives it.
            const std::deque<Json>& out = host.state.outbox();
            for (; forwarded < out.size(); ++forwarded) {
                const Json& m = out[forwarded];
                if (read_string(m, "target", "") == "spec")
                    live.relay({{"type", "data"}, {"sender", HOST}, {"payload", m["payload"]}});
            }
            live.tree.frame(FRAME);
            // One entry per frame, so the index into `live_frames` is the frame number.
            live_frames.push_back(drawn_by(*live.arena));
        }
        // Read from the live client, not the host, so it also shows that the goal arrived over the
        // forwarded messages.
        score = live.arena->match().score;
        host.arena->on_leave_requested(); // finishes the file
    }
    static void TearDownTestSuite() { fs::remove_all(dir); }

    // Plays `file` headless for `frames` frames; what each frame drew.
    static std::vector<Drawn> play(std::shared_ptr<const ReplayFile> file, int frames,
                                   const std::function<void(Arena&, int)>& before = {}) {
        // The viewer is an ordinary Program whose arena is given a replay in its options. No
        // messages are relayed to it: what it draws comes from the file. It steps by the same
        // FRAME as the live client, so entry i of the result belongs with `live_frames[i]`.
        ArenaOptions options;
        options.replay = std::move(file);
        Program viewer("replay-viewer", "", options);
        std::vector<Drawn> out;
        for (int frame = 0; frame < frames; ++frame) {
            if (before)
                before(*viewer.arena, frame);
            viewer.tree.frame(FRAME);
            out.push_back(drawn_by(*viewer.arena));
        }
        return out;
    }

    // Parses the bytes and moves the result into a shared, constant file, which the caller can go
    // on reading while an arena plays it. A parse error is reported with the reader's own text.
    static std::shared_ptr<const ReplayFile> open(std::string_view bytes) {
        ReplayOpenResult r = read_replay(bytes);
        EXPECT_TRUE(r.file) << r.error;
        return std::make_shared<const ReplayFile>(std::move(*r.file));
    }
    // Binary mode matters, as the bytes must reach the reader unchanged, and the test of a
    // shortened file cuts them at an exact length.
    static std::string file_bytes() {
        std::ifstream in(dir / "visit.kwreplay", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    static inline fs::path dir;
    static inline std::vector<Drawn> live_frames;
    static inline Score score;
};

TEST_F(ArenaReplay, ThePlayedBackMatchDrawsWhatTheLiveSpectatorDrewFrameByFrame) {
    const std::shared_ptr<const ReplayFile> file = open(file_bytes());
    EXPECT_FALSE(file->truncated);
    EXPECT_EQ(file->header.host_id, HOST);
    const std::vector<Drawn> replay = play(file, MATCH_FRAMES);

    // The match was played: p1 ran a long way, the ball moved and went in.
    const Drawn& kickoff = live_frames[60];
    // Frame 60 lies one second into the countdown, before play starts, so it serves as the
    // starting point for the distances. Both players must be there, because the `at` calls below
    // throw for a missing one.
    ASSERT_TRUE(kickoff.players.contains("p1") && kickoff.players.contains("p2"));
    double p1_run = 0.0, ball_run = 0.0;
    for (const Drawn& d : live_frames) {
        p1_run = std::max(p1_run, d.players.at("p1").distance_to(kickoff.players.at("p1")));
        ball_run = std::max(ball_run, d.ball.distance_to(kickoff.ball));
    }
    EXPECT_GT(p1_run, 100.0);
    EXPECT_GT(ball_run, 100.0);
    // Exactly one goal, on whichever side. The seek test searches for the frame of that goal and
    // needs it to exist.
    EXPECT_EQ(score.home + score.away, 1);

    // From the first frame after the joins the two agree exactly.
    for (int frame = 1; frame < MATCH_FRAMES; ++frame) {
        // The tick is compared first: if the replay runs early or late, that shows as a tick
        // mismatch and not as a puzzling difference in positions. The positions are compared
        // without a tolerance.
        SCOPED_TRACE("frame " + std::to_string(frame));
        ASSERT_EQ(replay[frame].newest_tick, live_frames[frame].newest_tick);
        ASSERT_EQ(replay[frame].ball, live_frames[frame].ball);
        ASSERT_EQ(replay[frame].players, live_frames[frame].players);
    }
}

// Keeps the first two thirds of the bytes. The reader must still open the file, mark it as
// truncated and keep enough blocks to compare; playback must then match the live run as far as the
// kept records reach.
TEST_F(ArenaReplay, AFileCutShortPlaysUpToItsLastCompleteBlock) {
    const std::string whole = file_bytes();
    const std::shared_ptr<const ReplayFile> cut =
        open(std::string_view(whole).substr(0, whole.size() * 2 / 3));
    ASSERT_TRUE(cut->truncated);
    ASSERT_GT(cut->blocks, 2u);
    const int64_t last_tick = cut->records.back().tick;
    const std::vector<Drawn> replay = play(cut, MATCH_FRAMES);

    int same = 0;
    // Stops at the first live frame that had a tick newer than the last kept record, since the
    // shortened file cannot know it. Up to there whole frames are compared, score included.
    for (int frame = 1; frame < MATCH_FRAMES; ++frame) {
        if (live_frames[frame].newest_tick > last_tick)
            break;
        ASSERT_EQ(replay[frame], live_frames[frame]) << "frame " << frame;
        ++same;
    }
    // Guards against an empty comparison: had the loop stopped at once, nothing above would have
    // failed.
    EXPECT_GT(same, 60);
    // Then it holds on its last tick.
    EXPECT_EQ(replay.back().newest_tick, last_tick);
}

TEST_F(ArenaReplay, SeekingBackAndForwardLandsOnTheTickTheLiveSpectatorHadThen) {
    int goal_frame = 0;
    while (live_frames[goal_frame].score == Score{})
        ++goal_frame;
    // The 5 s countdown takes 300 frames, so a goal in play must come later than that.
    ASSERT_GT(goal_frame, 300);
    // Across the goal both ways, so that the score is undone and redone.
    const int targets[] = {goal_frame + 30, 320, MATCH_FRAMES - 1, goal_frame - 10, 10, 450};

    ArenaOptions options;
    options.replay = open(file_bytes());
    Program viewer("replay-seek", "", options);
    viewer.tree.frame(FRAME);
    // For example, j = 10 seeks to 11.5 / 60 = 0.192 s, between the messages of 11 / 60 = 0.183 s
    // and those of 12 / 60 = 0.200 s. Aiming right at a message time would leave it to rounding
    // whether that message counts.
    for (int j : targets) {
        SCOPED_TRACE("seek to frame " + std::to_string(j));
        // Live frame j had the host's messages of j + 1 frame times; half a frame more lands
        // between them and the next frame's.
        viewer.arena->playback()->seek((j + 1.5) * FRAME, *viewer.arena);
        // Read straight after the seek with no frame in between, so the seek itself has to bring
        // the match and the snapshots to the new time.
        const Drawn landed = drawn_by(*viewer.arena);
        EXPECT_EQ(landed.newest_tick, live_frames[j].newest_tick);
        EXPECT_EQ(viewer.arena->playback()->tick(), live_frames[j].newest_tick);
        EXPECT_EQ(landed.score, live_frames[j].score);
        EXPECT_EQ(landed.players.size(), live_frames[j].players.size());
        // And plays on from there.
        viewer.tree.frame(FRAME);
        // The target MATCH_FRAMES - 1 is the last live frame, and there is no later one to compare
        // with.
        if (j + 1 < MATCH_FRAMES) {
            EXPECT_EQ(drawn_by(*viewer.arena).newest_tick, live_frames[j + 1].newest_tick);
        }
    }
}

TEST_F(ArenaReplay, TheKeysDriveThePlaybackAndTheCamera) {
    ArenaOptions options;
    options.replay = open(file_bytes());
    Program viewer("replay-keys", "", options);
    Arena& arena = *viewer.arena;
    // Sends only the press, through the tree as real input would come, and expects something in
    // the scene to have handled it.
    const auto press = [&](Key k, unsigned mods = MOD_NONE) {
        InputEvent e = InputEvent::key_press(k, true, mods);
        viewer.tree.dispatch_input(e);
        EXPECT_TRUE(e.handled) << static_cast<int>(k);
    };
    // 420 frames are 7 s: 5 s of countdown and 2 s of play.
    for (int frame = 0; frame < 420; ++frame) // into the play, past the kickoff
        viewer.tree.frame(FRAME);
    ReplayPlayback& playback = *arena.playback();
    const double at = playback.time();

    press(Key::Space);
    // A whole frame passes while paused, and the time must not move. The keys that follow are
    // pressed in the pause too, so each time read back comes from the key alone.
    viewer.tree.frame(FRAME);
    EXPECT_TRUE(playback.paused());
    EXPECT_DOUBLE_EQ(playback.time(), at);
    press(Key::Up);
    EXPECT_DOUBLE_EQ(playback.speed(), 2.0);
    press(Key::Left);
    EXPECT_NEAR(playback.time(), at - REPLAY_SEEK_STEP, 1e-9);
    press(Key::Home);
    EXPECT_DOUBLE_EQ(playback.time(), 0.0);
    // The recording lasts about 11 s, so the jump is cut off at the duration. That also leaves the
    // playback at its end, which the next Space needs in order to start over.
    press(Key::Right, MOD_SHIFT);
    EXPECT_DOUBLE_EQ(playback.time(), playback.duration()) << "30 s on is past the end";
    press(Key::Space);
    EXPECT_FALSE(playback.paused());
    EXPECT_DOUBLE_EQ(playback.time(), 0.0) << "play at the end starts again";
    press(Key::Right);
    press(Key::Right);
    viewer.tree.frame(FRAME);

    // The camera follows a player on the sides; F takes the next, C the focus.
    ASSERT_NE(arena.view(), nullptr);
    // Which of the two players comes first is left open. With two to choose from, one F must give
    // the other and a second F must come back round to the first.
    const std::string first = arena.view()->camera_subject();
    EXPECT_TRUE(first == "p1" || first == "p2") << first;
    press(Key::F);
    EXPECT_NE(arena.view()->camera_subject(), first);
    press(Key::F);
    EXPECT_EQ(arena.view()->camera_subject(), first);
    // There are three focus modes and C steps through them in a ring, so mode 2 is followed by 0.
    const int mode = arena.view()->camera().focus_mode();
    press(Key::C);
    EXPECT_EQ(arena.view()->camera().focus_mode(), (mode + 1) % 3);

    press(Key::Escape);
    EXPECT_TRUE(arena.is_leaving());
}

// The kinds of the messages a replay file holds, in order.
std::vector<std::string> kinds_in(const fs::path& path) {
    std::vector<std::string> kinds;
    const ReplayOpenResult r = open_replay(path);
    EXPECT_TRUE(r.file) << r.error;
    // When the file did not open, the loop runs over an empty list, so the caller gets no kinds
    // after the failure reported above.
    for (const ReplayRecord& record : r.file ? r.file->records : std::vector<ReplayRecord>{})
        kinds.push_back(read_string(*parse_json_object(record.payload), "kind", ""));
    return kinds;
}

TEST(ArenaRecording, EachMatchGoesIntoItsOwnFileAndOnlyTheNewestAreKept) {
    Program host("replay-each", HOST, {});
    // Two kept files against three matches, so that exactly the first one has to go.
    host.state.save_setting("replays_kept", int64_t{2});
    const fs::path dir = host.state.SETTINGS_PATH.parent_path() / "replays";
    host.relay({{"type", "peer-joined"}, {"peerId", "p1"}});
    std::vector<fs::path> files;
    for (int match = 0; match < 3; ++match) {
        // The same call starts the match here and stops it after the frames, and the recording
        // begins and ends with it.
        host.arena->on_start_stop_requested();
        ASSERT_TRUE(host.arena->recorder()->recording());
        files.push_back(host.arena->recorder()->writer()->path());
        for (int frame = 0; frame < 30; ++frame)
            host.tree.frame(FRAME);
        host.arena->on_start_stop_requested();
        EXPECT_FALSE(host.arena->recorder()->recording());
        EXPECT_EQ(files.back().parent_path(), dir);
    }
    EXPECT_FALSE(fs::exists(files[0])) << "the oldest went";
    EXPECT_TRUE(fs::exists(files[1]));
    EXPECT_TRUE(fs::exists(files[2]));
    const std::vector<std::string> kinds = kinds_in(files[2]);
    ASSERT_FALSE(kinds.empty());
    EXPECT_EQ(kinds.front(), "state") << "a file opens with a keyframe";
    // The 30 frames last 0.5 s and lie wholly within the countdown. Five steps of 0.1 s fit in at
    // most, and only four are asked for, so a state that falls on the edge does not matter.
    EXPECT_GE(std::count(kinds.begin(), kinds.end(), "state"), 1 + 1 + 4)
        << "the opening one, the start's and one every 0.1 s of the countdown";
}

TEST(ArenaRecording, ChatGoesInOnlyWhenTheHostAllowsItAndTeamLinesNever) {
    struct Case {
        const char* what;
        // Empty means that the setting is not saved at all, which tests the default and not an
        // explicit false.
        std::optional<bool> record_chat;
        bool recording;
        long chat_lines;
    };
    const Case cases[] = {
        {"default: no chat", std::nullopt, true, 0},
        {"allowed: the public line", true, true, 1},
        {"recording off", false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Program host("replay-chat", HOST, {});
        if (c.record_chat)
            host.state.save_setting("record_chat", *c.record_chat);
        if (!c.recording)
            host.state.save_setting("record_replays", false);
        // Has to come before the join, so that p1 is put on a side and really has a team for the
        // second line to go to.
        host.arena->on_chat_message_submitted("/auto_assign true");
        host.relay({{"type", "peer-joined"}, {"peerId", "p1"}});
        host.arena->on_start_stop_requested();
        host.relay({{"type", "data"},
                    {"sender", "p1"},
                    {"payload", {{"kind", "chat"}, {"text", "for everyone"}}}});
        host.relay({{"type", "data"},
                    {"sender", "p1"},
                    {"payload", {{"kind", "chat"}, {"text", "team only"}, {"team_only", true}}}});
        // With recording off there may be no recorder at all or an idle one; both count as not
        // recording.
        const ReplayRecorder* recorder = host.arena->recorder();
        EXPECT_EQ(recorder && recorder->recording(), c.recording);
        if (!c.recording)
            continue;
        const fs::path path = recorder->writer()->path();
        host.arena->on_start_stop_requested();
        const std::vector<std::string> kinds = kinds_in(path);
        // Both lines were sent in each case, so a recorded team line would make the count 2 where
        // 1 is expected. The count of "chat_log" shows that the lines do not get in through that
        // kind of message either.
        EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "chat"), c.chat_lines);
        EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "chat_log"), 0);
    }
}

} // namespace
} // namespace kw
