#pragma once

// The lobby: the room browser where a visit begins and where the arena returns to. A fresh
// lobby is built for each visit.
//
// Start-up (ready): the fonts, the saved name and label into the profile fields and AppState,
// the navigation table, the connections to AppState, the link and the location lookup, the
// rooms request, the entry animation, and the create-room button's focus after the frame. A
// reason left in `last_error` by the arena is shown once as an alert and cleared.
//
// Rooms come in "rooms-list" answers and are shown ordered by distance (room_distance.h).
// Creating or joining sends one request and remembers which (lobby_rules.h): while it is
// pending, rows, create and enter do nothing. The answer that confirms it opens the arena:
// `room_entered` is told from the lobby's update in that frame, with every message that came
// after the confirmation in that frame, for the arena to take first (the scene change itself
// waits for the end of the frame).
//
// The link: its state shows above the table ("Connecting to the relay…", "Cannot reach the
// relay at URL, retrying…"), a link that is not open is tried again every few seconds, and a
// link lost with a request pending ends the request with the alert "Connection lost.".
//
// Needs: AppState for its lifetime. Tells: room_entered. Popups: popup_manager.h; controls
// named for scripts and tests: "CreateRoomButton", "PracticeButton", "PracticeSizeButton",
// "ProfileButton", "RefreshButton", "RoomRow<n>", the popups' fields and buttons
// (lobby_popups.h), "LinkStatus", "ReplaysButton" and the replays' "ReplayRow<n>"
// (replays_popup.h).

#include "engine/core/node.h"
#include "engine/core/signal.h"
#include "engine/ui/navigation_list.h"
#include "game/global/relay_message.h"
#include "game/lobby/lobby_popups.h"
#include "game/lobby/lobby_rules.h"
#include "game/lobby/replays_popup.h"
#include "game/lobby/room_entry.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kw {

class AppState;
class Button;
class Control;
class Label;
class LineEdit;
class Panel;
class PopupManager;
class ScrollList;
class Tween;
class UiRoot;

// What a lobby takes from the settings at start: a name or label given for this run on the
// command line stays instead of the saved one.
struct LobbyOptions {
    bool load_saved_name = true;
    bool load_saved_label = true;
};

class Lobby final : public Node {
  public:
    static constexpr double ENTRY_DURATION = 0.35;     // seconds of the entry animation
    static constexpr double ENTRY_SCALE = 0.96;        // the rooms panel's scale at its start
    static constexpr double LINK_RETRY_INTERVAL = 2.0; // seconds between tries of a closed link
    static constexpr const char* CREATE_TEXT = "Create";
    static constexpr const char* CREATING_TEXT = "Creating...";
    static constexpr const char* CONNECTING_TEXT = "Connecting to the relay\xE2\x80\xA6";
    static constexpr const char* ROOMS_PANEL = "RoomsPanel";
    static constexpr int PRACTICE_SIZES[] = {1, 2, 3, 4, 5}; // players a side
    static constexpr size_t DEFAULT_PRACTICE_SIZE = 2;       // index of 3 v 3

    explicit Lobby(AppState& app, LobbyOptions options = {});
    ~Lobby() override;

    void ready() override;
    void update(double dt) override;
    void exit_tree() override;
    void unhandled_input(InputEvent& e) override;

    // The relay confirmed this lobby's request; the messages that came after it in the same
    // frame, in order, are the arena's.
    Signal<std::vector<RelayMessage>&> room_entered;
    // A replay of the "Replays" list was chosen: the file's path.
    Signal<const std::string&> replay_requested;

    // What the "Replays" list offers, newest first (the shell reads the files).
    void set_replays(std::vector<ReplayListing> replays) { _replays = std::move(replays); }
    void _on_open_replays();

