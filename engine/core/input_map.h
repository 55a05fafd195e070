#pragma once

// Named actions bound to keys and game controller buttons, and the held state of every key,
// button and controller axis. The scene tree feeds it every event before dispatch; the app
// calls begin_frame() before the frame's events, so "just pressed" means "during this frame".

#include "engine/core/input_event.h"
#include "engine/core/vec2.h"

#include <array>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kw {

class InputMap {
  public:
    // Adding an existing action replaces its bindings.
    void add_action(std::string name, std::vector<Key> keys, std::vector<PadButton> buttons = {});
    // Binding to an unknown action creates it.
    void bind_key(std::string_view action, Key k);
    void bind_pad_button(std::string_view action, PadButton b);
    bool has_action(std::string_view action) const;
    // The platform's own actions for moving through and using controls: "ui_accept",
    // "ui_cancel", "ui_up", "ui_down", "ui_left", "ui_right" and "ui_focus_next" (Tab).
    // Every scene tree starts with them.
    void add_ui_actions();

    // The event is a key or pad button of the action, in any state.
    bool event_is_action(const InputEvent& e, std::string_view action) const;
    // ... and it is a press, not a key repeat.
    bool event_is_action_pressed(const InputEvent& e, std::string_view action) const;
    // Some binding of the action is held now.
    bool is_action_pressed(std::string_view action) const;
    // The action went from released to held during this frame.
    bool is_action_just_pressed(std::string_view action) const;

    bool is_key_pressed(Key k) const;
    // Controller instance ids, in connection order.
    std::vector<int> connected_pads() const;
    // Raw left-stick axes of a controller, -1..1 (no dead zone); zero for an unknown one.
    Vec2 left_stick(int device) const;
    double pad_axis(int device, PadAxis axis) const;

    void feed(const InputEvent& e);
    void begin_frame();
    // Forgets every held key and button (focus lost); actions held are released silently.
    void release_all();

  private:
    struct Action {
        std::vector<Key> keys;
        std::vector<PadButton> buttons;
    };
    struct Pad {
        int device = 0;
        std::array<double, static_cast<size_t>(PadAxis::Count)> axes{};
        std::array<bool, static_cast<size_t>(PadButton::Count)> buttons{};
    };

    const Action* _find(std::string_view action) const;
    bool _action_held(const Action& a) const;
    Pad* _pad(int device);
    const Pad* _pad(int device) const;
    Pad& _connect(int device);
    // Applies a change of held state and records the actions that went down.
    template <class Change> void _track(Change&& change);

    std::map<std::string, Action, std::less<>> _actions;
    std::set<Key> _held_keys;
    std::vector<Pad> _pads; // connection order
    std::set<std::string, std::less<>> _just_pressed;
};

} // namespace kw
