/*
 * Pins the geometry built for each field mode, from the mode lookup through to the finished edges,
 * centre, goal mouth and world size. The lookup is exact and returns null for an unknown name, so
 * callers must check it before building.
 */
#include "game/arena/match/field_geometry.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

struct FieldRow {
    const char* mode;
    double right, bottom, center_x, center_y, radius, goal_top, goal_bottom;
};

TEST(FieldGeometry, EveryModeBuildsItsRow) {
    // In each row the centre lies midway between the edges and the goal mouth is symmetric about
    // it: for "mini", (250 + 1090) / 2 = 670, and 450 - 70 = 380 to 450 + 70 = 520.
    const FieldRow rows[] = {
        {"mini", 1090, 650, 670, 450, 60, 380, 520},
        {"small", 1210, 710, 730, 480, 69, 399.5, 560.5},
        {"medium", 1330, 770, 790, 510, 78, 419, 601},
        {"large", 1470, 830, 860, 540, 87, 438.5, 641.5},
    };
    for (const FieldRow& row : rows) {
        SCOPED_TRACE(row.mode);
        const FieldMode* mode = find_field_mode(row.mode);
        ASSERT_NE(mode, nullptr);
        const FieldGeometry f = make_field_geometry(*mode);
        EXPECT_DOUBLE_EQ(f.left, 250);
        EXPECT_DOUBLE_EQ(f.top, 250);
        EXPECT_DOUBLE_EQ(f.right, row.right);
        EXPECT_DOUBLE_EQ(f.bottom, row.bottom);
        EXPECT_DOUBLE_EQ(f.centerX, row.center_x);
        EXPECT_DOUBLE_EQ(f.centerY, row.center_y);
        EXPECT_NEAR(f.centerCircleRadius, row.radius, 1e-9);
        EXPECT_NEAR(f.goalTopY, row.goal_top, 1e-9);
        EXPECT_NEAR(f.goalBottomY, row.goal_bottom, 1e-9);
        EXPECT_DOUBLE_EQ(f.goalDepth, 30);
        EXPECT_DOUBLE_EQ(f.world_w, row.right + 250);
        EXPECT_DOUBLE_EQ(f.world_h, row.bottom + 250);
    }
}

TEST(FieldGeometry, UnknownModeIsNotFound) {
    EXPECT_EQ(find_field_mode("huge"), nullptr);
    EXPECT_EQ(find_field_mode("Mini"), nullptr);
    EXPECT_EQ(find_field_mode(""), nullptr);
}

} // namespace
} // namespace kw
