#include "game/arena/match/room_settings.h"

#include "engine/core/json_read.h"
#include "game/arena/match/field_geometry.h"
#include "game/arena/match/match_constants.h"

#include <limits>

namespace kw {

RoomSettings read_room_settings(const Json& room_metadata) {
    RoomSettings settings;
    const std::string mode = read_string(room_metadata, "field_size", DEFAULT_FIELD_MODE);
    settings.field_mode = find_field_mode(mode) ? mode : std::string(DEFAULT_FIELD_MODE);

    const double time_limit = read_float(room_metadata, "time_limit", DEFAULT_TIME_LIMIT);
    settings.time_limit = time_limit > 0.0 ? time_limit : DEFAULT_TIME_LIMIT;

    // Any positive number counts, truncated; one beyond int saturates instead of wrapping
    // or falling back, and one below 1 truncates to 0 and so takes the default.
    const double goal_limit = read_float(room_metadata, "goal_limit", DEFAULT_GOAL_LIMIT);
    constexpr int max_goals = std::numeric_limits<int>::max();
    if (!(goal_limit >= 1.0))
        settings.goal_limit = DEFAULT_GOAL_LIMIT;
    else if (goal_limit >= static_cast<double>(max_goals))
        settings.goal_limit = max_goals;
    else
        settings.goal_limit = static_cast<int>(goal_limit);
    return settings;
}

} // namespace kw