    // Operations of the screen, called by its buttons, fields and notifications.
    void _request_rooms_list();
    void _populate_rooms_list(std::vector<RoomEntry> rooms);
    void _on_room_button_pressed(const RoomEntry& room);
    void _join_room_now(const std::string& key, const std::string& name,
                        const std::string& password);
    void _submit_password();
    void _on_open_create_room();
    void _on_create_room_confirm();
    void _on_message(const RelayMessage& message);
    void _on_location_updated();
    void _on_refresh_rooms();
    void debug_populate_fake_rooms();
    void _submit_player_settings();
    void _show_alert(std::string text);
    void _confirm_current_control(InputEvent& e);

    // For tests and scripts.
    RoomRequest pending_request() const { return _pending; }
    const std::vector<RoomEntry>& last_rooms_snapshot() const { return _last_rooms_snapshot; }
    std::string link_status_text() const;
    PopupManager& popups() const { return *_popups; }
    Button& create_room_button() const { return *_create_room_button; }
    // A practice match: the button that creates one, and the one that picks its size.
    Button& practice_button() const { return *_practice_button; }
    Button& practice_size_button() const { return *_practice_size_button; }
    // Players a side of the practice match to come; 0 when the pending or last request was no
    // practice.
    int practice_per_side() const { return _practice ? PRACTICE_SIZES[_practice_size] : 0; }
    const CreateRoomPopup& create_popup() const { return _create; }
    const ProfilePopup& profile_popup() const { return _profile; }
    const PasswordPopup& password_popup() const { return _password; }
    ScrollList& rooms_list() const { return *_rooms_list; }
    // The panel whose controls the keys move through: the open popup's, else the rooms panel.
    std::string current_nav_panel() const;
    size_t nav_index() const { return _nav_index; }

  private:
    void _build();
    Panel& _build_rooms_panel(Control& content);
    void _build_popups();
    void _load_profile();
    void _build_navigation();
    void _connect();
    void _play_entry_animation();
    void _focus_create_room_after_frame();
    void _on_nav_ctrl_focus_entered(Control* control);
    void _on_popup_closed();
    void _on_connected();
    void _on_disconnected();
    void _on_connect_failed();
    void _keep_link_trying(double dt);
    void _end_request();
    void _on_practice();
    void _on_practice_size();
    // Asks the relay for a new room by that name; false while another request is pending.
    bool _request_new_room(const std::string& name, const std::string& password);
    void _forget_typed_password();
    void _refresh_profile_button();
    void _navigate(InputEvent& e);
    NavigationList* _nav_list(const std::string& panel);

    AppState& _app;
    LobbyOptions _options;
    Control* _content = nullptr;
    Panel* _rooms_panel = nullptr;
    ScrollList* _rooms_list = nullptr;
    Label* _link_status = nullptr;
    Button* _create_room_button = nullptr;
    Button* _practice_button = nullptr;
    Button* _practice_size_button = nullptr;
    size_t _practice_size = DEFAULT_PRACTICE_SIZE;
    bool _practice = false; // the pending create is a practice room
    Button* _profile_button = nullptr;
    Button* _refresh_button = nullptr;
    Button* _replays_button = nullptr;
    PopupManager* _popups = nullptr;
    ProfilePopup _profile;
    CreateRoomPopup _create;
    PasswordPopup _password;
    ReplaysPopup _replays_popup;
    std::vector<ReplayListing> _replays;
    std::shared_ptr<Tween> _entry;

    std::map<std::string, NavigationList, std::less<>> _nav_controls;
    size_t _nav_index = 0;

    RoomRequest _pending = RoomRequest::None;
    std::string _pending_join_room_id;
    std::string _pending_join_room_name;
    std::vector<RoomEntry> _last_rooms_snapshot;
    bool _list_rendered = false;
    bool _entering = false;                   // the request was confirmed this frame
    std::vector<RelayMessage> _for_the_arena; // what came after the confirmation
    bool _link_failed = false;                // the last try to open the link failed
    bool _list_wanted_on_connect = false;     // the link was lost: ask again once it opens
    double _retry_wait = 0.0;                 // seconds until the next try of a closed link

    ConnectionBag _connections;
    ConnectionBag _row_connections;
    ConnectionBag _replay_rows;
};

} // namespace kw
