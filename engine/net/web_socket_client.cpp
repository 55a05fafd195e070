/*
 * Runs a ws or wss client link on an io_context that the caller drives through poll(), so handlers
 * run only inside that call and need no locks. connect() starts a chain of asynchronous steps:
 * name lookup, TCP connect, TLS handshake for wss, WebSocket upgrade. After that a read loop fills
 * `incoming`, which take_message() empties, and send_text() feeds `outgoing`, written one message
 * at a time. Handlers check `state` before acting, because an operation cancelled by fail() still
 * reports back later. Closed is final: one client object makes one link.
 */
#include "engine/net/web_socket_client.h"

// The only translation unit of the game that includes Beast: it is costly to compile.
// One WebSocket stream type serves ws and wss: MaybeTlsStream reads and writes either
// through TLS or straight on the socket, chosen at run time.

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>

namespace kw {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace ssl = boost::asio::ssl;
namespace websocket = boost::beast::websocket;
using tcp = asio::ip::tcp;
using boost::system::error_code;

namespace {

// A byte stream that is either TLS over a TCP socket or the bare socket.
class MaybeTlsStream {
  public:
    using executor_type = tcp::socket::executor_type;

    MaybeTlsStream(asio::io_context& io, ssl::context& ctx) : _ssl(io, ctx) {}

    executor_type get_executor() { return _ssl.next_layer().get_executor(); }
    tcp::socket& socket() { return _ssl.next_layer(); }
    ssl::stream<tcp::socket>& tls() { return _ssl; }
    bool uses_tls() const { return _use_tls; }
    // To be set before the first read or write: switching later would mix plain and encrypted
    // bytes on one connection.
    void set_uses_tls(bool on) { _use_tls = on; }

    template <class Buffers, class Handler>
    void async_read_some(const Buffers& buffers, Handler&& handler) {
        if (_use_tls)
            _ssl.async_read_some(buffers, std::forward<Handler>(handler));
        else
            _ssl.next_layer().async_read_some(buffers, std::forward<Handler>(handler));
    }
    template <class Buffers, class Handler>
    void async_write_some(const Buffers& buffers, Handler&& handler) {
        if (_use_tls)
            _ssl.async_write_some(buffers, std::forward<Handler>(handler));
        else
            _ssl.next_layer().async_write_some(buffers, std::forward<Handler>(handler));
    }

