#pragma once

// BaseButton: what every button shares. A left click (press and release on it) or a touch
// tap emits `pressed`; so does "ui_accept" while it has the focus. Disabled, it still takes
// the pointer (nothing under it reacts) but does nothing. It takes the focus by click and Tab
// and draws a focus frame unless that is turned off.

#include "engine/ui/control.h"

namespace kw {

class BaseButton : public Control {
  public:
    enum class State { Normal, Hover, Pressed, Disabled };

    explicit BaseButton(std::string name = {});

    Signal<> pressed;

    void set_disabled(bool d);
    bool is_disabled() const { return _disabled; }
    // Emits `pressed` unless disabled, as a click would.
    void press();
    // Held down by the pointer now.
    bool is_held() const { return _held; }
    State state() const;

    void set_focus_frame_enabled(bool on) { _focus_frame = on; }
    bool focus_frame_enabled() const { return _focus_frame; }

  protected:
    void gui_input(InputEvent& e) override;
    void pointer_cancelled() override { _held = false; }
    // The accent ring around the control while it has the focus; `radius` of the control's corners.
    void draw_focus_frame(Canvas& canvas, double radius) const;

  private:
    bool _disabled = false;
    bool _held = false;
    bool _focus_frame = true;
};

} // namespace kw
