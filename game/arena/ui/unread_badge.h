#pragma once

// The marker that tells of chat lines the player has not seen: the chat window shows it for a
// line added while the window is hidden and hides it when the window is shown. The menu buttons
// carry it, on their chat button; without them the chat window works alone.

namespace kw {

class UnreadBadge {
  public:
    virtual ~UnreadBadge() = default;
    virtual void set_badge_visible(bool visible) = 0;
};

} // namespace kw
