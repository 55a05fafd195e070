/*
 * Feeds keys, sticks and fake touch or bot sources into a LocalInputSampler and checks the
 * direction, the kick state and the messages a client sends to its host. A frame first samples the
 * devices with read_local_input and then lets send_client_input send what was sampled. The sampler
 * keeps state from call to call: whether the kick was down, its counter, the repeats still to send
 * and the time since the last send. Results therefore depend on the order of calls within a test.
 */
#include "game/arena/net/local_input.h"

#include "engine/core/input_map.h"
#include "tests/game/arena/net/recording_hooks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace kw {
namespace {

// Returns whatever the test stored in it, so it can stand for the touch controls or for a bot.
struct FakeSource : InputSource {
    Vec2 dir;
    bool kick = false;
    Vec2 direction() const override { return dir; }
    bool kick_held() const override { return kick; }
};

class LocalInputTest : public ::testing::Test {
  protected:
    // The player gets a team and the match is set running, because the sampler releases all input
    // for a spectator or a stopped match. The host id is where the input messages are addressed.
    LocalInputTest() : match(LocalIdentity{"me", false, "Me", ""}), sampler(map) {
        map.add_action("move_up", {Key::W});
        map.add_action("move_down", {Key::S});
        map.add_action("move_left", {Key::A});
        map.add_action("move_right", {Key::D});
        map.add_action("kick", {Key::Space});
        PlayerRecord own;
        own.team = std::string(HOME_TEAM_ID);
        match.players.insert("me", own);
        match.flow.stopped = false;
        hooks.host = "h";
    }

    void key(Key k, bool down = true) { map.feed(InputEvent::key_press(k, down)); }
    void stick(int pad, Vec2 v) {
        map.feed(InputEvent::pad_axis_event(pad, PadAxis::LeftX, v.x));
        map.feed(InputEvent::pad_axis_event(pad, PadAxis::LeftY, v.y));
    }
    // One client frame: sample, then send.
    void frame(double dt = 1.0 / 60.0, bool window = false) {
        // Sampling comes first, so a press goes out in the same frame it is read.
        sampler.read_local_input(match, window);
        sampler.send_client_input(dt, match, hooks);
    }
    std::vector<test::Sent> inputs() const { return hooks.sent_of("input"); }

    InputMap map;
    Match match;
    LocalInputSampler sampler;
    test::RecordingHooks hooks;
};

void expect_near(Vec2 actual, Vec2 expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-9) << what;
}

TEST_F(LocalInputTest, DirectionSourcesAndSnapping) {
    // Diagonals have unit length, so each part is the square root of 0.5, about 0.707. The y axis
    // points down, which makes "up" negative.
    const double r = std::sqrt(0.5);
    struct Case {
        std::string name;
        std::vector<Key> keys;
        std::vector<Vec2> sticks; // one pad each, in connection order
        Vec2 touch;
        Vec2 expected;
    } cases[] = {
        {"up and right", {Key::W, Key::D}, {}, {}, {r, -r}},
        {"left and right cancel", {Key::A, Key::D}, {}, {}, {0, 0}},
        {"stick inside the dead zone leaves it to the keys", {Key::S}, {{0.17, 0}}, {}, {0, 1}},
        {"half stick gives a full direction", {Key::A}, {{0.5, 0}}, {}, {1, 0}},
        {"first pad past the dead zone", {}, {{0.1, 0.1}, {0, -0.3}}, {}, {0, -1}},
        {"touch wins", {Key::A}, {{1, 0}}, {0, 1}, {0, 1}},
        {"snapped to 1/32 turn", {}, {{0.3, 0.05}}, {}, Vec2::from_angle(std::numbers::pi / 16)},
    };
    for (const Case& c : cases) {
        InputMap fresh;
        // The map is overwritten in place, since the sampler was built on this object. That drops
        // the keys and pads left from the previous case.
        map = fresh;
        map.add_action("move_up", {Key::W});
        map.add_action("move_down", {Key::S});
        map.add_action("move_left", {Key::A});
        map.add_action("move_right", {Key::D});
        for (Key k : c.keys)
            key(k);
        for (size_t i = 0; i < c.sticks.size(); ++i) {
            // Pads get the ids 10, 11 and so on, so an id is not a position in the list.
            // Connecting them in turn sets which stick is looked at first.
            map.feed(InputEvent::pad_connection(static_cast<int>(i) + 10, true));
            stick(static_cast<int>(i) + 10, c.sticks[i]);
        }
        FakeSource touch;
        touch.dir = c.touch;
        sampler.set_touch(&touch);
        sampler.read_local_input(match, false);
        // In the last case the stick points about 9.5 degrees off the axis. A step of 1/32 turn is
        // 11.25 degrees, so it snaps to one step, pi / 16.
        expect_near(sampler.local_input, c.expected, c.name);
        // The source lives only for this round of the loop, so the sampler must let go of its
        // pointer.
        sampler.set_touch(nullptr);
    }
}

