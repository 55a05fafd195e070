/*
 * Turns a text script into a list of steps and then plays them against the running game.
 * read_script_file loads the text, parse_script cuts it into lines and parse_line makes one step
 * of each, so a mistake is found before anything is played. ScriptedInput then hangs on the app's
 * before_frame: _on_frame runs steps from _next on until one has to wait or a screenshot was asked
 * for. Time is the tree's time, counted from the moment a step is first reached. A step that fails
 * moves _next to the end and asks the app to quit.
 */
#include "game/scripted_input.h"

#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/platform/app.h"
#include "engine/ui/control.h"
#include "game/launch_options.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <map>

namespace kw {

namespace {

constexpr double DEFAULT_WAIT_FOR = 20.0; // seconds

// Built once, on the first call. std::less<> lets find() take a string_view without making a
// std::string for each lookup. Names are case-sensitive: "A" is a key, "a" is not.
const std::map<std::string, Key, std::less<>>& key_names() {
    static const std::map<std::string, Key, std::less<>> names = [] {
        std::map<std::string, Key, std::less<>> m{
            {"Enter", Key::Enter},         {"Escape", Key::Escape},
            {"Space", Key::Space},         {"Tab", Key::Tab},
            {"Backspace", Key::Backspace}, {"Up", Key::Up},
            {"Down", Key::Down},           {"Left", Key::Left},
            {"Right", Key::Right},         {"KeypadEnter", Key::KeypadEnter},
        };
        // The three loops count up from Key::A, Key::Num0 and Key::F1, so the enumerators of each
        // group must stay consecutive and in order. With i = 2 the first gives "C" as Key::A + 2;
        // with i = 11 the last gives "F12".
        for (int i = 0; i < 26; ++i)
            m[std::string(1, static_cast<char>('A' + i))] =
                static_cast<Key>(static_cast<int>(Key::A) + i);
        for (int i = 0; i < 10; ++i)
            m[std::string(1, static_cast<char>('0' + i))] =
                static_cast<Key>(static_cast<int>(Key::Num0) + i);
        for (int i = 0; i < 12; ++i)
            m[std::string("F").append(std::to_string(i + 1))] =
                static_cast<Key>(static_cast<int>(Key::F1) + i);
        return m;
    }();
    return names;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    // '\r' is dropped at the end only, which is where a file with Windows line ends leaves it.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// The first word of `s`, and `s` after it.
std::string_view take_word(std::string_view& s) {
    s = trim(s);
    // find_first_of gives npos when no blank follows; the minimum turns that into "up to the end".
    // From "OkButton 5" the word is "OkButton" and `s` becomes "5"; from an empty `s` the word is
    // empty too.
    const size_t end = std::min(s.find_first_of(" \t"), s.size());
    const std::string_view word = s.substr(0, end);
    s = trim(s.substr(end));
    return word;
}

// Accepts the text only when all of it is the number: "1.5" passes, while "1.5s" stops before the
// s and gives nothing. from_chars ignores the locale, so the decimal sign is a point on every
// machine.
std::optional<double> number(std::string_view s) {
    double v = 0.0;
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || ptr != s.data() + s.size() || s.empty())
        return std::nullopt;
    return v;
}

// One line's step; an error text instead when it is wrong.
std::optional<ScriptStep> parse_line(std::string_view line, std::string& error) {
    using Kind = ScriptStep::Kind;
    ScriptStep step;
    std::string_view rest = line;
    const std::string_view word = take_word(rest);
    if (word == "wait" || word == "wait-for") {
        // "wait-for OkButton" keeps the default 20 s, and "wait-for OkButton 5" replaces it with
        // 5. A plain wait has no default, so with nothing after it number() gets an empty word and
        // the line is refused.
        step.kind = word == "wait" ? Kind::Wait : Kind::WaitFor;
        if (step.kind == Kind::WaitFor) {
            step.text = std::string(take_word(rest));
            step.seconds = DEFAULT_WAIT_FOR;
            if (step.text.empty()) {
                error = "wait-for needs a control name";
                return std::nullopt;
            }
        }
        if (!rest.empty() || step.kind == Kind::Wait) {
            const std::optional<double> s = number(take_word(rest));
            if (!s || *s < 0) {
                error = "a wait needs seconds (a number, 0 or more)";
                return std::nullopt;
            }
            step.seconds = *s;
        }
    } else if (word == "click") {
        step.kind = Kind::Click;
        step.text = std::string(take_word(rest));
        if (step.text.empty()) {
            error = "click needs a control name";
            return std::nullopt;
        }
    } else if (word == "click-at") {
        step.kind = Kind::ClickAt;
        // The two declarators are evaluated from left to right, so the first word taken is X and
        // the second Y.
        const std::optional<double> x = number(take_word(rest)), y = number(take_word(rest));
        if (!x || !y) {
            error = "click-at needs X and Y";
            return std::nullopt;
        }
        step.at = {*x, *y};
    } else if (word == "key") {
        step.kind = Kind::Key;
        const std::string_view name = take_word(rest);
        const std::optional<Key> k = key_named(name);
        if (!k) {
            error = "unknown key \"" + std::string(name) + "\"";
            return std::nullopt;
        }
        step.key = *k;
    } else if (word == "text") {
        // The rest of the line is kept as one piece, with its inner spaces; those at both ends are
        // already trimmed. Empty text is allowed.
        step.kind = Kind::Text;
        step.text = std::string(rest);
    } else if (word == "screenshot") {
        step.kind = Kind::Screenshot;
        // Takes the whole rest, so a file name may contain spaces.
        step.text = std::string(rest);
        if (step.text.empty()) {
            error = "screenshot needs a file";
            return std::nullopt;
        }
    } else if (word == "quit") {
        step.kind = Kind::Quit;
        if (!rest.empty()) {
            const std::optional<double> code = number(take_word(rest));
            if (!code) {
                error = "quit takes a whole number";
                return std::nullopt;
            }
            step.exit_code = static_cast<int>(*code);
        }
    } else {
        error = "unknown step \"" + std::string(word) + "\"";
        return std::nullopt;
    }
    // Catches words left over after a complete step, as "now" in "click OkButton now". Text and
    // Screenshot copy `rest` without consuming it, so they have to be exempt.
    if (!rest.empty() && step.kind != Kind::Text && step.kind != Kind::Screenshot) {
        error = "unexpected \"" + std::string(rest) + "\"";
        return std::nullopt;
    }
    return step;
}

} // namespace

std::optional<Key> key_named(std::string_view name) {
    const auto& names = key_names();
    const auto it = names.find(name);
    if (it == names.end())
        return std::nullopt;
    return it->second;
}

// All or nothing: the first bad line clears the steps gathered so far, so a caller never gets half
// a script. An empty text gives no steps and no error.
ParsedScript parse_script(std::string_view text) {
    ParsedScript parsed;
    int number_of_line = 0;
    while (!text.empty()) {
        const size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = trim(text.substr(0, end));
        // Skips the line and its '\n'. A last line without one, such as "quit", has end = 4 and
        // size 4, and the minimum keeps the 5 from reaching past the text.
        text.remove_prefix(std::min(end + 1, text.size()));
        // Counted before blank lines and remarks are skipped, so the number in an error matches
        // the one an editor shows.
        ++number_of_line;
        if (line.empty() || line.front() == '#')
            continue;
        std::string error;
        std::optional<ScriptStep> step = parse_line(line, error);
        if (!step) {
            parsed.error = "line " + std::to_string(number_of_line) + ": " + error;
            parsed.steps.clear();
            return parsed;
        }
        step->line = number_of_line;
        parsed.steps.push_back(std::move(*step));
    }
    return parsed;
}

ParsedScript read_script_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        ParsedScript failed;
        failed.error = "cannot be read";
        return failed;
    }
    // The extra parentheses keep this from being read as the declaration of a function.
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    return parse_script(text);
}

