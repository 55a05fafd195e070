#pragma once

// One input event from any device, as the app turns its raw events into ours. A single flat
// struct keeps dispatch simple; fields that an event type does not use keep their defaults.

#include "engine/core/vec2.h"

#include <string>

namespace kw {

// clang-format off
enum class Key : int {
    Unknown = 0,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
    Enter, Escape, Backspace, Delete, Tab, Space, Left, Right, Up, Down, Home, End, PageUp, PageDown,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt,
    Slash, Period, Comma, Minus, Equals, KeypadEnter
};

enum class PadButton : int {
    A, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
    DpadUp, DpadDown, DpadLeft, DpadRight, Count
};

enum class PadAxis : int { LeftX, LeftY, RightX, RightY, TriggerLeft, TriggerRight, Count };

enum class InputType {
    Key, Text, MouseButton, MouseMotion, MouseWheel, TouchPress, TouchRelease, TouchDrag,
    PadButton, PadAxis, PadConnected, PadDisconnected
};
// clang-format on

// How a key and a pad button are named to the player in help texts ("W", "Up", "Esc", "F2";
// "A", "Back", "D-pad up").
const char* key_name(Key k);
const char* pad_button_name(PadButton b);

enum Modifier : unsigned { MOD_NONE = 0, MOD_SHIFT = 1, MOD_CTRL = 2, MOD_ALT = 4 };

enum class MouseButton : int { None = 0, Left = 1, Middle = 2, Right = 3 };

struct InputEvent {
    InputType type = InputType::Key;
    Key key = Key::Unknown;
    bool pressed = false; // keys, mouse and pad buttons
    bool echo = false;    // a key repeat while held
    unsigned modifiers = MOD_NONE;
    std::string text; // Text: UTF-8 typed text
    Vec2 position;    // mouse and touch, screen pixels
    Vec2 relative;    // motion and drag delta; wheel: (x, y) scroll steps
    MouseButton mouse_button = MouseButton::None;
    int finger = 0; // touch index
    // A mouse event the platform made up from a touch (SDL does by default): controls that
    // read the touches themselves ignore it, the rest of the UI works through it.
    bool from_touch = false;
    int device = 0; // game controller instance id
    PadButton pad_button = PadButton::A;
    PadAxis pad_axis = PadAxis::LeftX;
    double axis_value = 0.0; // -1..1
    bool handled = false;    // set by a handler to stop propagation

    bool is_pointer() const; // mouse or touch: the controls route it by position

    static InputEvent key_press(Key k, bool pressed = true, unsigned mods = MOD_NONE);
    static InputEvent mouse_button_at(Vec2 pos, MouseButton b, bool pressed);
    static InputEvent mouse_motion_to(Vec2 pos, Vec2 rel = {});
    static InputEvent mouse_wheel(Vec2 pos, Vec2 steps);
    static InputEvent text_typed(std::string utf8);
    static InputEvent touch(InputType type, int finger, Vec2 pos, Vec2 rel = {});
    static InputEvent pad_button_event(int device, PadButton b, bool pressed);
    static InputEvent pad_axis_event(int device, PadAxis a, double value);
    static InputEvent pad_connection(int device, bool connected);
};

} // namespace kw
