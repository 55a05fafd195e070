/*
 * Replays the relay document as one conversation, in document order, against a real RelayHub and
 * real AppStates. RelayReplay feeds the hub what parties send and compares its frames with the
 * examples. GameReplay makes the game produce the same messages, or hands it the relay's examples
 * and checks its state. The two never talk to each other: the document's text is what both are
 * held to. Both keep state from one example to the next, so the order of the examples matters.
 */
#include "engine/core/clock.h"
#include "game/global/app_state.h"
#include "relay/relay_hub.h"
#include "tests/docs/protocol/doc_examples_support.h"
#include "tests/game/global/app_state_support.h"
#include "tests/relay/recording_sink.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

namespace kw {
namespace {

using test::canonical;
using test::DocExample;

// Every occurrence of `from` in `text` replaced by `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement that contains `from` is not
    // replaced again. `from` must not be empty, or the loop would not end.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The relay side of the conversation: the hub with one connection per party. The relay
// draws its own peer ids; frames are translated between them and the ones the document
// shows, which each party's "welcome" example gives.
class RelayReplay {
  public:
    explicit RelayReplay(const relay::RelayConfig& config) : _hub(config, _clock) {}

    void send(const DocExample& e) {
        _clock.advance_ms(1000); // apart enough for every per-second rule
        Party& p = _party(e.from);
        std::string text = e.text;
        // The document's ids mean nothing to the hub, so they become the ones it drew. A party's
        // "welcome" must therefore come before any message that names its id.
        for (const auto& [actual, shown] : _shown_ids)
            text = replaced(text, shown, actual);
        _hub.receive_text(*p.peer, text);
    }

    void expect_received(const DocExample& e) {
        Party& p = _party(e.to);
        ASSERT_LT(p.read, p.sink->frames.size()) << "the relay sent " << e.to << " nothing";
        // `read` is a cursor over the party's frames: each example takes the next one, so order
        // counts within a party but not between parties.
        std::string frame = p.sink->frames[p.read++];
        const Json type = e.json.value("type", Json());
        // Recorded before the translation below, because the welcome frame itself carries the new
        // id. If the hub drew "x7" where the document shows "p1", later frames have "x7" turned
        // into "p1" before the comparison.
        if (type == "welcome")
            _shown_ids[read_string(*parse_json(frame), "id", "")] = read_string(e.json, "id", "");
        for (const auto& [actual, shown] : _shown_ids)
            frame = replaced(frame, actual, shown);
        const std::optional<Json> got = parse_json(frame);
        ASSERT_TRUE(got) << frame;
        EXPECT_EQ(canonical(*got), canonical(e.json));
    }

    // Frames the document does not show.
    std::vector<std::string> unshown() const {
        std::vector<std::string> out;
        // Whatever lies past a party's cursor was sent by the relay but matched by no example.
        for (const auto& [name, p] : _parties)
            for (size_t i = p.read; i < p.sink->frames.size(); ++i)
                out.push_back(name + ": " + p.sink->frames[i]);
        return out;
    }

  private:
    struct Party {
        std::shared_ptr<relay::RecordingSink> sink = std::make_shared<relay::RecordingSink>();
        std::unique_ptr<relay::Peer> peer;
        size_t read = 0;
    };

    // Connects a party at its first mention, as sender or receiver, so a document can open with a
    // frame from the relay. Later mentions reuse the same connection.
    Party& _party(const std::string& name) {
        Party& p = _parties[name];
        if (!p.peer)
            p.peer = _hub.connect(p.sink);
        return p;
    }

    // Declared before _hub, which is built with it. _parties comes after _hub, so the peers are
    // destroyed before the hub.
    ManualClock _clock;
    relay::RelayHub _hub;
    std::map<std::string, Party> _parties;
    std::map<std::string, std::string> _shown_ids; // actual -> shown
};

// The game side: one AppState per copy of the game, linked to a scripted server that
// sends it the relay's examples and records what it sends.
class GameReplay {
  public:
    static bool is_game(const std::string& party) {
        return party == "host" || party == "member" || party == "guest";
    }

    // The copy builds the message through the AppState call that sends it in the game.
    void send(const DocExample& e) {
        Copy& c = _copy(e.from);
        const std::string type = read_string(e.json, "type", "");
        const Json payload = read_object(e.json, "payload");
        if (type == "join-room") {
            const Json metadata = read_object(payload, "metadata");
            c.peer.app.join_room(read_string(payload, "key", ""), read_string(metadata, "name", ""),
                                 metadata);
        } else if (type == "leave-room") {
            c.peer.app.leave_room();
        } else if (type == "data" && e.json.contains("targets")) {
            const Json& targets = e.json["targets"];
            // Fails unless this copy already counts multicast as offered, so the example has to
            // follow whatever tells the game so.
            ASSERT_TRUE(c.peer.app.relay_offers(RELAY_FEATURE_MULTICAST));
            c.peer.app.send_to_many(targets.get<std::vector<std::string>>(), e.json["payload"]);
        } else if (type == "data") {
            c.peer.app.send_to(read_string(e.json, "target", ""), e.json["payload"]);
        } else {
            // Such a message is replayed against the relay only; `sent` stays put because the game
            // sent nothing.
            return; // built by screens, not by AppState
        }
        // `sent` counts the messages already compared, so this runs frames until the scripted
        // server holds one more.
        ASSERT_TRUE(test::run_frames({&c.peer}, [&] {
            return c.server.received().size() > c.sent;
        })) << "the game sent nothing";
        Json sent = *parse_json(c.server.received()[c.sent++]);
        Json expected = e.json;
        // The game sends its own VERSION as the instance, so the value shown in the document is
        // not compared.
        if (has_key(expected["payload"], "instance"))
            expected["payload"]["instance"] = c.peer.app.VERSION;
        EXPECT_EQ(canonical(sent), canonical(expected));
    }

