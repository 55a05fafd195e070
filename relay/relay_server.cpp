#include "relay/relay_server.h"

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "relay/relay_hub.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

namespace kw::relay {

namespace net = boost::asio;
namespace ssl = boost::asio::ssl;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;
using namespace std::chrono_literals;

namespace {

constexpr auto HANDSHAKE_TIMEOUT = 10s;
constexpr auto TEARDOWN_TIMEOUT = 5s; // a closing peer that does not drain is cut off
constexpr auto ACCEPT_RETRY = 50ms;
constexpr size_t HTTP_HEADER_LIMIT = 8 * 1024;
constexpr size_t IDLE_BUFFER_BYTES = 8 * 1024; // read buffers above this shrink when idle

// What the server keeps of each connection to close it on stop.
class Closable {
  public:
    virtual ~Closable() = default;
    virtual void shut() = 0;
};

} // namespace

struct RelayServer::Impl {
    RelayConfig config;
    RelayHub hub;
    std::mutex conns_mutex;
    std::unordered_map<Closable*, std::weak_ptr<Closable>> conns;
    std::optional<ssl::context> tls;
    net::io_context ioc;
    tcp::acceptor acceptor;
    net::steady_timer accept_pause;
    std::optional<net::signal_set> signals;
    std::vector<std::thread> threads;
    std::mutex stop_mutex;
    bool stopped = false;
    std::atomic<bool> shut_down{false};
    uint16_t port = 0;

    Impl(const RelayConfig& c, RoomDirectory* directory)
        : config(c), hub(config, SystemClock::instance(), directory),
          ioc(c.threads > 0 ? c.threads : static_cast<int>(thread_count(c))), acceptor(ioc),
          accept_pause(ioc) {}

    static unsigned thread_count(const RelayConfig& c) {
        if (c.threads > 0)
            return static_cast<unsigned>(c.threads);
        return std::max(1u, std::thread::hardware_concurrency());
    }

