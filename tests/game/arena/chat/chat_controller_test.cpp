/*
 * Drives the chat controller against a real Match, with recording doubles in place of the network
 * and the window. A submitted line goes one of two ways: after a slash it is parsed as a command,
 * answered locally with a timestamped system line and perhaps applied to the match; otherwise it
 * is sent as chat. The host sends chat to the other players and announces changed settings with a
 * full state, while a client sends its lines to the host and shows them itself. The tests read the
 * result from the recorded lines, messages and events, so each case builds a fresh fixture or
 * clears the recorder first.
 */
#include "game/arena/chat/chat_command.h"
#include "game/arena/chat/chat_controller.h"
#include "game/arena/match/match.h"
#include "game/arena/net/peer_messages.h"
#include "tests/game/arena/net/recording_hooks.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

// Replication's recording double, plus the full states the chat asks for.
class ChatHooks : public test::RecordingHooks {
  public:
    // Counted apart from the sent messages, so a test can tell a command that changed shared state
    // from one that merely answered.
    int full_states = 0;
    void full_state_due() override { ++full_states; }
};

// Plays the window and the bot runner for the controller and keeps what it is told. Lines and
// colours are pushed together, so the same index in both belongs to one answer.
class RecordingChatHost : public ChatHost {
  public:
    std::vector<std::string> lines;
    std::vector<Color> colors;
    std::vector<std::string> stored_labels;
    std::vector<SetupState> setup_states;

    void add_system_line(std::string_view text, Color color) override {
        lines.emplace_back(text);
        colors.push_back(color);
    }
    void store_player_label(std::string_view label) override { stored_labels.emplace_back(label); }
    // A fixed clock, so that the time prefix of an answer is known: 9, 5 and 30 give "[09:05] ",
    // zero-padded and without the seconds.
    WallTime local_time() const override { return {2024, 5, 1, 9, 5, 30}; }
    void set_setup_state(const SetupState& s) override { setup_states.push_back(s); }

    // Set to false, this makes set_bot_count refuse without recording anything, which the
    // controller reports as "No bots in this room."
    bool runs_bots = true;
    std::vector<int> bot_counts;
    std::vector<std::string> bot_levels;
    bool set_bot_count(int count) override {
        if (runs_bots)
            bot_counts.push_back(count);
        return runs_bots;
    }
    // The last accepted count is the current one, and 0 stands until a count is accepted. A
    // refused count therefore leaves the old value to be read back.
    int bot_count() const override { return bot_counts.empty() ? 0 : bot_counts.back(); }
    bool set_bot_level(std::string_view level) override {
        // Matches lower case alone, so "/bot_level HARD" succeeds because the controller lowers
        // the argument before it calls here.
        const bool known = level == "easy" || level == "normal" || level == "hard";
        if (known)
            bot_levels.emplace_back(level);
        return known;
    }
};

// A room of four: the local program ("me", host or client), "h1" on home, "a1" on away and
// "s1" in the stands.
struct ChatFixture {
    // The same room serves both roles: is_host decides whether "me" is the authority or a client
    // of "hostpeer". Pass an empty my_team to put "me" in the stands.
    explicit ChatFixture(bool is_host, std::string_view my_team = HOME_TEAM_ID)
        : match(LocalIdentity{"me", is_host, "Me", "10"}, &hooks), chat(match, hooks, host) {
        // The colour checks ask this loaded catalogue for the expected team colour, so they do not
        // depend on the exact values in the data file.
        match.load_teams_data(std::string(KW_SOURCE_DIR) + "/data/teams.json");
        // The peer id a client must address. On the host it is the local player's own id.
        hooks.host = is_host ? "me" : "hostpeer";
        // The order of these calls matters: the routing tests expect receivers in the order the
        // players were added. With h2 and h3 added later, a line from a1 goes to h1, s1, h2, h3,
        // not in sorted order.
        add("me", my_team, "Me");
        add("h1", HOME_TEAM_ID, "Hanna");
        add("a1", AWAY_TEAM_ID, "Abel");
        add("s1", "", "Sam");
    }
    // The team is written both to the record and to player_team. Keep the two equal, or code that
    // reads one would disagree with code that reads the other. An empty team means a spectator.
    void add(const std::string& id, std::string_view team, const std::string& name) {
        PlayerRecord r;
        r.team = std::string(team);
        r.name = name;
        match.players.insert(id, r);
        match.player_team[id] = std::string(team);
    }
    // Lists one peer per recorded message, in sending order. It suits a relay that sends each
    // receiver its own message; the fan-out test reads the peers list instead.
    std::vector<std::string> receivers(std::string_view kind) const {
        std::vector<std::string> out;
        for (const auto& s : hooks.sent_of(kind))
            out.push_back(s.peer);
        return out;
    }

