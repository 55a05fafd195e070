#include "game/arena/ui/team_window.h"

#include "engine/core/input_map.h"
#include "engine/ui/button.h"
#include "engine/ui/grid.h"
#include "engine/ui/label.h"
#include "engine/ui/panel.h"
#include "engine/ui/texture_button.h"
#include "game/arena/match/match.h"
#include "game/arena/match/players_table.h"
#include "game/arena/match/team_catalogue.h"
#include "game/arena/ui/ui_icons.h"
#include "game/global/input_bindings.h"
#include "tests/engine/ui/ui_fixture.h"

#include <string>
#include <vector>

namespace kw::test {
namespace {

using Column = TeamWindow::Column;
using Ids = std::vector<std::string>;
const std::string HOME(HOME_TEAM_ID);
const std::string AWAY(AWAY_TEAM_ID);

// A team window on its own over a players table the test changes, as the arena's would; the
// local player is "me", the host unless a test says otherwise.
class TeamWindowTest : public UiFixture {
  protected:
    TeamWindowTest() {
        add_game_actions(tree.input_map());
        teams.load_from_text(
            R"([{"id": "gb0hZ6", "short_name": "Lan", "colors": ["#2050c0", "#ffee00"]},
                                 {"id": "ugl8et", "colors": ["#c03020"]}])");
        identity.my_id = "me";
        identity.is_host = true;
        platform.window = {960, 540}; // a small window: everything fits, a little smaller
        window = add<TeamWindow>(UiIcons{}, teams, identity);
        window->set_players_source(players);
        connections += window->team_assign_requested.connect(
            [this](const std::string& p, const std::string& t) { assigns.push_back(p + ">" + t); });
        connections += window->player_selected.connect(
            [this](const std::string& p) { selected.push_back(p); });
        connections += window->pause_toggled.connect([this](bool p) { pauses.push_back(p); });
    }

    void player(const std::string& id, const std::string& team, const std::string& name = "") {
        PlayerRecord r;
        r.team = team;
        r.name = name.empty() ? id : name;
        players.insert(id, r);
    }
    void open() {
        window->configure(HOME, AWAY);
        frame();
    }
    void key_action(Key k) { key(k); }
    Vec2 centre_of(const Control& c) const {
        const Rect r = c.screen_rect();
        return {r.x + r.w / 2, r.y + r.h / 2};
    }
    // A point of a column's area below its rows.
    Vec2 below_rows(Column c) const {
        const Rect r = window->column_area(c).screen_rect();
        return {r.x + r.w / 2, r.y + r.h - 6};
    }

