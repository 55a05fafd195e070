/*
 * Decides which scene follows which by listening to the signal of the scene it opened last. Each
 * factory builds a scene, connects its ending to a handler here and hands the scene over; the
 * handler then builds the next one and passes it to the tree. _arena_options waits in the router
 * between the first scene and the arena, and a reason for failure travels to the next lobby
 * through AppState's last_error.
 */
#include "game/scene_router.h"

#include "engine/core/log.h"
#include "engine/core/platform.h"
#include "engine/core/scene_tree.h"
#include "game/arena/replay/replay_library.h"
#include "game/global/app_state.h"
#include "game/lobby/lobby.h"
#include "game/replay_start.h"
#include "game/splash/splash_screen.h"

#include <ostream>

namespace kw {

SceneRouter::SceneRouter(SceneTree& tree, AppState& app, AfterArena after_arena, std::ostream& err,
                         FailureDisplay display)
    : _tree(tree), _app(app), _after_arena(after_arena), _err(err), _display(display) {}

SceneRouter::~SceneRouter() = default;

// Only builds and connects the scene; the caller has to put it into the tree. The arena options
// are parked until room_entered fires.
std::unique_ptr<Node> SceneRouter::direct_start(DirectStartRequest request,
                                                ArenaOptions arena_options, std::ostream& out) {
    _arena_options = std::move(arena_options);
    auto scene = std::make_unique<DirectStartScene>(_app, std::move(request), _display, out, _err);
    _scene_notification = scene->room_entered.connect([this] { _on_room_entered(); });
    return scene;
}

std::unique_ptr<Node> SceneRouter::splash(ArenaOptions arena_options) {
    _arena_options = std::move(arena_options);
    auto scene = std::make_unique<SplashScreen>();
    _scene_notification = scene->finished.connect([this] {
        log::info("[SceneRouter] Lobby");
        _tree.change_scene(lobby());
    });
    return scene;
}

std::unique_ptr<Node> SceneRouter::lobby() {
    auto scene = std::make_unique<Lobby>(_app, _lobby_options);
    // The raw pointer is taken because `scene` itself is moved out on return, while the Lobby
    // stays at the same address.
    _scene_notification =
        scene->room_entered.connect([this, lobby = scene.get()](std::vector<RelayMessage>& later) {
            _on_lobby_room_entered(later, lobby->practice_per_side());
        });
    // The folder is read each time a lobby is built, so a lobby opened after a game also lists
    // replays written meanwhile.
    scene->set_replays(replay_listings(replays_dir(_app.SETTINGS_PATH)));
    _replay_notification = scene->replay_requested.connect(
        [this](const std::string& path) { _on_replay_requested(path); });
    return scene;
}

void SceneRouter::_on_replay_requested(const std::string& path) {
    std::string error;
    // The file is opened while the lobby is still the current scene, so a bad one never gets as
    // far as an arena.
    std::optional<ArenaOptions> options = replay_arena_options(path, error);
    if (!options) {
        // A fresh lobby shows the reason once, as it shows the arena's.
        _app.last_error = error;
        _tree.change_scene(lobby());
        return;
    }
    log::info("[SceneRouter] Replay: " + path);
    open_arena(std::move(*options));
}

void SceneRouter::_on_lobby_room_entered(std::vector<RelayMessage>& later_messages,
                                         int practice_per_side) {
    // A copy, since the same lobby options have to serve the next arena too.
    ArenaOptions options = _arena_options;
    options.practice_per_side = _app.is_host ? practice_per_side : 0;
    // Messages that came along with the room's confirmation are handed on to the arena, which
    // would otherwise miss them.
    options.early_messages = std::move(later_messages);
    log::info("[SceneRouter] Arena: " +
              std::string(_app.is_host ? "room-created " : "room-joined ") + _app.room_id);
    open_arena(std::move(options));
}

void SceneRouter::open_arena(ArenaOptions options) {
    _tree.change_scene(_make_arena(std::move(options)));
}

std::unique_ptr<Node> SceneRouter::first_arena(ArenaOptions options) {
    return _make_arena(std::move(options));
}

std::unique_ptr<Arena> SceneRouter::_make_arena(ArenaOptions options) {
    auto arena = std::make_unique<Arena>(_app, std::move(options));
    _scene_notification =
        arena->left.connect([this](const std::string& reason) { _on_arena_left(reason); });
    return arena;
}

void SceneRouter::_on_room_entered() {
    open_arena(std::move(_arena_options));
}

void SceneRouter::_on_arena_left(const std::string& reason) {
    if (_after_arena == AfterArena::Lobby) {
        // Set before lobby() builds the scene that shows it; an empty reason clears an older one.
        _app.last_error = reason;
        log::info("[SceneRouter] Lobby" + (reason.empty() ? "" : ": " + reason));
        _tree.change_scene(lobby());
        return;
    }
    if (reason.empty())
        _tree.platform().request_quit(0);
    else
        end_run_with_failure(_tree, reason, _display, _err);
}

} // namespace kw
