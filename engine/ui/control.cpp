#include "engine/ui/control.h"

#include "engine/core/platform.h"
#include "engine/core/scene_tree.h"
#include "engine/ui/ui_root.h"

#include <algorithm>

namespace kw {

namespace {

struct PresetAnchors {
    double l, t, r, b;
};

PresetAnchors anchors_of(LayoutPreset p) {
    switch (p) {
    case LayoutPreset::TopLeft:
        return {0, 0, 0, 0};
    case LayoutPreset::TopRight:
        return {1, 0, 1, 0};
    case LayoutPreset::BottomLeft:
        return {0, 1, 0, 1};
    case LayoutPreset::BottomRight:
        return {1, 1, 1, 1};
    case LayoutPreset::CenterLeft:
        return {0, 0.5, 0, 0.5};
    case LayoutPreset::CenterTop:
        return {0.5, 0, 0.5, 0};
    case LayoutPreset::CenterRight:
        return {1, 0.5, 1, 0.5};
    case LayoutPreset::CenterBottom:
        return {0.5, 1, 0.5, 1};
    case LayoutPreset::Center:
        return {0.5, 0.5, 0.5, 0.5};
    case LayoutPreset::LeftWide:
        return {0, 0, 0, 1};
    case LayoutPreset::TopWide:
        return {0, 0, 1, 0};
    case LayoutPreset::RightWide:
        return {1, 0, 1, 1};
    case LayoutPreset::BottomWide:
        return {0, 1, 1, 1};
    case LayoutPreset::VCenterWide:
        return {0.5, 0, 0.5, 1};
    case LayoutPreset::HCenterWide:
        return {0, 0.5, 1, 0.5};
    case LayoutPreset::FullRect:
        return {0, 0, 1, 1};
    }
    return {0, 0, 0, 0};
}

// Offsets along one axis for anchors a0..a1: a point anchor holds `size` at its side of the
// parent (centred on 0.5), a stretched one keeps `margin` from both edges.
std::pair<double, double> axis_offsets(double a0, double a1, double size, double margin) {
    if (a0 != a1)
        return {margin, -margin};
    if (a0 <= 0.0)
        return {margin, margin + size};
    if (a0 >= 1.0)
        return {-margin - size, -margin};
    return {-size * 0.5, size * 0.5};
}

// Scaling by `s` about `pivot` (UI space) after the transform `t` in force.
Transform2D scaled_about(const Transform2D& t, double s, Vec2 pivot) {
    return {t.scale * s, t.offset + pivot * ((1.0 - s) * t.scale)};
}

Vec2 pivot_point(const Rect& r, Vec2 fraction) {
    return {r.x + r.w * fraction.x, r.y + r.h * fraction.y};
}

uint64_t g_pass_counter = 0; // layout passes so far
uint64_t g_layout_pass = 0;  // the pass running now; 0 outside layout

// Grows a span too small for its minimum: a centred control grows both ways and one anchored
// at the far edge grows back from it, so neither leaves its place.
void grow_to(double& start, double& length, double minimum, double anchor_a, double anchor_b) {
    if (length >= minimum)
        return;
    const double missing = minimum - length;
    if (anchor_a == anchor_b && anchor_a == 0.5)
        start -= missing * 0.5;
    else if (anchor_a == anchor_b && anchor_a == 1.0)
        start -= missing;
    length = minimum;
}

} // namespace

Control::Control(std::string name) : Node(std::move(name)) {
    _exiting = tree_exiting.connect([this] { _forget_in_ui_root(true); });
}

// Destroyed while still in a tree: the derived parts are gone, so nothing is notified.
Control::~Control() {
    _forget_in_ui_root(false);
}

void Control::set_anchors(double left, double top, double right, double bottom) {
    _anchor[0] = left;
    _anchor[1] = top;
    _anchor[2] = right;
    _anchor[3] = bottom;
}

void Control::set_offsets(double left, double top, double right, double bottom) {
    _offset[0] = left;
    _offset[1] = top;
    _offset[2] = right;
    _offset[3] = bottom;
}

void Control::set_preset(LayoutPreset preset, Vec2 size, double margin) {
    const PresetAnchors a = anchors_of(preset);
    set_anchors(a.l, a.t, a.r, a.b);
    const auto [l, r] = axis_offsets(a.l, a.r, size.x, margin);
    const auto [t, b] = axis_offsets(a.t, a.b, size.y, margin);
    set_offsets(l, t, r, b);
}

void Control::set_rect(Rect r) {
    set_anchors(0, 0, 0, 0);
    set_offsets(r.x, r.y, r.right(), r.bottom());
}

void Control::set_position(Vec2 p) {
    const double w = _offset[2] - _offset[0], h = _offset[3] - _offset[1];
    set_offsets(p.x, p.y, p.x + w, p.y + h);
}

void Control::set_size(Vec2 s) {
    set_offsets(_offset[0], _offset[1], _offset[0] + s.x, _offset[1] + s.y);
}

Vec2 Control::minimum_size() const {
    if (g_layout_pass != 0 && _min_pass == g_layout_pass)
        return _min_cached;
    const Vec2 content = content_minimum_size();
    const Vec2 m{std::max(_custom_min.x, content.x), std::max(_custom_min.y, content.y)};
    _min_pass = g_layout_pass;
    _min_cached = m;
    return m;
}

double Control::minimum_height_at(double w) const {
    if (g_layout_pass != 0 && _height_pass == g_layout_pass && _height_width == w)
        return _height_cached;
    const double h = std::max(_custom_min.y, height_for_width(w));
    _height_pass = g_layout_pass;
    _height_width = w;
    _height_cached = h;
    return h;
}

double Control::height_for_width(double w) const {
    (void)w;
    return minimum_size().y;
}

void Control::set_size_flags(unsigned horizontal, unsigned vertical) {
    _flags_h = horizontal;
    _flags_v = vertical;
}

void Control::update_layout() {
    Control* top = this;
    while (Control* p = top->parent_control())
        top = p;
    if (!top->is_visible())
        return;
    Rect window;
    if (SceneTree* t = top->tree())
        window = Rect({0, 0}, t->platform().window_size());
    // Nothing changes sizes while a pass runs (no handler is called), so each control's
    // minimum is worked out once per pass however often its parents ask.
    const bool outermost = g_layout_pass == 0;
    if (outermost)
        g_layout_pass = ++g_pass_counter;
    top->_layout_in(window);
    if (outermost)
        g_layout_pass = 0;
}

void Control::_layout_in(Rect parent) {
    const double l = parent.x + _anchor[0] * parent.w + _offset[0];
    const double t = parent.y + _anchor[1] * parent.h + _offset[1];
    const double r = parent.x + _anchor[2] * parent.w + _offset[2];
    const double b = parent.y + _anchor[3] * parent.h + _offset[3];
    Rect out{l, t, r - l, b - t};
    grow_to(out.x, out.w, minimum_size().x, _anchor[0], _anchor[2]);
    grow_to(out.y, out.h, std::max(_custom_min.y, height_for_width(out.w)), _anchor[1], _anchor[3]);
    _apply_rect(out);
}

void Control::_apply_rect(Rect r) {
    _rect = r;
    rect_changed();
    layout_children();
}

void Control::fit_child(Control& child, Rect r) {
    child._apply_rect(r);
}

void Control::layout_children() {
    const Rect inner = content_rect();
    for (Control* c : child_controls())
        c->_layout_in(inner);
}

std::vector<Control*> Control::child_controls() const {
    std::vector<Control*> out;
    for (const auto& n : children())
        if (auto* c = dynamic_cast<Control*>(n.get());
            c && c->is_visible() && !c->is_queued_for_deletion())
            out.push_back(c);
    return out;
}

Control* Control::parent_control() const {
    return dynamic_cast<Control*>(parent());
}

UiRoot* Control::ui_root() const {
    return UiRoot::of(tree());
}

Transform2D Control::screen_transform() const {
    std::vector<const Control*> chain;
    for (const Control* c = this; c; c = c->parent_control())
        chain.push_back(c);
    Transform2D t;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const Control* c = *it;
        if (c->_scale != 1.0)
            t = scaled_about(t, c->_scale, pivot_point(c->_rect, c->_pivot));
    }
    return t;
}

