/*
 * Draws a full-window message and asks the platform to quit once, after a fixed time or on the
 * first fresh press. The timer in update() and input() both end in _quit(), which guards against a
 * second request. The fonts are fetched in ready(), so that has to run before draw(), which lays
 * the text out anew each time from the current window size.
 */
#include "game/failure_notice.h"

#include "engine/core/input_event.h"
#include "engine/core/platform.h"
#include "engine/core/scene_tree.h"
#include "engine/media/font.h"
#include "engine/render/canvas.h"
#include "engine/ui/text_layout.h"
#include "engine/ui/theme.h"

#include <algorithm>

namespace kw {

namespace {

constexpr int TITLE_SIZE = 30;
constexpr int TEXT_SIZE = 20;
constexpr int HINT_SIZE = 14;
constexpr double MAX_TEXT_WIDTH = 720.0; // pixels
constexpr double MARGIN = 40.0;          // pixels

bool ends_the_notice(const InputEvent& e) {
    switch (e.type) {
    case InputType::Key:
        // Key repeats are left out, so a key still held from before does not dismiss the notice
        // unread.
        return e.pressed && !e.echo;
    case InputType::MouseButton:
    case InputType::PadButton:
        return e.pressed;
    case InputType::TouchPress:
        return true;
    default:
        return false;
    }
}

} // namespace

FailureNotice::FailureNotice(std::string reason, int exit_code)
    : Node("FailureNotice"), _reason(std::move(reason)), _exit_code(exit_code) {}

FailureNotice::~FailureNotice() = default;

void FailureNotice::ready() {
    _title_font = Theme::get().font_black();
    _text_font = Theme::get().font_medium();
}

void FailureNotice::update(double dt) {
    _shown += dt;
    if (_shown >= FAILURE_NOTICE_SECONDS)
        _quit();
}

void FailureNotice::input(InputEvent& e) {
    if (!ends_the_notice(e))
        return;
    e.handled = true;
    _quit();
}

void FailureNotice::_quit() {
    // Without a tree there is no platform to ask; _quitting stays false then, so a later call can
    // still quit.
    if (_quitting || !tree())
        return;
    _quitting = true;
    tree()->platform().request_quit(_exit_code);
}

void FailureNotice::draw(Canvas& canvas) {
    const Theme& th = Theme::get();
    const Vec2 view = canvas.viewport_size();
    canvas.reset_transform();
    canvas.fill_rect({0, 0, view.x, view.y}, th.window_bg.with_alpha(1.0f), false);

    // A window 600 wide gives 520, one 1280 wide gives the full 720; the floor of 1 keeps the
    // width positive in a tiny window.
    const double width = std::clamp(view.x - 2 * MARGIN, 1.0, MAX_TEXT_WIDTH);
    const Font& text_font = *_text_font;
    const std::vector<LaidLine> lines =
        wrap_spans({_reason}, width, [&text_font](size_t, std::string_view t) {
            return text_font.string_width(t, TEXT_SIZE);
        });
    const double line_h = text_font.line_height(TEXT_SIZE);
    const double title_h = _title_font->line_height(TITLE_SIZE);
    // Has to add up the same steps that y takes below, or the block sits off centre.
    const double block_h = title_h + th.spacing_large + line_h * double(lines.size()) +
                           th.spacing_large * 2 + text_font.line_height(HINT_SIZE);
    const double left = (view.x - width) / 2;
    // A block taller than the window starts at the margin, so the title stays in view.
    double y = std::max(MARGIN, (view.y - block_h) / 2);

    canvas.draw_text(*_title_font, TITLE_SIZE, {left, y + _title_font->ascent(TITLE_SIZE)},
                     "Kickwire cannot go on", th.danger);
    y += title_h + th.spacing_large;
    for (const LaidLine& line : lines) {
        std::string text;
        for (const LaidRun& run : line.runs)
            text += run.text;
        canvas.draw_text(text_font, TEXT_SIZE, {left, y + text_font.ascent(TEXT_SIZE)}, text,
                         th.text);
        y += line_h;
    }
    y += th.spacing_large * 2;
    canvas.draw_text(text_font, HINT_SIZE, {left, y + text_font.ascent(HINT_SIZE)},
                     "Press any key to close.", th.text_dim);
}

} // namespace kw