    // The copy reads the message and changes its state as the message says.
    void receive(const DocExample& e) {
        Copy& c = _copy(e.to);
        const size_t before = c.peer.messages.size();
        c.server.send_text(e.text);
        // Waits for a new message rather than a fixed number of frames, as the text travels over a
        // real socket.
        ASSERT_TRUE(test::run_frames({&c.peer}, [&] { return c.peer.messages.size() > before; }));
        EXPECT_EQ(canonical(c.peer.messages.back()), canonical(e.json));

        const AppState& app = c.peer.app;
        const std::string type = read_string(e.json, "type", "");
        if (type == "welcome") {
            // The "?" defaults make a field missing from the example fail the comparison, where an
            // empty default could match a state that was never set.
            EXPECT_EQ(app.my_id, read_string(e.json, "id", "?"));
            EXPECT_EQ(Json(app.relay_features), read_array(e.json, "features"));
        } else if (type == "room-created" || type == "room-joined") {
            EXPECT_EQ(app.is_host, type == "room-created");
            // The creator is the host, so its own id is expected; a joiner must take the host's id
            // from the message.
            EXPECT_EQ(app.host_id,
                      type == "room-created" ? app.my_id : read_string(e.json, "hostId", "?"));
            EXPECT_EQ(app.room_id, read_string(e.json, "key", "?"));
            const Json metadata = read_object(e.json, "metadata");
            // Only the keys the example shows are compared; the app may hold others.
            for (const auto& [key, value] : metadata.items())
                EXPECT_EQ(app.room_metadata.value(key, Json()), value) << key;
        } else if (type == "host-disconnected") {
            EXPECT_FALSE(app.is_host);
            EXPECT_EQ(app.host_id, "");
        } else if (type == "error") {
            EXPECT_FALSE(app.joined_room()) << "a refused join stays recorded";
        }
    }

  private:
    // One running game with a scripted server of its own. `server` is declared first because the
    // peer's configuration needs its URL.
    struct Copy {
        Copy()
            : server(test::TestServer::Mode::WebSocket, false),
              peer(test::test_config(server.url("ws"))) {}
        test::TestServer server;
        test::Peer peer;
        size_t sent = 0;
    };

    Copy& _copy(const std::string& name) {
        auto& c = _copies[name];
        if (!c) {
            c = std::make_unique<Copy>();
            c->peer.app.connect_to_server();
            // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function
            // returning a reference cannot do.
            EXPECT_TRUE(test::run_frames({&c->peer}, [&] { return c->peer.app.is_link_open(); }));
        }
        return *c;
    }

    std::map<std::string, std::unique_ptr<Copy>> _copies;
};

TEST(RelayContractDoc, TheConversationIsWhatRelayAndGameDo) {
    const std::vector<DocExample> examples = test::read_doc_examples("docs/protocol/relay.md");
    ASSERT_FALSE(examples.empty()) << "docs/protocol/relay.md has no examples";
    relay::RelayConfig config; // as the document says: --max-rooms 1 --max-members 2
    config.max_rooms = 1;
    config.max_members = 2;
    RelayReplay relay(config);
    GameReplay game;
    std::set<std::string> shown;
    // A fatal assertion inside a replay call ends that call only, so later examples still run; one
    // written in this loop ends the test.
    for (const DocExample& e : examples) {
        SCOPED_TRACE(e.where());
        ASSERT_TRUE(e.json.is_object()) << e.text;
        ASSERT_TRUE(e.from == "relay" || e.to == "relay") << e.from << "->" << e.to;
        const std::string type = read_string(e.json, "type", "");
        if (e.to == "relay") {
            relay.send(e);
            // Parties with other names speak to the relay alone, and their messages do not count
            // as game examples below.
            if (GameReplay::is_game(e.from)) {
                game.send(e);
                shown.insert("to relay: " + type);
            }
        } else {
            // The relay must really send this frame before the game is given the document's
            // version of it.
            relay.expect_received(e);
            if (GameReplay::is_game(e.to))
                game.receive(e);
            shown.insert("from relay: " + type);
        }
    }
    // Together with the cursors this makes the document complete for this conversation: one extra
    // relay frame fails the test and is printed with its party.
    EXPECT_EQ(relay.unshown(), std::vector<std::string>{});
    // Guards against a document that passes because a message type has no example left.
    for (const char* type : {"join-room", "leave-room", "list-rooms", "data"})
        EXPECT_TRUE(shown.count(std::string("to relay: ") + type)) << "no game example of " << type;
    for (const char* type : {"welcome", "room-created", "room-joined", "peer-joined", "peer-left",
                             "host-disconnected", "data", "rooms-list", "error", "pong"})
        EXPECT_TRUE(shown.count(std::string("from relay: ") + type)) << "no example of " << type;
}

} // namespace
} // namespace kw
