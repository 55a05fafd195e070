/*
 * Drives the client's snapshot buffer with numbered snapshots and frame times, and checks what the
 * render queries then show. Pushing a snapshot writes its values into the match and queues them by
 * tick; each update moves a render tick that trails the newest snapshot by a varying delay; the
 * queries interpolate between the entries around it. Tests therefore push first, update with a
 * time step of zero to place the render tick, and then step by fractions of a frame. The last test
 * covers the host, which has no stream to trail and blends its own last two ticks.
 */
#include "game/arena/net/snapshot_buffer.h"

#include "game/arena/match/match.h"
#include "game/arena/net/render_queries.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

// One frame lasts exactly one tick, so a step of 0.25 * FRAME moves the render tick by 0.25 when
// no correction applies.
constexpr double FRAME = 1.0 / 60.0;

class SnapshotBufferTest : public ::testing::Test {
  protected:
    // The false makes this a client, so the render queries read the buffer; the host test at the
    // end passes true. "me" has a record but never appears in a pushed snapshot.
    SnapshotBufferTest() : match(LocalIdentity{"me", false, "", ""}) {
        match.players.insert("a", PlayerRecord{});
        match.players.insert("me", PlayerRecord{});
    }

    // A snapshot whose ball and player "a" stand at x = `x`.
    void push(int64_t tick, double x = 0.0, bool hard = false) {
        // The velocity repeats x and has a fixed y of 1, so a test can see that velocity is
        // interpolated as position is.
        buffer.push_snapshot(match, tick, {x, 0}, {x, 1}, {{"a", {x, 0}}}, hard);
    }
    // Ticks first..last, each at x = 10 * tick.
    void push_run(int64_t first, int64_t last) {
        // Ten units a tick is too short a step to count as a jump for ball or player, so motion is
        // interpolated and a shown x divided by 10 gives the render tick.
        for (int64_t t = first; t <= last; ++t)
            push(t, 10.0 * static_cast<double>(t));
    }
    Vec2 shown(const char* id) const { return get_render_player_pos(match, buffer, id); }

    Match match;
    SnapshotBuffer buffer;
};

TEST_F(SnapshotBufferTest, PushStoresTheLatestValuesIntoTheMatch) {
    buffer.push_snapshot(match, 5, {7, 8}, {1, 2}, {{"a", {3, 4}}, {"ghost", {9, 9}}});
    EXPECT_EQ(match.ball.pos, Vec2(7, 8));
    EXPECT_EQ(match.ball.vel, Vec2(1, 2));
    EXPECT_EQ(match.players.find("a")->pos, Vec2(3, 4));
    EXPECT_FALSE(match.players.contains("ghost")); // a snapshot never creates a record
    EXPECT_EQ(buffer.newest_tick(), 5);
}

TEST_F(SnapshotBufferTest, OlderOrNegativeTickChangesNothing) {
    push_run(10, 12);
    push(14); // a gap: the delay grows
    const double delay = buffer.interp_delay();
    // 13 would fit into the gap between 12 and 14 but is still refused: the buffer takes ticks in
    // rising order only and fills no holes. The match stays at (0, 0), the position pushed with
    // tick 14.
    for (int64_t stale : {13, 3, -1}) {
        buffer.push_snapshot(match, stale, {999, 999}, {}, {{"a", {999, 999}}});
        EXPECT_EQ(buffer.entries().size(), 4u);
        EXPECT_EQ(buffer.newest_tick(), 14);
        EXPECT_DOUBLE_EQ(buffer.interp_delay(), delay);
        EXPECT_EQ(match.ball.pos, Vec2(0, 0));
        EXPECT_EQ(match.players.find("a")->pos, Vec2(0, 0));
    }
}

