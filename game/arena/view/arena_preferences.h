#pragma once

// The player's preferences as the arena holds them, read from the settings store when the
// arena starts and whenever the preferences window reports a change.

#include "game/global/settings_store.h"

#include <functional>
#include <string_view>

namespace kw {

// The settings store's read (AppState::load_setting): the value stored under `key`, or
// `fallback` when it is absent.
using SettingReader =
    std::function<SettingValue(std::string_view key, const SettingValue& fallback)>;

inline constexpr double SFX_SILENT_DB = -80.0;
// The zoom range the preferences window offers.
inline constexpr double CAMERA_BASE_ZOOM_MIN = 1.0;
inline constexpr double CAMERA_BASE_ZOOM_MAX = 2.0;

struct ArenaPreferences {
    double camera_base_zoom = 1.5; // clamped to CAMERA_BASE_ZOOM_MIN..MAX
    int camera_focus_mode = 0;     // a CameraFocusMode; an unknown one reads as 0 ("both")
    bool enable_3d_ball = false;
    bool enable_antialiasing = true;
    bool enable_camera_shake = true;
    double sfx_volume = 1.0; // clamped to 0..1
    int joystick_mode = 0;   // not kept by the arena: handed to the touch controls

    bool operator==(const ArenaPreferences&) const = default;

    // Reads the seven keys with the fallbacks above. A value of another type converts when it
    // can (an integer zoom, a float mode); one that cannot (text, a pair) counts as absent.
    static ArenaPreferences read(const SettingReader& reader);
};

// The players' level for a volume in 0..1: 20 log10(volume) dB, SFX_SILENT_DB for 0 or less.
double sfx_volume_db(double volume);

} // namespace kw