bool Control::has_point(Vec2 screen) const {
    const Transform2D t = screen_transform();
    if (t.scale <= 1e-9)
        return false;
    return _rect.contains(t.inverse_apply(screen));
}

void Control::set_focus_mode(FocusMode m) {
    _focus_mode = m;
    if (m == FocusMode::None)
        release_focus();
}

void Control::grab_focus() {
    if (UiRoot* root = ui_root())
        root->set_focus(this);
}

void Control::release_focus() {
    if (UiRoot* root = ui_root(); root && root->focus_owner() == this)
        root->set_focus(nullptr);
}

bool Control::has_focus() const {
    const UiRoot* root = ui_root();
    return root && root->focus_owner() == this;
}

void Control::draw_tree(Canvas& canvas) {
    if (!is_visible() || _opacity <= 0.0)
        return;
    const bool top = is_top_level();
    if (top)
        update_layout();
    const Transform2D saved = canvas.transform();
    // Controls draw in screen space whatever transform the world left in force.
    Transform2D t = top ? Transform2D{} : saved;
    if (_scale != 1.0)
        t = scaled_about(t, _scale, pivot_point(_rect, _pivot));
    canvas.set_transform(t);
    const Color mod{_tint.r, _tint.g, _tint.b, _tint.a * static_cast<float>(_opacity)};
    const bool modulated = mod != Color::white();
    if (modulated)
        canvas.push_modulate(mod);
    draw(canvas);
    if (_clip)
        canvas.push_clip(t.apply(_rect));
    for (size_t i = 0; i < children().size(); ++i)
        children()[i]->draw_tree(canvas);
    if (_clip)
        canvas.pop_clip();
    draw_over(canvas);
    if (modulated)
        canvas.pop_modulate();
    canvas.set_transform(saved);
}

void Control::_deliver(InputEvent& e) {
    gui_input_received.emit(e);
    if (!e.handled)
        gui_input(e);
}

void Control::_set_hovered(bool h) {
    if (_hovered == h)
        return;
    _hovered = h;
    if (h)
        mouse_entered.emit();
    else
        mouse_exited.emit();
}

void Control::_set_focused(bool f) {
    focus_changed(f);
    if (f)
        focus_entered.emit();
    else
        focus_exited.emit();
}

void Control::_forget_in_ui_root(bool notify) {
    if (UiRoot* root = ui_root())
        root->_forget(this, notify);
}

} // namespace kw
