/*
 * Decides when a replay file is open and what goes into it. The configured scope selects whether a
 * visit or a match start opens a ReplayWriter; take then passes messages on, and the stop calls
 * close it, with pruning after a stopped match. The writer pointer is the state: while it is null,
 * messages are ignored. Record times come from the clock that advance moves, not from the wall
 * clock.
 */
#include "game/arena/replay/replay_recorder.h"

#include "engine/core/log.h"
#include "game/arena/match/match.h"
#include "game/arena/net/peer_messages.h"

namespace kw {

ReplayHeader make_replay_header(const Match& match, const ReplayRecordingConfig& config,
                                int64_t unix_seconds) {
    ReplayHeader h;
    h.game_version = config.game_version;
    h.date = utc_date_text(unix_seconds);
    h.room_name = config.room_name;
    h.host_id = config.host_id;
    h.field_size = match.settings.field_mode;
    h.home_team = std::string(HOME_TEAM_ID);
    h.away_team = std::string(AWAY_TEAM_ID);
    h.time_limit = match.settings.time_limit;
    h.goal_limit = match.settings.goal_limit;
    h.self_assign = match.settings.self_assign;
    // The player list is a snapshot taken at opening; someone who joins later appears only in the
    // recorded messages.
    for (const auto& [id, record] : match.players)
        h.players.push_back({id, record.name, record.label, record.team});
    return h;
}

ReplayRecorder::~ReplayRecorder() {
    _close();
}

void ReplayRecorder::visit_started(const Match& match, int64_t unix_seconds) {
    // A repeated call while the file is open changes nothing; opening the same target again would
    // empty it.
    if (_config.scope == ReplayRecordingConfig::Scope::WholeVisit && !_writer)
        _open(_config.target, match, unix_seconds);
}

void ReplayRecorder::match_started(const Match& match, int64_t unix_seconds) {
    if (_config.scope != ReplayRecordingConfig::Scope::EachMatch)
        return;
    // Covers a match that starts without the previous one having been stopped; that earlier file
    // is finished, but pruning waits for match_stopped.
    _close();
    _open(new_replay_path(_config.target, unix_seconds), match, unix_seconds);
}

void ReplayRecorder::match_stopped() {
    if (_config.scope != ReplayRecordingConfig::Scope::EachMatch || !_writer)
        return;
    // A copy, because _close destroys the writer that holds the path.
    const std::filesystem::path finished = _writer->path();
    // Closing comes before pruning so that the finished file is counted at its full size.
    _close();
    for (const std::filesystem::path& gone :
         prune_replays(_config.target, _config.retention, finished))
        log::info("[Replay] Deleted the old replay " + gone.string());
}

void ReplayRecorder::visit_ended() {
    _close();
}

void ReplayRecorder::take(const Json& payload, const Match& match) {
    if (!_writer)
        return;
    if (!_config.chat && read_string(payload, "kind", "") == kind::CHAT)
        return;
    // Times are relative to the opening: opened at clock 12.5, a message at 14.0 is stored at 1.5.
    _writer->append(_clock - _opened_at, match.sim_tick, payload);
}

void ReplayRecorder::_open(const std::filesystem::path& path, const Match& match,
                           int64_t unix_seconds) {
    std::string error;
    _writer = ReplayWriter::create(path, make_replay_header(match, _config, unix_seconds), error);
    if (!_writer) {
        log::warning("[Replay] Not recording: " + error);
        return;
    }
    // Must precede the take below, so that the opening full state lands at time 0 and not at an
    // offset from an earlier file.
    _opened_at = _clock;
    log::info("[Replay] Recording to " + path.string());
    take(encode(make_state_message(match)), match);
}

void ReplayRecorder::_close() {
    if (!_writer)
        return;
    // Waits for the writer thread to end, so failed() below also covers the last block.
    _writer->finish();
    if (_writer->failed())
        log::warning("[Replay] The replay " + _writer->path().string() +
                     " ends early: a write failed");
    _writer.reset();
}

} // namespace kw
