/*
 * Decides which room entries are due for writing, from a map of slots with dirty flags and two
 * deadlines, renewal and flush.
 */
#include "relay/cluster/directory_ledger.h"

namespace kw::relay {

DirectoryLedger::DirectoryLedger(int heartbeat_ms, int count_flush_ms)
    : _heartbeat_ms(heartbeat_ms), _count_flush_ms(count_flush_ms) {}

void DirectoryLedger::add(const std::string& name, Entry entry) {
    _rooms[name] = Slot{std::move(entry), false};
}

void DirectoryLedger::remove(const std::string& name) {
    _rooms.erase(name);
}

void DirectoryLedger::set_peer_count(const std::string& name, int64_t peer_count) {
    auto it = _rooms.find(name);
    if (it == _rooms.end() || it->second.entry.peer_count == peer_count)
        return;
    // A count that goes 3, 4, 3 between two flushes stays dirty and still goes out once, as 3.
    it->second.entry.peer_count = peer_count;
    it->second.dirty = true;
}

std::vector<std::pair<std::string, DirectoryLedger::Entry>>
DirectoryLedger::take_due(int64_t now_ms) {
    std::vector<std::pair<std::string, Entry>> due;
    const bool renewal = now_ms >= _next_renewal_ms;
    const bool flush = now_ms >= _next_flush_ms;
    if (!renewal && !flush)
        return due;
    for (auto& [name, slot] : _rooms) {
        if (renewal || slot.dirty)
            due.emplace_back(name, slot.entry);
        slot.dirty = false;
    }
    if (renewal) {
        _next_renewal_ms = now_ms + _heartbeat_ms;
        _last_renewal_ms = now_ms;
    }
    // A renewal pushes the flush back too, since it has just handed out every count. With 2000 and
    // 250 ms, a renewal at 0 puts the next flush at 250 and the next renewal at 2000.
    _next_flush_ms = now_ms + _count_flush_ms;
    return due;
}

std::vector<std::pair<std::string, DirectoryLedger::Entry>> DirectoryLedger::all() const {
    std::vector<std::pair<std::string, Entry>> out;
    out.reserve(_rooms.size());
    for (const auto& [name, slot] : _rooms)
        out.emplace_back(name, slot.entry);
    return out;
}

} // namespace kw::relay
