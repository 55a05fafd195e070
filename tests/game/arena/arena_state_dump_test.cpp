/*
 * Checks the periodic dump of an arena's state: when it falls due, which rates it reports, how
 * much of the ball's track it keeps and what lands on disk. The dump counts events between calls
 * of `advance` and collects ball points; a context takes the rates and a pointer to the track, and
 * the summary made from it and the match is written as JSON.
 */
#include "game/arena/arena_state_dump.h"
#include "game/arena/match/match.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace kw {
namespace {

namespace fs = std::filesystem;

TEST(ArenaStateDump, DueOnceASecondWithRatesOverTheInterval) {
    ArenaStateDump dump("unused");
    int due = 0;
    for (int frame = 0; frame < 120; ++frame) {
        dump.count_snap();
        // Frames 0, 6, ..., 54 make 10 states in the first second, against 60 snaps.
        if (frame % 6 == 0)
            dump.count_state();
        due += dump.advance(1.0 / 60.0) ? 1 : 0;
        if (frame == 59) {
            ArenaSummaryContext context;
            dump.take_rates(context);
            EXPECT_NEAR(context.snaps_per_second, 60.0, 1e-6);
            EXPECT_NEAR(context.states_per_second, 10.0, 1e-6);
        }
    }
    // 120 frames of 1/60 s are 2 s, so it falls due twice. Without a path the dump is disabled.
    EXPECT_EQ(due, 2);
    EXPECT_FALSE(ArenaStateDump().enabled());
}

TEST(ArenaStateDump, TrackKeepsOnePointPerTickAndTheNewestTicks) {
    ArenaStateDump dump("unused");
    dump.note_ball(1, {1, 1});
    dump.note_ball(1, {2, 2}); // the same tick again: the newer value
    for (long long t = 2; t <= 200; ++t)
        dump.note_ball(t, {double(t), 0});
    ASSERT_EQ(dump.ball_track().size(), BALL_TRACK_TICKS);
    // The ticks kept are consecutive and end at 200, which fixes the oldest one.
    EXPECT_EQ(dump.ball_track().front().tick, 200 - long(BALL_TRACK_TICKS) + 1);
    EXPECT_EQ(dump.ball_track().back().pos, (Vec2{200, 0}));
}

TEST(ArenaStateDump, WritesTheSummaryAsOneJsonObject) {
    const fs::path path = fs::temp_directory_path() / ("kw-dump-" + std::to_string(getpid()));
    Match match(LocalIdentity{"me", true, "Me", "10"});
    PlayerRecord r;
    r.name = "Me";
    r.team = "";
    r.input = {0.5, -1};
    match.players.insert("me", r);
    ArenaStateDump dump(path.string());
    dump.note_ball(7, {3, 4});
    ArenaSummaryContext context;
    context.last_error = "Connection lost.";
    context.window = "TeamWindow";
    // The context only points at the track, so `dump` has to outlive it.
    context.ball_track = &dump.ball_track();
    ASSERT_TRUE(dump.write(make_arena_summary(match, context)));
    std::ifstream in(path);
    const Json j = Json::parse(in);
    // Parsed values are compared, so spacing and the order of keys do not matter.
    EXPECT_EQ(j["players"], Json::parse(R"([{"id":"me","name":"Me","label":"","team":"",
                                              "input":[0.5,-1.0]}])"));
    EXPECT_EQ(j["window"], "TeamWindow");
    EXPECT_EQ(j["ball_track"], Json::parse("[[7,3.0,4.0]]"));
    EXPECT_EQ(j["last_error"], "Connection lost.");
    EXPECT_EQ(j["match"]["stopped"], true);
    // No temporary file may remain beside the result.
    EXPECT_FALSE(fs::exists(path.string() + ".tmp"));
    fs::remove(path);
}

} // namespace
} // namespace kw
