/*
 * Converts the peer messages between structs and JSON, and builds the snap and full state from the
 * match. Encoders start from an object with its kind and leave out optional values that are not
 * set. Decoders treat a value of the wrong type as missing and fall back to a default or an empty
 * optional; input and snap can be refused as a whole. Keys and fallbacks on the two sides have to
 * agree, so a field is changed in its encoder and decoder together.
 */
#include "game/arena/net/peer_messages.h"

#include "game/arena/match/match.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace kw {

namespace {

// Returns a pointer into `obj`, valid as long as that JSON value is neither changed nor destroyed.
// A payload that isn't an object counts as having no members, which spares the callers that check.
const Json* member(const Json& obj, std::string_view key) {
    if (!obj.is_object())
        return nullptr;
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

// Absent and wrongly typed both give nullopt, while an empty string is a value. Hello needs the
// difference: an empty name replaces the record's name, an absent one leaves it.
std::optional<std::string> optional_string(const Json& obj, std::string_view key) {
    const Json* m = member(obj, key);
    if (!m || !m->is_string())
        return std::nullopt;
    return m->get<std::string>();
}

std::optional<double> optional_float(const Json& obj, std::string_view key) {
    const Json* m = member(obj, key);
    return m ? as_number(*m) : std::nullopt;
}

std::optional<bool> optional_bool(const Json& obj, std::string_view key) {
    const Json* m = member(obj, key);
    if (!m || !m->is_boolean())
        return std::nullopt;
    return m->get<bool>();
}

std::optional<Color> optional_rgb(const Json& obj, std::string_view key) {
    const Json* m = member(obj, key);
    return m ? read_rgb(*m) : std::nullopt;
}

// A float channel as the shortest decimal that reads back to the same float: 0.9f goes out
// as 0.9, not 0.8999999761581421.
double wire_float(float f) {
    char buf[32];
    // to_chars writes no terminator, so the last byte of the buffer is held back for the one
    // strtod needs.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf - 1, f);
    if (ec != std::errc())
        return f;
    *end = '\0';
    return std::strtod(buf, nullptr);
}

Json rgb_json(Color c) {
    return Json::array({wire_float(c.r), wire_float(c.g), wire_float(c.b)});
}

// Matching against the known values keeps a number outside the enum from being cast into it;
// anything unknown becomes NONE.
CountdownType countdown_type_from(int64_t value) {
    switch (value) {
    case static_cast<int>(CountdownType::KICKOFF):
        return CountdownType::KICKOFF;
    case static_cast<int>(CountdownType::GOAL):
        return CountdownType::GOAL;
    default:
        return CountdownType::NONE;
    }
}

std::optional<StatePlayer> decode_state_player(const Json& entry) {
    if (!entry.is_object())
        return std::nullopt;
    auto id = optional_string(entry, "id");
    auto x = optional_float(entry, "x");
    auto y = optional_float(entry, "y");
    auto team = optional_string(entry, "team");
    auto name = optional_string(entry, "name");
    auto color = optional_rgb(entry, "c");
    // These fields have no sensible fallback, so the entry is refused without one of them. An
    // empty team passes because it means the grandstand, but an empty id could not name a record.
    if (!id || id->empty() || !x || !y || !team || !name || !color)
        return std::nullopt;
    StatePlayer p;
    p.id = std::move(*id);
    p.pos = {*x, *y};
    p.color = *color;
    p.team = std::move(*team);
    p.name = std::move(*name);
    p.label = read_string(entry, "label", "");
    p.kick_pressed = read_bool(entry, "kick_pressed", false);
    // Without a facing the player looks along positive x, a unit vector rather than zero.
    p.facing = {read_float(entry, "fx", 1.0), read_float(entry, "fy", 0.0)};
    return p;
}

// An array of at least `n` numbers; nothing otherwise.
bool numbers_at_least(const Json& value, size_t n, double* out) {
    if (!value.is_array() || value.size() < n)
        return false;
    // On failure `out` may already hold the leading numbers, so callers use it just after a true
    // result. Surplus elements are ignored; callers that need an exact length test the size
    // themselves.
    for (size_t i = 0; i < n; ++i) {
        auto v = as_number(value[i]);
        if (!v)
            return false;
        out[i] = *v;
    }
    return true;
}

Json with_kind(std::string_view k) {
    Json j = Json::object();
    j["kind"] = k;
    return j;
}

} // namespace

// Rounds to hundredths to keep snaps short: 12.3456 becomes 1234.56, then 1235, then 12.35.
double _q(double v) {
    return std::round(v * 100.0) / 100.0;
}

std::string peer_kind(const Json& payload) {
    return read_string(payload, "kind", "");
}

// Exactly three numbers are required, so a colour with an alpha channel is refused rather than
// shortened. The values are not clamped to a range here.
std::optional<Color> read_rgb(const Json& value) {
    if (!value.is_array() || value.size() != 3)
        return std::nullopt;
    double c[3];
    if (!numbers_at_least(value, 3, c))
        return std::nullopt;
    return Color{static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2])};
}

