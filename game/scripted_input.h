#pragma once

// Scripted input (--script FILE): timed keys, typed text, clicks on controls found by name,
// waits and screenshots, for tests that drive the game as a player would and for the
// pictures in docs/. The events go through the scene tree's dispatch like the app's own, so
// the controls, the focus and every screen's handlers see them as real input.
//
// One step per line; blank lines and lines starting with '#' are skipped:
//   wait SECONDS            let time pass (the frames' time, so a slow machine waits longer)
//   wait-for NAME [SECONDS] until a visible control NAME exists (default 20 s); else the
//                           run fails
//   click NAME              a left click at the centre of the visible control NAME
//   click-at X Y            a left click at a point of the window
//   key KEY                 a press and release: A-Z, 0-9, F1-F12, Enter, Escape, Space, Tab,
//                           Backspace, Up, Down, Left, Right, KeypadEnter
//   text TEXT               the rest of the line typed into the focused control
//   screenshot FILE         the current frame saved as PNG (windowed runs); the steps after
//                           it wait for the next frame
//   quit [CODE]             end the run with CODE (default 0)
// Steps run in order, each as soon as the one before is done; a step that cannot run (no
// such control) ends the run with status 1 and the reason on the log.

#include "engine/core/input_event.h"
#include "engine/core/signal.h"
#include "engine/core/vec2.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kw {

class App;
class Control;
class Node;
class SceneTree;

struct ScriptStep {
    enum class Kind { Wait, WaitFor, Click, ClickAt, Key, Text, Screenshot, Quit };
    Kind kind = Kind::Wait;
    int line = 0;         // in the file, from 1
    double seconds = 0.0; // Wait; WaitFor's time-out
    std::string text;     // control name, typed text or file
    Vec2 at;              // ClickAt
    Key key = Key::Unknown;
    int exit_code = 0; // Quit
};

struct ParsedScript {
    std::vector<ScriptStep> steps;
    std::string error; // "line 3: ..."; empty when the whole text was read
};

ParsedScript parse_script(std::string_view text);
ParsedScript read_script_file(const std::string& path);
std::optional<Key> key_named(std::string_view name);

// The first visible control named `name` under `root`, depth first; nullptr when none.
Control* find_visible_control(Node& root, std::string_view name);

// Plays the steps, a little each frame, from the app's before_frame.
class ScriptedInput {
  public:
    ScriptedInput(App& app, SceneTree& tree, std::vector<ScriptStep> steps);
    ~ScriptedInput();
    ScriptedInput(const ScriptedInput&) = delete;
    ScriptedInput& operator=(const ScriptedInput&) = delete;

    bool is_done() const { return _next >= _steps.size(); }

  private:
    void _on_frame();
    // True when the step is done and the next may run.
    bool _run(const ScriptStep& step);
    void _click(Vec2 at);
    void _dispatch(InputEvent e);
    void _fail(const ScriptStep& step, const std::string& why);

    App& _app;
    SceneTree& _tree;
    std::vector<ScriptStep> _steps;
    size_t _next = 0;
    double _step_started = -1.0; // tree time when the running step began
    Connection _frames;
};

} // namespace kw
