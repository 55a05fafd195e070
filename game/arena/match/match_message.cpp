#include "game/arena/match/match_message.h"

#include "game/arena/match/match_state.h"

namespace kw {

MatchMessage match_message(const MatchState& state, std::string_view local_team) {
    const FlowState& flow = state.flow;
    if (flow.stopped)
        return {};
    if (flow.ended)
        return end_message_for(local_team, state.score, state.teams);
    if (flow.paused)
        return {PAUSED_TEXT, Color::white()};
    if (flow.celebration_active) {
        const std::string_view scorer =
            flow.scoring_team.empty() ? std::string_view{HOME_TEAM_ID} : flow.scoring_team;
        return {"GOAL", state.teams.get_team_primary_color(scorer)};
    }
    return {};
}

} // namespace kw
