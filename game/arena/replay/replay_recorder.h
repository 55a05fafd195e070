#pragma once

// The host's recording: which matches go into which file, and what of the spectator stream
// is kept. The arena hands it the match's start and stop, every message a spectator would
// receive (snapshots, full states, sound cues, join and leave notices, public chat) and the
// frame time; the writing itself is the ReplayWriter's, off the frame thread.
//
// Two scopes: each match into its own file in the replays folder, whose oldest files the
// retention then deletes; or the whole arena visit into one named file (--record FILE). A
// file begins with a full state, so that it plays from its first moment.

#include "engine/core/json_read.h"
#include "game/arena/replay/replay_library.h"
#include "game/arena/replay/replay_writer.h"

#include <filesystem>
#include <memory>
#include <string>

namespace kw {

class Match;

struct ReplayRecordingConfig {
    enum class Scope {
        Off,
        EachMatch,  // `target` is the folder
        WholeVisit, // `target` is the file
    };
    Scope scope = Scope::Off;
    std::filesystem::path target;
    ReplayRetention retention;
    bool chat = false; // public chat lines go into the file
    std::string game_version;
    std::string room_name;
    std::string host_id;
};

class ReplayRecorder {
  public:
    explicit ReplayRecorder(ReplayRecordingConfig config) : _config(std::move(config)) {}
    ~ReplayRecorder();

    // The frame time, once per frame before the match's step.
    void advance(double dt) { _clock += dt; }

    void visit_started(const Match& match, int64_t unix_seconds);
    void match_started(const Match& match, int64_t unix_seconds);
    void match_stopped();
    // The arena is left: the open file is finished.
    void visit_ended();

    // A message that every spectator received.
    void take(const Json& payload, const Match& match);

    // A file is open.
    bool recording() const { return _writer != nullptr; }
    const ReplayWriter* writer() const { return _writer.get(); }
    const ReplayRecordingConfig& config() const { return _config; }

  private:
    void _open(const std::filesystem::path& path, const Match& match, int64_t unix_seconds);
    void _close();

    ReplayRecordingConfig _config;
    std::unique_ptr<ReplayWriter> _writer;
    double _clock = 0.0; // seconds since the arena started
    double _opened_at = 0.0;
};

// What the header says of `match` as recording begins.
ReplayHeader make_replay_header(const Match& match, const ReplayRecordingConfig& config,
                                int64_t unix_seconds);

} // namespace kw