// A hidden child is skipped with everything below it. `root` itself is not tested, and a node that
// has the name but is no Control is only searched through.
Control* find_visible_control(Node& root, std::string_view name) {
    for (const auto& child : root.children()) {
        if (!child->is_visible())
            continue;
        if (auto* control = dynamic_cast<Control*>(child.get()); control && child->name() == name)
            return control;
        if (Control* inner = find_visible_control(*child, name))
            return inner;
    }
    return nullptr;
}

// The connected lambda holds `this`, so the object has to stay where it was built.
ScriptedInput::ScriptedInput(App& app, SceneTree& tree, std::vector<ScriptStep> steps)
    : _app(app), _tree(tree), _steps(std::move(steps)) {
    _frames = _app.before_frame.connect([this] { _on_frame(); });
}

ScriptedInput::~ScriptedInput() = default;

void ScriptedInput::_on_frame() {
    // Several steps may run in one frame. With "wait 2" first reached at 10.0, a frame at 11.9
    // returns here again later, and one at 12.1 finishes it and goes straight on to the next step.
    while (_next < _steps.size()) {
        if (_step_started < 0.0)
            _step_started = _tree.time_seconds();
        const ScriptStep& step = _steps[_next];
        if (!_run(step))
            return;
        // A negative start marks the next step as not begun, so its time counts from when it is
        // reached.
        _step_started = -1.0;
        ++_next;
        // The frame is saved as this frame's steps leave it: later steps wait for the next.
        if (step.kind == ScriptStep::Kind::Screenshot)
            return;
    }
}

