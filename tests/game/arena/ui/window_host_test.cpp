/*
 * Exercises the host that shows one window at a time, with its timed opening and closing, focus,
 * menu keys and signals. build() assembles a host with three windows and connects its signals to a
 * log; a test then shows or hides windows, advances time by frames and takes the log. Time
 * matters: an opening lasts 0.16 s, and what is asked for during it may be dropped or put off, so
 * settle() runs 0.2 s to get past a transition. The log keeps the order of the signals.
 */
#include "game/arena/ui/window_host.h"

#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/panel.h"
#include "engine/ui/texture_button.h"
#include "game/arena/match/match.h"
#include "game/arena/match/players_table.h"
#include "game/arena/match/team_catalogue.h"
#include "game/arena/ui/chat_window.h"
#include "game/arena/ui/menu_window.h"
#include "game/arena/ui/team_window.h"
#include "game/arena/ui/ui_icons.h"
#include "game/global/input_bindings.h"
#include "tests/engine/ui/ui_fixture.h"

#include <string>
#include <vector>

namespace kw::test {
namespace {

using Requester = ModalLayer::Requester;
using Log = std::vector<std::string>;

// A window host as the arena builds it, with the team, chat and menu windows.
class WindowHostTest : public UiFixture {
  protected:
    WindowHostTest() { add_game_actions(tree.input_map()); }

    // The windows go in while the host is still held by its unique_ptr, and only then does the
    // host join the scene. Tests that need a close icon must set it before this call.
    void build(bool mobile = false) {
        identity.my_id = "me";
        identity.is_host = true;
        auto built = std::make_unique<WindowHost>(mobile);
        built->emplace_child<ColorRect>("Background", Color(0, 0, 0, 0))
            ->set_preset(LayoutPreset::FullRect);
        built->add_window(std::make_unique<TeamWindow>(UiIcons{}, teams, identity));
        built->add_window(std::make_unique<MenuWindow>(UiIcons{}));
        auto chat = std::make_unique<ChatWindow>();
        chat->set_close_icon(close_icon);
        // add_window() takes over the pointer and returns the window itself, so the field's
        // address stays good as long as the host keeps that window.
        field = &built->add_window(std::move(chat))->field();
        host = scene->add_child(std::move(built));
        host->set_players_source(players);
        connections += host->closed.connect([this] { log.push_back("closed"); });
        connections +=
            host->user_closed_windows.connect([this] { log.push_back("user_closed_windows"); });
        connections += host->leave_requested.connect([this] { log.push_back("leave"); });
        frame();
    }
    // Returns the signals since the last call and leaves the log empty, so each check sees new
    // ones only.
    Log take() { return std::exchange(log, {}); }
    void settle() {
        frame(0.1);
        frame(0.1);
    }

