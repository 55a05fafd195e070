// The arena's window glue: the window host with its windows, the heads-up menu buttons, the
// shortcuts, the team window as the home screen while the match is stopped, and the hand-over
// of the screen to the touch controls' edit mode.
//
// The glue's own opening and closing (match start and stop, the home screen, edit mode) asks
// the window host as its owner, so that a request falling into an animation is carried out
// when it ends instead of being lost: a client that joins a running match sees its home
// window opening when the first state says the match runs, and must not be left behind it.
// What the player asks for (buttons, shortcuts) is dropped during an animation.

#include "engine/core/input_map.h"
#include "engine/core/platform.h"
#include "engine/core/scene_tree.h"
#include "engine/ui/panel.h"
#include "engine/ui/theme.h"
#include "game/arena/arena.h"
#include "game/arena/ui/chat_window.h"
#include "game/arena/ui/hud.h"
#include "game/arena/ui/menu_buttons.h"
#include "game/arena/ui/menu_window.h"
#include "game/arena/ui/preferences_window.h"
#include "game/arena/ui/score_panel.h"
#include "game/arena/ui/setup_window.h"
#include "game/arena/ui/team_window.h"
#include "game/arena/ui/touch_controls.h"
#include "game/arena/ui/ui_icons.h"
#include "game/arena/ui/window_host.h"
#include "game/global/app_state.h"