    // Members are built in this order. The match takes the address of hooks and the chat works on
    // all three objects, so hooks and host must come first and chat last.
    ChatHooks hooks;
    RecordingChatHost host;
    Match match;
    ChatController chat;
};

// The word is lowered, but the argument keeps its case and inner spaces and loses the outer ones:
// "/  label   A B  " gives "label" and "A B". A slash followed by blanks alone is no command at
// all.
TEST(ChatCommandParse, SplitsAtTheFirstSpaceAndLowersTheWord) {
    struct Case {
        const char* line;
        bool parsed;
        const char* word;
        const char* argument;
    };
    const Case cases[] = {
        {"/", false, "", ""},
        {"/    ", false, "", ""},
        {"/HELP", true, "help", ""},
        {"/Foo bar", true, "foo", "bar"},
        {"/  label   A B  ", true, "label", "A B"},
        {"/t\thi there", true, "t\thi", "there"}, // only the space character splits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const auto command = parse_chat_command(c.line);
        // Must stop the test on a mismatch, because the checks below dereference the command.
        ASSERT_EQ(command.has_value(), c.parsed);
        if (!c.parsed)
            continue;
        EXPECT_EQ(command->word, c.word);
        EXPECT_EQ(command->argument, c.argument);
    }
}

TEST(ChatCommandParse, WholeNumbersAndBools) {
    EXPECT_EQ(parse_whole_number("+4"), 4);
    EXPECT_EQ(parse_whole_number("-3"), -3);
    // A number too big for 64 bits is held at the maximum instead of failing, so it reaches the
    // range check of a command as a huge value and is refused there.
    EXPECT_EQ(parse_whole_number("99999999999999999999"), INT64_MAX);
    // The whole text has to be a sign and digits: a lone sign, a fraction, an exponent or even one
    // trailing space makes it fail.
    for (const char* bad : {"six", "", "+", "4.0", "4 ", "1e3"})
        EXPECT_FALSE(parse_whole_number(bad)) << bad;
    EXPECT_EQ(parse_bool_word("TRUE"), true);
    EXPECT_EQ(parse_bool_word("False"), false);
    // An unknown word must stay apart from false: "/auto_assign yes" has to answer "Expected true
    // or false." and not switch the setting off.
    EXPECT_FALSE(parse_bool_word("yes"));
}

