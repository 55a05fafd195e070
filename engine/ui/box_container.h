#pragma once

// HBox and VBox: children in a row or a column, each at its minimum size along the line, with
// `separation` pixels between them and margins around. Children with SIZE_EXPAND along the
// line share the space left over (by stretch ratio); across the line a child fills or keeps
// its minimum size at the start, centre or end. Empty parts let the pointer through.

#include "engine/ui/control.h"

namespace kw {

enum class BoxAlign { Begin, Center, End };

class BoxContainer : public Control {
  public:
    enum class Axis { Horizontal, Vertical };

    BoxContainer(Axis axis, std::string name);

    void set_separation(double px) { _separation = px; }
    double separation() const { return _separation; }
    void set_margins(Margins m) { _margins = m; }
    const Margins& margins() const { return _margins; }
    // Where the children sit along the line when none expands.
    void set_alignment(BoxAlign a) { _align = a; }

    double height_for_width(double w) const override;

  protected:
    Vec2 content_minimum_size() const override;
    Margins content_margins() const override { return _margins; }
    void layout_children() override;

  private:
    // Each child's length along the line when the line is `cross` pixels across.
    std::vector<double> _child_lengths(const std::vector<Control*>& kids, double cross) const;

    Axis _axis;
    double _separation;
    Margins _margins;
    BoxAlign _align = BoxAlign::Begin;
};

class HBox : public BoxContainer {
  public:
    explicit HBox(std::string name = {}) : BoxContainer(Axis::Horizontal, std::move(name)) {}
};

class VBox : public BoxContainer {
  public:
    explicit VBox(std::string name = {}) : BoxContainer(Axis::Vertical, std::move(name)) {}
};

} // namespace kw
