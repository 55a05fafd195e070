#pragma once

// The arena scene: one visit to a room, from the relay's answer to the return to the lobby.
//
// It owns the match data (Match) and the replication (PeerProtocol) for its lifetime, and is
// the one object that answers both the match's and replication's notifications
// (ReplicationHooks) and chat's needs (ChatHost). Start-up (`_start`, run from ready()) and
// the per-frame update follow a fixed order; see arena.cpp.
//
// The match reports what happened (MatchEvents); the arena decides what each event means for
// the scene, in one handler per event: the HUD, and the window host and the touch controls
// once they exist, take their orders there. The HUD is always present; components of the scene
// that may be missing (window host, touch controls, menu buttons, 3D sub-view, sound players)
// are skipped while absent; the chat window's lines go to the log until the window exists.
//
// The scene's controls are its children, drawn over the world (and the 3D ball) that the
// arena draws itself: the HUD layer first, then what opens over it; the UiRoot keeps itself
// the last child.
//
// Needs: AppState (the link, the room, the settings) for the whole visit. Tells: `left`,
// once, when the visit ends; what follows is the shell's choice.

#include "engine/core/node.h"
#include "engine/core/signal.h"
#include "game/arena/arena_state_dump.h"
#include "game/arena/bot/bot_ai.h"
#include "game/arena/bot/host_bots.h"
#include "game/arena/chat/chat_controller.h"
#include "game/arena/match/match.h"
#include "game/arena/net/local_input.h"
#include "game/arena/net/peer_protocol.h"
#include "game/arena/net/replication_hooks.h"
#include "game/arena/replay/replay_playback.h"
#include "game/arena/replay/replay_recorder.h"
#include "game/arena/ui/replay_control_bar.h"
#include "game/arena/view/arena_view.h"
#include "game/global/relay_message.h"

#include <memory>
#include <string>
#include <vector>

namespace kw {

class AppState;
class ChatWindow;
class Hud;
class MenuButtons;
class Platform;
class TouchControls;
class UiRoot;
class WindowHost;

struct ArenaOptions {
    std::vector<std::string> commands; // chat lines submitted once the arena has started
    int auto_start = 0;                // host: start once this many are on the sides; 0 off
    int practice_per_side = 0;         // host: a practice room, sides filled with bots to this
    bool bot = false;                  // the local player is steered by BotAi
    bool force_touch_controls = false; // the touch controls also without a touch screen
    std::string open_window; // debug: this window opens at start and after every match start
    std::string teams_path = "data/teams.json"; // under the data directory, or absolute
    ArenaStateDump state_dump;
    std::string record_path; // host: the whole visit into this replay file (--record)
    // Set: the arena plays this replay as a spectator of it, with no relay and no room.
    std::shared_ptr<const ReplayFile> replay;
    Smoothing smoothing = Smoothing::ADAPTIVE; // how a client draws the snapshots
    // Relay messages that came after the room's confirmation, before the arena started
    // (in the frame the lobby confirmed it); taken at the end of start-up, in order.
    std::vector<RelayMessage> early_messages;
};

inline constexpr const char* HOST_CLOSED_REASON = "Host closed the room.";
inline constexpr const char* CONNECTION_LOST_REASON = "Connection lost.";

class Arena final : public Node, public ReplicationHooks, public ChatHost, public ReplaySink {
  public:
    explicit Arena(AppState& app, ArenaOptions options = {});
    ~Arena() override;

    void ready() override;
    void update(double dt) override;
    void draw(Canvas& canvas) override;
    void exit_tree() override;
    // Input that no window and no control took: the arena's shortcuts.
    void unhandled_input(InputEvent& e) override;

    // The room was left, with the reason ("" when the player left, else HOST_CLOSED_REASON
    // or CONNECTION_LOST_REASON); the arena does nothing more after it.
    Signal<const std::string&> left;

    // Reads the preferences and applies them: at start-up and whenever they were changed.
    void apply_preferences();

    // Relay messages while the arena is shown.
    void _on_message(const RelayMessage& message);
    // The menu window's leave request.
    void on_leave_requested();
    // Window host requests (host only; the match ignores them on a client).
    void on_start_stop_requested() { _match.on_start_stop_requested(); }
    void on_pause_toggled(bool paused) { _match.on_pause_toggled(paused); }
    void on_chat_message_submitted(std::string_view text) { _chat.on_chat_message_submitted(text); }

    Match& match() { return _match; }
    const Match& match() const { return _match; }
    PeerProtocol& protocol() { return _protocol; }
    ChatController& chat() { return _chat; }
    LocalInputSampler* input_sampler() { return _sampler.get(); }
    ArenaView* view() { return _view.get(); } // nullptr before start-up
    bool is_leaving() const { return _leaving; }
    ReplayPlayback* playback() { return _playback.get(); } // nullptr unless playing a replay
    const ReplayRecorder* recorder() const { return _recorder.get(); } // nullptr: not recording
    // The heads-up layer; nullptr before start-up. The menu buttons and the touch controls
    // are added to it as children.
    Hud* hud() { return _hud; }
    UiRoot* ui_root() { return _ui_root; }
    // The in-match windows and the heads-up menu buttons; nullptr before start-up.
    WindowHost* window_host() { return _window_host; }
    MenuButtons* menu_buttons() { return _menu_buttons; }
    // In the HUD layer; nullptr without a platform. Hidden unless available (a touch screen or
    // --touch) and a match runs or their edit mode is on.
    TouchControls* touch_controls() { return _touch; }
    // The window host's chat window; nullptr when there is none.
    ChatWindow* chat_window() const;
    // What the HUD's match message shows (no text while hidden).
    MatchMessage shown_match_message() const;
    // The summary the state dump writes.
    Json summary();

