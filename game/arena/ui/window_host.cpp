/*
 * Joins the arena to its in-match windows: calls from the arena go down to the window found by
 * name, and window signals are emitted again as signals of the host. The signals are hooked up in
 * window_adopted, which picks the wiring by the window's type and keeps the connections in
 * _window_connections. Opening goes through show_window, whose callback configures the team
 * window, resets the menu selection and arranges the keyboard focus. The selection in _menu_nav is
 * filled when the menu window is adopted, reset when it opens and moved by input.
 */
#include "game/arena/ui/window_host.h"

#include "engine/core/scene_tree.h"
#include "engine/ui/button.h"
#include "engine/ui/line_edit.h"
#include "game/arena/ui/chat_window.h"
#include "game/arena/ui/menu_window.h"
#include "game/arena/ui/preferences_window.h"
#include "game/arena/ui/setup_window.h"
#include "game/arena/ui/team_window.h"

namespace kw {

WindowHost::WindowHost(bool mobile)
    : ModalLayer(NAME, "[WindowHost] Window not found: "), _mobile(mobile) {
    // The lambda captures this, so the connection is held in a member of the host.
    _user_closed = user_closed.connect([this] { user_closed_windows.emit(); });
}

// The casts tell windows apart by type, not by name. A window that matches none of them gets no
// connection here.
void WindowHost::window_adopted(Control& window) {
    if (auto* team = dynamic_cast<TeamWindow*>(&window))
        _wire_team_window(*team);
    else if (auto* menu = dynamic_cast<MenuWindow*>(&window))
        _wire_menu_window(*menu);
    else if (auto* setup = dynamic_cast<SetupWindow*>(&window))
        _wire_setup_window(*setup);
    else if (auto* chat = dynamic_cast<ChatWindow*>(&window))
        _window_connections += chat->message_submitted.connect(
            [this](const std::string& text) { chat_message_submitted.emit(text); });
}

void WindowHost::_wire_setup_window(SetupWindow& w) {
    _window_connections +=
        w.time_limit_changed.connect([this](int64_t m) { setup_time_limit_changed.emit(m); });
    _window_connections +=
        w.goal_limit_changed.connect([this](int64_t g) { setup_goal_limit_changed.emit(g); });
    _window_connections += w.field_size_changed.connect(
        [this](const std::string& size) { setup_field_size_changed.emit(size); });
    _window_connections +=
        w.auto_assign_changed.connect([this](bool v) { setup_auto_assign_changed.emit(v); });
    _window_connections +=
        w.self_assign_changed.connect([this](bool v) { setup_self_assign_changed.emit(v); });
    _window_connections +=
        w.bot_count_changed.connect([this](int64_t n) { setup_bot_count_changed.emit(n); });
}

void WindowHost::_wire_team_window(TeamWindow& w) {
    _window_connections +=
        w.team_assign_requested.connect([this](const std::string& player, const std::string& team) {
            team_assign_requested.emit(player, team);
        });
    _window_connections += w.start_stop_requested.connect([this] { start_stop_requested.emit(); });
    _window_connections += w.pause_toggled.connect([this](bool p) { pause_toggled.emit(p); });
    _window_connections +=
        w.player_selected.connect([this](const std::string& id) { player_selected.emit(id); });
    _window_connections += w.chat_requested.connect([this] { chat_requested.emit(); });
    _window_connections += w.menu_requested.connect([this] { menu_requested.emit(); });
    _window_connections += w.setup_requested.connect([this] { setup_requested.emit(); });
}

void WindowHost::_wire_menu_window(MenuWindow& w) {
    // The list is taken from the window's own order at adoption; show_window later just moves the
    // index within it.
    _menu_nav.set_items(w.navigation_order());
    _window_connections +=
        w.preferences_button().pressed.connect([this] { show_window(PREFERENCES_WINDOW); });
    // The hide request goes out before leave_requested, so listeners run after it. It is made as
    // Requester::Player and can be dropped during an animation; leave_requested is emitted either
    // way.
    _window_connections += w.leave_button().pressed.connect([this] {
        hide_all_windows();
        leave_requested.emit();
    });
}

// A dynamic_cast of null gives null, so the result is null both when no window has this name and
// when the one found is of another type. The getters below work the same way, and callers must
// check.
TeamWindow* WindowHost::team_window() const {
    return dynamic_cast<TeamWindow*>(window(TEAM_WINDOW));
}

MenuWindow* WindowHost::menu_window() const {
    return dynamic_cast<MenuWindow*>(window(MENU_WINDOW));
}

ChatWindow* WindowHost::chat_window() const {
    return dynamic_cast<ChatWindow*>(window(CHAT_WINDOW));
}

SetupWindow* WindowHost::setup_window() const {
    return dynamic_cast<SetupWindow*>(window(SETUP_WINDOW));
}

PreferencesWindow* WindowHost::preferences_window() const {
    return dynamic_cast<PreferencesWindow*>(window(PREFERENCES_WINDOW));
}

void WindowHost::show_window(std::string_view window_name, std::string_view home_team_id,
                             std::string_view away_team_id, Requester who) {
    // An Owner's request can wait for an animation to end, by which time the text behind the views
    // may be gone. The callback therefore captures string copies.
    const std::string home(home_team_id), away(away_team_id);
    open(window_name, who, [this, home, away](Control& shown) {
        const std::string& name = shown.name();
        if (auto* team = dynamic_cast<TeamWindow*>(&shown))
            team->configure(home, away);
        // Reset before the focus is arranged, so that the deferred focus_current starts from the
        // first item and not from the one left selected last time.
        if (name == MENU_WINDOW)
            _menu_nav.set_index(0);
        _focus_after_opening(name);
    });
}

void WindowHost::_focus_after_opening(const std::string& window_name) {
    if (!tree())
        return;
    if (window_name == MENU_WINDOW) {
        tree()->call_deferred([this] { _menu_nav.focus_current(); }, this);
    } else if (window_name == CHAT_WINDOW && !_mobile) {
        tree()->call_deferred(
            [this] {
                // Looked up again when the deferred call runs, so no window pointer has to stay
                // valid until then.
                if (ChatWindow* chat = chat_window())
                    chat->field().grab_focus();
            },
            this);
    }
}

void WindowHost::hide_all_windows(Requester who) {
    close(who);
}

void WindowHost::set_players_source(const PlayersTable& players) {
    // The table is not kept here: without a team window the call has no effect, and a window
    // adopted afterwards must be given it again. The same goes for the other forwarding calls
    // below.
    if (TeamWindow* w = team_window())
        w->set_players_source(players);
}

void WindowHost::set_match_state(bool stopped, bool paused) {
    if (TeamWindow* w = team_window())
        w->set_match_state(stopped, paused);
}

void WindowHost::set_self_assign(bool value) {
    if (TeamWindow* w = team_window())
        w->set_self_assign(value);
}

void WindowHost::set_paused(bool paused) {
    if (TeamWindow* w = team_window())
        w->set_paused(paused);
}

void WindowHost::request_pause_toggle() {
    if (TeamWindow* w = team_window())
        w->request_pause_toggle();
}

void WindowHost::request_restart() {
    if (TeamWindow* w = team_window())
        w->request_restart();
}

void WindowHost::set_setup_state(double time_limit, int64_t goal_limit, std::string_view field_mode,
                                 bool auto_assign, bool self_assign, int64_t bot_count) {
    // The time limit goes down in seconds while setup_time_limit_changed reports minutes, so 5
    // from that signal has to come back here as 300.0.
    if (SetupWindow* w = setup_window())
        w->configure(time_limit, goal_limit, field_mode, auto_assign, self_assign, bot_count);
}

void WindowHost::input(InputEvent& e) {
    // While a window is fading in or out, or another one is shown, the event is left untouched for
    // whoever comes next.
    if (e.handled || !tree() || !is_visible() || is_transitioning() ||
        current_window() != MENU_WINDOW)
        return;
    _menu_nav.handle_input(e, tree()->input_map());
}

} // namespace kw
