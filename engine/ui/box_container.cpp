#include "engine/ui/box_container.h"

#include "engine/ui/layout_math.h"
#include "engine/ui/theme.h"

#include <algorithm>

namespace kw {

BoxContainer::BoxContainer(Axis axis, std::string name)
    : Control(std::move(name)), _axis(axis), _separation(Theme::get().spacing) {
    set_mouse_filter(MouseFilter::Pass);
}

std::vector<double> BoxContainer::_child_lengths(const std::vector<Control*>& kids,
                                                 double cross) const {
    std::vector<double> out;
    out.reserve(kids.size());
    for (const Control* c : kids) {
        if (_axis == Axis::Horizontal) {
            out.push_back(c->minimum_size().x);
        } else {
            // A child that fills the column wraps at the column's width.
            const double w =
                (c->size_flags_h() & SIZE_FILL) ? cross : std::min(cross, c->minimum_size().x);
            out.push_back(c->minimum_height_at(w));
        }
    }
    return out;
}

Vec2 BoxContainer::content_minimum_size() const {
    const std::vector<Control*> kids = child_controls();
    double along = 0.0, across = 0.0;
    for (const Control* c : kids) {
        const Vec2 m = c->minimum_size();
        along += _axis == Axis::Horizontal ? m.x : m.y;
        across = std::max(across, _axis == Axis::Horizontal ? m.y : m.x);
    }
    if (kids.size() > 1)
        along += _separation * static_cast<double>(kids.size() - 1);
    const Vec2 inner = _axis == Axis::Horizontal ? Vec2{along, across} : Vec2{across, along};
    return {inner.x + _margins.horizontal(), inner.y + _margins.vertical()};
}

double BoxContainer::height_for_width(double w) const {
    const std::vector<Control*> kids = child_controls();
    const double inner_w = std::max(0.0, w - _margins.horizontal());
    double h = 0.0;
    if (_axis == Axis::Vertical) {
        for (double len : _child_lengths(kids, inner_w))
            h += len;
        if (kids.size() > 1)
            h += _separation * static_cast<double>(kids.size() - 1);
    } else {
        for (const Control* c : kids)
            h = std::max(h, c->minimum_size().y);
    }
    return std::max(h + _margins.vertical(), content_minimum_size().y);
}

void BoxContainer::layout_children() {
    const std::vector<Control*> kids = child_controls();
    if (kids.empty())
        return;
    const Rect inner = content_rect();
    const bool horizontal = _axis == Axis::Horizontal;
    const double line = horizontal ? inner.w : inner.h;
    const double cross = horizontal ? inner.h : inner.w;
    std::vector<double> lengths = _child_lengths(kids, cross);

    const double gaps = _separation * static_cast<double>(kids.size() - 1);
    std::vector<double> ratios(kids.size());
    for (size_t i = 0; i < kids.size(); ++i) {
        const unsigned flags = horizontal ? kids[i]->size_flags_h() : kids[i]->size_flags_v();
        ratios[i] = (flags & SIZE_EXPAND) ? kids[i]->stretch_ratio() : 0.0;
    }
    double pos = horizontal ? inner.x : inner.y;
    if (!share_space(lengths, ratios, line - gaps)) {
        double used = gaps;
        for (double l : lengths)
            used += l;
        const double extra = std::max(0.0, line - used);
        if (_align == BoxAlign::Center)
            pos += extra * 0.5;
        else if (_align == BoxAlign::End)
            pos += extra;
    }

    for (size_t i = 0; i < kids.size(); ++i) {
        Control& c = *kids[i];
        const unsigned cross_flags = horizontal ? c.size_flags_v() : c.size_flags_h();
        const double cross_start = horizontal ? inner.y : inner.x;
        const double cross_min = horizontal ? c.minimum_size().y : c.minimum_size().x;
        const auto [cpos, clen] = place_in_cell(cross_flags, cross_start, cross, cross_min);
        if (horizontal)
            fit_child(c, {pos, cpos, lengths[i], clen});
        else
            fit_child(c, {cpos, pos, clen, lengths[i]});
        pos += lengths[i] + _separation;
    }
}

} // namespace kw