// Each command's answer (after the "[09:05] " prefix) and how many full states it sent.
TEST(ChatCommands, AnswersAndFullStatesOnHostAndClient) {
    struct Case {
        bool host;
        bool running;
        // The limit before the command, in seconds, while the command takes minutes. With 360 here
        // "/time_limit 6" asks for the value already set, and with 240 it asks for a change.
        double time_limit;
        const char* line;
        const char* answer;
        int states;
    };
    // The rows also pin the order of the checks. A missing or bad argument is reported first, then
    // a value that is already set counts as success, even for a client or in a running match. Only
    // a real change meets the host and stopped checks: a client gets success for "/field_size
    // MINI" but "Host only." for "/field_size large". The two assign commands may change during
    // play, and of them self_assign alone sends a full state.
    const Case cases[] = {
        {true, false, 240, "/", "ERROR: Empty command.", 0},
        {true, false, 240, "/Foo bar", "ERROR: Unknown command: /foo", 0},
        {true, false, 240, "/label", "ERROR: Usage: /label <text>", 0},
        {true, false, 240, "/t", "ERROR: Usage: /t <text>", 0},
        {true, false, 240, "/auto_assign", "ERROR: Usage: /auto_assign <true|false>", 0},
        {true, true, 240, "/auto_assign TRUE", "Success: Auto assign set to true.", 0},
        {false, false, 240, "/auto_assign TRUE", "ERROR: Host only.", 0},
        {true, false, 240, "/auto_assign yes", "ERROR: Expected true or false.", 0},
        {false, false, 240, "/auto_assign yes", "ERROR: Expected true or false.", 0},
        {true, false, 240, "/self_assign", "ERROR: Usage: /self_assign <true|false>", 0},
        {true, true, 240, "/self_assign false", "Success: Self assign set to false.", 1},
        {false, false, 240, "/self_assign true", "ERROR: Host only.", 0},
        {true, false, 240, "/field_size", "ERROR: Usage: /field_size <mini|small|medium|large>", 0},
        {true, false, 240, "/field_size huge",
         "ERROR: Invalid size. Options: mini, small, medium, large.", 0},
        {false, false, 240, "/field_size MINI", "Success: Field size already set to \"mini\".", 0},
        {false, false, 240, "/field_size large", "ERROR: Host only.", 0},
        {true, true, 240, "/field_size large", "ERROR: Can only be changed while stopped.", 0},
        {true, false, 240, "/field_size Large", "Success: Field size set to \"large\".", 1},
        {true, false, 240, "/time_limit", "ERROR: Usage: /time_limit <4|6|8|10|12>", 0},
        {true, false, 240, "/time_limit six", "ERROR: Invalid time. Options: 4, 6, 8, 10, 12.", 0},
        {true, false, 240, "/time_limit 5", "ERROR: Invalid time. Options: 4, 6, 8, 10, 12.", 0},
        {true, false, 240, "/time_limit 99999999999999999999",
         "ERROR: Invalid time. Options: 4, 6, 8, 10, 12.", 0},
        {true, true, 240, "/time_limit 6", "ERROR: Can only be changed while stopped.", 0},
        {true, true, 360, "/time_limit 6", "Success: Time limit already set to \"6 min\".", 0},
        {false, false, 240, "/time_limit 4", "Success: Time limit already set to \"4 min\".", 0},
        {false, false, 240, "/time_limit 6", "ERROR: Host only.", 0},
        {true, false, 240, "/time_limit 8", "Success: Time limit set to \"8 min\".", 1},
        {true, false, 240, "/goal_limit", "ERROR: Usage: /goal_limit <3-10>", 0},
        {true, false, 240, "/goal_limit many", "ERROR: Invalid goal limit. Options: 3 to 10.", 0},
        {true, false, 240, "/goal_limit 11", "ERROR: Invalid goal limit. Options: 3 to 10.", 0},
        {true, true, 240, "/goal_limit 5", "Success: Goal limit already set to \"5\".", 0},
        {false, false, 240, "/goal_limit 5", "Success: Goal limit already set to \"5\".", 0},
        {false, false, 240, "/goal_limit 7", "ERROR: Host only.", 0},
        {true, true, 240, "/goal_limit 7", "ERROR: Can only be changed while stopped.", 0},
        {true, false, 240, "/GOAL_LIMIT +3", "Success: Goal limit set to \"3\".", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.host ? "host " : "client ") + (c.running ? "running " : "") +
                     c.line);
        ChatFixture f(c.host);
        // Set directly, because starting through the match's own request asks for a full state,
        // which would spoil the count checked below.
        f.match.flow.stopped = !c.running;
        f.match.settings.time_limit = c.time_limit;
        // The added blanks must be trimmed before the slash is looked for, or the line would go
        // out as chat. They must not count as an argument either: "/label " still answers with its
        // usage.
        f.chat.on_chat_message_submitted(std::string("  ") + c.line + " ");
        // One command gives exactly one answer. Stopping here also protects the indexing that
        // follows.
        ASSERT_EQ(f.host.lines.size(), 1u);
        EXPECT_EQ(f.host.lines[0], std::string("[09:05] ") + c.answer);
        EXPECT_EQ(f.host.colors[0], COMMAND_ANSWER_COLOR);
        EXPECT_EQ(f.hooks.full_states, c.states);
        EXPECT_TRUE(f.hooks.sent_of(kind::CHAT).empty()) << "a command never goes out as chat";
    }
}

