// The arena's side of replays: the host records what a spectator would receive, and a
// replay is played back as a spectator of it, through the client's own path (replication,
// snapshot buffer, interpolation, drawing).

#include "engine/core/clock.h"
#include "engine/core/platform.h"
#include "engine/core/scene_tree.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_root.h"
#include "game/arena/arena.h"
#include "game/arena/replay/replay_library.h"
#include "game/arena/replay/replay_spectator.h"
#include "game/arena/ui/hud.h"
#include "game/global/app_state.h"

#include <algorithm>
#include <variant>

namespace kw {

namespace {

// Replay settings, with their defaults on read.
constexpr const char* RECORD_REPLAYS_KEY = "record_replays"; // bool, true
constexpr const char* REPLAYS_KEPT_KEY = "replays_kept";     // integer, 20
constexpr const char* REPLAYS_MAX_MB_KEY = "replays_max_mb"; // integer, 200
constexpr const char* RECORD_CHAT_KEY = "record_chat";       // bool, false

// A stored value that does not come back as a bool, such as the integer 1, is not converted: it
// counts as absent and gives the fallback.
bool setting_bool(const AppState& app, const char* key, bool fallback) {
    const SettingValue v = app.load_setting(key, fallback);
    const bool* b = std::get_if<bool>(&v);
    return b ? *b : fallback;
}

// A whole number of at least 1; anything else gives the default.
int64_t setting_count(const AppState& app, const char* key, int64_t fallback) {
    // The result is at least 1 as long as the fallback is, so callers may cast it to an unsigned
    // type: a stored 0 or -5 never turns into a huge limit.
    const SettingValue v = app.load_setting(key, fallback);
    const int64_t* i = std::get_if<int64_t>(&v);
    return i && *i >= 1 ? *i : fallback;
}

} // namespace

int64_t Arena::_unix_seconds() const {
    return tree() ? tree()->platform().clock().unix_seconds()
                  : SystemClock::instance().unix_seconds();
}

// A record path wins over the settings and asks for one recording of the whole visit. Only without
// it does the record setting choose one per match. When neither applies, the scope stays at the
// config's own default, and _record_match() compares it with Off.
ReplayRecordingConfig Arena::_recording_config() const {
    ReplayRecordingConfig c;
    if (!_options.record_path.empty()) {
        c.scope = ReplayRecordingConfig::Scope::WholeVisit;
        c.target = _options.record_path;
    } else if (setting_bool(_app, RECORD_REPLAYS_KEY, true)) {
        c.scope = ReplayRecordingConfig::Scope::EachMatch;
        c.target = replays_dir(_app.SETTINGS_PATH);
    }
    c.retention.keep =
        static_cast<size_t>(setting_count(_app, REPLAYS_KEPT_KEY, DEFAULT_REPLAYS_KEPT));
    // The setting is in megabytes and the limit in bytes: shifting by 20 multiplies by 1048576, so
    // 200 becomes 209715200. The cast to 64 bits comes before the shift, so the product is not cut
    // to a narrower type.
    c.retention.max_bytes =
        static_cast<uint64_t>(setting_count(_app, REPLAYS_MAX_MB_KEY, DEFAULT_REPLAYS_MAX_MB))
        << 20;
    c.chat = setting_bool(_app, RECORD_CHAT_KEY, false);
    c.game_version = _app.VERSION;
    c.room_name = _app.room_name;
    c.host_id = _match.identity.my_id;
    return c;
}

void Arena::_start_recording() {
    // The test of _recorder makes repeated calls harmless: the first successful one opens the
    // visit's recording, and the call from each later match start finds it and leaves it running.
    if (_options.record_path.empty() || !_match.identity.is_host || _recorder)
        return;
    _recorder = std::make_unique<ReplayRecorder>(_recording_config());
    _recorder->visit_started(_match, _unix_seconds());
}

void Arena::_record_match() {
    // Only a host records, and an arena that is itself playing a replay does not.
    if (!_match.identity.is_host || _options.replay)
        return;
    _start_recording(); // the room may have been created after the arena started
    // Without --record, each match takes the settings as they are at its start.
    if (_options.record_path.empty()) {
        ReplayRecordingConfig c = _recording_config();
        // The old recorder is destroyed before the next one is built, so the two never exist
        // together. When the setting has been turned off, this also leaves no recorder, and
        // spectator_stream_wanted() then answers false.
        _recorder.reset();
        if (c.scope == ReplayRecordingConfig::Scope::Off)
            return;
        _recorder = std::make_unique<ReplayRecorder>(std::move(c));
    }
    // _recorder is set on both paths here: with a record path by _start_recording(), otherwise by
    // the block above.
    _recorder->match_started(_match, _unix_seconds());
}

// Having a recorder is not enough: one that is not recording at the moment asks for no stream.
bool Arena::spectator_stream_wanted() const {
    return _recorder && _recorder->recording();
}

void Arena::spectator_message(const Json& payload) {
    if (_recorder)
        _recorder->take(payload, _match);
}

// ---- playback ----

void Arena::_start_playback() {
    // The fresh arena is the spectator that has just come in; the first frame delivers the
    // opening full state.
    _playback = std::make_unique<ReplayPlayback>(_options.replay);
}

// The order matters. advance() comes first, with this arena as the sink for the messages that fall
// due, then the interpolation moves over the updated snapshots. It moves by the replay seconds
// that advance() returned, not by the frame's dt, so the picture keeps the replay's pace.
double Arena::_update_playback(double dt) {
    const double replay_dt = _playback->advance(dt, *this);
    _protocol.snapshots().update_client_interpolation(_match, replay_dt);
    // Checked every frame, because the messages just delivered may have taken the followed player
    // off the sides.
    _follow_player(false);
    if (_replay_bar) {
        const PlayerRecord* followed = _match.players.find(_followed);
        // The end of the replay is shown as paused, which matches TogglePause: pressing it there
        // starts playing again from 0.
        _replay_bar->show_state({_playback->time(), _playback->duration(), _playback->speed(),
                                 _playback->paused() || _playback->at_end(),
                                 _view ? _view->camera().focus_mode() : CAMERA_FOCUS_BOTH,
                                 followed ? followed->name : ""});
    }
    return replay_dt;
}

void Arena::_add_replay_bar() {
    if (!_playback || !tree())
        return;
    if (!UiRoot::of(tree()))
        emplace_child<UiRoot>();
    _replay_bar = emplace_child<ReplayControlBar>();
    // The HUD's line of keys tells the replay's.
    if (auto* keys = _hud ? _hud->find_child_as<Label>("ControlsHelp") : nullptr)
        keys->set_text(REPLAY_KEYS_LINE);
    _replay_connections += _replay_bar->action_requested.connect(
        [this](ReplayAction action) { _on_replay_action(action); });
    _replay_connections +=
        _replay_bar->seek_requested.connect([this](double time) { _seek_replay(time); });
}

// Needs a running playback; the bar that sends these actions is only added when there is one.
// Every jump goes through _seek_replay(), so the followed player is checked after it.
void Arena::_on_replay_action(ReplayAction action) {
    ReplayPlayback& p = *_playback;
    switch (action) {
    case ReplayAction::TogglePause:
        // At the end, play means from the start.
        if (p.at_end()) {
            _seek_replay(0.0);
            // Set outright, not toggled: a playback at its end may or may not be paused, and a
            // toggle would pause one that was not.
            p.set_paused(false);
        } else {
            p.toggle_pause();
        }
        break;
    case ReplayAction::Back:
        _seek_replay(p.time() - REPLAY_SEEK_STEP);
        break;
    case ReplayAction::Forward:
        _seek_replay(p.time() + REPLAY_SEEK_STEP);
        break;
    case ReplayAction::BackLong:
        _seek_replay(p.time() - REPLAY_SEEK_LONG_STEP);
        break;
    case ReplayAction::ForwardLong:
        _seek_replay(p.time() + REPLAY_SEEK_LONG_STEP);
        break;
    case ReplayAction::ToStart:
        _seek_replay(0.0);
        break;
    case ReplayAction::Slower:
        p.slower();
        break;
    case ReplayAction::Faster:
        p.faster();
        break;
    case ReplayAction::CycleCamera:
        if (_view)
            _view->camera().cycle_camera_focus(false);
        break;
    case ReplayAction::FollowNext:
        _follow_player(true);
        break;
    case ReplayAction::Leave:
        _return_to_lobby("");
        break;
    }
}

// The sides may be different at the new time. A followed player who is on a side there stays
// followed, otherwise the first one on the sides takes over.
void Arena::_seek_replay(double time) {
    _playback->seek(time, *this);
    _follow_player(false);
}

// Works on the players on the sides in the order of the match's player list. With a, b, c on the
// sides and c followed, next gives a and no next keeps c. If the followed one is not among them,
// the first is taken even when next is asked for.
void Arena::_follow_player(bool next) {
    std::vector<std::string> on_sides;
    for (const auto& [id, record] : _match.players) {
        if (!is_spectator(record))
            on_sides.push_back(id);
    }
    const auto at = std::find(on_sides.begin(), on_sides.end(), _followed);
    // The empty case must be tested first, since front() below needs at least one element.
    if (on_sides.empty())
        _followed.clear();
    else if (at == on_sides.end())
        _followed = on_sides.front();
    else if (next)
        _followed = std::next(at) == on_sides.end() ? on_sides.front() : *std::next(at);
    // Passed on even when empty, so the camera does not keep a subject who has left the sides.
    if (_view)
        _view->set_camera_subject(_followed);
}

void Arena::replay_restart() {
    restart_spectator(_match, _protocol);
}

void Arena::replay_deliver(Json payload, bool catching_up) {
    // The flag holds for this one delivery only: it is set before the payload is handled and
    // cleared right after, so whatever the message sets off during the call can see that a seek is
    // catching up.
    _replay_catching_up = catching_up;
    // A replay has no relay to name a sender, so the payload is handed over under the host id
    // stored in the replay's header.
    deliver_to_spectator(_protocol, _playback->header().host_id, std::move(payload));
    _replay_catching_up = false;
}

} // namespace kw
