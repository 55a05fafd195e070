/*
 * Puts controls into a scene, runs frames and inspects the draw commands they leave on a recording
 * canvas. Commands read after frame() belong to that latest frame, so a test can change a
 * property, run another frame and count afresh. Property getters such as minimum_size and
 * current_texture are also checked directly, in places without a new frame in between. Expected
 * text positions are computed from the same fonts the controls use, so they hold whatever the
 * font's metrics are.
 */
#include "ui_fixture.h"

#include "engine/media/font.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/panel.h"
#include "engine/ui/rich_label.h"
#include "engine/ui/texture_button.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/theme.h"

namespace kw::test {
namespace {

using Drawing = UiFixture;

TEST_F(Drawing, OpacityAndTintMultiplyDownTheTreeAndScaleAppliesAboutThePivot) {
    auto* window = add<Panel>("Window");
    window->set_rect({100, 100, 200, 100});
    window->set_opacity(0.5);
    // The pivot is the centre of the window, (200, 150). Scaling about it needs an offset of 200 *
    // (1 - 0.5) = 100 and 150 * (1 - 0.5) = 75, the translation checked below.
    window->set_scale(0.5);
    auto* badge = window->emplace_child<ColorRect>("Badge", Color{1, 0, 0, 1});
    badge->set_rect({0, 0, 10, 10});
    badge->set_opacity(0.5);
    badge->set_tint({0.7f, 0.7f, 0.7f, 1});
    // The world's camera transform is in force when the UI draws: controls ignore it.
    struct Camera : Node {
        void draw(Canvas& c) override { c.set_transform({3.0, {40, 40}}); }
    };
    // Moving the camera to the front makes it draw before the window. It never resets its
    // transform, so a leak would show up in the transforms recorded for the controls.
    scene->move_child(add<Camera>(), 0);
    frame();

    const auto boxes = canvas.of<recorded::FillRoundedRect>();
    ASSERT_FALSE(boxes.empty());
    const auto& bg = boxes.back(); // the panel's background, after its shadow layers, if any
    // The rectangle is recorded unscaled; the scale is carried by the transform alone.
    EXPECT_EQ(bg.rect, window->rect());
    EXPECT_EQ(bg.modulate, Color(1, 1, 1, 0.5f));
    EXPECT_EQ(bg.transform, (Transform2D{0.5, {100, 75}})); // about (200, 150)

    const auto fills = canvas.of<recorded::FillRect>();
    ASSERT_EQ(fills.size(), 1u);
    // Alpha is the window's 0.5 times the badge's 0.5, and the tint affects just the badge. The
    // badge's red is not part of this value, because the modulate is kept apart from the fill
    // colour.
    EXPECT_EQ(fills[0].modulate, Color(0.7f, 0.7f, 0.7f, 0.25f));
    EXPECT_EQ(fills[0].transform, (Transform2D{0.5, {100, 75}}));

    // Fully transparent: nothing of the subtree is drawn.
    window->set_opacity(0.0);
    frame();
    EXPECT_EQ(canvas.count<recorded::FillRect>(), 0u);
}

TEST_F(Drawing, ALabelCutWithAnEllipsisFitsItsWidthAndAsksForNone) {
    auto* name = add<Label>("Goalkeeper With A Very Long Name");
    name->set_ellipsis(true);
    name->set_rect({0, 0, 120, 20});
    frame();
    const Font& font = *name->font();
    const std::string shown = name->displayed_text();
    EXPECT_LT(shown.size(), name->text().size());
    EXPECT_EQ(shown.substr(shown.size() - Theme::get().ellipsis.size()), Theme::get().ellipsis);
    EXPECT_LE(font.string_width(shown, name->font_size()), 120.0);
    // With the ellipsis on, the label can be cut to any width, so it must not force its parent to
    // be wide.
    EXPECT_EQ(name->minimum_size().x, 0.0);
    auto texts = canvas.of<recorded::DrawText>();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, shown);

