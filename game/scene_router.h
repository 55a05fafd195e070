#pragma once

// SceneRouter: the scene flow of a run. A screen never names the screen that follows it; it
// tells what happened (the splash: it has finished; the lobby and the direct start: the relay
// confirmed the room; the arena: it was left, with the reason) and the router opens what
// comes next: splash, lobby, arena and back to a fresh lobby.
//
// After the arena comes either the end of the program, for a run that began with a direct
// start (exit status 0 after a clean leave, 1 with the reason on the error stream
// otherwise, and in a window on screen as well), or the lobby, which is given the reason.
//
// Lives for the whole run, like AppState; the scenes it opens go into the tree it is given.

#include "engine/core/node.h"
#include "engine/core/signal.h"
#include "game/arena/arena.h"
#include "game/direct_start.h"
#include "game/lobby/lobby.h"

#include <iosfwd>
#include <memory>
#include <string>

namespace kw {

class AppState;
class SceneTree;

class SceneRouter {
  public:
    enum class AfterArena {
        Quit, // the program ends: a direct start has no lobby to go back to
        Lobby // the lobby takes over
    };

    // `display`: how a direct start that fails, or its arena that is lost, says why.
    SceneRouter(SceneTree& tree, AppState& app, AfterArena after_arena, std::ostream& err,
                FailureDisplay display = FailureDisplay::ErrorStream);
    ~SceneRouter();
    SceneRouter(const SceneRouter&) = delete;
    SceneRouter& operator=(const SceneRouter&) = delete;

    // The first scene of a direct start: it asks the relay for the room and writes the
    // confirmation to `out`; the arena, with `arena_options`, follows the confirmation.
    std::unique_ptr<Node> direct_start(DirectStartRequest request, ArenaOptions arena_options,
                                       std::ostream& out);

    // The first scene of a run with neither --host nor --join: the splash, then the lobby.
    // The arenas the lobby opens get `arena_options` (commands, auto-start, bot, state dump).
    std::unique_ptr<Node> splash(ArenaOptions arena_options);
    // A fresh lobby; it shows a reason left in AppState's last_error once.
    std::unique_ptr<Node> lobby();
    // How every lobby from now on starts.
    void set_lobby_options(LobbyOptions options) { _lobby_options = options; }

    // Replaces the current scene with the arena at the end of the frame.
    void open_arena(ArenaOptions options);
    // The arena as a first scene (a replay), with its end routed as any arena's.
    std::unique_ptr<Node> first_arena(ArenaOptions options);

  private:
    std::unique_ptr<Arena> _make_arena(ArenaOptions options);
    void _on_room_entered();
    // `practice_per_side`: the lobby created a practice room with sides of that size; 0 not.
    void _on_lobby_room_entered(std::vector<RelayMessage>& later_messages, int practice_per_side);
    void _on_arena_left(const std::string& reason);
    // A row of the lobby's replays: the replay's arena, or back to a lobby with the reason.
    void _on_replay_requested(const std::string& path);

    SceneTree& _tree;
    AppState& _app;
    AfterArena _after_arena;
    std::ostream& _err;
    FailureDisplay _display;
    ArenaOptions _arena_options; // for the arenas that follow the direct start or the lobby
    LobbyOptions _lobby_options;
    Connection _scene_notification;  // from the scene the router opened last
    Connection _replay_notification; // the lobby's replay_requested
};

} // namespace kw
