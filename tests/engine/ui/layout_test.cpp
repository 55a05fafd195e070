/*
 * Checks the rectangles that layout gives to anchored controls, boxes, grids, wrapped text and
 * panels. Each test builds a small tree, sets sizes and flags, runs frame() so the layout takes
 * effect, then compares with figures worked out by hand or from the theme's font. After a change,
 * another frame() is needed before the rectangles are read again. They are x, y, width and height
 * in window coordinates, in a window that starts at 800 by 600.
 */
#include "ui_fixture.h"

#include "engine/media/font.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/grid.h"
#include "engine/ui/label.h"
#include "engine/ui/panel.h"
#include "engine/ui/rich_label.h"
#include "engine/ui/theme.h"

namespace kw::test {
namespace {

using LayoutTest = UiFixture;

TEST_F(LayoutTest, AnchoredControlsFollowTheWindowWhenItIsResized) {
    // With the empty style, children are measured from the panel's own edge.
    auto* window = add<Panel>("Window", StyleBox{});
    window->set_preset(LayoutPreset::Center, {300, 200});
    auto* close = window->emplace_child<Control>("CloseButton");
    close->set_preset(LayoutPreset::TopRight, {24, 24}, 8);
    auto* footer = window->emplace_child<Control>("Footer");
    footer->set_preset(LayoutPreset::BottomWide, {0, 40}, 10);
    auto* bar = add<Control>("Bar");
    bar->set_preset(LayoutPreset::TopWide, {0, 30});

    frame();
    EXPECT_EQ(window->rect(), Rect(250, 200, 300, 200));
    // Margin 8 from the top right corner: x = 250 + 300 - 24 - 8 = 518, y = 200 + 8 = 208.
    EXPECT_EQ(close->rect(), Rect(518, 208, 24, 24));
    // The margin of 10 applies at both sides and below: width 300 - 20 = 280, y = 400 - 40 - 10 =
    // 350.
    EXPECT_EQ(footer->rect(), Rect(260, 350, 280, 40));
    EXPECT_EQ(bar->rect(), Rect(0, 0, 800, 30));

    // No resize event is sent; the next frame picks up the new size. The centred panel moves by
    // half the growth, (100, 50), and its children move with it.
    platform.window = {1000, 700};
    frame();
    EXPECT_EQ(window->rect(), Rect(350, 250, 300, 200));
    EXPECT_EQ(close->rect(), Rect(618, 258, 24, 24));
    EXPECT_EQ(footer->rect(), Rect(360, 400, 280, 40));
    EXPECT_EQ(bar->rect(), Rect(0, 0, 1000, 30));
}

TEST_F(LayoutTest, MinimumSizeGrowsAControlWithoutMovingItsAnchorPoint) {
    auto* centred = add<Control>();
    centred->set_preset(LayoutPreset::Center, {100, 100});
    centred->set_custom_minimum_size({200, 120});
    auto* right = add<Control>();
    right->set_preset(LayoutPreset::BottomRight, {10, 10});
    right->set_custom_minimum_size({50, 40});
    frame();
    // Grows evenly about (400, 300): x = 400 - 100, y = 300 - 60.
    EXPECT_EQ(centred->rect(), Rect(300, 240, 200, 120));
    // Grows up and to the left, keeping its corner at (800, 600).
    EXPECT_EQ(right->rect(), Rect(750, 560, 50, 40));
}

TEST_F(LayoutTest, BoxesPlaceChildrenByMinimumSizeFlagsSeparationAndMargins) {
    auto* box = add<VBox>();
    box->set_rect({10, 20, 200, 300});
    box->set_separation(5);
    box->set_margins({1, 2, 3, 4});
    auto* a = box->emplace_child<Control>();
    a->set_custom_minimum_size({50, 40});
    auto* grow = box->emplace_child<Control>();
    grow->set_custom_minimum_size({0, 10});
    grow->set_size_flags(SIZE_FILL, SIZE_EXPAND_FILL);
    auto* centred = box->emplace_child<Control>();
    centred->set_custom_minimum_size({60, 30});
    centred->set_size_flags(SIZE_SHRINK_CENTER, SIZE_FILL);
    auto* hidden = box->emplace_child<Control>();
    hidden->set_custom_minimum_size({10, 500});
    // Hidden, so neither its height of 500 nor a further separation enters the sums below.
    hidden->set_visible(false);
    frame();
    // Inner area: x 11..207, y 22..316 (294 high); 40 + 10 + 30 + 2*5 = 90 leaves 204 spare.
    EXPECT_EQ(a->rect(), Rect(11, 22, 196, 40));
    EXPECT_EQ(grow->rect(), Rect(11, 67, 196, 10 + 204));
    // Across: 11 + (196 - 60) / 2 = 79. Down: 67 + 214 + 5 = 286.
    EXPECT_EQ(centred->rect(), Rect(79, 286, 60, 30));
    EXPECT_EQ(box->minimum_size(), Vec2(64, 40 + 10 + 30 + 10 + 6));

    auto* row = add<HBox>();
    row->set_rect({0, 0, 400, 20});
    row->set_separation(0);
    auto* one = row->emplace_child<Control>();
    one->set_size_flags(SIZE_EXPAND_FILL, SIZE_FILL);
    auto* three = row->emplace_child<Control>();
    three->set_size_flags(SIZE_EXPAND_FILL, SIZE_FILL);
    three->set_stretch_ratio(3);
    one->set_custom_minimum_size({60, 0}); // under its share: shares stay by ratio alone
    frame();
    EXPECT_EQ(one->rect(), Rect(0, 0, 100, 20));
    EXPECT_EQ(three->rect(), Rect(100, 0, 300, 20));
    one->set_custom_minimum_size({250, 0}); // over its share: keeps its minimum, the rest is left
    frame();
    EXPECT_EQ(one->rect(), Rect(0, 0, 250, 20));
    EXPECT_EQ(three->rect(), Rect(250, 0, 150, 20));
}

TEST_F(LayoutTest, GridSizesColumnsAndRowsByTheirLargestCells) {
    auto* grid = add<Grid>("Footer", 2);
    grid->set_rect({0, 0, 300, 100});
    grid->set_separation(10, 4);
    std::vector<Control*> cells;
    const std::vector<Vec2> mins = {{50, 20}, {80, 30}, {70, 10}, {20, 25}, {40, 40}};
    for (Vec2 m : mins) {
        cells.push_back(grid->emplace_child<Control>());
        cells.back()->set_custom_minimum_size(m);
    }
    cells[1]->set_size_flags(SIZE_EXPAND_FILL, SIZE_FILL); // column 1 takes the spare width
    frame();
    // Columns 70 and 80 + 140 spare; rows 30, 25, 40.
    EXPECT_EQ(cells[0]->rect(), Rect(0, 0, 70, 30));
    EXPECT_EQ(cells[1]->rect(), Rect(80, 0, 220, 30));
    // This row has no expanding cell and keeps its largest minimum, 25; y = 30 + 4.
    EXPECT_EQ(cells[2]->rect(), Rect(0, 34, 70, 25));
    // Widens too, although only cells[1] has the flag, because the column stretches as a whole.
    EXPECT_EQ(cells[3]->rect(), Rect(80, 34, 220, 25));
    // y = 30 + 4 + 25 + 4 = 63. The row ends at 103, past the height of 100 that was set, as rows
    // are not squeezed below their minimum.
    EXPECT_EQ(cells[4]->rect(), Rect(0, 63, 70, 40));
    EXPECT_EQ(grid->minimum_size(), Vec2(160, 30 + 25 + 40 + 8));
}

TEST_F(LayoutTest, WrappedRichTextGrowsTallerAsItsColumnNarrows) {
    auto* column = add<VBox>();
    column->set_preset(LayoutPreset::LeftWide, {});
    column->set_offsets(0, 0, 400, 0);
    auto* text = column->emplace_child<RichLabel>();
    text->add_text("The quick brown fox jumps over the lazy dog near the halfway line");
    auto* below = column->emplace_child<Control>();
    below->set_custom_minimum_size({0, 10});
    frame();
    // Taken from the theme so that the expected heights follow the font instead of a fixed number.
    const double line = Theme::get().font_medium()->line_height(Theme::get().size_body);
    const size_t wide_lines = text->lines().size();
    EXPECT_EQ(text->rect().h, line * static_cast<double>(wide_lines));
    EXPECT_EQ(below->rect().y, text->rect().bottom() + column->separation());

    // Only the right edge moves, from 400 to 120; the new wrapping must reach the height and the
    // control below within one frame.
    column->set_offsets(0, 0, 120, 0);
    frame();
    EXPECT_GT(text->lines().size(), wide_lines);
    EXPECT_EQ(text->rect().h, line * static_cast<double>(text->lines().size()));
    EXPECT_EQ(below->rect().y, text->rect().bottom() + column->separation());
    for (const LaidLine& l : text->lines())
        EXPECT_LE(l.width, 120.0);
}

TEST_F(LayoutTest, PanelHoldsItsChildInsideItsContentMargins) {
    StyleBox style = Theme::get().panel_style();
    style.content_margin = {6, 4, 6, 4};
    auto* row = add<Panel>("Row", style);
    // Smaller than the text needs, so the minimum size decides: the text plus 6 + 6 across and 4 +
    // 4 down.
    row->set_rect({100, 100, 10, 10});
    auto* line = row->emplace_child<HBox>();
    line->set_preset(LayoutPreset::FullRect);
    auto* name = line->emplace_child<Label>("Keeper");
    frame();
    const Vec2 text = name->minimum_size();
    EXPECT_EQ(row->rect().size(), Vec2(text.x + 12, text.y + 8));
    EXPECT_EQ(name->rect().position(), Vec2(106, 104));
}

} // namespace
} // namespace kw::test
