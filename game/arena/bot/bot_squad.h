#pragma once

// Computer players steered inside the host's own program: each holds a BotAi and, once per
// frame before the host's step, writes its steering and kick into its record exactly as a
// remote player's input message would. The records are ordinary players of the table.

#include "game/arena/bot/bot_ai.h"

#include <string>
#include <string_view>
#include <vector>

namespace kw {

class Match;

class BotSquad {
  public:
    void add(const std::string& id);
    bool remove(std::string_view id);
    bool contains(std::string_view id) const;
    const std::vector<std::string>& ids() const { return _ids; }
    size_t size() const { return _ids.size(); }
    void clear();

    // Host: every bot decides on the match as it stands and steers its record.
    void drive(Match& match);

  private:
    struct Member {
        BotAi ai;
        int kick_seq = 0; // 0..255, one more per new press
        bool was_held = false;
    };
    std::vector<std::string> _ids;
    std::vector<Member> _members;
};

} // namespace kw
