#pragma once

// The arena's chat logic: every line the local player submits, the host's routing of every
// chat line (its own and the clients'), the slash commands and the guarded changes of the
// match settings and of the host's bot count, which the setup window shares with the commands.
//
// The host is the hub: `host_broadcast_chat` is the single entry point through which each
// chat line on the host is relayed (team lines only to the sender's team) and shown. Command
// answers are shown only locally, as grey system lines that begin with the time.
//
// Needs: the match (players, teams, settings), replication's hooks (sending, the full state,
// the chat window's player and notice lines, the news of a self-assign change) and a ChatHost
// for what only the arena has (system lines, the saved label, the wall clock, the setup
// window).

#include "engine/core/clock.h"
#include "engine/core/color.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kw {

class Match;
class ReplicationHooks;

// Grey of command answers and of the command list.
inline constexpr Color COMMAND_ANSWER_COLOR{0.6f, 0.6f, 0.6f, 1.0f};
// Text colour of team lines ("#FF467A").
inline constexpr Color TEAM_MESSAGE_COLOR{1.0f, 70.0f / 255.0f, 122.0f / 255.0f, 1.0f};
inline constexpr size_t LABEL_CHARS = 2;
inline constexpr int MAX_HOST_BOTS = 22; // two full sides

// The match settings and the host's bot count as the setup window shows them.
struct SetupState {
    double time_limit = 0.0; // seconds
    int goal_limit = 0;
    std::string field_size;
    bool auto_assign = false;
    bool self_assign = false;
    int bot_count = 0;
    bool operator==(const SetupState&) const = default;
};

class ChatHost {
  public:
    virtual ~ChatHost() = default;
    // A system line of the local chat window.
    virtual void add_system_line(std::string_view text, Color color) = 0;
    // The own label changed: keep it for the run and save it.
    virtual void store_player_label(std::string_view label) = 0;
    virtual WallTime local_time() const = 0;
    // The window host hands the values to its setup window; absent: nothing.
    virtual void set_setup_state(const SetupState& /*state*/) {}
    // Host: how many computer players it runs in its room, and how well they play ("easy",
    // "normal", "hard"). False when this arena runs none, or for an unknown level.
    virtual bool set_bot_count(int /*count*/) { return false; }
    virtual bool set_bot_level(std::string_view /*level*/) { return false; }
    virtual int bot_count() const { return 0; }
};

class ChatController {
  public:
    ChatController(Match& match, ReplicationHooks& hooks, ChatHost& host)
        : _match(match), _hooks(hooks), _host(host) {}

    // A line the local player submitted: a command, or a chat message.
    void on_chat_message_submitted(std::string_view text);

    // Host: relays one chat line to its receivers and shows it in the own window.
    void host_broadcast_chat(const std::string& sender_id, const std::string& sender_name,
                             const std::string& text, bool team_only = false,
                             Color text_color = Color::transparent());

    // One trimmed line that begins with "/".
    void process_command(std::string_view raw);

    // Guarded changes; true when the setting changed or was set. Refusals answer with an
    // error line.
    bool apply_auto_assign(bool new_value);
    bool apply_self_assign(bool new_value);
    bool apply_field_size(std::string_view new_mode);
    bool apply_time_limit(int64_t minutes);
    bool apply_goal_limit(int64_t goals);
    bool apply_bot_count(int64_t count);

    // The setup window's requests: the same changes, each answered with the whole setup state,
    // accepted or refused.
    void on_setup_field_size_requested(std::string_view mode);
    void on_setup_auto_assign_requested(bool value);
    void on_setup_self_assign_requested(bool value);
    void on_setup_time_limit_requested(int64_t minutes);
    void on_setup_goal_limit_requested(int64_t goals);
    void on_setup_bot_count_requested(int64_t count);

    // "[hh:mm]" of the local time.
    std::string console_ts() const;
    void console_success(std::string_view msg);
    void console_error(std::string_view msg);

    SetupState setup_state() const;

  private:
    void _cmd_label(std::string_view arg);
    void _cmd_team_message(std::string_view arg);
    void _cmd_help();
    void _cmd_auto_assign(std::string_view arg);
    void _cmd_self_assign(std::string_view arg);
    void _cmd_field_size(std::string_view arg);
    void _cmd_time_limit(std::string_view arg);
    void _cmd_goal_limit(std::string_view arg);
    void _cmd_bots(std::string_view arg);
    void _cmd_bot_level(std::string_view arg);

    // The client's own line: shown at once, then sent to the host.
    void _client_send_chat(const std::string& text, bool team_only, Color text_color);
    bool _refuse_on_client();
    bool _refuse_while_running();
    void _answer_setup();

    // Index 0 of the team's colours; white for a spectator or an id without a record.
    Color _nick_color_of(std::string_view peer_id) const;
    std::string _team_of_record(std::string_view peer_id) const;

    Match& _match;
    ReplicationHooks& _hooks;
    ChatHost& _host;
};

} // namespace kw
