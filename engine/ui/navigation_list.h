#pragma once

// NavigationList: keyboard and gamepad selection over an ordered list of controls (a menu's
// buttons, a window's rows of steppers, a panel's fields). It keeps an index that goes one
// back or one on, wrapping at both ends and passing over hidden controls; the control at the
// index takes the keyboard focus and the others let it go. Confirming presses the control at
// the index when it is a visible button that is not disabled, also when it shows no focus.
//
// The list does not own its controls; a control that leaves the tree must be taken out with
// set_items() before it is destroyed.

#include "engine/ui/control.h"

#include <string>
#include <vector>

namespace kw {

class InputMap;

class NavigationList {
  public:
    // The input actions that move and confirm; any may be empty.
    struct Actions {
        std::vector<std::string> back{"move_up"};
        std::vector<std::string> on{"move_down"};
        std::string confirm = "confirm_event";
    };

    NavigationList() = default;
    explicit NavigationList(std::vector<Control*> items) { set_items(std::move(items)); }

    // Replaces the list; the index is kept when still in range, else 0.
    void set_items(std::vector<Control*> items);
    const std::vector<Control*>& items() const { return _items; }
    size_t size() const { return _items.size(); }

    size_t index() const { return _index; }
    // Clamped into the list; moves no focus.
    void set_index(size_t index);
    // Where the control stands in the list, or -1.
    int index_of(const Control* control) const;
    // The control at the index; nullptr for an empty list.
    Control* current() const;

    // One back (direction < 0) or one on, wrapping, over the visible controls only; the control
    // reached takes the focus. False, with nothing changed, when no control is visible.
    bool move(int direction);
    // The control at the index takes the focus and every other one in the list lets it go.
    void focus_current();
    // Presses the control at the index when it is a visible, enabled button; true when pressed.
    bool confirm();

    // A press of one of the actions: moves or confirms and marks the event handled. Key
    // repeats move too. True when the event was one of them.
    bool handle_input(InputEvent& e, const InputMap& map, const Actions& actions);
    bool handle_input(InputEvent& e, const InputMap& map) { return handle_input(e, map, {}); }

  private:
    std::vector<Control*> _items;
    size_t _index = 0;
};

} // namespace kw