TEST_F(SnapshotBufferTest, SameTickReplacesTheNewestAndKeepsEitherHardFlag) {
    // For an equal tick the later values win, but the hard flag stays set if either message had
    // it. Otherwise a repeat without the flag would turn a bounce into a slide.
    push(10, 1.0, true);
    push(10, 2.0, false);
    ASSERT_EQ(buffer.entries().size(), 1u);
    EXPECT_EQ(buffer.entries().back().ball, Vec2(2, 0));
    EXPECT_TRUE(buffer.entries().back().hb);
    push(11, 3.0, false);
    push(11, 4.0, true);
    EXPECT_EQ(buffer.entries().size(), 2u);
    EXPECT_TRUE(buffer.entries().back().hb);
    EXPECT_EQ(buffer.entries().back().ball, Vec2(4, 0));
}

TEST_F(SnapshotBufferTest, DelayGrowsOnGapsUpToFiveAndShrinksOnConsecutiveTicks) {
    push(10);
    EXPECT_DOUBLE_EQ(buffer.interp_delay(), INTERP_DELAY_TICKS);
    // The jump from 10 to 13 adds 0.25 to the starting delay of 3. Ticks 14 and 15 then follow
    // without a gap and take off 0.02 each: 3.25 - 0.04 = 3.21.
    push(13);
    EXPECT_DOUBLE_EQ(buffer.interp_delay(), 3.25);
    push(14);
    push(15);
    EXPECT_NEAR(buffer.interp_delay(), 3.21, 1e-9);
    push(15); // an equal tick leaves it alone
    EXPECT_NEAR(buffer.interp_delay(), 3.21, 1e-9);
    // Each of these 40 pushes follows a gap, far more than the climb from 3.21 to the limit of 5
    // needs.
    for (int64_t t = 20; t < 100; t += 2)
        push(t);
    EXPECT_DOUBLE_EQ(buffer.interp_delay(), INTERP_DELAY_MAX);
    // At 0.02 a tick, the way from 5 back to 3 takes about 100 consecutive ticks; this loop gives
    // nearly twice that, so the lower limit is reached and held.
    for (int64_t t = 100; t < 300; ++t)
        push(t);
    EXPECT_DOUBLE_EQ(buffer.interp_delay(), INTERP_DELAY_TICKS); // never below the start
}

TEST_F(SnapshotBufferTest, FortyFirstEntryPushesOutTheOldest) {
    // Ticks 0 to 39 are 40 entries and just fill the buffer. Tick 0 is valid; only negative ticks
    // are refused.
    push_run(0, 39);
    EXPECT_EQ(buffer.entries().size(), SNAP_BUFFER_MAX);
    push(40);
    EXPECT_EQ(buffer.entries().size(), SNAP_BUFFER_MAX);
    EXPECT_EQ(buffer.entries().front().tick, 1);
    EXPECT_EQ(buffer.entries().back().tick, 40);
}

TEST_F(SnapshotBufferTest, FirstUpdateJumpsToNewestMinusDelayThenRunsAtTickRate) {
    push_run(10, 14);
    // A step of zero shows the placement alone: newest 14 minus delay 3 is 11, where the x of a is
    // 110.
    buffer.update_client_interpolation(match, 0.0);
    EXPECT_DOUBLE_EQ(buffer.render_tick(), 11.0);
    EXPECT_FALSE(buffer.resync_pending());
    EXPECT_EQ(shown("a"), Vec2(110, 0));
    buffer.update_client_interpolation(match, 0.5 * FRAME); // on target: no correction
    EXPECT_DOUBLE_EQ(buffer.render_tick(), 11.5);
    EXPECT_EQ(shown("a"), Vec2(115, 0));
    EXPECT_EQ(buffer.render_ball_vel(), Vec2(115, 1));
}

