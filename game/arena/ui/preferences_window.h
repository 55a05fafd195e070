#pragma once

// PreferencesWindow: the player's camera, picture, sound and touch-control preferences, one
// step per press (the window host's child "PreferencesWindow").
//
// The seven values are read from the settings once, when the window is made, and brought into
// range (zoom and volume also snapped to tenths); from then on the window holds them. Every
// change stores all seven in one write of the settings file, so a value the arena changed on
// its own without storing it (the camera focus shortcut) is replaced by the window's, and then
// tells `settings_changed`. The touch-controls group shows only once the arena has said that
// touch controls are available; its control-positions button asks for their edit mode and
// stores nothing. The keys move over the ten buttons in the order of the rows (zoom minus
// and plus, focus, camera shake, anti-aliasing, 3D ball, volume minus and plus, joystick
// mode, control positions), over the first eight while the touch group is hidden.

#include "engine/core/signal.h"
#include "game/arena/ui/window_frame.h"
#include "game/arena/view/arena_preferences.h"
#include "game/global/settings_store.h"

#include <array>
#include <functional>
#include <span>
#include <string_view>

namespace kw {

class Button;
class Label;

// Several settings in one write of the settings file (AppState::save_settings).
using SettingsWriter = std::function<void(std::span<const SettingEntry> entries)>;

class PreferencesWindow final : public WindowFrame {
  public:
    static constexpr std::string_view KEY_ZOOM = "camera_base_zoom";
    static constexpr std::string_view KEY_FOCUS = "camera_focus_mode";
    static constexpr std::string_view KEY_CAMERA_SHAKE = "camera_shake_enabled";
    static constexpr std::string_view KEY_AA = "enable_antialiasing";
    static constexpr std::string_view KEY_3D_BALL = "enable_3d_ball";
    static constexpr std::string_view KEY_VOLUME = "sfx_volume";
    static constexpr std::string_view KEY_JOYSTICK_MODE = "joystick_mode";

    // Indexed by the stored value: the camera's focus modes and the touch joystick's modes.
    static constexpr std::array<std::string_view, 3> FOCUS_MODES{"BOTH", "PLAYER", "BALL"};
    static constexpr std::array<std::string_view, 3> JOYSTICK_MODES{"FLOATING", "FIXED",
                                                                    "FOLLOWING"};

    static constexpr double ZOOM_MIN = CAMERA_BASE_ZOOM_MIN;
    static constexpr double ZOOM_MAX = CAMERA_BASE_ZOOM_MAX;
    static constexpr double ZOOM_STEP = 0.1;
    static constexpr double ZOOM_DEFAULT = 1.5;
    static constexpr double VOLUME_MIN = 0.0;
    static constexpr double VOLUME_MAX = 1.0;
    static constexpr double VOLUME_STEP = 0.1;
    static constexpr double VOLUME_DEFAULT = 1.0;
    static constexpr int64_t JOYSTICK_MODE_DEFAULT = 0;

    // Reads the seven values now through `load`; every change is stored through `save`.
    PreferencesWindow(const SettingReader& load, SettingsWriter save);

    // Shows or hides the touch-controls group (hidden until told otherwise).
    void set_controls_available(bool available);
    bool controls_available() const { return _controls_available; }

    // All seven values are stored after a change.
    Signal<> settings_changed;
    // The control-positions button: the arena puts the touch controls into edit mode.
    Signal<> control_positions_requested;

  private:
    void _load(const SettingReader& load);
    void _build();
    void _connect_buttons();
    void _show_values();
    void _save_and_emit();

    // A press: the new value, shown, then all seven stored.
    void _step(double& value, double delta, double low, double high); // then snapped to tenths
    void _toggle(bool& value);
    void _cycle(int64_t& mode, size_t mode_count);

    SettingsWriter _save;
    double _current_zoom = ZOOM_DEFAULT;
    int64_t _current_focus = 0;
    bool _current_camera_shake = true;
    bool _current_aa = true;
    bool _current_3d_ball = false;
    double _current_volume = VOLUME_DEFAULT;
    int64_t _current_joystick_mode = JOYSTICK_MODE_DEFAULT;
    bool _controls_available = false;

    Button* _zoom_minus = nullptr;
    Label* _zoom_value = nullptr;
    Button* _zoom_plus = nullptr;
    Button* _focus = nullptr;
    Button* _camera_shake = nullptr;
    Button* _aa = nullptr;
    Button* _ball_3d = nullptr;
    Button* _volume_minus = nullptr;
    Label* _volume_value = nullptr;
    Button* _volume_plus = nullptr;
    Button* _joystick_mode = nullptr;
    Button* _control_positions = nullptr;
    Control* _touch_group = nullptr;
    ConnectionBag _connections;
};

} // namespace kw
