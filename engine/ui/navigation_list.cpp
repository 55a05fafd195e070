/*
 * Turns input actions into steps and presses over a list of borrowed controls. handle_input()
 * picks move() or confirm(), and move() looks for the next visible control and passes the focus on
 * through focus_current(). set_items() and set_index() keep _index inside the list, which
 * current() relies on when it reads the entry.
 */
#include "engine/ui/navigation_list.h"

#include "engine/core/input_map.h"
#include "engine/ui/base_button.h"

#include <algorithm>

namespace kw {

namespace {

bool is_action(const InputEvent& e, const InputMap& map, const std::string& action) {
    // Repeats count: holding a direction walks on through the list.
    return !action.empty() && e.pressed && map.event_is_action(e, action);
}

bool any_action(const InputEvent& e, const InputMap& map, const std::vector<std::string>& list) {
    return std::any_of(list.begin(), list.end(),
                       [&](const std::string& a) { return is_action(e, map, a); });
}

} // namespace

void NavigationList::set_items(std::vector<Control*> items) {
    _items = std::move(items);
    // The index is kept by position, not by control: index 4 falls back to 0 when the new list has
    // three entries. No focus moves here.
    if (_index >= _items.size())
        _index = 0;
}

void NavigationList::set_index(size_t index) {
    _index = _items.empty() ? 0 : std::min(index, _items.size() - 1);
}

int NavigationList::index_of(const Control* control) const {
    const auto it = std::find(_items.begin(), _items.end(), control);
    return it == _items.end() ? -1 : static_cast<int>(it - _items.begin());
}

Control* NavigationList::current() const {
    return _items.empty() ? nullptr : _items[_index];
}

bool NavigationList::move(int direction) {
    const size_t n = _items.size();
    // A step back is n - 1 forward, which avoids going below zero: with five entries, index 0 goes
    // to (0 + 4) % 5 = 4. For an empty list the loop does not run, so there is no division by
    // zero.
    const size_t step = direction < 0 ? n - 1 : 1;
    // The n-th try is the starting entry itself, so a sole visible control takes the focus again
    // and counts as a move.
    for (size_t tried = 1, i = _index; tried <= n; ++tried) {
        i = (i + step) % n;
        if (_items[i] && _items[i]->is_visible_in_tree()) {
            _index = i;
            focus_current();
            return true;
        }
    }
    return false;
}

void NavigationList::focus_current() {
    Control* target = current();
    for (Control* c : _items)
        if (c && c != target && c->has_focus())
            c->release_focus();
    if (target)
        target->grab_focus();
}

bool NavigationList::confirm() {
    auto* button = dynamic_cast<BaseButton*>(current());
    if (!button || button->is_disabled() || !button->is_visible_in_tree())
        return false;
    button->press();
    return true;
}

bool NavigationList::handle_input(InputEvent& e, const InputMap& map, const Actions& actions) {
    if (e.handled)
        return false;
    // A repeat of confirm matches no branch, so a held key presses once and its repeats stay
    // unhandled.
    if (any_action(e, map, actions.back))
        move(-1);
    else if (any_action(e, map, actions.on))
        move(+1);
    else if (is_action(e, map, actions.confirm) && !e.echo)
        confirm();
    else
        return false;
    // Marked even when nothing could move or be pressed.
    e.handled = true;
    return true;
}

} // namespace kw