TEST(ChatCommands, ChangesTakeEffectOnlyOnSuccess) {
    ChatFixture f(true);
    // Moved off the centre first, so that finding it there later proves the size change placed it
    // again.
    f.match.ball.pos = {1, 1};
    f.chat.process_command("/field_size medium");
    EXPECT_EQ(f.match.settings.field_mode, "medium");
    // Changing the mode name is not enough: the geometry has to be rebuilt from it, and the ball
    // and the players placed for the new field.
    EXPECT_DOUBLE_EQ(f.match.field.width, find_field_mode("medium")->width);
    EXPECT_EQ(f.match.ball.pos, f.match.field.center());
    EXPECT_EQ(f.match.players.find("h1")->pos, f.match.spawn_pos_for(HOME_TEAM_ID, "h1"));

    f.chat.process_command("/time_limit 12");
    f.chat.process_command("/goal_limit 10");
    f.chat.process_command("/auto_assign true");
    f.chat.process_command("/self_assign true");
    // Twelve minutes are stored as 12 * 60 = 720 seconds.
    EXPECT_DOUBLE_EQ(f.match.settings.time_limit, 720.0);
    EXPECT_EQ(f.match.settings.goal_limit, 10);
    EXPECT_TRUE(f.match.settings.auto_assign);
    EXPECT_TRUE(f.match.settings.self_assign);
    EXPECT_EQ(f.hooks.count("self_assign_changed:on"), 1);

    // Refused while running: nothing moves.
    f.match.flow.stopped = false;
    // Both values are valid and differ from the current ones, so the running match is the one
    // reason left to refuse them.
    f.chat.process_command("/goal_limit 3");
    f.chat.process_command("/field_size mini");
    EXPECT_EQ(f.match.settings.goal_limit, 10);
    EXPECT_EQ(f.match.settings.field_mode, "medium");
}

// The cut label has to reach the player's record, the local identity and the host's store alike.
// Only the way of telling others differs: the host sends a full state, a client a hello to the
// host.
TEST(ChatCommands, LabelKeepsTwoCharactersAndTellsTheOthers) {
    ChatFixture host(true);
    host.chat.process_command("/label ABC");
    EXPECT_EQ(host.match.players.find("me")->label, "AB");
    EXPECT_EQ(host.match.identity.player_label, "AB");
    EXPECT_EQ(host.host.stored_labels, std::vector<std::string>{"AB"});
    EXPECT_EQ(host.hooks.full_states, 1);
    EXPECT_TRUE(host.hooks.sent_of(kind::HELLO).empty());

    ChatFixture client(false);
    // In UTF-8 each of these letters takes two bytes, so a cut after two bytes would leave a
    // single letter.
    client.chat.process_command("/label ÄÖÜ"); // characters, not bytes
    EXPECT_EQ(client.match.players.find("me")->label, "ÄÖ");
    EXPECT_EQ(client.hooks.full_states, 0);
    const auto hellos = client.hooks.sent_of(kind::HELLO);
    ASSERT_EQ(hellos.size(), 1u);
    EXPECT_EQ(hellos[0].peer, "hostpeer");
    // The hello repeats the name next to the new label, so the host gets both from one message.
    EXPECT_EQ(hellos[0].payload["name"], "Me");
    EXPECT_EQ(hellos[0].payload["label"], "ÄÖ");
}

// A client is not offered the commands it would be refused.
TEST(ChatCommands, HelpListsEveryCommandOnTheHostAndThreeOnAClient) {
    ChatFixture host(true);
    host.chat.process_command("/help");
    EXPECT_EQ(host.host.lines.at(0),
              "[09:05] Command list:\n/label <string>\n/t <string>\n/help\n/auto_assign <bool>\n"
              "/self_assign <bool>\n/field_size <string>\n/time_limit <int>\n/goal_limit <int>\n"
              "/bots <int>\n/bot_level <string>");
    ChatFixture client(false);
    // Text after the word is ignored by help, and the word is lowered here as well.
    client.chat.process_command("/Help me");
    EXPECT_EQ(client.host.lines.at(0),
              "[09:05] Command list:\n/label <string>\n/t <string>\n/help");
}

