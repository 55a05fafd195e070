/*
 * Routes what the local player types, relays chat on the host and applies guarded setting changes.
 * A submitted line is either a command, which process_command() hands to its handler, or a
 * message, which the host broadcasts and a client sends to the host. Handlers check the form of
 * their argument, while the apply functions hold the host, running-match and range checks, so the
 * setup window can call them directly. A changed setting that clients need is followed by a
 * request for the full state.
 */
#include "game/arena/chat/chat_controller.h"

#include "game/arena/chat/chat_command.h"
#include "game/arena/match/match.h"
#include "game/arena/net/peer_messages.h"
#include "game/arena/net/replication_hooks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace kw {

namespace {

constexpr std::array<int64_t, 5> TIME_LIMIT_OPTIONS{4, 6, 8, 10, 12}; // minutes
constexpr int64_t GOAL_LIMIT_MIN = 3;
constexpr int64_t GOAL_LIMIT_MAX = 10;

constexpr const char* STOPPED_ONLY = "Can only be changed while stopped.";
constexpr const char* INVALID_SIZE = "Invalid size. Options: mini, small, medium, large.";
constexpr const char* INVALID_TIME = "Invalid time. Options: 4, 6, 8, 10, 12.";
constexpr const char* INVALID_GOALS = "Invalid goal limit. Options: 3 to 10.";

std::string in_quotes(std::string_view s) {
    return std::string("\"").append(s).append("\"");
}

std::string bool_word(bool v) {
    return v ? "true" : "false";
}

// A colour with zero alpha stands for "no text colour of its own" and becomes an empty optional.
std::optional<Color> visible_color(Color c) {
    if (c.a > 0.0f)
        return c;
    return std::nullopt;
}

// The settings hold seconds while commands speak in minutes: 480.0 becomes 8. Rounding keeps a
// tiny floating-point error from turning that into 7.
int64_t limit_in_minutes(double seconds) {
    return std::llround(seconds / 60.0);
}

// "/auto_assign" and "/self_assign": the same checks and answers around their own change.
void run_flag_command(ChatController& chat, std::string_view arg, std::string_view word,
                      std::string_view what, bool (ChatController::*apply)(bool)) {
    if (arg.empty()) {
        chat.console_error("Usage: /" + std::string(word) + " <true|false>");
        return;
    }
    const std::optional<bool> value = parse_bool_word(arg);
    if (!value) {
        chat.console_error("Expected true or false.");
        return;
    }
    // On false there is nothing to add here, since the apply function has already shown why it
    // refused.
    if ((chat.*apply)(*value))
        chat.console_success(std::string(what) + " set to " + bool_word(*value) + ".");
}

// The whole-number settings: how their answers read.
struct NumberCommand {
    const char* usage;
    // Shown here when the argument is no number at all; the apply function answers a number
    // outside the allowed values with the same text.
    const char* invalid;
    const char* what; // "Time limit"
    const char* unit; // after the number in the answers
};

constexpr NumberCommand TIME_LIMIT_COMMAND{"Usage: /time_limit <4|6|8|10|12>", INVALID_TIME,
                                           "Time limit", " min"};
constexpr NumberCommand GOAL_LIMIT_COMMAND{"Usage: /goal_limit <3-10>", INVALID_GOALS, "Goal limit",
                                           ""};

// The value already held answers success before the host check, so a client learns it too.
void run_number_command(ChatController& chat, std::string_view arg, const NumberCommand& command,
                        int64_t current, bool (ChatController::*apply)(int64_t)) {
    if (arg.empty()) {
        chat.console_error(command.usage);
        return;
    }
    const std::optional<int64_t> value = parse_whole_number(arg);
    if (!value) {
        chat.console_error(command.invalid);
        return;
    }
    // Built from the parsed number and not from the typed text, so "+6" is answered as "6 min".
    const std::string shown = in_quotes(std::to_string(*value) + command.unit);
    // The apply function returns false without a line for an unchanged value, so this case has to
    // be answered here.
    if (*value == current) {
        chat.console_success(std::string(command.what) + " already set to " + shown + ".");
        return;
    }
    if ((chat.*apply)(*value))
        chat.console_success(std::string(command.what) + " set to " + shown + ".");
}

} // namespace