  private:
    // Owns the socket in both modes; without TLS the wrapper is there but bypassed.
    ssl::stream<tcp::socket> _ssl;
    bool _use_tls = false;
};

// Beast finds these by argument-dependent lookup when the WebSocket closes or times out.
void beast_close_socket(MaybeTlsStream& s) {
    error_code ec;
    s.socket().close(ec);
}

// TLS has its own shutdown exchange before the socket ends, while a bare socket goes to Beast's
// TCP teardown. This and beast_close_socket() must stay in the namespace of MaybeTlsStream for the
// lookup to find them.
template <class Handler>
void async_teardown(beast::role_type role, MaybeTlsStream& s, Handler&& handler) {
    if (s.uses_tls()) {
        boost::beast::async_teardown(role, s.tls(), std::forward<Handler>(handler));
    } else {
        websocket::async_teardown(role, s.socket(), std::forward<Handler>(handler));
    }
}

bool is_ip_literal(const std::string& host) {
    error_code ec;
    asio::ip::make_address(host, ec);
    return !ec;
}

// %g drops trailing zeros: 30.0 prints as 30 and 2.5 as 2.5.
std::string seconds_text(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", seconds);
    return text;
}

std::string describe(const error_code& ec) {
    return ec.message() + " (" + ec.category().name() + ":" + std::to_string(ec.value()) + ")";
}

// What a failed TCP connect means to a person.
std::string connect_cause(const error_code& ec) {
    if (ec == asio::error::connection_refused)
        return "connection refused";
    if (ec == asio::error::timed_out)
        return "connection timed out";
    if (ec == asio::error::network_unreachable)
        return "network unreachable";
    if (ec == asio::error::host_unreachable)
        return "host unreachable";
    return ec.message();
}

// What a failed TLS handshake means to a person; the certificate check says the most.
std::string tls_cause(const error_code& ec, SSL* ssl, const std::string& host) {
    // The ssl category packs the OpenSSL error into the value, so ERR_GET_REASON is needed to
    // compare the reason alone. The generic verify failure hides the detail, which
    // SSL_get_verify_result still has.
    if (ec.category() == asio::error::get_ssl_category() &&
        ERR_GET_REASON(static_cast<unsigned long>(ec.value())) == SSL_R_CERTIFICATE_VERIFY_FAILED) {
        switch (SSL_get_verify_result(ssl)) {
        case X509_V_ERR_CERT_HAS_EXPIRED:
            return "TLS certificate expired";
        case X509_V_ERR_CERT_NOT_YET_VALID:
            return "TLS certificate not yet valid";
        case X509_V_ERR_HOSTNAME_MISMATCH:
        case X509_V_OK: // the chain was fine: the name check refused it
            return "TLS certificate is not for " + host;
        default:
            return "TLS certificate not trusted";
        }
    }
    if (ec == asio::error::eof || ec == ssl::error::stream_truncated)
        return "the server closed the connection during the TLS handshake";
    // A plain-text reply to the TLS hello does not parse as a TLS record, which OpenSSL reports as
    // a wrong version number.
    if (ec.category() == asio::error::get_ssl_category() &&
        ERR_GET_REASON(static_cast<unsigned long>(ec.value())) == SSL_R_WRONG_VERSION_NUMBER)
        return "TLS handshake failed: the server does not speak TLS (ws:// instead of wss://?)";
    return "TLS handshake failed (" + ec.message() + ")";
}

// What a failed WebSocket upgrade means to a person.
std::string upgrade_cause(const error_code& ec, unsigned http_status) {
    // An ordinary HTTP reply, such as a 404, gives upgrade_declined, and its status tells more
    // than the error text.
    if (ec == websocket::error::upgrade_declined && http_status != 0)
        return "the server answered HTTP " + std::to_string(http_status) + ", not a relay";
    if (ec == beast::http::error::end_of_stream || ec == asio::error::eof ||
        ec == asio::error::connection_reset)
        return "the server closed the connection during the WebSocket handshake";
    return "WebSocket handshake failed (" + ec.message() + ")";
}

} // namespace

// Holds the whole state of a link. The handlers capture `this`, so the object must stay at one
// address, which the unique_ptr in WebSocketClient gives. Members are destroyed in reverse order,
// so the stream, timer and resolver go before the io_context they use.
struct WebSocketClient::Impl {
    explicit Impl(Options o)
        : options(std::move(o)), tls_context(ssl::context::tls_client), resolver(io),
          connect_timer(io) {}

    Options options;
    asio::io_context io;
    ssl::context tls_context;
    tcp::resolver resolver;
    asio::steady_timer connect_timer;
    std::unique_ptr<websocket::stream<MaybeTlsStream>> ws;
    WebSocketUrl url;

    State state = State::NotStarted;
    std::string error;
    std::string cause; // error, for people
    websocket::response_type upgrade_response;
    // The front element is the message being written; it stays here until its write completes
    // because the buffer points into it.
    std::deque<std::string> outgoing;
    std::deque<std::string> incoming;
    // True from async_write to its handler; Beast allows one write at a time.
    bool writing = false;
    bool close_requested = false;
    beast::flat_buffer read_buffer;

    bool start(std::string_view text) {
        std::string problem;
        auto parsed = parse_web_socket_url(text, &problem);
        if (!parsed)
            return fail_start("invalid WebSocket URL: " + std::string(text), problem);
        url = std::move(*parsed);
        if (url.tls) {
            error_code ec;
            // The system store and the extra file add up: a chain to either one is accepted. For
            // ws this block is skipped and the extra file is not read.
            tls_context.set_default_verify_paths(ec);
            if (ec)
                return fail_start("cannot load the system CA store: " + describe(ec),
                                  "cannot load the system's trusted certificates");
            if (!options.extra_ca_file.empty()) {
                tls_context.load_verify_file(options.extra_ca_file, ec);
                if (ec)
                    return fail_start("cannot load CA file " + options.extra_ca_file + ": " +
                                          describe(ec),
                                      "cannot load the CA file " + options.extra_ca_file);
            }
            tls_context.set_verify_mode(ssl::verify_peer);
        }
        ws = std::make_unique<websocket::stream<MaybeTlsStream>>(io, tls_context);
        ws->next_layer().set_uses_tls(url.tls);
        if (url.tls) {
            auto& tls = ws->next_layer().tls();
            tls.set_verify_mode(ssl::verify_peer);
            // A valid chain alone would accept a certificate issued for some other site; this
            // callback ties it to the host that was asked for.
            tls.set_verify_callback(ssl::host_name_verification(url.host));
            // SNI carries names only, never address literals.
            if (!is_ip_literal(url.host) &&
                !SSL_set_tlsext_host_name(tls.native_handle(), url.host.c_str()))
                return fail_start("cannot set the TLS server name",
                                  "cannot set the TLS server name");
        }
        ws->read_message_max(options.max_message_bytes);
        state = State::Connecting;
        // The limit covers name lookup, TCP connect and the TLS handshake together; 2.5 s gives
        // 2500 ms, and negative values count as 0.
        connect_timer.expires_after(std::chrono::milliseconds(
            static_cast<int64_t>(std::max(0.0, options.connect_timeout_s) * 1000.0)));
        connect_timer.async_wait([this](error_code ec) {
            // A cancelled timer also calls its handler, with an error, so only a true expiry
            // counts.
            if (!ec && state == State::Connecting)
                fail("connection timed out");
        });
        resolver.async_resolve(url.host, url.port,
                               [this](error_code ec, tcp::resolver::results_type results) {
                                   on_resolved(ec, std::move(results));
                               });
        return true;
    }

