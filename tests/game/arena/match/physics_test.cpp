/*
 * Checks the motion rules of a host match: running, dribbling, kicking, and contact with lines,
 * posts, nets and other players. The fixture ties a Match to an event log, so a test can write
 * positions and velocities straight into the match, then either advance whole ticks or call one
 * resolve step by itself to isolate a single contact rule. Results are read back from the ball and
 * player records, and sounds by counting strings in the log. The last test covers the segment and
 * circle geometry with no match at all.
 */
#include "game/arena/match/collision.h"
#include "game/arena/match/match.h"
#include "recording_events.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

using test::make_host_match;
using test::RecordingEvents;

// A host match on "mini" (field 250..1090 x 250..650, posts at y 380 and 520).
class Physics : public ::testing::Test {
  protected:
    // Declared before the match, which is built with its address, so the log exists first and is
    // destroyed last.
    RecordingEvents events;
    Match match = make_host_match(&events);

    // Joining an id that is already present changes nothing, so a loop may call this again with
    // the same id: it gets the same record back with a new position and input, while velocity,
    // facing and kick flags carry over.
    PlayerRecord& add(const std::string& id, std::string_view team, Vec2 pos, Vec2 input = {}) {
        match.add_player(id);
        match.host_apply_team_assign(id, team);
        PlayerRecord& p = *match.players.find(id);
        // Must come after the team assignment, which puts the player in a kickoff slot and would
        // overwrite this position.
        p.pos = pos;
        p.input = input;
        return p;
    }
    // Saves the positions before each step, so after a tick stepping.prev_ball holds where the
    // ball was when that tick began.
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            match.capture_prev();
            match.simulate(TICK_DT);
        }
    }
};

TEST_F(Physics, RunningIntoARestingBallHeadOn) {
    PlayerRecord& p = add("p", HOME_TEAM_ID, {600, 450}, {1, 0});
    // The gap is 25 and contact is at 24. One tick at 140 covers 2.33, so the player overlaps the
    // ball by 1.33 within the first tick and the impact is resolved there.
    match.ball.pos = {625, 450}; // just out of touch, so the player starts at full speed
    tick();
    // Impact 82.6, then the dribbling push adds 0.75 x (112 - 82.6).
    EXPECT_NEAR(match.ball.vel.x, 104.65, 1e-9);
    EXPECT_DOUBLE_EQ(match.ball.vel.y, 0.0);
    // The player loses 1.35 times the impact speed: 140 - 111.51 leaves 28.49.
    EXPECT_NEAR(p.vel.x, 140 - 82.6 * 1.35, 1e-9);
    EXPECT_NEAR(match.ball.pos.x - p.pos.x, 24.0, 1e-9);
}

TEST_F(Physics, TopLineStopsASlowBallAndBouncesAFastOne) {
    struct Case {
        double vy, after;
        // The ball rests at 258, its radius of 8 below the line at 250. An approach at 20 is
        // stopped dead, one at 30 comes back at 0.45 of its speed, 13.5, and a ball already
        // leaving at 10 keeps its velocity.
        bool hard;
    } cases[] = {{-20, 0, false}, {-30, 13.5, true}, {10, 10, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vy);
        match.ball.pos = {500, 257.5};
        match.ball.vel = {40, c.vy};
        // Cleared for each case, because the fast bounce before it leaves the flag set.
        match.ball.hard_snap = false;
        match.resolve_ball_walls();
        EXPECT_DOUBLE_EQ(match.ball.pos.y, 258);
        EXPECT_NEAR(match.ball.vel.y, c.after, 1e-12);
        EXPECT_DOUBLE_EQ(match.ball.vel.x, 40);
        EXPECT_EQ(match.ball.hard_snap, c.hard);
    }
    // The top line acts inside the goals too.
    match.ball.pos = {235, 255};
    match.ball.vel = {0, -30};
    match.resolve_ball_walls();
    EXPECT_DOUBLE_EQ(match.ball.pos.y, 258);
}