// ---- submitting and routing ----

void ChatController::on_chat_message_submitted(std::string_view text) {
    const std::string_view line = trim_ascii_space(text);
    if (line.empty())
        return;
    // Commands go on uncut; those that carry text shorten their own argument, so the command word
    // does not use up any of the message length.
    if (line.front() == '/') {
        process_command(line);
        return;
    }
    // The host's own lines are cut as a client's are: the host checks clients for the same
    // length.
    const std::string cut = first_chars(line, MAX_CHAT_CHARS);
    const LocalIdentity& me = _match.identity;
    if (me.is_host)
        host_broadcast_chat(me.my_id, me.player_name, cut);
    else
        _client_send_chat(cut, false, Color::transparent());
}

void ChatController::_client_send_chat(const std::string& text, bool team_only, Color text_color) {
    const Color nick = _nick_color_of(_match.identity.my_id);
    // Shown before anything is sent, because the host leaves the sender out when it relays the
    // line. Without a known host the line stays local.
    _hooks.chat_line({_match.identity.player_name, text, nick, visible_color(text_color)});
    const std::string host = _hooks.host_id();
    if (host.empty())
        return;
    ClientChatMessage chat;
    chat.text = text;
    chat.team_only = team_only;
    // Colours travel only with team lines; for an ordinary line these fields keep their defaults
    // and the host looks up the nick colour itself.
    if (team_only) {
        chat.nick_color = nick;
        chat.text_color = text_color;
    }
    _hooks.send_to(host, encode(chat));
}

void ChatController::host_broadcast_chat(const std::string& sender_id,
                                         const std::string& sender_name, const std::string& text,
                                         bool team_only, Color text_color) {
    // The team comes from the host's own record of the sender, which decides both who receives a
    // team line and whether the host sees it.
    const std::string sender_team = _team_of_record(sender_id);
    HostChatMessage chat;
    chat.sender = sender_id;
    chat.name = sender_name;
    chat.text = text;
    chat.nick_color = _nick_color_of(sender_id);
    chat.team_only = team_only;
    chat.text_color = visible_color(text_color);
    const Json payload = encode(chat);
    // Team lines stay out of the spectator stream, which would otherwise show them to people
    // outside the team.
    if (!team_only && _hooks.spectator_stream_wanted())
        _hooks.spectator_message(payload);

    const std::string& my_id = _match.identity.my_id;
    std::vector<std::string> receivers;
    for (const auto& [id, record] : _match.players) {
        // The sender has already shown its own line, and the host's window is served directly at
        // the end.
        if (id == my_id || id == sender_id)
            continue;
        if (team_only && record.team != sender_team)
            continue;
        receivers.push_back(id);
    }
    _hooks.send_to_each(receivers, payload);
    // The host relays team lines of both sides but shows only those of its own. With the host on
    // home, a line from an away player goes to the other away players and stops here; a line the
    // host wrote itself is always shown.
    const bool others_team_line = team_only && sender_id != my_id;
    if (others_team_line && _team_of_record(my_id) != sender_team)
        return;
    _hooks.chat_line({sender_name, text, chat.nick_color, chat.text_color});
}

// ---- commands ----