// The plain picture holds at the newest snapshot when the stream runs dry; the adaptive one
// guesses a little further (adaptive_smoothing_test.cpp).
TEST_F(SnapshotBufferTest, PlainRenderTickNeverPassesTheNewest) {
    buffer.set_smoothing(Smoothing::PLAIN);
    push_run(10, 14);
    buffer.update_client_interpolation(match, 0.0);
    // Frames longer than the stream can feed, then the stream stops altogether.
    for (int i = 0; i < 30; ++i) {
        // Each step is worth three ticks, so the first one already takes the render tick from 11
        // to the newest at 14, and the remaining ones must leave it there.
        buffer.update_client_interpolation(match, 0.05);
        EXPECT_LE(buffer.render_tick(), 14.0);
    }
    EXPECT_DOUBLE_EQ(buffer.render_tick(), 14.0);
    EXPECT_EQ(shown("a"), Vec2(140, 0));
}

TEST_F(SnapshotBufferTest, RenderTickBelowTheOldestShowsTheOldest) {
    push(10, 50.0);
    push(11, 60.0);
    buffer.update_client_interpolation(match, 0.0); // 11 - 3 = 8
    EXPECT_DOUBLE_EQ(buffer.render_tick(), 8.0);
    EXPECT_EQ(shown("a"), Vec2(50, 0));
    EXPECT_EQ(buffer.render_ball_pos(), Vec2(50, 0));
}

TEST_F(SnapshotBufferTest, PlainIdleStreamSitsOnNewestThenRestartsFromThere) {
    buffer.set_smoothing(Smoothing::PLAIN);
    push_run(10, 14);
    buffer.update_client_interpolation(match, 0.0);
    // 0.2 s is worth 12 ticks, which would lead from 11 to 23; the idle stream rests on tick 14
    // instead.
    buffer.update_client_interpolation(match, 0.2); // past SNAP_IDLE_TIME
    EXPECT_DOUBLE_EQ(buffer.render_tick(), 14.0);
    // After an idle spell the buffer keeps just the entry on show and the new one, so movement
    // starts from the visible picture. The gap from 14 to 20 is not charged to the delay, which
    // stays at its starting value.
    push(20);
    ASSERT_EQ(buffer.entries().size(), 2u);
    EXPECT_EQ(buffer.entries().front().tick, 14);
    EXPECT_DOUBLE_EQ(buffer.render_tick(), 14.0);
    EXPECT_DOUBLE_EQ(buffer.interp_delay(), INTERP_DELAY_TICKS);
}

// Paused, stopped or counting down, the host sends only full states, ten a second, all with
// the tick it stopped at; the stream never goes idle, yet play must resume with the delay.
TEST_F(SnapshotBufferTest, TicksResumingAfterAHoldRestartWithTheDelay) {
    int64_t tick = 100;
    // The snapshot goes in before the update, and the lag measured below relies on that order: the
    // target is the new tick minus 3, and the update adds one, leaving 2.
    const auto frame = [&](bool new_tick) {
        if (new_tick) {
            ++tick;
            push(tick, 10.0 * static_cast<double>(tick));
        }
        buffer.update_client_interpolation(match, FRAME);
    };
    push_run(90, tick);
    for (int i = 0; i < 60; ++i)
        frame(true);
    // Measured after the frame's update, with the frame's snapshot in: the delay less one tick.
    const auto lag = [&] { return static_cast<double>(tick) - buffer.render_tick(); };
    const double playing_lag = INTERP_DELAY_TICKS - 1.0;
    EXPECT_NEAR(lag(), playing_lag, 0.2);

    // 180 frames with a push on every sixth give ten repeats a second, all with the same tick.
    // They replace the newest entry, so the render tick catches up with it and the lag falls to 0.
    for (int i = 0; i < 180; ++i) { // three seconds of full states
        if (i % 6 == 0)
            push(tick, 10.0 * static_cast<double>(tick));
        frame(false);
    }
    EXPECT_DOUBLE_EQ(buffer.render_tick(), static_cast<double>(tick)) << "shows the held state";

    frame(true);
    EXPECT_NEAR(lag(), playing_lag, 0.05) << "one frame after the hold";
    // The held state has tick - 1, while the render tick has dropped back to about tick - 2. The
    // held position is still shown, so regaining the delay does not move players backwards.
    EXPECT_EQ(shown("a"), Vec2(10.0 * static_cast<double>(tick - 1), 0)) << "the held picture";
    for (int i = 0; i < 30; ++i) {
        frame(true);
        EXPECT_NEAR(lag(), playing_lag, 0.05) << i;
    }
}

