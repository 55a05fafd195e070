/*
 * Stores records in a vector for ordered loops and maps each id to its slot there, so lookups go
 * through the map and every change must keep both in step.
 */
#include "game/arena/match/players_table.h"

namespace kw {

PlayerRecord* PlayersTable::find(std::string_view id) {
    auto it = _index.find(id);
    return it == _index.end() ? nullptr : &_entries[it->second].record;
}

const PlayerRecord* PlayersTable::find(std::string_view id) const {
    auto it = _index.find(id);
    return it == _index.end() ? nullptr : &_entries[it->second].record;
}

PlayerRecord& PlayersTable::insert(std::string id, PlayerRecord record) {
    if (auto it = _index.find(id); it != _index.end()) {
        PlayerRecord& existing = _entries[it->second].record;
        existing = std::move(record);
        return existing;
    }
    // The size before the push is the new entry's slot.
    _index.emplace(id, _entries.size());
    _entries.push_back({std::move(id), std::move(record)});
    return _entries.back().record;
}

bool PlayersTable::erase(std::string_view id) {
    auto it = _index.find(id);
    if (it == _index.end())
        return false;
    const size_t removed = it->second;
    _index.erase(it);
    _entries.erase(_entries.begin() + static_cast<std::ptrdiff_t>(removed));
    // Entries behind the gap moved down one: erasing slot 1 of four turns 2 and 3 into 1 and 2.
    for (auto& [key, slot] : _index) {
        if (slot > removed)
            --slot;
    }
    return true;
}

void PlayersTable::clear() {
    _entries.clear();
    _index.clear();
}

} // namespace kw
