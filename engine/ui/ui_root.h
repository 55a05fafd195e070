#pragma once

// UiRoot: the controls' side of input dispatch for one scene tree. Add one to each scene; while
// it is in the tree it is the tree's gui input handler (phase 2 of dispatch) and:
//   - routes pointer events (mouse and touch) to the topmost visible control under the pointer
//     whose mouse filter takes them; an unhandled event on a Pass control goes on to its parent
//     controls, a Stop control consumes it;
//   - captures the pointer for the control that took a press, so it gets the motion and the
//     release even off its rectangle (drags, buttons released outside);
//   - owns the one keyboard focus: a press focuses a focusable control (a press on no control
//     clears the focus), keys, text and pad buttons go to the focus owner, Tab moves the focus;
//   - tracks the hovered control (mouse_entered / mouse_exited) and shows its tooltip.
// It keeps itself last among its siblings so that the tooltip is drawn over the scene.
//
// It also makes sure the platform's accept action "ui_accept" exists (Enter, keypad Enter,
// Space, pad A) for focused buttons.

#include "engine/core/input_event.h"
#include "engine/core/node.h"
#include "engine/core/vec2.h"
#include "engine/ui/tooltip.h"

#include <cstdint>
#include <map>
#include <vector>

namespace kw {

class Control;

class UiRoot : public Node {
  public:
    UiRoot();
    ~UiRoot() override;

    // The UiRoot in `tree`, nullptr when none is in it.
    static UiRoot* of(const SceneTree* tree);

    Control* focus_owner() const { return _focus; }
    // Moves the focus (nullptr clears it): focus_exited on the old owner, then focus_entered on
    // the new one. Ignored for a control that cannot hold the focus or is hidden.
    void set_focus(Control* c);
    // The next (or previous) control in tree order that takes the focus by Tab, wrapping.
    void focus_next(bool backwards = false);

    // The topmost control under the mouse; it and the parents it passes the pointer to are
    // all is_hovered().
    Control* hovered() const { return _hover; }
    const Tooltip& tooltip() const { return _tooltip; }

    // The topmost visible control under the screen point that is not Ignore; nullptr for none.
    Control* control_at(Vec2 screen) const;
    // Lays out every control tree of the scene tree against the window.
    void layout_all();

    // Pointer ids: the mouse, or a touch finger's index.
    static constexpr int MOUSE_POINTER = -1;
    static int pointer_of(const InputEvent& e) {
        return e.type == InputType::TouchPress || e.type == InputType::TouchRelease ||
                       e.type == InputType::TouchDrag
                   ? e.finger
                   : MOUSE_POINTER;
    }
    // A press of the pointer is held and some control has it.
    bool is_pointer_captured(int pointer) const;
    // Hands a held pointer to `thief` (a list that starts to scroll under a pressed row); the
    // control that had it gets pointer_cancelled() and presses nothing on release.
    void steal_pointer(int pointer, Control* thief);
    // Presses seen so far, so a control can tell one press-and-drag from the next.
    uint64_t press_count() const { return _press_count; }

    void enter_tree() override;
    void exit_tree() override;
    void update(double dt) override;
    void draw(Canvas& canvas) override;

  private:
    friend class Control;

    void _on_gui_input(InputEvent& e);
    void _route_pointer(InputEvent& e);
    void _route_to_focus(InputEvent& e);
    // Delivers to `target` and, while unhandled and not stopped, on up its parent controls.
    void _deliver_up(Control* target, InputEvent& e, bool past_stops);
    void _click_focus(Control* target);
    void _set_hover(Control* c, bool by_mouse, Vec2 pointer);
    // A control leaves the tree or is destroyed: drop every reference to it.
    void _forget(Control* c, bool notify);
    void _drop_focus_if_hidden();

    Control* _focus = nullptr;
    Control* _hover = nullptr;
    std::map<int, Control*> _captures;  // pointer id (-1 mouse, else finger) -> control
    std::vector<Control*> _chain;       // controls being delivered to; forgotten ones become null
    std::vector<Control*> _hover_chain; // the hovered control and the parents it passes to
    std::vector<Control*> _notify;      // controls being told of a hover change
    Tooltip _tooltip;
    uint64_t _press_count = 0;
    unsigned _mouse_buttons_held = 0; // bit per MouseButton
    bool _registered = false;
};

} // namespace kw