TEST_F(SnapshotBufferTest, BallJumpOrHardFlagIsShownAtTheLaterPosition) {
    struct Case {
        double later_x;
        bool hard;
        double expected_at_quarter;
    } cases[] = {
        {20.0, false, 5.0},  // a slide
        {30.0, false, 30.0}, // beyond BALL_HARD_SNAP_DIST
        {10.0, true, 10.0},  // a bounce
    };
    for (const Case& c : cases) {
        // A fresh buffer is needed because the previous case ended at tick 14, and tick 10 would
        // be refused as older.
        buffer = SnapshotBuffer{};
        push(10, 0.0);
        push(11, 0.0);
        // The change falls between ticks 11 and 12, and the flag sits on the later one. At 11.25 a
        // slide of 20 shows 20 * 0.25 = 5, while a jump or a flagged bounce already shows the
        // position of tick 12.
        push(12, c.later_x, c.hard);
        push(13, c.later_x);
        push(14, c.later_x);
        buffer.update_client_interpolation(match, 0.0);          // 11.0
        buffer.update_client_interpolation(match, 0.25 * FRAME); // 11.25
        EXPECT_NEAR(buffer.render_ball_pos().x, c.expected_at_quarter, 1e-9) << c.later_x;
    }
}

TEST_F(SnapshotBufferTest, PlayerJumpShowsEarlierThenLaterFromHalfway) {
    const std::pair<double, Vec2> cases[] = {{0.49, {0, 0}}, {0.6, {100, 0}}};
    for (const auto& [share, expected] : cases) {
        buffer = SnapshotBuffer{};
        for (int64_t t = 10; t <= 14; ++t) {
            // A step of 100 in one tick is beyond the 80 a player may slide. Unlike the ball,
            // which jumps at once, the player waits at the old position until half of the tick has
            // passed.
            const double x = t >= 12 ? 100.0 : 0.0;
            buffer.push_snapshot(match, t, {}, {}, {{"a", {x, 0}}});
        }
        buffer.update_client_interpolation(match, 0.0); // 11.0
        buffer.update_client_interpolation(match, share * FRAME);
        EXPECT_EQ(shown("a"), expected) << share;
    }
}

TEST(SnapLerp, JumpThresholdGrowsWithTheSpan) {
    // The limit is 80 for one tick and 104 for three, so a player who ran on through lost
    // snapshots still slides: 100 over three ticks at 0.25 gives 25.
    struct Case {
        double distance;
        double t;
        double span;
        double expected_x;
    } cases[] = {
        {80.0, 0.25, 1, 20.0},  // at the threshold: a slide
        {80.5, 0.25, 1, 0.0},   // beyond it: the earlier position below t = 0.5
        {80.5, 0.5, 1, 80.5},   // and the later one from t = 0.5
        {100.0, 0.25, 3, 25.0}, // three ticks: threshold 104
        {104.5, 0.25, 3, 0.0},  {80.5, 0.25, 0, 0.0}, // a span below one counts as one
    };
    for (const Case& c : cases)
        EXPECT_NEAR(snap_lerp({0, 0}, {c.distance, 0}, c.t, c.span).x, c.expected_x, 1e-9)
            << c.distance << " " << c.span;
}

