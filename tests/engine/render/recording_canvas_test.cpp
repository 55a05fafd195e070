/*
 * Exercises a canvas that stores draw calls as typed commands instead of painting them. State set
 * by transforms, modulate pushes and clip pushes is copied into each command at the moment of the
 * call, so later pops must not alter it. The checks read the commands back by type with of() and
 * count(), in recording order. The last test covers the transform arithmetic alone.
 */
#include "engine/render/recording_canvas.h"

#include "engine/media/font.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

using namespace recorded;

TEST(RecordingCanvas, RecordsArgumentsWithTheTransformAndModulateInForce) {
    RecordingCanvas canvas;
    const Transform2D camera{2.0, {100, 50}};
    canvas.set_transform(camera);
    canvas.push_modulate(Color(1, 1, 1, 0.5f));
    canvas.push_modulate(Color(1, 0, 1, 0.5f));
    canvas.fill_circle({3, 4}, 8, Color(0, 1, 0, 1), false);
    canvas.pop_modulate();
    canvas.reset_transform();
    // One push is still open here, so the arc is recorded at half opacity; antialiasing is left to
    // its default, which is on.
    canvas.draw_arc({0, 0}, 22, 0.0, 3.0, 33, Color::white(), 2.0);
    canvas.pop_modulate();
    canvas.draw_text(*Font::default_font(), 10, {5, 6}, "Alice", Color::black());

    ASSERT_EQ(canvas.commands().size(), 3u);
    const auto circle = canvas.of<FillCircle>().at(0);
    EXPECT_EQ(circle.center, Vec2(3, 4)); // as given: world coordinates
    EXPECT_EQ(circle.radius, 8);
    EXPECT_FALSE(circle.antialiased);
    EXPECT_EQ(circle.transform, camera);
    EXPECT_EQ(circle.modulate, Color(1, 0, 1, 0.25f)); // nested pushes multiply

    const auto arc = canvas.of<DrawArc>().at(0);
    EXPECT_EQ(arc.point_count, 33);
    EXPECT_TRUE(arc.antialiased);
    EXPECT_EQ(arc.transform, Transform2D{});
    EXPECT_EQ(arc.modulate, Color(1, 1, 1, 0.5f));

    EXPECT_EQ(canvas.of<DrawText>().at(0).modulate, Color::white());
    EXPECT_EQ(canvas.texts(), std::vector<std::string>{"Alice"});
    EXPECT_EQ(canvas.count<FillCircle>(), 1u);
    EXPECT_EQ(canvas.count<FillRect>(), 0u);
    canvas.clear();
    EXPECT_TRUE(canvas.commands().empty());
}

TEST(RecordingCanvas, NestedClipsIntersectAndUnbalancedPopsAreHarmless) {
    RecordingCanvas canvas;
    canvas.pop_clip();
    canvas.pop_modulate();
    canvas.push_clip({0, 0, 100, 100});
    // This reaches to (150, 160), but the outer clip ends at (100, 100), leaving 50 by 40 from
    // (50, 60).
    canvas.push_clip({50, 60, 100, 100});
    canvas.fill_rect({0, 0, 10, 10}, Color::white());
    canvas.pop_clip();
    canvas.fill_rect({0, 0, 10, 10}, Color::white());
    canvas.pop_clip();
    canvas.fill_rect({0, 0, 10, 10}, Color::white());
    const auto rects = canvas.of<FillRect>();
    EXPECT_EQ(rects[0].clip, Rect(50, 60, 50, 40));
    EXPECT_EQ(rects[1].clip, Rect(0, 0, 100, 100));
    EXPECT_FALSE(rects[2].clip.has_value());
    EXPECT_EQ(canvas.modulate(), Color::white());
}

TEST(Transform2D, MapsWorldToScreenAndBack) {
    const Transform2D t{0.5, {640, 360}};
    // Scale first, then offset: 100 * 0.5 + 640 = 690 and -40 * 0.5 + 360 = 340.
    EXPECT_EQ(t.apply(Vec2(100, -40)), Vec2(690, 340));
    EXPECT_EQ(t.inverse_apply(t.apply(Vec2(100, -40))), Vec2(100, -40));
    EXPECT_EQ(t.apply(Rect(0, 0, 20, 10)), Rect(640, 360, 10, 5));
}

} // namespace
} // namespace kw
