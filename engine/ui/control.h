#pragma once

// Control: a node with a rectangle on screen, the base of every widget.
//
// Layout. A control's rectangle comes from anchors (0..1 of its parent control's content
// rectangle; for a control whose parent is not a control, of the window) plus pixel offsets,
// grown to its minimum size. A container lays its children out itself and ignores their
// anchors. Layout runs in the UiRoot's update, before every pointer event is routed and when a
// top-level control is drawn, so rectangles are current whenever input or drawing looks at them.
//
// Look. Opacity and tint multiply down the subtree; a scale about a pivot applies to drawing
// and to hit-testing of the whole subtree.
//
// Input (routed by UiRoot): pointer events go to the topmost visible control under the
// pointer whose mouse filter takes them, keys and text to the control with the keyboard focus.

#include "engine/core/node.h"
#include "engine/core/rect.h"
#include "engine/core/signal.h"
#include "engine/render/canvas.h"
#include "engine/ui/style_box.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace kw {

class UiRoot;

enum class MouseFilter {
    Stop,  // takes pointer events; they go no further (but the wheel and the drags of a held
           // pointer still reach the scrolling lists above it)
    Pass,  // takes pointer events; what it leaves unhandled goes on to its parent controls
    Ignore // not a target: the pointer reaches what lies beneath
};

enum class FocusMode {
    None,  // never holds the keyboard focus
    Click, // by a click or grab_focus(), not by Tab
    All    // by a click, grab_focus() and Tab
};

// How a container sizes a child along each axis: fill the cell or keep the minimum size and
// sit at the start, centre or end; expand children share the space left over.
enum SizeFlags : unsigned {
    SIZE_SHRINK_BEGIN = 0,
    SIZE_FILL = 1,
    SIZE_EXPAND = 2,
    SIZE_EXPAND_FILL = 3,
    SIZE_SHRINK_CENTER = 4,
    SIZE_SHRINK_END = 8,
};

enum class LayoutPreset {
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
    CenterLeft,
    CenterTop,
    CenterRight,
    CenterBottom,
    Center,
    LeftWide,
    TopWide,
    RightWide,
    BottomWide,
    VCenterWide,
    HCenterWide,
    FullRect
};

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };

class Control : public Node {
  public:
    explicit Control(std::string name = {});
    ~Control() override;

    // --- Layout -------------------------------------------------------------------------
    void set_anchors(double left, double top, double right, double bottom);
    void set_offsets(double left, double top, double right, double bottom);
    // Anchors for the preset and offsets that give `size` (for the point presets) and keep
    // `margin` pixels from the anchored edges: Center with size (400, 300) stays centred in
    // any window; FullRect with margin 0 covers the parent.
    void set_preset(LayoutPreset preset, Vec2 size = {}, double margin = 0.0);
    // Anchors at the parent's top-left; `r` relative to the parent's content rectangle.
    void set_rect(Rect r);
    // Moves or resizes through the offsets, keeping the anchors.
    void set_position(Vec2 p);
    void set_size(Vec2 s);
    double anchor_left() const { return _anchor[0]; }
    double anchor_top() const { return _anchor[1]; }
    double anchor_right() const { return _anchor[2]; }
    double anchor_bottom() const { return _anchor[3]; }
    double offset_left() const { return _offset[0]; }
    double offset_top() const { return _offset[1]; }
    double offset_right() const { return _offset[2]; }
    double offset_bottom() const { return _offset[3]; }

    void set_custom_minimum_size(Vec2 s) { _custom_min = s; }
    Vec2 custom_minimum_size() const { return _custom_min; }
    // The larger of the custom minimum and what the content needs.
    Vec2 minimum_size() const;
    // Height needed at width `w` (text that wraps grows taller as it gets narrower).
    virtual double height_for_width(double w) const;
    // The height a parent must give at width `w`: at least the custom minimum.
    double minimum_height_at(double w) const;

    void set_size_flags(unsigned horizontal, unsigned vertical);
    unsigned size_flags_h() const { return _flags_h; }
    unsigned size_flags_v() const { return _flags_v; }
    void set_stretch_ratio(double r) { _stretch = r; }
    double stretch_ratio() const { return _stretch; }

    // The laid-out rectangle in UI space (screen pixels before any scale).
    const Rect& rect() const { return _rect; }
    Vec2 size() const { return _rect.size(); }
    // The rectangle minus the control's content margins: where anchored children go.
    Rect content_rect() const { return content_margins().shrink(_rect); }
    // Lays out the whole control tree this control belongs to, against the window.
    void update_layout();