    TeamCatalogue teams;
    LocalIdentity identity;
    PlayersTable players;
    TeamWindow* window = nullptr;
    Ids assigns, selected;
    std::vector<bool> pauses;
    ConnectionBag connections;
};

TEST_F(TeamWindowTest, RowsFollowTheTableWithTheGrandstandForEveryOtherTeam) {
    player("me", HOME, "Me");
    player("a", AWAY);
    player("s", "");
    player("odd", "some-other-team");
    PlayerRecord nameless;
    nameless.team = HOME;
    players.insert("n", nameless);
    open();
    EXPECT_EQ(window->column_players(Column::Home), (Ids{"me", "n"}));
    EXPECT_EQ(window->column_players(Column::Away), (Ids{"a"}));
    EXPECT_EQ(window->column_players(Column::Grandstand), (Ids{"s", "odd"}));
    EXPECT_EQ(window->row_of("n")->find_child_as<Label>("Name")->text(), "Player");
    // "YOU" only on the own row.
    EXPECT_NE(window->row_of("me")->find_child("You"), nullptr);
    EXPECT_EQ(window->row_of("a")->find_child("You"), nullptr);

    // A label change rebuilds nothing; a rename, a move, a join and a leave each do.
    const int built = window->rebuild_count();
    players.find("a")->label = "ZZ";
    frame();
    EXPECT_EQ(window->rebuild_count(), built);
    players.find("a")->name = "Alex";
    frame();
    EXPECT_EQ(window->rebuild_count(), built + 1);
    EXPECT_EQ(window->row_of("a")->find_child_as<Label>("Name")->text(), "Alex");
    players.find("s")->team = AWAY;
    frame();
    EXPECT_EQ(window->column_players(Column::Away), (Ids{"a", "s"}));
    players.erase("odd");
    frame();
    EXPECT_EQ(window->rebuild_count(), built + 3);
    EXPECT_EQ(window->column_players(Column::Grandstand), Ids{});

    // Hidden, it does not look.
    window->set_visible(false);
    player("late", HOME);
    frame();
    EXPECT_EQ(window->rebuild_count(), built + 3);
}

TEST_F(TeamWindowTest, HeadersTakeTheCataloguesNamesAndColoursOrKeepTheirOwn) {
    open();
    EXPECT_EQ(window->header_label(Column::Home).text(), "LAN");
    EXPECT_EQ(window->header_label(Column::Home).color(), *Color::from_hex("#ffee00"));
    EXPECT_EQ(dynamic_cast<Panel&>(window->header_panel(Column::Home)).style().bg,
              *Color::from_hex("#2050c0"));
    // No short name: the side's word; one colour only: white text.
    EXPECT_EQ(window->header_label(Column::Away).text(), "AWAY");
    EXPECT_EQ(window->header_label(Column::Away).color(), Color::white());

    // A side missing from the catalogue keeps its header as laid out.
    TeamCatalogue empty;
    auto* bare = add<TeamWindow>(UiIcons{}, empty, identity);
    const Color laid_out = dynamic_cast<Panel&>(bare->header_panel(Column::Home)).style().bg;
    bare->configure(HOME, AWAY);
    EXPECT_EQ(bare->header_label(Column::Home).text(), "HOME");
    EXPECT_EQ(dynamic_cast<Panel&>(bare->header_panel(Column::Home)).style().bg, laid_out);
}

TEST_F(TeamWindowTest, TheHostsSelectionLastsAcrossOpeningsWhileThatPlayerStays) {
    player("s", "");
    player("a1", AWAY);
    player("a2", AWAY);
    open();
    EXPECT_EQ(window->selected_player(), "a1") << "home empty: the first of away";
    EXPECT_EQ(window->current_column(), Column::Away);
    EXPECT_TRUE(window->is_row_highlighted("a1"));

    click(centre_of(*window->row_of("a2")));
    EXPECT_EQ(window->selected_player(), "a2");
    EXPECT_EQ(selected, (Ids{"a2"}));
    EXPECT_TRUE(assigns.empty()) << "a click on a row only selects";
    open();
    EXPECT_EQ(window->selected_player(), "a2") << "kept while the player remains";

    players.erase("a2");
    player("h", HOME);
    open();
    EXPECT_EQ(window->selected_player(), "h") << "gone: the first of home";
    EXPECT_EQ(window->current_column(), Column::Home);

    // A click on a column moves the selected player there.
    click(below_rows(Column::Grandstand));
    EXPECT_EQ(assigns, (Ids{"h>"}));
    EXPECT_EQ(window->current_column(), Column::Grandstand);
}

TEST_F(TeamWindowTest, KeysMoveTheSelectionAndTransferWithoutWrappingAtTheEnds) {
    player("h1", HOME);
    player("h2", HOME);
    player("a1", AWAY);
    open(); // h1 in home selected
    key(Key::Down);
    EXPECT_EQ(window->selected_player(), "h2");
    key(Key::Down); // wraps within the column
    EXPECT_EQ(window->selected_player(), "h1");
    key(Key::Up);
    EXPECT_EQ(window->selected_player(), "h2");

    // "move_right" from home passes the empty grandstand; from away it wraps to home.
    key(Key::Right);
    EXPECT_EQ(window->current_column(), Column::Away);
    EXPECT_EQ(window->selected_player(), "a1");
    key(Key::Right);
    EXPECT_EQ(window->current_column(), Column::Home);
    EXPECT_EQ(window->selected_player(), "h1");

    // Transfers: at the away end nothing; from home one column right is the grandstand.
    key(Key::Right);
    ASSERT_EQ(window->current_column(), Column::Away);
    key(Key::PageDown);
    EXPECT_TRUE(assigns.empty());
    key(Key::PageUp);
    EXPECT_EQ(assigns, (Ids{"a1>"}));
    EXPECT_EQ(window->current_column(), Column::Grandstand);

    // With one non-empty column, left and right land on its first row.
    players.clear();
    player("g1", "");
    player("g2", "");
    open();
    key(Key::Down);
    key(Key::Left);
    EXPECT_EQ(window->selected_player(), "g1");
    key(Key::Right);
    EXPECT_EQ(window->selected_player(), "g1");
}

TEST_F(TeamWindowTest, ASelfAssigningClientMovesOnlyItself) {
    identity.is_host = false;
    player("host", HOME);
    player("me", "");
    player("a1", AWAY);
    open();
    EXPECT_EQ(window->selected_player(), "");
    // Self-assignment off: no highlight, clicks and keys change nothing.
    click(centre_of(*window->row_of("a1")));
    click(below_rows(Column::Away));
    key(Key::PageDown);
    EXPECT_TRUE(assigns.empty());
    EXPECT_FALSE(window->is_row_highlighted("me"));

    window->set_self_assign(true);
    EXPECT_EQ(window->selected_player(), "me");
    EXPECT_EQ(window->current_column(), Column::Grandstand);
    EXPECT_TRUE(window->is_row_highlighted("me"));
    click(centre_of(*window->row_of("a1"))); // any row of away asks for away
    click(centre_of(*window->row_of("me"))); // its own row asks for its own column
    click(below_rows(Column::Home));
    key(Key::Right); // moves leave the selection on the own row
    key(Key::PageUp);
    EXPECT_EQ(assigns, (Ids{"me>" + AWAY, "me>", "me>" + HOME, "me>" + HOME}));
    EXPECT_EQ(window->selected_player(), "me");
    EXPECT_TRUE(selected.empty());
}

TEST_F(TeamWindowTest, AClientInTheGrandstandReadsWhatComesNext) {
    struct Case {
        bool host;
        std::string own_team;
        bool self_assign;
        bool shown;
        std::string text;
    };
    const std::string pick = TeamWindow::self_assign_hint();
    const Case cases[] = {
        {false, "", false, true, TeamWindow::HOST_ASSIGNS_HINT},
        {false, "", true, true, pick},
        {false, HOME, false, false, ""},
        {false, AWAY, true, false, ""},
        {true, "", false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.own_team + (c.host ? " host" : " client") + (c.self_assign ? " on" : ""));
        identity.is_host = c.host;
        players.clear();
        player("me", c.own_team);
        window->set_self_assign(c.self_assign);
        open();
        EXPECT_EQ(window->hint_label().is_visible(), c.shown);
        if (c.shown) {
            EXPECT_EQ(window->hint_label().text(), c.text);
        }
    }
    // The bound keys, and the line goes once the host has placed the player.
    EXPECT_NE(pick.find("PgUp / PgDn"), std::string::npos);
    identity.is_host = false;
    players.clear();
    player("me", "");
    open();
    EXPECT_TRUE(window->hint_label().is_visible());
    player("me", HOME);
    frame();
    EXPECT_FALSE(window->hint_label().is_visible());
}

TEST_F(TeamWindowTest, FooterAndHeaderFollowTheMatchAndTheRole) {
    open();
    EXPECT_TRUE(window->footer().is_visible());
    EXPECT_TRUE(window->setup_button().is_visible());
    EXPECT_FALSE(window->pause_button().is_visible());
    EXPECT_EQ(window->start_button().text(), "Start");
    EXPECT_TRUE(window->chat_shortcut().is_visible());
    EXPECT_FALSE(window->close_button().is_visible());

    window->set_match_state(false, false);
    EXPECT_FALSE(window->setup_button().is_visible());
    EXPECT_EQ(window->pause_button().text(), "Pause");
    EXPECT_EQ(window->start_button().text(), "Stop");
    EXPECT_FALSE(window->chat_shortcut().is_visible());
    EXPECT_FALSE(window->menu_shortcut().is_visible());
    EXPECT_TRUE(window->close_button().is_visible());

    // The pause button answers at once, before the arena does.
    frame();
    click(centre_of(window->pause_button()));
    EXPECT_EQ(window->pause_button().text(), "Resume");
    EXPECT_EQ(pauses, (std::vector<bool>{true}));
    window->request_pause_toggle();
    EXPECT_EQ(window->pause_button().text(), "Pause");
    window->set_match_state(false, true); // the arena's word wins
    EXPECT_EQ(window->pause_button().text(), "Resume");

    // A client sees no footer.
    identity.is_host = false;
    window->set_match_state(true, false);
    EXPECT_FALSE(window->footer().is_visible());
}

} // namespace
} // namespace kw::test
