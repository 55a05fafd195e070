/*
 * Turns touches and mouse presses in two screen areas into a movement direction and a kick, and
 * lets the player move and resize both controls in an edit mode. Areas report input to one
 * handler, which passes it to the edit, touch or mouse path; those update the joystick and kick
 * state that get_direction and is_kick_pressed read. Elements are measured once, a frame after
 * ready, and the size functions do nothing before that. Places are stored as fractions of their
 * area and sizes as factors of the measured size, so both can be worked out again for another
 * screen.
 */
#include "game/arena/ui/touch_controls.h"

#include "engine/core/platform.h"
#include "engine/core/scene_tree.h"
#include "engine/render/texture.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/panel.h"
#include "engine/ui/texture_rect.h"
#include "engine/ui/theme.h"
#include "game/global/app_state.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kw {

namespace {

// The two areas lie below the top of the screen, where the score panel and the menu buttons
// sit, and split the rest between the joystick (left) and the kick button (right).
constexpr double AREAS_TOP = 0.3;            // fraction of the height
constexpr double AREAS_BOTTOM_MARGIN = 28.0; // pixels kept free for the HUD's info line
// Sizes at scale 1.0 when an image is missing (pixels).
constexpr Vec2 FALLBACK_BASE_SIZE{240, 240};
constexpr Vec2 FALLBACK_KNOB_SIZE{110, 110};
constexpr Vec2 FALLBACK_KICK_SIZE{180, 180};
constexpr Vec2 OVERLAY_SIZE{470, 150};
constexpr double OVERLAY_TOP_MARGIN = 64.0; // below the score panel

Vec2 top_left(const Control& c) {
    return {c.offset_left(), c.offset_top()};
}

// Taken from the offsets rather than from size(), because the offsets are what this component
// itself sets and they do not wait for a layout pass.
Vec2 size_of(const Control& c) {
    return {c.offset_right() - c.offset_left(), c.offset_bottom() - c.offset_top()};
}

// The element's rectangle in its area's coordinates.
Rect local_rect(const Control& c) {
    return {top_left(c), size_of(c)};
}

void place(Control& c, Vec2 top_left) {
    c.set_position(top_left);
}

// A top-left corner that keeps an element of `size` inside `area` where it fits.
Vec2 clamp_into(Vec2 p, Vec2 size, Vec2 area) {
    // The inner max keeps the upper bound from falling below 0, which std::clamp requires. An
    // element 240 wide in an area 200 wide gets the range 0 to 0 and so sits at the left edge,
    // sticking out on the right.
    return {std::clamp(p.x, 0.0, std::max(0.0, area.x - size.x)),
            std::clamp(p.y, 0.0, std::max(0.0, area.y - size.y))};
}

// Clamped to the size bounds and snapped to the nearest step.
double snap_size(double factor) {
    const double clamped = std::clamp(factor, TouchControls::SCALE_MIN, TouchControls::SCALE_MAX);
    // Rounding comes after clamping, so the result stays within the bounds as long as SCALE_MIN
    // and SCALE_MAX are themselves multiples of SCALE_STEP.
    return std::round(clamped / TouchControls::SCALE_STEP) * TouchControls::SCALE_STEP;
}

bool is_mouse(const InputEvent& e) {
    return e.type == InputType::MouseButton || e.type == InputType::MouseMotion ||
           e.type == InputType::MouseWheel;
}

bool is_touch(const InputEvent& e) {
    return e.type == InputType::TouchPress || e.type == InputType::TouchRelease ||
           e.type == InputType::TouchDrag;
}

bool is_left_button(const InputEvent& e, bool pressed) {
    return e.type == InputType::MouseButton && e.mouse_button == MouseButton::Left &&
           e.pressed == pressed;
}

std::string size_text(double factor) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.1f", factor);
    return buf;
}

