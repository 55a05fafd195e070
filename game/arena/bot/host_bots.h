#pragma once

// The computer players a host runs in its own room. To everyone else they are ordinary
// peers: each has a record in the players table under an id no relay hands out ("bot-N"),
// a name, a side, and joins and leaves with the usual notices; the host steers them as it
// applies remote inputs and sends them nothing. A person who comes onto the field sends one
// bot off (from the person's side, else the fuller one), so a practice room becomes a real
// match as people join; a side two or more ahead, after a person changed sides, hands a bot
// to the other.

#include "game/arena/bot/bot_squad.h"

#include <set>
#include <string>
#include <string_view>

namespace kw {

class Match;
class PeerProtocol;
class ReplicationHooks;

inline constexpr std::string_view HOST_BOT_ID_PREFIX = "bot-";

class HostBots {
  public:
    HostBots(Match& match, PeerProtocol& protocol, ReplicationHooks& hooks)
        : _match(match), _protocol(protocol), _hooks(hooks) {}

    // Host: adds or sends off bots until there are `count`; new ones go to the emptier side.
    void set_count(int count);
    int count() const { return static_cast<int>(_squad.size()); }
    void set_level(BotLevel level) { _squad.set_level(level); }
    BotLevel level() const { return _squad.level(); }
    bool is_bot(std::string_view id) const { return _squad.contains(id); }

    // Host, once per frame before the match step: people new in the room send bots off, then
    // every bot steers its record.
    void update();

  private:
    void _add_one();
    void _send_off_one(std::string_view prefer_team);
    void _note_people(bool send_off);
    void _even_sides();

    Match& _match;
    PeerProtocol& _protocol;
    ReplicationHooks& _hooks;
    BotSquad _squad;
    std::set<std::string, std::less<>> _people; // ids of persons already in the room
    int _next_number = 1;
};

} // namespace kw
