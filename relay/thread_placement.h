#pragma once

// Which of the relay's threads takes each new connection. Threads fill in order, each up
// to a share of connections, before the next one takes any: a few busy threads handle
// several ready sockets per wake-up and batch the frames they send, where the same load
// dealt out over every thread wakes each of them for nearly every message. Once every
// thread holds its share, a connection goes to the thread holding fewest.

#include <atomic>
#include <cstddef>
#include <vector>

namespace kw::relay {

class ThreadPlacement {
  public:
    // `share` 0 deals every connection to the thread holding fewest.
    ThreadPlacement(size_t threads, size_t share);

    // The thread for a new connection, counted on it until release(). One caller at a time
    // (the acceptor).
    size_t place();
    // The connection placed on `thread` is gone. From any thread.
    void release(size_t thread);

    size_t held(size_t thread) const { return _held[thread].load(std::memory_order_relaxed); }

  private:
    std::vector<std::atomic<size_t>> _held;
    size_t _share;
};

} // namespace kw::relay
