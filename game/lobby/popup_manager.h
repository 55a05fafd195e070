#pragma once

// PopupManager: the lobby's layer of popups over a dimmed backdrop ("Background"), at most
// one shown at a time, animated in and out: the toolkit's modal layer under the lobby's
// names. When an opening ends, the popup's first focusable control (depth first, in layout
// order: a button that is not disabled, or a text field) takes the keyboard focus.
//
// Alerts: show_alert() puts a text into the "AlertPanel" popup and shows it in place of
// whatever popup is open, which closes first with its own animation. The latest requested
// alert is kept in one slot and shown as soon as a running animation ends, so an alert is
// neither delayed by another popup's opening nor lost in the alert's own closing; a newer
// alert replaces an older one that has not been shown yet. An alert asked for while the alert
// is open changes its text at once and plays its opening again.

#include "engine/ui/modal_layer.h"

#include <optional>
#include <string>
#include <string_view>

namespace kw {

class AlertPanel;

class PopupManager final : public ModalLayer {
  public:
    static constexpr std::string_view ALERT_PANEL = "AlertPanel";

    PopupManager();
    ~PopupManager() override;

    // The player's requests: dropped while an animation runs.
    void show_popup(std::string_view popup_name);
    void hide_popup();
    bool is_popup_open() const { return is_visible() && !current_window().empty(); }
    const std::string& get_current_popup() const { return current_window(); }

    void show_alert(std::string text);
    // An alert waits for a running animation to end.
    bool has_waiting_alert() const { return _waiting_alert.has_value(); }

    // A closing animation has finished.
    Signal<>& popup_closed = closed;

    void ready() override;

  private:
    void _show_waiting_alert();
    void _on_opened(const std::string& popup_name);
    AlertPanel* _alert() const;

    std::optional<std::string> _waiting_alert;
    ConnectionBag _connections;
};

// The first control of `root`'s subtree, depth first in child order, that is a visible
// button that is not disabled or a visible text field; nullptr when there is none.
Control* first_focusable_control(Node& root);

} // namespace kw
