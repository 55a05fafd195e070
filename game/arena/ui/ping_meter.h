#pragma once

// A client's ping time to the host: a "ping" once a second, each answered by a "pong" with the
// same number; the time shown is the mean of the last four answers. Pure logic: the caller
// gives the time, sends the pings and hands in the host's messages.
//
// A ping whose answer never comes is dropped once it is older than PENDING_LIMIT_MS, at the next
// attempt, so the pending set stays small however lossy the link.

#include "game/arena/ui/recent_samples.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string_view>

namespace kw {

struct RelayMessage;

class PingMeter {
  public:
    static constexpr double PING_INTERVAL = 1.0; // seconds between attempts
    static constexpr size_t PING_HISTORY = 4;    // answers averaged
    static constexpr int64_t PENDING_LIMIT_MS = 10'000;

    // Once per frame. When the interval is reached it starts again and, when `can_send` (a host
    // id is known and the link is open), a ping is due: the number to send is returned and
    // remembered with `now_ms`.
    std::optional<int64_t> update(double dt, int64_t now_ms, bool can_send);
    // A relay message: a "pong" in a "data" from `host_id` answers its pending ping; a number
    // that is not pending (unknown, answered already or dropped) is ignored.
    void on_relay_message(const RelayMessage& message, std::string_view host_id, int64_t now_ms);

    // Mean of the last answers in ms; -1 until the first answer.
    int current_ping_ms() const { return _current_ping_ms; }
    size_t pending_count() const { return _pending_pings.size(); }

  private:
    void _on_pong(int64_t seq, int64_t now_ms);

    int64_t _ping_seq = 0;
    std::map<int64_t, int64_t> _pending_pings; // seq -> sent at, monotonic ms
    RecentSamples<int64_t> _ping_samples{PING_HISTORY};
    double _ping_accum = 0.0; // seconds since the last attempt
    int _current_ping_ms = -1;
};

} // namespace kw
