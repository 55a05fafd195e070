#pragma once

// The field record and the four field sizes. Lengths are world pixels, origin at the world's
// top-left corner, with a margin of grass of SIDE_MARGIN around the field on every side.

#include "engine/core/vec2.h"

#include <array>
#include <string_view>

namespace kw {

inline constexpr double SIDE_MARGIN = 250.0;

// One row of FIELD_MODES: the field's length (width) and breadth (height) and its proportions.
struct FieldMode {
    std::string_view name;
    double width = 0.0;
    double height = 0.0;
    double goal_depth = 30.0;
    double goal_h_ratio = 0.35;
    double center_ratio = 0.15;
};

inline constexpr std::array<FieldMode, 4> FIELD_MODES{{
    {"mini", 840.0, 400.0, 30.0, 0.35, 0.15},
    {"small", 960.0, 460.0, 30.0, 0.35, 0.15},
    {"medium", 1080.0, 520.0, 30.0, 0.35, 0.15},
    {"large", 1220.0, 580.0, 30.0, 0.35, 0.15},
}};

inline constexpr std::string_view DEFAULT_FIELD_MODE = "mini";

// The row named `name`; nullptr when it is not a key of FIELD_MODES.
const FieldMode* find_field_mode(std::string_view name);

// Member names are the record's wire keys, one to one.
struct FieldGeometry {
    double left = 0.0;    // x of the left goal line
    double top = 0.0;     // y of the top touch line
    double right = 0.0;   // x of the right goal line
    double bottom = 0.0;  // y of the bottom touch line
    double width = 0.0;   // field length
    double height = 0.0;  // field breadth
    double centerX = 0.0; // centre spot
    double centerY = 0.0;
    double centerCircleRadius = 0.0;
    double goalTopY = 0.0;    // y of the two upper posts
    double goalBottomY = 0.0; // y of the two lower posts
    double goalDepth = 0.0;   // how far each net reaches behind its goal line
    double world_w = 0.0;     // world size, from (0, 0)
    double world_h = 0.0;

    Vec2 center() const { return {centerX, centerY}; }
    // The posts in resolver order: left top, left bottom, right top, right bottom.
    std::array<Vec2, 4> posts() const {
        return {{{left, goalTopY}, {left, goalBottomY}, {right, goalTopY}, {right, goalBottomY}}};
    }
    bool operator==(const FieldGeometry&) const = default;
};

FieldGeometry make_field_geometry(const FieldMode& mode);

} // namespace kw
