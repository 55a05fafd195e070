#pragma once

// The messages between the members of a room, each a JSON object told apart by "kind" and
// carried as the payload of a relay "data" message. One struct per kind; `encode` writes it
// field by field, `decode_*` reads it back and never throws: every field takes its default
// and an explicit conversion, a message that cannot be used is nothing, and a malformed
// entry of a list ("p", "players") is skipped while the rest is kept.
//
// Fields whose absence means "keep the receiver's current value" are optionals.

#include "engine/core/color.h"
#include "engine/core/json_read.h"
#include "engine/core/vec2.h"
#include "game/arena/match/full_state.h"
#include "game/arena/match/match_rules.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kw {

class Match;

namespace kind {
inline constexpr std::string_view HELLO = "hello";
inline constexpr std::string_view INPUT = "input";
inline constexpr std::string_view TEAM_REQUEST = "team_request";
inline constexpr std::string_view CHAT = "chat";
inline constexpr std::string_view CHAT_LOG = "chat_log";
inline constexpr std::string_view SFX = "sfx";
inline constexpr std::string_view PING = "ping";
inline constexpr std::string_view PONG = "pong";
inline constexpr std::string_view SNAP = "snap";
inline constexpr std::string_view STATE = "state";
} // namespace kind

// Longest chat line, in code points, after trimming.
inline constexpr size_t MAX_CHAT_CHARS = 128;

// `v` rounded to the nearest multiple of 0.01, as snapshots carry numbers.
double _q(double v);

// The payload's "kind"; "" when absent or not a string.
std::string peer_kind(const Json& payload);

// ---- Client to host ----

struct HelloMessage {
    std::optional<std::string> name; // absent: the record keeps its name
    std::optional<std::string> label;
};

struct InputMessage {
    int64_t seq = -1; // -1: none given
    Vec2 dir;         // [0, 0] when absent
    bool kick = false;
    int kick_seq = -1; // 0..255 from a well-behaved client; -1 when absent or out of range
};

struct TeamRequestMessage {
    std::string team_id; // not checked against the known sides
};

struct ClientChatMessage {
    std::string text; // as sent: the host trims and checks it
    bool team_only = false;
    std::optional<Color> nick_color; // "c"; the host ignores it
    std::optional<Color> text_color; // "tc"
};

struct PingMessage {
    int64_t seq = -1;
};

// ---- Host to clients ----

struct HostChatMessage {
    std::string sender;
    std::string name = "Player";
    std::string text;
    Color nick_color = Color::white();
    bool team_only = false;
    std::optional<Color> text_color;
};

struct ChatLogMessage {
    std::string event; // "join" or "leave"
    std::string name = "Player";
};

struct SfxMessage {
    std::string name; // "kick" or "post"
};

struct PongMessage {
    int64_t seq = -1;
};

struct SnapPlayer {
    std::string id;
    Vec2 pos;
    Vec2 facing;
    bool kick = false;
};

// The compact snapshot after every tick. Encoding rounds every number with `_q`.
struct SnapMessage {
    int64_t tick = -1;
    Vec2 ball;
    Vec2 ball_vel;
    std::vector<SnapPlayer> players; // spectators are never in it
    bool hard = false;               // "hb"
};

struct StatePlayer {
    std::string id;
    Vec2 pos;
    Color color = Color::white();
    std::string team;
    std::string name;
    std::string label;
    bool kick_pressed = false;
    Vec2 facing{1.0, 0.0};
};

// The ball of a full state; a missing position keeps the receiver's current one.
struct StateBall {
    std::optional<double> x, y;
    double vx = 0.0, vy = 0.0;
};

// The full state. The host fills every field; a decoded message has the optionals empty for
// the fields it lacked. Settings and flow are what the client's match takes from it.
struct StateMessage : FullStateSettings, FullStateFlow {
    std::vector<StatePlayer> players; // table order, spectators included
    int64_t tick = -1;
    std::optional<StateBall> ball; // absent when "ball" is not an object
};

// ---- Encoding ----

Json encode(const HelloMessage& m);
Json encode(const InputMessage& m);
Json encode(const TeamRequestMessage& m);
Json encode(const ClientChatMessage& m);
Json encode(const PingMessage& m);
Json encode(const HostChatMessage& m);
Json encode(const ChatLogMessage& m);
Json encode(const SfxMessage& m);
Json encode(const PongMessage& m);
Json encode(const SnapMessage& m);
Json encode(const StateMessage& m);

// The host's snapshot and full state of the match as it stands.
SnapMessage make_snap_message(const Match& match);
StateMessage make_state_message(const Match& match);

// ---- Decoding (the payload's "kind" is the caller's business) ----

HelloMessage decode_hello(const Json& payload);
// Nothing when "dir" is present but not an array of two numbers.
std::optional<InputMessage> decode_input(const Json& payload);
TeamRequestMessage decode_team_request(const Json& payload);
ClientChatMessage decode_client_chat(const Json& payload);
PingMessage decode_ping(const Json& payload);
HostChatMessage decode_host_chat(const Json& payload);
ChatLogMessage decode_chat_log(const Json& payload);
SfxMessage decode_sfx(const Json& payload);
PongMessage decode_pong(const Json& payload);
// Nothing for a negative or missing tick, a "b" that is not at least four numbers, or a "p"
// that is not an object.
std::optional<SnapMessage> decode_snap(const Json& payload);
StateMessage decode_state(const Json& payload);

// An array of exactly three numbers as red, green, blue.
std::optional<Color> read_rgb(const Json& value);

} // namespace kw