// Creates an image that takes no input itself, so that a press on it reaches the area, which does
// the hit test. Without a texture the fallback becomes the minimum size, and _measure_and_load
// later reads that as the size at scale 1.0.
TextureRect* add_element(Control& area, const char* name, std::shared_ptr<Texture> texture,
                         Vec2 fallback_size) {
    auto* element = area.emplace_child<TextureRect>(name, texture);
    element->set_mouse_filter(MouseFilter::Ignore);
    element->set_stretch_mode(StretchMode::Scale);
    if (!texture)
        element->set_custom_minimum_size(fallback_size);
    return element;
}

// Left and right are fractions of the parent's width. With a parent 1000 pixels high the area runs
// from 300 to 972, the bottom margin being a negative offset from the lower anchor.
Control* add_area(Control& parent, const char* name, double left, double right) {
    auto* area = parent.emplace_child<Control>(name);
    area->set_anchors(left, AREAS_TOP, right, 1.0);
    area->set_offsets(0, 0, 0, -AREAS_BOTTOM_MARGIN);
    area->set_mouse_filter(MouseFilter::Stop);
    return area;
}

Label* add_label(Control& parent, std::string text, const std::string& name = {}) {
    auto* label = parent.emplace_child<Label>(std::move(text), name);
    label->set_mouse_filter(MouseFilter::Ignore);
    label->set_v_align(VAlign::Center);
    return label;
}

Button* add_button(Control& parent, std::string text, const std::string& name) {
    auto* b = parent.emplace_child<Button>(std::move(text), name);
    b->set_custom_minimum_size({44, 40});
    return b;
}

} // namespace

TouchControlImages TouchControlImages::load(TextureLoader& textures) {
    return {textures.load(BASE_PATH), textures.load(KNOB_PATH), textures.load(KICK_PATH)};
}

TouchControls::TouchControls(AppState& app, TouchControlImages images, bool force_show_on_desktop)
    : Control("TouchControls"), _app(app), _images(std::move(images)),
      _force_show_on_desktop(force_show_on_desktop) {
    set_preset(LayoutPreset::FullRect);
    // The component itself is no target: only its areas and the overlay's buttons are.
    set_mouse_filter(MouseFilter::Ignore);

    // The base is added before its knob because children are drawn in order and the knob has to
    // lie on top. For the same reason the edit overlay is built after both areas.
    _joy_area = add_area(*this, "JoystickArea", 0.0, 0.5);
    _base = add_element(*_joy_area, "JoystickBase", _images.base, FALLBACK_BASE_SIZE);
    _knob = add_element(*_joy_area, "JoystickKnob", _images.knob, FALLBACK_KNOB_SIZE);
    _button_area = add_area(*this, "ButtonArea", 0.5, 1.0);
    _kick = add_element(*_button_area, "KickButton", _images.kick, FALLBACK_KICK_SIZE);
    for (Control* area : {_joy_area, _button_area})
        _connections +=
            area->gui_input_received.connect([this](InputEvent& e) { _on_area_input(e); });

    _build_edit_overlay();
    _overlay->set_visible(false);
}

TouchControls::~TouchControls() = default;