// ---- Encoding ----

Json encode(const HelloMessage& m) {
    // Leaving out an unset name or label tells the host to keep what its record has.
    Json j = with_kind(kind::HELLO);
    if (m.name)
        j["name"] = *m.name;
    if (m.label)
        j["label"] = *m.label;
    return j;
}

Json encode(const InputMessage& m) {
    Json j = with_kind(kind::INPUT);
    j["seq"] = m.seq;
    // The direction goes out unrounded, unlike the vectors of a snap, so the host steers with the
    // client's own numbers.
    j["dir"] = Json::array({m.dir.x, m.dir.y});
    j["kick"] = m.kick;
    j["kick_seq"] = m.kick_seq;
    return j;
}

Json encode(const TeamRequestMessage& m) {
    Json j = with_kind(kind::TEAM_REQUEST);
    j["team_id"] = m.team_id;
    return j;
}

Json encode(const ClientChatMessage& m) {
    Json j = with_kind(kind::CHAT);
    j["text"] = m.text;
    // Colours travel just with team messages; in an ordinary line they are left out even when set.
    if (m.team_only) {
        j["team_only"] = true;
        if (m.nick_color)
            j["c"] = rgb_json(*m.nick_color);
        if (m.text_color)
            j["tc"] = rgb_json(*m.text_color);
    }
    return j;
}

Json encode(const PingMessage& m) {
    Json j = with_kind(kind::PING);
    j["seq"] = m.seq;
    return j;
}

Json encode(const HostChatMessage& m) {
    Json j = with_kind(kind::CHAT);
    j["sender"] = m.sender;
    j["name"] = m.name;
    j["text"] = m.text;
    // The nick colour is written for every line, while the text colour is left out when unset so
    // that the receiver can tell that none was chosen.
    j["c"] = rgb_json(m.nick_color);
    if (m.team_only)
        j["team_only"] = true;
    if (m.text_color)
        j["tc"] = rgb_json(*m.text_color);
    return j;
}

Json encode(const ChatLogMessage& m) {
    Json j = with_kind(kind::CHAT_LOG);
    j["event"] = m.event;
    j["name"] = m.name;
    return j;
}

Json encode(const SfxMessage& m) {
    Json j = with_kind(kind::SFX);
    j["name"] = m.name;
    return j;
}

Json encode(const PongMessage& m) {
    Json j = with_kind(kind::PONG);
    j["seq"] = m.seq;
    return j;
}

