/*
 * Builds the three popups from shared helpers: popup() sets up the panel's column and title,
 * field() appends a caption with its text field, and buttons() ends the column with the main and
 * close buttons. Each builder returns the panel, which owns the controls, and writes plain
 * pointers into `out`; these must not be used after the panel is gone. No button is connected to
 * an action here, so that is left to the caller.
 */
#include "game/lobby/lobby_popups.h"

#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/line_edit.h"
#include "engine/ui/panel.h"
#include "engine/ui/theme.h"
#include "game/lobby/lobby_rules.h"

#include <string>

namespace kw {

namespace {

constexpr double POPUP_WIDTH = 440;
constexpr double FIELD_HEIGHT = 38;
constexpr double BUTTON_WIDTH = 130;

// A centred popup with its title; returns the column its controls go into.
VBox& popup(Panel& panel, const std::string& title_text) {
    const Theme& theme = Theme::get();
    panel.set_preset(LayoutPreset::Center, {POPUP_WIDTH, 0});
    auto* column = panel.emplace_child<VBox>("Column");
    column->set_preset(LayoutPreset::FullRect);
    column->set_separation(theme.spacing + 2);
    auto* title = column->emplace_child<Label>(title_text, "Title");
    title->set_font(theme.font_black());
    title->set_font_size(theme.size_title);
    return *column;
}

// The caption's node name is the field's name plus "Caption", as in "NicknameFieldCaption", so the
// plain name stays with the text field. The caption is a label, which the popup manager's focus
// search passes over, landing on the field below it.
LineEdit* field(VBox& column, const std::string& caption_text, const std::string& name,
                const std::string& placeholder) {
    const Theme& theme = Theme::get();
    auto* caption = column.emplace_child<Label>(caption_text, name + "Caption");
    caption->set_font(theme.font_medium());
    caption->set_font_size(theme.size_small);
    caption->set_color(theme.text_dim);
    auto* edit = column.emplace_child<LineEdit>(name);
    edit->set_placeholder(placeholder);
    edit->set_custom_minimum_size({0, FIELD_HEIGHT});
    return edit;
}

// The row of buttons at the bottom: the main one, then the close button.
Button* buttons(VBox& column, const std::string& main_text, const std::string& main_name) {
    auto* row = column.emplace_child<HBox>("Buttons");
    row->set_separation(Theme::get().spacing);
    row->set_alignment(BoxAlign::End);
    auto* main = row->emplace_child<Button>(main_text, main_name);
    main->set_primary(true);
    main->set_custom_minimum_size({BUTTON_WIDTH, 0});
    auto* close = row->emplace_child<Button>("Cancel", "CloseButton");
    close->set_custom_minimum_size({BUTTON_WIDTH, 0});
    return main;
}

} // namespace

// The glass of the in-match windows, made opaque: the rows behind must not show through.
StyleBox popup_style() {
    const Theme& theme = Theme::get();
    return theme.window_style().with_bg(theme.window_bg.with_alpha(1.0f));
}

std::unique_ptr<Panel> make_profile_popup(ProfilePopup& out) {
    auto panel = std::make_unique<Panel>("MyPlayerPanel", popup_style());
    VBox& column = popup(*panel, "Your player");
    out.nickname = field(column, "NICKNAME", "NicknameField", "Nickname");
    // The same constant bounds the cut in read_profile_fields, so a change in lobby_rules.h moves
    // the field and the stored length together.
    out.nickname->set_max_length(NICKNAME_MAX_CHARS);
    // The "10" goes in as a placeholder, not as text: a field left alone counts as an empty label,
    // which read_profile_fields accepts.
    out.label = field(column, "LABEL (on your shirt, up to 2 characters)", "LabelField", "10");
    out.label->set_max_length(LABEL_MAX_CHARS);
    out.continue_button = buttons(column, "Continue", "ContinueButton");
    return panel;
}

std::unique_ptr<Panel> make_create_room_popup(CreateRoomPopup& out) {
    auto panel = std::make_unique<Panel>("CreateRoomPanel", popup_style());
    VBox& column = popup(*panel, "Create a room");
    // The name field is added before the password because child order decides which one gets the
    // focus on opening.
    out.room_name = field(column, "ROOM NAME", "RoomNameField", "Room name");
    out.password =
        field(column, "PASSWORD (empty: anyone may join)", "RoomPasswordField", "No password");
    out.password->set_secret(true);
    out.create_button = buttons(column, "Create", "CreateButton");
    return panel;
}

std::unique_ptr<Panel> make_password_popup(PasswordPopup& out) {
    auto panel = std::make_unique<Panel>("PasswordPanel", popup_style());
    VBox& column = popup(*panel, "This room has a password");
    out.password = field(column, "PASSWORD", "PasswordField", "Password");
    out.password->set_secret(true);
    out.enter_button = buttons(column, "Enter", "EnterButton");
    return panel;
}

} // namespace kw
