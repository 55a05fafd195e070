#pragma once

// WindowFrame: the root of an in-match window that is laid out once at its design size and
// scaled to the screen. The root is the window as the window host sees it (its name, its
// rectangle for the clicks beside it, its opacity and its opening scale); its one child, the
// panel, holds the window's controls at design size and is scaled by the ui scale, so text is
// drawn at the scaled size and stays sharp.
//
// The ui scale is the windows' shared one (window_ui_scale: it grows with the window and
// shrinks only as far as the panel must to fit a small screen) times DESIGN_ZOOM: the design
// sizes are small pixels, a third larger on screen at 1280x720, so that rows of 12-pixel
// names read well there.

#include "engine/ui/panel.h"

namespace kw {

class WindowFrame : public Control {
  public:
    static constexpr double DESIGN_ZOOM = 4.0 / 3.0;

    static double ui_scale_for(Vec2 window, Vec2 design);

    WindowFrame(std::string name, Vec2 design_size);

    Panel& panel() const { return *_panel; }
    Vec2 design_size() const { return _design; }
    double ui_scale() const { return _scale; }

    void update(double dt) override;

  protected:
    // Fits the root and the panel's scale to a window of this size.
    void fit_to_window(Vec2 window);

  private:
    Panel* _panel = nullptr;
    Vec2 _design;
    Vec2 _fitted_window;
    double _scale = 1.0;
};

} // namespace kw