void ChatController::process_command(std::string_view raw) {
    const std::optional<ChatCommand> command = parse_chat_command(raw);
    // Happens for a bare "/" or one followed only by spaces.
    if (!command) {
        console_error("Empty command.");
        return;
    }
    const std::string& w = command->word;
    const std::string_view arg = command->argument;
    // The word arrives in lower case, so "/Label" and "/LABEL" end up here too.
    if (w == "label")
        _cmd_label(arg);
    else if (w == "t")
        _cmd_team_message(arg);
    else if (w == "help")
        _cmd_help();
    else if (w == "auto_assign")
        _cmd_auto_assign(arg);
    else if (w == "self_assign")
        _cmd_self_assign(arg);
    else if (w == "field_size")
        _cmd_field_size(arg);
    else if (w == "time_limit")
        _cmd_time_limit(arg);
    else if (w == "goal_limit")
        _cmd_goal_limit(arg);
    else if (w == "bots")
        _cmd_bots(arg);
    else if (w == "bot_level")
        _cmd_bot_level(arg);
    else
        console_error("Unknown command: /" + w);
}

void ChatController::_cmd_label(std::string_view arg) {
    if (arg.empty()) {
        console_error("Usage: /label <text>");
        return;
    }
    const std::string label = first_chars(arg, LABEL_CHARS);
    LocalIdentity& me = _match.identity;
    // The label is kept in the player's record, in the local identity and by the ChatHost. The
    // record may be absent, and the other two are updated regardless.
    if (PlayerRecord* own = _match.players.find(me.my_id))
        own->label = label;
    me.player_label = label;
    _host.store_player_label(label);
    // The host spreads the label with the next full state; a client repeats its hello with the new
    // label, if it knows a host.
    if (me.is_host) {
        _hooks.full_state_due();
    } else if (const std::string host = _hooks.host_id(); !host.empty()) {
        _hooks.send_to(host, encode(HelloMessage{me.player_name, label}));
    }
    console_success("Label set to " + in_quotes(label) + ".");
}

void ChatController::_cmd_team_message(std::string_view arg) {
    if (arg.empty()) {
        console_error("Usage: /t <text>");
        return;
    }
    // Only the text after "/t" counts towards the length limit, the same limit as for ordinary
    // messages.
    const std::string text = first_chars(arg, MAX_CHAT_CHARS);
    const LocalIdentity& me = _match.identity;
    if (me.is_host)
        host_broadcast_chat(me.my_id, me.player_name, text, true, TEAM_MESSAGE_COLOR);
    else
        _client_send_chat(text, true, TEAM_MESSAGE_COLOR);
}

void ChatController::_cmd_help() {
    // One system line with line breaks inside, so the time stands only before the heading. Clients
    // get the short list, though the host commands still answer them if typed.
    std::string text = console_ts() + " Command list:\n/label <string>\n/t <string>\n/help";
    if (_match.identity.is_host) {
        text += "\n/auto_assign <bool>\n/self_assign <bool>\n/field_size <string>"
                "\n/time_limit <int>\n/goal_limit <int>\n/bots <int>\n/bot_level <string>";
    }
    _host.add_system_line(text, COMMAND_ANSWER_COLOR);
}

void ChatController::_cmd_bots(std::string_view arg) {
    // Not a number answers with the usage, as a number out of range does.
    const int64_t count = parse_whole_number(arg).value_or(-1);
    // Text that is no number has become -1 by now, which the range check in apply_bot_count()
    // refuses with the usage line.
    if (apply_bot_count(count))
        console_success("Bots set to " + in_quotes(std::to_string(count)) + ".");
}

bool ChatController::apply_bot_count(int64_t count) {
    // The range is checked before the role, so a client with a bad number sees the usage too. It
    // also makes the later cast to int lossless.
    if (count < 0 || count > MAX_HOST_BOTS) {
        console_error("Usage: /bots <0-" + std::to_string(MAX_HOST_BOTS) + ">");
        return false;
    }
    if (_refuse_on_client())
        return false;
    // A ChatHost that does not override set_bot_count() returns false, which means this arena runs
    // no bots.
    if (!_host.set_bot_count(static_cast<int>(count))) {
        console_error("No bots in this room.");
        return false;
    }
    return true;
}