    void do_accept();
    void on_accept(beast::error_code ec, tcp::socket socket);
    void shutdown();
    void add(Closable* key, std::weak_ptr<Closable> conn) {
        std::lock_guard lock(conns_mutex);
        conns.emplace(key, std::move(conn));
    }
    void remove(Closable* key) {
        std::lock_guard lock(conns_mutex);
        conns.erase(key);
    }
};

namespace {

int64_t now_ms() {
    return SystemClock::instance().monotonic_ms();
}

http::response<http::string_body> http_answer(const http::request<http::empty_body>& req,
                                              const RelayHub& hub) {
    http::response<http::string_body> res;
    res.version(req.version());
    res.keep_alive(false);
    res.set(http::field::server, "kickwire-relay");
    const beast::string_view target = req.target();
    const auto path = target.substr(0, target.find('?'));
    if (req.method() == http::verb::get && path == "/healthz") {
        res.result(http::status::ok);
        res.set(http::field::content_type, "text/plain");
        res.body() = hub.health_text();
    } else if (req.method() == http::verb::get && path == "/metrics") {
        res.result(http::status::ok);
        res.set(http::field::content_type, "text/plain; version=0.0.4");
        res.body() = hub.metrics_text();
    } else {
        res.result(http::status::not_found);
        res.set(http::field::content_type, "text/plain");
        res.body() = "not found";
    }
    res.prepare_payload();
    return res;
}

http::response<http::string_body> busy_answer(const http::request<http::empty_body>& req) {
    http::response<http::string_body> res{http::status::service_unavailable, req.version()};
    res.keep_alive(false);
    res.set(http::field::content_type, "text/plain");
    res.body() = "Server is full.";
    res.prepare_payload();
    return res;
}

// One client connection over `Stream` (plain TCP or TLS): the HTTP request, then either an
// HTTP answer or the WebSocket session. Every handler runs on the connection's strand;
// send() and close() may come from any thread.
template <class Stream>
class Connection final : public PeerSink,
                         public Closable,
                         public std::enable_shared_from_this<Connection<Stream>> {
  public:
    template <class... Args>
    Connection(RelayServer::Impl& server, tcp::socket socket, Args&&... args)
        : _server(server), _ws(std::move(socket), std::forward<Args>(args)...),
          _timer(_ws.get_executor()) {}

    ~Connection() override {
        if (_peer)
            _server.hub.disconnect(*_peer);
        _server.remove(this);
    }

    void start() {
        _server.add(this, this->weak_from_this());
        beast::get_lowest_layer(_ws).expires_after(HANDSHAKE_TIMEOUT);
        if constexpr (std::is_same_v<Stream, beast::tcp_stream>) {
            _read_request();
        } else {
            _ws.next_layer().async_handshake(
                ssl::stream_base::server, [self = this->shared_from_this()](beast::error_code ec) {
                    if (!ec)
                        self->_read_request();
                });
        }
    }

    void send(Frame frame) override {
        enum class Next { Nothing, Write, Overflow } next = Next::Nothing;
        {
            std::lock_guard lock(_out_mutex);
            if (_closing)
                return;
            if (_queued_bytes + frame->size() > _server.config.max_queued_bytes) {
                _closing = true;
                _queue.clear();
                _queued_bytes = 0;
                next = Next::Overflow;
            } else {
                _queued_bytes += frame->size();
                _queue.push_back(std::move(frame));
                if (!_writing)
                    next = Next::Write;
                _writing = true;
            }
        }
        if (next == Next::Write) {
            net::dispatch(_ws.get_executor(),
                          [self = this->shared_from_this()] { self->_write_next(); });
        } else if (next == Next::Overflow) {
            // This receiver is too slow: it is closed, and nobody waits for it.
            _post([](Connection& c) {
                kw::log::warning("[Relay] Closing " + c._peer->id + ": slow consumer");
                c._begin_close(CLOSE_POLICY, "slow consumer");
            });
        }
    }

    void close(uint16_t code, std::string_view reason) override {
        {
            std::lock_guard lock(_out_mutex);
            if (_closing)
                return;
            _closing = true;
            _queue.clear();
            _queued_bytes = 0;
        }
        std::string why(reason);
        _post([code, why](Connection& c) { c._begin_close(code, why); });
    }

    void shut() override {
        _post([](Connection& c) {
            {
                std::lock_guard lock(c._out_mutex);
                c._closing = true;
                c._queue.clear();
            }
            c._timer.cancel();
            beast::error_code ec;
            beast::get_lowest_layer(c._ws).socket().shutdown(tcp::socket::shutdown_both, ec);
            beast::get_lowest_layer(c._ws).close();
        });
    }

  private:
    RelayServer::Impl& _server;
    websocket::stream<Stream> _ws;
    beast::flat_buffer _buffer;
    std::optional<http::request_parser<http::empty_body>> _parser;
    net::steady_timer _timer;
    std::unique_ptr<Peer> _peer;
    int64_t _last_heard_ms = 0;
    int64_t _next_ping_ms = 0;
    bool _ping_in_flight = false;
    bool _close_started = false;

    std::mutex _out_mutex; // guards the fields below; held only to queue or unqueue
    std::deque<Frame> _queue;
    size_t _queued_bytes = 0;
    bool _writing = false;
    bool _closing = false;

    template <class F> void _post(F f) {
        net::post(_ws.get_executor(),
                  [self = this->shared_from_this(), f = std::move(f)]() { f(*self); });
    }

    void _read_request() {
        _parser.emplace();
        _parser->header_limit(HTTP_HEADER_LIMIT);
        _parser->body_limit(1024);
        http::async_read(_ws.next_layer(), _buffer, *_parser,
                         [self = this->shared_from_this()](beast::error_code ec, size_t) {
                             if (!ec)
                                 self->_on_request();
                         });
    }

    void _on_request() {
        auto req = _parser->release();
        _parser.reset();
        if (!websocket::is_upgrade(req))
            return _answer_http(http_answer(req, _server.hub));
        if (_server.hub.connection_count() >= _server.config.max_connections) {
            kw::log::warning("[Relay] Refusing a connection: connection limit reached");
            return _answer_http(busy_answer(req));
        }
        beast::get_lowest_layer(_ws).expires_never();
        websocket::stream_base::timeout timeout{};
        timeout.handshake_timeout = HANDSHAKE_TIMEOUT;
        timeout.idle_timeout = websocket::stream_base::none();
        timeout.keep_alive_pings = false; // our own timer pings on the contract's schedule
        _ws.set_option(timeout);
        _ws.read_message_max(_server.config.max_frame_bytes);
        _ws.control_callback(
            [this](websocket::frame_type, beast::string_view) { _last_heard_ms = now_ms(); });
        _ws.async_accept(req, [self = this->shared_from_this()](beast::error_code ec) {
            if (!ec)
                self->_on_open();
        });
    }

    void _answer_http(http::response<http::string_body> res) {
        auto owned = std::make_shared<http::response<http::string_body>>(std::move(res));
        http::async_write(_ws.next_layer(), *owned,
                          [self = this->shared_from_this(), owned](beast::error_code, size_t) {
                              beast::error_code ec;
                              beast::get_lowest_layer(self->_ws).socket().shutdown(
                                  tcp::socket::shutdown_send, ec);
                          });
    }

    void _on_open() {
        _last_heard_ms = now_ms();
        _next_ping_ms = _last_heard_ms + _server.config.ping_interval_ms;
        _peer = _server.hub.connect(this->shared_from_this());
        _schedule_ping();
        _read();
    }

    void _read() {
        _ws.async_read(_buffer, [self = this->shared_from_this()](beast::error_code ec, size_t) {
            self->_on_read(ec);
        });
    }

    void _on_read(beast::error_code ec) {
        if (ec) {
            if (ec == websocket::error::message_too_big)
                kw::log::warning("[Relay] Closed " + _peer->id + ": frame too big");
            return _finish();
        }
        _last_heard_ms = now_ms();
        const auto data = _buffer.cdata();
        if (_ws.got_text()) {
            _server.hub.receive_text(
                *_peer, std::string_view(static_cast<const char*>(data.data()), data.size()));
        } else {
            _server.hub.receive_binary(*_peer, data.size());
        }
        _buffer.consume(_buffer.size());
        if (_buffer.capacity() > IDLE_BUFFER_BYTES)
            _buffer.shrink_to_fit();
        _read();
    }

    void _finish() {
        _timer.cancel();
        {
            std::lock_guard lock(_out_mutex);
            _closing = true;
            _queue.clear();
            _queued_bytes = 0;
        }
        if (_peer)
            _server.hub.disconnect(*_peer);
    }

    void _write_next() {
        Frame frame;
        {
            std::lock_guard lock(_out_mutex);
            if (_queue.empty() || _closing) {
                _writing = false;
                return;
            }
            frame = _queue.front();
        }
        _ws.text(true);
        _ws.async_write(net::buffer(*frame),
                        [self = this->shared_from_this(), frame](beast::error_code ec, size_t) {
                            self->_on_write(ec, frame->size());
                        });
    }

    void _on_write(beast::error_code ec, size_t bytes) {
        {
            std::lock_guard lock(_out_mutex);
            if (ec || _closing) {
                _writing = false;
                return;
            }
            _queue.pop_front();
            _queued_bytes -= bytes;
        }
        _write_next();
    }

    void _begin_close(uint16_t code, const std::string& reason) {
        if (_close_started)
            return;
        _close_started = true;
        _timer.cancel();
        if (_peer)
            _server.hub.disconnect(*_peer);
        // A peer that stopped reading may never take the close frame: cut it off after a while.
        _timer.expires_after(TEARDOWN_TIMEOUT);
        _timer.async_wait([self = this->shared_from_this()](beast::error_code ec) {
            if (!ec)
                beast::get_lowest_layer(self->_ws).close();
        });
        websocket::close_reason why(static_cast<websocket::close_code>(code), reason);
        _ws.async_close(why, [self = this->shared_from_this()](beast::error_code) {});
    }

    // Wakes for the next ping or for the idle deadline, whichever comes first, so a silent
    // peer is cut when its time is up rather than at a later ping.
    void _schedule_ping() {
        const int64_t idle_at = _last_heard_ms + _server.config.idle_timeout_ms;
        const int64_t wait = std::min(_next_ping_ms, idle_at) - now_ms();
        _timer.expires_after(std::chrono::milliseconds(std::max<int64_t>(0, wait)));
        _timer.async_wait([self = this->shared_from_this()](beast::error_code ec) {
            if (!ec)
                self->_on_ping_timer();
        });
    }

    void _on_ping_timer() {
        if (_close_started)
            return;
        const int64_t now = now_ms();
        if (now - _last_heard_ms >= _server.config.idle_timeout_ms) {
            kw::log::info("[Relay] Closing " + _peer->id + ": silent too long");
            _server.hub.disconnect(*_peer);
            beast::get_lowest_layer(_ws).close();
            return;
        }
        if (now >= _next_ping_ms) {
            _next_ping_ms = now + _server.config.ping_interval_ms;
            if (!_ping_in_flight) {
                _ping_in_flight = true;
                _ws.async_ping({}, [self = this->shared_from_this()](beast::error_code) {
                    self->_ping_in_flight = false;
                });
            }
        }
        _schedule_ping();
    }
};

using PlainConnection = Connection<beast::tcp_stream>;
using TlsConnection = Connection<beast::ssl_stream<beast::tcp_stream>>;

} // namespace

void RelayServer::Impl::do_accept() {
    acceptor.async_accept(net::make_strand(ioc), [this](beast::error_code ec, tcp::socket socket) {
        on_accept(ec, std::move(socket));
    });
}

void RelayServer::Impl::on_accept(beast::error_code ec, tcp::socket socket) {
    if (ec == net::error::operation_aborted || !acceptor.is_open())
        return;
    if (ec) {
        // Out of descriptors, typically: retrying at once would spin, so pause a little.
        kw::log::warning("[Relay] Accept failed: " + ec.message());
        accept_pause.expires_after(ACCEPT_RETRY);
        accept_pause.async_wait([this](beast::error_code wait_ec) {
            if (!wait_ec && acceptor.is_open())
                do_accept();
        });
        return;
    }
    beast::error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    if (tls)
        std::make_shared<TlsConnection>(*this, std::move(socket), *tls)->start();
    else
        std::make_shared<PlainConnection>(*this, std::move(socket))->start();
    do_accept();
}

void RelayServer::Impl::shutdown() {
    beast::error_code ec;
    acceptor.close(ec);
    accept_pause.cancel();
    if (signals)
        signals->cancel(ec);
    std::vector<std::shared_ptr<Closable>> live;
    {
        std::lock_guard lock(conns_mutex);
        for (auto& [key, weak] : conns)
            if (auto c = weak.lock())
                live.push_back(std::move(c));
    }
    for (auto& c : live)
        c->shut();
    shut_down = true;
}

RelayServer::RelayServer(const RelayConfig& config, RoomDirectory* directory)
    : _impl(std::make_unique<Impl>(config, directory)) {}

RelayServer::~RelayServer() {
    stop();
}

bool RelayServer::listen(std::string* error) {
    auto fail = [error](const std::string& what) {
        kw::log::error("[Relay] " + what);
        if (error)
            *error = what;
        return false;
    };
    Impl& s = *_impl;
    if (s.config.tls()) {
        if (s.config.tls_cert.empty() || s.config.tls_key.empty())
            return fail("TLS needs both a certificate and a key");
        s.tls.emplace(ssl::context::tls_server);
        s.tls->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 |
                           ssl::context::no_sslv3 | ssl::context::no_tlsv1 |
                           ssl::context::no_tlsv1_1);
        beast::error_code ec;
        s.tls->use_certificate_chain_file(s.config.tls_cert, ec);
        if (ec)
            return fail("Cannot load the TLS certificate " + s.config.tls_cert);
        s.tls->use_private_key_file(s.config.tls_key, ssl::context::pem, ec);
        if (ec)
            return fail("Cannot load the TLS key " + s.config.tls_key);
    }
    beast::error_code ec;
    const auto address = net::ip::make_address(s.config.host, ec);
    if (ec)
        return fail("Bad listen address " + s.config.host);
    const tcp::endpoint endpoint(address, s.config.port);
    s.acceptor.open(endpoint.protocol(), ec);
    if (!ec)
        s.acceptor.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec)
        s.acceptor.bind(endpoint, ec);
    if (!ec)
        s.acceptor.listen(net::socket_base::max_listen_connections, ec);
    if (ec) {
        beast::error_code ignored;
        s.acceptor.close(ignored);
        return fail("Cannot listen on " + s.config.host + ":" + std::to_string(s.config.port) +
                    ": " + ec.message());
    }
    s.port = s.acceptor.local_endpoint().port();
    kw::log::info("[Relay] Listening on " + std::string(s.config.tls() ? "wss" : "ws") + "://" +
                  s.config.host + ":" + std::to_string(s.port));
    s.do_accept();
    return true;
}

