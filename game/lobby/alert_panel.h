#pragma once

// AlertPanel: the lobby's message popup, a text and an OK button. Pressing OK tells
// `dismissed`; closing the popup in another way (the backdrop, a close button, the close
// action) does not.

#include "engine/ui/panel.h"

#include <string>

namespace kw {

class Button;
class RichLabel;

class AlertPanel final : public Panel {
  public:
    AlertPanel();
    ~AlertPanel() override;

    void show_message(std::string text);
    const std::string& message() const;

    Button* ok_button() const { return _ok; }

    Signal<> dismissed;

  private:
    std::string _text;
    RichLabel* _message = nullptr;
    Button* _ok = nullptr;
    Connection _ok_pressed;
};

} // namespace kw
