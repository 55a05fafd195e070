/*
 * Keeps ids and bots in two parallel vectors, where the same index means the same player, so
 * adding, removing and clearing must change both. drive lets each bot think, then passes its
 * steering and kick to the match; a bot without a record is skipped but stays in the squad.
 */
#include "game/arena/bot/bot_squad.h"

#include "game/arena/match/match.h"
#include "game/arena/net/local_input.h"

#include <algorithm>

namespace kw {

void BotSquad::add(const std::string& id, BotLevel level, uint32_t seed) {
    if (contains(id))
        return;
    _ids.push_back(id);
    _members.emplace_back(BotAi(bot_skill(level), seed));
}

void BotSquad::set_level(BotLevel level) {
    _level = level;
    for (Member& m : _members)
        m.ai.set_skill(bot_skill(level));
}

bool BotSquad::remove(std::string_view id) {
    const auto it = std::find(_ids.begin(), _ids.end(), id);
    if (it == _ids.end())
        return false;
    // The member goes first, because erasing from _ids invalidates the iterator that gives its
    // index.
    _members.erase(_members.begin() + (it - _ids.begin()));
    _ids.erase(it);
    return true;
}

bool BotSquad::contains(std::string_view id) const {
    return std::find(_ids.begin(), _ids.end(), id) != _ids.end();
}

void BotSquad::clear() {
    _ids.clear();
    _members.clear();
}

void BotSquad::drive(Match& match) {
    for (size_t i = 0; i < _ids.size(); ++i) {
        Member& m = _members[i];
        m.ai.think(match, _ids[i]);
        PlayerRecord* record = match.players.find(_ids[i]);
        if (!record)
            continue;
        // The same quantised steering and press counter a remote player's input carries.
        match.apply_player_input(_ids[i], snap_direction(m.ai.direction()));
        const bool held = m.ai.kick_held();
        // Only the change from released to held counts as a press; after 255 the counter returns
        // to 0.
        if (held && !m.was_held)
            m.kick_seq = (m.kick_seq + 1) % 256;
        m.was_held = held;
        record->kick_pressed = held;
        match.host_update_kick_state(*record, held, m.kick_seq);
    }
}

} // namespace kw