TEST_F(Physics, HardSnapDescribesOneTickOnly) {
    // At 120 a second the ball moves 2 in one tick, from 259 to past the limit of 258, so the
    // first tick ends in a bounce.
    match.ball.pos = {500, 259};
    match.ball.vel = {0, -120};
    tick();
    EXPECT_TRUE(match.ball.hard_snap);
    EXPECT_GT(match.ball.vel.y, 0);
    tick();
    EXPECT_FALSE(match.ball.hard_snap);
    // The second capture_prev ran after the bounce, so it stored the corrected position and not
    // the point beyond the line.
    EXPECT_EQ(match.stepping.prev_ball.y, 258);
}

TEST_F(Physics, WallFrictionSlowsTheBallAlongALineItIsPushedOff) {
    match.ball.pos = {500, 257};
    match.ball.vel = {100, -10};
    // Passing true turns friction on: the speed along the line is multiplied by 0.78, in the same
    // call that pushes the ball from 257 back to 258.
    match.resolve_ball_walls(true);
    EXPECT_DOUBLE_EQ(match.ball.vel.x, 78);
    match.ball.pos = {500, 300};
    match.resolve_ball_walls(true); // not on a line: untouched
    EXPECT_DOUBLE_EQ(match.ball.vel.x, 78);
}