void ChatController::_cmd_bot_level(std::string_view arg) {
    if (arg.empty()) {
        console_error("Usage: /bot_level <easy|normal|hard>");
        return;
    }
    // The role is checked before the level, so a client gets "Host only." even for an unknown
    // level, unlike with /bots.
    if (_refuse_on_client())
        return;
    const std::string level = ascii_lower(arg);
    // The list of levels is not held here: the ChatHost judges the lower-cased word.
    if (!_host.set_bot_level(level)) {
        console_error("Invalid level. Options: easy, normal, hard.");
        return;
    }
    console_success("Bot level set to " + in_quotes(level) + ".");
}

void ChatController::_cmd_auto_assign(std::string_view arg) {
    run_flag_command(*this, arg, "auto_assign", "Auto assign", &ChatController::apply_auto_assign);
}

void ChatController::_cmd_self_assign(std::string_view arg) {
    run_flag_command(*this, arg, "self_assign", "Self assign", &ChatController::apply_self_assign);
}

void ChatController::_cmd_field_size(std::string_view arg) {
    if (arg.empty()) {
        console_error("Usage: /field_size <mini|small|medium|large>");
        return;
    }
    const std::string mode = ascii_lower(arg);
    // An unknown name is answered before the role is looked at, so a client gets the list of sizes
    // instead of "Host only.".
    if (!find_field_mode(mode)) {
        console_error(INVALID_SIZE);
        return;
    }
    // Before the host check, so that a client learns the size it already has.
    if (mode == _match.settings.field_mode) {
        console_success("Field size already set to " + in_quotes(mode) + ".");
        return;
    }
    // Goes through the same checks as the setup window; a client asking for a different size is
    // refused there.
    if (apply_field_size(mode))
        console_success("Field size set to " + in_quotes(mode) + ".");
}

void ChatController::_cmd_time_limit(std::string_view arg) {
    run_number_command(*this, arg, TIME_LIMIT_COMMAND, limit_in_minutes(_match.settings.time_limit),
                       &ChatController::apply_time_limit);
}

void ChatController::_cmd_goal_limit(std::string_view arg) {
    run_number_command(*this, arg, GOAL_LIMIT_COMMAND, _match.settings.goal_limit,
                       &ChatController::apply_goal_limit);
}

// ---- guarded changes ----

bool ChatController::_refuse_on_client() {
    // True means refused, with the error line already shown, so callers just return false.
    // _refuse_while_running() follows the same rule.
    if (_match.identity.is_host)
        return false;
    console_error("Host only.");
    return true;
}

bool ChatController::_refuse_while_running() {
    if (_match.flow.stopped)
        return false;
    console_error(STOPPED_ONLY);
    return true;
}

bool ChatController::apply_auto_assign(bool new_value) {
    if (_refuse_on_client())
        return false;
    // Only decides where later arrivals go; clients never learn it.
    _match.settings.auto_assign = new_value;
    return true;
}

bool ChatController::apply_self_assign(bool new_value) {
    if (_refuse_on_client())
        return false;
    _match.settings.self_assign = new_value;
    // Clients learn the flag through the full state, while the hook carries the news of the
    // change. Both happen even when the value is the same as before.
    _hooks.full_state_due();
    _hooks.self_assign_changed(new_value);
    return true;
}

bool ChatController::apply_field_size(std::string_view new_mode) {
    // The role comes first and || stops at the first refusal, so a client during a running match
    // gets one error line and not two.
    if (_refuse_on_client() || _refuse_while_running())
        return false;
    if (!find_field_mode(new_mode)) {
        console_error(INVALID_SIZE);
        return false;
    }
    // An unchanged size must not go on, as it would put the ball and the players back for nothing.
    // No line is shown; the command answers this case before calling.
    if (new_mode == _match.settings.field_mode)
        return false;
    // The order matters: the mode is stored, the field is set up, the ball and players are placed
    // on it, and only then is the full state requested, so it carries the finished result.
    _match.settings.field_mode = std::string(new_mode);
    _match.setup_field();
    _match.reset_ball_and_realign();
    _hooks.full_state_due();
    return true;
}

