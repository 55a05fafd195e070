#pragma once

// A counter bumped from many threads on the forwarding path. Each thread adds to its own
// cache line, so counting never makes threads fight over one; reading sums the slots.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

namespace kw::relay {

class ShardedCounter {
  public:
    void add(int64_t n) { _slots[_slot_index()].value.fetch_add(n, std::memory_order_relaxed); }

    int64_t total() const {
        int64_t sum = 0;
        for (const auto& slot : _slots)
            sum += slot.value.load(std::memory_order_relaxed);
        return sum;
    }

  private:
    static constexpr size_t SLOTS = 16;
    struct alignas(64) Slot {
        std::atomic<int64_t> value{0};
    };
    std::array<Slot, SLOTS> _slots;

    static size_t _slot_index() {
        thread_local const size_t index =
            std::hash<std::thread::id>{}(std::this_thread::get_id()) % SLOTS;
        return index;
    }
};

} // namespace kw::relay
