#pragma once

// The frames waiting to go out on one connection, as one growing byte buffer, so that
// everything queued while a write is in flight leaves in the next single write. Counts the
// queued message bytes against the receiver's limit. Not thread-safe: the connection guards
// it with its own mutex.

#include "relay/ws_frame.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace kw::relay {

class OutQueue {
  public:
    explicit OutQueue(size_t max_queued_bytes) : _max_queued(max_queued_bytes) {}

    // Queues one frame. False, queuing nothing, when its payload would take the bytes
    // queued and in flight past the limit.
    bool push(Opcode opcode, MessagePieces pieces);
    // The same for a frame built beforehand.
    bool push(const BuiltFrame& frame);
    // Queues a close frame; never refused.
    void push_close(uint16_t code, std::string_view reason);

    bool has_pending() const { return !_pending.empty(); }
    bool in_flight() const { return _in_flight; }
    // Moves everything pending into one batch to write and returns it; its bytes stay valid
    // and counted until batch_written(). Only when nothing is in flight.
    std::string_view take_batch();
    void batch_written();
    // Drops everything pending (a batch in flight stays, and finishes).
    void clear();
    // Payload bytes queued or in flight: what the limit is checked against.
    size_t queued_bytes() const { return _pending_bytes + _batch_bytes; }

  private:
    size_t _max_queued;
    std::string _pending, _batch;
    size_t _pending_bytes = 0, _batch_bytes = 0;
    bool _in_flight = false;
};

} // namespace kw::relay