// A ball centre at x 255 is already past the limit of 258, so it is pushed back unless its y lies
// between 380 and 520. The post heights themselves count as closed, hence 381 passes and 380 does
// not. On the right the limit is 1082.
TEST_F(Physics, GoalLinesOpenOnlyStrictlyInsideTheMouths) {
    struct Case {
        double x, y;
        bool stopped;
    } cases[] = {
        {255, 450, false}, {255, 381, false}, {255, 519, false},  {255, 380, true},
        {255, 520, true},  {255, 300, true},  {1085, 450, false}, {1085, 600, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        match.ball.pos = {c.x, c.y};
        // 670 is the middle of the field, so the ball heads for whichever goal line is nearer.
        match.ball.vel = {c.x < 670 ? -10.0 : 10.0, 0};
        match.resolve_ball_walls();
        EXPECT_EQ(match.ball.pos.x != c.x, c.stopped);
    }
}

TEST_F(Physics, BallRollsIntoTheGoalOnlyThroughTheMouth) {
    match.ball.pos = {300, 450};
    match.ball.vel = {-400, 0};
    tick(60);
    // The left goal is the one home defends, so a ball entering it scores for away.
    EXPECT_EQ(match.score.away, 1);
    EXPECT_TRUE(match.flow.celebration_active);
    EXPECT_GT(match.ball.pos.x, 220 + 10 - 1e-9); // held by the back of the net

    // A second match with no event log, shot at the same speed but at y 300, which is above the
    // mouth. The line must hold it at 258 or further right, with no score.
    Match wide = make_host_match(nullptr);
    wide.ball.pos = {300, 300};
    wide.ball.vel = {-400, 0};
    for (int i = 0; i < 60; ++i)
        wide.simulate(TICK_DT);
    EXPECT_EQ(wide.score, Score{});
    EXPECT_GE(wide.ball.pos.x, 258);
}

// Reach is measured between centres and includes the limit: 30 is contact distance 24 plus 6. A
// kick that fires uses up the armed flag, while one out of reach leaves it armed for a later tick.
TEST_F(Physics, KickReachIsThirty) {
    struct Case {
        double distance;
        bool fires;
    } cases[] = {{30.0, true}, {30.01, false}, {20.0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        events.clear();
        PlayerRecord& p = add("p", HOME_TEAM_ID, {500, 450});
        match.ball.pos = {500 + c.distance, 450};
        match.ball.vel = {};
        p.kick_armed = true;
        match.host_try_apply_kick(p);
        EXPECT_EQ(p.kick_armed, !c.fires);
        EXPECT_DOUBLE_EQ(match.ball.vel.x, c.fires ? KICK_POWER : 0.0);
        EXPECT_EQ(events.count("sound_cued:kick"), c.fires ? 1 : 0);
        // A ball inside the body is put at contact distance.
        if (c.distance < 24) {
            EXPECT_DOUBLE_EQ(match.ball.pos.x, 524);
        }
    }
}

TEST_F(Physics, KickAddsToTheBallUpToTheCap) {
    PlayerRecord& p = add("p", HOME_TEAM_ID, {500, 450});
    match.ball.pos = {528, 450};
    match.ball.vel = {500, 0};
    p.kick_armed = true;
    match.host_try_apply_kick(p);
    // 500 plus the kick's 340 would be 840, so the speed is cut to the cap.
    EXPECT_DOUBLE_EQ(match.ball.vel.x, BALL_MAX_SPD);

    // The ball is still 28 away, outside the body, so it can be kicked again without being moved.
    // The kick acts along x and the sideways 100 survives.
    match.ball.vel = {0, 100};
    p.kick_armed = true;
    match.host_try_apply_kick(p);
    EXPECT_DOUBLE_EQ(match.ball.vel.x, 340);
    EXPECT_DOUBLE_EQ(match.ball.vel.y, 100);
}

TEST_F(Physics, HeldKickFiresOnceOnArrivalAndNeedsANewPress) {
    PlayerRecord& p = add("p", HOME_TEAM_ID, {400, 450}, {1, 0});
    match.ball.pos = {480, 450};
    // The same press, number 7, is repeated every tick as a held button would be. At the held
    // speed of 112 the player needs about 27 ticks to close the 50 units between the start and
    // kick reach.
    for (int i = 0; i < 120; ++i) {
        p.kick_pressed = true;
        match.host_update_kick_state(p, true, 7);
        tick();
    }
    EXPECT_EQ(events.count("sound_cued:kick"), 1);

    // The ball is put back within reach, so the only thing preventing a second kick is that number
    // 7 has been used.
    match.ball.pos = p.pos + Vec2{26, 0};
    match.ball.vel = {};
    match.host_update_kick_state(p, true, 7);
    tick();
    EXPECT_EQ(events.count("sound_cued:kick"), 1);
    match.ball.pos = p.pos + Vec2{26, 0};
    match.ball.vel = {};
    // A higher number counts as a new press and arms the kick again.
    match.host_update_kick_state(p, true, 8);
    tick();
    EXPECT_EQ(events.count("sound_cued:kick"), 2);
}

TEST_F(Physics, ReleaseBeforeReachDropsTheKick) {
    PlayerRecord& p = add("p", HOME_TEAM_ID, {400, 450}, {1, 0});
    match.ball.pos = {480, 450};
    match.host_update_kick_state(p, true, 3);
    EXPECT_TRUE(p.kick_armed);
    match.host_update_kick_state(p, false, 3);
    EXPECT_FALSE(p.kick_armed);
    // Holding again with the same number arms nothing.
    match.host_update_kick_state(p, true, 3);
    EXPECT_FALSE(p.kick_armed);
    // Long enough for the player to come within reach of the ball, so a kick left armed would have
    // sounded.
    tick(60);
    EXPECT_EQ(events.count("sound_cued:kick"), 0);
    // A negative sequence number never arms.
    match.host_update_kick_state(p, true, -1);
    EXPECT_FALSE(p.kick_armed);
}

TEST_F(Physics, RunningSpeed) {
    struct Case {
        const char* what;
        Vec2 input;
        bool kick_held;
        // 24.2 is outside contact at 24 but still counts as touching, which slows the player to
        // 0.8 x 140 = 112 without a collision changing the result.
        double ball_dx; // ball beside the player, steering is along y
        Vec2 vel;
    } cases[] = {
        {"free", {0, 1}, false, 200, {0, 140}},
        {"kick held", {0, 1}, true, 200, {0, 112}},
        {"touching the ball", {0, 1}, false, 24.2, {0, 112}},
        {"longer than one", {0, 3}, false, 200, {0, 140}},
        {"dead zone", {0, 0.1}, false, 200, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerRecord& p = add("p", HOME_TEAM_ID, {500, 450}, c.input);
        // Set to a direction none of the inputs use, so the dead zone case can show that facing is
        // left alone when the player does not move.
        p.facing = {-1, 0};
        p.kick_pressed = c.kick_held;
        match.ball.pos = {500 + c.ball_dx, 450};
        match.ball.vel = {};
        tick();
        EXPECT_NEAR(p.vel.x, c.vel.x, 1e-9);
        EXPECT_NEAR(p.vel.y, c.vel.y, 1e-9);
        EXPECT_NEAR(p.pos.y, 450 + c.vel.y / 60, 1e-9);
        EXPECT_EQ(p.facing, c.vel.y > 0 ? Vec2(0, 1) : Vec2(-1, 0));
    }
}

TEST_F(Physics, PostSoundsOncePerTickAndOnlyForABallMovingTowardsIt) {
    // Held against the upper left post (250, 380) by a player running into it: the ball
    // meets the post on several passes of every tick.
    add("p", HOME_TEAM_ID, {286, 380}, {-1, 0});
    match.ball.pos = {262, 380};
    match.ball.vel = {-600, 0};
    for (int i = 0; i < 30; ++i) {
        const long before = events.count("sound_cued:post");
        tick();
        EXPECT_LE(events.count("sound_cued:post") - before, 1) << "tick " << i;
    }
    // Guards the loop above, which would also pass if the post never sounded.
    EXPECT_GE(events.count("sound_cued:post"), 1);

    // Touching the post but moving away from it: silent.
    match.remove_player("p");
    events.clear();
    match.ball.pos = {254, 380};
    match.ball.vel = {200, 0};
    tick();
    EXPECT_EQ(events.count("sound_cued:post"), 0);

    // A free ball struck at the post from inside the mouth sounds once and bounces away.
    match.ball.pos = {290, 386};
    match.ball.vel = {-600, 0};
    tick(20);
    EXPECT_EQ(events.count("sound_cued:post"), 1);
    EXPECT_GT(match.ball.vel.x, 0.0);
}

TEST_F(Physics, SpectatorsNeitherMoveNorKickNorCollide) {
    add("runner", HOME_TEAM_ID, {500, 450});
    match.add_player("spec");
    // Both records are looked up after the second join, so neither reference depends on the table
    // keeping records in place while it grows.
    PlayerRecord& runner = *match.players.find("runner");
    PlayerRecord& spec = *match.players.find("spec");
    spec.pos = {520, 450}; // overlapping the runner
    spec.input = {1, 0};
    spec.kick_armed = true;
    match.ball.pos = {540, 450}; // inside the spectator, outside the runner's reach
    match.host_update_kick_state(spec, true, 1);
    EXPECT_FALSE(spec.kick_armed);
    // The update call has just disarmed the spectator. Arming it again by hand tests that the
    // simulation itself refuses the kick.
    spec.kick_armed = true;
    tick(10);
    EXPECT_EQ(spec.pos, Vec2(520, 450));
    EXPECT_EQ(spec.vel, Vec2());
    EXPECT_EQ(spec.input, Vec2());
    EXPECT_EQ(runner.pos, Vec2(500, 450));
    EXPECT_EQ(match.ball.pos, Vec2(540, 450));
    EXPECT_EQ(match.ball.vel, Vec2());
    EXPECT_EQ(events.count("sound_cued:kick"), 0);
    EXPECT_FALSE(match.is_player_touching_ball(spec));
}

TEST_F(Physics, PlayersPushEachOtherApartButNotFromTheSamePoint) {
    add("a", HOME_TEAM_ID, {500, 450});
    add("b", HOME_TEAM_ID, {530, 450});
    PlayerRecord& a = *match.players.find("a");
    PlayerRecord& b = *match.players.find("b");
    match.resolve_player_player();
    // Contact between players is at 32, so a distance of 30 overlaps by 2. Each moves 0.9, which
    // leaves 0.2 of overlap after one call.
    EXPECT_DOUBLE_EQ(a.pos.x, 499.1);
    EXPECT_DOUBLE_EQ(b.pos.x, 530.9);
    // With equal centres there is no direction to push along, so the pair stays where it is.
    b.pos = a.pos;
    match.resolve_player_player();
    EXPECT_EQ(a.pos, b.pos);
}

TEST_F(Physics, PlayersStopAtTheWorldEdgeAndThePosts) {
    PlayerRecord& p = add("p", HOME_TEAM_ID, {10, 2000});
    p.vel = {-50, 50};
    match.resolve_player_walls();
    EXPECT_EQ(p.pos, Vec2(16, 900 - 16));
    EXPECT_EQ(p.vel, Vec2());

    // Contact with a post is at 22, so the player ends at 250 + 22. The speed into the post is
    // removed without a bounce and the speed along it is kept.
    p.pos = {260, 380}; // 10 right of the upper left post
    p.vel = {-100, 30};
    match.resolve_player_posts();
    EXPECT_DOUBLE_EQ(p.pos.x, 272);
    EXPECT_EQ(p.vel, Vec2(0, 30));
}

TEST_F(Physics, BallOnAPlayersCentreGoesAlongTheFacing) {
    PlayerRecord& p = add("p", HOME_TEAM_ID, {500, 450});
    p.facing = {0, -1};
    match.ball.pos = p.pos;
    match.resolve_player_ball(false);
    // The overlap is shared equally: 12 to the ball along the facing and 12 to the player against
    // it.
    EXPECT_NEAR(match.ball.pos.y, 438, 1e-12);
    EXPECT_NEAR(p.pos.y, 462, 1e-12);
    EXPECT_TRUE(match.ball.hard_snap); // overlap of 24 is a hard contact
}

TEST_F(Physics, NetHoldsTheBallInsideTheGoal) {
    match.ball.pos = {225, 450}; // 5 from the back of the left net
    match.ball.vel = {-100, 0};
    // The net keeps the ball centre 10 from its line at x 220. Like the field lines, it returns
    // 0.45 of a fast approach and stops a slow one.
    match.resolve_ball_net();
    EXPECT_DOUBLE_EQ(match.ball.pos.x, 230);
    EXPECT_DOUBLE_EQ(match.ball.vel.x, 45);
    EXPECT_TRUE(match.ball.hard_snap);

    match.ball.pos = {235, 388}; // 8 below the upper side
    match.ball.vel = {0, -10};
    match.resolve_ball_net();
    EXPECT_DOUBLE_EQ(match.ball.pos.y, 390);
    EXPECT_DOUBLE_EQ(match.ball.vel.y, 0);
}

TEST(SegmentVsCircle, HitsNormalsAndDepths) {
    // The last two arguments are the circle's radius and the segment's full thickness, so contact
    // begins at 8 + 4 / 2 = 10. A centre 3 away gives depth 7, and one 6 beyond the end gives
    // depth 4.
    const SegmentHit side = segment_vs_circle({0, 0}, {10, 0}, {5, 3}, 8, 4);
    EXPECT_TRUE(side.hit);
    EXPECT_EQ(side.normal, Vec2(0, 1));
    EXPECT_DOUBLE_EQ(side.depth, 7);
    const SegmentHit past_end = segment_vs_circle({0, 0}, {10, 0}, {16, 0}, 8, 4);
    EXPECT_TRUE(past_end.hit);
    EXPECT_EQ(past_end.normal, Vec2(1, 0));
    EXPECT_DOUBLE_EQ(past_end.depth, 4);
    // A centre lying on the segment has no direction of its own, yet the normal must still be a
    // unit vector.
    const SegmentHit centre = segment_vs_circle({0, 0}, {0, 10}, {0, 5}, 8, 4);
    EXPECT_EQ(centre.normal, Vec2(1, 0));
    EXPECT_DOUBLE_EQ(centre.depth, 10);
    // A distance of exactly 10 is not a hit.
    EXPECT_FALSE(segment_vs_circle({0, 0}, {10, 0}, {5, 10}, 8, 4).hit);
}

} // namespace
} // namespace kw
