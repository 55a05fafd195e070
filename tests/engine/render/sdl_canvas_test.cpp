/*
 * Draws through SdlCanvas into a memory surface and checks the resulting pixel bytes. Each test
 * issues its drawing between begin_frame and end_frame, and reads the surface only after
 * end_frame. Shapes are white on black, so one colour channel is enough to tell background, fill
 * and blended edge apart. The multisample and supersampling switches are set before begin_frame
 * and stay set on the canvas, so a test that draws several frames has to set them again for each
 * variant.
 */
#include "engine/render/sdl_canvas.h"

#include "engine/media/font.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <set>

namespace kw {
namespace {

const Color BACKGROUND{0, 0, 0, 1};
const Color FILL{1, 1, 1, 1};

// A software renderer drawing into a surface: no window or display, exact pixels.
class SdlCanvasTest : public ::testing::Test {
  protected:
    void SetUp() override {
        _surface = SDL_CreateRGBSurfaceWithFormat(0, 200, 120, 32, SDL_PIXELFORMAT_RGBA32);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // surface and renderer without checking them.
        ASSERT_TRUE(_surface);
        _renderer = SDL_CreateSoftwareRenderer(_surface);
        ASSERT_TRUE(_renderer) << SDL_GetError();
        _canvas = std::make_unique<SdlCanvas>(_renderer);
    }
    void TearDown() override {
        // Teardown runs in reverse order of creation: the canvas was built on the renderer, and
        // the renderer draws into the surface's memory.
        _canvas.reset();
        SDL_DestroyRenderer(_renderer);
        SDL_FreeSurface(_surface);
    }

    uint8_t red_at(int x, int y) const {
        // RGBA32 puts red in the first byte of each pixel on any byte order. The pitch is the row
        // length in bytes and may include padding, so it must not be replaced by width * 4.
        // Coordinates are not range checked.
        return static_cast<const uint8_t*>(_surface->pixels)[y * _surface->pitch + x * 4];
    }
    // Pixels neither background nor fill: the soft edge.
    int partial_pixels() const {
        int n = 0;
        for (int y = 0; y < _surface->h; ++y) {
            for (int x = 0; x < _surface->w; ++x)
                n += red_at(x, y) != 0 && red_at(x, y) != 255;
        }
        return n;
    }
    int lit_pixels() const {
        int n = 0;
        for (int y = 0; y < _surface->h; ++y) {
            for (int x = 0; x < _surface->w; ++x)
                n += red_at(x, y) != 0;
        }
        return n;
    }
    void draw_disc(bool antialiased, bool multisample) {
        _canvas->set_multisample(multisample);
        _canvas->begin_frame(BACKGROUND);
        // The fractional centre keeps the circle off the pixel grid, so its edge crosses pixels at
        // many different offsets.
        _canvas->fill_circle({60.3, 60.7}, 40, FILL, antialiased);
        _canvas->draw_line({120, 20}, {190, 100}, FILL, 3, antialiased);
        _canvas->end_frame();
    }

