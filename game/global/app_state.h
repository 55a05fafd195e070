#pragma once

// AppState: the one object that lives for the whole run, created in main before the first
// screen and handed to every screen by reference.
//
// It owns the relay link (one WebSocket of JSON text frames), the outbox of messages that
// wait for an open link, the connection and room state the screens read, the settings
// store and the location lookup. update() runs first in every frame: it polls the link,
// gives `connected` when a link has just opened, flushes the outbox, and hands every
// received message to `message_received`, after its own state has changed.
//
// Notifications, in the order they are given within a frame:
//   connected          the link has just opened (once per link)
//   host_disconnected  a "host-disconnected" arrived; given before its message_received
//   message_received   every inbound JSON object, read once into a RelayMessage, whatever
//                      its "type"
//   disconnected       a link that had been open is closed (once per link)
//   connect_failed     a link that had started connecting closed before it opened, with
//                      link_failure() as the reason; once per link. A connection that cannot
//                      even start is only logged, in connect_to_server().
//   location_updated   my_lat / my_lon became known

#include "engine/core/json_read.h"
#include "engine/core/signal.h"
#include "engine/net/http_get.h"
#include "engine/net/web_socket_client.h"
#include "game/global/location_lookup.h"
#include "game/global/profile_lock.h"
#include "game/global/relay_endpoint.h"
#include "game/global/relay_message.h"
#include "game/global/relay_redirect.h"
#include "game/global/settings_store.h"

#include <deque>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kw {

struct AppStateConfig {
    std::string server_url; // empty: the embedded default
    uint16_t embedded_relay_port = EMBEDDED_RELAY_PORT;
    // The embedded default's relay as a process of its own (its program "": inside the
    // game); AppState puts its log beside the settings file.
    LocalRelaySetup local_relay;
    std::string ip_lookup_url; // empty: no location lookup
    std::filesystem::path settings_path;
    std::string extra_ca_file; // trusted besides the system store (tests)
    double ip_lookup_timeout_s = IP_LOOKUP_TIMEOUT_S;
    // Silence after which an open link counts as lost (a ping goes out at half of it).
    double link_idle_timeout_s = WebSocketClient::Options{}.idle_timeout_s;
    std::string os_name = "Unknown"; // the running app's PlatformFacts::os_name
};

class AppState {
  public:
    static constexpr std::string_view PROJECT = "kw-63";

    explicit AppState(AppStateConfig config);
    ~AppState();
    AppState(const AppState&) = delete;
    AppState& operator=(const AppState&) = delete;

    // Version strings, fixed when the object is made.
    const std::string VERSION;      // "v" + the build's version
    const std::string BUILD_TYPE;   // "DEBUG" or "RELEASE"
    const std::string PLATFORM;     // the operating system's name
    const std::string FULL_VERSION; // "VERSION-BUILD_TYPE [PLATFORM]"
    const std::string SERVER_URL;
    const std::string IP_LOOKUP_URL;
    const std::filesystem::path SETTINGS_PATH;

    // State the screens read (and in places write).
    std::string my_id;
    bool is_host = false;
    std::string host_id;
    std::string player_name;
    std::string player_label = "10";
    std::string room_id;
    std::string room_name;
    Json room_metadata = Json::object();
    std::string last_error;
    // What the relay offers beyond the basic contract, from the link's "welcome" (for
    // example RELAY_FEATURE_MULTICAST); empty until it arrives and on every new link.
    std::vector<std::string> relay_features;
    double my_lat = 0.0; // degrees
    double my_lon = 0.0; // degrees
    bool has_location = false;

    Signal<> connected;
    Signal<> disconnected;
    Signal<const std::string&> connect_failed;
    Signal<> host_disconnected;
    Signal<const RelayMessage&> message_received;
    Signal<> location_updated;

    // Once per frame, before the current screen's own update.
    void update();

    // Relay link and rooms.
    void connect_to_server();
    bool is_link_open() const;
    // NotStarted until the first connect_to_server(). Connecting also while the link moves to
    // the relay node that hosts the room being joined; the lobby and the arena show
    // "Connecting…" meanwhile.
    WebSocketClient::State link_state() const;
    // Why the current link closed without ever opening, in a sentence ("Cannot reach the
    // relay at URL: connection refused."); "" while it has not failed that way.
    std::string link_failure() const;
    void send(const Json& message);
    void send_to(std::string_view target_id, const Json& payload);
    // One "data" naming every one of `target_ids`; only for a relay that offers
    // RELAY_FEATURE_MULTICAST.
    void send_to_many(std::span<const std::string> target_ids, const Json& payload);
    bool relay_offers(std::string_view feature) const;
    // Messages and their bytes (JSON text) handed to links since the start.
    struct Traffic {
        int64_t messages = 0;
        int64_t bytes = 0;
    };
    const Traffic& sent_traffic() const { return _sent; }
    static std::string generate_room_id();
    static std::string escape_room_name(std::string_view name);
    void join_room(std::string_view id = {}, std::string_view name = {},
                   const Json& metadata = Json::object());
    void leave_room();
    // A join request has been sent or queued, and no leave or loss of the link came since.
    bool joined_room() const { return _joined_room; }
    size_t outbox_size() const { return _outbox.size(); }
    // The messages waiting for the link, oldest first (scene tests read what went out).
    const std::deque<Json>& outbox() const { return _outbox; }

    // Settings store: every call reads (and a save rewrites) the file.
    void save_setting(std::string_view key, const SettingValue& value);
    // Several keys with one write of the file (the preferences window, the touch controls).
    void save_settings(std::span<const SettingEntry> entries);
    void save_settings(std::initializer_list<SettingEntry> entries);
    SettingValue load_setting(std::string_view key, const SettingValue& default_value = {}) const;
    void save_player_name(std::string_view name);
    void save_player_label(std::string_view label);
    std::string load_player_name() const;
    std::string load_player_label() const;
    const SettingsStore& settings() const { return _settings; }

    // Location lookup: at most one request at a time, none after a success.
    void fetch_my_location();
    bool location_fetching() const { return _location_fetching; }

  private:
    void _send_now(const Json& message);
    void _follow_redirect(const std::string& url);
    void _report_connect_failure();
    void _process_message(const RelayMessage& message);
    void _update_metadata(const Json& metadata);
    void _make_location_request();
    void _on_location_request_completed(const HttpResponse& response);

    AppStateConfig _config;
    RelayEndpoint _endpoint;
    SettingsStore _settings;
    ProfileLock _profile_lock;
    std::unique_ptr<WebSocketClient> _socket;
    std::deque<Json> _outbox;
    bool _connected = false;
    bool _link_starting = false; // the current link started and has neither opened nor failed
    bool _link_opened = false;   // the current link has been open
    bool _joined_room = false;
    bool _join_unanswered = false; // the last join has had no "room-created"/"room-joined" yet
    RelayRedirect _redirect;
    std::string _link_url; // where the current link goes: SERVER_URL, or where a join moved it
    Traffic _sent;
    std::unique_ptr<HttpGet> _location_request;
    Connection _location_done;
    bool _location_fetching = false;
};

} // namespace kw
