#pragma once

// The tooltip of the hovered control: shown after the pointer has rested on it for the theme's
// delay, hidden when the pointer leaves or presses, drawn over everything by the UiRoot.

#include "engine/core/rect.h"
#include "engine/core/vec2.h"

#include <string>

namespace kw {

class Canvas;
class Control;

class Tooltip {
  public:
    // The pointer is over `source` (nullptr: over nothing with a tooltip) showing `text`. A new
    // source restarts the delay; the same one only moves the anchor point while not yet shown.
    void hover(const Control* source, std::string text, Vec2 pointer);
    // Hidden until the pointer moves to another source (a press or a key).
    void dismiss();
    void advance(double dt);

    bool is_shown() const { return _shown; }
    const std::string& text() const { return _text; }
    const Control* source() const { return _source; }
    // Where the box goes for a window of `window` pixels: below-right of the pointer, kept inside.
    Rect box(Vec2 window) const;
    void draw(Canvas& canvas, Vec2 window) const;

  private:
    const Control* _source = nullptr;
    std::string _text;
    Vec2 _pointer;
    double _rest = 0.0; // seconds on the current source
    bool _shown = false;
    bool _dismissed = false;
};

} // namespace kw