bool ChatController::apply_time_limit(int64_t minutes) {
    if (_refuse_on_client() || _refuse_while_running())
        return false;
    // Only the listed values pass: 5 lies between 4 and 12 and is still refused.
    if (std::find(TIME_LIMIT_OPTIONS.begin(), TIME_LIMIT_OPTIONS.end(), minutes) ==
        TIME_LIMIT_OPTIONS.end()) {
        console_error(INVALID_TIME);
        return false;
    }
    const double seconds = static_cast<double>(minutes) * 60.0;
    // Both sides are doubles in seconds, so they are compared with a small tolerance; 6 minutes
    // against a stored 360.0 counts as unchanged.
    if (std::abs(seconds - _match.settings.time_limit) < 1e-6)
        return false;
    _match.settings.time_limit = seconds;
    _hooks.full_state_due();
    return true;
}

bool ChatController::apply_goal_limit(int64_t goals) {
    if (_refuse_on_client() || _refuse_while_running())
        return false;
    // Both ends are allowed, so 3 and 10 pass while 2 and 11 do not. After this check the cast to
    // int cannot lose anything.
    if (goals < GOAL_LIMIT_MIN || goals > GOAL_LIMIT_MAX) {
        console_error(INVALID_GOALS);
        return false;
    }
    if (goals == _match.settings.goal_limit)
        return false;
    _match.settings.goal_limit = static_cast<int>(goals);
    _hooks.full_state_due();
    return true;
}

// ---- setup window ----

SetupState ChatController::setup_state() const {
    // Filled by position, so the order here must follow the fields of SetupState. The two flags
    // are both bool, and swapping them would still compile.
    return {_match.settings.time_limit,  _match.settings.goal_limit,  _match.settings.field_mode,
            _match.settings.auto_assign, _match.settings.self_assign, _host.bot_count()};
}

void ChatController::_answer_setup() {
    // Refused or not: the window shows what it asked for until it hears the actual values.
    _host.set_setup_state(setup_state());
}

void ChatController::on_setup_field_size_requested(std::string_view mode) {
    // The result is ignored on purpose, since the window gets the actual state either way. A
    // refusal still shows its error line in the chat. The other setup requests work alike.
    apply_field_size(mode);
    _answer_setup();
}

void ChatController::on_setup_auto_assign_requested(bool value) {
    apply_auto_assign(value);
    _answer_setup();
}

void ChatController::on_setup_self_assign_requested(bool value) {
    apply_self_assign(value);
    _answer_setup();
}

void ChatController::on_setup_time_limit_requested(int64_t minutes) {
    apply_time_limit(minutes);
    _answer_setup();
}

void ChatController::on_setup_goal_limit_requested(int64_t goals) {
    apply_goal_limit(goals);
    _answer_setup();
}

void ChatController::on_setup_bot_count_requested(int64_t count) {
    apply_bot_count(count);
    _answer_setup();
}

// ---- answers ----

std::string ChatController::console_ts() const {
    const WallTime t = _host.local_time();
    // "[09:05]" takes seven characters and the closing zero; snprintf() cuts anything longer than
    // the buffer.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "[%02d:%02d]", t.hour, t.minute);
    return buffer;
}

void ChatController::console_success(std::string_view msg) {
    _host.add_system_line(console_ts() + " Success: " + std::string(msg), COMMAND_ANSWER_COLOR);
}

void ChatController::console_error(std::string_view msg) {
    _host.add_system_line(console_ts() + " ERROR: " + std::string(msg), COMMAND_ANSWER_COLOR);
}

// ---- colours ----

std::string ChatController::_team_of_record(std::string_view peer_id) const {
    const PlayerRecord* record = _match.players.find(peer_id);
    // A missing record and a record without a team both give an empty string, which
    // _nick_color_of() turns into white.
    return record ? record->team : std::string();
}

Color ChatController::_nick_color_of(std::string_view peer_id) const {
    const std::string team = _team_of_record(peer_id);
    if (team.empty())
        return Color::white();
    return _match.teams.get_team_color(team, 0);
}

} // namespace kw
