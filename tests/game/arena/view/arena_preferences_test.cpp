/*
 * Feeds ArenaPreferences::read() from an in-memory settings store and checks the values that come
 * out: fallbacks for absent keys, limits on stored numbers, and conversion between value types.
 * The last test covers sfx_volume_db(), which turns the volume that was read into decibels.
 */
#include "game/arena/view/arena_preferences.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>

namespace kw {
namespace {

// A settings store holding `values`; absent keys give the reader's fallback.
SettingReader store(std::map<std::string, SettingValue, std::less<>> values) {
    // The map is moved into the lambda, so the reader owns its values and can outlive this call.
    // The std::less<> comparator lets find() take the string_view key without building a string.
    return [values = std::move(values)](std::string_view key, const SettingValue& fallback) {
        const auto it = values.find(key);
        return it == values.end() ? fallback : it->second;
    };
}

TEST(ArenaPreferencesTest, FallbacksWhenNothingIsStored) {
    EXPECT_EQ(ArenaPreferences::read(store({})), ArenaPreferences{});
    // The comparison above would hold for whatever defaults the struct has; these lines pin the
    // actual numbers.
    const ArenaPreferences d;
    EXPECT_DOUBLE_EQ(d.camera_base_zoom, 1.5);
    EXPECT_EQ(d.camera_focus_mode, 0);
    EXPECT_FALSE(d.enable_3d_ball);
    EXPECT_TRUE(d.enable_antialiasing);
    EXPECT_TRUE(d.enable_camera_shake);
    EXPECT_DOUBLE_EQ(d.sfx_volume, 1.0);
}

TEST(ArenaPreferencesTest, ReadsEveryKeyAndClampsTheVolume) {
    // The stored values differ from the fallbacks, so a key that is not read shows up. The
    // exception is the volume, where 1.7 is clamped to 1.0, the same as its fallback; the -0.4
    // below proves that this key is read. The shake switch is stored under "camera_shake_enabled",
    // unlike its member's name.
    const auto p = ArenaPreferences::read(store({
        {"camera_base_zoom", 1.8},
        {"camera_focus_mode", int64_t{2}},
        {"enable_3d_ball", true},
        {"enable_antialiasing", false},
        {"camera_shake_enabled", false},
        {"sfx_volume", 1.7},
        {"joystick_mode", int64_t{2}},
    }));
    EXPECT_DOUBLE_EQ(p.camera_base_zoom, 1.8);
    EXPECT_EQ(p.camera_focus_mode, 2);
    EXPECT_TRUE(p.enable_3d_ball);
    EXPECT_FALSE(p.enable_antialiasing);
    EXPECT_FALSE(p.enable_camera_shake);
    EXPECT_DOUBLE_EQ(p.sfx_volume, 1.0);
    EXPECT_EQ(p.joystick_mode, 2);

    EXPECT_DOUBLE_EQ(ArenaPreferences::read(store({{"sfx_volume", -0.4}})).sfx_volume, 0.0);
}

// The two settings treat bad input differently. A finite zoom goes to the nearer end of 1.0 to
// 2.0, while NaN and both infinities give the fallback 1.5. A focus mode outside 0 to 2 is not
// clamped but becomes 0, so 3 reads as 0 and not as 2.
TEST(ArenaPreferencesTest, ZoomAndFocusModeAreBroughtIntoTheirRanges) {
    const struct {
        double stored, read;
    } zooms[] = {
        {0.0, 1.0},
        {-1.5, 1.0},
        {0.99, 1.0},
        {1.0, 1.0},
        {1.37, 1.37},
        {2.0, 2.0},
        {2.37, 2.0},
        {std::numeric_limits<double>::quiet_NaN(), 1.5},
        {std::numeric_limits<double>::infinity(), 1.5},
        {-std::numeric_limits<double>::infinity(), 1.5},
    };
    for (const auto& c : zooms) {
        EXPECT_DOUBLE_EQ(
            ArenaPreferences::read(store({{"camera_base_zoom", c.stored}})).camera_base_zoom,
            c.read)
            << c.stored;
    }
    const struct {
        int64_t stored;
        int read;
    } modes[] = {{-1, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 0}, {5, 0}, {int64_t{1} << 40, 0}};
    for (const auto& c : modes) {
        EXPECT_EQ(
            ArenaPreferences::read(store({{"camera_focus_mode", c.stored}})).camera_focus_mode,
            c.read)
            << c.stored;
    }
}

// Numbers convert: 1.9 is cut to mode 1, not rounded to 2, and integer 1 reads as true. Text and a
// vector cannot stand for a number, so those keys fall back to 1.0 and 0.
TEST(ArenaPreferencesTest, ConvertsOtherTypesAndIgnoresText) {
    const auto p = ArenaPreferences::read(store({
        {"camera_base_zoom", int64_t{2}},
        {"camera_focus_mode", 1.9},
        {"enable_3d_ball", int64_t{1}},
        {"sfx_volume", std::string("loud")},
        {"joystick_mode", Vec2{1, 2}},
    }));
    EXPECT_DOUBLE_EQ(p.camera_base_zoom, 2.0);
    EXPECT_EQ(p.camera_focus_mode, 1);
    EXPECT_TRUE(p.enable_3d_ball);
    EXPECT_DOUBLE_EQ(p.sfx_volume, 1.0);
    EXPECT_EQ(p.joystick_mode, 0);
}

// Between 0 and 1 the level is 20 * log10(volume), so 0.1 gives -20 and 0.5 about -6.0206. Zero
// and below give -80 instead of the logarithm's minus infinity, and values above 1 stay at 0 dB.
TEST(ArenaPreferencesTest, VolumeInDecibels) {
    const struct {
        double volume;
        double db;
    } cases[] = {{0.0, -80.0}, {-1.0, -80.0}, {0.5, -6.0206}, {0.1, -20.0}, {1.0, 0.0}, {1.7, 0.0}};
    for (const auto& c : cases) {
        EXPECT_NEAR(sfx_volume_db(c.volume), c.db, 1e-4) << c.volume;
    }
    // A stored 1.7 plays at full level, a stored 0 is silent.
    EXPECT_DOUBLE_EQ(sfx_volume_db(ArenaPreferences::read(store({{"sfx_volume", 1.7}})).sfx_volume),
                     0.0);
    EXPECT_DOUBLE_EQ(sfx_volume_db(ArenaPreferences::read(store({{"sfx_volume", 0.0}})).sfx_volume),
                     SFX_SILENT_DB);
}

} // namespace
} // namespace kw
