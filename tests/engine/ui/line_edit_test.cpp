/*
 * Drives a single-line text field through typed text, editing keys, pasting, clicks and focus
 * changes, and checks its text, caret, signals and drawing. The shared constructor places the
 * field, records what its two text signals carry and gives it the focus, so a test can type at
 * once. Effects are read from the field itself, from the handled flag of the events sent, from the
 * fake platform's text input state and from what the last frame drew.
 */
#include "ui_fixture.h"

#include "engine/ui/line_edit.h"
#include "engine/ui/theme.h"

namespace kw::test {
namespace {

class LineEditTest : public UiFixture {
  protected:
    LineEditTest() {
        field = add<LineEdit>("ChatField");
        field->set_rect({10, 10, 300, 36});
        conns.add(
            field->text_changed.connect([this](const std::string& t) { changes.push_back(t); }));
        conns.add(
            field->text_submitted.connect([this](const std::string& t) { submits.push_back(t); }));
        frame();
        // Keys and text reach the field only while it owns the focus.
        field->grab_focus();
    }

    LineEdit* field = nullptr;
    std::vector<std::string> changes, submits;
    ConnectionBag conns;
};

TEST_F(LineEditTest, EditingKeysWorkOnWholeUtf8Characters) {
    // Each step: an action, then the expected text and caret (in characters).
    struct Step {
        std::function<void()> act;
        std::string text;
        size_t caret;
    };
    // Two and three bytes long but one character each, so a caret counted in bytes would fail the
    // steps below.
    const std::string e_acute = "\xC3\xA9", ball = "\xE2\x9A\xBD";
    // The steps share one field and run in order, each starting from the text and caret that the
    // one before left.
    const std::vector<Step> steps = {
        {[&] { type("caf" + e_acute); }, "caf" + e_acute, 4},
        {[&] { key(Key::Left); }, "caf" + e_acute, 3},
        {[&] { type(ball); }, "caf" + ball + e_acute, 4},
        {[&] { key(Key::Backspace); }, "caf" + e_acute, 3},
        {[&] { key(Key::Delete); }, "caf", 3},
        {[&] { key(Key::Delete); }, "caf", 3}, // nothing after the caret
        {[&] { key(Key::Home); }, "caf", 0},
        {[&] { key(Key::Backspace); }, "caf", 0}, // nothing before it
        {[&] { key(Key::Right); }, "caf", 1},
        {[&] { type(" "); }, "c af", 2},
        {[&] { key(Key::End); }, "c af", 4},
        {[&] { key(Key::Right); }, "c af", 4},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        steps[i].act();
        // The streamed index tells which step failed.
        EXPECT_EQ(field->text(), steps[i].text) << i;
        EXPECT_EQ(field->caret(), steps[i].caret) << i;
    }
    // text_changed for every edit and only for edits.
    EXPECT_EQ(changes, (std::vector<std::string>{"café", "caf⚽é", "café", "caf", "c af"}));
}

TEST_F(LineEditTest, EnterSubmitsPasteInsertsOneCleanLineAndTheMaximumLengthHolds) {
    type("hello");
    const InputEvent enter = key(Key::Enter);
    EXPECT_TRUE(enter.handled);
    EXPECT_EQ(submits, (std::vector<std::string>{"hello"}));
    EXPECT_EQ(field->text(), "hello"); // clearing is the listener's business

    field->clear();
    platform.clipboard = "multi\nline\x01 paste";
    key(Key::V, MOD_CTRL);
    // The newline turns into a space and the control character is dropped.
    EXPECT_EQ(field->text(), "multi line paste");
    key(Key::V); // without Ctrl it is a typed letter's key, and the letter comes as text
    EXPECT_EQ(field->text(), "multi line paste");

    field->set_text("");
    field->set_max_length(5);
    type("abc");
    // Three of five characters are used, so two of these four fit. The literal is split because
    // the hex escape would otherwise swallow the "f" as another digit.
    type("d\xC3\xA9"
         "fg"); // cut after "dé"
    EXPECT_EQ(field->text(), "abcd\xC3\xA9");
    key(Key::V, MOD_CTRL);
    EXPECT_EQ(field->text(), "abcd\xC3\xA9");
    // Text set by the program is cut to the limit as well, and the caret lands at its end.
    field->set_text("a much longer name");
    EXPECT_EQ(field->text(), "a muc");
    EXPECT_EQ(field->caret(), 5u);
}

TEST_F(LineEditTest, WhileFocusedItKeepsTypingKeysFromShortcutsButNotNavigation) {
    EXPECT_TRUE(key(Key::T).handled);     // a letter bound to a window shortcut
    EXPECT_TRUE(key(Key::Space).handled); // "ui_accept" elsewhere; here it types
    EXPECT_TRUE(type("t").handled);
    EXPECT_FALSE(key(Key::Escape).handled); // closing the window still works
    EXPECT_FALSE(key(Key::Down).handled);
    EXPECT_FALSE(send(InputEvent::pad_button_event(0, PadButton::DpadDown, true)).handled);

    field->release_focus();
    EXPECT_FALSE(key(Key::T).handled);
    EXPECT_FALSE(type("t").handled);
    // Only the first type() got in: the T and Space key presses are handled but insert nothing by
    // themselves.
    EXPECT_EQ(field->text(), "t");
}

TEST_F(LineEditTest, FocusStartsAndStopsTheTextInputAndTheCaretShowsOnlyWhileFocused) {
    // This start came from the constructor's grab_focus().
    EXPECT_EQ(platform.text_input_starts, 1);
    EXPECT_TRUE(platform.text_input_on);
    frame();
    EXPECT_EQ(canvas.count<recorded::FillRect>(), 1u); // the caret
    field->release_focus();
    EXPECT_FALSE(platform.text_input_on);
    frame();
    EXPECT_EQ(canvas.count<recorded::FillRect>(), 0u);

    // A click into the field focuses it and puts the caret near the click.
    field->set_text("abcdef");
    // The field spans x 10..310, so 12 is at its left edge, before the text, while 300 further
    // down lies beyond the six letters.
    click({12, 20});
    EXPECT_TRUE(field->has_focus());
    EXPECT_EQ(field->caret(), 0u);
    click({300, 20});
    EXPECT_EQ(field->caret(), 6u);
    // The second click found the field already focused and started nothing anew.
    EXPECT_EQ(platform.text_input_starts, 2);
}

TEST_F(LineEditTest, PlaceholderShowsWhenEmptyInItsColourAndSecretTextIsMasked) {
    field->set_placeholder("Password");
    field->set_placeholder_color({1, 0.4f, 0.4f, 1});
    field->set_font_color({0.2f, 0.9f, 0.2f, 1});
    frame();
    auto texts = canvas.of<recorded::DrawText>();
    // An assertion that stops the test, since texts[0] must exist for the next lines.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "Password");
    EXPECT_EQ(texts[0].color, Color(1, 0.4f, 0.4f, 1));

    field->set_secret(true);
    type("hunter2");
    frame();
    texts = canvas.of<recorded::DrawText>();
    ASSERT_EQ(texts.size(), 1u);
    std::string bullets;
    // One mask for each of the seven characters of the typed text.
    for (int i = 0; i < 7; ++i)
        bullets += Theme::get().secret_mask;
    EXPECT_EQ(texts[0].text, bullets);
    EXPECT_EQ(texts[0].color, Color(0.2f, 0.9f, 0.2f, 1));
    // Masking affects only the drawing; text() still returns what was typed.
    EXPECT_EQ(field->text(), "hunter2");
}

} // namespace
} // namespace kw::test