void TouchControls::_build_edit_overlay() {
    const Theme& theme = Theme::get();
    auto* panel = emplace_child<Panel>("EditOverlay", theme.window_style());
    _overlay = panel;
    // The padding is changed on a local copy of the style, which then has to be set on the panel
    // to take effect.
    StyleBox style = panel->style();
    style.content_margin = Margins::all(14);
    panel->set_style(style);
    panel->set_preset(LayoutPreset::CenterTop, OVERLAY_SIZE, OVERLAY_TOP_MARGIN);
    // Presses beside its buttons go on to what lies beneath.
    panel->set_mouse_filter(MouseFilter::Ignore);

    auto* column = panel->emplace_child<VBox>();
    column->set_preset(LayoutPreset::FullRect);
    column->set_separation(10);
    column->set_mouse_filter(MouseFilter::Ignore);
    Label* title = add_label(*column, "Drag the joystick and the kick button to move them");
    title->set_font(theme.font_black());
    title->set_h_align(HAlign::Center);

    auto* sizes = column->emplace_child<HBox>();
    sizes->set_separation(8);
    sizes->set_mouse_filter(MouseFilter::Ignore);
    // Adds caption, minus button, value and plus button to the shared row and hands the last three
    // back through the reference parameters. The prefix forms the node names: "Joy" gives
    // JoyMinusButton, JoySizeValue and JoyPlusButton.
    auto size_row = [&](const char* caption, const char* prefix, Button*& minus, Label*& value,
                        Button*& plus) {
        Label* c = add_label(*sizes, caption);
        c->set_color(theme.text_dim);
        c->set_size_flags(SIZE_EXPAND_FILL, SIZE_FILL);
        c->set_h_align(HAlign::Right);
        minus =
            add_button(*sizes, "\xE2\x88\x92", std::string(prefix) + "MinusButton"); // a minus sign
        value = add_label(*sizes, "1.0", std::string(prefix) + "SizeValue");
        value->set_custom_minimum_size({36, 0});
        value->set_h_align(HAlign::Center);
        plus = add_button(*sizes, "+", std::string(prefix) + "PlusButton");
    };
    size_row("Joystick", "Joy", _joy_minus, _joy_value, _joy_plus);
    size_row("Kick", "Kick", _kick_minus, _kick_value, _kick_plus);

    auto* actions = column->emplace_child<HBox>();
    actions->set_separation(10);
    actions->set_mouse_filter(MouseFilter::Ignore);
    Button* reset = add_button(*actions, "Reset", "ResetButton");
    reset->set_size_flags(SIZE_EXPAND_FILL, SIZE_FILL);
    Button* done = add_button(*actions, "Done", "DoneButton");
    done->set_primary(true);
    done->set_size_flags(SIZE_EXPAND_FILL, SIZE_FILL);

    _connections += done->pressed.connect([this] { exit_edit_mode(); });
    _connections += reset->pressed.connect([this] { reset_positions(); });
    _connections += _joy_minus->pressed.connect([this] { _change_joy_size(-SCALE_STEP); });
    _connections += _joy_plus->pressed.connect([this] { _change_joy_size(SCALE_STEP); });
    _connections += _kick_minus->pressed.connect([this] { _change_kick_size(-SCALE_STEP); });
    _connections += _kick_plus->pressed.connect([this] { _change_kick_size(SCALE_STEP); });
    // Replaces the placeholder "1.0" texts and sets which buttons are disabled; it needs all six
    // controls made by size_row.
    _update_size_texts();
}

// ---- start ----

void TouchControls::ready() {
    // Read here and not in the constructor, since the platform is reached through the tree. Until
    // this has run, only the desktop override can make the controls available.
    _has_touchscreen = tree()->platform().facts().has_touchscreen;
    set_visible(is_available());
    _ready_frame = tree()->frame_count();
}

// Measures once, then follows area resizes only while shown and while no joystick or edit drag is
// under way, since rescaling would pull the element from under the finger. A resize missed
// meanwhile is caught later, because the last known area size is kept.
void TouchControls::update(double /*dt*/) {
    // One frame after start, so that the layout has given every element its size.
    if (!_measured && tree() && tree()->frame_count() > _ready_frame)
        _measure_and_load();
    else if (_measured && is_visible() && !_joy_active && _drag_target == DRAG_NONE)
        _follow_area_sizes();
}

