#include "game/arena/arena.h"

#include "engine/core/clock.h"
#include "engine/core/data_dir.h"
#include "engine/core/input_map.h"
#include "engine/core/log.h"
#include "engine/core/platform.h"
#include "engine/core/scene_tree.h"
#include "engine/core/utf8.h"
#include "engine/ui/base_button.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/ui_root.h"
#include "game/arena/match/room_settings.h"
#include "game/arena/net/peer_messages.h"
#include "game/arena/ui/chat_window.h"
#include "game/arena/ui/hud.h"
#include "game/arena/ui/menu_buttons.h"
#include "game/arena/ui/score_panel.h"
#include "game/arena/ui/touch_controls.h"
#include "game/arena/ui/window_host.h"
#include "game/global/app_state.h"
#include "game/global/input_bindings.h"

#include <algorithm>

namespace kw {

namespace {

// Names and texts come from other players: one log line each, whatever they contain, so
// that a peer cannot forge lines of its own in the log.
void log_chat(std::string_view text) {
    log::info("[Chat] " + utf8::sanitize_line(text));
}

} // namespace

Arena::Arena(AppState& app, ArenaOptions options)
    : Node("Arena"), _app(app), _options(std::move(options)), _match({}, this),
      _protocol(_match, *this), _chat(_match, *this, *this), _host_bots(_match, _protocol, *this) {
    _protocol.snapshots().set_smoothing(_options.smoothing);
    if (_options.bot)
        _bot = std::make_unique<BotAi>();
}

Arena::~Arena() = default;

void Arena::ready() {
    _start();
}

void Arena::exit_tree() {
    _app_connections.clear();
    _release_windows();
}

// Start-up. The window host and its windows, the HUD and the touch controls plug in at
// their steps; while a component is absent its step is skipped.
void Arena::_start() {
    if (_started)
        return;
    _started = true;
    _sync_identity();
    _build_ui();
    Platform* platform = tree() ? &tree()->platform() : nullptr;

    _match.load_teams_data(data_path(_options.teams_path));
    if (platform) {
        // The view holds the assets with the preferences, so both come now; nothing up to the
        // field reads either.
        _view = std::make_unique<ArenaView>(ArenaAssets::load(platform->textures()));
        _view->set_sound(ArenaSound::with_sounds(platform->audio(), "assets/sounds"));
        _build_touch_controls(*platform);
        apply_preferences();
    }
    _match.settings.auto_assign = false;
    _match.settings.self_assign = false;
    // Field size and limits from the room, with their fallbacks; the field is built and the
    // ball put on the centre spot.
    _match.apply_room_settings(read_room_settings(_app.room_metadata));

    if (tree()) {
        add_game_actions(tree()->input_map());
        _sampler = std::make_unique<LocalInputSampler>(tree()->input_map());
        _sampler->set_override(_bot.get());
        _sampler->set_touch(_touch);
    }

    if (_options.replay)
        _start_playback();
    else
        _enter_room();

    _hud->set_team_info(_match.teams, HOME_TEAM_ID, AWAY_TEAM_ID);
    _match.reset_ball_and_realign();
    _refresh_ball_3d_visibility();
    _open_home_window();
    // Self-assignment starts off; the window host hears it through this event.
    self_assign_changed(false);

    for (const std::string& line : _options.commands)
        _chat.on_chat_message_submitted(line);
    _start_practice();
    _take_early_messages();
    _start_recording();
    _add_replay_bar();
}

void Arena::_enter_room() {
    _app_connections +=
        _app.message_received.connect([this](const RelayMessage& m) { _on_message(m); });
    _app_connections += _app.connected.connect([this] { _on_connected(); });
    _app_connections += _app.disconnected.connect([this] { _on_disconnected(); });
    _app_connections += _app.host_disconnected.connect([this] { _on_host_disconnected(); });
    _hud->attach(_app);
    _connect_windows();
    _app.connect_to_server();

    if (_match.identity.is_host) {
        if (!_match.identity.my_id.empty() && !_match.players.contains(_match.identity.my_id))
            _match.add_player(_match.identity.my_id);
    } else {
        _protocol.client().send_hello();
    }
}

// The own player on the home side and the host's bots round it to two full sides; people who
// join take the places of bots, and the player may change sides.
void Arena::_start_practice() {
    const int per_side = std::clamp(_options.practice_per_side, 0, MAX_HOST_BOTS / 2);
    if (per_side == 0 || !_match.identity.is_host)
        return;
    _chat.apply_auto_assign(true);
    _chat.apply_self_assign(true);
    _match.host_apply_team_assign(_match.identity.my_id, HOME_TEAM_ID);
    _host_bots.set_count(2 * per_side - 1);
    _match.start_match();
}

void Arena::_take_early_messages() {
    std::vector<RelayMessage> early = std::move(_options.early_messages);
    _options.early_messages.clear();
    for (const RelayMessage& message : early)
        _on_message(message);
}

void Arena::apply_preferences() {
    if (!_view)
        return;
    _view->apply_preferences(
        ArenaPreferences::read([this](std::string_view key, const SettingValue& fallback) {
            return _app.load_setting(key, fallback);
        }));
    if (_touch)
        _touch->set_joystick_mode(_view->preferences().joystick_mode);
    _refresh_ball_3d_visibility();
    _refresh_hud_visibility();
    ArenaView::set_main_view_multisample(tree()->platform(),
                                         _view->preferences().enable_antialiasing);
}

void Arena::_sync_identity() {
    LocalIdentity& me = _match.identity;
    if (_options.replay) {
        me = {}; // a spectator of the recording: no record, not the host
        return;
    }
    me.my_id = _app.my_id;
    me.is_host = _app.is_host;
    me.player_name = _app.player_name;
    me.player_label = _app.player_label;
}

// Per frame: local input first, then the host's step or the client's sending and
// interpolation, the end timer, and the camera, HUD, 3D ball and redraw once they exist.
void Arena::update(double dt) {
    if (_leaving)
        return;
    _sync_identity();
    if (_bot)
        _bot->think(_match);
    if (_sampler)
        _sampler->read_local_input(_match, _window_visible());
    const LocalInput input = _sampler ? _sampler->sample() : LocalInput{};

    double match_dt = dt;
    if (_recorder)
        _recorder->advance(dt);
    if (_playback) {
        match_dt = _update_playback(dt);
    } else if (_match.identity.is_host) {
        _host_bots.update();
        _match.host_frame(dt, input);
    } else {
        if (_sampler)
            _sampler->send_client_input(dt, _match, *this);
        _protocol.snapshots().update_client_interpolation(_match, dt);
    }
    _match.update_match_end_timer(match_dt);
    _auto_start_if_ready();
    if (_view && tree())
        _view->update(dt, _match, _protocol.render_positions(), tree()->platform().window_size());
    _update_hud(dt);
    _write_state_dump(dt);
}

void Arena::draw(Canvas& canvas) {
    if (!_view)
        return;
    const Vec2 steering = _sampler ? _sampler->local_input : Vec2{};
    _view->draw(canvas, _match, _protocol.render_positions(), steering,
                tree() ? &tree()->platform().textures() : nullptr);
}

// ---- HUD ----

void Arena::_build_ui() {
    _hud = emplace_child<Hud>();
    if (!_options.replay) // a replay has its control bar instead
        _build_windows();
    _ui_root = emplace_child<UiRoot>();
}

void Arena::_update_hud(double dt) {
    _hud->set_score(_match.score.home, _match.score.away, _match.time_text());
    _hud->update_info(dt);
}

ChatWindow* Arena::chat_window() const {
    return find_child_as<ChatWindow>(ChatWindow::NAME);
}

void Arena::_refresh_hud_visibility() {
    const bool running = !_match.flow.stopped;
    _hud->score_panel().set_visible(running);
    if (_menu_buttons)
        _menu_buttons->set_visible(running);
    _refresh_touch_visibility();
}

// ---- touch controls ----

void Arena::_build_touch_controls(Platform& platform) {
    _touch = _hud->emplace_child<TouchControls>(_app, TouchControlImages::load(platform.textures()),
                                                _options.force_touch_controls);
    _touch_connections += _touch->kick_started.connect([this] { _on_kick_started(); });
    _touch_connections += _touch->kick_ended.connect([this] { _on_kick_ended(); });
    _touch_connections +=
        _touch->edit_mode_exited.connect([this] { _on_touch_edit_mode_exited(); });
}

void Arena::_refresh_touch_visibility() {
    if (_touch)
        _touch->set_visible(_touch->is_available() &&
                            (!_match.flow.stopped || _touch->is_in_edit_mode()));
}

void Arena::_on_kick_started() {
    if (_sampler)
        _sampler->on_kick_started(_match);
}

void Arena::_on_kick_ended() {
    if (_sampler)
        _sampler->on_kick_ended();
}

void Arena::_show_match_message() {
    const MatchMessage message = _match.message();
    _hud->set_match_message(message.text, message.color, message.shown());
}

MatchMessage Arena::shown_match_message() const {
    if (!_hud || !_hud->is_match_message_shown())
        return {};
    return {_hud->match_message().text(), _hud->match_message().color()};
}

void Arena::_auto_start_if_ready() {
    if (_options.auto_start <= 0 || !_match.identity.is_host || !_match.flow.stopped)
        return;
    int on_sides = 0;
    for (const auto& [id, record] : _match.players)
        on_sides += is_spectator(record) ? 0 : 1;
    if (on_sides >= _options.auto_start)
        _match.start_match();
}

// ---- relay messages and link ----

void Arena::_on_message(const RelayMessage& message) {
    if (_leaving)
        return;
    _sync_identity();
    _count_traffic(message);
    _protocol.on_relay_message(message);
}

void Arena::_count_traffic(const RelayMessage& message) {
    if (_match.identity.is_host || message.type != RelayType::Data ||
        message.sender != _app.host_id)
        return;
    if (message.kind == kind::SNAP)
        _options.state_dump.count_snap();
    else if (message.kind == kind::STATE)
        _options.state_dump.count_state();
}

void Arena::_on_connected() {
    _sync_identity();
    if (!_app.joined_room()) {
        // The link came back with no room: a fresh one, which this program will host.
        _app.join_room();
    } else if (!_match.identity.is_host && !_app.host_id.empty()) {
        _protocol.client().send_hello();
    }
}

void Arena::_on_host_disconnected() {
    _return_to_lobby(HOST_CLOSED_REASON);
}

void Arena::_on_disconnected() {
    _match.players.clear();
    _match.player_team.clear();
    _protocol.snapshots().forget_players();
    _return_to_lobby(CONNECTION_LOST_REASON);
}

void Arena::on_leave_requested() {
    _return_to_lobby("");
}

void Arena::_return_to_lobby(const std::string& reason) {
    if (_leaving)
        return;
    _leaving = true;
    _app.last_error = reason;
    _app.leave_room();
    if (_recorder)
        _recorder->visit_ended();
    if (_options.state_dump.enabled())
        _options.state_dump.write(summary());
    left.emit(reason);
}

// ---- state dump ----

Json Arena::summary() {
    ArenaSummaryContext context;
    context.host_id = host_id();
    context.last_error = _app.last_error;
    context.leaving = _leaving;
    if (_window_host && _window_host->is_visible())
        context.window = _window_host->current_window();
    context.ball_drawn = _protocol.render_positions().ball_pos();
    context.tick = _current_tick();
    context.ball_track = &_options.state_dump.ball_track();
    context.sent_messages = _app.sent_traffic().messages;
    context.sent_bytes = _app.sent_traffic().bytes;
    if (_hud)
        context.ping_ms = _hud->ping_meter().current_ping_ms();
    _options.state_dump.take_rates(context);
    if (!_match.identity.is_host)
        _options.state_dump.take_smoothness(_protocol.snapshots(), context);
    return make_arena_summary(_match, context);
}

long long Arena::_current_tick() const {
    return _match.identity.is_host ? _match.sim_tick : _protocol.snapshots().newest_tick();
}

void Arena::_write_state_dump(double dt) {
    if (!_options.state_dump.enabled())
        return;
    _options.state_dump.note_ball(_current_tick(), _match.ball.pos);
    if (!_match.identity.is_host)
        _options.state_dump.note_drawn(_protocol.snapshots().render_tick(),
                                       _protocol.render_positions().ball_pos());
    if (_options.state_dump.advance(dt))
        _options.state_dump.write(summary());
}

// ---- ReplicationHooks ----

std::string Arena::host_id() const {
    return _playback ? _playback->header().host_id : _app.host_id;
}

void Arena::send_to(const std::string& peer_id, const Json& payload) {
    // A replay's host is long gone; the host's own bots live in this program.
    if (!_options.replay && !_host_bots.is_bot(peer_id))
        _app.send_to(peer_id, payload);
}

bool Arena::relay_fans_out() const {
    return _app.relay_offers(RELAY_FEATURE_MULTICAST);
}

void Arena::send_to_many(const std::vector<std::string>& peer_ids, const Json& payload) {
    if (!_options.replay)
        _app.send_to_many(peer_ids, payload);
}

bool Arena::is_local_player(const std::string& peer_id) const {
    return _host_bots.is_bot(peer_id);
}

void Arena::chat_line(const ChatLine& line) {
    log_chat(line.name + ": " + line.text);
    if (ChatWindow* chat = chat_window())
        chat->add_player_message(line.name, line.text, line.nick_color,
                                 line.text_color.value_or(Color::transparent()));
}

void Arena::log_line(std::string_view event, std::string_view name) {
    const char* what = event == "join" ? " joined." : " left.";
    log_chat(std::string(name) + what);
    if (ChatWindow* chat = chat_window())
        chat->add_system_log(event, name);
}

void Arena::route_host_chat(const HostChatLine& line) {
    _chat.host_broadcast_chat(line.sender, line.name, line.text, line.team_only,
                              line.text_color.value_or(Color::transparent()));
}

// ---- MatchEvents ----
// Each event's reactions follow the order in which the scene takes them: the touch controls,
// the HUD's message, the window host, then the 3D ball and the HUD's visibility.

void Arena::tick_simulated() {
    _protocol.host().broadcast_snap();
    if (_match.players.size() > 1)
        _options.state_dump.count_snap();
}

void Arena::full_state_due() {
    _protocol.host().broadcast_state();
    if (_match.players.size() > 1)
        _options.state_dump.count_state();
}

void Arena::sound_cued(std::string_view name) {
    if (_view && !_replay_catching_up)
        _view->play_sfx(name);
    if (_match.identity.is_host)
        _protocol.host().broadcast_sfx(name);
}

// On the host, and on a client when a full state reports the start: both leave the touch
// controls' edit mode, or the player would play the match unable to steer.
void Arena::match_started() {
    _record_match();
    if (_touch && _touch->is_in_edit_mode())
        _touch->exit_edit_mode();
    _show_match_message();
    _sync_window_match_state();
    if (_window_host)
        _window_host->hide_all_windows(ModalLayer::Requester::Owner);
    _open_debug_window();
    _refresh_ball_3d_visibility();
    _refresh_hud_visibility();
}

void Arena::match_stopped() {
    if (_recorder)
        _recorder->match_stopped();
    _show_match_message();
    // The host's own kick signalling starts over. A client's counter keeps rising, so that the
    // host, which keeps the last number it saw, takes the next press as new.
    if (_match.identity.is_host && _sampler)
        _sampler->reset_kick();
    _refresh_ball_3d_visibility();
    _refresh_hud_visibility();
    _sync_window_match_state();
    _close_windows_and_maybe_reopen_team();
}

void Arena::pause_changed(bool /*paused*/) {
    _show_match_message();
    _sync_window_match_state();
}

void Arena::goal_scored(std::string_view /*team_id*/) {
    _show_match_message();
    if (_view)
        _view->camera().trigger_camera_shake();
}

void Arena::celebration_ended() {
    _show_match_message();
}

void Arena::match_ended() {
    _show_match_message();
}

void Arena::countdown_changed(bool /*active*/) {
    _refresh_ball_3d_visibility();
}

void Arena::ball_reset(Vec2 /*ball_pos*/) {
    _protocol.snapshots().reset_to_line_up(_match);
}

void Arena::_refresh_ball_3d_visibility() {
    if (_view)
        _view->refresh_ball_viewport_visibility(_match);
}

// ---- ChatHost ----

void Arena::add_system_line(std::string_view text, Color color) {
    log_chat(text);
    if (ChatWindow* chat = chat_window())
        chat->add_system_line(text, color);
}

void Arena::store_player_label(std::string_view label) {
    _app.player_label = std::string(label);
    _app.save_player_label(label);
}

bool Arena::set_bot_count(int count) {
    if (!_match.identity.is_host)
        return false;
    _host_bots.set_count(count);
    return true;
}

int Arena::bot_count() const {
    return _host_bots.count();
}

bool Arena::set_bot_level(std::string_view level) {
    const std::optional<BotLevel> parsed = parse_bot_level(level);
    if (!parsed || !_match.identity.is_host)
        return false;
    _host_bots.set_level(*parsed);
    return true;
}

WallTime Arena::local_time() const {
    if (tree())
        return tree()->platform().clock().local_time();
    return SystemClock::instance().local_time();
}

} // namespace kw
