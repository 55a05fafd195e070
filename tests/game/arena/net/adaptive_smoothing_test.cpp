// The client's picture on links that deliver late and in bursts: synthetic arrival patterns
// through the snapshot buffer, in both smoothing modes, against the host's own track.

#include "game/arena/match/match.h"
#include "game/arena/net/render_queries.h"
#include "game/arena/net/snapshot_buffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace kw {
namespace {

constexpr double FRAME = 1.0 / 60.0;
constexpr double TRANSIT = 0.03; // seconds, one way

// The host's match, tick by tick: the ball kicked along x every three seconds and left to
// friction, a player running up and down at full speed.
struct HostTrack {
    struct Tick {
        Vec2 ball, bvel, player;
    };
    std::vector<Tick> ticks;

    explicit HostTrack(int count) {
        Vec2 ball{100, 300}, vel;
        for (int t = 0; t < count; ++t) {
            if (t % 180 == 0)
                vel = {(t / 180) % 2 == 0 ? 600.0 : -600.0, 40.0};
            ball += vel * TICK_DT;
            vel *= BALL_FRICTION;
            if (vel.length() < BALL_SLEEP_SPEED)
                vel = {};
            const double phase = std::fmod(t * TICK_DT * PLAYER_MAX_SPD, 400.0);
            const Vec2 player{300, 100 + (phase < 200 ? phase : 400 - phase)};
            ticks.push_back({ball, vel, player});
        }
    }
    // The ball at a fractional tick, as the host drew it.
    Vec2 ball_at(double tick) const {
        const auto i = static_cast<size_t>(std::clamp(tick, 0.0, double(ticks.size() - 2)));
        return Vec2::lerp(ticks[i].ball, ticks[i + 1].ball, tick - double(i));
    }
};

// When the snapshot of each tick (sent at tick / 60 s) reaches the client.
using Link = std::function<double(int tick)>;

Link steady() {
    return [](int tick) { return tick * TICK_DT + TRANSIT; };
}

// Every `period` seconds the stream stalls for `stall` seconds (until `until`); what was sent
// meanwhile arrives at once when it ends.
Link stalling(double period, double stall, double until = 1e9) {
    return [=](int tick) {
        const double sent = tick * TICK_DT;
        const double into = std::fmod(sent, period);
        const double start = sent - into + period - stall;
        const bool held = sent >= start && sent < start + stall && start < until;
        return (held ? start + stall : sent) + TRANSIT;
    };
}

struct LinkRun {
    SmoothnessCounters counters;
    double final_delay = 0.0;
    double worst_error = 0.0; // shown ball against the host's, at the shown tick, pixels
    double worst_step = 0.0;  // drawn ball's per-frame move beyond its shown velocity
};

LinkRun play(const Link& link, double seconds, Smoothing smoothing) {
    const int ticks = static_cast<int>(seconds * TICK_RATE);
    const HostTrack host(ticks + 10);
    Match match(LocalIdentity{"me", false, "", ""});
    match.players.insert("a", PlayerRecord{});
    SnapshotBuffer buffer(smoothing);
    LinkRun run;
    int next = 1;
    Vec2 last_ball;
    bool shown_once = false;
    for (int frame = 0; frame < ticks; ++frame) {
        const double now = frame * FRAME + 0.004; // frames and ticks out of phase
        while (next < ticks && link(next) <= now) {
            const HostTrack::Tick& t = host.ticks[static_cast<size_t>(next)];
            buffer.push_snapshot(match, next, t.ball, t.bvel, {{"a", t.player}});
            ++next;
        }
        buffer.update_client_interpolation(match, FRAME);
        const Vec2 ball = get_render_ball_pos(match, buffer);
        if (shown_once && frame > 60) {
            run.worst_error =
                std::max(run.worst_error, ball.distance_to(host.ball_at(buffer.render_tick())));
            const Vec2 moved = ball - last_ball;
            if (moved.length() > DRAWN_BALL_JUMP)
                run.worst_step =
                    std::max(run.worst_step, (moved - buffer.render_ball_vel() * FRAME).length());
        }
        last_ball = ball;
        shown_once = true;
    }
    run.counters = buffer.take_smoothness();
    run.final_delay = buffer.interp_delay();
    return run;
}

TEST(AdaptiveSmoothingTest, ArrivalPatterns) {
    struct Case {
        const char* name;
        Link link;
        Smoothing smoothing;
        int max_held;                // frames of 1800 standing still
        double min_delay, max_delay; // at the end, ticks
        int max_resyncs;
    } cases[] = {
        // A clean link: the delay stays where the plain picture has it, nothing runs dry.
        {"steady 60/s", steady(), Smoothing::ADAPTIVE, 0, 3.0, 3.0, 0},
        {"steady 60/s, plain", steady(), Smoothing::PLAIN, 0, 3.0, 3.0, 0},
        // 200 ms stalls every two seconds: the delay at its largest and the guess cover them.
        {"200 ms stalls", stalling(2.0, 0.2), Smoothing::ADAPTIVE, 20, ADAPTIVE_DELAY_MAX,
         ADAPTIVE_DELAY_MAX, 0},
        {"200 ms stalls, plain", stalling(2.0, 0.2), Smoothing::PLAIN, 1800, 3.0, 3.0, 30},
        // What a fast retransmit does to a 60 ms round trip: 100 ms stalls every second and a
        // half. The delay grows to its largest and the guess bridges the rest.
        {"100 ms stalls", stalling(1.5, 0.1), Smoothing::ADAPTIVE, 5, ADAPTIVE_DELAY_MAX,
         ADAPTIVE_DELAY_MAX, 0},
        // Stalls longer than delay and guess together: held a while, then caught up without a
        // jump.
        {"450 ms stalls", stalling(3.0, 0.45), Smoothing::ADAPTIVE, 200, ADAPTIVE_DELAY_MAX,
         ADAPTIVE_DELAY_MAX, 0},
        // Stalls for ten seconds, then a clean link: the delay sinks back to the start.
        {"recovering link", stalling(2.0, 0.2, 10.0), Smoothing::ADAPTIVE, 60, 3.0, 3.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LinkRun run = play(c.link, 30.0, c.smoothing);
        EXPECT_LE(run.counters.held_frames, c.max_held) << run.counters.dry_frames << " dry";
        EXPECT_GE(run.final_delay, c.min_delay);
        EXPECT_LE(run.final_delay, c.max_delay);
        EXPECT_LE(run.counters.resync_jumps, c.max_resyncs);
        if (c.smoothing == Smoothing::ADAPTIVE) {
            // No frame jumps, and the ball is where the host had it at the shown tick, up to
            // what a guess across a kick can miss.
            EXPECT_EQ(run.counters.ball_jumps, 0);
            EXPECT_LT(run.worst_step, DRAWN_BALL_JUMP);
            EXPECT_LT(run.worst_error, 60.0);
        }
    }
    // The stalls show in the figures of either mode.
    const LinkRun plain = play(stalling(2.0, 0.2), 30.0, Smoothing::PLAIN);
    EXPECT_GE(plain.counters.longest_gap_s, 0.2);
    EXPECT_EQ(plain.counters.stalls, 14); // one every two seconds, the first one at 1.8 s
    EXPECT_GT(plain.counters.dry_frames, 100);
    EXPECT_GE(plain.counters.idle_holds, 14);
}

// A countdown after a goal: the host holds its tick for three seconds and sends only full
// states. Play resumes from the held picture, and what the delay learnt of the link stays.
TEST(AdaptiveSmoothingTest, TheLinksLatenessOutlivesACountdown) {
    Match match(LocalIdentity{"me", false, "", ""});
    SnapshotBuffer buffer;
    const Link link = stalling(2.0, 0.2);
    int next = 1;
    for (int frame = 0; frame < 6 * 60; ++frame) { // six seconds of play with stalls
        while (link(next) <= frame * FRAME) {
            buffer.push_snapshot(match, next, {}, {}, {});
            ++next;
        }
        buffer.update_client_interpolation(match, FRAME);
    }
    const double learnt = buffer.interp_delay();
    ASSERT_DOUBLE_EQ(learnt, ADAPTIVE_DELAY_MAX);
    // The countdown: states of the held tick, the ball on the centre spot from the first.
    const Vec2 spot = match.field.center();
    for (int frame = 0; frame < 3 * 60; ++frame) {
        if (frame % 6 == 0)
            buffer.push_snapshot(match, next - 1, spot, {}, {});
        buffer.update_client_interpolation(match, FRAME);
        // A full state that moved the ball without a tick: nothing is guessed past it.
        EXPECT_LE(buffer.render_tick(), static_cast<double>(next - 1));
    }
    EXPECT_DOUBLE_EQ(buffer.render_tick(), static_cast<double>(next - 1)) << "the held picture";
    buffer.take_smoothness();
    for (int frame = 0; frame < 60; ++frame) { // play again, on a steady stretch
        buffer.push_snapshot(match, next++, spot, {}, {});
        buffer.update_client_interpolation(match, FRAME);
    }
    EXPECT_GT(buffer.interp_delay(), INTERP_DELAY_TICKS + 1.0) << "sinking, not started over";
    EXPECT_EQ(buffer.smoothness().resync_jumps, 0);
    EXPECT_EQ(buffer.smoothness().dry_frames, 0);
    EXPECT_NEAR(buffer.smoothness().longest_gap_s, FRAME, 1e-9) << "the countdown is no gap";
}

class ExtrapolationTest : public ::testing::Test {
  protected:
    ExtrapolationTest() : match(LocalIdentity{"me", false, "", ""}) {
        match.players.insert("a", PlayerRecord{});
    }
    // Ticks first..last of a ball rolling from x = 0 at 600 px/s under friction and a player
    // walking 2 px a tick; `kick_at` turns the ball back.
    void push_ticks(int first, int last, int kick_at = -1) {
        for (int t = first; t <= last; ++t) {
            const Vec2 ball = ball_at(t, kick_at);
            const Vec2 next = ball_at(t + 1, kick_at);
            buffer.push_snapshot(match, t, ball, (next - ball) * TICK_RATE, {{"a", {2.0 * t, 0}}});
        }
    }
    static Vec2 ball_at(int tick, int kick_at) {
        Vec2 pos, vel{600, 0};
        for (int t = 1; t <= tick; ++t) {
            if (t == kick_at)
                vel = {-300, 0};
            pos += vel * TICK_DT;
            vel *= BALL_FRICTION;
        }
        return pos;
    }

    Match match;
    SnapshotBuffer buffer;
};

TEST_F(ExtrapolationTest, ADryBufferGuessesForABoundedTimeAlongTheMotion) {
    push_ticks(1, 14);
    buffer.update_client_interpolation(match, 0.0);
    for (int i = 0; i < 60; ++i)
        buffer.update_client_interpolation(match, FRAME);
    // Past the newest by the bound and no further; the ball where friction takes it, the
    // player along its steps.
    EXPECT_DOUBLE_EQ(buffer.render_tick(), 14.0 + EXTRAPOLATE_MAX_TICKS);
    const int bound = 14 + static_cast<int>(EXTRAPOLATE_MAX_TICKS);
    EXPECT_NEAR(buffer.render_ball_pos().x, ball_at(bound, -1).x, 0.01);
    EXPECT_NEAR(buffer.shown_players().at("a").x, 2.0 * bound, 1e-9);
    const SmoothnessCounters& c = buffer.smoothness();
    EXPECT_GT(c.dry_frames, 50);
    EXPECT_GT(c.held_frames, 40);
    EXPECT_EQ(c.idle_holds, 1);
}

TEST_F(ExtrapolationTest, TheGuessIsCorrectedWithoutAJump) {
    push_ticks(1, 14, 16); // the host turns the ball back at tick 16, unseen
    buffer.update_client_interpolation(match, 0.0);
    for (int i = 0; i < 20; ++i)
        buffer.update_client_interpolation(match, FRAME);
    const Vec2 guessed = buffer.render_ball_pos();
    push_ticks(15, 35, 16); // the stall ends: the truth arrives in a burst, then steadily
    Vec2 last = guessed;
    double worst = 0.0;
    for (int i = 0; i < 60; ++i) {
        push_ticks(36 + i, 36 + i, 16);
        buffer.update_client_interpolation(match, FRAME);
        const Vec2 moved = buffer.render_ball_pos() - last;
        worst = std::max(worst, (moved - buffer.render_ball_vel() * FRAME).length());
        last = buffer.render_ball_pos();
    }
    EXPECT_LT(worst, DRAWN_BALL_JUMP);
    EXPECT_GT(guessed.distance_to(ball_at(22, 16)), 20.0) << "the guess was wrong";
    EXPECT_EQ(buffer.smoothness().ball_jumps, 0);
    // A second later the correction has faded: the picture is the host's, interpolated.
    const double tick = buffer.render_tick();
    ASSERT_LE(tick, 95.0);
    const auto i = static_cast<int>(tick);
    EXPECT_NEAR(buffer.render_ball_pos().x,
                Vec2::lerp(ball_at(i, 16), ball_at(i + 1, 16), tick - i).x, 0.5);
}

// The host stops ticking (a countdown begins) and its full state moves everybody to the
// line-up: a frame later the picture stops at the newest tick instead of guessing past it.
TEST_F(ExtrapolationTest, NoGuessPastAFullStateThatRefreshedTheNewestTick) {
    push_ticks(1, 14);
    buffer.update_client_interpolation(match, 0.0);
    for (int t = 15; t <= 30; ++t) {
        push_ticks(t, t);
        buffer.update_client_interpolation(match, FRAME);
    }
    buffer.update_client_interpolation(match, FRAME);
    buffer.push_snapshot(match, 30, {500, 300}, {}, {{"a", {100, 100}}});
    for (int i = 0; i < 12; ++i) {
        buffer.update_client_interpolation(match, FRAME);
        EXPECT_LE(buffer.render_tick(), 30.0) << i;
    }
    EXPECT_EQ(buffer.smoothness().held_frames, buffer.smoothness().dry_frames);
}

// The host's routine full state of a tick repeats the tick's snapshot. A loaded client reads
// it a long frame later, or a stall brings it in with the ticks after it: the host never
// stopped ticking, so the picture goes on guessing and never starts over from the tick.
TEST_F(ExtrapolationTest, ALateRoutineFullStateIsNoHold) {
    struct Case {
        const char* name;
        double late_frame;   // seconds, the frame after the tick's snapshot
        bool with_the_burst; // the state comes with the next ticks, else after the late frame
    } cases[] = {
        {"read a long frame later", 0.1, false},
        {"held back with the next ticks", FRAME, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        buffer = SnapshotBuffer{};
        push_ticks(1, 14);
        buffer.update_client_interpolation(match, 0.0);
        for (int t = 15; t <= 30; ++t) {
            push_ticks(t, t);
            buffer.update_client_interpolation(match, FRAME);
        }
        const auto full_state = [&] {
            const Vec2 ball = ball_at(30, -1);
            buffer.push_snapshot(match, 30, ball, (ball_at(31, -1) - ball) * TICK_RATE,
                                 {{"a", {60.0, 0}}});
        };
        double last_tick = buffer.render_tick();
        Vec2 last_ball = buffer.render_ball_pos();
        double worst = 0.0, since = 0.0; // seconds since tick 30 came
        const auto frame = [&](double delta) {
            buffer.update_client_interpolation(match, delta);
            since += delta;
            EXPECT_GE(buffer.render_tick(), last_tick) << "the picture went back in time";
            const Vec2 moved = buffer.render_ball_pos() - last_ball;
            worst = std::max(worst, (moved - buffer.render_ball_vel() * delta).length());
            last_tick = buffer.render_tick();
            last_ball = buffer.render_ball_pos();
        };
        frame(c.late_frame);
        if (!c.with_the_burst)
            full_state();
        while (since < 0.25) // the stall
            frame(FRAME);
        if (c.with_the_burst)
            full_state();
        push_ticks(31, 45);
        for (int t = 46; t < 106; ++t) {
            frame(FRAME);
            push_ticks(t, t);
        }
        EXPECT_LT(worst, DRAWN_BALL_JUMP);
        EXPECT_EQ(buffer.smoothness().ball_jumps, 0);
        EXPECT_GT(buffer.smoothness().dry_frames, 5) << "the stall was guessed";
    }
}

// A countdown's full state puts the ball on the centre spot while the picture guesses past
// the held tick: the ball is shown there at once, not slid across.
TEST_F(ExtrapolationTest, ABallTheHostMovedWithoutATickIsShownWhereItIs) {
    push_ticks(1, 14);
    buffer.update_client_interpolation(match, 0.0);
    for (int i = 0; i < 20; ++i)
        buffer.update_client_interpolation(match, FRAME);
    ASSERT_GT(buffer.render_tick(), 14.0);
    const Vec2 spot = buffer.render_ball_pos() + Vec2{0, 120}; // within a slide's reach
    buffer.push_snapshot(match, 14, spot, {}, {{"a", {28.0, 0}}});
    buffer.update_client_interpolation(match, FRAME);
    EXPECT_EQ(buffer.render_ball_pos(), spot);
    EXPECT_DOUBLE_EQ(buffer.render_tick(), 14.0);
    EXPECT_EQ(buffer.smoothness().ball_jumps, 0) << "a reset, not a fault";
}

// A starved client's long frame passes over the host's kick: the drawn ball turns within one
// frame, which its velocity does not explain, yet it is no jump.
TEST_F(ExtrapolationTest, ALongFrameOverAKickIsNoBallJump) {
    push_ticks(1, 14, 24);
    buffer.update_client_interpolation(match, 0.0);
    for (int t = 15; t <= 22; ++t) {
        push_ticks(t, t, 24);
        buffer.update_client_interpolation(match, FRAME);
    }
    push_ticks(23, 36, 24);
    const Vec2 before = buffer.render_ball_pos();
    buffer.update_client_interpolation(match, 0.25);
    const Vec2 moved = buffer.render_ball_pos() - before;
    ASSERT_GT((moved - buffer.render_ball_vel() * 0.25).length(), DRAWN_BALL_JUMP);
    EXPECT_EQ(buffer.smoothness().ball_jumps, 0);
}

TEST_F(ExtrapolationTest, SnapshotsOutsideTheWindow) {
    push_ticks(1, 14);
    buffer.update_client_interpolation(match, 0.0);
    for (int i = 0; i < 30; ++i)
        buffer.update_client_interpolation(match, FRAME);
    ASSERT_DOUBLE_EQ(buffer.render_tick(), 14.0 + EXTRAPOLATE_MAX_TICKS);

    // Older than the newest: dropped, nothing changes.
    const Vec2 shown = buffer.render_ball_pos();
    buffer.push_snapshot(match, 9, {999, 999}, {}, {});
    EXPECT_EQ(buffer.newest_tick(), 14);
    EXPECT_EQ(buffer.entries().size(), 14u);
    buffer.update_client_interpolation(match, 0.0);
    EXPECT_EQ(buffer.render_ball_pos(), shown);

    // Newer, but still behind the guessed render tick: the guess goes on from it.
    push_ticks(15, 16);
    buffer.update_client_interpolation(match, FRAME);
    EXPECT_GT(buffer.render_tick(), 16.0);
    EXPECT_LT(buffer.render_ball_pos().distance_to(shown), DRAWN_BALL_JUMP + 10.0);

    // A burst far beyond the window after a long stall: the buffer keeps its newest forty,
    // and the render tick jumps forward once to the delay behind the newest.
    push_ticks(17, 200);
    EXPECT_EQ(buffer.entries().size(), SNAP_BUFFER_MAX);
    buffer.update_client_interpolation(match, FRAME);
    EXPECT_NEAR(buffer.render_tick(), 200.0 - buffer.interp_delay(), 1e-9);
    EXPECT_EQ(buffer.smoothness().resync_jumps, 1);
}

} // namespace
} // namespace kw
