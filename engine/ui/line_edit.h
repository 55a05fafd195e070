#pragma once

// LineEdit: a single-line text field. UTF-8 text with a caret; typing inserts at the caret;
// Backspace, Delete, Left, Right, Home and End edit and move; Ctrl+V pastes the clipboard's
// text; Enter submits. The platform's text input (the on-screen keyboard, IME) runs while the
// field has the focus. While focused it takes every key that types or edits, so shortcuts
// bound to letters do not fire while the player writes.

#include "engine/ui/control.h"

#include <memory>

namespace kw {

class Font;

class LineEdit : public Control {
  public:
    explicit LineEdit(std::string name = {});

    const std::string& text() const { return _text; }
    // Replaces the text (cleaned to one line, cut to the maximum length) with the caret after its
    // last character; emits nothing.
    void set_text(std::string_view t);
    void clear() { set_text({}); }
    // Caret position in characters from the start.
    size_t caret() const;
    void set_caret(size_t chars);

    void set_placeholder(std::string p) { _placeholder = std::move(p); }
    const std::string& placeholder() const { return _placeholder; }
    void set_placeholder_color(Color c) { _placeholder_color = c; }
    Color placeholder_color() const { return _placeholder_color; }
    void set_font_color(Color c) { _font_color = c; }
    Color font_color() const { return _font_color; }
    void set_font(std::shared_ptr<Font> f);
    void set_font_size(int s) { _size = s; }
    // Characters; 0: no limit. Typing and pasting beyond it are cut.
    void set_max_length(size_t chars);
    size_t max_length() const { return _max_length; }
    // Shows a bullet per character (passwords).
    void set_secret(bool s) { _secret = s; }
    void set_editable(bool e) { _editable = e; }
    bool is_editable() const { return _editable; }

    // Inserts at the caret as typing would (cleaned, cut to the maximum length).
    void insert_text(std::string_view t);
    // Emits text_submitted with the current text, as Enter does.
    void submit();

    Signal<const std::string&> text_changed;
    Signal<const std::string&> text_submitted;

    void update(double dt) override;
    void draw(Canvas& canvas) override;

  protected:
    Vec2 content_minimum_size() const override;
    void gui_input(InputEvent& e) override;
    void focus_changed(bool focused) override;

  private:
    bool _handle_key(const InputEvent& e);
    void _erase(size_t from, size_t to);
    void _changed();
    std::string _shown_text() const;
    // Byte offset in the shown text that matches the caret.
    size_t _shown_caret() const;
    void _place_caret_at(double screen_x);

    std::string _text;
    size_t _caret = 0; // byte offset, always on a character boundary
    std::string _placeholder;
    Color _placeholder_color;
    Color _font_color;
    std::shared_ptr<Font> _font;
    int _size;
    size_t _max_length = 0;
    bool _secret = false;
    bool _editable = true;
    double _blink = 0.0;    // seconds into the caret's blink cycle
    double _scroll_x = 0.0; // pixels of text scrolled out on the left
};

} // namespace kw
