#pragma once

// Where the arena returns to until the lobby exists: the reason of the return and one line
// saying how to play meanwhile.

#include "engine/core/node.h"

#include <memory>
#include <string>

namespace kw {

class Font;

class LobbyPlaceholder final : public Node {
  public:
    static constexpr const char* HINT = "Start with --host or --join KEY to play.";

    explicit LobbyPlaceholder(std::string reason);
    ~LobbyPlaceholder() override;

    void ready() override;
    void draw(Canvas& canvas) override;

    const std::string& reason() const { return _reason; }

  private:
    std::string _reason;
    std::shared_ptr<Font> _font;
};

} // namespace kw
