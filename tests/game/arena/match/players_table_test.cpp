/*
 * Checks that the players table iterates in insertion order while lookups by id stay correct
 * through erasing, replacing and clearing. The ids helper turns the iteration order into a plain
 * list that can be compared in one step.
 */
#include "game/arena/match/players_table.h"

#include <gtest/gtest.h>

#include <vector>

namespace kw {
namespace {

std::vector<std::string> ids(const PlayersTable& table) {
    std::vector<std::string> out;
    for (const auto& entry : table)
        out.push_back(entry.id);
    return out;
}

TEST(PlayersTable, KeepsInsertionOrderThroughEraseAndReplace) {
    PlayersTable table;
    for (const char* id : {"zed", "amy", "kim", "bob"}) {
        PlayerRecord record;
        record.name = id;
        table.insert(id, record);
    }
    EXPECT_EQ(ids(table), (std::vector<std::string>{"zed", "amy", "kim", "bob"}));

    EXPECT_TRUE(table.erase("amy"));
    // Erasing an id that is gone reports false and leaves the order alone.
    EXPECT_FALSE(table.erase("amy"));
    EXPECT_EQ(ids(table), (std::vector<std::string>{"zed", "kim", "bob"}));
    // The index still finds the entries that moved down.
    ASSERT_NE(table.find("bob"), nullptr);
    EXPECT_EQ(table.find("bob")->name, "bob");

    PlayerRecord replaced;
    replaced.name = "kim again";
    // Inserting an existing id replaces the record in its old place, while an id that was erased
    // earlier joins again at the end.
    table.insert("kim", replaced);
    table.insert("amy", PlayerRecord{});
    EXPECT_EQ(ids(table), (std::vector<std::string>{"zed", "kim", "bob", "amy"}));
    EXPECT_EQ(table.find("kim")->name, "kim again");
    EXPECT_EQ(table.find("nobody"), nullptr);

    table.clear();
    EXPECT_TRUE(table.empty());
    EXPECT_FALSE(table.contains("zed"));
}

} // namespace
} // namespace kw
