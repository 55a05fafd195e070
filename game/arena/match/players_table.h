#pragma once

// Peer id to PlayerRecord, in insertion order: every loop over players (physics, snapshots,
// drawing) runs in the order in which the records were created. Records live in one vector:
// insert and erase invalidate references to them.

#include "game/arena/match/player_record.h"

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kw {

class PlayersTable {
  public:
    struct Entry {
        std::string id;
        PlayerRecord record;
    };
    using iterator = std::vector<Entry>::iterator;
    using const_iterator = std::vector<Entry>::const_iterator;

    PlayerRecord* find(std::string_view id);
    const PlayerRecord* find(std::string_view id) const;
    bool contains(std::string_view id) const { return _index.find(id) != _index.end(); }

    // Appends a new id at the end; an id already present keeps its place and takes the record.
    PlayerRecord& insert(std::string id, PlayerRecord record);
    // Removes the id; later entries keep their relative order. False when it was absent.
    bool erase(std::string_view id);
    void clear();

    size_t size() const { return _entries.size(); }
    bool empty() const { return _entries.empty(); }
    Entry& operator[](size_t i) { return _entries[i]; }
    const Entry& operator[](size_t i) const { return _entries[i]; }

    iterator begin() { return _entries.begin(); }
    iterator end() { return _entries.end(); }
    const_iterator begin() const { return _entries.begin(); }
    const_iterator end() const { return _entries.end(); }

  private:
    std::vector<Entry> _entries;
    std::map<std::string, size_t, std::less<>> _index;
};

} // namespace kw
