/*
 * Checks how players join, change sides and leave a host match. Joining creates a record, team
 * assignment sets its side, colour and kickoff place, and removal erases it again. A player's team
 * is held both in the record and in a separate player_team table, so several tests end by checking
 * that the two agree. Kickoff places depend on how many players share a side and on the order of
 * their ids.
 */
#include "game/arena/match/match.h"
#include "recording_events.h"

#include <gtest/gtest.h>

#include <vector>

namespace kw {
namespace {

using test::make_host_match;
using test::RecordingEvents;

class Roster : public ::testing::Test {
  protected:
    RecordingEvents events;
    Match match = make_host_match(&events);

    void add_on(const std::string& id, std::string_view team) {
        match.add_player(id);
        match.host_apply_team_assign(id, team);
    }
    void expect_in_step() const {
        // Equal sizes catch an entry left behind in one table, which the loop over players alone
        // would miss.
        ASSERT_EQ(match.players.size(), match.player_team.size());
        for (const auto& [id, record] : match.players) {
            EXPECT_EQ(match.team_of(id), record.team) << id;
        }
    }
};

TEST_F(Roster, NewRecordsStartAsSpectatorsAtTheCentre) {
    ASSERT_TRUE(match.add_player("host"));
    ASSERT_TRUE(match.add_player("peer1234"));
    ASSERT_TRUE(match.add_player("ab"));
    EXPECT_FALSE(match.add_player("ab"));
    // Repeated and empty ids are refused.
    EXPECT_FALSE(match.add_player(""));

    const PlayerRecord& own = *match.players.find("host");
    // The id equal to the match's own identity takes its name and label. Others are named from the
    // first four characters of their id, or fewer if it is shorter, and get an empty label.
    EXPECT_EQ(own.name, "Hosty");
    EXPECT_EQ(own.label, "HS");
    EXPECT_TRUE(is_spectator(own));
    EXPECT_EQ(own.pos, Vec2(670, 450));
    EXPECT_EQ(own.color, Color::white());
    EXPECT_EQ(own.facing, Vec2(1, 0));
    EXPECT_EQ(own.last_kick_seq, -1);
    EXPECT_EQ(match.players.find("peer1234")->name, "Player peer");
    EXPECT_EQ(match.players.find("peer1234")->label, "");
    EXPECT_EQ(match.players.find("ab")->name, "Player ab");
    EXPECT_EQ(match.players.find("ab")->pos, Vec2(670, 450));
    expect_in_step();
}

// A newcomer joins the side with fewer players, and a tie goes to home. The counts before each
// join are 0-0, 1-0, 1-1, 2-1 and 2-2.
TEST_F(Roster, AutoAssignmentAlternatesStartingHome) {
    match.settings.auto_assign = true;
    for (const char* id : {"p1", "p2", "p3", "p4", "p5"})
        match.add_player(id);
    EXPECT_EQ(match.team_of("p1"), HOME_TEAM_ID);
    EXPECT_EQ(match.team_of("p2"), AWAY_TEAM_ID);
    EXPECT_EQ(match.team_of("p3"), HOME_TEAM_ID);
    EXPECT_EQ(match.team_of("p4"), AWAY_TEAM_ID); // two home, one away: away
    EXPECT_EQ(match.team_of("p5"), HOME_TEAM_ID);
    EXPECT_EQ(match.players.find("p2")->color, match.teams.get_team_primary_color(AWAY_TEAM_ID));
    expect_in_step();
}

// Slots are 92 apart and centred on y 450, so two players stand at 450 - 46 and 450 + 46. The
// columns lie 184.8 to either side of the centre at x 670. Only the bottom is clamped: with seven,
// the first slot stays at 174, above the field, while the last drops from 726 to 634.
TEST_F(Roster, KickoffColumns) {
    struct Case {
        std::string_view team;
        int count;
        double x;
        std::vector<double> ys;
    };
    const Case cases[] = {
        {HOME_TEAM_ID, 1, 485.2, {450}},
        {AWAY_TEAM_ID, 1, 854.8, {450}},
        {HOME_TEAM_ID, 2, 485.2, {404, 496}},
        // Six on "mini": the last slot is pulled up from 680 to bottom - 16.
        {AWAY_TEAM_ID, 6, 854.8, {220, 312, 404, 496, 588, 634}},
        // Seven: the last two share the clamped point.
        {HOME_TEAM_ID, 7, 485.2, {174, 266, 358, 450, 542, 634, 634}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.team << " x" << c.count);
        Match m = make_host_match(nullptr);
        for (int i = 0; i < c.count; ++i) {
            const std::string id = "id" + std::to_string(i);
            m.add_player(id);
            m.host_apply_team_assign(id, c.team);
        }
        // Run after everyone has joined, so the column is laid out for the full count.
        m.realign_field();
        for (int i = 0; i < c.count; ++i) {
            const Vec2 pos = m.players.find("id" + std::to_string(i))->pos;
            EXPECT_NEAR(pos.x, c.x, 1e-9);
            EXPECT_NEAR(pos.y, c.ys[i], 1e-9);
        }
    }
}

TEST_F(Roster, ColumnFollowsSortedIdsNotJoinOrder) {
    add_on("zz", HOME_TEAM_ID);
    add_on("aa", HOME_TEAM_ID);
    match.realign_field();
    EXPECT_DOUBLE_EQ(match.players.find("aa")->pos.y, 404);
    EXPECT_DOUBLE_EQ(match.players.find("zz")->pos.y, 496);
    // Table order is still join order.
    EXPECT_EQ(match.players[0].id, "zz");
}

TEST_F(Roster, TeamAssignMovesAndClearsAndAnnounces) {
    add_on("p1", HOME_TEAM_ID);
    PlayerRecord& p = *match.players.find("p1");
    p.vel = {50, 0};
    p.input = {1, 0};
    p.kick_armed = true;
    p.kick_pressed = true;
    // Far from any kickoff slot, so the checks below can tell that the assignment moved the
    // player.
    p.pos = {900, 300};
    events.clear();

    match.host_apply_team_assign("p1", AWAY_TEAM_ID);
    EXPECT_EQ(p.team, AWAY_TEAM_ID);
    EXPECT_NEAR(p.pos.x, 854.8, 1e-9);
    EXPECT_DOUBLE_EQ(p.pos.y, 450);
    // The stored previous position is moved along with the player, so the two do not differ by the
    // jump.
    EXPECT_EQ(match.stepping.prev_players.at("p1"), p.pos);
    EXPECT_EQ(p.color, match.teams.get_team_primary_color(AWAY_TEAM_ID));
    EXPECT_EQ(events.count("full_state_due"), 1);

    match.host_apply_team_assign("p1", "");
    // Fields are dirtied while the player is a spectator, then it goes to a side and back, so the
    // checks below cover the return to spectator.
    p.kick_armed = p.kick_pressed = true;
    p.vel = p.input = {1, 1};
    match.host_apply_team_assign("p1", HOME_TEAM_ID);
    match.host_apply_team_assign("p1", "");
    EXPECT_TRUE(is_spectator(p));
    EXPECT_FALSE(p.kick_armed);
    EXPECT_FALSE(p.kick_pressed);
    EXPECT_EQ(p.vel, Vec2());
    EXPECT_EQ(p.input, Vec2());
    EXPECT_EQ(p.color, Color::white());
    expect_in_step();

    // A team id that is neither side, in the catalogue or not: right-hand column, white,
    // counted for nobody.
    ASSERT_TRUE(match.teams.load_from_text(R"([
        {"id": "gb0hZ6", "colors": ["#0000ff"]}, {"id": "ugl8et", "colors": ["#ff0000"]},
        {"id": "third", "colors": ["#00ff00"]}])"));
    // "third" has a colour in the catalogue just loaded and "guests" is not in it at all, yet both
    // end up white.
    for (const char* other : {"guests", "third"}) {
        SCOPED_TRACE(other);
        match.host_apply_team_assign("p1", other);
        EXPECT_NEAR(p.pos.x, 854.8, 1e-9);
        EXPECT_EQ(p.color, Color::white());
    }
    match.host_apply_team_assign("p1", AWAY_TEAM_ID);
    EXPECT_EQ(p.color, Color(1, 0, 0));
    match.host_apply_team_assign("p1", "guests");
    // With p1 on "guests", home has no players, so the newcomer goes there. Had p1 been counted
    // for home, "late" would have gone to away.
    match.settings.auto_assign = true;
    match.add_player("late");
    EXPECT_EQ(match.team_of("late"), HOME_TEAM_ID);
    match.host_apply_team_assign("p1", "");

    events.clear();
    match.host_apply_team_assign("p1", "");              // already there
    match.host_apply_team_assign("ghost", HOME_TEAM_ID); // no record
    // Assigning the current team or an unknown id is a no-op: nothing is announced and no team
    // entry is created.
    EXPECT_TRUE(events.calls.empty());
    EXPECT_FALSE(match.player_team.contains("ghost"));
}

TEST_F(Roster, ClientCannotAssignTeams) {
    match.add_player("p1");
    // Host rights are dropped after the join, so the refusal comes from the assignment itself.
    match.identity.is_host = false;
    match.host_apply_team_assign("p1", HOME_TEAM_ID);
    EXPECT_TRUE(is_spectator(*match.players.find("p1")));
    EXPECT_TRUE(events.calls.empty());
}

// Spectators keep a zero input, and input for an unknown id does not create a record.
TEST_F(Roster, InputIsStoredOnlyForSidePlayers) {
    add_on("p1", HOME_TEAM_ID);
    match.add_player("spec");
    match.apply_player_input("p1", {0.6, 0.8});
    match.apply_player_input("spec", {1, 0});
    match.apply_player_input("ghost", {1, 0});
    EXPECT_EQ(match.players.find("p1")->input, Vec2(0.6, 0.8));
    EXPECT_EQ(match.players.find("spec")->input, Vec2());
    EXPECT_FALSE(match.players.contains("ghost"));
}

TEST_F(Roster, RemovePlayerClearsEveryTable) {
    add_on("p1", HOME_TEAM_ID);
    add_on("p2", AWAY_TEAM_ID);
    // Fills the previous positions, so that removal has an entry to clear there too.
    match.capture_prev();
    EXPECT_TRUE(match.remove_player("p1"));
    EXPECT_FALSE(match.remove_player("p1"));
    EXPECT_FALSE(match.players.contains("p1"));
    EXPECT_FALSE(match.player_team.contains("p1"));
    EXPECT_FALSE(match.stepping.prev_players.contains("p1"));
    expect_in_step();
}

} // namespace
} // namespace kw