    bool fail_start(std::string why, std::string for_people) {
        error = std::move(why);
        cause = std::move(for_people);
        state = State::Closed;
        return false;
    }

    // Ends the link; pending operations complete with errors that are ignored once Closed.
    // `for_people` is the cause in plain words; empty: the same as `why`.
    void fail(std::string why, std::string for_people = {}) {
        // Once Closed, later failures are ignored: closing the socket makes other operations fail
        // as well, and their errors would hide the cause.
        if (state == State::Closed)
            return;
        if (error.empty()) {
            // `why` is copied here before it is moved below; swapping the two steps could leave
            // `cause` empty.
            cause = for_people.empty() ? why : std::move(for_people);
            error = std::move(why);
        }
        state = State::Closed;
        connect_timer.cancel();
        resolver.cancel();
        if (ws)
            beast_close_socket(ws->next_layer());
    }

    void on_resolved(error_code ec, tcp::resolver::results_type results) {
        if (state != State::Connecting)
            return;
        if (ec)
            return fail("cannot resolve " + url.host + ": " + describe(ec),
                        "host name " + url.host + " not found");
        // Tries the resolved addresses in turn until one connects, so the error handed on is that
        // of the last attempt.
        asio::async_connect(ws->next_layer().socket(), results,
                            [this](error_code ec, const tcp::endpoint&) { on_connected(ec); });
    }

    void on_connected(error_code ec) {
        if (state != State::Connecting)
            return;
        if (ec)
            return fail("cannot connect to " + url.host + ":" + url.port + ": " + describe(ec),
                        connect_cause(ec));
        error_code ignored;
        // Small messages go out at once instead of being held back by Nagle's algorithm; failing
        // to set this only costs latency.
        ws->next_layer().socket().set_option(tcp::no_delay(true), ignored);
        if (!url.tls)
            return start_ws_handshake();
        ws->next_layer().tls().async_handshake(ssl::stream_base::client, [this](error_code ec) {
            if (state != State::Connecting)
                return;
            if (ec)
                return fail("TLS handshake failed: " + describe(ec),
                            tls_cause(ec, ws->next_layer().tls().native_handle(), url.host));
            start_ws_handshake();
        });
    }

    void start_ws_handshake() {
        // From here Beast's own handshake timeout, part of the suggested settings, takes over from
        // the timer.
        connect_timer.cancel();
        auto timeouts = websocket::stream_base::timeout::suggested(beast::role_type::client);
        // Pings keep a quiet but living link open: Beast sends one when half the idle time has
        // passed, and the timeout strikes only when nothing comes back. The floor of 1 ms keeps
        // the value from being zero.
        timeouts.idle_timeout = std::chrono::milliseconds(
            static_cast<int64_t>(std::max(0.001, options.idle_timeout_s) * 1000.0));
        timeouts.keep_alive_pings = true;
        ws->set_option(timeouts);
        // The Host header leaves out the scheme's usual port and brackets an IPv6 address, whose
        // colons would read as a port: ::1 on 8080 becomes [::1]:8080, and example.org on 443 with
        // TLS stays example.org.
        const bool default_port = url.port == (url.tls ? "443" : "80");
        const bool v6 = url.host.find(':') != std::string::npos;
        std::string host = v6 ? "[" + url.host + "]" : url.host;
        if (!default_port)
            host += ":" + url.port;
        ws->async_handshake(upgrade_response, host, url.target, [this](error_code ec) {
            if (state != State::Connecting)
                return;
            if (ec)
                return fail("WebSocket handshake failed: " + describe(ec),
                            upgrade_cause(ec, upgrade_response.result_int()));
            state = State::Open;
            ws->text(true);
            // A read has to stay pending for the whole link, because Beast handles incoming pings,
            // pongs and close frames as part of reading.
            read_next();
            if (close_requested)
                begin_close();
            else
                write_next();
        });
    }

