/*
 * Loads team catalogues from JSON text and from a file, then asks them by id for colours and short
 * names. Lookups always answer: a missing team or colour slot gives white, and a missing short
 * name gives the id in capitals. A failed load is told by its return value and leaves the
 * catalogue empty.
 */
#include "game/arena/match/team_catalogue.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

TEST(TeamCatalogue, ReadsEntriesWithFallbacks) {
    TeamCatalogue teams;
    ASSERT_TRUE(teams.load_from_text(R"([
        {"id": "aa", "short_name": "Abc", "colors": ["#ff0000", "#00ff00", "#0000ff"]},
        {"id": "bb", "colors": ["#102030"]},
        {"id": "", "short_name": "skipped"},
        {"short_name": "no id"},
        "not an object",
        {"id": "cc", "short_name": "old"},
        {"id": "cc", "short_name": "new", "colors": ["red", "#00ff00", "#0000ff80", "#00f", 7]}
    ])"));
    // Seven array elements leave three teams: the empty id, the missing id and the bare string are
    // passed over without failing the load, and the two cc entries count once.
    EXPECT_EQ(teams.size(), 3u);

    EXPECT_EQ(teams.get_team_color("aa", 0), Color(1, 0, 0));
    EXPECT_EQ(teams.get_team_color("aa", 2), Color(0, 0, 1));
    EXPECT_EQ(teams.get_team_color("aa", 3), Color::white());
    EXPECT_EQ(teams.get_team_color("bb", 1), Color::white());
    EXPECT_EQ(teams.get_team_color("zz", 0), Color::white());
    EXPECT_EQ(teams.get_team_primary_color(""), Color::white());
    // A later duplicate replaces the earlier one; a bad colour string keeps its slot as white.
    EXPECT_EQ(teams.get_team_color("cc", 0), Color::white());
    EXPECT_EQ(teams.get_team_color("cc", 1), Color(0, 1, 0));
    for (size_t bad : {2, 3, 4}) // with alpha, short form, not a string
        EXPECT_EQ(teams.get_team_color("cc", bad), Color::white()) << bad;

    EXPECT_EQ(teams.get_team_short_name("aa"), "ABC");
    EXPECT_EQ(teams.get_team_short_name("bb"), "BB");
    EXPECT_EQ(teams.get_team_short_name("cc"), "NEW");
    EXPECT_EQ(teams.get_team_short_name("gb0hZ6"), "GB0HZ6");
}

TEST(TeamCatalogue, BadInputLeavesItEmpty) {
    for (const char* text : {"", "{\"id\": \"aa\"}", "[{\"id\": \"aa\"", "42"}) {
        SCOPED_TRACE(text);
        TeamCatalogue teams;
        // Fill the catalogue first, so that the empty check below shows a failed load dropping
        // what an earlier one had read.
        teams.load_from_text(R"([{"id": "aa"}])");
        EXPECT_FALSE(teams.load_from_text(text));
        EXPECT_TRUE(teams.empty());
    }
    TeamCatalogue teams;
    EXPECT_FALSE(teams.load_file("/nonexistent/teams.json"));
    EXPECT_TRUE(teams.empty());
}

TEST(TeamCatalogue, ShippedFileHasBothSidesWithThreeColours) {
    TeamCatalogue teams;
    ASSERT_TRUE(teams.load_file(std::string(KW_SOURCE_DIR) + "/data/teams.json"));
    for (std::string_view side : {HOME_TEAM_ID, AWAY_TEAM_ID}) {
        const TeamEntry* entry = teams.find(side);
        ASSERT_NE(entry, nullptr) << side;
        EXPECT_EQ(entry->colors.size(), 3u);
        ASSERT_TRUE(entry->short_name.has_value());
        // White is what a missing colour reads as, so any other value shows that the file gave
        // this side a usable first colour.
        EXPECT_NE(teams.get_team_primary_color(side), Color::white());
    }
    EXPECT_NE(teams.get_team_primary_color(HOME_TEAM_ID),
              teams.get_team_primary_color(AWAY_TEAM_ID));
}

} // namespace
} // namespace kw