TEST_F(LocalInputTest, BotOverrideReplacesTheDevices) {
    FakeSource touch, bot;
    touch.dir = {0, 1};
    touch.kick = false;
    bot.dir = {-1, 0};
    bot.kick = true;
    key(Key::D);
    sampler.set_touch(&touch);
    sampler.set_override(&bot);
    sampler.read_local_input(match, false);
    // Key D and the touch source both point elsewhere, so only the override can give this
    // direction.
    expect_near(sampler.local_input, {-1, 0}, "bot");
    EXPECT_TRUE(sampler.local_kick_pressed());
    EXPECT_EQ(sampler.local_kick_seq(), 1);
}

TEST_F(LocalInputTest, WindowStopAndSpectatorReleaseEverything) {
    key(Key::D);
    key(Key::Space);
    sampler.read_local_input(match, false);
    ASSERT_EQ(sampler.local_kick_seq(), 1);
    ASSERT_EQ(sampler.kick_send_frames(), KICK_EXTRA_SENDS);

    // Being released this way also cancels the repeats still waiting to be sent, but the press
    // already counted stays in the counter.
    sampler.read_local_input(match, true); // a window opens while the kick is held
    EXPECT_EQ(sampler.local_input, Vec2());
    EXPECT_FALSE(sampler.local_kick_pressed());
    EXPECT_EQ(sampler.kick_send_frames(), 0);
    EXPECT_EQ(sampler.local_kick_seq(), 1);
    sampler.read_local_input(match, false); // closed, still held: a new press
    EXPECT_EQ(sampler.local_kick_seq(), 2);

    // Space is still down in the map during the stop and the move to the spectators; neither may
    // count it as another press.
    match.flow.stopped = true;
    sampler.read_local_input(match, false);
    EXPECT_EQ(sampler.local_input, Vec2());
    EXPECT_FALSE(sampler.local_kick_pressed());
    EXPECT_EQ(sampler.local_kick_seq(), 2);

    match.flow.stopped = false;
    match.players.find("me")->team.clear();
    sampler.read_local_input(match, false);
    EXPECT_EQ(sampler.local_input, Vec2());
    EXPECT_FALSE(sampler.local_kick_pressed());
    EXPECT_EQ(sampler.kick_send_frames(), 0);
}

TEST_F(LocalInputTest, CountdownFreezesTheDirectionButCountsPresses) {
    // Unlike a stop, a countdown only zeroes the direction: the kick is still read, counted and
    // sent.
    match.flow.countdown_active = true;
    key(Key::D);
    key(Key::Space);
    frame();
    const auto sent = inputs();
    ASSERT_EQ(sent.size(), 1u);
    const Json& in = sent[0].payload;
    EXPECT_EQ(in["dir"], Json::parse("[0.0, 0.0]"));
    EXPECT_EQ(in["kick"], true);
    EXPECT_EQ(in["kick_seq"], 1);
}