// Snaps go out after every tick, so they use short keys and plain arrays. The order inside the
// arrays is the format: decode_snap reads the same positions back, and a new value can only be
// appended without shifting the others.
Json encode(const SnapMessage& m) {
    Json j = with_kind(kind::SNAP);
    j["t"] = m.tick;
    j["b"] = Json::array({_q(m.ball.x), _q(m.ball.y), _q(m.ball_vel.x), _q(m.ball_vel.y)});
    Json p = Json::object();
    for (const SnapPlayer& sp : m.players) {
        // Keyed by player id, five numbers each: position, facing, then the kick as 1 or 0 so that
        // the whole array can be read as numbers.
        p[sp.id] = Json::array(
            {_q(sp.pos.x), _q(sp.pos.y), _q(sp.facing.x), _q(sp.facing.y), sp.kick ? 1 : 0});
    }
    j["p"] = std::move(p);
    j["hb"] = m.hard ? 1 : 0;
    return j;
}

Json encode(const StateMessage& m) {
    Json j = with_kind(kind::STATE);
    Json players = Json::array();
    for (const StatePlayer& p : m.players) {
        // Member by member: a nested initializer list copies every value twice.
        Json e = Json::object();
        e["id"] = p.id;
        // Positions and facings are sent at full precision here, where a snap would round them.
        e["x"] = p.pos.x;
        e["y"] = p.pos.y;
        e["c"] = rgb_json(p.color);
        e["team"] = p.team;
        e["name"] = p.name;
        e["label"] = p.label;
        e["kick_pressed"] = p.kick_pressed;
        e["fx"] = p.facing.x;
        e["fy"] = p.facing.y;
        players.push_back(std::move(e));
    }
    j["players"] = std::move(players);
    j["tick"] = m.tick;
    // Each coordinate is optional on its own, but the velocities are always written with a ball.
    if (m.ball) {
        Json ball = Json::object();
        if (m.ball->x)
            ball["x"] = *m.ball->x;
        if (m.ball->y)
            ball["y"] = *m.ball->y;
        ball["vx"] = m.ball->vx;
        ball["vy"] = m.ball->vy;
        j["ball"] = std::move(ball);
    }
    // The nested pairs form a JSON object with the two sides as keys, which is the shape
    // decode_state looks for.
    if (m.score)
        j["score"] = {{"home", m.score->home}, {"away", m.score->away}};
    j["celebration"] = m.celebration;
    // An unset value is omitted rather than sent as zero, so the receiver can tell "not given"
    // from a timer that stands at zero. The same goes for the other optional fields below.
    if (m.celebration_t)
        j["celebration_t"] = *m.celebration_t;
    if (m.scoring_team)
        j["scoring_team"] = *m.scoring_team;
    if (m.match_time)
        j["match_time"] = *m.match_time;
    j["match_ended"] = m.match_ended;
    if (m.match_end_timer)
        j["match_end_timer"] = *m.match_end_timer;
    if (m.match_paused)
        j["match_paused"] = *m.match_paused;
    if (m.match_stopped)
        j["match_stopped"] = *m.match_stopped;
    j["countdown_active"] = m.countdown_active;
    j["countdown_time"] = m.countdown_time;
    // Sent as the enum's number, so renumbering CountdownType changes the protocol.
    j["countdown_type"] = static_cast<int>(m.countdown_type);
    if (m.field_size)
        j["field_size"] = *m.field_size;
    if (m.time_limit)
        j["time_limit"] = *m.time_limit;
    if (m.goal_limit)
        j["goal_limit"] = *m.goal_limit;
    if (m.self_assign)
        j["self_assign"] = *m.self_assign;
    return j;
}

SnapMessage make_snap_message(const Match& match) {
    SnapMessage m;
    m.tick = match.sim_tick;
    m.ball = match.ball.pos;
    m.ball_vel = match.ball.vel;
    m.hard = match.ball.hard_snap;
    m.players.reserve(match.players.size());
    for (const auto& [id, record] : match.players) {
        // Spectators have no place on the pitch, so snaps leave them out. Their absence removes
        // nobody, since clients drop players on the strength of a full state alone.
        if (is_spectator(record))
            continue;
        m.players.push_back({id, record.pos, record.facing, record.kick_pressed});
    }
    return m;
}

