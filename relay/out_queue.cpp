/*
 * Collects outgoing frames in _pending while _batch is being written, and swaps the two for each
 * write. The order is take_batch, the write, then batch_written; only then does the batch stop
 * counting against the limit. Close frames add nothing to the count.
 */
#include "relay/out_queue.h"

#include <utility>

namespace kw::relay {

namespace {

constexpr size_t KEEP_CAPACITY = 16 * 1024; // larger buffers are given back once written

} // namespace

bool OutQueue::push(Opcode opcode, MessagePieces pieces) {
    const size_t size = pieces_size(pieces);
    if (queued_bytes() + size > _max_queued)
        return false;
    _pending_bytes += size;
    append_frame(_pending, opcode, pieces);
    return true;
}

bool OutQueue::push(const BuiltFrame& frame) {
    const size_t size = frame.message().size();
    if (queued_bytes() + size > _max_queued)
        return false;
    _pending_bytes += size;
    _pending.append(frame.bytes());
    return true;
}

void OutQueue::push_close(uint16_t code, std::string_view reason) {
    append_close_frame(_pending, code, reason);
}

std::string_view OutQueue::take_batch() {
    // batch_written has left _batch empty, so the swap leaves _pending empty too, with a small
    // buffer kept for reuse.
    std::swap(_pending, _batch);
    _batch_bytes = _pending_bytes;
    _pending_bytes = 0;
    _in_flight = true;
    return _batch;
}

void OutQueue::batch_written() {
    _in_flight = false;
    _batch_bytes = 0;
    if (_batch.capacity() > KEEP_CAPACITY)
        std::string().swap(_batch);
    else
        _batch.clear();
}

void OutQueue::clear() {
    _pending_bytes = 0;
    if (_pending.capacity() > KEEP_CAPACITY)
        std::string().swap(_pending);
    else
        _pending.clear();
}

} // namespace kw::relay
