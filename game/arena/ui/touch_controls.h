#pragma once

// TouchControls: the arena's on-screen input for touch screens. A joystick (a base image
// with a knob on it) gives a direction, a button gives the kick. Fingers are told apart by
// their touch index, so one steers while another kicks; the left mouse button acts as a
// single touch, and mouse events that the platform made up from touches are ignored (the
// touches themselves arrive too).
//
// The joystick behaves in one of three modes: FLOATING (it appears under the finger),
// FIXED (it stays where it stands, half-transparent at rest) and FOLLOWING (it appears under
// the finger and is dragged along when the finger goes past its radius). Directions are
// snapped to the 32 directions of the input sampler, with a dead zone of DEAD_ZONE pixels.
//
// Edit mode lets the player drag both controls to new places and change their sizes; places
// and sizes are stored in the settings through AppState (at the end of a drag, on a size
// change, on reset and when edit mode ends, each one write of the file) and read back when
// the component starts.
//
// Layout: the component covers its parent; only its two areas (the joystick area on the left,
// the button area on the right, both below the top of the screen where the HUD sits) and the
// edit overlay's buttons take the pointer, so controls beside them still get their presses.
//
// Owner's part: it passes the joystick mode (set_joystick_mode, the component never reads the
// setting), shows the component only while it is available and a match runs or edit mode is
// on, reads get_direction() / is_kick_pressed() every frame (this is the sampler's
// InputSource) and listens to kick_started, kick_ended and edit_mode_exited.

#include "engine/core/signal.h"
#include "engine/core/vec2.h"
#include "engine/ui/control.h"
#include "game/arena/net/local_input.h"
#include "game/global/settings_store.h"

#include <memory>
#include <string_view>
#include <vector>

namespace kw {

class AppState;
class Button;
class Label;
class Texture;
class TextureLoader;
class TextureRect;

enum class JoystickMode : int { FLOATING = 0, FIXED = 1, FOLLOWING = 2 };

// The three images of the controls; a missing one leaves its element at a fallback size.
struct TouchControlImages {
    std::shared_ptr<Texture> base, knob, kick;

    static constexpr const char* BASE_PATH = "assets/touch/joystick_base.png";
    static constexpr const char* KNOB_PATH = "assets/touch/joystick_knob.png";
    static constexpr const char* KICK_PATH = "assets/touch/kick_button.png";
    static TouchControlImages load(TextureLoader& textures);
};

class TouchControls final : public Control, public InputSource {
  public:
    static constexpr double RESTING_OPACITY_FIXED = 0.5;
    static constexpr std::string_view KEY_JOY_POS = "touch_joy_pos";
    static constexpr std::string_view KEY_KICK_POS = "touch_kick_pos";
    static constexpr std::string_view KEY_JOY_SIZE = "touch_joy_size";
    static constexpr std::string_view KEY_KICK_SIZE = "touch_kick_size";
    // Places: the element's top-left corner as a fraction of its area's width and height.
    static constexpr Vec2 DEFAULT_JOY_POS{0.2, 0.5};
    static constexpr Vec2 DEFAULT_KICK_POS{0.4, 0.5};
    static constexpr double DEFAULT_JOY_SIZE = 1.0;
    static constexpr double DEFAULT_KICK_SIZE = 1.0;
    // Bounds and step of both scale factors (SIZE_MAX would clash with <cstdint>'s macro).
    static constexpr double SCALE_MIN = 0.5;
    static constexpr double SCALE_MAX = 2.5;
    static constexpr double SCALE_STEP = 0.1;
    static constexpr double DEAD_ZONE = 8.0; // pixels of knob offset that give no direction
    static constexpr Color KICK_HELD_TINT{0.7f, 0.7f, 0.7f, 1.0f};

    enum DragTarget { DRAG_NONE = 0, DRAG_JOY = 1, DRAG_KICK = 2 };

    // `force_show_on_desktop`: the controls count as available without a touch screen (the
    // --touch switch, to try them with a mouse).
    TouchControls(AppState& app, TouchControlImages images, bool force_show_on_desktop = false);
    ~TouchControls() override;

    // A touch screen, or forced; fixed once the component is in a tree.
    bool is_available() const;
    // Clamped to the three modes; a held joystick is released.
    void set_joystick_mode(int mode);
    JoystickMode joystick_mode() const { return _joystick_mode; }
    // Zero in edit mode, else the current direction: zero or a unit vector.
    Vec2 get_direction() const;
    // False in edit mode, else whether the kick button is held.
    bool is_kick_pressed() const;

