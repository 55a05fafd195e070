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
    // A new bot plays at `level`; its aiming errors follow `seed`.
    void add(const std::string& id, BotLevel level = DEFAULT_BOT_LEVEL, uint32_t seed = 0);
    // Every bot, present and future, plays at `level`.
    void set_level(BotLevel level);
    BotLevel level() const { return _level; }
    bool remove(std::string_view id);
    bool contains(std::string_view id) const;
    const std::vector<std::string>& ids() const { return _ids; }
    size_t size() const { return _ids.size(); }
    void clear();

    // Host: every bot decides on the match as it stands and steers its record.
    void drive(Match& match);

  private:
    struct Member {
        explicit Member(BotAi bot) : ai(bot) {}
        BotAi ai;
        int kick_seq = 0; // 0..255, one more per new press
        bool was_held = false;
    };
    std::vector<std::string> _ids;
    std::vector<Member> _members;
    BotLevel _level = DEFAULT_BOT_LEVEL;
};

} // namespace kw
