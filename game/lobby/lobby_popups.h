#pragma once

// The lobby's popups besides the alert, built as controls for the popup manager: the profile
// ("MyPlayerPanel"), room creation ("CreateRoomPanel") and the password of a locked room
// ("PasswordPanel"). Each is a centred glass panel with a title, its fields, its main button
// and a "CloseButton" last, so that its first field takes the focus when it opens. The
// builders hand back the panel and fill in pointers to the controls the lobby works with.

#include "engine/ui/style_box.h"

#include <memory>

namespace kw {

class Button;
class LineEdit;
class Panel;

// The look of every lobby popup, the alert's too.
StyleBox popup_style();

struct ProfilePopup {
    LineEdit* nickname = nullptr;
    LineEdit* label = nullptr;
    Button* continue_button = nullptr;
};
std::unique_ptr<Panel> make_profile_popup(ProfilePopup& out);

struct CreateRoomPopup {
    LineEdit* room_name = nullptr;
    LineEdit* password = nullptr;
    Button* create_button = nullptr;
};
std::unique_ptr<Panel> make_create_room_popup(CreateRoomPopup& out);

struct PasswordPopup {
    LineEdit* password = nullptr;
    Button* enter_button = nullptr;
};
std::unique_ptr<Panel> make_password_popup(PasswordPopup& out);

} // namespace kw