// Spectators stay in this list: a client removes every record that a state does not mention. The
// remaining fields are copied from the match as it stands at this tick.
StateMessage make_state_message(const Match& match) {
    StateMessage m;
    m.players.reserve(match.players.size());
    for (const auto& [id, r] : match.players) {
        m.players.push_back(
            {id, r.pos, r.color, r.team, r.name, r.label, r.kick_pressed, r.facing});
    }
    m.tick = match.sim_tick;
    m.ball = StateBall{match.ball.pos.x, match.ball.pos.y, match.ball.vel.x, match.ball.vel.y};
    m.score = match.score;
    m.celebration = match.flow.celebration_active;
    m.celebration_t = match.flow.celebration_timer;
    m.scoring_team = match.flow.scoring_team;
    m.match_time = match.flow.time;
    m.match_ended = match.flow.ended;
    m.match_end_timer = match.flow.end_timer;
    m.match_paused = match.flow.paused;
    m.match_stopped = match.flow.stopped;
    m.countdown_active = match.flow.countdown_active;
    m.countdown_time = match.flow.countdown_time;
    m.countdown_type = match.flow.countdown_type;
    m.field_size = match.settings.field_mode;
    m.time_limit = match.settings.time_limit;
    m.goal_limit = match.settings.goal_limit;
    m.self_assign = match.settings.self_assign;
    return m;
}

// ---- Decoding ----

HelloMessage decode_hello(const Json& payload) {
    return {optional_string(payload, "name"), optional_string(payload, "label")};
}

std::optional<InputMessage> decode_input(const Json& payload) {
    InputMessage m;
    // An absent direction leaves the default in place, while a malformed one refuses the whole
    // message. The exact size test turns away a third number, which numbers_at_least alone would
    // let through.
    if (const Json* dir = member(payload, "dir")) {
        double xy[2];
        if (dir->size() != 2 || !numbers_at_least(*dir, 2, xy))
            return std::nullopt;
        m.dir = {xy[0], xy[1]};
    }
    m.seq = read_int(payload, "seq", -1);
    m.kick = read_bool(payload, "kick", false);
    const int64_t kick_seq = read_int(payload, "kick_seq", -1);
    // The range is tested on the 64-bit value before narrowing: 3000000000 does not fit an int and
    // becomes -1, the same as a missing counter.
    m.kick_seq = kick_seq >= 0 && kick_seq <= std::numeric_limits<int>::max()
                     ? static_cast<int>(kick_seq)
                     : -1;
    return m;
}

TeamRequestMessage decode_team_request(const Json& payload) {
    return {read_string(payload, "team_id", "")};
}

ClientChatMessage decode_client_chat(const Json& payload) {
    ClientChatMessage m;
    m.text = read_string(payload, "text", "");
    m.team_only = read_bool(payload, "team_only", false);
    m.nick_color = optional_rgb(payload, "c");
    m.text_color = optional_rgb(payload, "tc");
    return m;
}

// A ping without a seq yields -1, and the host's pong then carries that -1 back.
PingMessage decode_ping(const Json& payload) {
    return {read_int(payload, "seq", -1)};
}

HostChatMessage decode_host_chat(const Json& payload) {
    HostChatMessage m;
    m.sender = read_string(payload, "sender", "");
    m.name = read_string(payload, "name", "Player");
    m.text = read_string(payload, "text", "");
    // A missing or malformed colour falls back to white, because the chat line needs some nick
    // colour. The text colour stays optional.
    m.nick_color = optional_rgb(payload, "c").value_or(Color::white());
    m.team_only = read_bool(payload, "team_only", false);
    m.text_color = optional_rgb(payload, "tc");
    return m;
}

ChatLogMessage decode_chat_log(const Json& payload) {
    return {read_string(payload, "event", ""), read_string(payload, "name", "Player")};
}

SfxMessage decode_sfx(const Json& payload) {
    return {read_string(payload, "name", "")};
}

