// The arena's side of replays: the host records what a spectator would receive, and a
// replay is played back as a spectator of it, through the client's own path (replication,
// snapshot buffer, interpolation, drawing).

#include "engine/core/clock.h"
#include "engine/core/platform.h"
#include "engine/core/scene_tree.h"
#include "game/arena/arena.h"
#include "game/arena/replay/replay_library.h"
#include "game/global/app_state.h"

#include <variant>

namespace kw {

namespace {

// Replay settings, with their defaults on read.
constexpr const char* RECORD_REPLAYS_KEY = "record_replays"; // bool, true
constexpr const char* REPLAYS_KEPT_KEY = "replays_kept";     // integer, 20
constexpr const char* REPLAYS_MAX_MB_KEY = "replays_max_mb"; // integer, 200
constexpr const char* RECORD_CHAT_KEY = "record_chat";       // bool, false

bool setting_bool(const AppState& app, const char* key, bool fallback) {
    const SettingValue v = app.load_setting(key, fallback);
    const bool* b = std::get_if<bool>(&v);
    return b ? *b : fallback;
}

// A whole number of at least 1; anything else gives the default.
int64_t setting_count(const AppState& app, const char* key, int64_t fallback) {
    const SettingValue v = app.load_setting(key, fallback);
    const int64_t* i = std::get_if<int64_t>(&v);
    return i && *i >= 1 ? *i : fallback;
}

} // namespace

int64_t Arena::_unix_seconds() const {
    return tree() ? tree()->platform().clock().unix_seconds()
                  : SystemClock::instance().unix_seconds();
}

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
    if (_options.record_path.empty() || !_match.identity.is_host || _recorder)
        return;
    _recorder = std::make_unique<ReplayRecorder>(_recording_config());
    _recorder->visit_started(_match, _unix_seconds());
}

void Arena::_record_match() {
    if (!_match.identity.is_host || _options.replay)
        return;
    _start_recording(); // the room may have been created after the arena started
    // Without --record, each match takes the settings as they are at its start.
    if (_options.record_path.empty()) {
        ReplayRecordingConfig c = _recording_config();
        _recorder.reset();
        if (c.scope == ReplayRecordingConfig::Scope::Off)
            return;
        _recorder = std::make_unique<ReplayRecorder>(std::move(c));
    }
    _recorder->match_started(_match, _unix_seconds());
}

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

double Arena::_update_playback(double dt) {
    const double replay_dt = _playback->advance(dt, *this);
    _protocol.snapshots().update_client_interpolation(_match, replay_dt);
    return replay_dt;
}

void Arena::replay_restart() {
    // A spectator who has just come in: no players, the match stopped, the default field.
    TeamCatalogue teams = std::move(_match.teams);
    static_cast<MatchState&>(_match) = MatchState{};
    _match.teams = std::move(teams);
    _protocol.snapshots() = SnapshotBuffer{};
    _match.setup_field();
    _match.reset_ball_and_realign();
}

void Arena::replay_deliver(Json payload, bool catching_up) {
    _replay_catching_up = catching_up;
    RelayMessage message;
    message.type = RelayType::Data;
    message.sender = _playback->header().host_id;
    message.kind = read_string(payload, "kind", "");
    message.payload = std::move(payload);
    _protocol.on_relay_message(message);
    _replay_catching_up = false;
}

} // namespace kw
