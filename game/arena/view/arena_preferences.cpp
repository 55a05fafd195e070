/*
 * Turns loosely typed stored settings into an ArenaPreferences whose zoom, focus mode and volume
 * lie in known ranges. Three small readers each ask the caller's SettingReader for one key and
 * convert whatever type comes back, using the default when no conversion is possible. The struct's
 * default member values serve as those fallbacks, so they are written down once. The volume stays
 * a linear share here and becomes decibels in a separate function.
 */
#include "game/arena/view/arena_preferences.h"

#include "game/arena/view/camera.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace kw {

namespace {

std::optional<double> as_number(const SettingValue& v) {
    if (const auto* d = std::get_if<double>(&v))
        return *d;
    if (const auto* i = std::get_if<int64_t>(&v))
        return static_cast<double>(*i);
    if (const auto* b = std::get_if<bool>(&v))
        return *b ? 1.0 : 0.0;
    return std::nullopt;
}

double read_float(const SettingReader& reader, std::string_view key, double fallback) {
    // NaN must be stopped here, since std::clamp in the caller would let it through.
    const auto n = as_number(reader(key, SettingValue{fallback}));
    return n && std::isfinite(*n) ? *n : fallback;
}

int read_int(const SettingReader& reader, std::string_view key, int fallback) {
    const SettingValue v = reader(key, SettingValue{int64_t{fallback}});
    if (const auto* i = std::get_if<int64_t>(&v)) {
        // Clamped while still 64 bits wide, so 3000000000 becomes 2147483647 instead of wrapping.
        return static_cast<int>(std::clamp<int64_t>(*i, INT32_MIN, INT32_MAX));
    }
    const auto n = as_number(v);
    if (!n || !std::isfinite(*n))
        return fallback;
    // Truncation drops the fraction towards zero: 1.9 reads as 1 and -0.5 as 0. The clamp comes
    // before the cast because converting an out-of-range double to int is undefined.
    return static_cast<int>(std::clamp(std::trunc(*n), double{INT32_MIN}, double{INT32_MAX}));
}

bool read_bool(const SettingReader& reader, std::string_view key, bool fallback) {
    const SettingValue v = reader(key, SettingValue{fallback});
    if (const auto* b = std::get_if<bool>(&v))
        return *b;
    const auto n = as_number(v);
    return n ? *n != 0.0 : fallback;
}

} // namespace

ArenaPreferences ArenaPreferences::read(const SettingReader& reader) {
    const ArenaPreferences d;
    ArenaPreferences p;
    // A zoom of 0 would blank the arena and a negative one mirror it; an unknown focus mode
    // would throw the shortcut's cycling off its order.
    p.camera_base_zoom = std::clamp(read_float(reader, "camera_base_zoom", d.camera_base_zoom),
                                    CAMERA_BASE_ZOOM_MIN, CAMERA_BASE_ZOOM_MAX);
    p.camera_focus_mode = read_int(reader, "camera_focus_mode", d.camera_focus_mode);
    if (p.camera_focus_mode < CAMERA_FOCUS_BOTH || p.camera_focus_mode > CAMERA_FOCUS_BALL)
        p.camera_focus_mode = d.camera_focus_mode;
    p.enable_3d_ball = read_bool(reader, "enable_3d_ball", d.enable_3d_ball);
    p.enable_antialiasing = read_bool(reader, "enable_antialiasing", d.enable_antialiasing);
    p.enable_camera_shake = read_bool(reader, "camera_shake_enabled", d.enable_camera_shake);
    p.sfx_volume = std::clamp(read_float(reader, "sfx_volume", d.sfx_volume), 0.0, 1.0);
    p.joystick_mode = read_int(reader, "joystick_mode", d.joystick_mode);
    return p;
}

// Zero is handled before the logarithm, which would be minus infinity there. 0.5 gives about -6 dB
// and 0.1 gives -20 dB.
double sfx_volume_db(double volume) {
    // Above 1 the level stays at 0 dB: the stored volume is a share of full level.
    return volume <= 0.0 ? SFX_SILENT_DB : 20.0 * std::log10(std::min(volume, 1.0));
}

} // namespace kw