bool ScriptedInput::_run(const ScriptStep& step) {
    using Kind = ScriptStep::Kind;
    const double waited = _tree.time_seconds() - _step_started;
    switch (step.kind) {
    case Kind::Wait:
        return waited >= step.seconds;
    case Kind::WaitFor:
        // Looked for before the time is checked, so a control that appears just as the time runs
        // out still counts.
        if (find_visible_control(_tree.root(), step.text))
            return true;
        if (waited >= step.seconds)
            _fail(step, "no visible control " + step.text + " after " +
                            std::to_string(static_cast<int>(step.seconds)) + " s");
        return false;
    // Unlike wait-for, this does not wait: a control that appears later needs a wait-for step
    // before its click.
    case Kind::Click: {
        Control* target = find_visible_control(_tree.root(), step.text);
        if (!target) {
            _fail(step, "no visible control " + step.text);
            return false;
        }
        // Where it is now: the layout may not have run since it appeared.
        target->update_layout();
        _click(target->screen_rect().center());
        break;
    }
    case Kind::ClickAt:
        _click(step.at);
        break;
    case Kind::Key:
        _dispatch(InputEvent::key_press(step.key, true));
        _dispatch(InputEvent::key_press(step.key, false));
        break;
    case Kind::Text:
        _dispatch(InputEvent::text_typed(step.text));
        break;
    case Kind::Screenshot:
        _app.request_screenshot(step.text);
        break;
    case Kind::Quit:
        _app.request_quit(step.exit_code);
        break;
    }
    log::info("[Script] line " + std::to_string(step.line) + " done");
    return true;
}

void ScriptedInput::_click(Vec2 at) {
    // The pointer is moved there first, as with a real mouse, then the button goes down and up
    // within the same frame.
    _dispatch(InputEvent::mouse_motion_to(at));
    _dispatch(InputEvent::mouse_button_at(at, MouseButton::Left, true));
    _dispatch(InputEvent::mouse_button_at(at, MouseButton::Left, false));
}

void ScriptedInput::_dispatch(InputEvent e) {
    _tree.dispatch_input(e);
}

void ScriptedInput::_fail(const ScriptStep& step, const std::string& why) {
    log::error("[Script] line " + std::to_string(step.line) + ": " + why);
    // Ends the loop in _on_frame and makes is_done() true, so is_done() alone does not tell
    // success from failure. The steps are not cleared, because `step` refers into them.
    _next = _steps.size();
    _app.request_quit(EXIT_FAILED);
}

} // namespace kw
