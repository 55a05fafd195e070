#include "game/arena/bot/bot_ai.h"
#include "game/arena/bot/bot_squad.h"
#include "game/arena/match/match.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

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
    // A skill with no delay and no aiming error: the plain geometry.
    BotDecision decide(std::string_view id = "me") const {
        return decide_bot_move(match, id, BotSkill{});
    }
    Match match;
};

constexpr double TOUCH = PLAYER_RADIUS + BALL_RADIUS;

TEST(BotAi, RolesFollowThePlaceInTheSideAndItsSize) {
    using R = BotRole;
    const R K = R::KEEPER, D = R::DEFENDER, M = R::MIDFIELDER, A = R::ATTACKER;
    const std::map<int, std::vector<BotRole>> cases{
        {1, {A}},
        {2, {K, A}},
        {3, {K, D, A}},
        {4, {K, D, M, A}},
        {5, {K, D, D, M, A}},
        {6, {K, D, D, M, M, A}},
        {11, {K, D, D, D, D, M, M, M, M, A, A}},
    };
    for (const auto& [size, expected] : cases) {
        SCOPED_TRACE(size);
        std::vector<BotRole> roles;
        for (int rank = 0; rank < size; ++rank)
            roles.push_back(role_for(rank, size));
        EXPECT_EQ(roles, expected);
    }
    // In a match the rank is the place of the id among the side's ids.
    BotFixture f;
    f.place("c", HOME_TEAM_ID, {200, 200});
    f.place("me", HOME_TEAM_ID, {300, 200});
    f.place("a", HOME_TEAM_ID, {400, 200});
    f.place("zz", AWAY_TEAM_ID, {500, 200}); // the other side does not count
    EXPECT_EQ(f.decide("a").role, K);
    EXPECT_EQ(f.decide("c").role, D);
    EXPECT_EQ(f.decide("me").role, A);
}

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

TEST(BotAi, TheKeeperStaysBetweenBallAndGoal) {
    struct Case {
        std::string_view team;
        Vec2 ball_offset; // from the centre spot
    };
    const Case cases[] = {
        {HOME_TEAM_ID, {0, 0}},      {HOME_TEAM_ID, {-150, -150}}, {HOME_TEAM_ID, {300, 170}},
        {AWAY_TEAM_ID, {100, -160}}, {AWAY_TEAM_ID, {-350, 120}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ball_offset.x);
        BotFixture f;
        const FieldGeometry& field = f.match.field;
        const bool home = c.team == HOME_TEAM_ID;
        const Vec2 goal{home ? field.left : field.right, field.centerY};
        f.match.ball.pos = field.center() + c.ball_offset;
        // "a" keeps goal; a team mate stands on the ball so the keeper never claims it.
        const Vec2 keeper_at{goal.x + (home ? 100.0 : -100.0), field.top + 30.0};
        f.place("a", c.team, keeper_at);
        f.place("b", c.team, f.ball() + Vec2{home ? -TOUCH : TOUCH, 0});
        const BotDecision d = f.decide("a");
        EXPECT_EQ(d.role, BotRole::KEEPER);
        EXPECT_FALSE(d.chasing);
        const Vec2 to_ball = f.ball() - goal;
        const Vec2 to_keeper = d.target - goal;
        EXPECT_LE(std::abs(to_ball.normalized().cross(to_keeper)), BOT_DRIFT + 1e-9)
            << "on the line, give or take its shuffle";
        EXPECT_GT(to_keeper.dot(to_ball), 0.0);
        EXPECT_LT(to_keeper.length(), to_ball.length()) << "short of the ball";
        EXPECT_LE(to_keeper.length(), std::hypot(BOT_KEEPER_DEPTH, BOT_DRIFT) + 1e-9);
        EXPECT_GT(d.direction.dot(d.target - keeper_at), 0.0) << "heads for it";
    }
}

// Five a side, in line-ups from a fixed sequence: exactly one player of each side goes for
// the ball, and only the keeper of a side, among its players, near its own goal.
TEST(BotAi, ExactlyOnePlayerOfEachSideIsOnTheBall) {
    uint32_t state = 12345;
    const auto next = [&](double lo, double hi) {
        state = state * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<double>(state >> 8) / 16777216.0;
    };
    for (int layout = 0; layout < 40; ++layout) {
        SCOPED_TRACE(layout);
        BotFixture f;
        const FieldGeometry& field = f.match.field;
        f.match.ball.pos = {next(field.left, field.right), next(field.top, field.bottom)};
        for (int i = 0; i < 10; ++i) {
            const std::string id = std::string(i < 5 ? "h" : "a") + std::to_string(i % 5);
            f.place(id, i < 5 ? HOME_TEAM_ID : AWAY_TEAM_ID,
                    {next(field.left, field.right), next(field.top, field.bottom)});
        }
        for (const char side : {'h', 'a'}) {
            int chasing = 0;
            for (int i = 0; i < 5; ++i) {
                const BotDecision d = f.decide(std::string(1, side) + std::to_string(i));
                chasing += d.chasing;
                if (d.chasing && d.role == BotRole::KEEPER) {
                    const double own_line = side == 'h' ? field.left : field.right;
                    EXPECT_LT(std::abs(f.ball().x - own_line), BOT_KEEPER_ZONE * field.width);
                }
            }
            EXPECT_EQ(chasing, 1) << side;
        }
    }
}

