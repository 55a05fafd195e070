#pragma once

// The screen that tells a windowed player why the run cannot go on (the relay cannot be
// reached, it refused the room, the link was lost) before any lobby exists to say it. It
// shows the reason for FAILURE_NOTICE_SECONDS, or until a key, button or click, then ends
// the program with the given exit status.

#include "engine/core/node.h"

#include <memory>
#include <string>

namespace kw {

class Font;

inline constexpr double FAILURE_NOTICE_SECONDS = 8.0;

class FailureNotice final : public Node {
  public:
    FailureNotice(std::string reason, int exit_code);
    ~FailureNotice() override;

    void ready() override;
    void update(double dt) override;
    void draw(Canvas& canvas) override;
    void input(InputEvent& e) override;

    const std::string& reason() const { return _reason; }
    int exit_code() const { return _exit_code; }

  private:
    void _quit();

    std::string _reason;
    int _exit_code;
    double _shown = 0.0; // seconds
    bool _quitting = false;
    std::shared_ptr<Font> _title_font;
    std::shared_ptr<Font> _text_font;
};

} // namespace kw