    void enter_edit_mode();
    // Also the done button.
    void exit_edit_mode();
    bool is_in_edit_mode() const { return _edit_mode; }
    // Default places and sizes, stored; also the reset button.
    void reset_positions();

    Signal<> kick_started;
    Signal<> kick_ended;
    Signal<> edit_mode_exited;

    // ---- InputSource (the input sampler reads these every frame) ----
    Vec2 direction() const override { return get_direction(); }
    bool kick_held() const override { return is_kick_pressed(); }

    // For tests and pictures: the state as the player sees it.
    bool is_joystick_held() const { return _joy_active; }
    Vec2 joystick_center() const { return _joy_center; } // in the joystick area
    double joystick_radius() const { return _joy_max_radius; }
    double joy_size() const { return _current_joy_size; }
    double kick_size() const { return _current_kick_size; }
    bool sizes_measured() const { return _measured; }
    DragTarget drag_target() const { return _drag_target; }
    Control& joystick_area() const { return *_joy_area; }
    Control& button_area() const { return *_button_area; }
    TextureRect& base() const { return *_base; }
    TextureRect& knob() const { return *_knob; }
    TextureRect& kick_button() const { return *_kick; }
    Control& edit_overlay() const { return *_overlay; }

    void ready() override;
    void update(double dt) override;

  private:
    void _build_edit_overlay();
    void _on_area_input(InputEvent& e);
    void _on_touch(InputEvent& e);
    void _on_mouse(InputEvent& e);
    void _on_edit_input(InputEvent& e);

    void _measure_and_load();
    void _lay_out_now();
    // A resized window (a phone turned) keeps each element at the same fraction of its area.
    void _follow_area_sizes();
    void _load_and_apply_places();
    void _apply_place(TextureRect& element, Control& area, Vec2 ratio);
    void _apply_joy_size(double factor);
    void _apply_kick_size(double factor);
    void _center_knob_on_base();
    void _place_base_center(Vec2 center);
    void _place_knob_center(Vec2 center);

    void _activate_joystick(Vec2 point);
    void _update_joystick(Vec2 point);
    void _deactivate_joystick();
    void _update_resting_state();
    void _start_kick();
    void _end_kick();

    void _try_start_drag(Vec2 screen_point);
    void _drag_to(Vec2 screen_point);
    void _end_drag();
    void _change_joy_size(double delta);
    void _change_kick_size(double delta);
    void _update_size_texts();
    // One write of the settings file each.
    void _save_positions();
    void _save_sizes();
    void _save_all();
    std::vector<SettingEntry> _place_entries() const;
    std::vector<SettingEntry> _size_entries() const;

    // Screen point to the control's own rectangle coordinates.
    static Vec2 _local_point(const Control& area, Vec2 screen);

    AppState& _app;
    TouchControlImages _images;
    bool _force_show_on_desktop;
    bool _has_touchscreen = false;

    JoystickMode _joystick_mode = JoystickMode::FLOATING;
    bool _edit_mode = false;
    size_t _home_index = 0; // place among the parent's children outside edit mode
    double _current_joy_size = DEFAULT_JOY_SIZE;
    double _current_kick_size = DEFAULT_KICK_SIZE;
    Vec2 _base_size0, _knob_size0, _kick_size0; // at scale 1.0, once measured
    bool _measured = false;
    uint64_t _ready_frame = 0;
    Vec2 _joy_area_size, _button_area_size; // as the places were last worked out

    Vec2 _joy_center; // in the joystick area, while held
    double _joy_max_radius = 0.0;
    bool _joy_active = false;
    Vec2 _joy_direction;
    bool _kick_active = false;
    int _kick_touch_id = -1;
    int _joy_touch_id = -1;

    DragTarget _drag_target = DRAG_NONE;
    Vec2 _drag_offset;
    int _drag_touch_id = -1; // -1: none, or the mouse

    Control* _joy_area = nullptr;
    Control* _button_area = nullptr;
    TextureRect* _base = nullptr;
    TextureRect* _knob = nullptr;
    TextureRect* _kick = nullptr;
    Control* _overlay = nullptr;
    Button* _joy_minus = nullptr;
    Button* _joy_plus = nullptr;
    Button* _kick_minus = nullptr;
    Button* _kick_plus = nullptr;
    Label* _joy_value = nullptr;
    Label* _kick_value = nullptr;
    ConnectionBag _connections;
};

} // namespace kw
