/*
 * Runs HttpGet against a loopback TestServer, mostly over TLS with a test CA. HttpGet advances
 * only when poll() is called, so the Fetch helper starts a request, polls until the completed
 * signal stores a response, and counts completions. The tests cover normal answers, a second start
 * while busy, transport errors reported as curl codes, and the body size limit.
 */
#include "engine/net/http_get.h"
#include "tests/engine/net/test_server.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <optional>

namespace kw {
namespace {

using test::poll_until;
using test::TestCertificates;
using test::TestServer;

struct Fetch {
    explicit Fetch(HttpGet::Options o) : get(std::move(o)) {
        // The handler captures this, so a Fetch has to stay where it was built. The connection is
        // the last member and therefore ends first, before the response it writes to is destroyed.
        _conn = get.completed.connect([this](const HttpResponse& r) {
            response = r;
            ++completions;
        });
    }
    // Runs one request to completion.
    HttpResponse run(const std::string& url) {
        // An answer left from an earlier run would end the wait below at once.
        response.reset();
        std::string error;
        EXPECT_TRUE(get.start(url, &error)) << error;
        // Ten seconds is more than the default 8 s request timeout, so a stalled request reports
        // its own error before the wait gives up.
        EXPECT_TRUE(poll_until([&] { get.poll(); }, [&] { return response.has_value(); }, 10.0));
        return response.value_or(HttpResponse{});
    }
    HttpGet get;
    std::optional<HttpResponse> response;
    int completions = 0;

  private:
    Connection _conn;
};

HttpGet::Options trusting_test_ca(double timeout_s = 8.0) {
    HttpGet::Options o;
    o.timeout_s = timeout_s;
    o.extra_ca_file = TestCertificates::get().ca_file;
    return o;
}

TEST(HttpGet, ReturnsStatusAndBodyOverHttps) {
    TestServer server(TestServer::Mode::Http, true);
    Fetch fetch(trusting_test_ca());
    server.set_response(200, R"({"lat":1.5})");
    HttpResponse ok = fetch.run(server.url("https", "/json"));
    EXPECT_EQ(ok.result, 0) << ok.error;
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.body, R"({"lat":1.5})");

    server.set_response(404, "missing");
    HttpResponse missing = fetch.run(server.url("https"));
    // A 404 is still a completed transfer: result stays 0 and only status tells.
    EXPECT_EQ(missing.result, 0);
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(fetch.completions, 2);
    EXPECT_EQ(server.requests(), 2);
    EXPECT_FALSE(fetch.get.busy());
}

TEST(HttpGet, OneRequestAtATime) {
    TestServer server(TestServer::Mode::Http, true);
    Fetch fetch(trusting_test_ca());
    ASSERT_TRUE(fetch.get.start(server.url("https")));
    EXPECT_TRUE(fetch.get.busy());
    std::string error;
    EXPECT_FALSE(fetch.get.start(server.url("https"), &error));
    EXPECT_FALSE(error.empty());
    ASSERT_TRUE(poll_until([&] { fetch.get.poll(); }, [&] { return fetch.response.has_value(); }));
    // The refused start must not have reached the server or completed.
    EXPECT_EQ(server.requests(), 1);
    EXPECT_EQ(fetch.completions, 1);
}

TEST(HttpGet, TransportFailuresCarryCurlsCode) {
    TestServer untrusted(TestServer::Mode::Http, true);
    // Default options lack the test CA, so the server's certificate cannot be verified.
    Fetch plain_store(HttpGet::Options{});
    EXPECT_EQ(plain_store.run(untrusted.url("https")).result, CURLE_PEER_FAILED_VERIFICATION);

    TestServer silent(TestServer::Mode::Silent, true);
    Fetch impatient(trusting_test_ca(0.3));
    const HttpResponse timed_out = impatient.run(silent.url("https"));
    EXPECT_EQ(timed_out.result, CURLE_OPERATION_TIMEDOUT);
    // No HTTP status line ever arrived.
    EXPECT_EQ(timed_out.status, 0);

    Fetch other(trusting_test_ca());
    EXPECT_EQ(other.run("file:///etc/hostname").result, CURLE_UNSUPPORTED_PROTOCOL);
}

TEST(HttpGet, AnswerOverTheLimitFails) {
    TestServer server(TestServer::Mode::Http, true);
    server.set_response(200, std::string(5000, 'x'));
    auto o = trusting_test_ca();
    o.max_body_bytes = 4096;
    Fetch fetch(o);
    const HttpResponse r = fetch.run(server.url("https"));
    EXPECT_EQ(r.result, CURLE_WRITE_ERROR);
    // The 5000 byte answer passes the 4096 limit, and the part already received is not handed out.
    EXPECT_TRUE(r.body.empty());
}

} // namespace
} // namespace kw
