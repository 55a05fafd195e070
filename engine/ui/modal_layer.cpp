/*
 * Requests are checked against _transitioning before anything changes, then _open_now() or
 * _close_now() sets that flag and starts one tween. The callback chained to the tween,
 * _opening_ended() or _closing_ended(), clears the flag, emits the signals and runs the request
 * kept in _deferred. Without a scene tree there is no tween: the same end functions run at once,
 * so both routes leave the layer in the same state and the signals are emitted before the call
 * returns.
 */
#include "engine/ui/modal_layer.h"

#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/core/tween.h"
#include "engine/ui/base_button.h"
#include "engine/ui/panel.h"

#include <algorithm>
#include <utility>

namespace kw {

ModalLayer::ModalLayer(std::string name, std::string missing_warning)
    : Control(std::move(name)), _missing_warning(std::move(missing_warning)) {
    set_preset(LayoutPreset::FullRect);
    set_mouse_filter(MouseFilter::Stop);
    set_visible(false);
}

void ModalLayer::ready() {
    set_visible(false);
    if (Control* b = backdrop()) {
        // With the backdrop out of the pointer's way, a press beside the window reaches
        // gui_input() of the layer itself, which is what closes it.
        b->set_mouse_filter(MouseFilter::Ignore);
        b->set_visible(false);
    }
    _set_backdrop_alpha(0.0);
    for (Control* w : windows())
        _adopt(*w);
}

// ready() walks over windows that add_window() may have taken in already. The address check lets
// each through once, as a second pass would hide it again and connect its close button twice.
void ModalLayer::_adopt(Control& window) {
    if (window.name() == BACKDROP_NAME ||
        std::find(_adopted.begin(), _adopted.end(), &window) != _adopted.end())
        return;
    _adopted.push_back(&window);
    window.set_visible(false);
    _wire_close_button(window);
    window_adopted(window);
}

void ModalLayer::_wire_close_button(Control& window) {
    auto* close = dynamic_cast<Control*>(window.find_child(CLOSE_BUTTON_NAME));
    if (!close)
        return;
    // A BaseButton decides by itself what counts as a press, so only its signal is used; any other
    // control has its raw input watched instead.
    if (auto* button = dynamic_cast<BaseButton*>(close)) {
        _close_buttons += button->pressed.connect([this] { close_by_player(); });
        return;
    }
    close->set_mouse_filter(MouseFilter::Stop);
    _close_buttons += close->gui_input_received.connect([this](InputEvent& e) {
        if (e.type == InputType::MouseButton && e.pressed && e.mouse_button == MouseButton::Left) {
            e.handled = true;
            close_by_player();
        }
    });
}

Control* ModalLayer::window(std::string_view window_name) const {
    // Refusing this name here makes an attempt to open the backdrop end as NotFound, before any
    // state changes.
    if (window_name == BACKDROP_NAME)
        return nullptr;
    return dynamic_cast<Control*>(find_child(window_name, false));
}

std::vector<Control*> ModalLayer::windows() const {
    std::vector<Control*> out;
    for (const auto& child : children()) {
        auto* c = dynamic_cast<Control*>(child.get());
        if (c && c->name() != BACKDROP_NAME && !c->is_queued_for_deletion())
            out.push_back(c);
    }
    return out;
}

Control* ModalLayer::backdrop() const {
    return dynamic_cast<Control*>(find_child(BACKDROP_NAME, false));
}

// A window that is fading out still counts as open: the layer is hidden, and _current cleared,
// only in _closing_ended().
bool ModalLayer::is_open(std::string_view window_name) const {
    if (!is_visible())
        return false;
    return window_name.empty() || window_name == _current;
}

// Writes `outcome` only when it returns false, so callers preset it. If the owner asks for window
// A and then B during one animation, B replaces A in the slot and A is not opened.
bool ModalLayer::_admit(Requester who, std::function<void()> retry, Outcome& outcome) {
    if (!_transitioning)
        return true;
    if (who == Requester::Owner) {
        _deferred = std::move(retry);
        outcome = Outcome::Deferred;
    } else {
        outcome = Outcome::Dropped;
    }
    return false;
}

ModalLayer::Outcome ModalLayer::open(std::string_view window_name, Requester who, Prepare prepare) {
    // The name is copied because a deferred request outlives this call, and the caller's view may
    // be gone by then. `prepare` is copied into the retry for the same reason, which leaves the
    // argument free for the immediate path.
    std::string name(window_name);
    Outcome outcome = Outcome::Done;
    if (!_admit(
            who, [this, name, prepare] { _open_now(name, prepare); }, outcome))
        return outcome;
    return _open_now(name, std::move(prepare));
}

ModalLayer::Outcome ModalLayer::close(Requester who) {
    Outcome outcome = Outcome::Done;
    if (!_admit(
            who, [this] { _close_now(); }, outcome))
        return outcome;
    return _close_now();
}

ModalLayer::Outcome ModalLayer::close_by_player() {
    if (_transitioning)
        return Outcome::Dropped;
    // Set before the closing starts and read by _closing_ended() to decide on `user_closed`. If
    // the layer is already hidden, _close_now() clears it and emits `closed` alone.
    _closing_by_player = true;
    return _close_now();
}

ModalLayer::Outcome ModalLayer::_open_now(const std::string& window_name, Prepare prepare) {
    // The lookup comes before any change, so an unknown name leaves the window on show as it was.
    Control* target = window(window_name);
    if (!target) {
        log::warning(_missing_warning + window_name);
        return Outcome::NotFound;
    }
    _stop_animation();
    _transitioning = true;
    _closing_by_player = false;
    set_visible(true);
    _current = window_name;
    Control* back = backdrop();
    if (back)
        back->set_visible(true);
    // The target starts transparent at START_SCALE, while the others are hidden with opacity and
    // scale back at 1.
    for (Control* w : windows()) {
        const bool shown = w == target;
        w->set_visible(shown);
        w->set_opacity(shown ? 0.0 : 1.0);
        w->set_scale(shown ? START_SCALE : 1.0);
        w->set_pivot({0.5, 0.5});
    }
    // _transitioning is already set here, so a player's request made from within `prepare` is
    // dropped and an owner's waits until the opening has ended.
    if (prepare)
        prepare(*target);

    if (!tree()) {
        target->set_opacity(1.0);
        target->set_scale(1.0);
        _set_backdrop_alpha(BACKDROP_ALPHA);
        _opening_ended();
        return Outcome::Done;
    }
    _animation = tree()->create_tween(this);
    _animation->set_parallel(true);
    // Starting from the present alpha keeps a switch between windows steady: the backdrop is
    // already at 0.6 and stays there, whereas a first opening climbs from 0.
    if (dynamic_cast<ColorRect*>(back))
        _animation->tween_method([this](double a) { _set_backdrop_alpha(a); }, _backdrop_alpha(),
                                 BACKDROP_ALPHA, ENTER_DURATION, Ease::SineOut);
    _animation->tween_method([target](double o) { target->set_opacity(o); }, 0.0, 1.0,
                             ENTER_DURATION, Ease::SineOut);
    _animation->tween_method([target](double s) { target->set_scale(s); }, START_SCALE, 1.0,
                             ENTER_DURATION, Ease::BackOut);
    // The end must come after the parallel tweens, since it lets new requests in and reports the
    // window as open.
    _animation->chain().tween_callback([this] { _opening_ended(); });
    return Outcome::Done;
}

ModalLayer::Outcome ModalLayer::_close_now() {
    // Nothing is on show, so there is nothing to animate, but callers waiting for `closed` still
    // get it.
    if (!is_visible()) {
        _current.clear();
        _closing_by_player = false;
        closed.emit();
        return Outcome::Done;
    }
    _stop_animation();
    _transitioning = true;
    Control* shown = window(_current);
    if (!tree()) {
        _closing_ended();
        return Outcome::Done;
    }
    _animation = tree()->create_tween(this);
    _animation->set_parallel(true);
    if (dynamic_cast<ColorRect*>(backdrop()))
        _animation->tween_method([this](double a) { _set_backdrop_alpha(a); }, _backdrop_alpha(),
                                 0.0, EXIT_DURATION, Ease::SineIn);
    if (shown) {
        // Opacity and scale start from their present values, so the window does not jump when the
        // closing begins.
        _animation->tween_method([shown](double o) { shown->set_opacity(o); }, shown->opacity(),
                                 0.0, EXIT_DURATION, Ease::SineIn);
        _animation->tween_method([shown](double s) { shown->set_scale(s); }, shown->scale(),
                                 START_SCALE, EXIT_DURATION, Ease::SineIn);
    } else {
        // The current window may have been removed while shown; the interval still gives the
        // closing its usual length.
        _animation->tween_interval(EXIT_DURATION);
    }
    _animation->chain().tween_callback([this] { _closing_ended(); });
    return Outcome::Done;
}

void ModalLayer::_opening_ended() {
    _animation.reset();
    _transitioning = false;
    // A copy, because a handler of `opened` may start another request that changes _current while
    // later handlers still read the name.
    const std::string name = _current;
    opened.emit(name);
    _run_deferred();
}

// Everything is hidden and reset before the signals go out, so a handler sees a closed layer and
// may open a window straight away.
void ModalLayer::_closing_ended() {
    _animation.reset();
    set_visible(false);
    _current.clear();
    if (Control* back = backdrop())
        back->set_visible(false);
    _set_backdrop_alpha(0.0);
    for (Control* w : windows()) {
        w->set_visible(false);
        w->set_opacity(1.0);
        w->set_scale(1.0);
    }
    _transitioning = false;
    // The flag is taken out before `closed` is emitted: a handler that opens a window resets the
    // member, and `user_closed` must still follow.
    const bool by_player = std::exchange(_closing_by_player, false);
    closed.emit();
    if (by_player)
        user_closed.emit();
    _run_deferred();
}

// A handler of the end's notification may have started an animation of its own: the kept
// request then waits for that one, unless a newer one took its slot meanwhile.
void ModalLayer::_run_deferred() {
    // The slot is emptied before the request runs, so a request made during it can be kept in
    // turn.
    std::function<void()> request = std::exchange(_deferred, {});
    if (!request)
        return;
    if (_transitioning) {
        if (!_deferred)
            _deferred = std::move(request);
        return;
    }
    request();
}

void ModalLayer::_stop_animation() {
    if (_animation)
        _animation->kill();
    _animation.reset();
}

// A backdrop of another type is shown and hidden with the layer but does not fade.
void ModalLayer::_set_backdrop_alpha(double a) {
    if (auto* rect = dynamic_cast<ColorRect*>(backdrop())) {
        rect->set_color(rect->color().with_alpha(static_cast<float>(a)));
    }
}

double ModalLayer::_backdrop_alpha() const {
    auto* rect = dynamic_cast<ColorRect*>(backdrop());
    return rect ? rect->color().a : 0.0;
}

bool ModalLayer::_inside_a_visible_window(Vec2 screen) const {
    for (Control* w : windows())
        if (w->is_visible() && w->has_point(screen))
            return true;
    return false;
}

void ModalLayer::gui_input(InputEvent& e) {
    if (!e.is_pointer())
        return;
    e.handled = true;
    // Presses that a window's controls let through can arrive here too, hence the hit test.
    if (e.type == InputType::MouseButton && e.pressed && e.mouse_button == MouseButton::Left &&
        !_inside_a_visible_window(e.position))
        close_by_player();
}

} // namespace kw
