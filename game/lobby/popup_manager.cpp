/*
 * Adds the lobby's popup rules to the modal layer: the player's requests pass straight through,
 * while an alert waits in one slot until it can be shown. _show_waiting_alert() takes one step per
 * call and counts on the opened and closed signals to bring it back for the next. Those are
 * connected in ready(), so an alert that has to wait depends on ready() having run.
 */
#include "game/lobby/popup_manager.h"

#include "engine/ui/base_button.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/panel.h"
#include "engine/ui/theme.h"
#include "game/lobby/alert_panel.h"

namespace kw {

PopupManager::PopupManager() : ModalLayer("PopupManager", "[PopupManager] Popup not found: ") {
    auto backdrop = std::make_unique<ColorRect>(std::string(BACKDROP_NAME),
                                                Theme::get().backdrop.with_alpha(0.0f));
    backdrop->set_preset(LayoutPreset::FullRect);
    add_child(std::move(backdrop));
}

PopupManager::~PopupManager() = default;

void PopupManager::ready() {
    ModalLayer::ready();
    _connections += opened.connect([this](const std::string& name) { _on_opened(name); });
    _connections += closed.connect([this] { _show_waiting_alert(); });
}

void PopupManager::show_popup(std::string_view popup_name) {
    open(popup_name, Requester::Player);
}

void PopupManager::hide_popup() {
    close(Requester::Player);
}

void PopupManager::show_alert(std::string text) {
    _waiting_alert = std::move(text);
    _show_waiting_alert();
}

// One step towards the waiting alert: nothing while an animation runs (its end comes back
// here), the open popup closed first, else the alert opened with the latest text.
void PopupManager::_show_waiting_alert() {
    if (!_waiting_alert || is_transitioning())
        return;
    // Closing another popup is a step of its own: the closed signal leads back here and the alert
    // opens then. An alert already open skips this and just gets the new text.
    if (is_popup_open() && get_current_popup() != ALERT_PANEL) {
        close(Requester::Owner);
        return;
    }
    AlertPanel* alert = _alert();
    if (!alert) {
        // The slot is emptied before open(), or each later signal would try the missing popup
        // again.
        _waiting_alert.reset();
        open(ALERT_PANEL, Requester::Owner); // logs the missing popup
        return;
    }
    alert->show_message(std::move(*_waiting_alert));
    // Moving the string out leaves the optional engaged, so without the reset has_waiting_alert()
    // would stay true.
    _waiting_alert.reset();
    open(ALERT_PANEL, Requester::Owner);
}

void PopupManager::_on_opened(const std::string& popup_name) {
    // A waiting alert goes before focus, since the popup that has just opened is about to be
    // closed for it.
    if (_waiting_alert) {
        _show_waiting_alert();
        return;
    }
    if (Control* popup = window(popup_name))
        if (Control* first = first_focusable_control(*popup))
            first->grab_focus();
}

AlertPanel* PopupManager::_alert() const {
    return dynamic_cast<AlertPanel*>(window(ALERT_PANEL));
}

Control* first_focusable_control(Node& root) {
    for (const auto& child : root.children()) {
        auto* control = dynamic_cast<Control*>(child.get());
        // A hidden control is skipped with its whole subtree, so a visible button inside it is not
        // found.
        if (!control || !control->is_visible())
            continue;
        // A disabled button is not returned, but the search still goes on into its children.
        if (auto* button = dynamic_cast<BaseButton*>(control); button && !button->is_disabled())
            return control;
        if (dynamic_cast<LineEdit*>(control))
            return control;
        if (Control* inner = first_focusable_control(*control))
            return inner;
    }
    return nullptr;
}

} // namespace kw
