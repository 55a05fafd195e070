#include "game/arena/bot/bot_ai.h"
#include "game/arena/match/match.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

// A stopped-or-running host match on the mini field with the ball on the centre spot.
struct BotFixture {
    BotFixture() : match(LocalIdentity{"me", true, "Me", "10"}) {
        match.flow.stopped = false;
        match.ball.pos = match.field.center();
    }
    void place(const std::string& id, std::string_view team, Vec2 pos) {
        PlayerRecord r;
        r.team = std::string(team);
        r.pos = pos;
        match.players.insert(id, r);
        match.player_team[id] = std::string(team);
    }
    Vec2 ball() const { return match.ball.pos; }
    BotDecision decide() const { return decide_bot_move(match, "me"); }
    Match match;
};

constexpr double TOUCH = PLAYER_RADIUS + BALL_RADIUS;

TEST(BotAi, StandsStillWhenThereIsNothingToPlay) {
    struct Case {
        const char* what;
        std::string_view team;
        bool stopped;
        bool countdown;
        bool has_record;
    };
    const Case cases[] = {
        {"no record", HOME_TEAM_ID, false, false, false},
        {"spectator", "", false, false, true},
        {"stopped", HOME_TEAM_ID, true, false, true},
        {"countdown", AWAY_TEAM_ID, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BotFixture f;
        if (c.has_record)
            f.place("me", c.team, f.ball() + Vec2{-TOUCH, 0});
        f.match.flow.stopped = c.stopped;
        f.match.flow.countdown_active = c.countdown;
        const BotDecision d = f.decide();
        EXPECT_EQ(d.direction, Vec2{});
        EXPECT_FALSE(d.kick);
    }
}

// Behind the ball on the line to the goal it attacks: run through it and kick.
TEST(BotAi, BehindTheBallRunsAtItAndKicksTowardsTheOtherGoal) {
    struct Case {
        std::string_view team;
        double side; // -1: the player stands left of the ball
    };
    for (const Case& c : {Case{HOME_TEAM_ID, -1.0}, Case{AWAY_TEAM_ID, 1.0}}) {
        SCOPED_TRACE(std::string(c.team));
        BotFixture f;
        f.place("me", c.team, f.ball() + Vec2{c.side * (TOUCH + 2.0), 0});
        BotDecision d = f.decide();
        EXPECT_TRUE(d.chasing);
        EXPECT_NEAR(d.direction.x, -c.side, 1e-9);
        EXPECT_TRUE(d.kick);

        // Far behind: the same run, no kick yet.
        f.match.players.find("me")->pos = f.ball() + Vec2{c.side * 200.0, 0};
        d = f.decide();
        EXPECT_NEAR(d.direction.x, -c.side, 1e-9);
        EXPECT_FALSE(d.kick);
    }
}

TEST(BotAi, OnTheGoalSideGoesRoundTheBallWithoutKicking) {
    BotFixture f;
    // Home attacks the right goal; standing right of the ball and a little below it.
    f.place("me", HOME_TEAM_ID, f.ball() + Vec2{TOUCH + 1.0, 4.0});
    const BotDecision d = f.decide();
    EXPECT_FALSE(d.kick) << "a kick from here would go towards the own goal";
    EXPECT_GT(d.direction.y, 0.5) << "goes round on its own side of the ball";
    EXPECT_LT(d.direction.x, 0.0);
}

TEST(BotAi, LeavesTheBallToANearerMateAndKeepsClearOfMates) {
    BotFixture f;
    const FieldGeometry& field = f.match.field;
    f.place("mate", HOME_TEAM_ID, f.ball() + Vec2{-TOUCH, 0});
    f.place("me", HOME_TEAM_ID, f.ball() + Vec2{-200, 0});
    f.place("rival", AWAY_TEAM_ID, f.ball() + Vec2{TOUCH, 0}); // rivals do not count
    BotDecision d = f.decide();
    EXPECT_FALSE(d.chasing);
    EXPECT_FALSE(d.kick);
    const Vec2 spot = f.ball() + (Vec2{field.left, field.centerY} - f.ball()) * BOT_SUPPORT_SHARE;
    const Vec2 expected = (spot - f.match.players.find("me")->pos).normalized();
    EXPECT_NEAR(d.direction.x, expected.x, 1e-9);
    EXPECT_NEAR(d.direction.y, expected.y, 1e-9);

    // Standing on the spot with a second supporter right above: steer away from it.
    f.match.players.find("me")->pos = spot;
    f.place("crowd", HOME_TEAM_ID, spot + Vec2{0, -20});
    d = f.decide();
    EXPECT_GT(d.direction.y, 0.9);
}

TEST(BotAi, OfTwoEqualMatesExactlyOneGoesForTheBall) {
    BotFixture f;
    f.place("aa", HOME_TEAM_ID, f.ball() + Vec2{-100, 40});
    f.place("me", HOME_TEAM_ID, f.ball() + Vec2{-100, -40});
    const bool me_chases = f.decide().chasing;
    const bool aa_chases = decide_bot_move(f.match, "aa").chasing;
    EXPECT_NE(me_chases, aa_chases);
    EXPECT_TRUE(aa_chases) << "ties go to the first id";
}

TEST(BotAi, AWantedKickIsPulsedSoEachPressCounts) {
    BotFixture f;
    f.match.identity.my_id = "me";
    f.place("me", HOME_TEAM_ID, f.ball() + Vec2{-TOUCH, 0});
    BotAi bot;
    std::vector<bool> held;
    for (int i = 0; i < 4; ++i) {
        bot.think(f.match);
        held.push_back(bot.kick_held());
    }
    EXPECT_EQ(held, (std::vector<bool>{true, false, true, false}));
    f.match.flow.stopped = true;
    bot.think(f.match);
    EXPECT_FALSE(bot.kick_held());
    EXPECT_EQ(bot.direction(), Vec2{});
}

} // namespace
} // namespace kw
