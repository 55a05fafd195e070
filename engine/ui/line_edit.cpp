/*
 * Edits one line of UTF-8 text through a caret held as a byte offset, while callers count in
 * characters. Text events insert, key events move, erase, paste or submit, and a press puts the
 * caret at the nearest character boundary. User edits funnel through insertion or erasure, which
 * fix the caret before announcing the change, so handlers see a consistent field. Drawing maps the
 * caret into the shown text, which may be masked, and updates the scroll offset that the next
 * press relies on.
 */
#include "engine/ui/line_edit.h"

#include "engine/core/platform.h"
#include "engine/core/scene_tree.h"
#include "engine/core/utf8.h"
#include "engine/media/font.h"
#include "engine/ui/text_box.h"
#include "engine/ui/theme.h"

#include <algorithm>
#include <cmath>

namespace kw {

namespace {

// Keys that stay with the rest of the program while a field has the focus: window and focus
// navigation, function keys and modifiers on their own.
bool passes_through(Key k) {
    switch (k) {
    case Key::Escape:
    case Key::Tab:
    case Key::Up:
    case Key::Down:
    case Key::PageUp:
    case Key::PageDown:
    case Key::LeftShift:
    case Key::RightShift:
    case Key::LeftCtrl:
    case Key::RightCtrl:
    case Key::LeftAlt:
    case Key::RightAlt:
    case Key::Unknown:
        return true;
    default:
        return k >= Key::F1 && k <= Key::F12;
    }
}

} // namespace

LineEdit::LineEdit(std::string name)
    : Control(std::move(name)), _placeholder_color(Theme::get().placeholder),
      _font_color(Theme::get().text), _font(Theme::get().font_medium()),
      _size(Theme::get().size_body) {
    set_focus_mode(FocusMode::All);
}

void LineEdit::set_text(std::string_view t) {
    _text = utf8::sanitize_line(t);
    // The limit counts characters, so it is turned into a byte offset first; cutting at a raw byte
    // count could split a multi-byte character.
    if (_max_length > 0)
        _text.resize(utf8::offset_of(_text, _max_length));
    _caret = _text.size();
    _blink = 0.0;
}

size_t LineEdit::caret() const {
    return utf8::length(std::string_view(_text).substr(0, _caret));
}

void LineEdit::set_caret(size_t chars) {
    _caret = utf8::offset_of(_text, chars);
    _blink = 0.0;
}

void LineEdit::set_font(std::shared_ptr<Font> f) {
    _font = f ? std::move(f) : Theme::get().font_medium();
}

// Unlike set_text, shortening here emits text_changed. A caret beyond the cut moves to the new
// end; one before it stays put.
void LineEdit::set_max_length(size_t chars) {
    _max_length = chars;
    if (chars > 0 && utf8::length(_text) > chars) {
        _text.resize(utf8::offset_of(_text, chars));
        _caret = std::min(_caret, _text.size());
        _changed();
    }
}

void LineEdit::insert_text(std::string_view t) {
    std::string clean = utf8::sanitize_line(t);
    if (_max_length > 0) {
        const size_t have = utf8::length(_text);
        // The comparison keeps the unsigned subtraction from wrapping. With a limit of 10 and 8
        // characters present, room is 2, so pasting "hello" inserts "he".
        const size_t room = have >= _max_length ? 0 : _max_length - have;
        clean.resize(utf8::offset_of(clean, room));
    }
    // Input that is empty after cleaning or cutting leaves the text alone and emits nothing.
    if (clean.empty())
        return;
    _text.insert(_caret, clean);
    _caret += clean.size();
    _changed();
}

void LineEdit::submit() {
    const std::string copy = _text; // a handler may clear the field
    text_submitted.emit(copy);
}

// Takes a byte range whose ends must be character boundaries. An empty range, such as Backspace at
// the start or Delete at the end, emits nothing.
void LineEdit::_erase(size_t from, size_t to) {
    if (from >= to)
        return;
    _text.erase(from, to - from);
    _caret = from;
    _changed();
}

void LineEdit::_changed() {
    _blink = 0.0;
    // Handlers get a copy, so one that calls set_text does not alter the string that is still
    // being passed around.
    const std::string copy = _text;
    text_changed.emit(copy);
}

void LineEdit::gui_input(InputEvent& e) {
    switch (e.type) {
    case InputType::Text:
        // Characters arrive here as text events, separately from the key events for the same
        // strokes.
        if (has_focus() && _editable)
            insert_text(e.text);
        e.handled = has_focus();
        break;
    case InputType::Key:
        if (has_focus() && !passes_through(e.key)) {
            if (e.pressed)
                _handle_key(e);
            // Set even for releases and for keys _handle_key does nothing with, so a typed letter
            // does not also reach a shortcut.
            e.handled = true;
        }
        break;
    case InputType::MouseButton:
        if (e.pressed && e.mouse_button == MouseButton::Left)
            _place_caret_at(e.position.x);
        e.handled = true;
        break;
    case InputType::TouchPress:
        _place_caret_at(e.position.x);
        e.handled = true;
        break;
    default:
        break;
    }
}

bool LineEdit::_handle_key(const InputEvent& e) {
    const bool ctrl = (e.modifiers & MOD_CTRL) != 0;
    switch (e.key) {
    case Key::Left:
        _caret = utf8::prev_boundary(_text, _caret);
        break;
    case Key::Right:
        _caret = utf8::next_boundary(_text, _caret);
        break;
    case Key::Home:
        _caret = 0;
        break;
    case Key::End:
        _caret = _text.size();
        break;
    case Key::Backspace:
        if (_editable)
            _erase(utf8::prev_boundary(_text, _caret), _caret);
        break;
    case Key::Delete:
        if (_editable)
            _erase(_caret, utf8::next_boundary(_text, _caret));
        break;
    case Key::Enter:
    case Key::KeypadEnter:
        // Holding Enter down repeats the key event; ignoring echoes submits once per press.
        if (!e.echo)
            submit();
        break;
    case Key::V:
        if (ctrl && _editable && tree())
            insert_text(tree()->platform().clipboard_text());
        break;
    default:
        return false;
    }
    // Restarting the blink makes the caret visible right after a key, so it can be followed while
    // it moves.
    _blink = 0.0;
    return true;
}

void LineEdit::focus_changed(bool focused) {
    _blink = 0.0;
    // Focus can change while the field is outside a tree, where there is no platform to reach.
    if (!tree())
        return;
    if (focused)
        tree()->platform().start_text_input();
    else
        tree()->platform().stop_text_input();
}

void LineEdit::update(double dt) {
    _blink += dt;
}

std::string LineEdit::_shown_text() const {
    return _secret ? utf8::masked(_text, Theme::get().secret_mask) : _text;
}

size_t LineEdit::_shown_caret() const {
    if (!_secret)
        return _caret;
    // Each character is shown as one mask, so the offset is characters times the mask's bytes:
    // with a 3-byte mask, a caret after 4 characters sits at byte 12.
    return caret() * Theme::get().secret_mask.size();
}

void LineEdit::_place_caret_at(double screen_x) {
    // Positions inside are UI space; undo the scale of the control's ancestors first.
    const double x = screen_transform().inverse_apply({screen_x, 0}).x;
    const Rect inner = Theme::get().field_style().content_margin.shrink(rect());
    // Adding the scroll offset turns a place in the visible box into a distance from the start of
    // the text.
    const double target = x - inner.x + _scroll_x;
    const std::string shown = _shown_text();
    size_t best_shown = 0;
    double best_dist = std::abs(target);
    // Measures each prefix up to a character boundary, starting from the empty one, and keeps the
    // closest. Measuring whole prefixes matches how draw finds the caret. On a tie the earlier
    // boundary wins.
    for (size_t pos = 0; pos < shown.size();) {
        pos = utf8::next_boundary(shown, pos);
        const double d =
            std::abs(_font->string_width(std::string_view(shown).substr(0, pos), _size) - target);
        if (d < best_dist) {
            best_dist = d;
            best_shown = pos;
        }
    }
    // The result goes back as a character count because byte offsets in masked text do not match
    // those in _text.
    set_caret(utf8::length(std::string_view(shown).substr(0, best_shown)));
}

Vec2 LineEdit::content_minimum_size() const {
    const Margins m = Theme::get().field_style().content_margin;
    return {m.horizontal() + 40.0, _font->line_height(_size) + m.vertical()};
}

void LineEdit::draw(Canvas& canvas) {
    const Theme& th = Theme::get();
    StyleBox box = th.field_style();
    if (has_focus())
        box.border_color = th.accent;
    else if (is_hovered())
        box.border_color = th.field_edge.with_alpha(0.22f);
    box.draw(canvas, rect());

    const Rect inner = box.content_margin.shrink(rect());
    const double baseline = text_baseline(*_font, _size, inner, VAlign::Center);
    // The clip is passed through the canvas transform, unlike the drawing calls, which take the
    // field's own coordinates.
    const Rect clip = canvas.transform().apply(inner.grown(1.0));
    canvas.push_clip(clip);
    if (_text.empty()) {
        if (!_placeholder.empty())
            canvas.draw_text(*_font, _size, {inner.x, baseline}, _placeholder, _placeholder_color);
        _scroll_x = 0.0;
    } else {
        const std::string shown = _shown_text();
        const double caret_x =
            _font->string_width(std::string_view(shown).substr(0, _shown_caret()), _size);
        // Keep the caret in view; scroll back as text is removed.
        const double total = _font->string_width(shown, _size);
        // The 2 pixels leave room for the caret's width. In a box 100 wide with the caret at the
        // end of 150 pixels of text, the scroll becomes 52. If deleting shortens the text to 120,
        // the next line pulls it back to 22, so no empty space opens on the right.
        _scroll_x = std::min(std::max(_scroll_x, caret_x - inner.w + 2.0), caret_x);
        _scroll_x = std::max(0.0, std::min(_scroll_x, total - inner.w + 2.0));
        canvas.draw_text(*_font, _size, {inner.x - _scroll_x, baseline}, shown, _font_color);
    }
    canvas.pop_clip();

    // One cycle is twice caret_blink, lit in the first half; a _blink of 0 therefore starts with
    // the caret showing.
    const bool caret_on = std::fmod(_blink, th.caret_blink * 2.0) < th.caret_blink;
    if (has_focus() && _editable && caret_on) {
        const std::string shown = _shown_text();
        // Uses the scroll offset settled above, so the caret stays aligned with the text just
        // drawn. Rounding puts its left edge on a whole coordinate.
        const double x = std::round(
            inner.x - _scroll_x +
            _font->string_width(std::string_view(shown).substr(0, _shown_caret()), _size));
        const double top = baseline - _font->ascent(_size);
        canvas.fill_rect({x, top, 2.0, _font->ascent(_size) + _font->descent(_size)}, th.accent,
                         false);
    }
}

} // namespace kw
