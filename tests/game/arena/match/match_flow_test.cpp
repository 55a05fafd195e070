/*
 * Steps a host's match through its whole course: kickoff countdown, play, goal celebration, goal
 * countdown, pause, end and stop. Tests set the match's public state, feed it frames of chosen
 * length and compare the state with the events the recorder received. Frame time feeds separate
 * timers and accumulators for the clock, the ticks and the full states, and the tests pin which of
 * them run in each phase. The rule tests at the end check the message, clock and settings
 * functions with plain values.
 */
#include "game/arena/match/match.h"
#include "recording_events.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace kw {
namespace {

using test::make_host_match;
using test::RecordingEvents;

// A host on the home side and one remote player away, on "mini".
class MatchFlow : public ::testing::Test {
  protected:
    // Declared before the match, which is given its address on construction.
    RecordingEvents events;
    Match match = make_host_match(&events);

    // Team changes raise events of their own, so the record is emptied before a test begins.
    void SetUp() override {
        match.add_player("host");
        match.add_player("peer");
        match.host_apply_team_assign("host", HOME_TEAM_ID);
        match.host_apply_team_assign("peer", AWAY_TEAM_ID);
        events.clear();
    }
    // Started, with the kickoff countdown already over.
    void start_running() {
        // Spends the whole countdown in one step without running a tick, so sim_tick is the same
        // before and after.
        match.start_match();
        match.update_countdown(KICKOFF_DURATION);
        ASSERT_FALSE(match.flow.countdown_active);
        events.clear();
    }
    void frames(int n, double dt = TICK_DT, LocalInput input = {}) {
        for (int i = 0; i < n; ++i)
            match.update(dt, input);
    }
    // A ball one tick from crossing the left goal line at full width.
    void ball_into_left_goal() {
        // One tick of 1/60 s at 300 units a second moves the ball about 5, from 241 to about 236.
        // The goal line is at 250, and 450 is the middle of the goal mouth.
        match.ball.pos = {241, 450};
        match.ball.vel = {-300, 0};
    }
};

TEST_F(MatchFlow, SlowFrameRunsFiveTicksAndDropsTheRest) {
    start_running();
    const long long tick = match.sim_tick;
    // 0.2 s would be twelve ticks. Five run and the other seven are thrown away, leaving the
    // accumulator empty, so a slow frame cannot pile up work for the next ones.
    match.host_frame(0.2, {});
    EXPECT_EQ(match.sim_tick, tick + 5);
    EXPECT_EQ(events.count("tick_simulated"), 5);
    EXPECT_DOUBLE_EQ(match.stepping.sim_accum, 0.0);
    EXPECT_DOUBLE_EQ(match.stepping.tick_alpha, 0.0);

    // Two and a half ticks: two run, making seven in all, and the half left over becomes the
    // alpha.
    match.host_frame(2.5 * TICK_DT, {});
    EXPECT_EQ(match.sim_tick, tick + 7);
    EXPECT_NEAR(match.stepping.tick_alpha, 0.5, 1e-9);
}

TEST_F(MatchFlow, FullStateEveryTenthOfASecondCarriesTheRemainder) {
    // Stopped: full states still go out, ticks do not.
    match.host_frame(0.35, {});
    // 0.35 s spans three periods but reports one full state and keeps 0.05 s. Adding 0.04 gives
    // 0.09, still too little; adding 0.02 more gives 0.11 and the second report.
    EXPECT_EQ(events.count("full_state_due"), 1);
    EXPECT_EQ(events.count("tick_simulated"), 0);
    EXPECT_NEAR(match.stepping.full_state_accum, 0.05, 1e-9);
    match.host_frame(0.04, {});
    EXPECT_EQ(events.count("full_state_due"), 1);
    match.host_frame(0.02, {});
    EXPECT_EQ(events.count("full_state_due"), 2);
}

TEST_F(MatchFlow, SnapshotFollowsTheTickItShows) {
    struct TickProbe : RecordingEvents {
        Match* match = nullptr;
        std::vector<long long> ticks;
        // Reads the counter inside the callback, so the test fails if the event is raised before
        // the tick has been counted.
        void tick_simulated() override { ticks.push_back(match->sim_tick); }
    } probe;
    probe.match = &match;
    start_running();
    // Swapped in after the start, so the probe hears this frame alone.
    match.set_events(&probe);
    const long long tick = match.sim_tick;
    // The tiny extra keeps rounding from leaving the accumulator just short of the third tick.
    match.host_frame(3 * TICK_DT + 1e-9, {});
    EXPECT_EQ(probe.ticks, (std::vector<long long>{tick + 1, tick + 2, tick + 3}));
}

TEST_F(MatchFlow, OwnPlayerMovesWithTheInputOfTheSameFrame) {
    start_running();
    const Vec2 before = match.players.find("host")->pos;
    match.host_frame(TICK_DT, {{0, 1}, false, 0});
    // One tick at 140 units a second, about 2.33 units. Input applied a frame late would leave the
    // player where it was.
    EXPECT_NEAR(match.players.find("host")->pos.y, before.y + 140.0 / 60.0, 1e-9);
    EXPECT_EQ(match.players.find("host")->facing, Vec2(0, 1));
}

TEST_F(MatchFlow, StartAndStop) {
    // A score left over from before, to show that starting clears it.
    match.score = {2, 1};
    match.on_start_stop_requested();
    EXPECT_FALSE(match.flow.stopped);
    EXPECT_EQ(match.score, Score{});
    EXPECT_TRUE(match.flow.countdown_active);
    EXPECT_EQ(match.flow.countdown_type, CountdownType::KICKOFF);
    EXPECT_EQ(match.countdown_number(), 5);
    EXPECT_EQ(match.ball.pos, match.field.center());
    EXPECT_TRUE(match.ball.hard_snap);
    // The order is part of the check: the ball is reset and the countdown is on before the full
    // state is asked for, so that state already shows the kickoff.
    EXPECT_EQ(events.calls, (std::vector<std::string>{"match_started", "ball_reset",
                                                      "countdown_changed:on", "full_state_due"}));
    EXPECT_FALSE(match.message().shown());

    match.update_countdown(KICKOFF_DURATION);
    PlayerRecord& peer = *match.players.find("peer");
    // From here on the test puts the match into celebration, end and pause at once, with a score,
    // a running clock and a held kick, so that each thing the stop must clear is really set.
    peer.kick_armed = peer.kick_pressed = true;
    peer.input = {1, 0};
    match.score = {1, 1};
    match.flow.time = 30;
    match.start_goal_celebration(AWAY_TEAM_ID);
    match.end_match();
    match.on_pause_toggled(true);
    events.clear();
    match.on_start_stop_requested();
    EXPECT_TRUE(match.flow.stopped);
    EXPECT_EQ(match.score, Score{});
    EXPECT_DOUBLE_EQ(match.flow.time, 0);
    EXPECT_FALSE(match.flow.paused || match.flow.ended || match.flow.celebration_active);
    EXPECT_DOUBLE_EQ(match.flow.end_timer, 0);
    EXPECT_DOUBLE_EQ(match.flow.celebration_timer, 0);
    EXPECT_EQ(match.flow.scoring_team, "");
    EXPECT_FALSE(peer.kick_armed);
    EXPECT_FALSE(peer.kick_pressed);
    EXPECT_EQ(peer.input, Vec2());
    EXPECT_EQ(peer.pos.x, match.spawn_pos_for(AWAY_TEAM_ID, "peer").x);
    // The full state comes last here too, after everything has been cleared.
    EXPECT_EQ(events.calls,
              (std::vector<std::string>{"ball_reset", "match_stopped", "full_state_due"}));
    EXPECT_FALSE(match.message().shown());
}

TEST_F(MatchFlow, ClientIgnoresStartStopAndPause) {
    // The role is read at the time of the call, so the same match can be turned into a client and
    // back.
    match.identity.is_host = false;
    match.on_start_stop_requested();
    match.on_pause_toggled(true);
    EXPECT_TRUE(match.flow.stopped);
    EXPECT_FALSE(match.flow.paused);
    // A client counts the end timer down but waits for the host to stop.
    match.flow.stopped = false;
    match.end_match();
    // Seven seconds outlast the five-second end timer. It goes below zero on a client, where a
    // host would have stopped the match.
    frames(7, 1.0);
    EXPECT_FALSE(match.flow.stopped);
    EXPECT_LT(match.flow.end_timer, 0.0);
    EXPECT_EQ(events.count("full_state_due"), 0);

    match.flow.stopped = true;
    match.identity.is_host = true;
    events.clear();
    match.on_pause_toggled(true); // stopped: ignored on the host too
    EXPECT_FALSE(match.flow.paused);
    EXPECT_TRUE(events.calls.empty());
}

TEST_F(MatchFlow, GoalCelebrationThenGoalCountdownInTheSameFrame) {
    start_running();
    ball_into_left_goal();
    frames(1);
    // The left goal is the home side's, so a ball in it is a point for away.
    EXPECT_EQ(match.score, (Score{0, 1}));
    EXPECT_TRUE(match.flow.celebration_active);
    EXPECT_EQ(match.flow.scoring_team, AWAY_TEAM_ID);
    EXPECT_EQ(events.count("goal_scored:" + std::string(AWAY_TEAM_ID)), 1);
    EXPECT_EQ(match.message(),
              (MatchMessage{"GOAL", match.teams.get_team_primary_color(AWAY_TEAM_ID)}));

    // Play goes on during the celebration, but the clock does not and goals do not count.
    const double clock = match.flow.time;
    const long long tick = match.sim_tick;
    // A ball in the right goal, which would be a home goal if goals counted now.
    match.ball.pos = {1101, 450};
    match.ball.vel = {300, 0};
    match.update(1.0, {});
    match.update(1.0, {});
    EXPECT_EQ(match.score, (Score{0, 1}));
    EXPECT_DOUBLE_EQ(match.flow.time, clock);
    // Each one-second frame is cut to five ticks, so two frames make ten.
    EXPECT_EQ(match.sim_tick, tick + 10);

    match.update(1.25, {});
    EXPECT_FALSE(match.flow.celebration_active);
    EXPECT_TRUE(match.flow.countdown_active);
    EXPECT_EQ(match.flow.countdown_type, CountdownType::GOAL);
    // The countdown begins in the frame that ends the celebration and is charged with that frame's
    // whole 1.25 s, not just the part left after the celebration ran out.
    EXPECT_NEAR(match.flow.countdown_time, GOAL_COUNTDOWN_DURATION - 1.25, 1e-9);
    EXPECT_EQ(match.countdown_number(), 2);
    EXPECT_EQ(match.ball.pos, match.field.center());
    EXPECT_EQ(match.ball.vel, Vec2());
    EXPECT_EQ(events.count("celebration_ended"), 1);
    EXPECT_FALSE(match.message().shown());
}

TEST_F(MatchFlow, CountdownFreezesPlayButCountsKickPresses) {
    match.start_match();
    PlayerRecord& own = *match.players.find("host");
    const Vec2 spot = own.pos;
    // Given a speed to show that the freeze sets it to zero instead of merely not moving the ball.
    match.ball.vel = {50, 0};
    events.clear();
    // Direction and kick are treated differently: the movement is dropped, but the press is
    // registered and arms the kick.
    match.update(0.5, {{1, 0}, true, 1});
    EXPECT_EQ(own.pos, spot);
    EXPECT_EQ(own.input, Vec2());
    EXPECT_TRUE(own.kick_pressed);
    EXPECT_TRUE(own.kick_armed);
    EXPECT_EQ(match.ball.vel, Vec2());
    EXPECT_EQ(events.count("tick_simulated"), 0);
    EXPECT_EQ(events.count("full_state_due"), 1);
    // No tick ran, so the alpha is set to 1 rather than to a leftover fraction.
    EXPECT_DOUBLE_EQ(match.stepping.tick_alpha, 1.0);
    EXPECT_DOUBLE_EQ(match.flow.time, 0.0);
    EXPECT_TRUE(match.gameplay_frozen());
}

TEST_F(MatchFlow, GoalReachingTheLimitEndsTheMatchAtOnce) {
    start_running();
    // One goal short of the limit, so the next goal takes the end path: no celebration and no
    // goal_scored event.
    match.score = {0, DEFAULT_GOAL_LIMIT - 1};
    ball_into_left_goal();
    frames(1);
    EXPECT_EQ(match.score.away, DEFAULT_GOAL_LIMIT);
    EXPECT_TRUE(match.flow.ended);
    EXPECT_FALSE(match.flow.celebration_active);
    EXPECT_EQ(events.count("goal_scored:" + std::string(AWAY_TEAM_ID)), 0);
    EXPECT_EQ(events.count("match_ended"), 1);
    // The local player is on the home side, which lost.
    EXPECT_EQ(match.message(), (MatchMessage{"DEFEAT", DEFEAT_COLOR}));
    EXPECT_LT(match.ball.pos.x, match.field.left); // no reset: the ball stays in the net

    // Five seconds of play without goals, then the match stops.
    match.ball.pos = {1101, 450};
    match.ball.vel = {300, 0};
    // 290 frames are about 4.83 s, just inside the five seconds. The next 11 bring it to 301
    // frames, about 5.02 s, and the match stops and clears its score.
    frames(290);
    EXPECT_FALSE(match.flow.stopped);
    EXPECT_EQ(match.score.home, 0);
    frames(11);
    EXPECT_TRUE(match.flow.stopped);
    EXPECT_FALSE(match.flow.ended);
    EXPECT_EQ(match.score, Score{});
}

TEST_F(MatchFlow, TimeLimitEndsTheMatchBeforeThatFramesTicks) {
    start_running();
    // Half a tick remains, so this frame's clock step passes the limit. The match has ended before
    // its tick carries the ball over the line, and the score stays 0:0.
    match.flow.time = match.settings.time_limit - 0.5 * TICK_DT;
    ball_into_left_goal();
    frames(1);
    EXPECT_TRUE(match.flow.ended);
    EXPECT_EQ(match.score, Score{});
    EXPECT_LT(match.ball.pos.x, match.field.left - 10); // crossed, yet no goal
    EXPECT_EQ(events.count("match_ended"), 1);
    EXPECT_EQ(match.message(), (MatchMessage{"DRAW", Color::white()}));
    EXPECT_EQ(match.time_text(), "00:00");
}

TEST_F(MatchFlow, PauseHoldsTheClockAndTheEndTimerButNotTheCountdown) {
    match.start_match();
    match.on_pause_toggled(true);
    EXPECT_EQ(events.count("pause_changed:on"), 1);
    EXPECT_EQ(match.message(), (MatchMessage{PAUSED_TEXT, Color::white()}));
    events.clear();
    // Six seconds use up the kickoff countdown in spite of the pause, while the clock and the
    // ticks stand still. Full states go on, so clients still hear from the host.
    frames(6, 1.0);
    EXPECT_FALSE(match.flow.countdown_active);
    EXPECT_DOUBLE_EQ(match.flow.time, 0.0);
    EXPECT_EQ(events.count("tick_simulated"), 0);
    EXPECT_GT(events.count("full_state_due"), 0);

    match.on_pause_toggled(false);
    EXPECT_EQ(events.count("pause_changed:off"), 1);
    EXPECT_FALSE(match.message().shown());
    const long long tick = match.sim_tick;
    frames(1);
    // Paused time is not made up: the first frame after resuming runs a single tick.
    EXPECT_EQ(match.sim_tick, tick + 1);
    EXPECT_NEAR(match.flow.time, TICK_DT, 1e-12);

    // Paused while running: the ball keeps its velocity and nothing moves.
    match.ball.vel = {100, 0};
    const Vec2 ball = match.ball.pos;
    match.on_pause_toggled(true);
    frames(10);
    EXPECT_EQ(match.ball.pos, ball);
    EXPECT_EQ(match.ball.vel, Vec2(100, 0));
    match.on_pause_toggled(false);

    // Paused during the end: the end timer waits.
    match.end_match();
    frames(3, 1.0);
    match.on_pause_toggled(true);
    frames(10, 1.0);
    EXPECT_FALSE(match.flow.stopped);
    // Three of the five seconds ran before the pause, and ten paused seconds took nothing more.
    EXPECT_NEAR(match.flow.end_timer, 2.0, 1e-9);
    match.on_pause_toggled(false);
    // 1.98 s leave the last two seconds not quite used up; the 0.03 s that follow pass them.
    frames(2, 0.99);
    EXPECT_FALSE(match.flow.stopped);
    frames(1, 0.03);
    EXPECT_TRUE(match.flow.stopped);
}

// The message is chosen from the state alone, so the host shows what its clients show.
TEST_F(MatchFlow, MessageFollowsTheStateThroughPausesInTheCelebrationAndTheEnd) {
    const MatchMessage paused{PAUSED_TEXT, Color::white()};
    start_running();
    ball_into_left_goal();
    frames(1);
    match.on_pause_toggled(true);
    // The pause outranks the goal message, although the celebration is still active.
    EXPECT_EQ(match.message(), paused);
    // The celebration runs out during the pause: the pause message stays.
    frames(4, 1.0);
    EXPECT_FALSE(match.flow.celebration_active);
    EXPECT_EQ(events.count("celebration_ended"), 1);
    EXPECT_EQ(match.message(), paused);
    match.on_pause_toggled(false);
    // The goal countdown has taken over by now, and it has no message of its own.
    EXPECT_FALSE(match.message().shown());

    // Paused during the end, the end message wins; resuming keeps it.
    match.end_match();
    const MatchMessage end{"DEFEAT", DEFEAT_COLOR};
    EXPECT_EQ(match.message(), end);
    match.on_pause_toggled(true);
    EXPECT_EQ(match.message(), end);
    match.on_pause_toggled(false);
    EXPECT_EQ(match.message(), end);
}

TEST_F(MatchFlow, SimTickKeepsCountingAcrossStopAndStart) {
    start_running();
    frames(10);
    const long long tick = match.sim_tick;
    EXPECT_GE(tick, 10);
    // Stopping clears the score and clock but not the tick counter, which neither runs while
    // stopped nor starts again from zero at the next match.
    match.stop_match();
    frames(10);
    EXPECT_EQ(match.sim_tick, tick);
    start_running();
    frames(3);
    EXPECT_EQ(match.sim_tick, tick + 3);
}

TEST(MatchRules, EndMessageTable) {
    TeamCatalogue teams;
    // Short names in mixed and lower case, because the spectator message must put them in
    // capitals: "emb" becomes "EMB WINS".
    ASSERT_TRUE(teams.load_from_text(R"([
        {"id": "gb0hZ6", "short_name": "Lan", "colors": ["#0000ff"]},
        {"id": "ugl8et", "short_name": "emb", "colors": ["#ff0000"]}])"));
    const Color home{0, 0, 1}, away{1, 0, 0};
    struct Case {
        std::string_view team;
        Score score;
        MatchMessage expected;
    } cases[] = {
        {HOME_TEAM_ID, {3, 1}, {"VICTORY", home}},
        {AWAY_TEAM_ID, {1, 3}, {"VICTORY", away}},
        {HOME_TEAM_ID, {1, 3}, {"DEFEAT", DEFEAT_COLOR}},
        {AWAY_TEAM_ID, {2, 2}, {"DRAW", Color::white()}},
        {"", {3, 1}, {"LAN WINS", home}},
        {"", {0, 1}, {"EMB WINS", away}},
        {"", {0, 0}, {"DRAW", Color::white()}},
        {"someteam", {4, 0}, {"LAN WINS", home}}, // neither side: sees it as a spectator
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "'" << c.team << "' " << c.score.home << ":" << c.score.away);
        EXPECT_EQ(end_message_for(c.team, c.score, teams), c.expected);
    }
}