// Keeps each element at the same relative place when its area changes: an element at x 100 in an
// area 500 wide moves to 200 when the width becomes 1000, then is clamped. The new place is not
// saved here.
void TouchControls::_follow_area_sizes() {
    const auto follow = [](TextureRect& element, const Control& area, Vec2& last) {
        const Vec2 now = area.size();
        if (now == last)
            return false;
        // The old size is a divisor, so it must not be zero; a new size of zero would throw every
        // element into the corner. In either case the pixel place is left alone.
        if (last.x > 0 && last.y > 0 && now.x > 0 && now.y > 0) {
            const Vec2 at = top_left(element);
            place(element, clamp_into({at.x / last.x * now.x, at.y / last.y * now.y},
                                      size_of(element), now));
        }
        last = now;
        return true;
    };
    // Only the base is scaled; the knob has no place of its own and is centred on it again.
    if (follow(*_base, *_joy_area, _joy_area_size))
        _center_knob_on_base();
    follow(*_kick, *_button_area, _button_area_size);
}

bool TouchControls::is_available() const {
    return _force_show_on_desktop || _has_touchscreen;
}

void TouchControls::_measure_and_load() {
    // The minimum sizes serve as the sizes at scale 1.0 and must be read before the loop below
    // clears them and turns on expanding.
    _base_size0 = _base->minimum_size();
    _knob_size0 = _knob->minimum_size();
    _kick_size0 = _kick->minimum_size();
    // Set before the sizes are applied, because _apply_joy_size and _apply_kick_size return at
    // once while it is false.
    _measured = true;
    // From now on the sizes are the component's to set.
    for (TextureRect* element : {_base, _knob, _kick}) {
        element->set_expand(true);
        element->set_custom_minimum_size({});
    }
    _base->set_rect({{}, _base_size0});
    _knob->set_rect({{}, _knob_size0});
    _kick->set_rect({{}, _kick_size0});
    _joy_max_radius = _base_size0.x / 4.0;

    _load_and_apply_places();
    // The stored value must hold a double, as std::get throws for any other type. Snapping brings
    // a stored factor outside the bounds, or between two steps, back to one the buttons can reach.
    _current_joy_size =
        snap_size(std::get<double>(_app.load_setting(KEY_JOY_SIZE, DEFAULT_JOY_SIZE)));
    _current_kick_size =
        snap_size(std::get<double>(_app.load_setting(KEY_KICK_SIZE, DEFAULT_KICK_SIZE)));
    _apply_joy_size(_current_joy_size);
    _apply_kick_size(_current_kick_size);
    _update_size_texts();
    _update_resting_state();
}

// The owner may keep the component hidden (a stopped match) while its places are worked out
// from the areas' sizes; a hidden control is not laid out, so this lays it out all the same.
void TouchControls::_lay_out_now() {
    // The visibility is remembered and put back, so a component its owner has hidden stays hidden
    // after the layout.
    const bool shown = is_visible();
    set_visible(true);
    update_layout();
    set_visible(shown);
}

void TouchControls::_load_and_apply_places() {
    const SettingValue joy = _app.load_setting(KEY_JOY_POS, DEFAULT_JOY_POS);
    const SettingValue kick = _app.load_setting(KEY_KICK_POS, DEFAULT_KICK_POS);
    _apply_place(*_base, *_joy_area, std::get<Vec2>(joy));
    _apply_place(*_kick, *_button_area, std::get<Vec2>(kick));
}

// Turns a stored ratio into a pixel place: 0.1 in an area 640 wide gives x 64, before clamping
// with the element's current size. The element's size must therefore be set before this call.
void TouchControls::_apply_place(TextureRect& element, Control& area, Vec2 ratio) {
    _lay_out_now();
    // Read after the layout so that it is current, then recorded as the last known size. Otherwise
    // _follow_area_sizes would take the difference for a resize and scale the fresh place again.
    const Vec2 area_size = area.size();
    (&area == _joy_area ? _joy_area_size : _button_area_size) = area_size;
    place(element,
          clamp_into({ratio.x * area_size.x, ratio.y * area_size.y}, size_of(element), area_size));
    if (&element == _base)
        _center_knob_on_base();
}

