#include "relay/link_conditioner.h"

#include <algorithm>

namespace kw::relay {

LinkConditioner::LinkConditioner(const LinkFaults& faults, const Clock& clock, uint64_t seed)
    : _faults(faults), _clock(clock), _random(seed) {}

int64_t LinkConditioner::hold(std::string frame) {
    const int64_t now = _clock.monotonic_ms();
    int64_t delay = _faults.delay_ms;
    if (_faults.jitter_ms > 0) {
        std::uniform_int_distribution<int> jitter(-_faults.jitter_ms, _faults.jitter_ms);
        delay = std::max<int64_t>(0, delay + jitter(_random));
    }
    if (_faults.stall_chance > 0.0 &&
        std::uniform_real_distribution<double>(0.0, 1.0)(_random) < _faults.stall_chance) {
        // The lost segment comes again after the retransmission time; TCP hands over nothing
        // behind it until then.
        delay += _faults.effective_stall_ms();
        ++_stalls;
    }
    // A TCP stream never reorders: a frame leaves no earlier than the one before it.
    const int64_t due = std::max(now + delay, _last_due_ms);
    _last_due_ms = due;
    _held_bytes += frame.size();
    _held.push_back({due, std::move(frame)});
    return due;
}

std::vector<std::string> LinkConditioner::take_due() {
    const int64_t now = _clock.monotonic_ms();
    std::vector<std::string> out;
    while (!_held.empty() && _held.front().due_ms <= now) {
        _held_bytes -= _held.front().frame.size();
        out.push_back(std::move(_held.front().frame));
        _held.pop_front();
    }
    return out;
}

std::optional<int64_t> LinkConditioner::next_due_ms() const {
    if (_held.empty())
        return std::nullopt;
    return _held.front().due_ms;
}

void LinkConditioner::clear() {
    _held.clear();
    _held_bytes = 0;
}

} // namespace kw::relay
