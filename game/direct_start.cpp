/*
 * Runs a launch straight into a room and reports how it went. The scene hooks up its handlers,
 * opens the link and queues the join in ready(), then waits for the relay's answer, a link failure
 * or the timeout. Whichever comes first sets _done, and later ones are ignored. A confirmation
 * prints the script line and emits room_entered; failures go through _fail to the shared exit
 * helper.
 */
#include "game/direct_start.h"

#include "engine/core/platform.h"
#include "engine/core/scene_tree.h"
#include "game/failure_notice.h"
#include "game/global/app_state.h"
#include "game/launch_options.h"

#include <chrono>
#include <ostream>
#include <thread>

namespace kw {

namespace {

constexpr int FINISH_POLLS = 20;
constexpr auto FINISH_POLL_GAP = std::chrono::milliseconds(5);

} // namespace

void end_run_with_failure(SceneTree& tree, const std::string& reason, FailureDisplay display,
                          std::ostream& err) {
    err << reason << std::endl;
    // The notice requests the quit itself once it is dismissed or times out, so none is requested
    // here.
    if (display == FailureDisplay::ErrorStreamAndScreen)
        tree.change_scene(std::make_unique<FailureNotice>(reason, EXIT_FAILED));
    else
        tree.platform().request_quit(EXIT_FAILED);
}

std::optional<DirectStartRequest> DirectStartRequest::from(const LaunchOptions& options) {
    DirectStartRequest r;
    // Hosting wins when both are given, and an empty room name still counts as a request to host.
    if (options.host_room) {
        r.host = true;
        r.room_name = *options.host_room;
        return r;
    }
    if (options.join_key.empty())
        return std::nullopt;
    r.key = options.join_key;
    r.password = options.password;
    return r;
}

ArenaOptions direct_arena_options(const LaunchOptions& options) {
    ArenaOptions a;
    a.commands = options.commands;
    a.auto_start = options.auto_start;
    a.bot = options.bot;
    a.record_path = options.record_path;
    a.force_touch_controls = options.touch;
    a.open_window = options.open_window;
    a.state_dump = ArenaStateDump::from_environment();
    a.smoothing = ArenaStateDump::smoothing_from_environment();
    return a;
}

DirectStartScene::DirectStartScene(AppState& app, DirectStartRequest request,
                                   FailureDisplay display, std::ostream& out, std::ostream& err)
    : Node("DirectStart"), _app(app), _request(std::move(request)), _display(display), _out(out),
      _err(err) {}

DirectStartScene::~DirectStartScene() = default;

void DirectStartScene::ready() {
    _connections +=
        _app.message_received.connect([this](const RelayMessage& m) { _on_message(m); });
    _connections += _app.disconnected.connect([this] { _fail(CONNECTION_LOST_REASON); });
    _connections += _app.connect_failed.connect(
        [this](const std::string& reason) { _on_connect_failed(reason); });
    // AppState gives connect_failed only from its update(), and not for a start that was refused
    // at once, hence the check of link_failure() right after.
    _app.connect_to_server();
    // A link that could not even start will never answer.
    if (const std::string why = _app.link_failure(); !why.empty())
        _fail(why);
    if (_request.host) {
        // As the lobby creates a room; the location is whatever is known by now.
        const Json metadata{{"password", ""}, {"host_lat", _app.my_lat}, {"host_lon", _app.my_lon}};
        _app.join_room(AppState::generate_room_id(), _request.room_name, metadata);
    } else {
        _app.join_room(_request.key, {}, Json{{"password", _request.password}});
    }
}

void DirectStartScene::exit_tree() {
    // The handlers capture this scene, so they must not outlive its stay in the tree.
    _connections.clear();
}

void DirectStartScene::update(double dt) {
    if (_done)
        return;
    _waited += dt;
    if (_waited >= DIRECT_START_TIMEOUT)
        _fail("No answer from the relay at " + _app.SERVER_URL + ".");
}

void DirectStartScene::_on_message(const RelayMessage& message) {
    if (_done)
        return;
    // AppState follows a redirect without passing the error on, so an error that arrives here is
    // not one of those.
    if (message.type == RelayType::Error) {
        _fail("Server error: " + read_string(message.fields, "message", "unknown"));
        return;
    }
    if (message.type != RelayType::RoomCreated && message.type != RelayType::RoomJoined)
        return;
    // Read before leave_room, which clears the room_id used as the fallback.
    const std::string key = read_string(message.fields, "key", _app.room_id);
    // The relay creates a room for an unknown key: a join must not end up hosting it.
    if (!_request.host && message.type == RelayType::RoomCreated) {
        _app.leave_room();
        _fail("No room with the key " + key + ".");
        return;
    }
    // Set before the signal, so a link lost during or after the handlers no longer counts as a
    // failed start.
    _done = true;
    _out << message.type_name << ' ' << key << std::endl;
    room_entered.emit();
}

void DirectStartScene::_on_connect_failed(const std::string& reason) {
    _fail(reason);
}

void DirectStartScene::_fail(const std::string& reason) {
    if (_done)
        return;
    _done = true;
    if (SceneTree* t = tree())
        end_run_with_failure(*t, reason, _display, _err);
    else
        _err << reason << std::endl;
}

void finish_direct_start(AppState& app) {
    if (app.joined_room())
        app.leave_room();
    // Sending needs update() to poll the link. At most 20 rounds of 5 ms add up to about 100 ms; a
    // closed link ends the wait early.
    for (int i = 0; i < FINISH_POLLS && app.is_link_open(); ++i) {
        app.update();
        std::this_thread::sleep_for(FINISH_POLL_GAP);
    }
}

} // namespace kw