void TouchControls::_apply_joy_size(double factor) {
    if (!_measured)
        return;
    // The factor applies to the measured size, not the present one, so repeated changes do not
    // multiply up.
    _base->set_size(_base_size0 * factor);
    _knob->set_size(_knob_size0 * factor);
    // The knob's centre may travel a quarter of the base's width: 60 pixels for a base 240 wide.
    // The radius has to be worked out again whenever the base changes size.
    _joy_max_radius = size_of(*_base).x / 4.0;
    _center_knob_on_base();
}

void TouchControls::_apply_kick_size(double factor) {
    if (!_measured)
        return;
    _kick->set_size(_kick_size0 * factor);
}

void TouchControls::_center_knob_on_base() {
    _place_knob_center(local_rect(*_base).center());
}

void TouchControls::_place_base_center(Vec2 center) {
    place(*_base, center - size_of(*_base) * 0.5);
}

void TouchControls::_place_knob_center(Vec2 center) {
    place(*_knob, center - size_of(*_knob) * 0.5);
}

// ---- operations ----

void TouchControls::set_joystick_mode(int mode) {
    // Clamped before the cast, so -1 becomes mode 0 and 7 becomes mode 2.
    _joystick_mode = static_cast<JoystickMode>(std::clamp(mode, 0, 2));
    // A gesture begun under the old mode is ended and its finger forgotten; the player has to
    // press again to steer.
    if (_joy_active) {
        _joy_touch_id = -1;
        _deactivate_joystick();
    }
    // Needed even after _deactivate_joystick is skipped, since the mode alone decides whether the
    // resting joystick is shown.
    _update_resting_state();
}

Vec2 TouchControls::get_direction() const {
    // Edit mode reads as no movement, whatever the stored direction is.
    return _edit_mode ? Vec2{} : _joy_direction;
}

bool TouchControls::is_kick_pressed() const {
    return !_edit_mode && _kick_active;
}

// ---- joystick ----

void TouchControls::_activate_joystick(Vec2 point) {
    _joy_active = true;
    // A fixed joystick measures from the middle of its base, the other modes from the point
    // pressed, where the base is then moved. The press alone gives no direction, even off-centre;
    // the first drag does.
    _joy_center = _joystick_mode == JoystickMode::FIXED ? local_rect(*_base).center() : point;
    _place_base_center(_joy_center);
    for (TextureRect* part : {_base, _knob}) {
        part->set_visible(true);
        part->set_opacity(1.0);
    }
    _place_knob_center(_joy_center);
    _joy_direction = {};
}

void TouchControls::_update_joystick(Vec2 point) {
    Vec2 offset = point - _joy_center;
    const double length = offset.length();
    if (length > _joy_max_radius) {
        // With a radius of 60 and a finger 100 to the right, this is 60 to the right. A following
        // base moves the remaining 40, which leaves the knob under the finger; in the other modes
        // the base stays and the knob stops at the rim. The length cannot be zero here, as it
        // exceeds the radius.
        const Vec2 at_radius = offset * (_joy_max_radius / length);
        if (_joystick_mode == JoystickMode::FOLLOWING) {
            _joy_center += offset - at_radius;
            _place_base_center(_joy_center);
            offset = point - _joy_center;
        } else {
            offset = at_radius;
        }
    }
    _place_knob_center(_joy_center + offset);
    // Small offsets count as no direction, so a resting finger does not steer.
    _joy_direction = offset.length() > DEAD_ZONE ? snap_direction(offset) : Vec2{};
}

// Leaves _joy_touch_id alone; callers reset it to -1 themselves.
void TouchControls::_deactivate_joystick() {
    _joy_active = false;
    _joy_direction = {};
    _update_resting_state();
}

void TouchControls::_update_resting_state() {
    // While editing, both parts must stay visible and opaque whatever the mode.
    if (_edit_mode)
        return;
    // In these modes the joystick appears only under a press, so nothing is shown at rest.
    if (_joystick_mode != JoystickMode::FIXED) {
        _base->set_visible(false);
        _knob->set_visible(false);
        return;
    }
    for (TextureRect* part : {_base, _knob}) {
        part->set_visible(true);
        part->set_opacity(RESTING_OPACITY_FIXED);
    }
    _center_knob_on_base();
    _joy_direction = {};
}

