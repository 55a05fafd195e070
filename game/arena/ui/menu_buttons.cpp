/*
 * Lays out three image buttons in a row at the top right and turns pointer input on them into
 * signals. Each button is a slot whose `pressed` flag links the events: a press sets it, and a
 * release emits the slot's signal only if it is still set. `update` compares the window size each
 * frame and recomputes the layout when it has changed. The unread badge hangs on the first slot
 * and is switched from outside.
 */
#include "game/arena/ui/menu_buttons.h"

#include "engine/core/platform.h"
#include "engine/core/scene_tree.h"
#include "engine/ui/texture_rect.h"
#include "game/arena/ui/ui_icons.h"
#include "game/arena/ui/window_frame.h"

#include <algorithm>
#include <cmath>

namespace kw {

namespace {

// Other mouse buttons match neither this test nor `is_release`, so their events pass on unhandled.
bool is_press(const InputEvent& e) {
    return (e.type == InputType::MouseButton && e.pressed && e.mouse_button == MouseButton::Left) ||
           e.type == InputType::TouchPress;
}

bool is_release(const InputEvent& e) {
    return (e.type == InputType::MouseButton && !e.pressed &&
            e.mouse_button == MouseButton::Left) ||
           e.type == InputType::TouchRelease;
}

} // namespace

MenuButtons::MenuButtons(const UiIcons& icons) : HBox(NAME) {
    set_mouse_filter(MouseFilter::Ignore);
    // The order of these calls is the order on screen, and it also fixes the slot indices: the
    // badge below is attached to `_slots[0]`, which has to be the chat button.
    _add_button("ChatButton", icons.chat, chat_requested);
    _add_button("TeamButton", icons.team, teams_requested);
    _add_button("MenuButton", icons.menu, menu_requested);

    _badge = _slots[0].outer->emplace_child<TextureRect>("UnreadBadge", icons.badge);
    _badge->set_mouse_filter(MouseFilter::Ignore);
    _badge->set_stretch_mode(StretchMode::KeepAspectCentered);
    _badge->set_expand(true);
    _badge->set_visible(false);
    // Gives the buttons a size before the first `update`, which can read the real window size only
    // inside a tree.
    _fit_to_window(UI_REFERENCE_WINDOW);
}

void MenuButtons::_add_button(const char* name, std::shared_ptr<Texture> icon,
                              Signal<>& notification) {
    // The handlers below capture this reference. It stays valid because `_slots` is a fixed array
    // whose elements do not move; a growing vector would break it. A fourth button needs a larger
    // array.
    Slot& slot = _slots[_slot_count++];
    slot.outer = emplace_child<Control>(name);
    slot.outer->set_mouse_filter(MouseFilter::Ignore);
    slot.image = slot.outer->emplace_child<TextureRect>("Icon", std::move(icon));
    slot.image->set_mouse_filter(MouseFilter::Stop);
    slot.image->set_stretch_mode(StretchMode::KeepAspectCentered);
    slot.image->set_expand(true);
    slot.image->set_preset(LayoutPreset::FullRect);
    slot.notification = &notification;
    _connections += slot.image->gui_input_received.connect(
        [this, &slot](InputEvent& e) { _on_image_input(slot, e); });
    _connections += slot.image->mouse_exited.connect([this, &slot] { _let_go(slot); });
}

void MenuButtons::_on_image_input(Slot& slot, InputEvent& e) {
    if (is_press(e)) {
        slot.pressed = true;
        slot.image->set_tint(PRESSED_TINT);
        e.handled = true;
    } else if (is_release(e)) {
        // A release is consumed even when the button is not held, for example when the press began
        // elsewhere and slid onto the image; it then emits nothing.
        e.handled = true;
        if (!slot.pressed)
            return;
        // The flag and the tint are reset before the signal, so the listeners already find the
        // button released.
        _let_go(slot);
        slot.notification->emit();
    }
}

// Shared by the release and by the pointer leaving the image; without a held press it does
// nothing.
void MenuButtons::_let_go(Slot& slot) {
    if (!slot.pressed)
        return;
    slot.pressed = false;
    slot.image->set_tint(Color::white());
}

void MenuButtons::set_badge_visible(bool visible) {
    _badge->set_visible(visible);
}

bool MenuButtons::is_badge_visible() const {
    return _badge->is_visible();
}

TextureRect* MenuButtons::image_of(std::string_view button_name) const {
    for (size_t i = 0; i < _slot_count; ++i)
        if (_slots[i].outer->name() == button_name)
            return _slots[i].image;
    return nullptr;
}

bool MenuButtons::is_held(std::string_view button_name) const {
    for (size_t i = 0; i < _slot_count; ++i)
        if (_slots[i].outer->name() == button_name)
            return _slots[i].pressed;
    return false;
}

void MenuButtons::update(double /*dt*/) {
    if (tree())
        _fit_to_window(tree()->platform().window_size());
}

void MenuButtons::_fit_to_window(Vec2 window) {
    // Runs every frame through `update`, so an unchanged window costs one comparison.
    if (window == _fitted_window)
        return;
    _fitted_window = window;
    const double scale = window_ui_scale(window, {});
    // With scale 1 the size is 56, the gap 11, the badge 20 and the row 3 * 56 + 2 * 11 = 190
    // wide. With scale 0.5 the size would be 28 and is raised to 44. Rounding keeps the edges on
    // whole pixels.
    const double size = std::round(std::max(MIN_BUTTON_SIZE, BUTTON_SIZE * scale));
    const double gap = std::round(size * 0.2);
    set_separation(gap);
    for (size_t i = 0; i < _slot_count; ++i)
        _slots[i].outer->set_custom_minimum_size({size, size});
    // The badge sits on the chat button's top right corner, partly outside it.
    const double badge = std::round(size * 0.36);
    _badge->set_anchors(1, 0, 1, 0);
    // Offsets from the top right corner: a badge of 20 reaches from 16 left of it to 4 right of
    // it, and from 4 above to 16 below.
    _badge->set_offsets(-badge * 0.8, -badge * 0.2, badge * 0.2, badge * 0.8);
    const double margin = std::round(MARGIN * scale);
    const double width = size * 3 + gap * 2;
    // Anchored to the parent's top right corner, hence the negative horizontal offsets: with scale
    // 1 the row spans -204 to -14, and 14 to 70 from the top.
    set_anchors(1, 0, 1, 0);
    set_offsets(-margin - width, margin, -margin, margin + size);
}

} // namespace kw
