#include "game/arena/replay/replay_playback.h"

#include <algorithm>
#include <array>

namespace kw {

namespace {

constexpr std::array<double, 5> SPEED_STEPS = {0.25, 0.5, 1.0, 2.0, 4.0};

// The writer stores each message as compact JSON, in which a full state's kind reads exactly
// so (a quote inside a chat text is escaped and cannot match).
bool is_full_state(const std::string& payload) {
    return payload.find(R"("kind":"state")") != std::string::npos;
}

} // namespace

ReplayPlayback::ReplayPlayback(std::shared_ptr<const ReplayFile> file) : _file(std::move(file)) {
    for (size_t i = 0; i < _file->records.size(); ++i) {
        if (is_full_state(_file->records[i].payload))
            _keyframes.push_back(i);
    }
}

double ReplayPlayback::advance(double dt, ReplaySink& sink) {
    if (_paused || at_end())
        return 0.0;
    const double step = dt * _speed;
    _time = std::min(_time + step, duration());
    while (_next < _file->records.size() && _file->records[_next].time <= _time)
        _deliver(_next++, sink, false);
    return step;
}

void ReplayPlayback::seek(double time, ReplaySink& sink) {
    _time = std::clamp(time, 0.0, duration());
    const auto& records = _file->records;
    // The last keyframe at or before the target; from the start when there is none.
    const auto after = std::upper_bound(_keyframes.begin(), _keyframes.end(), _time,
                                        [&](double t, size_t i) { return t < records[i].time; });
    size_t from = after == _keyframes.begin() ? 0 : *std::prev(after);
    sink.replay_restart();
    _tick = -1;
    for (_next = from; _next < records.size() && records[_next].time <= _time; ++_next)
        _deliver(_next, sink, true);
}

void ReplayPlayback::set_speed(double speed) {
    _speed = std::clamp(speed, MIN_SPEED, MAX_SPEED);
}

void ReplayPlayback::faster() {
    const auto next = std::upper_bound(SPEED_STEPS.begin(), SPEED_STEPS.end(), _speed);
    set_speed(next == SPEED_STEPS.end() ? MAX_SPEED : *next);
}

void ReplayPlayback::slower() {
    const auto next = std::lower_bound(SPEED_STEPS.begin(), SPEED_STEPS.end(), _speed);
    set_speed(next == SPEED_STEPS.begin() ? MIN_SPEED : *std::prev(next));
}

void ReplayPlayback::_deliver(size_t index, ReplaySink& sink, bool catching_up) {
    const ReplayRecord& record = _file->records[index];
    _tick = record.tick;
    if (std::optional<Json> payload = parse_json_object(record.payload))
        sink.replay_deliver(std::move(*payload), catching_up);
}

} // namespace kw
