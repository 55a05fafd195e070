/*
 * Drives a WebSocket client against local test servers and checks what a caller can see: its
 * state, its queued messages and the wording of its errors. Except for the URL parser's table, the
 * tests share one pattern. connect() returning true means only that an attempt has begun, and the
 * outcome shows up while poll_until keeps calling client.poll() until a condition holds. The
 * parameterised fixture runs the same exchanges over ws and wss, and the tests after it cover
 * certificates, failures before the link opens and closing early.
 */
#include "engine/net/web_socket_client.h"
#include "tests/engine/net/reserved_port.h"
#include "tests/engine/net/test_server.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

using test::poll_until;
using test::TestCertificates;
using test::TestServer;
using State = WebSocketClient::State;

TEST(WebSocketUrl, ParsesWhatTheClientAcceptsAndSaysWhyNot) {
    struct Case {
        const char* url;
        bool ok;
        bool tls;
        const char* host;
        const char* port;
        const char* target;
        const char* problem; // for a refused URL: the reason given
    };
    const Case cases[] = {
        {"ws://127.0.0.1:47863", true, false, "127.0.0.1", "47863", "/", ""},
        {"wss://relay.example.org/rooms?x=1", true, true, "relay.example.org", "443", "/rooms?x=1",
         ""},
        {"WS://host", true, false, "host", "80", "/", ""},
        {"ws://[::1]:9000/a#frag", true, false, "::1", "9000", "/a", ""},
        {"ws://host?q", true, false, "host", "80", "/?q", ""},
        {"http://host/", false, false, "", "", "",
         "unsupported scheme \"http\" (use ws:// or wss://)"},
        {"ws://", false, false, "", "", "", "no host name"},
        {"ws://:80/", false, false, "", "", "", "no host name"},
        {"ws://host:0/", false, false, "", "", "", "port 0 is out of range (1-65535)"},
        {"ws://host:70000/", false, false, "", "", "", "port 70000 is out of range (1-65535)"},
        {"ws://host:1234567/", false, false, "", "", "", "port 1234567 is out of range (1-65535)"},
        {"ws://host:8a/", false, false, "", "", "", "port \"8a\" is not a number"},
        {"ws://user@host/", false, false, "", "", "", "a user name in the URL is not supported"},
        {"ws://[::1/", false, false, "", "", "", "unclosed \"[\" around the IPv6 address"},
        {"127.0.0.1:47863", false, false, "", "", "",
         "not a URL (expected ws://HOST[:PORT] or wss://HOST[:PORT])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        std::string problem;
        const auto parsed = parse_web_socket_url(c.url, &problem);
        // Must be an ASSERT: on a mismatch the test stops here, before the lines below dereference
        // an empty result.
        ASSERT_EQ(parsed.has_value(), c.ok);
        // Checked for accepted URLs too, which must leave the problem text empty.
        EXPECT_EQ(problem, c.problem);
        if (!c.ok)
            continue;
        EXPECT_EQ(parsed->tls, c.tls);
        EXPECT_EQ(parsed->host, c.host);
        EXPECT_EQ(parsed->port, c.port);
        EXPECT_EQ(parsed->target, c.target);
    }
}

// The parameter chooses the transport, true for TLS. Both the server and the URL scheme are
// derived from it, so the two agree within a test.
class WebSocketLink : public testing::TestWithParam<bool> {
  protected:
    bool tls() const { return GetParam(); }
    std::string scheme() const { return tls() ? "wss" : "ws"; }
    WebSocketClient::Options options() const {
        WebSocketClient::Options o;
        o.extra_ca_file = TestCertificates::get().ca_file;
        return o;
    }
    // Connects `client` to `server` and polls until the link is open.
    bool open(WebSocketClient& client, const TestServer& server) const {
        // A connect() that is refused at once makes this false without any polling.
        return client.connect(server.url(scheme())) &&
               poll_until([&] { client.poll(); }, [&] { return client.is_open(); });
    }
    static bool poll_until_closed(WebSocketClient& client) {
        return poll_until([&] { client.poll(); }, [&] { return client.state() == State::Closed; });
    }
};

TEST_P(WebSocketLink, ExchangesTextFramesInOrderAndClosesCleanly) {
    TestServer server(TestServer::Mode::WebSocket, tls());
    WebSocketClient client(options());
    EXPECT_EQ(client.state(), State::NotStarted);
    // Refused rather than kept for later: the list the server has received further down starts
    // with "one".
    EXPECT_FALSE(client.send_text("too early"));

    ASSERT_TRUE(client.connect(server.url(scheme(), "/relay")));
    EXPECT_EQ(client.state(), State::Connecting);
    // Waits for the end of Connecting instead of for Open, so a failed attempt ends the wait as
    // well and the next check can print its last_error().
    ASSERT_TRUE(
        poll_until([&] { client.poll(); }, [&] { return client.state() != State::Connecting; }));
    ASSERT_EQ(client.state(), State::Open) << client.last_error();

    for (const char* text : {"one", "two", "three"})
        EXPECT_TRUE(client.send_text(text));
    server.send_text("{\"type\":\"welcome\"}");
    // 70000 is more than 65535, the largest length the 16-bit form can carry.
    server.send_text(std::string(70000, 'x')); // needs the 64-bit length form
    // The two directions progress independently, so both are awaited: two messages queued in the
    // client and three received by the server. Nothing is taken from the queue before that, which
    // keeps the count at 2.
    ASSERT_TRUE(poll_until(
        [&] { client.poll(); },
        [&] { return client.pending_messages() == 2 && server.received().size() == 3; }));
    EXPECT_EQ(server.received(), (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(client.take_message(), "{\"type\":\"welcome\"}");
    EXPECT_EQ(client.take_message()->size(), 70000u);
    // An empty queue yields an empty optional, not an empty string.
    EXPECT_FALSE(client.take_message().has_value());

    // close() must not overtake text that was accepted before it: "last" still has to reach the
    // server, while a send made after close() is refused at once, without waiting for the state to
    // become Closed.
    client.send_text("last");
    client.close();
    EXPECT_FALSE(client.send_text("after close"));
    ASSERT_TRUE(
        poll_until([&] { client.poll(); }, [&] { return client.state() == State::Closed; }));
    EXPECT_EQ(server.received().back(), "last");
}

TEST_P(WebSocketLink, ServerThatGoesAwayClosesTheLink) {
    // Each round has its own server and client, as the link of the previous round has ended.
    for (const bool clean : {false, true}) {
        SCOPED_TRACE(clean ? "close frame" : "dropped");
        TestServer server(TestServer::Mode::WebSocket, tls());
        WebSocketClient client(options());
        ASSERT_TRUE(client.connect(server.url(scheme())));
        ASSERT_TRUE(poll_until([&] { client.poll(); }, [&] { return client.is_open(); }));
        if (clean)
            server.close_connection();
        else
            server.drop_connection();
        ASSERT_TRUE(
            poll_until([&] { client.poll(); }, [&] { return client.state() == State::Closed; }));
        // Only the orderly close has a fixed wording. For a dropped connection it is enough that
        // some reason is given.
        if (clean)
            EXPECT_EQ(client.last_error(), "closed by the server");
        else
            EXPECT_FALSE(client.last_error().empty());
        EXPECT_FALSE(client.send_text("gone"));
    }
}

TEST_P(WebSocketLink, MessageOverTheLimitClosesTheLink) {
    TestServer server(TestServer::Mode::WebSocket, tls());
    auto o = options();
    // The message sent below is one byte longer than this limit.
    o.max_message_bytes = 1000;
    WebSocketClient client(o);
    ASSERT_TRUE(open(client, server));
    server.send_text(std::string(1001, 'x'));
    ASSERT_TRUE(poll_until_closed(client));
    // The message that broke the limit is not handed to the caller, not even in part.
    EXPECT_EQ(client.pending_messages(), 0u);
}

TEST_P(WebSocketLink, KeepsItselfAliveAndClosesWhenTheServerFallsSilent) {
    TestServer server(TestServer::Mode::WebSocket, tls());
    auto o = options();
    // Short enough to test quickly. The client has to ping often enough that an answer arrives
    // within each 0.6 s, or it would close a healthy link itself.
    o.idle_timeout_s = 0.6;
    WebSocketClient client(o);
    ASSERT_TRUE(open(client, server));
    // Nothing but the answers to its own pings comes back, and they keep the link open.
    ASSERT_TRUE(poll_until([&] { client.poll(); },
                           [&] { return server.pings() >= 3 || !client.is_open(); }));
    // The wait above also ends when the link closes, so this check tells three answered pings from
    // a link lost too early.
    EXPECT_TRUE(client.is_open()) << client.last_error();

    server.freeze();
    ASSERT_TRUE(poll_until_closed(client));
    // The configured timeout appears in the message, so changing idle_timeout_s above means
    // changing this text.
    EXPECT_EQ(client.last_error(), "nothing heard from the server for 0.6 s");
}

// The generator turns the parameter into a readable suffix, so a failing test's name ends in /ws
// or /wss.
INSTANTIATE_TEST_SUITE_P(PlainAndTls, WebSocketLink, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "wss" : "ws"; });

TEST(WebSocketClient, RefusesAServerCertificateFromAnUntrustedCa) {
    TestServer server(TestServer::Mode::WebSocket, true);
    // Both settings must lead to the same refusal during the handshake.
    for (const std::string& ca : {std::string(), TestCertificates::get().other_ca_file}) {
        WebSocketClient::Options o;
        o.extra_ca_file = ca;
        WebSocketClient client(o);
        ASSERT_TRUE(client.connect(server.url("wss")));
        bool was_open = false;
        ASSERT_TRUE(poll_until(
            [&] {
                client.poll();
                // Sampled after each poll and remembered, since a link that opened briefly and
                // then closed would look the same in the final state.
                was_open |= client.is_open();
            },
            [&] { return client.state() == State::Closed; }));
        EXPECT_FALSE(was_open);
        EXPECT_NE(client.last_error().find("TLS handshake failed"), std::string::npos)
            << client.last_error();
    }
}

// The URL is put together by hand to make the host the name localhost. The link opens only if the
// certificate is accepted for that name.
TEST(WebSocketClient, VerifiesTheNameGivenInTheUrl) {
    TestServer server(TestServer::Mode::WebSocket, true);
    WebSocketClient::Options o;
    o.extra_ca_file = TestCertificates::get().ca_file;
    WebSocketClient client(o);
    ASSERT_TRUE(client.connect("wss://localhost:" + std::to_string(server.port()) + "/"));
    ASSERT_TRUE(
        poll_until([&] { client.poll(); }, [&] { return client.state() != State::Connecting; }));
    EXPECT_EQ(client.state(), State::Open) << client.last_error();
}

// The first two blocks fail inside connect(), which returns false and leaves the client Closed
// without a poll. In the last two connect() succeeds, and the failure arrives through polling.
TEST(WebSocketClient, FailuresBeforeOpeningEndClosed) {
    {
        WebSocketClient client;
        EXPECT_FALSE(client.connect("http://127.0.0.1/"));
        EXPECT_EQ(client.state(), State::Closed);
        EXPECT_NE(client.last_error().find("invalid WebSocket URL"), std::string::npos);
        // A client that has failed does not take a second address, even a well-formed one. A port
        // that refuses connections would not explain the false: the third block gets true from
        // connect() for one.
        EXPECT_FALSE(client.connect("ws://127.0.0.1:1/"));
    }
    {
        WebSocketClient::Options o;
        o.extra_ca_file = "/nonexistent/ca.pem";
        WebSocketClient client(o);
        EXPECT_FALSE(client.connect("wss://127.0.0.1:1/"));
        EXPECT_EQ(client.state(), State::Closed);
    }
    {
        const test::ReservedPort refusing;
        WebSocketClient client;
        ASSERT_TRUE(client.connect("ws://127.0.0.1:" + std::to_string(refusing.port()) + "/"));
        ASSERT_TRUE(
            poll_until([&] { client.poll(); }, [&] { return client.state() == State::Closed; }));
        EXPECT_NE(client.last_error().find("cannot connect"), std::string::npos)
            << client.last_error();
    }
    {
        // A server that accepts but never completes the handshake.
        TestServer silent(TestServer::Mode::Silent, false);
        WebSocketClient::Options o;
        // The limit covers the handshake as well: this server does accept the connection, so a
        // limit on connecting alone would not end the wait.
        o.connect_timeout_s = 0.2;
        WebSocketClient client(o);
        ASSERT_TRUE(client.connect(silent.url("wss")));
        ASSERT_TRUE(
            poll_until([&] { client.poll(); }, [&] { return client.state() == State::Closed; }));
        EXPECT_EQ(client.last_error(), "connection timed out");
    }
}

// The cause a person reads, for each way a link can fail before it opens.
TEST(WebSocketClient, TellsWhyALinkFailedBeforeOpening) {
    const test::ReservedPort refusing;
    TestServer tls_relay(TestServer::Mode::WebSocket, true);
    TestServer web_server(TestServer::Mode::Http, false);
    // Set before any client connects, since the last row expects this status in its cause.
    web_server.set_response(404, "no such page");
    struct Case {
        std::string url;
        std::string extra_ca; // trusted besides the system store
        std::string cause;
    };
    const Case cases[] = {
        {"ws://127.0.0.1:" + std::to_string(refusing.port()) + "/", "", "connection refused"},
        {tls_relay.url("wss"), "", "TLS certificate not trusted"},
        {tls_relay.url("wss"), TestCertificates::get().other_ca_file,
         "TLS certificate not trusted"},
        {web_server.url("ws", "/relay"), "", "the server answered HTTP 404, not a relay"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        WebSocketClient::Options o;
        o.extra_ca_file = c.extra_ca;
        WebSocketClient client(o);
        ASSERT_TRUE(client.connect(c.url));
        ASSERT_TRUE(poll_until([&] { client.poll(); },
                               [&] { return client.state() != State::Connecting; }));
        EXPECT_EQ(client.state(), State::Closed);
        // failure_cause() is compared word for word, as it is shown to a person. last_error() is
        // printed only to help explain a mismatch.
        EXPECT_EQ(client.failure_cause(), c.cause) << client.last_error();
    }
}

TEST(WebSocketClient, CloseWhileConnectingDropsTheLink) {
    TestServer server(TestServer::Mode::WebSocket, false);
    WebSocketClient client;
    ASSERT_TRUE(client.connect(server.url("ws")));
    // With no link open yet there is no closing exchange to wait for, so the state is Closed
    // straight away. The polls below check that the abandoned attempt does not come back to life.
    client.close();
    EXPECT_EQ(client.state(), State::Closed);
    for (int i = 0; i < 20; ++i)
        client.poll();
    EXPECT_EQ(client.state(), State::Closed);
}

} // namespace
} // namespace kw
