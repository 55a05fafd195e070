#pragma once

// A testing aid: frames towards one receiver held back as a delayed, jittery, lossy TCP link
// would hold them. Frames keep their order; a "loss" stalls the whole stream behind the lost
// frame until it has been sent again (by default after a round trip and a little, as a fast
// retransmit takes), after which everything held leaves in a burst, as TCP delivers after
// a retransmission. Off unless a fault is set.
//
// Not thread-safe: the connection guards it with a mutex of its own.

#include "engine/core/clock.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace kw::relay {

// Linux's smallest retransmission time-out: what a loss costs when no fast retransmit saves it.
inline constexpr int FAULT_MIN_RTO_MS = 200;
// Beyond the round trip, what a fast retransmit waits: the three frames behind the lost one
// that bring the duplicate acknowledgements, at 60 or 70 a second.
inline constexpr int FAULT_FAST_RETRANSMIT_MS = 40;

struct LinkFaults {
    int delay_ms = 0;          // one way, towards the receiver
    int jitter_ms = 0;         // each frame's delay varies uniformly by up to this, either way
    double stall_chance = 0.0; // share of frames "lost", 0..1
    int stall_ms = -1;         // how long a loss holds the stream; -1: a fast retransmit
    uint64_t seed = 0;         // 0: a fresh random seed per connection

    bool enabled() const { return delay_ms > 0 || jitter_ms > 0 || stall_chance > 0.0; }
    int effective_stall_ms() const {
        return stall_ms >= 0 ? stall_ms : 2 * delay_ms + FAULT_FAST_RETRANSMIT_MS;
    }
};

class LinkConditioner {
  public:
    LinkConditioner(const LinkFaults& faults, const Clock& clock, uint64_t seed);

    // Holds one frame's payload; returns when it is due.
    int64_t hold(std::string frame);
    // The frames due by now, oldest first.
    std::vector<std::string> take_due();
    // When the oldest held frame is due; nothing while none is held.
    std::optional<int64_t> next_due_ms() const;
    size_t held_frames() const { return _held.size(); }
    size_t held_bytes() const { return _held_bytes; }
    // Frames that stalled the stream so far.
    int64_t stalls() const { return _stalls; }
    void clear();

  private:
    struct Held {
        int64_t due_ms;
        std::string frame;
    };

    LinkFaults _faults;
    const Clock& _clock;
    std::mt19937_64 _random;
    std::deque<Held> _held; // due times never decrease
    size_t _held_bytes = 0;
    int64_t _last_due_ms = 0;
    int64_t _stalls = 0;
};

} // namespace kw::relay