TEST_F(LocalInputTest, KickCounterWrapsFrom255To0) {
    // A press counts only on the change from up to down, so each round needs one sample with the
    // key down and one with it up.
    for (int i = 0; i < 255; ++i) {
        key(Key::Space, true);
        sampler.read_local_input(match, false);
        key(Key::Space, false);
        sampler.read_local_input(match, false);
    }
    EXPECT_EQ(sampler.local_kick_seq(), 255);
    key(Key::Space, true);
    sampler.read_local_input(match, false);
    sampler.read_local_input(match, false); // held: not a new press
    EXPECT_EQ(sampler.local_kick_seq(), 0);
}

// The tap begins and ends before any frame samples it, yet must still reach the host. The press is
// counted at once and shown as held in the first four messages. The counter stays at 1 in all six,
// which marks the repeats as one press.
TEST_F(LocalInputTest, TouchTapWithinOneFrameGivesFourKickSends) {
    FakeSource touch;
    sampler.set_touch(&touch);
    match.flow.stopped = true;
    sampler.on_kick_started(match); // ignored while stopped
    EXPECT_EQ(sampler.local_kick_seq(), 0);

    match.flow.stopped = false;
    sampler.on_kick_started(match);
    sampler.on_kick_started(match); // already down: counted once
    sampler.on_kick_ended();
    for (int i = 0; i < 6; ++i)
        frame();
    const auto sent = inputs();
    ASSERT_EQ(sent.size(), 6u);
    for (size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].peer, "h");
        EXPECT_EQ(sent[i].payload["kick"], i < 4) << i;
        EXPECT_EQ(sent[i].payload["kick_seq"], 1) << i;
        EXPECT_EQ(sent[i].payload["seq"], static_cast<int>(i) + 1) << i;
    }
}

// The interval is 1/60 s, and what is left after a send is capped at one interval. A frame of 1/20
// s is worth three intervals but sends one message and carries one over.
TEST_F(LocalInputTest, SendsAtMostOneMessagePerFrameWithoutBacklog) {
    for (int i = 0; i < 5; ++i) {
        frame(1.0 / 20.0);
        EXPECT_EQ(inputs().size(), static_cast<size_t>(i) + 1);
        EXPECT_NEAR(sampler.net_accum(), 1.0 / 60.0, 1e-12);
    }
    // Faster frames: every other one sends (the first uses the interval carried over).
    hooks.clear();
    for (int i = 0; i < 10; ++i)
        frame(1.0 / 120.0);
    // In units of 1/120 s the carried time is 2. Frame 1 makes it 3, sends and leaves 1; frame 2
    // makes it 2, sends and leaves 0; then frames 4, 6, 8 and 10 send, six in all.
    EXPECT_EQ(inputs().size(), 6u);
    // A stall sends one message and keeps at most one interval, not a backlog.
    hooks.clear();
    frame(2.0);
    EXPECT_EQ(inputs().size(), 1u);
    EXPECT_NEAR(sampler.net_accum(), 1.0 / 60.0, 1e-12);
    // Clearing the hooks does not touch the sampler, so the number runs on: 5 + 6 + 1 = 12.
    EXPECT_EQ(sampler.input_seq(), 12);
}

// The client writes facing and kick into its own record while sampling and sending, with no
// message from the host. Without a direction the last facing stays, so a player who stops does not
// turn.
TEST_F(LocalInputTest, ClientSetsOwnFacingAndKickFlag) {
    key(Key::W);
    key(Key::Space);
    frame();
    const PlayerRecord& me = *match.players.find("me");
    expect_near(me.facing, {0, -1}, "facing");
    EXPECT_TRUE(me.kick_pressed);
    key(Key::W, false);
    frame();
    expect_near(me.facing, {0, -1}, "facing kept without input");
}

TEST_F(LocalInputTest, HostStopResetsTheKick) {
    key(Key::Space);
    sampler.read_local_input(match, false);
    sampler.reset_kick();
    // Space is still down in the map, but sample() reports the state the reset left: no kick,
    // counter 0 and no repeats waiting.
    const LocalInput s = sampler.sample();
    EXPECT_FALSE(s.kick_pressed);
    EXPECT_EQ(s.kick_seq, 0);
    EXPECT_EQ(sampler.kick_send_frames(), 0);
}

} // namespace
} // namespace kw