    // ---- ReplicationHooks ----
    std::string host_id() const override;
    void send_to(const std::string& peer_id, const Json& payload) override;
    bool relay_fans_out() const override;
    void send_to_many(const std::vector<std::string>& peer_ids, const Json& payload) override;
    bool is_local_player(const std::string& peer_id) const override;
    void chat_line(const ChatLine& line) override;
    void log_line(std::string_view event, std::string_view name) override;
    void route_host_chat(const HostChatLine& line) override;
    bool spectator_stream_wanted() const override;
    void spectator_message(const Json& payload) override;

    // ---- MatchEvents ----
    void tick_simulated() override;
    void full_state_due() override;
    void sound_cued(std::string_view name) override;
    void match_started() override;
    void match_stopped() override;
    void pause_changed(bool paused) override;
    void goal_scored(std::string_view team_id) override;
    void celebration_ended() override;
    void match_ended() override;
    void countdown_changed(bool active) override;
    void ball_reset(Vec2 ball_pos) override;
    void self_assign_changed(bool on) override;

    // ---- ChatHost ----
    void add_system_line(std::string_view text, Color color) override;
    void store_player_label(std::string_view label) override;
    WallTime local_time() const override;
    void set_setup_state(const SetupState& state) override;
    bool set_bot_count(int count) override;
    int bot_count() const override;
    bool set_bot_level(std::string_view level) override;
    // The computer players this host runs in its room.
    const HostBots& host_bots() const { return _host_bots; }

    // ---- ReplaySink ----
    void replay_restart() override;
    void replay_deliver(Json payload, bool catching_up) override;

  private:
    // Start-up, in order; ready() runs it once.
    void _start();
    // Joins the room: the app state's notifications, the link, the own player or the hello.
    void _enter_room();
    // Replays (arena_replays.cpp): the host's recording of the visit (--record) and of each
    // match (the settings); the playback's start-up and its step, which returns the replay
    // seconds that passed.
    ReplayRecordingConfig _recording_config() const;
    void _start_recording();
    void _record_match();
    void _start_playback();
    double _update_playback(double dt);
    void _add_replay_bar();
    void _on_replay_action(ReplayAction action);
    void _seek_replay(double time);
    // The camera follows a player on the sides: the next one after the followed one, or the
    // first while none (or one who left) is followed.
    void _follow_player(bool next);
    int64_t _unix_seconds() const;
    void _take_early_messages();
    // Link notifications.
    void _on_connected();
    void _on_disconnected();
    void _on_host_disconnected();
    // Once: remember the reason, leave the room, tell `left`.
    void _return_to_lobby(const std::string& reason);
    void _sync_identity();
    // The scene's controls: the HUD layer and the UiRoot.
    void _build_ui();
    // Every frame after the camera: score and time left, frame rate, ping and info line.
    void _update_hud(double dt);
    // The score panel and the menu buttons are shown exactly while a match is under way, the
    // touch controls then or in their edit mode.
    void _refresh_hud_visibility();
    void _show_match_message();
    void _refresh_ball_3d_visibility();
    // The touch controls in the HUD layer, their notifications connected.
    void _build_touch_controls(Platform& platform);
    void _refresh_touch_visibility();
    void _on_kick_started();
    void _on_kick_ended();
    void _count_traffic(const RelayMessage& message);
    void _auto_start_if_ready();
    void _start_practice();
    void _write_state_dump(double dt);
    long long _current_tick() const;

    // ---- window glue (arena_windows.cpp) ----
    // The window host with its windows and the menu buttons, in the scene's layers.
    void _build_windows();
    // Start-up step 9: the windows' and buttons' notifications, the players table.
    void _connect_windows();
    // The end of start-up: the team window as the home screen.
    void _open_home_window();
    // Leaving the tree: the chat window lets go of the menu buttons' badge.
    void _release_windows();
    // The window of ArenaOptions::open_window, after whatever the glue has asked for.
    void _open_debug_window();
    void _on_chat_requested();
    void _on_teams_requested();
    void _on_menu_requested();
    void _on_setup_requested();
    void _on_user_closed_windows();
    void _on_team_assign_requested(const std::string& player_id, const std::string& team_id);
    void _on_control_positions_requested();
    void _on_touch_edit_mode_exited();
    void _sync_window_match_state();
    void _close_windows_and_maybe_reopen_team();
    void _show_team_window(bool by_player);
    bool _window_visible() const;
    // The shortcut actions; true when the event was one of them (or fell into an animation).
    bool _handle_shortcut(const InputEvent& e);

    AppState& _app;
    ArenaOptions _options;
    Match _match;
    PeerProtocol _protocol;
    ChatController _chat;
    HostBots _host_bots;
    std::unique_ptr<LocalInputSampler> _sampler; // needs the tree's input map
    std::unique_ptr<BotAi> _bot;
    std::unique_ptr<ArenaView> _view; // needs the tree's platform
    std::unique_ptr<ReplayRecorder> _recorder;
    std::unique_ptr<ReplayPlayback> _playback;
    bool _replay_catching_up = false;        // a seek is delivering: no sounds
    ReplayControlBar* _replay_bar = nullptr; // a child, while playing in a tree
    std::string _followed;                   // the player the replay's camera follows
    ConnectionBag _replay_connections;
    ConnectionBag _app_connections;
    Hud* _hud = nullptr;
    UiRoot* _ui_root = nullptr;
    WindowHost* _window_host = nullptr;
    MenuButtons* _menu_buttons = nullptr;
    ConnectionBag _window_connections;
    // The one wait for the windows' next `closed` (a later wait replaces an earlier one).
    Connection _after_windows_closed;
    TouchControls* _touch = nullptr;
    ConnectionBag _touch_connections;
    bool _started = false;
    bool _leaving = false;
};

} // namespace kw
