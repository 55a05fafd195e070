/*
 * Draws up to two lines of white text, each centred across the view: the given reason, then the
 * fixed hint. The font is fetched in ready(), and without it draw() shows nothing.
 */
#include "game/lobby/lobby_placeholder.h"

#include "engine/media/font.h"
#include "engine/render/canvas.h"

namespace kw {

namespace {

constexpr int TEXT_SIZE = 24;
constexpr double LINE_GAP = 1.5; // line heights between the two lines

} // namespace

LobbyPlaceholder::LobbyPlaceholder(std::string reason)
    : Node("LobbyPlaceholder"), _reason(std::move(reason)) {}

LobbyPlaceholder::~LobbyPlaceholder() = default;

void LobbyPlaceholder::ready() {
    _font = Font::default_font();
}

void LobbyPlaceholder::draw(Canvas& canvas) {
    if (!_font)
        return;
    const Vec2 view = canvas.viewport_size();
    const double line = _font->line_height(TEXT_SIZE);
    double y = view.y * 0.5 - line * 0.5;
    for (const std::string_view text : {std::string_view(_reason), std::string_view(HINT)}) {
        if (!text.empty()) {
            const double x = (view.x - _font->string_width(text, TEXT_SIZE)) * 0.5;
            canvas.draw_text(*_font, TEXT_SIZE, {x, y}, text, Color::white());
        }
        // The step down is taken even for an empty reason, so the hint keeps its place either way.
        y += line * LINE_GAP;
    }
}

} // namespace kw
