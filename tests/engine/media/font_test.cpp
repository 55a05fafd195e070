/*
 * Loads a real font and checks relations between its measurements instead of exact pixels, then
 * checks that files which cannot be loaded yield the default font and that extreme sizes still
 * give usable numbers.
 */
#include "engine/media/font.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kw {
namespace {

const std::string ASSET_FONT = std::string(KW_SOURCE_DIR) + "/assets/fonts/ZTNature-Medium.ttf";

TEST(Font, RealFontHasSaneMetricsThatGrowWithSizeAndText) {
    auto font = Font::load(ASSET_FONT);
    // Stops here if the asset did not load, since the checks below would otherwise measure the
    // fallback font.
    ASSERT_FALSE(font->is_fallback());
    EXPECT_EQ(font->path(), ASSET_FONT);
    for (int size : {10, 16, 80}) {
        EXPECT_GT(font->ascent(size), 0) << size;
        EXPECT_GT(font->descent(size), 0) << size;
        // Line height may fall short of ascent plus descent by at most 1.
        EXPECT_GE(font->line_height(size), font->ascent(size) + font->descent(size) - 1) << size;
        EXPECT_LT(font->ascent(size), size * 1.5) << size;
    }
    EXPECT_GT(font->ascent(80), font->ascent(10));
    EXPECT_EQ(font->string_width("", 16), 0);
    const double one = font->string_width("W", 16);
    EXPECT_GT(one, 0);
    EXPECT_GT(font->string_width("WW", 16), one);
    EXPECT_GT(font->string_width("W", 32), one);
    EXPECT_GT(font->string_width("Grüße ⚽", 16), font->string_width("Gr", 16)); // UTF-8, not bytes
}

TEST(Font, UnloadableFilesFallBackToTheDefaultFont) {
    auto fallback = Font::default_font();
    ASSERT_TRUE(fallback);
    EXPECT_TRUE(fallback->is_fallback());
    EXPECT_FALSE(fallback->path().empty());
    EXPECT_GT(fallback->ascent(16), 0);

    const std::string not_a_font = std::string(KW_SOURCE_DIR) + "/CMakeLists.txt";
    // Covers a path that does not exist and a file that exists but is no font.
    for (const std::string& path : {std::string("/no/such/font.ttf"), not_a_font, std::string()}) {
        auto font = Font::load(path);
        ASSERT_TRUE(font) << path;
        EXPECT_TRUE(font->is_fallback()) << path;
        // path() names the font really in use, not the one asked for.
        EXPECT_EQ(font->path(), fallback->path()) << path;
        EXPECT_EQ(font->string_width("Kickwire", 16), fallback->string_width("Kickwire", 16));
    }
}

TEST(Font, AbsurdSizesAreClampedNotFatal) {
    auto font = Font::default_font();
    EXPECT_GT(font->ascent(0), 0);
    EXPECT_GT(font->ascent(-5), 0);
    // A size of about a billion must still give a positive width.
    EXPECT_GT(font->string_width("x", 1 << 30), 0);
}

} // namespace
} // namespace kw
