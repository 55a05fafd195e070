/*
 * Lays out a notice as one column of title, message and OK button in a centred panel. The
 * constructor moves each widget into the column and keeps plain pointers to the two it needs
 * later, so those pointers are good only while the column holds the widgets. After that,
 * show_message swaps the text on the same widgets for each new notice. The panel does not hide
 * itself on OK; whoever listens to `dismissed` has to do that.
 */
#include "game/lobby/alert_panel.h"

#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/rich_label.h"
#include "engine/ui/theme.h"
#include "game/lobby/lobby_popups.h"

namespace kw {

namespace {

constexpr Vec2 ALERT_SIZE{420, 0}; // the height follows the message
constexpr double MESSAGE_MIN_HEIGHT = 48;

} // namespace

AlertPanel::AlertPanel() : Panel("AlertPanel", popup_style()) {
    const Theme& theme = Theme::get();
    set_preset(LayoutPreset::Center, ALERT_SIZE);
    auto column = std::make_unique<VBox>("AlertColumn");
    column->set_preset(LayoutPreset::FullRect);
    column->set_separation(theme.spacing_large);

    auto title = std::make_unique<Label>("Notice", "AlertTitle");
    title->set_font(theme.font_black());
    title->set_font_size(theme.size_title);
    column->add_child(std::move(title));

    // Relay errors and reasons can be long: the text wraps, and the alert grows with it.
    auto message = std::make_unique<RichLabel>("AlertMessage");
    message->set_base_font(theme.font_medium());
    message->set_base_size(theme.size_body);
    message->set_base_color(theme.text);
    message->set_size_flags(SIZE_EXPAND_FILL, SIZE_EXPAND_FILL);
    message->set_custom_minimum_size({0, MESSAGE_MIN_HEIGHT});
    _message = column->add_child(std::move(message));

    auto ok = std::make_unique<Button>("OK", "OkButton");
    ok->set_primary(true);
    ok->set_size_flags(SIZE_SHRINK_END, SIZE_FILL);
    ok->set_custom_minimum_size({120, 0});
    _ok = column->add_child(std::move(ok));
    _ok_pressed = _ok->pressed.connect([this] { dismissed.emit(); });
    add_child(std::move(column));
}

AlertPanel::~AlertPanel() = default;

void AlertPanel::show_message(std::string text) {
    _text = std::move(text);
    // The label is emptied first so that a second notice replaces the first instead of following
    // it; _text keeps the plain string for message().
    _message->clear();
    _message->add_text(_text);
}

const std::string& AlertPanel::message() const {
    return _text;
}

} // namespace kw