    SDL_Surface* _surface = nullptr;
    SDL_Renderer* _renderer = nullptr;
    std::unique_ptr<SdlCanvas> _canvas;
};

TEST_F(SdlCanvasTest, AntialiasingAndMultisamplingSoftenEdgesAndOffLeavesThemHard) {
    // The hard drawing comes first as the reference: no blended pixels, and a lit count that the
    // antialiased size is compared with at the end.
    draw_disc(false, false);
    const int hard_partial = partial_pixels();
    const int hard_lit = lit_pixels();
    draw_disc(true, false);
    const int soft_partial = partial_pixels();
    // The CPU renderer cannot afford the supersampled frame: the switch changes nothing.
    EXPECT_FALSE(_canvas->supersampling_affordable());
    draw_disc(false, true);
    const int cpu_multisampled_partial = partial_pixels();
    // Overriding the affordability answer lets the same call take the supersampled path, even on
    // the software renderer. It is switched back before the last drawing.
    _canvas->set_supersampling_affordable(true);
    draw_disc(false, true);
    const int supersampled_partial = partial_pixels();
    _canvas->set_supersampling_affordable(false);

    EXPECT_EQ(hard_partial, 0);
    EXPECT_EQ(cpu_multisampled_partial, 0);
    // Around a 40 px disc and a 3 px line every edge pixel is partly covered.
    EXPECT_GT(soft_partial, 200);
    EXPECT_GT(supersampled_partial, 200);
    // The shapes keep their size: the feather straddles the edge.
    draw_disc(true, false);
    // A feather lying wholly outside the edge would enlarge the lit area and one wholly inside
    // would shrink it; 5 percent leaves room for the faint outer pixels.
    EXPECT_NEAR(lit_pixels(), hard_lit, hard_lit * 0.05);
}

TEST_F(SdlCanvasTest, TransformModulateAndClipReachThePixels) {
    _canvas->begin_frame(BACKGROUND);
    // The fill below maps to 0 * 2 + 10 = 10 and 20 * 2 + 10 = 50 on both axes, so (30, 30) is
    // well inside while (5, 5) and (55, 30) are outside.
    _canvas->set_transform({2.0, {10, 10}});
    _canvas->push_modulate(Color(1, 1, 1, 0.5f));
    _canvas->fill_rect({0, 0, 20, 20}, FILL, false); // screen 10..50
    _canvas->pop_modulate();
    _canvas->reset_transform();
    // The clip admits x from 100 up to 120, while the fill spans 60 to 200. Columns 99 and 125 are
    // therefore inside the fill but outside the clip.
    _canvas->push_clip({100, 0, 20, 120});
    _canvas->fill_rect({60, 0, 140, 120}, FILL, false);
    _canvas->pop_clip();
    _canvas->end_frame();

    EXPECT_NEAR(red_at(30, 30), 128, 2); // half opacity over black
    EXPECT_EQ(red_at(5, 5), 0);
    EXPECT_EQ(red_at(55, 30), 0);
    EXPECT_EQ(red_at(99, 60), 0); // clipped away
    EXPECT_EQ(red_at(110, 60), 255);
    EXPECT_EQ(red_at(125, 60), 0);
}

TEST_F(SdlCanvasTest, ALayerKeepsItsPictureAndIsShownOpaqueWherePlaced) {
    auto layer = _canvas->make_layer(40, 30);
    ASSERT_TRUE(layer);

    _canvas->begin_frame(BACKGROUND);
    ASSERT_TRUE(_canvas->layers_available());
    // A begin_layer that returns true must be matched by end_layer, which sends drawing back to
    // the frame.
    ASSERT_TRUE(_canvas->begin_layer(*layer, Color(0, 0, 0, 0)));
    EXPECT_FALSE(_canvas->layers_available()); // no layer inside a layer
    // The layer has its own coordinates starting at (0, 0). Scaled by 2, the 10 by 15 rectangle
    // fills 20 by 30 of the 40 by 30 layer.
    _canvas->set_transform({2.0, {0, 0}});
    _canvas->fill_rect({0, 0, 10, 15}, FILL, false); // the layer's left half
    _canvas->reset_transform();
    _canvas->end_layer();
    _canvas->fill_rect({0, 0, 200, 120}, Color(0.5f, 0, 0, 1), false);
    _canvas->end_frame();
    EXPECT_EQ(red_at(100, 60), 128); // the layer did not draw on the screen

    // Later frames show it without drawing it again.
    for (int frame = 0; frame < 2; ++frame) {
        _canvas->begin_frame(BACKGROUND);
        _canvas->fill_rect({0, 0, 200, 120}, Color(0.5f, 0, 0, 1), false);
        // Placed at (100, 50), the layer covers x 100 to 140 and y 50 to 80. The four checks hit
        // its lit half, its cleared half, the frame to its right and the frame below it.
        _canvas->draw_layer(*layer, {100, 50});
        _canvas->end_frame();
        EXPECT_EQ(red_at(105, 55), 255);
        EXPECT_EQ(red_at(125, 55), 0); // its cleared half replaces what was under it
        EXPECT_EQ(red_at(145, 55), 128);
        EXPECT_EQ(red_at(105, 85), 128);
    }

    // A supersampled frame has no layers.
    _canvas->set_supersampling_affordable(true);
    _canvas->set_multisample(true);
    _canvas->begin_frame(BACKGROUND);
    EXPECT_FALSE(_canvas->layers_available());
    // Since begin_layer reports failure here, no end_layer follows.
    EXPECT_FALSE(_canvas->begin_layer(*layer, Color(0, 0, 0, 0)));
    _canvas->end_frame();
}

TEST_F(SdlCanvasTest, TextIsDrawnOnItsBaselineAndTheCacheStaysBounded) {
    auto font = Font::default_font();
    _canvas->set_text_cache_capacity(2);
    _canvas->begin_frame(BACKGROUND);
    _canvas->draw_text(*font, 24, {10, 60}, "Goal", FILL);
    _canvas->draw_text(*font, 24, {10, 60}, "Goal", FILL); // a hit, not a new entry
    EXPECT_EQ(_canvas->text_cache_size(), 1u);
    _canvas->draw_text(*font, 24, {100, 60}, "Kick", FILL);
    // This third combination of text and size exceeds the capacity of 2, so the cache has to give
    // up an entry instead of growing.
    _canvas->draw_text(*font, 12, {100, 100}, "Kick", FILL);
    _canvas->end_frame();
    EXPECT_EQ(_canvas->text_cache_size(), 2u);

    int above = 0, below = 0, lit = 0;
    for (int y = 0; y < _surface->h; ++y) {
        // Stopping at column 90 leaves out both "Kick" texts, which start at x 100, so just "Goal"
        // is measured.
        for (int x = 0; x < 90; ++x) {
            // Faint antialiased glyph edges are skipped, and the limits below allow one more pixel
            // for rounding.
            if (red_at(x, y) < 128)
                continue;
            ++lit;
            above += y < 60 - font->ascent(24) - 1;
            below += y > 60 + font->descent(24) + 1;
        }
    }
    // Without this check, a text that was not drawn at all would pass the two zero checks.
    EXPECT_GT(lit, 50);
    EXPECT_EQ(above, 0);
    EXPECT_EQ(below, 0);
}

TEST_F(SdlCanvasTest, LoadsImagesWithTheirSizeAndStreamsPixels) {
    auto grass = _canvas->load(std::string(KW_SOURCE_DIR) + "/assets/grass/circle.png");
    ASSERT_TRUE(grass);
    EXPECT_GT(grass->width(), 0);
    EXPECT_GT(grass->height(), 0);
    EXPECT_FALSE(_canvas->load("/no/such.png"));

    auto ball = _canvas->create_streaming(4, 4);
    ASSERT_TRUE(ball);
    // The value has the same four bytes in either byte order, ff 00 00 ff, so it means opaque red
    // on any machine. The 16 entries match the 4 by 4 texture.
    std::vector<uint32_t> pixels(16, 0xff0000ffu); // opaque red
    _canvas->update_pixels(*ball, pixels.data());
    _canvas->begin_frame(BACKGROUND);
    _canvas->draw_texture(*ball, {0, 0, 4, 4}, {20, 20, 40, 40});
    // Minified far below its size: drawn from a small mip level, still the image's colours.
    _canvas->draw_texture(*grass, {0, 0, double(grass->width()), double(grass->height())},
                          {100, 20, 8, 8});
    _canvas->end_frame();
    EXPECT_EQ(red_at(40, 40), 255);
    const uint8_t* p =
        static_cast<const uint8_t*>(_surface->pixels) + 40 * _surface->pitch + 40 * 4;
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(p[2], 0);
    // The small image covers (100, 20) to (108, 28), so this is its middle. Summing the channels
    // asks for some colour without fixing which one.
    const uint8_t* g =
        static_cast<const uint8_t*>(_surface->pixels) + 24 * _surface->pitch + 104 * 4;
    EXPECT_GT(int(g[0]) + g[1] + g[2], 0);
}

} // namespace
} // namespace kw