TEST_F(SnapshotBufferTest, PlayersOutsideTheSnapshotsKeepTheirShownPosition) {
    match.players.insert("watcher", PlayerRecord{});
    match.players.find("watcher")->pos = {5, 5};
    // The shown position differs from the record's (5, 5), so the check tells which of the two is
    // kept. "new" has no shown position yet and starts from its record, while "left" has no record
    // and is dropped by the update.
    buffer.show_player("watcher", {1, 1});
    buffer.show_player("left", {2, 2}); // no record any more
    match.players.insert("new", PlayerRecord{});
    match.players.find("new")->pos = {7, 7};
    push_run(10, 14);
    buffer.update_client_interpolation(match, 0.0);
    EXPECT_EQ(buffer.shown_players().at("watcher"), Vec2(1, 1));
    EXPECT_EQ(buffer.shown_players().at("new"), Vec2(7, 7));
    EXPECT_FALSE(buffer.shown_players().contains("left"));
}

TEST_F(SnapshotBufferTest, EmptyBufferShowsTheLatestReceivedValues) {
    match.ball.pos = {3, 4};
    match.ball.vel = {5, 6};
    match.players.find("a")->pos = {8, 9};
    buffer.update_client_interpolation(match, FRAME);
    EXPECT_EQ(buffer.render_ball_pos(), Vec2(3, 4));
    EXPECT_EQ(buffer.render_ball_vel(), Vec2(5, 6));
    EXPECT_EQ(shown("a"), Vec2(8, 9));

    push_run(10, 14);
    // The reset puts the ball at rest at the given spot and sets the newest tick to -1, so a
    // stream that starts again from tick 0 is accepted.
    buffer.reset({1, 2});
    EXPECT_TRUE(buffer.entries().empty());
    EXPECT_EQ(buffer.newest_tick(), -1);
    EXPECT_TRUE(buffer.resync_pending());
    EXPECT_EQ(buffer.render_ball_pos(), Vec2(1, 2));
    EXPECT_EQ(buffer.render_ball_vel(), Vec2(0, 0));
}

TEST(HostRenderQueries, BlendBetweenTheLastTwoTicksByTickAlpha) {
    Match m(LocalIdentity{"h", true, "", ""});
    // The queries take a buffer for either role; for a host the results come from the match alone,
    // so an empty one will do.
    SnapshotBuffer unused;
    m.players.insert("a", PlayerRecord{});
    m.players.find("a")->pos = {10, 0};
    m.stepping.prev_players["a"] = {0, 0};
    m.players.insert("fresh", PlayerRecord{});
    m.players.find("fresh")->pos = {4, 4};
    m.stepping.prev_ball = {0, 0};
    m.ball.pos = {20, 0};
    m.ball.vel = {3, 3};
    // A quarter of the way from the previous to the current tick: the player at 10 shows 2.5 and
    // the ball at 20 shows 5. The velocity is not blended and stays (3, 3).
    m.stepping.tick_alpha = 0.25;
    EXPECT_EQ(get_render_player_pos(m, unused, "a"), Vec2(2.5, 0));
    EXPECT_EQ(get_render_player_pos(m, unused, "fresh"), Vec2(4, 4)); // no previous position
    EXPECT_EQ(get_render_player_pos(m, unused, "nobody"), Vec2(0, 0));
    EXPECT_EQ(get_render_ball_pos(m, unused), Vec2(5, 0));
    EXPECT_EQ(get_render_ball_vel(m, unused), Vec2(3, 3));

    // With the flag set the ball shows its current position at once, although 20 is short enough
    // to slide, as the check above showed.
    m.ball.hard_snap = true;
    EXPECT_EQ(get_render_ball_pos(m, unused), Vec2(20, 0));
    m.ball.hard_snap = false;
    m.ball.pos = {27, 0}; // moved more than BALL_HARD_SNAP_DIST in one tick
    EXPECT_EQ(get_render_ball_pos(m, unused), Vec2(27, 0));

    // Paused or stopped: previous positions equal the current ones and alpha is 1.
    m.capture_prev();
    m.stepping.tick_alpha = 1.0;
    EXPECT_EQ(get_render_player_pos(m, unused, "a"), Vec2(10, 0));
    EXPECT_EQ(get_render_ball_pos(m, unused), Vec2(27, 0));
}

} // namespace
} // namespace kw
