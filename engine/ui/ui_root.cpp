#include "engine/ui/ui_root.h"

#include "engine/core/platform.h"
#include "engine/core/scene_tree.h"
#include "engine/render/canvas.h"
#include "engine/ui/control.h"

#include <algorithm>

namespace kw {

namespace {

// One UiRoot per scene tree; a handful of trees at most, so a flat list does.
std::vector<std::pair<const SceneTree*, UiRoot*>>& registry() {
    static std::vector<std::pair<const SceneTree*, UiRoot*>> roots;
    return roots;
}

bool is_mouse_event(InputType t) {
    return t == InputType::MouseButton || t == InputType::MouseMotion || t == InputType::MouseWheel;
}

Control* hit(Node& n, Vec2 screen) {
    if (!n.is_visible() || n.is_queued_for_deletion())
        return nullptr;
    auto* c = dynamic_cast<Control*>(&n);
    if (c && c->clips_contents() && !c->has_point(screen))
        return nullptr;
    const auto& kids = n.children();
    for (size_t i = kids.size(); i-- > 0;)
        if (Control* found = hit(*kids[i], screen))
            return found;
    if (c && c->mouse_filter() != MouseFilter::Ignore && c->has_point(screen))
        return c;
    return nullptr;
}

void layout_top_levels(Node& n) {
    if (!n.is_visible())
        return;
    if (auto* c = dynamic_cast<Control*>(&n); c && c->is_top_level())
        c->update_layout();
    for (const auto& k : n.children())
        layout_top_levels(*k);
}

void collect_tab_stops(Node& n, std::vector<Control*>& out) {
    if (!n.is_visible() || n.is_queued_for_deletion())
        return;
    if (auto* c = dynamic_cast<Control*>(&n); c && c->focus_mode() == FocusMode::All)
        out.push_back(c);
    for (const auto& k : n.children())
        collect_tab_stops(*k, out);
}

// The tooltip a hovered control shows: its own, else the one of the nearest control it passes
// the pointer on to.
const Control* tooltip_source(const Control* c) {
    for (; c; c = c->parent_control()) {
        if (!c->tooltip().empty())
            return c;
        if (c->mouse_filter() != MouseFilter::Pass)
            break;
    }
    return nullptr;
}

} // namespace

UiRoot::UiRoot() : Node("UiRoot") {}

UiRoot::~UiRoot() {
    auto& roots = registry();
    std::erase_if(roots, [this](const auto& r) { return r.second == this; });
}

UiRoot* UiRoot::of(const SceneTree* tree) {
    if (!tree)
        return nullptr;
    for (const auto& [t, root] : registry())
        if (t == tree)
            return root;
    return nullptr;
}

void UiRoot::enter_tree() {
    auto& roots = registry();
    std::erase_if(roots, [this](const auto& r) { return r.first == tree(); });
    roots.emplace_back(tree(), this);
    _registered = true;
    tree()->set_gui_input_handler([this](InputEvent& e) { _on_gui_input(e); });
    InputMap& map = tree()->input_map();
    if (!map.has_action("ui_accept"))
        map.add_action("ui_accept", {Key::Enter, Key::KeypadEnter, Key::Space}, {PadButton::A});
}

void UiRoot::exit_tree() {
    set_focus(nullptr);
    _set_hover(nullptr, false, {});
    _captures.clear();
    if (!_registered)
        return;
    _registered = false;
    auto& roots = registry();
    // A newer scene's UiRoot may already have taken the tree over: leave its handler alone.
    if (of(tree()) == this) {
        std::erase_if(roots, [this](const auto& r) { return r.second == this; });
        tree()->set_gui_input_handler(nullptr);
    }
}

void UiRoot::update(double dt) {
    if (Node* p = parent(); p && p->children().back().get() != this)
        p->move_child(this, p->child_count() - 1);
    _drop_focus_if_hidden();
    if (_hover && !_hover->is_visible_in_tree())
        _set_hover(nullptr, false, {});
    _tooltip.advance(dt);
    layout_all();
}

void UiRoot::draw(Canvas& canvas) {
    if (!_tooltip.is_shown() || !tree())
        return;
    const Transform2D saved = canvas.transform();
    canvas.reset_transform();
    _tooltip.draw(canvas, tree()->platform().window_size());
    canvas.set_transform(saved);
}

void UiRoot::set_focus(Control* c) {
    if (c &&
        (c->focus_mode() == FocusMode::None || !c->is_inside_tree() || !c->is_visible_in_tree()))
        return;
    if (c == _focus)
        return;
    Control* old = _focus;
    _focus = c;
    if (old)
        old->_set_focused(false);
    // A focus_exited handler may have moved the focus on already.
    if (c && _focus == c)
        c->_set_focused(true);
}

void UiRoot::focus_next(bool backwards) {
    if (!tree())
        return;
    std::vector<Control*> stops;
    collect_tab_stops(tree()->root(), stops);
    std::erase_if(stops, [](Control* c) { return !c->is_visible_in_tree(); });
    if (stops.empty())
        return;
    const auto it = std::find(stops.begin(), stops.end(), _focus);
    size_t i;
    if (it == stops.end())
        i = backwards ? stops.size() - 1 : 0;
    else {
        const size_t at = static_cast<size_t>(it - stops.begin());
        i = backwards ? (at + stops.size() - 1) % stops.size() : (at + 1) % stops.size();
    }
    set_focus(stops[i]);
}

Control* UiRoot::control_at(Vec2 screen) const {
    return tree() ? hit(tree()->root(), screen) : nullptr;
}

void UiRoot::layout_all() {
    if (tree())
        layout_top_levels(tree()->root());
}

void UiRoot::_on_gui_input(InputEvent& e) {
    if (e.is_pointer())
        _route_pointer(e);
    else
        _route_to_focus(e);
}

void UiRoot::_route_pointer(InputEvent& e) {
    layout_all();
    const bool mouse = is_mouse_event(e.type);
    const int pointer = mouse ? MOUSE_POINTER : e.finger;
    const bool press =
        (e.type == InputType::MouseButton && e.pressed) || e.type == InputType::TouchPress;
    const bool release =
        (e.type == InputType::MouseButton && !e.pressed) || e.type == InputType::TouchRelease;
    const bool motion = e.type == InputType::MouseMotion || e.type == InputType::TouchDrag;

    const auto cap = _captures.find(pointer);
    Control* captured = cap != _captures.end() ? cap->second : nullptr;
    Control* under = control_at(e.position);
    if (motion || press) {
        // While captured, only the capturing control can be hovered.
        Control* h = captured ? (captured->has_point(e.position) ? captured : nullptr) : under;
        _set_hover(h, mouse, e.position);
    }
    if (press || e.type == InputType::MouseWheel)
        _tooltip.dismiss();

    Control* target = captured ? captured : under;
    if (press) {
        ++_press_count;
        if (!captured && target)
            _captures[pointer] = target;
        _click_focus(target);
    }
    // The wheel and drags reach the scrolling parents of whatever lies under the pointer, even
    // past controls that stop the rest.
    const bool past_stops = e.type == InputType::MouseWheel || (motion && captured);
    if (target)
        _deliver_up(target, e, past_stops);
    // A set of buttons rather than a count: a release lost while the window was away is made
    // good by the next press and release of that button.
    if (e.type == InputType::MouseButton) {
        const unsigned bit = 1u << static_cast<unsigned>(e.mouse_button);
        _mouse_buttons_held =
            e.pressed ? (_mouse_buttons_held | bit) : (_mouse_buttons_held & ~bit);
    }
    // The mouse keeps its capture until its last held button is let go.
    if (release && (!mouse || _mouse_buttons_held == 0)) {
        _captures.erase(pointer);
        if (mouse)
            _set_hover(control_at(e.position), true, e.position);
        else
            _set_hover(nullptr, false, e.position);
    }
}

void UiRoot::_click_focus(Control* target) {
    if (!target) {
        set_focus(nullptr);
        return;
    }
    // A press on a control that passes the pointer on focuses the first focusable one above.
    for (Control* c = target; c; c = c->parent_control()) {
        if (c->focus_mode() != FocusMode::None) {
            set_focus(c);
            return;
        }
        if (c->mouse_filter() == MouseFilter::Stop)
            return;
    }
}

void UiRoot::_deliver_up(Control* target, InputEvent& e, bool past_stops) {
    // Handlers may free any of these controls; _forget() clears their slots in the chain.
    _chain.clear();
    for (Control* c = target; c; c = c->parent_control())
        _chain.push_back(c);
    bool stopped = false;
    for (size_t i = 0; i < _chain.size() && !e.handled; ++i) {
        Control* c = _chain[i];
        if (!c || c->mouse_filter() == MouseFilter::Ignore)
            continue;
        const MouseFilter filter = c->mouse_filter();
        c->_deliver(e);
        if (filter == MouseFilter::Stop) {
            stopped = true;
            if (!past_stops)
                break;
        }
    }
    if (stopped)
        e.handled = true;
    _chain.clear();
}

void UiRoot::steal_pointer(int pointer, Control* thief) {
    auto it = _captures.find(pointer);
    if (it == _captures.end() || it->second == thief)
        return;
    Control* old = it->second;
    it->second = thief;
    old->pointer_cancelled();
}

bool UiRoot::is_pointer_captured(int pointer) const {
    return _captures.count(pointer) > 0;
}

void UiRoot::_route_to_focus(InputEvent& e) {
    if (e.type == InputType::Key && e.pressed)
        _tooltip.dismiss();
    _drop_focus_if_hidden();
    if (_focus) {
        _chain.assign(1, _focus);
        _focus->_deliver(e);
        _chain.clear();
    }
    if (!e.handled && e.type == InputType::Key && e.pressed && e.key == Key::Tab &&
        !(e.modifiers & (MOD_CTRL | MOD_ALT))) {
        focus_next((e.modifiers & MOD_SHIFT) != 0);
        e.handled = true;
    }
}

void UiRoot::_set_hover(Control* c, bool by_mouse, Vec2 pointer) {
    // The hovered control and the parents it passes the pointer to count as hovered together:
    // a row whose cells let the pointer through lights up as one button.
    std::vector<Control*> chain;
    for (Control* x = c; x; x = x->parent_control()) {
        if (x->mouse_filter() == MouseFilter::Ignore)
            continue;
        chain.push_back(x);
        if (x->mouse_filter() == MouseFilter::Stop)
            break;
    }
    _hover = c;
    if (chain != _hover_chain) {
        // Handlers may free controls; _forget() clears their slots in _notify.
        _notify = _hover_chain;
        _hover_chain = chain;
        for (Control*& old : _notify)
            if (old && std::find(chain.begin(), chain.end(), old) == chain.end())
                old->_set_hovered(false);
        _notify = chain;
        for (Control*& now : _notify)
            if (now &&
                std::find(_hover_chain.begin(), _hover_chain.end(), now) != _hover_chain.end())
                now->_set_hovered(true);
        _notify.clear();
    }
    const Control* source = by_mouse ? tooltip_source(_hover) : nullptr;
    _tooltip.hover(source, source ? source->tooltip() : std::string(), pointer);
}

void UiRoot::_forget(Control* c, bool notify) {
    for (std::vector<Control*>* list : {&_chain, &_notify})
        std::replace(list->begin(), list->end(), c, static_cast<Control*>(nullptr));
    std::erase(_hover_chain, c);
    std::erase_if(_captures, [c](const auto& kv) { return kv.second == c; });
    if (_hover == c) {
        _hover = nullptr;
        _tooltip.hover(nullptr, {}, {});
    }
    if (_focus == c) {
        _focus = nullptr;
        if (notify)
            c->_set_focused(false);
    }
}

void UiRoot::_drop_focus_if_hidden() {
    if (_focus && !_focus->is_visible_in_tree())
        set_focus(nullptr);
}

} // namespace kw