uint16_t RelayServer::port() const {
    return _impl->port;
}

void RelayServer::run_until_signal() {
    Impl& s = *_impl;
    s.signals.emplace(s.ioc, SIGINT, SIGTERM);
    s.signals->async_wait([impl = _impl.get()](beast::error_code ec, int) {
        if (ec)
            return;
        kw::log::info("[Relay] Stopping");
        impl->shutdown();
    });
    const unsigned n = Impl::thread_count(s.config);
    for (unsigned i = 1; i < n; ++i)
        s.threads.emplace_back([&s] { s.ioc.run(); });
    s.ioc.run();
    for (auto& t : s.threads)
        t.join();
    s.threads.clear();
}

void RelayServer::start() {
    Impl& s = *_impl;
    const unsigned n = Impl::thread_count(s.config);
    for (unsigned i = 0; i < n; ++i)
        s.threads.emplace_back([&s] { s.ioc.run(); });
}

void RelayServer::stop() {
    Impl& s = *_impl;
    std::lock_guard lock(s.stop_mutex);
    if (s.stopped)
        return;
    s.stopped = true;
    if (s.threads.empty()) {
        // Not running (never started, or run_until_signal returned): nothing else touches it.
        s.shutdown();
        return;
    }
    net::post(s.ioc, [impl = _impl.get()] { impl->shutdown(); });
    // Closed sockets drain in a few milliseconds; whatever lingers is cut off.
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (std::chrono::steady_clock::now() < deadline && !s.ioc.stopped()) {
        {
            std::lock_guard conns_lock(s.conns_mutex);
            if (s.conns.empty() && s.shut_down)
                break;
        }
        std::this_thread::sleep_for(1ms);
    }
    s.ioc.stop();
    for (auto& t : s.threads)
        t.join();
    s.threads.clear();
}

} // namespace kw::relay
