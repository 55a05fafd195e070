/*
 * Formats plain match values for display without keeping state: each function works from its
 * arguments alone, and only the end message consults the catalogue, for side names and colours.
 */
#include "game/arena/match/match_rules.h"

#include "game/arena/match/team_catalogue.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kw {

int countdown_number(double countdown_time) {
    // Rounding up keeps 1 showing through the final second, so 0.2 still gives 1.
    return static_cast<int>(std::ceil(countdown_time));
}

std::string time_left_text(double time_limit, double match_time) {
    const double left = std::max(0.0, time_limit - match_time);
    // Limits are minutes in practice; the cap only keeps a corrupt value inside an int.
    const long long seconds = static_cast<long long>(std::min(left, 1e9));
    char buf[32];
    // The cast above dropped the fraction: a limit of 240 with 61.5 played leaves 178.5, shown as
    // 02:58.
    std::snprintf(buf, sizeof buf, "%02lld:%02lld", seconds / 60, seconds % 60);
    return buf;
}

MatchMessage end_message_for(std::string_view local_team, Score score, const TeamCatalogue& teams) {
    const bool home = local_team == HOME_TEAM_ID, away = local_team == AWAY_TEAM_ID;
    if (home || away) {
        const int own = home ? score.home : score.away;
        const int other = home ? score.away : score.home;
        if (own > other)
            return {"VICTORY", teams.get_team_primary_color(local_team)};
        if (own < other)
            return {"DEFEAT", DEFEAT_COLOR};
        return {"DRAW", Color::white()};
    }
    // Reached by a spectator or an unknown id, so the winner is named instead of judged as own or
    // other.
    if (score.home > score.away) {
        return {teams.get_team_short_name(HOME_TEAM_ID) + " WINS",
                teams.get_team_primary_color(HOME_TEAM_ID)};
    }
    if (score.away > score.home) {
        return {teams.get_team_short_name(AWAY_TEAM_ID) + " WINS",
                teams.get_team_primary_color(AWAY_TEAM_ID)};
    }
    return {"DRAW", Color::white()};
}

} // namespace kw
