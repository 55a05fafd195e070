/*
 * Keeps the program's shared state: the relay link and room, the saved settings and the player's
 * location. The link and the location lookup are polled in update(), which has to be called
 * regularly: it sends the outbox, then turns incoming frames into room state and signals. Messages
 * sent before the link opens wait in the outbox, so a caller may connect and join in one go. Room
 * fields change before message_received is emitted, so listeners read the new state.
 */
#include "game/global/app_state.h"

#include "engine/core/log.h"

#include <algorithm>
#include <random>

namespace kw {

namespace {

#ifdef KW_VERSION
constexpr const char* APP_VERSION = KW_VERSION;
#else
constexpr const char* APP_VERSION = "1.0.0";
#endif

#ifdef KW_DEBUG_BUILD
constexpr const char* APP_BUILD_TYPE = "DEBUG";
#else
constexpr const char* APP_BUILD_TYPE = "RELEASE";
#endif

std::string version_string() {
    return std::string("v") + APP_VERSION;
}

std::string full_version(const std::string& os_name) {
    return version_string() + "-" + APP_BUILD_TYPE + " [" + os_name + "]";
}

HttpGet::Options location_request_options(const AppStateConfig& config) {
    HttpGet::Options o;
    o.timeout_s = config.ip_lookup_timeout_s;
    o.extra_ca_file = config.extra_ca_file;
    return o;
}

LocalRelaySetup local_relay_with_log(LocalRelaySetup setup, const std::filesystem::path& settings) {
    if (setup.log.empty())
        setup.log = settings.parent_path() / "local-relay.log";
    return setup;
}

} // namespace

// Members are initialised in the order they are declared, so everything that reads `config` must
// be declared before _config, which takes its contents over; the later ones read _config and
// SETTINGS_PATH.
AppState::AppState(AppStateConfig config)
    : VERSION(version_string()), BUILD_TYPE(APP_BUILD_TYPE), PLATFORM(config.os_name),
      FULL_VERSION(full_version(config.os_name)),
      SERVER_URL(relay_url_for(config.server_url, config.embedded_relay_port)),
      IP_LOOKUP_URL(config.ip_lookup_url), SETTINGS_PATH(config.settings_path),
      _config(std::move(config)),
      _endpoint(_config.server_url, _config.embedded_relay_port,
                local_relay_with_log(_config.local_relay, SETTINGS_PATH)),
      _settings(SETTINGS_PATH), _profile_lock(SETTINGS_PATH) {
    if (_profile_lock.in_use_elsewhere())
        log::warning("[AppState] The settings file " + SETTINGS_PATH.string() +
                     " is in use by another running copy of the game: both read and write it, "
                     "so the last save wins. Give each copy its own --profile NAME.");
    _make_location_request();
}

AppState::~AppState() = default;

// --- relay link ---

void AppState::update() {
    // Polled before the link test, so a location lookup finishes even with no relay connection.
    if (_location_request)
        _location_request->poll();
    if (!_socket)
        return;
    _socket->poll();
    // A link seen open here stops counting as starting, so its later close gives `disconnected`
    // and not connect_failed.
    if (_socket->is_open()) {
        _link_starting = false;
        _link_opened = true;
    }
    if (_link_starting && _socket->state() == WebSocketClient::State::Closed) {
        _link_starting = false;
        _report_connect_failure();
    }
    if (_socket && _socket->is_open()) {
        if (!_connected) {
            _connected = true;
            connected.emit();
        }
        // A connected handler may have replaced the link; it is checked again each time.
        while (!_outbox.empty() && _socket && _socket->is_open()) {
            Json message = std::move(_outbox.front());
            _outbox.pop_front();
            _send_now(message);
        }
        // A message can swap the socket through a redirect or a handler, so each frame is taken
        // from whichever link is current.
        while (_socket && _socket->is_open()) {
            std::optional<std::string> frame = _socket->take_message();
            if (!frame)
                break;
            // Not JSON, or JSON that is not an object: dropped without a word.
            if (std::optional<RelayMessage> message = parse_relay_message(*frame))
                _process_message(*message);
        }
    }
    // Only a link that had been announced gives `disconnected`. The flags are reset first, so a
    // handler may connect and join again at once: join_room does nothing while _joined_room is
    // set.
    if (_socket && _socket->state() == WebSocketClient::State::Closed && _connected) {
        _connected = false;
        _joined_room = false;
        _join_unanswered = false;
        disconnected.emit();
    }
}

void AppState::connect_to_server() {
    // An open link is kept; one still opening is replaced. The outbox is not touched, so messages
    // queued before go out when the new link opens.
    if (_socket && _socket->is_open())
        return;
    _endpoint.prepare();
    WebSocketClient::Options options;
    options.extra_ca_file = _config.extra_ca_file;
    options.idle_timeout_s = _config.link_idle_timeout_s;
    // The old link goes without a notification: `disconnected` is for a link that was open
    // and closed, and the fresh one now stands for the connection.
    _connected = false;
    relay_features.clear();
    _socket = std::make_unique<WebSocketClient>(options);
    _link_url = SERVER_URL;
    _link_opened = false;
    // A start that is refused is only logged; one that fails later also gives connect_failed.
    _link_starting = _socket->connect(SERVER_URL);
    if (!_link_starting)
        log::error("[AppState] Failed to connect: " + _socket->last_error());
}

void AppState::_report_connect_failure() {
    const std::string why = link_failure();
    log::error("[AppState] Failed to connect: " + why);
    connect_failed.emit(why);
}

std::string AppState::link_failure() const {
    // Empty means there is no failure to tell: no link yet, one still on its way, or one that did
    // open. A closed link that never opened gives its cause, or the last error when the cause is
    // empty.
    if (!_socket || _link_opened || _socket->state() != WebSocketClient::State::Closed)
        return {};
    const std::string& cause = _socket->failure_cause();
    return "Cannot reach the relay at " + _link_url + ": " +
           (cause.empty() ? _socket->last_error() : cause) + ".";
}

bool AppState::is_link_open() const {
    return _socket && _socket->is_open();
}

WebSocketClient::State AppState::link_state() const {
    return _socket ? _socket->state() : WebSocketClient::State::NotStarted;
}

// The join went to a relay node that does not host the room: the link moves to the node that
// does and the join goes again, first thing. To the screens it is the same link, so neither
// `disconnected` nor a second `connected` is given; if the new link fails, `disconnected` is
// (and not connect_failed: the link had opened).
void AppState::_follow_redirect(const std::string& url) {
    log::info("[AppState] The room is on " + url + "; moving the link there");
    WebSocketClient::Options options;
    options.extra_ca_file = _config.extra_ca_file;
    relay_features.clear();
    _socket = std::make_unique<WebSocketClient>(options);
    _link_url = url;
    _link_starting = false;
    // Put ahead of whatever is queued, since messages for the room make sense only after the join.
    _outbox.push_front(_redirect.join());
    if (!_socket->connect(url))
        log::error("[AppState] Failed to connect: " + _socket->last_error());
}

void AppState::send(const Json& message) {
    // Queued messages keep their order and leave in update(). A message sent from a `connected`
    // handler finds the link open and goes ahead of the queue.
    if (is_link_open())
        _send_now(message);
    else
        _outbox.push_back(message);
}

void AppState::_send_now(const Json& message) {
    std::string text = dump_json(message);
    ++_sent.messages;
    _sent.bytes += static_cast<int64_t>(text.size());
    _socket->send_text(std::move(text));
}

void AppState::send_to(std::string_view target_id, const Json& payload) {
    send(Json{{"type", "data"}, {"target", target_id}, {"payload", payload}});
}

void AppState::send_to_many(std::span<const std::string> target_ids, const Json& payload) {
    Json targets = Json::array();
    for (const std::string& id : target_ids)
        targets.push_back(id);
    send(Json{{"type", "data"}, {"targets", std::move(targets)}, {"payload", payload}});
}

bool AppState::relay_offers(std::string_view feature) const {
    return std::find(relay_features.begin(), relay_features.end(), feature) != relay_features.end();
}

// Six hex digits give 16^6 = 16,777,216 possible keys; the distribution includes both of its ends,
// so 0 to 15 covers all the digits.
std::string AppState::generate_room_id() {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::random_device seed;
    std::mt19937 rng(seed());
    std::uniform_int_distribution<int> digit(0, 15);
    std::string key(6, '0');
    for (char& c : key)
        c = DIGITS[digit(rng)];
    return key;
}

// "Cup #1" becomes "Cup %231"; other characters pass unchanged.
std::string AppState::escape_room_name(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        if (c == '#')
            out += "%23";
        else
            out += c;
    }
    return out;
}

