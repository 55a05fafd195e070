/*
 * Keeps one atomic connection count per thread, which place() scans and raises and release()
 * lowers from whatever thread drops the connection.
 */
#include "relay/thread_placement.h"

namespace kw::relay {

ThreadPlacement::ThreadPlacement(size_t threads, size_t share)
    : _held(threads == 0 ? 1 : threads), _share(share) {}

size_t ThreadPlacement::place() {
    size_t chosen = 0;
    bool found = false;
    if (_share > 0) {
        for (size_t i = 0; i < _held.size() && !found; ++i) {
            if (held(i) < _share) {
                chosen = i;
                found = true;
            }
        }
    }
    // The strict comparison gives ties to the lowest index: with share 2 and counts 3, 2, 2 this
    // picks thread 1.
    if (!found) {
        for (size_t i = 1; i < _held.size(); ++i)
            if (held(i) < held(chosen))
                chosen = i;
    }
    _held[chosen].fetch_add(1, std::memory_order_relaxed);
    return chosen;
}

void ThreadPlacement::release(size_t thread) {
    _held[thread].fetch_sub(1, std::memory_order_relaxed);
}

} // namespace kw::relay
