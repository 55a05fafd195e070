#pragma once

// The match settings a room starts with, read from its metadata with their fallbacks.

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace kw {

struct RoomSettings {
    std::string field_mode = "mini";
    double time_limit = 240.0; // seconds
    int goal_limit = 5;

    bool operator==(const RoomSettings&) const = default;
};

// "field_size" must name a field mode, "time_limit" (seconds) and "goal_limit" must be
// positive numbers; anything else, and anything absent, takes the default. No upper bound.
RoomSettings read_room_settings(const nlohmann::json& room_metadata);

} // namespace kw
