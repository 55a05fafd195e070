/*
 * Drives the IP location lookup of a whole app against a scripted local HTTP server and checks
 * what each outcome leaves: coordinates, has_location, events and warnings. A test points the
 * config at its server, calls fetch_my_location() and then runs frames until location_fetching()
 * turns false. The fixture captures the log at warning level, and the tests compare the captured
 * lines in full, so a reworded warning has to be changed here too.
 */
#include "engine/core/log.h"
#include "game/global/app_state.h"
#include "tests/game/global/app_state_support.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

using test::Peer;
using test::run_frames;
using test::TestServer;

class LocationLookup : public testing::Test {
  protected:
    test::LogCapture _log{log::Level::Warning};
    // A reference into _log, so clearing it empties the capture itself. It has to stay declared
    // after _log, the member it refers to.
    std::vector<std::string>& warnings = _log.lines;

    // The relay address is only a filler, since these tests never connect to a relay. The default
    // timeout of 8 s is shorter than the 10.0 given to finish(), so a stalled lookup ends by its
    // own timeout first.
    static AppStateConfig config(const TestServer& server, double timeout_s = 8.0) {
        AppStateConfig c = test::test_config("ws://127.0.0.1:1/");
        c.ip_lookup_url = server.url("https", "/json");
        c.ip_lookup_timeout_s = timeout_s;
        return c;
    }
    static bool finish(Peer& p) {
        return run_frames(
            {&p}, [&] { return !p.app.location_fetching(); }, 10.0);
    }
};

TEST_F(LocationLookup, AnswersAndWhatTheyLeave) {
    struct Case {
        int status;
        const char* body;
        bool found;
        double lat, lon;
        const char* warning; // "" for none
    };
    // Latitude 0 with longitude 0 is a real position and must count as found, so success cannot be
    // judged by non-zero coordinates. Well-formed JSON without two usable numbers fails without a
    // warning, while broken JSON and a status other than 200 each log one. The 404 body holds good
    // coordinates that must not be used.
    const Case cases[] = {
        {200, R"({"lat":48.2,"lon":16.37,"city":"x"})", true, 48.2, 16.37, ""},
        {200, R"({"lat":0,"lon":0})", true, 0.0, 0.0, ""},
        {200, R"({"lat":48.2})", false, 0, 0, ""},
        {200, R"({"lat":null,"lon":1})", false, 0, 0, ""},
        {200, R"([48.2,16.37])", false, 0, 0, ""},
        {200, R"({"lat":48.2,)", false, 0, 0, "[AppState] Failed to parse IP location response"},
        {404, R"({"lat":1,"lon":2})", false, 0, 0,
         "[AppState] IP location request returned HTTP 404"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // One fixture serves all the cases, so a warning from the case before would be counted in
        // this one.
        warnings.clear();
        TestServer server(TestServer::Mode::Http, true);
        server.set_response(c.status, c.body);
        Peer p(config(server));
        p.app.fetch_my_location();
        // Checked before any frame runs: if the lookup had not started, finish() would be
        // satisfied at once and prove nothing.
        EXPECT_TRUE(p.app.location_fetching());
        ASSERT_TRUE(finish(p));
        EXPECT_EQ(p.app.has_location, c.found);
        EXPECT_DOUBLE_EQ(p.app.my_lat, c.lat);
        EXPECT_DOUBLE_EQ(p.app.my_lon, c.lon);
        EXPECT_EQ(p.events, c.found ? std::vector<std::string>{"location_updated"}
                                    : std::vector<std::string>{});
        EXPECT_EQ(warnings, std::string(c.warning).empty() ? std::vector<std::string>{}
                                                           : std::vector<std::string>{c.warning});
    }
}

TEST_F(LocationLookup, NoSecondRequestWhileOneRunsOrAfterSuccess) {
    TestServer server(TestServer::Mode::Http, true);
    server.set_response(404, "");
    Peer p(config(server));
    p.app.fetch_my_location();
    // Made while the first request is still running, so the server must count one request, not
    // two.
    p.app.fetch_my_location();
    ASSERT_TRUE(finish(p));
    EXPECT_EQ(server.requests(), 1);

    // After a failure the next call asks again; after a success nothing does.
    server.set_response(200, R"({"lat":1.5,"lon":2.5})");
    p.app.fetch_my_location();
    ASSERT_TRUE(finish(p));
    EXPECT_TRUE(p.app.has_location);
    p.app.fetch_my_location();
    EXPECT_FALSE(p.app.location_fetching());
    // These frames give an unwanted third request time to reach the server before the count. The
    // expected 2 are the failed request and the successful one.
    for (int i = 0; i < 20; ++i)
        p.app.update();
    EXPECT_EQ(server.requests(), 2);
    EXPECT_EQ(p.events, std::vector<std::string>{"location_updated"});
}

TEST_F(LocationLookup, TimeOutAndTransportFailuresLogTheResultCode) {
    TestServer silent(TestServer::Mode::Silent, true);
    // The short 0.3 s timeout makes the lookup fail by itself long before finish() gives up.
    Peer p(config(silent, 0.3));
    p.app.fetch_my_location();
    ASSERT_TRUE(finish(p));
    EXPECT_FALSE(p.app.has_location);
    EXPECT_EQ(warnings,
              std::vector<std::string>{"[AppState] IP location request failed (result 28)"});
}

TEST_F(LocationLookup, EmptyUrlTurnsTheLookupOff) {
    Peer p(test::test_config("ws://127.0.0.1:1/"));
    p.app.fetch_my_location();
    EXPECT_FALSE(p.app.location_fetching());
    EXPECT_TRUE(warnings.empty());

    // An empty URL on the command line counts as given and beats the environment, so it switches
    // the lookup off. An empty environment value does the same when the command line gives none;
    // only a null one, not set at all, leads to the default URL.
    EXPECT_EQ(configured_ip_lookup_url(true, "", "https://env/"), "");
    EXPECT_EQ(configured_ip_lookup_url(true, "https://cli/", "https://env/"), "https://cli/");
    EXPECT_EQ(configured_ip_lookup_url(false, "", "https://env/"), "https://env/");
    EXPECT_EQ(configured_ip_lookup_url(false, "", ""), "");
    EXPECT_EQ(configured_ip_lookup_url(false, "", nullptr), DEFAULT_IP_LOOKUP_URL);
}

} // namespace
} // namespace kw
