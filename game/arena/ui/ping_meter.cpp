/*
 * Matches numbered pings with their answers: `update` records the send time under a new number,
 * and `on_relay_message` turns the matching pong into a sample and refreshes the mean. Both need
 * times from the same clock.
 */
#include "game/arena/ui/ping_meter.h"

#include "game/arena/net/peer_messages.h"
#include "game/global/relay_message.h"

namespace kw {

std::optional<int64_t> PingMeter::update(double dt, int64_t now_ms, bool can_send) {
    _ping_accum += dt;
    if (_ping_accum < PING_INTERVAL)
        return std::nullopt;
    // Reset to zero, not reduced by the interval: a frame of 3 s gives one attempt, not a burst of
    // three.
    _ping_accum = 0.0;
    std::erase_if(_pending_pings,
                  [now_ms](const auto& p) { return now_ms - p.second > PENDING_LIMIT_MS; });
    if (!can_send)
        return std::nullopt;
    ++_ping_seq;
    _pending_pings[_ping_seq] = now_ms;
    return _ping_seq;
}

void PingMeter::on_relay_message(const RelayMessage& message, std::string_view host_id,
                                 int64_t now_ms) {
    if (message.type != RelayType::Data || host_id.empty() || message.sender != host_id ||
        message.kind != kind::PONG)
        return;
    _on_pong(decode_pong(message.payload).seq, now_ms);
}

void PingMeter::_on_pong(int64_t seq, int64_t now_ms) {
    const auto it = _pending_pings.find(seq);
    if (it == _pending_pings.end())
        return;
    _ping_samples.add(now_ms - it->second);
    // Erased once counted, so a repeated pong cannot add a second sample.
    _pending_pings.erase(it);
    _current_ping_ms = _ping_samples.mean();
}

} // namespace kw
