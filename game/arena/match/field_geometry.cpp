/*
 * Looks up a field mode by its exact name and turns its sizes and ratios into coordinates, with a
 * margin on all four sides of the pitch.
 */
#include "game/arena/match/field_geometry.h"

#include <algorithm>

namespace kw {

const FieldMode* find_field_mode(std::string_view name) {
    for (const FieldMode& mode : FIELD_MODES) {
        if (mode.name == name)
            return &mode;
    }
    return nullptr;
}

FieldGeometry make_field_geometry(const FieldMode& mode) {
    const double w = mode.width, h = mode.height;
    const double goal_h = h * mode.goal_h_ratio;
    FieldGeometry f;
    f.left = SIDE_MARGIN;
    f.top = SIDE_MARGIN;
    f.right = f.left + w;
    f.bottom = f.top + h;
    f.width = w;
    f.height = h;
    f.centerX = f.left + w * 0.5;
    f.centerY = f.top + h * 0.5;
    f.centerCircleRadius = std::min(w, h) * mode.center_ratio;
    // Centres the goal mouth: with h 600 and goal_h 200 it starts 200 below the top line and ends
    // at 400.
    f.goalTopY = f.top + (h - goal_h) * 0.5;
    f.goalBottomY = f.goalTopY + goal_h;
    f.goalDepth = mode.goal_depth;
    f.world_w = w + 2.0 * SIDE_MARGIN;
    f.world_h = h + 2.0 * SIDE_MARGIN;
    return f;
}

} // namespace kw