PongMessage decode_pong(const Json& payload) {
    return {read_int(payload, "seq", -1)};
}

std::optional<SnapMessage> decode_snap(const Json& payload) {
    SnapMessage m;
    // A missing tick reads as -1 and falls under the same refusal as a negative one, since a
    // snapshot can't be placed in time without it.
    m.tick = read_int(payload, "t", -1);
    if (m.tick < 0)
        return std::nullopt;
    const Json* b = member(payload, "b");
    const Json* p = member(payload, "p");
    double ball[4];
    // The ball and the player object are both required; an empty player object is fine and gives a
    // snapshot of the ball alone.
    if (!b || !numbers_at_least(*b, 4, ball) || !p || !p->is_object())
        return std::nullopt;
    m.ball = {ball[0], ball[1]};
    m.ball_vel = {ball[2], ball[3]};
    m.players.reserve(p->size());
    for (auto it = p->begin(); it != p->end(); ++it) {
        double v[5];
        // A malformed entry costs that one player its update, not the whole snapshot.
        if (!numbers_at_least(it.value(), 5, v))
            continue;
        m.players.push_back({it.key(), {v[0], v[1]}, {v[2], v[3]}, v[4] != 0.0});
    }
    m.hard = read_int(payload, "hb", 0) != 0;
    return m;
}

// Always returns a message: missing parts become defaults or empty optionals, which leaves it to
// the match to decide what an absent setting means.
StateMessage decode_state(const Json& payload) {
    StateMessage m;
    if (const Json* players = member(payload, "players"); players && players->is_array()) {
        m.players.reserve(players->size());
        for (const Json& entry : *players) {
            // A refused entry is simply not in the list, so the client treats that player as
            // missing from the table.
            if (auto p = decode_state_player(entry))
                m.players.push_back(std::move(*p));
        }
    }
    // Unlike a snap, a state without a tick is still decoded, with -1 in its place.
    m.tick = read_int(payload, "tick", -1);
    if (const Json* ball = member(payload, "ball"); ball && ball->is_object()) {
        // Coordinates stay optional so that the client can fill a gap with its current ball; a
        // missing velocity becomes zero.
        m.ball = StateBall{optional_float(*ball, "x"), optional_float(*ball, "y"),
                           read_float(*ball, "vx", 0.0), read_float(*ball, "vy", 0.0)};
    }
    if (const Json* score = member(payload, "score"); score && score->is_object()) {
        // Negative counts and those too large for an int become 0, so -3 reads as 0. One bad side
        // leaves the other intact.
        auto goals = [&](std::string_view side) {
            const int64_t v = read_int(*score, side, 0);
            return v >= 0 && v <= std::numeric_limits<int>::max() ? static_cast<int>(v) : 0;
        };
        m.score = Score{goals("home"), goals("away")};
    }
    m.celebration = read_bool(payload, "celebration", false);
    m.celebration_t = optional_float(payload, "celebration_t");
    m.scoring_team = optional_string(payload, "scoring_team");
    m.match_time = optional_float(payload, "match_time");
    m.match_ended = read_bool(payload, "match_ended", false);
    m.match_end_timer = optional_float(payload, "match_end_timer");
    m.match_paused = optional_bool(payload, "match_paused");
    m.match_stopped = optional_bool(payload, "match_stopped");
    m.countdown_active = read_bool(payload, "countdown_active", false);
    m.countdown_time = read_float(payload, "countdown_time", 0.0);
    // The fallback 0 passes through the same mapping as a received number, so the result is one of
    // the three known types.
    m.countdown_type = countdown_type_from(read_int(payload, "countdown_type", 0));
    m.field_size = optional_string(payload, "field_size");
    m.time_limit = optional_float(payload, "time_limit");
    if (const Json* g = member(payload, "goal_limit"))
        m.goal_limit = as_int(*g);
    m.self_assign = optional_bool(payload, "self_assign");
    return m;
}

} // namespace kw
