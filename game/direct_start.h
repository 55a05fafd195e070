#pragma once

// The launch that skips splash and lobby: --host [ROOM_NAME] creates a room and enters the
// arena as its host, --join KEY [--password PW] joins one. Once the relay confirms, the line
// "room-created KEY" or "room-joined KEY" goes to standard output (flushed), for scripts and
// tests that start dedicated hosts and bots.
//
// The relay refusing the room, or not answering, ends the program with status 1 and the
// reason on standard error, the moment it is known (a link that fails before it opens says
// why at once); a windowed run shows the reason on screen too (FailureNotice) before it
// ends. The arena that follows a confirmation, and what follows the arena, are the scene
// router's.

#include "engine/core/node.h"
#include "engine/core/signal.h"
#include "game/arena/arena.h"
#include "game/global/relay_message.h"

#include <iosfwd>
#include <memory>
#include <string>

namespace kw {

class AppState;
class SceneTree;
struct LaunchOptions;

// Where a failure of a direct start is told: always on standard error, and in a window
// also on the screen.
enum class FailureDisplay { ErrorStream, ErrorStreamAndScreen };

// Ends the run with EXIT_FAILED after telling `reason` as `display` asks.
void end_run_with_failure(SceneTree& tree, const std::string& reason, FailureDisplay display,
                          std::ostream& err);

inline constexpr double DIRECT_START_TIMEOUT = 10.0; // seconds to wait for the relay's answer

// What a direct start asks for, taken from the command line.
struct DirectStartRequest {
    bool host = false;
    std::string room_name; // --host: "" for the default name
    std::string key;       // --join
    std::string password;  // --join

    // Nothing when the command line asks for neither --host nor --join.
    static std::optional<DirectStartRequest> from(const LaunchOptions& options);
};

// The arena options of a direct start: commands, auto-start, bot, touch controls and the
// state dump.
ArenaOptions direct_arena_options(const LaunchOptions& options);

// The first scene of a direct start: asks the relay for the room and tells `room_entered`
// on its confirmation.
class DirectStartScene final : public Node {
  public:
    DirectStartScene(AppState& app, DirectStartRequest request, FailureDisplay display,
                     std::ostream& out, std::ostream& err);
    ~DirectStartScene() override;

    void ready() override;
    void update(double dt) override;
    void exit_tree() override;

    // The relay confirmed the room, and the line for scripts has been written.
    Signal<> room_entered;

    void _on_message(const RelayMessage& message);
    // The link failed before it opened: no answer is coming.
    void _on_connect_failed(const std::string& reason);
    bool is_done() const { return _done; }

  private:
    void _fail(const std::string& reason);

    AppState& _app;
    DirectStartRequest _request;
    FailureDisplay _display;
    std::ostream& _out;
    std::ostream& _err;
    ConnectionBag _connections;
    double _waited = 0.0; // seconds
    bool _done = false;
};

// After the frame loop of a direct start: leaves the room when still in one and gives the
// link a moment to send what waits, so the others learn of the leave at once.
void finish_direct_start(AppState& app);

} // namespace kw