    void read_next() {
        ws->async_read(read_buffer, [this](error_code ec, size_t) {
            if (state == State::Closed)
                return;
            if (ec) {
                if (ec == websocket::error::closed)
                    return fail(state == State::Closing ? "closed" : "closed by the server");
                if (ec == beast::error::timeout)
                    return fail("nothing heard from the server for " +
                                seconds_text(options.idle_timeout_s) + " s");
                return fail(describe(ec));
            }
            // Only text frames carry our messages; binary ones are dropped.
            if (ws->got_text())
                incoming.push_back(beast::buffers_to_string(read_buffer.data()));
            // async_read appends to the buffer, so without this the next message would begin with
            // the old one.
            read_buffer.consume(read_buffer.size());
            read_next();
        });
    }

    void write_next() {
        // Does nothing while a write is in flight; that write's handler calls again until the
        // queue is empty.
        if (writing || outgoing.empty() || state != State::Open)
            return;
        writing = true;
        ws->async_write(asio::buffer(outgoing.front()), [this](error_code ec, size_t) {
            writing = false;
            if (state == State::Closed)
                return;
            if (ec)
                return fail(describe(ec));
            outgoing.pop_front();
            // A close asked for during a write waits for the queue to drain, so messages accepted
            // by send_text() go out before the close frame.
            if (close_requested && outgoing.empty())
                begin_close();
            else
                write_next();
        });
    }

    void begin_close() {
        // Leaving Open stops write_next() and send_text(), since no message may follow a close
        // frame.
        state = State::Closing;
        ws->async_close(websocket::close_code::normal, [this](error_code ec) {
            if (state == State::Closed)
                return;
            if (ec)
                return fail(describe(ec));
            // The read loop ends with `closed` once the server's close frame arrives.
        });
    }
};

WebSocketClient::WebSocketClient() : WebSocketClient(Options{}) {}

WebSocketClient::WebSocketClient(Options options)
    : _impl(std::make_unique<Impl>(std::move(options))) {}

// Drops the connection without a WebSocket close; for an orderly end call close() and keep polling
// until the state is Closed.
WebSocketClient::~WebSocketClient() {
    if (_impl->ws)
        beast_close_socket(_impl->ws->next_layer());
    // Pending handlers are destroyed, not run, when the io_context goes.
}

bool WebSocketClient::connect(std::string_view url) {
    if (_impl->state != State::NotStarted) {
        _impl->error = "connect() called on a link that was already started";
        return false;
    }
    return _impl->start(url);
}

void WebSocketClient::poll() {
    if (_impl->state == State::NotStarted)
        return;
    // An io_context that runs out of work marks itself stopped, and its poll() would then return
    // without running later handlers.
    if (_impl->io.stopped())
        _impl->io.restart();
    _impl->io.poll();
}

WebSocketClient::State WebSocketClient::state() const {
    return _impl->state;
}

// True means queued, not delivered: a link that fails later leaves the rest unsent.
bool WebSocketClient::send_text(std::string text) {
    if (_impl->state != State::Open || _impl->close_requested)
        return false;
    _impl->outgoing.push_back(std::move(text));
    _impl->write_next();
    return true;
}

// Messages come out in order of arrival, and those received before the link closed can still be
// taken afterwards.
std::optional<std::string> WebSocketClient::take_message() {
    if (_impl->incoming.empty())
        return std::nullopt;
    std::string out = std::move(_impl->incoming.front());
    _impl->incoming.pop_front();
    return out;
}

size_t WebSocketClient::pending_messages() const {
    return _impl->incoming.size();
}

void WebSocketClient::close() {
    Impl& d = *_impl;
    switch (d.state) {
    case State::NotStarted:
        d.state = State::Closed;
        break;
    case State::Connecting:
        d.fail("closed while connecting");
        break;
    case State::Open:
        d.close_requested = true;
        // With a write in flight, its handler starts the close instead.
        if (!d.writing)
            d.begin_close();
        break;
    case State::Closing:
    case State::Closed:
        break;
    }
}

const std::string& WebSocketClient::last_error() const {
    return _impl->error;
}

const std::string& WebSocketClient::failure_cause() const {
    return _impl->cause;
}

} // namespace kw