TEST(MatchRules, CountdownNumberAndClockText) {
    // The countdown rounds up, so 4.99 still shows 5 and 0 is not shown while time is left.
    const std::pair<double, int> numbers[] = {{5.0, 5}, {4.99, 5}, {4.0, 4}, {0.01, 1}};
    for (auto [time, shown] : numbers)
        EXPECT_EQ(countdown_number(time), shown) << time;
    EXPECT_EQ(time_left_text(240, 0), "04:00");
    // The clock rounds down, the opposite way: 239.5 s left show as 03:59, and the last fraction
    // of a second as 00:00. Time beyond the limit stays at 00:00 and does not go negative.
    EXPECT_EQ(time_left_text(240, 0.5), "03:59");
    EXPECT_EQ(time_left_text(240, 239.6), "00:00") << "0.4 s left";
    EXPECT_EQ(time_left_text(240, 240), "00:00");
    EXPECT_EQ(time_left_text(240, 300), "00:00");
    EXPECT_EQ(time_left_text(720, 5), "11:55");
}

TEST(RoomSettings, FallbacksFromRoomMetadata) {
    // Each field falls back by itself: a missing value, a wrong type, an unknown size or a number
    // that is not positive gives the default. Numbers in quotes are not converted. The goal limit
    // is cut to a whole number before it is tested, so 7.9 gives 7, but 0.5 becomes 0 and so the
    // default 5. Too large a limit is held at 2147483647 instead of overflowing, while the time
    // limit keeps its fraction.
    struct Case {
        const char* metadata;
        RoomSettings expected;
    } cases[] = {
        {R"({})", {"mini", 240.0, 5}},
        {R"({"field_size": "large", "time_limit": 360, "goal_limit": 8})", {"large", 360.0, 8}},
        {R"({"field_size": "huge", "time_limit": 0, "goal_limit": -2})", {"mini", 240.0, 5}},
        {R"({"field_size": 3, "time_limit": "600", "goal_limit": "7"})", {"mini", 240.0, 5}},
        {R"({"time_limit": 90.5, "goal_limit": 7.9})", {"mini", 90.5, 7}},
        {R"({"goal_limit": 1e15})", {"mini", 240.0, 2147483647}},
        {R"({"goal_limit": 1e30})", {"mini", 240.0, 2147483647}},
        {R"({"goal_limit": 18446744073709551615})", {"mini", 240.0, 2147483647}},
        {R"({"goal_limit": 0.5, "time_limit": -1})", {"mini", 240.0, 5}},
        {R"([1, 2])", {"mini", 240.0, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.metadata);
        EXPECT_EQ(read_room_settings(nlohmann::json::parse(c.metadata)), c.expected);
    }

    Match match;
    match.apply_room_settings({"medium", 480.0, 3});
    // Applying the settings rebuilds the field and moves the ball to the new centre; 1330 and
    // (790, 510) belong to "medium".
    EXPECT_EQ(match.field.right, 1330);
    EXPECT_EQ(match.ball.pos, Vec2(790, 510));
    EXPECT_EQ(match.settings.goal_limit, 3);
}

} // namespace
} // namespace kw
