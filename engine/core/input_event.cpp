/*
 * Names keys and pad buttons for display, and builds input events of each kind. Every builder
 * starts from a default event, then sets the type and the fields that kind uses, leaving the rest
 * at their defaults. Some fields serve several kinds, so code that receives an event has to look
 * at its type before reading them. The name lookups index tables by enum value, which ties the
 * order of each table to its enum.
 */
#include "engine/core/input_event.h"

#include <iterator>

namespace kw {

// The index is not checked, so k must be a declared key. Some keys share a name, such as the two
// "Shift" entries, so a name cannot be turned back into one key.
const char* key_name(Key k) {
    static const char* const names[] = {
        "?",      "A",    "B",     "C",     "D",
        "E",      "F",    "G",     "H",     "I",
        "J",      "K",    "L",     "M",     "N",
        "O",      "P",    "Q",     "R",     "S",
        "T",      "U",    "V",     "W",     "X",
        "Y",      "Z",    "0",     "1",     "2",
        "3",      "4",    "5",     "6",     "7",
        "8",      "9",    "Enter", "Esc",   "Backspace",
        "Delete", "Tab",  "Space", "Left",  "Right",
        "Up",     "Down", "Home",  "End",   "PgUp",
        "PgDn",   "F1",   "F2",    "F3",    "F4",
        "F5",     "F6",   "F7",    "F8",    "F9",
        "F10",    "F11",  "F12",   "Shift", "Shift",
        "Ctrl",   "Ctrl", "Alt",   "Alt",   "/",
        ".",      ",",    "-",     "=",     "Keypad Enter",
    };
    // Catches a missing or surplus name, but not two in the wrong order. It also counts on
    // KeypadEnter being the last key: one declared after it would pass here and index beyond the
    // table.
    static_assert(std::size(names) == static_cast<size_t>(Key::KeypadEnter) + 1);
    return names[static_cast<size_t>(k)];
}

const char* pad_button_name(PadButton b) {
    static const char* const names[] = {
        "A",
        "B",
        "X",
        "Y",
        "Back",
        "Guide",
        "Start",
        "left stick",
        "right stick",
        "left shoulder",
        "right shoulder",
        "D-pad up",
        "D-pad down",
        "D-pad left",
        "D-pad right",
    };
    // Count comes one past the last button, so no 1 is added here, and Count itself has no name to
    // look up.
    static_assert(std::size(names) == static_cast<size_t>(PadButton::Count));
    return names[static_cast<size_t>(b)];
}

// Touches count as pointers along with the mouse. A new pointer type has to be listed here, as the
// default branch would quietly answer false for it.
bool InputEvent::is_pointer() const {
    switch (type) {
    case InputType::MouseButton:
    case InputType::MouseMotion:
    case InputType::MouseWheel:
    case InputType::TouchPress:
    case InputType::TouchRelease:
    case InputType::TouchDrag:
        return true;
    default:
        return false;
    }
}

InputEvent InputEvent::key_press(Key k, bool pressed, unsigned mods) {
    InputEvent e;
    e.type = InputType::Key;
    e.key = k;
    e.pressed = pressed;
    e.modifiers = mods;
    return e;
}

InputEvent InputEvent::mouse_button_at(Vec2 pos, MouseButton b, bool pressed) {
    InputEvent e;
    e.type = InputType::MouseButton;
    e.position = pos;
    e.mouse_button = b;
    e.pressed = pressed;
    return e;
}

InputEvent InputEvent::mouse_motion_to(Vec2 pos, Vec2 rel) {
    InputEvent e;
    e.type = InputType::MouseMotion;
    e.position = pos;
    e.relative = rel;
    return e;
}

// The wheel steps travel in relative, the field that holds the movement for mouse motion, so the
// type decides which of the two it means.
InputEvent InputEvent::mouse_wheel(Vec2 pos, Vec2 steps) {
    InputEvent e;
    e.type = InputType::MouseWheel;
    e.position = pos;
    e.relative = steps;
    return e;
}

InputEvent InputEvent::text_typed(std::string utf8) {
    InputEvent e;
    e.type = InputType::Text;
    e.text = std::move(utf8);
    return e;
}

// Serves press, drag and release alike, and expects one of those three types. A drag counts as
// pressed because the finger is still down; only a release clears the flag.
InputEvent InputEvent::touch(InputType type, int finger, Vec2 pos, Vec2 rel) {
    InputEvent e;
    e.type = type;
    e.finger = finger;
    e.position = pos;
    e.relative = rel;
    e.pressed = type != InputType::TouchRelease;
    return e;
}

InputEvent InputEvent::pad_button_event(int device, PadButton b, bool pressed) {
    InputEvent e;
    e.type = InputType::PadButton;
    e.device = device;
    e.pad_button = b;
    e.pressed = pressed;
    return e;
}

InputEvent InputEvent::pad_axis_event(int device, PadAxis a, double value) {
    InputEvent e;
    e.type = InputType::PadAxis;
    e.device = device;
    e.pad_axis = a;
    e.axis_value = value;
    return e;
}

// The type alone tells connecting from disconnecting; pressed is not set here.
InputEvent InputEvent::pad_connection(int device, bool connected) {
    InputEvent e;
    e.type = connected ? InputType::PadConnected : InputType::PadDisconnected;
    e.device = device;
    return e;
}

} // namespace kw