// ---- kick ----

void TouchControls::_start_kick() {
    _kick_active = true;
    _kick->set_tint(KICK_HELD_TINT);
    kick_started.emit();
}

void TouchControls::_end_kick() {
    // Mouse releases and entering edit mode call this without checking for a kick; the guard keeps
    // kick_ended from being emitted when none is held.
    if (!_kick_active)
        return;
    _kick_active = false;
    _kick->set_tint(Color::white());
    kick_ended.emit();
}

// ---- pointer and touch ----

Vec2 TouchControls::_local_point(const Control& area, Vec2 screen) {
    // Undoing the screen transform gives a point in the frame that area.rect() uses; subtracting
    // the area's corner gives the frame of the element offsets, which local_rect needs.
    return area.screen_transform().inverse_apply(screen) - area.rect().position();
}

void TouchControls::_on_area_input(InputEvent& e) {
    // The touch arrives itself; its mouse twin would release one finger's control when another
    // finger lifts.
    if (is_mouse(e) && e.from_touch)
        return;
    if (_edit_mode)
        _on_edit_input(e);
    else if (is_touch(e))
        _on_touch(e);
    else if (is_mouse(e))
        _on_mouse(e);
}

// Each control remembers the finger that pressed it, with -1 for none, so steering and kicking
// work at the same time.
void TouchControls::_on_touch(InputEvent& e) {
    const Vec2 p = e.position;
    switch (e.type) {
    case InputType::TouchPress:
        // The kick is tested first and by its rectangle, while the joystick takes a press anywhere
        // in its area. A press beside the kick button in the right area does nothing.
        if (local_rect(*_kick).contains(_local_point(*_button_area, p))) {
            _kick_touch_id = e.finger;
            _start_kick();
        } else if (_joy_area->has_point(p)) {
            _joy_touch_id = e.finger;
            _activate_joystick(_local_point(*_joy_area, p));
        }
        break;
    case InputType::TouchRelease:
        if (e.finger == _kick_touch_id) {
            _kick_touch_id = -1;
            _end_kick();
        }
        // Tested apart from the kick, by finger and not by position, so lifting a finger ends its
        // control even after it has slid away.
        if (e.finger == _joy_touch_id) {
            _joy_touch_id = -1;
            _deactivate_joystick();
        }
        break;
    case InputType::TouchDrag:
        if (e.finger == _joy_touch_id && _joy_active)
            _update_joystick(_local_point(*_joy_area, p));
        break;
    default:
        break;
    }
}

void TouchControls::_on_mouse(InputEvent& e) {
    const Vec2 p = e.position;
    if (is_left_button(e, true)) {
        if (local_rect(*_kick).contains(_local_point(*_button_area, p)))
            _start_kick();
        else if (_joy_area->has_point(p))
            _activate_joystick(_local_point(*_joy_area, p));
    } else if (is_left_button(e, false)) {
        // However they were started.
        _kick_touch_id = -1;
        // The mouse has one pointer for both controls, so its release ends whichever is held,
        // wherever the pointer is.
        _end_kick();
        if (_joy_active) {
            _joy_touch_id = -1;
            _deactivate_joystick();
        }
    } else if (e.type == InputType::MouseMotion && _joy_active) {
        _update_joystick(_local_point(*_joy_area, p));
    }
}

// ---- edit mode ----

