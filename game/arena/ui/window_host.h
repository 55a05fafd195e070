#pragma once

// WindowHost: the arena's one layer of in-match windows, at most one shown at a time over a
// dimmed backdrop (a ModalLayer). Its children, found by name, are "Background" and the
// windows "TeamWindow", "ChatWindow", "MenuWindow", "SetupWindow" and "PreferencesWindow";
// any of them may be missing, and every call that would reach a missing one is skipped.
//
// It passes the arena's calls down to its windows and its windows' notifications up to the
// arena, under the same names. It also runs the menu window: the preferences button switches
// to "PreferencesWindow", the leave button closes and asks at once to leave, and while the
// menu is open and still "move_up"/"move_down" walk its buttons and "confirm_event" presses
// the one selected.
//
// Who asks matters during an animation: the player's show and hide (menu buttons, shortcuts,
// the windows' own buttons) are dropped; the arena's glue asks as Requester::Owner and is
// carried out when the animation ends (see ModalLayer).

#include "engine/core/signal.h"
#include "engine/ui/modal_layer.h"
#include "engine/ui/navigation_list.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kw {

class ChatWindow;
class MenuWindow;
class PlayersTable;
class PreferencesWindow;
class SetupWindow;
class TeamWindow;

class WindowHost final : public ModalLayer {
  public:
    static constexpr const char* NAME = "WindowHost";
    static constexpr const char* TEAM_WINDOW = "TeamWindow";
    static constexpr const char* CHAT_WINDOW = "ChatWindow";
    static constexpr const char* MENU_WINDOW = "MenuWindow";
    static constexpr const char* SETUP_WINDOW = "SetupWindow";
    static constexpr const char* PREFERENCES_WINDOW = "PreferencesWindow";

    // On a mobile device opening the chat does not focus its text field (no keyboard pops up
    // unasked).
    explicit WindowHost(bool mobile = false);

    // The two team ids matter only for "TeamWindow", which is configured with them.
    void show_window(std::string_view window_name, std::string_view home_team_id = {},
                     std::string_view away_team_id = {}, Requester who = Requester::Player);
    void hide_all_windows(Requester who = Requester::Player);
    // False while hidden; otherwise true for "" and for the shown window's name.
    bool is_window_open(std::string_view window_name = {}) const { return is_open(window_name); }

    // ---- to the team window ----
    void set_players_source(const PlayersTable& players);
    void set_match_state(bool stopped, bool paused);
    void set_self_assign(bool value);
    void set_paused(bool paused);
    void request_pause_toggle();
    void request_restart();
    // ---- to the setup window ----
    // The time limit in seconds, the field size a key.
    void set_setup_state(double time_limit, int64_t goal_limit, std::string_view field_mode,
                         bool auto_assign, bool self_assign, int64_t bot_count);

    TeamWindow* team_window() const;
    ChatWindow* chat_window() const;
    MenuWindow* menu_window() const;
    SetupWindow* setup_window() const;
    PreferencesWindow* preferences_window() const;
    // Where the menu's selection stands.
    size_t menu_index() const { return _menu_nav.index(); }

    // The player closed the windows (close button, click beside); after `closed`.
    Signal<> user_closed_windows;
    // The menu's leave button.
    Signal<> leave_requested;
    // The chat window's submitted line.
    Signal<const std::string&> chat_message_submitted;
    // The team window's notifications.
    Signal<const std::string&, const std::string&> team_assign_requested; // player, team id
    Signal<> start_stop_requested;
    Signal<bool> pause_toggled;
    Signal<const std::string&> player_selected;
    Signal<> chat_requested;
    Signal<> menu_requested;
    Signal<> setup_requested;
    // The setup window's requests.
    Signal<int64_t> setup_time_limit_changed; // minutes
    Signal<int64_t> setup_goal_limit_changed;
    Signal<const std::string&> setup_field_size_changed;
    Signal<bool> setup_auto_assign_changed;
    Signal<bool> setup_self_assign_changed;
    Signal<int64_t> setup_bot_count_changed;

    // The menu's keys, before the controls.
    void input(InputEvent& e) override;

  protected:
    void window_adopted(Control& window) override;

  private:
    void _wire_team_window(TeamWindow& window);
    void _wire_menu_window(MenuWindow& window);
    void _wire_setup_window(SetupWindow& window);
    // At the end of the frame: the keyboard focus for the window that just opened.
    void _focus_after_opening(const std::string& window_name);

    bool _mobile;
    NavigationList _menu_nav;
    ConnectionBag _window_connections;
    Connection _user_closed;
};

} // namespace kw
