/*
 * Keeps a host's bots in step with a wanted count and with the people in the room. set_count()
 * records who is present, then adds or removes bots one at a time. update() handles a frame in a
 * fixed order: arrivals send bots off first, then the sides are evened, and the squad steers what
 * is left. Both leave the bots alone when this peer is not the host.
 */
#include "game/arena/bot/host_bots.h"

#include "game/arena/match/match.h"
#include "game/arena/net/peer_protocol.h"
#include "game/arena/net/replication_hooks.h"

#include <algorithm>
#include <cstdlib>

namespace kw {

namespace {

int side_size(const Match& match, std::string_view team) {
    return static_cast<int>(std::count_if(match.players.begin(), match.players.end(),
                                          [&](const auto& e) { return e.record.team == team; }));
}

} // namespace

// People already present are noted without sending a bot off, otherwise the next update() would
// take them for arrivals and remove the bots just asked for.
void HostBots::set_count(int count) {
    if (!_match.identity.is_host)
        return;
    // Whoever is here now stays counted as present.
    _note_people(false);
    while (this->count() < count)
        _add_one();
    while (this->count() > count)
        _send_off_one("");
}

void HostBots::update() {
    if (!_match.identity.is_host || _squad.size() == 0) {
        // Without bots nobody is tracked; set_count() fills the set again before it adds one.
        _people.clear();
        return;
    }
    _note_people(true);
    _even_sides();
    _squad.drive(_match);
}

// A person who changed sides leaves one side two or more ahead: a bot of it crosses over.
void HostBots::_even_sides() {
    const int home = side_size(_match, HOME_TEAM_ID), away = side_size(_match, AWAY_TEAM_ID);
    // A lead of one cannot be evened. At 4 against 2 one bot crosses and makes it 3 against 3;
    // each call moves at most one.
    if (std::abs(home - away) < 2)
        return;
    const std::string_view fuller = home > away ? HOME_TEAM_ID : AWAY_TEAM_ID;
    const std::string_view emptier = home > away ? AWAY_TEAM_ID : HOME_TEAM_ID;
    const std::vector<std::string>& ids = _squad.ids();
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
        if (_match.team_of(*it) == fuller) {
            _match.host_apply_team_assign(*it, emptier);
            return;
        }
    }
}

void HostBots::_note_people(bool send_off) {
    // Ids that left are forgotten, so the same id coming back counts as an arrival again.
    for (auto it = _people.begin(); it != _people.end();) {
        it = _match.players.contains(*it) ? std::next(it) : _people.erase(it);
    }
    for (const auto& [id, record] : _match.players) {
        if (_squad.contains(id) || id == _match.identity.my_id || _people.contains(id))
            continue;
        _people.insert(id);
        if (send_off && _squad.size() > 0)
            _send_off_one(record.team);
    }
}

void HostBots::_add_one() {
    // The number is used up even if add_player() refuses, so no id is handed out twice by this
    // object.
    const int number = _next_number++;
    const std::string id = std::string(HOST_BOT_ID_PREFIX) + std::to_string(number);
    // Chosen before the new record exists, so the bot does not count itself; a tie goes to the
    // home side.
    const std::string_view side = side_size(_match, AWAY_TEAM_ID) < side_size(_match, HOME_TEAM_ID)
                                      ? AWAY_TEAM_ID
                                      : HOME_TEAM_ID;
    if (!_match.add_player(id))
        return;
    PlayerRecord& record = *_match.players.find(id);
    record.name = "Bot " + std::to_string(number);
    if (record.team != side)
        _match.host_apply_team_assign(id, side);
    _squad.add(id, _squad.level(), static_cast<uint32_t>(number));
    // As a person's hello is announced.
    _protocol.host().broadcast_state();
    _hooks.log_line("join", record.name);
    _protocol.host().broadcast_chat_log("join", record.name);
}

void HostBots::_send_off_one(std::string_view prefer_team) {
    const std::string_view fuller =
        side_size(_match, AWAY_TEAM_ID) > side_size(_match, HOME_TEAM_ID) ? AWAY_TEAM_ID
                                                                          : HOME_TEAM_ID;
    // Returns a copy, because the id is still needed after the squad has dropped it.
    const auto last_on = [&](std::string_view team) -> std::string {
        const std::vector<std::string>& ids = _squad.ids();
        for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
            if (_match.team_of(*it) == team)
                return *it;
        }
        return {};
    };
    std::string id = prefer_team.empty() ? std::string() : last_on(prefer_team);
    if (id.empty())
        id = last_on(fuller);
    // Reached when no bot stands on the wanted or the fuller side; back() needs a squad that is
    // not empty.
    if (id.empty())
        id = _squad.ids().back();
    _squad.remove(id);
    // The relay's notice of a peer gone, without the relay.
    _protocol.on_peer_left(id);
    _protocol.host().broadcast_state();
}

} // namespace kw