void TouchControls::enter_edit_mode() {
    if (_edit_mode)
        return;
    _edit_mode = true;
    // Above the rest of the interface: the toolkit draws and hits in child order.
    if (Node* p = parent()) {
        const auto& kids = p->children();
        // The present index is remembered so that exit_edit_mode can put the component back in its
        // old place among its siblings.
        for (size_t i = 0; i < kids.size(); ++i)
            if (kids[i].get() == this)
                _home_index = i;
        p->move_child(this, kids.size() - 1);
    }
    _overlay->set_visible(true);
    _update_size_texts();
    // Held controls are let go, so that no kick or direction carries on after editing. As
    // _edit_mode is already true, _deactivate_joystick leaves the visibility alone and the loop
    // below shows both parts.
    if (_joy_active) {
        _joy_touch_id = -1;
        _deactivate_joystick();
    }
    _kick_touch_id = -1;
    _end_kick();
    for (TextureRect* part : {_base, _knob}) {
        part->set_visible(true);
        part->set_opacity(1.0);
    }
    _center_knob_on_base();
}

void TouchControls::exit_edit_mode() {
    if (!_edit_mode)
        return;
    // Cleared before _update_resting_state, which does nothing in edit mode.
    _edit_mode = false;
    if (Node* p = parent())
        p->move_child(this, _home_index);
    _overlay->set_visible(false);
    _drag_target = DRAG_NONE;
    _drag_touch_id = -1;
    // Also stores the place of a drag still under way, which was dropped above without _end_drag.
    // Listeners to edit_mode_exited run after the save.
    _save_all();
    _update_resting_state();
    edit_mode_exited.emit();
}

// One pointer drags at a time: _drag_touch_id holds its finger, or -1 for the mouse. Further
// presses are ignored until that pointer lets go.
void TouchControls::_on_edit_input(InputEvent& e) {
    switch (e.type) {
    case InputType::TouchPress:
        if (_drag_target == DRAG_NONE) {
            _drag_touch_id = e.finger;
            _try_start_drag(e.position);
        }
        break;
    case InputType::TouchDrag:
        if (e.finger == _drag_touch_id && _drag_target != DRAG_NONE)
            _drag_to(e.position);
        break;
    case InputType::TouchRelease:
        if (e.finger == _drag_touch_id)
            _end_drag();
        break;
    case InputType::MouseButton:
        if (is_left_button(e, true) && _drag_target == DRAG_NONE) {
            _drag_touch_id = -1;
            _try_start_drag(e.position);
        } else if (is_left_button(e, false) && _drag_touch_id == -1) {
            _end_drag();
        }
        break;
    case InputType::MouseMotion:
        if (_drag_touch_id == -1 && _drag_target != DRAG_NONE)
            _drag_to(e.position);
        break;
    default:
        break;
    }
}

void TouchControls::_try_start_drag(Vec2 screen_point) {
    const Vec2 joy_point = _local_point(*_joy_area, screen_point);
    const Vec2 kick_point = _local_point(*_button_area, screen_point);
    if (local_rect(*_base).contains(joy_point) || local_rect(*_knob).contains(joy_point)) {
        _drag_target = DRAG_JOY;
        // Keeps the grabbed spot under the pointer. Pressed at x 130 with the base at 100, the
        // offset is 30, so dragging to 180 puts the base at 150. It is measured from the base even
        // when the knob was grabbed.
        _drag_offset = joy_point - top_left(*_base);
    } else if (local_rect(*_kick).contains(kick_point)) {
        _drag_target = DRAG_KICK;
        _drag_offset = kick_point - top_left(*_kick);
    } else {
        _drag_target = DRAG_NONE;
        // The caller has already noted the finger; a press that hit nothing gives it up again.
        _drag_touch_id = -1;
    }
}

void TouchControls::_drag_to(Vec2 screen_point) {
    if (_drag_target == DRAG_JOY) {
        const Vec2 p = _local_point(*_joy_area, screen_point) - _drag_offset;
        place(*_base, clamp_into(p, size_of(*_base), _joy_area->size()));
        _center_knob_on_base();
    } else if (_drag_target == DRAG_KICK) {
        const Vec2 p = _local_point(*_button_area, screen_point) - _drag_offset;
        place(*_kick, clamp_into(p, size_of(*_kick), _button_area->size()));
    }
}