void AppState::join_room(std::string_view id, std::string_view name, const Json& metadata) {
    // Ignored while a room is held or asked for; leave_room, a refusal or a lost link clears the
    // flag.
    if (_joined_room)
        return;
    room_id = id.empty() ? generate_room_id() : std::string(id);
    room_name = name.empty() ? "Room " + room_id : std::string(name);
    room_metadata = metadata.is_object() ? metadata : Json::object();
    // room_name keeps the plain form while the metadata carries the escaped one, replacing any
    // name the caller put there.
    room_metadata["name"] = escape_room_name(room_name);
    Json join{{"type", "join-room"},
              {"payload",
               {{"project", PROJECT},
                {"instance", VERSION},
                {"key", room_id},
                {"metadata", room_metadata}}}};
    send(join);
    // Kept for a redirect, which sends the same join again. It is moved only after send() is done
    // with it.
    _redirect.join_sent(std::move(join));
    // Set on asking, not on the answer, so a second join cannot slip in between; _join_unanswered
    // marks that the answer is still due.
    _joined_room = true;
    _join_unanswered = true;
}

void AppState::leave_room() {
    // Has to precede the clearing, as the message names room_id. The room is dropped locally
    // without waiting for an answer.
    if (_joined_room)
        send(Json{{"type", "leave-room"}, {"payload", {{"key", room_id}}}});
    _joined_room = false;
    _join_unanswered = false;
    room_id.clear();
    room_name.clear();
    room_metadata = Json::object();
}

