// Match: the players table, the line-up and side changes.

#include "game/arena/match/match.h"

#include <algorithm>
#include <vector>

namespace kw {

namespace {

// Ids whose entry in `player_team` equals `team_id`, in ascending string order.
std::vector<std::string_view> ids_on_team(const IdMap<std::string>& player_team,
                                          std::string_view team_id) {
    std::vector<std::string_view> ids;
    for (const auto& [id, team] : player_team) {
        if (team == team_id)
            ids.push_back(id);
    }
    return ids; // the map is ordered by id already
}

// A record's colour: the side's primary colour; white for a spectator and for any other id,
// even one the catalogue holds, since only the two sides' entries are used.
Color record_color(const TeamCatalogue& teams, std::string_view team_id) {
    const bool side = team_id == HOME_TEAM_ID || team_id == AWAY_TEAM_ID;
    return side ? teams.get_team_primary_color(team_id) : Color::white();
}

std::string default_name(std::string_view id) {
    return "Player " + std::string(id.substr(0, 4));
}

} // namespace

std::string_view Match::team_of(std::string_view id) const {
    auto it = player_team.find(id);
    return it == player_team.end() ? std::string_view{} : std::string_view{it->second};
}

bool Match::add_player(const std::string& id) {
    if (id.empty() || players.contains(id))
        return false;
    std::string team;
    Vec2 spawn = field.center();
    if (settings.auto_assign) {
        const auto home = ids_on_team(player_team, HOME_TEAM_ID).size();
        const auto away = ids_on_team(player_team, AWAY_TEAM_ID).size();
        team = std::string(away < home ? AWAY_TEAM_ID : HOME_TEAM_ID);
        spawn = spawn_pos_for(team, id);
    }
    player_team[id] = team;

    PlayerRecord record;
    record.pos = spawn;
    record.team = team;
    record.color = record_color(teams, team);
    const bool own = id == identity.my_id;
    record.name = own ? identity.player_name : default_name(id);
    record.label = own ? identity.player_label : std::string();
    players.insert(id, std::move(record));
    return true;
}

bool Match::remove_player(std::string_view id) {
    const bool had = players.erase(id);
    if (auto it = player_team.find(id); it != player_team.end())
        player_team.erase(it);
    if (auto it = stepping.prev_players.find(id); it != stepping.prev_players.end())
        stepping.prev_players.erase(it);
    return had;
}

void Match::clear_players() {
    players.clear();
    player_team.clear();
    stepping.prev_players.clear();
}

Vec2 Match::spawn_pos_for(std::string_view team_id, std::string_view id) const {
    std::vector<std::string_view> ids = ids_on_team(player_team, team_id);
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) {
        ids.insert(std::lower_bound(ids.begin(), ids.end(), id), id);
    }
    const double n = static_cast<double>(ids.size());
    const double index = static_cast<double>(std::find(ids.begin(), ids.end(), id) - ids.begin());
    const double side = team_id == HOME_TEAM_ID ? -1.0 : 1.0;
    const double gap = 2.0 * PLAYER_RADIUS + ALIGN_VERTICAL_PADDING;
    const double x = field.centerX + side * field.width * ALIGN_HORIZONTAL_RATIO;
    const double y = field.centerY + (index - (n - 1.0) * 0.5) * gap;
    // The lower bounds are the world's edge, the upper ones the field's lines: a crowded
    // column is pulled up from the bottom line and may reach over the top one.
    return {std::clamp(x, PLAYER_RADIUS, field.right - PLAYER_RADIUS),
            std::clamp(y, PLAYER_RADIUS, field.bottom - PLAYER_RADIUS)};
}

void Match::respawn_player(const std::string& id, std::string_view team_id) {
    PlayerRecord* record = players.find(id);
    if (!record)
        return; // keeps player_team to the ids that have records
    player_team[id] = std::string(team_id);
    record->pos = spawn_pos_for(team_id, id);
    record->vel = {};
    record->input = {};
    record->kick_armed = false;
    record->kick_pressed = false;
    record->color = record_color(teams, team_id);
    // A placement is a jump: no blending from the old position.
    stepping.prev_players[id] = record->pos;
}

void Match::realign_field() {
    std::vector<std::string> home, away;
    for (const auto& [id, team] : player_team) {
        if (!players.contains(id))
            continue;
        if (team == HOME_TEAM_ID)
            home.push_back(id);
        else if (team == AWAY_TEAM_ID)
            away.push_back(id);
    }
    for (const std::string& id : home)
        respawn_player(id, HOME_TEAM_ID);
    for (const std::string& id : away)
        respawn_player(id, AWAY_TEAM_ID);
}

void Match::host_apply_team_assign(const std::string& id, std::string_view team_id) {
    if (!identity.is_host)
        return;
    PlayerRecord* record = players.find(id);
    if (!record || team_of(id) == team_id)
        return;
    player_team[id] = std::string(team_id);
    record->team = std::string(team_id);
    record->input = {};
    record->vel = {};
    record->kick_armed = false;
    record->kick_pressed = false;
    respawn_player(id, team_id);
    _notify().full_state_due();
}

void Match::apply_player_input(std::string_view id, Vec2 direction) {
    PlayerRecord* record = players.find(id);
    if (!record)
        return;
    record->input = is_spectator(*record) ? Vec2{} : direction;
}

} // namespace kw
