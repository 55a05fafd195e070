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

#include <openssl/ssl.h>

#include <algorithm>
#include <cctype>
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
    ssl::stream<tcp::socket> _ssl;
    bool _use_tls = false;
};

// Beast finds these by argument-dependent lookup when the WebSocket closes or times out.
void beast_close_socket(MaybeTlsStream& s) {
    error_code ec;
    s.socket().close(ec);
}

template <class Handler>
void async_teardown(beast::role_type role, MaybeTlsStream& s, Handler&& handler) {
    if (s.uses_tls()) {
        boost::beast::async_teardown(role, s.tls(), std::forward<Handler>(handler));
    } else {
        websocket::async_teardown(role, s.socket(), std::forward<Handler>(handler));
    }
}

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool is_ip_literal(const std::string& host) {
    error_code ec;
    asio::ip::make_address(host, ec);
    return !ec;
}

std::string seconds_text(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", seconds);
    return text;
}

std::string describe(const error_code& ec) {
    return ec.message() + " (" + ec.category().name() + ":" + std::to_string(ec.value()) + ")";
}

} // namespace

std::optional<WebSocketUrl> parse_web_socket_url(std::string_view url) {
    WebSocketUrl out;
    const auto scheme_end = url.find("://");
    if (scheme_end == std::string_view::npos)
        return std::nullopt;
    const std::string scheme = lower(url.substr(0, scheme_end));
    if (scheme == "wss")
        out.tls = true;
    else if (scheme != "ws")
        return std::nullopt;
    std::string_view rest = url.substr(scheme_end + 3);
    const auto path_start = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, path_start);
    out.target = path_start == std::string_view::npos ? "/" : std::string(rest.substr(path_start));
    if (out.target.front() != '/')
        out.target.insert(out.target.begin(), '/');
    if (const auto hash = out.target.find('#'); hash != std::string::npos)
        out.target.resize(hash);
    if (authority.find('@') != std::string_view::npos)
        return std::nullopt;

    std::string_view port;
    if (!authority.empty() && authority.front() == '[') {
        const auto close = authority.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        out.host = std::string(authority.substr(1, close - 1));
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':')
                return std::nullopt;
            port = after.substr(1);
        }
    } else {
        const auto colon = authority.rfind(':');
        out.host = std::string(authority.substr(0, colon));
        if (colon != std::string_view::npos)
            port = authority.substr(colon + 1);
    }
    if (out.host.empty())
        return std::nullopt;
    if (port.empty()) {
        out.port = out.tls ? "443" : "80";
    } else {
        if (port.size() > 5 ||
            !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        if (std::stoi(std::string(port)) > 65535 || std::stoi(std::string(port)) == 0)
            return std::nullopt;
        out.port = std::string(port);
    }
    return out;
}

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
    std::deque<std::string> outgoing;
    std::deque<std::string> incoming;
    bool writing = false;
    bool close_requested = false;
    beast::flat_buffer read_buffer;

    bool start(std::string_view text) {
        auto parsed = parse_web_socket_url(text);
        if (!parsed)
            return fail_start("invalid WebSocket URL: " + std::string(text));
        url = std::move(*parsed);
        if (url.tls) {
            error_code ec;
            tls_context.set_default_verify_paths(ec);
            if (ec)
                return fail_start("cannot load the system CA store: " + describe(ec));
            if (!options.extra_ca_file.empty()) {
                tls_context.load_verify_file(options.extra_ca_file, ec);
                if (ec)
                    return fail_start("cannot load CA file " + options.extra_ca_file + ": " +
                                      describe(ec));
            }
            tls_context.set_verify_mode(ssl::verify_peer);
        }
        ws = std::make_unique<websocket::stream<MaybeTlsStream>>(io, tls_context);
        ws->next_layer().set_uses_tls(url.tls);
        if (url.tls) {
            auto& tls = ws->next_layer().tls();
            tls.set_verify_mode(ssl::verify_peer);
            tls.set_verify_callback(ssl::host_name_verification(url.host));
            // SNI carries names only, never address literals.
            if (!is_ip_literal(url.host) &&
                !SSL_set_tlsext_host_name(tls.native_handle(), url.host.c_str()))
                return fail_start("cannot set the TLS server name");
        }
        ws->read_message_max(options.max_message_bytes);
        state = State::Connecting;
        connect_timer.expires_after(std::chrono::milliseconds(
            static_cast<int64_t>(std::max(0.0, options.connect_timeout_s) * 1000.0)));
        connect_timer.async_wait([this](error_code ec) {
            if (!ec && state == State::Connecting)
                fail("connection timed out");
        });
        resolver.async_resolve(url.host, url.port,
                               [this](error_code ec, tcp::resolver::results_type results) {
                                   on_resolved(ec, std::move(results));
                               });
        return true;
    }

    bool fail_start(std::string why) {
        error = std::move(why);
        state = State::Closed;
        return false;
    }

    // Ends the link; pending operations complete with errors that are ignored once Closed.
    void fail(std::string why) {
        if (state == State::Closed)
            return;
        if (error.empty())
            error = std::move(why);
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
            return fail("cannot resolve " + url.host + ": " + describe(ec));
        asio::async_connect(ws->next_layer().socket(), results,
                            [this](error_code ec, const tcp::endpoint&) { on_connected(ec); });
    }

    void on_connected(error_code ec) {
        if (state != State::Connecting)
            return;
        if (ec)
            return fail("cannot connect to " + url.host + ":" + url.port + ": " + describe(ec));
        error_code ignored;
        ws->next_layer().socket().set_option(tcp::no_delay(true), ignored);
        if (!url.tls)
            return start_ws_handshake();
        ws->next_layer().tls().async_handshake(ssl::stream_base::client, [this](error_code ec) {
            if (state != State::Connecting)
                return;
            if (ec)
                return fail("TLS handshake failed: " + describe(ec));
            start_ws_handshake();
        });
    }

    void start_ws_handshake() {
        connect_timer.cancel();
        auto timeouts = websocket::stream_base::timeout::suggested(beast::role_type::client);
        timeouts.idle_timeout = std::chrono::milliseconds(
            static_cast<int64_t>(std::max(0.001, options.idle_timeout_s) * 1000.0));
        timeouts.keep_alive_pings = true;
        ws->set_option(timeouts);
        const bool default_port = url.port == (url.tls ? "443" : "80");
        const bool v6 = url.host.find(':') != std::string::npos;
        std::string host = v6 ? "[" + url.host + "]" : url.host;
        if (!default_port)
            host += ":" + url.port;
        ws->async_handshake(host, url.target, [this](error_code ec) {
            if (state != State::Connecting)
                return;
            if (ec)
                return fail("WebSocket handshake failed: " + describe(ec));
            state = State::Open;
            ws->text(true);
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
            read_buffer.consume(read_buffer.size());
            read_next();
        });
    }

    void write_next() {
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
            if (close_requested && outgoing.empty())
                begin_close();
            else
                write_next();
        });
    }

    void begin_close() {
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
    if (_impl->io.stopped())
        _impl->io.restart();
    _impl->io.poll();
}

WebSocketClient::State WebSocketClient::state() const {
    return _impl->state;
}

bool WebSocketClient::send_text(std::string text) {
    if (_impl->state != State::Open || _impl->close_requested)
        return false;
    _impl->outgoing.push_back(std::move(text));
    _impl->write_next();
    return true;
}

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

} // namespace kw