    // Null unless a test sets it before build().
    std::shared_ptr<Texture> close_icon;
    TeamCatalogue teams;
    LocalIdentity identity;
    PlayersTable players;
    WindowHost* host = nullptr;
    LineEdit* field = nullptr;
    Log log;
    ConnectionBag connections;
};

TEST_F(WindowHostTest, SwitchingHidesTheOldWindowAtOnceAndASecondPlayerShowIsIgnored) {
    build();
    // A call without a requester counts as the player's, and such a call is ignored while another
    // window is opening.
    host->show_window("TeamWindow", HOME_TEAM_ID, AWAY_TEAM_ID);
    frame(0.1);
    host->show_window("ChatWindow"); // within the 0.16 s: ignored
    settle();
    EXPECT_TRUE(host->is_window_open("TeamWindow"));

    host->show_window("ChatWindow");
    // No frame has run since the call, so the old window goes at once and does not fade out beside
    // the new one.
    EXPECT_FALSE(host->team_window()->is_visible());
    EXPECT_TRUE(host->is_window_open("ChatWindow"));
    EXPECT_FALSE(field->has_focus());
    frame(); // the end of the frame: the text field takes the focus
    EXPECT_TRUE(field->has_focus());
    settle();
    EXPECT_TRUE(take().empty()) << "a switch emits no closed";
}

TEST_F(WindowHostTest, TheArenasHideDuringAnOpeningIsCarriedOutAfterIt) {
    build();
    // Opened by the owner, whose later hide is remembered during the opening, while the player's
    // is dropped.
    host->show_window("TeamWindow", HOME_TEAM_ID, AWAY_TEAM_ID, Requester::Owner);
    frame(0.05);
    host->hide_all_windows(); // the player's: dropped
    host->hide_all_windows(Requester::Owner);
    // 0.05 + 0.12 = 0.17 s is just past the opening's 0.16 s. The closing has begun, but `closed`
    // waits for its end.
    frame(0.12); // the opening ends and the closing begins
    EXPECT_TRUE(host->is_transitioning());
    EXPECT_TRUE(take().empty());
    settle();
    // `user_closed_windows` is absent because the owner asked for this, not the player.
    EXPECT_EQ(take(), (Log{"closed"}));
    EXPECT_FALSE(host->is_visible());
    EXPECT_FALSE(host->is_window_open());

    // Hidden: `closed` at once.
    host->hide_all_windows();
    EXPECT_EQ(take(), (Log{"closed"}));
}

TEST_F(WindowHostTest, AClickBesideTheWindowClosesItAndOneInsideDoesNot) {
    build();
    host->show_window("ChatWindow");
    settle();
    // Settling after this click gives a wrongly started closing time to finish before the check.
    click({400, 300}); // inside the chat window in the middle
    settle();
    EXPECT_TRUE(host->is_window_open("ChatWindow"));
    click({20, 20});
    settle();
    // The order counts: `closed` comes first, then the signal that the player was the cause.
    EXPECT_EQ(take(), (Log{"closed", "user_closed_windows"}));
}

TEST_F(WindowHostTest, TheSettingsWindowsCloseIconClosesTheWindow) {
    // Has to precede build(), which hands the icon to the chat window.
    close_icon = std::make_shared<FakeTexture>(64, 64);
    build();
    host->show_window("ChatWindow");
    settle();
    auto* chat = host->find_child("ChatWindow");
    ASSERT_NE(chat, nullptr);
    auto* close = chat->find_child_as<TextureButton>("CloseButton");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(&static_cast<ChatWindow*>(chat)->close_button(), close);
    // A button without width could not be hit, and the click below would land beside it.
    EXPECT_GT(close->rect().w, 0.0);
    // Clicks through the position on screen, so that the window's placement and scaling are taken
    // into account.
    click(close->screen_rect().center());
    settle();
    EXPECT_FALSE(host->is_window_open("ChatWindow"));
    EXPECT_EQ(take(), (Log{"closed", "user_closed_windows"}));
}

TEST_F(WindowHostTest, TheMenuFocusesItsFirstButtonAndWalksItsButtons) {
    build();
    host->show_window("MenuWindow");
    MenuWindow& menu = *host->menu_window();
    frame();
    EXPECT_TRUE(menu.preferences_button().has_focus());
    key(Key::Down); // ignored during the opening: the host walks only once it is open
    EXPECT_EQ(host->menu_index(), 0u);
    settle();
    key(Key::Down);
    EXPECT_EQ(host->menu_index(), 1u);
    EXPECT_TRUE(menu.leave_button().has_focus());
    EXPECT_FALSE(menu.preferences_button().has_focus());
    // Presses the focused leave button. Its signal comes at once, while `closed` follows when the
    // closing has run; the player's closing signal does not appear.
    key(Key::KeypadEnter);
    EXPECT_EQ(take(), (Log{"leave"}));
    settle();
    EXPECT_EQ(take(), (Log{"closed"}));

    // Each opening starts at the first button again.
    host->show_window("MenuWindow");
    EXPECT_EQ(host->menu_index(), 0u);
    settle();
    // The preferences button switches to a window this host lacks: a warning, nothing more.
    std::vector<std::string> warnings;
    // The sink gets its target through the user pointer, as the lambda captures nothing.
    log::set_sink([](log::Level, std::string_view m,
                     void* user) { static_cast<std::vector<std::string>*>(user)->emplace_back(m); },
                  &warnings);
    menu.preferences_button().press();
    // Removed before the vector it writes to goes out of scope; a later message would otherwise
    // write to a dead object.
    log::set_sink(nullptr, nullptr);
    EXPECT_EQ(warnings,
              (std::vector<std::string>{"[WindowHost] Window not found: PreferencesWindow"}));
    EXPECT_TRUE(host->is_window_open("MenuWindow"));
}

// On the desktop the field has the focus after one frame, so two frames are ample to notice it
// here.
TEST_F(WindowHostTest, OnAMobileDeviceTheChatDoesNotFocusItsField) {
    build(true);
    host->show_window("ChatWindow");
    settle();
    EXPECT_FALSE(field->has_focus());
}

TEST_F(WindowHostTest, CallsToMissingWindowsAreSkipped) {
    // No windows are added, so every call below meets a missing target. Returning without a crash
    // is most of the test; the host must also stay hidden.
    auto bare = std::make_unique<WindowHost>();
    WindowHost* empty = scene->add_child(std::move(bare));
    frame();
    empty->set_players_source(players);
    empty->set_match_state(false, true);
    empty->set_self_assign(true);
    empty->request_pause_toggle();
    empty->request_restart();
    empty->set_setup_state(240, 5, "mini", false, false, 0);
    empty->show_window("TeamWindow");
    EXPECT_FALSE(empty->is_visible());
    EXPECT_EQ(empty->team_window(), nullptr);
}

} // namespace
} // namespace kw::test