TEST(ChatCommands, BotsAndTheirLevelAreTheHostsToSet) {
    struct Case {
        bool host;
        bool runs_bots;
        const char* line;
        const char* answer;
        // What reached the bot runner. An empty list in a refused row shows that no count or level
        // took effect.
        std::vector<int> counts;
        std::vector<std::string> levels;
    };
    // Both ends of 0 to 22 are allowed, and 0 is a real request for no bots. Missing, unreadable
    // and out-of-range counts share the usage answer, whereas an unknown level gets its own.
    const Case cases[] = {
        {true, true, "/bots 6", "Success: Bots set to \"6\".", {6}, {}},
        {true, true, "/bots 0", "Success: Bots set to \"0\".", {0}, {}},
        {true, true, "/bots", "ERROR: Usage: /bots <0-22>", {}, {}},
        {true, true, "/bots 23", "ERROR: Usage: /bots <0-22>", {}, {}},
        {true, true, "/bots -1", "ERROR: Usage: /bots <0-22>", {}, {}},
        {true, true, "/bots many", "ERROR: Usage: /bots <0-22>", {}, {}},
        {false, true, "/bots 4", "ERROR: Host only.", {}, {}},
        {true, false, "/bots 4", "ERROR: No bots in this room.", {}, {}},
        {true, true, "/bot_level HARD", "Success: Bot level set to \"hard\".", {}, {"hard"}},
        {true, true, "/bot_level", "ERROR: Usage: /bot_level <easy|normal|hard>", {}, {}},
        {true,
         true,
         "/bot_level expert",
         "ERROR: Invalid level. Options: easy, normal, hard.",
         {},
         {}},
        {false, true, "/bot_level easy", "ERROR: Host only.", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ChatFixture f(c.host);
        f.host.runs_bots = c.runs_bots;
        f.chat.process_command(c.line);
        ASSERT_EQ(f.host.lines.size(), 1u);
        EXPECT_EQ(f.host.lines[0], std::string("[09:05] ") + c.answer);
        EXPECT_EQ(f.host.bot_counts, c.counts);
        EXPECT_EQ(f.host.bot_levels, c.levels);
    }
}

// A request from the setup window is answered with the complete state, whether it was applied,
// changed nothing or was refused. That puts a control the user has moved back to the value that
// really holds.
TEST(ChatCommands, SetupWindowGetsTheWholeStateAfterEveryRequest) {
    ChatFixture f(true);
    f.chat.on_setup_time_limit_requested(10);
    f.chat.on_setup_goal_limit_requested(5);      // unchanged
    f.chat.on_setup_field_size_requested("nope"); // refused
    f.chat.on_setup_bot_count_requested(9);
    f.chat.on_setup_bot_count_requested(23); // refused
    // Ten minutes appear as 600 seconds, next to the untouched defaults. The last field is the bot
    // count.
    const SetupState after{600.0, 5, "mini", false, false, 0};
    const SetupState with_bots{600.0, 5, "mini", false, false, 9};
    // Five requests give five states. The second changes nothing and the third is refused, so both
    // repeat the first; 9 bots are accepted, and the refused 23 leaves them at 9.
    EXPECT_EQ(f.host.setup_states,
              (std::vector<SetupState>{after, after, after, with_bots, with_bots}));
    // Unlike typed commands, window requests add no line on success or when nothing changes. Just
    // the two refusals are printed.
    ASSERT_EQ(f.host.lines.size(), 2u);
    EXPECT_EQ(f.host.lines[0], "[09:05] ERROR: Invalid size. Options: mini, small, medium, large.");
    EXPECT_EQ(f.host.lines[1], "[09:05] ERROR: Usage: /bots <0-22>");

    // A room that runs no bots hands back 0.
    ChatFixture no_bots(true);
    no_bots.host.runs_bots = false;
    no_bots.chat.on_setup_bot_count_requested(3);
    ASSERT_EQ(no_bots.host.setup_states.size(), 1u);
    // The count is read back from the host and not copied from the request, so the refused 3 does
    // not show.
    EXPECT_EQ(no_bots.host.setup_states[0].bot_count, 0);

    // A client's request is refused, and the window still hears the values it must show.
    ChatFixture client(false);
    client.chat.on_setup_self_assign_requested(true);
    ASSERT_EQ(client.host.setup_states.size(), 1u);
    EXPECT_FALSE(client.host.setup_states[0].self_assign);
}

// ---- routing ----

TEST(ChatRouting, HostLineGoesToEveryoneButItselfWithTheTeamColour) {
    ChatFixture f(true);
    // The outer blanks are cut off before sending, as the text check below shows.
    f.chat.on_chat_message_submitted("  hello all  ");
    EXPECT_EQ(f.receivers(kind::CHAT), (std::vector<std::string>{"h1", "a1", "s1"}));
    const Json sent = f.hooks.sent_of(kind::CHAT).at(0).payload;
    EXPECT_EQ(sent["sender"], "me");
    EXPECT_EQ(sent["name"], "Me");
    EXPECT_EQ(sent["text"], "hello all");
    // An ordinary line leaves the team fields out altogether instead of sending them as false or
    // empty.
    EXPECT_FALSE(sent.contains("team_only"));
    EXPECT_FALSE(sent.contains("tc"));
    const Color home = f.match.teams.get_team_color(HOME_TEAM_ID, 0);
    // The expected colour is rebuilt from red, green and blue, since the message is not expected
    // to carry the team colour's own alpha.
    EXPECT_EQ(as_color(sent["c"]), Color(home.r, home.g, home.b));
    // The host is not among its own receivers; it shows the line locally through the hooks.
    ASSERT_EQ(f.hooks.chats.size(), 1u);
    EXPECT_EQ(f.hooks.chats[0].nick_color, home);
    EXPECT_FALSE(f.hooks.chats[0].text_color);
}

// Spectators count as a team of their own here, so a team line from the stands stays in the
// stands.
TEST(ChatRouting, TeamLinesReachOnlyTheSendersTeam) {
    struct Case {
        std::string host_team;
        std::string sender;
        std::vector<std::string> receivers;
        bool shown_on_host;
    };
    const Case cases[] = {
        {std::string(HOME_TEAM_ID), "h1", {}, true},  // host shares home with h1
        {std::string(AWAY_TEAM_ID), "h1", {}, false}, // h1 alone at home
        {std::string(AWAY_TEAM_ID), "a1", {}, true},  // both away: the host is the mate
        {std::string(HOME_TEAM_ID), "s1", {}, false}, // a lone spectator
        {"", "s1", {}, true},                         // host in the stands with s1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host_team + " " + c.sender);
        ChatFixture f(true, c.host_team);
        // These give h1 and s1 a mate besides the host. a1 gets none, so with an away host its
        // line is shown there and nothing is sent.
        f.add("h2", HOME_TEAM_ID, "Hugo");
        f.add("s2", "", "Sue");
        f.chat.host_broadcast_chat(c.sender, "Name", "psst", true, TEAM_MESSAGE_COLOR);
        // The sender is left out because it has already shown its own line, and the host because
        // it is served by shown_on_host.
        std::vector<std::string> expected;
        if (c.sender == "h1")
            expected = {"h2"};
        if (c.sender == "s1")
            expected = {"s2"};
        EXPECT_EQ(f.receivers(kind::CHAT), expected);
        // The host relays each team line but may show it only when it is on the sender's side.
        EXPECT_EQ(f.hooks.chats.size(), c.shown_on_host ? 1u : 0u);
        for (const auto& s : f.hooks.sent_of(kind::CHAT)) {
            EXPECT_EQ(s.payload["team_only"], true);
            EXPECT_EQ(as_color(s.payload["tc"]),
                      Color(TEAM_MESSAGE_COLOR.r, TEAM_MESSAGE_COLOR.g, TEAM_MESSAGE_COLOR.b));
        }
    }
}

TEST(ChatRouting, ARelayThatFansOutCarriesALineToSeveralInOneMessage) {
    // With the host on the away side, the home line concerns h2 and h3 alone.
    ChatFixture f(true, AWAY_TEAM_ID);
    // With this set, one message names all its receivers instead of one message going to each.
    f.hooks.fans_out = true;
    f.add("h2", HOME_TEAM_ID, "Hugo");
    f.add("h3", HOME_TEAM_ID, "Hal");
    f.chat.host_broadcast_chat("h1", "Hanna", "psst", true, TEAM_MESSAGE_COLOR);
    ASSERT_EQ(f.hooks.sent.size(), 1u);
    EXPECT_EQ(f.hooks.sent[0].peers, (std::vector<std::string>{"h2", "h3"}));
    EXPECT_EQ(f.hooks.sent[0].payload["team_only"], true);
    f.hooks.clear();
    f.chat.host_broadcast_chat("a1", "Abel", "all of you", false, Color::transparent());
    ASSERT_EQ(f.hooks.sent.size(), 1u);
    // The sender a1 and the host are left out, and the rest follow in the order they were added.
    EXPECT_EQ(f.hooks.sent[0].peers, (std::vector<std::string>{"h1", "s1", "h2", "h3"}));
}

TEST(ChatRouting, HostsOwnLineIsCutLikeAClients) {
    ChatFixture f(true);
    f.chat.on_chat_message_submitted(std::string(300, 'w'));
    // One copy each for h1, a1 and s1. The 300 characters are cut to 128 in these and in the
    // host's own view, so all players read the same text.
    ASSERT_EQ(f.hooks.sent_of(kind::CHAT).size(), 3u);
    for (const auto& s : f.hooks.sent_of(kind::CHAT))
        EXPECT_EQ(s.payload["text"], std::string(128, 'w'));
    ASSERT_EQ(f.hooks.chats.size(), 1u);
    EXPECT_EQ(f.hooks.chats[0].text, std::string(128, 'w'));
}

TEST(ChatRouting, HostTeamCommandKeepsToItsTeamAndCuts) {
    ChatFixture f(true, AWAY_TEAM_ID);
    // The limit applies to the argument, not to the typed line: all 128 characters that remain are
    // x, with nothing lost to the "/t " in front.
    f.chat.process_command("/t " + std::string(300, 'x'));
    // a1 is the one other away player.
    EXPECT_EQ(f.receivers(kind::CHAT), std::vector<std::string>{"a1"});
    EXPECT_EQ(f.hooks.sent_of(kind::CHAT)[0].payload["text"], std::string(128, 'x'));
    ASSERT_EQ(f.hooks.chats.size(), 1u);
    EXPECT_EQ(f.hooks.chats[0].text_color, TEAM_MESSAGE_COLOR);
    EXPECT_TRUE(f.host.lines.empty()) << "no success answer";
}

TEST(ChatRouting, ClientShowsItsOwnLineAndSendsItToTheHostCut) {
    ChatFixture f(false, AWAY_TEAM_ID);
    f.chat.on_chat_message_submitted(std::string(200, 'y'));
    ASSERT_EQ(f.hooks.chats.size(), 1u);
    EXPECT_EQ(f.hooks.chats[0].text, std::string(128, 'y'));
    // The client colours its own name from its own team, without waiting for the host.
    EXPECT_EQ(f.hooks.chats[0].nick_color, f.match.teams.get_team_color(AWAY_TEAM_ID, 0));
    const auto sent = f.hooks.sent_of(kind::CHAT);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].peer, "hostpeer");
    // Compared as a whole: an ordinary client line holds the kind and the text and nothing else.
    // The sender id and name are in the message the host sends on.
    EXPECT_EQ(sent[0].payload, (Json{{"kind", "chat"}, {"text", std::string(128, 'y')}}));

    // Cleared so that the team line is again the first and only entry.
    f.hooks.clear();
    f.chat.process_command("/t " + std::string(300, 'z'));
    const auto team = f.hooks.sent_of(kind::CHAT);
    ASSERT_EQ(team.size(), 1u);
    EXPECT_EQ(team[0].payload["text"], std::string(128, 'z'));
    EXPECT_EQ(team[0].payload["team_only"], true);
    // A client's team line, unlike its ordinary one, brings the name colour and the text colour
    // along.
    EXPECT_TRUE(as_color(team[0].payload["c"]));
    EXPECT_TRUE(as_color(team[0].payload["tc"]));
    EXPECT_EQ(f.hooks.chats.at(0).text_color, TEAM_MESSAGE_COLOR);
}

TEST(ChatRouting, ClientWithoutItsRecordUsesWhiteAndBlankLinesDoNothing) {
    ChatFixture f(false);
    // The name colour depends on this record, so without it the controller has to fall back to
    // white and still show the line.
    f.match.players.erase("me");
    // Spaces and a tab trim to nothing, and the line is dropped before it is shown or sent.
    f.chat.on_chat_message_submitted(" \t ");
    EXPECT_TRUE(f.hooks.chats.empty());
    EXPECT_TRUE(f.hooks.sent.empty());
    f.chat.on_chat_message_submitted("hi");
    EXPECT_EQ(f.hooks.chats.at(0).nick_color, Color::white());
}

} // namespace
} // namespace kw