TEST(BotAi, HarderLevelsSeeTheBallSoonerAndDecideMoreOften) {
    const BotSkill easy = bot_skill(BotLevel::EASY), normal = bot_skill(BotLevel::NORMAL),
                   hard = bot_skill(BotLevel::HARD);
    EXPECT_GT(easy.reaction_delay, normal.reaction_delay);
    EXPECT_GT(normal.reaction_delay, hard.reaction_delay);
    EXPECT_GT(easy.kick_error, hard.kick_error);

    // A ball rolling to the right: a later look sees it further back along its way.
    BotFixture f;
    f.match.ball.vel = {300, 0};
    f.place("me", HOME_TEAM_ID, f.ball() + Vec2{-200, 60});
    std::vector<double> seen;
    for (BotLevel level : {BotLevel::EASY, BotLevel::NORMAL, BotLevel::HARD})
        seen.push_back(decide_bot_move(f.match, "me", bot_skill(level)).target.x);
    EXPECT_LT(seen[0], seen[1]);
    EXPECT_LT(seen[1], seen[2]);

    // Between decisions a bot keeps its course: an easy one turns later than a hard one.
    for (BotLevel level : {BotLevel::EASY, BotLevel::HARD}) {
        SCOPED_TRACE(std::string(bot_level_name(level)));
        BotFixture g;
        g.place("me", HOME_TEAM_ID, g.ball() + Vec2{-200, 0});
        BotAi bot(bot_skill(level));
        bot.think(g.match);
        g.match.ball.pos += Vec2{0, 150}; // the ball jumps below the bot
        int frames = 1;
        for (bot.think(g.match); bot.direction().y < 0.3; bot.think(g.match))
            ++frames;
        EXPECT_EQ(frames, bot_skill(level).decision_ticks);
    }
    EXPECT_EQ(parse_bot_level("hard"), BotLevel::HARD);
    EXPECT_EQ(parse_bot_level("Hard"), std::nullopt);
}

TEST(BotAi, AWantedKickIsPulsedSoEachPressCounts) {
    BotFixture f;
    f.place("me", HOME_TEAM_ID, f.ball() + Vec2{-TOUCH, 0});
    BotAi bot(BotSkill{});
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

// Bot-against-bot matches run by the host's squad from a ball dropped into a corner with
// players packed round it: play gets it out within a few seconds.
TEST(BotSquad, TheBallLeavesACornerWithinAFewSeconds) {
    struct Case {
        int per_side;
        double corner_x; // -1 left, 1 right
        double corner_y; // -1 top, 1 bottom
    };
    const Case cases[] = {{1, -1, -1}, {2, 1, 1}, {3, -1, 1}, {5, 1, -1}, {5, -1, -1}, {11, 1, 1}};
    constexpr double ZONE = 80.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.per_side << " a side, corner " << c.corner_x << "," << c.corner_y);
        Match m(LocalIdentity{"host", true, "Host", ""});
        m.settings.field_mode = c.per_side > 5 ? "large" : "small";
        m.setup_field();
        m.settings.goal_limit = 10;
        BotSquad squad;
        for (int i = 0; i < 2 * c.per_side; ++i) {
            const std::string id = std::string(i % 2 ? "a" : "h").append(std::to_string(i / 2));
            m.add_player(id);
            m.host_apply_team_assign(id, i % 2 ? AWAY_TEAM_ID : HOME_TEAM_ID);
            squad.add(id);
        }
        m.start_match();
        const FieldGeometry& f = m.field;
        const Vec2 corner{c.corner_x < 0 ? f.left : f.right, c.corner_y < 0 ? f.top : f.bottom};
        const Vec2 inwards{-c.corner_x, -c.corner_y};
        m.flow.countdown_active = false;
        m.ball.pos = corner + inwards * (BALL_RADIUS + 1.0);
        int k = 0;
        for (auto& entry : m.players) {
            entry.record.pos = corner + Vec2{inwards.x * (40.0 + 20.0 * (k % 3)),
                                             inwards.y * (40.0 + 20.0 * (k / 3 % 4))};
            ++k;
        }
        int ticks = 0;
        const auto in_corner = [&] {
            return std::abs(m.ball.pos.x - corner.x) < ZONE &&
                   std::abs(m.ball.pos.y - corner.y) < ZONE;
        };
        while (in_corner() && ticks < 6 * 60) {
            squad.drive(m);
            m.update(TICK_DT, {});
            ++ticks;
        }
        EXPECT_LT(ticks, 4 * 60) << "seconds in the corner: " << ticks / 60.0;
    }
}

} // namespace
} // namespace kw