    // Wide enough: the whole text; without the ellipsis it asks for its full width.
    name->set_rect({0, 0, 1000, 20});
    frame();
    EXPECT_EQ(name->displayed_text(), name->text());
    name->set_ellipsis(false);
    // The minimum follows the setting at once, without another frame.
    EXPECT_EQ(name->minimum_size().x, font.string_width(name->text(), name->font_size()));
}

TEST_F(Drawing, ALabelShowsEachLineOfItsTextAlignedOnItsOwn) {
    auto* message = add<Label>("Match\nPaused");
    message->set_h_align(HAlign::Center);
    message->set_preset(LayoutPreset::FullRect);
    frame();
    const Font& font = *message->font();
    const double step = font.line_height(message->font_size());
    EXPECT_EQ(message->minimum_size().y, 2 * step);
    // The text's width is that of its widest line, here "Paused".
    EXPECT_EQ(message->text_width(), font.string_width("Paused", message->font_size()));
    const auto texts = canvas.of<recorded::DrawText>();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "Match");
    EXPECT_EQ(texts[1].text, "Paused");
    EXPECT_EQ(texts[1].baseline_left.y - texts[0].baseline_left.y, step);
    // Both centred on their own widths, the block centred in the window.
    EXPECT_NEAR(texts[0].baseline_left.x + font.string_width("Match", message->font_size()) / 2,
                400, 1);
    EXPECT_NEAR(texts[1].baseline_left.x + font.string_width("Paused", message->font_size()) / 2,
                400, 1);
    // With y pointing down, the block runs from the first baseline minus the ascent to the last
    // baseline plus the descent. Its middle should be half the window's height.
    const double block_middle = (texts[0].baseline_left.y - font.ascent(message->font_size()) +
                                 texts[1].baseline_left.y + font.descent(message->font_size())) /
                                2;
    EXPECT_NEAR(block_middle, 300, 1);
}

TEST_F(Drawing, RichTextDrawsEachSpanInItsOwnFontSizeAndColour) {
    auto* line = add<RichLabel>();
    line->set_rect({10, 10, 1000, 0});
    auto black = Theme::get().font_black();
    line->add_span({"[09:05] ", nullptr, 12, Color{0.7f, 0.7f, 0.7f, 1}});
    line->add_span({"Kai", black, 12, Color{1, 0.5f, 0, 1}});
    // A span without a colour takes the theme's text colour, checked below.
    line->add_span({": [b]hi[/b]", nullptr, 12, std::nullopt});
    frame();
    const auto texts = canvas.of<recorded::DrawText>();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[1].text, "Kai");
    EXPECT_EQ(texts[1].font, black.get());
    EXPECT_EQ(texts[1].color, Color(1, 0.5f, 0, 1));
    EXPECT_EQ(texts[2].text, ": [b]hi[/b]"); // literal: there is no markup
    EXPECT_EQ(texts[2].color, Theme::get().text);
    EXPECT_EQ(texts[0].baseline_left.y, texts[2].baseline_left.y);
    // The third span starts where the second one's advance ends, measured in the second span's own
    // font. Measuring with another font would leave a gap or an overlap.
    EXPECT_DOUBLE_EQ(texts[2].baseline_left.x,
                     texts[1].baseline_left.x + black->string_width("Kai", 12));
    EXPECT_EQ(line->mouse_filter(), MouseFilter::Ignore);
}

TEST_F(Drawing, AStyleCopiedWithAnotherBackgroundKeepsEverythingElse) {
    auto* header = add<Panel>("HomeHeader", Theme::get().window_style());
    // A copy, not a reference, so the set_style call below cannot change what is compared against.
    const StyleBox before = header->style();
    header->set_style(header->style().with_bg(*Color::from_hex("#d62828")));
    StyleBox expected = before;
    expected.bg = *Color::from_hex("#d62828");
    EXPECT_EQ(header->style(), expected);
    // Also shows that the comparison looks at the background: if it did not, the equality above
    // would pass even with the background unchanged.
    EXPECT_NE(header->style(), before);
}