namespace kw {

namespace {

// The glue passes this for its own requests. The closing helper further down passes it too, even
// when a shortcut starts it; by then _handle_shortcut has already turned away anything that came
// during an animation.
constexpr auto OWNER = ModalLayer::Requester::Owner;

} // namespace

// Creates the buttons and windows but wires nothing. _connect_windows does the wiring later and
// skips whatever is still null.
void Arena::_build_windows() {
    Platform& platform = tree()->platform();
    const UiIcons icons = UiIcons::load(platform.textures());

    _menu_buttons = _hud->emplace_child<MenuButtons>(icons);

    // The host is filled while this function still owns it and moves into the tree last. The raw
    // window pointers taken on the way stay good, because the move hands over ownership and not
    // the windows themselves.
    auto host = std::make_unique<WindowHost>(platform.facts().is_mobile);
    // Starts fully transparent, so adding it darkens nothing.
    auto* backdrop = host->emplace_child<ColorRect>(std::string(ModalLayer::BACKDROP_NAME),
                                                    Theme::get().backdrop.with_alpha(0.0f));
    backdrop->set_preset(LayoutPreset::FullRect);
    host->add_window(std::make_unique<TeamWindow>(icons, _match.teams, _match.identity));
    auto* chat = host->add_window(std::make_unique<ChatWindow>());
    host->add_window(std::make_unique<MenuWindow>(icons));
    auto* setup = host->add_window(std::make_unique<SetupWindow>());
    // The window gets two callbacks for loading and saving settings. Both capture this, so neither
    // may run once the arena is gone.
    auto* preferences = host->add_window(std::make_unique<PreferencesWindow>(
        [this](std::string_view key, const SettingValue& fallback) {
            return _app.load_setting(key, fallback);
        },
        [this](std::span<const SettingEntry> entries) { _app.save_settings(entries); }));
    // These three were built without the icon set, unlike the team and menu windows, so their
    // close icon is set here.
    for (WindowFrame* window : std::initializer_list<WindowFrame*>{chat, setup, preferences})
        window->set_close_icon(icons.close);
    _window_host = add_child(std::move(host));
}

// Connections made here go into one bag, which _release_windows clears in one go. Calling this
// twice without a release between would connect the handlers twice, and one click would then act
// twice.
void Arena::_connect_windows() {
    ConnectionBag& c = _window_connections;
    if (_menu_buttons) {
        c += _menu_buttons->chat_requested.connect([this] { _on_chat_requested(); });
        c += _menu_buttons->teams_requested.connect([this] { _on_teams_requested(); });
        c += _menu_buttons->menu_requested.connect([this] { _on_menu_requested(); });
    }
    if (WindowHost* host = _window_host) {
        c += host->team_assign_requested.connect(
            [this](const std::string& player, const std::string& team) {
                _on_team_assign_requested(player, team);
            });
        c += host->start_stop_requested.connect([this] { on_start_stop_requested(); });
        c += host->pause_toggled.connect([this](bool paused) { on_pause_toggled(paused); });
        c += host->leave_requested.connect([this] { on_leave_requested(); });
        c += host->chat_message_submitted.connect(
            [this](const std::string& text) { on_chat_message_submitted(text); });
        c += host->user_closed_windows.connect([this] { _on_user_closed_windows(); });
        c += host->chat_requested.connect([this] { _on_chat_requested(); });
        c += host->menu_requested.connect([this] { _on_menu_requested(); });
        c += host->setup_requested.connect([this] { _on_setup_requested(); });
        // The setup window's changes go to _chat as requests. None of these handlers writes to the
        // match settings itself.
        c += host->setup_time_limit_changed.connect(
            [this](int64_t minutes) { _chat.on_setup_time_limit_requested(minutes); });
        c += host->setup_goal_limit_changed.connect(
            [this](int64_t goals) { _chat.on_setup_goal_limit_requested(goals); });
        c += host->setup_field_size_changed.connect(
            [this](const std::string& size) { _chat.on_setup_field_size_requested(size); });
        c += host->setup_auto_assign_changed.connect(
            [this](bool value) { _chat.on_setup_auto_assign_requested(value); });
        c += host->setup_self_assign_changed.connect(
            [this](bool value) { _chat.on_setup_self_assign_requested(value); });
        c += host->setup_bot_count_changed.connect(
            [this](int64_t count) { _chat.on_setup_bot_count_requested(count); });
        host->set_players_source(_match.players);
        // The chat window shows its unread badge on the buttons, so it holds a pointer to them
        // until _release_windows sets it back to null.
        if (ChatWindow* chat = host->chat_window())
            chat->set_unread_badge(_menu_buttons);
        if (PreferencesWindow* prefs = host->preferences_window()) {
            c += prefs->settings_changed.connect([this] { apply_preferences(); });
            c += prefs->control_positions_requested.connect(
                [this] { _on_control_positions_requested(); });
            // Read once, when connecting: touch controls that appear after this call are not
            // noticed here.
            prefs->set_controls_available(_touch && _touch->is_available());
        }
    }
}

// The waiting callback in _after_windows_closed is kept outside the bag and needs its own
// disconnect, or a window closing later could still call into the arena.
void Arena::_release_windows() {
    _window_connections.clear();
    _after_windows_closed.disconnect();
    if (ChatWindow* chat = _window_host ? _window_host->chat_window() : nullptr)
        chat->set_unread_badge(nullptr);
}

// The match state goes in before the team window is asked for, so the window opens knowing whether
// play is stopped or paused. The debug window comes last, so that its request follows the one for
// the team window.
void Arena::_open_home_window() {
    _sync_window_match_state();
    _refresh_hud_visibility();
    _show_team_window(false);
    if (_window_host)
        _window_host->set_self_assign(_match.settings.self_assign);
    _open_debug_window();
}

void Arena::_open_debug_window() {
    if (!_window_host || _options.open_window.empty())
        return;
    // The option may name any window, the setup window included, so its values are filled in
    // first.
    set_setup_state(_chat.setup_state());
    _window_host->show_window(_options.open_window, HOME_TEAM_ID, AWAY_TEAM_ID, OWNER);
}

// ---- requests ----

void Arena::_show_team_window(bool by_player) {
    if (_window_host)
        _window_host->show_window(WindowHost::TEAM_WINDOW, HOME_TEAM_ID, AWAY_TEAM_ID,
                                  by_player ? ModalLayer::Requester::Player : OWNER);
}

void Arena::_on_chat_requested() {
    if (_window_host)
        _window_host->show_window(WindowHost::CHAT_WINDOW);
}

void Arena::_on_teams_requested() {
    _show_team_window(true);
}

void Arena::_on_menu_requested() {
    if (_window_host)
        _window_host->show_window(WindowHost::MENU_WINDOW);
}

void Arena::_on_setup_requested() {
    if (!_window_host)
        return;
    // Refreshed before each opening, so that the window shows the current values and not those of
    // its last visit.
    set_setup_state(_chat.setup_state());
    _window_host->show_window(WindowHost::SETUP_WINDOW);
}

// During play, closing the windows simply leaves the field in view. While stopped, the team window
// is asked for as owner, so the request survives a closing animation that is still running.
void Arena::_on_user_closed_windows() {
    if (_match.flow.stopped)
        _show_team_window(false);
}

// The host may move any player and applies it at once. A client can only ask for itself, and only
// while self-assignment is on; its message carries the team alone. Any other request from a client
// is dropped silently.
void Arena::_on_team_assign_requested(const std::string& player_id, const std::string& team_id) {
    if (_match.identity.is_host) {
        _match.host_apply_team_assign(player_id, team_id);
        return;
    }
    if (_match.settings.self_assign && player_id == _match.identity.my_id)
        _protocol.client().send_team_request(team_id);
}

// ---- the team window as the home screen ----

void Arena::_sync_window_match_state() {
    if (_window_host)
        _window_host->set_match_state(_match.flow.stopped, _match.flow.paused);
}

// With nothing open, only the home screen may be due. With a window open, that is hidden first and
// the team window follows once the closing has ended. So in a stopped match, closing the chat
// leads back to the team window, while in a running match it leads to the field.
void Arena::_close_windows_and_maybe_reopen_team() {
    if (!_window_host)
        return;
    if (!_window_host->is_visible()) {
        if (_match.flow.stopped)
            _show_team_window(false);
        return;
    }
    _window_host->hide_all_windows(OWNER);
    if (_match.flow.stopped)
        _after_windows_closed = _window_host->closed.connect_once([this] {
            // Asked again because the match may have started while the windows were closing; the
            // team window would then cover the running game.
            if (_match.flow.stopped)
                _show_team_window(false);
        });
}

bool Arena::_window_visible() const {
    return _window_host && _window_host->is_visible();
}

// ---- edit mode of the touch controls ----

void Arena::_on_control_positions_requested() {
    if (!_window_host)
        return;
    // Edit mode waits until the windows are gone, as they would cover the controls being moved.
    // The callback is connected before the hide below, so the closed signal cannot be missed even
    // if it comes at once.
    _after_windows_closed = _window_host->closed.connect_once([this] {
        if (_touch)
            _touch->enter_edit_mode();
        _refresh_hud_visibility();
    });
    _window_host->hide_all_windows(OWNER);
}

// The counterpart to entering edit mode: the windows were hidden for it, so a stopped match gets
// its home screen back unless a window is already showing.
void Arena::_on_touch_edit_mode_exited() {
    _refresh_hud_visibility();
    if (_match.flow.stopped && _window_host && !_window_host->is_visible())
        _show_team_window(false);
}

// ---- shortcuts ----

void Arena::unhandled_input(InputEvent& e) {
    if (!e.handled && _handle_shortcut(e))
        e.handled = true;
}

// Returns true when the event is used up, which can be the case even if nothing happened.
bool Arena::_handle_shortcut(const InputEvent& e) {
    if (!_window_host || !tree() || _leaving)
        return false;
    // While windows animate, any event that gets here counts as used, so no shortcut can start a
    // second opening or closing on top of the first.
    if (_window_host->is_transitioning())
        return true;
    const InputMap& map = tree()->input_map();
    const auto pressed = [&](std::string_view action) {
        return map.event_is_action_pressed(e, action);
    };
    if (pressed("camera_focus")) {
        if (_view) {
            const PlayerRecord* own = _match.players.find(_match.identity.my_id);
            // The flag is true for a spectator and also for a player with no record yet.
            _view->camera().cycle_camera_focus(!own || is_spectator(*own));
        }
        return true;
    }
    if (pressed("pause_match")) {
        // In a stopped match there is nothing to pause, yet the key is still used up.
        if (!_match.flow.stopped)
            _window_host->request_pause_toggle();
        return true;
    }
    // The menu key toggles: it closes whatever window is open, and opens the menu only when none
    // is. The close key shares the first half and never opens the menu.
    const bool menu = pressed("menu_window");
    if (menu || pressed("close_window")) {
        if (_window_host->is_visible())
            _close_windows_and_maybe_reopen_team();
        else if (menu)
            _window_host->show_window(WindowHost::MENU_WINDOW);
        return true;
    }
    // Closes only if the chat itself is open. With another window showing, the chat is asked for
    // instead.
    if (pressed("chat_window")) {
        if (_window_host->is_window_open(WindowHost::CHAT_WINDOW))
            _close_windows_and_maybe_reopen_team();
        else
            _on_chat_requested();
        return true;
    }
    // Works like the chat key, except that in a stopped match closing the team window brings it
    // back once the closing has ended.
    if (pressed("team_window")) {
        if (_window_host->is_window_open(WindowHost::TEAM_WINDOW))
            _close_windows_and_maybe_reopen_team();
        else
            _show_team_window(true);
        return true;
    }
    return false;
}

// ---- what the match and the chat tell ----

void Arena::self_assign_changed(bool on) {
    if (_window_host)
        _window_host->set_self_assign(on);
}

// The values are passed by position, and auto_assign and self_assign are neighbouring flags, so
// swapping them would compile and show each under the other's name.
void Arena::set_setup_state(const SetupState& state) {
    if (_window_host)
        _window_host->set_setup_state(state.time_limit, state.goal_limit, state.field_size,
                                      state.auto_assign, state.self_assign, state.bot_count);
}

} // namespace kw