    // --- Look ---------------------------------------------------------------------------
    void set_opacity(double o) { _opacity = o; }
    double opacity() const { return _opacity; }
    void set_tint(Color c) { _tint = c; }
    Color tint() const { return _tint; }
    // Uniform scale about the pivot, a fraction of the size ((0.5, 0.5), the centre, by default).
    void set_scale(double s) { _scale = s; }
    double scale() const { return _scale; }
    void set_pivot(Vec2 fraction) { _pivot = fraction; }
    Vec2 pivot() const { return _pivot; }
    // Children are drawn and hit only inside the rectangle.
    void set_clip_contents(bool c) { _clip = c; }
    bool clips_contents() const { return _clip; }

    // UI space to screen: the scales of this control and its ancestors.
    Transform2D screen_transform() const;
    Rect screen_rect() const { return screen_transform().apply(_rect); }
    // The screen point lies inside the (scaled) rectangle.
    bool has_point(Vec2 screen) const;

    // --- Input and focus ----------------------------------------------------------------
    void set_mouse_filter(MouseFilter f) { _mouse_filter = f; }
    MouseFilter mouse_filter() const { return _mouse_filter; }
    void set_focus_mode(FocusMode m);
    FocusMode focus_mode() const { return _focus_mode; }
    void set_tooltip(std::string text) { _tooltip = std::move(text); }
    const std::string& tooltip() const { return _tooltip; }

    // Takes the keyboard focus from whoever holds it; nothing for FocusMode::None, outside a
    // tree with a UiRoot, or while hidden.
    void grab_focus();
    void release_focus();
    bool has_focus() const;
    bool is_hovered() const { return _hovered; }

    Signal<> focus_entered;
    Signal<> focus_exited;
    Signal<> mouse_entered;
    Signal<> mouse_exited;
    // Every event routed to this control, before gui_input(); a handler may mark it handled.
    Signal<InputEvent&> gui_input_received;

    Control* parent_control() const;
    bool is_top_level() const { return parent_control() == nullptr; }
    UiRoot* ui_root() const;

    void draw_tree(Canvas& canvas) override;

  protected:
    // What the widget itself needs, beside its custom minimum.
    virtual Vec2 content_minimum_size() const { return {}; }
    // Space between the rectangle and the children (a panel's padding).
    virtual Margins content_margins() const { return {}; }
    // Places the children; the default places each by its anchors in content_rect().
    virtual void layout_children();
    // Called after the rectangle is set, before the children are laid out.
    virtual void rect_changed() {}
    // Pointer events over the control, keys and text while it has the focus.
    virtual void gui_input(InputEvent& e) { (void)e; }
    virtual void focus_changed(bool focused) { (void)focused; }
    // The held pointer this control captured was taken over by another control.
    virtual void pointer_cancelled() {}

    // For containers: gives the child its rectangle and lays out its subtree.
    static void fit_child(Control& child, Rect r);
    // The visible child controls, in order.
    std::vector<Control*> child_controls() const;

  private:
    friend class UiRoot;

    void _layout_in(Rect parent_rect);
    void _apply_rect(Rect r);
    void _deliver(InputEvent& e);
    void _set_hovered(bool h);
    void _set_focused(bool f);
    void _forget_in_ui_root(bool notify);

    double _anchor[4] = {0, 0, 0, 0};
    double _offset[4] = {0, 0, 0, 0};
    Vec2 _custom_min;
    unsigned _flags_h = SIZE_FILL;
    unsigned _flags_v = SIZE_FILL;
    double _stretch = 1.0;
    Rect _rect;

    // Sizes asked for many times over within one layout pass; stamped with the pass.
    mutable uint64_t _min_pass = 0;
    mutable Vec2 _min_cached;
    mutable uint64_t _height_pass = 0;
    mutable double _height_width = 0.0;
    mutable double _height_cached = 0.0;

    double _opacity = 1.0;
    Color _tint = Color::white();
    double _scale = 1.0;
    Vec2 _pivot{0.5, 0.5};
    bool _clip = false;

    MouseFilter _mouse_filter = MouseFilter::Stop;
    FocusMode _focus_mode = FocusMode::None;
    std::string _tooltip;
    bool _hovered = false;
    Connection _exiting;
};

} // namespace kw