TEST_F(Drawing, ButtonsShowTheFocusFrameUnlessItIsOff) {
    auto* button = add<Button>("Start", "StartButton");
    button->set_rect({100, 100, 120, 40});
    frame();
    // Counting the border first gives the baseline, so the extra stroke after grab_focus can be
    // put down to focus.
    EXPECT_EQ(canvas.count<recorded::StrokeRoundedRect>(), 1u); // its border only
    button->grab_focus();
    frame();
    const auto strokes = canvas.of<recorded::StrokeRoundedRect>();
    ASSERT_EQ(strokes.size(), 2u);
    // The focus frame is drawn after the border, which is why it is the second stroke.
    EXPECT_EQ(strokes[1].color, Theme::get().accent);
    EXPECT_GT(strokes[1].rect.w, button->rect().w); // around it, outside
    // The button is not asked to give up focus; turning the frame off is enough to drop the second
    // stroke.
    button->set_focus_frame_enabled(false);
    frame();
    EXPECT_EQ(canvas.count<recorded::StrokeRoundedRect>(), 1u);

    // Disabled text is dimmed.
    button->set_disabled(true);
    frame();
    ASSERT_EQ(canvas.count<recorded::DrawText>(), 1u);
    EXPECT_EQ(canvas.of<recorded::DrawText>()[0].color, Theme::get().text_disabled);
}

TEST_F(Drawing, ImagesAreFittedByTheirStretchModeAndButtonsPickTheStateImage) {
    // The smaller of the two ratios, 200 / 100 = 2, fits the whole image: 200 by 100, centred with
    // (200 - 100) / 2 = 50 above.
    EXPECT_EQ(
        texture_placement({100, 50}, {0, 0, 200, 200}, StretchMode::KeepAspectCentered).second,
        Rect(0, 50, 200, 100));
    const auto [src, dst] =
        texture_placement({100, 50}, {0, 0, 200, 200}, StretchMode::KeepAspectCovered);
    // Covering takes the larger ratio, 200 / 50 = 4. Only 200 / 4 = 50 source pixels of width then
    // fit, cut from the middle at (100 - 50) / 2 = 25.
    EXPECT_EQ(src, Rect(25, 0, 50, 50));
    EXPECT_EQ(dst, Rect(0, 0, 200, 200));
    EXPECT_EQ(texture_placement({10, 10}, {0, 0, 30, 30}, StretchMode::KeepCentered).second,
              Rect(10, 10, 10, 10));

    // Both images have the same size, so the tests tell them apart by pointer.
    auto normal = std::make_shared<FakeTexture>(32, 32);
    auto pressed = std::make_shared<FakeTexture>(32, 32);
    auto* chat = add<TextureButton>("ChatButton", normal);
    chat->set_texture_pressed(pressed);
    chat->set_position({10, 10});
    frame();
    EXPECT_EQ(chat->rect(), Rect(10, 10, 32, 32)); // asks for the image's size
    EXPECT_EQ(chat->current_texture(), normal.get());
    // The pointer is moved over the button before pressing, as a real mouse would be.
    move_to({20, 20});
    press({20, 20});
    EXPECT_EQ(chat->current_texture(), pressed.get());
    frame();
    ASSERT_EQ(canvas.count<recorded::DrawTexture>(), 1u);
    EXPECT_EQ(canvas.of<recorded::DrawTexture>()[0].texture, pressed.get());

    auto* image = add<TextureRect>("Badge", normal);
    EXPECT_EQ(image->mouse_filter(), MouseFilter::Pass);
    EXPECT_EQ(image->minimum_size(), Vec2(32, 32));
    image->set_expand(true);
    // Once expanding is allowed, the picture's size no longer sets a lower limit, so a layout may
    // make the control smaller than its image.
    EXPECT_EQ(image->minimum_size(), Vec2(0, 0));
}

} // namespace
} // namespace kw::test
