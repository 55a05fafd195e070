#pragma once

// WindowPanel: the frame of the chat, setup and preferences windows. The theme's glass panel,
// centred in its parent, with a title bar ending in the "CloseButton" (an image button; the
// window host closes on its press) above the window's own rows.
//
// Keyboard and gamepad: while the window is displayed it looks at every event before the
// controls do: "move_up"/"move_left" and "move_down"/"move_right" move a selection over its
// navigation list (wrapping, passing over hidden controls), "confirm_event" presses the
// selected button unless it is disabled, and each of them is then handled. The selection
// survives from one opening to the next; a click on a control of the list selects it too.
//
// Sizes follow the window: every size is given in pixels at 1280x720 and applied again, times
// the window's ui scale, whenever the window size changes. The ui scale grows with larger
// windows and shrinks only as far as the panel must to fit a small screen, so text and touch
// targets stay as large as the screen allows.

#include "engine/ui/box_container.h"
#include "engine/ui/navigation_list.h"
#include "engine/ui/panel.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kw {

class Button;
class Label;
class Texture;
class TextureButton;

// The window size the sizes are given for.
inline constexpr Vec2 UI_REFERENCE_WINDOW{1280.0, 720.0};
// Share of the window's width and height a panel may take at most.
inline constexpr double UI_FILL_WIDTH = 0.94;
inline constexpr double UI_FILL_HEIGHT = 0.92;

// The ui scale for a panel that measures `design` pixels at scale 1 in a window of `window`
// pixels: the window's size against UI_REFERENCE_WINDOW, at least 1, then at most what
// still fits the panel into the window.
double window_ui_scale(Vec2 window, Vec2 design);

// The caption of a switch.
inline const char* on_off_caption(bool on) {
    return on ? "ON" : "OFF";
}

class WindowPanel : public Panel {
  public:
    WindowPanel(std::string name, std::string title);

    // Where the window's rows go, under the title bar.
    VBox& body() const { return *_body; }
    TextureButton& close_button() const { return *_close; }
    // The close button's image; it closes also without one.
    void set_close_icon(std::shared_ptr<Texture> icon);
    double ui_scale() const { return _ui_scale; }
    const NavigationList& navigation() const { return _nav; }

    // The first control of the list takes the focus at the end of the first frame.
    void ready() override;
    void input(InputEvent& e) override;

    // Follows the window size (also while hidden, so a window opens at the right size).
    void update(double dt) override;

  protected:
    // The controls the keys move over, in order; the selection starts at the first.
    void set_navigation(std::vector<Control*> controls);
    // `apply` sets sizes for a ui scale; it runs now (at scale 1) and at every change.
    void on_ui_scale(std::function<void(double)> apply);
    // Measures the panel again at the next update: rows were shown or hidden.
    void refit() { _fitted_window = {}; }

    // Builders in the windows' common look.
    // A row of the window: a caption on the left, the row's controls after it.
    HBox& add_row(Control& parent, std::string caption);
    // A button whose caption is a value; wide enough that cycling values do not move it.
    Button& add_value_button(Control& parent, std::string name, double width = 180.0);
    // A value shown as text, centred in `width` pixels.
    Label& add_value_label(Control& parent, std::string name, double width);
    // The heading of a group of rows.
    Label& add_group_heading(Control& parent, std::string text);

  private:
    void _apply_ui_scale(double scale);

    VBox* _body = nullptr;
    TextureButton* _close = nullptr;
    std::vector<std::function<void(double)>> _scaled;
    NavigationList _nav;
    ConnectionBag _nav_clicks;
    double _ui_scale = 1.0;
    Vec2 _fitted_window; // window size the scale was worked out for; zero: not yet
};

} // namespace kw
