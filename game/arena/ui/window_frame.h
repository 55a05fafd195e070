#pragma once

// WindowFrame: the frame of every in-match window. The root is the window as the window host
// sees it (its name, its rectangle for the clicks beside it, its opacity and its opening
// scale); its one child, the theme's glass panel, holds a title bar ending in the
// "CloseButton" (the window host closes on its press) above the window's own rows, all laid
// out at design size and drawn scaled by the ui scale, so text is drawn at the scaled size and
// stays sharp.
//
// Sizes are design pixels. The design size is the panel's at scale 1: the one given, or more
// where the rows need more. The ui scale is the windows' shared one (window_ui_scale: it grows
// with the window and shrinks only as far as the panel must to fit a small screen) times
// DESIGN_ZOOM: design pixels are a third larger on screen at 1280x720, so that rows of
// 12-pixel names read well there. The frame fits itself again whenever the window size
// changes, also while hidden, so a window opens at the right size.
//
// Keyboard and gamepad, for a window that sets a navigation list: while the window is
// displayed it looks at every event before the controls do: "move_up"/"move_left" and
// "move_down"/"move_right" move a selection over the list (wrapping, passing over hidden
// controls), "confirm_event" presses the selected button unless it is disabled, and each of
// them is then handled. The selection survives from one opening to the next; a click on a
// control of the list selects it too.

#include "engine/ui/box_container.h"
#include "engine/ui/navigation_list.h"
#include "engine/ui/panel.h"

#include <memory>
#include <string>
#include <vector>

namespace kw {

class Button;
class Label;
class Texture;
class TextureButton;
class WindowTitleBar;

// The window size the ui scale is 1 for.
inline constexpr Vec2 UI_REFERENCE_WINDOW{1280.0, 720.0};
// Share of the window's width and height a panel may take at most.
inline constexpr double UI_FILL_WIDTH = 0.94;
inline constexpr double UI_FILL_HEIGHT = 0.92;

// The ui scale for a panel that measures `design` pixels at scale 1 in a window of `window`
// pixels: the window's size against UI_REFERENCE_WINDOW, at least 1, then at most what
// still fits the panel into the window (a zero size fits anywhere).
double window_ui_scale(Vec2 window, Vec2 design);

// The caption of a switch.
inline const char* on_off_caption(bool on) {
    return on ? "ON" : "OFF";
}

class WindowFrame : public Control {
  public:
    static constexpr double DESIGN_ZOOM = 4.0 / 3.0;

    static double ui_scale_for(Vec2 window, Vec2 design);

    // `design_size`: the panel's least size; zero: as large as its rows need.
    WindowFrame(std::string name, std::string title, Vec2 design_size = {});

    Panel& panel() const { return *_panel; }
    // Where the window's rows go, under the title bar.
    VBox& body() const { return *_body; }
    WindowTitleBar& title_bar() const { return *_title_bar; }
    TextureButton& close_button() const;
    // The close button's image; it closes also without one.
    void set_close_icon(std::shared_ptr<Texture> icon);
    // The panel's size at scale 1, as last fitted.
    Vec2 design_size() const { return _fitted_design; }
    double ui_scale() const { return _scale; }
    const NavigationList& navigation() const { return _nav; }

    // The first control of the list takes the focus at the end of the first frame.
    void ready() override;
    void input(InputEvent& e) override;
    void update(double dt) override;

  protected:
    // The controls the keys move over, in order; the selection starts at the first.
    void set_navigation(std::vector<Control*> controls);
    // Measures the panel again at the next update: rows were shown or hidden.
    void refit() { _fitted_window = {}; }

    // Builders in the windows' common look.
    // A column of rows.
    VBox& add_rows(Control& parent, std::string name);
    // A row of the window: a caption on the left, the row's controls after it.
    HBox& add_row(Control& parent, std::string caption);
    // A button whose caption is a value; wide enough that cycling values do not move it.
    Button& add_value_button(Control& parent, std::string name, double width = 135.0);
    // A value shown as text, centred in `width` pixels.
    Label& add_value_label(Control& parent, std::string name, double width);
    // The heading of a group of rows.
    Label& add_group_heading(Control& parent, std::string text);

  private:
    void _fit(Vec2 window);

    Panel* _panel = nullptr;
    VBox* _body = nullptr;
    WindowTitleBar* _title_bar = nullptr;
    NavigationList _nav;
    ConnectionBag _nav_clicks;
    Vec2 _design;
    Vec2 _fitted_design;
    Vec2 _fitted_window; // window size the scale was worked out for; zero: not yet
    double _scale = 1.0;
};

} // namespace kw