void TouchControls::_end_drag() {
    // Noted before the target is cleared, so that a release without a drag writes no settings. A
    // drag is saved once, at its end, not at every motion.
    const bool dragged = _drag_target != DRAG_NONE;
    _drag_target = DRAG_NONE;
    _drag_touch_id = -1;
    if (dragged)
        _save_positions();
}

void TouchControls::_change_joy_size(double delta) {
    // Snapping after the addition keeps the factor in bounds and stops rounding errors from adding
    // up over many presses.
    _current_joy_size = snap_size(_current_joy_size + delta);
    _apply_joy_size(_current_joy_size);
    _update_size_texts();
    _save_sizes();
}

void TouchControls::_change_kick_size(double delta) {
    _current_kick_size = snap_size(_current_kick_size + delta);
    _apply_kick_size(_current_kick_size);
    _update_size_texts();
    _save_sizes();
}

void TouchControls::_update_size_texts() {
    // A snapped factor can miss its bound by a rounding error, as 3 * 0.1 gives slightly more than
    // 0.3 in binary. The tolerance still disables the button at the bound.
    constexpr double EPS = 1e-9;
    _joy_value->set_text(size_text(_current_joy_size));
    _kick_value->set_text(size_text(_current_kick_size));
    _joy_minus->set_disabled(_current_joy_size <= SCALE_MIN + EPS);
    _joy_plus->set_disabled(_current_joy_size >= SCALE_MAX - EPS);
    _kick_minus->set_disabled(_current_kick_size <= SCALE_MIN + EPS);
    _kick_plus->set_disabled(_current_kick_size >= SCALE_MAX - EPS);
}

// The default sizes first: a place clamped with an enlarged size would not be the default.
void TouchControls::reset_positions() {
    _current_joy_size = DEFAULT_JOY_SIZE;
    _current_kick_size = DEFAULT_KICK_SIZE;
    _apply_joy_size(_current_joy_size);
    _apply_kick_size(_current_kick_size);
    // Also centres the knob on the base again, through _apply_place.
    _apply_place(*_base, *_joy_area, DEFAULT_JOY_POS);
    _apply_place(*_kick, *_button_area, DEFAULT_KICK_POS);
    _update_size_texts();
    _save_all();
}

// ---- storing ----

namespace {

// The reverse of _apply_place: x 64 in an area 640 wide gives 0.1. An area without a size cannot
// be divided by, so the fallback is returned and the default place is what gets stored.
Vec2 place_ratio(const Control& element, const Control& area, Vec2 fallback) {
    const Vec2 size = area.size();
    if (size.x <= 0.0 || size.y <= 0.0)
        return fallback;
    return {element.offset_left() / size.x, element.offset_top() / size.y};
}

} // namespace

std::vector<SettingEntry> TouchControls::_place_entries() const {
    return {{std::string(KEY_JOY_POS), place_ratio(*_base, *_joy_area, DEFAULT_JOY_POS)},
            {std::string(KEY_KICK_POS), place_ratio(*_kick, *_button_area, DEFAULT_KICK_POS)}};
}

std::vector<SettingEntry> TouchControls::_size_entries() const {
    return {{std::string(KEY_JOY_SIZE), _current_joy_size},
            {std::string(KEY_KICK_SIZE), _current_kick_size}};
}

void TouchControls::_save_positions() {
    _app.save_settings(_place_entries());
}

void TouchControls::_save_sizes() {
    _app.save_settings(_size_entries());
}

void TouchControls::_save_all() {
    std::vector<SettingEntry> entries = _place_entries();
    // The loop keeps the returned temporary vector alive until it ends, so its entries can be
    // moved out. Places and sizes then go to the settings in a single call.
    for (SettingEntry& e : _size_entries())
        entries.push_back(std::move(e));
    _app.save_settings(entries);
}

} // namespace kw
