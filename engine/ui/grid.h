#pragma once

// Grid: children in rows of `columns` cells, filled left to right. A column is as wide as its
// widest child and a row as tall as its tallest; columns (rows) holding a child with
// SIZE_EXPAND across (down) share the space left over.

#include "engine/ui/control.h"

namespace kw {

class Grid : public Control {
  public:
    explicit Grid(std::string name = {}, int columns = 1);

    void set_columns(int c) { _columns = std::max(1, c); }
    int columns() const { return _columns; }
    void set_separation(double h, double v) {
        _h_sep = h;
        _v_sep = v;
    }
    void set_margins(Margins m) { _margins = m; }

  protected:
    Vec2 content_minimum_size() const override;
    Margins content_margins() const override { return _margins; }
    void layout_children() override;

  private:
    struct Tracks {
        std::vector<double> widths, heights;
        std::vector<bool> expand_cols, expand_rows;
    };
    Tracks _measure(const std::vector<Control*>& kids) const;

    int _columns;
    double _h_sep;
    double _v_sep;
    Margins _margins;
};

} // namespace kw
