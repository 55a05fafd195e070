#pragma once

// The widget gallery (kickwire --ui-gallery): every control of engine/ui in its states on the
// theme's dark glass over a pitch, as living documentation of the look. Static states (hover,
// pressed) are shown with the theme's boxes for those states; the controls themselves are live.

#include "engine/core/node.h"

namespace kw {

class Control;

class UiGallery : public Node {
  public:
    UiGallery();
    void ready() override;
    void draw(Canvas& canvas) override;

    void update(double dt) override;

  private:
    Control* _hover_target = nullptr; // a room row the gallery points at to show hover and tooltip
    bool _hover_sent = false;
};

} // namespace kw
