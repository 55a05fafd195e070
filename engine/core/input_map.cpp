/*
 * Turns a stream of input events into held state and answers questions about named actions from
 * it. feed() takes each event; key and pad button changes go through _track(), which compares the
 * actions before and after the change and notes those that went down. Queries that take an event
 * look only at it and the bindings, while the others read the held state. begin_frame() must run
 * before a frame's events are fed, or presses noted in the last frame would still count as new.
 */
#include "engine/core/input_map.h"

#include <algorithm>

namespace kw {

namespace {

template <class T> bool contains(const std::vector<T>& v, T x) {
    return std::find(v.begin(), v.end(), x) != v.end();
}

// Binding the same key twice leaves one entry; lists given to add_action() are taken as they are.
template <class T> void add_unique(std::vector<T>& v, T x) {
    if (!contains(v, x))
        v.push_back(x);
}

} // namespace

void InputMap::add_action(std::string name, std::vector<Key> keys, std::vector<PadButton> buttons) {
    _actions[std::move(name)] = Action{std::move(keys), std::move(buttons)};
}

void InputMap::bind_key(std::string_view action, Key k) {
    // operator[] creates the action with empty lists when the name is new.
    add_unique(_actions[std::string(action)].keys, k);
}

void InputMap::bind_pad_button(std::string_view action, PadButton b) {
    add_unique(_actions[std::string(action)].buttons, b);
}

void InputMap::add_ui_actions() {
    add_action("ui_accept", {Key::Enter, Key::KeypadEnter, Key::Space}, {PadButton::A});
    add_action("ui_cancel", {Key::Escape}, {PadButton::B});
    add_action("ui_up", {Key::Up}, {PadButton::DpadUp});
    add_action("ui_down", {Key::Down}, {PadButton::DpadDown});
    add_action("ui_left", {Key::Left}, {PadButton::DpadLeft});
    add_action("ui_right", {Key::Right}, {PadButton::DpadRight});
    // Bindings carry no modifiers: a control reads Shift+Tab as ui_focus_next with MOD_SHIFT.
    add_action("ui_focus_next", {Key::Tab});
}

bool InputMap::has_action(std::string_view action) const {
    return _find(action) != nullptr;
}

// The map's std::less<> comparator lets find() take the view directly, without building a
// std::string.
const InputMap::Action* InputMap::_find(std::string_view action) const {
    auto it = _actions.find(action);
    return it == _actions.end() ? nullptr : &it->second;
}

bool InputMap::event_is_action(const InputEvent& e, std::string_view action) const {
    const Action* a = _find(action);
    if (!a)
        return false;
    if (e.type == InputType::Key)
        return contains(a->keys, e.key);
    if (e.type == InputType::PadButton)
        return contains(a->buttons, e.pad_button);
    // Axis, mouse, touch and text events match no action, since an action holds only keys and pad
    // buttons.
    return false;
}

bool InputMap::event_is_action_pressed(const InputEvent& e, std::string_view action) const {
    return e.pressed && !e.echo && event_is_action(e, action);
}

// One held binding is enough, on whichever pad it is down: with Space and pad button A bound,
// letting go of Space while A stays down keeps the action held.
bool InputMap::_action_held(const Action& a) const {
    for (Key k : a.keys)
        if (_held_keys.count(k))
            return true;
    for (const Pad& p : _pads)
        for (PadButton b : a.buttons)
            if (p.buttons[static_cast<size_t>(b)])
                return true;
    return false;
}

bool InputMap::is_action_pressed(std::string_view action) const {
    const Action* a = _find(action);
    return a && _action_held(*a);
}

// Names stay in the set until begin_frame(), so a press and release within one frame still reports
// true here, when is_action_pressed() is already false.
bool InputMap::is_action_just_pressed(std::string_view action) const {
    return _just_pressed.find(action) != _just_pressed.end();
}

bool InputMap::is_key_pressed(Key k) const {
    return _held_keys.count(k) > 0;
}

std::vector<int> InputMap::connected_pads() const {
    std::vector<int> ids;
    ids.reserve(_pads.size());
    for (const Pad& p : _pads)
        ids.push_back(p.device);
    return ids;
}

Vec2 InputMap::left_stick(int device) const {
    return {pad_axis(device, PadAxis::LeftX), pad_axis(device, PadAxis::LeftY)};
}

double InputMap::pad_axis(int device, PadAxis axis) const {
    const Pad* p = _pad(device);
    // Count equals the size of the array, so as an index it would read one past the end.
    if (!p || axis == PadAxis::Count)
        return 0.0;
    return p->axes[static_cast<size_t>(axis)];
}

// The pointer leads into the _pads vector, so a pad that connects or disconnects may invalidate
// it: use it at once and do not store it.
InputMap::Pad* InputMap::_pad(int device) {
    auto it = std::find_if(_pads.begin(), _pads.end(),
                           [device](const Pad& p) { return p.device == device; });
    return it == _pads.end() ? nullptr : &*it;
}

const InputMap::Pad* InputMap::_pad(int device) const {
    return const_cast<InputMap*>(this)->_pad(device);
}

// A device already listed keeps its state and its place, so a repeated connection event resets
// nothing.
InputMap::Pad& InputMap::_connect(int device) {
    if (Pad* p = _pad(device))
        return *p;
    _pads.push_back(Pad{device, {}, {}});
    return _pads.back();
}

// Comparing whole actions rather than keys means that a second binding pressed while the first is
// held is no new press: with Enter down, Space does not make ui_accept just pressed again. The
// name pointers stay valid because the change touches held state and not _actions.
template <class Change> void InputMap::_track(Change&& change) {
    std::vector<const std::string*> were_up;
    for (const auto& [name, action] : _actions)
        if (!_action_held(action))
            were_up.push_back(&name);
    change();
    for (const std::string* name : were_up)
        if (_action_held(_actions.at(*name)))
            _just_pressed.insert(*name);
}

void InputMap::feed(const InputEvent& e) {
    switch (e.type) {
    case InputType::Key:
        // Skipping repeats also means that a key still down after release_all() counts as up until
        // it is pressed afresh.
        if (e.echo || e.key == Key::Unknown)
            return;
        _track([&] {
            if (e.pressed)
                _held_keys.insert(e.key);
            else
                _held_keys.erase(e.key);
        });
        return;
    case InputType::PadButton:
        if (e.pad_button == PadButton::Count)
            return;
        // A controller that sends input is connected, even if its arrival was missed.
        _track([&] { _connect(e.device).buttons[static_cast<size_t>(e.pad_button)] = e.pressed; });
        return;
    case InputType::PadAxis:
        if (e.pad_axis == PadAxis::Count)
            return;
        // No action is bound to an axis, so _track() is not needed here. Clamping keeps the range
        // that readers rely on: 1.2 is stored as 1.0.
        _connect(e.device).axes[static_cast<size_t>(e.pad_axis)] =
            std::clamp(e.axis_value, -1.0, 1.0);
        return;
    case InputType::PadConnected:
        _connect(e.device);
        return;
    case InputType::PadDisconnected:
        // The pad's held buttons go with it, so an action held only there is released. A removal
        // cannot press anything, so there is nothing to track.
        std::erase_if(_pads, [&](const Pad& p) { return p.device == e.device; });
        return;
    default:
        return;
    }
}

void InputMap::begin_frame() {
    _just_pressed.clear();
}

// Pads stay connected and their axes keep the last values. _just_pressed is left alone, so an
// action pressed earlier in this frame still reports it.
void InputMap::release_all() {
    _held_keys.clear();
    for (Pad& p : _pads)
        p.buttons.fill(false);
}

} // namespace kw
