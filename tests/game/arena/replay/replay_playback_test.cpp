/*
 * Plays a recorded ten-second file into a sink that notes what it is handed, and checks pace,
 * speed limits and seeking. The recording goes through the real writer and is opened again from
 * disk, so the tests also rest on the file format. Time is passed in through advance(), which
 * makes the runs independent of the clock. A seek restarts the sink and delivers from a keyframe
 * up to the target, marked as catching up; advance() then goes on from there.
 */
#include "game/arena/replay/replay_playback.h"

#include "game/arena/replay/replay_file.h"
#include "tests/game/arena/replay/replay_test_support.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

using test::TICK;

// What a spectator would have been handed: restarts and (tick, kind, catching up).
struct RecordingSink : ReplaySink {
    struct Delivery {
        int64_t tick;
        std::string kind;
        bool catching_up;
    };
    void replay_restart() override {
        // Forgetting the earlier deliveries leaves just what came after the restart, so after a
        // seek the front of the list is the keyframe.
        ++restarts;
        delivered.clear();
    }
    void replay_deliver(Json payload, bool catching_up) override {
        // A snapshot carries its tick under "t" and a state under "tick"; -1 marks a payload with
        // neither.
        const int64_t tick = read_int(payload, "t", read_int(payload, "tick", -1));
        delivered.push_back({tick, read_string(payload, "kind", ""), catching_up});
    }
    int restarts = 0;
    std::vector<Delivery> delivered;
};

// Ten seconds: ticks 0..599.
std::shared_ptr<const ReplayFile> ten_seconds(const test::ReplayScratch& scratch) {
    const std::filesystem::path path = scratch.dir / "ten.kwreplay";
    std::string error;
    auto writer = ReplayWriter::create(path, test::test_header(), error);
    test::write_ticks(*writer, 599);
    writer->finish();
    ReplayOpenResult r = open_replay(path);
    EXPECT_TRUE(r.file) << r.error;
    return std::make_shared<const ReplayFile>(std::move(*r.file));
}

TEST(ReplayPlayback, PlaysAtTheRecordedPaceScaledBySpeedAndHeldByPause) {
    test::ReplayScratch scratch("pace");
    ReplayPlayback playback(ten_seconds(scratch));
    RecordingSink sink;
    // Advancing by no time still delivers what is due at time zero, the state and the snapshot of
    // tick 0.
    EXPECT_DOUBLE_EQ(playback.advance(0.0, sink), 0.0);
    ASSERT_EQ(sink.delivered.size(), 2u) << "the opening state and snapshot";
    EXPECT_EQ(sink.delivered[0].kind, "state");
    EXPECT_FALSE(sink.delivered[0].catching_up);

    for (int i = 0; i < 60; ++i)
        playback.advance(TICK, sink);
    EXPECT_EQ(playback.tick(), 60);

    playback.set_speed(2.0);
    // The result is recorded time, not real time: half a tick at double speed is one whole tick,
    // so 60 calls lead from tick 60 to 120.
    for (int i = 0; i < 60; ++i)
        EXPECT_DOUBLE_EQ(playback.advance(TICK / 2, sink), TICK);
    EXPECT_EQ(playback.tick(), 120);

    playback.set_paused(true);
    const size_t before = sink.delivered.size();
    EXPECT_DOUBLE_EQ(playback.advance(1.0, sink), 0.0);
    EXPECT_EQ(sink.delivered.size(), before);
    playback.toggle_pause();

    // To the end and no further: it stays on the last tick.
    playback.set_speed(4.0);
    // 200 steps of 0.1 s at four times the speed ask for 80 s, far more than the recording holds.
    for (int i = 0; i < 200; ++i)
        playback.advance(0.1, sink);
    EXPECT_TRUE(playback.at_end());
    EXPECT_EQ(playback.tick(), 599);
    EXPECT_DOUBLE_EQ(playback.time(), playback.duration());
    EXPECT_DOUBLE_EQ(playback.advance(0.1, sink), 0.0);
}

TEST(ReplayPlayback, SpeedStepsBetweenAQuarterAndFourTimes) {
    test::ReplayScratch scratch("speed");
    ReplayPlayback playback(ten_seconds(scratch));
    // Playback starts at normal speed. A step doubles or halves it, and a step beyond either limit
    // leaves it there.
    const double up[] = {2.0, 4.0, 4.0};
    for (double expected : up) {
        playback.faster();
        EXPECT_DOUBLE_EQ(playback.speed(), expected);
    }
    const double down[] = {2.0, 1.0, 0.5, 0.25, 0.25};
    for (double expected : down) {
        playback.slower();
        EXPECT_DOUBLE_EQ(playback.speed(), expected);
    }
    playback.set_speed(10.0);
    EXPECT_DOUBLE_EQ(playback.speed(), ReplayPlayback::MAX_SPEED);
    // Zero is raised to the lowest speed, so a speed cannot hold playback still; pausing does
    // that.
    playback.set_speed(0.0);
    EXPECT_DOUBLE_EQ(playback.speed(), ReplayPlayback::MIN_SPEED);
}

TEST(ReplayPlayback, SeekingEitherWayRestartsFromTheKeyframeAndLandsOnTheTick) {
    test::ReplayScratch scratch("seek");
    ReplayPlayback playback(ten_seconds(scratch));
    RecordingSink sink;
    struct Case {
        const char* what;
        double to; // seconds
        int64_t tick;
        int64_t keyframe;
    };
    // Half a tick past a tick's time lands on it.
    const auto at = [](int64_t tick) { return (double(tick) + 0.5) * TICK; };
    // States are recorded at multiples of six, so the keyframe is the last such tick not after the
    // target: 123 starts from 120, 485 from 480 and 599 from 594.
    const Case cases[] = {
        {"forward", at(450), 450, 450},
        {"back", at(123), 123, 120},
        {"forward between keyframes", at(485), 485, 480},
        {"back to the start", 0.0, 0, 0},
        {"before the start", -4.0, 0, 0},
        {"past the end", 99.0, 599, 594},
    };
    // One playback and one sink serve all the cases, so a seek starts where the case before it
    // stopped, and the count grows by one per seek, forward ones included.
    int restarts = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        playback.seek(c.to, sink);
        EXPECT_EQ(sink.restarts, ++restarts);
        EXPECT_EQ(playback.tick(), c.tick);
        ASSERT_FALSE(sink.delivered.empty());
        EXPECT_EQ(sink.delivered.front().kind, "state");
        EXPECT_EQ(sink.delivered.front().tick, c.keyframe);
        EXPECT_EQ(sink.delivered.back().tick, c.tick);
        for (const auto& d : sink.delivered)
            EXPECT_TRUE(d.catching_up);

        // Playing on from there goes on with the next tick.
        sink.delivered.clear();
        playback.advance(TICK, sink);
        // After the last tick, 599, there is nothing left to deliver, so the case past the end is
        // left out here.
        if (c.tick < 599) {
            ASSERT_FALSE(sink.delivered.empty());
            EXPECT_EQ(sink.delivered.back().tick, c.tick + 1);
            EXPECT_FALSE(sink.delivered.back().catching_up);
        }
    }
}

} // namespace
} // namespace kw