void AppState::_process_message(const RelayMessage& message) {
    const Json& fields = message.fields;
    // Only an error that comes while a join is unanswered can be a redirect. Once followed, it is
    // not passed on, so listeners keep waiting for the real answer.
    if (message.type == RelayType::Error && _join_unanswered) {
        if (auto url = _redirect.follow(fields, _link_url)) {
            _follow_redirect(*url);
            return;
        }
    }
    switch (message.type) {
    case RelayType::Welcome:
        my_id = read_string(fields, "id", "");
        relay_features.clear();
        for (const Json& feature : read_array(fields, "features"))
            if (feature.is_string())
                relay_features.push_back(feature.get<std::string>());
        break;
    case RelayType::RoomCreated:
    case RelayType::RoomJoined:
        // The message type tells creator from joiner. A creator's host_id is my_id, which a
        // Welcome must have set before.
        is_host = message.type == RelayType::RoomCreated;
        host_id = is_host ? my_id : read_string(fields, "hostId", "");
        room_id = read_string(fields, "key", room_id);
        _join_unanswered = false;
        _update_metadata(read_object(fields, "metadata"));
        break;
    case RelayType::HostDisconnected:
        is_host = false;
        host_id.clear();
        // Listeners of host_disconnected run before those of message_received, and both find the
        // host fields cleared.
        host_disconnected.emit();
        break;
    case RelayType::Error:
        // A refused join is forgotten, so that the lobby's next create or join goes out.
        if (_join_unanswered) {
            _joined_room = false;
            _join_unanswered = false;
        }
        break;
    default:
        break;
    }
    message_received.emit(message);
}

void AppState::_update_metadata(const Json& metadata) {
    // Merges: keys the relay sends overwrite the local ones, others stay, and an empty object
    // changes nothing.
    if (!metadata.is_object() || metadata.empty())
        return;
    if (std::optional<std::string> name = optional_string(metadata, "name"))
        room_name = std::move(*name);
    for (const auto& [key, value] : metadata.items())
        room_metadata[key] = value;
}

// --- settings ---

void AppState::save_setting(std::string_view key, const SettingValue& value) {
    // A failed write is not reported; the caller keeps its value in memory.
    _settings.save(key, value);
}

void AppState::save_settings(std::span<const SettingEntry> entries) {
    // Not reported either, like a single save.
    _settings.save(entries);
}

void AppState::save_settings(std::initializer_list<SettingEntry> entries) {
    _settings.save(entries);
}

SettingValue AppState::load_setting(std::string_view key, const SettingValue& default_value) const {
    return _settings.load(key, default_value);
}

void AppState::save_player_name(std::string_view name) {
    save_setting("name", std::string(name));
}

void AppState::save_player_label(std::string_view label) {
    save_setting("label", std::string(label));
}

std::string AppState::load_player_name() const {
    return _settings.load_string("name", "");
}

std::string AppState::load_player_label() const {
    return _settings.load_string("label", "");
}

// --- location ---

void AppState::_make_location_request() {
    _location_request = std::make_unique<HttpGet>(location_request_options(_config));
    // Connected before any start(), so no answer can arrive unheard.
    _location_done = _location_request->completed.connect(
        [this](const HttpResponse& r) { _on_location_request_completed(r); });
}

void AppState::fetch_my_location() {
    // One lookup at a time, and none once a position is known or when the lookup URL is empty.
    if (has_location || _location_fetching || IP_LOOKUP_URL.empty())
        return;
    if (!_location_request)
        _make_location_request();
    // Raised before start(): were the answer to come within that call, setting it afterwards would
    // undo the handler's reset.
    _location_fetching = true;
    std::string error;
    if (!_location_request->start(IP_LOOKUP_URL, &error)) {
        _location_fetching = false;
        log::warning("[AppState] Failed to start IP location request: " + error);
    }
}

void AppState::_on_location_request_completed(const HttpResponse& response) {
    // Cleared whatever the answer, so a failed lookup can be tried again by a later fetch.
    _location_fetching = false;
    const LocationAnswer answer = read_location_answer(response);
    if (!answer.warning.empty())
        log::warning(answer.warning);
    if (!answer.position)
        return;
    my_lat = answer.position->lat;
    my_lon = answer.position->lon;
    has_location = true;
    location_updated.emit();
}

} // namespace kw
