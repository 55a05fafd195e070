/*
 * Runs the screen where a player sets a name, picks or creates a room, and waits for the relay's
 * answer. Button handlers check their input, record the request in _pending and send it through
 * AppState; the answer comes back through _on_message, where lobby_reaction weighs it against
 * _pending. While _pending is set, handlers that would start another request return early. A
 * granted room sets _entering, and the next update hands over to the arena with the messages that
 * arrived in between. Keyboard and gamepad moves go through one NavigationList per panel, with
 * _nav_index as the shared position.
 */
#include "game/lobby/lobby.h"

#include "engine/core/log.h"
#include "engine/core/platform.h"
#include "engine/core/scene_tree.h"
#include "engine/core/tween.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/panel.h"
#include "engine/ui/scroll_list.h"
#include "engine/ui/theme.h"
#include "engine/ui/ui_root.h"
#include "game/global/app_state.h"
#include "game/global/input_bindings.h"
#include "game/lobby/alert_panel.h"
#include "game/lobby/popup_manager.h"
#include "game/lobby/room_distance.h"
#include "game/lobby/rooms_table.h"

#include <algorithm>

namespace kw {

namespace {

constexpr Vec2 ROOMS_PANEL_SIZE{920, 600};
constexpr Color ERROR_TEXT{1.0f, 0.4f, 0.4f, 1.0f};
constexpr const char* NICKNAME_TOO_SHORT_PLACEHOLDER = "At least 2 characters";
constexpr Color LOBBY_BACKGROUND{0.035f, 0.07f, 0.06f, 1.0f};
constexpr const char* HINT_TEXT =
    "Create a room, practise against bots, or pick a room from the list to join it. Your "
    "nickname is on the button at the top right.";

// The position passes through own_location together with has_location, so callers get an optional
// and must handle a player whose place is not known.
std::optional<GeoPoint> own_position(const AppState& app) {
    return own_location(app.has_location, app.my_lat, app.my_lon);
}

Button* add_button(Control& parent, const std::string& text, const std::string& name) {
    auto* b = parent.emplace_child<Button>(text, name);
    b->set_custom_minimum_size({140, 0});
    return b;
}

// Eight rooms around `own` (or a city when there is none) for trying the table out.
std::vector<RoomEntry> sample_rooms(GeoPoint own) {
    struct Sample {
        const char* name;
        int peers;
        bool locked;
        std::optional<double> dlat, dlon;
    };
    // The offsets are degrees added to `own`. The last entry lands on the opposite side of the
    // globe: from latitude 52.52 the offset is -105.04, which gives -52.52. The entry with no
    // offsets tries out a room without a position.
    const Sample samples[] = {
        {"Sunday League", 3, false, 0.05, 0.04},
        {"Team #1 practice", 7, true, 1.5, -2.0},
        {"Full house", 12, false, 4.0, 6.0},
        {"Almost full", 10, false, -8.0, 12.0},
        {"Nowhere to be found", 2, false, std::nullopt, std::nullopt},
        {"A room whose name is far too long for the name column of the rooms table, so its end is "
         "cut",
         1, true, -20.0, 40.0},
        {"Late night futsal", 11, true, 30.0, -80.0},
        {"Antipodes", 5, false, -own.lat * 2.0, 180.0},
    };
    std::vector<RoomEntry> rooms;
    int n = 0;
    for (const Sample& s : samples) {
        RoomEntry r;
        // Keys run from 5a1000 to 5a1007, so each sample row has its own.
        r.key = "5a" + std::to_string(1000 + n++);
        r.name = AppState::escape_room_name(s.name);
        r.peer_count = s.peers;
        r.locked = s.locked;
        if (s.dlat && s.dlon) {
            // Latitude is held within 89 degrees of the equator: from 70, an offset of 30 would
            // give 100 and becomes 89. Longitude wraps instead of stopping: 13.40 + 180 is 193.40,
            // and one turn back makes it -166.60.
            r.host_lat = std::clamp(own.lat + *s.dlat, -89.0, 89.0);
            double lon = own.lon + *s.dlon;
            while (lon > 180.0)
                lon -= 360.0;
            r.host_lon = lon;
        }
        rooms.push_back(std::move(r));
    }
    return rooms;
}

} // namespace

Lobby::Lobby(AppState& app, LobbyOptions options) : Node("Lobby"), _app(app), _options(options) {}

Lobby::~Lobby() = default;

// Start-up, in order.
void Lobby::ready() {
    Theme::get().font_medium();
    Theme::get().font_black();
    // These four calls depend on their order. _build creates the fields, _load_profile writes into
    // them, _build_navigation takes their pointers, and _connect attaches to the app's signals
    // before connect_to_server runs, so that nothing the attempt reports is missed.
    _build();
    _load_profile();
    _build_navigation();
    _connect();
    _app.connect_to_server();
    // An attempt can already have failed when the call returns; reading the failure here lets the
    // first status line say so.
    _link_failed = !_app.link_failure().empty();
    _app.fetch_my_location();
    _nav_index = 0;
    _request_rooms_list();
    _play_entry_animation();
    _focus_create_room_after_frame();
    // An error left in AppState from before this screen is shown once; clearing it keeps the next
    // lobby from showing it again.
    if (!_app.last_error.empty()) {
        _show_alert(_app.last_error);
        _app.last_error.clear();
    }
}

void Lobby::exit_tree() {
    // The handlers capture `this`, while the app is only referenced and its signals can outlive
    // this node. The connections are therefore dropped when the lobby leaves the tree.
    _connections.clear();
    _row_connections.clear();
}

// ---- building ----

void Lobby::_build() {
    add_game_actions(tree()->input_map());
    auto* background = emplace_child<ColorRect>("LobbyBackground", LOBBY_BACKGROUND);
    background->set_preset(LayoutPreset::FullRect);
    background->set_mouse_filter(MouseFilter::Ignore);
    _content = emplace_child<Control>("CenterContent");
    _content->set_preset(LayoutPreset::FullRect);
    _content->set_mouse_filter(MouseFilter::Ignore);
    // The rooms panel comes first and fills the button pointers; _build_popups then fills the
    // field structs. _build_navigation needs both sets.
    _rooms_panel = &_build_rooms_panel(*_content);
    _build_popups();
    emplace_child<UiRoot>();
}

// Stacks the title row, hint, link status, table and button row in one column. Only the table
// expands vertically, so it takes the height the other rows leave. The controls that later code
// changes or listens to are stored in members on the way.
Panel& Lobby::_build_rooms_panel(Control& content) {
    const Theme& theme = Theme::get();
    auto* panel = content.emplace_child<Panel>(ROOMS_PANEL, theme.window_style());
    panel->set_preset(LayoutPreset::Center, ROOMS_PANEL_SIZE);
    auto* column = panel->emplace_child<VBox>("RoomsColumn");
    column->set_preset(LayoutPreset::FullRect);
    column->set_separation(theme.spacing_large);

    auto* top = column->emplace_child<HBox>("TopRow");
    top->set_separation(theme.spacing);
    auto* title = top->emplace_child<Label>("Rooms", "RoomsTitle");
    title->set_font(theme.font_black());
    title->set_font_size(theme.size_heading);
    title->set_size_flags(SIZE_EXPAND_FILL, SIZE_FILL);
    // The button starts without text because its caption depends on the player's name;
    // _load_profile refreshes it again once a saved name is in.
    _profile_button = add_button(*top, "", "ProfileButton");
    _refresh_profile_button();

    auto* hint = column->emplace_child<Label>(HINT_TEXT, "RoomsHint");
    hint->set_font(theme.font_medium());
    hint->set_font_size(theme.size_body);
    hint->set_color(theme.text_dim);

    _link_status = column->emplace_child<Label>("", "LinkStatus");
    _link_status->set_font(theme.font_medium());
    _link_status->set_font_size(theme.size_body);
    _link_status->set_color(theme.warning);
    _link_status->set_ellipsis(true);

    auto* table = column->emplace_child<Panel>("RoomsTable", theme.panel_style());
    table->set_size_flags(SIZE_FILL, SIZE_EXPAND_FILL);
    _rooms_list = table->emplace_child<ScrollList>("RoomList");
    _rooms_list->set_preset(LayoutPreset::FullRect);
    _rooms_list->set_separation(0);

    auto* bottom = column->emplace_child<HBox>("BottomRow");
    bottom->set_separation(theme.spacing);
    _refresh_button = add_button(*bottom, "Refresh", "RefreshButton");
    _replays_button = add_button(*bottom, "Replays", "ReplaysButton");
    auto* spacer = bottom->emplace_child<Control>("Spacer");
    spacer->set_size_flags(SIZE_EXPAND_FILL, SIZE_FILL);
    spacer->set_mouse_filter(MouseFilter::Ignore);
    // The empty text matters: _on_practice_size takes it as the sign of its first call and shows
    // the starting size without stepping on.
    _practice_size_button = add_button(*bottom, "", "PracticeSizeButton");
    _practice_button = add_button(*bottom, "Practice", "PracticeButton");
    _on_practice_size(); // shows the default size
    _create_room_button = add_button(*bottom, "Create room", "CreateRoomButton");
    _create_room_button->set_primary(true);
    return *panel;
}

// Each make_ function returns a window and fills the struct passed to it with pointers to that
// window's controls. The manager takes the window over, so the structs stay usable only as long as
// the manager keeps it.
void Lobby::_build_popups() {
    _popups = emplace_child<PopupManager>();
    _popups->add_window(make_profile_popup(_profile));
    _popups->add_window(make_create_room_popup(_create));
    _popups->add_window(make_password_popup(_password));
    _popups->add_window(make_replays_popup(_replays_popup));
    _popups->add_window(std::make_unique<AlertPanel>());
}

void Lobby::_load_profile() {
    // With loading switched off the name counts as empty and this block is skipped, which leaves
    // the name given for this run in place. A saved name goes into the field whole, while the one
    // used for play is cut to NICKNAME_MAX_CHARS.
    if (std::string name = _options.load_saved_name ? _app.load_player_name() : ""; !name.empty()) {
        _profile.nickname->set_text(name);
        _app.player_name = first_characters(name, NICKNAME_MAX_CHARS);
    }
    if (std::string label = _options.load_saved_label ? _app.load_player_label() : "";
        !label.empty()) {
        _profile.label->set_text(label);
        _app.player_label = first_characters(label, LABEL_MAX_CHARS);
    }
    // A name or label given for this run stands in its field as well.
    if (!_options.load_saved_name)
        _profile.nickname->set_text(_app.player_name);
    if (!_options.load_saved_label)
        _profile.label->set_text(_app.player_label);
    _refresh_profile_button();
}

// Gives each panel the controls the keys walk through, in that order, and wires up the buttons and
// fields. The replays list is missing here because its rows exist only once the popup is opened;
// _on_open_replays builds it.
void Lobby::_build_navigation() {
    _nav_controls[ROOMS_PANEL] =
        NavigationList({_create_room_button, _profile_button, _replays_button, _refresh_button,
                        _practice_button, _practice_size_button});
    _nav_controls["MyPlayerPanel"] =
        NavigationList({_profile.nickname, _profile.label, _profile.continue_button});
    _nav_controls["CreateRoomPanel"] =
        NavigationList({_create.room_name, _create.password, _create.create_button});
    _nav_controls["PasswordPanel"] = NavigationList({_password.password, _password.enter_button});
    auto* alert = dynamic_cast<AlertPanel*>(_popups->window(PopupManager::ALERT_PANEL));
    _nav_controls[std::string(PopupManager::ALERT_PANEL)] = NavigationList({alert->ok_button()});
    // Focus can also move by other means than the navigation keys, such as a grab_focus call.
    // Listening on every listed control keeps _nav_index on the one that really has the focus.
    for (auto& [panel, list] : _nav_controls)
        for (Control* c : list.items())
            _connections += c->focus_entered.connect([this, c] { _on_nav_ctrl_focus_entered(c); });

    _connections += _create_room_button->pressed.connect([this] { _on_open_create_room(); });
    _connections += _practice_button->pressed.connect([this] { _on_practice(); });
    _connections += _practice_size_button->pressed.connect([this] { _on_practice_size(); });
    _connections +=
        _profile_button->pressed.connect([this] { _popups->show_popup("MyPlayerPanel"); });
    _connections += _refresh_button->pressed.connect([this] { _on_refresh_rooms(); });
    _connections += _replays_button->pressed.connect([this] { _on_open_replays(); });
    _connections +=
        _profile.continue_button->pressed.connect([this] { _submit_player_settings(); });
    // Submitting the text in either field does the same as pressing the continue button, so both
    // ways pass the same checks.
    _connections += _profile.nickname->text_submitted.connect(
        [this](const std::string&) { _submit_player_settings(); });
    _connections += _profile.label->text_submitted.connect(
        [this](const std::string&) { _submit_player_settings(); });
    _connections += _create.create_button->pressed.connect([this] { _on_create_room_confirm(); });
    _connections += _create.room_name->text_submitted.connect(
        [this](const std::string&) { _on_create_room_confirm(); });
    _connections += _password.enter_button->pressed.connect([this] { _submit_password(); });
    _connections += _password.password->text_submitted.connect(
        [this](const std::string&) { _submit_password(); });
    // The alert only reports its OK press; hiding the popup happens here.
    _connections += alert->dismissed.connect([this] { _popups->hide_popup(); });
    _connections += _popups->popup_closed.connect([this] { _on_popup_closed(); });
}

// Everything the app reports reaches the lobby through these five signals. The reason passed with
// connect_failed is dropped, since the status line only says that the relay cannot be reached.
void Lobby::_connect() {
    _connections +=
        _app.message_received.connect([this](const RelayMessage& m) { _on_message(m); });
    _connections += _app.location_updated.connect([this] { _on_location_updated(); });
    _connections += _app.connected.connect([this] { _on_connected(); });
    _connections += _app.disconnected.connect([this] { _on_disconnected(); });
    _connections +=
        _app.connect_failed.connect([this](const std::string&) { _on_connect_failed(); });
}

void Lobby::_play_entry_animation() {
    if (!_content || !_rooms_panel)
        return;
    _content->set_opacity(0.0);
    // A pivot at the middle makes the panel grow from its centre rather than from a corner.
    _rooms_panel->set_pivot({0.5, 0.5});
    _rooms_panel->set_scale(ENTRY_SCALE);
    // The tween callbacks capture the two controls themselves and not the lobby. The tween is
    // created for this node, which also owns both controls.
    Control* content = _content;
    Panel* panel = _rooms_panel;
    _entry = tree()->create_tween(this);
    // Without this the scaling would wait for the fade to end; both are meant to run over the same
    // ENTRY_DURATION.
    _entry->set_parallel(true);
    _entry->tween_method([content](double o) { content->set_opacity(o); }, 0.0, 1.0, ENTRY_DURATION,
                         Ease::SineOut);
    _entry->tween_method([panel](double s) { panel->set_scale(s); }, ENTRY_SCALE, 1.0,
                         ENTRY_DURATION, Ease::SineOut);
}

// ---- per frame ----

void Lobby::update(double dt) {
    // The retry runs before the text is read, so an attempt that fails at once shows in the same
    // frame.
    _keep_link_trying(dt);
    _link_status->set_text(link_status_text());
    _link_status->set_visible(!_link_status->text().empty());
    // The arena is entered from here and not from _on_message, so the screen change does not
    // happen inside the app's message signal. Flag and queue are reset before the emit, and
    // nothing after it touches the lobby, because a listener may replace this screen.
    if (_entering) {
        _entering = false;
        std::vector<RelayMessage> later = std::move(_for_the_arena);
        _for_the_arena.clear();
        room_entered.emit(later);
    }
}

// An empty result means the link is open, and update hides the line. Otherwise the text depends on
// _link_failed, which stays set through later attempts until one succeeds, so the line does not
// flip back to the connecting text at each retry.
std::string Lobby::link_status_text() const {
    if (_app.is_link_open())
        return "";
    if (_link_failed)
        return "Cannot reach the relay at " + _app.SERVER_URL + ", retrying\xE2\x80\xA6";
    return CONNECTING_TEXT;
}

// Counts down only while the link is fully closed. An open link or an attempt under way refills
// the wait, so a drop is followed by a whole LINK_RETRY_INTERVAL before the first new attempt.
void Lobby::_keep_link_trying(double dt) {
    if (_app.is_link_open() || _app.link_state() != WebSocketClient::State::Closed) {
        _retry_wait = LINK_RETRY_INTERVAL;
        return;
    }
    _retry_wait -= dt;
    if (_retry_wait > 0.0)
        return;
    // The wait is refilled before connecting, so a failed attempt is not repeated on the very next
    // frame.
    _retry_wait = LINK_RETRY_INTERVAL;
    _app.connect_to_server();
    if (!_app.link_failure().empty())
        _link_failed = true;
}

// Puts the focus on the create button once the current work is done. The popup check runs at that
// later moment, so a popup opened in the meantime, such as a start-up alert, keeps its focus.
void Lobby::_focus_create_room_after_frame() {
    tree()->call_deferred(
        [this] {
            _nav_index = 0;
            if (!_popups->is_popup_open())
                _create_room_button->grab_focus();
        },
        this);
}

// ---- the link ----

void Lobby::_on_connected() {
    _link_failed = false;
    // The exchange reads and clears the flag in one step: one lost link leads to one new list
    // request, and later connects without a loss send none.
    if (std::exchange(_list_wanted_on_connect, false))
        _request_rooms_list();
}

void Lobby::_on_connect_failed() {
    _link_failed = true;
}

void Lobby::_on_disconnected() {
    // The flag is set even when no request was running, because the rooms on screen may be out of
    // date by the time the link is back.
    _list_wanted_on_connect = true;
    // With nothing pending the status line is notice enough; the alert is for a player whose join
    // or create has just been cut off.
    if (_pending == RoomRequest::None)
        return;
    _end_request();
    _forget_typed_password();
    _show_alert(CONNECTION_LOST_ALERT);
}

// ---- the rooms list ----

void Lobby::_request_rooms_list() {
    // Sending changes nothing on screen. The old rows stay until the answer arrives in _on_message
    // and is drawn by _populate_rooms_list.
    _app.send(Json{{"type", "list-rooms"},
                   {"payload", {{"project", AppState::PROJECT}, {"instance", _app.VERSION}}}});
}

// Sorts and draws the rooms, and keeps them unsorted for another pass. The parameter is a copy, so
// _on_location_updated can pass _last_rooms_snapshot itself, and the snapshot has to be taken
// before the sort moves the rooms away.
void Lobby::_populate_rooms_list(std::vector<RoomEntry> rooms) {
    _last_rooms_snapshot = rooms;
    const std::optional<GeoPoint> own = own_position(_app);
    render_rooms_table(
        *_rooms_list, sort_rooms_by_distance(std::move(rooms), own), own,
        [this](const RoomEntry& room) { _on_room_button_pressed(room); }, _row_connections);
    _list_rendered = true;
}

void Lobby::_on_location_updated() {
    // Before the first list there is nothing to sort again; the list will use the new position
    // when it comes.
    if (_list_rendered)
        _populate_rooms_list(_last_rooms_snapshot);
}

void Lobby::_on_refresh_rooms() {
    _request_rooms_list();
    _nav_index = 0;
    _focus_create_room_after_frame();
}

void Lobby::_on_open_replays() {
    // A replay would leave the lobby in the middle of a join or create, so the popup stays shut
    // until the relay has answered.
    if (_pending != RoomRequest::None)
        return;
    render_replays_list(
        *_replays_popup.list, _replays,
        [this](const std::string& path) { replay_requested.emit(path); }, _replay_rows);
    // The keys move through the rows, then the close button.
    std::vector<Control*> items;
    // The list can hold children that are not buttons; the cast leaves those out of the key order.
    for (const auto& child : _replays_popup.list->children()) {
        if (auto* row = dynamic_cast<Button*>(child.get()))
            items.push_back(row);
    }
    Node* panel = _popups->window("ReplaysPanel");
    items.push_back(panel->find_child_as<Control>("CloseButton"));
    for (Control* item : items)
        _replay_rows +=
            item->focus_entered.connect([this, item] { _on_nav_ctrl_focus_entered(item); });
    // The new list replaces the one from the last opening, whose row pointers may be gone. It is
    // stored before the popup shows, so that focus arriving with the popup finds its control in
    // it.
    _nav_controls["ReplaysPanel"] = NavigationList(std::move(items));
    _popups->show_popup("ReplaysPanel");
}

// Goes through the same path as a list from the relay, so sorting, distances and row presses can
// be tried without one. The fixed point stands in when the player's position is not known.
void Lobby::debug_populate_fake_rooms() {
    const GeoPoint around = own_position(_app).value_or(GeoPoint{52.52, 13.40});
    _populate_rooms_list(sample_rooms(around));
}

// ---- joining and creating ----

void Lobby::_on_room_button_pressed(const RoomEntry& room) {
    if (_pending != RoomRequest::None)
        return;
    // The name and the number of players are checked before the password is asked for, so nobody
    // types one for a room that would refuse them anyway.
    if (const auto refusal = join_refusal(_app.player_name, room.peer_count)) {
        _show_alert(*refusal);
        return;
    }
    const std::string name = room.name.value_or("Unnamed");
    if (!room.locked) {
        _join_room_now(room.key, name, "");
        return;
    }
    // The popup returns at once, so the chosen room is remembered here for _submit_password to use
    // later.
    _pending_join_room_id = room.key;
    _pending_join_room_name = name;
    _popups->show_popup("PasswordPanel");
    // The field is reset on each opening, so a password typed for another room does not carry
    // over. It takes the focus only after the popup is shown.
    _password.password->clear();
    _password.password->set_font_color(Theme::get().text);
    _password.password->set_placeholder("Password");
    _password.password->grab_focus();
}

// Joins an existing room; both the open and the locked path end here. Unlike the metadata for a
// new room, this carries nothing but the password, which is empty for an open room.
void Lobby::_join_room_now(const std::string& key, const std::string& name,
                           const std::string& password) {
    if (_pending != RoomRequest::None)
        return;
    _practice = false;
    _app.room_id = key;
    _app.room_name = name;
    _app.room_metadata = Json{{"password", password}};
    // Set before the call, because an answer is judged against _pending and would not be matched
    // to a join otherwise.
    _pending = RoomRequest::Join;
    _app.join_room(key, name, _app.room_metadata);
}

// The relay checks the password; the typed text goes with the join as it is.
void Lobby::_submit_password() {
    // An empty key means no locked room has been picked. The key is kept after a refusal, so a
    // corrected password can be sent for the same room.
    if (_pending_join_room_id.empty() || _pending != RoomRequest::None)
        return;
    _join_room_now(_pending_join_room_id, _pending_join_room_name, _password.password->text());
}

void Lobby::_on_open_create_room() {
    // While a request runs the popup still opens, but its fields are left as they are and the name
    // check is skipped.
    if (_pending != RoomRequest::None) {
        _popups->show_popup("CreateRoomPanel");
        return;
    }
    if (const auto refusal = create_refusal(_app.player_name)) {
        _show_alert(*refusal);
        return;
    }
    _create.room_name->set_text(_app.player_name + "'s room");
    _create.password->clear();
    _popups->show_popup("CreateRoomPanel");
}

void Lobby::_on_create_room_confirm() {
    if (_pending != RoomRequest::None)
        return;
    const std::optional<std::string> name = room_name_from_field(_create.room_name->text());
    // No value means the typed name was turned down. The fields keep their text, so the player can
    // correct it.
    if (!name) {
        _show_alert(ROOM_NAME_ALERT);
        return;
    }
    _practice = false;
    _request_new_room(*name, _create.password->text());
}

// Shared by the create popup and the practice button. Returns false and changes nothing if a
// request is already running; true means the request was sent, not that the room exists.
bool Lobby::_request_new_room(const std::string& name, const std::string& password) {
    if (_pending != RoomRequest::None)
        return false;
    const std::string key = AppState::generate_room_id();
    _app.room_id = key;
    _app.room_name = name;
    _app.room_metadata = Json{{"name", name},
                              {"password", password},
                              {"host_lat", _app.my_lat},
                              {"host_lon", _app.my_lon}};
    _pending = RoomRequest::Create;
    // The button stays disabled until _end_request restores it. When the arena opens it is left
    // so, as the lobby is about to hand over.
    _create.create_button->set_disabled(true);
    _create.create_button->set_text(CREATING_TEXT);
    _app.join_room(key, name, _app.room_metadata);
    return true;
}

// A room of its own with no password, both sides filled with the host's bots in the arena.
void Lobby::_on_practice() {
    if (_pending != RoomRequest::None)
        return;
    if (const auto refusal = create_refusal(_app.player_name)) {
        _show_alert(*refusal);
        return;
    }
    // Marks the coming room as practice; the ordinary create and join paths set this back to
    // false, so the flag tells of the latest request.
    _practice = true;
    _request_new_room(_app.player_name + "'s practice", "");
}

// Each press shows the next size, round to the first.
void Lobby::_on_practice_size() {
    // The remainder brings the last size back to the first: with three sizes, index 2 would go to
    // (2 + 1) % 3 = 0.
    if (!_practice_size_button->text().empty())
        _practice_size = (_practice_size + 1) % std::size(PRACTICE_SIZES);
    const std::string n = std::to_string(PRACTICE_SIZES[_practice_size]);
    _practice_size_button->set_text(n + " v " + n);
}

// Used for each way a request can fail. Resetting the create button after a failed join does no
// harm, since it then already has this state.
void Lobby::_end_request() {
    _pending = RoomRequest::None;
    _create.create_button->set_disabled(false);
    _create.create_button->set_text(CREATE_TEXT);
}

// Once the relay has answered, the typed password is of no further use.
void Lobby::_forget_typed_password() {
    // Metadata that is not an object has no key to erase. The rest of it, such as the room's name,
    // stays for later use.
    if (_app.room_metadata.is_object())
        _app.room_metadata.erase("password");
}

// ---- relay messages ----

void Lobby::_on_message(const RelayMessage& message) {
    // Once the room is granted, further messages belong to the arena. They are queued in order of
    // arrival and passed on by update; handled here they would be lost to it.
    if (_entering) {
        _for_the_arena.push_back(message);
        return;
    }
    const LobbyReaction reaction = lobby_reaction(_pending, message);
    switch (reaction.what) {
    case LobbyReaction::Do::Nothing:
        break;
    case LobbyReaction::Do::RenderRooms:
        _populate_rooms_list(read_room_entries(read_array(message.fields, "rooms")));
        break;
    case LobbyReaction::Do::OpenArena:
        _forget_typed_password();
        // _pending is cleared directly instead of through _end_request, so the create button does
        // not come back to life before the hand-over.
        _pending = RoomRequest::None;
        _entering = true;
        break;
    case LobbyReaction::Do::LeaveVanishedRoom:
        // The room is left before the request ends, and the list is asked for again so that the
        // vanished room drops out of the table.
        _app.leave_room();
        _end_request();
        _show_alert(reaction.alert);
        _request_rooms_list();
        break;
    case LobbyReaction::Do::ShowRefusal:
        _end_request();
        _forget_typed_password();
        // Only a wrong password empties the field; after another refusal the typed text can still
        // be right.
        if (reaction.wrong_password)
            _password.password->clear();
        _show_alert(reaction.alert);
        break;
    }
}

// ---- alerts, profile, focus ----

void Lobby::_show_alert(std::string text) {
    // Logged first, because the next line moves the text away.
    log::info("[Lobby] Alert: " + text);
    _popups->show_alert(std::move(text));
}

void Lobby::_submit_player_settings() {
    const ProfileEntry entry =
        read_profile_fields(_profile.nickname->text(), _profile.label->text());
    // A rejected entry saves nothing and leaves the popup open with the nickname marked. The
    // colours go back to normal on the next accepted entry.
    if (!entry.accepted) {
        _profile.nickname->set_font_color(ERROR_TEXT);
        _profile.nickname->set_placeholder(NICKNAME_TOO_SHORT_PLACEHOLDER);
        return;
    }
    _profile.nickname->set_font_color(Theme::get().text);
    _profile.label->set_font_color(Theme::get().text);
    // Each value is both set for this run and saved for later ones. The profile button is
    // refreshed after that, since it reads the name from the app.
    _app.player_name = entry.nickname;
    _app.save_player_name(entry.nickname);
    _app.player_label = entry.label;
    _app.save_player_label(entry.label);
    _refresh_profile_button();
    _popups->hide_popup();
}

void Lobby::_refresh_profile_button() {
    if (!_profile_button)
        return;
    _profile_button->set_text(_app.player_name.empty() ? "Set nickname"
                                                       : display_text(_app.player_name));
}

void Lobby::_on_popup_closed() {
    _nav_index = 0;
    _focus_create_room_after_frame();
}

// Names the panel whose list the keys should use: the open popup, or else the rooms panel. The
// result has to match a key of _nav_controls for _nav_list to find anything.
std::string Lobby::current_nav_panel() const {
    return _popups->is_popup_open() ? _popups->get_current_popup() : ROOMS_PANEL;
}

// Returns null for a panel without a list, so callers have to test the result. The lookup does not
// add an entry, as operator[] would.
NavigationList* Lobby::_nav_list(const std::string& panel) {
    const auto it = _nav_controls.find(panel);
    return it == _nav_controls.end() ? nullptr : &it->second;
}

void Lobby::_on_nav_ctrl_focus_entered(Control* control) {
    NavigationList* list = _nav_list(current_nav_panel());
    if (!list)
        return;
    const int at = list->index_of(control);
    // A control from a panel that is not the current one is not in the list and gives a negative
    // index; the shared position then stays put.
    if (at >= 0) {
        _nav_index = static_cast<size_t>(at);
        list->set_index(_nav_index);
    }
}

// ---- keyboard and gamepad ----

void Lobby::unhandled_input(InputEvent& e) {
    const InputMap& map = tree()->input_map();
    // The order of these checks matters. A close pressed during a transition fails this test and
    // is swallowed further down, so a popup cannot be closed twice or half open.
    if (map.event_is_action_pressed(e, "close_window") && _popups->is_popup_open() &&
        !_popups->is_transitioning()) {
        _popups->close_by_player();
        e.handled = true;
        return;
    }
    if (e.type == InputType::Key && e.key == Key::F9 && e.pressed && !e.echo &&
        tree()->platform().facts().debug_build) {
        debug_populate_fake_rooms();
        e.handled = true;
        return;
    }
    // Input is marked handled and dropped while a popup moves, so that keys do not act on a panel
    // that is on its way in or out.
    if (_popups->is_transitioning()) {
        e.handled = true;
        return;
    }
    _navigate(e);
}

void Lobby::_navigate(InputEvent& e) {
    NavigationList* list = _nav_list(current_nav_panel());
    if (!list)
        return;
    const InputMap& map = tree()->input_map();
    // Confirm is dealt with before the list sees the event and counts as handled even when no
    // button could be pressed.
    if (map.event_is_action_pressed(e, "confirm_event")) {
        _confirm_current_control(e);
        e.handled = true;
        return;
    }
    // The lists keep their own index, so the shared one is written in before a move and read back
    // after it.
    list->set_index(_nav_index);
    NavigationList::Actions moves;
    moves.back = {"move_up", "move_left"};
    moves.on = {"move_down", "move_right"};
    // With no confirm action of its own the list only moves; presses are left to
    // _confirm_current_control.
    moves.confirm.clear();
    if (list->handle_input(e, map, moves))
        _nav_index = list->index();
}

void Lobby::_confirm_current_control(InputEvent& e) {
    NavigationList* list = _nav_list(current_nav_panel());
    UiRoot* ui = UiRoot::of(tree());
    if (!list || !ui)
        return;
    Control* focused = ui->focus_owner();
    // Focus on a control outside the current panel is ignored, so confirm cannot press a button
    // behind an open popup.
    if (!focused || list->index_of(focused) < 0)
        return;
    auto* button = dynamic_cast<BaseButton*>(focused);
    // A focused button takes the platform's accept as its own press.
    if (!button || button->is_disabled() || tree()->input_map().event_is_action(e, "ui_accept"))
        return;
    button->press();
}

} // namespace kw
