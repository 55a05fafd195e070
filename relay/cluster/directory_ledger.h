#pragma once

// DirectoryLedger: the rooms this node has registered in the directory, and when each must
// be written again. Every room is renewed once per heartbeat (its expiry pushed back, its
// count refreshed); a changed peer count goes out at the next count flush, so a burst of
// joins and leaves costs one write per room. Pure bookkeeping on times handed in (ms).

#include "relay/room_directory.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kw::relay {

class DirectoryLedger {
  public:
    struct Entry {
        RoomAddress room;
        std::string metadata_text;
        int64_t peer_count = 0;
    };

    DirectoryLedger(int heartbeat_ms, int count_flush_ms);

    // Starts keeping `name` (the room's directory key); it was just written.
    void add(const std::string& name, Entry entry);
    void remove(const std::string& name);
    void clear() { _rooms.clear(); }
    bool contains(const std::string& name) const { return _rooms.count(name) != 0; }
    // Marks the room for the next count flush when its count changed.
    void set_peer_count(const std::string& name, int64_t peer_count);

    // What to write at `now_ms`: every room when a renewal is due, else the rooms whose count
    // changed once a flush is due, else nothing. What is returned counts as written.
    std::vector<std::pair<std::string, Entry>> take_due(int64_t now_ms);
    // The next renewal comes at once (after the directory came back: everything again).
    void renew_all_now() { _next_renewal_ms = INT64_MIN; }
    // True when take_due(now_ms) has just renewed every room.
    bool renewed_at(int64_t now_ms) const { return _last_renewal_ms == now_ms; }

    size_t size() const { return _rooms.size(); }
    std::vector<std::pair<std::string, Entry>> all() const;

  private:
    struct Slot {
        Entry entry;
        bool dirty = false;
    };
    const int _heartbeat_ms;
    const int _count_flush_ms;
    std::map<std::string, Slot> _rooms;
    int64_t _next_renewal_ms = INT64_MIN;
    int64_t _next_flush_ms = INT64_MIN;
    int64_t _last_renewal_ms = INT64_MIN;
};

} // namespace kw::relay
